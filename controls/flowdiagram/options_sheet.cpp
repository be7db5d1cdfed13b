// The options sheet and its pages "Activate Shapes" and "Shape default". The current shape is the
// sheet's, so each page opens on the shape last chosen on another; each page refills its controls
// whenever it becomes active.
#include "controls/flowdiagram/options_sheet.h"

#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/main_view.h"
#include "controls/flowdiagram/template_dialog.h"
#include "controls/flowdiagram/text_templates.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/prsht.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

namespace os = options_sheet;

// Kinds whose size the sliders may not change. Link kinds are not in the table, since
// SizeSlidersEnabled rejects them first.
constexpr ShapeKindFlags kSizeFixedKinds[] = {shape_kind::kNote, shape_kind::kClass, shape_kind::kSwimlane,
                                              shape_kind::kSequenceObject, 0x100000000ull, 0x200000000ull};

// Cuts toward zero, so a scaled coordinate of 22.5 becomes 22.
int truncated(double v) { return static_cast<int>(v); }

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

// The activity shape's ends stay half circles: the arcs stand at the strokes' ends and the shape is
// the strokes' length plus its height wide, its left edge at 0.
void settleActivity(ShapeDefinition& s, bool afterWidth) {
    // Primitives 0 and 1 are the upper and lower strokes, 2 is the right arc and 3 the left one.
    // The four fixed indices are why IsActivityShape insists on exactly four primitives.
    ShapePrimitive* p = s.primitives;
    p[3].x1 = p[3].x2 = p[0].x1;
    p[2].x1 = p[2].x2 = p[0].x2;
    RECT& r = s.defaultRect;
    // After a width change the strokes' new x values lead. Take strokes from 20 to 60 and height
    // 40, so width 80. A request for 120 scales the strokes to 30 to 90; half the height on each
    // side gives 10 to 110, and the shift makes it 0 to 100. The result is 100 wide, not 120,
    // because the round ends do not stretch.
    if (afterWidth) {
        r = RECT{p[0].x1, p[0].y1, p[0].x2, p[0].y2};
        for (int i = 0; i < 4; ++i) {
            r.left = std::min({r.left, p[i].x1, p[i].x2});
            r.right = std::max({r.right, p[i].x1, p[i].x2});
            r.top = std::min({r.top, p[i].y1, p[i].y2});
            r.bottom = std::max({r.bottom, p[i].y1, p[i].y2});
        }
        const int h = height(r);
        r.left -= h / 2;
        r.right += h / 2;
    } else {
        // After a height change the left arc leads: its y2 is the top and its y1 the bottom.
        // Strokes from 20 to 60 with a new height of 60 give -10 to 90, then 0 to 100 after the
        // shift, so changing the height changes the width too.
        p[1].x1 = p[0].x1;
        p[1].x2 = p[0].x2;
        p[0].y1 = p[0].y2 = p[3].y2;
        p[1].y1 = p[1].y2 = p[3].y1;
        // The right arc takes the left arc's ends swapped, so the two run in opposite directions.
        p[2].y1 = p[3].y2;
        p[2].y2 = p[3].y1;
        r = RECT{p[0].x1, p[0].y1, p[1].x2, p[1].y2};
        const int d = (p[3].y1 - p[3].y2) / 2;
        r.left -= d;
        r.right += d;
    }
    // Rectangle and primitives move by the same amount; moving one alone would detach the outline
    // from its frame.
    const int shift = -r.left;
    r.left += shift;
    r.right += shift;
    for (int i = 0; i < s.primitiveCount; ++i) {
        p[i].x1 += shift;
        p[i].x2 += shift;
    }
}

