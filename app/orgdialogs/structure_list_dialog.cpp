// The "STRUCTLIST" dialog: the data structures or one of the four procedure trees as an editable
// tree (the Structure Fields display in control 9002). Nodes are copied, moved, removed and
// reordered with the buttons and by clicking the target after Copy or Move; "Add Field" / "Add Node"
// offers the fields or objects in "FIELDLIST". OK stores the tree; Cancel drops the changes.
#include "app/orgdialogs/org_services.h"

#include "app/base/dialog_painting.h"
#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/orgdialogs/field_name_list.h"
#include "app/orgdialogs/org_sheets.h"
#include "app/orgdialogs/structure_tree_saves.h"
#include "app/orgdialogs/tree_display.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Edits a tree held in memory by the Structure Fields display and stores it when asked. The host
// window builds the display while the dialog is being created; after that, buttons and clicks
// change the tree's links, mark the shared state as dirty and rebuild the rows. A copy or move
// takes two steps: the button remembers the node, and the next click on a target carries it out.
// Sheets opened from here may change the stored data, so the tree is filled again after them. The
// state is reset before and after each run of the dialog.
constexpr const char* kStructListTemplate = "STRUCTLIST";
constexpr const char* kFieldListTemplate = "FIELDLIST";
constexpr const char* kStructListClass = "StructListClass";
constexpr int kTreeHost = 9002;
constexpr int kDetails = 9003, kRemoveChildren = 9004, kCopy = 9005, kRemoveFromParent = 9006, kDataFields = 9007,
              kShiftUp = 9008, kShiftDown = 9009, kAddField = 9010, kZoomIn = 9011, kZoomOut = 9012,
              kColorFields = 9013, kMove = 9014, kDeselect = 9015, kDelete = 9016, kSecondObject = 9017,
              kPrint = 9020, kFirstObject = 103, kFirstObjectOpened = 9018, kSecondObjectOpened = 9019;
constexpr UINT kTreeDoubleClick = 1135;
// The host window handles the rebuild, click, remove and drag messages; the button update and the
// two shifts go to the dialog itself.
constexpr UINT kRebuildTree = 1147, kNodeClicked = 1148, kRemoveNodes = 1149, kStartDrag = 1150, kCancelDrag = 1151,
               kUpdateButtons = 1154, kShiftNodeUp = 1155, kShiftNodeDown = 1156;
constexpr int kDragNone = 0, kDragCopy = 1, kDragMove = 2;
constexpr char kCannotPerform[] = "Cannot perform this operation";

// The state of the one open dialog, shared by the dialog procedure, the host window procedure and
// the field list.
struct StructListState {
    // Set in WM_INITDIALOG, after the host has already built its first tree; while it is 0 no
    // dialog counts as open.
    HWND dialog = 0;
    HWND host = 0;
    HWND frame = 0;
    int32_t treeKind = 0;
    // The node to select after a build; 0 for none. Any other value also turns the "Data Fields"
    // button off.
    int32_t presetId = 0;
    // True while the tree shown may differ from the stored one; a build and a successful save from
    // the question box clear it.
    bool dirty = false;
    int drag = kDragNone;
    // The node and the parent it was taken from, as remembered when Copy or Move was pressed; a
    // move unlinks it from just this parent.
    int32_t dragged = 0;
    int32_t draggedParent = 0;
    // The node last clicked and its parent, used by Copy and Move when no row is selected.
    int32_t current = 0;
    int32_t clickedParent = 0;
};

StructListState& StructList() {
    static StructListState state;
    return state;
}

// A rebuild replaces the display, so fetch it again afterwards rather than keep the pointer;
// callers test it for null.
CTreeDisplay* Display() { return CurrentTreeDisplay(tree_kind::StructureFields); }

bool ProcedureTree() { return StructList().treeKind != 0; }

void ShowCannotPerform() {
    ShowErrorBox(StructList().dialog, kCannotPerform, 0, MB_OK | MB_ICONSTOP);
    SetFocus(StructList().dialog);
}

// Under the program's name, not the error caption.
void ShowChildExists(HWND dialog) {
    MessageBoxA(dialog, "Child already Exist", LoadFileString(file_string::kProductName).c_str(), MB_OK | MB_ICONSTOP);
}

// The selected row's node and its parent (0 for a root), -1 without a selection; `position` its place
// among its siblings.
int32_t SelectedNode(int32_t* parent, int32_t* position) {
    CTreeDisplay* d = Display();
    if (parent) *parent = 0;
    if (position) *position = -1;
    // The range test matters because `selectedRow` is a plain index that changes to the rows can
    // leave behind.
    if (!d || d->selectedRow < 0 || d->selectedRow >= static_cast<int32_t>(d->rows.size())) return -1;
    int32_t place = -1;
    // The parent comes from the row and not from the node, because a node can have several parents
    // and only the row tells which place is meant.
    const int32_t parentRow = d->FindParentRow(d->selectedRow, &place);
    if (parent && parentRow >= 0) *parent = d->rows[static_cast<size_t>(parentRow)].id;
    if (position) *position = place;
    return d->rows[static_cast<size_t>(d->selectedRow)].id;
}

