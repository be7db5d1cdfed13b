// Hands the report dialogs, report windows and data matrices to the commands that name them.
#include "app/tables/windows/table_windows.h"

#include "app/tables/view_services.h"
#include "app/tables/windows/analysis_dialogs.h"
#include "app/tables/windows/analysis_export.h"
#include "app/tables/windows/analysis_sheets.h"
#include "app/tables/windows/calc_average_dialog.h"
#include "app/tables/windows/data_matrices.h"
#include "app/tables/windows/sim_report_window.h"

// Connects menu commands to the simulation report dialogs, windows and matrices without the
// commands having to include them. It fills one set of hooks, hands it over in a single call, and
// separately registers the builder for the redesign sheet. The small functions adapt the argument
// lists and drop results the commands do not use. Until this has run, these hooks are not in
// place.
void InstallSimulationReports() {
    ReportWindowHooks hooks;
    hooks.calcAverage = [](HWND owner, int32_t first, int32_t second) { RunCalcAverageDialog(owner, first, second); };
    hooks.createReport = [](HWND owner, int32_t code, int32_t process) { ShowSimReportDialog(owner, code, process); };
    hooks.matrix = [](int32_t menu) { OpenDataMatrix(menu); };
    hooks.improvement = [](HWND owner, int32_t process, int32_t mode) { ShowExportReportsDialog(owner, process, mode); };
    hooks.compare = [](HWND owner, int32_t process, int32_t mode) { ShowCompareReportDialog(owner, process, mode); };
    hooks.redesign = [](HWND owner, int32_t process, int32_t mode) { ShowRedesignReportDialog(owner, process, mode); };
    hooks.simulatedCost = ReadSimulatedCostFromReports;
    // Passed on only once each hook above is assigned, so the receiver gets the complete set.
    SetReportWindowHooks(hooks);
    // The redesign dialog builds the sheet hidden.
    SetRedesignSheetBuilder([](int32_t asIs, bool asIsOpen, int32_t toBe, bool toBeOpen, int32_t decimals) {
        // The builder's callers cannot choose the last argument; it is fixed here.
        return BuildRedesignSheet(asIs, asIsOpen, toBe, toBeOpen, decimals, false);
    });
}
