// The windows of a tree display: the tree window (painting, scrolling, selection, collapsing,
// dragging), the tool bar (launch, lock, unlock, across, down, select and deselect all, eight level
// buttons) and the state bar (message and hints). Each finds its display through its frame.
#include "app/orgdialogs/field_name_list.h"
#include "app/orgdialogs/tree_display.h"
#include "app/orgdialogs/tree_display_registry.h"

#include "app/documents/record_getters.h"

#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/scroll.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <string>

namespace {

// Runs the child windows of a tree display and creates them, with its frame, on an owner window.
// The tree, tool bar and state bar procedures look up the display through the parent frame and
// fall back on DefWindowProcA when there is none. Clicks in the tree change the display's
// selection and are reported to the owner by synchronous messages; the tool bar changes
// orientation, levels, zoom and locks, and sends hint numbers to the state bar. Creation starts
// with the frame and continues with the tree view, whose WM_CREATE measures the font that the tool
// bar's layout needs. Destroying the tree window frees the display.
constexpr COLORREF kPanelGrey = RGB(192, 192, 192);
// Returned by ToolBarHintAt when no button is hit. It has to lie outside the range of hint
// indexes, so that the state bar falls back on the display's message.
constexpr int32_t kNoHint = 10;
constexpr WORD kZoomInButton = 9, kZoomOutButton = 10;  // tool-bar push buttons after the level buttons 1 to 8
// Sent by the tree window to its tool bar after a click in Data Fields; it runs ChooseDataField
// just as the launch button does.
constexpr UINT kFieldChoice = 1339;
// The first goes to the display's owner, the other two to the owner's parent.
constexpr UINT kFieldChosen = 2258, kFieldNameChosen = 2260, kFieldPathChosen = 2261;
constexpr size_t kChoiceNameBytes = 100;

// Shared by all displays.
struct TreeWindowsShared {
    // True from the start of a drag in a tree window until the button is released; MouseMove then
    // leaves the cursor alone and starts no second drag.
    bool dragRunning = false;
    // Handle of the drag cursor last loaded. The code compares it with GetCursor() to tell whether
    // that cursor is the one showing.
    HCURSOR dragCursor = 0;
    // The level button last shown as pushed, in whichever display; its window may be gone by the
    // time it is used again, hence the IsWindow test.
    HWND pushedLevelButton = 0;
    int32_t clientHeight = 0;
};

TreeWindowsShared& Shared() {
    static TreeWindowsShared shared;
    return shared;
}

const win32::ResetRegistration kResetTreeWindows([] { Shared() = TreeWindowsShared{}; });

// A child's parent is the frame, so the lookup works for the three child windows alike. The result
// can be null, and the window procedures test for that first.
CTreeDisplay* DisplayOfChild(HWND window) { return TreeDisplayOfFrame(GetParent(window)); }

HWND OwnerOf(const CTreeDisplay& d) { return d.frame ? GetParent(d.frame) : 0; }

// SendMessageA returns after the owner has handled the message, so the owner sees the display
// exactly as it stands at the call. That makes the order of these calls and the changes to
// selectedRow significant. Without an owner the message is dropped.
void SendOwner(const CTreeDisplay& d, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HWND owner = OwnerOf(d)) SendMessageA(owner, message, wParam, lParam);
}

void RegisterTreeClass(HINSTANCE instance, const std::string& name, WNDPROC procedure, UINT style, int extra, HCURSOR cursor) {
    WNDCLASSA existing{};
    // The first registration of a name in a module stays in force, so opening a display with the
    // same title again reuses its class.
    if (GetClassInfoA(instance, name.c_str(), &existing)) return;
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = extra;
    wc.hInstance = instance;
    wc.hCursor = cursor;
    wc.lpszClassName = name.c_str();
    RegisterClassA(&wc);
}

void EndDrag(CTreeDisplay&) {
    TreeWindowsShared& s = Shared();
    // The handle is given up only while it is the cursor showing; otherwise it stays stored and
    // SetDragCursor replaces it at the next use. Capture and dragRunning are cleared in either
    // case.
    if (s.dragCursor && GetCursor() == s.dragCursor) {
        DestroyCursor(s.dragCursor);
        s.dragCursor = 0;
    }
    ReleaseCapture();
    s.dragRunning = false;
}

void SetDragCursor(CTreeDisplay& d) {
    TreeWindowsShared& s = Shared();
    // Loads again only when there is no handle or another cursor has been set meanwhile, so a
    // series of calls during one drag keeps the same handle. If loading fails, the present cursor
    // stays.
    if (!s.dragCursor || GetCursor() != s.dragCursor) s.dragCursor = LoadCursorA(d.instance, "drag");
    if (s.dragCursor) SetCursor(s.dragCursor);
}

// With scrollV 12, rowHeight 16 and y 40 the result is 12 + 2 = 14. The row may lie past the end
// of rows, so a caller that indexes with it must check. A rowHeight of 0 gives the first visible
// row.
int32_t RowAt(const CTreeDisplay& d, int32_t y) { return d.scrollV + (d.rowHeight > 0 ? y / d.rowHeight : 0); }

void Repaint(HWND window) {
    if (window) InvalidateRect(window, nullptr, TRUE);
}

int32_t ClampStep(int32_t step, int32_t position, int32_t range) {
    // Keeps position + step between 0 and range: at position 3 of 10, a step of -5 becomes -3 and
    // a step of 20 becomes 7. The range must not be negative, or the lower bound of std::clamp
    // would exceed the upper one.
    return std::clamp(step, -position, range - position);
}

