// The view's format commands and its right mouse button. While a text is edited the text commands
// act on the editor; otherwise they act on every text of the selected object, and the shape
// commands on the selected object. The right button returns to the pointer, removes a grid column
// or row when pressed on grid lines, or shows the context menu "Node" with what applies enabled.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/edit_box.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/flow_module.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/gdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/popup_menu.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <iterator>

namespace {

// These ids reach the view's window as WM_COMMAND when an item is picked, because the menu is
// tracked without TPM_RETURNCMD. The ids here must match the ones the command handlers listen for.
constexpr UINT kContextUndo = 32787;
constexpr UINT kContextRedo = 32788;
constexpr UINT kContextCopy = 32773;
constexpr UINT kContextCut = 32775;
constexpr UINT kContextPaste = 32776;
constexpr UINT kContextDelete = 32777;
constexpr UINT kContextProperties = 32772;

// Menu resource 114: the pop-up "Node".
HMENU makeNodeMenu() {
    // Every item starts enabled, so the caller only has to grey what does not apply. The menu
    // belongs to the caller, and OnRButtonDown destroys it after tracking.
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, kContextUndo, "Undo");
    AppendMenuA(menu, MF_STRING, kContextRedo, "Redo");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kContextCopy, "&Copy");
    AppendMenuA(menu, MF_STRING, kContextCut, "Cu&t");
    AppendMenuA(menu, MF_STRING, kContextPaste, "&Paste");
    AppendMenuA(menu, MF_STRING, kContextDelete, "&Delete");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, kContextProperties, "&Properties");
    return menu;
}

// The line styles of the line style list: pen style and width by item.
constexpr int kLinePenStyle[7] = {0, 1, 2, 3, 0, 0, 0};
// Read with the same index as kLinePenStyle, so both tables must keep the same length and order.
// Item 5, for example, gives style 0 with width 3.
constexpr int kLinePenWidth[7] = {1, 1, 1, 1, 2, 3, 4};

}  // namespace

// Each handler runs later, whenever its button is refreshed, so the editor is looked up anew on
// each call instead of being captured as a pointer that a closed edit would leave stale. The
// handlers hold the view itself, which therefore has to outlive them.
void CMainView::MapStyleButtonStates() {
    auto editing = [this] { return m_editor && m_editor->m_hWnd ? m_editor : nullptr; };
    MapUpdateCommandUI(frame_command::kBold, [editing](CCmdUI* ui) {
        // A weight at or above FW_BOLD counts, so an 800 font also shows the button pressed.
        // Without an open editor the button is up, whatever shape is selected.
        ui->SetCheck(editing() && editing()->m_font.lfWeight >= FW_BOLD ? 1 : 0);
    });
    MapUpdateCommandUI(frame_command::kItalic,
                       [editing](CCmdUI* ui) { ui->SetCheck(editing() && editing()->m_font.lfItalic ? 1 : 0); });
    MapUpdateCommandUI(frame_command::kUnderline,
                       [editing](CCmdUI* ui) { ui->SetCheck(editing() && editing()->m_font.lfUnderline ? 1 : 0); });
    // The position in this array is the alignment number kept by the editor: 0 left, 1 centre, 2
    // right. The loop variable is captured by value so that each handler keeps its own number.
    const UINT aligns[3] = {frame_command::kAlignLeft, frame_command::kAlignCentre, frame_command::kAlignRight};
    for (uint16_t a = 0; a < 3; ++a)
        MapUpdateCommandUI(aligns[a], [editing, a](CCmdUI* ui) { ui->SetCheck(editing() && editing()->m_alignment == a ? 1 : 0); });
    MapUpdateCommandUI(frame_command::kShadow,
                       [this](CCmdUI* ui) { ui->SetCheck(m_selectedId && m_selectedNode && m_selectedNode->m_shadow ? 1 : 0); });
    MapUpdateCommandUI(frame_command::kProperties, [this](CCmdUI* ui) { ui->Enable(m_selectedId != 0); });
}

// Applies a new alignment by closing the editor and opening it again on the same text. Asking for
// the alignment already in force does nothing, which avoids a needless commit and reopening.
void CMainView::AlignEditedText(uint16_t alignment) {
    EditBox* editor = m_editor;
    if (!editor || !editor->m_hWnd || editor->m_alignment == alignment) return;
    editor->m_alignment = alignment;
    // Taken before the window goes, while they still name the text being edited. The object is
    // then looked up by id after the commit, and if it is gone no editor is opened.
    const uint16_t id = m_editedId, index = m_editedText;
    editor->DestroyWindow();  // commits, alignment included
    m_editor = nullptr;
    if (CNode* node = FindNode(id)) StartTextEdit(node, index);
}

