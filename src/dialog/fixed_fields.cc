/*
 * Fills the run record's constant fields: last data year, line tags and data file name.
 */
#include "dialog/fixed_fields.h"

void setFixedFields(RunState& state) {
  state.lastDataYear = kLastDataYear;
  assign(state.dataSetTag, "scPDSI.dat.");
  assign(state.lastYearTag, "2016");
  assign(state.recordFormatTag, "RFMT=(1x,i4,12f6.2)");
  assign(state.dataFileName, kDefaultDataFileName);
}
