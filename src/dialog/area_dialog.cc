// Stub until the area dialog is built: accepts the box as it stands.
#include "dialog/area_dialog.h"

void selectArea(RunState&) {}
