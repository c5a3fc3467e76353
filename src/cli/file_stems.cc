#include "cli/file_stems.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_set>

#include "writers/output_formats.h"

namespace {

// Bytes of a stem before its suffix: with the longest suffix and ".stats.csv" well within the 255
// bytes file systems allow a name.
constexpr size_t kMaxStemBytes = 100;

// The run's own files, and names that some systems reserve for devices, in any letter case.
constexpr std::string_view kReservedStems[] = {
    "overview", "manifest", "table", "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6",
    "com7",     "com8",     "com9",  "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

bool isPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// The length of the UTF-8 sequence starting with `lead` (1 for anything that starts none).
size_t sequenceLength(unsigned char lead) { return lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1; }

uint32_t codePoint(std::string_view text, size_t at, size_t length) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[at + i])); };
  switch (length) {
    case 2:
      return (byte(0) & 0x1f) << 6 | (byte(1) & 0x3f);
    case 3:
      return (byte(0) & 0x0f) << 12 | (byte(1) & 0x3f) << 6 | (byte(2) & 0x3f);
    case 4:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3f) << 12 | (byte(2) & 0x3f) << 6 | (byte(3) & 0x3f);
    default:
      return byte(0);
  }
}

// Characters beyond ASCII that a file name had better not hold: blanks of other widths, marks that
// show nothing, and the controls.
bool isUnwantedBeyondAscii(uint32_t c) {
  return c <= 0xa0 || (c >= 0x2000 && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f) || c == 0x205f || c == 0x3000 ||
         c == 0xfeff;
}

// A stem in one letter case, for comparing stems as file systems that ignore case do: ASCII, Latin-1,
// Greek and Cyrillic capitals become small letters.
std::string folded(std::string_view stem) {
  std::string out;
  for (size_t at = 0; at < stem.size();) {
    const size_t length = std::min(sequenceLength(static_cast<unsigned char>(stem[at])), stem.size() - at);
    uint32_t c = codePoint(stem, at, length);
    if (c >= 'A' && c <= 'Z') c += 32;
    if ((c >= 0xc0 && c <= 0xde && c != 0xd7) || (c >= 0x391 && c <= 0x3a9) || (c >= 0x410 && c <= 0x42f)) c += 32;
    if (c >= 0x400 && c <= 0x40f) c += 80;
    out.append(std::to_string(c)).push_back(' ');
    at += length;
  }
  return out;
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowered(x) == lowered(y); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && sameIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

// Whether the stem's name before its first point is one that some systems reserve ("con.x" too).
bool reservedBase(std::string_view stem) {
  const std::string_view base = stem.substr(0, stem.find('.'));
  return std::any_of(std::begin(kReservedStems), std::end(kReservedStems),
                     [&](std::string_view reserved) { return sameIgnoringCase(base, reserved); });
}

// Whether the stem ends as another format's file does before the suffix it shares with a shorter one
// (".mean" of ".mean.csv" and ".csv": region "a.mean"'s NAME.csv would be region "a"'s NAME.mean.csv).
bool takenEnding(std::string_view stem) {
  for (const OutputFormat& longer : kOutputFormats) {
    for (const OutputFormat& shorter : kOutputFormats) {
      const std::string_view suffix = longer.suffix;
      if (suffix.size() <= shorter.suffix.size() || !endsWithIgnoringCase(suffix, shorter.suffix)) continue;
      if (endsWithIgnoringCase(stem, suffix.substr(0, suffix.size() - shorter.suffix.size()))) return true;
    }
  }
  return false;
}

// The stem with suffix number `n`: after the reserved name it starts with ("con-2.x"), and at its end
// otherwise or where its ending would still be taken.
std::string withSuffix(const std::string& plain, int n) {
  std::string suffix = "-";
  suffix += std::to_string(n);
  std::string stem = plain;
  const bool inserted = reservedBase(stem);
  if (inserted) stem.insert(std::min(stem.find('.'), stem.size()), suffix);
  if (!inserted || takenEnding(stem)) stem += suffix;
  return stem;
}

}  // namespace

std::string plainFileStem(std::string_view name) {
  std::string stem;
  bool replacing = false;  // the last character was replaced
  for (size_t at = 0; at < name.size();) {
    const unsigned char lead = static_cast<unsigned char>(name[at]);
    const size_t length = std::min(sequenceLength(lead), name.size() - at);
    const bool keep = length == 1 ? isPlain(name[at]) : !isUnwantedBeyondAscii(codePoint(name, at, length));
    if (keep && stem.size() + length <= kMaxStemBytes) {
      stem.append(name, at, length);
      replacing = false;
    } else if (!keep && !replacing && !stem.empty() && stem.size() < kMaxStemBytes) {
      stem.push_back('_');
      replacing = true;
    }
    at += length;
  }
  // A stretch replaced at the end goes; a name of nothing but such characters is a region still.
  if (replacing) stem.pop_back();
  if (stem.empty()) stem = "region";
  // A leading point would hide the files, a leading dash make them look like options.
  if (stem[0] == '.' || stem[0] == '-') stem[0] = '_';
  return stem;
}

void assignFileStems(std::vector<Region>& regions) {
  std::unordered_set<std::string> taken;
  for (Region& region : regions) {
    const std::string plain = plainFileStem(region.name);
    std::string stem = plain;
    for (int n = 2; reservedBase(stem) || takenEnding(stem) || taken.count(folded(stem)) > 0; ++n) {
      stem = withSuffix(plain, n);
    }
    taken.insert(folded(stem));
    region.fileStem = stem;
  }
}
