#include "app/objectpages/task/general_fields.h"

#include "app/base/number_input.h"
#include "app/base/typed_value_operations.h"
#include "app/documents/element_numbers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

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
};
enum StartOption { kAsap = 0, kDateOption = 1, kDayOfMonth = 2, kTimeOption = 3, kDayOfWeek = 4 };
constexpr int kStartValueWidth = 6;

std::string ControlText(HWND dialog, int id) {
    char text[300] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

int32_t FailAt(HWND dialog, int id, int32_t code) {
    SetFocus(GetDlgItem(dialog, id));
    return code;
}

bool ControlVisible(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowVisible(control);
}

LRESULT SelectedItemData(HWND dialog, int id) {
    const LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return index < 0 ? 0 : SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

// A whole number of at most `digits` characters between 1 and `limit`: 0, 114 for 0, else 115.
int32_t CheckDayNumber(const std::string& value, size_t digits, int32_t limit) {
    if (value.size() > digits) return 115;
    for (char c : value) {
        if (c < '0' || c > '9') return 115;
    }
    const long number = std::strtol(value.c_str(), nullptr, 10);
    if (number == 0) return 114;
    return number > limit ? 115 : 0;
}

int32_t ReadStartOption(HWND dialog, uint8_t* element) {
    const LRESULT option = SendDlgItemMessageA(dialog, kStartOptionCombo, CB_GETCURSEL, 0, 0);
    std::string value = Trimmed(ControlText(dialog, kStartValueEdit));
    SetDlgItemTextA(dialog, kStartValueEdit, value.c_str());
    const bool empty = value.empty();
    if (option <= kAsap) {
        if (!empty) return FailAt(dialog, kStartValueEdit, 115);
    } else if (empty) {
        return FailAt(dialog, kStartValueEdit, 115);
    } else if (option == kDayOfMonth || option == kDayOfWeek) {
        const int32_t code = option == kDayOfMonth ? CheckDayNumber(value, 2, 31) : CheckDayNumber(value, 1, 7);
        if (code != 0) return FailAt(dialog, kStartValueEdit, code);
    } else {
        char text[300] = {};
        std::snprintf(text, sizeof(text), "%s", value.c_str());
        const int32_t bad = option == kDateOption ? ParseMonthDayText(text, static_cast<int32_t>(value.size()))
                                                  : ParseTimeOfDayText(text, static_cast<int32_t>(value.size()));
        if (bad != 0) return FailAt(dialog, kStartValueEdit, 115);
        value = text;
    }
    element[353] = static_cast<uint8_t>(option < 0 ? 0 : option);
    std::memset(element + 354, 0, kStartValueWidth);
    std::memcpy(element + 354, value.data(), std::min<size_t>(value.size(), kStartValueWidth - 1));
    return 0;
}

int32_t ReadComboKey(HWND dialog, int id, int32_t* field) {
    *field = 0;
    if (!ControlVisible(dialog, id)) return 0;
    const LRESULT index = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (index < 0) return 91;
    *field = static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    return 0;
}

}  // namespace

int32_t ReadNameComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 1013, field); }
int32_t ReadOrgUnitComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 470, field); }
int32_t ReadFunctionComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 287, field); }
int32_t ReadUnitListComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 471, field); }
int32_t ReadRoleComboKey(HWND dialog, int32_t* field) { return ReadComboKey(dialog, 239, field); }

