// The shared dialog helpers. The fillers and readers lock their table on the index field they
// search, search it (request 301), read the copies and release the lock, also when the search
// failed; a failed search leaves the control empty and the readers answer "none".
#include "libs/objectfields/dialog_helpers.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/trees/trees.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/locale_date_formats.h"
#include "shared/calendar/settings_host.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/library_message_boxes.h"
#include "shared/records/org_data_records.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace domain = records::workflow_level_record;
namespace queue = records::queue_node_record;

// Does three kinds of work for dialogs and tab pages: setting controls by the state of check
// boxes, reading tables into controls or single values, and turning typed input into stored form.
// The check-box functions use up the caller's pair array: they zero part of it, so a caller builds
// a new one for the next call. The table functions go through VisitLockedRecords, which passes
// records to a callback between lock and release. The input functions report a refusal by their
// return value, and ReadAgentModeGroups changes the record as it goes, even when it ends in a
// refusal.
constexpr int32_t kCheckedState = 2;
// Lies outside the kinds 0 to 2, so it cannot be taken for a domain, a system group or a system.
constexpr int32_t kNoDomainKind = 255;
constexpr int32_t kDataStructuresMode = 1;

// A three-state box in its indeterminate state counts as not checked.
bool IsChecked(HWND dialog, int32_t id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void EnableControl(HWND dialog, int32_t id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// The group helpers: `enabledWhenChecked` chooses the sense.
void SetGroupByCheck(HWND dialog, int32_t checkBox, int32_t count, int32_t defaultIndex, CheckPair* pairs,
                     bool enabledWhenChecked) {
    const bool checked = IsChecked(dialog, checkBox);
    const bool enabled = checked == enabledWhenChecked;
    bool flaggedChecked = false;
    for (int32_t i = 0; i < count; ++i) {
        EnableControl(dialog, pairs[i].control, enabled);
        // Only pairs with a nonzero value count as choices; an edit or combo box goes in with 0,
        // so that it is enabled with the group but not tested.
        if (pairs[i].value != 0 && IsChecked(dialog, pairs[i].control)) flaggedChecked = true;
    }
    // The default is set only when the group is enabled and no choice is made yet, so an existing
    // choice survives. An index of -1 turns the default off.
    if (enabled && defaultIndex >= 0 && defaultIndex < count && pairs[defaultIndex].value != 0 && !flaggedChecked)
        SendDlgItemMessageA(dialog, pairs[defaultIndex].control, BM_SETCHECK, BST_CHECKED, 0);
    for (int32_t i = 0; i < count; ++i) pairs[i].control = 0;
}

// Locks the table on the field, finds the records with the key and hands each to `visit`, then
// releases the lock.
template <typename Visit>
void VisitLockedRecords(int32_t table, int32_t field, int32_t key, Visit visit) {
    // The lock call's answer is needed again for the release. The callback returns false to stop
    // early; it must not throw, or the release below is skipped.
    const int32_t code = LibraryHost().RequestLockRepoTable(table, field);
    const FoundHostRecords found = FindHostRecordsByKey(table, field, key);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i)
        if (!visit(found.record(i))) break;
    LibraryHost().RequestReleaseRepoTable(code, table, field);
}

void FillByKind(HWND dialog, int32_t control, bool list, int32_t table, int32_t kindField, size_t nameOffset,
                size_t nameBytes, int32_t kind, const int32_t* parentKey) {
    HWND box = GetDlgItem(dialog, control);
    SendMessage(box, list ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
    VisitLockedRecords(table, kindField, kind, [&](const uint8_t* record) {
        // Returning true skips this record and goes on to the next; without a parent key no record
        // is skipped.
        if (parentKey != nullptr && bytes::load_i32(record, domain::parent.offset) != *parentKey) return true;
        const std::string name = bytes::load_text(record, nameOffset, nameBytes);
        // A sorting box may insert the name anywhere, so the key is attached at the index the box
        // answers, not at the loop's position. A negative answer means the name was not added.
        const LRESULT at = SendMessage(box, list ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The whole key, so that keys above 65535 stay their own.
        if (at >= 0)
            SendMessage(box, list ? LB_SETITEMDATA : CB_SETITEMDATA, static_cast<WPARAM>(at),
                        static_cast<LPARAM>(static_cast<uint32_t>(bytes::load_i32(record, 0))));
        return true;
    });
}

}  // namespace

// A box in the indeterminate state fails both kinds of test. With a count of 0 nothing can fail
// and the control is enabled.
void EnableByCheckStates(HWND dialog, int32_t control, int32_t count, CheckPair* pairs) {
    bool enable = true;
    for (int32_t i = 0; i < count && enable; ++i) {
        const UINT state = IsDlgButtonChecked(dialog, pairs[i].control);
        enable = pairs[i].value == kCheckedState ? state == BST_CHECKED : state == BST_UNCHECKED;
    }
    EnableControl(dialog, control, enable);
    // A zeroed pair asks for an unchecked box, so an array used again would lose its demands for
    // state 2.
    for (int32_t i = 0; i < count; ++i) pairs[i].value = 0;
}

void DisableGroupWhenChecked(HWND dialog, int32_t checkBox, int32_t count, int32_t defaultIndex, CheckPair* pairs) {
    SetGroupByCheck(dialog, checkBox, count, defaultIndex, pairs, false);
}

void EnableGroupWhenChecked(HWND dialog, int32_t checkBox, int32_t count, int32_t defaultIndex, CheckPair* pairs) {
    SetGroupByCheck(dialog, checkBox, count, defaultIndex, pairs, true);
}

void FillListFromTable90(HWND dialog, int32_t control, int32_t kind) {
    FillByKind(dialog, control, true, domain::table.number, domain::level_index, domain::name.offset, domain::name.width,
               kind, nullptr);
}

void FillComboFromTable90(HWND dialog, int32_t control, int32_t kind) {
    FillByKind(dialog, control, false, domain::table.number, domain::level_index, domain::name.offset,
               domain::name.width, kind, nullptr);
}

void FillComboFromTable90ByParent(HWND dialog, int32_t control, int32_t kind, int32_t parentKey) {
    FillByKind(dialog, control, false, domain::table.number, domain::level_index, domain::name.offset,
               domain::name.width, kind, &parentKey);
}

void FillComboFromTable92(HWND dialog, int32_t control, int32_t kind) {
    // The parent key has to stay null for this table: the filter in FillByKind reads at the domain
    // record's parent offset, which does not describe a record of table 92.
    FillByKind(dialog, control, false, queue::table.number, 2, queue::name.offset, queue::name.width, kind, nullptr);
}

int32_t GetTable90RecordFlag(int32_t key) {
    int32_t kind = kNoDomainKind;
    VisitLockedRecords(domain::table.number, domain::key_index, key, [&](const uint8_t* record) {
        kind = bytes::load_u8(record, domain::level.offset);
        return false;
    });
    return kind;
}

// An answer of 0 can also come from a record whose parent field is 0, so it does not prove that
// the record is absent.
int32_t GetTable90RecordParent(int32_t key) {
    int32_t parent = 0;
    VisitLockedRecords(domain::table.number, domain::key_index, key, [&](const uint8_t* record) {
        parent = bytes::load_i32(record, domain::parent.offset);
        return false;
    });
    return parent;
}

int32_t RunDataStructuresDialog(HWND owner) {
    return CallDialog(FieldsModule().instance, owner, LibraryHost().hostWindow(), kDataStructuresMode);
}

// `stamp` is written only on success. 7:08:09 on 5 March 2024 becomes 20240305070809.
bool ReadTypedDateTimeStamp(const std::string& typed, std::string* stamp) {
    char datePicture[64] = {}, timePicture[64] = {};
    const int32_t calendar = QueryHostSetting(18384);
    GetDateFormatPicture(QueryHostSetting(18382), calendar, static_cast<char>(QueryHostSetting(18385)), datePicture, 0);
    GetTimeFormatPicture(QueryHostSetting(18381), static_cast<char>(QueryHostSetting(18383)), timePicture);
    char work[128] = {}, datePart[128] = {}, timePart[128] = {};
    // Text beyond 127 characters is cut; the zeroed buffer keeps its last byte as the terminator.
    std::strncpy(work, typed.c_str(), sizeof work - 1);
    ParseDateText(work, timePart, datePart, datePicture, timePicture, static_cast<int32_t>(std::strlen(work)), 0, calendar);
    SYSTEMTIME date{}, time{};
    const std::string dateText = TrimmedText(datePart), timeText = TrimmedText(timePart);
    char dateWork[128] = {};
    std::strncpy(dateWork, dateText.c_str(), sizeof dateWork - 1);
    const int32_t read = dateText.empty() ? 0 : ParseDateWithPicture(&date, datePicture, dateWork, calendar);
    // The date parser answers how many characters it used. With 10 used out of 12 there is unread
    // text left, and the input is refused rather than read in part.
    if (read <= 0 || static_cast<size_t>(read) < dateText.size()) return false;
    if (ParseTimeText(timeText.c_str(), &time, timePicture) <= 0) return false;
    if (IsInvalidDateTime(date, 0) != 0 || IsInvalidDateTime(time, 1) != 0) return false;
    char text[32] = {};
    // The remainders keep each field within its width, so the stamp is 14 digits long whatever the
    // parsers filled in.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", date.wYear % 10000, date.wMonth % 100, date.wDay % 100,
                  time.wHour % 100, time.wMinute % 100, time.wSecond % 100);
    *stamp = text;
    return true;
}

namespace {

struct AgentModeGroup {
    // Control ids first, then the record offsets: one byte for the mode and four for the count.
    // The library count at 47 to 50 ends right before the tasking mode at 51.
    int inherited, no, limited, unlimited, count;
    size_t modeAt, countAt;
};
constexpr AgentModeGroup kAgentLibraryGroup{2008, 2009, 2010, 2011, 2012, 46, 47};
constexpr AgentModeGroup kAgentTaskingGroup{2013, 2014, 2015, 2016, 2017, 51, 52};
constexpr uint8_t kAgentModeInherited = 10;
constexpr double kMostAgentLibraries = 9999;
constexpr size_t kAgentLibraryCountChars = 4;
// The largest signed 32-bit value, so an accepted count fits both the cast and the record field.
constexpr double kMostAgentTasks = 2147483647.0;

std::string AgentCountText(HWND page, int id) {
    char text[100] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return TrimmedText(text);
}

// Inherited is tested first and wins. "No" is not asked for: it and a group with nothing checked
// both give 0.
uint8_t AgentModeOf(HWND page, const AgentModeGroup& g) {
    if (IsChecked(page, g.inherited)) return kAgentModeInherited;
    if (IsChecked(page, g.limited)) return 1;
    if (IsChecked(page, g.unlimited)) return 2;
    return 0;
}

}  // namespace

// The mode byte is written before the count is checked, and a count is read only for "Limited";
// with another mode the old count stays in the record.
int32_t ReadAgentModeGroups(HWND page, uint8_t* record) {
    record[kAgentLibraryGroup.modeAt] = AgentModeOf(page, kAgentLibraryGroup);
    if (record[kAgentLibraryGroup.modeAt] == 1) {
        const std::string typed = AgentCountText(page, kAgentLibraryGroup.count);
        double value = 0;
        // The length and point tests go beyond the range: "12.5" is in range but has a point, and
        // "00012" is worth 12 but has five characters; both are refused. An empty edit skips the
        // tests and is stored as 0.
        if (!typed.empty() && (LibraryHost().RequestParseCurrencyAmount(typed.c_str(), &value, 0, 0) != 0 || value < 0 ||
                               value > kMostAgentLibraries || typed.size() > kAgentLibraryCountChars ||
                               typed.find('.') != std::string::npos)) {
            ShowFieldsErrorBox(page, "DLL Max Load Must be Integer value and can not Exceed 9999", "Norvik Velmora Kestrelle",
                               MB_OK | MB_ICONERROR);
            SetFocus(GetDlgItem(page, kAgentLibraryGroup.count));
            return kAlreadyReported;
        }
        bytes::store_i32(record, kAgentLibraryGroup.countAt, typed.empty() ? 0 : static_cast<int32_t>(std::trunc(value)));
    }
    record[kAgentTaskingGroup.modeAt] = AgentModeOf(page, kAgentTaskingGroup);
    if (record[kAgentTaskingGroup.modeAt] == 1) {
        const std::string typed = AgentCountText(page, kAgentTaskingGroup.count);
        double value = 0;
        // A count that does not fit the record's field is refused like one that does not read.
        if (!typed.empty() && (LibraryHost().RequestParseCurrencyAmount(typed.c_str(), &value, 0, 0) != 0 || value < 0 ||
                               value > kMostAgentTasks)) {
            SetFocus(GetDlgItem(page, kAgentTaskingGroup.count));
            return 134;
        }
        // A fraction that the parser accepts is cut off here: 7.9 is stored as 7.
        bytes::store_i32(record, kAgentTaskingGroup.countAt, typed.empty() ? 0 : static_cast<int32_t>(std::trunc(value)));
    }
    return 0;
}
