// The "Import From UML" dialog (template 1001): whether a UML file's activity diagram becomes a
// process or its use cases become tasks.
#include "libs/processxml/xml_dialogs.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

constexpr int kUmlTemplateId = 1001;
constexpr int kUmlActivityDiagram = 1024;
constexpr int kUmlUseCase = 1025;

const DialogItem kUmlItems[] = {
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON, 179, 15, 50, 14},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON, 179, 38, 50, 14},
    {1026, "Button", "Options", BS_GROUPBOX, 7, 9, 167, 44},
    // As wide as the group box allows, so that the captions fit the program's font.
    {kUmlActivityDiagram, "Button", "UML Activity Diagram to Zelt Process ", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 21, 20,
     150, 10},
    {kUmlUseCase, "Button", "UML Use Case to Zelt Task", BS_AUTORADIOBUTTON, 21, 38, 150, 10},
};
const DialogTemplate kUmlTemplate{"Import From UML", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 236, 67, kUmlItems,
                               std::size(kUmlItems)};

INT_PTR ImportFromUmlProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        CheckRadioButton(dialog, kUmlActivityDiagram, kUmlUseCase, kUmlActivityDiagram);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            *reinterpret_cast<int*>(GetWindowLongPtrA(dialog, DWLP_USER)) =
                IsDlgButtonChecked(dialog, kUmlActivityDiagram) == BST_CHECKED ? 1 : 0;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR RunImportFromUmlDialog(HWND parent, int* choice) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(kUmlTemplateId), kUmlTemplate);
    int chosen = 1;
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCE(kUmlTemplateId), parent, ImportFromUmlProc,
                                           reinterpret_cast<LPARAM>(&chosen));
    if (result == IDOK && choice) *choice = chosen;
    return result;
}
