// The text-format options of a delimited text file, asked once the file is chosen: whether the
// first row holds the field names, the quote character around texts, and the custom delimiter
// (offered only for the custom-delimited file type). The options lie below the buttons, outside the
// dialog, until "O&ptions >>" grows it to show them.
#include "libs/dataimport/text_source.h"

#include "libs/dataimport/import_wizard.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

namespace {

constexpr int kFormatTemplate = 1536;
constexpr int kPrevious = 102;
constexpr int kQualifier = 103;
constexpr int kDelimiterLabel = 1063;
constexpr int kCustomDelimiter = 148;
constexpr int kHeaderRow = 149;
constexpr int kOptions = 4000;
// The group box around the options; its top and bottom edges decide where the dialog ends when
// closed up and when grown.
constexpr int kOptionsGroup = 131;
constexpr int kEdgeBelow = 6;  // pixels between the last thing shown and the dialog's bottom edge

// Makes the dialog's client area end `bottom` pixels below its top (client coordinates).
void SetClientBottom(HWND dialog, LONG bottom) {
    RECT client{}, window{};
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &window);
    // Only the difference in client height is added, so the caption and borders keep their size: a
    // window 100 high with a client area of 72 becomes 148 high for a bottom of 120.
    SetWindowPos(dialog, 0, 0, 0, window.right - window.left, window.bottom - window.top + (bottom - client.bottom),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The top or bottom edge of a control in the dialog's client coordinates.
LONG ClientEdge(HWND dialog, int control, bool top) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, control), &r);
    POINT p{r.left, top ? r.top : r.bottom};
    // GetWindowRect answers in screen coordinates, which would shift with the dialog's position on
    // the screen.
    ScreenToClient(dialog, &p);
    return p.y;
}

// Must run before DialogBoxParamA names the template. Later calls return at once, so the template
// is registered a single time.
void RegisterFormatTemplate() {
    static bool registered = false;
    if (registered) return;
    // Static, so the array the template points to outlives this call.
    static const DialogItem items[] = {
        {IDOK, "Button", "Next ->", BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 7, 60, 14},
        {kPrevious, "Button", "<- Previous", BS_PUSHBUTTON | WS_TABSTOP, 72, 7, 60, 14},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP, 137, 7, 60, 14},
        {kOptions, "Button", "O&ptions >>", BS_PUSHBUTTON | WS_TABSTOP, 202, 7, 60, 14},
        {131, "Button", "Text File Format", BS_GROUPBOX, 7, 28, 255, 46},
        {kHeaderRow, "Button", "First Record Contains Fields Names", BS_AUTOCHECKBOX | WS_TABSTOP, 15, 38, 180, 10},
        {-1, "Static", "Text Qualifier", SS_LEFT, 15, 51, 60, 10},
        {kQualifier, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 80, 49, 50, 60},
        {kDelimiterLabel, "Static", "Delimiter", SS_LEFT, 15, 62, 60, 10},
        {kCustomDelimiter, "Edit", "", ES_LEFT | WS_BORDER | WS_TABSTOP, 80, 60, 20, 12},
    };
    DialogTemplate dialog;
    dialog.caption = "Import (Text File Format)";
    dialog.cx = 269;
    // Equal to the y of the group box, so everything from the box down starts outside the dialog.
    dialog.cy = 28;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kFormatTemplate), dialog);
    registered = true;
}

struct FormatChoice {
    CTextSource* source;
};

// Fills the controls from the source on WM_INITDIALOG and writes them back on "Next ->" alone; "<-
// Previous" and "Cancel" leave the source as it was.
INT_PTR FormatDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // A colour message is answered with the brush itself as the return value, so it must not reach
    // the TRUE and FALSE answers below.
    if (message >= WM_CTLCOLORBTN && message <= WM_CTLCOLORSTATIC) return ImportDialogColour(message, wParam);
    if (WizardDialogLook(dialog, message, wParam, lParam, nullptr)) return TRUE;
    if (message == WM_INITDIALOG) {
        // Later messages do not carry the source, so its pointer is kept with the dialog.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto* source = reinterpret_cast<CTextSource*>(lParam);
        HWND qualifier = GetDlgItem(dialog, kQualifier);
        // The order matters: positions 0, 1 and 2 are translated by number here and again on IDOK.
        for (const char* text : {"\"", "'", "{none}"}) SendMessageA(qualifier, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        const uint8_t q = source->Qualifier();
        // A qualifier other than the two quote characters is shown as "{none}".
        SendMessageA(qualifier, CB_SETCURSEL, q == '"' ? 0 : q == '\'' ? 1 : 2, 0);
        const char custom[2] = {source->CustomDelimiter(), 0};
        SetDlgItemTextA(dialog, kCustomDelimiter, custom);
        SendDlgItemMessageA(dialog, kCustomDelimiter, EM_LIMITTEXT, 1, 0);
        // The caller must have set the delimiter kind before the dialog opens, since it is looked
        // at here and not again.
        const bool customKind = source->DelimiterKind() == kCustomDelimited;
        EnableWindow(GetDlgItem(dialog, kCustomDelimiter), customKind);
        EnableWindow(GetDlgItem(dialog, kDelimiterLabel), customKind);
        CheckDlgButton(dialog, kHeaderRow, source->HeaderRow() ? BST_CHECKED : BST_UNCHECKED);
        // The options stay below the edge until asked for.
        SetClientBottom(dialog, ClientEdge(dialog, kOptionsGroup, true) - kEdgeBelow);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto* source = reinterpret_cast<CTextSource*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (LOWORD(wParam)) {
        case IDOK: {
            char custom[4] = "";
            GetDlgItemTextA(dialog, kCustomDelimiter, custom, sizeof custom);
            // An emptied box keeps the previous delimiter. For the other file types the box is
            // disabled and hands back the value it was given.
            if (custom[0]) source->SetCustomDelimiter(custom[0]);
            const LRESULT q = SendDlgItemMessageA(dialog, kQualifier, CB_GETCURSEL, 0, 0);
            // Position 2 means no qualifier, and so does a missing selection, which CB_GETCURSEL
            // reports as -1.
            source->SetQualifier(q == 0 ? '"' : q == 1 ? '\'' : kNoQualifier);
            source->SetHeaderRow(IsDlgButtonChecked(dialog, kHeaderRow) == BST_CHECKED);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case kOptions:
            // Grows the dialog to just below the group box. The button is then disabled, as there
            // is no way back to the small form.
            SetClientBottom(dialog, ClientEdge(dialog, kOptionsGroup, false) + kEdgeBelow);
            EnableWindow(GetDlgItem(dialog, kOptions), FALSE);
            return TRUE;
        case kPrevious: EndDialog(dialog, kPrevious); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
    }
}

}  // namespace

// Runs the dialog modally and returns 1 once the options are stored in this source. Otherwise it
// returns 0 and wizardResult_ tells whether to step back or cancel; a dialog that could not be
// shown counts as cancelled. On success wizardResult_ is left untouched.
int32_t CTextSource::ChooseFormat() {
    RegisterFormatTemplate();
    const INT_PTR answer = DialogBoxParamA(0, MAKEINTRESOURCE(kFormatTemplate), owner_, FormatDialogProc,
                                           reinterpret_cast<LPARAM>(this));
    if (answer == IDOK) return 1;
    wizardResult_ = answer == kPrevious ? kWizardPrevious : kWizardCancel;
    return 0;
}
