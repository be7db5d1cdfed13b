// The dialog codes of _Call_fields and the runner each one starts. A runner whose dialog is not part
// of this build tells the user so by the dialog's name and gives no result, as a cancelled dialog
// does.
#include "libs/objectfields/dialog_dispatch.h"

#include "libs/objectfields/application_sheet.h"
#include "libs/objectfields/choices_dialog.h"
#include "libs/objectfields/authorizations_dialog.h"
#include "libs/objectfields/code_lists_dialog.h"
#include "libs/objectfields/conditions_dialog.h"
#include "libs/objectfields/data_fields_dialog.h"
#include "libs/objectfields/domain_sheet.h"
#include "libs/objectfields/employee_sheet.h"
#include "libs/objectfields/event_filters_dialog.h"
#include "libs/objectfields/events_list_dialog.h"
#include "libs/objectfields/external_processes_dialog.h"
#include "libs/objectfields/goal_sheet.h"
#include "libs/objectfields/locations_dialog.h"
#include "libs/objectfields/model_links_dialog.h"
#include "libs/objectfields/org_unit_sheet.h"
#include "libs/objectfields/phi_states_dialog.h"
#include "libs/objectfields/phi_types_dialog.h"
#include "libs/objectfields/phis_dialog.h"
#include "libs/objectfields/pip_pool_dialog.h"
#include "libs/objectfields/policies_dialog.h"
#include "libs/objectfields/roles_sheet.h"
#include "libs/objectfields/servers_dialog.h"
#include "libs/objectfields/procedure_delete.h"
#include "libs/objectfields/procedure_report_dialog.h"
#include "libs/objectfields/procedure_sheet.h"
#include "libs/objectfields/queue_managers_dialog.h"
#include "libs/objectfields/resource_allocation_dialog.h"
#include "libs/objectfields/resources_dialog.h"
#include "libs/objectfields/struct_fields_dialog.h"
#include "libs/objectfields/task_sheet.h"
#include "libs/objectfields/time_zones_dialog.h"
#include "libs/objectfields/user_forms_dialog.h"
#include "libs/objectfields/work_performer_sheet.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <string>

namespace {

// Turns a call record into one modal dialog, chosen by the record's code. RunFieldsDialog hands
// the record's values on to a runner, in the order that runner wants them, and returns when the
// runner does. Results reach the caller through pointers in the record, either written here by
// StoreResult or passed on to the runner. A code that leaves the switch without a runner goes to
// DialogName, and a name found there is shown in an information box; without a name nothing
// happens.
constexpr UINT kInformationCaption = 11895;

// A caller that wants no result leaves `out` null, and the result is then dropped.
void StoreResult(const FieldsCall& call, int32_t result) {
    if (call.out != nullptr) *call.out = result;
}

// The plural names of the code lists by list kind, as their menu items name them.
const char* CodeListName(int32_t kind) {
    // Kind 16 has no case, so it takes the default: code 11 with kind 16 makes the information box
    // speak of the "Code List" dialog.
    switch (kind) {
    case 0: return "Categories";
    case 1: return "Databases";
    case 2: return "Classifications";
    case 3: return "Media";
    case 4: return "Variables";
    case 5: return "Delay Reasons";
    case 6: return "Organization Roles";
    case 7: return "Levels";
    case 8: return "Operating Systems";
    case 9: return "Skill Types";
    case 10: return "Skills";
    case 11: return "Programs";
    case 12: return "Groups";
    case 13: return "Documentation Types";
    case 14: return "Partner Types";
    case 15: return "Partner Roles";
    case 17: return "Templates";
    case 18: return "Exception Causes";
    default: return "Code List";
    }
}

// The objects of the procedure table by kind: the goal sheet and the policy list show one kind each.
const char* ProcedureKindName(int32_t kind) {
    // Kind 5 has no case and shares the default name with kind 0.
    switch (kind) {
    case 0: return "Policies";
    case 1: return "Business Rules";
    case 2: return "Functions";
    case 3: return "Procedures";
    case 4: return "Goals";
    case 6: return "Issues";
    default: return "Policies";
    }
}

// The name under which the user chose the dialog of the code: the menu's name for it.
const char* DialogName(const FieldsCall& call) {
    // objectId is the list kind for code 11 but only a zero test for codes 24 and 40, while kind
    // picks the name for codes 18, 37 and 39.
    const int32_t a = call.objectId, second = call.kind;
    switch (call.code) {
    case 6: return "Employees";
    case 7: return "Server";
    case 10: return "Resources";
    case 11: return CodeListName(a);
    case 12: return "Roles";
    case 13: return "Tasks";
    case 14: return "Phis";
    case 15: return "External Processes";
    case 16: return "Phi Types";
    case 17: return "Applications";
    case 18: return ProcedureKindName(second);
    case 19: return "Procedures";
    case 20: return "Object Query";
    case 21: return "Organization Units";
    case 24: return a == 0 ? "Partner Interactions" : "Partner Interfaces";
    case 25: return "Resource Organization Units";
    case 26: return "Authorizations";
    case 27: return "Choices";
    case 28: return "Decisions";
    case 29: return "Phi States";
    case 31: return "Locations";
    case 32: return "Time Zones";
    case 36: return "Work Performer Classes";
    case 37: return second == 1 ? "System Group" : second == 2 ? "System" : "Domain";
    case 39: return second == 1 ? "Queue" : "Node";
    case 40: return a == 0 ? "User Forms" : "UML Models";
    case 41: return "Procedure Report";
    case 42: return "Events";
    case 43: return "Event Notes";
    default: return nullptr;
    }
}

}  // namespace

