// The text templates editor. A template keeps every field the dialog does not set, so a new one
// starts from what its slot held.
#include "controls/flowdiagram/text_templates.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <iterator>

namespace {

namespace tp = text_page;

constexpr const char* kTextWarning = "Warning";

// Indexed by placement code, so the order is fixed: the codes are what templates store. The nulls
// at 0 and 12 mark codes without a name, which the lists leave out.
const char* const kPlacementNames[14] = {nullptr,         "Left",         "Top",          "Right",        "Bottom",
                                         "Inside",        "Top-Left",     "Top-Right",    "Bottom-Left",  "Bottom-Right",
                                         "Inside-Left",   "Inside-Right", nullptr,        "Inside-Top-Left"};

// Registers both dialogs on the first call. The constructors call it inside the argument to their
// base class, so the templates exist before the base gets the id. The item arrays are static
// because the templates hold only pointers to them.
void registerTextTemplates() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem page[] = {
        {0, "Button", "Active Shapes", BS_GROUPBOX, 7, 7, 266, 30},
        {options_sheet::kShapeList, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 14, 18, 252, 120},
        {0, "Button", "Positions ", BS_GROUPBOX, 7, 42, 150, 120},
        {tp::kPositions, "SysListView32", "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
         14, 54, 136, 100},
        {tp::kAdd, "Button", "Add", BS_PUSHBUTTON | WS_TABSTOP, 163, 48, 50, 14},
        {tp::kEdit, "Button", "Edit", BS_PUSHBUTTON | WS_TABSTOP, 163, 66, 50, 14},
        {tp::kDelete, "Button", "Delete", BS_PUSHBUTTON | WS_TABSTOP, 163, 84, 50, 14},
        {0, "Button", "Preview", BS_GROUPBOX, 7, 166, 266, 40},
        {options_sheet::kPreview, kShapePreviewClass, "", 0, 12, 176, 256, 26},
    };
    // Control ids need to be unique only within one dialog: kFontButton here has the same number
    // as kAdd on the page.
    static const DialogItem edit[] = {
        {0, "Button", "Position :", BS_GROUPBOX, 7, 7, 150, 30},
        {tp::kPosition, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 14, 18, 136, 120},
        {0, "Button", "Align", BS_GROUPBOX, 7, 42, 150, 30},
        {tp::kLeft, "Button", "Left", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 55, 40, 10},
        {tp::kCentre, "Button", "Center ", BS_AUTORADIOBUTTON, 58, 55, 44, 10},
        {tp::kRight, "Button", "Right", BS_AUTORADIOBUTTON, 106, 55, 40, 10},
        {0, "Button", "Font", BS_GROUPBOX, 7, 76, 150, 30},
        {tp::kFontName, "Edit", "", ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, 14, 87, 84, 14},
        {tp::kFontButton, "Button", "&Setting...", BS_PUSHBUTTON | WS_TABSTOP, 102, 87, 48, 14},
        {tp::kEditable, "Button", "Enable Editting", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 112, 100, 10},
        {0, "Button", "Preview", BS_GROUPBOX, 163, 7, 100, 100},
        {options_sheet::kPreview, kShapePreviewClass, "", 0, 168, 18, 90, 84},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 160, 128, 50, 14},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 213, 128, 50, 14},
    };
    DialogTemplate t;
    t.style = WS_CHILD | WS_CAPTION;
    t.cx = 280;
    t.cy = 210;
    t.caption = "Text";
    t.items = page;
    t.count = std::size(page);
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kTextPage), t);
    DialogTemplate d;
    d.caption = "Text Edit";
    d.cx = 270;
    d.cy = 148;
    d.items = edit;
    d.count = std::size(edit);
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kTextEditDialog), d);
    registered = true;
}

// Whether a template other than `except` uses the placement; pass -1 to leave none out. Only the
// slots within textCount are looked at, so leftovers behind them don't count.
bool heldBy(const ShapeDefinition& shape, int code, int except) {
    for (int i = 0; i < shape.textCount && i < kShapeTextCount; ++i)
        if (i != except && shape.texts[i].placement == code) return true;
    return false;
}

}  // namespace

