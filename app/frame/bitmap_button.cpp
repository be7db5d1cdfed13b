// The bitmap push button. Window long 0 holds its 14-byte block {state, capture, three bitmaps};
// the bitmap of the state is drawn stretched over the whole client area.
#include "app/frame/bitmap_button.h"

#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/frame/frame_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <string>

namespace {

// Two single bytes and three 4-byte bitmap handles: 2 + 3 * 4 = 14.
constexpr SIZE_T kButtonBlockBytes = 14;
constexpr size_t kStateByte = 0;
constexpr size_t kCaptureByte = 1;
constexpr size_t kFirstBitmap = 2;

// The block of the button, locked while this lives.
class ButtonBlock {
public:
    // A window without a block, before creation or after destruction, leaves the pointer null.
    // Callers check ok() before using the other members, which read the pointer unchecked.
    explicit ButtonBlock(HWND hwnd) : block_(static_cast<HGLOBAL>(GetWindowLongA(hwnd, 0))) {
        p_ = block_ ? static_cast<uint8_t*>(GlobalLock(block_)) : nullptr;
    }
    ~ButtonBlock() {
        if (p_) GlobalUnlock(block_);
    }
    // A copy would unlock the same block a second time.
    ButtonBlock(const ButtonBlock&) = delete;
    ButtonBlock& operator=(const ButtonBlock&) = delete;
    bool ok() const { return p_ != nullptr; }
    uint8_t state() const { return p_[kStateByte]; }
    void setState(uint8_t s) { p_[kStateByte] = s; }
    bool captured() const { return p_[kCaptureByte] != 0; }
    void setCaptured(bool c) { p_[kCaptureByte] = c ? 1 : 0; }
    // The handles lie at offsets 2, 6 and 10, off their natural alignment, so they are read and
    // written through the byte helpers. The index must be 0 to 2.
    HBITMAP bitmap(int i) const { return static_cast<HBITMAP>(bytes::load_u32(p_, kFirstBitmap + 4 * static_cast<size_t>(i))); }
    void setBitmap(int i, HBITMAP b) { bytes::store_u32(p_, kFirstBitmap + 4 * static_cast<size_t>(i), b); }

private:
    HGLOBAL block_;
    uint8_t* p_ = nullptr;
};

void DrawButtonState(HWND hwnd, HDC dc) {
    ButtonBlock b(hwnd);
    if (!b.ok()) return;
    // A state above 2 has no bitmap slot and is drawn as state 0.
    const int state = b.state() > 2 ? 0 : b.state();
    RECT area;
    GetClientRect(hwnd, &area);
    if (HBITMAP bitmap = b.bitmap(state)) StretchBitmap(dc, bitmap, 0, 0, area.right, area.bottom);
}

// Draws at once instead of waiting for WM_PAINT, so a press shows immediately.
void Redraw(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    DrawButtonState(hwnd, dc);
    ReleaseDC(hwnd, dc);
}

// The inner scope unlocks the block before the redraw, which locks it again for itself. The state
// is stored first because the redraw reads it.
void PressBitmapButton(HWND hwnd) {
    {
        ButtonBlock b(hwnd);
        if (!b.ok()) return;
        b.setState(1);
        b.setCaptured(true);
    }
    Redraw(hwnd);
    SetCapture(hwnd);
}

// The capture flag is read before it is cleared, and the mouse is let go only if this button had
// taken it. Calling it on a button that is not pressed just redraws state 0.
void ReleaseBitmapButton(HWND hwnd) {
    bool captured = false;
    {
        ButtonBlock b(hwnd);
        if (!b.ok()) return;
        captured = b.captured();
        b.setState(0);
        b.setCaptured(false);
    }
    Redraw(hwnd);
    if (captured) ReleaseCapture();
}

// The zeroed block starts as state 0 with no capture. The bitmap names follow the control id: id
// 100 loads BM101, BM102 and BM103. One that fails to load stays 0 and is skipped when drawing.
void OnCreate(HWND hwnd) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kButtonBlockBytes);
    SetWindowLongA(hwnd, 0, static_cast<LONG>(block));
    SetWindowLongA(hwnd, 4, 0);
    ButtonBlock b(hwnd);
    if (!b.ok()) return;
    const int id = GetDlgCtrlID(hwnd);
    HINSTANCE instance = GetModuleHandle(nullptr);
    for (int i = 0; i < 3; ++i) b.setBitmap(i, LoadBitmapA(instance, ("BM" + std::to_string(id + i + 1)).c_str()));
}

// The bitmaps are deleted while the block is locked, then the lock ends before the block is freed.
// Clearing the window long makes later calls find no block.
void OnDestroy(HWND hwnd) {
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(hwnd, 0));
    {
        ButtonBlock b(hwnd);
        for (int i = 0; b.ok() && i < 3; ++i)
            if (HBITMAP bitmap = b.bitmap(i)) DeleteObject(bitmap);
    }
    if (block) GlobalFree(block);
    SetWindowLongA(hwnd, 0, 0);
    if (HWND frame = MainFrameWindow()) SendMessage(frame, frame_msg::RemoveHoverTip, static_cast<WPARAM>(hwnd), 0);
}

void OnMouseMove(HWND hwnd, WPARAM keys, LPARAM position) {
    uint8_t state = 0;
    {
        ButtonBlock b(hwnd);
        if (!b.ok()) return;
        state = b.state();
    }
    // No mouse button is down, so a button still in state 1 missed its release and is let up here.
    if (!(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        if (state == 1) ReleaseBitmapButton(hwnd);
        return;
    }
    RECT area;
    GetClientRect(hwnd, &area);
    const POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    // Moving in with a mouse button held presses the button; leaving it releases it and the
    // capture. The capture is what lets moves outside the area arrive: in a 32-wide button, x = 40
    // lets it up.
    if (state == 0) PressBitmapButton(hwnd);
    else if (state == 1 && !PtInRect(&area, at)) ReleaseBitmapButton(hwnd);
}

}  // namespace

int32_t BitmapButtonState(HWND button) {
    ButtonBlock b(button);
    return b.ok() ? b.state() : -1;
}

LRESULT BitmapButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: OnCreate(hwnd); break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        DrawButtonState(hwnd, dc);
        EndPaint(hwnd, &ps);
        // BeginPaint and EndPaint have dealt with the update region, so the default procedure is
        // not called; the other messages go on to it.
        return 0;
    }
    case WM_LBUTTONDOWN:
        PressBitmapButton(hwnd);
        SetFocus(hwnd);
        break;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, wParam, lParam); break;
    case WM_LBUTTONUP:
        ReleaseBitmapButton(hwnd);
        // The button is let up before its parent hears of the click, so it already looks released
        // while the command runs. The command carries only the control id, with no notification
        // code or window handle.
        SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd) & 0xFFFF), 0);
        break;
    case WM_DESTROY: OnDestroy(hwnd); break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
