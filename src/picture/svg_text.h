// Pieces of SVG text: numbers as short as they can be written, and names made safe for XML.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void appendInt(std::string& out, int64_t value);

// `value` with at most `decimals` decimals, trailing zeros and a lone point dropped, and no "-0".
void appendNumber(std::string& out, double value, int decimals = 2);

// `value` with exactly `decimals` decimals, correctly rounded, and no "-0.00".
void appendFixed(std::string& out, double value, int decimals);

// `text` with the characters XML gives a meaning escaped.
void appendEscaped(std::string& out, std::string_view text);

// A degree of latitude or longitude as a label: "10°N", "0.5°W", "0°", "180°". Longitudes outside
// -180..180 are taken round the globe first.
std::string latitudeLabel(double lat);
std::string longitudeLabel(double lon);

// The opening every SVG file of the run shares: SVG 1.1 on a white page of width x height pixels,
// with a title, and only a generic font family, so the file draws alike wherever it is opened and
// needs nothing beside it.
void appendSvgStart(std::string& out, double width, double height, const std::string& title);

// A <text> element at (x, y) with `attributes`. Text estimated wider than `maxWidth` (at `fontSize`
// pixels) is squeezed into it: a region's name can be of any length, and the page must hold it.
void appendTextLine(std::string& out, double x, double y, const std::string& attributes, std::string_view text,
                    double fontSize, double maxWidth);

// A <rect> at (x, y) of width x height pixels with `style` (its fill and stroke attributes).
void appendRect(std::string& out, double x, double y, double width, double height, const char* style);

// A <text> element at (x, y) with `attributes`, its text escaped.
void appendText(std::string& out, double x, double y, const char* attributes, const std::string& text);

// A generous estimate of the width of `text` in a sans-serif font of `fontSize` pixels.
double estimatedTextWidth(std::string_view text, double fontSize, bool bold = false);
