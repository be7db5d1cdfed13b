// The Report and Table menus: the simulation and analysis report dialogs, the documentation reports
// of the outside report library, the system-design documents, the data matrices, and the dialogs of
// the active table window. Ids between the report ranges (4012-4017 among them) have no report and
// do nothing.
#include "app/frame/frame_command_parts.h"

#include "app/frame/active_views.h"
#include "app/printing/documentation/calc_doc_dialog.h"
#include "app/printing/print_commands.h"
#include "app/wfvalidation/system_design.h"
#include "app/tables/windows/grid_lines_dialog.h"
#include "app/tables/view_services.h"
#include "outside/reportane/reportane.h"

#include <iterator>

namespace {

constexpr WORD kFirstReport = 4000;

CommandResult CalculatedAverages(const FrameCommand& c) {
    ShowCalcAverageDialog(c.frame, CurrentProcess(), -1);
    return 0;
}

CommandResult CreateReport(const FrameCommand& c) {
    ShowCreateReportDialog(c.frame, c.id - kFirstReport, CurrentProcess());
    return 0;
}

CommandResult Improvement(const FrameCommand& c) {
    ShowImprovementDialog(c.frame, CurrentProcess(), c.id - 4090);
    return 0;
}

CommandResult Comparison(const FrameCommand& c) {
    ShowCompareDialog(c.frame, CurrentProcess(), 3);
    return 0;
}

CommandResult Redesign(const FrameCommand& c) {
    ShowRedesignDialog(c.frame, CurrentProcess(), 4);
    return 0;
}

CommandResult CalculationDocumentation(const FrameCommand& c) {
    ShowCalculationDocDialog(c.frame, CurrentProcess(), -1);
    return 0;
}

CommandResult DocumentationReport(const FrameCommand& c) {
    const HINSTANCE instance = CommandInstance();
    const HWND host = CommandHost();
    switch (c.id) {
    case 4096: CallTaskReport(instance, host); break;
    case 4097: CallPhisReport(instance, c.frame, host); break;
    case 4098: CallBusRulesReport(instance, c.frame, host); break;
    case 4099: CallExternalReport(instance, c.frame, host); break;
    default: break;
    }
    return kDefaultProcessing;
}

CommandResult SystemDesignDocument(const FrameCommand& c) {
    WriteSystemDesignDocument(c.id);
    return kDefaultProcessing;
}

// Each item of Report > Data Matrices opens the matrix its text names.
CommandResult Matrix(const FrameCommand& c) {
    switch (c.id) {
    case 6001: OpenDataFlowMatrix(); break;           // "Data &Flow Matrix"
    case 6002: OpenDataElementMatrix(); break;        // "Data &Elements Matrix"
    case 6003: OpenProgramFieldMatrix(); break;       // "&Program Elements Matrix"
    case 6004: OpenProgramActivitiesMatrix(); break;  // "Program &Activities Matrix"
    default: break;
    }
    return 0;
}

CommandResult FormatTable(const FrameCommand& c) {
    OpenCriteriaDialog(c.frame);
    return kDefaultProcessing;
}

CommandResult TableGrids(const FrameCommand& c) {
    ShowGridLinesDialog(c.frame);
    return kDefaultProcessing;
}

CommandResult Sort(const FrameCommand&) {
    OpenSortDialog();
    return kDefaultProcessing;
}

CommandResult Formulas(const FrameCommand& c) {
    if (HWND table = ActiveTableWindow()) ShowFormulaDialog(c.frame, ViewWindowNumber(table).c_str());
    return kDefaultProcessing;
}

const FrameCommandEntry kReportCommandEntries[] = {
    {4080, 4080, CalculatedAverages},
    {4000, 4007, CreateReport},
    {4010, 4011, CreateReport},
    {4018, 4026, CreateReport},
    {4030, 4043, CreateReport},
    {4045, 4046, CreateReport},
    {4048, 4048, CreateReport},
    {4050, 4054, CreateReport},
    {4090, 4092, Improvement},
    {4093, 4093, Comparison},
    {4094, 4094, Redesign},
    {4095, 4095, CalculationDocumentation},
    {4096, 4099, DocumentationReport},
    {1500, 1514, SystemDesignDocument},
    {6001, 6004, Matrix},
    {602, 602, FormatTable},
    {603, 603, TableGrids},
    {601, 601, Sort},
    {606, 606, Formulas},
};

}  // namespace

FrameCommandGroup ReportCommands() { return {kReportCommandEntries, std::size(kReportCommandEntries)}; }
