// The inner loops of an extraction: the year lines of a cell written to a file, a data file field
// to hundredths, and a box row of land and sea read from its record.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "grid/data_file_layout.h"
#include "grid/selection_window.h"
#include "output/year_line.h"
#include "text/buffered_writer.h"
#include "textfile/field.h"
#include "textfile/land_rows.h"
#include "textfile/row_read.h"

namespace {

constexpr int32_t kYears = 116;

// Hundredths of the shapes the data holds: -10.00..10.00, and now and then the missing-value marker.
std::vector<int16_t> sampleHundredths(size_t count) {
  std::vector<int16_t> values(count);
  unsigned seed = 12345;
  for (int16_t& h : values) {
    seed = seed * 1103515245u + 12345u;
    h = (seed >> 8) % 64 == 0 ? int16_t{-9999} : static_cast<int16_t>(static_cast<int>((seed >> 8) % 2001) - 1000);
  }
  return values;
}

// The same values as the data file writes them: 'sdd.dd', right-justified.
std::string sampleFields(size_t count) {
  std::string text;
  for (const int16_t h : sampleHundredths(count)) {
    char field[kFieldWidth + 1];
    std::snprintf(field, sizeof field, "%6.2f", h / 100.0);
    text.append(field, kFieldWidth);
  }
  return text;
}

// The 116 year lines of one cell (month m of year y at hundredths[12 * y + m], as a one-cell box
// stores them).
void yearLinesOfACell(benchmark::State& state) {
  const std::vector<int16_t> hundredths = sampleHundredths(12 * kYears);
  const YearLines lines = prepareYearLines(kFirstDataYear, kYears);
  char path[] = "/tmp/gridsifter-format-bench-XXXXXX";
  close(mkstemp(path));
  std::remove(path);
  BufferedWriter file;
  createWriter(file, path);
  for (auto _ : state) writeYearLines(file, lines, hundredths.data(), 1);
  closeWriter(file);
  std::remove(path);
  state.counters["f6.2 fields/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 12 * kYears, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kYears * 78);
}
BENCHMARK(yearLinesOfACell);

void fieldsToHundredths(benchmark::State& state) {
  constexpr size_t kFields = 4096;
  const std::string text = sampleFields(kFields);
  std::vector<int16_t> out(kFields);
  for (auto _ : state) {
    for (size_t f = 0; f < kFields; ++f) {
      if (!fieldHundredths(text.data() + f * kFieldWidth, out[f])) state.SkipWithError("a field not taken");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["fields/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFields, benchmark::Counter::kIsRate);
}
BENCHMARK(fieldsToHundredths);

// A whole grid row of 720 fields, land (kept) and sea (checked only) in stretches as in the data
// file, read as the months after the first read it.
void landRowOfTheGlobe(benchmark::State& state) {
  std::vector<bool> land(kGridColumns);
  for (int c = 0; c < kGridColumns; ++c) land[c] = (c / 37) % 3 != 0;
  std::string record = sampleFields(kGridColumns);
  std::vector<int32_t> slot(kGridColumns, -1);
  int32_t stored = 0;
  for (int c = 0; c < kGridColumns; ++c) {
    if (land[c]) {
      slot[c] = stored++;
    } else {
      std::memcpy(&record[static_cast<size_t>(c) * kFieldWidth], "-99.99", kFieldWidth);
    }
  }
  record += '\n';
  const RowReadPlan plan = planRowRead({{kGridColumns, false}});
  const LandRows rows = planLandRows(plan, 1, [&](int32_t, int64_t k) { return slot[k]; });
  std::vector<int16_t> out(static_cast<size_t>(stored));
  for (auto _ : state) {
    if (!readLandRow(rows, 0, record, out.data())) state.SkipWithError("the row not read");
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["fields/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kGridColumns, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(record.size()));
}
BENCHMARK(landRowOfTheGlobe);

}  // namespace
