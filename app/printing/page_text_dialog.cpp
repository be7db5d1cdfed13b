// The dialogs "HEADER", "LEGEND" and "FOOTER": the text with its field and alignment codes, and a
// font and colour for each of its lines (three for header and legend, one for the footer), chosen
// among the printer's fonts. OK writes the fonts (table 43) and the text with the set's layout
// (table 53) and writes both tables back; Cancel writes nothing.
#include "app/printing/page_setup_state.h"

#include "app/base/common_dialog_hooks.h"
#include "app/documents/view_tables.h"
#include "app/printing/page_sets.h"
#include "app/printing/print_commands.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Lets the user edit one page text and its line fonts in a modal dialog, working on the shared
// session of Page Setup. RunPageTextDialog puts the kind into g_textEdit before the dialog opens,
// and the handlers take the text to edit from there. Until OK the text lives in the edit control
// and the fonts in g_textEdit, so Cancel has nothing to undo. OnPageTextOk then moves both into
// the session's working block and on to the tables. The session's working block and current set
// must therefore be filled before the dialog runs.
constexpr int kTextEdit = 101, kFontButton = 102, kLineChoice = 103;
constexpr int kFirstCodeButton = 104, kLastCodeButton = 113;
// Indexed by button id minus kFirstCodeButton, so the order here must follow the ids: button 111
// gives index 7, the letter P.
constexpr char kCodeLetters[] = "LCRODVTPdt";  // buttons 104 to 113
constexpr int kHeaderKind = 116, kLegendKind = 117;
// Characters without the terminator. The read limit is larger than both rooms, so OnPageTextOk can
// cut the text at its room inside the same buffer.
constexpr int32_t kHeaderChars = 199, kShortTextChars = 99, kEditReadChars = 249;
constexpr int kFontDialogTemplate = 1543;

const char* const kLineNames[] = {"Upper Line", "Middle Line", "Bottom Line"};

const DialogItem kLinesTextItems[] = {
    {.id = kTextEdit, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, .cx = 220, .cy = 40},
    {.id = kFontButton, .kind = "Button", .caption = "&Font", .style = BS_PUSHBUTTON},
    {.id = kLineChoice, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 104, .kind = "Button", .caption = "Left", .style = BS_PUSHBUTTON | WS_GROUP},
    {.id = 105, .kind = "Button", .caption = "Center", .style = BS_PUSHBUTTON},
    {.id = 106, .kind = "Button", .caption = "Right", .style = BS_PUSHBUTTON},
    {.id = 107, .kind = "Button", .caption = "Organization", .style = BS_PUSHBUTTON},
    {.id = 108, .kind = "Button", .caption = "View", .style = BS_PUSHBUTTON},
    {.id = 109, .kind = "Button", .caption = "Process/Case", .style = BS_PUSHBUTTON},
    {.id = 110, .kind = "Button", .caption = "Table", .style = BS_PUSHBUTTON},
    {.id = 111, .kind = "Button", .caption = "Page No.", .style = BS_PUSHBUTTON},
    {.id = 112, .kind = "Button", .caption = "Date", .style = BS_PUSHBUTTON},
    {.id = 113, .kind = "Button", .caption = "Time", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON | WS_GROUP},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
};

// The text being edited: which text of the working block, its room, and its lines' fonts.
struct PageTextEdit {
    int32_t kind = 0;  // 0 header, 1 legend, 2 footer
    // Indexed by line, as are the colours; the footer uses only entry 0.
    LOGFONTA fonts[3] = {};
    COLORREF colours[3] = {};
};
// The dialog procedure gets no pointer to its data, so its handlers share this one object. It
// holds one running text dialog at a time.
PageTextEdit g_textEdit;

