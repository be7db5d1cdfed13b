/*
 * Moves a task element's general fields between dialog controls and a flat record whose fields sit
 * at fixed byte offsets. ReadGeneralFields goes from controls to record: it checks entries,
 * normalises them and returns 0 or a message code. LoadGeneralFields goes the other way, from
 * table 15 through the element buffer to the controls. Most combos are selected by comparing entry
 * texts, so FillGeneralCombos has to run before a load can select anything. Durations travel as
 * 9-byte blocks, from which the wait is computed for display and never stored. Repository tables
 * are locked just for the search itself, and the organisation's values supply the default unit,
 * digits and formats.
 */
#include "app/objectpages/task/general_fields.h"

#include "app/base/combo_selection.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_operations.h"
#include "app/base/typed_value_text.h"
#include "app/documents/element_numbers.h"
#include "app/store/record_walks.h"
#include "app/store/repo_locks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Some ids belong to pairs: 1002 and 1014 both show the occurrence number on a load, but 1002
// alone is read back. 728 and 729 receive copies of the working duration and are then hidden by
// ShowDurations.
enum GeneralFieldControl {
    kOccurrenceEdit = 1002,
    kAbbreviationEdit = 451,
    kCalendarCombo = 1010,
    kElapsedEdit = 1008,
    kElapsedUnitCombo = 1009,
    kWorkingEdit = 1018,
    kWorkingUnitCombo = 1019,
    kWaitEdit = 1028,
    kStartOptionCombo = 732,
    kStartValueEdit = 555,
    kKindFourListCombo = 1011,
    kKindFiveListCombo = 611,
    kKindFivePairCombo = 612,
    kNameCombo = 1013,
    kSecondOccurrenceEdit = 1014,
    kUnitNameText = 411,
    kOrgUnitCombo = 470,
    kUnitListCombo = 471,
    kFunctionCombo = 287,
    kRoleCombo = 239,
    kSecondRoleCombo = 301,
    kPriorityCombo = 96,
    kWaitUnitText = 726,
    kWorkingCopyEdit = 728,
    kWorkingUnitText = 729,
};
// These values are at once the index in the start option combo and the byte stored at 353 of the
// element. FillGeneralCombos adds its five texts in the same order, so changing one order without
// the other would give stored records a different meaning.
enum StartOption { kAsap = 0, kDateOption = 1, kDayOfMonth = 2, kTimeOption = 3, kDayOfWeek = 4 };
// Five characters and a closing zero. The field runs from 354 to 359, directly before the working
// amount at 360, so it cannot grow in place.
constexpr int kStartValueWidth = 6;

