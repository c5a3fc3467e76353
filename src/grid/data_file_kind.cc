#include "grid/data_file_kind.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "grid/data_file_layout.h"

namespace {

bool startsWith(const unsigned char* head, size_t n, const char* magic, size_t length) {
  return n >= length && std::memcmp(head, magic, length) == 0;
}

bool hasHdf5Signature(const unsigned char* head, size_t n) {
  static constexpr char kSignature[] = "\x89HDF\r\n\x1a\n";
  constexpr size_t kLength = sizeof kSignature - 1;
  if (startsWith(head, n, kSignature, kLength)) return true;
  for (size_t offset = 512; offset + kLength <= n; offset *= 2)
    if (std::memcmp(head + offset, kSignature, kLength) == 0) return true;
  return false;
}

// Text holds no control character but line ends and tabs. A text file that is not a data file (a
// record cut short, a field that is no number) is the reader's to report, with its record and column.
bool looksLikeText(const unsigned char* head, size_t n) {
  return std::none_of(head, head + n,
                      [](unsigned char c) { return (c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7f; });
}

}  // namespace

DataFileKind sniffDataFile(const unsigned char* head, size_t n) {
  if (n >= 4 && std::memcmp(head, "CDF", 3) == 0 && (head[3] == 1 || head[3] == 2 || head[3] == 5))
    return DataFileKind::Netcdf;
  if (hasHdf5Signature(head, n)) return DataFileKind::Netcdf;
  if (startsWith(head, n, "\x1f\x8b", 2)) return DataFileKind::Gzip;
  if (looksLikeText(head, n)) return DataFileKind::Text;
  return DataFileKind::Other;
}

namespace {

// Characters of the numbers a data file's fields may hold: digits, signs, the point, blanks, exponents
// (E, D, Q) and the letters of INF, INFINITY and NAN.
bool mayBeInField(unsigned char c) {
  if ((c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '\r' || c == '.' || c == '+' || c == '-') return true;
  const unsigned char upper = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
  return std::string_view("EDQINFTYA").find(static_cast<char>(upper)) != std::string_view::npos;
}

}  // namespace

TextHeadVerdict judgeTextHead(const unsigned char* head, size_t n, bool wholeFile) {
  TextHeadVerdict verdict;
  if (n == 0) {
    if (wholeFile) verdict.kind = TextHead::Empty;
    return verdict;
  }
  size_t length = 0;
  while (length < n && head[length] != '\n') ++length;
  const auto* const end = head + length;
  if (std::all_of(head, end, mayBeInField)) return verdict;
  verdict.firstLine.assign(reinterpret_cast<const char*>(head), std::min(length, kShownLineLength));
  const auto* const first = std::find_if(head, end, [](unsigned char c) { return c != ' ' && c != '\t'; });
  if (first != end && (*first == '{' || *first == '[')) {
    verdict.kind = TextHead::Json;
  } else if (std::find(head, end, ',') != end) {
    verdict.kind = TextHead::Csv;
  } else {
    verdict.kind = TextHead::OtherText;
  }
  return verdict;
}

const char* dataFileKindProblem(DataFileKind kind) {
  switch (kind) {
    case DataFileKind::Gzip:
      return "is gzip-compressed: gunzip it first";
    case DataFileKind::Other:
      return "is neither the fixed-width text data file nor a netCDF file";
    case DataFileKind::Text:
    case DataFileKind::Netcdf:
      break;
  }
  return nullptr;
}
