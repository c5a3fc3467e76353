#include "picture/svg_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

void appendInt(std::string& out, int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void appendFixed(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) value = 0;  // never drawn or listed; kept from reaching the text as "nan"
  char digits[400];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  const char* start = digits;
  // A negative value that rounds to zero is written as zero.
  if (digits[0] == '-' && std::all_of(digits + 1, result.ptr, [](char c) { return c == '0' || c == '.'; })) ++start;
  out.append(start, static_cast<size_t>(result.ptr - start));
}

void appendNumber(std::string& out, double value, int decimals) {
  appendFixed(out, value, decimals);
  if (decimals == 0) return;
  size_t end = out.size();
  while (out[end - 1] == '0') --end;
  if (out[end - 1] == '.') --end;
  out.resize(end);
}

void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      case '\'': out.append("&apos;"); break;
      default:
        // Control characters other than tab and line ends are not allowed in XML 1.0 at all.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') out.push_back('?');
        else out.push_back(c);
    }
  }
}

void appendSvgStart(std::string& out, double width, double height, const std::string& title) {
  out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
  appendNumber(out, width);
  out.append("\" height=\"");
  appendNumber(out, height);
  out.append("\" viewBox=\"0 0 ");
  appendNumber(out, width);
  out.append(" ");
  appendNumber(out, height);
  out.append("\" font-family=\"sans-serif\">\n<title>");
  appendEscaped(out, title);
  out.append("</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n");
}

double estimatedTextWidth(std::string_view text, double fontSize, bool bold) {
  // Characters, not bytes: UTF-8 continuation bytes do not count. Common sans-serif fonts average
  // about 0.55 of the font size per character; DejaVu Sans, the usual one on Linux, comes near 0.64
  // in lines full of digits and 0.7 in bold. The estimate errs on the wide side.
  int64_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return static_cast<double>(characters) * fontSize * (bold ? 0.74 : 0.66);
}

void appendTextLine(std::string& out, double x, double y, const std::string& attributes, std::string_view text,
                    double fontSize, double maxWidth) {
  out.append("<text x=\"");
  appendNumber(out, x);
  out.append("\" y=\"");
  appendNumber(out, y);
  out.append("\" font-size=\"");
  appendNumber(out, fontSize);
  out.append("\"");
  if (!attributes.empty()) out.append(" ").append(attributes);
  if (estimatedTextWidth(text, fontSize, attributes.find("bold") != std::string::npos) > maxWidth) {
    out.append(" textLength=\"");
    appendNumber(out, maxWidth);
    out.append("\" lengthAdjust=\"spacingAndGlyphs\"");
  }
  out.append(">");
  appendEscaped(out, text);
  out.append("</text>\n");
}

namespace {

std::string degreeLabel(double value, const char* positive, const char* negative) {
  std::string text;
  appendNumber(text, std::fabs(value), 2);
  text.append("\xC2\xB0");  // the degree sign in UTF-8
  if (text != "0\xC2\xB0") text.append(value > 0 ? positive : negative);
  return text;
}

}  // namespace

std::string latitudeLabel(double lat) { return degreeLabel(lat, "N", "S"); }

std::string longitudeLabel(double lon) {
  lon = std::fmod(lon, 360.0);
  if (lon > 180.0) lon -= 360.0;
  if (lon <= -180.0) lon += 360.0;
  if (lon == 180.0) return "180\xC2\xB0";
  return degreeLabel(lon, "E", "W");
}

void appendRect(std::string& out, double x, double y, double width, double height, const char* style) {
  out.append("<rect x=\"");
  appendNumber(out, x);
  out.append("\" y=\"");
  appendNumber(out, y);
  out.append("\" width=\"");
  appendNumber(out, width);
  out.append("\" height=\"");
  appendNumber(out, height);
  out.append("\" ").append(style).append("/>\n");
}

void appendText(std::string& out, double x, double y, const char* attributes, const std::string& text) {
  out.append("<text x=\"");
  appendNumber(out, x);
  out.append("\" y=\"");
  appendNumber(out, y);
  out.append("\" ").append(attributes).append(">");
  appendEscaped(out, text);
  out.append("</text>\n");
}
