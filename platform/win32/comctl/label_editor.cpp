// The in-place label editor of the tree and list views: an "Edit" child subclassed so that Enter
// ends the edit with the text, Escape cancels it and losing the focus ends it too. The owner hears
// once, through its callback, before the editor goes.
#include "comctl/commctrl_internal.h"

#include "platform/win32/dialog.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <map>

namespace win32 {

namespace {

// One record per open editor, keyed by its window, from BeginLabelEditor until WM_NCDESTROY or a
// test reset. The original procedure is kept because editorProc passes on to it what it does not
// handle.
struct Editor {
    HWND owner = 0;
    WNDPROC original = nullptr;
    LabelEditDone done;
    bool ending = false;
};

std::map<HWND, Editor>& editors() {
    static std::map<HWND, Editor> map;
    return map;
}

// Forgets the records without running their callbacks.
const ResetRegistration kResetLabelEditor([] { editors().clear(); }, ResetOrder::Resources);

bool finish(HWND editor, bool cancel) {
    auto it = editors().find(editor);
    if (it == editors().end() || it->second.ending) return false;
    // Set first because SetFocus below sends WM_KILLFOCUS to the editor, which calls finish again;
    // that inner call must return false so the owner hears once.
    it->second.ending = true;
    HWND owner = it->second.owner;
    // Copied out, since the callback may destroy the editor and so erase the record.
    LabelEditDone done = it->second.done;
    int length = GetWindowTextLengthA(editor);
    // One extra character for the terminator: "abc" needs 4, then is cut back to 3.
    std::string text(static_cast<size_t>(std::max(0, length)) + 1, '\0');
    GetWindowTextA(editor, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(0, length)));
    if (GetFocus() == editor && IsWindow(owner)) SetFocus(owner);
    if (done) done(cancel, text);
    if (IsWindow(editor)) DestroyWindow(editor);
    return true;
}

LRESULT CALLBACK editorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = editors().find(hwnd);
    if (it == editors().end()) return DefWindowProcA(hwnd, message, wParam, lParam);
    WNDPROC original = it->second.original;
    switch (message) {
    // Asks a dialog to leave Enter and Escape to the editor.
    case WM_GETDLGCODE: return CallWindowProcA(original, hwnd, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_RETURN) || wParam == static_cast<WPARAM>(VK_ESCAPE)) {
            finish(hwnd, wParam == static_cast<WPARAM>(VK_ESCAPE));
            return 0;
        }
        break;
    case WM_CHAR:
        // Swallows the characters that belong to the Enter and Escape keys handled above (27 is
        // Escape).
        if (wParam == '\r' || wParam == 27) return 0;
        break;
    case WM_KILLFOCUS: {
        // The edit control handles the loss of focus first, because finish destroys the window.
        LRESULT r = CallWindowProcA(original, hwnd, message, wParam, lParam);
        finish(hwnd, false);
        return r;
    }
    case WM_NCDESTROY: {
        LRESULT r = CallWindowProcA(original, hwnd, message, wParam, lParam);
        editors().erase(hwnd);
        return r;
    }
    default: break;
    }
    return CallWindowProcA(original, hwnd, message, wParam, lParam);
}

}  // namespace

HWND BeginLabelEditor(HWND owner, const RECT& rect, const std::string& text, LabelEditDone done) {
    HWND editor = CreateWindowExA(0, kEditClass, text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                  rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, owner,
                                  static_cast<HMENU>(1), 0, nullptr);
    if (!editor) return 0;
    auto font = static_cast<HFONT>(SendMessageA(owner, WM_GETFONT, 0, 0));
    if (font) SendMessageA(editor, WM_SETFONT, font, FALSE);
    SendMessageA(editor, EM_LIMITTEXT, 259, 0);
    Editor e;
    e.owner = owner;
    e.done = std::move(done);
    e.original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(editor, GWLP_WNDPROC));
    // The record must exist before the procedure is replaced, as editorProc gives windows without
    // one default handling only.
    editors()[editor] = std::move(e);
    SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editorProc));
    SendMessageA(editor, EM_SETSEL, 0, -1);
    // Focus comes last, so that a loss of focus already reaches editorProc and ends the edit.
    SetFocus(editor);
    return editor;
}

bool EndLabelEditor(HWND editor, bool cancel) { return finish(editor, cancel); }

}  // namespace win32
