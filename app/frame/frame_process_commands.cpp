// The Process menu's commands and the diagram tool box's process buttons: insert objects, critical
// path, the validations, calculation and process data, the business measures, the design flow,
// the simulation and the export to a workflow engine (each made in a general-purpose child of the
// process window's inner MDI client), the charts and the organisation chart.
#include "app/diagram/diagram_painting.h"
#include "app/frame/frame_command_parts.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/string_resources.h"
#include "app/base/typed_value_operations.h"
#include "app/base/typed_value_text.h"
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/frame/active_views.h"
#include "app/frame/command_windows.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/editing_mode.h"
#include "app/repository/org_chart_window.h"
#include "app/repository/process_commands.h"
#include "app/tables/sensor_markers.h"
#include "app/tables/view_services.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "libs/exceptions/exceptions.h"
#include "libs/measures/measures.h"
#include "libs/simulation/simulation.h"
#include "libs/stationview/stationview.h"
#include "libs/wfexport/wfexport.h"
#include "libs/wfmodel/wfmodel.h"
#include "libs/wpdl/wpdl.h"
#include "outside/norrow/norrow.h"
#include "outside/reportane/reportane.h"
#include "outside/tsw/tsw.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kKroviProcess = 4;
constexpr const char* kNoKroviErrors = "There are no Drenn Workflow errors in this Krovi process.";
constexpr UINT kNoSystemManagerErrors = 26666;
constexpr UINT kNoKroviFormattingErrors = 26667;
constexpr const char* kWrongSensors = "There are wrong sensors";
constexpr const char* kWrongEquations = "There are wrong equations";
constexpr const char* kErrorCaption = "Error";
constexpr UINT kRecursion = 30101;
constexpr UINT kSubProcessesRefused = 30100;

// General-purpose kinds and titles of the windows the commands make.
constexpr uint8_t kSimulationKind = 13;
constexpr const char* kSimulationTitle = "Expanded Process";
constexpr uint8_t kImagingViewKind = 14;
constexpr const char* kImagingViewTitle = "Qoris Panorel View";
constexpr uint8_t kTessawayViewKind = 16;
constexpr const char* kTessawayViewTitle = "Tessaway View";
constexpr uint8_t kWorkflowViewKind = 15;
constexpr const char* kFluxtenViewTitle = "Fluxten Workflow";
constexpr const char* kDrennorViewTitle = "Drennor Workflow";

// Export targets of the export dialog.
namespace target {
constexpr int32_t Imaging = 1;
constexpr int32_t Tessaway = 3;
constexpr int32_t Wpdl = 4;
constexpr int32_t Fluxten = 5;
constexpr int32_t FirstRelease = 12;
constexpr int32_t LastRelease = 17;
}  // namespace target

bool InWorkflowModes() {
    const int32_t mode = CurrentEditingMode();
    return mode == editing_modes::Fluxten || mode == editing_modes::Integration;
}

void ShowInfoAtFocus(const std::string& text) { ShowInfoBox(GetFocus(), text.c_str(), 0, MB_OK | MB_ICONINFORMATION); }

// ---- Diagram and calculation ----

CommandResult InsertObjects(const FrameCommand& c) {
    OpenInsertObjectsDialog(c.frame);
    return 0;
}

CommandResult CriticalPath(const FrameCommand&) {
    WaitCursor wait;
    // Until the process pages or a calculation have set the start, it is the process record's.
    CalculationState& calculation = CalculationValues();
    char start[kStampBytes] = {};
    uint8_t mode = 0;
    if (IsDateTextEmpty(calculation.currentProcessStart) && GetProcessStartStamp(start, &mode) == 0)
        std::memcpy(calculation.currentProcessStart, start, kStampBytes);
    TraceCriticalPath(calculation.currentProcessStart, 1);
    if (HWND view = CurrentDiagramWindow()) InvalidateRect(view, nullptr, TRUE);
    return kDefaultProcessing;
}

CommandResult ModelValidation(const FrameCommand&) {
    WaitCursor wait;
    OpenModelValidationWindow();
    return kDefaultProcessing;
}