// Text beyond 299 characters is cut; a control the dialog does not have gives an empty string,
// because the buffer starts zeroed.
std::string ControlText(HWND dialog, int id) {
    char text[300] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

// Strips spaces only, not tabs. The all-blank case has to be caught first, since substr would
// throw on a start of npos.
std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Puts the user at the entry to correct and hands the code back, so that a check can fail in one
// return statement.
int32_t FailAt(HWND dialog, int id, int32_t code) {
    SetFocus(GetDlgItem(dialog, id));
    return code;
}

// Shown on its page by the page's mode, whether or not the page is the one on view: a page behind
// another tab is read and saved like the shown one.
bool ControlVisible(HWND dialog, int id) {
    // The control's own style bit is tested because IsWindowVisible would also require every
    // parent window to be visible. A control the dialog lacks counts as not visible.
    HWND control = GetDlgItem(dialog, id);
    return control && (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// A whole number of at most `digits` characters between 1 and `limit`: 0, 114 for 0, else 115.
int32_t CheckDayNumber(const std::string& value, size_t digits, int32_t limit) {
    // The length is checked before the conversion, so strtol never sees a number large enough to
    // overflow. With two digits and a limit of 31, "07" gives 0, "0" gives 114, and both "32" and
    // "123" give 115.
    if (value.size() > digits) return 115;
    for (char c : value) {
        if (c < '0' || c > '9') return 115;
    }
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (number == 0) return 114;
    return number > limit ? 115 : 0;
}

// Checks the value against the chosen option and writes both to the element only when they agree,
// so a refused entry leaves bytes 353 to 359 as they were. The trimmed text is put back in the
// edit even when the check then fails.
int32_t ReadStartOption(HWND dialog, uint8_t* element) {
    const LRESULT option = SendDlgItemMessageA(dialog, kStartOptionCombo, CB_GETCURSEL, 0, 0);
    std::string value = Trimmed(ControlText(dialog, kStartValueEdit));
    SetDlgItemTextA(dialog, kStartValueEdit, value.c_str());
    const bool empty = value.empty();
    // No selection (-1) is treated like ASAP. Neither may have a value, while every other option
    // needs one.
    if (option <= kAsap) {
        if (!empty) return FailAt(dialog, kStartValueEdit, 115);
    } else if (empty) {
        return FailAt(dialog, kStartValueEdit, 115);
    } else if (option == kDayOfMonth || option == kDayOfWeek) {
        const int32_t code = option == kDayOfMonth ? CheckDayNumber(value, 2, 31) : CheckDayNumber(value, 1, 7);
        if (code != 0) return FailAt(dialog, kStartValueEdit, code);
    } else {
        // The parsers work on a writable buffer, and the value is taken from it again afterwards:
        // what gets stored is the text as the parser leaves it, not as it was typed.
        char text[300] = {};
        std::snprintf(text, sizeof(text), "%s", value.c_str());
        const int32_t bad = option == kDateOption ? ParseMonthDayText(text, static_cast<int32_t>(value.size()))
                                                  : ParseTimeOfDayText(text, static_cast<int32_t>(value.size()));
        if (bad != 0) return FailAt(dialog, kStartValueEdit, 115);
        value = text;
    }
    element[353] = static_cast<uint8_t>(option < 0 ? 0 : option);
    // Clearing all six bytes first keeps the tail of a longer earlier value out of the field.
    // Copying at most five leaves the last byte zero: day "15" is stored as '1', '5' and four
    // zeros.
    std::memset(element + 354, 0, kStartValueWidth);
    std::memcpy(element + 354, value.data(), std::min<size_t>(value.size(), kStartValueWidth - 1));
    return 0;
}

// The number an entry's text carries from character 84 on; 0 when nothing is selected.
int32_t SelectedEntryNumber(HWND dialog, int id) {
    const LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (index < 0) return 0;
    char text[kItemTextSize + 1] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is asked for first and an entry too long
    // for the buffer yields 0 instead of being fetched.
    if (SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) > kItemTextSize) return 0;
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return ReadItemNumberSuffix(text);
}

// The key comes from the entry's item data, unlike SelectedEntryNumber, which takes it from the
// text. The field is zeroed at the start, so it holds 0 on every path that finds no key.
int32_t ReadComboKey(HWND dialog, int id, int32_t* field) {
    *field = 0;
    // A hidden or absent combo is no error: the key is simply 0. Only a combo that is shown and
    // has nothing selected gives 91, and the focus is left where it is.
    if (!ControlVisible(dialog, id)) return 0;
    const LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (index < 0) return 91;
    *field = static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    return 0;
}

// The unit names are consecutive string resources: unit 0 is string 539 and unit 4, the last, is
// 543. The same count serves as the bound for unit bytes throughout.
constexpr UINT kFirstUnitString = 539;
constexpr int kUnitCount = 5;

// A unit byte outside 0 to 4 gives an empty name, so a record with an odd unit shows blank text
// and not some unrelated string.
std::string UnitName(int unit) {
    if (unit < 0 || unit >= kUnitCount) return "";
    char text[40] = {};
    LoadStringA(GetModuleHandle(nullptr), kFirstUnitString + static_cast<UINT>(unit), text, sizeof(text));
    return text;
}

std::string AmountText(float amount) {
    char text[300] = {};
    FormatNumberText(amount, OrgValues().digits, text);
    return text;
}

// The wait duration in 1028 with its unit's name in 726, or both emptied (a negative wait, or one
// of 0 where only a positive wait is shown) so that an earlier element's wait does not stay.
void ShowWaitDuration(HWND dialog, const uint8_t* wait, bool zeroShown) {
    const float amount = bytes::load_f32(wait, 0);
    const bool shown = zeroShown ? amount >= 0.0f : amount > 0.0f;
    SetDlgItemTextA(dialog, kWaitEdit, shown ? AmountText(amount).c_str() : "");
    SetDlgItemTextA(dialog, kWaitUnitText, shown ? UnitName(wait[4]).c_str() : "");
}

}  // namespace

// The organisation's duration unit is shared state. It is switched to the elapsed duration's unit
// for the subtraction and put back right after, so the default seen elsewhere does not change; an
// elapsed unit out of range leaves the default in force. The callers set the calendar at byte 5 of
// both durations beforehand.
void SubtractForWait(const uint8_t* elapsed, const uint8_t* working, uint8_t* wait) {
    OrgWorkingValues& values = OrgValues();
    const int8_t kept = values.durationUnit;
    if (elapsed[4] < kUnitCount) values.durationUnit = static_cast<int8_t>(elapsed[4]);
    OperateDurationDuration(typed_operator::Subtract, elapsed, working, wait);
    values.durationUnit = kept;
}

namespace {

// Amounts and units of an elapsed and a working duration (9-byte durations with their calendar).
void ShowDurations(HWND dialog, const uint8_t* elapsed, const uint8_t* working, bool zeroWaitShown) {
    SetDlgItemTextA(dialog, kElapsedEdit, AmountText(bytes::load_f32(elapsed, 0)).c_str());
    // A unit byte of 5 or more clears the selection instead of leaving the previous element's unit
    // on view.
    SendDlgItemMessageA(dialog, kElapsedUnitCombo, CB_SETCURSEL, elapsed[4] < kUnitCount ? elapsed[4] : static_cast<WPARAM>(-1), 0);
    const std::string workingAmount = AmountText(bytes::load_f32(working, 0));
    SetDlgItemTextA(dialog, kWorkingEdit, workingAmount.c_str());
    SetDlgItemTextA(dialog, kWorkingCopyEdit, workingAmount.c_str());
    SendDlgItemMessageA(dialog, kWorkingUnitCombo, CB_SETCURSEL, working[4] < kUnitCount ? working[4] : static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(dialog, kWorkingUnitText, UnitName(working[4]).c_str());
    uint8_t wait[kDurationBytes] = {};
    SubtractForWait(elapsed, working, wait);
    ShowWaitDuration(dialog, wait, zeroWaitShown);
    // Showing 1018 also sets its WS_VISIBLE bit, which ReadGeneralFields later takes as the sign
    // to read the working duration from the page and not from the element.
    for (int hidden : {kWorkingCopyEdit, kWorkingUnitText}) ShowWindow(GetDlgItem(dialog, hidden), SW_HIDE);
    for (int shown : {kWorkingEdit, kWorkingUnitCombo}) ShowWindow(GetDlgItem(dialog, shown), SW_SHOW);
}

// The first record of the key on the field, read with the table held for the read: 0, or the
// repository status (the failing lock's, or the search's).
int32_t ReadHeldRecord(int32_t table, int32_t field, int32_t key, std::vector<uint8_t>& record) {
    int32_t status = 0;
    const int32_t code = LockRepoTableWithStatus(table, field, &status);
    // A failed lock whose status is 0 is reported as 1, so that callers testing for 0 do not take
    // an unread record for a found one.
    if (code == repo_lock::Failed) return status != 0 ? status : 1;
    status = FindFirstRecord(table, field, &key, record);
    // The release gets the code the lock returned, and it runs whether or not the search found a
    // record.
    ReleaseRepoTable(code, table, field);
    return status;
}

// The name of an organisation record (name at 4, 36 bytes) without its padding.
std::string RecordName(const std::vector<uint8_t>& record) {
    return Trimmed(bytes::load_text(record.data(), 4, 36));
}

// Selects the entry whose text, without blanks round it, is the name; -1 when none is.
LRESULT SelectEntryByName(HWND dialog, int id, const std::string& name) {
    // Compares whole names with regard to case, which the combo's own find messages would not do.
    // The first match wins, and with no match the present selection stays, so callers that want it
    // empty clear it beforehand.
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0) continue;
        // One byte more than the reported length, because CB_GETLBTEXT also writes a closing zero;
        // the resize below drops it again.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        if (Trimmed(text) == name) {
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return i;
        }
    }
    return -1;
}

