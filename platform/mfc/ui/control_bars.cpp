// Control bars along a frame's sides or floating in a small window of their own, and the tool bar over the win32 layer's tool bar control:
// its buttons by command id and their enable and check state kept by update handlers, its
// separators made room for lists, laid out as a row or a column.
#include "platform/mfc/ui/frames.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/gdi.h"

#include <cstdlib>

// Moves bars between a frame's sides and floating windows, and sizes and updates tool bars. A drag
// or double click on a bar with a gripper ends in the frame's DockControlBar or FloatControlBar. A
// floating bar and its holder point at each other through floatFrame_ and bar_, and whichever goes
// first must cut both links before a window is destroyed. dockFrame_ keeps the bar tied to its
// frame while it floats. Tool bar updates run each button through CCmdUI::DoUpdate with a variant
// that talks to the control.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

// The window a floating bar lies in: captioned, owned by the bar's frame, its client area all bar.
class FloatingBarFrame : public CWnd {
public:
    explicit FloatingBarFrame(CControlBar* bar) : bar_(bar) {}
    // Called before the holder is destroyed on the bar's behalf, so that messages sent during
    // destruction no longer reach the bar.
    void Release() { bar_ = nullptr; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        switch (message) {
        case WM_SIZE:
            if (!bar_ || !bar_->m_hWnd) break;
            // The bar is offered the new client width first and then, marked by LM_LENGTHY, the
            // new height. The base bar ignores both lengths; a derived one can rearrange itself
            // for them.
            bar_->CalcDynamicLayout(LOWORD(lParam), LM_HORZ | LM_COMMIT);
            bar_->CalcDynamicLayout(HIWORD(lParam), LM_HORZ | LM_LENGTHY | LM_COMMIT);
            break;
        case WM_NCLBUTTONDBLCLK:
            if (!bar_) break;
            bar_->DockAgain();
            *result = 0;
            return TRUE;
        case WM_CLOSE:
            // Closing hides the bar; its frame can show it again.
            if (bar_ && bar_->dockFrame_) bar_->dockFrame_->ShowControlBar(bar_, FALSE, FALSE);
            else ShowWindow(SW_HIDE);
            *result = 0;
            return TRUE;
        case WM_DESTROY:
            // Gone with its owner: the bar's window went with it.
            if (bar_) bar_->floatFrame_ = nullptr;
            bar_ = nullptr;
            break;
        default: break;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }

protected:
    // The object frees itself once its window is gone, so it must come from new, and nobody may
    // use a pointer to it after DestroyWindow.
    void PostNcDestroy() override { delete this; }

private:
    CControlBar* bar_;
};

CControlBar::~CControlBar() {
    // The frame must forget the bar before its memory goes. The holder is released before it is
    // destroyed, or its WM_DESTROY would write to a bar that is half gone.
    if (dockFrame_) dockFrame_->RemoveBar(this);
    if (floatFrame_) {
        CWnd* holder = floatFrame_;
        static_cast<FloatingBarFrame*>(holder)->Release();
        floatFrame_ = nullptr;
        holder->DestroyWindow();
    }
}

// The plain bar has no layout of its own: its size is the window's present size, or empty without
// a window.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL) {
    CRect rect;
    if (m_hWnd) GetWindowRect(&rect);
    return rect.Size();
}

