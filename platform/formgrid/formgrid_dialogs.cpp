// The grid control's own formatting dialogs (font, border, number format, sort, column width, row
// height, alignment, pattern, colour palette), its print area and page breaks, and what they change on the screen: numbers in their
// format, borders, dashed breaks.
#include "platform/formgrid/formgrid.h"
#include "formgrid_sheet.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A position in this array is also a position in the list of GRIDFORMAT, so FormatDialogProc turns
// a list index straight back into a format. A new entry must suit FormatNumber, which looks only
// for zeros after a decimal point, "E+", a final "%" and a comma.
constexpr const char* kNumberFormats[] = {"General", "0", "0.00", "#,##0", "#,##0.00", "0%", "0.00%", "0.00E+00"};

// The match is exact, letter case included: "general" is not a known format.
bool KnownNumberFormat(const std::string& format) {
    return std::any_of(std::begin(kNumberFormats), std::end(kNumberFormats),
                       [&](const char* known) { return format == known; });
}

// The whole text as a number (blanks around it allowed); false for anything else.
bool ReadsAsNumber(const std::string& text, double* value) {
    // Only spaces are skipped by hand, here and after the number. A tab after the number therefore
    // makes the text fail.
    const char* begin = text.c_str();
    while (*begin == ' ') ++begin;
    // Here *value is left untouched, but a failure further down may already have written to it, so
    // callers use it only after true.
    if (*begin == '\0') return false;
    char* end = nullptr;
    *value = std::strtod(begin, &end);
    while (end && *end == ' ') ++end;
    // strtod stops at the first character it cannot use, so "12a" leaves end at "a" and fails, and
    // "abc" leaves it at the start. The isfinite test turns away "inf", "nan" and numbers too
    // large for a double, such as 1e999.
    return end && *end == '\0' && std::isfinite(*value);
}

// Digits of the integral part grouped by threes with commas.
std::string GroupThousands(const std::string& digits) {
    // Without a point this is npos, and substr then takes the whole text as the integral part.
    const size_t point = digits.find('.');
    std::string whole = digits.substr(0, point), rest = point == std::string::npos ? "" : digits.substr(point);
    // The sign is set aside while grouping. Left in, "-123456" would count as seven characters and
    // come out as "-,123,456".
    const bool negative = !whole.empty() && whole[0] == '-';
    if (negative) whole.erase(0, 1);
    // Commas go in from the right, so an insertion never shifts a position still to be visited.
    // For "1234567" they go in at 4 and then at 1, giving "1,234,567".
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ",");
    return (negative ? "-" : "") + whole + rest;
}

// Reads the format as a small pattern instead of looking it up in a table. The format must not be
// empty, because its last character is read. "General" has no pattern and gives an empty string;
// ShownCellText returns the cell's own text before it gets that far.
std::string FormatNumber(double value, const std::string& format) {
    if (format == "General") return "";
    const size_t point = format.find('.');
    // Counts the zeros directly after the point and stops at anything else: "0.00%" and "0.00E+00"
    // both give 2, "#,##0" gives 0.
    int decimals = 0;
    if (point != std::string::npos)
        while (point + 1 + decimals < format.size() && format[point + 1 + decimals] == '0') ++decimals;
    // Room for the longest result: the largest double written with %f has 309 integral digits, to
    // which a sign, a point and two decimals are added.
    char text[400] = {};
    // The exponent form returns here, so it never gets the percent, minus sign or grouping steps
    // below.
    if (format.find("E+") != std::string::npos) {
        std::snprintf(text, sizeof text, "%.*E", decimals, value);
        return text;
    }
    // The value is scaled before rounding, so the decimals count in the percentage: 0.1234 in
    // "0.00%" becomes 12.34 and then "12.34%".
    const bool percent = format.back() == '%';
    std::snprintf(text, sizeof text, "%.*f", decimals, percent ? value * 100 : value);
    std::string shown = text;
    // A negative value that rounds to zero loses its minus sign: -0.001 in "0.00" prints as
    // "-0.00" and is shown as "0.00". This has to come before the "%" is added, because that
    // character would make the search find something other than zeros.
    if (shown == "-0" || shown.find_first_not_of("-0.") == std::string::npos) shown.erase(0, shown[0] == '-' ? 1 : 0);
    // Grouping works on the rounded text: 1234567.891 in "#,##0.00" is first "1234567.89" and then
    // "1,234,567.89".
    if (format.find(',') != std::string::npos) shown = GroupThousands(shown);
    return percent ? shown + "%" : shown;
}

// ---- Dialogs ----

constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
// The order is that of the side arguments of GridSetBorder: BorderDialogProc fills sides[i] from
// entry i and passes them on in turn.
constexpr int kBorderChecks[] = {1101, 1102, 1103, 1104, 1105};  // outline, left, right, top, bottom
// The position plus one is the border code, which BorderPen later uses as the pen's width: medium
// is entry 1, code 2, two pixels.
constexpr int kBorderStyles[] = {1110, 1111, 1112};              // thin, medium, thick
// Entry k here and entry k of kSortDescending belong to the same sort key, so both arrays must
// keep the same order and length.
constexpr int kSortKeys[] = {1311, 1312, 1313};
constexpr int kSortDescending[] = {1321, 1322, 1323};