void RegisterPageTextTemplates() {
    static bool registered = false;
    if (registered) return;
    // The footer has one line: an edit naming it stands where the others choose a line.
    std::vector<DialogItem> footerItems(std::begin(kLinesTextItems), std::end(kLinesTextItems));
    // The replacement keeps the id of the combo box, so OnInitPageText can write "Single Line"
    // into it as a plain text.
    for (DialogItem& item : footerItems)
        if (item.id == kLineChoice) item = DialogItem{.id = kLineChoice, .kind = "Edit", .style = ES_READONLY};
    struct Template { const char* name; const char* caption; const DialogItem* items; size_t count; };
    const Template templates[] = {
        {"HEADER", "Header", kLinesTextItems, std::size(kLinesTextItems)},
        {"LEGEND", "Legend", kLinesTextItems, std::size(kLinesTextItems)},
        {"FOOTER", "Footer", footerItems.data(), footerItems.size()},
    };
    for (const Template& t : templates) {
        DialogTemplate dialog;
        dialog.caption = t.caption;
        dialog.items = t.items;
        dialog.count = t.count;
        RegisterDialogTemplate(GetModuleHandle(nullptr), t.name, dialog);
    }
    registered = true;
}

// Points straight into the session's working block, so writing through it changes the set being
// edited. Any kind other than 0 and 1 gives the footer.
char* WorkingText(int32_t kind) {
    PageSettings& w = PageSetupState().working;
    return kind == 0 ? w.header : kind == 1 ? w.legend : w.footer;
}

