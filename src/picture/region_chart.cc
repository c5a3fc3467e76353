/*
 * Draws the chart section of a region's page and builds the line of figures that sits under it.
 * appendRegionChart draws its parts in this order: the class bands, the ticks and labels, the zero
 * line, the monthly series, then the running mean from runningMean, and last the frame and axis
 * titles. In SVG each later element paints over the earlier ones. figuresText scans the monthly
 * means once to get counts and extremes, and the page layout wraps its text before the chart is
 * drawn. Every position comes from the RegionPage that the layout built.
 */
#include "picture/region_chart.h"

#include <cmath>
#include <limits>

#include "picture/palmer_classes.h"
#include "picture/region_text.h"
#include "picture/svg_text.h"

namespace {

// With 9 of the 12 months required, a window can miss up to 3 months and still give a value.
constexpr int kRunningWindow = 12;
constexpr int kRunningNeeded = 9;

// One line through the months with a value, broken where a month has none.
void appendSeriesPath(std::string& out, const ChartFrame& chart, const std::vector<double>& values, double timeOffset,
                      const char* style) {
  std::string d;
  bool drawing = false;
  for (size_t k = 0; k < values.size(); ++k) {
    if (!std::isfinite(values[k])) {
      drawing = false;
      continue;
    }
    // A gap sets drawing to false, so the next finite month starts a new subpath with M instead of
    // joining across the gap with L. For example, values 1, NaN, 2 give two separate points with
    // no line between them.
    d.push_back(drawing ? 'L' : 'M');
    // Month k is placed at yrmin + (k + timeOffset) / 12 years. The monthly series passes 0.5, so
    // month 0 of 1901 sits at 1901.0417, the middle of January. The running mean passes 0, which
    // puts its value on the boundary between months k - 1 and k.
    appendNumber(d, chartX(chart, chart.yrmin + (static_cast<double>(k) + timeOffset) / 12.0), 1);
    d.push_back(' ');
    appendNumber(d, chartY(chart, values[k]), 1);
    drawing = true;
  }
  // A series with no finite value writes no path element at all.
  if (d.empty()) return;
  out.append("<path fill=\"none\" stroke-linejoin=\"round\" ").append(style).append(" d=\"").append(d).append("\"/>\n");
}

int yearTickStep(int32_t yearCount) {
  // The smallest step that leaves at most 12 whole steps over the span is chosen. For example, 120
  // years gives 120/5 = 24 (too many) and then 120/10 = 12, so the step is 10. Spans too long for
  // 500 fall back to 1000.
  static constexpr int kSteps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500};
  for (const int step : kSteps)
    if (yearCount / step <= 12) return step;
  return 1000;
}

std::string monthName(const RegionMean& mean, size_t k) {
  std::string text;
  // Month index k becomes YYYY-MM. For example, k = 14 with yrmin 1901 gives 1902-03, and months 1
  // to 9 get a leading zero.
  appendInt(text, mean.yrmin + static_cast<int64_t>(k / 12));
  text.push_back('-');
  if (k % 12 < 9) text.push_back('0');
  appendInt(text, static_cast<int64_t>(k % 12 + 1));
  return text;
}

}  // namespace

std::string figuresText(const RegionData& region, const RegionMean& mean) {
  std::string text = "Cells saved: ";
  appendInt(text, mean.landCells);
  // When the region does not choose a cell, the count of its defined cells follows in parentheses.
  if (!region.choosesCell) {
    text.append(" (of ");
    appendInt(text, region.cellsDefined);
    text.append(")");
  }
  int64_t dry = 0;
  int64_t withValue = 0;
  size_t driest = 0;
  size_t wettest = 0;
  for (size_t k = 0; k < mean.mean.size(); ++k) {
    const double m = mean.mean[k];
    if (!std::isfinite(m)) continue;
    // The first finite month seeds both extremes. Later months replace them only when strictly
    // lower or higher, so a tie keeps the earliest month.
    if (withValue == 0 || m < mean.mean[driest]) driest = k;
    if (withValue == 0 || m > mean.mean[wettest]) wettest = k;
    ++withValue;
    // A month counts as dry at -2.0 and below. The count is given out of monthCount, which also
    // includes months without a value.
    if (m <= -2.0) ++dry;
  }
  text.append("  \xC2\xB7  Months with mean \xE2\x89\xA4 -2: ");
  appendInt(text, dry);
  text.append(" of ");
  appendInt(text, mean.monthCount);
  // With no finite month, driest and wettest would still be 0 and would name a month without a
  // value, so the text stops here.
  if (withValue == 0) return text.append("  \xC2\xB7  no month has a value");
  text.append("  \xC2\xB7  Driest: ").append(monthName(mean, driest)).append(" (");
  appendFixed(text, mean.mean[driest], 2);
  text.append(")  \xC2\xB7  Wettest: ").append(monthName(mean, wettest)).append(" (");
  appendFixed(text, mean.mean[wettest], 2);
  return text.append(")");
}