// Gives 0 for a node that is not in the tree as well, so 0 does not prove that the node exists.
uint8_t NodeValue(int32_t id) {
    CTreeDisplay* d = Display();
    const int32_t n = d ? d->FindTreeNode(id) : -1;
    return n >= 0 ? d->nodes[static_cast<size_t>(n)].value : 0;
}

void EnableListButton(HWND dialog, int id, bool on) {
    if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on ? TRUE : FALSE);
}

// Called after each change of selection, marks or drag. While a copy or move is pending, the
// buttons that would start another one or open other lists are off; removing and shifting need a
// parent, so they stay off for a root.
void UpdateStructListButtons(HWND dialog) {
    auto& s = StructList();
    CTreeDisplay* d = Display();
    int32_t parent = 0;
    const int32_t node = SelectedNode(&parent, nullptr);
    const bool selected = node >= 0;
    const int32_t marks = d ? static_cast<int32_t>(d->rowMarks.size()) : 0;
    const bool dragging = s.drag != kDragNone;
    const uint8_t value = selected ? NodeValue(node) : 0;
    const int32_t leaf = LeafTypeOfKind(s.treeKind);
    EnableListButton(dialog, kCopy, !dragging && (selected || marks > 0));
    EnableListButton(dialog, kMove, !dragging && (selected || marks > 0));
    EnableListButton(dialog, kDeselect, !dragging && marks > 0);
    // A target must be able to take children: in a procedure tree any node but a leaf, in the data
    // structures a node of value 4.
    EnableListButton(dialog, kAddField, !dragging && selected && (ProcedureTree() ? value != leaf : value == 4));
    EnableListButton(dialog, kRemoveChildren, selected && d && d->CountChildren(node) > 0);
    const bool hasParent = selected && parent != 0;
    EnableListButton(dialog, kRemoveFromParent, hasParent);
    EnableListButton(dialog, kShiftUp, hasParent);
    EnableListButton(dialog, kShiftDown, hasParent);
    EnableListButton(dialog, kDataFields, s.presetId == 0 && !dragging);
}

void Refresh(CTreeDisplay& d) {
    d.RebuildTreeRows();
    d.RepaintTree();
}

// Fills a new display from the stored data. Changes made to the former tree and not saved are gone
// after this, which is why the dirty mark and a pending drag are cleared first.
void BuildStructureTree(HWND host) {
    auto& s = StructList();
    s.dirty = false;
    s.drag = kDragNone;
    TreeKind() = s.treeKind;
    s.frame = CreateStructureFieldsDisplay(host);
    CTreeDisplay* d = Display();
    if (!d) return;
    if (ProcedureTree()) {
        FillProcedureTreeDisplay(*d, s.treeKind);
    } else {
        const std::string refused = FillDataStructureTree(*d);
        // The first build runs while the dialog's controls are being created, when `dialog` is
        // still 0, so the message box then belongs to the host.
        if (!refused.empty()) ShowErrorBox(s.dialog ? s.dialog : host, refused.c_str(), 0, MB_OK | MB_ICONSTOP);
    }
    if (s.presetId != 0) d->selectedRow = d->ScrollToNode(s.presetId);
    Refresh(*d);
}

// Takes the node from its old parent (the first link to it) and the member notes of that place.
void DetachNodeFromParent(CTreeDisplay& d, int32_t parent, int32_t node) {
    const int32_t p = d.FindTreeNode(parent), n = d.FindTreeNode(node);
    if (p < 0 || n < 0) return;
    const auto& kids = d.nodes[static_cast<size_t>(p)].children;
    // A link holds an index into `nodes`, not an id, so it is compared with `n`. The position must
    // be found before the unlinking, which removes the link.
    const auto it = std::find_if(kids.begin(), kids.end(), [&](const CTreeDisplay::TreeLink& l) { return l.node == n; });
    const int32_t position = it == kids.end() ? -1 : static_cast<int32_t>(it - kids.begin());
    d.UnlinkTreeNodes(-1, parent, node);
    // The row numbers are out of date once a link has gone.
    d.selectedRow = -1;
    // The notes count members from 1: the first child, at index 0, has its notes under 1.
    if (!ProcedureTree() && position >= 0) DeleteStructureMemberNotes(parent, node, position + 1);
}