void OnInitPageText(HWND d) {
    const int32_t kind = g_textEdit.kind;
    // A text that cannot be kept is only shown.
    if (!ViewFileWritable()) ShowWindow(GetDlgItem(d, IDOK), SW_HIDE);
    // The footer's control is an edit and takes a text; the other kinds fill a combo box whose
    // entry order is the index into the fonts and colours.
    if (kind == 2) {
        SetDlgItemTextA(d, kLineChoice, "Single Line");
    } else {
        for (const char* name : kLineNames) SendDlgItemMessageA(d, kLineChoice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendDlgItemMessageA(d, kLineChoice, CB_SETCURSEL, 0, 0);
    }
    SetDlgItemTextA(d, kTextEdit, WorkingText(kind));
    LoadPageTextFonts(kind, &PageSetupState().working, g_textEdit.fonts, g_textEdit.colours, LegendFallbackFont(), 0);
    // Puts the caret behind the last character, so a code button pressed first appends its code
    // instead of putting it in front of the text.
    const auto end = static_cast<WPARAM>(std::strlen(WorkingText(kind)));
    SendDlgItemMessageA(d, kTextEdit, EM_SETSEL, end, static_cast<LPARAM>(end));
}

void OnChooseLineFont(HWND d) {
    int line = 0;
    if (g_textEdit.kind != 2) line = std::clamp(static_cast<int>(SendDlgItemMessageA(d, kLineChoice, CB_GETCURSEL, 0, 0)), 0, 2);
    HDC printer = CreatePrinterDC(PageSetupState().working, nullptr, nullptr);
    // The font dialog works on a copy, so cancelling it leaves the line's font as it was.
    LOGFONTA font = g_textEdit.fonts[line];
    CHOOSEFONTA choose;
    choose.hwndOwner = d;
    choose.hDC = printer;
    choose.lpLogFont = &font;
    choose.rgbColors = g_textEdit.colours[line];
    // CF_INITTOLOGFONTSTRUCT opens the dialog on the line's present font, and CF_EFFECTS makes it
    // offer the colour that comes back in rgbColors. The template and hook flags are needed for
    // lpTemplateName and lpfnHook to be used.
    choose.Flags = CF_BOTH | CF_EFFECTS | CF_FORCEFONTEXIST | CF_SCALABLEONLY | CF_INITTOLOGFONTSTRUCT |
                   CF_ENABLETEMPLATE | CF_ENABLEHOOK;
    choose.nFontType = SCREEN_FONTTYPE | PRINTER_FONTTYPE;
    choose.lpTemplateName = MAKEINTRESOURCE(kFontDialogTemplate);
    choose.hInstance = GetModuleHandle(nullptr);
    choose.lpfnHook = FontDialogHook;
    if (ChooseFontA(&choose)) {
        g_textEdit.fonts[line] = font;
        g_textEdit.colours[line] = choose.rgbColors;
    }
    // The context belongs to this function and is needed only while the font dialog runs;
    // CreatePrinterDC gives 0 when no printer is installed.
    if (printer) DeleteDC(printer);
}

// Replaces the selection with a two-character code, or inserts it at the caret when nothing is
// selected. With "Page " and the caret at 5, button 111 gives "Page &P" and the caret moves to 7.
void OnInsertCode(HWND d, int button) {
    char text[kEditReadChars + 1] = {};
    GetDlgItemTextA(d, kTextEdit, text, sizeof text);
    std::string value = text;
    DWORD start = 0, end = 0;
    SendDlgItemMessageA(d, kTextEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Both ends are held within the text that was read, because replace throws when its start lies
    // past the end of the string.
    const size_t at = std::min<size_t>(start, value.size());
    const size_t to = std::clamp<size_t>(end, at, value.size());
    value.replace(at, to - at, std::string{'&', kCodeLetters[button - kFirstCodeButton]});
    SetDlgItemTextA(d, kTextEdit, value.c_str());
    const auto caret = static_cast<WPARAM>(at + 2);
    // Setting the whole text resets the selection, so the caret is put behind the new code, and
    // the focus goes back from the button so that typing continues there.
    SendDlgItemMessageA(d, kTextEdit, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    SetFocus(GetDlgItem(d, kTextEdit));
}

void OnPageTextOk(HWND d) {
    PageSetupSession& s = PageSetupState();
    const int32_t kind = g_textEdit.kind;
    const int32_t room = kind == 0 ? kHeaderChars : kShortTextChars;
    char text[kEditReadChars + 1] = {};
    GetDlgItemTextA(d, kTextEdit, text, sizeof text);
    // Cuts the text at its room: a header of 230 characters keeps its first 199, a legend or
    // footer its first 99.
    text[room] = '\0';
    char* target = WorkingText(kind);
    std::memset(target, 0, kind == 2 ? sizeof s.working.footer : sizeof s.working.header);
    std::strcpy(target, text);
    SavePageTextFonts(kind, &s.working, g_textEdit.fonts, g_textEdit.colours);
    // The layout record numbers the texts differently from this dialog: kinds 0, 1 and 2 are saved
    // as 1, 3 and 4. The fonts are saved first, and both tables are written back only after the
    // two saves.
    SavePageText(s.currentSet, kind == 0 ? 1 : kind == 1 ? 3 : 4, s.working);
    WriteBackFontTable();
    WriteBackOptionTable();
    // Tells Page Setup that this set's texts changed and that the tables were already written,
    // which its own Cancel and OK have to take into account.
    s.textsChanged.insert(s.currentSet);
    s.writtenBack = true;
    EndDialog(d, IDOK);
}

INT_PTR CALLBACK PageTextDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnInitPageText(d); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // OK is tested against ViewFileWritable again because hiding the button does not stop the
        // Enter key from sending IDOK.
        if (id == kFontButton) OnChooseLineFont(d);
        else if (id >= kFirstCodeButton && id <= kLastCodeButton) OnInsertCode(d, id);
        else if (id == IDOK && ViewFileWritable()) OnPageTextOk(d);
        else if (id == IDCANCEL) EndDialog(d, 0);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

// Gives IDOK after OK and 0 after Cancel. A text kind other than 116 and 117 opens the footer.
int32_t RunPageTextDialog(HWND owner, int32_t textKind) {
    RegisterPageTextTemplates();
    // Starts from an empty state, so no fonts or colours of an earlier text dialog remain.
    g_textEdit = PageTextEdit{};
    g_textEdit.kind = textKind == kHeaderKind ? 0 : textKind == kLegendKind ? 1 : 2;
    const char* name = g_textEdit.kind == 0 ? "HEADER" : g_textEdit.kind == 1 ? "LEGEND" : "FOOTER";
    return static_cast<int32_t>(DialogBoxParamA(GetModuleHandle(nullptr), name, owner, PageTextDlgProc, 0));
}
