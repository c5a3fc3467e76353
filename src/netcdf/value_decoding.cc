/*
 * Turns a variable's type and CF attributes into an NcDecoding. checkNcValueAttributes refuses
 * attributes that no number can be made of. makeNcDecoding then collects the missing markers in
 * the order _FillValue, missing_value, --missing, then the valid bounds and the unpacking. Signed
 * attribute numbers of an _Unsigned variable are shifted to the unsigned reading of their bits,
 * and a description for the manifest is built alongside. ncTypeBytes decides which types can be
 * read at all.
 */
#include "netcdf/value_decoding.h"

#include <charconv>

#include "text/shown_text.h"

namespace {

// This is the shortest text that reads back as the same double (std::to_chars with no format),
// e.g. 0.01 gives "0.01" and -99999 gives "-99999".
std::string number(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

const char* typeName(nc_type type) {
  switch (type) {
    case NC_BYTE:
      return "byte";
    case NC_UBYTE:
      return "unsigned byte";
    case NC_SHORT:
      return "short";
    case NC_USHORT:
      return "unsigned short";
    case NC_INT:
      return "int";
    case NC_UINT:
      return "unsigned int";
    case NC_FLOAT:
      return "float";
    case NC_DOUBLE:
      return "double";
    case NC_INT64:
      return "int64";
    case NC_UINT64:
      return "unsigned int64";
    case NC_CHAR:
      return "char";
    case NC_STRING:
      return "string";
    default:
      return "a user-defined type";
  }
}

// _Unsigned changes only the three signed integer types; any other type, float included, is read
// as it is.
nc_type unsignedOf(nc_type type) {
  switch (type) {
    case NC_BYTE:
      return NC_UBYTE;
    case NC_SHORT:
      return NC_USHORT;
    case NC_INT:
      return NC_UINT;
    default:
      return type;
  }
}

// A stored number read back from a signed attribute of a variable made unsigned by _Unsigned: the
// attribute holds the same bits.
double asUnsigned(double value, nc_type stored) {
  // A non-negative number means the same either way; a negative one is read as its bits, e.g. byte
  // -1 becomes 255 and short -32768 becomes 32768.
  if (value >= 0) return value;
  switch (stored) {
    case NC_BYTE:
      return value + 256.0;
    case NC_SHORT:
      return value + 65536.0;
    case NC_INT:
      return value + 4294967296.0;
    default:
      return value;
  }
}

// At most four numbers are shown, then ", ..."; a single number stands bare and more are
// bracketed, so {1, 2, 3, 4, 5} gives "[1, 2, 3, 4, ...]" and {7} gives "7".
std::string numberList(const std::vector<double>& values) {
  std::string list;
  for (size_t i = 0; i < values.size() && i < 4; ++i) list.append(i == 0 ? "" : ", ").append(number(values[i]));
  if (values.size() > 4) list += ", ...";
  return values.size() == 1 ? list : "[" + list + "]";
}

bool isInteger(nc_type type) { return type != NC_FLOAT && type != NC_DOUBLE; }

}  // namespace

bool checkNcValueAttributes(const NcValueAttributes& a, const std::string& what, std::string& error) {
  enum class Count { One, Two, Some };
  enum class Finite { Always, ForIntegers };
  const struct {
    const char* name;
    const NcNumbers& numbers;
    Count count;
    Finite finite;
  } kChecked[] = {
      {"_FillValue", a.fillValue, Count::One, Finite::ForIntegers},
      {"missing_value", a.missingValue, Count::Some, Finite::ForIntegers},
      {"valid_min", a.validMin, Count::One, Finite::Always},
      {"valid_max", a.validMax, Count::One, Finite::Always},
      {"valid_range", a.validRange, Count::Two, Finite::Always},
      {"scale_factor", a.scaleFactor, Count::One, Finite::Always},
      {"add_offset", a.addOffset, Count::One, Finite::Always},
  };
  // A text attribute is reported before its count is checked, since it has no values and would
  // otherwise be called empty.
  for (const auto& c : kChecked) {
    const NcNumbers& n = c.numbers;
    if (!n.present) continue;
    const std::string attribute = what + ": its attribute " + c.name;
    if (n.isText) {
      error = attribute + " is the text \"" + shownText(n.text) + "\", not a number";
      return false;
    }
    // Count::Some accepts any non-zero count, while One and Two must match exactly, so a
    // valid_range of three numbers is refused.
    const size_t wanted = c.count == Count::Two ? 2 : 1;
    if (n.values.empty() || (c.count != Count::Some && n.values.size() != wanted)) {
      error = attribute + " holds " + std::to_string(n.values.size()) + " value" + (n.values.size() == 1 ? "" : "s") +
              (n.values.empty() ? "" : " (" + numberList(n.values) + ")") + ", where it must hold " +
              (wanted == 2              ? "two (the least and the greatest valid value)"
               : c.count == Count::Some ? "at least one"
                                        : "one");
      return false;
    }
    // _FillValue and missing_value may be NaN or infinite only for float and double variables;
    // isInteger counts every other type.
    const bool mustBeFinite = c.finite == Finite::Always || isInteger(a.type);
    for (const double v : n.values) {
      if (!mustBeFinite || std::isfinite(v)) continue;
      error = attribute + " is " + numberList(n.values) + "; it must be a finite number" +
              (c.finite == Finite::ForIntegers ? " for the " + std::string(typeName(a.type)) + " values it marks" : "");
      return false;
    }
  }
  // This is reached only after scale_factor passed the loop, so it holds exactly one value and
  // values[0] exists.
  if (a.scaleFactor.present && a.scaleFactor.values[0] == 0) {
    error = what + ": its attribute scale_factor is 0, which would make every value its add_offset";
    return false;
  }
  return true;
}

size_t ncTypeBytes(nc_type type) {
  switch (type) {
    case NC_BYTE:
    case NC_UBYTE:
      return 1;
    case NC_SHORT:
    case NC_USHORT:
      return 2;
    case NC_INT:
    case NC_UINT:
    case NC_FLOAT:
      return 4;
    case NC_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

bool makeNcDecoding(const NcValueAttributes& a, const std::string& what, NcDecoding& out, std::string& error) {
  NcDecoding d;
  d.type = a.unsignedFlag ? unsignedOf(a.type) : a.type;
  // int64, char, string and user-defined types have ncTypeBytes 0 and are refused here.
  if (ncTypeBytes(d.type) == 0) {
    error = what + " holds " + typeName(a.type) + " values; readable are byte, short, int, float and double";
    return false;
  }
  // Attribute numbers of an _Unsigned variable are stored signed as well.
  const auto stored = [&](const NcNumbers& n, double v) {
    // Only attributes in the variable's own signed type are shifted; a float valid_max of a packed
    // short already holds its real value.
    return a.unsignedFlag && n.type == a.type ? asUnsigned(v, a.type) : v;
  };
  std::string& text = d.description;
  const auto add = [&](const std::string& part) { text.append(text.empty() ? "" : ", ").append(part); };

  if (a.fillValue.present && !a.fillValue.values.empty()) {
    d.missing[d.missingCount++] = stored(a.fillValue, a.fillValue.values[0]);
    add("_FillValue " + number(d.missing[0]));
  }
  if (a.missingValue.present && !a.missingValue.values.empty()) {
    // missing has room for kNcMaxMissing + 2 entries: one _FillValue, up to kNcMaxMissing
    // missing_value numbers and one --missing. Refusing longer lists keeps all three within it.
    if (a.missingValue.values.size() > kNcMaxMissing) {
      error = what + " has " + std::to_string(a.missingValue.values.size()) + " missing values; at most " +
              std::to_string(kNcMaxMissing) + " are read";
      return false;
    }
    std::string list;
    for (double v : a.missingValue.values) {
      d.missing[d.missingCount++] = stored(a.missingValue, v);
      list.append(list.empty() ? "" : " ").append(number(d.missing[d.missingCount - 1]));
    }
    add("missing_value " + list);
  }
  if (a.hasUserMissing) {
    d.missing[d.missingCount++] = a.userMissing;
    add("missing " + number(a.userMissing) + " (--missing)");
  }

  const bool packed = a.scaleFactor.present || a.addOffset.present;
  // When valid_range is present it replaces valid_min and valid_max entirely.
  if (a.validRange.present) {
    if (a.validRange.values.size() != 2) {
      error = what + " has a valid_range of " + std::to_string(a.validRange.values.size()) + " values, not 2";
      return false;
    }
    d.hasMin = d.hasMax = true;
    d.validMin = stored(a.validRange, a.validRange.values[0]);
    d.validMax = stored(a.validRange, a.validRange.values[1]);
    add("valid_range " + number(d.validMin) + " .. " + number(d.validMax));
  } else {
    if (a.validMin.present && !a.validMin.values.empty()) {
      d.hasMin = true;
      d.validMin = stored(a.validMin, a.validMin.values[0]);
      add("valid_min " + number(d.validMin));
    }
    if (a.validMax.present && !a.validMax.values.empty()) {
      d.hasMax = true;
      d.validMax = stored(a.validMax, a.validMax.values[0]);
      add("valid_max " + number(d.validMax));
    }
  }
  if (packed) {
    // Some writers give the valid range in unpacked units; they show it by its type, that of
    // scale_factor rather than that of the values.
    const nc_type unpackedType = a.scaleFactor.present ? a.scaleFactor.type : a.addOffset.type;
    const NcNumbers& range = a.validRange.present ? a.validRange : a.validMin.present ? a.validMin : a.validMax;
    // The range counts as unpacked when its type differs from the variable's and equals the
    // packing attribute's. For a short variable with a float scale_factor, a float valid_min is
    // compared after unpacking, and a short valid_min on the stored numbers.
    d.rangeUnpacked = (d.hasMin || d.hasMax) && range.type != a.type && range.type == unpackedType;
    if (d.rangeUnpacked) add("valid range in unpacked units");
    d.unpack = true;
    // An absent scale_factor leaves scale 1 and an absent add_offset leaves offset 0, so
    // add_offset alone unpacks as value + offset.
    if (a.scaleFactor.present && !a.scaleFactor.values.empty()) d.scale = a.scaleFactor.values[0];
    if (a.addOffset.present && !a.addOffset.values.empty()) d.offset = a.addOffset.values[0];
    if (a.scaleFactor.present) add("scale_factor " + number(d.scale));
    if (a.addOffset.present) add("add_offset " + number(d.offset));
    // Packed integers keep their stored numbers here; packed float and double values are unpacked
    // in decodeValue.
    d.keepPacked = d.type != NC_FLOAT && d.type != NC_DOUBLE;
  }
  add(std::string(typeName(d.type)) + " values");
  out = d;
  return true;
}