CSize CControlBar::CalcDynamicLayout(int, DWORD mode) {
    // The length is dropped here; the mode bits for stretching and direction become the two flags
    // of the fixed layout.
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// dockFrame_ comes first because the parent of a floating bar is its holder and not the frame it
// belongs to.
CFrameWnd* CControlBar::GetDockingFrame() const { return dockFrame_ ? dockFrame_ : GetParentFrame(); }

void CControlBar::DockAgain() {
    CFrameWnd* frame = GetDockingFrame();
    if (!frame) return;
    // lastSide_ is noted when the bar is floated off a side. A bar without one falls back to the
    // alignment bits it was created with.
    DWORD side = lastSide_ ? lastSide_ : (barStyle_ & CBRS_ALIGN_ANY);
    frame->DockControlBar(this, side);
}

// Takes a screen point and returns the side whose edge strip it lies in, or 0, which the button-up
// code answers by floating the bar.
DWORD CControlBar::DockSideAt(POINT screen) const {
    CFrameWnd* frame = GetDockingFrame();
    if (!frame || !frame->m_hWnd) return 0;
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    if (!::PtInRect(&client, screen)) return 0;
    // With a client area from x = 100 to 800, the left strip covers 100 to 131 and the right one
    // 768 to 799.
    constexpr int kStrip = 32;
    const struct {
        DWORD side;
        bool near;
    } sides[] = {{CBRS_ALIGN_LEFT, screen.x < client.left + kStrip},
                 {CBRS_ALIGN_RIGHT, screen.x >= client.right - kStrip},
                 {CBRS_ALIGN_TOP, screen.y < client.top + kStrip},
                 {CBRS_ALIGN_BOTTOM, screen.y >= client.bottom - kStrip}};
    // In a corner two strips overlap and the order of the table decides: the upper left gives
    // left, or top if left isn't allowed. Both the bar and the frame must allow a side.
    for (const auto& s : sides)
        if (s.near && (dockSides_ & s.side) && (frame->dockSides_ & s.side)) return s.side;
    return 0;
}

void CControlBar::LeaveFloatingFrame() {
    if (!floatFrame_) return;
    CWnd* holder = floatFrame_;
    // The links are cut first, then the bar's window goes back to the frame. It has to leave
    // before DestroyWindow, which takes child windows down with their parent.
    floatFrame_ = nullptr;
    static_cast<FloatingBarFrame*>(holder)->Release();
    if (CFrameWnd* frame = GetDockingFrame()) ::SetParent(m_hWnd, frame->m_hWnd);
    holder->DestroyWindow();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point) {
    if (!bar || !bar->m_hWnd || !m_hWnd) return;
    // Read before the window changes hands, so that a hidden bar floats hidden.
    const bool shown = (bar->GetStyle() & WS_VISIBLE) != 0;
    // A bar that floats already keeps its holder and is just laid out and moved below.
    if (!bar->floatFrame_) {
        // The side must be noted while the frame's docked list still holds the bar, since
        // RemoveBar comes next.
        for (const DockedBar& d : docked_)
            if (d.bar == bar) bar->lastSide_ = d.side;
        RemoveBar(bar);
        // Set after RemoveBar, so that the floating bar still finds the frame it can dock to.
        bar->dockFrame_ = this;
        CString caption;
        bar->GetWindowText(caption);
        auto* holder = new FloatingBarFrame(bar);
        // The 100 by 100 size is provisional; the real one is worked out below, once the border
        // widths can be measured.
        if (!holder->CreateEx(WS_EX_TOOLWINDOW, nullptr, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                              point.x, point.y, 100, 100, m_hWnd, 0)) {
            delete holder;
            // Without a holder the bar goes back to the side it came from.
            AddBar(bar, bar->lastSide_);
            return;
        }
        bar->floatFrame_ = holder;
        ::SetParent(bar->m_hWnd, holder->m_hWnd);
    }
    CWnd* holder = bar->floatFrame_;
    // A length of -1 names no size; LM_MRUWIDTH asks for the width the bar last used.
    const CSize size = bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    bar->MoveWindow(0, 0, size.cx, size.cy, FALSE);
    // The floating window around a client area of that size.
    CRect outer, inner;
    holder->GetWindowRect(&outer);
    holder->GetClientRect(&inner);
    // Outer minus inner size is what caption and borders take. With an outer width of 216 and an
    // inner of 200, a bar 300 wide needs a window of 316.
    holder->MoveWindow(point.x, point.y, size.cx + outer.Width() - inner.Width(), size.cy + outer.Height() - inner.Height());
    holder->ShowWindow(shown ? SW_SHOWNOACTIVATE : SW_HIDE);
    // The side the bar left is free now, so the frame lays out the rest again.
    RecalcLayout();
}

BOOL CControlBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The owner is the direct parent window: the frame for a docked bar, the holder for a floating
    // one.
    HWND owner = m_hWnd ? ::GetParent(m_hWnd) : 0;
    switch (message) {
    case WM_COMMAND:
        // A child control's notification: the owner routes it (and offers it to the control's object).
        if (!lParam || !owner) break;
        *result = ::SendMessageA(owner, message, wParam, lParam);
        return TRUE;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        // The bar's own handling gets the first try at owner drawing, and the owner is asked when
        // it declines.
        if (CWnd::OnWndMsg(message, wParam, lParam, result)) return TRUE;
        if (!owner) return FALSE;
        *result = ::SendMessageA(owner, message, wParam, lParam);
        return TRUE;
    default: break;
    }
    // Bars without a gripper skip the mouse handling and can't be dragged or floated by it.
    if (barStyle_ & CBRS_GRIPPER) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (message) {
        case WM_LBUTTONDBLCLK:
            if (IsFloating()) {
                DockAgain();
            } else if (CFrameWnd* frame = GetDockingFrame()) {
                CRect placed;
                GetWindowRect(&placed);
                // The floating window opens at the bar's present upper left corner.
                frame->FloatControlBar(this, CPoint(placed.left, placed.top));
            }
            *result = 0;
            return TRUE;
        case WM_LBUTTONDOWN:
            // A docked bar pressed is dragged off its side; a floating one moves by its caption.
            if (IsFloating()) break;
            ::ClientToScreen(m_hWnd, &at);
            // Kept in screen coordinates, to be compared with the release point. The capture taken
            // next brings the button release here even when the mouse is outside the bar.
            moveFrom_ = at;
            moveDrag_ = true;
            ::SetCapture(m_hWnd);
            *result = 0;
            return TRUE;
        case WM_LBUTTONUP: {
            if (!moveDrag_) break;
            // Cleared before the capture is released, because that release itself sends
            // WM_CAPTURECHANGED. A move of less than 4 pixels both ways counts as a click: 3 and 3
            // does nothing, 4 and 0 is a drag.
            moveDrag_ = false;
            ::ReleaseCapture();
            ::ClientToScreen(m_hWnd, &at);
            // A press let go where it was is no drag.
            if (std::abs(at.x - moveFrom_.x) < 4 && std::abs(at.y - moveFrom_.y) < 4) {
                *result = 0;
                return TRUE;
            }
            CFrameWnd* frame = GetDockingFrame();
            if (!frame) break;
            if (const DWORD side = DockSideAt(at)) {
                frame->DockControlBar(this, side);
            } else {
                CRect placed;
                GetWindowRect(&placed);
                // The bar moves by the distance dragged: placed at x = 190, pressed at 200 and let
                // go at 350, it floats at 340.
                frame->FloatControlBar(this, CPoint(placed.left + at.x - moveFrom_.x, placed.top + at.y - moveFrom_.y));
            }
            *result = 0;
            return TRUE;
        }
        // Capture taken by another window ends the drag, so a later button release docks nothing.
        case WM_CAPTURECHANGED: moveDrag_ = false; break;
        default: break;
        }
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

// ---- Tool bars ----------------------------------------------------------------------------------------

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id) {
    if (!parent || m_hWnd) return FALSE;
    // The bar's own style bits share the low word with the control's: keep them apart.
    barStyle_ = style & 0xFFFF;
    // The high word of style and the low word of ctrlStyle make up the window style. The CCS bits
    // stop the control from placing and sizing itself, which is left to the layout.
    const DWORD windowStyle = (style & 0xFFFF0000u) | WS_CHILD | (ctrlStyle & 0xFFFF) | CCS_NOPARENTALIGN |
                              CCS_NORESIZE | CCS_NODIVIDER;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, windowStyle, 0, 0, 0, 0, parent->m_hWnd,
                        static_cast<HMENU>(id), nullptr))
        return FALSE;
    // The control must know the structure's size before buttons are added.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // A frame takes the bar into its layout; under another kind of parent nothing here places it.
    if (parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        static_cast<CFrameWnd*>(parent)->AddBar(this, barStyle_ & CBRS_ALIGN_ANY);
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    if (!m_hWnd || count < 0 || (count > 0 && !ids)) return FALSE;
    while (GetCount() > 0) SendMessage(TB_DELETEBUTTON, 0, 0);
    // Counts buttons and not positions: for the ids 10, separator, 11 the images are 0 and 1.
    int image = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON button;
        if (ids[i] == ID_SEPARATOR) {
            button.fsStyle = TBSTYLE_SEP;
        } else {
            button.iBitmap = image++;
            button.idCommand = static_cast<int>(ids[i]);
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = TBSTYLE_BUTTON;
        }
        // A failed add stops here and leaves the buttons added so far in place.
        if (!SendMessage(TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button))) return FALSE;
    }
    return TRUE;
}

