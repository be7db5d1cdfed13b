// "TIMESCALE" ("Time Scale Options"): the two rows of a Gantt chart's time scale edited as named
// kind-3 option sets, applied to the active Gantt chart without storing.
#include "app/orgdialogs/option_dialogs.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/orgdialogs/chart_format_options.h"
#include "app/orgdialogs/option_sets.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/calendar/locale_date_formats.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Its own namespace: the unity build joins this file with the option sets' loaders.
namespace time_scale_dialog {
namespace {

constexpr const char* kTemplate = "TIMESCALE";
// Several ids appear again as bare numbers in kScaleControls, so renumbering one here means
// changing it there too.
constexpr int kName = 121, kStart = 110, kEnd = 111, kSpin = 109, kMinorWidth = 118, kHorizontalLine = 113;
constexpr int kHorizontalCheck = 102, kMajorUnit = 70, kMajorLabel = 105, kMajorAlign = 116, kMajorLine = 112;
constexpr int kMajorFont = 119, kMajorCheck = 104, kMinorUnit = 73, kMinorLabel = 106, kMinorAlign = 117;
constexpr int kMinorLine = 108, kMinorFont = 114, kMinorCheck = 107, kMajorSample = 120, kMinorSample = 115;
// A font record holds its text colour at byte 4 and a LOGFONTA from byte 8. The 60 bytes of the
// LOGFONTA bring the record to 68, and its face name, 28 bytes in, lands at byte 36.
constexpr int32_t kFontBytes = 68;

// A unit is stored as its place here plus one, so DAYS is 3. The rows of kLabels follow the same
// order.
const char* const kUnits[] = {"MINUTES", "HOURS", "DAYS", "WEEKS", "MONTHS", "QUARTERS", "YEARS"};
// One row of pictures for each unit, in the order of the combo entries after "None". The stored
// label is the combo entry itself: for DAYS, 0 is "None", 1 is "1.2." and 3 is "ddd". Reordering a
// row changes what already stored label numbers select.
const std::vector<std::vector<const char*>> kLabels = {
    {"55.56", "1:55"},
    {"1.2.", "MMM dd, 11"},
    {"1.2.", "dddd", "ddd", "ddd dd", "MMM dd", "MMM dd ,  gg yy", "dd/MM/gg yyyy"},
    {"1.2.", "dddd", "ddd", "ddd dd", "MMM dd", "MMM dd ,  gg yy", "dd/MM/gg yyyy"},
    {"MMMM", "MMM", "MMM ,  gg yyyy", "MMM ,  gg yy"},
    {"1st Quarter", "Qtr 1", "Q1", "Qtr 1 , gg yyyy", "Qtr 1 , MMM ,  gg yyyy"},
    {"gg yyyy", "gg yy", "dddd, gg yyyy"},
};
const char* const kAlignNames[] = {"LEFT", "CENTER", "RIGHT"};
// The stored value for the name at the same place in kAlignNames, so choosing CENTER, entry 1,
// stores 6.
constexpr int32_t kAlignValues[] = {0, 6, 2};
// Entry order is the link between a colour and its combo row: SetUp adds the rows in this order
// and OnComboChange turns the row back into a colour. The length of 12 is written out in
// SelectColour and, as 11, in OnComboChange.
constexpr COLORREF kLineColours[] = {RGB(0, 0, 0),     RGB(0, 0, 160),   RGB(0, 0, 255),     RGB(128, 0, 0),
                                     RGB(255, 0, 0),   RGB(0, 128, 0),   RGB(0, 255, 0),     RGB(255, 255, 0),
                                     RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 0)};
// The controls that stay disabled until a set is selected or a name is typed. The name field is
// not among them, since typing there is what enables the rest.
constexpr int kScaleControls[] = {kMajorUnit, kMinorUnit, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                                  112, 113, 114, 115, 116, 117, 118, 119};

// Everything being edited. The option block is addressed by byte offset: years at 0 and 4, minor
// width at 8, units at 20 and 24, labels at 28 and 32, 16-bit alignments at 36 and 38, separator
// flags at 40 to 42, line colours at 43, 47 and 51, font ids at 55 and 59, set number at 63, name
// at 67. Where there is a pair, major comes before minor. Many offsets are odd, so the fields go
// through the bytes helpers and not through a struct.
struct TimeScaleDialogState {
    uint8_t options[kTimeScaleOptionBytes] = {};
    uint8_t fonts[kTimeScaleFontCount * kFontBytes] = {};
    int32_t mode = 1;  // 1 Add, 0 Update
    OptionCounters counters;
};

// One static instance, because the dialog procedure and its helpers take no state argument. Two of
// these dialogs open at once would edit the same bytes; ShowTimeScaleDialog resets it before and
// after each run.
TimeScaleDialogState& Scale() {
    static TimeScaleDialogState state;
    return state;
}

// Font 0 is the major row's and font 1 the minor row's, the same order as the records in the fonts
// array.
int32_t ReadScaleFontId(const uint8_t* block, int32_t font) { return bytes::load_i32(block, font == 0 ? 55 : 59); }
void WriteScaleFontId(uint8_t* block, int32_t font, int32_t id) { bytes::store_i32(block, font == 0 ? 55 : 59, id); }

// Describes the block to the shared option set functions. The pointers lead into Scale() itself
// and not to a copy, so a loaded set is in the dialog's state at once and only needs ShowOptions
// to become visible.
OptionSetBuffers Buffers() {
    OptionSetBuffers b;
    b.block = Scale().options;
    b.blockSize = kTimeScaleOptionBytes;
    b.fonts = Scale().fonts;
    b.fontCount = kTimeScaleFontCount;
    b.setNumberOffset = 63;
    b.nameOffset = 67;
    b.readFontId = ReadScaleFontId;
    b.writeFontId = WriteScaleFontId;
    return b;
}

int32_t Word(int32_t offset) { return bytes::load_i32(Scale().options, static_cast<size_t>(offset)); }
void SetWord(int32_t offset, int32_t value) { bytes::store_i32(Scale().options, static_cast<size_t>(offset), value); }

void EnableScaleControls(HWND dialog, bool enable) {
    for (int id : kScaleControls) EnableWindow(GetDlgItem(dialog, id), enable);
}

// The labels as the chart would draw them: each picture written for a sample date in the user's
// calendar (the minute pictures are digit samples and stand as they are).
void FillLabels(HWND dialog, int combo, int32_t unit) {
    // Emptying the combo also drops its selection, so a caller has to select a label again after
    // this call.
    SendDlgItemMessageA(dialog, combo, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("None"));
    // An unknown unit leaves "None" as the only entry. The check also guards the index below,
    // where unit 0 would wrap round to a huge row number.
    if (unit < 1 || unit > 7) return;
    SYSTEMTIME sample{};
    sample.wYear = 1985;
    sample.wMonth = 8;
    sample.wDay = 25;
    sample.wHour = sample.wMinute = sample.wSecond = 1;
    for (const char* picture : kLabels[static_cast<size_t>(unit - 1)]) {
        char text[200] = "";
        // For unit 1 the text stays empty, so the line below adds the picture itself. A date that
        // formats to an empty text falls back the same way.
        if (unit != 1) FormatDateByLocale(sample, text, picture, 0, OrgValues().dateOrder);
        SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text[0] ? text : picture));
    }
}

