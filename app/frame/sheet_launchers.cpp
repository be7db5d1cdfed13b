// The remaining launchers of the object-fields library's dialogs. As in field_launchers.cpp the
// host-services window is the library's host for the call and position 8 is 0; value and result
// are zeroed words of the launcher unless a caller's value address is given. The goal and
// procedure sheets hand each other the kind that belongs to the other (3 and 2).
#include "app/frame/sheet_launchers.h"

#include "app/base/frame_state.h"
#include "app/base/host_value_hook.h"
#include "app/frame/field_launchers.h"
#include "app/frame/host_settings.h"
#include "app/frame/list_dialog_modes.h"
#include "app/frame/tool_windows.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/task_pages.h"
#include "app/repository/open_process_walks.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/process_scans.h"
#include "app/tables/view_services.h"
#include "libs/integration/integration.h"
#include "libs/objectfields/objectfields.h"

namespace {

// Turns typed calls into the long argument list of _Call_fields. Most launchers go through
// CallFieldsForResult, which supplies the host window and the unused arguments and hands back two
// numbers: what the library function returned and what the dialog wrote to its result address.
// Each launcher passes on one of these or a fixed 0. InstallObjectDialogSheets then gives the
// launchers as callbacks to the page and dialog code, which can open these sheets without calling
// the launchers by name.
constexpr int32_t kGoalProcedureKind = 3;
constexpr int32_t kProcedureGoalKind = 2;
constexpr int32_t kDateStyleSetting = 18380;

// The two numbers are kept apart because launchers differ in which one they report. With code 13,
// ShowTaskSheet gives result and ShowTaskSheetPlain gives returned.
struct FieldsCall {
    int32_t returned = 0;
    int32_t result = 0;
};

// A null value is replaced by the address of a local zero, so the library gets a usable address in
// every call. What it writes there is lost on return; a caller that wants it must pass its own
// address.
FieldsCall CallFieldsForResult(HWND owner, int32_t code, int32_t a, int32_t second = 0, int32_t third = 0,
                      int32_t* value = nullptr) {
    int32_t local = 0;
    FieldsCall call;
    call.returned = _Call_fields(owner, CurrentHostWindow(), code, a, second, third, value ? value : &local, 0, 0, 0,
                                 &call.result);
    return call;
}

// For launchers that report the library's return value; the dialog's result word is dropped.
int32_t Returned(HWND owner, int32_t code, int32_t a, int32_t second = 0) {
    return CallFieldsForResult(owner, code, a, second).returned;
}

}  // namespace

int32_t ShowCodeListDialog(int32_t kind, HWND owner, int32_t second) {
    return ShowCodeListDialogFor(kind, owner, second, 0);
}
int32_t ShowStructureFieldsDialog(HWND owner, int32_t a) { return Returned(owner, 5, a); }
int32_t ShowServerDialog(HWND owner, int32_t a) { return Returned(owner, 7, a); }
int32_t ShowTaskSheet(HWND owner, int32_t a) { return CallFieldsForResult(owner, 13, a).result; }
int32_t ShowTaskSheetPlain(HWND owner, int32_t a) { return Returned(owner, 13, a); }
int32_t ShowPhiPoolDialog(HWND owner, int32_t a) { return CallFieldsForResult(owner, 14, a).result; }
int32_t ShowPhiPoolDialogPlain(HWND owner, int32_t a) { return Returned(owner, 14, a); }
int32_t ShowExternalPoolDialog(int32_t a, HWND owner) { return Returned(owner, 15, a); }
int32_t ShowPhiTypeDialog(HWND owner) { return Returned(owner, 16, 0); }

