// The one record that holds all state of an interactive run. Every phase of the dialog face reads and
// writes its fields directly; the engine below it is handed small values taken from it.
#pragma once

#include <cstdint>

#include "dialog/run_ending.h"
#include "dialog/year_span.h"
#include "grid/area_selection.h"
#include "grid/cell_values.h"
#include "grid/data_file_layout.h"
#include "grid/missing_value.h"
#include "grid/selection_window.h"
#include "text/fixed_text.h"
#include "textfile/read_layout.h"

struct RunState {
  int32_t lastDataYear = 0;
  FixedText<13> dataSetTag;
  FixedText<27> lastYearTag;
  FixedText<65> recordFormatTag;
  FixedText<65> dataFileName;
  bool answerFlag = false;
  FixedText<65> timeSeriesFileName;
  FixedText<65> cellListFileName;
  FixedText<8> answerBuffer;
  AreaSelection area;
  float boxLonRight = 0.0f;
  float boxLonLeft = 0.0f;
  YearSpan span;
  float lonCentres[kGridColumns + 1] = {};  // index 1..720
  float latCentres[kGridRows + 1] = {};     // index 1..360
  SelectionWindow window;
  int32_t cellsDefined = 0;
  RowReadPlan rowReadPlan;  // how a record's box columns are read
  int32_t cellsSaved = 0;
  ReadLayout readLayout;  // the cells the reader takes from each month
  CellValues cellValues;

  // The console and the three files of the run.
  RunFiles files;
};