// Clears the combo's selection, then selects the named record of the key (table, key field 0).
void SelectRecordByKey(HWND dialog, int id, int32_t table, int32_t key) {
    // Clearing comes before the lookup: a key of 0, a failed read or a name not in the list then
    // leaves the combo empty, not on an earlier element's entry.
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    std::vector<uint8_t> record;
    if (key == 0 || ReadHeldRecord(table, 0, key, record) != 0) return;
    SelectEntryByName(dialog, id, RecordName(record));
}

// Created on first use and shared by the setter, the installed check and FillGeneralCombos. Until
// fillers are set, its members decide which fallback FillGeneralCombos takes.
GeneralComboFillers& InstalledComboFillers() {
    static GeneralComboFillers fillers;
    return fillers;
}

void AddComboText(HWND dialog, int id, const std::string& text) {
    SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string StringText(UINT id) {
    char text[100] = {};
    LoadStringA(GetModuleHandle(nullptr), id, text, sizeof(text));
    return text;
}

// For these kinds the first entry of combo 470 stands for a unit key of 0. For other kinds
// SelectOrgUnitCombo does not touch that combo.
bool UsesFirstUnitForNone(int32_t kind) { return kind == 3 || kind == 5 || kind == 19; }

}  // namespace

// These five readers differ only in the control id and share ReadComboKey's rules: 91 for a shown
// combo without a selection, key 0 and success for a hidden one.
int32_t ReadNameComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 1013, field); }
int32_t ReadOrgUnitComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 470, field); }
int32_t ReadFunctionComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 287, field); }
int32_t ReadUnitListComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 471, field); }
int32_t ReadRoleComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 239, field); }

