// Arbitrary 32-bit patterns through every F and I edit the program uses, against the slow exact
// reference; every field must be exactly its width.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/exact_decimal.h"
#include "text/field_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t bits;
  std::memcpy(&bits, data, sizeof bits);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  static const int kReal[][2] = {{6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}};
  for (const auto& d : kReal) {
    char field[16];
    std::memset(field, '?', sizeof field);
    formatReal(field, value, d[0], d[1]);
    if (field[d[0]] != '?' || referenceFixed(value, d[0], d[1]) != std::string(field, static_cast<size_t>(d[0])))
      std::abort();
  }
  for (int width : {4, 5, 6, 10}) {
    char field[16];
    std::memset(field, '?', sizeof field);
    formatInteger(field, static_cast<int32_t>(bits), width);
    if (field[width] != '?' ||
        referenceInteger(static_cast<int32_t>(bits), width) != std::string(field, static_cast<size_t>(width)))
      std::abort();
  }
  return 0;
}
