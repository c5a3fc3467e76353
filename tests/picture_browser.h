// Pictures drawn by a real browser: an SVG text rendered by headless Chromium into a PNG, and the
// PNG read back as pixels. Also the XML check of Debian's python3.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/file_contents.h"
#include "support/shell_tools.h"

namespace picture_test {

inline constexpr const char* kChromium = "/usr/bin/chromium";
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
};

// Whether two colours differ by at most `tolerance` in each channel.
inline bool closeColour(uint32_t a, uint32_t b, int tolerance = 8) {
  for (const int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

inline std::string hexColour(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", rgb & 0xffffffu);
  return text;
}

// Python inflates the PNG's image data (zlib is all a PNG needs beyond its own simple framing) and
// hands over the filtered scanlines; undoing the filters here is a few lines.
inline constexpr const char* kInflatePng = R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat = 8, b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    chunk = data[pos + 8:pos + 8 + length]
    pos += 12 + length
    if kind == b'IHDR':
        width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', chunk)
    elif kind == b'IDAT':
        idat += chunk
out = open(sys.argv[2], 'wb')
out.write(b'%d %d %d %d %d\n' % (width, height, depth, colour, interlace))
out.write(zlib.decompress(idat))
)";

inline bool readPng(const std::string& png, const std::string& folder, Image& image, std::string& error) {
  const std::string script = folder + "/inflate.py";
  const std::string raw = folder + "/image.raw";
  std::ofstream(script) << kInflatePng;
  if (runShell(std::string(kPython) + " '" + script + "' '" + png + "' '" + raw + "'").status != 0) {
    error = "python3 could not read " + png;
    return false;
  }
  const std::string data = readFile(raw);
  int width = 0, height = 0, depth = 0, colour = 0, interlace = 0, used = 0;
  if (std::sscanf(data.c_str(), "%d %d %d %d %d\n%n", &width, &height, &depth, &colour, &interlace, &used) != 5 ||
      depth != 8 || interlace != 0 || (colour != 2 && colour != 6)) {
    error = "unexpected PNG layout in " + png;
    return false;
  }
  const int bpp = colour == 6 ? 4 : 3;
  const size_t stride = static_cast<size_t>(width) * bpp;
  if (data.size() - used < (stride + 1) * height) {
    error = "short PNG data in " + png;
    return false;
  }
  const auto* in = reinterpret_cast<const uint8_t*>(data.data() + used);
  std::vector<uint8_t> previous(stride, 0), line(stride);
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y, in += stride + 1) {
    const int filter = in[0];
    for (size_t x = 0; x < stride; ++x) {
      const int a = x >= static_cast<size_t>(bpp) ? line[x - bpp] : 0;
      const int b = previous[x];
      const int c = x >= static_cast<size_t>(bpp) ? previous[x - bpp] : 0;
      int predicted = 0;
      if (filter == 1) predicted = a;
      if (filter == 2) predicted = b;
      if (filter == 3) predicted = (a + b) / 2;
      if (filter == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = static_cast<uint8_t>(in[1 + x] + predicted);
    }
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) image.rgb[(static_cast<size_t>(y) * width + x) * 3 + k] = line[x * bpp + k];
    previous.swap(line);
  }
  return true;
}

// The page's surroundings in a rendering: whatever the SVG draws beyond its own width and height
// lands on this colour, so it shows.
inline constexpr uint32_t kOutsideRgb = 0xff00ff;
inline constexpr int kPageOffset = 40;  // the SVG page's top-left corner in the rendering

