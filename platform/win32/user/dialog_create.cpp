// Creation of a dialog from a template: every kind is checked before anything is made, the window
// is sized from the layout (dialog units to pixels, plus its frame) and centred on its owner, the
// controls are created in template order, and WM_INITDIALOG runs; the layout then follows what the
// procedure made of the controls. Any failure destroys what was made and gives 0. Also the
// modeless entry points.
#include "user/dialog_internal.h"

#include "user/control_internal.h"
#include "user/window_internal.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace win32 {

namespace {

// The class data that GetClassInfoA fills in is thrown away, as the lookup's success is the
// answer. A null name counts as unknown without asking.
bool classExists(HINSTANCE instance, const char* name) {
    WNDCLASSA wc;
    return name && GetClassInfoA(instance, name, &wc);
}

// Completes the template's style and hands the extended style back through exStyle. A style of 0
// means the default popup with caption, and since that default holds DS_MODALFRAME, it also gains
// WS_EX_DLGMODALFRAME below.
DWORD dialogStyle(const DialogTemplate& t, bool modal, DWORD* exStyle) {
    DWORD style = t.style ? t.style : (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    *exStyle = t.exStyle;
    if (style & DS_MODALFRAME) *exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) {
        // WS_CAPTION includes the WS_BORDER and WS_DLGFRAME bits, so this strips those borders as
        // well as the title.
        style &= ~(WS_CAPTION | WS_SYSMENU);
        *exStyle |= WS_EX_CONTROLPARENT;
    }
    // A modal dialog disables its owner, and a child of a disabled window gets no input, so a
    // child style is turned into a popup here.
    if (modal && (style & WS_CHILD)) style = (style & ~WS_CHILD) | WS_POPUP;
    return style;
}

// Gives the window rectangle for an outer size already in pixels. For a WS_CHILD dialog the result
// is in the parent's client coordinates and is not held to the screen; for others it is in screen
// coordinates and is.
RECT placeDialog(const DialogTemplate& t, DWORD style, int width, int height, HWND owner) {
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    RECT r;
    if (style & WS_CHILD) {
        int x = t.x >= 0 ? DialogUnitsToPixelsX(t.x) : 0;
        int y = t.y >= 0 ? DialogUnitsToPixelsY(t.y) : 0;
        SetRect(&r, x, y, x + width, y + height);
        return r;
    }
    int x, y;
    if (t.x >= 0 && t.y >= 0) {
        POINT base;
        if (owner && !(style & DS_ABSALIGN)) ClientToScreen(owner, &base);
        x = base.x + DialogUnitsToPixelsX(t.x);
        y = base.y + DialogUnitsToPixelsY(t.y);
    } else {
        // One negative coordinate is enough to centre on both axes. With an owner from 100 to 900
        // and a width of 300, x is 100 + (800 - 300) / 2 = 350. A hidden or absent owner leaves
        // the screen as the area to centre in.
        RECT around = screen;
        if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &around);
        x = around.left + (around.right - around.left - width) / 2;
        y = around.top + (around.bottom - around.top - height) / 2;
    }
    // Keep the dialog on the screen.
    x = std::max<int>(screen.left, std::min<int>(x, screen.right - width));
    // The minimum is taken before the maximum, so a dialog larger than the screen keeps its top
    // left corner in view: height 1200 on a screen from 0 to 1080 gives -120 first, then 0.
    y = std::max<int>(screen.top, std::min<int>(y, screen.bottom - height));
    SetRect(&r, x, y, x + width, y + height);
    return r;
}