// Registers the templates of both pages once per process; later sheets find them in place. The
// item arrays are static, so the pointers stored in the template stay valid after the return.
void registerPages() {
    static bool registered = false;
    if (registered) return;
    // Owner-drawn lists without CBS_HASSTRINGS hold values instead of text, which is how
    // selectedValue can read a colour or pattern back from the item data.
    const DWORD drawnList = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
    // LVS_SHOWSELALWAYS keeps the selected rows visible while the focus is on a move button.
    // Without LVS_SINGLESEL several rows can be selected and moved together.
    const DWORD report = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    static const DialogItem activate[] = {
        {0, "Button", "Template", BS_GROUPBOX, 7, 7, 266, 30},
        {0, "Static", "Name :", SS_LEFT, 14, 20, 30, 10},
        {os::kName, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 48, 18, 218, 14},
        {os::kActive, "SysListView32", "", report, 7, 44, 100, 110},
        {os::kMoveIn, "Button", "->", BS_PUSHBUTTON | WS_TABSTOP, 113, 60, 54, 14},
        {os::kMoveAllIn, "Button", "->>", BS_PUSHBUTTON | WS_TABSTOP, 113, 78, 54, 14},
        {os::kMoveOut, "Button", "<-", BS_PUSHBUTTON | WS_TABSTOP, 113, 96, 54, 14},
        {os::kMoveAllOut, "Button", "<<-", BS_PUSHBUTTON | WS_TABSTOP, 113, 114, 54, 14},
        {os::kInactive, "SysListView32", "", report, 173, 44, 100, 110},
        {0, "Button", "BackGround Color ", BS_GROUPBOX, 7, 160, 170, 44},
        {os::kWindowsBackground, "Button", "Use Windows Default Background Color.", BS_AUTOCHECKBOX | WS_TABSTOP, 14, 172, 160, 10},
        {0, "Static", "Other :", SS_LEFT, 14, 188, 30, 10},
        {os::kBackColour, "ComboBox", "", drawnList, 48, 186, 120, 120},
        {0, "Button", "Preview", BS_GROUPBOX, 183, 160, 90, 44},
        {os::kPreview, kShapePreviewClass, "", 0, 188, 170, 80, 30},
    };
    // The control ids here must match the ones COptionPage subclasses and handles. A doubled
    // ampersand in a caption shows as a single one.
    static const DialogItem option[] = {
        {0, "Button", "Active Shapes", BS_GROUPBOX, 7, 7, 266, 30},
        {os::kShapeList, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 14, 18, 252, 120},
        {0, "Button", "Shape Line Style  && color", BS_GROUPBOX, 7, 42, 130, 48},
        {0, "Static", "Style", SS_LEFT, 14, 55, 30, 10},
        {os::kLineStyle, "ComboBox", "", drawnList, 46, 53, 84, 120},
        {0, "Static", "Color", SS_LEFT, 14, 72, 30, 10},
        {os::kLineColour, "ComboBox", "", drawnList, 46, 70, 84, 120},
        {0, "Button", "Shape Color", BS_GROUPBOX, 143, 42, 130, 30},
        {os::kShapeColour, "ComboBox", "", drawnList, 150, 53, 116, 120},
        {0, "Button", "Pattern", BS_GROUPBOX, 143, 74, 130, 48},
        {os::kPattern, "ComboBox", "", drawnList, 150, 85, 116, 120},
        {0, "Static", "Color", SS_LEFT, 150, 104, 30, 10},
        {os::kPatternColour, "ComboBox", "", drawnList, 182, 102, 84, 120},
        {os::kWidthSlider, TRACKBAR_CLASSA, "", TBS_AUTOTICKS | TBS_HORZ | WS_TABSTOP, 7, 96, 130, 20},
        {0, "Static", "Width : ", SS_LEFT, 7, 120, 30, 10},
        {os::kWidthText, "Edit", "", ES_READONLY | WS_BORDER, 40, 118, 30, 14},
        {os::kHeightSlider, TRACKBAR_CLASSA, "", TBS_AUTOTICKS | TBS_VERT | WS_TABSTOP, 7, 136, 20, 70},
        {0, "Static", "Height :", SS_LEFT, 30, 170, 30, 10},
        {os::kHeightText, "Edit", "", ES_READONLY | WS_BORDER, 62, 168, 30, 14},
        {0, "Button", "Preview", BS_GROUPBOX, 143, 128, 130, 78},
        {os::kPreview, kShapePreviewClass, "", 0, 148, 138, 120, 64},
    };
    DialogTemplate page;
    page.style = WS_CHILD | WS_CAPTION;
    page.cx = 280;
    page.cy = 210;
    page.caption = "Activate Shapes";
    page.items = activate;
    page.count = std::size(activate);
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kActivateShapesPage), page);
    // Style and size carry over from the first page; caption, items and count are replaced.
    page.caption = "Shape default";
    page.items = option;
    page.count = std::size(option);
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kShapeDefaultPage), page);
    registered = true;
}

