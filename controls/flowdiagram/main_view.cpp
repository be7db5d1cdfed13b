// The diagram view as a window: the commands of the frame's bars it answers, its painting (the
// grid, the band lines, the objects, the selection, the link being drawn) and the mouse: a shape
// tool places its shape, a link tool draws from one object to another, the pointer selects and
// drags. The editing itself is node_editing.cpp and link_editing.cpp.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/edit_box.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/flow_module.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

IMPLEMENT_DYNCREATE(CMainView, CView)

namespace {

// Both scrollbars get this range, and OnScroll and ScrollTo clamp to it, so a scroll position
// stays within 0 to 31000 diagram units.
constexpr int kScrollExtent = 31000;
constexpr UINT kUndoCommand = 32787;
constexpr UINT kRedoCommand = 32788;
constexpr UINT kDeleteCommand = 32777;
constexpr UINT kCopyCommand = 32773;
constexpr UINT kCutCommand = 32775;
constexpr UINT kPasteCommand = 32776;
constexpr UINT kMenuPropertiesCommand = 32772;

}  // namespace

CMainView::CMainView() {
    // The range takes in 600, so the pointer is chosen through SetTool just as the shape tools
    // are. The handlers look up Control() when they run, because no window exists yet while the
    // constructor does.
    MapCommandRange(500, 600, [this](UINT command) { SetTool(static_cast<int>(command)); });
    MapCommand(frame_command::kGrid, [this] {
        if (CQz_FlowCtrl* control = Control()) control->EnableGrid(!control->m_gridShown);
    });
    MapUpdateCommandUI(frame_command::kGrid, [this](CCmdUI* ui) {
        const CQz_FlowCtrl* control = Control();
        ui->SetCheck(control && control->m_gridShown ? 1 : 0);
    });
    MapCommand(frame_command::kProperties, [this] { ShowSelectionProperties(); });
    // Each lambda copies its command by value, since the loop variable is gone by the time the
    // command arrives.
    for (UINT command : {frame_command::kBold, frame_command::kItalic, frame_command::kUnderline, frame_command::kAlignLeft,
                         frame_command::kAlignCentre, frame_command::kAlignRight, frame_command::kShadow,
                         frame_command::kNextTextColour, frame_command::kLineColour})
        MapCommand(command, [this, command] { ChangeTextStyle(command); });
    MapStyleButtonStates();
    MapCommand(kCopyCommand, [this] { CopySelection(); });
    MapCommand(kCutCommand, [this] { CutSelection(); });
    MapCommand(kPasteCommand, [this] { PasteNodes(); });
    MapCommand(kMenuPropertiesCommand, [this] { ShowSelectionProperties(); });
    for (UINT command : {frame_command::kEnlarge, frame_command::kReduce})
        MapCommand(command, [this, command] { ZoomCommand(command); });
    // A choice in the zoom list arrives as a control notification and not as a command. It is
    // passed on under the list's own id, so ZoomCommand can tell it from the two buttons.
    MapControlNotify(frame_command::kZoomList, CBN_SELCHANGE, [this] { ZoomCommand(frame_command::kZoomList); });
    // The test relies on kZoomValues rising from first to last: Enlarge greys out at the last
    // value, Reduce at the first.
    MapUpdateCommandUI(frame_command::kEnlarge,
                       [this](CCmdUI* ui) { ui->Enable(m_gridWidth < kZoomValues[std::size(kZoomValues) - 1]); });
    MapUpdateCommandUI(frame_command::kReduce, [this](CCmdUI* ui) { ui->Enable(m_gridWidth > kZoomValues[0]); });
    // The context menu's Undo and Redo stay enabled whatever the history holds.
    MapCommand(kUndoCommand, [this] { m_history.Undo(); });
    MapCommand(kRedoCommand, [this] { m_history.Redo(); });
    // The menu entry takes the path of the Delete key, so the same conditions hold: an open editor
    // receives the key instead, the pointer must be the current tool, and the host is asked first.
    MapCommand(kDeleteCommand, [this] { OnKeyDown(VK_DELETE); });
    for (UINT list : {frame_command::kFontList, frame_command::kSizeList, frame_command::kShapeColourList,
                      frame_command::kPatternBackColourList, frame_command::kPatternList, frame_command::kLineStyleList})
        MapControlNotify(list, CBN_SELCHANGE, [this, list] { ChangeTextStyle(list); });
}