// RunGridDialog calls this before each dialog, and the flag lets the work happen only the first
// time. The names given here must match those the FormGrid...Dialog functions pass to
// RunGridDialog.
void RegisterGridDialogs() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // The item arrays are static because a template is given the array, not the items one by one,
    // and a static array stays valid after this function returns.
    static const DialogItem border[] = {
        {-1, "Button", "Border", BS_GROUPBOX},
        {1101, "Button", "&Outline", kCheckBox},
        {1102, "Button", "&Left", kCheckBox},
        {1103, "Button", "&Right", kCheckBox},
        {1104, "Button", "&Top", kCheckBox},
        {1105, "Button", "&Bottom", kCheckBox},
        {-1, "Button", "Style", BS_GROUPBOX},
        {1110, "Button", "T&hin", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {1111, "Button", "&Medium", BS_AUTORADIOBUTTON},
        {1112, "Button", "Thic&k", BS_AUTORADIOBUTTON},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate borderDialog;
    borderDialog.caption = "Border";
    borderDialog.cx = 160;
    borderDialog.items = border;
    // The count covers the whole array, so the {0, nullptr} entry does not end the table: the OK
    // and Cancel buttons come after it.
    borderDialog.count = std::size(border);
    RegisterDialogTemplate(0, "GRIDBORDER", borderDialog);

    // The list has no LBS_SORT, so its lines stay in the order of kNumberFormats. LBS_NOTIFY is
    // what makes it report the double click that FormatDialogProc takes as OK.
    static const DialogItem format[] = {
        {-1, "Static", "&Format:"},
        {1201, "ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, -1, -1, 0, 80},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate formatDialog;
    formatDialog.caption = "Number Format";
    formatDialog.cx = 160;
    formatDialog.items = format;
    formatDialog.count = std::size(format);
    RegisterDialogTemplate(0, "GRIDFORMAT", formatDialog);

    // The edit ids 1311 to 1313 and check box ids 1321 to 1323 are repeated in kSortKeys and
    // kSortDescending; change them together.
    static const DialogItem sort[] = {
        {-1, "Button", "Sort the selected rows by the columns", BS_GROUPBOX},
        {-1, "Static", "Key &1:"},
        {1311, "Edit", nullptr, ES_AUTOHSCROLL | WS_TABSTOP},
        {1321, "Button", "&Descending", kCheckBox},
        {-1, "Static", "Key &2:"},
        {1312, "Edit", nullptr, ES_AUTOHSCROLL | WS_TABSTOP},
        {1322, "Button", "D&escending", kCheckBox},
        {-1, "Static", "Key &3:"},
        {1313, "Edit", nullptr, ES_AUTOHSCROLL | WS_TABSTOP},
        {1323, "Button", "De&scending", kCheckBox},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate sortDialog;
    sortDialog.caption = "Sort";
    sortDialog.cx = 190;
    sortDialog.items = sort;
    sortDialog.count = std::size(sort);
    RegisterDialogTemplate(0, "GRIDSORT", sortDialog);

    // The edit field has the id 1401 here and in the row height dialog, which lets SizeDialog
    // serve both.
    static const DialogItem width[] = {
        {-1, "Static", "Column &width (characters):"},
        {1401, "Edit", nullptr, ES_AUTOHSCROLL | WS_TABSTOP},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate widthDialog;
    widthDialog.caption = "Column Width";
    widthDialog.cx = 170;
    widthDialog.items = width;
    widthDialog.count = std::size(width);
    RegisterDialogTemplate(0, "GRIDCOLWIDTH", widthDialog);

    static const DialogItem height[] = {
        {-1, "Static", "Row &height (points):"},
        {1401, "Edit", nullptr, ES_AUTOHSCROLL | WS_TABSTOP},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate heightDialog;
    heightDialog.caption = "Row Height";
    heightDialog.cx = 170;
    heightDialog.items = height;
    heightDialog.count = std::size(height);
    RegisterDialogTemplate(0, "GRIDROWHEIGHT", heightDialog);

    // AlignmentDialogProc computes the radio button ids as 1500 plus the horizontal value and 1510
    // plus the vertical one, so each run must stay consecutive and in this order. WS_GROUP on the
    // first button of a run keeps the two choices independent of each other.
    static const DialogItem alignment[] = {
        {-1, "Button", "Horizontal", BS_GROUPBOX},
        {1501, "Button", "&General", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {1502, "Button", "&Left", BS_AUTORADIOBUTTON},
        {1503, "Button", "&Center", BS_AUTORADIOBUTTON},
        {1504, "Button", "&Right", BS_AUTORADIOBUTTON},
        {-1, "Button", "Vertical", BS_GROUPBOX},
        {1511, "Button", "&Top", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {1512, "Button", "C&enter", BS_AUTORADIOBUTTON},
        {1513, "Button", "&Bottom", BS_AUTORADIOBUTTON},
        {1520, "Button", "&Wrap Text", kCheckBox},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    // None of the three boxes has CBS_SORT, so a line's position is the pattern number or the
    // palette entry itself.
    static const DialogItem pattern[] = {
        {-1, "Static", "&Pattern:"},
        {1601, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, -1, -1, 0, 120},
        {-1, "Static", "&Foreground:"},
        {1602, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, -1, -1, 0, 120},
        {-1, "Static", "&Background:"},
        {1603, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, -1, -1, 0, 120},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate patternDialog;
    patternDialog.caption = "Pattern";
    patternDialog.cx = 190;
    patternDialog.items = pattern;
    patternDialog.count = std::size(pattern);
    RegisterDialogTemplate(0, "GRIDPATTERN", patternDialog);

    // This list is unsorted too: PaletteDialogProc uses the chosen position as an index into the
    // palette.
    static const DialogItem palette[] = {
        {-1, "Static", "&Colors:"},
        {1701, "ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, -1, -1, 0, 100},
        {1702, "Button", "&Edit...", BS_PUSHBUTTON | WS_TABSTOP},
        {1703, "Button", "&Default", BS_PUSHBUTTON | WS_TABSTOP},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate paletteDialog;
    paletteDialog.caption = "Color Palette";
    paletteDialog.cx = 200;
    paletteDialog.items = palette;
    paletteDialog.count = std::size(palette);
    RegisterDialogTemplate(0, "GRIDPALETTE", paletteDialog);

    DialogTemplate alignmentDialog;
    alignmentDialog.caption = "Alignment";
    alignmentDialog.cx = 170;
    alignmentDialog.items = alignment;
    alignmentDialog.count = std::size(alignment);
    RegisterDialogTemplate(0, "GRIDALIGNMENT", alignmentDialog);
}

// Valid only once WM_INITDIALOG has stored the grid in DWLP_USER, which each dialog procedure here
// does first.
HWND GridOfDialog(HWND dialog) { return static_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// A dialog's answer as the control's status: 0 after OK, 23 after Cancel, 1 when it could not open.
int32_t RunGridDialog(HWND grid, const char* name, DLGPROC proc) {
    RegisterGridDialogs();
    // The call is modal and returns when the procedure calls EndDialog. The grid travels as the
    // last argument and reaches the procedure as the lParam of WM_INITDIALOG.
    const INT_PTR answer = DialogBoxParamA(0, name, FormGridDialogOwner(grid), proc, static_cast<LPARAM>(grid));
    if (answer == IDOK) return 0;
    // Any answer other than IDOK and IDCANCEL means that the dialog did not run; DialogBoxParam
    // reports this with -1 or 0.
    return answer == IDCANCEL ? form_grid_error::cancelled : form_grid_error::general;
}

// Shared by the dialog procedures as the first step of WM_COMMAND. The Esc key arrives as IDCANCEL
// as well, so it ends the dialog in the same way as the button.
bool EndOnCancel(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) != IDCANCEL) return false;
    EndDialog(dialog, IDCANCEL);
    return true;
}

// One style applies to all the sides checked, and a side left unchecked is sent as 0. Medium with
// Left and Top checked gives sides = {0, 2, 0, 2, 0}. The boxes start empty whatever borders the
// selection already has, so OK without a check sends five zeros.
INT_PTR CALLBACK BorderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
        CheckRadioButton(dialog, 1110, 1112, 1110);
        return TRUE;
    case WM_COMMAND: {
        if (EndOnCancel(dialog, wParam)) return TRUE;
        if (LOWORD(wParam) != IDOK) return FALSE;
        // Thin is the fallback should no radio button be checked.
        int32_t style = 1;
        for (int i = 0; i < 3; ++i)
            if (IsDlgButtonChecked(dialog, kBorderStyles[i]) == BST_CHECKED) style = i + 1;
        int32_t sides[5] = {};
        for (int i = 0; i < 5; ++i) sides[i] = IsDlgButtonChecked(dialog, kBorderChecks[i]) == BST_CHECKED ? style : 0;
        GridSetBorder(GridOfDialog(dialog), sides[0], sides[1], sides[2], sides[3], sides[4], 0, 0);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    default: return FALSE;
    }
}

// The size dialogs: the first selected column's width in characters (the grid keeps 1/256 of a
// character) or the first selected row's height in points (the grid keeps twips); OK gives every
// selected column or row the size typed, which must be a number above 0 and at most the largest.
struct SizeDialogKind {
    const char* caption;
    double unitsPerShown;
    double largest;
    bool columns;
};
constexpr SizeDialogKind kWidthKind{"Column Width", 256.0, 255.0, true};
constexpr SizeDialogKind kHeightKind{"Row Height", 20.0, 409.0, false};

// The common body of both size dialogs; the two procedures below differ only in the kind they
// pass, since a DLGPROC has no parameter for it.
INT_PTR SizeDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const SizeDialogKind& kind) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
        FormGridSheet sheet;
        // Stays 0, and is shown as "0", when the window has no sheet to read.
        int32_t size = 0;
        if (FormGridSheetOf(static_cast<HWND>(lParam), &sheet)) {
            if (kind.columns) GridGetColWidth(static_cast<HWND>(lParam), sheet.selCol1, &size);
            else GridGetRowHeight(static_cast<HWND>(lParam), sheet.selRow1, &size);
        }
        char text[32] = {};
        // Rounded to two decimals, and %g drops zeros at the end: a width of 2340 units is
        // 9.140625 characters and shows as "9.14". Accepted unchanged, 9.14 * 256 = 2339.84 rounds
        // back to 2340.
        std::snprintf(text, sizeof text, "%g", std::round(size / kind.unitsPerShown * 100) / 100);
        SetDlgItemTextA(dialog, 1401, text);
        return TRUE;
    }
    case WM_COMMAND: {
        if (EndOnCancel(dialog, wParam)) return TRUE;
        if (LOWORD(wParam) != IDOK) return FALSE;
        char text[32] = {};
        GetDlgItemTextA(dialog, 1401, text, sizeof text);
        double shown = 0;
        // ReadsAsNumber must be tested first, because shown means something only when it succeeds.
        if (!ReadsAsNumber(text, &shown) || shown <= 0 || shown > kind.largest) {
            char message[80] = {};
            std::snprintf(message, sizeof message, "Enter a number above 0 and at most %g.", kind.largest);
            MessageBoxA(dialog, message, kind.caption, MB_OK | MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(dialog, 1401));
            // Returning without EndDialog keeps the dialog open, with the focus back in the field
            // for another try.
            return TRUE;
        }
        const HWND grid = GridOfDialog(dialog);
        FormGridSheet sheet;
        if (FormGridSheetOf(grid, &sheet)) {
            // A height of 12.75 points becomes 255 twips; a width of 8.43 characters is 2158.08
            // and becomes 2158 units.
            const auto units = static_cast<int32_t>(std::lround(shown * kind.unitsPerShown));
            if (kind.columns) GridSetColWidth(grid, sheet.selCol1, sheet.selCol2, units, 0);
            else GridSetRowHeight(grid, sheet.selRow1, sheet.selRow2, units, 0);
        }
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    default: return FALSE;
    }
}

// DialogBoxParam takes a plain function pointer, so each kind needs a procedure of its own.
INT_PTR CALLBACK ColWidthDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return SizeDialog(dialog, message, wParam, lParam, kWidthKind);
}

INT_PTR CALLBACK RowHeightDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return SizeDialog(dialog, message, wParam, lParam, kHeightKind);
}

// The sheet's alignment: horizontal 1 to 4 (buttons 1501-1504), vertical 1 to 3 (1511-1513), wrap.
INT_PTR CALLBACK AlignmentDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
        FormGridSheet sheet;
        if (!FormGridSheetOf(static_cast<HWND>(lParam), &sheet)) return TRUE;
        const FormGridLayout& layout = *sheet.layout;
        // The clamp keeps the computed id inside the button range whatever the layout holds: a
        // horizontal value of 3 checks 1503, Center, and a value of 0 checks 1501, General.
        CheckRadioButton(dialog, 1501, 1504, 1500 + std::clamp(layout.horizontal, 1, 4));
        CheckRadioButton(dialog, 1511, 1513, 1510 + std::clamp(layout.vertical, 1, 3));
        CheckDlgButton(dialog, 1520, layout.wrap ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND: {
        if (EndOnCancel(dialog, wParam)) return TRUE;
        if (LOWORD(wParam) != IDOK) return FALSE;
        // These values hold when no button of a group is checked, as happens when WM_INITDIALOG
        // found no sheet: general across and bottom down.
        int32_t horizontal = 1, vertical = 3;
        for (int32_t i = 1; i <= 4; ++i)
            if (IsDlgButtonChecked(dialog, 1500 + i) == BST_CHECKED) horizontal = i;
        for (int32_t i = 1; i <= 3; ++i)
            if (IsDlgButtonChecked(dialog, 1510 + i) == BST_CHECKED) vertical = i;
        const HWND grid = GridOfDialog(dialog);
        // The wrap flag stands between the horizontal and the vertical value in this call, so the
        // order differs from that of the dialog.
        GridSetAlignment(grid, horizontal, IsDlgButtonChecked(dialog, 1520) == BST_CHECKED ? 1 : 0, vertical, 0);
        InvalidateRect(grid, nullptr, TRUE);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    default: return FALSE;
    }
}

// The position is the pattern number kept in a FormGridPatternRange: 0 paints nothing, 1 is a full
// fill, and 2 to 7 follow the order of the GDI hatch styles, which PaintCellPattern relies on.
constexpr const char* kPatternNames[] = {"None",           "Solid",            "Horizontal", "Vertical",
                                         "Forward Diagonal", "Backward Diagonal", "Cross",      "Diagonal Cross"};

// A palette entry as the lists show it: its number from 1 and its red, green and blue.
std::string PaletteEntryText(const std::vector<COLORREF>& palette, size_t index) {
    // The index must lie within the palette. Entry 0 holding pure red reads "1 (255, 0, 0)": the
    // number shown is one higher than the one stored.
    const COLORREF c = palette[index];
    char text[40] = {};
    std::snprintf(text, sizeof text, "%zu (%u, %u, %u)", index + 1, GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Adds the entries in palette order, so that the selected position can be read back by ComboChoice
// as the entry number. The choice is held to 0 to 15, the range FormGridSetPattern accepts.
void FillPaletteCombo(HWND dialog, int id, const std::vector<COLORREF>& palette, int32_t chosen) {
    for (size_t i = 0; i < palette.size(); ++i)
        SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PaletteEntryText(palette, i).c_str()));
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(std::clamp<int32_t>(chosen, 0, 15)), 0);
}

// CB_GETCURSEL answers with a negative value when nothing is selected, and the fallback then takes
// its place.
int32_t ComboChoice(HWND dialog, int id, int32_t fallback) {
    const LRESULT chosen = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return chosen < 0 ? fallback : static_cast<int32_t>(chosen);
}

// The pattern of the selection's first cell is offered; OK sets the one chosen on the selection.
INT_PTR CALLBACK PatternDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
        FormGridSheet sheet;
        if (!FormGridSheetOf(static_cast<HWND>(lParam), &sheet)) return TRUE;
        // When no pattern covers the cell, this keeps the default values of its type and they are
        // what the dialog offers.
        FormGridPatternRange current;
        if (const FormGridPatternRange* range = PatternAt(*sheet.layout, sheet.selRow1, sheet.selCol1)) current = *range;
        for (const char* name : kPatternNames) SendDlgItemMessageA(dialog, 1601, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendDlgItemMessageA(dialog, 1601, CB_SETCURSEL, static_cast<WPARAM>(std::clamp(current.pattern, 0, 7)), 0);
        FillPaletteCombo(dialog, 1602, sheet.layout->palette, current.foreground);
        FillPaletteCombo(dialog, 1603, sheet.layout->palette, current.background);
        return TRUE;
    }
    case WM_COMMAND: {
        if (EndOnCancel(dialog, wParam)) return TRUE;
        if (LOWORD(wParam) != IDOK) return FALSE;
        // The fallbacks are no pattern, entry 0 as foreground and entry 15 as background, the same
        // values FormGridClearFormats uses for an empty pattern.
        FormGridSetPattern(GridOfDialog(dialog), ComboChoice(dialog, 1601, 0), ComboChoice(dialog, 1602, 0),
                           ComboChoice(dialog, 1603, 15));
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    default: return FALSE;
    }
}

void ListPalette(HWND dialog, const std::vector<COLORREF>& palette) {
    // Read before the reset, which also drops the selection, so that the same line is selected
    // again after the refill. On the first filling nothing is selected yet and the first line is
    // taken.
    const LRESULT chosen = SendDlgItemMessageA(dialog, 1701, LB_GETCURSEL, 0, 0);
    SendDlgItemMessageA(dialog, 1701, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < palette.size(); ++i)
        SendDlgItemMessageA(dialog, 1701, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PaletteEntryText(palette, i).c_str()));
    SendDlgItemMessageA(dialog, 1701, LB_SETCURSEL, static_cast<WPARAM>(chosen < 0 ? 0 : chosen), 0);
}

// The palette is edited in place, so the sheet shows each change at once; the caller puts it back
// when the dialog is cancelled.
INT_PTR CALLBACK PaletteDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Fetched anew for each message. Its layout points at the grid's own data, so a change made
    // through it is a change to the sheet.
    FormGridSheet sheet;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
        if (FormGridSheetOf(static_cast<HWND>(lParam), &sheet)) ListPalette(dialog, sheet.layout->palette);
        return TRUE;
    case WM_COMMAND: {
        if (EndOnCancel(dialog, wParam)) return TRUE;
        const HWND grid = GridOfDialog(dialog);
        if (!FormGridSheetOf(grid, &sheet)) return FALSE;
        std::vector<COLORREF>& palette = sheet.layout->palette;
        // A double click on a line does the same as the Edit button.
        const bool chosenTwice = LOWORD(wParam) == 1701 && HIWORD(wParam) == LBN_DBLCLK;
        if (LOWORD(wParam) == 1702 || chosenTwice) {
            const LRESULT chosen = SendDlgItemMessageA(dialog, 1701, LB_GETCURSEL, 0, 0);
            // With no line selected there is nothing to edit, and the message counts as handled.
            if (chosen < 0 || chosen >= static_cast<LRESULT>(palette.size())) return TRUE;
            // The colour dialog shows the palette as its 16 custom colours. It works on this copy,
            // so custom colours changed there are dropped and only the colour picked goes back.
            // The palette must not hold more than 16 entries, or the copy would run past the
            // array.
            COLORREF custom[16] = {};
            std::copy(palette.begin(), palette.end(), custom);
            CHOOSECOLORA choose;
            choose.hwndOwner = dialog;
            choose.rgbResult = palette[static_cast<size_t>(chosen)];
            choose.lpCustColors = custom;
            choose.Flags = CC_RGBINIT | CC_FULLOPEN;
            if (ChooseColorA(&choose)) {
                // Only this entry changes; since cells refer to entries by number, every pattern
                // using it takes the new colour at the next paint.
                palette[static_cast<size_t>(chosen)] = choose.rgbResult;
                ListPalette(dialog, palette);
                InvalidateRect(grid, nullptr, TRUE);
            }
            return TRUE;
        }
        if (LOWORD(wParam) == 1703) {
            // Replaces the whole palette but does not close the dialog, so Cancel can still bring
            // back the colours from before it opened.
            palette.assign(std::begin(kFormGridDefaultPalette), std::end(kFormGridDefaultPalette));
            ListPalette(dialog, palette);
            InvalidateRect(grid, nullptr, TRUE);
            return TRUE;
        }
        if (LOWORD(wParam) != IDOK) return FALSE;
        // OK has nothing left to store, as the changes are already in the layout.
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    default: return FALSE;
    }
}

INT_PTR CALLBACK FormatDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
        FormGridSheet sheet;
        // Offered when no format covers the first selected cell.
        std::string current = "General";
        if (FormGridSheetOf(static_cast<HWND>(lParam), &sheet))
            if (const FormGridFormatRange* range = FormatAt(*sheet.layout, sheet.selRow1, sheet.selCol1))
                current = range->format;
        for (size_t i = 0; i < std::size(kNumberFormats); ++i) {
            SendDlgItemMessageA(dialog, 1201, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNumberFormats[i]));
            // A format that is not in the array leaves the list without a selection.
            if (current == kNumberFormats[i]) SendDlgItemMessageA(dialog, 1201, LB_SETCURSEL, i, 0);
        }
        return TRUE;
    }
    case WM_COMMAND: {
        if (EndOnCancel(dialog, wParam)) return TRUE;
        const bool chosenTwice = LOWORD(wParam) == 1201 && HIWORD(wParam) == LBN_DBLCLK;
        if (LOWORD(wParam) != IDOK && !chosenTwice) return FALSE;
        const LRESULT chosen = SendDlgItemMessageA(dialog, 1201, LB_GETCURSEL, 0, 0);
        // Without a selected line, OK closes the dialog and leaves the formats as they are.
        if (chosen >= 0 && chosen < static_cast<LRESULT>(std::size(kNumberFormats)))
            FormGridSetNumberFormat(GridOfDialog(dialog), kNumberFormats[chosen]);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    default: return FALSE;
    }
}

