// Import of a server project's business objects (dialog 1001, "Import System Manager Business
// Objects to Kestrelle"): the project's usable business objects in a tree ordered by dependencies;
// the chosen ones whose structure is new or to be replaced are read from their schema files, which
// must lie in the server's schema folder, and written into the repository. Close writes the tables
// back to the organisation file; closing by the system menu does not.
#include "libs/integration/bo_import.h"

#include "libs/integration/check_tree_list.h"
#include "libs/integration/objara_dialogs.h"
#include "libs/integration/objara_frame.h"

#include "outside/norrow/norrow.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

#include <filesystem>
#include <vector>

namespace {

// Brings business objects of a server project into the organisation's tables. A project choice
// fills the tree from the server and matches the rows against the repository; Import reads the
// schema files of the chosen rows into the shared structure list, orders that list and hands it to
// the structure writer. The rows are then filled again, so they reflect what was written. Writing
// the tables back to the organisation file is a separate step on Close, which is why closing and
// cancelling take different paths.
constexpr int kImportTemplate = 1001;
constexpr int kImportProjects = 1000;
constexpr int kImportTree = 1002;
constexpr int kImportButton = 1003;
constexpr int kImportRefresh = 1004;

// Owned by RunImportBosDialog for the length of the modal call. The structures of the latest
// import run have to stay alive until writing is done, because ImportOrder returns bare pointers
// to them.
struct ImportBosState {
    CJyToolsExchange exchange;
    CBoSchemaCodec codec;
    CJyComponentList* projects = nullptr;
    CBoStructureList structures;
    CBoTreeList tree;
    ~ImportBosState() { DeleteComponentList(projects); }
};

void RegisterImportTemplate() {
    static const DialogItem items[] = {
        {-1, "Button", "Select SM Project", BS_GROUPBOX},
        {kImportProjects, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 300, 80},
        {0, nullptr},
        {-1, "Button", "BOsTree", BS_GROUPBOX},
        {kImportTree, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, -1, -1, 300, 120},
        {0, nullptr},
        {kImportRefresh, "Button", "Refresh", BS_PUSHBUTTON},
        {kImportButton, "Button", "Import", BS_DEFPUSHBUTTON},
        {IDOK, "Button", "Close", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Import System Manager Business Objects to Kestrelle";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterObjaraTemplate(kImportTemplate, dialog);
}

// True when the file lies inside the server's schema folder (after resolving "..", links and
// separators); a server answer cannot make the import read anything else.
bool InsideSchemaFolder(const std::string& path) {
    char folder[256] = "";
    GetJyXSDPath(folder, ObjaraHostWindow());
    // Without a configured folder nothing can lie inside it, so the file is refused.
    if (!folder[0]) return false;
    std::error_code error;
    // Either may be given in the Windows form.
    const std::filesystem::path base = std::filesystem::weakly_canonical(MapWindowsPath(folder), error);
    const std::filesystem::path file = std::filesystem::weakly_canonical(MapWindowsPath(path), error);
    if (error) return false;
    // The separator at the end keeps out a sibling folder with the same beginning: for the base
    // /srv/xsd, the file /srv/xsd2/a.xsd does not start with /srv/xsd/, while /srv/xsd/a.xsd does.
    const std::string prefix = base.string() + "/";
    return file.string().rfind(prefix, 0) == 0;
}

void UpdateButtons(HWND dialog, ImportBosState& s) {
    const bool project = SelectedProject(GetDlgItem(dialog, kImportProjects)) != nullptr;
    EnableWindow(GetDlgItem(dialog, kImportTree), project ? TRUE : FALSE);
    std::vector<CBoTreeItem*> chosen;
    if (project) s.tree.CollectChosen(TLI_ROOT, chosen);
    EnableWindow(GetDlgItem(dialog, kImportButton), chosen.empty() ? FALSE : TRUE);
}

void ShowProjectBusinessObjects(HWND dialog, ImportBosState& s) {
    CJyProject* project = SelectedProject(GetDlgItem(dialog, kImportProjects));
    CJyComponentList* usable = nullptr;
    // Three outcomes: a list that was read refills the rows and matches them, no project empties
    // them, and a failed call for a chosen project leaves them as they stand.
    if (project && s.exchange.GetUsableBusinessObjects(&usable, project) == 0) {
        s.tree.FillFromBusinessObjects(usable);
        s.tree.MatchRepository(TLI_ROOT);
    } else if (!project) {
        s.tree.DeleteAllRows(TLI_ROOT);
    }
    UpdateButtons(dialog, s);
    s.tree.SortAscending(TLI_ROOT);
}

bool Refresh(HWND dialog, ImportBosState& s) {
    s.structures.clear();
    DeleteComponentList(s.projects);
    // Null before the call, so that a failure leaves the destructor no deleted list to delete
    // again.
    s.projects = nullptr;
    if (s.exchange.GetProjects(&s.projects) != 0) {
        ShowObjaraError(dialog, LoadModuleString(4));
        EndDialog(dialog, 0);
        return false;
    }
    FillProjectCombo(GetDlgItem(dialog, kImportProjects), s.projects);
    ShowProjectBusinessObjects(dialog, s);
    return true;
}

void ImportChosen(HWND dialog, ImportBosState& s) {
    s.structures.clear();
    std::vector<CBoTreeItem*> chosen;
    s.tree.CollectChosen(TLI_ROOT, chosen);
    for (CBoTreeItem* item : chosen) {
        // A row whose file lies elsewhere is reported and skipped; the remaining rows are still
        // read.
        if (!InsideSchemaFolder(item->Path)) {
            ShowObjaraError(ObjaraHostWindow(), LoadModuleString(2));
            continue;
        }
        s.codec.ImportBoSchemaFile(item, s.structures);
    }
    // A held structure has to be written before its holder, since writing a new one gives it the
    // key that the holder's member record stores. A structure with state 0 passes through
    // unwritten, but its key can still be linked to.
    for (CBoStructure* structure : ImportOrder(s.structures)) WriteStructure(*structure);
    // Host value 2 is set to 0 when the dialog opens and to 1 here once a file has given a
    // structure, whether or not that structure was written.
    if (!s.structures.empty()) LibraryHost().RequestSetHostValue(2, 1);
    ShowObjaraInfo(dialog, "Business Objects Imported");
    ShowProjectBusinessObjects(dialog, s);
}

void CloseWritingBack(HWND dialog) {
    const HostServiceClient& host = LibraryHost();
    bool written = true;
    // The call stands before the && so that a failure does not skip the later tables: if 59 fails,
    // 58 and 117 are still written back and the result stays false.
    for (int32_t table : {59, 58, 117}) written = host.RequestWriteRepoRecord(4, table, nullptr) == 0 && written;
    // The texts are saved only when all three tables went through; the dialog closes in either
    // case.
    if (written) host.RequestSaveOrgTextsTable();
    else ShowObjaraError(dialog, LoadModuleString(14));
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ImportBosProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto& s = *reinterpret_cast<ImportBosState*>(lParam);
        LibraryHost().RequestSetHostValue(2, 0);
        s.tree.Attach(GetDlgItem(dialog, kImportTree));
        s.tree.InitControl();
        if (Refresh(dialog, s)) s.tree.SortAscending(TLI_ROOT);
        return TRUE;
    }
    auto* s = reinterpret_cast<ImportBosState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!s) return FALSE;
    if (message == WM_NOTIFY) {
        const int32_t handled = s->tree.HandleNotify(reinterpret_cast<const NMHDR*>(lParam), kImportTree);
        if (handled == 1) UpdateButtons(dialog, *s);
        return handled >= 0 ? TRUE : FALSE;
    }
    if (message == WM_DESTROY) {
        // Detached while the state lives on in the caller, so the tree does not keep a control
        // that is going away.
        s->tree.Detach();
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case kImportProjects:
        if (HIWORD(wParam) == CBN_SELCHANGE) ShowProjectBusinessObjects(dialog, *s);
        return TRUE;
    case kImportButton: ImportChosen(dialog, *s); return TRUE;
    case kImportRefresh: Refresh(dialog, *s); return TRUE;
    case IDOK: CloseWritingBack(dialog); return TRUE;
    // Ends without the write-back; records an import has already put into the host's tables are
    // not undone here.
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunImportBosDialog(HWND owner) {
    RegisterImportTemplate();
    ImportBosState state;
    DialogBoxParamA(0, MAKEINTRESOURCE(kImportTemplate), owner, ImportBosProc, reinterpret_cast<LPARAM>(&state));
    // Sent however the dialog ended, as an import may have changed the tables even when the user
    // cancelled afterwards.
    LibraryHost().RequestBroadcastChangeNotice('O');
    return 0;
}