std::vector<double> runningMean(const RegionMean& mean) {
  const int64_t n = static_cast<int64_t>(mean.mean.size());
  std::vector<double> running(n, std::numeric_limits<double>::quiet_NaN());
  // Sums and counts of the months with a value before month k, so that any window is two look-ups.
  std::vector<double> sums(n + 1, 0.0);
  std::vector<int64_t> counts(n + 1, 0);
  for (int64_t k = 0; k < n; ++k) {
    const bool has = std::isfinite(mean.mean[k]);
    sums[k + 1] = sums[k] + (has ? mean.mean[k] : 0.0);
    counts[k + 1] = counts[k] + (has ? 1 : 0);
  }
  // k runs from 6 to n - 6, so the window from k - 6 up to (not including) k + 6 stays inside the
  // series. For example, n = 24 gives k from 6 to 18, and months 0 to 5 and 19 to 23 stay NaN. A
  // series shorter than 12 months is all NaN.
  for (int64_t k = kRunningWindow / 2; k + kRunningWindow / 2 <= n; ++k) {
    const int64_t first = k - kRunningWindow / 2;
    const int64_t end = k + kRunningWindow / 2;
    const int64_t count = counts[end] - counts[first];
    // The mean divides by the number of months with a value, not by 12, so a missing month is
    // skipped rather than counted as 0.
    if (count >= kRunningNeeded) running[k] = (sums[end] - sums[first]) / static_cast<double>(count);
  }
  return running;
}