// The kind is also passed on as the second argument. Kind 3 opens code 19 and any other kind code
// 18. The return value is 0 on both paths, so a caller learns of a choice only through value.
int32_t ShowGoalSheet(HWND owner, int32_t kind, int32_t a, int32_t* value) {
    if (kind == kGoalProcedureKind) {
        // The procedure sheet shows dates in the plain style; the user's style comes back after it.
        const int32_t style = GetHostValue(kDateStyleSetting);
        // The old style has to be read before this line overwrites it. Both settings calls enclose
        // the dialog call, so the plain style lasts only as long as the dialog is open.
        SetHostValue(kDateStyleSetting, 0);
        CallFieldsForResult(owner, 19, a, kind, 0, value);
        SetHostValue(kDateStyleSetting, style);
        return 0;
    }
    CallFieldsForResult(owner, 18, a, kind, 0, value);
    return 0;
}

// The two launchers cannot bounce a call back and forth: kind 2 goes to ShowGoalSheet, which
// redirects only kind 3 and so opens code 18. Kind 3 given here opens code 19 directly.
int32_t ShowProcedureSheet(HWND owner, int32_t kind, int32_t a, int32_t* value) {
    if (kind == kProcedureGoalKind) return ShowGoalSheet(owner, kind, a, value);
    CallFieldsForResult(owner, 19, a, kind, 0, value);
    return 0;
}

int32_t ShowInterfacePoolDialog(HWND owner, int32_t a) { return Returned(owner, 24, a); }
int32_t ShowResourceOrgUnitDialog(HWND owner, int32_t a) { return Returned(owner, 25, a); }
int32_t ShowAuthorisationDialog(HWND owner, int32_t a) { return Returned(owner, 26, a); }
int32_t ShowAnswerDialog(HWND owner, int32_t a) { return Returned(owner, 27, a); }
int32_t ShowQuestionDialog(HWND owner, int32_t a) { return Returned(owner, 28, a); }
int32_t ShowPhiStateDialog(HWND owner, int32_t a) { return Returned(owner, 29, a); }
int32_t ShowTimeZoneDialog(HWND owner) {
    CallFieldsForResult(owner, 32, 0);
    return 0;
}
int32_t ShowWorkPerformerSheet(HWND owner, int32_t a) {
    CallFieldsForResult(owner, 36, a);
    return 0;
}
int32_t ShowDomainSheet(HWND owner, int32_t second, int32_t a, int32_t* value) {
    CallFieldsForResult(owner, 37, a, second, 0, value);
    return 0;
}
int32_t ShowQueueDialog(HWND owner, int32_t second, int32_t a, int32_t* value) {
    CallFieldsForResult(owner, 39, a, second, 0, value);
    return 0;
}
int32_t ShowModelOrFormDialog(HWND owner, int32_t a) { return Returned(owner, 40, a); }
int32_t ShowProcedureReportDialog(HWND owner, int32_t a) { return CallFieldsForResult(owner, 41, a).result; }

// The owner is 0, so the dialog is tied to no window of the caller.
int32_t ShowObjectQueryDialog(int32_t a) {
    CallFieldsForResult(0, 20, a);
    return 0;
}

// Calls the library directly because CallFieldsForResult fixes the ninth and tenth arguments at 0,
// and this dialog needs the two notes blocks there. Both local words are dropped.
int32_t ShowEventNotesDialog(HWND owner, void* firstNotes, void* secondNotes, int32_t a) {
    int32_t value = 0;
    int32_t result = 0;
    _Call_fields(owner, CurrentHostWindow(), 43, a, 0, 0, &value, 0, firstNotes, secondNotes, &result);
    return 0;
}

// The return value means different things by kind: the dialog launcher's own value for 0 and 1, 0
// for 2, and plain arithmetic for the rest, so kind 5 gives 3 with no dialog shown.
int32_t ShowOrgObjectByType(int32_t kind, HWND owner) {
    switch (kind) {
    case 0: return ShowOrgUnitSheet(owner, 0);
    case 1: return ShowExternalEntityDialog(owner);
    case 2: {
        int32_t value = 0;
        // The literal 2 keeps ShowGoalSheet off its procedure branch. The value word is local, so
        // a choice made in the sheet is not reported to the caller.
        return ShowGoalSheet(owner, 2, -1, &value);
    }
    default: return kind - 2;
    }
}

