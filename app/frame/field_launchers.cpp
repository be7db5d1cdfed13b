// The launchers pass the host-services window as the library's host for the call, 0 at position 8,
// and the addresses of two zeroed words as the value and the result; their result is the library
// entry's return value unless the table of launchers says 0.
#include "app/frame/field_launchers.h"

#include "app/base/frame_state.h"
#include "app/frame/host_settings.h"
#include "libs/objectfields/objectfields.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

int32_t CallFieldsReturning(HWND owner, int32_t code, int32_t a, int32_t second = 0, int32_t third = 0) {
    int32_t value = 0;
    int32_t result = 0;
    return _Call_fields(owner, CurrentHostWindow(), code, a, second, third, &value, 0, 0, 0, &result);
}

}  // namespace

int32_t ShowDataFieldsDialog(HWND owner, int32_t kind, int32_t objectId) {
    return CallFieldsReturning(owner, 1, objectId, kind);
}
int32_t ShowEmployeeSheet(HWND owner, int32_t a) { return CallFieldsReturning(owner, 6, a); }
int32_t ShowResourcePoolDialog(uint8_t kind, HWND owner) { return CallFieldsReturning(owner, 10, kind); }
int32_t ShowCodeListDialogFor(int32_t kind, HWND owner, int32_t second, int32_t third) {
    return CallFieldsReturning(owner, 11, kind, second, third);
}
int32_t ShowRolesSheet(uint8_t kind, HWND owner) { return CallFieldsReturning(owner, 12, kind); }
int32_t ShowApplicationsSheet(HWND owner, int32_t a) { return CallFieldsReturning(owner, 17, a); }
int32_t ShowOrgUnitSheet(HWND owner, int32_t a) {
    CallFieldsReturning(owner, 21, a);
    return 0;
}
int32_t ShowLocationDialog(HWND owner, int32_t a) { return CallFieldsReturning(owner, 31, a); }

void OpenOrganizationByPath(const char* path) {
    bool given = path != nullptr && path[0] != 0;
    if (given) Frame().commandLine = path;
    SendMessage(HostFrameWindow(), WM_COMMAND, MAKEWPARAM(102, given ? 1 : 0), 0);
}