void ReadCalendarComboKey(HWND dialog, int32_t* field) {
    *field = 0;
    const LRESULT index = SendDlgItemMessageA(dialog, kCalendarCombo, CB_GETCURSEL, 0, 0);
    if (index < 0) return;
    char text[kItemTextSize + 1] = {};
    if (SendDlgItemMessageA(dialog, kCalendarCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) > kItemTextSize) return;
    SendDlgItemMessageA(dialog, kCalendarCombo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    *field = ReadItemNumberSuffix(text);
}

void MakeOccurrenceNumberUnique(HWND dialog, uint8_t* element) {
    const int32_t key = bytes::load_i32(element, 4);
    std::vector<std::vector<uint8_t>> same;
    const int32_t code = LockRepoTable(15, 3);
    if (code == repo_lock::Failed) return;
    FindRecords(15, 3, element + 12, same);
    ReleaseRepoTable(code, 15, 3);
    for (const auto& other : same) {
        if (other.size() < 251 || bytes::load_i32(other.data(), 4) == key || other[350] != element[350]) continue;
        if (std::memcmp(other.data() + 248, element + 248, 2) != 0) continue;
        char text[12] = {};
        NextElementNumber(element[350], bytes::load_i32(element, 8), key, text);
        if (text[0] == 0) return;
        std::memset(element + 248, 0, 3);
        std::memcpy(element + 248, text, std::min<size_t>(std::strlen(text), 2));
        SetDlgItemTextA(dialog, kOccurrenceEdit, text);
        return;
    }
}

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
            if (ParseNumberField(buffer, &number, 0) != 0 || number > 99) return FailAt(dialog, kOccurrenceEdit, 90);
            char digits[12] = {};
            FormatTwoDigits(static_cast<int32_t>(number), digits);
            std::memcpy(element + 248, digits, 3);
        }
    }
    MakeOccurrenceNumberUnique(dialog, element);
    // Abbreviation: at most eight characters, kept padded with blanks to eight.
    std::string abbreviation = Trimmed(ControlText(dialog, kAbbreviationEdit));
    if (abbreviation.size() > 8) return FailAt(dialog, kAbbreviationEdit, 102);
    abbreviation.resize(8, ' ');
    SetDlgItemTextA(dialog, kAbbreviationEdit, abbreviation.c_str());
    std::memcpy(element + 277, abbreviation.data(), 8);
    if (kind == 4) return 0;

    const int32_t calendar = static_cast<int32_t>(SelectedItemData(dialog, kCalendarCombo));
    bytes::store_i32(element, 268, calendar);
    uint8_t elapsed[kDurationBytes] = {};
    int32_t code = ReadDurationControls(dialog, kElapsedEdit, kElapsedUnitCombo, elapsed);
    if (code != 0) return code;
    bytes::store_i32(elapsed, 5, calendar);
    if (kind == 1 || kind == 2) {
        uint8_t working[kDurationBytes] = {};
        if (ControlVisible(dialog, kWorkingEdit)) {
            code = ReadDurationControls(dialog, kWorkingEdit, kWorkingUnitCombo, working);
            if (code != 0) return code;
        } else {
            bytes::store_f32(working, 0, bytes::load_f32(element, 360));
            working[4] = element[364];
        }
        bytes::store_i32(working, 5, calendar);
        uint8_t wait[kDurationBytes] = {};
        OperateDurationDuration(typed_operator::Subtract, elapsed, working, wait);
        if (bytes::load_f32(wait, 0) < 0.0f) return FailAt(dialog, kWorkingEdit, 171);
        char shown[40] = {};
        std::snprintf(shown, sizeof(shown), "%g", static_cast<double>(bytes::load_f32(wait, 0)));
        SetDlgItemTextA(dialog, kWaitEdit, shown);
        bytes::store_f32(element, 263, bytes::load_f32(elapsed, 0));
        element[267] = elapsed[4];
        bytes::store_f32(element, 360, bytes::load_f32(working, 0));
        element[364] = working[4];
    } else if (kind == 3) {
        bytes::store_f32(element, 263, bytes::load_f32(elapsed, 0));
        element[267] = elapsed[4];
        bytes::store_f32(element, 360, bytes::load_f32(elapsed, 0));
        element[364] = elapsed[4];
    }
    code = ReadStartOption(dialog, element);
    if (code != 0) return code;
    if (ControlVisible(dialog, kKindFourListCombo))
        bytes::store_i32(element, 388, static_cast<int32_t>(SelectedItemData(dialog, kKindFourListCombo)));
    if (ControlVisible(dialog, kKindFiveListCombo)) {
        const LRESULT index = SendDlgItemMessageA(dialog, kKindFiveListCombo, CB_GETCURSEL, 0, 0);
        bytes::store_i32(element, 366, static_cast<int32_t>(index < 0 ? 0 : index));
    }
    element[370] = ' ';
    return 0;
}
