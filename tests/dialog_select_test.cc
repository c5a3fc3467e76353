// The two dialogs in-process: what they leave in the run record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dialog/area_dialog.h"
#include "dialog/time_span_dialog.h"
#include "support/console_harness.h"

namespace {

size_t occurrences(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST(AreaDialog, LeavesTheConfirmedBoxAndTheLongitudeCopies) {
  ConsoleHarness h("\n45.0\n30.0\n20.0\n-10.0\n.t\n");
  selectArea(*h.state);
  const AreaSelection& area = h.state->area;
  EXPECT_EQ(45.0f, area.latMax);
  EXPECT_EQ(30.0f, area.latMin);
  EXPECT_EQ(20.0f, area.lonMax);
  EXPECT_EQ(-10.0f, area.lonMin);
  EXPECT_EQ(20.0f, h.state->boxLonRight);
  EXPECT_EQ(-10.0f, h.state->boxLonLeft);
  EXPECT_TRUE(h.state->answerFlag);
}

TEST(AreaDialog, NotANumberPassesEveryTest) {
  // Every range test is a strict comparison, which is false for a not-a-number value.
  ConsoleHarness h("\nN.\nn.\n-NaN.\nN.\nT\n");
  selectArea(*h.state);
  const AreaSelection& area = h.state->area;
  EXPECT_TRUE(std::isnan(area.latMax) && std::isnan(area.latMin) && std::isnan(area.lonMax) && std::isnan(area.lonMin));
  EXPECT_NE(std::string::npos,
            h.output().find("      NaN/     NaN:------------------------------:     NaN/     NaN\n"));
  EXPECT_EQ(1u, occurrences(h.output(), "Area defined is :"));
}

TEST(TimeSpanDialog, EmptyConfirmationKeepsTheFlagOfTheBox) {
  ConsoleHarness h("1950\n1960\n,\n");
  h.state->lastDataYear = 2016;
  h.state->answerFlag = true;  // as the box's confirmation left it
  selectTimeSpan(*h.state);
  EXPECT_EQ(1950, h.state->span.yrmin);
  EXPECT_EQ(1960, h.state->span.yrmax);
  EXPECT_EQ(1u, occurrences(h.output(), "Define the time span"));
}

TEST(TimeSpanDialog, RestartedSpanKeepsYearsUntilReplaced) {
  // The second pass's unreadable first year keeps 1950 until 1960 replaces it.
  ConsoleHarness h("1950\n1955\nF\n19.5\n1960\n2016\nT\n");
  h.state->lastDataYear = 2016;
  selectTimeSpan(*h.state);
  EXPECT_EQ(1960, h.state->span.yrmin);
  EXPECT_EQ(2016, h.state->span.yrmax);
  EXPECT_EQ(2u, occurrences(h.output(), "Define the time span"));
  EXPECT_EQ(3u, occurrences(h.output(), "FYOD ==> "));
}

}  // namespace
