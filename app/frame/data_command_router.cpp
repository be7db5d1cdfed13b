// The repository command router. Every command calls one dialog or routine of its part with the
// owner; what the dialogs return is not the router's business, and every command answers 0. The
// editing-mode commands 570-580 hand their offset from 570 to the editing mode as a choice code.
#include "app/frame/data_command_router.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/program_folder.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/process_slots.h"
#include "app/frame/field_launchers.h"
#include "app/frame/find_window.h"
#include "app/frame/go_to_cell_window.h"
#include "app/frame/sheet_launchers.h"
#include "app/frame/tool_windows.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/process/process_data_frame.h"
#include "app/orgdialogs/option_dialogs.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/editing_mode.h"
#include "app/repository/process_commands.h"
#include "app/tables/view_services.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/files.h"
#include "platform/win32/window.h"

#include <string>

namespace {

constexpr int32_t kFirstModeCommand = 570;
constexpr int32_t kLastModeCommand = 580;
constexpr uint8_t kResourcePoolCode = 65;
constexpr int32_t kAllRecords = -1;
constexpr const char* kDebugText = "Orgunit Not Step";
constexpr const char* kDebugCaption = "Debuging";
constexpr INT_PTR kShellSuccess = 32;

constexpr int32_t kHelpNotOpenedMessage = 1061;

// The help file opens with the shell's default action from the program folder.
void OpenHelpFile(HWND owner) {
    char folder[260] = "";
    GetProgramFolder(folder);
    const std::string path = std::string(folder) + kHelpFileName;
    const INT_PTR result = ShellExecuteA(owner, "open", path.c_str(), nullptr, folder, SW_SHOWNORMAL);
    if (result < kShellSuccess) ShowCatalogError(owner, kHelpNotOpenedMessage, 0);
}

void GoalSheet(HWND owner, int32_t kind) {
    int32_t value = 0;
    ShowGoalSheet(owner, kind, kAllRecords, &value);
}

void DomainSheet(HWND owner, int32_t kind) {
    int32_t value = 0;
    ShowDomainSheet(owner, kind, kAllRecords, &value);
}

void QueueDialog(HWND owner, int32_t kind) {
    int32_t value = 0;
    ShowQueueDialog(owner, kind, kAllRecords, &value);
}

void ShowCodeListCommand(HWND owner, int32_t kind) { ShowCodeListDialog(kind, owner, 0); }

}  // namespace

