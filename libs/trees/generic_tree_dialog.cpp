// The generic tree dialog: its template, start-up, message handling and the controls' commands.
// The operations on the tree's items are in tree_dialog_items.cpp.
#include "libs/trees/generic_tree_dialog.h"

#include "libs/trees/tree_images.h"
#include "libs/trees/trees.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/drawing/drag_cursor.h"

#include <iterator>
#include <map>

namespace {

// Runs a modal window around a tree control. DoModal registers a dialog template and leaves the
// object in a static slot; the dialog procedure picks it up at WM_INITDIALOG and from then on
// finds it by window handle. HandleMessage turns commands, tree notifications and mouse input into
// member calls, many of which derived dialogs override. Copy, Move and mouse dragging share
// dragMode_ and selection_: the start collects the selected rows, and a later click or button
// release passes the target to DropSelection. OK closes the window only when the save returns 0.
constexpr int kDragCursorId = 1005;  // the library's drag cursor


using namespace tree_ids;

// Two columns of controls right of the tree; only OK and Cancel are visible at the start.
constexpr int kColumnA = 206;
// Column A ends at 206 + 76 = 282, which leaves a gap of 4 units; column B ends at 286 + 76 = 362,
// 5 units inside the 367-unit template. A change to one of these numbers has to keep that sum.
constexpr int kColumnB = 286;
constexpr int kWidth = 76;  // "Remove from Parent" and "Remove all Children" whole
constexpr int kHeight = 14;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

// Cancel's column holds the commands on the tree, OK's column the search and show switches; the
// two add buttons span both columns, and the tree ends left of them.
const DialogItem kTreeItems[] = {
    {kTree, WC_LISTVIEWA, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 4, 196, 289},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, kColumnA, 6, kWidth, kHeight},
    {IDCANCEL, "Button", "Cancel", kPush, kColumnB, 6, kWidth, kHeight},
    {kCopy, "Button", "&Copy", kPush, kColumnA, 24, kWidth, kHeight, 0, true},
    {kMove, "Button", "&Move", kPush, kColumnB, 24, kWidth, kHeight, 0, true},
    {kShiftUp, "Button", "Shift &Up", kPush | WS_DISABLED, kColumnA, 42, kWidth, kHeight, 0, true},
    {kShiftDown, "Button", "Shift &Down", kPush | WS_DISABLED, kColumnB, 42, kWidth, kHeight, 0, true},
    {kShowLevelLabel, "Static", "Show Level:", SS_LEFT, kColumnA, 62, kWidth, 10, 0, true},
    {kShowLevel, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kColumnB, 60, kWidth, 100, 0, true},
    {kRadio1, "Button", "R1", BS_AUTORADIOBUTTON | WS_GROUP, kColumnA, 80, kWidth, 10, 0, true},
    {kRemoveFromParent, "Button", "Remove from &Parent", kPush, kColumnB, 78, kWidth, kHeight, 0, true},
    {kRadio2, "Button", "R2", BS_AUTORADIOBUTTON, kColumnA, 94, kWidth, 10, 0, true},
    {kRemoveAllChildren, "Button", "&Remove all Children", kPush, kColumnB, 96, kWidth, kHeight, 0, true},
    {kRadio3, "Button", "R3", BS_AUTORADIOBUTTON, kColumnA, 108, kWidth, 10, 0, true},
    {kPrint, "Button", "Pr&int...", kPush, kColumnB, 114, kWidth, kHeight, 0, true},
    {kFindKind, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kColumnA, 132, kWidth, 100, 0, true},
    {kFindText, "ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, kColumnB, 132, kWidth, 100, 0, true},
    {kCheck1, "Button", "", BS_AUTOCHECKBOX | WS_TABSTOP, kColumnA, 152, kWidth, 10, 0, true},
    {kFind, "Button", "&Find", kPush, kColumnB, 150, kWidth, kHeight, 0, true},
    {kCheck2, "Button", "", BS_AUTOCHECKBOX | WS_TABSTOP, kColumnA, 168, kWidth, 10, 0, true},
    {kAddLeafs1, "Button", "&Add Leafs", kPush, kColumnA, 186, kColumnB + kWidth - kColumnA, kHeight, 0, true},
    {kAddLeafs2, "Button", "&Add Leafs", kPush, kColumnA, 204, kColumnB + kWidth - kColumnA, kHeight, 0, true},
    {kParentDialog1, "Button", "P&arent Dialog", kPush, kColumnB, 226, kWidth, kHeight, 0, true},
    {kParentDialog2, "Button", "P&arent Dialog", kPush, kColumnB, 244, kWidth, kHeight, 0, true},
    {kParentDialog3, "Button", "P&arent Dialog", kPush, kColumnB, 262, kWidth, kHeight, 0, true},
};
// Used when the dialog has no template_ of its own. The tree ends at 4 + 196 = 200 across, 6 units
// before column A, and at 4 + 289 = 293 down, 4 units above the bottom.
const DialogTemplate kTreeTemplate{"Tree Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 367, 297,
                                   kTreeItems, std::size(kTreeItems)};

// The map does not own the dialogs. An entry lives from WM_INITDIALOG to WM_NCDESTROY, so several
// tree dialogs can be open at once.
std::map<HWND, CTreeDialog*>& OpenTreeDialogs() {
    static std::map<HWND, CTreeDialog*> dialogs;
    return dialogs;
}

// DialogBoxParamA gets 0 as its parameter, so this slot is how the new window finds its object. It
// is read only at WM_INITDIALOG; a tree dialog opened from a running one can therefore overwrite
// it without disturbing the first.
CTreeDialog*& StartingTreeDialog() {
    static CTreeDialog* starting = nullptr;
    return starting;
}

// Messages that arrive before WM_INITDIALOG find no object and get FALSE, which leaves them to the
// default handling.
INT_PTR CALLBACK TreeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    CTreeDialog* self = TreeDialogOf(dialog);
    if (!self && message == WM_INITDIALOG) {
        self = StartingTreeDialog();
        if (!self) return FALSE;
        self->AttachWindow(dialog);
        // Entered before HandleMessage runs, because the start-up work makes controls send
        // messages to this same procedure.
        OpenTreeDialogs()[dialog] = self;
    }
    if (!self) return FALSE;
    const intptr_t result = self->HandleMessage(message, wParam, lParam);
    // Erased after the object has seen its last message. Windows reuses handles, and a stale entry
    // would tie a later window to this object.
    if (message == WM_NCDESTROY) OpenTreeDialogs().erase(dialog);
    return result;
}

