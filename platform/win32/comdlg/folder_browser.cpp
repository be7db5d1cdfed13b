// SHBrowseForFolder and the item id lists it hands out: a hidden dialog stands for the folder dialog
// towards the caller's callback (BFFM_INITIALIZED, and BFFM_SETSELECTION back to choose the folder
// shown first); the presenter chooses; the folder becomes a handle that SHGetPathFromIDList reads.
#include "comdlg/common_dialogs_internal.h"

#include "kernel/files_internal.h"
#include "kernel/handle_table.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/test_reset.h"

namespace win32 {

namespace {

// Turns a chosen folder into an opaque handle and later turns that handle back into a path.
// SHBrowseForFolderA lets the callback preselect a folder through a temporary dialog, asks the
// presenter, and stores the resolved path in this table. SHGetPathFromIDListA looks the path up,
// and ILFree drops it, so a caller must read the path before freeing the list.
HandleTable<std::string>& itemLists() {
    static HandleTable<std::string> table{HandleKind::Misc};
    return table;
}

const ResetRegistration kResetFolderBrowser([] { itemLists().clear(); }, ResetOrder::Resources);

// Lives on SHBrowseForFolderA's stack; the dialog holds a bare pointer to it, so the dialog must
// go first.
struct BrowseContext {
    BROWSEINFOA* info = nullptr;
    std::string selection;
};

INT_PTR CALLBACK browserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return FALSE;
    }
    auto* context = reinterpret_cast<BrowseContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Messages sent before WM_INITDIALOG find no context yet.
    if (!context) return FALSE;
    // A non-zero wParam says lParam is a path string; the item id list form falls through and
    // returns FALSE.
    if (message == BFFM_SETSELECTIONA && wParam && lParam) {
        context->selection = reinterpret_cast<LPCSTR>(lParam);
        return TRUE;
    }
    return message == BFFM_SETSTATUSTEXTA || message == BFFM_ENABLEOK;
}

}  // namespace

}  // namespace win32

using namespace win32;

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* bi) {
    if (!bi) return 0;
    BrowseContext context;
    context.info = bi;
    FolderDialogRequest request;
    request.owner = bi->hwndOwner;
    request.title = bi->lpszTitle ? bi->lpszTitle : "";
    request.flags = bi->ulFlags;
    if (bi->lpfn) {
        DialogTemplate t;
        t.caption = "Browse for Folder";
        HWND stand = CreateDialogIndirectParamA(0, &t, bi->hwndOwner, browserProc, reinterpret_cast<LPARAM>(&context));
        if (stand) {
            bi->lpfn(stand, BFFM_INITIALIZED, 0, bi->lParam);
            // Destroyed before the presenter runs; the callback may already have closed it.
            if (IsWindow(stand)) DestroyWindow(stand);
        }
    }
    if (!context.selection.empty()) request.folder = ResolveAnswerPath(context.selection, AbsolutePath("."));
    std::string folder;
    if (!CurrentPresenter().chooseFolder(request, &folder) || folder.empty()) return 0;
    std::string path = ResolveAnswerPath(folder, request.folder.empty() ? AbsolutePath(".") : request.folder);
    // The root is shown as "/" itself, not through NameOf.
    if (bi->pszDisplayName) CopyTextOut(path == "/" ? path : NameOf(path), bi->pszDisplayName, MAX_PATH);
    return itemLists().add(std::make_unique<std::string>(path));
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR path) {
    if (!path) return FALSE;
    // Emptied first, so the failures below leave an empty string.
    path[0] = '\0';
    const std::string* folder = itemLists().get(pidl);
    if (!folder) return FALSE;
    std::string windows = ToWindowsForm(*folder);
    // A path that does not fit with its terminator is refused, not cut short: with MAX_PATH 260,
    // 259 characters pass.
    if (windows.size() + 1 > static_cast<size_t>(MAX_PATH)) return FALSE;
    CopyTextOut(windows, path, MAX_PATH);
    return TRUE;
}

void ILFree(LPITEMIDLIST pidl) { itemLists().remove(pidl); }