// The number is taken from the entry's text, and no selection simply gives 0; there is no error
// code here as there is for the keys above.
void ReadCalendarComboKey(HWND dialog, int32_t* field) { *field = SelectedEntryNumber(dialog, kCalendarCombo); }

// Two elements clash when they have the same value at 12 (the name), the same kind at 350 and the
// same two digits at 248. "00" counts as well, so a second unnumbered element of the same name and
// kind is given a number. The element's key, name and kind must be set before the call. If the
// table cannot be locked, the number stays as entered.
void MakeOccurrenceNumberUnique(HWND dialog, uint8_t* element) {
    const int32_t key = bytes::load_i32(element, 4);
    std::vector<std::vector<uint8_t>> same;
    const int32_t code = LockRepoTable(15, 3);
    if (code == repo_lock::Failed) return;
    FindRecords(15, 3, element + 12, same);
    // The loop works on copies, so the table is let go before NextElementNumber is called.
    ReleaseRepoTable(code, 15, 3);
    for (const auto& other : same) {
        // Records with the element's own key are passed over; otherwise an element already stored
        // would clash with itself on every save.
        if (other.size() < 251 || bytes::load_i32(other.data(), 4) == key || other[350] != element[350]) continue;
        if (std::memcmp(other.data() + 248, element + 248, 2) != 0) continue;
        char text[12] = {};
        NextElementNumber(element[350], bytes::load_i32(element, 8), key, text);
        // When no number is offered, the element keeps the one it shares.
        if (text[0] == 0) return;
        // Three bytes are cleared and at most two copied, so byte 250 remains the closing zero.
        std::memset(element + 248, 0, 3);
        std::memcpy(element + 248, text, std::min<size_t>(std::strlen(text), 2));
        SetDlgItemTextA(dialog, kOccurrenceEdit, text);
        return;
    }
}

