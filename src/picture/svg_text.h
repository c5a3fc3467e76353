// Pieces of SVG text: numbers as short as they can be written, and names made safe for XML.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/number_text.h"

// `text` with the characters XML gives a meaning escaped.
void appendEscaped(std::string& out, std::string_view text);

// The opening every SVG file of the run shares: SVG 1.1 on a white page of width x height pixels,
// with a title, and only a generic font family, so the file draws alike wherever it is opened and
// needs nothing beside it.
void appendSvgStart(std::string& out, double width, double height, const std::string& title);

// Text in lines of at most `maxWidth` pixels (as estimated) at `fontSize`: broken between words, and a
// word too long for a line of its own (a long region name) after a '_', '-' or '.' in it, else
// anywhere. Text is always set at its natural width: a long title takes more lines, never a squeeze.
std::vector<std::string> wrapText(std::string_view text, double fontSize, bool bold, double maxWidth);

// `text` cut to at most `maxWidth` pixels (as estimated), its middle given up for an ellipsis, so that
// both ends of a long name still tell it apart.
std::string shortenedText(std::string_view text, double fontSize, bool bold, double maxWidth);

// <text> elements with `attributes`, one per line, the first at baseline `y`, the others `lineHeight`
// below each other.
void appendTextLines(std::string& out, double x, double y, double lineHeight, const std::string& attributes,
                     const std::vector<std::string>& lines, double fontSize);

// A <rect> at (x, y) of width x height pixels with `style` (its fill and stroke attributes).
void appendRect(std::string& out, double x, double y, double width, double height, const char* style);

// A <text> element at (x, y) with `attributes`, its text escaped.
void appendText(std::string& out, double x, double y, const char* attributes, const std::string& text);

// A generous estimate of the width of `text` in a sans-serif font of `fontSize` pixels: the widths of
// DejaVu Sans, the widest of the usual sans-serif fonts, and a little over.
double estimatedTextWidth(std::string_view text, double fontSize, bool bold = false);
