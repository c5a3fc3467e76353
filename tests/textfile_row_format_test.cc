/*
 * Checks that composeRowRead writes the selection window held in RunState as the format text of
 * the row read plan, either from window fields set by hand or from a window that
 * computeSelectionWindow derives from an area. Each case gets a fresh state, so nothing carries
 * over between cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialog/run_state.h"
#include "driver/phases.h"
#include "grid/selection_window.h"
#include "support/row_read_text.h"
#include "text/fixed_text.h"

namespace {

struct FormatCase {
  bool crossesDateLine;
  int colFirst, colCount1, colCount2;
  const char* text;
};

TEST(RowReadFormat, CountsAndSkipsAreWrittenWithoutBlanks) {
  // Each column is six characters wide. colFirst 341 skips 340*6 = 2040, and a date-line window
  // skips (720-20-20)*6 = 4080 between its two runs. A skip of 0 is left out (380+340), but a
  // count of 0 is still written.
  const FormatCase cases[] = {
      {false, 341, 60, 0, "(2040x,60f6.2)"},    {false, 1, 20, 0, "(20f6.2)"},
      {false, 1, 720, 0, "(720f6.2)"},          {false, 451, 0, 0, "(2700x,0f6.2)"},
      {false, 2, 719, 0, "(6x,719f6.2)"},       {false, 720, 1, 0, "(4314x,1f6.2)"},
      {false, 721, 0, 0, "(4320x,0f6.2)"},      {true, 1, 20, 20, "(20f6.2,4080x,20f6.2)"},
      {true, 1, 380, 340, "(380f6.2,340f6.2)"}, {true, 1, 20, 5, "(20f6.2,4170x,5f6.2)"},
      {true, 1, 0, 720, "(0f6.2,720f6.2)"},     {true, 1, 719, 0, "(719f6.2,6x,0f6.2)"},
      {true, 1, 0, 0, "(0f6.2,4320x,0f6.2)"},
  };
  for (const FormatCase& c : cases) {
    auto state = std::make_unique<RunState>();
    // A plan that is already there must be replaced by the composed one, not kept or extended.
    state->rowReadPlan = planFromFormatText("(99f6.2)", 99);  // left over from before
    state->window.crossesDateLine = c.crossesDateLine;
    state->window.colFirst = c.colFirst;
    state->window.colCount1 = c.colCount1;
    state->window.colCount2 = c.colCount2;
    composeRowRead(*state);
    EXPECT_EQ(formatTextOf(state->rowReadPlan), c.text);
  }
}

TEST(RowReadFormat, FollowsTheComputedWindow) {
  struct BoxCase {
    AreaSelection area;
    const char* text;
  };
  const BoxCase cases[] = {
      {{45.0f, 30.0f, 20.0f, -10.0f}, "(2040x,60f6.2)"},
      {{10.0f, -10.0f, -170.0f, 170.0f}, "(20f6.2,4080x,20f6.2)"},
      {{0.5f, 0.0f, 10.0f, 10.2f}, "(380f6.2,340f6.2)"},
      {{45.0f, 30.0f, 200.0f, 179.8f}, "(4320x,0f6.2)"},
  };
  for (const BoxCase& c : cases) {
    auto state = std::make_unique<RunState>();
    state->area = c.area;
    state->span = {1901, 1901, 0, 0};
    computeSelectionWindow(*state);
    composeRowRead(*state);
    EXPECT_EQ(formatTextOf(state->rowReadPlan), c.text);
  }
}

}  // namespace
