// The dialogs of the active table view, the charts and matrices, and the simulation and analysis
// report dialogs. They come with the table views and reports; in this version each tells the user
// that it is not available, under the name the menu gives it.
#include "app/tables/view_services.h"

#include "app/base/message_boxes.h"
#include "app/documents/predefined_views.h"
#include "platform/win32/bytes.h"

#include <string>

namespace {

// The analysis dialog of each mode: export, process cases and summary.
const char* ImprovementDialogName(int32_t mode) {
    switch (mode) {
    case 1: return "The dialog \"Process Cases Reports\"";
    case 2: return "The dialog \"Summary Reports\"";
    default: return "The dialog \"Export Reports\"";
    }
}

}  // namespace

void ShowFormulaDialog(HWND owner, const char*) { ShowNotAvailable(owner, "The formula dialog"); }
void OpenCriteriaDialog(HWND owner) { ShowNotAvailable(owner, "The table format dialog"); }
void OpenFiltersDialog() { ShowNotAvailable(0, "The filters dialog"); }
void ShowDefineTableDialog(const char*, HWND owner) { ShowNotAvailable(owner, "The layout definition dialog"); }
void OpenQuickChartDialog() { ShowNotAvailable(0, "The custom chart dialog"); }
void ShowTotalsDialog() { ShowNotAvailable(0, "Special printing"); }
void ShowResourceRequirementsChart() { ShowNotAvailable(0, "The resource requirements chart"); }
void OpenDataFlowMatrix() { ShowNotAvailable(0, "The data flow matrix"); }
void OpenDataElementMatrix() { ShowNotAvailable(0, "The data elements matrix"); }
void OpenProgramFieldMatrix() { ShowNotAvailable(0, "The program elements matrix"); }
void OpenProgramActivitiesMatrix() { ShowNotAvailable(0, "The program activities matrix"); }
void ShowCreateReportDialog(HWND owner, int32_t, int32_t) {
    ShowNotAvailable(owner, "The dialog \"Weighted Average Reports\"");
}
void ShowCalcAverageDialog(HWND owner, int32_t, int32_t) { ShowNotAvailable(owner, "The dialog \"Calculate Averages\""); }
void ShowImprovementDialog(HWND owner, int32_t, int32_t mode) { ShowNotAvailable(owner, ImprovementDialogName(mode)); }
void ShowCompareDialog(HWND owner, int32_t, int32_t) { ShowNotAvailable(owner, "The dialog \"Comparison Report\""); }
void ShowRedesignDialog(HWND owner, int32_t, int32_t) { ShowNotAvailable(owner, "The dialog \"Redesign Report\""); }

int32_t ReadSimulatedCostFromReport(uint8_t* /*figures*/) {
    // The simulation reports come with the report windows; until then no report of the current
    // process is ever open, so there are no simulated figures to read.
    return -1;
}