// The controls whose distance from the right edge follows Cancel's, and OK's.
const int kBesideCancel[] = {IDCANCEL, kAddLeafs1, kAddLeafs2, kShowLevel, kMove, kShiftDown, kRemoveFromParent,
                             kRemoveAllChildren, kPrint, kParentDialog1, kParentDialog2, kParentDialog3, kFindText, kFind};
// ArrangeLayout gives the ids of each list one common distance. The two Add Leafs buttons start in
// column A but belong to Cancel's list, since their width of 286 + 76 - 206 = 156 brings their
// right edge to 362, the same as Cancel's.
const int kBesideOk[] = {IDOK, kShowLevelLabel, kCopy, kShiftUp, kRadio1, kRadio2, kRadio3, kFindKind, kCheck1, kCheck2};

}  // namespace

// Null when the window is not an open tree dialog. The lookup uses find because indexing the map
// would add an empty entry for each unknown window.
CTreeDialog* TreeDialogOf(HWND window) {
    auto it = OpenTreeDialogs().find(window);
    return it == OpenTreeDialogs().end() ? nullptr : it->second;
}

// Both hooks capture this, so the object must stay at its address for as long as tree_ can call
// them.
CTreeDialog::CTreeDialog(HWND host, HWND owner)
    : host_(host), owner_(owner), link_(std::make_unique<CHostLink>(host)),
      rootData_(std::make_unique<TreeItemData>()) {
    rootData_->kind = 1;
    tree_.SetData(TLI_ROOT, rootData_.get());
    tree_.SetExpandingHook([this](HTLITEM item, bool expand) {
        TreeItemData* data = ItemData(item);
        // Rows without data, or of a kind other than 1, load nothing on expanding and keep their
        // image.
        if (!data || data->kind != 1) return;
        // Read before OnExpandItem runs, so the later choice rests on the earlier image. Only 0
        // (collapsed) and 1 (expanded) are swapped; a row showing image 5 keeps it both ways.
        const int image = tree_.Image(item);
        if (!expand) {
            if (image == 0 || image == 1) tree_.SetImage(item, 0);
            return;
        }
        // Called on expanding only; collapsing has already returned above.
        OnExpandItem(item);
        if (image == 0 || image == 1) tree_.SetImage(item, 1);
    });
    tree_.SetEndEditHook([this](HTLITEM item, int) {
        OnEndLabelEdit(item);
        tree_.PostLButtonUp();
    });
}

