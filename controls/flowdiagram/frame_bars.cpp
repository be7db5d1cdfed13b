// The four tool bars: their buttons, the separators that make room for their lists, the lists
// with their contents, and the Construction bar built from the diagram kind's button list.
#include "controls/flowdiagram/diagram_frame.h"

#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Builds the frame's four tool bars and fills the combo boxes that sit on them. The three fixed
// bars share one path: makeBar creates the window and its buttons, SetButtonInfo widens
// placeholder separators, and makeList lays a combo box over each. The widths must be set before
// the lists are made, and the lists must exist before they are filled. The Construction bar
// instead empties itself and is rebuilt from m_buttons on each call, taking its images from the
// shapes in m_template. Each builder sets its shown flag only when it reaches its end.
constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD kBarExtras = CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;

// A bar as every bar is made: child, visible, along the top, tips, movable to every side.
BOOL makeBar(CToolBar& bar, CFrame* frame, int resource, const UINT* ids, int count, const char* caption) {
    if (!bar.CreateEx(frame, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, kBarStyle, AFX_IDW_TOOLBAR)) return FALSE;
    HBITMAP images = FlowModule().BarImages(resource);
    // The tests run from left to right, so a null image handle never reaches LoadBitmap and no
    // buttons are set without images. Zeros in ids are separators.
    if (!images || !bar.LoadBitmap(images, 16) || !bar.SetButtons(ids, count)) return FALSE;
    // The extra bits are joined to the current style, since SetBarStyle replaces the whole value.
    bar.SetBarStyle(bar.GetBarStyle() | kBarExtras);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    bar.SetWindowText(caption);
    return TRUE;
}

// The Formatting and Diagram View lists' font: Arial, or the system font where the system writes
// double-byte characters.
void makeListFont(CFont& font) {
    if (GetSystemMetrics(SM_DBCSENABLED)) {
        // A stock font belongs to the system, so it is attached instead of created.
        font.Attach(GetStockObject(SYSTEM_FONT));
        return;
    }
    LOGFONTA lf;
    // A negative height asks GDI for the height of the characters without internal leading, here
    // 11 pixels in a pixel-mapped context.
    lf.lfHeight = -11;
    lf.lfWeight = 200;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "Arial");
    font.CreateFontIndirect(&lf);
}

// A drop-down list over the placeholder at `index`: from `top` to `bottom` when dropped, its right
// edge at `right` when given. Closed, the list is as high as its field.
BOOL makeList(CComboBox& list, CToolBar& bar, int index, UINT id, DWORD extraStyle, int top, int bottom,
              int right = -1) {
    // Left edge and width come from the separator, so a later change of its width would not move
    // the list.
    CRect room;
    bar.GetItemRect(index, &room);
    room.top = top;
    room.bottom = bottom;
    // This is a position within the bar, not a width: the font list passes 198 and so ends at x =
    // 198.
    if (right >= 0) room.right = right;
    if (!list.Create("ComboBox", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | extraStyle, room,
                     &bar, id))
        return FALSE;
    // Index -1 asks for the height of the closed selection field instead of a list entry. A field
    // of 16 pixels gives a closed list 22 pixels high.
    const int field = static_cast<int>(list.SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    list.MoveWindow(room.left, room.top, room.Width(), field + 6, FALSE);
    return TRUE;
}

}  // namespace

// The indices given to SetButtonInfo and makeList are positions in ids, so inserting a button
// means shifting them. Positions 0 and 2 carry the lists, 1 and 3 are gaps 11 pixels wide, and 5
// stays an ordinary separator.
BOOL CFrame::CreateFormattingBar() {
    const UINT ids[12] = {0, 0, 0, 0, frame_command::kNextTextColour, 0, frame_command::kAlignLeft,
                          frame_command::kAlignCentre, frame_command::kAlignRight, frame_command::kBold,
                          frame_command::kItalic, frame_command::kUnderline};
    CTextBar& bar = m_formattingBar;
    if (!makeBar(bar, this, kFormattingImages, ids, 12, "Formatting")) return FALSE;
    bar.SetButtonInfo(0, frame_command::kFontList, TBBS_SEPARATOR, 190);
    bar.SetButtonInfo(1, ID_SEPARATOR, TBBS_SEPARATOR, 11);
    bar.SetButtonInfo(2, frame_command::kSizeList, TBBS_SEPARATOR, 37);
    bar.SetButtonInfo(3, ID_SEPARATOR, TBBS_SEPARATOR, 11);
    makeListFont(bar.m_listFont);
    // No CBS_SORT may be added to these lists: a selected position is used directly as an index
    // into the font table or kFontSizes.
    if (!makeList(bar.m_fontList, bar, 0, frame_command::kFontList, 0, 1, 201, 198) ||
        !makeList(bar.m_sizeList, bar, 2, frame_command::kSizeList, 0, 1, 201))
        return FALSE;
    // WM_SETFONT hands over only a handle, so the font lives in the bar beside the lists and must
    // last as long as they use it.
    bar.m_fontList.SetFont(&bar.m_listFont);
    bar.m_sizeList.SetFont(&bar.m_listFont);
    // FillFontList adds names only if the list already has a window, hence its place after
    // makeList.
    FillFontList();
    for (int size : kFontSizes) bar.m_sizeList.AddString(std::to_string(size).c_str());
    m_formattingShown = TRUE;
    return TRUE;
}

