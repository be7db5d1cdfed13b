// The dialogs of the active table view, the charts and matrices, and the simulation and analysis
// report dialogs. They come with the table views and reports; in this version each tells the user
// that it is not available.
#include "app/tables/view_services.h"

#include "app/base/message_boxes.h"

void ShowFormulaDialog(HWND owner, const char*) { ShowNotAvailable(owner, "The formula dialog"); }
void OpenCriteriaDialog(HWND owner) { ShowNotAvailable(owner, "The criteria dialog"); }
void OpenSortDialog() { ShowNotAvailable(0, "The sort dialog"); }
void OpenFiltersDialog() { ShowNotAvailable(0, "The filters dialog"); }
void ShowDefineTableDialog(const char*, HWND owner) { ShowNotAvailable(owner, "Defining tables"); }
void OpenQuickChartDialog() { ShowNotAvailable(0, "The quick chart"); }
void ShowTotalsDialog() { ShowNotAvailable(0, "The totals dialog"); }
void BuildQuickChartData(const uint8_t*) { ShowNotAvailable(0, "The quick chart"); }
void ShowResourceRequirementsChart() { ShowNotAvailable(0, "The resource requirements chart"); }
void OpenDataFlowMatrix() { ShowNotAvailable(0, "The data flow matrix"); }
void OpenDataElementMatrix() { ShowNotAvailable(0, "The data element matrix"); }
void OpenProgramFieldMatrix() { ShowNotAvailable(0, "The program field matrix"); }
void OpenProgramActivitiesMatrix() { ShowNotAvailable(0, "The program activities matrix"); }
void ShowCreateReportDialog(HWND owner, int32_t, int32_t) { ShowNotAvailable(owner, "The simulation reports"); }
void ShowCalcAverageDialog(HWND owner, int32_t, int32_t) { ShowNotAvailable(owner, "Calculated averages"); }
void ShowImprovementDialog(HWND owner, int32_t, int32_t) { ShowNotAvailable(owner, "The improvement report"); }
void ShowCompareDialog(HWND owner, int32_t, int32_t) { ShowNotAvailable(owner, "The comparison report"); }
void ShowRedesignDialog(HWND owner, int32_t, int32_t) { ShowNotAvailable(owner, "The redesign report"); }
