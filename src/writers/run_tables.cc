#include "writers/run_tables.h"

namespace {

constexpr std::string_view kTableName = "table";

// Whether the run's tables hold the rows of `format`: table.csv always, the other CSV formats when
// the run writes them.
bool inTables(const FormatSet& formats, size_t format) {
  return kOutputFormats[format].writeRows != nullptr && (format == kCsvFormat || formats[format]);
}

}  // namespace

std::vector<std::string> runTableNames(const FormatSet& formats) {
  std::vector<std::string> names;
  if (!formats[kTableFormat]) return names;
  for (size_t f = 0; f < kOutputFormats.size(); ++f) {
    if (inTables(formats, f)) names.push_back(std::string(kTableName) + std::string(kOutputFormats[f].suffix));
  }
  return names;
}

bool openRunTables(RunTables& tables, const FormatSet& formats, const StagedFiles& staged, std::string& error) {
  if (!formats[kTableFormat]) return true;
  for (size_t f = 0; f < kOutputFormats.size(); ++f) {
    if (!inTables(formats, f)) continue;
    auto table = std::make_unique<RunTable>();
    table->format = f;
    table->name = std::string(kTableName) + std::string(kOutputFormats[f].suffix);
    if (!createWriter(table->file, stagedPath(staged, table->name))) {
      error = writerError(table->file);
      return false;
    }
    append(table->file, "region,");
    append(table->file, kOutputFormats[f].csvHeader);
    append(table->file, "\n");
    tables.tables.push_back(std::move(table));
  }
  return true;
}

bool addRegionToTables(RunTables& tables, const RegionOutput& out, std::string& error) {
  const std::string prefix = out.region.name + ",";
  for (const std::unique_ptr<RunTable>& table : tables.tables) {
    kOutputFormats[table->format].writeRows(out, table->file, prefix);
    if (failed(table->file)) {
      error = writerError(table->file);
      return false;
    }
  }
  return true;
}

bool closeRunTables(RunTables& tables, std::vector<ManifestFile>& files, std::string& error) {
  for (const std::unique_ptr<RunTable>& table : tables.tables) {
    if (!closeWriter(table->file)) {
      error = writerError(table->file);
      return false;
    }
    files.push_back({table->name, table->file.written});
  }
  return true;
}

std::string runTablesHelp() {
  std::string text = std::string(kTableName) + std::string(kOutputFormats[kCsvFormat].suffix) + " with " +
                     std::string(kOutputFormats[kTableFormat].name) + " (every region's rows after a region column";
  for (size_t f = 0; f < kOutputFormats.size(); ++f) {
    if (f == kCsvFormat || kOutputFormats[f].writeRows == nullptr) continue;
    text.append("; with ")
        .append(kOutputFormats[f].name)
        .append(" also ")
        .append(kTableName)
        .append(kOutputFormats[f].suffix);
  }
  return text + ")";
}