// The image list and the cursor are made in OnInitDialog, so both are tested for a dialog that was
// constructed but never shown.
CTreeDialog::~CTreeDialog() {
    DeleteAllItemData(TLI_ROOT);
    if (images_) ImageList_Destroy(images_);
    if (dragCursor_) DestroyCursor(dragCursor_);
}

// Blocks until the window closes and returns the value given to EndDialogWith, normally IDOK or
// IDCANCEL; DialogBoxParamA itself returns -1 when the window cannot be created.
int32_t CTreeDialog::DoModal() {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(templateId_), template_ ? *template_ : kTreeTemplate);
    StartingTreeDialog() = this;
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCE(templateId_), owner_, TreeDialogProc, 0);
    StartingTreeDialog() = nullptr;
    return static_cast<int32_t>(result);
}

// The order matters: the tree is attached before anything fills it, SetUpControls runs before the
// layout is measured, and the find list is filled after LoadTree, when there are rows to list.
bool CTreeDialog::OnInitDialog() {
    images_ = MakeTreeImageList();
    const HINSTANCE instance = GetModuleHandle(nullptr);
    // A trial load shows whether the cursor resource is already there; the picture is registered
    // only when it is not, for example by the first tree dialog of the process.
    if (HCURSOR there = LoadCursorA(instance, MAKEINTRESOURCE(kDragCursorId))) DestroyCursor(there);
    else RegisterCursorResource(instance, MAKEINTRESOURCE(kDragCursorId), DragCursorPicture());
    dragCursor_ = LoadCursorA(instance, MAKEINTRESOURCE(kDragCursorId));
    // The cursor showing at start-up is what SetDragMode puts back once no drag is pending.
    normalCursor_ = GetCursor();
    tree_.Attach(GetDlgItem(window_, kTree));
    tree_.SetImageList(images_);
    SetUpControls();
    SetWindowTextA(window_, caption_.c_str());
    LoadTree();
    radio_ = 0;
    CheckRadioButton(window_, kRadio1, kRadio3, kRadio1);
    FillFindCombo(0);
    UpdateControls();
    ArrangeLayout();
    // CB_SETCURSEL sends no CBN_SELCHANGE, so choosing the second entry expands nothing by itself
    // and ExpandToLevel has to be called directly.
    SendDlgItemMessageA(window_, kShowLevel, CB_SETCURSEL, 1, 0);
    ExpandToLevel(0);
    return true;
}

// An open cell edit is closed first, with the same false that Cancel passes, while the window
// still exists.
void CTreeDialog::EndDialogWith(int result) {
    if (tree_.IsEditing()) tree_.EndEdit(false);
    EndDialog(window_, result);
}

// A template may lack the control; an id that is not in the window is skipped.
void CTreeDialog::ShowControl(int id, bool show) {
    if (HWND control = GetDlgItem(window_, id)) ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}
void CTreeDialog::EnableControl(int id, bool enable) {
    if (HWND control = GetDlgItem(window_, id)) EnableWindow(control, enable ? TRUE : FALSE);
}
void CTreeDialog::SetControlText(int id, const std::string& text) { SetDlgItemTextA(window_, id, text.c_str()); }
// CB_GETCURSEL gives -1 when nothing is selected, and RunFind tests for a negative result.
int CTreeDialog::ComboSelection(int id) const {
    return static_cast<int>(SendDlgItemMessageA(window_, id, CB_GETCURSEL, 0, 0));
}

// Returns the button pressed, which CallParentDialog compares with IDOK.
int CTreeDialog::ShowTreeMessage(int stringId, UINT style) {
    return ShowTreeErrorBox(window_, TreeString(stringId), "", style);
}