// A style command of the bars on the selected object's texts or shape.
void CMainView::ChangeTextStyle(UINT command) {
    const bool editing = m_editor && m_editor->m_hWnd;
    switch (command) {
    case frame_command::kAlignLeft: AlignEditedText(0); return;
    case frame_command::kAlignCentre: AlignEditedText(1); return;
    case frame_command::kAlignRight: AlignEditedText(2); return;
    default: break;
    }
    // A true result ends the command here; otherwise it goes on to the selected object below.
    if (ChangeEditorStyle(command)) return;
    CFrame* frame = Frame();
    CNode* node = m_selectedId ? m_selectedNode : nullptr;
    auto noStyleShown = [frame] {
        if (frame) frame->ShowShapeStyle(0xFFFFFFFFu, 0xFFFFFFFFu, -1, -1);
    };
    // Does not test the object, so each case has to return on a null node before using it. The
    // double bound keeps the index inside m_texts even if m_textCount is larger than the array.
    auto eachText = [node](auto change) {
        for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i) change(node->m_texts[i]);
    };
    auto listIndex = [](CComboBox& list) { return list.GetCurSel(); };
    // The region is taken before the texts are laid out and extended afterwards, so both the old
    // and the new extent get repainted. Links are rerouted only for a new font or size; bold,
    // italic and underline pass false.
    auto relayout = [this, node](bool withLinks) {
        HRGN region = NodeRegion(node);
        for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i) node->LayoutText(i, 100, nullptr);
        AddRegion(region, node);
        InvalidateRegion(region);
        if (withLinks) RerouteLinks(node, TRUE);
    };
    switch (command) {
    case frame_command::kLineColour: {
        if (!node) return;
        const COLORREF* at = std::find(std::begin(kEditorColours), std::end(kEditorColours), node->m_lineColor);
        // Steps through kEditorColours and wraps round: the third colour becomes the fourth, the
        // last becomes the first, and a colour that is not in the table also starts at the first.
        node->m_lineColor = at == std::end(kEditorColours) || at + 1 == std::end(kEditorColours) ? kEditorColours[0] : at[1];
        InvalidateNode(node);
        return;
    }
    case frame_command::kShadow:
        if (editing || !node) {
            noStyleShown();
            return;
        }
        if (node->m_kind >= shape_kind::kPlainNodeLimit) return;
        // Invalidated on both sides of the change, so that the area the shadow covers is repainted
        // whether it is being added or taken away.
        InvalidateNode(node);
        node->m_shadow = node->m_shadow ? 0 : 1;
        InvalidateNode(node);
        return;
    case frame_command::kBold: {
        if (!node) return;
        LOGFONTA system;
        GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
        // Each text flips by its own weight, 400 to 700 and 700 to 400, so texts that differed
        // before still differ afterwards. The face name is emptied and the character set taken
        // from the system font, which leaves GDI to pick a face by the remaining attributes.
        eachText([&system](NodeText& t) {
            t.font.lfCharSet = system.lfCharSet;
            t.font.lfFaceName[0] = '\0';
            t.font.lfWeight = t.font.lfWeight < FW_BOLD ? FW_BOLD : FW_NORMAL;
        });
        relayout(false);
        return;
    }
    case frame_command::kItalic:
        if (!node) return;
        eachText([](NodeText& t) { t.font.lfItalic = !t.font.lfItalic; });
        relayout(false);
        return;
    case frame_command::kUnderline:
        if (!node) return;
        eachText([](NodeText& t) { t.font.lfUnderline = !t.font.lfUnderline; });
        relayout(false);
        return;
    case frame_command::kNextTextColour: return;  // only the editor's
    case frame_command::kFontList: {
        LOGFONTA chosen;
        int size = 0;
        // Both the font and the size must be readable from the bar before any text is touched, so
        // a half-made choice changes nothing.
        if (!node || !frame || !frame->GetChosenFont(&chosen) || !frame->GetChosenSize(&size)) return;
        eachText([&chosen, size](NodeText& t) {
            // Everything from the width on, and the height of the chosen size.
            t.font.lfWidth = chosen.lfWidth;
            t.font.lfEscapement = chosen.lfEscapement;
            t.font.lfOrientation = chosen.lfOrientation;
            t.font.lfWeight = chosen.lfWeight;
            t.font.lfItalic = chosen.lfItalic;
            t.font.lfUnderline = chosen.lfUnderline;
            t.font.lfStrikeOut = chosen.lfStrikeOut;
            t.font.lfCharSet = chosen.lfCharSet;
            t.font.lfOutPrecision = chosen.lfOutPrecision;
            t.font.lfClipPrecision = chosen.lfClipPrecision;
            t.font.lfQuality = chosen.lfQuality;
            t.font.lfPitchAndFamily = chosen.lfPitchAndFamily;
            std::copy(std::begin(chosen.lfFaceName), std::end(chosen.lfFaceName), t.font.lfFaceName);
            // A negative height asks GDI for the character height instead of the cell height, so a
            // chosen size of 12 is stored as -12.
            t.font.lfHeight = -size;
        });
        relayout(true);
        return;
    }
    case frame_command::kSizeList: {
        int size = 0;
        if (!node || !frame || !frame->GetChosenSize(&size)) return;
        eachText([size](NodeText& t) {
            t.font.lfHeight = -size;
            // Zero lets GDI derive the width from the new height; a width kept from the old size
            // would distort the letters.
            t.font.lfWidth = 0;
        });
        relayout(true);
        return;
    }
    default: break;
    }
    // The four lists of the Shape Style bar.
    if (editing || !node || !frame) {
        noStyleShown();
        return;
    }
    CShapeBar& shapes = frame->m_shapeStyleBar;
    const std::vector<COLORREF>& colours = FlowModule().ColourTable();
    // A combo box without a selection reports -1, and that is refused along with any index past
    // the table. On refusal the output is left alone, so the caller can pass the shape's own
    // colour field and simply return.
    auto colourAt = [&colours](int index, COLORREF* out) {
        if (index < 0 || index >= static_cast<int>(colours.size())) return false;
        *out = colours[static_cast<size_t>(index)];
        return true;
    };
    switch (command) {
    case frame_command::kShapeColourList:
        if (!colourAt(listIndex(shapes.m_shapeColour), &node->m_fillColor)) return;
        break;
    case frame_command::kPatternBackColourList:
        if (!colourAt(listIndex(shapes.m_patternBackColour), &node->m_fillBackColor)) return;
        break;
    case frame_command::kPatternList: {
        const int index = listIndex(shapes.m_pattern);
        // Without this test a missing selection, -1, would be stored as pattern 65535.
        if (index < 0) return;
        node->m_pattern = static_cast<uint16_t>(index);
        break;
    }
    case frame_command::kLineStyleList: {
        const int index = listIndex(shapes.m_lineStyle);
        // Both pen tables have seven entries, so 6 is the last index that may be read.
        if (index < 0 || index > 6) return;
        node->m_penStyle = static_cast<uint32_t>(kLinePenStyle[index]);
        node->m_penWidth = static_cast<uint32_t>(kLinePenWidth[index]);
        break;
    }
    default: return;
    }
    InvalidateNode(node);
}