void addColumn(HWND list, const char* title) {
    RECT client{};
    ::GetClientRect(list, &client);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(title);
    // The single column fills the list's client width as it is at this moment.
    column.cx = client.right - client.left;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
}

// Appends a row and stores the shape's slot in lParam. Rows and slots do not correspond, so
// slotOfRow must be used to get back to the shape.
void addRow(HWND list, const CString& text, int slot) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<char*>(static_cast<const char*>(text));
    item.lParam = slot;
    ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// The row must exist: the item is zeroed first, so a failed query would read as slot 0.
int slotOfRow(HWND list, int row) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return static_cast<int>(item.lParam);
}

void fillColours(CColorCombo& combo) {
    combo.ResetContent();
    for (COLORREF colour : FlowModule().ColourTable()) combo.AddItem(colour);
}

// The range is set before the position because a trackbar clamps the position to its current
// range. The redraw is left to the position message. Setting the position this way sends no scroll
// message, so refresh does not lead back into sliderMoved.
void setSlider(HWND page, int id, const SizeRange& range, int position, bool enabled) {
    HWND slider = ::GetDlgItem(page, id);
    ::SendMessageA(slider, TBM_SETRANGE, FALSE, MAKELONG(range.minimum, range.maximum));
    ::SendMessageA(slider, TBM_SETTICFREQ, static_cast<WPARAM>(range.tick), 0);
    ::SendMessageA(slider, TBM_SETPOS, TRUE, position);
    ::EnableWindow(slider, enabled);
}

void setNumber(HWND page, int id, int value) {
    // Sixteen characters hold the longest int, sign and terminator included.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    ::SetDlgItemTextA(page, id, text);
}

// Returns the given fallback when nothing is selected, so callers can pass the current value and
// leave it unchanged.
DWORD selectedValue(CComboBox& combo, DWORD none) {
    const int index = combo.GetCurSel();
    return index < 0 ? none : static_cast<DWORD>(combo.GetItemData(index));
}

}  // namespace

// ---- Rules ------------------------------------------------------------------------------------------

bool ListedOnPages(const ShapeDefinition& shape) {
    // Groups, text fields and links to self never appear as choices, even when their active flag
    // is set.
    return shape.active && shape.kindFlags != shape_kind::kGroup && shape.kindFlags != shape_kind::kTextField &&
           shape.kindFlags != shape_kind::kToSelf;
}

bool IsActivityShape(const ShapeDefinition& shape) { return shape.kindFlags == 2 && shape.primitiveCount == 4; }

// Gives minimum, maximum and tick spacing for the slider.
SizeRange WidthRange(const ShapeDefinition& shape) {
    return IsActivityShape(shape) ? SizeRange{20, 120, 5} : SizeRange{20, 150, 10};
}

SizeRange HeightRange(const ShapeDefinition& shape) {
    return IsActivityShape(shape) ? SizeRange{15, 80, 5} : SizeRange{20, 150, 10};
}

// A link takes its extent from its route points, so a default rectangle has nothing to resize
// there.
bool SizeSlidersEnabled(const ShapeDefinition& shape) {
    if (IsLinkKind(shape.kindFlags)) return false;
    return std::find(std::begin(kSizeFixedKinds), std::end(kSizeFixedKinds), shape.kindFlags) == std::end(kSizeFixedKinds);
}

// Translates a row of the line style list. Rows 0 to 3 are styles 0 to 3 at width 1, and rows 4 to
// 6 are style 0 at widths 2 to 4. For a row outside 0 to 6, such as -1 for no selection, both
// outputs keep their values.
void LineEntryStyle(int entry, uint16_t* style, uint16_t* width) {
    static const uint16_t styles[7] = {0, 1, 2, 3, 0, 0, 0};
    static const uint16_t widths[7] = {1, 1, 1, 1, 2, 3, 4};
    if (entry < 0 || entry > 6) return;
    *style = styles[entry];
    *width = widths[entry];
}

