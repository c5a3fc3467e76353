// How the stored numbers of a variable become index values or missing months, by the CF attributes:
// _FillValue and missing_value (a value or a list) mark missing values, valid_min, valid_max and
// valid_range bound the valid ones, and scale_factor and add_offset unpack them. NaN is missing too.
// The checks are made on the stored (packed) numbers, as CF says. Packed integers are kept as stored
// (single precision holds them exactly) and unpacked in double wherever they are used (see
// ValuePacking); packed floating-point numbers are unpacked in double and then rounded to float.
//
// Values that no attribute declares missing stay values, however large: a file that leaves its fill
// undeclared (9.97e36 in unwritten parts, or 1e30 written out) yields those numbers. They are counted
// (isUndeclaredHuge) so the user can be warned; above kNcHugeValue no drought index goes, and every
// fill in use lies above it (1e20, 1e30, 9.97e36, infinity).
#pragma once

#include <netcdf.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

inline constexpr double kNcHugeValue = 1e15;

// One attribute of the variable as read: its type and its values converted to double; an attribute of
// text is present with no values and its text.
struct NcNumbers {
  bool present = false;
  nc_type type = NC_NAT;
  std::vector<double> values;
  bool isText = false;
  std::string text;
};

// What decides a variable's decoding: its type and attributes.
struct NcValueAttributes {
  nc_type type = NC_NAT;      // the variable's type
  bool unsignedFlag = false;  // _Unsigned = "true": a classic file's bytes, shorts or ints are unsigned
  NcNumbers fillValue, missingValue, validMin, validMax, validRange, scaleFactor, addOffset;
  // A missing value the user declares (--missing) where the file declares none, as stored.
  bool hasUserMissing = false;
  double userMissing = 0;
};

inline constexpr int kNcMaxMissing = 16;

struct NcDecoding {
  nc_type type = NC_NAT;  // the type values are read in: the variable's, made unsigned by _Unsigned
  int missingCount = 0;
  double missing[kNcMaxMissing + 2] = {};  // _FillValue, missing_value and --missing, as stored
  bool hasMin = false, hasMax = false;
  double validMin = 0, validMax = 0;
  bool rangeUnpacked = false;  // valid_* are given in unpacked units (their type is that of scale_factor)
  bool unpack = false;
  double scale = 1, offset = 0;
  bool keepPacked = false;  // integers unpacked where they are used, not here
  std::string description;  // "_FillValue -99999, scale_factor 0.01, short"
};

// Whether the attributes that decode a variable's values say something a number can be made of: each
// a number (not text), _FillValue, scale_factor, add_offset, valid_min and valid_max one value,
// valid_range two, missing_value at least one; scale_factor, add_offset and valid_* finite, and
// scale_factor not 0. A fill value may be NaN or infinite for float and double values (writers use
// both), not for integers, which cannot hold them. False with `error` naming the variable (`what`)
// and the attribute.
bool checkNcValueAttributes(const NcValueAttributes& attributes, const std::string& what, std::string& error);

// The decoding of a variable of `attributes` (checked by checkNcValueAttributes); false with `error`
// (naming the variable `what`) for a type that holds no numbers.
bool makeNcDecoding(const NcValueAttributes& attributes, const std::string& what, NcDecoding& out, std::string& error);

// The bytes of one stored value of `type` (0 for types that are not read).
size_t ncTypeBytes(nc_type type);

// A decoding for stored values of type T, with its numbers in T where they are compared in T.
template <typename T>
struct NcTypedDecoding {
  int missingCount = 0;
  T missing[kNcMaxMissing + 2] = {};
  bool packedRange = false, unpackedRange = false;
  double low = -INFINITY, high = INFINITY;
  bool unpack = false;
  double scale = 1, offset = 0;
  bool keepPacked = false;
};

template <typename T>
NcTypedDecoding<T> typedDecoding(const NcDecoding& decoding) {
  NcTypedDecoding<T> typed;
  for (int i = 0; i < decoding.missingCount; ++i) {
    const double m = decoding.missing[i];
    if constexpr (std::is_integral_v<T>) {
      // A missing value the type cannot hold matches no stored value.
      if (!(m >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
            m <= static_cast<double>(std::numeric_limits<T>::max()) && m == std::floor(m)))
        continue;
    }
    typed.missing[typed.missingCount++] = static_cast<T>(m);
  }
  if (decoding.hasMin || decoding.hasMax) {
    (decoding.rangeUnpacked ? typed.unpackedRange : typed.packedRange) = true;
    if (decoding.hasMin) typed.low = decoding.validMin;
    if (decoding.hasMax) typed.high = decoding.validMax;
  }
  typed.unpack = decoding.unpack;
  typed.scale = decoding.scale;
  typed.offset = decoding.offset;
  typed.keepPacked = decoding.keepPacked;
  return typed;
}

// The value of stored number `raw` (with keepPacked: the stored number itself), or false when it is
// missing.
template <typename T>
inline bool decodeValue(const NcTypedDecoding<T>& d, T raw, float& out) {
  if constexpr (std::is_floating_point_v<T>) {
    if (raw != raw) return false;
  }
  for (int i = 0; i < d.missingCount; ++i)
    if (raw == d.missing[i]) return false;
  double value = static_cast<double>(raw);
  if (d.packedRange && !(value >= d.low && value <= d.high)) return false;
  if (d.unpack) value = value * d.scale + d.offset;
  if (d.unpackedRange && !(value >= d.low && value <= d.high)) return false;
  out = d.keepPacked ? static_cast<float>(raw) : static_cast<float>(value);
  return true;
}

inline bool isUndeclaredHuge(float value) { return !(std::fabs(value) < kNcHugeValue); }