// Both distances are measured before Apply moves anything, and the old rules are cleared first so
// that a second call does not add to them. The tree takes the space up to the first Add Leafs
// button.
void CTreeDialog::ArrangeLayout() {
    layout_.Clear();
    const int d1 = AnchorLayout::DistanceFromRight(window_, IDCANCEL) + 1;
    const int d2 = AnchorLayout::DistanceFromRight(window_, IDOK) + 1;
    for (int id : kBesideCancel) layout_.AnchorRight(window_, id, d1);
    for (int id : kBesideOk) layout_.AnchorRight(window_, id, d2);
    layout_.StretchBetween(window_, kTree, 4, 6, 6, kAddLeafs1, 8);
    layout_.Apply(window_);
    InvalidateRect(window_, nullptr, TRUE);
}

// ---- Commands -------------------------------------------------------------------------------------

int32_t CTreeDialog::SaveTree(bool) {
    // Without a main table there is nothing to write, which counts as success, so OK still closes
    // the dialog.
    if (mainTable_ < 1) return 0;
    if (!SaveBranch(TLI_ROOT)) {
        // Whatever the branch save could not write is reported, not only kept in memory.
        ShowTreeMessage(5, MB_OK);
        return 1;
    }
    // Request 111 is sent only after the branch save succeeded. Its status becomes the result, so
    // a nonzero one shows the message and keeps OK from closing.
    CHostLink writer(host_);
    const int32_t status = writer.SendRequest(111, mainTable_, 0, 0, 0).status;
    if (status != 0) ShowTreeMessage(5, MB_OK);
    return status;
}

void CTreeDialog::OnOK() {
    if (SaveTree(true) != 0) return;  // the edits stay for another try
    EndDialogWith(IDOK);
}

// Pending edits are saved before the other dialog opens, because a reload afterwards would replace
// the tree. Refusing the message or a failed save returns early with modified_ still set. Any n
// other than 1 or 2 takes the third call.
void CTreeDialog::CallParentDialog(int n) {
    CollectTreeKeys(0);
    if (modified_) {
        if (ShowTreeMessage(12, MB_OKCANCEL) != IDOK) return;
        if (SaveTree(false) != 0) return;
        modified_ = 0;
    }
    bool reload = n == 1 ? CallParentDialog1() : n == 2 ? CallParentDialog2() : CallParentDialog3();
    if (reload) ReloadTree();
}

// Returning true makes CallParentDialog reload the tree.
bool CTreeDialog::CallParentDialog1() {
    MessageBoxA(window_, "CallParentDialog1", "", MB_OK);
    return true;
}
bool CTreeDialog::CallParentDialog2() {
    MessageBoxA(window_, "CallParentDialog2", "", MB_OK);
    return true;
}
bool CTreeDialog::CallParentDialog3() {
    MessageBoxA(window_, "CallParentDialog3", "", MB_OK);
    return true;
}
void CTreeDialog::OnAddLeafs1() { MessageBoxA(window_, "OnAddLeafs1", "", MB_OK); }
void CTreeDialog::OnAddLeafs2() { MessageBoxA(window_, "OnAddLeafs2", "", MB_OK); }

void CTreeDialog::OnPrint() { PrintTree("Default Tree Lable", ""); }

void CTreeDialog::OnCheck1() {
    // An unchecked box passes true and a checked one false. Both check boxes use the same
    // hideKind_, hideRoot_ and hideRecursive_, so the box clicked last decides.
    HideItemsOfKind(hideKind_, IsDlgButtonChecked(window_, kCheck1) != BST_CHECKED, hideRoot_, hideRecursive_);
    FillFindCombo(0);
    OnFindKindChanged(false);
    tree_.Refresh();
}

void CTreeDialog::OnCheck2() {
    HideItemsOfKind(hideKind_, IsDlgButtonChecked(window_, kCheck2) != BST_CHECKED, hideRoot_, hideRecursive_);
    FillFindCombo(0);
    OnFindKindChanged(false);
    tree_.Refresh();
}

// Nothing moves yet: the mode and the collected rows wait until the next click in the tree, where
// ClickItem performs the drop. Copy works the same way.
void CTreeDialog::OnMove() {
    SetDragMode(kDragMove);
    CollectSelection();
}

void CTreeDialog::OnCopy() {
    SetDragMode(kDragCopy);
    CollectSelection();
}

// The capture brings mouse moves and the button release to the dialog even when the pointer is
// outside it. Whether the drag copies or moves stays open until the release.
void CTreeDialog::OnBeginDrag() {
    SetDragMode(kDragMouse);
    CollectSelection();
    SetCapture(window_);
    capturing_ = true;
}

