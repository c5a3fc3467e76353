/*
 * Tests computeSelectionWindow, which turns a box and a year span into the grid rows and columns
 * to read. windowFor fills a fresh RunState's area and span, runs the computation and hands the
 * state back for checks. The grid is 720 columns by 360 rows of half-degree cells, numbered from
 * 1, with centres at -179.75 + 0.5(c-1) and 89.75 - 0.5(r-1). A box whose lonMin lies east of its
 * lonMax crosses the date line and splits into two column segments. Single bounds are checked
 * against a table, whole boxes field by field (including empty and NaN ones), and a sweep checks
 * every twentieth of a degree against a reference built from the centres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "dialog/run_state.h"
#include "driver/phases.h"
#include "grid/selection_window.h"

namespace {

// A quiet NaN bound, used to show that such a bound selects no rows or columns.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Members are in the order the area is assigned in windowFor: latMax, latMin, lonMax, lonMin.
struct Box {
  float latMax, latMin, lonMax, lonMin;
};

// The default span 1950 to 1960 matters only to the year test.
std::unique_ptr<RunState> windowFor(Box box, int yrmin = 1950, int yrmax = 1960) {
  auto state = std::make_unique<RunState>();
  state->area = {box.latMax, box.latMin, box.lonMax, box.lonMin};
  state->span.yrmin = yrmin;
  state->span.yrmax = yrmax;
  computeSelectionWindow(*state);
  return state;
}

// Multiples of 0.5 added to 179.75 are exact in float, so the centres can be compared with
// ASSERT_EQ. Column 720's centre is -179.75 + 359.5 = 179.75.
TEST(SelectionWindow, AxesHoldTheExactCellCentres) {
  auto s = windowFor({45.0f, 30.0f, 20.0f, -10.0f});
  for (int c = 1; c <= kGridColumns; ++c) {
    ASSERT_EQ(s->lonCentres[c], -179.75f + 0.5f * static_cast<float>(c - 1)) << "column " << c;
  }
  for (int r = 1; r <= kGridRows; ++r) {
    ASSERT_EQ(s->latCentres[r], 89.75f - 0.5f * static_cast<float>(r - 1)) << "row " << r;
  }
  EXPECT_EQ(s->lonCentres[720], 179.75f);
  EXPECT_EQ(s->latCentres[360], -89.75f);
}

// Each year is 4320 records (12 months of 360 rows), so 1950 skips 49 × 4320 = 211680 and 2016
// skips 115 × 4320 = 496800. yearCount is yrmax - yrmin + 1.
TEST(SelectionWindow, YearSpanGivesRecordsToSkipAndYearCount) {
  struct Case {
    int yrmin, yrmax, skip, years;
  };
  for (Case c :
       {Case{1901, 1901, 0, 1}, Case{1901, 2016, 0, 116}, Case{1950, 1960, 211680, 11}, Case{2016, 2016, 496800, 1}}) {
    auto s = windowFor({45.0f, 30.0f, 20.0f, -10.0f}, c.yrmin, c.yrmax);
    EXPECT_EQ(s->span.recordsToSkip, c.skip) << c.yrmin;
    EXPECT_EQ(s->span.yearCount, c.years) << c.yrmin << ".." << c.yrmax;
  }
}

// One bound varied, the other bound of the same axis at the grid's far edge so it does not interfere.
// A first index that nothing matched lies one past the grid; a last index that nothing matched is 0.
enum class Bound { LatMax, LatMin, LonMin, LonMax };

struct BoundCase {
  Bound bound;
  float value;
  int selected;  // the row or column the bound selects
};

// latMax selects the first row whose centre lies strictly south of it. For 45.25, row 90's centre
// equals 45.25, so row 91 (44.75) is chosen. lonMin selects the first column strictly east, so
// 45.0 gives column 451 (centre 45.25), except that -179.75 gives column 1 and 179.75 gives column
// 720. latMin and lonMax keep the last centre at or inside them. An unmatched first index is 361
// or 721, and an unmatched last index is 0.
TEST(SelectionWindow, BoundsSelectTheRowsAndColumnsOfTheBoundaryTable) {
  const BoundCase cases[] = {
      {Bound::LatMax, 90.0f, 1},     {Bound::LatMax, 89.9f, 1},     {Bound::LatMax, 89.75f, 1},
      {Bound::LatMax, 89.5f, 2},     {Bound::LatMax, 45.5f, 90},    {Bound::LatMax, 45.3f, 90},
      {Bound::LatMax, 45.25f, 91},   {Bound::LatMax, 45.1f, 91},    {Bound::LatMax, 45.0f, 91},
      {Bound::LatMax, -89.5f, 360},  {Bound::LatMax, -89.7f, 360},  {Bound::LatMax, -89.75f, 361},
      {Bound::LatMax, -90.0f, 361},  {Bound::LatMin, 90.0f, 0},     {Bound::LatMin, 89.9f, 0},
      {Bound::LatMin, 89.75f, 1},    {Bound::LatMin, 89.5f, 1},     {Bound::LatMin, 45.5f, 89},
      {Bound::LatMin, 45.25f, 90},   {Bound::LatMin, 45.0f, 90},    {Bound::LatMin, 30.5f, 119},
      {Bound::LatMin, 30.25f, 120},  {Bound::LatMin, 30.0f, 120},   {Bound::LatMin, -89.5f, 359},
      {Bound::LatMin, -89.75f, 360}, {Bound::LatMin, -90.0f, 360},  {Bound::LonMin, -180.0f, 1},
      {Bound::LonMin, -179.9f, 1},   {Bound::LonMin, -179.75f, 1},  {Bound::LonMin, -179.5f, 2},
      {Bound::LonMin, 45.0f, 451},   {Bound::LonMin, 45.1f, 451},   {Bound::LonMin, 45.25f, 452},
      {Bound::LonMin, 45.5f, 452},   {Bound::LonMin, 179.5f, 720},  {Bound::LonMin, 179.75f, 720},
      {Bound::LonMin, 179.8f, 721},  {Bound::LonMin, 180.0f, 721},  {Bound::LonMax, -180.0f, 0},
      {Bound::LonMax, -179.75f, 1},  {Bound::LonMax, -179.5f, 1},   {Bound::LonMax, 45.0f, 450},
      {Bound::LonMax, 45.1f, 450},   {Bound::LonMax, 45.25f, 451},  {Bound::LonMax, 45.5f, 451},
      {Bound::LonMax, 179.5f, 719},  {Bound::LonMax, 179.75f, 720}, {Bound::LonMax, 180.0f, 720},
      {Bound::LonMax, 200.0f, 720},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "bound " << static_cast<int>(c.bound) << " = " << c.value);
    switch (c.bound) {
      case Bound::LatMax: {
        // latMin at -90 keeps rowLast at 360, so the count is 361 - selected, and selected 361
        // gives 0.
        auto s = windowFor({c.value, -90.0f, 20.0f, -10.0f});
        EXPECT_EQ(s->window.rowFirst, c.selected);
        EXPECT_EQ(s->window.rowLast, 360);
        EXPECT_EQ(s->window.rowCount, 361 - c.selected);
        break;
      }
      case Bound::LatMin: {
        auto s = windowFor({90.0f, c.value, 20.0f, -10.0f});
        EXPECT_EQ(s->window.rowFirst, 1);
        EXPECT_EQ(s->window.rowLast, c.selected);
        EXPECT_EQ(s->window.rowCount, c.selected);
        break;
      }
      case Bound::LonMin: {
        // lonMax 180 keeps colLast at 720. Latitudes 45 to 30 are rows 91 to 120, 30 rows, which
        // is the factor in cellsDefined.
        auto s = windowFor({45.0f, 30.0f, 180.0f, c.value});
        EXPECT_FALSE(s->window.crossesDateLine);
        EXPECT_EQ(s->window.colFirst, c.selected);
        EXPECT_EQ(s->window.colLast, 720);
        EXPECT_EQ(s->window.colCount1, 721 - c.selected);
        EXPECT_EQ(s->cellsDefined, 30 * (721 - c.selected));
        break;
      }
      case Bound::LonMax: {
        auto s = windowFor({45.0f, 30.0f, c.value, -180.0f});
        EXPECT_FALSE(s->window.crossesDateLine);
        EXPECT_EQ(s->window.colFirst, 1);
        EXPECT_EQ(s->window.colLast, c.selected);
        EXPECT_EQ(s->window.colCount1, c.selected);
        EXPECT_EQ(s->cellsDefined, 30 * c.selected);
        break;
      }
    }
  }
}

struct WindowCase {
  const char* name;
  Box box;
  SelectionWindow expected;
  int cellsDefined;
};

void expectWindow(const WindowCase& c) {
  SCOPED_TRACE(c.name);
  auto s = windowFor(c.box);
  const SelectionWindow& w = s->window;
  const SelectionWindow& e = c.expected;
  EXPECT_EQ(w.rowFirst, e.rowFirst);
  EXPECT_EQ(w.rowLast, e.rowLast);
  EXPECT_EQ(w.rowCount, e.rowCount);
  EXPECT_EQ(w.crossesDateLine, e.crossesDateLine);
  EXPECT_EQ(w.colFirst, e.colFirst);
  EXPECT_EQ(w.colLast, e.colLast);
  EXPECT_EQ(w.colCount1, e.colCount1);
  EXPECT_EQ(w.colFirst2, e.colFirst2);
  EXPECT_EQ(w.colLast2, e.colLast2);
  EXPECT_EQ(w.colCount2, e.colCount2);
  EXPECT_EQ(s->cellsDefined, c.cellsDefined);
}

// Fields: rowFirst, rowLast, rowCount, crossesDateLine, colFirst, colLast, colCount1, colFirst2,
// colLast2, colCount2.
TEST(SelectionWindow, WholeBoxes) {
  // In "ordinary box", lonMin -10 selects column 341 (centre -9.75) and lonMax 20 selects column
  // 400 (centre 19.75), so 60 columns times 30 rows gives 1800 cells. Across the date line,
  // segment 1 is columns 1 to 20 and segment 2 is 701 to 720, so 40 rows times 40 columns gives
  // 1600. An empty range keeps first one past last with count 0, and a NaN bound empties its own
  // axis only.
  const WindowCase cases[] = {
      {"ordinary box", {45.0f, 30.0f, 20.0f, -10.0f}, {91, 120, 30, false, 341, 400, 60, 0, 0, 0}, 1800},
      {"box from column 1", {45.0f, 30.0f, -170.0f, -180.0f}, {91, 120, 30, false, 1, 20, 20, 0, 0, 0}, 600},
      {"across the date line", {10.0f, -10.0f, -170.0f, 170.0f}, {161, 200, 40, true, 1, 20, 20, 701, 720, 20}, 1600},
      {"touching segments", {0.5f, 0.0f, 10.0f, 10.2f}, {180, 180, 1, true, 1, 380, 380, 381, 720, 340}, 720},
      {"whole globe", {90.0f, -90.0f, 180.0f, -180.0f}, {1, 360, 360, false, 1, 720, 720, 0, 0, 0}, 259200},
      {"equal latitudes", {45.0f, 45.0f, 20.0f, -10.0f}, {91, 90, 0, false, 341, 400, 60, 0, 0, 0}, 0},
      {"equal longitudes", {45.0f, 30.0f, 45.0f, 45.0f}, {91, 120, 30, false, 451, 450, 0, 0, 0, 0}, 0},
      {"latMin above the top row", {90.0f, 89.9f, 20.0f, -10.0f}, {1, 0, 0, false, 341, 400, 60, 0, 0, 0}, 0},
      {"latMax on the bottom row", {-89.75f, -90.0f, 20.0f, -10.0f}, {361, 360, 0, false, 341, 400, 60, 0, 0, 0}, 0},
      {"lonMin east of the last column", {45.0f, 30.0f, 200.0f, 179.8f}, {91, 120, 30, false, 721, 720, 0, 0, 0, 0}, 0},
      {"date line, empty segment 1", {45.0f, 30.0f, -180.0f, 170.0f}, {91, 120, 30, true, 1, 0, 0, 701, 720, 20}, 600},
      {"date line, lonMax on the last centre",
       {45.0f, 30.0f, 179.75f, 179.8f},
       {91, 120, 30, true, 1, 719, 719, 721, 720, 0},
       21570},
      {"date line, lonMin on the last centre",
       {45.0f, 30.0f, 0.0f, 179.75f},
       {91, 120, 30, true, 1, 360, 360, 720, 720, 1},
       10830},
      {"date line, lonMin west of the first centre",
       {45.0f, 30.0f, -179.9f, -179.8f},
       {91, 120, 30, true, 1, 0, 0, 1, 720, 720},
       21600},
      {"date line, lonMin east of the grid",
       {45.0f, 30.0f, 100.0f, 190.0f},
       {91, 120, 30, true, 1, 560, 560, 721, 720, 0},
       16800},
      {"not-a-number latMax", {kNaN, 30.0f, 20.0f, -10.0f}, {361, 120, 0, false, 341, 400, 60, 0, 0, 0}, 0},
      {"not-a-number latMin", {45.0f, kNaN, 20.0f, -10.0f}, {91, 0, 0, false, 341, 400, 60, 0, 0, 0}, 0},
      {"not-a-number lonMin", {45.0f, 30.0f, 20.0f, kNaN}, {91, 120, 30, false, 721, 400, 0, 0, 0, 0}, 0},
      {"not-a-number lonMax", {45.0f, 30.0f, kNaN, -10.0f}, {91, 120, 30, false, 341, 0, 0, 0, 0, 0}, 0},
  };
  for (const WindowCase& c : cases) expectWindow(c);
}

// Every bound, on and between the grid lines and beyond the grid, selects exactly the rows and
// columns whose centres the box's edges describe, and no range ever leaves the grid.
TEST(SelectionWindow, EdgesSelectTheCentresInsideTheBox) {
  // The two states are reused for all 8001 steps. d's lonMax lies 0.01 west of its lonMin, which
  // forces the date-line case.
  auto s = std::make_unique<RunState>();
  auto d = std::make_unique<RunState>();
  for (int step = -4000; step <= 4000; ++step) {
    // v runs from -200 to 200 in steps of 0.05, so it passes beyond the grid, every grid line and
    // every centre.
    const float v = static_cast<float>(step) / 20.0f;
    SCOPED_TRACE(v);
    s->area = {v, v, v, v};
    d->area = {45.0f, 30.0f, v - 0.01f, v};  // the date-line case for lonMin = v
    computeSelectionWindow(*s);
    computeSelectionWindow(*d);

    // The loop runs northward, so the last row it assigns is the northernmost qualifying one.
    int northernmostBelow = kGridRows + 1;  // first row whose centre lies strictly south of latMax
    for (int r = kGridRows; r >= 1; --r)
      if (89.75f - 0.5f * static_cast<float>(r - 1) < v) northernmostBelow = r;
    // At v = 89.75, row 1's centre is not strictly below v, yet the window still starts at row 1,
    // as in the table.
    if (v >= 89.75f) northernmostBelow = 1;
    int southernmostAtOrAbove = 0;  // last row whose centre lies at or north of latMin
    for (int r = 1; r <= kGridRows; ++r)
      if (89.75f - 0.5f * static_cast<float>(r - 1) >= v) southernmostAtOrAbove = r;
    if (v <= -89.75f) southernmostAtOrAbove = kGridRows;
    int westernmostEast = kGridColumns + 1;  // first column whose centre lies strictly east of lonMin
    for (int c = kGridColumns; c >= 1; --c)
      if (-179.75f + 0.5f * static_cast<float>(c - 1) > v) westernmostEast = c;
    // No centre lies strictly east of 179.75, so the plain rule would give 721.
    if (v == 179.75f) westernmostEast = kGridColumns;  // the last centre still counts as inside
    int easternmostAtOrWest = 0;                       // last column whose centre lies at or west of lonMax
    for (int c = 1; c <= kGridColumns; ++c)
      if (-179.75f + 0.5f * static_cast<float>(c - 1) <= v) easternmostAtOrWest = c;

    EXPECT_EQ(s->window.rowFirst, northernmostBelow);
    EXPECT_EQ(s->window.rowLast, southernmostAtOrAbove);
    // Any lonMin at or west of the first centre starts at column 1.
    EXPECT_EQ(s->window.colFirst, v <= -179.75f ? 1 : westernmostEast);
    EXPECT_EQ(s->window.colLast, v >= 179.75f ? 720 : easternmostAtOrWest);
    ASSERT_TRUE(d->window.crossesDateLine);
    // Across the date line no rule widens segment 2 to the edge: lonMin on the first centre starts at column 2.
    EXPECT_EQ(d->window.colFirst2, v < -179.75f ? 1 : westernmostEast);
    // Both the ordinary and the date-line window must keep every non-empty range inside the grid
    // and every count non-negative.
    for (const SelectionWindow* w : {&s->window, &d->window}) {
      EXPECT_TRUE(w->rowCount == 0 || (w->rowFirst >= 1 && w->rowLast <= kGridRows));
      EXPECT_TRUE(w->colCount1 == 0 || (w->colFirst >= 1 && w->colLast <= kGridColumns));
      EXPECT_TRUE(w->colCount2 == 0 || (w->colFirst2 >= 1 && w->colLast2 <= kGridColumns));
      EXPECT_GE(w->rowCount, 0);
      EXPECT_GE(w->colCount1, 0);
      EXPECT_GE(w->colCount2, 0);
    }
  }
}

}  // namespace