// The range test comes before the lookup, so any number may be passed; callers must be ready for
// null.
const char* PlacementName(int code) { return code >= 1 && code <= 13 ? kPlacementNames[code] : nullptr; }

// The position box is filled in this order. Code 12 is missing because it has no name to show.
std::vector<int> AllowedPlacements(const ShapeDefinition& shape) {
    if (IsLinkKind(shape.kindFlags)) return {1, 3, 5};
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};
}

// An index outside the templates in use changes nothing. The last slot isn't cleared: removing 1
// from three templates leaves the former third in slots 1 and 2 with a count of 2, and the next
// template added starts from that leftover.
void RemoveTextTemplate(ShapeDefinition& shape, int index) {
    if (index < 0 || index >= shape.textCount || index >= kShapeTextCount) return;
    for (int i = index; i + 1 < shape.textCount && i + 1 < kShapeTextCount; ++i) shape.texts[i] = shape.texts[i + 1];
    --shape.textCount;
}

// Only links and class boxes have this lower limit. The general one, kShapeTextCount, is checked
// in OnAdd, where the user gets a message instead of a disabled button.
bool CanAddTextTemplate(const ShapeDefinition& shape) {
    const bool limited = IsLinkKind(shape.kindFlags) || shape.kindFlags == shape_kind::kClass;
    return !(limited && shape.textCount >= 3);
}

bool CanDeleteTextTemplate(const ShapeDefinition& shape) { return shape.kindFlags != shape_kind::kClass; }

// ---- Page "Text" ------------------------------------------------------------------------------------

CTextPage::CTextPage() : COptionsPage((registerTextTemplates(), static_cast<UINT>(kTextPage))) {}

// A list in report view shows no rows without a column, so the one column is made here, once, as
// wide as the list. The rows come later from refresh.
BOOL CTextPage::OnInitDialog() {
    COptionsPage::OnInitDialog();
    HWND list = ::GetDlgItem(GetSafeHwnd(), tp::kPositions);
    RECT client{};
    ::GetClientRect(list, &client);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>("Current Positions ");
    column.cx = client.right - client.left;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    return TRUE;
}

// Runs each time the page comes to the front. The shape is the sheet's, not the page's, so the
// list is built again from what the sheet holds now.
BOOL CTextPage::OnSetActive() {
    FillShapeList();
    refresh();
    return CPropertyPage::OnSetActive();
}

// Rebuilds the list from the working copy, which also drops the selection. With no valid shape
// chosen the list stays empty and the buttons keep their state.
void CTextPage::refresh() {
    HWND page = GetSafeHwnd();
    HWND list = ::GetDlgItem(page, tp::kPositions);
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    const int slot = Sheet()->m_shape;
    if (slot < 0 || slot >= kShapeSlotCount) return;
    const ShapeDefinition& shape = Work().shapes[slot];
    for (int i = 0; i < shape.textCount && i < kShapeTextCount; ++i) {
        const char* name = PlacementName(shape.texts[i].placement);
        if (!name) continue;
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        // The current row count is the next free row, so rows follow the templates' order even
        // when one was skipped for having no name.
        item.iItem = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<char*>(name);
        // A skipped template makes row numbers differ from template indexes, so each row carries
        // its index along.
        item.lParam = i;
        ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    ::EnableWindow(::GetDlgItem(page, tp::kAdd), CanAddTextTemplate(shape));
    ::EnableWindow(::GetDlgItem(page, tp::kDelete), CanDeleteTextTemplate(shape));
    ::InvalidateRect(::GetDlgItem(page, options_sheet::kPreview), nullptr, TRUE);
}

// Gives the template's index, not the row's number, or -1 with nothing selected. The search from
// -1 begins at the first row.
int CTextPage::selected() const {
    HWND list = ::GetDlgItem(GetSafeHwnd(), tp::kPositions);
    const int row = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row < 0) return -1;
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return static_cast<int>(item.lParam);
}

