// The preferences dialog PREFERBOX: per table the unit of its durations and which columns show.
#include "libs/simtables/sim_table_toolbar.h"

void ShowSimTablePreferences(HWND) {}