// Fills three keys with signed column numbers: positive for ascending, negative for descending, 0
// for a key left empty. Column 3 with Descending checked becomes -3. Nothing is sorted until all
// three fields have passed.
INT_PTR CALLBACK SortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
        int32_t row1 = 1, column1 = 1, row2 = 1, column2 = 1;
        GridGetSelection(static_cast<HWND>(lParam), 0, &row1, &column1, &row2, &column2);
        // The first column of the selection is offered as the first key; the other two fields
        // start empty.
        SetDlgItemInt(dialog, kSortKeys[0], static_cast<UINT>(column1), FALSE);
        return TRUE;
    }
    case WM_COMMAND: {
        if (EndOnCancel(dialog, wParam)) return TRUE;
        if (LOWORD(wParam) != IDOK) return FALSE;
        const HWND grid = GridOfDialog(dialog);
        int32_t row1 = 1, column1 = 1, row2 = 1, column2 = 1;
        // Keys are checked against this selection, and the same bounds are then handed to the
        // sort.
        GridGetSelection(grid, 0, &row1, &column1, &row2, &column2);
        int32_t keys[3] = {};
        for (int k = 0; k < 3; ++k) {
            char text[16] = {};
            GetDlgItemTextA(dialog, kSortKeys[k], text, sizeof text);
            char* end = nullptr;
            const long column = std::strtol(text, &end, 10);
            const bool empty = text[0] == '\0';
            // The first key is required, the others may stay empty. A filled field must be a whole
            // number with nothing after it, inside the selection: with columns 2 to 4 selected,
            // "3" passes, while "5", "3x" and "-3" bring up the message. As the sign is refused
            // here, it is free to mean descending in keys.
            if ((empty && k == 0) || (!empty && (*end != '\0' || column < column1 || column > column2))) {
                MessageBoxA(dialog, "A key must be a column of the selection.", "Sort", MB_OK | MB_ICONWARNING);
                SetFocus(GetDlgItem(dialog, kSortKeys[k]));
                return TRUE;
            }
            if (!empty)
                keys[k] = IsDlgButtonChecked(dialog, kSortDescending[k]) == BST_CHECKED ? -static_cast<int32_t>(column)
                                                                                         : static_cast<int32_t>(column);
        }
        FormGridSortRange(grid, row1, column1, row2, column2, 1, keys[0], keys[1], keys[2]);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    default: return FALSE;
    }
}

