#include "picture/palmer_classes.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Browns for drought, blue-greens for wet: a diverging scale that stays readable with the common
// red-green colour blindnesses. Near normal is a pale stone rather than white, so that it is never
// taken for the sea, which is white.
constexpr PalmerClass kClasses[kPalmerClassCount] = {
    {-kInf, -4.0, "-4 and below", "extreme drought", "#543005", 0x543005},
    {-4.0, -3.0, "-4 to -3", "severe drought", "#8c510a", 0x8c510a},
    {-3.0, -2.0, "-3 to -2", "moderate drought", "#bf812d", 0xbf812d},
    {-2.0, -1.0, "-2 to -1", "mild drought", "#dfc27d", 0xdfc27d},
    {-1.0, -0.5, "-1 to -0.5", "incipient dry spell", "#f3e3b8", 0xf3e3b8},
    {-0.5, 0.5, "-0.5 to 0.5", "near normal", "#ebe9de", 0xebe9de},
    {0.5, 1.0, "0.5 to 1", "incipient wet spell", "#c7eae5", 0xc7eae5},
    {1.0, 2.0, "1 to 2", "slightly wet", "#80cdc1", 0x80cdc1},
    {2.0, 3.0, "2 to 3", "moderately wet", "#35978f", 0x35978f},
    {3.0, 4.0, "3 to 4", "very wet", "#01665e", 0x01665e},
    {4.0, kInf, "4 and above", "extremely wet", "#003c30", 0x003c30},
};

}  // namespace

const PalmerClass& palmerClass(int index) { return kClasses[index]; }

int palmerClassOf(double value) {
  const double magnitude = std::fabs(value);
  const int steps = magnitude >= 4.0   ? 5
                    : magnitude >= 3.0 ? 4
                    : magnitude >= 2.0 ? 3
                    : magnitude >= 1.0 ? 2
                    : magnitude >= 0.5 ? 1
                                       : 0;
  return value < 0 ? 5 - steps : 5 + steps;
}