// Typed-value kinds of the summary's figures, and the counts the record keeps without a field name.
constexpr int32_t kDurationValueKind = 7;  // float, unit byte
constexpr int32_t kAmountValueKind = 9;    // float, currency key
constexpr size_t kDurationValueBytes = 9;
constexpr size_t kDecisionCountAt = 424;
constexpr size_t kAssignmentCountAt = 444;

// A lead time is calendar time from the start to the finish, so its days and weeks are named as
// calendar ones and given in hours too: the tables and the Gantt chart count the same "d" as a
// working day of the organisation's calendar.
std::string LeadTimeText(const uint8_t* value) {
    constexpr const char* kCalendarUnit[] = {"calendar weeks", "calendar days"};
    constexpr double kHoursPer[] = {7 * 24.0, 24.0};
    const uint8_t unit = value[4];
    char duration[128] = {};
    FormatTypedValue(kDurationValueKind, value, duration, 0);
    if (unit > 1) return duration;
    std::string amount = duration;
    if (!amount.empty()) amount.pop_back();  // the unit letter, named in words instead
    uint8_t hours[kDurationValueBytes] = {};
    bytes::store_f32(hours, 0, static_cast<float>(bytes::load_f32(value, 0) * kHoursPer[unit]));
    hours[4] = 2;
    char inHours[128] = {};
    FormatTypedValue(kDurationValueKind, hours, inHours, 0);
    return amount + " " + kCalendarUnit[unit] + " (" + inHours + ")";
}

// The working hours of a day of the organisation's calendar, as the tables convert durations.
double WorkingDayHours() {
    uint8_t calendar[kCalendarBytes] = {};
    bytes::store_i32(calendar, 0, OrgValues().currentCalendar);
    ReadCalendarOrFirst(calendar);
    return static_cast<double>(TypedDurationToMinutes(1.0f, 1, calendar) / 60);
}

// What a calculation found, read back from the process record it stored: the counts, the cost of
// the role assignments, the lead times; and, for a figure that could not be worked out, why.
std::string CalculationSummary(const uint8_t* record) {
    namespace pr = records::process_record;
    const records::RecordView r(record, pr::size);
    std::string text = "Tasks: " + std::to_string(r.get(pr::task_count)) +
                       "\nDecisions: " + std::to_string(bytes::load_i32(record, kDecisionCountAt)) + "\n";
    if (bytes::load_i32(record, kAssignmentCountAt) == 0) {
        text += "Cost: none, because no task has a role assigned (the task's staff page assigns one).";
    } else {
        char amount[128] = {};
        FormatTypedValue(kAmountValueKind, record + pr::cost.offset, amount, 0);
        text += std::string("Cost of the role assignments: ") + amount;
    }
    // Both lead times, each saying which durations it was worked out from and which of them the
    // simulation times a task by: a task with a role by its assignment's working duration, one
    // without by its elapsed duration. Either is an elapsed time, as a simulated job's cycle is.
    std::vector<uint8_t> shown(record, record + pr::size.bytes);
    struct LeadTime {
        uint8_t mode;
        const char* label;
        records::FloatField value;
        records::ByteField unit;
    };
    const LeadTime leads[] = {
        {0, "Lead time (elapsed durations, as the simulation times a task without a role)", pr::elapsed_duration,
         pr::elapsed_unit},
        {1, "Lead time (working durations, as the simulation times a task with a role)", pr::working_duration,
         pr::working_unit},
    };
    bool anyLead = false;
    for (const LeadTime& l : leads) {
        const int32_t lead = LeadTimeToShow(shown.data(), l.mode);
        anyLead = anyLead || lead == 0;
        text += std::string("\n") + l.label + ": ";
        if (lead == 2) {
            text += "none, because the process has no start date.";
        } else if (lead != 0) {
            text += "none, because the critical path from the process's start reaches no finish.";
        } else {
            uint8_t value[kDurationValueBytes] = {};
            bytes::store_f32(value, 0, bytes::load_f32(shown.data(), l.value.offset));
            value[4] = shown[l.unit.offset];
            text += LeadTimeText(value);
        }
    }
    if (anyLead) {
        text += "\nEach lead time is elapsed time from the process's start to its finish, as a simulated job's cycle "
                "duration is.";
        char day[160] = {};
        std::snprintf(day, sizeof day, " A calendar day has 24 hours; a day (d) in the tables and the Gantt chart is a "
                      "working day of %.4g hours.", WorkingDayHours());
        text += day;
    }
    return text;
}

