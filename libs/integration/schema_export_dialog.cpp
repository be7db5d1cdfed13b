// Export of the organisation's structures as message schema files (dialog 1007): the chosen
// structures, nested ones first and each once, each written as "<message name>.xsd" into a folder
// the user picks. The count told is of the structures exported, written or not.
#include "libs/integration/schema_export.h"

#include "libs/integration/bo_structure.h"
#include "libs/integration/objara_dialogs.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/structures_tree.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <vector>

namespace {

// Fills a tree with the top-level structures, lets the user check some, and on export gathers them
// with their nested ones and writes a schema file for each. The tree must have its columns before
// rows are added, since they set the mode rows are built in. After filling, each tree change the
// user makes leads to a new count of chosen entries, which decides whether exporting is possible.
constexpr int kStructureSchemaTemplate = 1007;
constexpr int kSchemaExport = 1001;
constexpr int kSchemaTree = 19011;

// Lives in RunStructureSchemaExportDialog while the modal dialog runs. The structures are those of
// the latest export and are rebuilt by each new one.
struct SchemaExportState {
    CBoStructureList structures;
    CStructuresTree tree;
};

void RegisterSchemaTemplate() {
    // Static because the template refers to the array by pointer.
    static const DialogItem items[] = {
        {-1, "Button", "Structures Tree", BS_GROUPBOX},
        {kSchemaTree, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, -1, -1, 300, 140},
        {0, nullptr},
        {kSchemaExport, "Button", "Export", BS_PUSHBUTTON | WS_DISABLED},
        {IDOK, "Button", "Close", BS_DEFPUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Export Structures as Krovi XSD message ";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterObjaraTemplate(kStructureSchemaTemplate, dialog);
}

// Counts through the same call the export uses, so the button is enabled exactly when an export
// would find at least one structure.
void UpdateButtons(HWND dialog, SchemaExportState& s) {
    std::vector<CStructureEntry*> chosen;
    s.tree.CollectChosenEntries(TLI_ROOT, chosen);
    EnableWindow(GetDlgItem(dialog, kSchemaExport), chosen.empty() ? FALSE : TRUE);
}

void ExportChosen(HWND dialog, SchemaExportState& s) {
    char folder[MAX_PATH + 32] = "";
    // Cancelling the folder choice leaves the previous list and the tree untouched.
    if (!BrowseForFolder(dialog, folder)) return;
    CBoSchemaCodec codec;
    // Without this, structures of an earlier export would be written and counted again.
    s.structures.clear();
    std::vector<CStructureEntry*> chosen;
    s.tree.CollectChosenEntries(TLI_ROOT, chosen);
    // Two chosen structures sharing one nested structure give three entries, not four.
    for (CStructureEntry* entry : chosen) codec.AddStructureUnique(*entry, s.structures);
    // A structure without a name gets no file but still counts: three structures, one of them
    // unnamed, are told as "3 Structures Exported".
    for (const auto& structure : s.structures)
        if (!structure->StructureName.empty()) codec.WriteBoSchema(structure.get(), folder, 1);
    char text[64];
    std::snprintf(text, sizeof text, "%d Structures Exported", static_cast<int>(s.structures.size()));
    ShowObjaraInfo(dialog, text);
    UpdateButtons(dialog, s);
}

INT_PTR CALLBACK SchemaExportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto& s = *reinterpret_cast<SchemaExportState*>(lParam);
        s.tree.Attach(GetDlgItem(dialog, kSchemaTree));
        // Mode 1 shows message names and leaves the choice to the check marks, without regard to
        // the overwrite state. It must precede the filling, because rows read mode and column
        // positions.
        s.tree.SetupColumns(1);
        s.tree.DeleteAllRows(TLI_ROOT);
        s.tree.RefillStructures();
        // Sorting works on rows already present, so it follows the filling.
        s.tree.SortAscending(TLI_ROOT);
        UpdateButtons(dialog, s);
        return TRUE;
    }
    // Null until WM_INITDIALOG has stored the state; earlier messages are left to the default
    // handling.
    auto* s = reinterpret_cast<SchemaExportState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!s) return FALSE;
    if (message == WM_NOTIFY) {
        const int32_t handled = s->tree.HandleNotify(reinterpret_cast<const NMHDR*>(lParam), kSchemaTree);
        // Only a result of 1 leads to a recount; other handled notifications leave the button as
        // it is.
        if (handled == 1) UpdateButtons(dialog, *s);
        return handled >= 0 ? TRUE : FALSE;
    }
    if (message == WM_DESTROY) {
        s->structures.clear();
        // The tree object is destroyed only after the dialog call returns, so it gives up its
        // control while the window still exists.
        s->tree.Detach();
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case kSchemaExport: ExportChosen(dialog, *s); return TRUE;
    case IDOK:
    case IDCANCEL: EndDialog(dialog, IDOK); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// The state outlasts the modal call that uses it, and 0 is returned whatever the user did.
int32_t RunStructureSchemaExportDialog(HWND owner) {
    RegisterSchemaTemplate();
    SchemaExportState state;
    DialogBoxParamA(0, MAKEINTRESOURCE(kStructureSchemaTemplate), owner, SchemaExportProc, reinterpret_cast<LPARAM>(&state));
    return 0;
}
