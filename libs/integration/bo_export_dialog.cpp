// Export of the organisation's structures as business objects of a server project (dialog 1000,
// "Export Structures to System Manager Business Objects"): one schema file per chosen structure,
// nested structures first and each once, written into the server's schema folder and saved into the
// project. The count told at the end is of the business objects the server accepted.
#include "libs/integration/bo_export.h"

#include "libs/integration/bo_structure.h"
#include "libs/integration/objara_dialogs.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/structures_tree.h"

#include "outside/norrow/norrow.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace {

// Lets the user choose a server project and structures, turns the chosen structures into schema
// files and business objects, and saves the objects into the project. The window procedure routes
// button and list events to small functions that share one state object, kept on the caller's
// stack and reached through the dialog's user data. Chosen tree entries go through the codec into
// the structure list, from there into files and components, and then to the exchange. A second
// entry takes the same path for one structure key without the dialog.
constexpr int kExportTemplate = 1000;
constexpr int kExportProjects = 1000;
constexpr int kExportButton = 1001;
constexpr int kExportRefresh = 1002;
constexpr int kExportTree = 19011;

// Lives as long as the modal dialog. The project list is owned here: Refresh replaces it and the
// destructor deletes the last one, so the pointer has to be null or a live list whenever control
// leaves these functions.
struct ExportBosState {
    CJyToolsExchange exchange;
    CBoSchemaCodec codec;
    CJyComponentList* projects = nullptr;
    CBoStructureList structures;
    CStructuresTree tree;
    ~ExportBosState() { DeleteComponentList(projects); }
};