// After an unlinking, decides what becomes of a node without parents. Leaves of a procedure tree
// and fields other than structures are marked deleted; nodes that can have children of their own
// stay.
void MarkDeletedWhenOrphaned(CTreeDisplay& d, int32_t node) {
    const int32_t n = d.FindTreeNode(node);
    if (n < 0 || !d.nodes[static_cast<size_t>(n)].parents.empty()) return;
    const uint8_t value = d.nodes[static_cast<size_t>(n)].value;
    const bool goes = ProcedureTree() ? value == LeafTypeOfKind(StructList().treeKind) : value != 4;
    if (!goes) return;
    // Node 57 becomes -57, so a search for 57 no longer finds it. The entry stays in `nodes`, and
    // the indexes held by other links remain valid.
    d.nodes[static_cast<size_t>(n)].id = -node;
    d.nodes[static_cast<size_t>(n)].marker = CTreeDisplay::kDeletedMarker;
}

void AddUnder(CTreeDisplay& d, int32_t target, int32_t node) {
    if (!d.CanLinkTreeNodes(target, node)) return;
    // Asked before the linking, because afterwards the node would be found in any case and a new
    // one could not be told from an old one.
    const bool known = d.FindTreeNode(node) >= 0;
    d.LinkTreeNodes(target, node, 0);
    if (ProcedureTree()) {
        if (!known) d.SetNodeValue(node, 8);
    } else {
        // A negative type is raised to 0; cast to a byte as it is, -1 would become 255.
        d.SetNodeValue(target, static_cast<uint8_t>(std::max(0, GetFieldType(target))));
        d.SetNodeValue(node, static_cast<uint8_t>(std::max(0, GetFieldType(node))));
    }
}

// A click on a node, or the drop of a pending copy or move onto it.
void NodeClicked(HWND dialog, WPARAM byDrag, LPARAM pair) {
    auto& s = StructList();
    CTreeDisplay* d = Display();
    if (!d) return;
    // The message packs two ids of 16 bits: 0x00030007 means target 3 under parent 7.
    const int32_t target = static_cast<int32_t>((static_cast<uint32_t>(pair) >> 16) & 0xFFFF);
    if (byDrag != 1 && s.drag != kDragMove) s.clickedParent = static_cast<int32_t>(pair & 0xFFFF);
    s.current = target;
    if (s.drag == kDragNone) {
        UpdateStructListButtons(dialog);
        return;
    }
    const int32_t leaf = LeafTypeOfKind(s.treeKind);
    // In the data structures the target must be a structure and the dragged field not the flagged
    // one. After a refusal the copy or move stays pending, so the user can click another target.
    const bool allowed = ProcedureTree() || (NodeValue(target) == 4 && s.dragged != FlaggedStructureField());
    if (!allowed) {
        ShowCannotPerform();
        return;
    }
    s.dirty = true;
    d->selectedRow = -1;
    // In a procedure tree a drop on any node but a leaf is a move, whichever way it was started.
    // In the data structures it is a move after the Move button or when the mouse dragged the
    // node; otherwise the old place is kept.
    const bool move = ProcedureTree() ? NodeValue(target) != leaf : (s.drag == kDragMove || byDrag == 1);
    if (move) {
        // The node leaves its old parent only if the new link is possible, otherwise it would lose
        // its place and gain none. The duplicate test follows the detaching, so the link just
        // removed does not count as an existing child.
        if (d->CanLinkTreeNodes(target, s.dragged)) DetachNodeFromParent(*d, s.draggedParent, s.dragged);
        if (d->HasChildId(target, s.dragged)) {
            ShowChildExists(dialog);
            Refresh(*d);
            return;
        }
    }
    // A leaf of a procedure tree takes no children: a drop there changes no link and just ends the
    // drag.
    if (!(ProcedureTree() && NodeValue(target) == leaf)) AddUnder(*d, target, s.dragged);
    d->ClearRowMarks();
    Refresh(*d);
    s.drag = kDragNone;
    UpdateStructListButtons(dialog);
}

// With 0 it takes the selected node from its parent; with a node id it takes all children from
// that node, which itself stays.
void RemoveNodes(HWND dialog, WPARAM node) {
    auto& s = StructList();
    CTreeDisplay* d = Display();
    if (!d) return;
    if (node == 0) {
        int32_t parent = 0, position = -1;
        const int32_t selected = SelectedNode(&parent, &position);
        if (selected < 0 || parent == 0) {
            s.drag = kDragNone;
            return;
        }
        s.dirty = true;
        // The position is passed along because the same field may stand more than once under one
        // parent, and the selected place is the one to go.
        d->UnlinkTreeNodes(position, parent, selected);
        if (!ProcedureTree()) DeleteStructureMemberNotes(parent, selected, position + 1);
        MarkDeletedWhenOrphaned(*d, selected);
    } else {
        const auto parent = static_cast<int32_t>(node);
        const int32_t p = d->FindTreeNode(parent);
        if (p < 0) return;
        s.dirty = true;
        std::vector<int32_t> children;
        // The ids are collected first, since the unlinking below shortens the very list this loop
        // walks.
        for (const auto& l : d->nodes[static_cast<size_t>(p)].children) children.push_back(d->nodes[static_cast<size_t>(l.node)].id);
        for (int32_t child : children) {
            // Each round removes the child now in front, so the position is 0 each time and its
            // notes stand under 1.
            d->UnlinkTreeNodes(0, parent, child);
            if (!ProcedureTree()) DeleteStructureMemberNotes(parent, child, 1);
            MarkDeletedWhenOrphaned(*d, child);
        }
    }
    d->ClearRowMarks();
    d->selectedRow = -1;
    Refresh(*d);
    UpdateStructListButtons(dialog);
}

