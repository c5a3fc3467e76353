/*
 * Prepares sample data files for extract tests and reads time-series output back. Sample files
 * come from an external generator run through the shell. sharedSampleFile caches one path per year
 * count behind a mutex. markMonthMissing edits a field in place at a computed offset.
 * forEachTimeSeriesValue walks a time-series text line by line.
 */
#include "support/extract_files.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "support/file_contents.h"
#include "support/temp_path.h"

bool makeSampleFile(const std::string& path, int years) {
  // Both paths are single-quoted for the shell. system returns 0 only when the generator exits
  // with 0.
  const std::string command =
      "'" + std::string(GRIDSIFTER_SAMPLE_MAKER) + "' '" + path + "' --years " + std::to_string(years) + " >/dev/null";
  return std::system(command.c_str()) == 0;
}

std::string sharedSampleFile(int years) {
  static std::mutex lock;
  static std::map<int, std::string> made;
  std::lock_guard<std::mutex> guard(lock);
  const auto found = made.find(years);
  if (found != made.end()) return found->second;
  const std::string path = makeTempFolder("sample") + "/sample-" + std::to_string(years) + ".dat";
  // A failed generator is cached as "", so it is not tried again for that year count.
  return made[years] = makeSampleFile(path, years) ? path : "";
}

void markMonthMissing(const std::string& path, int yearSlot, int month, int row, int column) {
  // 720 six-character fields plus a newline make 4321 characters.
  constexpr size_t kRecordLength = 720 * 6 + 1;
  std::string text = readFile(path);
  // Year slot 1, month 2, row 3 gives (12 + 1)·360 + 2 = 4682.
  const size_t record =
      (static_cast<size_t>(yearSlot) * 12 + static_cast<size_t>(month - 1)) * 360 + static_cast<size_t>(row - 1);
  text.replace(record * kRecordLength + static_cast<size_t>(column - 1) * 6, 6, "-99.99");
  writeFile(path, text);
}

void forEachTimeSeriesValue(
    const std::string& text,
    const std::function<void(double lon, double lat, int year, int month, const std::string& field)>& value) {
  double lon = 0, lat = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // A cell's header line is 128 characters long, a year line 77.
    if (line.size() > 80) {
      // lon and lat carry over to every year line until the next header.
      std::sscanf(line.c_str(), "%lf %lf", &lon, &lat);
      continue;
    }
    // The year sits in characters 1 to 4; month m's field starts at 5 + (m−1)·6, so month 12
    // starts at 71.
    const int year = std::atoi(line.substr(1, 4).c_str());
    for (int month = 1; month <= 12; ++month)
      value(lon, lat, year, month, line.substr(5 + static_cast<size_t>(month - 1) * 6, 6));
  }
}