// Inverse of LineEntryStyle: style 0 with width 3 gives row 5, which translates back to the same
// pair. Styles 1 to 3 ignore the width, and a pair without a row gives -1, which clears the
// selection.
int LineEntryOfStyle(uint16_t style, uint16_t width) {
    if (style >= 1 && style <= 3) return style;
    if (style == 0 && width >= 1 && width <= 4) return width == 1 ? 0 : width + 2;
    return -1;
}

// Scales the reference's coordinates, not the shape's current ones, so dragging the slider back
// and forth does not pile up rounding losses. With a reference width of 60 and a new width of 90,
// an x of 15 becomes 22. The y values are not touched.
void ResizeShapeWidth(ShapeDefinition& shape, const ShapeDefinition& reference, int newWidth) {
    const int base = width(reference.defaultRect);
    // Avoids a division by zero; the shape stays as it is.
    if (base == 0) return;
    const double f = static_cast<double>(newWidth) / base;
    for (int i = 0; i < shape.primitiveCount && i < kShapePrimitiveCount; ++i) {
        shape.primitives[i].x1 = truncated(reference.primitives[i].x1 * f);
        shape.primitives[i].x2 = truncated(reference.primitives[i].x2 * f);
    }
    // The activity shape derives its rectangle from its strokes and arcs, so scaling the rectangle
    // as well would contradict them.
    if (IsActivityShape(shape)) return settleActivity(shape, true);
    shape.defaultRect.left = truncated(reference.defaultRect.left * f);
    shape.defaultRect.right = truncated(reference.defaultRect.right * f);
}

// Vertical counterpart of ResizeShapeWidth. The x values stay the shape's current ones, so an
// earlier width change is kept, except that an activity shape is widened or narrowed with its
// ends.
void ResizeShapeHeight(ShapeDefinition& shape, const ShapeDefinition& reference, int newHeight) {
    const int base = height(reference.defaultRect);
    if (base == 0) return;
    const double g = static_cast<double>(newHeight) / base;
    for (int i = 0; i < shape.primitiveCount && i < kShapePrimitiveCount; ++i) {
        shape.primitives[i].y1 = truncated(reference.primitives[i].y1 * g);
        shape.primitives[i].y2 = truncated(reference.primitives[i].y2 * g);
    }
    if (IsActivityShape(shape)) return settleActivity(shape, false);
    shape.defaultRect.top = truncated(reference.defaultRect.top * g);
    shape.defaultRect.bottom = truncated(reference.defaultRect.bottom * g);
}

// Selects the first entry with this colour. A colour missing from the list clears the selection
// instead of leaving the previous shape's colour showing.
void ShowColourInCombo(CComboBox& combo, COLORREF colour) {
    const int count = combo.GetCount();
    for (int i = 0; i < count; ++i)
        if (static_cast<COLORREF>(combo.GetItemData(i)) == colour) {
            combo.SetCurSel(i);
            return;
        }
    combo.SetCurSel(-1);
}

// ---- Pages ------------------------------------------------------------------------------------------

COptionsSheet* COptionsPage::Sheet() const { return static_cast<COptionsSheet*>(GetSheet()); }
// Edits go to the sheet's working copy; RunOptionsSheet carries them to the caller's template on
// OK.
DiagramTemplate& COptionsPage::Work() const { return *Sheet()->m_work; }
int COptionsPage::PreviewSlot() const { return Sheet()->m_shape; }

void COptionsPage::RepaintPreview() { ::InvalidateRect(::GetDlgItem(GetSafeHwnd(), os::kPreview), nullptr, TRUE); }

BOOL COptionsPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // An owner-drawn control sends WM_DRAWITEM to its parent with its id in wParam. Drawing from
    // the working template makes unsaved edits visible at once.
    if (message == WM_DRAWITEM && wParam == static_cast<WPARAM>(os::kPreview) && lParam) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (COptionsSheet* sheet = Sheet(); sheet && sheet->m_work)
            DrawShapePreview(item->hDC, item->rcItem, *sheet->m_work, PreviewSlot(), sheet->m_view, PreviewStyle());
        if (result) *result = TRUE;
        return TRUE;
    }
    return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

