#include "picture/svg_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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
