// The sample grid written as netCDF in every layout reads back, through the reader, to the values of
// the text sample of the same seed, cell for cell and month for month; and on past 2016.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "netcdf/cell_reader.h"
#include "netcdf/source_open.h"
#include "netcdf_input_fixture.h"
#include "sample_grid.h"
#include "support/extract_files.h"
#include "support/file_contents.h"

namespace {

struct Layout {
  const char* name;
  int coarsen;  // 0.5-degree cells per side of a file cell
  const char* calendar;
};
constexpr Layout kLayouts[] = {
    {"index", 1, "gregorian"},  {"spei", 1, "standard"},
    {"classic", 1, "standard"}, {"packed", 1, "proleptic_gregorian"},
    {"lon360", 1, "standard"},  {"coarse", 5, "standard"},
    {"noleap", 1, "noleap"},    {"360_day", 1, "360_day"},
};

class SampleLayouts : public testing::Test {
 protected:
  static void SetUpTestSuite() { text_ = new std::string(readFile(sharedSampleFile(2))); }
  static void TearDownTestSuite() { delete text_; }

  // The text sample's value of engine cell (row, column) of a layout's grid in month k from January
  // 1901: the 0.5-degree cell at its centre.
  static float textValue(const Layout& layout, int32_t row, int32_t column, int64_t k) {
    const int fineRow = (row - 1) * layout.coarsen + layout.coarsen / 2 + 1;
    const int fineColumn = (column - 1) * layout.coarsen + layout.coarsen / 2 + 1;
    return static_cast<float>(textHundredths(*text_, 1901 + static_cast<int>(k / 12), static_cast<int>(k % 12) + 1,
                                             fineRow, fineColumn)) /
           100.0f;
  }

