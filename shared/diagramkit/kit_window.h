// CKitWindow: the window object under every window of the diagram window kit. The object registers
// its class on demand, creates its window with itself as the creation parameter and receives every
// message through KitWindowProc, which turns messages into calls of its virtual operations. The
// window's long 0 holds an address token of the object (window longs never hold native addresses).
//
// States: constructed (window 0) -> created (CreateKitWindow) -> destroyed with its window: on
// WM_DESTROY the procedure deletes the scroller and the object itself, so a created object is never
// deleted separately; deleting it first destroys its window without calling back into it.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"
#include "shared/diagramkit/kit_object.h"

#include <cstdint>

class CKitScroller;

class CKitWindow : public CKitObject {
public:
    CKitWindow(CKitWindow* parent, HINSTANCE instance);
    ~CKitWindow() override;
    CKitWindow(const CKitWindow&) = delete;
    CKitWindow& operator=(const CKitWindow&) = delete;

    HWND window = 0;
    CKitWindow* parentObject = nullptr;
    HINSTANCE instance = 0;   // replaced at creation by the parent window's instance
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 100;
    int32_t height = 200;
    HWND parentWindow = 0;    // taken from the parent object at creation
    uint32_t style = 0;
    CKitScroller* scroller = nullptr;  // deleted with the window

    // The class to register; null: the library's default kit class name.
    virtual const char* KitClassName() { return nullptr; }
    // Registers the class and creates the window; 0 (nothing created without a parent window).
    virtual int32_t CreateKitWindow();
    // Creates the window over the whole client area of a general-purpose MDI child and records it
    // as the child's content window (byte 5 of the child's record), to which the child passes the
    // view messages; the class then gets no redraw styles. False when no window was made.
    bool CreateKitWindowInViewChild(HWND child);
    virtual LRESULT OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp);
    virtual LRESULT OnDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp);
    virtual LRESULT OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp);
    virtual LRESULT OnLButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp);
    virtual LRESULT OnMouseMove(HWND w, UINT m, WPARAM wp, LPARAM lp);
    virtual LRESULT OnLButtonDblClk(HWND w, UINT m, WPARAM wp, LPARAM lp);
    virtual LRESULT OnRButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp);
    // Keeps the client size as the window's size while it is being created, and only then.
    virtual LRESULT OnSize(HWND w, UINT m, WPARAM wp, LPARAM lp);
    virtual void Paint(HDC dc, PAINTSTRUCT paint);
    // Keys other than the eight that scroll.
    virtual LRESULT OnKeyDown(HWND w, UINT m, WPARAM wp, LPARAM lp);
    // Messages 1025 to 2022.
    virtual LRESULT OnPrivateMessage(HWND w, UINT m, WPARAM wp, LPARAM lp);

private:
    friend LRESULT KitWindowProc(HWND, UINT, WPARAM, LPARAM);
    DWORD token_ = 0;  // the address token in window long 0 while the window lives
};

// Scrolling of a kit window by whole units.
class CKitScroller : public CKitObject {
public:
    explicit CKitScroller(CKitWindow* owner) : owner(owner) {}

    CKitWindow* owner;
    int32_t horizontalPosition = 0;
    int32_t verticalPosition = 0;
    int32_t horizontalMaximum = 0;
    int32_t verticalMaximum = 0;
    int32_t horizontalUnit = 1;  // pixels per unit
    int32_t verticalUnit = 1;
    int32_t horizontalLine = 1;
    int32_t verticalLine = 1;
    int32_t horizontalPage = 5;
    int32_t verticalPage = 5;

    // Moves to the positions (already within range): thumbs set and the client area scrolled by the
    // difference in pixels. Nothing happens when both stay.
    virtual void ScrollTo(int32_t horizontal, int32_t vertical);
    void SetUnitSizes(int32_t horizontal, int32_t vertical) {
        horizontalUnit = horizontal;
        verticalUnit = vertical;
    }
};

LRESULT CALLBACK KitWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The object behind a kit window (window long 0); null for another window or after WM_DESTROY.
CKitWindow* KitWindowObject(HWND window);
// The class name a library's kit windows register when the object names none: the library sets it
// when it is loaded ("OruSimDiag" in the simulation library).
void SetKitDefaultClassName(const char* name);
const char* KitDefaultClassName();
// Moves and sizes an existing kit window without changing the z order.
void MoveKitWindow(CKitWindow* object, int32_t x, int32_t y, int32_t width, int32_t height);

// The kit's private messages that cross windows.
namespace kit_msg {
constexpr UINT FirstPrivate = 1025;
constexpr UINT LastPrivate = 2022;
constexpr UINT ModeButton = 1124;     // tool bar -> its parent: a mode button was chosen (wParam id)
constexpr UINT HoverTip = 1125;       // tool button -> host: join (lParam tip) or leave (0) the tips
constexpr UINT CommandButton = 1224;  // tool bar -> its parent: a command button was pressed
constexpr UINT Selection = 1290;      // grid -> its window's parent: wParam 1 node, 0 link, 2 none
}  // namespace kit_msg