CommandResult Calculate(const FrameCommand& c) {
    const int32_t id = CurrentProcessId();
    if (CalculateProcess(calculation_kind::CostsKeepingTimes) != 0 || id == 0) return kDefaultProcessing;
    std::vector<uint8_t> record(records::process_record::size.bytes, 0);
    if (ReadOpenProcessRecord(id, record.data()) != 0) return kDefaultProcessing;
    const std::string text = CalculationSummary(record.data());
    ShowInfoBox(c.frame, text.c_str(), 0, MB_OK | MB_ICONINFORMATION);
    return kDefaultProcessing;
}

CommandResult EditProcessData(const FrameCommand& c) {
    ShowProcessEditDialog(c.frame);
    return kDefaultProcessing;
}

CommandResult ProcessExceptions(const FrameCommand& c) {
    CallExceptionDlg(c.frame, CommandHost());
    return kDefaultProcessing;
}

// ---- Validations ----

CommandResult WorkflowModelValidation(const FrameCommand& c) {
    if (!InWorkflowModes()) return kDefaultProcessing;
    if (ViewWindowKind(ActiveCommandView()) != view_record::kDiagramKind) return kDefaultProcessing;
    const int32_t id = CurrentProcess();
    if (GetProcessDiagramKind(id) != kKroviProcess) {
        RunWorkflowExportValidation(c.id == 1400 ? 0 : 1, 1);
    } else if (ValidateKroviProcessC(id, CommandHost(), 1, 0) == 0) {
        ShowInfoAtFocus(kNoKroviErrors);
    }
    return kDefaultProcessing;
}

CommandResult AutomatedValidation(const FrameCommand&) {
    CallValidateAP(CommandInstance(), CommandHost());
    return kDefaultProcessing;
}

CommandResult SystemManagerValidation(const FrameCommand&) {
    if (!InWorkflowModes()) return kDefaultProcessing;
    if (ValidateJyProcessC(CurrentProcess(), CommandHost(), 1) == 0) ShowInfoAtFocus(MainString(kNoSystemManagerErrors));
    return kDefaultProcessing;
}

CommandResult KroviValidation(const FrameCommand&) {
    if (!InWorkflowModes()) return kDefaultProcessing;
    const int32_t id = CurrentProcess();
    if (GetProcessDiagramKind(id) != kKroviProcess) return kDefaultProcessing;
    if (ValidateKroviProcessC(id, CommandHost(), 1, 1) == 0) ShowInfoAtFocus(MainString(kNoKroviFormattingErrors));
    return kDefaultProcessing;
}

// ---- Business measures ----

CommandResult Measures(const FrameCommand& c) {
    const HINSTANCE instance = CommandInstance();
    const HWND host = CommandHost();
    switch (c.id) {
    case 1403: _Manage_Sensors(instance, host, c.frame); break;
    case 1404: _Equation(instance, host, c.frame); break;
    case 1412: _Variable(instance, host, c.frame); break;
    case 1413: _Trigger(instance, host, c.frame); break;
    case 1414: _BMReport(instance, host, c.frame, MdiClientWindow()); break;
    case 1415: _BM_validation(instance, host, c.frame); break;
    case 1416: _Old_Sensors(instance, host, c.frame); break;
    default: break;
    }
    return kDefaultProcessing;
}

CommandResult ShowSensors(const FrameCommand& c) {
    if (ShowSensorsOption() == 0 && !IsSensorMarksPainterInstalled()) {
        ShowNotAvailable(c.frame, "Show Sensors");
        return kDefaultProcessing;
    }
    SetShowSensorsOption(ToggleMenuCheck(c.frame, c.id, ShowSensorsOption()));
    SetSensorMarkersShown(ShowSensorsOption() != 0);
    if (HWND view = GetProcessViewWindow(CurrentProcess())) InvalidateRect(view, nullptr, TRUE);
    return kDefaultProcessing;
}

