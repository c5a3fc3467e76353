#include "dialog/time_span_dialog.h"

#include <cstdint>

#include "dialog/answers.h"
#include "grid/data_file_layout.h"
#include "text/format.h"

namespace {

void printHeading(RunState& state) {
  Console& console = state.files.console;
  show(console, "(/1x,'Define the time span to select data from;')"_fmt);
  show(console, "(1x,'Valid years are ',i4, '-',i4)"_fmt, {kFirstDataYear, state.lastDataYear});
}

// An unreadable answer asks again without a word; a year out of range is answered with a warning.
// Either way the year keeps what was read last.
void askFirstYear(RunState& state) {
  Console& console = state.files.console;
  YearSpan& span = state.span;
  for (;;) {
    show(console, "(/,8x,'Enter the First Year Of Data.')"_fmt);
    show(console, "(8x,'FYOD ==> ',$)"_fmt);
    if (!readYear(state, span.yrmin)) continue;
    if (span.yrmin < kFirstDataYear || span.yrmin > state.lastDataYear) {
      show(console, "(/8x,'*WARNING* FYOD must be >= ',i4,' and <= ',i4)"_fmt, {kFirstDataYear, state.lastDataYear});
      continue;
    }
    return;
  }
}

// Only the last year is asked again when it fails; the first year stands.
void askLastYear(RunState& state) {
  Console& console = state.files.console;
  YearSpan& span = state.span;
  for (;;) {
    show(console, "(/8x,'Enter the Last Year Of Data.')"_fmt);
    show(console, "(8x,'LYOD ==> ',$)"_fmt);
    if (!readYear(state, span.yrmax)) continue;
    if (span.yrmax < span.yrmin || span.yrmax > state.lastDataYear) {
      show(console, "(/8x,'*WARNING* LYOD must be >= ',i4,' and <= ',i4)"_fmt, {span.yrmin, state.lastDataYear});
      continue;
    }
    return;
  }
}

void showSpanAndAsk(RunState& state) {
  Console& console = state.files.console;
  show(console, "(/1x,'Values Entered are:')"_fmt);
  show(console, "(/1x,'yrmin= ',i5,' yrmax= ',i5)"_fmt, {state.span.yrmin, state.span.yrmax});
  show(console, "(/1x,'Is this ok? [T]rue or [F]alse ==> ',$)"_fmt);
  readConfirmation(state);
}

}  // namespace

void selectTimeSpan(RunState& state) {
  // A rejected span starts this dialog again from its heading; the box is not asked again.
  do {
    printHeading(state);
    askFirstYear(state);
    askLastYear(state);
    showSpanAndAsk(state);
  } while (!state.answerFlag);
}
