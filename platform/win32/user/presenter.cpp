// Message boxes through the one replaceable presenter. Without a GUI the built-in presenter writes
// the box to stderr and takes the default button, so a headless run never blocks on a box.
#include "platform/win32/presenter.h"

#include "platform/win32/window.h"
#include "user/gui_hooks.h"
#include "user/window_internal.h"

#include <cstdio>

namespace {

class LoggingPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& r) override {
        std::fprintf(stderr, "[%s] %s\n", r.caption.c_str(), r.text.c_str());
        return MessageBoxDefaultButton(r.style);
    }
};

Presenter* g_installed = nullptr;


}  // namespace

Presenter* SetPresenter(Presenter* presenter) {
    Presenter* previous = g_installed;
    g_installed = presenter;
    return previous;
}

Presenter& CurrentPresenter() {
    if (g_installed) return *g_installed;
    if (Presenter* gui = win32::GuiPresenter()) return *gui;
    static LoggingPresenter logging;
    return logging;
}

int MessageBoxButtons(UINT style, int* out) {
    static const int ok[] = {IDOK};
    static const int okCancel[] = {IDOK, IDCANCEL};
    static const int abortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
    static const int yesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static const int yesNo[] = {IDYES, IDNO};
    static const int retryCancel[] = {IDRETRY, IDCANCEL};
    const int* list = ok;
    int count = 1;
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: list = okCancel; count = 2; break;
    case MB_ABORTRETRYIGNORE: list = abortRetryIgnore; count = 3; break;
    case MB_YESNOCANCEL: list = yesNoCancel; count = 3; break;
    case MB_YESNO: list = yesNo; count = 2; break;
    case MB_RETRYCANCEL: list = retryCancel; count = 2; break;
    default: break;
    }
    if (out)
        for (int i = 0; i < count; ++i) out[i] = list[i];
    return count;
}

int MessageBoxDefaultButton(UINT style) {
    int buttons[3];
    int count = MessageBoxButtons(style, buttons);
    int index = static_cast<int>((style & MB_DEFMASK) >> 8);
    // A default beyond the box's buttons falls back to the first, as the system does.
    return buttons[index < count ? index : 0];
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    MessageBoxRequest request;
    request.owner = IsWindow(owner) ? owner : 0;
    request.text = text ? text : "";
    request.caption = caption ? caption : "Error";
    request.style = style;
    // The box is modal to the owner's top-level window.
    HWND top = request.owner ? win32::TopLevelOf(request.owner) : 0;
    bool disabled = top && IsWindowEnabled(top);
    if (disabled) EnableWindow(top, FALSE);
    int answer = CurrentPresenter().messageBox(request);
    if (disabled && IsWindow(top)) EnableWindow(top, TRUE);
    return answer;
}

BOOL MessageBeep(UINT) { return TRUE; }
