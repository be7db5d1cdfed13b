#include "libs/measures/measure_dialogs.h"
namespace measures {
void RunMetricDialog(HWND) {}
void RunSensorDialog(HWND) {}
void ValidateMeasures(HWND) {}
void RunMeasureReport(HWND) {}
HWND OpenSensorsDialog() { return 0; }
}
