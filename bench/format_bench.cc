// Year lines "(1x,i4,12f6.2)" written to a file: the output phase's inner loop.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "text/format.h"
#include "text/io_error.h"
#include "text/output_file.h"

namespace {

void yearLinesToFile(benchmark::State& state) {
  static constexpr Format kYearLine = "(1x,i4,12f6.2)"_fmt;
  // Values of the shapes the data holds: two decimals between -10 and 10, and the missing-value marker.
  std::vector<float> values(4096);
  unsigned seed = 12345;
  for (float& v : values) {
    seed = seed * 1103515245u + 12345u;
    v = (seed >> 8) % 64 == 0 ? -99.99f : static_cast<float>(static_cast<int>((seed >> 8) % 2001) - 1000) / 100.0f;
  }
  char path[] = "/tmp/gridsifter-format-bench-XXXXXX";
  close(mkstemp(path));
  OutputFile file;
  openOutputFile(file, path);
  size_t next = 0;
  int year = 1901;
  for (auto _ : state) {
    const float* v = &values[next];
    writeFormatted(file, kYearLine,
                   {year, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]});
    next = (next + 12) & 4095 & ~size_t{3};
    if (next + 12 > values.size()) next = 0;
    year = year == 2016 ? 1901 : year + 1;
  }
  closeOutputFile(file);
  std::remove(path);
  state.counters["f6.2 fields/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 12,
                                                       benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 78);
}
BENCHMARK(yearLinesToFile);

}  // namespace
