// The dialogs of the active table view, the charts and matrices, and the simulation and analysis
// report dialogs. They come with the table views and reports; in this version each tells the user
// that it is not available, under the name the menu gives it.
#include "app/tables/view_services.h"

#include "app/base/message_boxes.h"
#include "app/documents/predefined_views.h"
#include "platform/win32/bytes.h"

#include <string>
#include <utility>

namespace {

// The analysis dialog of each mode: export, process cases and summary.
const char* ImprovementDialogName(int32_t mode) {
    switch (mode) {
    case 1: return "The dialog \"Process Cases Reports\"";
    case 2: return "The dialog \"Summary Reports\"";
    default: return "The dialog \"Export Reports\"";
    }
}

// The title of each simulation report the Report menu names, by its report code.
const char* SimulationReportTitle(int32_t code) {
    static const std::pair<int32_t, const char*> kTitles[] = {
        {0, "Cases Cycle Times"}, {1, "Cases Process Times"}, {2, "Cases Total Times"}, {3, "Cases Resource Times"},
        {4, "Cycle Times"}, {5, "Process Times"}, {6, "Resource Times"}, {7, "Total Times"},
        {10, "Cases Total Costs"}, {11, "Total Costs"}, {12, "Cases Value Added Times"},
        {13, "Cases Quality Control Times"}, {14, "Cases Workflow Times"}, {15, "Cases Value Added Costs"},
        {16, "Cases Quality Control Costs"}, {17, "Cases Workflow Costs"},
        {18, "Cases Classification 1 (Value Added)"}, {19, "Cases Classification 2 (Quality Control)"},
        {20, "Cases Classification 3 (Workflow)"}, {21, "Classification 1 (Value Added)"},
        {22, "Classification 2 (Quality Control)"}, {23, "Classification 3 (Workflow)"}, {24, "Classification 4"},
        {25, "Classification 5"}, {26, "Classifications"}, {30, "Cases Wait Time Index"}, {31, "Cases Labor Index"},
        {32, "Cases Concurrency Index"}, {33, "Cases Electronic Document Index"}, {34, "Cases Real-Value Index"},
        {35, "Cases Workflow Index"}, {36, "Cases Quality Control Index"}, {37, "Wait Time Index"},
        {38, "Labor Index"}, {39, "Concurrency Index"}, {40, "Electronic Document Index"}, {41, "Real-Value Index"},
        {42, "Workflow Index"}, {43, "Quality Control Index"}, {45, "Cases Activity Statistics"},
        {46, "Activity Statistics"}, {48, "Cases Process Cases"}, {50, "Business Condition Statistics"},
        {51, "Business Condition Probabilities"}, {52, "Business Process Resources"}, {53, "Cases Task Value"},
        {54, "Functions"}, {55, "Calendar"},
    };
    for (const auto& [number, title] : kTitles)
        if (number == code) return title;
    return nullptr;
}

ReportWindowHooks& ReportHooks() {
    static ReportWindowHooks hooks;
    return hooks;
}

}  // namespace

void SetReportWindowHooks(const ReportWindowHooks& hooks) { ReportHooks() = hooks; }
const ReportWindowHooks& InstalledReportWindowHooks() { return ReportHooks(); }

void OpenProgramActivitiesMatrix() {
    if (ReportHooks().matrix) return ReportHooks().matrix(6001);
    ShowNotAvailable(0, "The program activities matrix");
}
void OpenDataFlowMatrix() {
    if (ReportHooks().matrix) return ReportHooks().matrix(6002);
    ShowNotAvailable(0, "The data flow matrix");
}
void OpenDataElementMatrix() {
    if (ReportHooks().matrix) return ReportHooks().matrix(6003);
    ShowNotAvailable(0, "The data elements matrix");
}
void OpenProgramFieldMatrix() {
    if (ReportHooks().matrix) return ReportHooks().matrix(6004);
    ShowNotAvailable(0, "The program elements matrix");
}
void ShowCreateReportDialog(HWND owner, int32_t code, int32_t processId) {
    if (ReportHooks().createReport) return ReportHooks().createReport(owner, code, processId);
    // The notice names the report the user chose, not the dialog that would list it.
    const char* title = SimulationReportTitle(code);
    ShowNotAvailable(owner, title ? (std::string("The report \"") + title + "\"").c_str()
                                  : "The dialog \"Weighted Average Reports\"");
}
void ShowCalcAverageDialog(HWND owner, int32_t processId, int32_t secondProcessId) {
    if (ReportHooks().calcAverage) return ReportHooks().calcAverage(owner, processId, secondProcessId);
    ShowNotAvailable(owner, "The dialog \"Calculate Averages\"");
}
void ShowImprovementDialog(HWND owner, int32_t processId, int32_t mode) {
    if (ReportHooks().improvement) return ReportHooks().improvement(owner, processId, mode);
    ShowNotAvailable(owner, ImprovementDialogName(mode));
}
void ShowCompareDialog(HWND owner, int32_t processId, int32_t mode) {
    if (ReportHooks().compare) return ReportHooks().compare(owner, processId, mode);
    ShowNotAvailable(owner, "The dialog \"Comparison Report\"");
}
void ShowRedesignDialog(HWND owner, int32_t processId, int32_t mode) {
    if (ReportHooks().redesign) return ReportHooks().redesign(owner, processId, mode);
    ShowNotAvailable(owner, "The dialog \"Redesign Report\"");
}

int32_t ReadSimulatedCostFromReport(uint8_t* figures) {
    if (ReportHooks().simulatedCost) return ReportHooks().simulatedCost(figures);
    // The simulation reports come with the report windows; until then no report of the current
    // process is ever open, so there are no simulated figures to read.
    return -1;
}