BOOL CToolBar::LoadBitmap(HBITMAP bitmap, int imageWidth) {
    if (!m_hWnd || !bitmap || imageWidth <= 0) return FALSE;
    BITMAP info{};
    if (!::GetObjectA(bitmap, sizeof info, &info)) return FALSE;
    // The caller gives the width of one image, and the height is the bitmap's own. The size is set
    // before the bitmap is added, because the control uses it to cut the strip into images.
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(static_cast<WORD>(imageWidth), static_cast<WORD>(info.bmHeight)));
    TBADDBITMAP add;
    add.nID = bitmap;
    // The answer is the index of the first new image, so 0 is a success and just a negative value
    // is failure.
    return SendMessage(TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&add)) >= 0;
}

void CToolBar::SetSizes(CSize button, CSize image) {
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(static_cast<WORD>(image.cx), static_cast<WORD>(image.cy)));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(static_cast<WORD>(button.cx), static_cast<WORD>(button.cy)));
}

int CToolBar::GetCount() const { return m_hWnd ? static_cast<int>(SendMessage(TB_BUTTONCOUNT, 0, 0)) : 0; }

UINT CToolBar::GetItemID(int index) const {
    TBBUTTON button;
    // A bad index reads as a separator, so code that skips separators skips it too.
    if (!m_hWnd || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return ID_SEPARATOR;
    return button.fsStyle & TBSTYLE_SEP ? ID_SEPARATOR : static_cast<UINT>(button.idCommand);
}

int CToolBar::CommandToIndex(UINT id) const {
    return m_hWnd ? static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id, 0)) : -1;
}