CMainView::~CMainView() = default;

// Null until the view has a window whose parent is a CFrame, so callers test the result each time.
CQz_FlowCtrl* CMainView::Control() const {
    const CFrame* frame = Frame();
    return frame ? frame->Control() : nullptr;
}

CFrame* CMainView::Frame() const {
    // FromHandlePermanent finds only a window object already attached to the handle and creates no
    // temporary one. The class check then makes the downcast valid.
    CWnd* parent = m_hWnd ? CWnd::FromHandlePermanent(::GetParent(m_hWnd)) : nullptr;
    return parent && parent->IsKindOf(RUNTIME_CLASS(CFrame)) ? static_cast<CFrame*>(parent) : nullptr;
}

int CMainView::OnCreate(CREATESTRUCT* cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    m_gridPen = CreatePen(PS_SOLID, 1, 0xC0C0C0);
    m_dottedPen = CreatePen(PS_DOT, 1, 0x000000);
    // Without a control the member defaults stay: a grid width of 100 and no snapping.
    if (const CQz_FlowCtrl* control = Control()) {
        m_gridWidth = control->m_template.gridWidth;
        m_snap = control->m_template.snapToGrid;
    }
    SetScrollRange(m_hWnd, SB_HORZ, 0, kScrollExtent, FALSE);
    SetScrollRange(m_hWnd, SB_VERT, 0, kScrollExtent, FALSE);
    SetTimer(m_hWnd, kBlinkTimer, kBlinkMilliseconds, nullptr);
    RegisterDragDrop(m_hWnd, &m_dropTarget);
    m_currentTool = static_cast<int32_t>(frame_command::kPointer);
    // The default printer, asked without a dialog; without one the window is made all the same.
    PRINTDLGA query;
    query.hwndOwner = m_hWnd;
    // PD_RETURNDEFAULT makes PrintDlg fill in the default printer without showing anything. The
    // device context it also returns is not kept, only the two memory blocks, which the view owns
    // until OnDestroy frees them.
    query.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE |
                  PD_RETURNDEFAULT | PD_RETURNDC;
    if (PrintDlgA(&query)) {
        m_printerDevMode = query.hDevMode;
        m_printerDevNames = query.hDevNames;
        if (query.hDC) DeleteDC(query.hDC);
    }
    return 0;
}

void CMainView::OnDestroy() {
    // The timers and the drop registration are tied to the window handle, so they are ended here
    // while it is still valid.
    KillTimer(m_hWnd, kBlinkTimer);
    KillTimer(m_hWnd, kAutoScrollTimer);
    RevokeDragDrop(m_hWnd);
    // The local copy keeps the pointer through DestroyWindow, whose parent notification comes back
    // into this view through OnWndMsg while the editor is closing.
    if (EditBox* editor = m_editor; editor && editor->m_hWnd) {
        m_editedId = 0;  // the diagram is going: nothing to hand over
        editor->DestroyWindow();
    }
    m_editor = nullptr;
    for (HGLOBAL* block : {&m_printerDevMode, &m_printerDevNames}) {
        if (*block) GlobalFree(*block);
        *block = 0;
    }
    DeleteObject(m_gridPen);
    DeleteObject(m_dottedPen);
    m_gridPen = m_dottedPen = 0;
    CView::OnDestroy();
}

// ---- Commands --------------------------------------------------------------------------------------

void CMainView::SetTool(int command) {
    // Choosing a tool ends an open edit: else the first click with the tool would only end it.
    if (m_editor && m_editor->m_hWnd) {
        // Destroying the editor sends WM_PARENTNOTIFY to this view at once, and OnWndMsg answers
        // with EndTextEdit only while m_editor is set. Clearing the pointer first would lose the
        // edited text.
        m_editor->DestroyWindow();
        m_editor = nullptr;
    }
    m_currentTool = command;
    // A link half drawn is given up when the tool changes; the repaint removes its line from the
    // window.
    if (m_drawingMode) {
        m_drawingMode = 0;
        Invalidate(TRUE);
    }
    if (CFrame* frame = Frame()) frame->CheckCurrentTool();
}