int32_t CheckEquationSyntax(int32_t equationKey) {
    return _Validate_Equation_Syntax(CommandInstance(), CommandHost(), equationKey);
}

CommandResult CheckMeasures(const FrameCommand& c) {
    if (CheckSensors() != 0) MessageBoxA(c.frame, kWrongSensors, kErrorCaption, MB_OK);
    if (ValidateMeasureEquations(CheckEquationSyntax) != 0) MessageBoxA(c.frame, kWrongEquations, kErrorCaption, MB_OK);
    return kDefaultProcessing;
}

// ---- Design flow ----

CommandResult ValidateDesign(const FrameCommand&) {
    if (CurrentEditingMode() != editing_modes::LineOfVisibility) return kDefaultProcessing;
    std::array<uint8_t, design_check::kBytes> check{};
    std::array<uint8_t, design_result::kBytes> result{};
    const int32_t code = ValidateDesignFlow(CurrentProcess(), check.data());
    bytes::store_i32(result.data(), design_result::kCode, code);
    bytes::store_i32(result.data(), design_result::kObjectId, bytes::load_i32(check.data(), design_check::kObjectId));
    ShowDesignFlowResult(result.data(), 0);
    return kDefaultProcessing;
}

CommandResult ExportDesign(const FrameCommand&) {
    ExportDesignFlow(CurrentProcess());
    return kDefaultProcessing;
}

CommandResult DumpDesign(const FrameCommand&) {
    DumpDesignFlowFile();
    return kDefaultProcessing;
}

CommandResult CheckDesignVariant(const FrameCommand& c) {
    std::array<uint8_t, design_result::kBytes> result{};
    // A check that did not run has no result to show (the check said why).
    if (CheckDesignFlowVariant(CurrentProcess(), c.id == 1407 ? 2 : 1, 0, result.data()) == 0)
        ShowDesignFlowResult(result.data(), 0);
    for (size_t list : {design_result::kTaskList, design_result::kPhiList})
        if (HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(result.data(), list))) GlobalFree(block);
    return kDefaultProcessing;
}

// ---- Simulation and export views ----

// A general-purpose child of the kind in the current process's inner MDI client, titled; 0 when
// the process has no window to hold it.
HWND MakeProcessChild(uint8_t kind, const char* title) {
    HWND client = InnerMdiClientOf(GetProcessWindow(CurrentProcess()));
    if (!client) return 0;
    HWND child = CreateGeneralPurposeChild(client, kind);
    if (child) SetWindowTextA(child, title);
    return child;
}

void FillInnerClient(HWND child) {
    FillMdiClient(child, InnerMdiClientOf(GetProcessWindow(CurrentProcess())));
}

CommandResult Simulate(const FrameCommand&) {
    const int32_t id = CurrentProcess();
    if (id == 0) return kDefaultProcessing;
    if (CheckProcessNesting(id)) {
        ShowErrorBoxAtFocus(MainString(kRecursion).c_str(), 0, MB_OK | MB_ICONSTOP);
        return kDefaultProcessing;
    }
    if (IsNewProcessOpen(id)) return kDefaultProcessing;
    HWND window = GetProcessDialogRef(id);
    if (!window || !IsWindow(window)) {
        window = MakeProcessChild(kSimulationKind, kSimulationTitle);
        if (!window) return kDefaultProcessing;
        SetProcessDialogRef(id, window);
        _Create_SIM(CommandInstance(), CommandHost(), window, NewDiagramStyleBlock());
        // The library builds its view inside the child; a simulation that could not be built
        // leaves the child empty, and it goes again.
        if (!GetWindow(window, GW_CHILD)) {
            SetProcessDialogRef(id, 0);
            SendMessage(GetParent(window), WM_MDIDESTROY, static_cast<WPARAM>(window), 0);
            return kDefaultProcessing;
        }
    }
    FillInnerClient(window);
    return kDefaultProcessing;
}