// The border code is the pen's width in pixels, held to 1 to 3. The caller owns the pen and must
// delete it after selecting another one.
HPEN BorderPen(int32_t code, COLORREF colour) { return CreatePen(PS_SOLID, std::clamp(code, 1, 3), colour); }

// LineTo leaves out the end point and makes it the current position. PaintBordersAndBreaks relies
// on this to go on with plain LineTo calls from where a line ended.
void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

}  // namespace

bool IsGridNumberFormat(const std::string& format) { return KnownNumberFormat(format); }

// Returns null both when the sheet has no map of figures and when the cell has none. The pointer
// leads into the map, so it is for immediate use, not for keeping.
const double* FigureOf(const FormGridSheet& sheet, int32_t row, int32_t column) {
    if (sheet.figureValues == nullptr) return nullptr;
    const auto found = sheet.figureValues->find({row, column});
    return found == sheet.figureValues->end() ? nullptr : &found->second;
}

// Searches from the newest range to the oldest, so the format set last wins where ranges overlap.
// With "0.00" on rows 1 to 10 and then "0%" on row 5, row 5 gets "0%" and row 6 "0.00". The
// pointer leads into the list and must not be kept across a change to it.
const FormGridFormatRange* FormatAt(const FormGridLayout& layout, int32_t row, int32_t column) {
    for (auto it = layout.numberFormats.rbegin(); it != layout.numberFormats.rend(); ++it)
        if (row >= it->row1 && row <= it->row2 && column >= it->column1 && column <= it->column2) return &*it;
    return nullptr;
}