void CTextPage::OnAdd() {
    const int slot = Sheet()->m_shape;
    if (slot < 0 || slot >= kShapeSlotCount) return;
    ShapeDefinition& shape = Work().shapes[slot];
    if (shape.textCount >= kShapeTextCount) {
        MessageBoxA(GetSafeHwnd(), "You are allowed to add only 8 positions", kTextWarning, MB_OK);
        return;
    }
    // The count goes up before the dialog opens, so the new slot belongs to the shape while it is
    // edited and previewed. Cancel takes the count back; what the dialog wrote stays in the slot,
    // beyond the count.
    ++shape.textCount;
    const int index = shape.textCount - 1;
    CEditTextDlg dialog(Sheet(), slot, index, true, this);
    if (dialog.DoModal() == IDOK) shape.texts[index].text = "  ";
    else --shape.textCount;
    refresh();
}

void CTextPage::OnEdit(bool fromDoubleClick) {
    const int slot = Sheet()->m_shape;
    if (slot < 0 || slot >= kShapeSlotCount) return;
    ShapeDefinition& shape = Work().shapes[slot];
    int index = selected();
    // The button may be used without a selection when there is just one template, as no doubt is
    // possible then. A double click has to hit a row.
    if (index < 0 && !fromDoubleClick && shape.textCount == 1) index = 0;
    if (index < 0) {
        MessageBoxA(GetSafeHwnd(), "Select a position to be edited", kTextWarning, MB_OK);
        return;
    }
    // The dialog writes straight into the working copy, so Cancel is undone from this full copy. A
    // reference would change along with the template.
    const NodeText kept = shape.texts[index];
    CEditTextDlg dialog(Sheet(), slot, index, false, this);
    if (dialog.DoModal() != IDOK) shape.texts[index] = kept;
    refresh();
}

void CTextPage::OnDelete() {
    const int slot = Sheet()->m_shape;
    if (slot < 0 || slot >= kShapeSlotCount) return;
    const int index = selected();
    if (index < 0) {
        MessageBoxA(GetSafeHwnd(), "Select one or more positions to be deleted", kTextWarning, MB_OK);
        return;
    }
    // The index has to be read before this: removal moves the later templates down, and refresh
    // then rebuilds the rows with their new indexes.
    RemoveTextTemplate(Work().shapes[slot], index);
    refresh();
}

// The buttons act on any notification, while the shape list reacts only to a changed selection and
// swallows its other messages.
BOOL CTextPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case tp::kAdd: OnAdd(); return TRUE;
    case tp::kEdit: OnEdit(); return TRUE;
    case tp::kDelete: OnDelete(); return TRUE;
    case options_sheet::kShapeList:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            ShapeChosen();
            refresh();
        }
        return TRUE;
    default: return COptionsPage::OnCommand(wParam, lParam);
    }
}

// A double click on a row does the same as "Edit". The flag tells OnEdit not to fall back on a
// lone template when the click missed the rows.
BOOL CTextPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == tp::kPositions && header->code == NM_DBLCLK) {
        OnEdit(true);
        return TRUE;
    }
    return COptionsPage::OnNotify(wParam, lParam, result);
}

// ---- Dialog "Text Edit" -----------------------------------------------------------------------------

CEditTextDlg::CEditTextDlg(COptionsSheet* sheet, int shape, int index, bool adding, CWnd* parent)
    : CDialog((registerTextTemplates(), static_cast<UINT>(kTextEditDialog)), parent),
      m_shape(shape),
      m_index(index),
      m_adding(adding),
      m_sheet(sheet) {
    // Has to happen before DoModal: the template contains a control of this class, and the dialog
    // can't be created while the class is unknown.
    RegisterShapePreviewClass();
}

// Looked up through the sheet on each call, so every write by the dialog goes into the sheet's
// working copy at once and OK has nothing left to store.
ShapeDefinition& CEditTextDlg::shape() const { return m_sheet->m_work->shapes[m_shape]; }
NodeText& CEditTextDlg::text() const { return shape().texts[m_index]; }

BOOL CEditTextDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    fillPositions(!m_adding);
    refresh();
    return TRUE;
}

// When adding, placements held by other templates are left out and nothing is selected, so the
// user has to choose. When editing, all allowed ones are listed and the template's own is
// selected.
void CEditTextDlg::fillPositions(bool editing) {
    HWND combo = ::GetDlgItem(GetSafeHwnd(), tp::kPosition);
    ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (int code : AllowedPlacements(shape())) {
        if (!editing && heldBy(shape(), code, m_index)) continue;
        const int item = static_cast<int>(::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PlacementName(code))));
        ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), code);
        if (editing && code == text().placement) ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    }
}

