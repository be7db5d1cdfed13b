/*
 * Runs neither dialog and reports that no sensors window is open.
 */
#include "libs/measures/measure_dialogs.h"
namespace measures {
void RunMetricDialog(HWND) {}
void RunSensorDialog(HWND) {}
HWND OpenSensorsDialog() { return 0; }
}