// Refills the list and restores the chosen position. Shapes can be switched on or off on another
// page meanwhile, so the same position may name another slot; that is why m_shape is read anew
// from the item data.
void COptionsPage::FillShapeList() {
    HWND combo = ::GetDlgItem(GetSafeHwnd(), os::kShapeList);
    ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const ShapeDefinition& shape : Work().shapes) {
        if (!ListedOnPages(shape)) continue;
        const int index = static_cast<int>(::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(shape.name))));
        ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), shape.slot);
    }
    COptionsSheet* sheet = Sheet();
    const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    if (sheet->m_comboIndex >= 0 && sheet->m_comboIndex < count) {
        ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(sheet->m_comboIndex), 0);
        sheet->m_shape = static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(sheet->m_comboIndex), 0));
    } else {
        // With no valid position there is no current shape, and the users of m_shape must test for
        // -1.
        sheet->m_shape = -1;
    }
}

// Position and slot are stored together on the sheet so that other pages open on the same shape.
// Without a selection both keep their values.
void COptionsPage::ShapeChosen() {
    HWND combo = ::GetDlgItem(GetSafeHwnd(), os::kShapeList);
    const int index = static_cast<int>(::SendMessageA(combo, CB_GETCURSEL, 0, 0));
    if (index < 0) return;
    Sheet()->m_comboIndex = index;
    Sheet()->m_shape = static_cast<int>(::SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

BOOL CActivateShapePage::OnInitDialog() {
    COptionsPage::OnInitDialog();
    addColumn(::GetDlgItem(GetSafeHwnd(), os::kActive), "Active Shapes");
    addColumn(::GetDlgItem(GetSafeHwnd(), os::kInactive), "InActive Shapes");
    // The combo must be attached to its window before fillColours sends anything to it.
    m_backColour.SubclassDlgItem(os::kBackColour, this);
    fillColours(m_backColour);
    // A diagram kind keeps its own set of shapes: they can be looked at, not switched on or off.
    const bool fixedSet = Sheet()->m_kind > 0;
    // The active list stays enabled, so a click there still changes the preview.
    for (int id : {os::kMoveIn, os::kMoveAllIn, os::kMoveOut, os::kMoveAllOut, os::kInactive})
        ::EnableWindow(::GetDlgItem(GetSafeHwnd(), id), !fixedSet);
    return TRUE;
}

BOOL CActivateShapePage::OnSetActive() {
    ::SetDlgItemTextA(GetSafeHwnd(), os::kName, Work().name);
    fillLists();
    showBackground();
    return CPropertyPage::OnSetActive();
}

// Also called when OK is pressed on this page, so the name reaches the working template without a
// separate step. Names are cut at 255 characters.
BOOL CActivateShapePage::OnKillActive() {
    char name[256] = {};
    ::GetDlgItemTextA(GetSafeHwnd(), os::kName, name, sizeof name);
    Work().name = name;
    return TRUE;
}

// Rebuilds both lists from the working template, so each shape is in exactly one of them.
void CActivateShapePage::fillLists() {
    HWND active = ::GetDlgItem(GetSafeHwnd(), os::kActive);
    HWND inactive = ::GetDlgItem(GetSafeHwnd(), os::kInactive);
    ::SendMessageA(active, LVM_DELETEALLITEMS, 0, 0);
    ::SendMessageA(inactive, LVM_DELETEALLITEMS, 0, 0);
    for (const ShapeDefinition& shape : Work().shapes) addRow(ListedOnPages(shape) ? active : inactive, shape.name, shape.slot);
    // Without an earlier choice the preview starts with the first active shape. A choice already
    // made survives the refill.
    if (m_previewSlot < 0 && ::SendMessageA(active, LVM_GETITEMCOUNT, 0, 0) > 0) m_previewSlot = slotOfRow(active, 0);
    RepaintPreview();
}

void CActivateShapePage::showBackground() {
    const COLORREF colour = Work().backgroundColour;
    // 0xFFFFFFFF stands for the Windows background. It cannot be confused with white, whose
    // COLORREF is 0x00FFFFFF.
    const bool system = colour == 0xFFFFFFFFu;
    ::CheckDlgButton(GetSafeHwnd(), os::kWindowsBackground, system ? BST_CHECKED : BST_UNCHECKED);
    m_backColour.EnableWindow(!system);
    ShowColourInCombo(m_backColour, colour);
}

// Sets the active flag of the selected rows' shapes, or of all rows. The lists are refilled after
// the loop, since changing them inside it would shift the row numbers being walked.
void CActivateShapePage::moveShapes(int fromList, bool all, uint16_t active) {
    HWND list = ::GetDlgItem(GetSafeHwnd(), fromList);
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        const bool selected = ::SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
        if (!all && !selected) continue;
        const int slot = slotOfRow(list, row);
        // The slot is checked before it is used as an index into the template's shapes.
        if (slot >= 0 && slot < kShapeSlotCount) Work().shapes[slot].active = active;
    }
    fillLists();
}

BOOL CActivateShapePage::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case os::kMoveIn: moveShapes(os::kInactive, false, 1); return TRUE;
    case os::kMoveAllIn: moveShapes(os::kInactive, true, 1); return TRUE;
    case os::kMoveOut: moveShapes(os::kActive, false, 0); return TRUE;
    case os::kMoveAllOut: moveShapes(os::kActive, true, 0); return TRUE;
    case os::kWindowsBackground:
        // The automatic check box has already toggled itself when this arrives, so the state read
        // is the new one.
        if (::IsDlgButtonChecked(GetSafeHwnd(), os::kWindowsBackground) == BST_CHECKED) {
            Work().backgroundColour = 0xFFFFFFFFu;
        } else {
            // Until a colour is chosen the template takes white: the system colour would tick the box again.
            const DWORD chosen = selectedValue(m_backColour, 0xFFFFFFFFu);
            Work().backgroundColour = chosen == 0xFFFFFFFFu ? RGB(255, 255, 255) : chosen;
        }
        // Enables or disables the colour list to match the box and selects the stored colour in
        // it.
        showBackground();
        RepaintPreview();
        return TRUE;
    case os::kBackColour:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            Work().backgroundColour = selectedValue(m_backColour, 0xFFFFFFFFu);
            Invalidate(TRUE);
            RepaintPreview();
            // The diagram view is optional here, and its window may not exist, so both are tested
            // before repainting.
            if (CMainView* view = Sheet()->m_view; view && view->GetSafeHwnd()) view->Invalidate(TRUE);
        }
        return TRUE;
    default: return COptionsPage::OnCommand(wParam, lParam);
    }
}