// Renders `svg` (width x height pixels) inline in an HTML page whose background is kOutsideRgb, the
// page at (kPageOffset, kPageOffset) and nothing it draws clipped.
inline bool renderSvg(const std::string& svg, int width, int height, const std::string& folder, Image& image,
                      std::string& error) {
  std::string body = svg;
  if (body.rfind("<?xml", 0) == 0) body.erase(0, body.find('\n') + 1);
  const std::string html = folder + "/page.html";
  const std::string png = folder + "/page.png";
  std::ofstream(html) << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>html,body{margin:0;"
                         "background:#ff00ff}svg{position:absolute;left:"
                      << kPageOffset << "px;top:" << kPageOffset << "px;overflow:visible}</style></head><body>" << body
                      << "</body></html>";
  std::filesystem::remove(png);
  const std::string command = std::string("timeout 120 ") + kChromium +
                              " --headless --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1"
                              " --user-data-dir='" +
                              folder + "/profile' --window-size=" + std::to_string(width + 2 * kPageOffset) + "," +
                              std::to_string(height + 2 * kPageOffset) + " --screenshot='" + png + "' 'file://" + html +
                              "' >/dev/null 2>&1";
  if (runShell(command).status != 0 || !std::filesystem::exists(png)) {
    error = "chromium did not render " + html;
    return false;
  }
  return readPng(png, folder, image, error);
}

// What a browser drew of an SVG: the box of every text and circle in page pixels, with the id of the
// nearest group around it that has one, its fill and its text.
struct DrawnBox {
  std::string tag;    // "text" or "circle"
  std::string group;  // "" outside any group with an id
  double left = 0, top = 0, right = 0, bottom = 0;
  std::string fill;
  std::string text;
};

inline bool boxesOverlap(const DrawnBox& a, const DrawnBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Lays `svg` out in headless Chromium at the page's top-left corner and reads back where each text
// and circle landed, as the browser measures them (the font it has for sans-serif, real widths).
inline bool measureSvg(const std::string& svg, const std::string& folder, std::vector<DrawnBox>& boxes,
                       std::string& error) {
  std::string body = svg;
  if (body.rfind("<?xml", 0) == 0) body.erase(0, body.find('\n') + 1);
  const std::string html = folder + "/measure.html";
  const std::string dom = folder + "/measure.txt";
  std::ofstream(html) << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>html,body{margin:0}svg{position:"
                         "absolute;left:0;top:0}</style></head><body>"
                      << body
                      << "<script>const out=[];document.querySelectorAll('svg text, svg circle').forEach(e=>{"
                         "const r=e.getBoundingClientRect();const g=e.parentElement.closest('g[id]');"
                         "out.push([e.tagName,g?g.id:'',r.left,r.top,r.right,r.bottom,e.getAttribute('fill')||'',"
                         "(e.textContent||'').replace(/[\\t\\n]/g,' ')].join('\\t'));});"
                         "const p=document.createElement('pre');p.id='measured';p.textContent=out.join('\\n');"
                         "document.body.appendChild(p);</script></body></html>";
  const std::string command = std::string("timeout 120 ") + kChromium +
                              " --headless --no-sandbox --disable-gpu --user-data-dir='" + folder +
                              "/profile' --dump-dom 'file://" + html + "' >'" + dom + "' 2>/dev/null";
  if (runShell(command).status != 0) {
    error = "chromium did not lay out " + html;
    return false;
  }
  std::string text = readFile(dom);
  const std::string opening = "<pre id=\"measured\">";
  const size_t start = text.find(opening);
  const size_t end = text.find("</pre>", start);
  if (start == std::string::npos || end == std::string::npos) {
    error = "no measurements in " + dom;
    return false;
  }
  text = text.substr(start + opening.size(), end - start - opening.size());
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
  boxes.clear();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> parts;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) parts.push_back(part);
    if (parts.size() < 7) continue;
    DrawnBox b;
    b.tag = parts[0];
    b.group = parts[1];
    b.left = std::atof(parts[2].c_str());
    b.top = std::atof(parts[3].c_str());
    b.right = std::atof(parts[4].c_str());
    b.bottom = std::atof(parts[5].c_str());
    b.fill = parts[6];
    b.text = parts.size() > 7 ? parts[7] : "";
    boxes.push_back(b);
  }
  return true;
}

// Parses each file with Python's XML parser; "" when all are well-formed, else the parser's message.
inline std::string xmlProblems(const std::vector<std::string>& paths, const std::string& folder) {
  std::string command =
      std::string(kPython) + " -c 'import sys, xml.dom.minidom\nfor p in sys.argv[1:]: xml.dom.minidom.parse(p)'";
  for (const std::string& p : paths) command += " '" + p + "'";
  const std::string messages = folder + "/xml.txt";
  command += " 2>'" + messages + "'";
  return runShell(command).status == 0 ? "" : readFile(messages);
}

}  // namespace picture_test