// Changes the mode and the cursor together. WM_SETCURSOR reads the mode to keep the drag cursor,
// so the mode should be changed here and not set directly.
void CTreeDialog::SetDragMode(int mode) {
    dragMode_ = mode;
    const bool pending = mode == kDragCopy || mode == kDragMove || mode == kDragMouse;
    if (dragCursor_ != 0) SetCursor(pending ? dragCursor_ : normalCursor_);
}

// With no row to drop on, the target is the root.
void CTreeDialog::DropAt(bool useSelection, HTLITEM item) {
    HTLITEM target = useSelection ? SelectedItem() : item;
    DropSelection(target ? target : TLI_ROOT);
}

// The capture is released before the drop, so a message box shown by DropSelection can receive the
// mouse. A release outside the tree cancels the drag and clears the selection.
void CTreeDialog::EndMouseDrag(bool overTree, POINT treePoint, bool shiftHeld) {
    if (capturing_) ReleaseCapture();
    capturing_ = false;
    tree_.SetDropTarget(0);
    if (!overTree) {
        SetDragMode(kDragNone);
        tree_.ClearSelection();
        selection_.clear();
        tree_.Refresh();
        return;
    }
    // The open mouse mode becomes copy with Shift held and move without it, before DropSelection
    // runs.
    SetDragMode(shiftHeld ? kDragCopy : kDragMove);
    const HTLITEM target = tree_.ItemAtPoint(treePoint);
    DropSelection(target ? target : TLI_ROOT);
}

// With no drag pending, a click collects the selection and then reports the click, so OnClickItem
// sees current rows. With Copy or Move pending, the same click is the drop. During a mouse drag it
// only updates the controls.
void CTreeDialog::ClickItem(HTLITEM item, int column) {
    if (dragMode_ == kDragNone) {
        CollectSelection();
        OnClickItem(item, column);
    } else if (dragMode_ == kDragCopy || dragMode_ == kDragMove) {
        // The clicked item becomes the selected one, the drop's target; a click on empty space
        // leaves nothing selected and the drop without a target of its own.
        tree_.ClearSelection();
        if (item) {
            tree_.Select(item, true);
            tree_.SetCaret(item);
        }
        DropSelection(0);
    }
    UpdateControls();
}

void CTreeDialog::ShowLevel(int comboIndex) {
    tree_.ClearSelection();
    selection_.clear();
    // The level is the item data of the combo entry and not its index, so whoever fills the list
    // must set that data.
    const int level = static_cast<int>(SendDlgItemMessageA(window_, kShowLevel, CB_GETITEMDATA, static_cast<WPARAM>(comboIndex), 0));
    ExpandToLevel(level);
    UpdateControls();
}