void InstallObjectDialogSheets() {
    // The pages read the program's settings (the no-repository setting among them) as libraries do.
    SetHostValueReader(GetHostValue);
    // The launchers are matched by position, so their order here must stay that of the receiving
    // structure.
    SetElementDialogSheets({ShowRolesSheet, ShowOrgObjectByType, ShowApplicationsSheet, ShowCodeListDialog});
    // Starts from the services already installed and replaces one callback, so the others keep
    // their setting. The changed copy takes effect only when it is set again below.
    NotificationPageServices notification = CurrentNotificationPageServices();
    // 1 the data fields list (all fields, none chosen), 6 the employee sheet.
    notification.openPickSheet = [](HWND owner, int32_t code) {
        // Codes other than 1 and 6 open nothing.
        if (code == 1) ShowDataFieldsDialog(owner, 1, -1);
        else if (code == 6) ShowEmployeeSheet(owner, 1);
    };
    SetNotificationPageServices(notification);
    // This structure is built fresh, unlike the notification services above: a member not assigned
    // here keeps its default, so a new sheet for the pages needs its own line.
    ProcessPageSheets processPages;
    processPages.showOrgObjectByType = ShowOrgObjectByType;
    processPages.showRolesSheet = ShowRolesSheet;
    processPages.showEmployeeSheet = ShowEmployeeSheet;
    processPages.showDataFieldsDialog = ShowDataFieldsDialog;
    processPages.showStructureFieldsDialog = ShowStructureFieldsDialog;
    processPages.showLocationDialog = ShowLocationDialog;
    processPages.showServerDialog = ShowServerDialog;
    // The task sheet reports the dialog's result, while the pool dialog below is given in its
    // plain form and reports the library's return value. Swapping either variant would compile but
    // change what the pages receive.
    processPages.showTaskSheet = ShowTaskSheet;
    processPages.showApplicationsSheet = ShowApplicationsSheet;
    processPages.showCodeListDialog = ShowCodeListDialog;
    processPages.showDomainSheet = ShowDomainSheet;
    processPages.showWorkPerformerSheet = ShowWorkPerformerSheet;
    processPages.showGoalSheet = ShowGoalSheet;
    processPages.showResourcePoolDialog = ShowResourcePoolDialog;
    processPages.showIntegrationApplications = ShowApplicationsDialog;
    // Adapts a call that takes only the application to one that also needs a fixed 1 and the host
    // window. The window is looked up at each call, not when the callback is installed.
    processPages.showIntegrationProcessDesigner = [](int32_t application) {
        DisplayJyProcessDesigner(application, 1, CurrentHostWindow());
    };
    processPages.showPhiTypeDialog = ShowPhiTypeDialog;
    processPages.showPhiPoolDialog = ShowPhiPoolDialogPlain;
    processPages.showInterfacePoolDialog = ShowInterfacePoolDialog;
    processPages.showEventNotesDialog = ShowEventNotesDialog;
    processPages.showModelOrFormDialog = ShowModelOrFormDialog;
    SetProcessPageSheets(processPages);
    OrgListDialogServices listDialogs;
    listDialogs.toggleListAddMode = ToggleListAddMode;
    listDialogs.updateListDialogButtons = UpdateListDialogButtons;
    listDialogs.broadcastChangeNotice = BroadcastChangeNotice;
    listDialogs.setChangesPending = SetViewChangesPending;
    listDialogs.scanProcessesForObject = ScanProcessesForObject;
    listDialogs.chooseColor = ChooseColorDialog;
    listDialogs.propagateToOpenProcesses = PropagateObjectChangeToOpenProcesses;
    SetOrgListDialogServices(listDialogs);
    // A task definition renamed on the task page reaches the open processes and their views.
    SetDefinitionChangeHook([](int32_t itemCode, int32_t key) {
        // The open processes take the change first, so a view that rereads its process when
        // notified finds the new state.
        PropagateObjectChangeToOpenProcesses(itemCode, key);
        NotifyOpenProcessViews(itemCode, key);
    });
}