void ShiftNode(HWND dialog, bool up) {
    auto& s = StructList();
    CTreeDisplay* d = Display();
    int32_t parent = 0, position = -1;
    const int32_t node = SelectedNode(&parent, &position);
    if (!d || node < 0) return;
    const int32_t p = parent ? d->FindTreeNode(parent) : -1;
    const int32_t count = p >= 0 ? static_cast<int32_t>(d->nodes[static_cast<size_t>(p)].children.size()) : 0;
    // With three siblings at positions 0 to 2, position 0 cannot go up and position 2 cannot go
    // down; a root has no siblings to change places with.
    if (parent == 0 || (up && position <= 0) || (!up && position >= count - 1)) {
        ShowCannotPerform();
        UpdateStructListButtons(dialog);
        return;
    }
    if (up) d->MoveChildUp(parent, position);
    else d->MoveChildDown(parent, position);
    s.dirty = true;
    const int32_t row = d->selectedRow;
    d->RebuildTreeRows();
    // The node's row on the same level, one sibling further.
    const int32_t step = up ? -1 : 1;
    // The node has moved past a sibling that may show many rows of its own, so the search starts
    // at the old row and runs in the direction of the shift to the first row with the same id.
    for (int32_t r = row + step; r >= 0 && r < static_cast<int32_t>(d->rows.size()); r += step) {
        if (d->rows[static_cast<size_t>(r)].id == node) {
            d->selectedRow = r;
            break;
        }
    }
    d->ScrollToSelection();
    d->RepaintTree();
    UpdateStructListButtons(dialog);
}

// ---- "FIELDLIST" ----

struct FieldListState {
    std::vector<int32_t> keys;  // the list's keys, in list order
};

FieldListState& FieldList() {
    static FieldListState state;
    return state;
}

// The types are numbered as in ButtonToProcedureType: a policy tree offers 0 and 1, a function
// procedure tree 2 and 3, a goal tree 4, a function policy tree 2 and 0.
bool OfferedType(int32_t kind, int32_t type) {
    switch (kind) {
    case 1: return type == 0 || type == 1;
    case 2: return type == 2 || type == 3;
    case 3: return type == 4;
    case 4: return type == 2 || type == 0;
    default: return false;
    }
}

const char* FieldListCaption(int32_t kind) {
    switch (kind) {
    case 1: return "Policies/Business Rules List";
    case 2: return "Functions/Procedures List";
    case 3: return "Goals List";
    case 4: return "Functions/Policies List";
    default: return "Field List";
    }
}

void FillFieldList(HWND dialog) {
    auto& f = FieldList();
    f.keys.clear();
    const int32_t kind = StructList().treeKind;
    SetWindowTextA(dialog, FieldListCaption(kind));
    HWND list = GetDlgItem(dialog, 101);
    for (int32_t i = 0; i < FieldNameCount(); ++i) {
        const int32_t key = FieldNameKeyAt(i);
        const int32_t type = GetFieldType(key);
        // A procedure tree lists the types that belong to its kind; the data structure tree lists
        // the fields whose flag is 0.
        if (kind != 0 ? !OfferedType(kind, type) : GetFieldFlag(key) != 0) continue;
        const std::string text = AppendFieldTypeLabel(type, GetFieldName(key));
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (at < 0) continue;
        // In a procedure tree the item data packs the type above the low 16 bits of the key: type
        // 2 and key 5 give 0x00020005. The full key is kept in `keys`.
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), kind != 0 ? (type << 16) | (key & 0xFFFF) : key);
        // Inserted at the position the list box reported, so `keys[i]` belongs to line i. An entry
        // that could not be added is skipped above and leaves both in step.
        f.keys.insert(f.keys.begin() + at, key);
    }
}

