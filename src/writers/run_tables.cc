/*
 * Builds the run's tables. runTableNames plans their names, openRunTables creates each one in the
 * stage with its header, addRegionToTables appends each region's rows, and closeRunTables closes
 * them and lists them in the manifest. Each table sits behind a unique_ptr, so its writer keeps
 * one address while the vector grows.
 */
#include "writers/run_tables.h"

namespace {

constexpr std::string_view kTableName = "table";

// Whether the run's tables hold the rows of `format`: a CSV format the run writes.
bool inTables(const FormatSet& formats, size_t format) {
  // Only csv, mean, stats and cells have a row writer, so only those can have a table.
  return kOutputFormats[format].writeRows != nullptr && formats[format];
}

// A region's name as a CSV field: in quotes, a quote inside doubled, when it holds a comma, a quote or
// a line break.
std::string csvField(const std::string& text) {
  // A plain name stays as it is. For example, a,b becomes "a,b", and say "x" becomes "say ""x""".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field.push_back('"');
    field.push_back(c);
  }
  return field + "\"";
}

}  // namespace

std::vector<std::string> runTableNames(const FormatSet& formats) {
  std::vector<std::string> names;
  // With csv, mean and table chosen, the names are table.csv and table.mean.csv; without table,
  // there are none.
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
    // On failure, the tables opened so far stay in `tables`.
    if (!createWriter(table->file, stagedPath(staged, table->name))) {
      error = writerError(table->file);
      return false;
    }
    // Gives a header such as "region,year,month,mean,cells" for table.mean.csv, with a region
    // column before the format's own header.
    append(table->file, "region,");
    append(table->file, kOutputFormats[f].csvHeader);
    append(table->file, "\n");
    tables.tables.push_back(std::move(table));
  }
  return true;
}

bool addRegionToTables(RunTables& tables, const RegionOutput& out, std::string& error) {
  // Built once per region and shared by every table.
  const std::string prefix = csvField(out.region.name) + ",";
  for (const std::unique_ptr<RunTable>& table : tables.tables) {
    kOutputFormats[table->format].writeRows(out, table->file, prefix);
    // Checked after each table, so the first failure stops the loop, and tables earlier in the
    // list already hold this region's rows.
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
    // Records the size only after a successful close, so the manifest gets the final byte count.
    files.push_back({table->name, table->file.written});
  }
  return true;
}

std::string runTablesHelp() {
  // Lists every CSV format, chosen or not, for example "(table.csv, table.mean.csv,
  // table.stats.csv, table.cells.csv".
  std::string text = "with " + std::string(kOutputFormats[kTableFormat].name) + " the table of each CSV format chosen";
  const char* separator = " (";
  for (size_t f = 0; f < kOutputFormats.size(); ++f) {
    if (kOutputFormats[f].writeRows == nullptr) continue;
    text.append(separator).append(kTableName).append(kOutputFormats[f].suffix);
    separator = ", ";
  }
  return text + ": every region's rows after a region column)";
}

std::string tablesWithoutRows(const FormatSet& formats) {
  if (!formats[kTableFormat]) return {};
  std::string names;
  for (size_t f = 0; f < kOutputFormats.size(); ++f) {
    if (kOutputFormats[f].writeRows == nullptr) continue;
    // If any CSV format is chosen, there is nothing to complain of. With "tsf,table", the names
    // are "csv, mean, stats, cells", which is the text a test expects.
    if (formats[f]) return {};
    names.append(names.empty() ? "" : ", ").append(kOutputFormats[f].name);
  }
  return "table writes the run's tables of the CSV formats chosen; choose one of " + names + " too (e.g. csv,table)";
}
