// Internal to the dialog files: the state the dialog manager keeps for each dialog window, the
// registered templates, the layout of a template, and creation of a dialog from a template.
//
// A dialog moves through these states:
//   creating    CreateDialogFromTemplate has made the window and its controls; the dialog procedure
//               gets WM_MEASUREITEM / WM_COMPAREITEM from owner-drawn controls, nothing else yet.
//   initialising WM_INITDIALOG runs; focus requests are honoured but activation does not move focus.
//   running     shown (modal: in its message loop with the owner disabled; modeless: on its own).
//   ended       modal only: EndDialog stored the result and re-enabled the owner; the loop returns
//               the result and destroys the window. EndDialog refuses every other window.
// The state object lives from creation until WM_NCDESTROY; a modal loop holds it a little longer.
#pragma once

#include "platform/win32/dialog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

struct DialogState {
    DLGPROC proc = nullptr;
    bool modal = false;
    bool initialising = true;
    bool ended = false;
    INT_PTR result = 0;
    HWND disabledOwner = 0;  // the owner a modal dialog disabled, to enable again
    HWND savedFocus = 0;     // the control that had the focus when the dialog was last active
    int defaultId = 0;
    bool hasDefaultId = false;
    HFONT font = 0;
    std::string templateName;
};

std::shared_ptr<DialogState> FindDialogState(HWND dialog);
void BindDialogState(HWND dialog, std::shared_ptr<DialogState> state);
void ForgetDialogState(HWND dialog);

// Pixels per 4 horizontal and per 8 vertical dialog units.
constexpr int kDialogBaseX = 7;
constexpr int kDialogBaseY = 15;
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

// A template looked up by instance and name (text, or "#n" for a number); null when unknown.
const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name, std::string* canonicalName);

// The layout of a template in dialog units.
struct DialogLayout {
    int cx = 0;
    int cy = 0;
    struct Placed {
        size_t item = 0;  // index into the template's items
        RECT rect;
        DWORD style = 0;  // completed style
    };
    std::vector<Placed> controls;  // in template order, only items that create a control
};
// What the dialog procedure made of the controls, by template item: the texts they show (none: the
// template's caption), which are hidden, and their fonts. The layout measures the texts in those
// fonts; a hidden control takes no room.
struct DialogLayoutState {
    std::vector<std::optional<std::string>> texts;
    std::vector<bool> hidden;
    std::vector<HFONT> fonts;
};
DialogLayout ComputeDialogLayout(const DialogTemplate& dialog, const DialogLayoutState* state = nullptr);

// Creates the dialog and its controls and runs WM_INITDIALOG; 0 when a kind is not a window class or
// a control cannot be created (nothing is left behind then).
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, const std::string& name, HWND owner,
                              DLGPROC proc, LPARAM initParam, bool modal);

// Runs a modal dialog as DialogBoxParam does, announcing it to the presenter under `name`; -1 when
// it cannot be made. `dialogMessage`, when given, takes IsDialogMessage's place in the loop (a
// property sheet handles its own keys first).
INT_PTR RunModalDialog(HINSTANCE instance, const DialogTemplate& dialog, const std::string& name, HWND owner,
                       DLGPROC proc, LPARAM initParam, BOOL (*dialogMessage)(HWND, MSG*) = nullptr);

// Moves the focus to a control as the dialog manager does (edit text selected whole).
void SetDialogFocus(HWND dialog, HWND control);

}  // namespace win32