// The same rule as FormatAt: the newest range that covers the cell decides. That range may hold
// pattern 0, which hides older patterns without painting anything itself.
const FormGridPatternRange* PatternAt(const FormGridLayout& layout, int32_t row, int32_t column) {
    for (auto it = layout.patterns.rbegin(); it != layout.patterns.rend(); ++it)
        if (row >= it->row1 && row <= it->row2 && column >= it->column1 && column <= it->column2) return &*it;
    return nullptr;
}

// Paints in two layers: a solid fill of the cell, then for patterns 2 to 7 a hatch over it in the
// foreground colour.
void PaintCellPattern(HDC dc, const FormGridLayout& layout, int32_t row, int32_t column, const RECT& cell) {
    const FormGridPatternRange* range = PatternAt(layout, row, column);
    if (range == nullptr || range->pattern <= 0) return;
    auto colour = [&](int32_t entry) {
        // An entry number outside the palette takes the nearest one, but the palette must hold at
        // least one colour.
        return layout.palette[static_cast<size_t>(std::clamp<int32_t>(entry, 0, static_cast<int32_t>(layout.palette.size()) - 1))];
    };
    // A solid pattern shows its foreground colour; the hatched ones need the background colour
    // beneath their lines.
    HBRUSH back = CreateSolidBrush(colour(range->pattern == 1 ? range->foreground : range->background));
    FillRect(dc, &cell, back);
    DeleteObject(back);
    if (range->pattern == 1) return;
    // The hatch styles run from 0 to 5, so pattern 2 is HS_HORIZONTAL and pattern 7 is
    // HS_DIAGCROSS.
    HBRUSH hatch = CreateHatchBrush(std::clamp(range->pattern - 2, HS_HORIZONTAL, HS_DIAGCROSS), colour(range->foreground));
    // In transparent mode the gaps between the hatch lines keep the fill painted just before; in
    // opaque mode they would be filled with the device context's own background colour.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &cell, hatch);
    SetBkMode(dc, oldMode);
    DeleteObject(hatch);
}