void appendRegionChart(std::string& out, const RegionMean& mean, const RegionPage& page) {
  const ChartFrame& c = page.chart;
  const double right = c.left + c.width;
  const double bottom = c.top + c.height;

  appendTextLines(out, c.left, page.chartTitleBaseline, kTitleLineHeight, "font-weight=\"bold\" fill=\"#111111\"",
                  page.chartTitle, kTitleFontSize);

  // The white plot area goes down first, and the bands drawn at 0.22 opacity tint it.
  appendRect(out, c.left, c.top, c.width, c.height, "fill=\"#ffffff\"");

  // The classes as faint bands; their bounds away from zero, limited to the axis.
  for (int k = 0; k < kPalmerClassCount; ++k) {
    const PalmerClass& pc = palmerClass(k);
    // Clipping each class to plus or minus valueLimit turns the infinite outer bounds into finite
    // ones. A class lying wholly beyond the axis ends with high <= low and is skipped.
    const double high = std::min(pc.high, c.valueLimit);
    const double low = std::max(pc.low, -c.valueLimit);
    if (high <= low) continue;
    out.append("<rect x=\"");
    appendNumber(out, c.left);
    out.append("\" y=\"");
    appendNumber(out, chartY(c, high));
    out.append("\" width=\"");
    appendNumber(out, c.width);
    out.append("\" height=\"");
    // A band's height is its span of values as a share of the 2 * valueLimit axis. For example, 1
    // unit on a plus-or-minus 4 axis that is 220 pixels high is 27.5 pixels.
    appendNumber(out, (high - low) / (2 * c.valueLimit) * c.height);
    out.append("\" fill=\"").append(pc.colour).append("\" fill-opacity=\"0.22\"/>\n");
  }

  // Value ticks, year ticks and their labels.
  std::string ticks;
  std::string labels;
  // The value step keeps the number of ticks near 12 or fewer. It is 1 up to plus or minus 6, 2 up
  // to plus or minus 12, and ceil(limit / 6) beyond that. For example, limit 20 gives step 4, with
  // ticks at -20, -16 and so on up to 20.
  const int valueStep = c.valueLimit <= 6 ? 1 : c.valueLimit <= 12 ? 2 : static_cast<int>(std::ceil(c.valueLimit / 6));
  for (int v = -static_cast<int>(c.valueLimit); v <= static_cast<int>(c.valueLimit); ++v) {
    if (v % valueStep != 0) continue;
    const double y = chartY(c, v);
    ticks.append("M");
    appendNumber(ticks, c.left - 5);
    ticks.append(" ");
    appendNumber(ticks, y);
    ticks.append("h5");
    std::string label;
    appendInt(label, v);
    appendText(labels, c.left - 8, y + 4, "text-anchor=\"end\"", label);
  }
  const int step = yearTickStep(c.yearCount);
  // The first tick is the first multiple of step at or after yrmin. The last tick can fall on
  // yrmin + yearCount, the right edge of the plot. For example, yrmin 1901 with step 10 gives a
  // first tick at 1910.
  for (int32_t year = (c.yrmin + step - 1) / step * step; year <= c.yrmin + c.yearCount; year += step) {
    const double x = chartX(c, year);
    ticks.append("M");
    appendNumber(ticks, x);
    ticks.append(" ");
    appendNumber(ticks, bottom);
    ticks.append("v5");
    std::string label;
    appendInt(label, year);
    appendText(labels, x, bottom + 18, "text-anchor=\"middle\"", label);
  }
  // All ticks share one path and all labels share one group, so each set carries its stroke or
  // font only once.
  out.append("<path fill=\"none\" stroke=\"#333333\" stroke-width=\"1\" d=\"").append(ticks).append("\"/>\n");
  out.append("<g font-size=\"11\" fill=\"#333333\">\n").append(labels).append("</g>\n");

  // The zero line, then the lines over it.
  out.append("<path d=\"M");
  appendNumber(out, c.left);
  out.append(" ");
  appendNumber(out, chartY(c, 0));
  out.append("H");
  appendNumber(out, right);
  out.append("\" stroke=\"#444444\" stroke-width=\"1\"/>\n");
  std::string monthly = "stroke=\"";
  monthly.append(kMonthlyLineColour).append("\" stroke-width=\"0.9\"");
  // The monthly line is drawn before the running mean, so the bold line lies on top of it.
  appendSeriesPath(out, c, mean.mean, 0.5, monthly.c_str());
  std::string running = "stroke=\"";
  running.append(kRunningLineColour).append("\" stroke-width=\"2.4\"");
  appendSeriesPath(out, c, runningMean(mean), 0.0, running.c_str());

  appendRect(out, c.left, c.top, c.width, c.height, "fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"");

  appendText(out, c.left + c.width / 2, bottom + 38, "text-anchor=\"middle\" font-size=\"12\" fill=\"#222222\"",
             "Year");
  // The y-axis title is rotated -90 degrees about a point 22 pixels from the page's left edge, at
  // the chart's vertical middle, so it reads from bottom to top.
  std::string yTitle = "<text x=\"0\" y=\"0\" transform=\"translate(22 ";
  appendNumber(yTitle, c.top + c.height / 2);
  yTitle.append(") rotate(-90)\" text-anchor=\"middle\" font-size=\"12\" fill=\"#222222\">");
  out.append(yTitle).append("Region mean index</text>\n");
  appendText(
      out, right, bottom + 56, "text-anchor=\"end\" font-size=\"11\" fill=\"#444444\"",
      "thin: monthly mean of the land cells, weighted by area (cover x cos(latitude)); bold: 12-month running mean");
  // The figures go at the baseline that the layout set, under the axis title and the note about
  // the lines.
  appendTextLines(out, c.left, page.figuresBaseline, kFiguresLineHeight, "fill=\"#222222\"", page.figures,
                  kFiguresFontSize);
}
