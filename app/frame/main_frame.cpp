// CreateMainFrame and its steps.
#include "app/frame/main_frame.h"

#include "app/base/frame_state.h"
#include "app/base/help_bar.h"
#include "app/base/typed_value_operations.h"
#include "app/calc/expressions/expression_editor.h"
#include "app/calc/process_calculation.h"
#include "app/calc/reports/procedure_report.h"
#include "app/diagram/diagram_painting.h"
#include "app/tables/sensor_markers.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/toolbox.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/frame/field_launchers.h"
#include "app/frame/font_locale_stamp.h"
#include "app/frame/frame_commands.h"
#include "app/frame/frame_host_routines.h"
#include "app/frame/frame_resources.h"
#include "app/frame/host_services.h"
#include "app/frame/library_binding.h"
#include "app/frame/menu_state.h"
#include "app/frame/shared_brushes.h"
#include "app/frame/sheet_launchers.h"
#include "app/frame/single_instance.h"
#include "app/frame/thread_hooks.h"
#include "app/frame/used_in_processes_dialog.h"
#include "app/frame/window_classes.h"
#include "app/objectpages/calendar_hours.h"
#include "app/objectpages/data_mappings.h"
#include "app/objectpages/process/process_costs.h"
#include "app/objectpages/process_services.h"
#include "app/orgdialogs/filter_values.h"
#include "app/orgdialogs/org_services.h"
#include "app/printing/documentation/multiple_print.h"
#include "app/printing/documentation_writer.h"
#include "app/printing/rtf_writer.h"
#include "app/repository/list_fillers.h"
#include "app/repository/old_org_conversion.h"
#include "app/repository/org_chart_window.h"
#include "app/repository/process_commands.h"
#include "app/repository/process_name_dialog.h"
#include "app/repository/process_upgrade.h"
#include "app/repository/process_windows.h"
#include "app/repository/record_writers.h"
#include "app/repository/startup_choice.h"
#include "app/tables/table_query.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/table_windows.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "app/diagram/model/design_rows.h"
#include "libs/admin/admin.h"
#include "libs/currency/currency_file.h"
#include "platform/formgrid/formgrid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <vector>

namespace {

// The processes the monitor data import works on, chosen in "Select Processes".
void ChooseMonitorProcesses(HWND owner, std::vector<int32_t>& ids) {
    HGLOBAL list = 0;
    int32_t count = 0;
    if (SelectProcessesDialog(owner, &list, &count) != 1 || !list) return;
    if (const auto* at = static_cast<const uint8_t*>(GlobalLock(list))) {
        for (int32_t i = 0; i < count; ++i) ids.push_back(bytes::load_i32(at, static_cast<size_t>(i) * 4));
        GlobalUnlock(list);
    }
    GlobalFree(list);
}

constexpr char kFrameCreationTitle[] = "Brevalto";   // replaced while the frame is created
constexpr HMENU kMdiClientId = 1;

// A save brings the process's calculated figures up to date before its cost totals: standard
// processes and design flows keep their stored lead times.
void CalculateAndTotalProcess(int32_t id) {
    namespace ph = records::process_header;
    uint8_t header[ph::size.bytes] = {};
    const uint8_t kind = ReadCurrentProcessHeader(header) == 0 ? header[ph::process_kind.offset] : 0;
    CalculateProcess(kind == 3 || kind == 4 ? calculation_kind::CostsKeepingTimes : calculation_kind::Everything);
    ComputeProcessTotals(id);
}
constexpr UINT kFirstMdiChildId = 100;

}  // namespace

RECT FrameWorkArea() {
    // The frame starts at 0, 0 and reaches the work area's right and bottom edges, so a task bar
    // on the left or at the top does not make it smaller.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT work;
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) {
        area.right = work.right;
        area.bottom = work.bottom;
    }
    return area;
}

bool CreateFrameWindows(HINSTANCE instance) {
    FrameState& f = Frame();
    f.instance = instance;
    const RECT area = FrameWorkArea();
    f.mainMenu = LoadMenu(instance, kMainMenuName);
    HWND frame = CreateWindow(kMainFrameClass, kFrameCreationTitle, WS_OVERLAPPEDWINDOW, 0, 0, area.right, area.bottom,
                              0, f.mainMenu, instance, nullptr);
    if (!frame) {
        if (f.mainMenu) DestroyMenu(f.mainMenu);
        f.mainMenu = 0;
        return false;
    }
    f.frame = frame;
    f.helpBarHeight = kHelpBarHeight;
    RECT client;
    GetClientRect(frame, &client);
    CLIENTCREATESTRUCT create;
    create.hWindowMenu = 0;
    create.idFirstChild = kFirstMdiChildId;
    f.mdiClient = CreateWindow(kMdiClientClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, client.right,
                               client.bottom - kHelpBarHeight, frame, kMdiClientId, instance, &create);
    SetViewMdiClient(f.mdiClient);
    return true;
}

void ShowSplash(HWND frame) {
    HBITMAP splash = LoadBitmap(GetModuleHandle(nullptr), kSplashBitmapName);
    if (!splash) return;
    const RECT area = FrameWorkArea();
    HDC dc = GetDC(frame);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, splash);
    BitBlt(dc, (area.right - kSplashWidth) / 2, (area.bottom - kSplashHeight) / 2, kSplashWidth, kSplashHeight, memory,
           0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(frame, dc);
    DeleteObject(splash);
}