CommandResult ExportToEngine(const FrameCommand& c) {
    if (CurrentProcess() == 0) return kDefaultProcessing;
    const ExportTarget chosen = RunExportDialog(c.frame);
    ExportCurrentProcessTo(chosen.target, chosen.option);
    return kDefaultProcessing;
}

// ---- Charts ----

CommandResult GanttChart(const FrameCommand&) {
    DispatchViewCommand(view_command::GanttChart);
    return kDefaultProcessing;
}

CommandResult ResourceChart(const FrameCommand&) {
    ShowResourceRequirementsChart();
    return kDefaultProcessing;
}

CommandResult CommunicationDiagram(const FrameCommand&) {
    OpenCommunicationDiagram();
    return kDefaultProcessing;
}

CommandResult OrganisationChart(const FrameCommand&) {
    OpenOrgChartWindow(MdiClientWindow());
    return kDefaultProcessing;
}

CommandResult ProcessHierarchy(const FrameCommand&) {
    OpenProcessTreeWindow(MdiClientWindow());
    return kDefaultProcessing;
}

const FrameCommandEntry kProcessCommandEntries[] = {
    {1108, 1108, InsertObjects},
    {1310, 1310, CriticalPath},
    {1309, 1309, ModelValidation},
    {1400, 1401, WorkflowModelValidation},
    {7769, 7769, AutomatedValidation},
    {1444, 1444, SystemManagerValidation},
    {1445, 1445, KroviValidation},
    {1316, 1316, Calculate},
    {131, 131, EditProcessData},
    {8887, 8887, ProcessExceptions},
    {1403, 1404, Measures},
    {1412, 1416, Measures},
    {1405, 1405, ShowSensors},
    {1406, 1406, CheckMeasures},
    {1409, 1409, ValidateDesign},
    {1410, 1410, ExportDesign},
    {1411, 1411, DumpDesign},
    {1407, 1408, CheckDesignVariant},
    {1330, 1330, Simulate},
    {1340, 1340, ExportToEngine},
    {1322, 1322, GanttChart},
    {1321, 1321, ResourceChart},
    {2002, 2002, CommunicationDiagram},
    {1360, 1360, OrganisationChart},
    {1361, 1361, ProcessHierarchy},
};

}  // namespace

FrameCommandGroup ProcessCommands() { return {kProcessCommandEntries, std::size(kProcessCommandEntries)}; }

void ExportCurrentProcessTo(int32_t chosen, uint8_t option) {
    const int32_t id = CurrentProcess();
    const HINSTANCE instance = CommandInstance();
    const HWND host = CommandHost();
    HWND view = 0;
    if (chosen == target::Imaging) {
        // A process shape placed but not yet given its process has no element record to find.
        if (ProcessHasSubOrExternalProcesses(id) || FindProcessShape() != 0) {
            ShowErrorBoxAtFocus(MainString(kSubProcessesRefused).c_str(), 0, MB_OK | MB_ICONSTOP);
            return;
        }
        if ((view = MakeProcessChild(kImagingViewKind, kImagingViewTitle)))
            _Create_Timbrel(instance, host, view, NewDiagramStyleBlock());
    } else if (chosen == target::Tessaway) {
        if ((view = MakeProcessChild(kTessawayViewKind, kTessawayViewTitle)))
            _Create_Tsw(instance, host, view, NewDiagramStyleBlock());
    } else if (chosen == target::Fluxten) {
        if ((view = MakeProcessChild(kWorkflowViewKind, kFluxtenViewTitle)))
            _Create_Norvik(instance, host, view, NewDiagramStyleBlock(), 0, 0);
    } else if (chosen >= target::FirstRelease && chosen <= target::LastRelease) {
        if ((view = MakeProcessChild(kWorkflowViewKind, kDrennorViewTitle)))
            _Create_Norvik(instance, host, view, NewDiagramStyleBlock(), chosen, option);
    } else if (chosen == target::Wpdl) {
        _CreateWFMC(host);
    }
    if (view) FillInnerClient(view);
}
