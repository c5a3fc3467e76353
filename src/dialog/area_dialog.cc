#include "dialog/area_dialog.h"

#include "dialog/answers.h"
#include "dialog/run_ending.h"
#include "text/format.h"

namespace {

// What the data set covers and how coordinates are entered, with the world diagram.
void printIntroduction(Console& console) {
  show(console, "(/,4x,'Select the Geographical Range of data to extract')"_fmt);
  show(console, "(/2x,'This data set is spatially shaped like a rectangle where')"_fmt);
  show(console, "(2x,'the top left corner is defined by the coordinates'/)"_fmt);
  show(console, "(2x,'-180.0 Lon./90.0 Lat. and the bottom right coordinates are')"_fmt);
  show(console, "(2x,'180.0 Lon./-90.0 Lat.  (see diagram below)')"_fmt);
  show(console, "(/3x,'-180.0/90.0                                     180.0/90.0')"_fmt);
  show(console, "(3x,'      :------------------------------------------:')"_fmt);
  show(console, "(3x,'      :                                          :')"_fmt);
  show(console, "(3x,'      :                                          :')"_fmt);
  show(console, "(3x,'      :           Our Beautiful Planet           :')"_fmt);
  show(console, "(3x,'      :                                          :')"_fmt);
  show(console, "(3x,'      :                                          :')"_fmt);
  show(console, "(3x,'      :                                          :')"_fmt);
  show(console, "(3x,'      :                                          :')"_fmt);
  show(console, "(3x,'      :------------------------------------------:')"_fmt);
  show(console, "(3x,'-180.0/-90.0                                      180.0/-90.0')"_fmt);
  show(console, "(/,2x,'Enter the range of Latitude and Longitude')"_fmt);
  show(console, "(2x,'from which you would like to extract your data.')"_fmt);
  show(console, "(/2x,'Enter values as REAL numbers to the nearest 0.5')"_fmt);
  show(console, "(2x,'degree. EXAMPLE a Latitude entered as -89.75 defines ')"_fmt);
  show(console, "(2x,'cells bounded on the bottom by -90.0 degrees SOUTH.')"_fmt);
  show(console, "(2x,'Similarly a longitude entered as 179.75 are the cells ')"_fmt);
  show(console, "(2x,'bounded to the right by 180.0 degrees EAST).',/)"_fmt);
  show(console, "(/,2x,'All LONGITUDES WEST or [LEFT] of Greenwich  ')"_fmt);
  show(console, "(2x,'are NEGATIVE and EAST or [RIGHT] of Greenwich  ')"_fmt);
  show(console, "(2x,'are POSITIVE')"_fmt);
  show(console, "(/2x,'All LATITUDES SOUTH or [BELOW] the Equator are')"_fmt);
  show(console, "(2x,'NEGATIVE and NORTH latitudes, [ABOVE] the equator, are')"_fmt);
  show(console, "(2x,'POSITIVE.')"_fmt);
  show(console, "(/,2x,'Each grid cell value is the observation for that  ')"_fmt);
  show(console, "(2x,'cells mid-point. Example: for the cell 90.0 Lat. -180.0')"_fmt);
  show(console, "(2x,'Lon. The actual grid point value given is centered ')"_fmt);
  show(console, "(2x,'over (89.75,-179.75).'/)"_fmt);
}

// Reads one coordinate answer into `target`. An answer without a decimal point is refused with two
// lines and leaves `target` as it was; an empty value leaves it as well.
bool readCoordinate(RunState& state, float& target) {
  Console& console = state.files.console;
  readAnswer(state);
  if (!answerHasDecimalPoint(state)) {
    show(console, "(/8x,'Value entered must contain a decimal place.')"_fmt);
    show(console, "(8x,' Try Again',/)"_fmt);
    return false;
  }
  answerToReal(state, target);
  return true;
}

// Each bound repeats its own prompt until its answer is accepted. The comparisons are strict, so the
// limits themselves are accepted; a refused value stays in its field until the next answer.
void askMaxLatitude(RunState& state) {
  Console& console = state.files.console;
  AreaSelection& area = state.area;
  for (;;) {
    show(console, "(8x,'Enter Max Latitude  [TOP]   ==> ',$)"_fmt);
    if (!readCoordinate(state, area.latMax)) continue;
    if (area.latMax > 90.0f || area.latMax < -90.0f) {
      show(console, "(/1x,'Invalid latitude: ',f6.2)"_fmt, {area.latMax});
      show(console, "(/,8x,'Valid range is 90.0 <-> -90.0')"_fmt);
      continue;
    }
    return;
  }
}

void askMinLatitude(RunState& state) {
  Console& console = state.files.console;
  AreaSelection& area = state.area;
  for (;;) {
    show(console, "(8x,'Enter Min Latitude  [BOTTOM]==> ',$)"_fmt);
    if (!readCoordinate(state, area.latMin)) continue;
    // The order test comes first, so a minimum above the maximum is reported as such even when it
    // is out of range as well.
    if (area.latMin > area.latMax) {
      show(console, "(/,8x,'Your Min. Lat is greater than your Max.Lat')"_fmt);
      show(console, "(8x,' MAX. LAT =>  ',f6.2)"_fmt, {area.latMax});
      show(console, "(8x,'Valid range is',f6.2,' -> -90.0')"_fmt, {area.latMax});
      continue;
    }
    if (area.latMin < -90.0f) {
      show(console, "(/1x,'Invalid latitude: ',f6.2)"_fmt, {area.latMin});
      show(console, "(/,8x,'Valid range is',f6.2,' -> -90.0')"_fmt, {area.latMax});
      continue;
    }
    return;
  }
}

// The maximum longitude has no range test: values beyond the grid's edges go on to the window
// computation as entered.
void askMaxLongitude(RunState& state) {
  Console& console = state.files.console;
  for (;;) {
    show(console, "(8x,'Enter Max Longitude [RIGHT] ==> ',$)"_fmt);
    if (readCoordinate(state, state.area.lonMax)) return;
  }
}

void askMinLongitude(RunState& state) {
  Console& console = state.files.console;
  AreaSelection& area = state.area;
  for (;;) {
    show(console, "(8x,'Enter Min Longitude [LEFT]  ==> ',$)"_fmt);
    if (!readCoordinate(state, area.lonMin)) continue;
    if (area.lonMin > 180.0f || area.lonMin < -180.0f) {
      show(console, "(1x,'Invalid longitude: ',f7.2)"_fmt, {area.lonMin});
      show(console, "(/,8x,'Valid range is 180.0 <-> -180.0')"_fmt);
      continue;
    }
    return;
  }
}

// Draws the accepted box from copies of its longitudes and asks whether it is right.
void showBoxAndAsk(RunState& state) {
  Console& console = state.files.console;
  const AreaSelection& area = state.area;
  state.boxLonRight = area.lonMax;
  state.boxLonLeft = area.lonMin;
  show(console, "(/1x,'Area defined is :')"_fmt);
  show(console, "(/1x,'    Lon.    Lat                                     Lon.     Lat.')"_fmt);
  show(console, "(1x,f8.2,'/',f8.2,':------------------------------:',f8.2,'/',f8.2)"_fmt,
       {state.boxLonLeft, area.latMax, state.boxLonRight, area.latMax});
  for (int side = 0; side < 3; ++side) show(console, "(18x,':                              :')"_fmt);
  show(console, "(18x,':        Your Selection        :')"_fmt);
  for (int side = 0; side < 3; ++side) show(console, "(18x,':                              :')"_fmt);
  show(console, "(1x,f8.2,'/',f8.2,':------------------------------:',f8.2,'/',f8.2)"_fmt,
       {state.boxLonLeft, area.latMin, state.boxLonRight, area.latMin});
  show(console, "(1x,'    Lon.    Lat                                     Lon.     Lat.')"_fmt);
  show(console, "(/1x,'Is this ok? [T]rue or [F]alse ==> ',$)"_fmt);
  readConfirmation(state);
}

}  // namespace

void selectArea(RunState& state) {
  // A rejected box starts the whole dialog again, introduction and pause included; the bounds of
  // the previous pass stay until each is replaced.
  do {
    printIntroduction(state.files.console);
    if (!pauseForReturn(state, " HIT RETURN to continue")) endAtEndOfInput();
    askMaxLatitude(state);
    askMinLatitude(state);
    askMaxLongitude(state);
    askMinLongitude(state);
    showBoxAndAsk(state);
  } while (!state.answerFlag);
}