// Turns a scroll request into a signed step from the present position; ClampStep afterwards cuts
// it to the range. With range 20 and page 5, a page down from 14 gives 5 and from 15 gives 0. The
// thumb position is absolute, so the present position is subtracted.
int32_t ScrollRequestStep(WORD request, WORD thumb, int32_t position, int32_t range, int32_t page) {
    switch (request) {
    case SB_LINEUP: return -1;
    case SB_LINEDOWN: return position < range - 1 ? 1 : 0;
    case SB_PAGEUP: return -page;
    case SB_PAGEDOWN: return position < range - page ? page : 0;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumb - position;
    case SB_TOP: return -position;
    case SB_BOTTOM: return range - position;
    default: return 0;
    }
}

void ToggleCollapse(CTreeDisplay& d, HWND window, int32_t x, int32_t y) {
    // An id of 0 means that nothing was hit. The search is then skipped and node stays negative.
    const int32_t id = d.orientation == 1 ? d.HitTestVertical(x, y, 1) : d.HitTestHorizontal(x, y);
    const int32_t node = id != 0 ? d.FindTreeNode(id) : -1;
    bool flipped = false;
    if (node >= 0 && !d.nodes[static_cast<size_t>(node)].children.empty()) {
        d.nodes[static_cast<size_t>(node)].collapsed ^= 1;
        flipped = true;
    }
    // The rows are invalidated before the rebuild, while their indexes still match what is on the
    // screen.
    d.InvalidateSelectionRows(d.selectedRow);
    if (!flipped) return;
    // Rebuilding changes which row index stands for which node, so the selected row and the marks,
    // which are row numbers, are dropped rather than left pointing at other nodes.
    d.RebuildTreeRows();
    d.selectedRow = -1;
    Repaint(window);
    d.ClearRowMarks();
}

// A row chosen in a field display goes to the host's parent: the expression tree in path mode sends
// the path with the member records' keys (2261, the receiver frees the blocks), else the field's
// name and the copy's index (2260, the buffer valid during the call).
void SendFieldChoice(CTreeDisplay& d) {
    // selectedRow must be a valid row index here; the caller makes sure that it is not negative
    // after its hit test.
    const CTreeDisplay::TreeRow& row = d.rows[static_cast<size_t>(d.selectedRow)];
    const CTreeDisplay::TreeNode& node = d.nodes[static_cast<size_t>(row.node)];
    // The first id that is not zero wins, in the order baseId, groupId, id: with 0, 40 and 7 the
    // field is 40.
    const int32_t field = node.baseId != 0 ? node.baseId : node.groupId != 0 ? node.groupId : node.id;
    HWND owner = OwnerOf(d);
    HWND parent = owner ? GetParent(owner) : 0;
    if (!parent) return;
    if (ExpressionTreePathMode() && d.HasTitle(tree_kind::Expression)) {
        // A newer choice frees one not taken.
        StoreFieldChoicePath(ChoicePathBlocks{});
        ChoicePathBlocks path = d.BuildRowPathWithLinks(d.selectedRow);
        // The count is read before Pack, so that the number sent does not depend on what packing
        // does to the path. A null result from Pack sends nothing.
        const int32_t count = path.count();
        if (HGLOBAL pair = path.Pack()) SendMessageA(parent, kFieldPathChosen, static_cast<WPARAM>(count), static_cast<LPARAM>(pair));
        return;
    }
    char name[kChoiceNameBytes] = {};
    bytes::store_text(name, 0, sizeof name, GetFieldName(field));
    // The occurrence counts from 1 and the message carries an index from 0, so the first copy is
    // sent as 0. The name can live on the stack because SendMessageA waits for the receiver.
    SendMessageA(parent, kFieldNameChosen, static_cast<WPARAM>(row.occurrence - 1), reinterpret_cast<LPARAM>(name));
}

// The field chosen in the Data Fields display: its path is kept for the host, which 2258 tells.
void ChooseDataField(CTreeDisplay& d) {
    // The tool bar's button can be pressed with nothing selected, so the row is checked here
    // before it is used as an index.
    if (d.selectedRow < 0 || d.selectedRow >= static_cast<int32_t>(d.rows.size())) return;
    const int32_t id = d.rows[static_cast<size_t>(d.selectedRow)].id;
    // Outside mode 5, a root that has children can be refused as a choice. Nothing is stored or
    // sent then, and the earlier stored path stays.
    if (FieldTreeMode() != 5 && d.IsTreeRoot(id) && d.CountChildren(id) > 0 && IsFieldChoiceRefused(id)) return;
    // The path is stored before the message goes out, because the message carries no data and the
    // host must find the path when it is told.
    StoreFieldChoicePath(d.BuildRowPath(d.selectedRow));
    SendOwner(d, kFieldChosen, 0, 0);
}

