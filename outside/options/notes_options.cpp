// The notes headers dialog of Options ("NOTESHEADERS"): one field a notes section, filled with the
// header stored for it; an empty field leaves the section its own header. OK stores every field,
// Cancel nothing.
#include "outside/options/note_header_store.h"
#include "outside/options/options.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

// The template is registered and opened under this one name, and the tests hook the dialog by the
// same text, so a change here has to be made there too.
constexpr char kTemplate[] = "NOTESHEADERS";
constexpr int kFirstField = 200;  // the field of section n is kFirstField + n

// The section number serves twice: as the key the header is stored under and as the offset of its
// edit field. It is not the position in the table, since the last row, index 6, is section 7 and
// its field is 207.
struct NotesSection {
    int32_t section;
    const char* label;
};

// Section 6 is not used by any notes page.
constexpr NotesSection kSections[] = {
    {0, "&Description"},      {1, "Process &Participant View"}, {2, "&System Design View"},
    {3, "&Input Conditions"}, {4, "&Exit Conditions"},          {5, "&Workflow Description"},
    {7, "D&ocumentation"},
};

// The item list is written out by hand and does not follow the section table, so a new section
// needs a row there and a label and field pair here. Each label stands directly before its field
// because, in a Win32 dialog, the mnemonic of a static text moves the focus to the next control
// that takes it.
void RegisterNotesHeadersTemplate(HINSTANCE instance) {
    // Static storage keeps the items alive after this function returns, as the template holds only
    // a pointer to them.
    static const DialogItem kItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "An empty header leaves the section its own."},
        {.id = IDC_STATIC, .kind = "Static", .caption = kSections[0].label},
        {.id = kFirstField + 0, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
        {.id = IDC_STATIC, .kind = "Static", .caption = kSections[1].label},
        {.id = kFirstField + 1, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
        {.id = IDC_STATIC, .kind = "Static", .caption = kSections[2].label},
        {.id = kFirstField + 2, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
        {.id = IDC_STATIC, .kind = "Static", .caption = kSections[3].label},
        {.id = kFirstField + 3, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
        {.id = IDC_STATIC, .kind = "Static", .caption = kSections[4].label},
        {.id = kFirstField + 4, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
        {.id = IDC_STATIC, .kind = "Static", .caption = kSections[5].label},
        {.id = kFirstField + 5, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
        {.id = IDC_STATIC, .kind = "Static", .caption = kSections[6].label},
        {.id = kFirstField + 7, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP},
        {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON | WS_TABSTOP},
        {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate t;
    t.caption = "Notes Headers";
    t.cx = 260;
    t.items = kItems;
    t.count = std::size(kItems);
    RegisterDialogTemplate(instance, kTemplate, t);
}

// Loads the fields from the store when the dialog opens and writes them back only on OK, so
// nothing is kept between the two but the text in the controls.
INT_PTR CALLBACK NotesHeadersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        for (const NotesSection& s : kSections) {
            const int field = kFirstField + s.section;
            SendDlgItemMessageA(dialog, field, EM_LIMITTEXT, note_headers::kMaxChars, 0);
            SetDlgItemTextA(dialog, field, note_headers::Stored(s.section).c_str());
        }
        return TRUE;
    case WM_COMMAND:
        // The low word is the control id. Notifications from the edit fields also arrive here,
        // with ids 200 to 207, and fall through to the default.
        switch (LOWORD(wParam)) {
        case IDOK:
            for (const NotesSection& s : kSections) {
                char text[note_headers::kMaxChars + 1] = {};
                // The size includes the terminator, so at most 31 characters are read, whatever
                // the field holds.
                GetDlgItemTextA(dialog, kFirstField + s.section, text, sizeof text);
                // An empty or blank text removes the section's key, which brings the caller's own
                // header back.
                note_headers::Store(s.section, text);
            }
            // Ends the dialog only after the loop, so every field has been read and stored by the
            // time the caller gets its answer.
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

extern "C" int32_t CallNotesOptions(HINSTANCE instance, HWND host) {
    RegisterNotesHeadersTemplate(instance);
    // Needs the template registered just before, as it is looked up by name. The dialog is owned
    // by the host's parent, or by no window when host is null. Any answer but IDOK, a failure to
    // open included, becomes 1.
    const INT_PTR answer = DialogBoxParamA(instance, kTemplate, host ? GetParent(host) : 0, NotesHeadersProc, 0);
    return answer == IDOK ? 0 : 1;
}
