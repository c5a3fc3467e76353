#include "picture/svg_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out.append("&amp;");
        break;
      case '<':
        out.append("&lt;");
        break;
      case '>':
        out.append("&gt;");
        break;
      case '"':
        out.append("&quot;");
        break;
      case '\'':
        out.append("&apos;");
        break;
      default:
        // Control characters other than tab and line ends are not allowed in XML 1.0 at all.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out.push_back('?');
        else
          out.push_back(c);
    }
  }
}

void appendSvgStart(std::string& out, double width, double height, const std::string& title) {
  out.append(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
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

namespace {

// Advance widths of the printable ASCII characters (from the blank to '~') in DejaVu Sans, regular and
// bold, in thousandths of the font size, as a browser measures them.
constexpr uint16_t kRegularWidths[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361,  318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635,  611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352,  635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592,  525, 636, 337, 636, 838};
constexpr uint16_t kBoldWidths[95] = {
    348, 456,  521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415,  380, 365, 696, 696,  696,
    696, 696,  696, 696, 696, 696,  696, 400, 400, 838, 838, 838, 580, 1000, 774, 762, 734, 830,  683,
    683, 821,  837, 372, 372, 775,  637, 995, 837, 850, 733, 850, 770, 720,  682, 812, 774, 1103, 771,
    724, 725,  457, 365, 457, 838,  500, 500, 675, 716, 593, 716, 678, 435,  716, 712, 343, 343,  665,
    343, 1042, 712, 687, 716, 716,  493, 595, 478, 712, 652, 924, 645, 652,  582, 712, 365, 712,  838};
// Fonts that stand in for DejaVu Sans run up to a few percent wider in places.
constexpr double kWidthMargin = 1.06;

// The length of the UTF-8 character that starts with `lead`.
size_t characterLength(unsigned char lead) { return lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4; }

// The other characters the pictures write themselves, in thousandths of the font size (regular,
// bold); any other is taken as a full em.
struct WideWidth {
  std::string_view character;
  uint16_t regular, bold;
};
constexpr WideWidth kOtherWidths[] = {
    {"\xC2\xB0", 500, 500},        // degree sign
    {"\xC2\xB7", 318, 380},        // middle dot
    {"\xE2\x80\x93", 500, 500},    // en dash
    {"\xE2\x80\x94", 1000, 1000},  // em dash
    {"\xE2\x80\xA6", 1000, 1000},  // ellipsis
    {"\xE2\x89\xA4", 838, 838},    // less than or equal
};

}  // namespace

double estimatedTextWidth(std::string_view text, double fontSize, bool bold) {
  const uint16_t* const widths = bold ? kBoldWidths : kRegularWidths;
  int64_t thousandths = 0;
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const size_t length = characterLength(c);
    if (c >= 32 && c < 127) {
      thousandths += widths[c - 32];
    } else {
      uint16_t width = 1000;
      for (const WideWidth& w : kOtherWidths) {
        if (text.substr(at, length) == w.character) width = bold ? w.bold : w.regular;
      }
      thousandths += width;
    }
    at += length;
  }
  return static_cast<double>(thousandths) / 1000.0 * fontSize * kWidthMargin;
}

std::vector<std::string> wrapText(std::string_view text, double fontSize, bool bold, double maxWidth) {
  const auto fits = [&](std::string_view line) { return estimatedTextWidth(line, fontSize, bold) <= maxWidth; };
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    const size_t blank = text.find(' ', start);
    std::string_view word =
        text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start);
    start = blank == std::string_view::npos ? text.size() : blank + 1;
    if (word.empty()) continue;
    if (!line.empty() && fits(line + " " + std::string(word))) {
      line.append(" ").append(word);
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    // A word wider than a line: as much of it as fits, best ending after one of its own breaks.
    while (!fits(word)) {
      size_t cut = 0, lastBreak = 0;
      for (size_t at = 0; at < word.size();) {
        const size_t next = at + characterLength(static_cast<unsigned char>(word[at]));
        if (!fits(word.substr(0, next))) break;
        at = next;
        cut = at;
        if (word[at - 1] == '_' || word[at - 1] == '-' || word[at - 1] == '.') lastBreak = at;
      }
      if (lastBreak > cut / 2) cut = lastBreak;
      if (cut == 0) cut = characterLength(static_cast<unsigned char>(word[0]));  // not even one character fits
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    line = std::string(word);
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string shortenedText(std::string_view text, double fontSize, bool bold, double maxWidth) {
  if (estimatedTextWidth(text, fontSize, bold) <= maxWidth) return std::string(text);
  // Whole characters from both ends, the front one longer when they differ, until the next would not fit.
  const std::string ellipsis = "\xE2\x80\xA6";
  std::vector<size_t> starts;  // where each character starts
  for (size_t at = 0; at < text.size(); at += characterLength(static_cast<unsigned char>(text[at])))
    starts.push_back(at);
  std::string best = ellipsis;
  for (size_t keep = 1; keep < starts.size(); ++keep) {
    const size_t front = (keep + 1) / 2;
    const size_t back = keep - front;
    const std::string candidate = std::string(text.substr(0, starts[front])) + ellipsis +
                                  std::string(text.substr(back == 0 ? text.size() : starts[starts.size() - back]));
    if (estimatedTextWidth(candidate, fontSize, bold) > maxWidth) break;
    best = candidate;
  }
  return best;
}

void appendTextLines(std::string& out, double x, double y, double lineHeight, const std::string& attributes,
                     const std::vector<std::string>& lines, double fontSize) {
  for (size_t i = 0; i < lines.size(); ++i) {
    out.append("<text x=\"");
    appendNumber(out, x);
    out.append("\" y=\"");
    appendNumber(out, y + lineHeight * static_cast<double>(i));
    out.append("\" font-size=\"");
    appendNumber(out, fontSize);
    out.append("\"");
    if (!attributes.empty()) out.append(" ").append(attributes);
    out.append(">");
    appendEscaped(out, lines[i]);
    out.append("</text>\n");
  }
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