// Settles a click or a drag. A release outside the window, on the row already selected, or with
// Ctrl as a row mark is dealt with first and returns. What remains is a hit test, whose result is
// a drop, a choice or a toggled selection. The variable drop is 0 for a plain click, 1 for a drop
// and 2 for a drop with Ctrl.
void LeftButtonUp(CTreeDisplay& d, HWND window, WPARAM keys, int32_t x, int32_t y) {
    TreeWindowsShared& s = Shared();
    RECT client{};
    GetClientRect(window, &client);
    // During a drag the window holds the mouse capture, so a release elsewhere arrives here with
    // coordinates outside the client area, possibly negative. It cancels the drag.
    if (x < client.left || y < client.top || x > client.right || y > client.bottom) {
        if (s.dragCursor && GetCursor() == s.dragCursor) {
            DestroyCursor(s.dragCursor);
            s.dragCursor = 0;
        }
        d.dragOver = 0;
        s.dragRunning = false;
        ReleaseCapture();
        SendOwner(d, tree_msg::Cleared, 0, 0);
        d.InvalidateSelectionRows(d.selectedRow);
        SendOwner(d, tree_msg::SelectionChanged, 0, 0);
        // The selection is cleared last, so the invalidation above still finds its row and the
        // owner can still read it while handling both messages.
        d.selectedRow = -1;
        return;
    }
    // A release on the selected row of the vertical tree ends a drag that went nowhere and keeps
    // the selection; without a drag it removes the selection.
    if (d.orientation == 1 && d.selectedRow >= 0 && d.selectedRow == RowAt(d, y)) {
        if (s.dragRunning) EndDrag(d);
        else d.selectedRow = -1;
        SendOwner(d, tree_msg::Cleared, 0, 0);
        // The row is worked out from y again, since selectedRow may have become -1 just above.
        d.InvalidateSelectionRows(RowAt(d, y));
        SendOwner(d, tree_msg::SelectionChanged, 0, 0);
        return;
    }
    int32_t drop = 0;
    const bool control = (keys & MK_CONTROL) != 0;
    if (control && d.HasTitle(tree_kind::StructureFields)) {
        if (!s.dragRunning) {
            // Marks are stored counting from 1, so a click on row 4 is kept as 5. Row indexes
            // derived from a mark need the 1 taken off again.
            const int32_t r = RowAt(d, y) + 1;
            auto it = std::find(d.rowMarks.begin(), d.rowMarks.end(), r);
            if (it == d.rowMarks.end()) {
                const bool wasEmpty = d.rowMarks.empty();
                d.rowMarks.push_back(r);
                // Only the first mark announces its row to the owner, with the id in the high word
                // and 0 in the low word: id 7 is sent as 458752. The size test matters because a
                // click below the last row also yields a row number.
                if (wasEmpty && r - 1 < static_cast<int32_t>(d.rows.size()))
                    SendOwner(d, tree_msg::RowPair, 0,
                              static_cast<LPARAM>(static_cast<uint32_t>(d.rows[static_cast<size_t>(r - 1)].id) << 16));
            } else {
                d.rowMarks.erase(it);
            }
            d.InvalidateTreeRow(r - 1);
            SendOwner(d, tree_msg::SelectionChanged, 0, 0);
            return;
        }
        EndDrag(d);
        drop = 2;
    } else if (s.dragRunning) {
        EndDrag(d);
        drop = control ? 2 : 1;
    }
    // Kept because the hit test below can change selectedRow; the invalidation at the end needs
    // the row that was selected before.
    const int32_t earlier = d.selectedRow;
    const int32_t hit = d.orientation == 1 ? d.HitTestVertical(x, y, 0) : d.HitTestHorizontal(x, y);
    // On an empty spot a drop is reported to the owner as Cleared and then DropOnEmpty; a plain
    // click there sends nothing.
    if (hit == 0) {
        if (drop) {
            SendOwner(d, tree_msg::Cleared, 0, 0);
            SendOwner(d, tree_msg::DropOnEmpty, 0, 0);
        }
        return;
    }
    if ((FieldTreeMode() == 5 || d.HasTitle(tree_kind::Expression) || d.HasTitle(tree_kind::DataFields)) && d.selectedRow >= 0)
        SendFieldChoice(d);
    // A drop on a node sends the selected row's id in the high word, with wParam 1 for a plain
    // drop and 0 with Ctrl. Without a selected row the release is treated as a click.
    if (drop && d.selectedRow >= 0) {
        SendOwner(d, tree_msg::RowPair, drop == 1 ? 1 : 0,
                  static_cast<LPARAM>(static_cast<uint32_t>(d.rows[static_cast<size_t>(d.selectedRow)].id) << 16));
    } else {
        SendOwner(d, tree_msg::SelectionChanged, 0, 0);
        const int32_t node = d.FindTreeNode(hit);
        if (node >= 0) {
            CTreeDisplay::TreeNode& n = d.nodes[static_cast<size_t>(node)];
            // A click toggles the node. Field displays do not set the flag here, though one
            // already set is still cleared.
            if (n.selected) {
                n.selected = 0;
            } else if (!d.IsFieldTitle()) {
                n.selected = 1;
                if (d.HasTitle(tree_kind::InstructionSheet)) {
                    // In the instruction sheet one click is the whole choice. The owner gets
                    // Closing with the chosen id here, and a second Closing with 0 when the tree
                    // window is destroyed.
                    SendOwner(d, tree_msg::Closing, static_cast<WPARAM>(hit), 0);
                    Repaint(window);
                    DestroyWindow(d.frame);
                    // Destroying the frame also destroys the tree window, whose WM_DESTROY frees
                    // the display. Nothing may touch d after that, so the method leaves at once.
                    return;
                }
            }
            // The procedure chooser (mode 5) answers its choice the same way.
            if (d.HasTitle(tree_kind::DataFields)) SendMessageA(d.toolBar, kFieldChoice, 0, 0);
            if (d.HasTitle(tree_kind::StructureFields) && d.selectedRow >= 0)
                SendOwner(d, tree_msg::RowPair, 0, d.GetRowParentPair(d.selectedRow, nullptr));
        }
    }
    // In the org chart and the process tree a click changes how a node looks, and a node can fill
    // several rows, so its visible rows are repainted, or the whole window in the horizontal
    // layout. The other displays need just the old and new selected rows.
    if (!d.HasTitle(tree_kind::OrgChart) && !d.HasTitle(tree_kind::ProcessTree)) d.InvalidateSelectionRows(earlier);
    else if (d.orientation == 1) d.InvalidateNodeRows(d.FindTreeNode(hit));
    else Repaint(window);
}