  // Reads `request` over months first .. first + count - 1 and compares every cell with the text
  // sample; every land cell's series is made once, no sea cell's.
  static void expectTextValues(const Layout& layout, NcSource& source, const std::vector<NcRowRequest>& request,
                               int64_t first, int64_t count) {
    TestStore store{count, {}, {}};
    std::vector<double> progress;
    const auto record = [](void* arg, double fraction) { static_cast<std::vector<double>*>(arg)->push_back(fraction); };
    UndeclaredHuge huge;
    std::string error;
    ASSERT_TRUE(readNcCells(source, request, first, count, storeOf(store), record, &progress, huge, error))
        << layout.name << ": " << error;
    EXPECT_EQ(huge.count, 0) << layout.name;
    ASSERT_FALSE(progress.empty()) << layout.name;
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << layout.name;
    EXPECT_DOUBLE_EQ(progress.back(), 1.0) << layout.name;

    int64_t cell = 0, wrong = 0, land = 0;
    for (const NcRowRequest& row : request) {
      for (const NcColumnRange& range : row.ranges) {
        for (int32_t column = range.first; column < range.first + range.count; ++column, ++cell) {
          const bool isLand = textValue(layout, row.row, column, 0) != -99.99f;
          land += isLand;
          if (store.calls.count(cell) != (isLand ? 1u : 0u)) ++wrong;
          const auto found = store.series.find(cell);
          for (int64_t k = 0; k < count; ++k) {
            const float expected = textValue(layout, row.row, column, first + k);
            const float got =
                found == store.series.end() ? -99.99f : unpackedValue(source, found->second[static_cast<size_t>(k)]);
            if (got != expected && ++wrong <= 5)
              ADD_FAILURE() << layout.name << ": row " << row.row << " column " << column << " month " << first + k
                            << ": " << got << ", the text sample has " << expected;
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0) << layout.name;
    EXPECT_EQ(static_cast<int64_t>(store.series.size()), land) << layout.name;
    EXPECT_GT(land, 0) << layout.name;
  }

  static std::string* text_;
};
std::string* SampleLayouts::text_ = nullptr;

TEST_F(SampleLayouts, EveryLayoutHoldsTheTextSamplesValuesOnTheSameGrid) {
  ASSERT_EQ(text_->size(), 2u * 4320 * 4321);
  for (const Layout& layout : kLayouts) {
    const std::string path = sampleNetcdfFile(layout.name, 2);
    ASSERT_FALSE(path.empty()) << layout.name;
    NcSource source;
    std::string error;
    ASSERT_TRUE(openNcSource(path, "", source, error)) << layout.name << ": " << error;
    const int32_t rows = 360 / layout.coarsen, columns = 720 / layout.coarsen;
    const double step = 0.5 * layout.coarsen;
    EXPECT_EQ(source.grid.rows, rows) << layout.name;
    EXPECT_EQ(source.grid.columns, columns) << layout.name;
    EXPECT_EQ(source.grid.northLat, 90 - step / 2) << layout.name;
    EXPECT_EQ(source.grid.westLon, -180 + step / 2) << layout.name;
    EXPECT_EQ(source.grid.dLat, step) << layout.name;
    EXPECT_EQ(source.grid.dLon, step) << layout.name;
    EXPECT_TRUE(source.grid.global) << layout.name;
    EXPECT_EQ(source.time.firstYear, 1901) << layout.name;
    EXPECT_EQ(source.time.firstMonth, 1) << layout.name;
    EXPECT_EQ(source.time.monthCount, 24) << layout.name;
    EXPECT_EQ(source.time.calendar, layout.calendar) << layout.name;

    // The whole grid over both years.
    expectTextValues(layout, source, rowsRequest(1, rows, {{1, columns}}), 0, 24);
    // The Pacific across the 180-degree meridian (10 N .. 10 S, 170 E .. 170 W) from July 1901 to June
    // 1902: the engine asks for the eastern end of its rows and their start.
    const int32_t band = 20 / layout.coarsen, edge = 20 / layout.coarsen;
    expectTextValues(layout, source,
                     rowsRequest(rows / 2 - band + 1, rows / 2 + band, {{columns - edge + 1, edge}, {1, edge}}), 6, 12);
    closeNcSource(source);
  }
}

TEST(SampleLayoutsLater, YearsAfter2016GoOnFromTheSameSeries) {
  // 118 years of the coarse grid: its last three years against the sample grid's own values.
  const std::string path = sampleNetcdfFile("coarse", 118);
  ASSERT_FALSE(path.empty());
  NcSource source;
  std::string error;
  ASSERT_TRUE(openNcSource(path, "", source, error)) << error;
  EXPECT_EQ(source.time.monthCount, 118 * 12);
  EXPECT_EQ(source.time.description.substr(0, 30), "1901-01 to 2018-12, 1416 month");

  const int64_t first = 115 * 12;  // January 2016
  TestStore store{36, {}, {}};
  UndeclaredHuge huge;
  ASSERT_TRUE(
      readNcCells(source, rowsRequest(1, 72, {{1, 144}}), first, 36, storeOf(store), nullptr, nullptr, huge, error))
      << error;
  closeNcSource(source);

  sample::Grid grid = sample::makeGrid(1);
  std::vector<int32_t> landAt(360 * 720, -1);
  for (size_t i = 0; i < grid.land.size(); ++i) landAt[static_cast<size_t>(grid.land[i])] = static_cast<int32_t>(i);
  std::vector<int16_t> month(grid.land.size());
  int64_t wrong = 0, checked = 0;
  for (int64_t k = 0; k < first + 36; ++k) {
    sample::nextMonth(grid, month.data());
    if (k < first) continue;
    for (int32_t row = 1; row <= 72; ++row) {
      for (int32_t column = 1; column <= 144; ++column) {
        const int32_t land = landAt[static_cast<size_t>(((row - 1) * 5 + 2) * 720 + (column - 1) * 5 + 2)];
        const float expected = land < 0 ? -99.99f : static_cast<float>(month[static_cast<size_t>(land)]) / 100.0f;
        const float got = storedValue(store, (row - 1) * 144 + (column - 1), k - first);
        checked += land >= 0;
        if (got != expected && ++wrong <= 5)
          ADD_FAILURE() << "row " << row << " column " << column << " month " << k << ": " << got << ", not "
                        << expected;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(checked, 0);
}

}  // namespace