// Positions 0, 1, 2 and 4 are widened for lists, while 3 and 6 stay plain separators.
BOOL CFrame::CreateShapeStyleBar() {
    const UINT ids[8] = {0, 0, 0, 0, 0, frame_command::kLineColour, 0, frame_command::kShadow};
    CShapeBar& bar = m_shapeStyleBar;
    if (!makeBar(bar, this, kShapeStyleImages, ids, 8, "Shape Style")) return FALSE;
    bar.SetButtonInfo(0, frame_command::kPatternBackColourList, TBBS_SEPARATOR, 57);
    bar.SetButtonInfo(1, frame_command::kPatternList, TBBS_SEPARATOR, 57);
    bar.SetButtonInfo(2, frame_command::kShapeColourList, TBBS_SEPARATOR, 57);
    bar.SetButtonInfo(4, frame_command::kLineStyleList, TBBS_SEPARATOR, 57);
    // Owner-drawn lists without CBS_HASSTRINGS keep a value for each entry instead of text, and
    // Windows leaves the drawing of entries to the program.
    const DWORD drawn = CBS_OWNERDRAWFIXED;
    if (!makeList(bar.m_patternBackColour, bar, 0, frame_command::kPatternBackColourList, drawn, 0, 200) ||
        !makeList(bar.m_pattern, bar, 1, frame_command::kPatternList, drawn, 0, 200) ||
        !makeList(bar.m_shapeColour, bar, 2, frame_command::kShapeColourList, drawn, 0, 200) ||
        !makeList(bar.m_lineStyle, bar, 4, frame_command::kLineStyleList, drawn, 0, 200))
        return FALSE;
    // Both colour lists follow the order of the colour table, so one position found by
    // colourPosition fits either list.
    for (COLORREF colour : FlowModule().ColourTable()) {
        bar.m_shapeColour.AddItem(colour);
        bar.m_patternBackColour.AddItem(colour);
    }
    // Each pattern and line style number equals its position, which lets ShowShapeStyle pass the
    // number straight to SetCurSel.
    for (DWORD pattern = 0; pattern < 32; ++pattern) bar.m_pattern.AddItem(pattern);
    for (DWORD style = 0; style < 7; ++style) bar.m_lineStyle.AddItem(style);
    m_shapeStyleShown = TRUE;
    return TRUE;
}

BOOL CFrame::CreateDiagramViewBar() {
    const UINT ids[8] = {frame_command::kProperties, 0, frame_command::kBirdsEye, frame_command::kGrid,
                         frame_command::kEnlarge, frame_command::kReduce, 0, 0};
    CZoomBar& bar = m_diagramViewBar;
    if (!makeBar(bar, this, kDiagramViewImages, ids, 8, "Diagram View")) return FALSE;
    bar.SetButtonInfo(7, frame_command::kZoomList, TBBS_SEPARATOR, 43);
    makeListFont(bar.m_listFont);
    if (!makeList(bar.m_zoomList, bar, 7, frame_command::kZoomList, 0, 1, 201)) return FALSE;
    bar.m_zoomList.SetFont(&bar.m_listFont);
    // The order of kZoomValues is kept because GetChosenZoom turns the position back into a value.
    for (int zoom : kZoomValues) bar.m_zoomList.AddString(std::to_string(zoom).c_str());
    m_diagramViewShown = TRUE;
    return TRUE;
}

// The first shape with this command decides. Without a template or a match the result is 0, the
// image the pointer button uses too.
int CFrame::GetButtonImage(UINT command) const {
    if (!m_template) return 0;
    for (const ShapeDefinition& d : m_template->shapes)
        if (d.commandId == command) return d.geometry;
    return 0;
}

void CFrame::CreateConstructionBar() {
    CBtoolBar& bar = m_constructionBar;
    if (!bar.m_hWnd) {
        HBITMAP images = FlowModule().BarImages(kConstructionImages);
        if (!bar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS, kBarStyle, AFX_IDW_TOOLBAR)) return;
        if (!images || !bar.LoadBitmap(images, 16)) {
            // Destroying the window clears m_hWnd, so the next call starts again with creation
            // instead of filling a bar that has no images.
            bar.DestroyWindow();
            return;
        }
    }
    // The images are the shapes' own: every button names its image.
    while (bar.GetCount() > 0) bar.SendMessage(TB_DELETEBUTTON, 0, 0);
    // Entries beyond the thirtieth are ignored.
    const int count = std::min<int>(m_buttons.count, 30);
    for (int i = 0; i < count; ++i) {
        const int id = m_buttons.ids[i];
        TBBUTTON button;
        if (id == 0) {
            button.fsStyle = TBSTYLE_SEP;
            button.iBitmap = 0;
        } else {
            button.idCommand = id;
            // The pointer is not looked up among the shapes; it takes image 0 directly.
            button.iBitmap = id == frame_command::kPointer ? 0 : GetButtonImage(static_cast<UINT>(id));
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = TBSTYLE_BUTTON;
        }
        bar.SendMessage(TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
    }
    bar.SetBarStyle(bar.GetBarStyle() | kBarExtras);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    bar.SetWindowText("Construction");
    DockControlBar(&bar, CBRS_ALIGN_LEFT);
    // The rulers are made once and kept on later calls. They hold a reference to the template, so
    // it must outlive them.
    if (!m_rulers && m_template) m_rulers = new CRulers(*m_template, this);
    RecalcLayout(TRUE);
    Invalidate(TRUE);
    m_constructionShown = TRUE;
}
