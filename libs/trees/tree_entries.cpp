// The exports of the tree dialogs. Each keeps the host-services window for the call and runs its
// dialog: the organisation trees, the locations tree, the exception causes trees and the processes
// tree, and the data-structures editor; and the library's message filter.
#include "libs/trees/trees.h"

#include "libs/trees/org_unit_trees.h"
#include "libs/trees/causes_tree.h"
#include "libs/trees/generic_tree_dialog.h"
#include "libs/trees/data_structures_dlg.h"
#include "libs/trees/processes_tree.h"
#include "libs/trees/locations_tree.h"
#include "libs/trees/tree_host.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

void Begin(HWND host) { LibraryHost().setHostWindow(host); }

}  // namespace

// The organisation trees: the main program's menu and the object-fields library open the one with
// resources; the one with employees only is kept for older hosts.
template <typename Dialog>
int32_t RunOrgTree(HWND owner, HWND host, int32_t mode) {
    Begin(host);
    Dialog dialog(host, owner);
    dialog.SetMode(mode);
    return dialog.DoModal();
}

extern "C" int32_t CallOrgUnitTree(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<COrgUnitEmployeeTreeDialog>(owner, host, mode);
}

extern "C" int32_t CallOrgUnitResTree(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<COrgUnitResourceTreeDialog>(owner, host, mode);
}

extern "C" int32_t CallLocationTree(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<CLocationsTreeDlg>(owner, host, mode);
}

extern "C" int32_t CallProcessesTree(HINSTANCE, HWND owner, HWND host, int32_t) {
    return RunOrgTree<CProcessesTreeDlg>(owner, host, 0);
}

extern "C" int32_t CallCausesTree(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<CCausesTreeDialog>(owner, host, mode);
}

extern "C" int32_t CallCausesTreeDlg(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<CCausesTreeEditDialog>(owner, host, mode);
}

extern "C" int32_t CallDialog(HINSTANCE, HWND owner, HWND host, int32_t mode) {
    return RunOrgTree<CDataStructuresDlg>(owner, host, mode);
}

extern "C" BOOL CallPreTranslateMessage(MSG* message) {
    if (!message) return FALSE;
    const UINT m = message->message;
    const bool input = (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST);
    if (!input) return FALSE;
    // Up to the window's own top-level window: a dialog's owner is not its parent.
    for (HWND at = message->hwnd; at; at = GetParent(at)) {
        if (TreeDialogOf(at)) return IsDialogMessageA(at, message);
        if (!(GetWindowLongA(at, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}