void RegisterExportTemplate() {
    static const DialogItem items[] = {
        {-1, "Button", "Select SM Project", BS_GROUPBOX},
        {kExportProjects, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 300, 80},
        {0, nullptr},
        {-1, "Button", "Structures Tree", BS_GROUPBOX},
        {kExportTree, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, -1, -1, 300, 120},
        {0, nullptr},
        {kExportRefresh, "Button", "Refresh", BS_PUSHBUTTON},
        {kExportButton, "Button", "Export", BS_DEFPUSHBUTTON},
        {IDOK, "Button", "Close", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Export Structures to System Manager Business Objects";
    dialog.items = items;
    // The count follows the table, so a row added above needs no other change; the two rows
    // without a class count too, which makes nine here.
    dialog.count = sizeof items / sizeof items[0];
    RegisterObjaraTemplate(kExportTemplate, dialog);
}

// Starts from an empty buffer, so the result is an empty string when the call writes nothing. The
// call goes through the stored host window, which has to be set beforehand.
std::string SchemaFolder() {
    char folder[256] = "";
    GetJyXSDPath(folder, ObjaraHostWindow());
    return folder;
}

// The business objects of the structures whose schema files were written; the others get none.
void WriteBusinessObjects(CBoSchemaCodec& codec, CBoStructureList& structures, const std::string& folder,
                          CJyComponentList& components) {
    for (const auto& structure : structures) {
        if (structure->BoName.empty()) continue;
        // The file comes first: a structure whose file fails gets no object, so the server is not
        // given the path of a schema that was not written.
        if (!codec.WriteBoSchema(structure.get(), folder, 0)) continue;
        // Add below hands the object to components; the callers let go of it with DeleteAll after
        // the save.
        auto* object = new CJyBusinessObject;
        object->Name = structure->BoName;
        // The path as this system names the file, whatever form the server's folder setting has.
        object->Path = MapWindowsPath(folder + "\\" + structure->SchemaName + ".xsd");
        // The business objects it holds, so that the server keeps the dependency tree.
        std::set<std::string> held;
        for (CBoField* field : structure->FieldsInOrder()) {
            if (field->SchemaTypeCode != 7) continue;
            // The linked structure's own name wins over the name stored in the field. Two members
            // that both hold Address give one dependency, since the second insert into the set
            // reports false.
            const std::string name = field->ChildStructure ? field->ChildStructure->BoName : field->ChildName;
            if (name.empty() || !held.insert(name).second) continue;
            auto* dependency = new CJyDependency;
            dependency->Name = name;
            object->AddDependency(dependency);
        }
        components.Add(object);
    }
}

void UpdateButtons(HWND dialog, ExportBosState& s) {
    const bool project = SelectedProject(GetDlgItem(dialog, kExportProjects)) != nullptr;
    EnableWindow(GetDlgItem(dialog, kExportTree), project ? TRUE : FALSE);
    // Stays empty without a project, so Export is then disabled whatever is chosen in the tree.
    std::vector<CStructureEntry*> chosen;
    if (project) s.tree.CollectChosenEntries(TLI_ROOT, chosen);
    EnableWindow(GetDlgItem(dialog, kExportButton), chosen.empty() ? FALSE : TRUE);
}

bool Refresh(HWND dialog, ExportBosState& s) {
    s.structures.clear();
    DeleteComponentList(s.projects);
    // Cleared right after the delete: if the next call fails, the destructor would otherwise
    // delete the old list a second time.
    s.projects = nullptr;
    if (s.exchange.GetProjects(&s.projects) != 0) {
        ShowObjaraError(dialog, LoadModuleString(4));
        EndDialog(dialog, 0);
        // False tells the caller that the dialog is ending and the tree was not refilled.
        return false;
    }
    s.tree.DeleteAllRows(TLI_ROOT);
    s.tree.RefillStructures();
    FillProjectCombo(GetDlgItem(dialog, kExportProjects), s.projects);
    UpdateButtons(dialog, s);
    return true;
}

void ProjectChanged(HWND dialog, ExportBosState& s) {
    if (CJyProject* project = SelectedProject(GetDlgItem(dialog, kExportProjects))) {
        CJyComponentList* usable = nullptr;
        // Rows are marked only when the server's list could be read; otherwise the marks stay as
        // they were.
        if (s.exchange.GetUsableBusinessObjects(&usable, project) == 0) s.tree.MarkExistingOnServer(TLI_ROOT, usable);
    }
    UpdateButtons(dialog, s);
    s.tree.SortAscending(TLI_ROOT);
}

void ExportChosen(HWND dialog, ExportBosState& s) {
    std::vector<CStructureEntry*> chosen;
    s.tree.CollectChosenEntries(TLI_ROOT, chosen);
    // One list collects the structures of all entries, so a structure nested in two chosen ones is
    // exported once.
    for (CStructureEntry* entry : chosen) s.codec.AddStructureUnique(*entry, s.structures);
    CJyComponentList components;
    // The files are written before the save, because the objects sent to the server name them by
    // path.
    WriteBusinessObjects(s.codec, s.structures, SchemaFolder(), components);
    if (CJyProject* project = SelectedProject(GetDlgItem(dialog, kExportProjects))) {
        const bool failed = s.exchange.SaveBusinessObjects(project, &components) != 0;
        if (failed) ShowObjaraError(dialog, LoadModuleString(4));
        // Asked for after a failed save as well, so the server's messages are shown in both cases;
        // only the count is held back.
        const int32_t refused = ShowServerErrors(dialog, s.exchange);
        if (!failed) {
            char text[64];
            // Structures skipped while writing never reached the components and are not counted:
            // of 6 structures with 1 unwritten file and 2 refused objects, 5 - 2 = 3 is shown.
            std::snprintf(text, sizeof text, "%d Business Objects Exported", components.GetCount() - refused);
            ShowObjaraInfo(dialog, text);
        }
    }
    components.DeleteAll();
    s.structures.clear();
    ProjectChanged(dialog, s);
    Refresh(dialog, s);
}

INT_PTR CALLBACK ExportBosProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto& s = *reinterpret_cast<ExportBosState*>(lParam);
        s.tree.Attach(GetDlgItem(dialog, kExportTree));
        s.tree.SetupColumns(0);
        if (Refresh(dialog, s)) s.tree.SortAscending(TLI_ROOT);
        return TRUE;
    }
    auto* s = reinterpret_cast<ExportBosState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Messages can arrive before WM_INITDIALOG has stored the state; they get the default
    // handling.
    if (!s) return FALSE;
    if (message == WM_NOTIFY) {
        // A negative result leaves the notice to the default handling; 1 is the result after which
        // the buttons have to be worked out again.
        const int32_t handled = s->tree.HandleNotify(reinterpret_cast<const NMHDR*>(lParam), kExportTree);
        if (handled == 1) UpdateButtons(dialog, *s);
        return handled >= 0 ? TRUE : FALSE;
    }
    if (message == WM_DESTROY) {
        // The state outlives the window, so the tree has to let go of the list control here.
        s->tree.Detach();
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case kExportProjects:
        if (HIWORD(wParam) == CBN_SELCHANGE) ProjectChanged(dialog, *s);
        return TRUE;
    case kExportButton: ExportChosen(dialog, *s); return TRUE;
    case kExportRefresh: Refresh(dialog, *s); return TRUE;
    case IDOK:
    case IDCANCEL: EndDialog(dialog, IDOK); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunExportBosDialog(HWND owner) {
    RegisterExportTemplate();
    ExportBosState state;
    // Returns only when the dialog has ended, so the pointer to the local state stays valid for
    // the dialog's whole life.
    DialogBoxParamA(0, MAKEINTRESOURCE(kExportTemplate), owner, ExportBosProc, reinterpret_cast<LPARAM>(&state));
    return 0;
}

void ExportStructToJy(int32_t structureKey, int32_t overwriteState, CJyProject* project, HWND host) {
    // Comes first because SchemaFolder asks through this window; it is set even when there is no
    // project.
    SetObjaraHostWindow(host);
    if (!project) return;
    CBoSchemaCodec codec;
    CBoStructureList structures;
    codec.AddStructureByKey(structureKey, overwriteState, structures);
    CJyComponentList components;
    WriteBusinessObjects(codec, structures, SchemaFolder(), components);
    CJyToolsExchange exchange;
    if (exchange.SaveBusinessObjects(project, &components) != 0) ShowObjaraError(host, LoadModuleString(4));
    ShowServerErrors(host, exchange);
    components.DeleteAll();
    // The tools read their projects again after the save; the list itself is not kept.
    CJyToolsExchange after;
    CJyComponentList* projects = nullptr;
    if (after.GetProjects(&projects) == 0) DeleteComponentList(projects);
}
