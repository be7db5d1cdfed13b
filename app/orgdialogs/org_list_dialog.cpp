// The services the organisation's list dialogs take from above, and their shared helpers.
#include "app/orgdialogs/org_list_dialog.h"

#include "app/base/message_boxes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <vector>

namespace {

// The single table behind the setter, the getter and the helpers; as a function-local static it is
// built on first use, with every member null.
OrgListDialogServices& Services() {
    static OrgListDialogServices services;
    return services;
}

}  // namespace

// Replaces the whole table, so a member left null in the argument is uninstalled; the returned
// copy lets a caller restore the former set.
OrgListDialogServices SetOrgListDialogServices(const OrgListDialogServices& services) {
    OrgListDialogServices before = Services();
    Services() = services;
    return before;
}

const OrgListDialogServices& InstalledOrgListDialogServices() { return Services(); }

namespace org_list {

// An installed service takes over entirely; otherwise 1 becomes 0 and any other value becomes 1,
// and `caption` goes unused.
void ToggleMode(HWND dialog, int32_t* mode, const char* caption) {
    if (Services().toggleListAddMode) {
        Services().toggleListAddMode(dialog, mode, caption, 0);
        return;
    }
    *mode = *mode == 1 ? 0 : 1;
    SetDlgItemTextA(dialog, kNext, *mode == 1 ? "&Add" : "&Update");
    // Index -1 clears the selection, so SelectedData on this list then answers 0.
    if (*mode == 1) SendDlgItemMessageA(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EnableWindow(GetDlgItem(dialog, kDelete), *mode == 0);
}

void UpdateButtons(HWND dialog, int32_t enable, int32_t mode) {
    if (Services().updateListDialogButtons) Services().updateListDialogButtons(dialog, enable, mode, 0);
}

void MarkChanged() {
    if (Services().setChangesPending) Services().setChangesPending(true);
}

void Broadcast() {
    if (Services().broadcastChangeNotice) Services().broadcastChangeNotice('O');
}

std::string Text(HWND dialog, int id, int limit) {
    // One byte more than `limit` holds the terminator: the default 69 gives 70 bytes. The zero
    // fill leaves an empty text if nothing is copied.
    std::vector<char> buffer(static_cast<size_t>(limit) + 1, 0);
    GetDlgItemTextA(dialog, id, buffer.data(), limit + 1);
    return buffer.data();
}

int32_t SelectedData(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL answers -1 without a selection; an entry whose item data is 0 looks the same to
    // the caller.
    if (at < 0) return 0;
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void Refuse(HWND dialog, int32_t message, int focus) {
    ShowCatalogError(dialog, message, 0);
    if (focus) SetFocus(GetDlgItem(dialog, focus));
}

}  // namespace org_list