void CMainView::OnRButtonDown(int x, int y, WPARAM keys) {
    // A right press during a left drag or a link being drawn is ignored, because the code below
    // replaces the selection that the drag is working on.
    if (m_dragMode != drag_mode::kNone || m_drawingMode || (keys & MK_LBUTTON)) return;
    CFrame* frame = Frame();
    const int pointer = static_cast<int>(frame_command::kPointer);
    if (m_editor && m_editor->m_hWnd) {
        m_editor->DestroyWindow();
        m_editor = nullptr;
        SetTool(pointer);
        return;
    }
    if (m_currentTool != pointer) {
        SetTool(pointer);
        return;
    }
    const POINT at{x + m_scrollX, y + m_scrollY};
    if (frame) frame->CheckCurrentTool();
    // Repainted while the pointer still names the old object, so its selection marks disappear
    // before another object, or none, takes its place.
    if (m_selectedNode) InvalidateNode(m_selectedNode);
    uint16_t id = 0;
    if (HitTest(at.x, at.y, &id, nullptr)) {
        SelectNode(id);
        if (m_selectedNode && m_selectedNode->IsLink()) BuildLinkHandles();
    } else {
        m_selectedId = 0;  // nothing there: no selection
        m_selectedNode = nullptr;
        m_handles.clear();
        m_handleCodes.clear();
    }
    // The hover code comes from the last HoverTest: 1 is a crossing, 2 a vertical line, 3 a
    // horizontal one. A crossing passes both tests below and so shifts columns and rows together;
    // the left button does the same with +1.
    if (m_hoverCode >= 1 && m_hoverCode <= 3) {
        if (m_hoverCode != 3) ShiftColumns(at.x, at.y, -1, TRUE);
        if (m_hoverCode != 2) ShiftRows(at.x, at.y, -1, TRUE);
        return;
    }
    const CQz_FlowCtrl* control = Control();
    HMENU menu = makeNodeMenu();
    if (!m_selectedId) {
        for (UINT item : {kContextCopy, kContextCut, kContextDelete, kContextProperties}) EnableMenuItem(menu, item, MF_GRAYED);
        if (!IsClipboardFormatAvailable(FlowModule().NodeObjectFormat())) EnableMenuItem(menu, kContextPaste, MF_GRAYED);
    } else if (m_selectedNode && m_selectedNode->IsLink()) {
        // CollectForClipboard refuses a single selected link, so copy and cut are not offered for
        // one.
        for (UINT item : {kContextCopy, kContextCut}) EnableMenuItem(menu, item, MF_GRAYED);
    }
    // Without a control the kind is 0, which greys the clipboard items as for any diagram kind
    // other than 1, 6 and 9.
    const int kind = control ? control->m_diagramKind : 0;
    if (kind != 1 && kind != 6 && kind != 9)
        for (UINT item : {kContextCopy, kContextCut, kContextPaste}) EnableMenuItem(menu, item, MF_GRAYED);
    POINT screen{x, y};
    ::ClientToScreen(m_hWnd, &screen);
    // Takes screen coordinates, hence the conversion above, and returns only once the menu has
    // closed, so the menu can be destroyed right after it.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
    UpdateBirdsEye();
}
