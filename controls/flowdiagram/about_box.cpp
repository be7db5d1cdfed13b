// The About box: the control's name and version, and an OK button.
#include "controls/flowdiagram/about_box.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

namespace {

constexpr int kNameText = 1001;

INT_PTR CALLBACK aboutProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

void registerTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {kNameText, "Static", "Flow Diagram Control, version 1.0", SS_LEFT},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate dialog;
    dialog.caption = "About Flow Diagram Control";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    registered = RegisterDialogTemplate(0, MAKEINTRESOURCE(kAboutBoxTemplate), dialog) != FALSE;
}

}  // namespace

void ShowAboutBox(HWND owner) {
    registerTemplate();
    DialogBoxParamA(0, MAKEINTRESOURCE(kAboutBoxTemplate), owner, &aboutProcedure, 0);
}