void CMainView::ShowSelectionProperties() {
    CQz_FlowCtrl* control = Control();
    if (!control || !m_selectedId || !m_selectedNode) return;
    // The host runs its own code during the event and may change the diagram, so the id is kept
    // and the node looked up again afterwards instead of reusing m_selectedNode.
    const uint16_t id = m_selectedId;
    control->FireGetNodeProperty(m_selectedNode);
    // The rulers show the names of sequence objects and swimlanes, which the host may have changed.
    const CNode* node = FindNode(id);
    if (node && (node->m_kind == shape_kind::kSequenceObject || node->m_kind == shape_kind::kSwimlane) && Frame())
        Frame()->RecalcLayout(TRUE);
}

void CMainView::ShowSelectionStyle() {
    CFrame* frame = Frame();
    if (!frame) return;
    const CNode* node = m_selectedNode;
    if (m_editor && m_editor->m_hWnd) {
        // While a text is edited the font boxes show the editor's font; the shape boxes show nothing.
        frame->ShowTextStyle(&m_editor->m_font);
        frame->ShowShapeStyle(0xFFFFFFFFu, 0xFFFFFFFFu, -1, -1);
        return;
    }
    // The font of the first text stands for the whole object; with no selection or no text the
    // font boxes get null.
    frame->ShowTextStyle(node && node->m_textCount > 0 ? &node->m_texts[0].font : nullptr);
    // The shape boxes are emptied first, so the return for no selection leaves nothing of the
    // previous object in them.
    frame->ShowShapeStyle(0xFFFFFFFFu, 0xFFFFFFFFu, -1, -1);
    if (!node) return;
    // The line list mixes widths and styles. Style 0 with widths 1 to 4 gives entries 0, 4, 5 and
    // 6, and styles 1 to 3 give the entry of the same number. So style 0 at width 3 shows entry 5,
    // style 2 shows entry 2 whatever its width, and style 0 at width 7 matches none and stays -1.
    int line = -1;
    if (node->m_penStyle == 0 && node->m_penWidth >= 1 && node->m_penWidth <= 4) {
        static const int byWidth[5] = {-1, 0, 4, 5, 6};
        line = byWidth[node->m_penWidth];
    } else if (node->m_penStyle >= 1 && node->m_penStyle <= 3) {
        line = node->m_penStyle;
    }
    // Fill colours and pattern are shown only for plain nodes; other objects show just their line.
    if (node->IsPlainNode())
        frame->ShowShapeStyle(node->m_fillColor, node->m_fillBackColor, node->m_pattern, line);
    else
        frame->ShowShapeStyle(0xFFFFFFFFu, 0xFFFFFFFFu, -1, line);
}

// ---- Painting --------------------------------------------------------------------------------------

