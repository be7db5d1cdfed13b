// The options sheet's page "Rules": which shapes a link may come from or go to, and on which sides
// of the current shape links may end or start.
#include "controls/flowdiagram/options_sheet.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

namespace rp = rules_page;

// Edits the link rules of one shape in the sheet's working template: two kind masks (links in,
// links out) and two sets of side bits. The radio buttons set m_outMask, mask() turns it and the
// sheet's chosen slot into a pointer to the mask being edited, and refresh() rebuilds both lists
// and the side boxes from the definition. The arrow buttons go through moveKinds, which changes
// the mask and then calls refresh; the side boxes write their bit straight into the definition.
constexpr int kInSideBoxes[4] = {rp::kInLeft, rp::kInTop, rp::kInRight, rp::kInBottom};
// In both arrays index i stands for bit 1 << i of inSides or outSides, so left, top, right and
// bottom are 1, 2, 4 and 8. Reordering the entries would change what stored templates mean.
constexpr int kOutSideBoxes[4] = {rp::kOutLeft, rp::kOutTop, rp::kOutRight, rp::kOutBottom};

void registerRulesPage() {
    static bool registered = false;
    // The flag is set from the result of the registration, so a failed attempt is repeated when
    // the next page is constructed.
    if (registered) return;
    // LVS_SHOWSELALWAYS keeps the selected rows visible once the focus moves to an arrow button,
    // which is when moveKinds reads the selection.
    const DWORD report = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    static const DialogItem items[] = {
        {0, "Button", "Active Shapes", BS_GROUPBOX, 7, 7, 266, 30},
        {options_sheet::kShapeList, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 14, 18, 252, 120},
        {0, "Button", "In && Out Shapes", BS_GROUPBOX, 7, 40, 266, 22},
        {rp::kInShapes, "Button", "InShapes", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 50, 60, 10},
        {rp::kOutShapes, "Button", "OutShapes", BS_AUTORADIOBUTTON, 90, 50, 60, 10},
        {options_sheet::kInactive, "SysListView32", "", report, 7, 66, 100, 80},
        {options_sheet::kMoveIn, "Button", "->", BS_PUSHBUTTON | WS_TABSTOP, 113, 70, 54, 14},
        {options_sheet::kMoveAllIn, "Button", "->>", BS_PUSHBUTTON | WS_TABSTOP, 113, 88, 54, 14},
        {options_sheet::kMoveOut, "Button", "<-", BS_PUSHBUTTON | WS_TABSTOP, 113, 106, 54, 14},
        {options_sheet::kMoveAllOut, "Button", "<<-", BS_PUSHBUTTON | WS_TABSTOP, 113, 124, 54, 14},
        {options_sheet::kActive, "SysListView32", "", report, 173, 66, 100, 80},
        {0, "Button", "InSides", BS_GROUPBOX, 7, 150, 90, 56},
        {rp::kInLeft, "Button", "Left", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 160, 40, 10},
        {rp::kInTop, "Button", "Top", BS_AUTOCHECKBOX | WS_TABSTOP, 52, 160, 40, 10},
        {rp::kInRight, "Button", "Right", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 174, 40, 10},
        {rp::kInBottom, "Button", "Bottom", BS_AUTOCHECKBOX | WS_TABSTOP, 52, 174, 40, 10},
        {0, "Button", "OutSides", BS_GROUPBOX, 100, 150, 90, 56},
        {rp::kOutLeft, "Button", "Left", BS_AUTOCHECKBOX | WS_TABSTOP, 105, 160, 40, 10},
        {rp::kOutTop, "Button", "Top", BS_AUTOCHECKBOX | WS_TABSTOP, 145, 160, 40, 10},
        {rp::kOutRight, "Button", "Right", BS_AUTOCHECKBOX | WS_TABSTOP, 105, 174, 40, 10},
        {rp::kOutBottom, "Button", "Bottom", BS_AUTOCHECKBOX | WS_TABSTOP, 145, 174, 40, 10},
        {0, "Button", "Preview", BS_GROUPBOX, 193, 150, 80, 56},
        {options_sheet::kPreview, kShapePreviewClass, "", 0, 198, 160, 70, 42},
    };
    DialogTemplate page;
    page.style = WS_CHILD | WS_CAPTION;
    page.cx = 280;
    page.cy = 210;
    page.caption = "Rules";
    page.items = items;
    page.count = std::size(items);
    registered = RegisterDialogTemplate(0, MAKEINTRESOURCE(kRulesPage), page) != FALSE;
}

// A report list shows its rows only under a column, so each list needs this once before it is
// filled. The column takes the full client width.
void insertColumn(HWND list, const char* title) {
    RECT client{};
    ::GetClientRect(list, &client);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(title);
    column.cx = client.right - client.left;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
}

}  // namespace

// One shared bit is enough: kind 0x10 is in mask 0x14, and a kind of 0 is in no mask.
bool KindInMask(uint64_t kind, uint64_t mask) { return (kind & mask) != 0; }

// The comma expression registers the dialog template before the base class receives its id.
CRulesPage::CRulesPage() : COptionsPage((registerRulesPage(), static_cast<UINT>(kRulesPage))) {}

BOOL CRulesPage::OnInitDialog() {
    COptionsPage::OnInitDialog();
    insertColumn(::GetDlgItem(GetSafeHwnd(), options_sheet::kInactive), "Active Shapes");
    insertColumn(::GetDlgItem(GetSafeHwnd(), options_sheet::kActive), "InShapes");
    ::CheckDlgButton(GetSafeHwnd(), rp::kInShapes, BST_CHECKED);
    // Has to agree with the radio button checked just above, since refresh takes the mask and the
    // column title from this flag alone.
    m_outMask = false;
    return TRUE;
}