// Returns 0, or a code such as 90 (occurrence number), 102 (abbreviation) or 171 (working time
// beyond elapsed). Fields are written as their checks pass, so after a non-zero return the element
// may already hold some of the new values. The kind at 350 must be set beforehand, because it
// decides which fields are read.
int32_t ReadGeneralFields(HWND dialog, uint8_t* element) {
    const uint8_t kind = element[350];
    // Occurrence number: two digits, "00" for none.
    std::memcpy(element + 248, "00", 3);
    if (kind != 4) {
        const std::string text = Trimmed(ControlText(dialog, kOccurrenceEdit));
        if (!text.empty()) {
            char buffer[300] = {};
            std::snprintf(buffer, sizeof(buffer), "%s", text.c_str());
            double number = 0;
            // 99 is the largest number the two digits at 248 can hold.
            if (ParseNumberField(buffer, &number, 0) != 0 || number > 99) return FailAt(dialog, kOccurrenceEdit, 90);
            char digits[12] = {};
            FormatTwoDigits(static_cast<int32_t>(number), digits);
            std::memcpy(element + 248, digits, 3);
        }
    }
    // Has to follow the block above, because the clash test compares the digits just written at
    // 248.
    MakeOccurrenceNumberUnique(dialog, element);
    // Abbreviation: at most eight characters, kept padded with blanks to eight.
    std::string abbreviation = Trimmed(ControlText(dialog, kAbbreviationEdit));
    if (abbreviation.size() > 8) return FailAt(dialog, kAbbreviationEdit, 102);
    abbreviation.resize(8, ' ');
    SetDlgItemTextA(dialog, kAbbreviationEdit, abbreviation.c_str());
    // Exactly eight characters and no closing zero, which is why LoadGeneralFields reads this
    // field by its width.
    std::memcpy(element + 277, abbreviation.data(), 8);
    // Kind 4 ends here: its calendar, durations and start option are left as they are in the
    // element.
    if (kind == 4) return 0;

    // A page without the calendar combo keeps the element's calendar.
    const int32_t calendar = GetDlgItem(dialog, kCalendarCombo) ? SelectedItemData(dialog, kCalendarCombo, 0)
                                                                : bytes::load_i32(element, 268);
    bytes::store_i32(element, 268, calendar);
    uint8_t elapsed[kDurationBytes] = {};
    int32_t code = ReadDurationControls(dialog, kElapsedEdit, kElapsedUnitCombo, elapsed);
    if (code != 0) return code;
    // The calendar is written into the block after the controls are read, ready for the
    // subtraction below.
    bytes::store_i32(elapsed, 5, calendar);
    if (kind == 1 || kind == 2) {
        uint8_t working[kDurationBytes] = {};
        if (ControlVisible(dialog, kWorkingEdit)) {
            code = ReadDurationControls(dialog, kWorkingEdit, kWorkingUnitCombo, working);
            if (code != 0) return code;
        } else {
            // With the working edit hidden, the working duration already in the element is checked
            // against the new elapsed one.
            bytes::store_f32(working, 0, bytes::load_f32(element, 360));
            working[4] = element[364];
        }
        bytes::store_i32(working, 5, calendar);
        uint8_t wait[kDurationBytes] = {};
        SubtractForWait(elapsed, working, wait);
        // In one unit, an elapsed 5 and a working 3 leave a wait of 2, while 3 and 5 give a
        // negative wait and are refused. The element's durations are written only after this test,
        // so a refused pair does not replace the old one.
        if (bytes::load_f32(wait, 0) < 0.0f) return FailAt(dialog, kWorkingEdit, 171);
        ShowWaitDuration(dialog, wait, true);
        bytes::store_f32(element, 263, bytes::load_f32(elapsed, 0));
        element[267] = elapsed[4];
        bytes::store_f32(element, 360, bytes::load_f32(working, 0));
        element[364] = working[4];
    } else if (kind == 3) {
        // Kind 3 stores its elapsed duration as the working one too, so both pairs of fields
        // always agree. For kinds other than 1, 2 and 3 the elapsed entry is checked but not
        // stored.
        bytes::store_f32(element, 263, bytes::load_f32(elapsed, 0));
        element[267] = elapsed[4];
        bytes::store_f32(element, 360, bytes::load_f32(elapsed, 0));
        element[364] = elapsed[4];
    }
    code = ReadStartOption(dialog, element);
    if (code != 0) return code;
    // A combo that is not shown leaves its field alone. The two keys are found differently: 388
    // comes from item data, 366 from the number in the entry's text.
    if (ControlVisible(dialog, kKindFourListCombo))
        bytes::store_i32(element, 388, SelectedItemData(dialog, kKindFourListCombo, 0));
    if (ControlVisible(dialog, kKindFiveListCombo)) bytes::store_i32(element, 366, SelectedEntryNumber(dialog, kKindFiveListCombo));
    element[370] = ' ';
    return 0;
}

// ---- Filling and selecting ----

void SetGeneralComboFillers(const GeneralComboFillers& fillers) { InstalledComboFillers() = fillers; }
// True only with both fillers set. FillGeneralCombos also works without them and then just empties
// the combos concerned.
bool IsGeneralComboFillersInstalled() {
    return InstalledComboFillers().loadCalendarCombo && InstalledComboFillers().loadPairCombos;
}