int32_t DispatchDataCommand(HWND owner, int32_t id) {
    if (id >= kFirstModeCommand && id <= kLastModeCommand) {
        SetEditingMode(id - kFirstModeCommand);
        return 0;
    }
    switch (id) {
    case 108: ExportProcessesCommand(owner); break;
    case 109: ImportProcessesCommand(owner); break;
    case 202: BeginPasteMode(0); break;
    case 203: BeginPasteMode(1); break;
    case 204: OpenFindWindow(); break;
    case 300: ShowOrgHeaderDialog(owner); break;
    case 301: ShowOrgObjectByType(0, owner); break;
    case 302: ShowOrgObjectByType(1, owner); break;
    case 313: ShowOrgObjectByType(2, owner); break;
    case 303: ShowResourcePoolDialog(kResourcePoolCode, owner); break;
    case 304: ShowLocationDialog(owner, 0); break;
    case 305: ShowTimeZoneDialog(owner); break;
    case 306: ShowChartOfAccountsDialog(owner); break;
    case 307: ShowCurrencyAddDialog(owner); break;
    case 310: ShowCodeListCommand(owner, 5); break;
    case 312: ShowAuthorisationDialog(owner, 0); break;
    case 314: ShowEmployeeSheet(owner, 0); break;
    case 401: ShowEditingModeDialog(owner); break;
    case 402: ShowServerDialog(owner, 0); break;
    case 403: ShowTaskSheet(owner, 0); break;
    case 404: ShowExternalPoolDialog(3, owner); break;
    case 405: ShowPhiTypeDialog(owner); break;
    case 406: ShowPhiPoolDialog(owner, 0); break;
    case 408: ShowCodeListCommand(owner, 4); break;
    case 409: ShowCodeListCommand(owner, 3); break;
    case 411: ShowQuestionDialog(owner, 0); break;
    case 412: ShowAnswerDialog(owner, 0); break;
    case 413: OpenBitmapLibrary(owner, 1); break;
    case 414: ShowPhiStateDialog(owner, 0); break;
    case 501: ShowApplicationsSheet(owner, 0); break;
    case 502: ShowCodeListCommand(owner, 1); break;
    case 503: ShowCodeListCommand(owner, 10); break;
    case 504: ShowCodeListCommand(owner, 9); break;
    case 505: ShowCodeListCommand(owner, 12); break;
    case 506: ShowRolesSheet(2, owner); break;
    case 507: ShowCodeListCommand(owner, 7); break;
    case 508: ShowCodeListCommand(owner, 2); break;
    case 509: ShowCodeListCommand(owner, 8); break;
    case 510: ShowCodeListCommand(owner, 13); break;
    case 511: GoalSheet(owner, 0); break;
    case 512: GoalSheet(owner, 1); break;
    case 513: GoalSheet(owner, 2); break;
    case 514: GoalSheet(owner, 3); break;
    case 515: GoalSheet(owner, 4); break;
    case 521: GoalSheet(owner, 6); break;
    case 516:
        MessageBoxA(GetFocus(), kDebugText, kDebugCaption, MB_OK | MB_ICONSTOP);
        ShowOrgUnitSheet(owner, 0);
        break;
    case 518: OpenStructureListDialog(MainFrameWindow(), 0, 4); break;
    case 519: OpenStructureListDialog(MainFrameWindow(), 0, 2); break;
    case 520: OpenStructureListDialog(MainFrameWindow(), 0, 3); break;
    case 522: ShowWorkPerformerSheet(owner, 0); break;
    case 530: ShowProcedureReportDialog(owner, 0); break;
    case 531: ProcedureReportCommand(owner, CurrentProcessId()); break;
    case 540: ShowCodeListCommand(owner, 14); break;
    case 541: ShowCodeListCommand(owner, 15); break;
    case 542: ShowInterfacePoolDialog(owner, 0); break;
    case 543: ShowInterfacePoolDialog(owner, 1); break;
    case 550: case 551: case 552: DomainSheet(owner, id - 550); break;
    case 553: case 554: QueueDialog(owner, id - 553); break;
    case 569: ShowStructureFieldsDialog(owner, 0); break;
    case 597: CheckElementIdentifier(owner); break;
    case 598: ShowMemoryStatus(); break;
    case 604: OpenCustomChartDialog(); break;
    case 605: ShowTotalsDialog(); break;
    case 701: ShowPreferenceDialog(owner); break;
    case 902: OpenHelpFile(owner); break;
    case 1103: ProcessFileManagerCommand(2); break;
    case 1301: OpenProcessObjectDialog(owner); break;
    case 1302: OpenProcessDataDialog(owner); break;
    case 1305: ShowResourceOrgUnitDialog(owner, 0); break;
    case 1315: TraceElementsCommand(owner, 1); break;
    case 1318: TraceElementsCommand(owner, 0); break;
    case 1319: TraceElementsCommand(owner, 9); break;
    case 1402: CheckDrawingConsistency(owner, 0); break;
    case 5001: ShowDataFieldsDialog(owner, 1, kAllRecords); break;
    case 6587: ShowModelOrFormDialog(owner, 0); break;
    case 6588: ShowModelOrFormDialog(owner, 1); break;
    case 6589: OpenGoToCellWindow(); break;
    default: break;  // the ids the router leaves without effect
    }
    return 0;
}