// Refills on every activation, so changes made to the template or the chosen shape on another page
// show up here.
BOOL CRulesPage::OnSetActive() {
    FillShapeList();
    refresh();
    return CPropertyPage::OnSetActive();
}

// The pointer leads into the working template, so writing through it edits the shape. It is null
// while no valid slot is chosen, and callers must test for that.
uint64_t* CRulesPage::mask() const {
    const int slot = Sheet()->m_shape;
    if (slot < 0 || slot >= kShapeSlotCount) return nullptr;
    ShapeDefinition& shape = Work().shapes[slot];
    return m_outMask ? &shape.outShapesMask : &shape.inShapesMask;
}

void CRulesPage::refresh() {
    HWND page = GetSafeHwnd();
    HWND outside = ::GetDlgItem(page, options_sheet::kInactive);
    HWND inside = ::GetDlgItem(page, options_sheet::kActive);
    ::SendMessageA(outside, LVM_DELETEALLITEMS, 0, 0);
    ::SendMessageA(inside, LVM_DELETEALLITEMS, 0, 0);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<char*>(m_outMask ? "OutShapes" : "InShapes");
    ::SendMessageA(inside, LVM_SETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    const uint64_t* chosen = mask();
    const int slot = Sheet()->m_shape;
    // Greyed before the early return, so that the boxes stay disabled when no shape is chosen; the
    // last loop enables them again for a shape that is not a link.
    for (int id : kInSideBoxes) ::EnableWindow(::GetDlgItem(page, id), FALSE);
    for (int id : kOutSideBoxes) ::EnableWindow(::GetDlgItem(page, id), FALSE);
    if (!chosen) return;
    for (const ShapeDefinition& shape : Work().shapes) {
        if (!ListedOnPages(shape)) continue;
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        HWND list = KindInMask(shape.kindFlags, *chosen) ? inside : outside;
        // Inserting at the current count appends, which keeps the rows of each list in slot order.
        item.iItem = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<char*>(static_cast<const char*>(shape.name));
        // Row numbers differ from slots once the shapes are split over two lists, so each row
        // carries its slot for moveKinds.
        item.lParam = shape.slot;
        ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    // A non-null mask has already proved that the slot is in range.
    const ShapeDefinition& current = Work().shapes[slot];
    const bool link = IsLinkKind(current.kindFlags);
    for (int i = 0; i < 4; ++i) {
        ::EnableWindow(::GetDlgItem(page, kInSideBoxes[i]), !link);
        ::EnableWindow(::GetDlgItem(page, kOutSideBoxes[i]), !link);
        ::CheckDlgButton(page, kInSideBoxes[i], !link && (current.inSides & (1 << i)) ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(page, kOutSideBoxes[i], !link && (current.outSides & (1 << i)) ? BST_CHECKED : BST_UNCHECKED);
    }
    ::InvalidateRect(::GetDlgItem(page, options_sheet::kPreview), nullptr, TRUE);
}

// Works on kinds, not on slots: shapes that share a kind bit change lists together, even if only
// one of them was selected.
void CRulesPage::moveKinds(int fromList, bool all, bool add) {
    uint64_t* chosen = mask();
    if (!chosen) return;
    HWND list = ::GetDlgItem(GetSafeHwnd(), fromList);
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        if (!all && ::SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) == 0) continue;
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        const int slot = static_cast<int>(item.lParam);
        if (slot < 0 || slot >= kShapeSlotCount) continue;
        const uint64_t kind = Work().shapes[slot].kindFlags;
        // With mask 0x04, adding kind 0x10 gives 0x14; removing it again gives 0x04.
        if (add) *chosen |= kind;
        else *chosen &= ~kind;
    }
    // Only after the loop, because refresh empties the list whose rows are being read.
    refresh();
}

BOOL CRulesPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int slot = Sheet()->m_shape;
    for (int i = 0; i < 4; ++i)
        if (id == kInSideBoxes[i] || id == kOutSideBoxes[i]) {
            if (slot < 0 || slot >= kShapeSlotCount) return TRUE;
            ShapeDefinition& shape = Work().shapes[slot];
            uint16_t& sides = id == kInSideBoxes[i] ? shape.inSides : shape.outSides;
            // An auto check box has already toggled when its click arrives, so this reads the new
            // state. Checking Right (i = 2) turns sides 1 into 5; clearing it gives 1 again.
            if (::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED) sides |= static_cast<uint16_t>(1 << i);
            else sides &= static_cast<uint16_t>(~(1 << i));
            ::InvalidateRect(::GetDlgItem(GetSafeHwnd(), options_sheet::kPreview), nullptr, TRUE);
            return TRUE;
        }
    switch (id) {
    case rp::kInShapes: m_outMask = false; refresh(); return TRUE;
    case rp::kOutShapes: m_outMask = true; refresh(); return TRUE;
    case options_sheet::kMoveIn: moveKinds(options_sheet::kInactive, false, true); return TRUE;
    case options_sheet::kMoveAllIn: moveKinds(options_sheet::kInactive, true, true); return TRUE;
    case options_sheet::kMoveOut: moveKinds(options_sheet::kActive, false, false); return TRUE;
    case options_sheet::kMoveAllOut: moveKinds(options_sheet::kActive, true, false); return TRUE;
    case options_sheet::kShapeList:
        // A combo box sends other notifications too, such as opening its list; those are consumed
        // without a refresh.
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            ShapeChosen();
            refresh();
        }
        return TRUE;
    default: return COptionsPage::OnCommand(wParam, lParam);
    }
}