void FillGeneralCombos(HWND dialog) {
    const int32_t defaultUnit = OrgValues().durationUnit;
    for (int combo : {kElapsedUnitCombo, kWorkingUnitCombo}) {
        FillDurationUnitCombo(dialog, combo);
        SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(defaultUnit), 0);
    }
    // Emptied first, so that filling the same dialog again does not double the entries.
    SendDlgItemMessageA(dialog, kStartOptionCombo, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, kStartOptionCombo, CB_SETHORIZONTALEXTENT, 600, 0);
    AddComboText(dialog, kStartOptionCombo, "ASAP");
    // The date and time entries have two wordings each, picked by the organisation's date order
    // and time format. Their positions, 1 and 3, stay the same either way.
    AddComboText(dialog, kStartOptionCombo, StringText(OrgValues().dateOrder == 2 ? 953 : 954));
    AddComboText(dialog, kStartOptionCombo, "Day (1-31)");
    AddComboText(dialog, kStartOptionCombo, StringText(OrgValues().timeFormat != 0 ? 956 : 955));
    AddComboText(dialog, kStartOptionCombo, "Day of Week(1-7)");
    SendDlgItemMessageA(dialog, kStartOptionCombo, CB_SETCURSEL, kAsap, 0);
    SendDlgItemMessageA(dialog, kPriorityCombo, CB_RESETCONTENT, 0, 0);
    for (UINT id = 790; id <= 793; ++id) AddComboText(dialog, kPriorityCombo, StringText(id));
    SendDlgItemMessageA(dialog, kPriorityCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);

    const GeneralComboFillers& fillers = InstalledComboFillers();
    if (fillers.loadCalendarCombo) fillers.loadCalendarCombo(dialog);
    else SendDlgItemMessageA(dialog, kCalendarCombo, CB_RESETCONTENT, 0, 0);
    if (fillers.loadPairCombos) {
        fillers.loadPairCombos(dialog, 5, 1);
    } else {
        for (int combo : {kKindFiveListCombo, kKindFivePairCombo}) SendDlgItemMessageA(dialog, combo, CB_RESETCONTENT, 0, 0);
    }
    // An entry carrying the number 0 goes in at the top, ahead of what the filler added. Through
    // it SelectedEntryNumber can return 0 for a chosen "none", and SelectKindFiveListEntry finds
    // an entry for key 0.
    char none[kItemTextSize] = {};
    WriteItemNumberSuffix(none, 0);
    SendDlgItemMessageA(dialog, kKindFiveListCombo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(none));
}