// All five combos are subclassed before they are filled.
BOOL COptionPage::OnInitDialog() {
    COptionsPage::OnInitDialog();
    m_lineStyle.SubclassDlgItem(os::kLineStyle, this);
    m_lineColour.SubclassDlgItem(os::kLineColour, this);
    m_shapeColour.SubclassDlgItem(os::kShapeColour, this);
    m_pattern.SubclassDlgItem(os::kPattern, this);
    m_patternColour.SubclassDlgItem(os::kPatternColour, this);
    // The entries are added in order, so row and value are the same number. The limit 7 must agree
    // with the tables in LineEntryStyle, and 32 with the pattern test in refresh.
    for (DWORD entry = 0; entry < 7; ++entry) m_lineStyle.AddItem(entry);
    for (DWORD pattern = 0; pattern < 32; ++pattern) m_pattern.AddItem(pattern);
    fillColours(m_lineColour);
    fillColours(m_shapeColour);
    fillColours(m_patternColour);
    return TRUE;
}

BOOL COptionPage::OnSetActive() {
    // Has to precede refresh, because it sets the current slot that refresh shows. Repeating it on
    // each activation picks up shapes switched on or off meanwhile.
    FillShapeList();
    refresh();
    return CPropertyPage::OnSetActive();
}

// A click on a row of either list previews that shape. A click beside the rows arrives with item
// -1 and leaves the preview as it is.
BOOL CActivateShapePage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const bool list = header && (header->idFrom == static_cast<UINT_PTR>(os::kActive) ||
                                 header->idFrom == static_cast<UINT_PTR>(os::kInactive));
    if (list && (header->code == NM_CLICK || header->code == NM_DBLCLK)) {
        const auto* activation = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        if (activation->iItem >= 0) {
            m_previewSlot = slotOfRow(header->hwndFrom, activation->iItem);
            RepaintPreview();
        }
        return TRUE;
    }
    return COptionsPage::OnNotify(wParam, lParam, result);
}