// Adds a range for the selection and leaves older ones in the list; PatternAt lets the new one
// win. Returns 1 and changes nothing when a number is out of range or the window has no sheet.
int32_t FormGridSetPattern(HWND grid, int32_t pattern, int32_t foreground, int32_t background) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet) || pattern < 0 || pattern > 7 || foreground < 0 || foreground > 15 ||
        background < 0 || background > 15)
        return 1;
    sheet.layout->patterns.push_back(
        FormGridPatternRange{sheet.selRow1, sheet.selCol1, sheet.selRow2, sheet.selCol2, pattern, foreground, background});
    InvalidateRect(grid, nullptr, TRUE);
    return 0;
}

// A modal dialog disables its owner, so the top-level window is taken rather than the grid, which
// may be a child in it. The grid itself serves when there is no such window.
HWND FormGridDialogOwner(HWND grid) {
    HWND top = GetAncestor(grid, GA_ROOT);
    return top != 0 ? top : grid;
}

// The cell's text comes first, then its figure. "0.5" in "0%" shows "50%". "1,234" does not read
// as a number because of the comma, but with a figure of 1234 it shows "1234.00" in "0.00". Text
// that is no number and has no figure stays as it is.
std::string ShownCellText(const FormGridLayout& layout, int32_t row, int32_t column, const std::string& text,
                          const double* figure) {
    const FormGridFormatRange* range = FormatAt(layout, row, column);
    double value = 0;
    if (!range || range->format == "General") return text;
    if (ReadsAsNumber(text, &value)) return FormatNumber(value, range->format);
    return figure ? FormatNumber(*figure, range->format) : text;
}

int32_t FormGridSetNumberFormat(HWND grid, const char* format) {
    FormGridSheet sheet;
    // The null test must stand before KnownNumberFormat, which would otherwise build a string from
    // a null pointer.
    if (!FormGridSheetOf(grid, &sheet) || !format || !KnownNumberFormat(format)) return 1;
    // "General" is stored like the others, so that it can cover an older format on the same cells.
    sheet.layout->numberFormats.push_back(
        FormGridFormatRange{sheet.selRow1, sheet.selCol1, sheet.selRow2, sheet.selCol2, format});
    InvalidateRect(grid, nullptr, TRUE);
    return 0;
}

int32_t FormGridClearFormats(HWND grid) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return 1;
    auto& borders = *sheet.borders;
    borders.erase(std::remove_if(borders.begin(), borders.end(),
                                 [&](const FormGridBorderRange& b) {
                                     // Only borders lying wholly inside the selection go. With
                                     // rows 2 to 4 selected, a border on rows 3 to 5 stays as a
                                     // whole.
                                     return b.row1 >= sheet.selRow1 && b.row2 <= sheet.selRow2 &&
                                            b.column1 >= sheet.selCol1 && b.column2 <= sheet.selCol2;
                                 }),
                  borders.end());
    // A pattern of no fill over the selection, as a later format lies over earlier ones.
    if (!sheet.layout->patterns.empty()) FormGridSetPattern(grid, 0, 0, 15);
    // Number formats are not removed either: a "General" range is laid over them, so parts of
    // older ranges outside the selection keep their format.
    return FormGridSetNumberFormat(grid, "General");
}

// Works on the whole sheet, whatever is selected. The alignment and wrap settings of the layout
// are not touched.
int32_t FormGridClearLayout(HWND grid) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return 1;
    FormGridLayout& layout = *sheet.layout;
    sheet.borders->clear();
    layout.numberFormats.clear();
    layout.patterns.clear();
    layout.palette.assign(std::begin(kFormGridDefaultPalette), std::end(kFormGridDefaultPalette));
    layout.rowBreaks.clear();
    layout.columnBreaks.clear();
    // A first row of 0 means that there is no print area; PaintBordersAndBreaks tests for this.
    layout.printRow1 = layout.printColumn1 = layout.printRow2 = layout.printColumn2 = 0;
    InvalidateRect(grid, nullptr, TRUE);
    return 0;
}

// Gives the text as the grid shows it, with its number format. A cell beyond the stored ones is
// not an error: it gives an empty string and 0.
int32_t FormGridGetShownText(HWND grid, int32_t row, int32_t column, char* buffer, int32_t size) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet) || !buffer || size < 1 || row < 1 || column < 1) return 1;
    std::string text;
    const auto& cells = *sheet.cells;
    // Rows and columns count from 1 but the stored cells from 0. Each row has its own length, so
    // the column is checked against that row.
    if (static_cast<size_t>(row) <= cells.size() && static_cast<size_t>(column) <= cells[static_cast<size_t>(row - 1)].size())
        text = ShownCellText(*sheet.layout, row, column, cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)],
                             FigureOf(sheet, row, column));
    // One byte is kept for the closing zero, and longer text is cut: "12.50" into a buffer of 4
    // gives "12.".
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return 0;
}