void CEditTextDlg::positionChosen() {
    HWND combo = ::GetDlgItem(GetSafeHwnd(), tp::kPosition);
    const int item = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
    if (item < 0) return;
    m_adding = true;
    const int code = static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
    if (heldBy(shape(), code, -1)) {
        MessageBoxA(GetSafeHwnd(), "This Position Already Exists, Select another one .", nullptr, MB_OK);
        // The refused choice is still showing in the box. Filling it again in editing mode selects
        // the placement the template really has.
        fillPositions(true);
    } else {
        text().placement = static_cast<uint16_t>(code);
    }
    // From here on the template counts as begun: refresh shows its alignment and the "editable"
    // box is heeded.
    m_adding = false;
    refresh();
}

// Brings the controls in line with the template. While adding, no alignment is marked, since the
// one in the slot may be a leftover and not a choice. The test relies on the ids of Left, Centre
// and Right being consecutive, giving 0, 1 and 2.
void CEditTextDlg::refresh() {
    HWND self = GetSafeHwnd();
    const NodeText& t = text();
    for (int id : {tp::kLeft, tp::kCentre, tp::kRight})
        ::CheckDlgButton(self, id, !m_adding && id - tp::kLeft == t.align ? BST_CHECKED : BST_UNCHECKED);
    ::SetDlgItemTextA(self, tp::kFontName, t.font.lfFaceName);
    ::CheckDlgButton(self, tp::kEditable, t.editable ? BST_CHECKED : BST_UNCHECKED);
    ::InvalidateRect(::GetDlgItem(self, options_sheet::kPreview), nullptr, TRUE);
}

BOOL CEditTextDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    switch (id) {
    case tp::kPosition:
        if (HIWORD(wParam) == CBN_SELCHANGE) positionChosen();
        return TRUE;
    case tp::kLeft:
    case tp::kCentre:
    case tp::kRight:
        // Stores the distance from kLeft, so Centre (1034) becomes 1. Renumbering these ids would
        // change the stored values.
        text().align = static_cast<uint16_t>(id - tp::kLeft);
        m_adding = false;
        refresh();
        return TRUE;
    case tp::kEditable:
        // Ignored until a position or an alignment has been chosen.
        if (!m_adding) text().editable = ::IsDlgButtonChecked(GetSafeHwnd(), tp::kEditable) == BST_CHECKED;
        return TRUE;
    case tp::kFontButton: {
        // The font dialog works on a copy, and font and colour are taken over only when it is
        // confirmed.
        LOGFONTA font = text().font;
        CHOOSEFONTA choose;
        choose.hwndOwner = GetSafeHwnd();
        choose.lpLogFont = &font;
        choose.Flags = CF_TTONLY | CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
        choose.rgbColors = text().color;
        if (ChooseFontA(&choose)) {
            text().font = font;
            text().color = choose.rgbColors;
        }
        refresh();
        return TRUE;
    }
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

// The preview control leaves its painting to the dialog through WM_DRAWITEM, with the control's id
// in wParam. Until a position is chosen, shape -1 is passed. Passing m_index limits the preview to
// this template, where the page asks for all texts.
BOOL CEditTextDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM && wParam == static_cast<WPARAM>(options_sheet::kPreview) && lParam) {
        // The shape with this template as "Text", once a position is chosen.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const bool chosen = ::SendMessageA(::GetDlgItem(GetSafeHwnd(), tp::kPosition), CB_GETCURSEL, 0, 0) >= 0;
        DrawShapePreview(item->hDC, item->rcItem, *m_sheet->m_work, chosen ? m_shape : -1, m_sheet->m_view,
                         ShapePreview{50, false, m_index});
        if (result) *result = TRUE;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// The box shows no text while nothing is selected, so an empty string means that no position was
// chosen and the dialog stays open.
void CEditTextDlg::OnOK() {
    char chosen[64] = {};
    ::GetDlgItemTextA(GetSafeHwnd(), tp::kPosition, chosen, sizeof chosen);
    if (!chosen[0]) {
        MessageBoxA(GetSafeHwnd(), "Select a Position.", kTextWarning, MB_OK);
        return;
    }
    EndDialog(IDOK);
}