// Loads the controls from the current shape; it runs after a shape is chosen and after each edit.
void COptionPage::refresh() {
    const int slot = Sheet()->m_shape;
    HWND page = GetSafeHwnd();
    // Without a current shape the sliders are disabled and the other controls keep what they show;
    // OnCommand ignores edits to them in that state.
    if (slot < 0 || slot >= kShapeSlotCount) {
        for (int id : {os::kWidthSlider, os::kHeightSlider}) ::EnableWindow(::GetDlgItem(page, id), FALSE);
        return;
    }
    const ShapeDefinition& shape = Work().shapes[slot];
    m_lineStyle.SetCurSel(LineEntryOfStyle(shape.lineStyle, shape.lineWidth));
    ShowColourInCombo(m_lineColour, shape.lineColour);
    // The list captioned Shape Color works on patternBackColour, and the one beside the pattern on
    // fillColour. OnCommand uses the same pairing, and the two places must change together.
    ShowColourInCombo(m_shapeColour, shape.patternBackColour);
    m_pattern.SetCurSel(shape.fillPattern < 32 ? shape.fillPattern : -1);
    ShowColourInCombo(m_patternColour, shape.fillColour);
    const bool sizable = SizeSlidersEnabled(shape);
    const int w = width(shape.defaultRect), h = height(shape.defaultRect);
    setSlider(page, os::kWidthSlider, WidthRange(shape), w, sizable);
    const SizeRange heights = HeightRange(shape);
    // The height passes through HeightSliderPosition because a vertical trackbar has its minimum
    // at the top. sliderMoved converts back with HeightOfSliderPosition and the same range.
    setSlider(page, os::kHeightSlider, heights, HeightSliderPosition(heights, h), sizable);
    setNumber(page, os::kWidthText, w);
    setNumber(page, os::kHeightText, h);
    ::InvalidateRect(::GetDlgItem(page, os::kPreview), nullptr, TRUE);
}

// Resizes the current shape from the slider's position. The unedited reference template is
// required, as both resize functions scale from it.
void COptionPage::sliderMoved(int id) {
    const int slot = Sheet()->m_shape;
    const DiagramTemplate* reference = Sheet()->m_reference;
    if (slot < 0 || slot >= kShapeSlotCount || !reference) return;
    ShapeDefinition& shape = Work().shapes[slot];
    // The position is asked of the control, since the scroll message carries it for thumb
    // movements only.
    const int position = static_cast<int>(::SendMessageA(::GetDlgItem(GetSafeHwnd(), id), TBM_GETPOS, 0, 0));
    if (id == os::kWidthSlider) ResizeShapeWidth(shape, reference->shapes[slot], position);
    else ResizeShapeHeight(shape, reference->shapes[slot], HeightOfSliderPosition(HeightRange(shape), position));
    // Both numbers are rewritten from the resulting rectangle: an activity shape's width follows
    // its height and can differ from the slider's position.
    setNumber(GetSafeHwnd(), os::kWidthText, width(shape.defaultRect));
    setNumber(GetSafeHwnd(), os::kHeightText, height(shape.defaultRect));
    ::InvalidateRect(::GetDlgItem(GetSafeHwnd(), os::kPreview), nullptr, TRUE);
}

BOOL COptionPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A trackbar reports movement through scroll messages with its window in lParam; a window's
    // own scroll bar sends 0 there.
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam) {
        const int id = ::GetDlgCtrlID(static_cast<HWND>(lParam));
        if (id == os::kWidthSlider || id == os::kHeightSlider) {
            sliderMoved(id);
            return TRUE;
        }
    }
    return COptionsPage::OnWndMsg(message, wParam, lParam, result);
}