// The area is a copy of the selection's bounds, so it stays where it is when the selection moves
// on.
int32_t FormGridSetPrintArea(HWND grid) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return 1;
    FormGridLayout& layout = *sheet.layout;
    layout.printRow1 = sheet.selRow1;
    layout.printColumn1 = sheet.selCol1;
    layout.printRow2 = sheet.selRow2;
    layout.printColumn2 = sheet.selCol2;
    InvalidateRect(grid, nullptr, TRUE);
    return 0;
}

// Four zeros mean that no area is set, as after FormGridClearLayout. The outputs are written only
// when all four pointers are given.
int32_t FormGridGetPrintArea(HWND grid, int32_t* row1, int32_t* column1, int32_t* row2, int32_t* column2) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet) || !row1 || !column1 || !row2 || !column2) return 1;
    const FormGridLayout& layout = *sheet.layout;
    *row1 = layout.printRow1;
    *column1 = layout.printColumn1;
    *row2 = layout.printRow2;
    *column2 = layout.printColumn2;
    return 0;
}

int32_t FormGridAddPageBreak(HWND grid) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return 1;
    // A break stands before the row or column stored, so row 1 and column 1 get none. A selection
    // starting at row 5, column 1 adds only a row break; one starting at row 5, column 3 adds
    // both.
    if (sheet.selRow1 > 1) sheet.layout->rowBreaks.insert(sheet.selRow1);
    if (sheet.selCol1 > 1) sheet.layout->columnBreaks.insert(sheet.selCol1);
    InvalidateRect(grid, nullptr, TRUE);
    return 0;
}

// The answer is false for a window without a sheet as well, so it cannot be told apart from "no
// break" here.
bool FormGridRowBreakBefore(HWND grid, int32_t row) {
    FormGridSheet sheet;
    return FormGridSheetOf(grid, &sheet) && sheet.layout->rowBreaks.count(row) != 0;
}

bool FormGridColumnBreakBefore(HWND grid, int32_t column) {
    FormGridSheet sheet;
    return FormGridSheetOf(grid, &sheet) && sheet.layout->columnBreaks.count(column) != 0;
}

// Passes the grid's font through the system font dialog and back. font is both input and output:
// CF_INITTOLOGFONTSTRUCT makes the dialog start from it, and the choice is returned in it.
int32_t FormGridFontDialog(HWND grid) {
    char name[32] = {};
    int32_t size = 0, style = 0;
    COLORREF colour = 0;
    if (FormGridGetFont(grid, name, &size, &style, &colour) != 0) return form_grid_error::general;
    LOGFONTA font = GridLogFont(name, style, ScreenFontHeight(size));
    CHOOSEFONTA choose;
    choose.hwndOwner = FormGridDialogOwner(grid);
    choose.lpLogFont = &font;
    choose.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    choose.rgbColors = colour;
    if (!ChooseFontA(&choose))
        return CommDlgExtendedError() == 0 ? form_grid_error::cancelled : form_grid_error::general;
    // The dialog reports tenths of a point and the grid keeps twentieths: 12 points arrive as 120
    // and are stored as 240. Without a reported size the old one stays.
    const int32_t twentieths = choose.iPointSize > 0 ? choose.iPointSize * 2 : size;
    // The style is a sum of bits: 1 bold, 2 italic, 4 underlined, so bold and underlined is 5.
    // Weights above FW_BOLD count as bold too.
    const int32_t chosenStyle = (font.lfWeight >= FW_BOLD ? 1 : 0) | (font.lfItalic ? 2 : 0) | (font.lfUnderline ? 4 : 0);
    return FormGridSetFont(grid, font.lfFaceName, twentieths, chosenStyle, choose.rgbColors) == 0 ? 0
                                                                                                  : form_grid_error::general;
}

// Like the other dialog functions below, this checks the window first, so a wrong handle gives an
// error status without any dialog opening.
int32_t FormGridBorderDialog(HWND grid) {
    return IsFormGrid(grid) ? RunGridDialog(grid, "GRIDBORDER", BorderDialogProc) : form_grid_error::general;
}

int32_t FormGridNumberFormatDialog(HWND grid) {
    return IsFormGrid(grid) ? RunGridDialog(grid, "GRIDFORMAT", FormatDialogProc) : form_grid_error::general;
}

int32_t FormGridSortDialog(HWND grid) {
    return IsFormGrid(grid) ? RunGridDialog(grid, "GRIDSORT", SortDialogProc) : form_grid_error::general;
}

int32_t FormGridAlignmentDialog(HWND grid) {
    return IsFormGrid(grid) ? RunGridDialog(grid, "GRIDALIGNMENT", AlignmentDialogProc) : form_grid_error::general;
}

int32_t FormGridColWidthDialog(HWND grid) {
    return IsFormGrid(grid) ? RunGridDialog(grid, "GRIDCOLWIDTH", ColWidthDialogProc) : form_grid_error::general;
}

int32_t FormGridRowHeightDialog(HWND grid) {
    return IsFormGrid(grid) ? RunGridDialog(grid, "GRIDROWHEIGHT", RowHeightDialogProc) : form_grid_error::general;
}

int32_t FormGridPatternDialog(HWND grid) {
    return IsFormGrid(grid) ? RunGridDialog(grid, "GRIDPATTERN", PatternDialogProc) : form_grid_error::general;
}

int32_t FormGridColorPaletteDialog(HWND grid) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return form_grid_error::general;
    // A full copy is needed because PaletteDialogProc changes the live palette while the dialog is
    // open.
    const std::vector<COLORREF> before = sheet.layout->palette;
    const int32_t status = RunGridDialog(grid, "GRIDPALETTE", PaletteDialogProc);
    // This covers a failure to open as well as Cancel. The repaint removes the colours the sheet
    // has shown in the meantime.
    if (status != 0) {
        sheet.layout->palette = before;
        InvalidateRect(grid, nullptr, TRUE);
    }
    return status;
}

