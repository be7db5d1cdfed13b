// The dialog codes of _Call_fields and the runner each one starts. A runner whose dialog is not part
// of this build tells the user so by the dialog's name and gives no result, as a cancelled dialog
// does; the procedure-object delete, which has no dialog, reports that it could not delete.
#include "libs/objectfields/dialog_dispatch.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <string>

namespace {

constexpr int32_t kDeleteNotDone = 1;

constexpr UINT kInformationCaption = 11895;

void ShowDialogNotAvailable(HWND owner, const char* dialog) {
    char caption[64] = "";
    LoadStringA(0, kInformationCaption, caption, sizeof caption);
    const std::string text = std::string("The dialog \"") + dialog + "\" is not available in this version.";
    MessageBoxA(owner, text.c_str(), caption, MB_OK | MB_ICONINFORMATION);
}

void StoreResult(const FieldsCall& call, int32_t result) {
    if (call.out != nullptr) *call.out = result;
}

bool IsGoalKind(int32_t kind) { return kind == 0 || kind == 4 || kind == 6; }

}  // namespace

void RunFieldsDialog(const FieldsCall& call) {
    const HWND owner = call.owner;
    switch (call.code) {
    case 1: ShowDialogNotAvailable(owner, "Data Fields"); break;
    case 5: ShowDialogNotAvailable(owner, "Structure Fields"); break;
    case 6: ShowDialogNotAvailable(owner, "Employee"); break;
    case 7: ShowDialogNotAvailable(owner, "Server"); break;
    case 10: ShowDialogNotAvailable(owner, "Resources"); break;
    case 11: ShowDialogNotAvailable(owner, "Code List"); break;
    case 12: ShowDialogNotAvailable(owner, "Roles"); break;
    case 13: ShowDialogNotAvailable(owner, "Task"); break;
    case 14: ShowDialogNotAvailable(owner, "Information Objects"); break;
    case 15: ShowDialogNotAvailable(owner, "External Pool"); break;
    case 16: ShowDialogNotAvailable(owner, "Information Object Types"); break;
    case 17: ShowDialogNotAvailable(owner, "Applications"); break;
    case 18: ShowDialogNotAvailable(owner, IsGoalKind(call.kind) ? "Goals" : "Policies"); break;
    case 19: ShowDialogNotAvailable(owner, "Procedures"); break;
    case 20:
        ShowDialogNotAvailable(owner, "Object Query");
        StoreResult(call, kDeleteNotDone);
        break;
    case 21: ShowDialogNotAvailable(owner, "Organization Units"); break;
    case 24: ShowDialogNotAvailable(owner, call.objectId != 0 ? "Partner Interfaces" : "Partner Interactions"); break;
    case 25: ShowDialogNotAvailable(owner, "Resource Organization Units"); break;
    case 26: ShowDialogNotAvailable(owner, "Authorization"); break;
    case 27: ShowDialogNotAvailable(owner, "Answers"); break;
    case 28: ShowDialogNotAvailable(owner, "Questions"); break;
    case 29: ShowDialogNotAvailable(owner, "Information Object States"); break;
    case 31: ShowDialogNotAvailable(owner, "Locations"); break;
    case 32: ShowDialogNotAvailable(owner, "Time Zones"); break;
    case 36: ShowDialogNotAvailable(owner, "Work Performers"); break;
    case 37: ShowDialogNotAvailable(owner, "Domains"); break;
    case 39: ShowDialogNotAvailable(owner, "Queue Managers"); break;
    case 40: ShowDialogNotAvailable(owner, call.objectId != 0 ? "UML Models" : "User Forms"); break;
    case 41: ShowDialogNotAvailable(owner, "Procedure Report"); break;
    case 42: ShowDialogNotAvailable(owner, "Events"); break;
    case 43: ShowDialogNotAvailable(owner, "Event Notes"); break;
    default: break;
    }
}
