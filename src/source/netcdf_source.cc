// A netCDF file's pass: every month of every cell the layout holds, chunk by chunk in the file's own
// order; the points choose their cells afterwards.
#include "source/netcdf_source.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "grid/series_store.h"
#include "netcdf/netcdf_module.h"

namespace {

struct NetcdfFile {
  const NetcdfModule* module = nullptr;
  NcSource* file = nullptr;  // open in the module
  int64_t firstMonth = 0;    // the file's first month, counted in months from January of year 0
  int64_t monthCount = 0;
  ValuePacking packing;  // how packed values unpack, when they are kept packed
  bool packed = false;
  SeriesStore series;  // what the pass read
};

NetcdfFile& netcdfFile(DataSource& source) { return *static_cast<NetcdfFile*>(source.state); }

// The land of the first month of the span over the whole grid, for the pictures: one more read, of
// one month, made only for runs that draw. A file chunked in long series of small tiles gives its
// first month only with all its chunks.
bool readLand(DataSource& source, int32_t yrmin, std::vector<uint8_t>& land, std::string& error) {
  NetcdfFile& nc = netcdfFile(source);
  const Grid& grid = source.grid;
  std::vector<CellRowRequest> whole;
  for (int32_t row = 1; row <= grid.rows; ++row) whole.push_back({row, {{1, grid.columns}}});
  const int64_t month = std::max<int64_t>(0, int64_t{yrmin} * 12 - nc.firstMonth);
  SeriesStore firstMonth;
  startSeriesStore(firstMonth, int64_t{grid.rows} * grid.columns, 1);
  UndeclaredHuge huge;
  if (!nc.module->readCells(nc.file, whole, month, 1, storeRef(firstMonth), nullptr, nullptr, huge, error)) {
    return false;
  }
  land.resize(firstMonth.series.size());
  for (size_t i = 0; i < firstMonth.series.size(); ++i) land[i] = firstMonth.series[i] != nullptr ? 1 : 0;
  return true;
}

// The warning about values of 1e15 or more that no attribute of the file declares missing: how many,
// the first, and how --missing declares them.
std::string undeclaredHugeText(const UndeclaredHuge& huge, const std::string& path) {
  char example[32];
  std::snprintf(example, sizeof example, "%g", huge.first);
  return std::to_string(huge.count) + " values of " + path + " are 1e15 or more (the first " + example +
         "), and no attribute declares them missing; they are kept as values (--missing " + example +
         " declares them missing)";
}

bool passOverNetcdf(DataSource& source, const PassRequest& request, PassValues& values,
                    std::vector<std::string>& warnings, std::string& error) {
  NetcdfFile& nc = netcdfFile(source);
  if (request.firstMonthLand != nullptr && !readLand(source, request.yrmin, *request.firstMonthLand, error)) {
    return false;
  }
  const ReadLayout& layout = *request.layout;
  std::vector<CellRowRequest> cells;
  for (const ReadRow& row : layout.rows) {
    CellRowRequest& wanted = cells.emplace_back();
    wanted.row = row.row;
    for (const ColumnRange& range : layout.reads[row.read].columns) wanted.ranges.push_back({range.first, range.count});
  }
  // The span's months that the file holds, and where the first of them lies in the span.
  const int64_t spanStart = int64_t{request.yrmin} * 12;
  const int64_t first = std::max(spanStart, nc.firstMonth);
  const int64_t end = std::min(spanStart + int64_t{request.yearCount} * 12, nc.firstMonth + nc.monthCount);
  nc.series.packing = nc.packed ? &nc.packing : nullptr;
  startSeriesStore(nc.series, layout.valueCount, int64_t{request.yearCount} * 12);
  struct Offset {
    SeriesStore* store;
    int64_t months;
  } offset{&nc.series, first - spanStart};
  const SeriesStoreRef store{[](void* at, int64_t cell) {
                               const Offset& o = *static_cast<const Offset*>(at);
                               return seriesOf(*o.store, cell) + o.months;
                             },
                             &offset};
  // The module tells the share of the work done; the run is told millionths.
  std::function<void(int64_t, int64_t)> progress = request.progress;
  const auto share = [](void* told, double fraction) {
    (*static_cast<std::function<void(int64_t, int64_t)>*>(told))(static_cast<int64_t>(fraction * 1e6), 1000000);
  };
  UndeclaredHuge undeclaredHuge;
  if (!nc.module->readCells(nc.file, cells, first - nc.firstMonth, std::max<int64_t>(0, end - first), store,
                            progress ? +share : nullptr, &progress, undeclaredHuge, error)) {
    return false;
  }
  values = PassValues{request.layout, nullptr, &nc.series, request.yrmin, request.yearCount, source.hundredths};
  if (request.choose) {
    std::vector<uint8_t> readOn(static_cast<size_t>(layout.valueCount), 0);
    request.choose([&nc](int64_t value) { return nc.series.series[static_cast<size_t>(value)] != nullptr; }, readOn);
  }
  if (undeclaredHuge.count > 0) warnings.push_back(undeclaredHugeText(undeclaredHuge, source.path));
  return true;
}

void closeNetcdf(DataSource& source) {
  NetcdfFile* const nc = static_cast<NetcdfFile*>(source.state);
  if (nc->file != nullptr) nc->module->closeSource(nc->file);
  delete nc;
  source.state = nullptr;
}

const SourceOperations kNetcdfFile{passOverNetcdf, closeNetcdf};

}  // namespace

bool openNetcdfSource(DataSource& source, const NetcdfOpenRequest& request, std::string& error) {
  NetcdfFile* const nc = new NetcdfFile;
  source.state = nc;
  source.operations = &kNetcdfFile;
  nc->module = loadNetcdfModule(error);
  if (nc->module == nullptr) return false;
  NetcdfSourceInfo info;
  if (!nc->module->openSource(source.path, request, &nc->file, info, error)) {
    source.usageProblem = info.variableUnclear;
    source.inputRefused = info.attributesRefused;
    return false;
  }
  nc->firstMonth = int64_t{info.firstDataYear} * 12 + info.firstDataMonth - 1;
  nc->monthCount = info.monthCount;
  nc->packed = info.packed;
  nc->packing = info.packing;
  source.grid = info.grid;
  source.centres = info.centres;
  source.firstDataYear = info.firstDataYear;
  source.lastDataYear = info.firstDataYear + static_cast<int32_t>((info.firstDataMonth - 1 + info.monthCount - 1) / 12);
  source.hundredths = false;
  source.landByValues = true;
  // Its lines name its variable and its last year instead of the text file's.
  assign(source.tags.dataSetTag, info.variable);
  assign(source.tags.lastYearTag, std::to_string(source.lastDataYear));
  assign(source.tags.recordFormatTag, "RFMT=(1x,i4,12f6.2)");
  source.description = source.path + ": variable " + info.variable +
                       (info.longName.empty() ? "" : " (" + info.longName + ")") + "; " + info.time + "; " +
                       info.decoding + "; " + info.storage;
  source.variable = info.variable;
  source.longName = info.longName.empty() ? info.variable : info.longName;
  source.units = info.units.empty() ? "1" : info.units;
  source.title = source.longName;
  source.variableRead = info.variable;
  source.decoding = source.description;
  source.valueForm = info.valueForm;
  source.timeUnits = info.timeUnits;
  source.calendar = info.calendar.empty() ? "standard" : info.calendar;
  source.monthTimes = std::move(info.monthTimes);
  source.monthBounds = std::move(info.monthBounds);
  return true;
}