// Turns a stored alignment into its combo entry, so 6 gives 1. A value outside the table shows as
// LEFT.
int AlignEntry(int32_t value) {
    for (int i = 0; i < 3; ++i)
        if (kAlignValues[i] == value) return i;
    return 0;
}

void SelectColour(HWND dialog, int combo, COLORREF colour) {
    for (int i = 0; i < 12; ++i)
        if (kLineColours[i] == colour) SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// The year picture of the user's calendar: era and year for the Japanese (3) and Thai (5) ones.
const char* YearPicture() {
    const int32_t calendar = OrgValues().dateOrder;
    return calendar == 3 ? "gg yy" : calendar == 5 ? "gg yyyy" : "yyyy";
}

void ShowYear(HWND dialog, int id, int32_t year) {
    SYSTEMTIME date{};
    // The clamp comes before the narrowing to 16 bits, so an out-of-range year cannot wrap into a
    // different one.
    date.wYear = static_cast<WORD>(std::clamp(year, 1, 9999));
    date.wMonth = 1;
    date.wDay = 1;
    char text[200] = "";
    FormatDateByLocale(date, text, YearPicture(), 0, OrgValues().dateOrder);
    // If formatting yields nothing, the plain number is shown. The temporary string lives until
    // the end of the statement, long enough for the call to read it.
    SetDlgItemTextA(dialog, id, text[0] ? text : std::to_string(year).c_str());
}

// Copies the block and the font names into the controls. Selecting combo entries by message sends
// no CBN_SELCHANGE, so OnComboChange does not run and write back. Setting the name does send
// EN_CHANGE, which enables the scale controls and updates the buttons before this method returns.
void ShowOptions(HWND dialog) {
    TimeScaleDialogState& s = Scale();
    SetDlgItemTextA(dialog, kName, reinterpret_cast<const char*>(s.options + 67));
    ShowYear(dialog, kStart, Word(0));
    ShowYear(dialog, kEnd, Word(4));
    // Entry 0 is width 5 in steps of 5, so a width of 25 selects (25 - 5) / 5 = 4. OnComboChange
    // does the reverse.
    SendDlgItemMessageA(dialog, kMinorWidth, CB_SETCURSEL, static_cast<WPARAM>((Word(8) - 5) / 5), 0);
    SendDlgItemMessageA(dialog, kMajorUnit, CB_SETCURSEL, static_cast<WPARAM>(Word(20) - 1), 0);
    SendDlgItemMessageA(dialog, kMinorUnit, CB_SETCURSEL, static_cast<WPARAM>(Word(24) - 1), 0);
    // The label lists are refilled before their entries are selected, because refilling clears the
    // selection.
    FillLabels(dialog, kMajorLabel, Word(20));
    FillLabels(dialog, kMinorLabel, Word(24));
    SendDlgItemMessageA(dialog, kMajorLabel, CB_SETCURSEL, static_cast<WPARAM>(Word(28)), 0);
    SendDlgItemMessageA(dialog, kMinorLabel, CB_SETCURSEL, static_cast<WPARAM>(Word(32)), 0);
    SendDlgItemMessageA(dialog, kMajorAlign, CB_SETCURSEL, static_cast<WPARAM>(AlignEntry(bytes::load_u16(s.options, 36))), 0);
    SendDlgItemMessageA(dialog, kMinorAlign, CB_SETCURSEL, static_cast<WPARAM>(AlignEntry(bytes::load_u16(s.options, 38))), 0);
    SelectColour(dialog, kHorizontalLine, bytes::load_u32(s.options, 43));
    SelectColour(dialog, kMajorLine, bytes::load_u32(s.options, 47));
    SelectColour(dialog, kMinorLine, bytes::load_u32(s.options, 51));
    CheckDlgButton(dialog, kMajorCheck, s.options[40] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kMinorCheck, s.options[41] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kHorizontalCheck, s.options[42] ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(dialog, kMajorSample, reinterpret_cast<const char*>(s.fonts + 36));
    SetDlgItemTextA(dialog, kMinorSample, reinterpret_cast<const char*>(s.fonts + kFontBytes + 36));
}

// A year field, read back with the picture it is shown in; a text that is no year leaves the preset
// (1985, or the start year already read for the end field).
int32_t ReadYear(HWND dialog, int id, int32_t preset) {
    std::string text = org_list::Text(dialog, id, 40);
    const size_t first = text.find_first_not_of(' ');
    // A text of nothing but spaces is erased whole here and then counts as empty, giving the
    // preset.
    text.erase(0, first == std::string::npos ? text.size() : first);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return preset;
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(preset);
    date.wMonth = 8;
    date.wDay = 25;
    // The parser gets a writable, zero-terminated copy. The terminator is not part of the length
    // compared below, which is why that uses text and not typed.
    std::vector<char> typed(text.begin(), text.end());
    typed.push_back(0);
    // The result must equal the length of the trimmed text; otherwise the entry is dropped as a
    // whole and the preset returned.
    if (ParseDateWithPicture(&date, YearPicture(), typed.data(), OrgValues().dateOrder) != static_cast<int32_t>(text.size()))
        return preset;
    return date.wYear;
}

// The start year has to be stored first, because it is the preset for the end year. With 1990
// typed as start and an empty end field, both become 1990; with both empty, both become 1985.
void ReadYears(HWND dialog) {
    SetWord(0, ReadYear(dialog, kStart, 1985));
    SetWord(4, ReadYear(dialog, kEnd, Word(0)));
}

// 1 valid; else the failed checks' messages are shown.
int32_t ValidateTimeScaleOptions(HWND dialog) {
    const std::vector<int32_t> errors = TimeScaleOptionErrors(Scale().options);
    // Each failed check gets its own message box, one after the other, before the result is
    // returned.
    for (int32_t message : errors) ShowCatalogError(dialog, message, 0);
    return errors.empty() ? 1 : 0;
}

// Puts the dialog into the state for entering a new set: default options, no list selection, empty
// name, Add mode. SetUp, New, a successful Next and a successful delete all end here.
void StartNew(HWND dialog) {
    TimeScaleDialogState& s = Scale();
    SetDefaultTimeScaleOptions(s.options, s.fonts);
    SendDlgItemMessageA(dialog, org_list::kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ShowOptions(dialog);
    // Clears only the field on screen; the block is left as the defaults filled it.
    SetDlgItemTextA(dialog, kName, "");
    // The call flips the mode, so without the test a dialog already in Add mode would turn to
    // Update.
    if (s.mode != 1) org_list::ToggleMode(dialog, &s.mode, "Time Scale");
    // Disabling comes last on purpose. Both name changes above raise EN_CHANGE, whose handler
    // enables the scale controls again; done earlier, this would be undone.
    EnableWindow(GetDlgItem(dialog, org_list::kApply), FALSE);
    EnableScaleControls(dialog, false);
}

// The active Gantt chart's window, or 0 when no hook is installed or the hook reports no chart.
HWND ApplyTarget() {
    const GanttChartHooks& hooks = InstalledGanttChartHooks();
    return hooks.activeChart ? hooks.activeChart() : 0;
}

void SelectSet(HWND dialog) {
    TimeScaleDialogState& s = Scale();
    const int32_t set = org_list::SelectedData(dialog);
    if (set == 0) return;
    // The switch to Update comes before ShowOptions, because filling in the name raises EN_CHANGE
    // and that handler passes the current mode to UpdateButtons.
    if (s.mode == 1) org_list::ToggleMode(dialog, &s.mode, "Time Scale");
    OptionSetBuffers b = Buffers();
    if (const int32_t status = LoadOptionSet(option_set_kind::TimeScale, set, b)) ShowDataServerError(status);
    ShowOptions(dialog);
    EnableScaleControls(dialog, true);
    EnableWindow(GetDlgItem(dialog, org_list::kApply), ApplyTarget() != 0);
}

// Add, Update and OK: true when the set was stored.
bool StoreSet(HWND dialog) {
    TimeScaleDialogState& s = Scale();
    // The other controls write to the block as they change, but a typed year exists only in its
    // edit field. Without this read, validation and storing would use the old years.
    ReadYears(dialog);
    const bool valid = ValidateTimeScaleOptions(dialog);
    OptionSetBuffers b = Buffers();
    return StoreNamedOptionSet(dialog, kName, option_set_kind::TimeScale, s.mode, valid, b, s.counters) == NamedSetStore::Stored;
}

void DeleteSet(HWND dialog) {
    OptionSetBuffers b = Buffers();
    // The form is reset only when the set was deleted; otherwise the selected set stays on
    // display.
    if (DeleteNamedOptionSet(dialog, option_set_kind::TimeScale, b)) StartNew(dialog);
}

void Spin(HWND dialog, int code) {
    // Only the two arrow codes count. Other scroll codes, such as the one sent when the button is
    // released, would otherwise step the year a second time.
    if (code != SB_LINEUP && code != SB_LINEDOWN) return;
    // One spin bar serves both years: it moves the end year while that field has the focus and the
    // start year in every other case.
    const int field = GetFocus() == GetDlgItem(dialog, kEnd) ? kEnd : kStart;
    const int32_t year = SpinTimeScaleYear(ReadYear(dialog, field, 1985), code == SB_LINEUP ? 1 : -1);
    ShowYear(dialog, field, year);
    // Reads both fields back, so the block holds the new year and an end field without a usable
    // year follows the start.
    ReadYears(dialog);
}

// The font chooser on a font of the set; a cancelled chooser changes nothing.
void ChooseScaleFont(HWND dialog, int32_t font) {
    uint8_t* record = Scale().fonts + font * kFontBytes;
    LOGFONTA log{};
    // The copy is bounded by both the structure and the 60 bytes a record has for it, so it cannot
    // run into the next font.
    std::memcpy(&log, record + 8, std::min<size_t>(sizeof log, 60));
    CHOOSEFONTA cf{};
    cf.hwndOwner = dialog;
    cf.lpLogFont = &log;
    // CF_INITTOLOGFONTSTRUCT opens the chooser on the font just copied in, and CF_EFFECTS is what
    // makes it use and return rgbColors.
    cf.Flags = CF_BOTH | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_FORCEFONTEXIST | CF_SCALABLEONLY | CF_SELECTSCRIPT;
    cf.nFontType = SCREEN_FONTTYPE | PRINTER_FONTTYPE;
    cf.rgbColors = bytes::load_u32(record, 4);
    if (!ChooseFontA(&cf)) return;
    std::memcpy(record + 8, &log, std::min<size_t>(sizeof log, 60));
    bytes::store_u32(record, 4, cf.rgbColors);
    SetDlgItemTextA(dialog, font == 0 ? kMajorSample : kMinorSample, log.lfFaceName);
}

// The selected entry, or the negative CB_ERR when nothing is selected.
int32_t ComboEntry(HWND dialog, int id) { return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)); }

// Writes the changed combo straight into the block, so storing or applying needs no later pass
// over the combos.
void OnComboChange(HWND dialog, int id) {
    TimeScaleDialogState& s = Scale();
    const int32_t entry = ComboEntry(dialog, id);
    if (entry < 0) return;
    switch (id) {
    case kMajorUnit:
    case kMinorUnit: {
        const bool major = id == kMajorUnit;
        FillLabels(dialog, major ? kMajorLabel : kMinorLabel, entry + 1);
        SendDlgItemMessageA(dialog, major ? kMajorLabel : kMinorLabel, CB_SETCURSEL, 0, 0);
        // A label number means something only within its unit's list, so a new unit puts it back
        // to "None". Entry 5 under DAYS, for example, would not exist under MINUTES, which has
        // three entries.
        SetWord(major ? 28 : 32, 0);
        SetWord(20, ComboEntry(dialog, kMajorUnit) + 1);
        SetWord(24, ComboEntry(dialog, kMinorUnit) + 1);
        break;
    }
    case kMajorLabel: SetWord(28, entry); break;
    case kMinorLabel: SetWord(32, entry); break;
    case kMajorAlign: bytes::store_u16(s.options, 36, static_cast<uint16_t>(kAlignValues[std::min(entry, 2)])); break;
    case kMinorAlign: bytes::store_u16(s.options, 38, static_cast<uint16_t>(kAlignValues[std::min(entry, 2)])); break;
    // The reverse of the sum in ShowOptions: entry 4 gives (4 + 1) * 5 = 25.
    case kMinorWidth: SetWord(8, (entry + 1) * 5); break;
    case kHorizontalLine: bytes::store_u32(s.options, 43, kLineColours[std::min(entry, 11)]); break;
    case kMajorLine: bytes::store_u32(s.options, 47, kLineColours[std::min(entry, 11)]); break;
    case kMinorLine: bytes::store_u32(s.options, 51, kLineColours[std::min(entry, 11)]); break;
    default: break;
    }
}

// The way out for both OK and Cancel. The tables are written back in either case, so Cancel does
// not skip that step after sets were stored with Next or deleted.
void Close(HWND dialog, INT_PTR result) {
    WriteBackOptionTables();
    EndDialog(dialog, result);
}

void SetUp(HWND dialog) {
    TimeScaleDialogState& s = Scale();
    for (int combo : {kMajorUnit, kMinorUnit})
        for (const char* unit : kUnits) SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
    // Forty widths from 5 to 200. The arithmetic in ShowOptions and OnComboChange depends on this
    // start and step.
    for (int width = 5; width <= 200; width += 5)
        SendDlgItemMessageA(dialog, kMinorWidth, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(width).c_str()));
    for (int combo : {kMajorAlign, kMinorAlign})
        for (const char* align : kAlignNames) SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(align));
    for (int combo : {kMajorLine, kMinorLine, kHorizontalLine})
        for (COLORREF colour : kLineColours) {
            const LRESULT at = SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
            // These combos are owner-drawn and keep no strings, so the colour travels as item
            // data. The index returned by the insertion ties it to the right row.
            SendDlgItemMessageA(dialog, combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(colour));
        }
    SetScrollRange(GetDlgItem(dialog, kSpin), SB_CTL, 0, 100, FALSE);
    // The list shows set 1 "default" at once, as a Gantt chart window would have stored it.
    EnsureDefaultTimeScaleSet();
    if (!OpenOptionSetList(dialog, option_set_kind::TimeScale, s.counters)) return;
    s.mode = 1;
    StartNew(dialog);
}