void MouseMove(CTreeDisplay& d, HWND window, WPARAM keys, int32_t x, int32_t y) {
    TreeWindowsShared& s = Shared();
    if (d.orientation == 0 && d.HitTestHorizontal(x, y) != 0) {
        SetCursor(LoadCursorA(0, IDC_CROSS));
        return;
    }
    if (d.orientation == 1 && d.HitTestVertical(x, y, 1) != 0) {
        // A drag starts only in the vertical Structure Fields tree, with the left button held over
        // a node, and only if no drag is running here or passing over from elsewhere.
        if ((keys & MK_LBUTTON) && !d.dragOver && !s.dragRunning && d.HasTitle(tree_kind::StructureFields)) {
            d.HitTestVertical(x, y, 0);
            // The hit test can leave selectedRow negative, for which the call is repeated, so that
            // the drag has a row to carry.
            if (d.selectedRow < 0) d.HitTestVertical(x, y, 0);
            d.InvalidateSelectionRows(d.selectedRow);
            SendOwner(d, tree_msg::RowPair, 0, d.GetRowParentPair(d.selectedRow, nullptr));
            if (HWND owner = OwnerOf(d)) SendMessageA(GetParent(owner), WM_COMMAND, 9005, 0);
            SetDragCursor(d);
            // Capture brings later moves and the release to this window even when the mouse is
            // outside it; LeftButtonUp depends on that to end the drag.
            SetCapture(window);
            s.dragRunning = true;
            return;
        }
        // Over a node, a drag in progress keeps its own cursor instead of changing to the cross.
        if (s.dragRunning || d.dragOver) return;
        SetCursor(LoadCursorA(0, IDC_CROSS));
        return;
    }
    if (d.dragOver) SetDragCursor(d);
    else if (!s.dragRunning) SetCursor(LoadCursorA(0, IDC_ARROW));
}