// Links each marked field under the node selected in the tree. A field that cannot be linked is
// passed over and the others still go in.
void AddChosenFields(HWND dialog) {
    auto& s = StructList();
    CTreeDisplay* d = Display();
    HWND list = GetDlgItem(dialog, 101);
    const int32_t target = SelectedNode(nullptr, nullptr);
    if (!d || target < 0) return;
    std::vector<int32_t> chosen;
    const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) chosen.push_back(FieldList().keys[static_cast<size_t>(i)]);
    if (chosen.empty()) return;
    if (!ProcedureTree()) d->SetNodeValue(target, static_cast<uint8_t>(std::max(0, GetFieldType(target))));
    for (int32_t key : chosen) {
        if (!d->CanLinkTreeNodes(target, key)) continue;
        // Only procedure trees refuse a child they already have under this node; a data structure
        // may hold the same field twice if the link is possible.
        if (ProcedureTree() && d->HasChildId(target, key)) {
            ShowChildExists(dialog);
            continue;
        }
        const bool known = d->FindTreeNode(key) >= 0;
        d->LinkTreeNodes(target, key, 0);
        if (!ProcedureTree()) d->SetNodeValue(key, static_cast<uint8_t>(std::max(0, GetFieldType(key))));
        else if (!known) d->SetNodeValue(key, static_cast<uint8_t>(s.treeKind == 3 ? 8 : LeafTypeOfKind(s.treeKind)));
    }
    Refresh(*d);
    s.dirty = true;
}

INT_PTR FieldListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillFieldList(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case 102: SendDlgItemMessageA(dialog, 101, LB_SETSEL, TRUE, static_cast<LPARAM>(-1)); return TRUE;
        case 103: SendDlgItemMessageA(dialog, 101, LB_SETSEL, FALSE, static_cast<LPARAM>(-1)); return TRUE;
        // OK adds the fields while the list and its keys still exist, then closes the way Cancel
        // does.
        case 123:
            AddChosenFields(dialog);
            [[fallthrough]];
        case IDCANCEL:
            FieldList() = FieldListState{};
            EndDialog(dialog, 0);
            // EndDialog only marks the dialog for closing, so this still runs; the new children
            // can change which buttons apply.
            SendMessageA(StructList().dialog, kUpdateButtons, 0, 0);
            return TRUE;
        default: return FALSE;
        }
    default:
        return FALSE;
    }
}

// ---- The dialog ----

int32_t SaveTree(HWND dialog) {
    auto& s = StructList();
    CTreeDisplay* d = Display();
    if (!d) return 0;
    if (ProcedureTree()) {
        const int32_t result = SaveProcedureTree(dialog, *d, s.treeKind);
        if (result > 1) ShowCatalogError(dialog, 0, result);
        return result;
    }
    const int32_t status = SaveStructureTree(*d);
    if (status != 0) ShowCatalogError(dialog, 0, status);
    return 0;
}

// The procedure type of the object a button (103 or 9017) makes, or a double click (9018 or 9019)
// opens; -1 in the data-structure tree.
int32_t ButtonToProcedureType(int command) {
    const bool first = command == kFirstObject || command == kFirstObjectOpened;
    switch (StructList().treeKind) {
    case 1: return first ? 0 : 1;
    case 2: return first ? 2 : 3;
    case 3: return 4;
    case 4: return first ? 2 : 0;
    default: return -1;
    }
}