// Routes messages to the helpers above. Handled commands return TRUE; combo notifications have no
// case of their own and reach OnComboChange through the default branch.
INT_PTR CALLBACK TimeScaleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: SetUp(dialog); return TRUE;
    case WM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam); item && DrawOptionSampleItem(*item))
            return TRUE;
        return FALSE;
    case WM_VSCROLL:
        if (static_cast<HWND>(lParam) == GetDlgItem(dialog, kSpin)) Spin(dialog, LOWORD(wParam));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case org_list::kList:
            if (code == LBN_SELCHANGE) SelectSet(dialog);
            return TRUE;
        case kName:
            if (code == EN_CHANGE) {
                // Runs for typed names and for names set by the program alike, so selecting a set
                // and starting a new one both pass through here.
                EnableScaleControls(dialog, true);
                org_list::UpdateButtons(dialog, 1, Scale().mode);
            }
            return TRUE;
        // An automatic check box has already changed when its click arrives, so the state read
        // here is the new one.
        case kMajorCheck: Scale().options[40] = IsDlgButtonChecked(dialog, id) == BST_CHECKED; return TRUE;
        case kMinorCheck: Scale().options[41] = IsDlgButtonChecked(dialog, id) == BST_CHECKED; return TRUE;
        case kHorizontalCheck: Scale().options[42] = IsDlgButtonChecked(dialog, id) == BST_CHECKED; return TRUE;
        case kMajorFont: ChooseScaleFont(dialog, 0); return TRUE;
        case kMinorFont: ChooseScaleFont(dialog, 1); return TRUE;
        case org_list::kNew: StartNew(dialog); return TRUE;
        case org_list::kNext:
            if (StoreSet(dialog)) {
                // The list is rebuilt to include the stored set before StartNew clears the
                // selection and the form. When storing fails, neither runs and the entries stay as
                // typed.
                ListOptionSets(option_set_kind::TimeScale, GetDlgItem(dialog, org_list::kList));
                StartNew(dialog);
            }
            return TRUE;
        case org_list::kOk:
            // A set that was not stored keeps the dialog open with its entries.
            if (StoreSet(dialog)) Close(dialog, IDOK);
            return TRUE;
        case org_list::kDelete: DeleteSet(dialog); return TRUE;
        case org_list::kApply:
            // The chart is looked up again at the click and not remembered from the time the
            // button was enabled, so a chart that has gone means nothing happens.
            if (HWND target = ApplyTarget()) {
                // As in StoreSet, the typed years must reach the block before it is checked and
                // handed to the chart.
                ReadYears(dialog);
                if (ValidateTimeScaleOptions(dialog)) {
                    ApplyTimeScaleOptions(target, Scale().options, Scale().fonts);
                    InvalidateRect(target, nullptr, TRUE);
                }
            }
            return TRUE;
        case org_list::kCancel: Close(dialog, IDCANCEL); return TRUE;
        default:
            if (code == CBN_SELCHANGE) OnComboChange(dialog, id);
            return FALSE;
        }
    }
    default: return FALSE;
    }
}