// Draws each border range cell by cell, then its outline, and after all ranges the page breaks and
// the print area, so that the dashed lines lie on top. The device context gets its pen, background
// mode and background colour back at the end.
void PaintBordersAndBreaks(HWND grid, HDC dc) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return;
    RECT client{};
    GetClientRect(grid, &client);
    const int32_t top = sheet.topRow, left = sheet.leftCol;
    // Selecting the stock pen yields the caller's pen, which is selected again at the end. The
    // stock pen also takes the place of each coloured pen before that is deleted.
    const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (const FormGridBorderRange& b : *sheet.borders) {
        // Cuts the range to what can be on the screen: rows 3 to 500 with row 10 at the top and
        // 200 rows in the sheet become 10 to 200.
        const int32_t row1 = std::max(b.row1, top), row2 = std::min(b.row2, sheet.maxRow);
        const int32_t column1 = std::max(b.column1, left), column2 = std::min(b.column2, sheet.maxCol);
        RECT first{}, last{};
        // Skips ranges that are scrolled away. When the test passes, first holds the rectangle of
        // the top left visible cell, where the outline starts.
        if (row1 > row2 || column1 > column2 || GridCellRect(grid, row1, column1, &first) != 0) continue;
        const int sides[4] = {b.left, b.right, b.top, b.bottom};
        for (int side = 0; side < 4; ++side) {
            if (sides[side] == 0) continue;
            HPEN pen = BorderPen(sides[side], b.colour);
            SelectObject(dc, pen);
            for (int32_t r = row1; r <= row2; ++r) {
                RECT cell{};
                // Rows run downwards, so the first one without a rectangle or below the window
                // ends the work on this side.
                if (GridCellRect(grid, r, column1, &cell) != 0 || cell.top > client.bottom) break;
                for (int32_t c = column1; c <= column2 && GridCellRect(grid, r, c, &cell) == 0 && cell.left <= client.right; ++c) {
                    if (side == 0) DrawLine(dc, cell.left, cell.top, cell.left, cell.bottom);
                    // The right and bottom edges of a rectangle lie just outside the cell, hence
                    // the minus one, here and for the bottom line.
                    if (side == 1) DrawLine(dc, cell.right - 1, cell.top, cell.right - 1, cell.bottom);
                    if (side == 2) DrawLine(dc, cell.left, cell.top, cell.right, cell.top);
                    if (side == 3) DrawLine(dc, cell.left, cell.bottom - 1, cell.right, cell.bottom - 1);
                }
            }
            // A pen must not be deleted while it is selected, so the stock pen goes in first.
            SelectObject(dc, GetStockObject(BLACK_PEN));
            DeleteObject(pen);
        }
        if (b.outline == 0) continue;
        // The outline round the part of the range that is shown.
        int32_t lastRow = row2, lastColumn = column2;
        while (lastRow > row1 && GridCellRect(grid, lastRow, column1, &last) != 0) --lastRow;
        while (lastColumn > column1 && GridCellRect(grid, lastRow, lastColumn, &last) != 0) --lastColumn;
        // Asked again because the loops above may not have run at all, as for a range of one cell,
        // and last would then still be empty or left from another cell. Failing that, the outline
        // goes round the first cell alone.
        if (GridCellRect(grid, lastRow, lastColumn, &last) != 0) last = first;
        HPEN pen = BorderPen(b.outline, b.colour);
        SelectObject(dc, pen);
        const int right = last.right - 1, bottom = last.bottom - 1;
        DrawLine(dc, first.left, first.top, right, first.top);
        // The outline goes on from the end of the line before: down the right side, back along the
        // bottom and up to the start, which closes the corner.
        LineTo(dc, right, bottom);
        LineTo(dc, first.left, bottom);
        LineTo(dc, first.left, first.top);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
    // Page breaks: a dashed line along the top of the row and the left of the column a page begins
    // at, across the whole window as a sheet shows them. The dashes' gaps are drawn white, so that
    // the lines show over the solid borders of cells as well as over bare ones.
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
    // The pen is one pixel wide because GDI draws PS_DASH as dashes only at that width.
    SelectObject(dc, dashed);
    const int oldMode = SetBkMode(dc, OPAQUE);
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    RECT cell{}, last{};
    for (int32_t row : sheet.layout->rowBreaks)
        if (row <= sheet.maxRow && GridCellRect(grid, row, left, &cell) == 0) DrawLine(dc, cell.left, cell.top, client.right, cell.top);
    for (int32_t column : sheet.layout->columnBreaks)
        if (column <= sheet.maxCol && GridCellRect(grid, top, column, &cell) == 0)
            DrawLine(dc, cell.left, cell.top, cell.left, client.bottom);
    // The print area: a dashed frame round the part of it that is shown.
    const FormGridLayout& area = *sheet.layout;
    // Skips an area that was never set or that ends above or to the left of the visible part: one
    // on rows 1 to 8 is not drawn when row 10 is at the top.
    if (area.printRow1 > 0 && area.printRow2 >= top && area.printColumn2 >= left) {
        const int32_t row1 = std::max(area.printRow1, top), column1 = std::max(area.printColumn1, left);
        const int32_t row2 = std::min(area.printRow2, sheet.maxRow), column2 = std::min(area.printColumn2, sheet.maxCol);
        if (row1 <= row2 && column1 <= column2 && GridCellRect(grid, row1, column1, &cell) == 0) {
            // Rows and columns past the window's edge end the frame at that edge.
            int rightEdge = client.right, bottomEdge = client.bottom;
            // Each edge is looked up on its own, the right one in the top visible row and the
            // bottom one in the first visible column, so one edge lying outside the window does
            // not spoil the other.
            if (GridCellRect(grid, top, column2, &last) == 0) rightEdge = std::min<int>(rightEdge, last.right - 1);
            if (GridCellRect(grid, row2, column1, &last) == 0) bottomEdge = std::min<int>(bottomEdge, last.bottom - 1);
            DrawLine(dc, cell.left, cell.top, rightEdge, cell.top);
            LineTo(dc, rightEdge, bottomEdge);
            LineTo(dc, cell.left, bottomEdge);
            LineTo(dc, cell.left, cell.top);
        }
    }
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
    // The dashed pen has to leave the device context before it can be deleted, so this comes
    // before DeleteObject.
    SelectObject(dc, oldPen);
    DeleteObject(dashed);
}