BOOL COptionPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Everything but a changed combo selection is left to the base page.
    if (HIWORD(wParam) != CBN_SELCHANGE) return COptionsPage::OnCommand(wParam, lParam);
    if (id == os::kShapeList) {
        ShapeChosen();
        refresh();
        return TRUE;
    }
    const int slot = Sheet()->m_shape;
    // With no current shape the change is swallowed, so the shapes array is never indexed with -1.
    if (slot < 0 || slot >= kShapeSlotCount) return TRUE;
    ShapeDefinition& shape = Work().shapes[slot];
    switch (id) {
    case os::kLineStyle: LineEntryStyle(m_lineStyle.GetCurSel(), &shape.lineStyle, &shape.lineWidth); break;
    // The present value is the fallback, so a missing selection does not overwrite the colour. The
    // cases below work the same way.
    case os::kLineColour: shape.lineColour = selectedValue(m_lineColour, shape.lineColour); break;
    case os::kShapeColour: shape.patternBackColour = selectedValue(m_shapeColour, shape.patternBackColour); break;
    case os::kPattern: shape.fillPattern = static_cast<uint16_t>(selectedValue(m_pattern, shape.fillPattern)); break;
    case os::kPatternColour: shape.fillColour = selectedValue(m_patternColour, shape.fillColour); break;
    default: return COptionsPage::OnCommand(wParam, lParam);
    }
    // Shows what was actually stored and repaints the preview.
    refresh();
    return TRUE;
}

// ---- The sheet --------------------------------------------------------------------------------------

COptionsSheet::COptionsSheet(CWnd* parent)
    : CPropertySheet("Template Setting", parent, 0), m_work(std::make_unique<DiagramTemplate>()) {
    // Page templates and the preview window class must be registered before a page is created,
    // because the page templates name that class.
    registerPages();
    RegisterShapePreviewClass();
    AddPage(&m_activatePage);
    AddPage(&m_optionPage);
    AddPage(&m_rulesPage);
    m_textPage = std::make_unique<CTextPage>();
    AddPage(m_textPage.get());
}

// The pages are members of this class and are destroyed before the base sheet. Removing them first
// keeps the base from holding pointers to pages that are gone.
COptionsSheet::~COptionsSheet() {
    while (GetPageCount() > 0) RemovePage(0);
}

BOOL COptionsSheet::OnInitDialog() {
    HWND sheet = GetSafeHwnd();
    HWND apply = ::GetDlgItem(sheet, ID_APPLY_NOW);
    HWND cancel = ::GetDlgItem(sheet, IDCANCEL);
    HWND ok = ::GetDlgItem(sheet, IDOK);
    // Hides and disables Apply, then closes the gap: Cancel moves to Apply's place and OK to
    // Cancel's. If one of the buttons is missing the layout stays as it is.
    if (apply && cancel && ok) {
        // Both positions are read before anything moves. They come in screen coordinates and are
        // converted, because SetWindowPos expects a child's position relative to its parent's
        // client area.
        RECT applyRect{}, cancelRect{};
        ::GetWindowRect(apply, &applyRect);
        ::GetWindowRect(cancel, &cancelRect);
        POINT applyAt{applyRect.left, applyRect.top}, cancelAt{cancelRect.left, cancelRect.top};
        ::ScreenToClient(sheet, &applyAt);
        ::ScreenToClient(sheet, &cancelAt);
        ::ShowWindow(apply, SW_HIDE);
        ::EnableWindow(apply, FALSE);
        ::SetWindowPos(cancel, 0, applyAt.x, applyAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ::SetWindowPos(ok, 0, cancelAt.x, cancelAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // No shape is current yet, but position 0 makes the next FillShapeList choose the first listed
    // shape.
    m_shape = -1;
    m_comboIndex = 0;
    return TRUE;
}

// Runs the sheet modally on a copy of options. Cancel drops the copy and returns FALSE with
// options unchanged; OK copies it back and returns TRUE.
BOOL RunOptionsSheet(CWnd* parent, CMainView* view, DiagramTemplate& options, const DiagramTemplate& reference,
                     int kind) {
    COptionsSheet sheet(parent);
    CopyTemplate(*sheet.m_work, options);
    // The sheet keeps plain pointers to the caller's view and templates, which have to live until
    // DoModal returns. They are set before it, because the pages read them once they are shown.
    sheet.m_view = view;
    sheet.m_dest = &options;
    sheet.m_reference = &reference;
    sheet.m_kind = static_cast<uint16_t>(kind);
    if (sheet.DoModal() != IDOK) return FALSE;
    CopyTemplate(options, *sheet.m_work);
    return TRUE;
}