void CMainView::OnDraw(CDC* cdc) {
    const CQz_FlowCtrl* control = Control();
    HDC dc = cdc->m_hDC;
    CRect client;
    GetClientRect(&client);
    // A template colour of 0xFFFFFFFF means none is set, and the system's window colour is used.
    const COLORREF background =
        !control || control->m_template.backgroundColour == 0xFFFFFFFFu ? GetSysColor(COLOR_WINDOW) : control->m_template.backgroundColour;
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    if (!control) return;
    // From here on drawing is in diagram coordinates: with the scroll at (400, 200), the point
    // (500, 300) lands on pixel (100, 100). The background fill above had to come earlier because
    // its rectangle is in client coordinates.
    SetWindowOrgEx(dc, m_scrollX, m_scrollY, nullptr);
    const int g = control->m_template.gridWidth;
    // The test for g > 0 also protects the loops: zero would divide by zero at their start.
    if (control->m_gridShown && g > 0) {
        HGDIOBJ old = SelectObject(dc, m_gridPen);
        // The division rounds down to the grid line at or before the window's edge. Scrolled to
        // 250 with a grid of 100, the first line is at 200 and the next at 300.
        for (int y = (m_scrollY / g) * g; y <= m_scrollY + client.bottom; y += g) {
            MoveToEx(dc, m_scrollX, y, nullptr);
            LineTo(dc, m_scrollX + client.right, y);
        }
        for (int x = (m_scrollX / g) * g; x <= m_scrollX + client.right; x += g) {
            MoveToEx(dc, x, m_scrollY, nullptr);
            LineTo(dc, x, m_scrollY + client.bottom);
        }
        SelectObject(dc, old);
    }
    const records::RecordView bands = control->m_template.Bands();
    if (bands.get(band_settings::enabled)) {
        HPEN pen = CreatePen(PS_SOLID, 1, static_cast<COLORREF>(bands.get(band_settings::colour)));
        HGDIOBJ old = SelectObject(dc, pen);
        int y = 0;
        // The count comes from the stored template, so it is bounded before it indexes the band
        // entries.
        const int count = std::clamp<int>(bands.get(band_settings::count), 0, band_settings::maxBands);
        for (int i = 0; i < count; ++i) {
            // Bands store their height in grid rows, and the line goes at the running sum. Bands
            // of 3 and 2 rows on a grid of 100 put lines at 300 and 500.
            y += bands.get(band_settings::EntryRows(i)) * g;
            MoveToEx(dc, m_scrollX, y, nullptr);
            LineTo(dc, m_scrollX + 10000, y);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    // Two passes over the map: shapes first, then links, so that a link lies on top of the shapes
    // it crosses.
    for (bool links : {false, true})
        for (const auto& [id, node] : control->m_nodes)
            if (node->IsLink() == links) node->Draw(dc, 0, g);
    m_focusToggle = 0;  // a fresh paint shows the selection plainly
    DrawSelectionFeedback(dc);
    HGDIOBJ oldPen = SelectObject(dc, m_dottedPen);
    // The null brush makes Rectangle draw only an outline, leaving the objects beneath visible.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (!CRect(m_rubberBand).IsRectEmpty())
        Rectangle(dc, m_rubberBand.left, m_rubberBand.top, m_rubberBand.right, m_rubberBand.bottom);
    if (!CRect(m_selectionRect).IsRectEmpty())
        Rectangle(dc, m_selectionRect.left, m_selectionRect.top, m_selectionRect.right, m_selectionRect.bottom);
    // The same line serves a new link and an existing link whose start or end is being dragged.
    if (m_drawingMode || m_dragMode == drag_mode::kLinkStart || m_dragMode == drag_mode::kLinkEnd) {
        MoveToEx(dc, m_rubberStart.x, m_rubberStart.y, nullptr);
        LineTo(dc, m_rubberEnd.x, m_rubberEnd.y);
    }
    // The old objects go back into the context so that m_dottedPen is not left selected in it; GDI
    // does not delete a pen that is still selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void CMainView::DrawSelectionFeedback(HDC dc) {
    if (!m_selectedNode || m_drawingMode) return;
    // The toggle makes the frame blink. OnDraw sets it to 0 and the outline is drawn plainly; the
    // next timer tick inverts the same pixels, the one after draws plainly again, and so on every
    // 300 milliseconds.
    const int previousMode = SetROP2(dc, m_focusToggle ? R2_NOT : R2_COPYPEN);
    m_focusToggle = m_focusToggle ? 0 : 1;
    HGDIOBJ oldPen = SelectObject(dc, m_dottedPen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (m_editor && m_editor->m_hWnd) {
        RECT r;
        // The editor's rectangle comes in screen coordinates, so both corners go to client
        // coordinates first and then to diagram coordinates.
        m_editor->GetWindowRect(&r);
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r.right));
        OffsetRect(&r, m_scrollX, m_scrollY);  // the context draws in diagram coordinates
        Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    } else if (m_selectedNode->IsLink()) {
        const CNode* link = m_selectedNode;
        // FillRect ignores the drawing mode set above, so the handles stay solid black while the
        // route and crosses blink.
        for (const RECT& handle : m_handles) FillRect(dc, &handle, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The count is clamped to the size of the route array, so Polyline cannot read past it.
        Polyline(dc, link->m_route, std::clamp(link->m_routeCount, 0, kRoutePointCount));
        HPEN red = CreatePen(PS_SOLID, 1, RGB(0xFF, 0, 0));
        SelectObject(dc, red);
        for (int i = 0; i < link->m_textCount && i < kNodeTextCount; ++i) {
            const int x = link->m_texts[i].x, y = link->m_texts[i].y;
            // LineTo leaves out its end pixel, so the strokes end one unit further on: each covers
            // 7 pixels, from -3 to +3 around the text's anchor.
            MoveToEx(dc, x - 3, y - 3, nullptr);
            LineTo(dc, x + 4, y + 4);
            MoveToEx(dc, x + 3, y - 3, nullptr);
            LineTo(dc, x - 4, y + 4);
        }
        // The dotted pen is selected back before the red one is deleted, since a pen still
        // selected in a context is not deleted.
        SelectObject(dc, m_dottedPen);
        DeleteObject(red);
    } else {
        const RECT& r = m_selectedNode->m_rect;
        // Rectangle leaves out its right and bottom coordinate, so the frame's far edges fall on
        // r.right and r.bottom, and its near edges one unit outside the node.
        Rectangle(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SetROP2(dc, previousMode);
}

void CMainView::OnTimer(UINT_PTR id) {
    if (id == kAutoScrollTimer) {
        AutoScrollTick();
        return;
    }
    if (id != kBlinkTimer || !m_selectedNode || !m_hWnd) return;
    HDC dc = ::GetDC(m_hWnd);
    // This context does not come from OnDraw, so it needs the scroll origin set again before
    // anything is drawn in diagram coordinates.
    SetWindowOrgEx(dc, m_scrollX, m_scrollY, nullptr);
    DrawSelectionFeedback(dc);
    ::ReleaseDC(m_hWnd, dc);
}

// ---- Mouse, keys and scrolling -------------------------------------------------------------------

BOOL CMainView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The signed macros matter: with several monitors or a captured mouse, coordinates can be
    // negative. For messages without a point the values are simply not used.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_LBUTTONDOWN: OnLButtonDown(x, y); break;
    case WM_MOUSEMOVE: OnMouseMove(x, y, wParam); break;
    case WM_LBUTTONUP: OnLButtonUp(x, y); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(x, y); break;
    case WM_RBUTTONDOWN: OnRButtonDown(x, y, wParam); break;
    case WM_RBUTTONUP: UpdateBirdsEye(); break;
    case WM_RBUTTONDBLCLK:
        if (!m_editor || !m_editor->m_hWnd) return CView::OnWndMsg(message, wParam, lParam, result);
        m_editor->DestroyWindow();
        m_editor = nullptr;
        break;
    // Only the direction of the wheel counts: each message scrolls one grid step, however large
    // its delta.
    case WM_MOUSEWHEEL: OnScroll(1, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN); break;
    case WM_CAPTURECHANGED:
        // When the capture goes, for whatever reason, the cursor is released from any confinement,
        // so an interrupted drag cannot leave it caged.
        ClipCursor(nullptr);
        return CView::OnWndMsg(message, wParam, lParam, result);
    case WM_KEYDOWN:
        if (!OnKeyDown(static_cast<UINT>(wParam))) return CView::OnWndMsg(message, wParam, lParam, result);
        break;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); break;
    case WM_PARENTNOTIFY:
        // The child's id is in the high word. The notification arrives while the editor's window
        // still exists, so EndTextEdit can still work with it; every way of closing the editor
        // ends up here.
        if (LOWORD(wParam) == WM_DESTROY && HIWORD(wParam) == kEditorId && m_editor) EndTextEdit();
        break;
    case WM_CTLCOLOREDIT:
        if (m_editor && static_cast<HWND>(lParam) == m_editor->m_hWnd) {
            *result = static_cast<LRESULT>(m_editor->CtlColor(static_cast<HDC>(wParam)));
            // Returns directly, because the common end of the switch would overwrite the brush in
            // the result with 0.
            return TRUE;
        }
        return CView::OnWndMsg(message, wParam, lParam, result);
    case WM_HSCROLL: OnScroll(0, LOWORD(wParam)); break;
    case WM_VSCROLL: OnScroll(1, LOWORD(wParam)); break;
    case WM_SETCURSOR:
        // Default handling is skipped, as it would put the window class's cursor back.
        OnSetCursor();
        *result = TRUE;
        return TRUE;
    case WM_SIZE: {
        // The bird's-eye cells are as large as the visible part of the diagram.
        const BOOL handled = CView::OnWndMsg(message, wParam, lParam, result);
        // Done after the base class has handled the new size.
        UpdateBirdsEye();
        return handled;
    }
    case WM_SETFOCUS: {
        const BOOL handled = CView::OnWndMsg(message, wParam, lParam, result);
        // m_gridWidth is the view's copy of the template's value; it is read afresh on focus,
        // before the zoom box shows it.
        if (const CQz_FlowCtrl* control = Control()) m_gridWidth = control->m_template.gridWidth;
        if (CFrame* frame = Frame()) frame->ShowZoom(m_gridWidth);
        UpdateBirdsEye();
        return handled;
    }
    default: return CView::OnWndMsg(message, wParam, lParam, result);
    }
    *result = 0;
    return TRUE;
}

void CMainView::DrawRubberLine() {
    // Nothing is drawn here: the line's box is invalidated and OnDraw paints the line. Ends may
    // lie in any order, and 2 units are added around them, so a line from (100, 100) to (40, 160)
    // gives the box (38, 98) to (102, 162).
    RECT box{std::min(m_rubberStart.x, m_rubberEnd.x) - 2, std::min(m_rubberStart.y, m_rubberEnd.y) - 2,
             std::max(m_rubberStart.x, m_rubberEnd.x) + 2, std::max(m_rubberStart.y, m_rubberEnd.y) + 2};
    OffsetRect(&box, -m_scrollX, -m_scrollY);
    InvalidateRect(m_hWnd, &box, TRUE);
}

BOOL CMainView::OnKeyDown(UINT key) {
    // While a text is edited every key belongs to the editor and counts as handled, so neither
    // scrolling nor Delete reaches the diagram.
    if (m_editor && m_editor->m_hWnd) {
        m_editor->SendMessage(WM_KEYDOWN, key, 0);
        return TRUE;
    }
    switch (key) {
    case VK_ESCAPE: SetTool(static_cast<int>(frame_command::kPointer)); return TRUE;
    case VK_PRIOR: OnScroll(1, SB_PAGEUP); return TRUE;
    case VK_NEXT: OnScroll(1, SB_PAGEDOWN); return TRUE;
    case VK_LEFT: OnScroll(0, SB_LINEUP); return TRUE;
    case VK_RIGHT: OnScroll(0, SB_LINEDOWN); return TRUE;
    case VK_UP: OnScroll(1, SB_LINEUP); return TRUE;
    case VK_DOWN: OnScroll(1, SB_LINEDOWN); return TRUE;
    case VK_DELETE: {
        CQz_FlowCtrl* control = Control();
        // With a shape or link tool active the key does nothing, but is still reported as handled.
        if (!control || !m_selectedNode || m_currentTool != static_cast<int32_t>(frame_command::kPointer)) return TRUE;
        // The host can refuse the deletion, and then the selection and its handles stay as they
        // are.
        if (control->FireAskToDeleteNode(m_selectedNode)) {
            DeleteNode(m_selectedId, TRUE);
            ShowSelectionStyle();
            m_handles.clear();
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

void CMainView::OnScroll(int bar, UINT code) {
    // The first scroll while a text is edited only closes (and so commits) the editor.
    if (m_editor && m_editor->m_hWnd) {
        // As in SetTool, m_editor must still be set while the window is destroyed, or the text
        // would not be committed.
        m_editor->DestroyWindow();
        m_editor = nullptr;
        return;
    }
    const int which = bar == 0 ? SB_HORZ : SB_VERT;
    CRect client;
    GetClientRect(&client);
    // At least 1, because the page size divides by it.
    const int zoom = std::max(1, m_gridWidth);
    // A page is a whole number of grid cells: a client width of 730 at a grid of 100 scrolls 700.
    // A window smaller than one cell gives a page of 0, and paging does not move it.
    const int page = ((bar == 0 ? client.Width() : client.Height()) / zoom) * zoom;
    int& position = bar == 0 ? m_scrollX : m_scrollY;
    SCROLLINFO info;
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_hWnd, which, &info);
    int step = 0;
    switch (code) {
    case SB_LINEUP: step = -m_gridWidth; break;
    case SB_LINEDOWN: step = m_gridWidth; break;
    case SB_PAGEUP: step = -page; break;
    case SB_PAGEDOWN: step = page; break;
    case SB_THUMBTRACK:
    // The dragged position is read from the scroll info, which holds 32 bits where the message
    // carries 16. It becomes a difference so that all codes share the clamping and moving below.
    case SB_THUMBPOSITION: step = info.nTrackPos - position; break;
    // Other codes, such as the end of a scroll, leave the step at 0 and return at the comparison
    // below.
    default: break;
    }
    // The distance moved is taken after clamping: a line down from 30950 at a grid of 100 stops at
    // 31000 and moves the picture by 50, not 100.
    const int wanted = std::clamp(position + step, 0, kScrollExtent);
    if (wanted == position) return;
    const int moved = wanted - position;
    // The new position is stored before the window scrolls, since UpdateWindow paints the
    // uncovered strip at once and OnDraw takes its origin from it.
    position = wanted;
    SetScrollPos(m_hWnd, which, position, TRUE);
    ScrollWindow(m_hWnd, bar == 0 ? -moved : 0, bar == 0 ? 0 : -moved, nullptr, nullptr);
    UpdateWindow();
    if (CFrame* frame = Frame()) frame->ViewScrolled(bar, position);
}

void CMainView::ScrollTo(int x, int y) {
    m_scrollX = std::clamp(x, 0, kScrollExtent);
    m_scrollY = std::clamp(y, 0, kScrollExtent);
    // Without a window the positions are only stored.
    if (!m_hWnd) return;
    SetScrollPos(m_hWnd, SB_HORZ, m_scrollX, TRUE);
    SetScrollPos(m_hWnd, SB_VERT, m_scrollY, TRUE);
    // Both axes may jump any distance, so everything is repainted instead of shifting the picture
    // as OnScroll does.
    Invalidate(TRUE);
    if (CFrame* frame = Frame()) {
        frame->ViewScrolled(0, m_scrollX);
        frame->ViewScrolled(1, m_scrollY);
    }
}

// ---- Drop target -----------------------------------------------------------------------------------

DWORD CViewDropTarget::OnDragEnter(HWND, DropData* data, DWORD, POINT) {
    CQz_FlowCtrl* control = view_->Control();
    // The host is asked only once, on entry; OnDragOver and OnDrop use the remembered answer, and
    // without a control the drag is refused.
    view_->m_dragAccepted = control && control->FireEnterDrag(data) ? TRUE : FALSE;
    return view_->m_dragAccepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DWORD CViewDropTarget::OnDragOver(HWND, DropData*, DWORD, POINT) {
    return view_->m_dragAccepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CViewDropTarget::OnDragLeave(HWND) { view_->m_dragAccepted = FALSE; }

BOOL CViewDropTarget::OnDrop(HWND, DropData* data, DWORD, POINT client) {
    if (!view_->m_dragAccepted) return FALSE;
    // Cleared before the host is told, so the finished drag leaves no acceptance behind.
    view_->m_dragAccepted = FALSE;
    if (CQz_FlowCtrl* control = view_->Control())
        control->FireObjectDroped(data, client.x + view_->m_scrollX, client.y + view_->m_scrollY);
    return TRUE;
}
