// Tool buttons, tool bars and the scrolling pane.
#include "shared/diagramkit/kit_toolbar.h"

#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_bitmaps.h"
#include "shared/diagramkit/kit_grid.h"

#include <algorithm>

namespace {

// Runs tool bars of picture buttons and a pane that scrolls its content. A button follows the
// mouse itself: pressing starts tracking and captures the mouse, moving in and out changes its
// look, and a release over it goes to PressToolButton, which sends the command or the new mode to
// the bar's parent window. Bar and buttons point at each other, so whichever goes first clears the
// other's pointers to it. Hover tips are reported to a button's host window, and taken back with a
// text number of 0 when the button goes or its bar is hidden.
constexpr int32_t kPaneUnit = 80;
constexpr int32_t kPaneUnits = 1000;

}  // namespace

CKitToolButton::CKitToolButton(CKitToolBar* bar, const KitButtonDescriptor& descriptor)
    : CKitWindow(bar, 0), bitmaps{descriptor.bitmaps[0], descriptor.bitmaps[1], descriptor.bitmaps[2]},
      toolBar(bar), hostWindow(descriptor.hostWindow), kind(descriptor.kind), commandId(descriptor.commandId),
      helpTextId(descriptor.helpTextId) {
    x = descriptor.x;
    y = 1;
    width = kWidth;
    height = kHeight;
    style = WS_CHILD | WS_VISIBLE;
}

int32_t CKitToolButton::CreateKitWindow() {
    CKitWindow::CreateKitWindow();
    if (window != 0 && hostWindow != 0)
        SendMessageA(hostWindow, kit_msg::HoverTip, static_cast<WPARAM>(window), helpTextId);
    return 1;
}

// A button that never had a window (its bar shown nowhere) gives its pictures back here.
CKitToolButton::~CKitToolButton() { DeletePictures(); }

void CKitToolButton::DeletePictures() {
    for (int i = 0; i < 3; ++i) {
        // States may share one bitmap: with {A, A, B} the second A is found before index 1 and
        // skipped, so A is deleted once. Clearing the handles afterwards lets both OnAfterDestroy
        // and the destructor call this.
        const bool sharedEarlier = std::find(bitmaps, bitmaps + i, bitmaps[i]) != bitmaps + i;
        if (bitmaps[i] != 0 && !sharedEarlier) DeleteObject(bitmaps[i]);
    }
    for (HBITMAP& b : bitmaps) b = 0;
}

LRESULT CKitToolButton::OnAfterDestroy(HWND, UINT, WPARAM, LPARAM) {
    DeletePictures();
    if (hostWindow != 0) SendMessageA(hostWindow, kit_msg::HoverTip, static_cast<WPARAM>(window), 0);
    if (toolBar != nullptr) {
        // The slot is emptied so that the bar's loops and destructor no longer reach this button.
        for (CKitToolButton*& slot : toolBar->buttons)
            if (slot == this) slot = nullptr;
        if (toolBar->currentModeButton == this) toolBar->currentModeButton = nullptr;
    }
    return 0;
}

void CKitToolButton::redraw(bool erase) {
    if (window != 0) InvalidateRect(window, nullptr, erase ? TRUE : FALSE);
}

LRESULT CKitToolButton::OnLButtonUp(HWND, UINT, WPARAM, LPARAM) {
    if (state != KitButtonPressed || !tracking) return 0;
    // A command button springs back at once; a mode button stays pressed until another mode takes
    // over.
    if (kind == KitCommandButton) {
        state = KitButtonNormal;
        redraw(false);
    }
    ReleaseCapture();
    tracking = false;
    // The message sent inside does not return until the parent has handled it, so capture and
    // tracking are settled first.
    PressToolButton(toolBar, this);
    return 0;
}

LRESULT CKitToolButton::OnLButtonDown(HWND, UINT, WPARAM, LPARAM) {
    if (state == KitButtonPressed || state == KitButtonDisabled) return 0;
    tracking = true;
    state = KitButtonPressed;
    redraw(false);
    SetCapture(window);
    return 0;
}

void CKitToolButton::Paint(HDC dc, PAINTSTRUCT) {
    if (state <= KitButtonDisabled) CopyBitmapUnscaled(dc, bitmaps[state], 0, 0);
}

void CKitToolButton::TrackMouse(WPARAM keyState, POINT point) {
    if (state == KitButtonDisabled || !tracking) return;
    const uint8_t before = state;
    // With no button held any more the press has ended: OnLButtonUp ignores a release outside the
    // button, where the state is already normal, and tracking stops here instead.
    if (keyState == 0) {
        tracking = false;
        ReleaseCapture();
        if (state > KitButtonNormal) state = KitButtonNormal;
    } else {
        RECT client{};
        GetClientRect(window, &client);
        const bool inside = PtInRect(&client, point) != FALSE;
        if (inside && state == KitButtonNormal) state = KitButtonPressed;
        else if (!inside && state == KitButtonPressed) state = KitButtonNormal;
    }
    if (state != before) redraw(false);
}

void CKitToolButton::SetState(uint8_t newState) {
    if (newState == state) return;
    state = newState;
    redraw(true);
}