// 1 when the tree may be rebuilt: it has no changes, or they were stored; 0 when the user keeps them
// unstored, or a procedure tree holds a child twice and was not stored whole.
int32_t AskSaveTreeChanges(HWND dialog) {
    if (!StructList().dirty) return 1;
    if (ShowInfoBox(dialog, "Save changes?", 0, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    if (SaveTree(dialog) != 0) return 0;
    StructList().dirty = false;  // the tree shown is the tree stored
    return 1;
}

// After an object-fields dialog: the tree as stored now, the selection and the drag cleared.
void RebuildAfterSheet(HWND dialog) {
    auto& s = StructList();
    TreeKind() = s.treeKind;
    // Sent, not posted: the new tree stands when the call returns, so the display fetched next is
    // the new one.
    if (s.host) SendMessageA(s.host, kRebuildTree, 0, 0);
    if (CTreeDisplay* d = Display()) {
        d->ClearRowMarks();
        d->selectedRow = -1;
        Refresh(*d);
    }
    UpdateStructListButtons(dialog);
}

// "Details" and "Data Fields": the structure fields of the selected node or the data fields list;
// the node selected before is selected again when the tree's changes were stored or there were none.
void RunFieldsDialog(HWND dialog, int command) {
    auto& s = StructList();
    // Unlike RunObjectSheet, this goes on when the user declines to save. The rebuild after the
    // sheet then shows the stored tree, and the old selection is not restored.
    const bool stored = AskSaveTreeChanges(dialog) == 1;
    // Read before the sheet opens, because the rebuild clears the selection. Node 0 or none
    // becomes -1, which tells the sheet that no field is given.
    const int32_t node = SelectedNode(nullptr, nullptr);
    const int32_t field = node > 0 ? node : -1;
    if (command == kDetails) {
        const auto sheet = InstalledProcessPageSheets().showStructureFieldsDialog;
        if (!sheet) return ShowNotAvailable(dialog, "The structure fields dialog");
        sheet(dialog, field);
    } else {
        const auto sheet = InstalledProcessPageSheets().showDataFieldsDialog;
        if (!sheet) return ShowNotAvailable(dialog, "The data fields list");
        // Without a preset the list gets 1 in its place.
        sheet(dialog, s.presetId != 0 ? s.presetId : 1, field);
    }
    RebuildAfterSheet(dialog);
    CTreeDisplay* d = Display();
    if (!stored || !d || field < 0) return;
    const int32_t row = d->ScrollToNode(field);
    d->selectedRow = row > 0 ? row : -1;  // a node on row 0 leaves no selection
    d->ScrollToSelection();
    d->RepaintTree();
    UpdateStructListButtons(dialog);
}

// 103 and 9017 make a new object of their type; 9018 and 9019 (a double click) open the object of
// the node double-clicked (`node`: the click's release may have taken the selection away since).
// Nothing happens while the user keeps the tree's changes unstored.
void RunObjectSheet(HWND dialog, int command, int32_t node) {
    const bool opened = command == kFirstObjectOpened || command == kSecondObjectOpened;
    if (opened && node <= 0) return;
    if (AskSaveTreeChanges(dialog) == 0) return;
    // The data structure tree has no object types, so it gives -1 and no sheet opens.
    const int32_t type = ButtonToProcedureType(command);
    if (type < 0) return;
    int32_t id = opened ? node : 0;
    const auto sheet = InstalledProcessPageSheets().showGoalSheet;
    if (!sheet) return ShowNotAvailable(dialog, "The object sheet");
    // An id above 0 makes the sheet open on that object, loaded and selected; 0 opens it for a new one.
    sheet(dialog, type, opened ? node : 0, &id);
    RebuildAfterSheet(dialog);
}

void InitStructList(HWND dialog) {
    auto& s = StructList();
    // From here on the host's messages can reach the dialog; the tree itself was built earlier,
    // when the controls were created.
    s.dialog = dialog;
    auto hide = [&](int id) {
        if (HWND c = GetDlgItem(dialog, id)) ShowWindow(c, SW_HIDE);
    };
    hide(kDelete);
    if (ProcedureTree()) {
        // These belong to the data structures. Copy goes because a drop on a node that takes
        // children is a move in a procedure tree.
        for (int id : {kDataFields, kDetails, kCopy}) hide(id);
        SetDlgItemTextA(dialog, kAddField, "Add Node");
        // Indexed by the tree kind, 1 to 4; OpenStructureListDialog keeps it within the tables,
        // and the empty first entry stands for the data structures.
        static const char* const captions[] = {"", "Policy Tree", "Function Procedure Tree", "Goal Tree", "Function Policy Tree"};
        static const char* const first[] = {"", "Policy", "Function", "Goal", "Function"};
        static const char* const second[] = {"", "B.R", "Procedure", "", "Policy"};
        SetWindowTextA(dialog, captions[s.treeKind]);
        SetDlgItemTextA(dialog, kFirstObject, first[s.treeKind]);
        SetDlgItemTextA(dialog, kSecondObject, second[s.treeKind]);
        if (s.treeKind == 3) hide(kSecondObject);
    } else {
        hide(kFirstObject);
        hide(kSecondObject);
    }
    UpdateStructListButtons(dialog);
}

void PaintStructList(HWND dialog) {
    static const int32_t ids[] = {kTreeHost};
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    DrawDialogControlFrames(dc, dialog, ids, 0, 0, 0);
    EndPaint(dialog, &paint);
}

// Turns the buttons into tree operations. Each message fetches the display afresh, since a sheet
// opened by an earlier one may have replaced it.
INT_PTR StructListDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = StructList();
    switch (message) {
    case WM_INITDIALOG:
        InitStructList(dialog);
        return TRUE;
    case WM_PAINT:
        PaintStructList(dialog);
        return TRUE;
    case kUpdateButtons:
        UpdateStructListButtons(dialog);
        return TRUE;
    case kShiftNodeUp:
    case kShiftNodeDown:
        ShiftNode(dialog, message == kShiftNodeUp);
        return TRUE;
    case WM_COMMAND: {
        CTreeDisplay* d = Display();
        switch (LOWORD(wParam)) {
        case IDOK:
            if (SaveTree(dialog) != 0) return TRUE;  // duplicates: the dialog stays open
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case kCopy:
        case kMove: {
            int32_t parent = 0;
            const int32_t node = SelectedNode(&parent, nullptr);
            // The buttons are also on when rows are merely marked, so without a selected row the
            // node last clicked and its parent are taken.
            s.dragged = node >= 0 ? node : s.current;
            s.draggedParent = node >= 0 ? parent : s.clickedParent;
            // Nothing moves yet: the next click on a node finds this pending drag and carries it
            // out.
            s.drag = LOWORD(wParam) == kCopy ? kDragCopy : kDragMove;
            UpdateStructListButtons(dialog);
            return TRUE;
        }
        case kRemoveFromParent: RemoveNodes(dialog, 0); return TRUE;
        case kRemoveChildren: {
            const int32_t node = SelectedNode(nullptr, nullptr);
            // Node 0 must not pass, because RemoveNodes reads 0 as an order to remove the selected
            // node from its parent.
            if (node > 0) RemoveNodes(dialog, static_cast<WPARAM>(node));
            return TRUE;
        }
        case kShiftUp: ShiftNode(dialog, true); return TRUE;
        case kShiftDown: ShiftNode(dialog, false); return TRUE;
        case kAddField:
            DialogBoxParamA(0, kFieldListTemplate, dialog, FieldListDlgProc, 0);
            SetFocus(dialog);
            return TRUE;
        case kZoomIn:
        case kZoomOut:
            if (d && d->tree) SendMessageA(d->tree, LOWORD(wParam) == kZoomIn ? tree_msg::ZoomFontIn : tree_msg::ZoomFontOut, 0, 0);
            return TRUE;
        case kDeselect:
            // Takes away the marks and leaves the selected row as it is.
            if (d) {
                d->ClearRowMarks();
                d->RepaintTree();
            }
            UpdateStructListButtons(dialog);
            return TRUE;
        case kPrint:
            if (s.frame) PrintTreeDisplayOfWindow(s.frame, 1);
            return TRUE;
        case kDetails:
        case kDataFields: RunFieldsDialog(dialog, LOWORD(wParam)); return TRUE;
        case kFirstObject:
        case kSecondObject:
        case kFirstObjectOpened:
        case kSecondObjectOpened: RunObjectSheet(dialog, LOWORD(wParam), static_cast<int32_t>(lParam)); return TRUE;
        case kColorFields: return TRUE;
        default: return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

// The window procedure of the host control. It owns the display's frame: it builds it on creation,
// replaces it on a rebuild and destroys it together with itself.
LRESULT StructListWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = StructList();
    switch (message) {
    case WM_CREATE:
        s.host = window;
        BuildStructureTree(window);
        return 0;
    case kRebuildTree: {
        // The tree built again keeps the zoom the user chose in the one it replaces.
        CTreeDisplay* old = Display();
        const bool zoomed = old != nullptr;
        // Copied before the old frame is destroyed, since the display it belongs to is being
        // replaced.
        const CTreeDisplay::ZoomState zoom = zoomed ? old->Zoom() : CTreeDisplay::ZoomState{};
        if (s.frame && IsWindow(s.frame)) DestroyWindow(s.frame);
        FreeFieldNameList();
        BuildStructureTree(window);
        if (CTreeDisplay* d = Display(); d && zoomed) {
            d->SetZoom(zoom);
            Refresh(*d);
        }
        return 0;
    }
    case kNodeClicked:
        NodeClicked(s.dialog, wParam, lParam);
        return 0;
    case kTreeDoubleClick:
        // A procedure object opens in its sheet: a leaf of the tree (a business rule, a procedure, or a
        // policy under a function) through 9019, a node that takes children through 9018. Posted, with
        // the node: the sheet's rebuild replaces the tree window that is still handling the click.
        if (ProcedureTree() && s.dialog) {
            const int32_t node = SelectedNode(nullptr, nullptr);
            const bool leaf = node > 0 && NodeValue(node) == LeafTypeOfKind(s.treeKind);
            if (node > 0) PostMessageA(s.dialog, WM_COMMAND, leaf ? kSecondObjectOpened : kFirstObjectOpened, node);
        }
        return 0;
    case kRemoveNodes:
        RemoveNodes(s.dialog, wParam);
        return 0;
    case kStartDrag:
        // 2 starts a move and any other value a copy.
        s.drag = wParam == 2 ? kDragMove : kDragCopy;
        return 0;
    case kCancelDrag:
        s.drag = kDragNone;
        return 0;
    case tree_msg::SelectionChanged:
        // During creation the dialog is not known yet, and InitStructList updates the buttons
        // later anyway.
        if (s.dialog) UpdateStructListButtons(s.dialog);
        return 0;
    case WM_DESTROY:
        if (s.frame && IsWindow(s.frame)) DestroyWindow(s.frame);
        // Cleared so that printing and a later rebuild do not use a destroyed window.
        s.frame = 0;
        FreeFieldNameList();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Must run before the dialog is created, because the template names the host's window class.
// Registering a class that already exists simply fails, so the result is not looked at.
void RegisterStructListTemplates() {
    // The class each time (window classes do not outlive a test reset); the templates once.
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StructListWndProc;
    wc.cbWndExtra = 20;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kStructListClass;
    RegisterClassA(&wc);
    static bool registered = false;
    if (registered) return;
    constexpr DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
    // "Details" and "Data Fields" take the same places as the two object buttons; InitStructList
    // hides one pair, so change their positions together.
    static const DialogItem items[] = {
        {.id = kTreeHost, .kind = kStructListClass, .caption = "", .style = WS_BORDER, .x = 7, .y = 7, .cx = 300, .cy = 236},
        {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 314, .y = 7, .cx = 90, .cy = 14},
        {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = push, .x = 314, .y = 24, .cx = 90, .cy = 14},
        {.id = kCopy, .kind = "Button", .caption = "Copy", .style = push, .x = 314, .y = 46, .cx = 90, .cy = 14},
        {.id = kMove, .kind = "Button", .caption = "Move", .style = push, .x = 314, .y = 63, .cx = 90, .cy = 14},
        {.id = kRemoveFromParent, .kind = "Button", .caption = "Remove from Parent", .style = push, .x = 314, .y = 80, .cx = 90, .cy = 14},
        {.id = kRemoveChildren, .kind = "Button", .caption = "Remove all children", .style = push, .x = 314, .y = 97, .cx = 90, .cy = 14},
        {.id = kShiftUp, .kind = "Button", .caption = "Shift Up", .style = push, .x = 314, .y = 114, .cx = 90, .cy = 14},
        {.id = kShiftDown, .kind = "Button", .caption = "Shift Down", .style = push, .x = 314, .y = 131, .cx = 90, .cy = 14},
        {.id = kAddField, .kind = "Button", .caption = "Add Field", .style = push, .x = 314, .y = 148, .cx = 90, .cy = 14},
        {.id = kDeselect, .kind = "Button", .caption = "Deselect", .style = push, .x = 314, .y = 165, .cx = 90, .cy = 14},
        {.id = kDetails, .kind = "Button", .caption = "Details", .style = push, .x = 314, .y = 182, .cx = 44, .cy = 14},
        {.id = kDataFields, .kind = "Button", .caption = "Data Fields", .style = push, .x = 360, .y = 182, .cx = 44, .cy = 14},
        {.id = kFirstObject, .kind = "Button", .caption = "", .style = push, .x = 314, .y = 182, .cx = 44, .cy = 14},
        {.id = kSecondObject, .kind = "Button", .caption = "B.R", .style = push, .x = 360, .y = 182, .cx = 44, .cy = 14},
        {.id = kZoomIn, .kind = "Button", .caption = "Zoom In", .style = push, .x = 314, .y = 199, .cx = 44, .cy = 14},
        {.id = kZoomOut, .kind = "Button", .caption = "Zoom Out", .style = push, .x = 360, .y = 199, .cx = 44, .cy = 14},
        {.id = kColorFields, .kind = "Button", .caption = "Color fields", .style = push, .x = 314, .y = 216, .cx = 44, .cy = 14},
        {.id = kPrint, .kind = "Button", .caption = "Print", .style = push, .x = 360, .y = 216, .cx = 44, .cy = 14},
        {.id = kDelete, .kind = "Button", .caption = "Delete", .style = push, .x = 314, .y = 233, .cx = 90, .cy = 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Data Structure Tree";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    dialog.cx = 411;
    dialog.cy = 250;
    RegisterDialogTemplate(0, kStructListTemplate, dialog);
    static const DialogItem fieldItems[] = {
        {.id = 101, .kind = "ListBox", .caption = "", .style = LBS_EXTENDEDSEL | LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
         .x = 7, .y = 7, .cx = 180, .cy = 150},
        {.id = 123, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP, .x = 194, .y = 7, .cx = 60, .cy = 14},
        {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = push, .x = 194, .y = 24, .cx = 60, .cy = 14},
        {.id = 102, .kind = "Button", .caption = "Select all", .style = push, .x = 194, .y = 46, .cx = 60, .cy = 14},
        {.id = 103, .kind = "Button", .caption = "Deselect", .style = push, .x = 194, .y = 63, .cx = 60, .cy = 14},
    };
    DialogTemplate fields;
    fields.caption = "Field List";
    fields.items = fieldItems;
    fields.count = sizeof fieldItems / sizeof fieldItems[0];
    fields.cx = 261;
    fields.cy = 164;
    RegisterDialogTemplate(0, kFieldListTemplate, fields);
    registered = true;
}

}  // namespace

// Runs the dialog to its end and answers 0 whether it was stored, cancelled or already open. An
// unknown tree kind falls back to the data structures.
int32_t OpenStructureListDialog(HWND owner, int32_t presetId, int32_t treeKind) {
    auto& s = StructList();
    if (s.dialog) return 0;  // modal, one at a time
    s = StructListState{};
    // The kind and the preset must be in place before the dialog is created, because the host
    // builds its tree from them during creation.
    s.treeKind = treeKind >= 0 && treeKind <= 4 ? treeKind : 0;
    s.presetId = presetId;
    RegisterStructListTemplates();
    DialogBoxParamA(0, kStructListTemplate, owner, StructListDlgProc, 0);
    // Sets `dialog` back to 0, without which the next call would take the dialog as still open.
    s = StructListState{};
    TreeKind() = 0;
    return 0;
}