// The caption stays empty if the string cannot be loaded, since the buffer starts as an empty
// string. `dialog` must not be null, because it is appended to a std::string.
void ShowFieldsDialogNotAvailable(HWND owner, const char* dialog) {
    char caption[64] = "";
    LoadStringA(0, kInformationCaption, caption, sizeof caption);
    const std::string text = std::string("The dialog \"") + dialog + "\" is not available in this version.";
    MessageBoxA(owner, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

// A case that runs something ends in return; only break leads on to the information box. For
// runners that give no result, `out` is left as the caller set it, so a caller that reads it must
// give it a value first.
void RunFieldsDialog(const FieldsCall& call) {
    switch (call.code) {
    // This runner takes the kind before the id, the reverse of the record's order.
    case 1: RunFieldsAddDialog(call.owner, call.kind, call.objectId); return;
    case 5: RunStructFieldsDialog(call.owner, call.objectId); return;
    case 7: RunServerDialog(call.owner, 0); return;
    case 10: RunResNewPlDialog(call.owner, call.objectId); return;
    case 11:
        // Events (kind 16) have a dialog of their own.
        if (call.objectId == 16) break;
        // Here objectId carries the list kind, not a key, and it goes first, before the owner.
        RunCodeNewDialog(call.objectId, call.owner, call.kind, call.extra);
        return;
    // Only the low 16 bits of the id reach the employee sheet, as with the application sheet of
    // code 17: 65541 (0x10005) arrives as 5 and -1 as 65535.
    case 6: RunEmployeeSheet(call.owner, call.objectId & 0xFFFF); return;
    case 18:
        // Kinds 0, 4 and 6 open the sheet and write no result; other kinds open the list, whose
        // result goes to `out`. The two runners take the id and the kind in opposite order.
        if (call.kind == 0 || call.kind == 4 || call.kind == 6) {
            RunGoalSheet(call.owner, call.objectId, call.kind);
            return;
        }
        StoreResult(call, RunPolicyListDialog(call.owner, call.kind, call.objectId, call.inOut));
        return;
    case 19:
        // A result of 0 is reported once the sheet closes, whatever happened in it.
        RunProcedureSheet(call.owner, call.kind, call.objectId, call.inOut);
        StoreResult(call, 0);
        return;
    // No owner window is passed on here; the id is all the call needs.
    case 20: StoreResult(call, DeleteProcedureObject(call.objectId)); return;
    case 12: RunRolesSheet(call.owner, call.objectId); return;
    case 17: RunApplicationSheet(call.owner, call.objectId & 0xFFFF); return;
    // The sheet gets the `out` pointer itself, null included, so writing a result is left to the
    // sheet.
    case 13: RunTaskSheet(call.owner, call.objectId, call.out); return;
    case 15: RunExtPoolDialog(call.objectId, call.owner); return;
    case 25: RunResOrguDialog(call.owner, call.objectId); return;
    case 26: RunAuthDialog(call.owner, call.objectId); return;
    case 21: RunOrgUnitSheet(call.owner, call.objectId); return;
    case 27: RunAnswerDialog(call.owner, call.objectId); return;
    case 16: RunPhiTypeDialog(call.owner); return;
    // The same runner serves code 24 without an id; the last argument, 0 here and 18 there, tells
    // the two uses apart.
    case 14: RunPhiPoolDialog(call.owner, call.objectId, call.out, 0); return;
    case 24:
        // With an id the partner interfaces, without one the partner interactions' phis dialog.
        if (call.objectId != 0) RunPipPoolDialog(call.owner, call.objectId, call.out);
        else RunPhiPoolDialog(call.owner, 0, call.out, 18);
        return;
    case 28: RunQuestionDialog(call.owner, call.objectId); return;
    case 29: RunPhiStateDialog(call.owner, call.objectId); return;
    case 31: RunLocationDialog(call.owner, call.objectId); return;
    case 32: RunTimeZoneDialog(call.owner); return;
    case 36: RunWorkPerformerSheet(call.owner, call.objectId); return;
    case 37: RunDomainSheet(call.owner, call.objectId, call.kind); return;
    case 39: RunQueueNodeDialog(call.owner, call.objectId, call.kind); return;
    case 40:
        // The id alone decides which of two different dialogs opens; with 0 there is no model to
        // show.
        if (call.objectId != 0) RunModelDialog(call.owner, call.objectId);
        else RunUserFormDialog(call.owner, 0);
        return;
    case 41: StoreResult(call, RunProcedureReportDialog(call.owner, call.objectId)); return;
    case 42: RunEventListDialog(call.owner, call.inOut); return;
    case 43:
        // The record carries the two memory handles as plain pointers, so they are turned back
        // into HGLOBAL by way of an integer.
        StoreResult(call, RunEventNotesDialog(call.owner, static_cast<HGLOBAL>(reinterpret_cast<uintptr_t>(call.pointer1)),
                                              static_cast<HGLOBAL>(reinterpret_cast<uintptr_t>(call.pointer2)),
                                              call.objectId));
        return;
    default: break;
    }
    // Reached by a code without a case and by code 11 with kind 16. Code 99, for example, has no
    // name either and ends silently, with `out` untouched.
    const char* name = DialogName(call);
    if (!name) return;
    ShowFieldsDialogNotAvailable(call.owner, name);
}