UINT CToolBar::GetButtonState(int index) const {
    const UINT id = GetItemID(index);
    if (id == ID_SEPARATOR) return 0;
    // TB_GETSTATE goes by command id, hence the detour through GetItemID. Its -1 for an unknown id
    // becomes 0, no state bits.
    const LRESULT state = SendMessage(TB_GETSTATE, id, 0);
    return state < 0 ? 0 : static_cast<UINT>(state);
}

// Swaps the button by deleting it and inserting a changed copy at the same index. For a separator
// the image value is its width in pixels, so 120 leaves a gap of 120 for a child control.
BOOL CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
    TBBUTTON button;
    if (!m_hWnd || !SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return FALSE;
    const bool wasSeparator = (button.fsStyle & TBSTYLE_SEP) != 0;
    button.iBitmap = image;
    button.idCommand = static_cast<int>(id);
    button.fsStyle = static_cast<BYTE>(style);
    // A separator has no state and a former separator starts enabled. A button that stays a button
    // keeps its state, so a checked one remains checked.
    if (style & TBBS_SEPARATOR) button.fsState = 0;
    else if (wasSeparator) button.fsState = TBSTATE_ENABLED;
    SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index), 0);
    return SendMessage(TB_INSERTBUTTONA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)) != 0;
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
    if (!rect) return;
    *rect = CRect();
    // The rectangle was emptied first, so a bad index or a missing window leaves it empty.
    if (m_hWnd) SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL horizontal) {
    if (!m_hWnd) return CSize();
    const DWORD style = GetStyle();
    const DWORD wanted = horizontal ? (style & ~CCS_VERT) : (style | CCS_VERT);
    // The direction is switched on the window itself before measuring, because the item rectangles
    // below depend on it. Asking for a size therefore changes the control's style.
    if (wanted != style) ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(wanted));
    const auto size = static_cast<uintptr_t>(SendMessage(TB_GETBUTTONSIZE, 0, 0));
    // The items' extent along the bar, the buttons across it, and a border of 3 pixels on either side.
    int extent = 0;
    // Starts at the last item and goes back until one reports an extent above 0; that item's far
    // edge is the length of the bar.
    for (int i = GetCount() - 1; i >= 0 && extent == 0; --i) {
        CRect item;
        if (SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)))
            extent = horizontal ? item.right : item.bottom;
    }
    // With the last item ending at 230 and buttons 22 high, the bar is 236 by 28.
    if (horizontal) return CSize(extent + 6, HIWORD(size) + 6);
    return CSize(LOWORD(size) + 6, extent + 6);
}

namespace {

// Stands in for the menu version while DoUpdate runs: it reaches the button by command id through
// m_pOther. Enable must set m_bEnableChanged like the base, or DoUpdate's fallback could overrule
// the handler.
class ToolBarCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        m_pOther->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? 1 : 0, 0));
    }
    void SetCheck(int check) override {
        m_pOther->SendMessage(TB_CHECKBUTTON, m_nID, MAKELPARAM(check ? 1 : 0, 0));
    }
    void SetText(const char*) override {}  // buttons show images only
};

}  // namespace

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const UINT id = GetItemID(i);
        // Separators have no command to ask about.
        if (id == ID_SEPARATOR) continue;
        // A fresh object per button, so no flag carries over from the one before.
        ToolBarCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        ui.DoUpdate(target, disableIfNoHandler);
    }
}