LRESULT TreeViewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CTreeDisplay* found = DisplayOfChild(window);
    if (!found) return DefWindowProcA(window, message, wParam, lParam);
    CTreeDisplay& d = *found;
    // Signed extraction matters because captured mouse positions can be negative. For messages
    // other than mouse messages these two values carry no meaning and are not used.
    const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_CREATE: {
        HDC dc = GetDC(window);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        ReleaseDC(window, dc);
        // At least 1, so that the box, row and indent sizes derived from it cannot be 0. A width
        // of 7 gives boxes of 48 and rows and indents of 14 pixels.
        d.charWidth = std::max<int32_t>(1, tm.tmAveCharWidth);
        d.charHeight = tm.tmHeight + tm.tmExternalLeading;
        d.boxWidth = d.boxHeight = 6 * d.charWidth + 6;
        d.rowHeight = d.indent = 2 * d.charWidth;
        return 0;
    }
    case WM_DESTROY:
        // The owner is told while the display still exists. ForgetTreeDisplay frees it, so d must
        // not be used afterwards.
        SendOwner(d, tree_msg::Closing, 0, 0);
        ForgetTreeDisplay(&d);
        return 1;
    case WM_SIZE:
        Shared().clientHeight = HIWORD(static_cast<uintptr_t>(lParam));
        // The ranges are set without redrawing, and the positions that follow redraw each scroll
        // bar once.
        SetScrollRange(window, SB_VERT, 0, d.rangeV, FALSE);
        SetScrollPos(window, SB_VERT, d.scrollV, TRUE);
        SetScrollRange(window, SB_HORZ, 0, d.rangeH, FALSE);
        SetScrollPos(window, SB_HORZ, d.scrollH, TRUE);
        return 0;
    case tree_msg::Relayout: {
        HWND owner = OwnerOf(d);
        RECT r{};
        GetClientRect(owner, &r);
        r.top += d.barHeight;
        // The space at the bottom is for the state bar; Structure Fields uses that height for the
        // tree. With a client height of 300 and bars of 24, the tree gets 252 pixels, or 276 in
        // Structure Fields.
        if (!d.HasTitle(tree_kind::StructureFields)) r.bottom -= d.barHeight;
        RECT now{};
        GetWindowRect(window, &now);
        MoveWindow(window, r.left, r.top, r.right - r.left, std::max<LONG>(0, r.bottom - r.top), FALSE);
        // The state bar gets the width in wParam and its place in lParam, the top in the high word
        // and the left in the low word. Its own Relayout unpacks them in the same way.
        if (d.stateBar)
            SendMessageA(d.stateBar, tree_msg::Relayout, static_cast<WPARAM>(r.right - r.left),
                         static_cast<LPARAM>((static_cast<uint32_t>(r.bottom) << 16) | (static_cast<uint32_t>(r.left) & 0xFFFF)));
        return 0;
    }
    case WM_PAINT: {
        // Layout comes before BeginPaint, so the tree is painted at the size that fits the owner
        // now. The move itself asks for no repaint, which would be redundant here.
        SendMessageA(window, tree_msg::Relayout, 0, 0);
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        if (d.orientation == 1) d.PaintVerticalTree(window, dc, d.scrollH, d.scrollV, 0);
        else d.PaintHorizontalTree(window, dc, d.scrollH, d.scrollV, 0);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_HSCROLL: {
        int32_t step = ScrollRequestStep(LOWORD(wParam), HIWORD(wParam), d.scrollH, d.rangeH, 5);
        if (LOWORD(wParam) == SB_PAGEUP) step = -5;
        step = ClampStep(step, d.scrollH, d.rangeH);
        if (step == 0) return 0;
        // scrollH must be up to date before UpdateWindow, because the painting it triggers reads
        // the new position.
        d.scrollH += step;
        // One step is a column: an indent plus 4 pixels in the vertical tree, a box plus 4 in the
        // horizontal one. With an indent of 14, a step of 2 moves the picture 36 pixels to the
        // left, and UpdateWindow paints the strip that this uncovers.
        ScrollWindow(window, -step * (d.orientation == 1 ? d.indent + 4 : d.boxWidth + 4), 0, nullptr, nullptr);
        UpdateWindow(window);
        SetScrollPos(window, SB_HORZ, d.scrollH, TRUE);
        return 0;
    }
    case WM_VSCROLL: {
        RECT client{};
        GetClientRect(window, &client);
        // A page is the number of whole rows that fit in the window; a rowHeight of 0 gives a page
        // of 0, which makes page requests do nothing.
        const int32_t page = d.rowHeight > 0 ? (client.bottom - client.top) / d.rowHeight : 0;
        int32_t step = ScrollRequestStep(LOWORD(wParam), HIWORD(wParam), d.scrollV, d.rangeV, page);
        step = ClampStep(step, d.scrollV, d.rangeV);
        if (step == 0) return 0;
        d.scrollV += step;
        Repaint(window);
        SetScrollPos(window, SB_VERT, d.scrollV, TRUE);
        return 0;
    }
    case WM_MOUSEMOVE:
        MouseMove(d, window, wParam, x, y);
        return 0;
    case WM_LBUTTONDOWN:
        // Pressing on an empty spot tells the owner that the selection is cleared, but selectedRow
        // itself stays as it is here.
        if (d.orientation == 1 && d.HitTestVertical(x, y, 1) == 0) {
            SendOwner(d, tree_msg::Cleared, 0, 0);
            SendOwner(d, tree_msg::SelectionChanged, 0, 0);
            d.InvalidateSelectionRows(d.selectedRow);
        }
        return 0;
    case WM_LBUTTONUP:
        LeftButtonUp(d, window, wParam, x, y);
        return 0;
    case WM_LBUTTONDBLCLK: {
        // The first release of a double click has already gone through LeftButtonUp, and the hit
        // test below may change the row again. An earlier selection is put back if the test leaves
        // none, so the owner finds a row when one was known.
        const int32_t kept = d.selectedRow;
        if (d.orientation == 1) d.HitTestVertical(x, y, 0);
        if (kept >= 0 && d.selectedRow < 0) d.selectedRow = kept;
        SendOwner(d, tree_msg::DoubleClick, 0, 0);
        return 0;
    }
    case WM_RBUTTONDOWN:
        ToggleCollapse(d, window, x, y);
        return 0;
    case tree_msg::DragOver:
        SetDragCursor(d);
        // Keeps MouseMove from starting a drag of its own until DragLeft or a release outside the
        // window resets it.
        d.dragOver = 1;
        return 0;
    case tree_msg::DragLeft:
        if (Shared().dragCursor && GetCursor() == Shared().dragCursor) {
            DestroyCursor(Shared().dragCursor);
            Shared().dragCursor = 0;
        }
        d.dragOver = 0;
        return 0;
    case tree_msg::ShowLevels:
        // The cast by way of a signed type keeps a negative level intact; the tool bar uses -1 for
        // all levels.
        d.ShowTreeLevels(static_cast<int32_t>(static_cast<intptr_t>(wParam)));
        Repaint(window);
        return 0;
    case tree_msg::ZoomBoxesIn:
    case tree_msg::ZoomBoxesOut:
    case tree_msg::ZoomFontIn:
    case tree_msg::ZoomFontOut: {
        const int32_t changed = message == tree_msg::ZoomBoxesIn    ? d.ZoomBoxesIn()
                                : message == tree_msg::ZoomBoxesOut ? d.ZoomBoxesOut()
                                : message == tree_msg::ZoomFontIn   ? d.ZoomFontIn()
                                                                    : d.ZoomFontOut();
        if (changed) Repaint(window);
        // The sender learns whether the zoom had an effect; 0 also means that no repaint was
        // requested.
        return changed;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

int32_t HitToolBarButton(int32_t barHeight, int32_t x, int32_t y, int32_t left, int32_t top) {
    // Both edges count as hits: a button at left 100 takes x from 100 to 124. Where two areas
    // touch, the one that the caller tests first wins.
    return left <= x && x <= left + 24 && top <= y && y <= top + barHeight - 6 ? 1 : 0;
}

void DrawButton(CTreeDisplay& d, HWND bar, int bitmap, int32_t left) {
    // Draws outside WM_PAINT, so the pressed look lasts until the button is released or the bar
    // repaints, which uses the unpressed pictures.
    HDC dc = GetDC(bar);
    CTreeDisplay::StretchBitmapAt(dc, d.bitmaps[bitmap], left, d.bitmapTop, d.bitmapWidth, d.bitmapHeight);
    ReleaseDC(bar, dc);
}

void WriteLockStates(CTreeDisplay& d) {
    HGLOBAL block = d.ExportLockStates();
    if (!block) return;
    // The count passed is the number of nodes, so the exported block must hold a state for each of
    // them. The block belongs to this function and is freed after the call.
    SetProcessesByte564(block, static_cast<int32_t>(d.nodes.size()));
    GlobalFree(block);
}

// Acts at once for launch, lock, unlock and the two orientations, while select all and deselect
// all just show the press and take effect in ToolBarButtonUp. Buttons that a display does not show
// are excluded by its title, since their positions must not react.
void ToolBarButtonDown(CTreeDisplay& d, HWND bar, int32_t x, int32_t y) {
    const bool processTree = d.HasTitle(tree_kind::ProcessTree);
    auto on = [&](int32_t left) { return HitToolBarButton(d.barHeight, x, y, left, d.bitmapTop) != 0; };
    if (d.HasTitle(tree_kind::DataFields) && on(d.launchLeft)) {
        ChooseDataField(d);
        return;
    }
    if (processTree && on(d.launchLeft)) {
        HGLOBAL ids = 0;
        int32_t count = 0;
        d.ExportSelectedIds(&ids, &count);
        if (count == 0) {
            MessageBoxA(GetFocus(), "No selected processes to open", "Error", MB_OK);
            return;
        }
        TreeProcessOpener()(ids, count);
        // The block is freed as soon as the opener returns, so the opener must not keep the
        // handle.
        GlobalFree(ids);
        if (HWND owner = OwnerOf(d)) {
            // An MDI child goes through its client so the client picks the next active child.
            if (GetWindowLongA(owner, GWL_EXSTYLE) & WS_EX_MDICHILD)
                SendMessageA(GetParent(owner), WM_MDIDESTROY, static_cast<WPARAM>(owner), 0);
            else
                DestroyWindow(owner);
        }
        // Closing the owner takes the display's windows with it, so d may already be freed here
        // and must not be used.
        return;
    }
    if (processTree && on(d.lockLeft)) {
        DrawButton(d, bar, tree_bitmap::LockPressed, d.lockLeft);
        d.lockPressed = 1;
        // The locks are applied and written while the selection still exists; the release clears
        // it afterwards.
        d.SetLockOnSelected(1);
        WriteLockStates(d);
    } else if (processTree && on(d.unlockLeft)) {
        DrawButton(d, bar, tree_bitmap::UnlockPressed, d.unlockLeft);
        d.unlockPressed = 1;
        d.SetLockOnSelected(0);
        WriteLockStates(d);
    } else if (on(d.acrossLeft)) {
        // Orientation 0 is the horizontal tree and 1 the vertical one. A click on the layout
        // already shown does nothing and so causes no flicker.
        if (d.orientation == 1) {
            d.orientation = 0;
            Repaint(d.tree);
        }
    } else if (on(d.downLeft)) {
        if (d.orientation == 0) {
            d.orientation = 1;
            Repaint(d.tree);
        }
    } else if (processTree && on(d.selectLeft)) {
        DrawButton(d, bar, tree_bitmap::SelectPressed, d.selectLeft);
        d.selectPressed = 1;
    } else if (processTree && on(d.deselectLeft)) {
        DrawButton(d, bar, tree_bitmap::DeselectPressed, d.deselectLeft);
        d.deselectPressed = 1;
    }
}

// Goes by the pressed flags and not by the mouse position, so a release elsewhere on the bar also
// completes the press. One flag is handled per release.
void ToolBarButtonUp(CTreeDisplay& d, HWND bar) {
    if (d.lockPressed) {
        DrawButton(d, bar, tree_bitmap::Lock, d.lockLeft);
        d.lockPressed = 0;
        d.SetSelectionAll(0);
    } else if (d.unlockPressed) {
        DrawButton(d, bar, tree_bitmap::Unlock, d.unlockLeft);
        d.unlockPressed = 0;
        d.SetSelectionAll(0);
    } else if (d.selectPressed) {
        DrawButton(d, bar, tree_bitmap::Select, d.selectLeft);
        d.selectPressed = 0;
        d.SetSelectionAll(1);
    } else if (d.deselectPressed) {
        DrawButton(d, bar, tree_bitmap::Deselect, d.deselectLeft);
        d.deselectPressed = 0;
        d.SetSelectionAll(0);
    }
}

// Returns the index of a text in the display's hints. The title tests match those for drawing and
// pressing, so hidden buttons give no hint.
int32_t ToolBarHintAt(const CTreeDisplay& d, int32_t x, int32_t y) {
    const bool processTree = d.HasTitle(tree_kind::ProcessTree);
    auto on = [&](int32_t left) { return HitToolBarButton(d.barHeight, x, y, left, d.bitmapTop) != 0; };
    if ((processTree || d.HasTitle(tree_kind::DataFields)) && on(d.launchLeft)) return 0;
    if (processTree && on(d.lockLeft)) return 2;
    if (processTree && on(d.unlockLeft)) return 3;
    if (on(d.acrossLeft)) return 4;
    if (on(d.downLeft)) return 5;
    if (processTree && on(d.selectLeft)) return 6;
    if (processTree && on(d.deselectLeft)) return 7;
    return kNoHint;
}

LRESULT TreeToolBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CTreeDisplay* found = DisplayOfChild(window);
    if (!found) return DefWindowProcA(window, message, wParam, lParam);
    CTreeDisplay& d = *found;
    switch (message) {
    case WM_CREATE: return 0;
    case WM_DESTROY: return 1;
    case kFieldChoice:
        ChooseDataField(d);
        return 0;
    case tree_msg::Relayout: {
        RECT r{};
        // The bar is created with a height of 0 and gets its real place, the top of the frame,
        // from this message.
        GetClientRect(d.frame, &r);
        MoveWindow(window, r.left, r.top, r.right - r.left, d.barHeight, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        RECT r{};
        GetClientRect(window, &r);
        CTreeDisplay::Draw3DPanel(dc, r.left, r.top, r.right, r.bottom, true, kPanelGrey);
        auto draw = [&](int bitmap, int32_t left) {
            CTreeDisplay::StretchBitmapAt(dc, d.bitmaps[bitmap], left, d.bitmapTop, 24, 18);
        };
        const bool processTree = d.HasTitle(tree_kind::ProcessTree);
        if (processTree || d.HasTitle(tree_kind::DataFields)) draw(tree_bitmap::Launch, d.launchLeft);
        draw(tree_bitmap::Across, d.acrossLeft);
        draw(tree_bitmap::Down, d.downLeft);
        if (processTree) {
            draw(tree_bitmap::Lock, d.lockLeft);
            draw(tree_bitmap::Unlock, d.unlockLeft);
            draw(tree_bitmap::Select, d.selectLeft);
            draw(tree_bitmap::Deselect, d.deselectLeft);
        }
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        if ((id == kZoomInButton || id == kZoomOutButton) && d.tree) {
            const bool in = id == kZoomInButton;
            // The zoom messages go through the tree window, which repaints itself when a size has
            // changed.
            SendMessageA(d.tree, in ? tree_msg::ZoomBoxesIn : tree_msg::ZoomBoxesOut, 0, 0);
            SendMessageA(d.tree, in ? tree_msg::ZoomFontIn : tree_msg::ZoomFontOut, 0, 0);
            return 0;
        }
        if (id < 1 || id > 8) return DefWindowProcA(window, message, wParam, lParam);
        HWND button = d.levelButtons[id - 1];
        TreeWindowsShared& s = Shared();
        // One pushed button is remembered for all displays, so pushing a level in one display
        // releases the button in another. IsWindow guards against a display closed in between.
        if (s.pushedLevelButton && s.pushedLevelButton != button && IsWindow(s.pushedLevelButton))
            SendMessageA(s.pushedLevelButton, BM_SETSTATE, FALSE, 0);
        // The focus goes before the pushed look is set: losing the focus releases a button.
        SendMessageA(button, WM_KILLFOCUS, 0, 0);
        SendMessageA(button, BM_SETSTATE, TRUE, 0);
        s.pushedLevelButton = button;
        // Buttons 1 to 7 show that many levels; button 8 passes -1 for all of them.
        d.ShowTreeLevels(id == 8 ? -1 : id);
        Repaint(d.tree);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d.stateBar)
            SendMessageA(d.stateBar, tree_msg::ToolBarHint,
                         static_cast<WPARAM>(ToolBarHintAt(d, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))), 0);
        return 0;
    case WM_LBUTTONDOWN:
        ToolBarButtonDown(d, window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        ToolBarButtonUp(d, window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void DrawStateText(CTreeDisplay& d, HWND window, HDC dc, const std::string& text) {
    RECT r{};
    GetClientRect(window, &r);
    HPEN pen = CreatePen(PS_SOLID, 1, kPanelGrey);
    HBRUSH brush = CreateSolidBrush(kPanelGrey);
    // Pen and brush share the panel's grey, so the rectangle erases the old text without leaving a
    // border. The margins keep the panel's edges intact.
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    Rectangle(dc, r.left + 10, r.top + 3, r.right - 10, r.bottom - 6);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    // The text uses three quarters of the tree's character size, cut to whole pixels: a width of 7
    // becomes 5 and a height of 16 becomes 12.
    HFONT font = d.CreateTreeFont(static_cast<int32_t>(0.75 * d.charWidth), static_cast<int32_t>(0.75 * d.charHeight), false);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkColor(dc, kPanelGrey);
    const std::string shown = text.empty() ? " " : text;
    TextOutA(dc, 10, 6, shown.c_str(), static_cast<int>(shown.size()));
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

LRESULT TreeStateBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CTreeDisplay* found = DisplayOfChild(window);
    if (!found) return DefWindowProcA(window, message, wParam, lParam);
    CTreeDisplay& d = *found;
    switch (message) {
    case WM_CREATE: return 0;
    case WM_DESTROY: return 1;
    case tree_msg::Relayout: {
        // The words are read as signed 16-bit values, so a negative position survives the packing
        // done in the tree's Relayout.
        const int32_t left = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
        const int32_t top = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
        MoveWindow(window, left, top, static_cast<int32_t>(wParam) - left, d.barHeight, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window, &ps);
        RECT r{};
        GetClientRect(window, &r);
        CTreeDisplay::Draw3DPanel(dc, r.left, r.top, r.right, r.bottom, d.HasTitle(tree_kind::DataFields), kPanelGrey);
        DrawStateText(d, window, dc, d.message);
        EndPaint(window, &ps);
        return 0;
    }
    case tree_msg::ToolBarHint: {
        const auto hint = static_cast<int32_t>(wParam);
        // A number outside the hint list, such as the one for no button, brings back the display's
        // own message. The hint is not stored, so the next WM_PAINT shows the message again.
        const std::string text = hint >= 0 && hint < CTreeDisplay::kHintCount ? d.hints[hint] : d.message;
        HDC dc = GetDC(window);
        DrawStateText(d, window, dc, text);
        ReleaseDC(window, dc);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// The frame fills the owner's client area, and the owner takes the display's title as its caption.
// The class names are the title plus a letter, different for the frame and each child, so displays
// with different titles have separate classes.
HWND CTreeDisplay::CreateTreeFrame(HWND owner) {
    const HINSTANCE module = static_cast<HINSTANCE>(GetWindowLongA(owner, GWL_HINSTANCE));
    RegisterTreeClass(module, title_ + "P", TreeFrameWndProc, CS_HREDRAW | CS_VREDRAW, 8, LoadCursorA(0, IDC_ARROW));
    RECT r{};
    GetClientRect(owner, &r);
    instance = module;
    frame = CreateWindowExA(0, (title_ + "P").c_str(), title_.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, r.right - r.left,
                            r.bottom - r.top, owner, 0, module, nullptr);
    SetWindowTextA(owner, title_.c_str());
    return frame;
}

void CTreeDisplay::CreateTreeView(HWND frameWindow, HINSTANCE module) {
    instance = module;
    // The class has no cursor because MouseMove sets it; with a class cursor, Windows would put
    // that one back on mouse moves. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive.
    RegisterTreeClass(module, title_ + "W", TreeViewWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0, 0);
    RECT r{};
    GetClientRect(frameWindow, &r);
    // WM_CREATE runs inside this call, before tree is assigned, and finds the display through the
    // frame. The frame must therefore be known to the registry by now, or the character and row
    // sizes are not measured.
    tree = CreateWindowExA(0, (title_ + "W").c_str(), "Tree Display", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, r.left,
                           r.top + barHeight, r.right - r.left, std::max<LONG>(0, r.bottom - r.top - 2 * barHeight), frameWindow,
                           0, module, nullptr);
}

// Needs the instance and charWidth that CreateTreeView sets up, so it has to come after it.
void CTreeDisplay::CreateTreeToolBar(HWND frameWindow) {
    RegisterTreeClass(instance, title_ + "T", TreeToolBarWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0,
                      LoadCursorA(0, IDC_ARROW));
    RECT r{};
    GetClientRect(frameWindow, &r);
    toolBar = CreateWindowExA(0, (title_ + "T").c_str(), "ToolBar Display", WS_CHILD | WS_VISIBLE, r.left, r.top + barHeight,
                              r.right - r.left, 0, frameWindow, 0, instance, nullptr);
    // The pictures must be registered before the loop below loads them by name.
    RegisterTreeDisplayResources(instance);
    for (int i = 0; i < kBitmapCount; ++i) bitmaps[i] = LoadBitmapA(instance, tree_bitmap::kNames[i]);
    for (int id = 1; id <= 8; ++id) {
        const std::string label = id == 8 ? "All Levels" : std::to_string(id);
        // Buttons 1 to 7 stand side by side from 72 to 216 pixels right of deselectLeft, and "All
        // Levels" follows at 240. Its width is in characters, so it grows with the font.
        const int32_t left = (id == 8 ? 10 : id + 2) * 24 + deselectLeft;
        const int32_t width = id == 8 ? 11 * charWidth : 24;
        levelButtons[id - 1] = CreateWindowExA(0, "button", label.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, left, 3,
                                               width, 18, toolBar, static_cast<HMENU>(id), instance, nullptr);
    }
    // The two trees a user opens from the menus zoom from their tool bar: "+" and "-" (ids 9 and 10)
    // after "All Levels", each sending both zoom messages of its direction to the tree window, of
    // which the one of the shown orientation acts.
    if (HasTitle(tree_kind::OrgChart) || HasTitle(tree_kind::ProcessTree)) {
        // Starts 8 pixels after the end of "All Levels": with a charWidth of 7 that is 240 + 77 +
        // 8 = 325 pixels right of deselectLeft.
        const int32_t left = 10 * 24 + deselectLeft + 11 * charWidth + 8;
        for (int i = 0; i < 2; ++i)
            zoomButtons[i] = CreateWindowExA(0, "button", i == 0 ? "+" : "-", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                             left + 24 * i, 3, 24, 18, toolBar, static_cast<HMENU>(kZoomInButton + i),
                                             instance, nullptr);
    }
}

void CTreeDisplay::CreateTreeStateBar(HWND frameWindow) {
    RegisterTreeClass(instance, title_ + "S", TreeStateBarWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, 0,
                      LoadCursorA(0, IDC_ARROW));
    RECT r{};
    GetClientRect(frameWindow, &r);
    stateBar = CreateWindowExA(0, (title_ + "S").c_str(), "StateBar Display", WS_CHILD | WS_VISIBLE, r.left,
                               r.bottom - barHeight, r.right - r.left, barHeight, frameWindow, 0, instance, nullptr);
}

int32_t CTreeDisplay::RowsThatFit() const {
    RECT client{};
    if (tree) GetClientRect(tree, &client);
    // Counts whole rows only: a height of 250 with rows of 16 gives 15. Without a tree window the
    // rectangle stays empty and the result is 0.
    return rowHeight > 0 ? (client.bottom - client.top) / rowHeight : 0;
}

int32_t CTreeDisplay::ScrollToNode(int32_t id) {
    for (size_t i = 0; i < rows.size(); ++i) {
        // A node can appear in several rows; the first one is taken.
        if (rows[i].id != id) continue;
        const auto row = static_cast<int32_t>(i);
        if (row < scrollV || selectedRow == -1 || selectedRow > scrollV + RowsThatFit()) {
            scrollV = row;
            scrollH = 0;
            if (tree) {
                SetScrollPos(tree, SB_VERT, scrollV, TRUE);
                SetScrollPos(tree, SB_HORZ, 0, TRUE);
            }
            RepaintTree();
        }
        return row;
    }
    // An id that is not found gives 0, the same value as a match in the first row, so a caller
    // cannot tell the two apart from the result.
    return 0;
}

void CTreeDisplay::ScrollToSelection() {
    if (selectedRow < 0) return;
    const int32_t fit = RowsThatFit();
    if (selectedRow >= scrollV && selectedRow <= scrollV + fit) return;
    // A row above the view becomes the top row, while one below it lands near the middle: with 20
    // rows fitting, row 50 gives scrollV 40. The test above also accepts the partly visible row at
    // the bottom.
    scrollV = selectedRow < scrollV ? selectedRow : std::max(0, selectedRow - fit / 2);
    if (tree) SetScrollPos(tree, SB_VERT, scrollV, TRUE);
    RepaintTree();
}

void CTreeDisplay::InvalidateTreeRow(int32_t row) {
    if (!tree) return;
    RECT client{};
    GetClientRect(tree, &client);
    // Row 14 with scrollV 12 and rowHeight 16 covers y 32 to 48. A row of -1 lies above the client
    // area, so callers may pass it without anything visible being repainted.
    RECT band{client.left, (row - scrollV) * rowHeight, client.right, (row - scrollV + 1) * rowHeight};
    InvalidateRect(tree, &band, TRUE);
}

void CTreeDisplay::InvalidateSelectionRows(int32_t row) {
    if (row < 0 && selectedRow < 0 && previousSelectedRow < 0) return;
    InvalidateTreeRow(row);
    InvalidateTreeRow(selectedRow);
    // The previously selected row may still show its highlight, so it is repainted too, unless one
    // of the two calls above has covered it.
    if (previousSelectedRow >= 0 && previousSelectedRow != row && previousSelectedRow != selectedRow)
        InvalidateTreeRow(previousSelectedRow);
}

void CTreeDisplay::InvalidateNodeRows(int32_t node) {
    // Stops one row past the whole rows that fit, to include a partly visible last row, and at the
    // end of the list.
    const int32_t last = std::min<int32_t>(static_cast<int32_t>(rows.size()), scrollV + RowsThatFit() + 1);
    for (int32_t r = std::max(0, scrollV); r < last; ++r)
        if (rows[static_cast<size_t>(r)].node == node) InvalidateTreeRow(r);
}

void CTreeDisplay::RepaintTree() {
    // The handle can outlive its window, so IsWindow is asked before repainting.
    if (tree && IsWindow(tree)) InvalidateRect(tree, nullptr, TRUE);
}