// Each entry of the find list carries its column as item data. The kind stays -1 unless an entry
// of the kind list is selected; with no text entry selected nothing is searched.
void CTreeDialog::RunFind() {
    const int entry = ComboSelection(kFindText);
    if (entry < 0) return;
    char text[256] = "";
    SendDlgItemMessageA(window_, kFindText, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
    const int column = static_cast<int>(SendDlgItemMessageA(window_, kFindText, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0));
    int32_t kind = -1;
    int kindColumn = 0;
    if (ComboSelection(kFindKind) >= 0) GetFindKind(ComboSelection(kFindKind), kind, kindColumn);
    FindText(text, column, 0, kind);
}

// ---- Messages -------------------------------------------------------------------------------------

intptr_t CTreeDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // The edit box of the tree's cells reports here. Losing the focus ends the edit with true,
        // the same as pressing Enter.
        if (id == TreeListCtrl::kEditBoxId) {
            if (code == EN_KILLFOCUS) tree_.EndEdit(true);
            return TRUE;
        }
        switch (id) {
        case IDOK:
            // Enter arrives as IDOK even while a cell is being edited; it then ends the edit only,
            // and a second Enter is needed to save and close. Escape works the same way through
            // IDCANCEL.
            if (tree_.IsEditing()) tree_.EndEdit(true);
            else OnOK();
            return TRUE;
        case IDCANCEL:
            if (tree_.IsEditing()) tree_.EndEdit(false);
            else EndDialogWith(IDCANCEL);
            return TRUE;
        case kShiftDown: OnShiftDown(); return TRUE;
        case kShiftUp: OnShiftUp(); return TRUE;
        case kRemoveAllChildren: OnRemoveAllChildren(); return TRUE;
        case kRemoveFromParent: OnRemoveFromParent(); return TRUE;
        case kMove: OnMove(); return TRUE;
        case kCopy: OnCopy(); return TRUE;
        case kPrint: OnPrint(); return TRUE;
        case kAddLeafs1: OnAddLeafs1(); return TRUE;
        case kAddLeafs2: OnAddLeafs2(); return TRUE;
        case kCheck1: OnCheck1(); return TRUE;
        case kCheck2: OnCheck2(); return TRUE;
        case kMenuRole: OnRole(); return TRUE;
        case kMenuApplication: OnApplication(); return TRUE;
        case kMenuResource: OnResource(); return TRUE;
        case kMenuSMApplication: OnSMApplication(); return TRUE;
        case kParentDialog1: CallParentDialog(1); return TRUE;
        case kParentDialog2: CallParentDialog(2); return TRUE;
        case kParentDialog3: CallParentDialog(3); return TRUE;
        case kFind: RunFind(); return TRUE;
        case kRadio1:
        case kRadio2:
        case kRadio3:
            // Set before the find list is refilled. The buttons give 0, 1 and 2, matching the 0
            // that OnInitDialog starts with.
            radio_ = id == kRadio1 ? 0 : id == kRadio2 ? 1 : 2;
            FillFindCombo(0);
            return TRUE;
        case kShowLevel:
            // A combo box also reports focus changes and opening or closing its list; only a
            // changed selection may expand the tree.
            if (code == CBN_SELCHANGE) ShowLevel(ComboSelection(kShowLevel));
            return TRUE;
        case kFindKind:
            if (code == CBN_SELCHANGE) OnFindKindChanged(true);
            return TRUE;
        default: return FALSE;
        }
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != static_cast<UINT_PTR>(kTree)) return FALSE;
        const TreeListEvent event = tree_.HandleNotify(header);
        switch (event.kind) {
        case TreeListEvent::Click: ClickItem(event.item, event.column); break;
        case TreeListEvent::DoubleClick: UpdateControls(); break;
        case TreeListEvent::BeginDrag: OnBeginDrag(); break;
        case TreeListEvent::HeaderClick: RefreshBranch(TLI_ROOT); tree_.Refresh(); break;
        // A selection the keys made; a pending move or copy keeps the items it carries.
        case TreeListEvent::SelectionChanged:
            if (dragMode_ == kDragNone) UpdateControls();
            break;
        default: break;
        }
        return TRUE;
    }
    case WM_SETCURSOR:
        // Over the dialog and its tree the drag cursor stays while a move, copy or drag is pending.
        if (dragCursor_ != 0 && (dragMode_ == kDragCopy || dragMode_ == kDragMove || dragMode_ == kDragMouse)) {
            SetCursor(dragCursor_);
            // A dialog procedure hands back the result of WM_SETCURSOR through DWLP_MSGRESULT;
            // returning TRUE alone would let Windows set the cursor again.
            SetWindowLongPtrA(window_, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEMOVE:
        if (capturing_) {
            // The coordinates are signed: under capture a point 5 pixels left of the dialog
            // arrives as 65531, and the cast to short turns it back into -5.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            MapWindowPoints(window_, tree_.Window(), &at, 1);
            tree_.SetDropTarget(tree_.ItemAtPoint(at));
        }
        return FALSE;
    case WM_LBUTTONUP:
        if (capturing_) {
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            MapWindowPoints(window_, tree_.Window(), &at, 1);
            RECT client;
            GetClientRect(tree_.Window(), &client);
            // The right and bottom edges are exclusive: in a tree 300 pixels wide, x = 299 is over
            // it and x = 300 is not. The test needs the point in the tree's own coordinates, hence
            // the mapping above.
            const bool over = at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom;
            EndMouseDrag(over, at, (wParam & MK_SHIFT) != 0);
            return TRUE;
        }
        return FALSE;
    case WM_SIZE:
        layout_.Apply(window_);
        return FALSE;
    case WM_DESTROY:
        // The window can be destroyed in the middle of a drag, so the capture is given up here
        // too.
        if (capturing_) ReleaseCapture();
        capturing_ = false;
        layout_.Clear();
        // tree_ is a member and outlives the window, so it is detached from the control that is
        // about to disappear.
        tree_.Attach(0);
        return FALSE;
    default: return FALSE;
    }
}
