// Stub until the time span dialog is built.
#include "dialog/time_span_dialog.h"

void selectTimeSpan(RunState& state) {
  state.span.yrmin = 1901;
  state.span.yrmax = 1901;
}