bool isDefaultPushButton(const DialogItem& item, DWORD style) {
    return item.kind && strcasecmp(item.kind, kButtonClass) == 0 && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// Converts the four edges, not a width and height, just as the creation loop does. The comparison
// of a control's present place with its first one relies on both rounding alike.
RECT pixelsOf(const RECT& units) {
    return RECT{DialogUnitsToPixelsX(units.left), DialogUnitsToPixelsY(units.top), DialogUnitsToPixelsX(units.right),
                DialogUnitsToPixelsY(units.bottom)};
}

bool isPicture(const DialogItem& item) {
    const DWORD type = item.style & SS_TYPEMASK;
    return item.kind && strcasecmp(item.kind, "Static") == 0 && (type == SS_ICON || type == SS_BITMAP);
}

// What the controls hold now, by template item.
DialogLayoutState stateOfControls(const DialogTemplate& t, const DialogLayout& layout, const std::vector<HWND>& made) {
    // The vectors are indexed by template item, while made is indexed by placed control;
    // layout.controls[k].item links the two.
    DialogLayoutState state;
    state.texts.resize(t.count);
    state.hidden.resize(t.count);
    state.fonts.resize(t.count);
    for (size_t i = 0; i < t.count; ++i) state.hidden[i] = t.items[i].hidden;
    for (size_t k = 0; k < layout.controls.size() && k < made.size(); ++k) {
        const size_t i = layout.controls[k].item;
        HWND control = made[k];
        // A control the procedure destroyed keeps the template's hidden flag and gets no text or
        // font here, so the layout treats it as the template described it.
        if (!IsWindow(control)) continue;
        // The style bit is read because the dialog itself is still hidden at this point:
        // IsWindowVisible also looks at the parents and would call all controls hidden.
        state.hidden[i] = (static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & WS_VISIBLE) == 0;
        state.fonts[i] = static_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
        if (!isPicture(t.items[i])) {
            char text[1024] = {};
            // At most 1023 characters are read, so a longer text is measured by its beginning.
            GetWindowTextA(control, text, sizeof text);
            state.texts[i] = text;
        }
    }
    return state;
}

RECT placeInParent(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(GetParent(control), &a);
    ScreenToClient(GetParent(control), &b);
    return RECT{a.x, a.y, b.x, b.y};
}

// After WM_INITDIALOG the procedure may have set texts, hidden controls or given fonts: the layout
// follows. Controls the procedure left where the layout put them move to their new place (a hidden
// one no longer leaves a gap, a longer text gets its room); the dialog takes its new size unless
// the procedure sized it itself, keeping its centre when it was centred.
void followInitialisedControls(HWND dialog, const DialogTemplate& t, const DialogLayout& first,
                               const std::vector<HWND>& made, DWORD style, DWORD exStyle) {
    const DialogLayoutState state = stateOfControls(t, first, made);
    const DialogLayout again = ComputeDialogLayout(t, &state);
    // The loop below uses k for both layouts and for made, which holds only while the two list the
    // same controls.
    if (again.controls.size() != first.controls.size()) return;
    for (size_t k = 0; k < first.controls.size() && k < made.size(); ++k) {
        const RECT before = pixelsOf(first.controls[k].rect), after = pixelsOf(again.controls[k].rect);
        if (EqualRect(&before, &after) || !IsWindow(made[k])) continue;
        const RECT now = placeInParent(made[k]);
        // A control that is no longer where the first layout put it was moved by the procedure and
        // is left alone.
        if (EqualRect(&now, &before))
            MoveWindow(made[k], after.left, after.top, after.right - after.left, after.bottom - after.top, TRUE);
    }
    RECT client;
    GetClientRect(dialog, &client);
    const int oldWidth = DialogUnitsToPixelsX(first.cx), oldHeight = DialogUnitsToPixelsY(first.cy);
    const int newWidth = DialogUnitsToPixelsX(again.cx), newHeight = DialogUnitsToPixelsY(again.cy);
    // A client area that differs from the first layout's size means the procedure resized the
    // dialog, and its choice stands.
    if (client.right != oldWidth || client.bottom != oldHeight || (newWidth == oldWidth && newHeight == oldHeight))
        return;
    RECT frame = NonClientInsets(style, exStyle, false);
    RECT at;
    GetWindowRect(dialog, &at);
    // GetWindowRect answers in screen coordinates, but SetWindowPos takes a child's position
    // relative to its parent's client area.
    if (style & WS_CHILD) {
        POINT corner{at.left, at.top};
        if (HWND parent = GetParent(dialog)) ScreenToClient(parent, &corner);
        at.left = corner.x;
        at.top = corner.y;
    }
    int x = at.left, y = at.top;
    if (!(style & WS_CHILD) && (t.x < 0 || t.y < 0)) {
        // Half the change goes to each side: shrinking from 300 to 260 pixels moves x right by 20,
        // so the centre stays put.
        x += (oldWidth - newWidth) / 2;
        y += (oldHeight - newHeight) / 2;
    }
    SetWindowPos(dialog, 0, x, y, newWidth + frame.left + frame.right, newHeight + frame.top + frame.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void SetDialogFocus(HWND dialog, HWND control) {
    (void)dialog;
    if (!IsWindow(control)) return;
    // The control is asked through WM_GETDLGCODE instead of being known by its class, so any
    // control that reports DLGC_HASSETSEL gets its text selected.
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, const std::string& name, HWND owner,
                              DLGPROC proc, LPARAM initParam, bool modal) {
    if (t.count > 0 && !t.items) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* className = t.className ? t.className : kDialogClass;
    bool known = classExists(instance, className);
    // Items without a kind are group ends, which make no window and need no class.
    for (size_t i = 0; known && i < t.count; ++i)
        if (t.items[i].kind && !classExists(instance, t.items[i].kind)) known = false;
    if (!known) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    if (owner && !IsWindow(owner)) owner = 0;

    DialogLayout layout = ComputeDialogLayout(t);
    DWORD exStyle = 0;
    DWORD style = dialogStyle(t, modal, &exStyle);
    bool visible = (style & WS_VISIBLE) != 0;
    // The dialog is created hidden, so that its controls and WM_INITDIALOG are done before it is
    // seen. The wish is kept in visible for the end of this function.
    style &= ~WS_VISIBLE;
    RECT frame = NonClientInsets(style, exStyle, false);
    // The layout gives the client size and CreateWindowExA wants the outer one: 160 units are 280
    // pixels at 7 per 4 units, and insets of 3 on both sides make 286.
    int width = DialogUnitsToPixelsX(layout.cx) + frame.left + frame.right;
    int height = DialogUnitsToPixelsY(layout.cy) + frame.top + frame.bottom;
    // A popup is owned by the top-level window above the given owner; a child dialog keeps the
    // given window as its parent.
    HWND top = owner && !(style & WS_CHILD) ? TopLevelOf(owner) : owner;
    RECT at = placeDialog(t, style, width, height, top);

    HWND dialog = CreateWindowExA(exStyle, className, t.caption ? t.caption : "", style, at.left, at.top, width,
                                  height, top, 0, instance, reinterpret_cast<LPVOID>(initParam));
    if (!dialog) return 0;
    // This local reference keeps the state readable below even after the dialog is destroyed and
    // its binding dropped. Binding follows CreateWindowExA, so messages sent during that call find
    // no state yet.
    auto state = std::make_shared<DialogState>();
    state->proc = proc;
    state->modal = modal;
    state->templateName = name;
    BindDialogState(dialog, state);

    std::vector<HWND> made;
    made.reserve(layout.controls.size());
    for (const DialogLayout::Placed& placed : layout.controls) {
        const DialogItem& item = t.items[placed.item];
        const RECT& r = placed.rect;
        // The size is the difference of two converted edges, matching pixelsOf.
        int x = DialogUnitsToPixelsX(r.left), y = DialogUnitsToPixelsY(r.top);
        int cx = DialogUnitsToPixelsX(r.right) - x, cy = DialogUnitsToPixelsY(r.bottom) - y;
        HWND control = CreateWindowExA(item.exStyle | WS_EX_NOPARENTNOTIFY, item.kind, item.caption ? item.caption : "",
                                       placed.style, x, y, cx, cy, dialog,
                                       static_cast<HMENU>(static_cast<uint32_t>(item.id)), instance, nullptr);
        // Creating a control runs window procedures that may destroy the dialog, so both are
        // checked. Destroying the dialog takes the controls made so far with it.
        if (!control || !IsWindow(dialog)) {
            if (IsWindow(dialog)) DestroyWindow(dialog);
            ForgetDialogState(dialog);
            return 0;
        }
        made.push_back(control);
        // The first default push button in template order wins. The flag is separate because 0
        // could be a real id.
        if (!state->hasDefaultId && isDefaultPushButton(item, placed.style)) {
            state->defaultId = item.id;
            state->hasDefaultId = true;
        }
    }

    // The first tab stop is found before WM_INITDIALOG, which receives it as wParam. The procedure
    // may destroy it, hence the IsWindow test before it gets the focus.
    HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
    LRESULT setFocus = SendMessageA(dialog, WM_INITDIALOG, static_cast<WPARAM>(first), initParam);
    if (!IsWindow(dialog)) {
        ForgetDialogState(dialog);
        return 0;
    }
    // If the procedure already ended the dialog, neither the new layout nor the focus matters.
    if (!state->ended) followInitialisedControls(dialog, t, layout, made, style, exStyle);
    if (setFocus && first && IsWindow(first) && !state->ended) {
        // A hidden modeless dialog takes the focus when it is shown, not now: focusing it would
        // activate a window nobody sees.
        if (modal || visible)
            SetDialogFocus(dialog, first);
        else
            state->savedFocus = first;
    }
    // Cleared after the focus is set and before a modeless dialog is shown, so the activation that
    // comes with showing is handled as in a running dialog.
    state->initialising = false;
    if (!modal && visible && IsWindow(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    // Showing the window sends messages whose handlers may destroy it, so the handle is tested
    // again before it is returned.
    return IsWindow(dialog) ? dialog : 0;
}

}  // namespace win32

using namespace win32;

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
    std::string name;
    const DialogTemplate* t = FindDialogTemplate(instance, templateName, &name);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Passes the name that the lookup reported, not templateName, which may be a number in pointer
    // form.
    return CreateDialogFromTemplate(instance, *t, name, owner, proc, initParam, false);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
    if (!dialog) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CreateDialogFromTemplate(instance, *dialog, std::string(), owner, proc, initParam, false);
}