void RegisterTimeScaleTemplate() {
    // Two columns, major left and minor right, each ending in its font sample with the font button
    // beside it; the label combos are wide enough for the longest picture.
    static const DialogItem items[] = {
        {0, "Static", "&Name", 0, 7, 9, 28, 8},
        {kName, "Edit", nullptr, ES_AUTOHSCROLL, 38, 7, 170, 12},
        {org_list::kList, "ListBox", nullptr, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, 7, 24, 201, 46},
        {131, "Button", "", BS_GROUPBOX, 4, 74, 312, 150},
        {0, "Static", "Start Year", 0, 10, 86, 38, 8},
        {kStart, "Edit", nullptr, ES_AUTOHSCROLL, 50, 84, 36, 12},
        {kSpin, "ScrollBar", nullptr, SBS_VERT, 87, 84, 9, 12},
        {0, "Static", "End Year", 0, 102, 86, 32, 8},
        {kEnd, "Edit", nullptr, ES_AUTOHSCROLL, 136, 84, 36, 12},
        {0, "Static", "Minor Width", 0, 184, 86, 42, 8},
        {kMinorWidth, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 228, 84, 50, 100},
        {0, "Static", "Horizontal Line", 0, 10, 104, 56, 8},
        {kHorizontalLine, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 68, 102, 60, 100},
        {kHorizontalCheck, "Button", "&Horizontal Separator", BS_AUTOCHECKBOX, 140, 103, 100, 10},
        {0, "Static", "Major Unit", 0, 10, 120, 60, 8},
        {kMajorUnit, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 10, 130, 146, 100},
        {kMajorLabel, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 10, 146, 146, 100},
        {kMajorAlign, "ComboBox", nullptr, CBS_DROPDOWNLIST, 10, 162, 146, 60},
        {kMajorLine, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 10, 178, 146, 100},
        {kMajorSample, "Static", "", 0, 10, 195, 122, 10},
        {kMajorFont, "Button", "<", BS_PUSHBUTTON, 136, 194, 20, 12},
        {kMajorCheck, "Button", "&Major Separator", BS_AUTOCHECKBOX, 10, 210, 100, 10},
        {0, "Static", "Minor Unit", 0, 162, 120, 60, 8},
        {kMinorUnit, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 162, 130, 146, 100},
        {kMinorLabel, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, 162, 146, 146, 100},
        {kMinorAlign, "ComboBox", nullptr, CBS_DROPDOWNLIST, 162, 162, 146, 60},
        {kMinorLine, "ComboBox", nullptr, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 162, 178, 146, 100},
        {kMinorSample, "Static", "", 0, 162, 195, 122, 10},
        {kMinorFont, "Button", "<", BS_PUSHBUTTON, 288, 194, 20, 12},
        {kMinorCheck, "Button", "M&inor Separator", BS_AUTOCHECKBOX, 162, 210, 100, 10},
        {org_list::kNew, "Button", "&New", BS_PUSHBUTTON, 7, 230, 46, 14},
        {org_list::kNext, "Button", "Ne&xt", BS_DEFPUSHBUTTON, 59, 230, 46, 14},
        {org_list::kDelete, "Button", "&Delete", BS_PUSHBUTTON, 111, 230, 46, 14},
        {org_list::kApply, "Button", "A&pply", BS_PUSHBUTTON, 163, 230, 46, 14},
        {org_list::kOk, "Button", "&OK", BS_PUSHBUTTON, 215, 230, 46, 14},
        {org_list::kCancel, "Button", "&Cancel", BS_PUSHBUTTON, 267, 230, 46, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Time Scale Options";
    dialog.cx = 320;
    dialog.cy = 251;
    // The template only points at the table, which is static so that it outlives this function.
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kTemplate, dialog);
}

}  // namespace
}  // namespace time_scale_dialog

// Runs the dialog modally and returns the code given to Close, IDOK or IDCANCEL, or -1 if Windows
// could not create the dialog. The template has to be registered first, under the same name that
// DialogBoxParamA asks for.
int32_t ShowTimeScaleDialog(HWND owner) {
    using namespace time_scale_dialog;
    RegisterTimeScaleTemplate();
    // Starts from a zeroed block in Add mode, so nothing of an earlier run shows up; the same
    // reset after the dialog closes drops the edited values.
    Scale() = TimeScaleDialogState{};
    const INT_PTR result = DialogBoxParamA(0, kTemplate, owner, TimeScaleDlgProc, 0);
    Scale() = TimeScaleDialogState{};
    return static_cast<int32_t>(result);
}
