// Modal dialogs: the owner's top-level window is disabled, the dialog is shown, the presenter hears
// that it is up (tests drive it from there), and a message loop runs it through IsDialogMessage
// (WH_MSGFILTER hooks see each message first) until EndDialog. WM_QUIT ends the loop early: it is
// posted again for the outer loop and the dialog returns 0.
#include "user/dialog_internal.h"

#include "platform/win32/presenter.h"
#include "user/window_internal.h"

namespace win32 {

namespace {

INT_PTR runModal(HINSTANCE instance, const DialogTemplate& t, const std::string& name, HWND owner, DLGPROC proc,
                 LPARAM initParam, BOOL (*dialogMessage)(HWND, MSG*) = nullptr) {
    if (!dialogMessage) dialogMessage = IsDialogMessageA;
    HWND top = owner && IsWindow(owner) ? TopLevelOf(owner) : 0;
    HWND dialog = CreateDialogFromTemplate(instance, t, name, top, proc, initParam, true);
    if (!dialog) return -1;
    std::shared_ptr<DialogState> state = FindDialogState(dialog);
    if (!state) return -1;

    if (!state->ended) {
        if (top && IsWindowEnabled(top)) {
            EnableWindow(top, FALSE);
            state->disabledOwner = top;
        }
        ShowWindow(dialog, SW_SHOWNORMAL);
        if (!state->ended && IsWindow(dialog)) CurrentPresenter().dialogShown(dialog, name.c_str());
    }

    bool quit = false;
    int quitCode = 0;
    MSG msg;
    while (!state->ended && IsWindow(dialog)) {
        BOOL got = GetMessageA(&msg, 0, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0) break;
        if (CallMsgFilterA(&msg, MSGF_DIALOGBOX)) continue;
        if (!dialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    INT_PTR result = state->ended ? state->result : (quit ? 0 : -1);
    if (state->disabledOwner && IsWindow(state->disabledOwner)) EnableWindow(state->disabledOwner, TRUE);
    state->disabledOwner = 0;
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (quit) PostQuitMessage(quitCode);
    return result;
}

}  // namespace

INT_PTR RunModalDialog(HINSTANCE instance, const DialogTemplate& dialog, const std::string& name, HWND owner,
                       DLGPROC proc, LPARAM initParam, BOOL (*dialogMessage)(HWND, MSG*)) {
    return runModal(instance, dialog, name, owner, proc, initParam, dialogMessage);
}

}  // namespace win32

using namespace win32;

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
    std::string name;
    const DialogTemplate* t = FindDialogTemplate(instance, templateName, &name);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    return runModal(instance, *t, name, owner, proc, initParam);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
    if (!dialog) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return runModal(instance, *dialog, std::string(), owner, proc, initParam);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    std::shared_ptr<DialogState> state = FindDialogState(dialog);
    if (!state || !state->modal) return FALSE;
    state->result = result;
    if (state->ended) return TRUE;
    state->ended = true;
    // The owner is enabled before the dialog hides, so that activation can return to it.
    if (state->disabledOwner && IsWindow(state->disabledOwner)) EnableWindow(state->disabledOwner, TRUE);
    state->disabledOwner = 0;
    ShowWindow(dialog, SW_HIDE);
    // Wakes a loop that waits for input (EndDialog may run inside the toolkit's event handling).
    PostMessageA(dialog, WM_NULL, 0, 0);
    return TRUE;
}
