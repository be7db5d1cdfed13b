// The notes options dialog (template 102): which notes of the organisation's objects go into an
// exported document, or which an imported document's notes become. Export mode shows the template as
// it is; import mode retitles it and has no Cancel button.
#include "libs/processxml/xml_dialogs.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

constexpr int kNotesTemplateId = 102;
constexpr int kIntroText = 1035;
constexpr int kBasicNotes = 1031;
constexpr int kWorkflowNotes = 1033;
constexpr int kOkButton = 1032;
constexpr int kCancelButton = 1034;

const DialogItem kNotesItems[] = {
    {kIntroText, "Static",
     "Some of organization data have Drenn Workflow Description notes, in addition to Basic Description notes. "
     "Choose the type of the exported notes:",
     SS_LEFT, 7, 7, 252, 25},
    {kBasicNotes, "Button", "Export Basic Description notes", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 22, 35, 200, 10},
    {kWorkflowNotes, "Button", "Export Drenn Workflow Description notes", BS_AUTORADIOBUTTON, 22, 48, 200, 10},
    {kOkButton, "Button", "&OK", BS_PUSHBUTTON, 147, 61, 50, 14},
    {kCancelButton, "Button", "&Cancel", BS_PUSHBUTTON, 207, 61, 50, 14},
};
// The texts take more room in the program's font than the template's positions gave them: the
// introduction a third line, the radio buttons their whole captions.
const DialogTemplate kNotesTemplate{"Export Notes Options", WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER, 266, 82,
                               kNotesItems, std::size(kNotesItems)};

struct NotesOptions {
    int mode;
    int choice;
};

void ShowImportTexts(HWND dialog) {
    SetDlgItemTextA(dialog, kBasicNotes, "Import Basic Description notes");
    SetDlgItemTextA(dialog, kWorkflowNotes, "Import Drenn Workflow Description notes");
    SetWindowTextA(dialog, "Import Notes Options");
    SetDlgItemTextA(dialog, kIntroText,
                    "Some of organization data have Drenn Workflow Description notes, in addition to Basic "
                    "Description notes. Choose the type of the imported notes:");
    // OK takes the place of the Cancel button, which goes.
    HWND cancel = GetDlgItem(dialog, kCancelButton);
    RECT place;
    GetWindowRect(cancel, &place);
    MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&place), 2);
    ShowWindow(cancel, SW_HIDE);
    MoveWindow(GetDlgItem(dialog, kOkButton), place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
}

INT_PTR NotesOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* options = reinterpret_cast<NotesOptions*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        options = reinterpret_cast<NotesOptions*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        CheckRadioButton(dialog, kBasicNotes, kWorkflowNotes, options->choice == 1 ? kWorkflowNotes : kBasicNotes);
        if (options->mode == kNotesImportMode) ShowImportTexts(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kOkButton:
        case IDOK:
            options->choice = IsDlgButtonChecked(dialog, kWorkflowNotes) == BST_CHECKED ? 1 : 0;
            EndDialog(dialog, IDOK);
            return TRUE;
        case kCancelButton:
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

INT_PTR RunNotesOptionsDialog(HWND parent, int mode, int* choice) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterDialogTemplate(instance, MAKEINTRESOURCE(kNotesTemplateId), kNotesTemplate);
    NotesOptions options{mode, 0};
    const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCE(kNotesTemplateId), parent, NotesOptionsProc,
                                           reinterpret_cast<LPARAM>(&options));
    if (result == IDOK && choice) *choice = options.choice;
    return result;
}
