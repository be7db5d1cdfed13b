// The about box and the "HELLO" box: their templates and their shared dialog procedure. OK and
// the cancel command end either with 1; the old control-colour message is answered with 0.
#include "app/frame/about_box.h"

#include "app/frame/frame_resources.h"
#include "app/frame/window_classes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"

#include <iterator>
#include <string>

namespace {

// Finds the picture both when it is set and when it is deleted. The "HELLO" template has no such
// control, so both steps are skipped there.
constexpr int kPictureControl = 101;

// The build number's text starts empty and is filled in when the dialog opens.
const DialogItem kAboutItems[] = {
    {kPictureControl, "Static", kAboutBitmapName, SS_BITMAP},
    {102, "Static", "Norvik Velmora Kestrelle, release 1.0"},
    {103, "Static", "Build"},
    {kBuildNumberControl, "Static", ""},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
};
const DialogTemplate kAbout{"About Norvik Velmora Kestrelle", 0, 0, 0, kAboutItems, std::size(kAboutItems)};

const DialogItem kHelloItems[] = {
    {104, "Static", "Hello from Norvik Velmora Kestrelle.", SS_CENTER},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
};
const DialogTemplate kHello{"Hello", 0, 0, 0, kHelloItems, std::size(kHelloItems)};

// The build is the upper word of the parameter: 0x00010001 gives "1". The "HELLO" box passes 0 and
// has no control to show it.
void InitDialog(HWND dialog, LPARAM parameter) {
    std::string build = std::to_string(HIWORD(static_cast<uintptr_t>(parameter)));
    SetDlgItemText(dialog, kBuildNumberControl, build.c_str());
    // A resource script would load the picture by name; the template table names it in the caption.
    if (HWND picture = GetDlgItem(dialog, kPictureControl))
        SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, LoadBitmap(GetModuleHandle(nullptr), kAboutBitmapName));
}

}  // namespace

// Has to run before either box is shown, since they are opened by template name.
void RegisterAboutBoxTemplates(HINSTANCE instance) {
    RegisterDialogTemplate(instance, kAboutBoxTemplate, kAbout);
    RegisterDialogTemplate(instance, kHelloTemplate, kHello);
}

INT_PTR ShowAboutBox(HWND owner) {
    // MAKELPARAM takes the low word first, so the release number lands in the upper word that
    // InitDialog reads.
    LPARAM parameter = MAKELPARAM(1, kReleaseNumber);
    return DialogBoxParam(GetModuleHandle(nullptr), kAboutBoxTemplate, owner, AboutBoxDlgProc, parameter);
}

INT_PTR ShowHelloBox(HWND owner) {
    return DialogBoxParam(GetModuleHandle(nullptr), kHelloTemplate, owner, AboutBoxDlgProc, 0);
}

INT_PTR AboutBoxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: InitDialog(dialog, lParam); return TRUE;
    case kOldCtlColorMessage: return 0;
    // A static control does not delete a bitmap set with STM_SETIMAGE, so the one loaded at the
    // start is fetched back and deleted here.
    case WM_DESTROY:
        if (HWND picture = GetDlgItem(dialog, kPictureControl))
            DeleteObject(static_cast<HGDIOBJ>(SendMessage(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)));
        return FALSE;
    case WM_COMMAND:
        // Escape arrives as IDCANCEL even though neither box has a Cancel button. Both ways end
        // with 1, so the caller cannot tell them apart.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 1);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}