void RunStartupChoice(HWND frame) {
    switch (NewProcessWizard(frame, 0, nullptr)) {
    case startup_choice::Cancelled:
        // Destroy, not close: the frame tears down and posts the quit message, nothing asks.
        SendMessage(frame, WM_DESTROY, 0, 0);
        break;
    case startup_choice::Open:
        SendMessage(frame, WM_COMMAND, MAKEWPARAM(frame_command::OpenOrganisation, 1), 0);
        break;
    case startup_choice::New:
        SendMessage(frame, WM_COMMAND, MAKEWPARAM(frame_command::NewOrganisation, 1), 0);
        break;
    default: break;
    }
}

// A table view's criterion whose operands are asked as it runs: the dialog checks both values while
// it is open and gives them back in their stored form.
static bool AskFilterValues(int32_t kind, const char* codeList, const char* prompts[2], uint8_t* values[2],
                            int32_t count) {
    char typed[2][kFilterValueChars + 1] = {};
    FilterValuePrompt asked[2] = {{kind, codeList, prompts[0], typed[0]}, {kind, codeList, prompts[1], typed[1]}};
    if (ShowFilterValuesDialog(MainFrameWindow(), count, asked) != 0) return false;
    for (int32_t k = 0; k < count && k < 2; ++k) std::memcpy(values[k], typed[k], sizeof typed[k]);
    return true;
}

void InstallProcedureReportServices() {
    SetProcedureReportServices({AskRtfFileName, CreateRtfDocument, WriteProcedureReport, WriteRtfPageBreak, CloseRtfDocument,
                                LoadProcedureCombo});
}

void InstallStartupServices() {
    InstallThreadHooks();
    InstallMenuStateUpdater();
    SetProcessNameEditor(EditProcessDescription);
    SetProcessTotalsHook(CalculateAndTotalProcess);
    // The administration library's consolidation writes the processes whose uses it moved.
    SetStewardyProcessSaver([](int32_t id) { return SaveProcess(id, true); });
    SetNotesPrintFormatter(FormatNotesForPrint);
    SetSubProcessTotalsSource(SumSubProcessTotals);
    SetMonitorProcessChooser(ChooseMonitorProcesses);
    InstallProcessUpgradeSteps();
    InstallObjectDialogFillers();
    InstallObjectDialogSheets();
    SetWorkingHoursPerYearHook(CalendarWorkingHoursPerYear);
    SetOpenSubProcessService(OpenSubProcessOfElement);
    SetOpenElementFormService([](HWND diagramWindow) { OpenElementForm(diagramWindow); });
    SetRefreshElementsService(RefreshElementsFromRepository);
    SetExpressionFieldsDialogHook(ShowDataFieldsDialog);
    InstallProcedureReportServices();
    SetFilterValuesPrompt(AskFilterValues);
    SetElementRecordUpdater(UpdateElementRecordValues);
    SetProcessDataRoleWriters({SetElementRole, UpdateElementRoleAssignments});
    InstallCostShareRoutines();
    RegisterFormGridClass(GetModuleHandleA(nullptr));
    SetConnectorDialogServices({LoadTable6ComboByKey, LoadCalendarComboAt, ShowCodeListDialog});
    SetModelValidationBackground(GetGreyPatternBrush());
    SetResponseEntityBackground(GetGreyPatternBrush());
    SetBandShapeDeleter([](int32_t slot, HRGN* region) { return DeleteDiagramElement(slot, region, 1, 0); });
    SetStaleMappingsCleanup(DropStaleMappingsOfConnector);
    InstallDiagramPrintServices();
    InstallTableWindows();
    // A simulation window takes the diagram's display settings again when they change.
    SetProcessHeaderMaker(NewDiagramStyleBlock);
    SetSensorMarksHook(DrawSensorMarkers);
    SetTableRowSelector(SelectElementOfTableRow);
    SetBatchProcessWindows({ShowProcessInWindow, [] {
                                if (HWND frame = MainFrameWindow()) SendMessageA(frame, WM_COMMAND, frame_command::CloseProcess, 0);
                            }});
    InstallOrganisationConversion();
    InstallTreePrinting();
    InstallTreeProcessOpener();
}

int CreateMainFrame(HINSTANCE instance, int showCommand) {
    if (!CreateFrameWindows(instance)) return 0;
    FrameState& f = Frame();
    AcquireFrameLock();
    InstallStartupServices();
    ShowWindow(f.frame, showCommand);
    UpdateWindow(f.frame);
    CreateHelpBar(f.frame);
    ShowSplash(f.frame);
    if (UpdateMenuState(menu_code::Startup) != 0) return 0;
    DispatchViewCommand(view_command::SetDefaults);
    if (AllocBarOptionBuffers() != 0) return 0;
    if (AllocDrawOptionBuffers() != 0) return 0;
    f.hostWindow = CreateHostServicesWindow(instance, f.frame);
    if (CheckFontLocaleStamp() != 0) ResetFontTable();
    BindLibraries(f.hostWindow);
    // The currency library checks its catalogue once it can reach the host; a missing or damaged
    // catalogue, or installed locales it lacks, are reported here, before the start-up choice.
    CheckCurrencyFileAtLoad(true);
    InvalidateRect(f.frame, nullptr, TRUE);
    RunStartupChoice(f.frame);
    return 1;
}
