// Saving the open organisation as a business model of a server project (dialog 1003) and opening an
// organisation that a project keeps as a business model (dialog 1006). A business model is the
// organisation file's name without extension and the folder it lies in; opening one opens the file
// of that name in that folder once the dialog has closed.
#include "libs/integration/org_dialogs.h"

#include "libs/integration/objara_dialogs.h"
#include "libs/integration/objara_frame.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

#include <memory>
#include <vector>

namespace {

constexpr int kSaveTemplate = 1003;
constexpr int kOpenTemplate = 1006;
constexpr int kProjectBox = 1000;
constexpr int kModelList = 1033;
constexpr int kOrgName = 1031;

// Lives on the stack of RunSaveOrganisationDialog for as long as the modal dialog runs. The
// combo's item data points into the projects, so they are freed after the dialog has gone.
struct SaveOrgState {
    CJyToolsExchange exchange;
    CJyComponentList* projects = nullptr;
    CJyBusinessModel model;
    ~SaveOrgState() { DeleteComponentList(projects); }
};

// An entry's index in rows equals its row number in the list view; SelectedModel relies on this to
// get from the selected row to the model.
struct OpenOrgState {
    CJyToolsExchange exchange;
    CJyComponentList* projects = nullptr;
    std::vector<CJyBusinessModel*> rows;  // owned by their project
    std::string chosenFile;
    ~OpenOrgState() { DeleteComponentList(projects); }
};

// The item arrays are static, so the pointers in the templates stay valid after this function
// returns. Both run functions call it each time; RegisterObjaraTemplate ignores the repeats.
void RegisterTemplates() {
    static const DialogItem saveItems[] = {
        {-1, "Button", "Select Target SM Project", BS_GROUPBOX},
        {kProjectBox, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 200, 80},
        {0, nullptr},
        {-1, "Button", "Organization Name", BS_GROUPBOX},
        {kOrgName, "Static", "Static", SS_SUNKEN, -1, -1, 200, 12},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate save;
    save.caption = "Save Organization to System Manager";
    save.items = saveItems;
    save.count = sizeof saveItems / sizeof saveItems[0];
    RegisterObjaraTemplate(kSaveTemplate, save);

    static const DialogItem openItems[] = {
        {-1, "Button", "Select SM Project", BS_GROUPBOX},
        {kProjectBox, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 200, 80},
        {0, nullptr},
        {kModelList, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, -1, -1,
         200, 90},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate open;
    open.caption = "Open Organization from System Manager";
    open.items = openItems;
    open.count = sizeof openItems / sizeof openItems[0];
    RegisterObjaraTemplate(kOpenTemplate, open);
}

// Null until WM_INITDIALOG has stored the pointer, and a dialog gets some messages before that, so
// the callers test it. T must be the state type that the dialog's own procedure stored.
template <class T>
T* StateOf(HWND dialog) { return reinterpret_cast<T*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void EnableOk(HWND dialog, bool enable) { EnableWindow(GetDlgItem(dialog, IDOK), enable ? TRUE : FALSE); }

// ---- Save ----------------------------------------------------------------------------------------

bool InitSave(HWND dialog, SaveOrgState& s) {
    DeleteComponentList(s.projects);
    s.projects = nullptr;
    if (s.exchange.GetProjects(&s.projects) != 0) {
        ShowObjaraError(dialog, LoadModuleString(4));
        EndDialog(dialog, IDCANCEL);
        return false;
    }
    FillProjectCombo(GetDlgItem(dialog, kProjectBox), s.projects);
    char path[288] = "";
    LibraryHost().RequestGetOrgFilePath(path);
    SplitOrganisationPath(path, &s.model.Name, &s.model.Path);
    SetDlgItemTextA(dialog, kOrgName, s.model.Name.c_str());
    // Filling the box selects nothing, so OK starts disabled and is enabled by the first
    // CBN_SELCHANGE with a project.
    EnableOk(dialog, SelectedProject(GetDlgItem(dialog, kProjectBox)) != nullptr);
    return true;
}

// A failed call gives the connection message; errors the server reports in its answer come through
// ShowServerErrors. The dialog closes in either case.
void SaveModel(HWND dialog, SaveOrgState& s) {
    if (CJyProject* project = SelectedProject(GetDlgItem(dialog, kProjectBox))) {
        if (s.exchange.SaveBusinessModel(project, &s.model) != 0) ShowObjaraError(dialog, LoadModuleString(4));
        ShowServerErrors(dialog, s.exchange);
    }
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK SaveOrgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        InitSave(dialog, *reinterpret_cast<SaveOrgState*>(lParam));
        return TRUE;
    }
    auto* s = StateOf<SaveOrgState>(dialog);
    if (!s || message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    // By the time this notification arrives, the box already reports the new selection.
    if (id == kProjectBox && HIWORD(wParam) == CBN_SELCHANGE) EnableOk(dialog, SelectedProject(GetDlgItem(dialog, kProjectBox)));
    else if (id == IDOK) SaveModel(dialog, *s);
    else if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
    else return FALSE;
    return TRUE;
}

// ---- Open ----------------------------------------------------------------------------------------

int SelectedRow(HWND dialog) {
    // Starting at -1 makes the search include the first row. The answer is -1 when no row is
    // selected, which SelectedModel turns into null.
    return static_cast<int>(SendMessageA(GetDlgItem(dialog, kModelList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

CJyBusinessModel* SelectedModel(HWND dialog, OpenOrgState& s) {
    const int row = SelectedRow(dialog);
    return row >= 0 && row < static_cast<int>(s.rows.size()) ? s.rows[static_cast<size_t>(row)] : nullptr;
}

// Runs on each change of project. List view and rows are emptied together and refilled in the same
// order, so row i shows rows[i]; sorting the list view would break that match. Without a project,
// or when the models cannot be read, both stay empty.
void ShowBusinessModels(HWND dialog, OpenOrgState& s) {
    HWND list = GetDlgItem(dialog, kModelList);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    s.rows.clear();
    CJyProject* project = SelectedProject(GetDlgItem(dialog, kProjectBox));
    CJyComponentList* models = nullptr;
    if (project && s.exchange.GetBusinessModels(&models, project) == 0 && models) {
        for (int32_t i = 0; i < models->GetCount(); ++i) {
            auto* model = models->At<CJyBusinessModel>(i);
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            // The structure's text pointer is not const because it also serves for reading text
            // back; an insert just reads it.
            item.pszText = const_cast<char*>(model->Name.c_str());
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
            s.rows.push_back(model);
        }
    }
    // Refilling drops the old selection, so OK waits for a new one.
    EnableOk(dialog, false);
}

// OK needs a selected model with a path, since the path is what leads to a file. A click on the
// empty part of the list selects nothing and so disables OK.
void ModelClicked(HWND dialog, OpenOrgState& s) {
    CJyBusinessModel* model = SelectedModel(dialog, s);
    EnableOk(dialog, model && !model->Path.empty());
}

// Double click and Return arrive here without passing the OK button, so the test from ModelClicked
// is repeated. A model without a path leaves the dialog open with OK disabled.
void ModelChosen(HWND dialog, OpenOrgState& s) {
    CJyBusinessModel* model = SelectedModel(dialog, s);
    if (!model || model->Path.empty()) {
        EnableOk(dialog, false);
        return;
    }
    s.chosenFile = OrganisationFileOfModel(*model);
    EndDialog(dialog, IDOK);
}

// Loads the projects and gives the report list its single column, as wide as the list's client
// area. The models follow when a project is picked.
bool InitOpen(HWND dialog, OpenOrgState& s) {
    if (s.exchange.GetProjects(&s.projects) != 0) {
        ShowObjaraError(dialog, LoadModuleString(4));
        EndDialog(dialog, IDCANCEL);
        return false;
    }
    FillProjectCombo(GetDlgItem(dialog, kProjectBox), s.projects);
    HWND list = GetDlgItem(dialog, kModelList);
    RECT area{};
    GetClientRect(list, &area);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_CENTER;
    column.cx = area.right - area.left;
    column.pszText = const_cast<char*>("Business Model");
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    EnableOk(dialog, false);
    return true;
}

INT_PTR CALLBACK OpenOrgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        InitOpen(dialog, *reinterpret_cast<OpenOrgState*>(lParam));
        return TRUE;
    }
    auto* s = StateOf<OpenOrgState>(dialog);
    if (!s) return FALSE;
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != kModelList) return FALSE;
        // LVN_ITEMCHANGED also covers moving the selection with the arrow keys. The notification
        // may be read as NMLVKEYDOWN after its code has been checked, because other codes come
        // with other structures.
        if (header->code == NM_CLICK || header->code == LVN_ITEMCHANGED) ModelClicked(dialog, *s);
        else if (header->code == NM_DBLCLK) ModelChosen(dialog, *s);
        else if (header->code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_RETURN)
            ModelChosen(dialog, *s);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == kProjectBox && HIWORD(wParam) == CBN_SELCHANGE) ShowBusinessModels(dialog, *s);
    else if (id == IDOK) ModelChosen(dialog, *s);
    else if (id == IDCANCEL) EndDialog(dialog, IDCANCEL);
    else return FALSE;
    return TRUE;
}

}  // namespace

// The folder keeps its final slash, and OrganisationFileOfModel uses that slash to tell a folder
// from a file. A name without any slash gives an empty folder.
void SplitOrganisationPath(const std::string& file, std::string* name, std::string* folder) {
    const size_t slash = file.find_last_of("/\\");
    *folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // Searched in the base name, so a dot in a folder name does not count: "/a.b/Sales" gives
    // "Sales". Just the last extension goes, "Sales.v2.org" becoming "Sales.v2", and a name whose
    // sole dot comes first stays whole.
    const size_t dot = base.find_last_of('.');
    *name = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// Folder "/orgs/" and name "Sales" give "/orgs/Sales.org", while a path "/orgs/Sales.org" comes
// back as it is. An empty path gives an empty result, which ModelChosen rules out beforehand.
std::string OrganisationFileOfModel(const CJyBusinessModel& model) {
    const std::string& path = model.Path;
    const bool folder = !path.empty() && (path.back() == '/' || path.back() == '\\');
    return folder ? path + model.Name + ".org" : path;
}

int32_t RunSaveOrganisationDialog(HWND owner) {
    RegisterTemplates();
    SaveOrgState state;
    DialogBoxParamA(0, MAKEINTRESOURCE(kSaveTemplate), owner, SaveOrgProc, reinterpret_cast<LPARAM>(&state));
    return 0;
}

int32_t RunOpenOrganisationDialog(HWND owner) {
    RegisterTemplates();
    OpenOrgState state;
    const INT_PTR result =
        DialogBoxParamA(0, MAKEINTRESOURCE(kOpenTemplate), owner, OpenOrgProc, reinterpret_cast<LPARAM>(&state));
    // chosenFile is filled by ModelChosen alone, so cancelling or a failed start sends nothing to
    // the host.
    if (result == IDOK && !state.chosenFile.empty()) LibraryHost().RequestSendReopenOrganizationCommands(state.chosenFile.c_str());
    return 0;
}