CKitToolBar::CKitToolBar(CKitWindow* parent, const KitButtonDescriptor* descriptors, int32_t count)
    : CKitWindow(parent, 0) {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = kHeight;
    style = WS_CHILD;
    for (int32_t i = 0; i < std::min(count, kMaximumButtons); ++i)
        buttons[i] = new CKitToolButton(this, descriptors[i]);
}

CKitToolBar::~CKitToolBar() {
    for (CKitToolButton* button : buttons) {
        if (button == nullptr) continue;
        // A button that still has a window is only cut loose; with toolBar null its OnAfterDestroy
        // leaves the bar alone. One without a window is deleted here.
        button->toolBar = nullptr;
        button->parentObject = nullptr;
        if (button->window == 0) delete button;
    }
}

int32_t CKitToolBar::CreateKitWindow() {
    CKitWindow::CreateKitWindow();
    for (CKitToolButton* button : buttons) {
        if (button == nullptr) continue;
        // The bar's handle exists only after the call above, so the buttons, built in the
        // constructor, get it here.
        button->parentWindow = window;
        button->CreateKitWindow();
    }
    return 1;
}

void CKitToolBar::Paint(HDC dc, PAINTSTRUCT) {
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Without a pen GDI fills one pixel less each way, so the bottom two rows and the last column
    // are left as they were.
    Rectangle(dc, 0, 0, width, height - 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void CKitToolBar::tellTips(bool join) {
    for (CKitToolButton* button : buttons)
        if (button != nullptr && button->window != 0 && button->hostWindow != 0)
            SendMessageA(button->hostWindow, kit_msg::HoverTip, static_cast<WPARAM>(button->window),
                         join ? button->helpTextId : 0);
    // Remembers which way the last report went, so that a second Hide or Show in a row sends
    // nothing.
    tipsLeft = !join;
}

// The tip of a button under the mouse stayed over the bar that took its place.
int32_t CKitToolBar::Hide() {
    ShowWindow(window, SW_HIDE);
    if (!tipsLeft) tellTips(false);
    return 1;
}

int32_t CKitToolBar::Show() {
    ShowWindow(window, SW_SHOWNORMAL);
    if (tipsLeft) tellTips(true);
    return 1;
}

void CKitToolBar::SetButtonState(int32_t index, uint8_t state) {
    if (index < 0 || index >= kMaximumButtons || buttons[index] == nullptr) return;
    buttons[index]->SetState(state);
    if (index == kRememberedButton) rememberedState = state;
}

void CKitToolBar::HideButton(int32_t index) {
    if (index < 0 || index >= kMaximumButtons || buttons[index] == nullptr) return;
    ShowWindow(buttons[index]->window, SW_HIDE);
}

// A command button leaves the current mode alone. Mode buttons exclude each other: the previous
// one is released and the new one shown pressed before the parent is told, and pressing the
// current one again sends nothing.
void PressToolButton(CKitToolBar* toolBar, CKitToolButton* button) {
    if (toolBar == nullptr || button == nullptr) return;
    if (button->kind == KitCommandButton) {
        SendMessageA(toolBar->parentWindow, kit_msg::CommandButton, static_cast<WPARAM>(button->commandId), 0);
        return;
    }
    if (toolBar->currentModeButton == button) return;
    if (CKitToolButton* previous = toolBar->currentModeButton) previous->SetState(KitButtonNormal);
    toolBar->currentModeButton = button;
    button->state = KitButtonNormal;  // so that the change below redraws it
    button->SetState(KitButtonPressed);
    SendMessageA(toolBar->parentWindow, kit_msg::ModeButton, static_cast<WPARAM>(button->commandId), 0);
}

void PressToolButtonById(CKitToolBar* toolBar, int32_t commandId) {
    if (toolBar == nullptr) return;
    for (CKitToolButton* button : toolBar->buttons)
        if (button != nullptr && button->commandId == commandId) {
            PressToolButton(toolBar, button);
            return;
        }
}

CKitScrollPane::CKitScrollPane(CKitWindow* owner, CKitWindow* parent, int32_t left, int32_t top, int32_t w, int32_t h)
    : CKitWindow(parent, 0), ownerView(owner) {
    x = left;
    y = top;
    width = w;
    height = h;
    style = WS_CHILD | WS_BORDER | WS_HSCROLL | WS_VSCROLL;
    scroller = new CKitScroller(this);
    scroller->SetUnitSizes(kPaneUnit, kPaneUnit);
    scroller->horizontalMaximum = kPaneUnits;
    scroller->verticalMaximum = kPaneUnits;
}

int32_t CKitScrollPane::CreateKitWindow() {
    // The handle is read at creation, as the parent may have had no window when the pane was
    // constructed.
    if (parentObject != nullptr) parentWindow = parentObject->window;
    CKitWindow::CreateKitWindow();
    return 1;
}

void CKitScrollPane::Paint(HDC dc, PAINTSTRUCT paint) {
    if (content == nullptr || scroller == nullptr) return;
    // The content moves against the scroll: at position 3 with a unit of 80 its origin is -240.
    content->SetOrigin(-scroller->horizontalPosition * scroller->horizontalUnit,
                       -scroller->verticalPosition * scroller->verticalUnit);
    content->Paint(dc, paint);
}

int32_t CKitScrollPane::Hide() {
    ShowWindow(window, SW_HIDE);
    return 1;
}

int32_t CKitScrollPane::Show() {
    ShowWindow(window, SW_SHOWNORMAL);
    return 1;
}
