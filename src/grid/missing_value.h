// The marker of a month without a value: in the text data file a sea cell holds it in every field, and
// every output that prints values prints a missing month as it.
#pragma once

// Compared in single precision, as the file's fields are read.
inline constexpr float MISSING_VALUE = -99.99f;