void SelectOrgUnitCombo(HWND dialog, int32_t unitKey, int32_t kind) {
    // The name and the unit list are emptied before the lookup, so a unit that cannot be read does
    // not leave the previous one's name standing.
    SetDlgItemTextA(dialog, kUnitNameText, "");
    SendDlgItemMessageA(dialog, kUnitListCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (unitKey == 0 && UsesFirstUnitForNone(kind)) {
        SendDlgItemMessageA(dialog, kOrgUnitCombo, CB_SETCURSEL, 0, 0);
        return;
    }
    std::vector<uint8_t> unit;
    if (ReadHeldRecord(2, 0, unitKey, unit) != 0) return;
    const std::string name = RecordName(unit);
    SetDlgItemTextA(dialog, kUnitNameText, name.c_str());
    SelectEntryByName(dialog, kUnitListCombo, name);
    if (UsesFirstUnitForNone(kind)) SelectEntryByName(dialog, kOrgUnitCombo, name);
}

// Functions are looked up in table 2, the same table as the organisation units; both role combos
// use table 3.
void SelectFunctionCombo(HWND dialog, int32_t unitKey) { SelectRecordByKey(dialog, kFunctionCombo, 2, unitKey); }
void SelectRoleCombo(HWND dialog, int32_t roleKey) { SelectRecordByKey(dialog, kRoleCombo, 3, roleKey); }
void SelectSecondRoleCombo(HWND dialog, int32_t roleKey) { SelectRecordByKey(dialog, kSecondRoleCombo, 3, roleKey); }

void SelectOrgUnitInCombo(HWND dialog, int32_t unitKey, int32_t controlId) {
    // -1 means leave the selection as it is, whereas 0 picks the first entry; any other key is
    // looked up by name.
    if (unitKey == -1) return;
    if (unitKey == 0) {
        SendDlgItemMessageA(dialog, controlId, CB_SETCURSEL, 0, 0);
        return;
    }
    SelectRecordByKey(dialog, controlId, 2, unitKey);
}

void SelectKindFiveListEntry(HWND dialog, int32_t key) {
    HWND combo = GetDlgItem(dialog, kKindFiveListCombo);
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    // SelectedEntryNumber reads only the current selection, so each entry is selected in turn to
    // test it. CB_SETCURSEL sends the dialog no selection-change notification, so its handlers do
    // not run during the walk.
    for (LRESULT i = 0; i < count; ++i) {
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        if (SelectedEntryNumber(dialog, kKindFiveListCombo) == key) return;
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void SelectKindFourListEntry(HWND dialog, int32_t key) {
    constexpr int32_t kCodeListTable = 6, kCodeListKeyField = 1;
    SendDlgItemMessageA(dialog, kKindFourListCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (key == 0) return;
    std::vector<std::vector<uint8_t>> entries;
    const int32_t code = LockRepoTable(kCodeListTable, kCodeListKeyField);
    if (code == repo_lock::Failed) return;
    FindRecords(kCodeListTable, kCodeListKeyField, &key, entries);
    ReleaseRepoTable(code, kCodeListTable, kCodeListKeyField);
    // Several records can share the key; the first one whose leading byte is 4 supplies the name.
    // The size test covers the 36-byte name at 5, which ends at byte 41.
    for (const auto& entry : entries) {
        if (entry.size() < 41 || entry[0] != 4) continue;
        SelectEntryByName(dialog, kKindFourListCombo, Trimmed(bytes::load_text(entry.data(), 5, 36)));
        return;
    }
}

int32_t SelectCalendarCombo(HWND dialog, int32_t calendarKey) {
    SendDlgItemMessageA(dialog, kCalendarCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    std::vector<uint8_t> calendar;
    // Key 0 gets no special treatment and is searched for like any other. The status goes back to
    // the caller, with the combo already cleared if the read failed.
    const int32_t status = ReadHeldRecord(8, 0, calendarKey, calendar);
    if (status == 0) SelectEntryByName(dialog, kCalendarCombo, RecordName(calendar));
    return status;
}

int32_t TaskDefinitionNotesKey(HWND dialog, int32_t definitionKey, int32_t flag) {
    int32_t key = definitionKey;
    // With a dialog, the key of the entry selected in the name combo replaces the one passed in;
    // definitionKey counts only when dialog is null.
    if (dialog) key = SelectedItemData(dialog, kNameCombo, 0);
    std::vector<uint8_t> definition;
    // 288 bytes are needed for the later of the two keys, an int32 at 284. No key, no record or a
    // short record all give 0.
    if (key == 0 || ReadHeldRecord(10, 0, key, definition) != 0 || definition.size() < 288) return 0;
    return bytes::load_i32(definition.data(), flag ? 280 : 284);
}

// ---- Loading, resetting and showing ----

int32_t LoadGeneralFields(HWND dialog, uint8_t* element) {
    constexpr int32_t kElementTable = 15, kElementKeyField = 1, kElementBytes = 667;
    std::vector<uint8_t> stored;
    // Only the key at 4 has to be set on entry. Once the read succeeds, the whole 667-byte element
    // is overwritten from the stored record; on failure neither the element nor the controls are
    // touched.
    const int32_t status = ReadHeldRecord(kElementTable, kElementKeyField, bytes::load_i32(element, 4), stored);
    if (status != 0) return status;
    if (stored.size() < static_cast<size_t>(kElementBytes)) return 1;
    std::memcpy(element, stored.data(), kElementBytes);

    const std::string name = Trimmed(bytes::load_text(element, 12, 235));
    // A name without an entry in the list is still shown, as the combo's own text.
    if (SelectEntryByName(dialog, kNameCombo, name) < 0) SetDlgItemTextA(dialog, kNameCombo, name.c_str());
    const std::string occurrence = bytes::load_text(element, 248, 3);
    // "00" is the stored form of no number and appears as an empty edit, matching how
    // ReadGeneralFields treats an empty entry.
    const char* shown = occurrence.compare(0, 2, "00") == 0 ? "" : occurrence.c_str();
    SetDlgItemTextA(dialog, kOccurrenceEdit, shown);
    SetDlgItemTextA(dialog, kSecondOccurrenceEdit, shown);
    SetDlgItemTextA(dialog, kAbbreviationEdit, bytes::load_text(element, 277, 8).c_str());
    SelectOrgUnitCombo(dialog, bytes::load_i32(element, 251), element[350]);
    SelectFunctionCombo(dialog, bytes::load_i32(element, 259));
    SelectRoleCombo(dialog, bytes::load_i32(element, 255));
    SelectCalendarCombo(dialog, bytes::load_i32(element, 268));
    SelectKindFiveListEntry(dialog, bytes::load_i32(element, 366));
    SelectKindFourListEntry(dialog, bytes::load_i32(element, 388));
    ShowElementDurations(dialog, element);

    const uint8_t option = element[353];
    SendDlgItemMessageA(dialog, kStartOptionCombo, CB_SETCURSEL, option, 0);
    const std::string value = bytes::load_text(element, 354, kStartValueWidth);
    char text[100] = {};
    if (option == kDateOption && !value.empty()) {
        // Stored dates and times are turned back into display text here, the reverse of the
        // parsing in ReadStartOption.
        FormatMonthDayText(value.c_str(), text);
    } else if (option == kTimeOption && !value.empty()) {
        // Up to four stored characters are laid over six zeros, so "0830" is formatted as "083000"
        // and a shorter value is still filled up.
        char time[8] = "000000";
        std::memcpy(time, value.data(), std::min<size_t>(value.size(), 4));
        FormatTypedValue(5, time, text, 0);
    } else {
        std::snprintf(text, sizeof(text), "%s", value.c_str());
    }
    SetDlgItemTextA(dialog, kStartValueEdit, text);
    return 0;
}

// Clears the element in memory and part of the page; nothing is written to the repository. The key
// at 4, the kind at 350 and the start option at 353 keep their values.
void ResetGeneralFields(HWND dialog, uint8_t* element) {
    for (int id : {kUnitNameText, kAbbreviationEdit, kOccurrenceEdit}) SetDlgItemTextA(dialog, id, "");
    SendDlgItemMessageA(dialog, kCalendarCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    bytes::store_i32(element, 268, 0);
    std::memset(element + 12, 0, 235);
    std::memcpy(element + 248, "00", 3);
    for (size_t offset : {251u, 255u, 259u}) bytes::store_i32(element, offset, 0);
    std::memset(element + 277, 0, 8);
    const uint8_t unit = static_cast<uint8_t>(OrgValues().durationUnit);
    // Elapsed and working both start as 1 of the default unit, so the wait shown for a fresh
    // element is 0.
    bytes::store_f32(element, 263, 1.0f);
    element[267] = unit;
    bytes::store_f32(element, 360, 1.0f);
    element[364] = unit;
    ShowElementDurations(dialog, element);
    std::memset(element + 354, 0, kStartValueWidth);
    bytes::store_i32(element, 273, 0);
    bytes::store_i32(element, 346, 0);
    // Four 15-byte fields lying end to end from 286 to 345, directly before the int32 at 346.
    for (size_t offset : {286u, 301u, 316u, 331u}) std::memset(element + offset, 0, 15);
    bytes::store_i32(element, 366, 0);
    bytes::store_i32(element, 375, 0);
    element[370] = ' ';
    bytes::store_i32(element, 371, 1);
}

// Builds the 9-byte blocks that the subtraction takes: amount at 0, unit at 4, calendar at 5. Both
// share the element's one calendar, and a wait of 0 is shown as a number.
void ShowElementDurations(HWND dialog, const uint8_t* element) {
    uint8_t elapsed[kDurationBytes] = {}, working[kDurationBytes] = {};
    bytes::store_f32(elapsed, 0, bytes::load_f32(element, 263));
    elapsed[4] = element[267];
    bytes::store_f32(working, 0, bytes::load_f32(element, 360));
    working[4] = element[364];
    for (uint8_t* duration : {elapsed, working}) bytes::store_i32(duration, 5, bytes::load_i32(element, 268));
    ShowDurations(dialog, elapsed, working, true);
}

// A definition keeps its durations at other offsets than an element, and the calendar used here is
// the organisation's current one. A wait of 0 leaves the wait fields empty, unlike for an element.
void ShowDefinitionDurations(HWND dialog, const uint8_t* definition) {
    uint8_t elapsed[kDurationBytes] = {}, working[kDurationBytes] = {};
    bytes::store_f32(elapsed, 0, bytes::load_f32(definition, 257));
    elapsed[4] = definition[261];
    bytes::store_f32(working, 0, bytes::load_f32(definition, 271));
    working[4] = definition[275];
    for (uint8_t* duration : {elapsed, working}) bytes::store_i32(duration, 5, OrgValues().currentCalendar);
    ShowDurations(dialog, elapsed, working, false);
}
