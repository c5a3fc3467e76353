// Pieces of SVG text: numbers as short as they can be written, and names made safe for XML.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/number_text.h"

// `text` with the characters XML gives a meaning escaped.
void appendEscaped(std::string& out, std::string_view text);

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
