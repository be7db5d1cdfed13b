// The domain sheet's settings pages: the engine settings of a domain, system group or system, shown
// from and checked back into the sheet's record buffer. The pages store nothing; the general page
// stores the record with the four server-settings records.
//
// A setting a lower level may take from its parent holds 10 in its mode or inherited byte. The domain
// inherits from nothing: its "Inherited" boxes stay hidden and unchecked, so it never stores 10.
//
// Of the page messages this file answers WM_INITDIALOG and PageShown only in part (FALSE, so that the
// sheet keeps its page index and add mode), clicks on the pages' own controls and PageValidate in
// full (TRUE).
#include "libs/objectfields/domain_settings_pages.h"

#include "libs/objectfields/dialog_helpers.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/workflow_server_sheet.h"
#include "outside/norvikstr/norvikstr.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/library_message_boxes.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {
namespace dsettings {

// Moves a domain's engine settings between a byte record and five tabbed pages. Per tab, a Show
// function fills the controls from the record, a Rule function enables or disables them by the
// boxes now checked, and a Store function checks the input and writes it back.
// DomainSettingsPageProc reaches these through ShowTab, ApplyRules and StoreTab; the rules run
// after the controls are filled, because they read the controls and not the record. Small tables
// of control ids and offsets describe repeated shapes: radio groups, flags and periods. Storing
// stops at the first refusal, and what was written before it stays in the buffer.
constexpr uint8_t kInherits = 10;
// Units and choices share one byte: 11 and 12 mean "Forever" and "Never", while 0 to 4 are
// positions in the unit combo box.
constexpr uint8_t kNeverUnit = 12, kForeverUnit = 11;
// Means that the user has already been told; PageValidate still refuses the page but adds no
// catalog error.
constexpr int32_t kShownOwnBox = 25885;
constexpr int32_t kQualifierTooLong = 1141;
constexpr int32_t kNotANumber = 134;
constexpr int32_t kMissing = 2;
constexpr int32_t kDurationNotNumber = 7;
constexpr int32_t kEnglishOnly = 26;
constexpr int kNameEdit = 450;

// Offsets in the 200-byte domain record.
namespace rec {
// The fields are packed without padding, so numbers also sit at odd offsets and are read and
// written with the bytes helpers. A period takes six bytes: for error retention the mode is at 74,
// the number at 75 to 78 and the unit at 79.
constexpr size_t key = 0, name = 4, name_bytes = 9, dll_mode = 46, dll_max = 47, tasking = 51, tasks = 52,
                 input_access = 56, output_access = 57, keep_dlls = 58, fenced = 59, v2_signature = 60,
                 exec_user = 61, exec_mode = 62, operation = 63, qualifier = 64, qualifier_bytes = 10,
                 error_keep = 74, error_value = 75, error_unit = 79, check_mode = 80, check_value = 81,
                 check_unit = 85, session_mode = 86, session_value = 87, session_unit = 91, logons = 92,
                 overwrite = 93, refresh_mode = 94, refresh_value = 95, refresh_unit = 99, query_mode = 100,
                 query_size = 101, retention_mode = 105, retention_value = 106, retention_unit = 110,
                 expiry_mode = 111, expiry_value = 112, expiry_unit = 116, autonomy = 117, db_audit = 118,
                 refresh_policy = 119, notification = 120, item_times = 121, item_value = 122, item_unit = 126,
                 process_times = 127, process_value = 128, process_unit = 132, activity = 133, staff = 141,
                 server_marks = 145, trust = 158, retry_mode = 159, retry = 160, restart = 164,
                 messaging_audit = 169;
}  // namespace rec

// Limits the pages enforce.
constexpr double kLeastQuerySize = 262144, kMostQuerySize = 100663296;
// Shown for a record whose size is 0. It lies between the two limits, so a page left unchanged
// passes its own size check.
constexpr int32_t kShownQuerySize = 1000000;
constexpr double kMostRetries = 999999;
// Text of this length or longer is refused, so nine characters are the most that reach the parser.
constexpr size_t kRetryChars = 10;
// More characters are read than are allowed, so a context of 33 is still seen as too long instead
// of being cut to 32.
constexpr size_t kContextRead = 49, kContextMost = 32;
// Two less than the ten bytes of the record field, so an accepted qualifier fits whole.
constexpr size_t kQualifierMost = 8;

const char* const kQueryRefusal =
    "The Query Message size  should be minimum 256 KB (262144 Bytes) and maximum 96 MB (100663296 Bytes)";
const char* const kRetryRefusal = "The Message Retry Limit should not exceed 999,999";

// ---- Small control helpers ----

std::string ItemText(HWND page, int id) {
    char text[512] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}
std::string Trimmed(const std::string& text) {
    // The host trims in place, so it gets a copy that it may write to. Text beyond 511 characters
    // is cut.
    char work[512] = {};
    std::snprintf(work, sizeof work, "%s", text.c_str());
    LibraryHost().RequestTrimName(work, static_cast<int32_t>(std::strlen(work)));
    return work;
}
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void Check(HWND page, int id, bool on) { SendDlgItemMessageA(page, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
void ShowNumber(HWND page, int id, int32_t value) {
    char text[64] = {};
    LibraryHost().RequestFormatTypedValue(1, &value, text, sizeof text);
    SetDlgItemTextA(page, id, text);
}
void Focus(HWND page, int id) { SetFocus(GetDlgItem(page, id)); }
int32_t RefuseWithBox(HWND page, const char* text, int focus) {
    ShowFieldsErrorBox(page, text, nullptr, MB_ICONERROR);
    Focus(page, focus);
    return kShownOwnBox;
}

bool CanInherit(const DomainSettingsView& view) { return view.kind != 0; }
// An inherited box counts only where the level can inherit.
bool InheritChecked(HWND page, const DomainSettingsView& view, int id) { return CanInherit(view) && Checked(page, id); }
// For a domain the box is cleared even when the record holds 10.
void ShowInherited(HWND page, const DomainSettingsView& view, int id, uint8_t mode) {
    Check(page, id, CanInherit(view) && mode == kInherits);
}

// ---- Radio groups, flags and periods ----

struct RadioGroup {
    // While this box is checked the buttons are disabled, and the byte at `at` is stored as 10.
    int inherited;
    size_t at;
    int count;
    int buttons[4];  // by the index they store
};

void ShowRadioGroup(HWND page, const DomainSettingsView& view, const RadioGroup& g) {
    const uint8_t value = view.record[g.at];
    ShowInherited(page, view, g.inherited, value);
    // A value that matches no button, such as 10, or 3 in a group of three, leaves the whole group
    // unchecked.
    for (int i = 0; i < g.count; ++i) Check(page, g.buttons[i], value != kInherits && value == i);
}
void StoreRadioGroup(HWND page, const DomainSettingsView& view, const RadioGroup& g) {
    // Starts at 0, so a group with nothing checked is stored as its first button. With the buttons
    // Off, Full, Condensed and Filter, a check on Condensed gives 2.
    uint8_t value = 0;
    if (InheritChecked(page, view, g.inherited)) {
        value = kInherits;
    } else {
        for (int i = 0; i < g.count; ++i) {
            if (Checked(page, g.buttons[i])) {
                value = static_cast<uint8_t>(i);
                break;
            }
        }
    }
    view.record[g.at] = value;
}
// The group's rule: disabled while inherited; `defaultIndex` 0 checks the first button when none is.
void RuleRadioGroup(HWND page, const RadioGroup& g, int32_t defaultIndex) {
    // Four pairs are the most a group can have, matching the button array. The value 1 marks the
    // buttons as choices, so the default is set only when none of them is checked.
    CheckPair pairs[4] = {};
    for (int i = 0; i < g.count; ++i) pairs[i] = {g.buttons[i], 1};
    DisableGroupWhenChecked(page, g.inherited, g.count, defaultIndex, pairs);
}

struct Flag {
    int box;
    int inherited;
    size_t at;
};

void ShowFlag(HWND page, const DomainSettingsView& view, const Flag& f) {
    const uint8_t value = view.record[f.at];
    ShowInherited(page, view, f.inherited, value);
    // An inherited flag leaves the box as it was, since the byte then no longer says whether the
    // setting is on or off.
    if (value != kInherits) Check(page, f.box, value == 1);
}
void StoreFlag(HWND page, const DomainSettingsView& view, const Flag& f) {
    view.record[f.at] = InheritChecked(page, view, f.inherited) ? kInherits : Checked(page, f.box) ? 1 : 0;
}
void RuleFlag(HWND page, const Flag& f) {
    // An unchecked box is already a valid choice, so there is no default to set and the index is
    // -1.
    CheckPair pairs[] = {{f.box, 0}};
    DisableGroupWhenChecked(page, f.inherited, 1, -1, pairs);
}

// "Never", "Forever" or "Specific" with a number and a unit.
struct Period {
    // Control ids first, then three offsets. The `unitAt` byte records the choice as well as the
    // unit, while `mode` only tells an inherited period from an own one.
    int inherited, never, forever, specific, edit, unit;
    size_t mode, value, unitAt;
};

void ShowDuration(HWND page, int edit, int unit, const uint8_t* r, size_t value, size_t unitAt) {
    // A unit of 11 or 12 lies beyond the five entries, and the combo box then has no selection.
    SendDlgItemMessageA(page, unit, CB_SETCURSEL, r[unitAt], 0);
    ShowNumber(page, edit, bytes::load_i32(r, value));
}
void ShowPeriod(HWND page, const DomainSettingsView& view, const Period& p) {
    const uint8_t* r = view.record;
    ShowInherited(page, view, p.inherited, r[p.mode]);
    // The buttons follow the unit byte alone, also when the mode says inherited: 12 checks
    // "Never", 11 checks "Forever", and 2 checks "Specific" with the third unit selected.
    const uint8_t unit = r[p.unitAt];
    Check(page, p.never, unit == kNeverUnit);
    Check(page, p.forever, unit == kForeverUnit);
    Check(page, p.specific, unit != kNeverUnit && unit != kForeverUnit);
    ShowDuration(page, p.edit, p.unit, r, p.value, p.unitAt);
}
// A number and a unit read by the host; its codes 5, 7, 8 and 9 name what is wrong.
int32_t StoreDuration(HWND page, const DomainSettingsView& view, int edit, int unit, size_t value, size_t unitAt) {
    // The host fills the buffer with the number as a 32-bit float in bytes 0 to 3 and the unit in
    // byte 4. The number is stored as an integer, so a fraction is cut: 1.5 becomes 1.
    uint8_t read[8] = {};
    if (const int32_t code = LibraryHost().RequestReadDurationControls(page, edit, unit, read); code != 0) {
        // On a refusal the number and unit in the record keep their old values.
        Focus(page, edit);
        return code;
    }
    bytes::store_i32(view.record, value, static_cast<int32_t>(bytes::load_f32(read, 0)));
    view.record[unitAt] = read[4];
    return 0;
}
// `zeroRefused`: a "Specific" value of 0 is not a period.
int32_t StorePeriod(HWND page, const DomainSettingsView& view, const Period& p, bool zeroRefused) {
    uint8_t* r = view.record;
    if (InheritChecked(page, view, p.inherited)) {
        // The number and unit are left as they were; the mode byte alone says that they do not
        // count.
        r[p.mode] = kInherits;
        return 0;
    }
    r[p.mode] = 0;
    if (Checked(page, p.never)) {
        // Only the unit byte changes, so the old number stays in the record and shows again in the
        // disabled edit.
        r[p.unitAt] = kNeverUnit;
        return 0;
    }
    if (Checked(page, p.forever)) {
        r[p.unitAt] = kForeverUnit;
        return 0;
    }
    if (zeroRefused) {
        // Only text that reads as exactly 0 is refused here. Empty or unreadable text goes on to
        // StoreDuration, whose answer then decides.
        double typed = 0;
        const std::string text = Trimmed(ItemText(page, p.edit));
        if (!text.empty() && LibraryHost().RequestParseNumberField(text.c_str(), &typed, 0) == 0 && typed == 0) {
            Focus(page, p.edit);
            return kDurationNotNumber;
        }
    }
    // Reached with "Specific" checked, and also with none of the three buttons checked.
    return StoreDuration(page, view, p.edit, p.unit, p.value, p.unitAt);
}
// Disabled while inherited (first "Never" after a click); number and unit only while "Specific".
void RulePeriod(HWND page, const Period& p, bool groupRule, int32_t defaultIndex) {
    if (groupRule) {
        // The order matters: a default index of 0 means "Never". The edit and the unit have the
        // value 0, so they are switched with the group but do not count as choices.
        CheckPair group[] = {{p.never, 1}, {p.forever, 1}, {p.specific, 1}, {p.edit, 0}, {p.unit, 0}};
        DisableGroupWhenChecked(page, p.inherited, 5, defaultIndex, group);
    }
    // Must follow the group rule, which enables the edit and unit along with the buttons and may
    // have just checked "Never". Here they stay enabled only when none of the three boxes is
    // checked.
    for (int id : {p.edit, p.unit}) {
        CheckPair states[] = {{p.inherited, 0}, {p.never, 0}, {p.forever, 0}};
        EnableByCheckStates(page, id, 3, states);
    }
}

void FillUnits(HWND page, int id) {
    HWND box = GetDlgItem(page, id);
    if (!box) return;
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    // Loads the strings 539 to 543 in order; an entry's position is the unit value that
    // ShowDuration selects by.
    for (int32_t u = 0; u < 5; ++u) {
        char text[260] = {};
        LibraryHost().RequestLoadShortString(539 + u, text);
        SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // The last entry is selected until ShowDuration sets the record's unit.
    SendMessageA(box, CB_SETCURSEL, 4, 0);
}

// ---- Tab 1: PEA, operation, session ----

namespace pea {
constexpr int kQualifierInherited = 2018, kQualifier = 1030;
// ReadAgentModeGroups reads the controls 2008 to 2017 by constants of its own, so an id changed
// here or in the next line must change there too.
constexpr int kDllInherited = 2008, kDllNo = 2009, kDllLimited = 2010, kDllUnlimited = 2011, kDllMax = 2012;
constexpr int kTaskInherited = 2013, kTaskNo = 2014, kTaskLimited = 2015, kTaskUnlimited = 2016, kTaskMax = 2017;
constexpr int kCheckInherited = 2025, kCheckValue = 2026, kCheckUnit = 1027;
constexpr int kSessionInherited = 2027, kSessionForever = 1029, kSessionValue = 2029, kSessionUnit = 1028;
constexpr int kLogonsInherited = 2030, kLogons = 2031;
// Ids in the order inherited, never, forever, specific, edit and unit, then the offsets of mode,
// number and unit.
const Period kErrorRetention = {2020, 2021, 2022, 2023, 2024, 1026, rec::error_keep, rec::error_value, rec::error_unit};
const Period kMessageRetention = {1235, 1006, 1007, 1008, 1010, 1044, rec::retention_mode, rec::retention_value,
                                  rec::retention_unit};
const RadioGroup kDllMode = {kDllInherited, rec::dll_mode, 3, {kDllNo, kDllLimited, kDllUnlimited}};
const RadioGroup kTasking = {kTaskInherited, rec::tasking, 3, {kTaskNo, kTaskLimited, kTaskUnlimited}};
// Used only for a domain, to hide the boxes; an id missing here would leave its box visible on a
// domain's page.
const int kInheritedBoxes[] = {kQualifierInherited, 2020, kDllInherited, kTaskInherited, 1235,
                               kCheckInherited,     kSessionInherited, kLogonsInherited};
}  // namespace pea

void ShowPea(HWND page, const DomainSettingsView& view) {
    const uint8_t* r = view.record;
    // The byte at `operation` carries the inherited mark for the qualifier text that follows it.
    ShowInherited(page, view, pea::kQualifierInherited, r[rec::operation]);
    SetDlgItemTextA(page, pea::kQualifier, bytes::load_text(r, rec::qualifier, rec::qualifier_bytes).c_str());
    ShowPeriod(page, view, pea::kErrorRetention);
    ShowRadioGroup(page, view, pea::kDllMode);
    ShowNumber(page, pea::kDllMax, bytes::load_i32(r, rec::dll_max));
    ShowRadioGroup(page, view, pea::kTasking);
    ShowNumber(page, pea::kTaskMax, bytes::load_i32(r, rec::tasks));
    ShowPeriod(page, view, pea::kMessageRetention);
    ShowInherited(page, view, pea::kCheckInherited, r[rec::check_mode]);
    ShowDuration(page, pea::kCheckValue, pea::kCheckUnit, r, rec::check_value, rec::check_unit);
    ShowInherited(page, view, pea::kSessionInherited, r[rec::session_mode]);
    // The session time has no "Never": one check box represents unit 11, and the edit and unit are
    // filled in either case.
    Check(page, pea::kSessionForever, r[rec::session_unit] == kForeverUnit);
    ShowDuration(page, pea::kSessionValue, pea::kSessionUnit, r, rec::session_value, rec::session_unit);
    ShowInherited(page, view, pea::kLogonsInherited, r[rec::logons]);
    if (r[rec::logons] != kInherits) Check(page, pea::kLogons, r[rec::logons] == 1);
}

void RulePea(HWND page, const DomainSettingsView& view, int32_t defaultIndex) {
    // A domain skips this block: its "Inherited" boxes are hidden and unchecked, so there is
    // nothing to disable.
    if (CanInherit(view)) {
        CheckPair qualifier[] = {{pea::kQualifier, 0}};
        DisableGroupWhenChecked(page, pea::kQualifierInherited, 1, -1, qualifier);
        RuleRadioGroup(page, pea::kDllMode, defaultIndex);
        // A first setting only. EnableByCheckStates below decides the final state, since the
        // maximum also depends on the chosen mode.
        Enable(page, pea::kDllMax, !Checked(page, pea::kDllInherited));
        RuleRadioGroup(page, pea::kTasking, defaultIndex);
        Enable(page, pea::kTaskMax, !Checked(page, pea::kTaskInherited));
        CheckPair logons[] = {{pea::kLogons, 0}};
        DisableGroupWhenChecked(page, pea::kLogonsInherited, 1, -1, logons);
        CheckPair session[] = {{pea::kSessionForever, 0}, {pea::kSessionValue, 0}, {pea::kSessionUnit, 0}};
        DisableGroupWhenChecked(page, pea::kSessionInherited, 3, -1, session);
        CheckPair check[] = {{pea::kCheckValue, 0}, {pea::kCheckUnit, 0}};
        DisableGroupWhenChecked(page, pea::kCheckInherited, 2, -1, check);
    }
    RulePeriod(page, pea::kErrorRetention, CanInherit(view), defaultIndex);
    // The group rule runs for a domain as well. Its hidden "Inherited" box is unchecked, so the
    // group is enabled, and after a click "Never" is checked if nothing else is.
    RulePeriod(page, pea::kMessageRetention, true, defaultIndex);
    // The maximum is open only for "Limited" or an unset group. The test is made on the other
    // boxes: with "Unlimited" checked the third pair fails and the edit is disabled.
    CheckPair dllMax[] = {{pea::kDllInherited, 0}, {pea::kDllNo, 0}, {pea::kDllUnlimited, 0}};
    EnableByCheckStates(page, pea::kDllMax, 3, dllMax);
    CheckPair taskMax[] = {{pea::kTaskInherited, 0}, {pea::kTaskNo, 0}, {pea::kTaskUnlimited, 0}};
    EnableByCheckStates(page, pea::kTaskMax, 3, taskMax);
    // Runs after the session group rule, which may have just enabled both controls; a checked
    // "Forever" closes them again.
    for (int id : {pea::kSessionValue, pea::kSessionUnit}) {
        CheckPair session[] = {{pea::kSessionInherited, 0}, {pea::kSessionForever, 0}};
        EnableByCheckStates(page, id, 2, session);
    }
}

int32_t StoreQualifier(HWND page, const DomainSettingsView& view) {
    uint8_t* r = view.record;
    if (InheritChecked(page, view, pea::kQualifierInherited)) {
        r[rec::operation] = kInherits;
        // An inherited qualifier leaves no old text behind, unlike the periods, which keep their
        // old number.
        std::memset(r + rec::qualifier, 0, rec::qualifier_bytes);
        return 0;
    }
    r[rec::operation] = 0;
    const std::string text = Trimmed(ItemText(page, pea::kQualifier));
    // The length is measured on the trimmed text. The mode byte is already 0 at this point, also
    // when the text is then refused.
    if (text.size() > kQualifierMost) {
        Focus(page, pea::kQualifier);
        return kQualifierTooLong;
    }
    // An empty qualifier is allowed: it skips the language check and clears the field below.
    if (!text.empty()) {
        char work[512] = {};
        if (CheckEng(text.c_str(), kEnglishOnly, work) != 0) {
            Focus(page, pea::kQualifier);
            return kShownOwnBox;
        }
    }
    bytes::store_text(r, rec::qualifier, rec::qualifier_bytes, text);
    return 0;
}

// The steps follow the page from top to bottom, so the user hears first of the topmost problem.
int32_t StorePea(HWND page, const DomainSettingsView& view) {
    uint8_t* r = view.record;
    if (const int32_t code = StoreQualifier(page, view)) return code;
    if (const int32_t code = StorePeriod(page, view, pea::kErrorRetention, false)) return code;
    // The library load and tasking modes read as on an employee's agent page: one record layout.
    if (const int32_t code = ReadAgentModeGroups(page, view.record)) return code;
    if (const int32_t code = StorePeriod(page, view, pea::kMessageRetention, false)) return code;
    if (InheritChecked(page, view, pea::kCheckInherited)) {
        r[rec::check_mode] = kInherits;
    } else {
        r[rec::check_mode] = 0;
        if (const int32_t code = StoreDuration(page, view, pea::kCheckValue, pea::kCheckUnit, rec::check_value,
                                               rec::check_unit))
            return code;
    }
    if (InheritChecked(page, view, pea::kSessionInherited)) {
        r[rec::session_mode] = kInherits;
    } else {
        r[rec::session_mode] = 0;
        // With "Forever" the edit is not read at all, so a bad number left in it cannot refuse the
        // page.
        if (Checked(page, pea::kSessionForever)) r[rec::session_unit] = kForeverUnit;
        else if (const int32_t code = StoreDuration(page, view, pea::kSessionValue, pea::kSessionUnit,
                                                    rec::session_value, rec::session_unit))
            return code;
    }
    r[rec::logons] = InheritChecked(page, view, pea::kLogonsInherited) ? kInherits : Checked(page, pea::kLogons) ? 1 : 0;
    return 0;
}

// ---- Tab 2: program and import ----

namespace prog {
// The order is box, inherited box, offset. The inherited ids do not rise with the rows: 1043 goes
// with 1239 and 1045 with 1238, as the page template pairs them.
const Flag kFlags[] = {{1041, 1236, rec::fenced},        {1042, 1237, rec::keep_dlls},     {1043, 1239, rec::v2_signature},
                       {1044, 1240, rec::input_access},  {1045, 1238, rec::output_access}, {1243, 1244, rec::overwrite},
                       {1049, 1245, rec::trust}};
// The position of a button is the stored value: 0 for "Agent" (1046) and 1 for "Starter" (1047).
const RadioGroup kUser = {1242, rec::exec_user, 2, {1046, 1047}};
const RadioGroup kMode = {1241, rec::exec_mode, 2, {1048, 1005}};
const int kInheritedBoxes[] = {1236, 1237, 1238, 1239, 1240, 1241, 1242, 1244, 1245};
}  // namespace prog

void ShowProgram(HWND page, const DomainSettingsView& view) {
    for (const Flag& f : prog::kFlags) ShowFlag(page, view, f);
    ShowRadioGroup(page, view, prog::kUser);
    ShowRadioGroup(page, view, prog::kMode);
}
void RuleProgram(HWND page, const DomainSettingsView& view, int32_t defaultIndex) {
    // On a domain nothing can be inherited, so no control on this page has to be disabled.
    if (!CanInherit(view)) return;
    for (const Flag& f : prog::kFlags) RuleFlag(page, f);
    RuleRadioGroup(page, prog::kUser, defaultIndex);
    RuleRadioGroup(page, prog::kMode, defaultIndex);
}
int32_t StoreProgram(HWND page, const DomainSettingsView& view) {
    // Boxes and buttons hold no text that could be wrong, so this page has no refusal and answers
    // 0.
    for (const Flag& f : prog::kFlags) StoreFlag(page, view, f);
    StoreRadioGroup(page, view, prog::kUser);
    StoreRadioGroup(page, view, prog::kMode);
    return 0;
}

// ---- Tab 3: process and times ----

namespace proc {
constexpr int kAutonomyInherited = 1236;
// The order is that of the four bytes from offset 141 on, not that of the ids: 1237 is third and
// belongs to byte 143.
const int kAutonomy[] = {1030, 1032, 1237, 1031};  // staff, notification, administration, control
// Button order gives the stored value. For the database audit 0 is "Off", 1 "Full", 2 "Condensed"
// and 3 "Filter", whose id 1045 is out of sequence.
const RadioGroup kGroups[] = {{1239, rec::db_audit, 4, {1033, 1034, 1035, 1045}},
                              {1244, rec::messaging_audit, 4, {1046, 1047, 1048, 1049}},
                              {1242, rec::refresh_policy, 2, {1036, 1037}},
                              {1241, rec::notification, 2, {1038, 1039}}};
// The ids do not follow the order of the choices: 1011 is "Forever" and 1010 is "Specific".
const Period kProcessTimes = {1240, 1009, 1011, 1010, 1040, 1041, rec::process_times, rec::process_value, rec::process_unit};
const Period kItemTimes = {1243, 1012, 1015, 1013, 1016, 1027, rec::item_times, rec::item_value, rec::item_unit};
const int kInheritedBoxes[] = {1236, 1239, 1240, 1241, 1242, 1243, 1244};
}  // namespace proc

void ShowProcess(HWND page, const DomainSettingsView& view) {
    const uint8_t* r = view.record;
    ShowInherited(page, view, proc::kAutonomyInherited, r[rec::autonomy]);
    // While inherited, the four boxes keep what they showed, because their bytes do not count
    // then.
    if (r[rec::autonomy] != kInherits)
        for (size_t i = 0; i < std::size(proc::kAutonomy); ++i) Check(page, proc::kAutonomy[i], r[rec::staff + i] != 0);
    for (const RadioGroup& g : proc::kGroups) ShowRadioGroup(page, view, g);
    ShowPeriod(page, view, proc::kProcessTimes);
    ShowPeriod(page, view, proc::kItemTimes);
}
void RuleProcess(HWND page, const DomainSettingsView& view, int32_t defaultIndex) {
    if (CanInherit(view)) {
        // The same four ids as in kAutonomy, so a change has to be made in both places.
        CheckPair autonomy[] = {{1030, 0}, {1032, 0}, {1237, 0}, {1031, 0}};
        DisableGroupWhenChecked(page, proc::kAutonomyInherited, 4, -1, autonomy);
        for (const RadioGroup& g : proc::kGroups) RuleRadioGroup(page, g, defaultIndex);
    }
    // Stands outside the block above, because on a domain too the number and unit must be closed
    // for "Never" and "Forever".
    RulePeriod(page, proc::kProcessTimes, CanInherit(view), defaultIndex);
    RulePeriod(page, proc::kItemTimes, CanInherit(view), defaultIndex);
}
int32_t StoreProcess(HWND page, const DomainSettingsView& view) {
    uint8_t* r = view.record;
    if (InheritChecked(page, view, proc::kAutonomyInherited)) {
        // The four bytes from 141 on keep their old values under the inherited mark.
        r[rec::autonomy] = kInherits;
    } else {
        r[rec::autonomy] = 0;
        // The index counts through ids and bytes together: 1 stores the "Notification" box in byte
        // 142.
        for (size_t i = 0; i < std::size(proc::kAutonomy); ++i) r[rec::staff + i] = Checked(page, proc::kAutonomy[i]) ? 1 : 0;
    }
    for (const RadioGroup& g : proc::kGroups) StoreRadioGroup(page, view, g);
    // On this page a "Specific" period of 0 is refused with code 7; tabs 1 and 5 do not ask for
    // that test.
    if (const int32_t code = StorePeriod(page, view, proc::kProcessTimes, true)) return code;
    return StorePeriod(page, view, proc::kItemTimes, true);
}

// ---- Tab 4: activity and server settings ----

namespace act {
// The seven flags fill the bytes 133 to 139. Ids 1237 and 1238 are the settings' own boxes here,
// though on tab 2 they are "Inherited" boxes.
const Flag kFlags[] = {{1019, 1236, rec::activity},     {1021, 1243, rec::activity + 1}, {1237, 1239, rec::activity + 2},
                       {1238, 1248, rec::activity + 3}, {1020, 1240, rec::activity + 4}, {1022, 1242, rec::activity + 5},
                       {1023, 1241, rec::activity + 6}};
// One index links the parts of a server kind: for cleanup (2) the button is 1026, the "Inherited"
// box 1246 and the mark byte 147. The ids must therefore stay consecutive.
constexpr int kFirstServerButton = 1024, kFirstServerInherited = 1244, kServerKinds = 4;
constexpr int kEvents = 4055;
// The bytes of a settings record that must all be inherited for its kind to count as inherited:
// execution, scheduling, cleanup, program execution.
// A 0 ends a list.
const size_t kInheritedGroups[kServerKinds][8] = {
    {23, 28, 65, 92, 93}, {65, 71, 72, 82, 98, 103, 108}, {65, 71, 72, 82, 120, 126}, {23, 28, 132, 146, 147, 148}};
// 1237 and 1238 are not listed, because they are settings boxes on this page and must stay
// visible.
const int kInheritedBoxes[] = {1236, 1239, 1240, 1241, 1242, 1243, 1244, 1245, 1246, 1247, 1248};
}  // namespace act

void ShowActivity(HWND page, const DomainSettingsView& view) {
    for (const Flag& f : act::kFlags) ShowFlag(page, view, f);
    for (int i = 0; i < act::kServerKinds; ++i)
        ShowInherited(page, view, act::kFirstServerInherited + i, view.record[rec::server_marks + static_cast<size_t>(i)]);
}
void RuleActivity(HWND page, const DomainSettingsView& view, bool clicked) {
    // Runs for a domain too; with its "Inherited" boxes unchecked the rule simply enables the
    // flags.
    for (const Flag& f : act::kFlags) RuleFlag(page, f);
    // On a plain show the server buttons are left as they are; the rule for them starts with a
    // click.
    if (!clicked || !CanInherit(view)) return;
    for (int i = 0; i < act::kServerKinds; ++i) {
        CheckPair button[] = {{act::kFirstServerButton + i, 0}};
        DisableGroupWhenChecked(page, act::kFirstServerInherited + i, 1, -1, button);
    }
}
int32_t StoreActivity(HWND page, const DomainSettingsView& view) {
    for (const Flag& f : act::kFlags) StoreFlag(page, view, f);
    // Only the mark bytes are written here. The settings records themselves are edited through the
    // ">>" buttons.
    for (int i = 0; i < act::kServerKinds; ++i)
        view.record[rec::server_marks + static_cast<size_t>(i)] =
            InheritChecked(page, view, act::kFirstServerInherited + i) ? kInherits : 0;
    return 0;
}

// ">>": the server sheet edits the kind's settings record in place; the kind counts as inherited
// when every inheritable group of the record is.
void EditServerSettings(HWND page, const DomainSettingsView& view, int kindIndex) {
    uint8_t* settings = view.serverSettings[kindIndex];
    // A kind without a settings buffer has nothing to edit, so its mark and box stay as they are.
    if (!settings) return;
    RunServerSheet(view.sheet, bytes::load_i32(view.record, rec::key), settings);
    // Starts false for a domain, so no combination of settings bytes can make its mark 10.
    bool inherited = CanInherit(view);
    // The zeros that fill up the shorter lists are skipped. For the execution server the bytes 23,
    // 28, 65, 92 and 93 must all be 10; a single other value gives a mark of 0.
    for (size_t at : act::kInheritedGroups[kindIndex])
        if (at != 0) inherited = inherited && settings[at] == kInherits;
    // Record and box are set together, since StoreActivity later takes the mark from the box.
    view.record[rec::server_marks + static_cast<size_t>(kindIndex)] = inherited ? kInherits : 0;
    Check(page, act::kFirstServerInherited + kindIndex, inherited);
}

// ---- Tab 5: messages and restart ----

namespace mess {
constexpr int kRefreshInherited = 1236, kRefreshValue = 1009, kRefreshUnit = 1042;
// The query mode has three values: 0 for the size in the edit, 2 for unlimited and 10 for
// inherited.
constexpr int kQueryInherited = 1237, kQueryUnlimited = 1241, kQuerySize = 1014;
constexpr int kRetryInherited = 1238, kRetry = 1015;
constexpr int kRestartInherited = 1111, kRestartNone = 2024, kRestartArm = 1044, kContext = 452;
const Period kExpiry = {1234, 1002, 1003, 1004, 1005, 1043, rec::expiry_mode, rec::expiry_value, rec::expiry_unit};
const int kInheritedBoxes[] = {1111, 1234, 1236, 1237, 1238};
}  // namespace mess

void ShowMessages(HWND page, const DomainSettingsView& view) {
    uint8_t* r = view.record;
    ShowInherited(page, view, mess::kRefreshInherited, r[rec::refresh_mode]);
    if (r[rec::refresh_mode] != kInherits)
        ShowDuration(page, mess::kRefreshValue, mess::kRefreshUnit, r, rec::refresh_value, rec::refresh_unit);
    ShowInherited(page, view, mess::kQueryInherited, r[rec::query_mode]);
    Check(page, mess::kQueryUnlimited, r[rec::query_mode] == 2);
    // Showing the page changes the buffer here: a size of 0 is replaced, so the new value is in
    // the record even if the user types nothing.
    if (bytes::load_i32(r, rec::query_size) == 0) bytes::store_i32(r, rec::query_size, kShownQuerySize);
    ShowNumber(page, mess::kQuerySize, bytes::load_i32(r, rec::query_size));
    ShowInherited(page, view, mess::kRetryInherited, r[rec::retry_mode]);
    ShowNumber(page, mess::kRetry, bytes::load_i32(r, rec::retry));
    ShowPeriod(page, view, mess::kExpiry);
    // One byte carries the whole choice: 10 for inherited, 0 for "None" and 1 for "ARM".
    ShowInherited(page, view, mess::kRestartInherited, r[rec::restart]);
    Check(page, mess::kRestartNone, r[rec::restart] == 0);
    Check(page, mess::kRestartArm, r[rec::restart] == 1);
}
void RuleMessages(HWND page, const DomainSettingsView& view, int32_t defaultIndex) {
    if (CanInherit(view)) {
        CheckPair refresh[] = {{mess::kRefreshValue, 0}, {mess::kRefreshUnit, 0}};
        DisableGroupWhenChecked(page, mess::kRefreshInherited, 2, -1, refresh);
        CheckPair query[] = {{mess::kQueryUnlimited, 0}, {mess::kQuerySize, 0}};
        DisableGroupWhenChecked(page, mess::kQueryInherited, 2, -1, query);
        CheckPair retry[] = {{mess::kRetry, 0}};
        DisableGroupWhenChecked(page, mess::kRetryInherited, 1, -1, retry);
        CheckPair restart[] = {{mess::kRestartNone, 0}, {mess::kRestartArm, 0}, {mess::kContext, 0}};
        DisableGroupWhenChecked(page, mess::kRestartInherited, 3, -1, restart);
    }
    RulePeriod(page, mess::kExpiry, CanInherit(view), defaultIndex);
    // Narrows what the group rule has just set: the size is open only with neither "Inherited" nor
    // "Unlimited" checked.
    CheckPair size[] = {{mess::kQueryInherited, 0}, {mess::kQueryUnlimited, 0}};
    EnableByCheckStates(page, mess::kQuerySize, 2, size);
    CheckPair context[] = {{mess::kRestartNone, 0}, {mess::kRestartInherited, 0}};
    EnableByCheckStates(page, mess::kContext, 2, context);
    // Also applies when the page is merely shown. If neither button is checked, as after
    // "Inherited" is cleared on a record holding 10, "ARM" is chosen. The context edit was already
    // enabled above, because "None" was unchecked.
    if (Enabled(page, mess::kRestartNone) && Enabled(page, mess::kRestartArm) && !Checked(page, mess::kRestartNone) &&
        !Checked(page, mess::kRestartArm))
        Check(page, mess::kRestartArm, true);
}

int32_t StoreQuerySize(HWND page, const DomainSettingsView& view) {
    uint8_t* r = view.record;
    if (InheritChecked(page, view, mess::kQueryInherited)) {
        r[rec::query_mode] = kInherits;
        return 0;
    }
    if (Checked(page, mess::kQueryUnlimited)) {
        r[rec::query_mode] = 2;
        return 0;
    }
    r[rec::query_mode] = 0;
    const std::string text = Trimmed(ItemText(page, mess::kQuerySize));
    double size = 0;
    // An empty edit passes this test with a size of 0 and is refused by the range check that
    // follows.
    if (!text.empty() && LibraryHost().RequestParseCurrencyAmount(text.c_str(), &size, 0, 0) != 0) {
        Focus(page, mess::kQuerySize);
        return kNotANumber;
    }
    // The limits themselves are allowed: 262144 is accepted and 262143 is not. The test comes
    // before the cast, so a number too large for the field does not reach it.
    if (size < kLeastQuerySize || size > kMostQuerySize) return RefuseWithBox(page, kQueryRefusal, mess::kQuerySize);
    bytes::store_i32(r, rec::query_size, static_cast<int32_t>(size));
    return 0;
}

int32_t StoreRetryLimit(HWND page, const DomainSettingsView& view) {
    uint8_t* r = view.record;
    if (InheritChecked(page, view, mess::kRetryInherited)) {
        r[rec::retry_mode] = kInherits;
        return 0;
    }
    r[rec::retry_mode] = 0;
    const std::string text = Trimmed(ItemText(page, mess::kRetry));
    double limit = 0;
    // The length is tested before the number is parsed. "1000000" is short enough but above
    // 999999, so its value refuses it. The different causes share one message.
    if (text.size() >= kRetryChars || LibraryHost().RequestParseNumberField(text.c_str(), &limit, 0) != 0 || limit < 0 ||
        limit > kMostRetries)
        return RefuseWithBox(page, kRetryRefusal, mess::kRetry);
    bytes::store_i32(r, rec::retry, static_cast<int32_t>(limit));
    return 0;
}

int32_t StoreRestart(HWND page, const DomainSettingsView& view) {
    uint8_t* r = view.record;
    if (InheritChecked(page, view, mess::kRestartInherited)) {
        r[rec::restart] = kInherits;
        return 0;
    }
    // With neither button checked the choice is stored as "None".
    if (!Checked(page, mess::kRestartArm)) {
        r[rec::restart] = 0;
        return 0;
    }
    // The text is cut to 49 characters before it is trimmed, so blanks in front use up some of
    // them.
    const std::string context = Trimmed(ItemText(page, mess::kContext).substr(0, kContextRead));
    // "ARM" requires a context; a missing one and one of 33 characters give the same code.
    if (context.empty() || context.size() > kContextMost) {
        Focus(page, mess::kContext);
        return kMissing;
    }
    char work[512] = {};
    if (CheckEng(context.c_str(), kEnglishOnly, work) != 0) {
        Focus(page, mess::kContext);
        return kShownOwnBox;
    }
    // Set last, so a refused context leaves the old choice in the record, unlike the modes above
    // that become 0 before their input is checked.
    r[rec::restart] = 1;
    return 0;
}

int32_t StoreMessages(HWND page, const DomainSettingsView& view) {
    uint8_t* r = view.record;
    // The query size and the retry limit are checked first, ahead of the refresh interval that
    // stands above them on the page.
    if (const int32_t code = StoreQuerySize(page, view)) return code;
    if (const int32_t code = StoreRetryLimit(page, view)) return code;
    if (InheritChecked(page, view, mess::kRefreshInherited)) {
        r[rec::refresh_mode] = kInherits;
    } else {
        r[rec::refresh_mode] = 0;
        if (const int32_t code = StoreDuration(page, view, mess::kRefreshValue, mess::kRefreshUnit, rec::refresh_value,
                                               rec::refresh_unit))
            return code;
    }
    if (const int32_t code = StorePeriod(page, view, mess::kExpiry, false)) return code;
    return StoreRestart(page, view);
}

// ---- Dispatch by tab ----

void HideInheritedBoxes(HWND page, int32_t tab) {
    // A generic lambda, because the id lists are arrays of different lengths.
    auto hide = [page](const auto& ids) {
        for (int id : ids) {
            ShowWindow(GetDlgItem(page, id), SW_HIDE);
            // Hiding is not enough. The rules and ReadAgentModeGroups read the box itself without
            // asking for the level, so a checked hidden box would disable its group or store 10.
            Check(page, id, false);
        }
    };
    switch (tab) {
    case 1: hide(pea::kInheritedBoxes); break;
    case 2: hide(prog::kInheritedBoxes); break;
    case 3: hide(proc::kInheritedBoxes); break;
    case 4: hide(act::kInheritedBoxes); break;
    case 5: hide(mess::kInheritedBoxes); break;
    default: break;
    }
}

void ApplyRules(HWND page, int32_t tab, const DomainSettingsView& view, bool clicked) {
    // Only a click may choose a group's first button. On a plain show the index is -1, so these
    // groups are not given a default that the record does not hold.
    const int32_t defaultIndex = clicked ? 0 : -1;
    switch (tab) {
    case 1: RulePea(page, view, defaultIndex); break;
    case 2: RuleProgram(page, view, defaultIndex); break;
    case 3: RuleProcess(page, view, defaultIndex); break;
    case 4: RuleActivity(page, view, clicked); break;
    case 5: RuleMessages(page, view, defaultIndex); break;
    default: break;
    }
}

void ShowTab(HWND page, int32_t tab, const DomainSettingsView& view) {
    // The pages fill the name edit but do not read it back.
    SetDlgItemTextA(page, kNameEdit, bytes::load_text(view.record, rec::name, rec::name_bytes).c_str());
    switch (tab) {
    case 1: ShowPea(page, view); break;
    case 2: ShowProgram(page, view); break;
    case 3: ShowProcess(page, view); break;
    case 4: ShowActivity(page, view); break;
    case 5: ShowMessages(page, view); break;
    default: return;
    }
    // Must come last: the rules look at the boxes that the Show function has just set.
    ApplyRules(page, tab, view, false);
}

int32_t StoreTab(HWND page, int32_t tab, const DomainSettingsView& view) {
    switch (tab) {
    case 1: return StorePea(page, view);
    case 2: return StoreProgram(page, view);
    case 3: return StoreProcess(page, view);
    case 4: return StoreActivity(page, view);
    case 5: return StoreMessages(page, view);
    default: return 0;
    }
}

void SetUpTab(HWND page, int32_t tab, const DomainSettingsView& view) {
    // One row per tab, with row 0 empty because tabs count from 1. Unused places are 0 and
    // skipped. The tab has to be 1 to 5, which DomainSettingsPageProc checks before it calls.
    const int units[][4] = {{}, {1026, 1044, 1027, 1028}, {}, {1041, 1027}, {}, {1042, 1043}};
    for (int id : units[tab])
        if (id) FillUnits(page, id);
    if (!CanInherit(view)) HideInheritedBoxes(page, tab);
}

// The sheet's own buttons, which it handles after the page.
bool IsSheetButton(int id) {
    // "Events" sits on tab 4 but is passed on like the sheet's own buttons.
    for (int sheetId : {sheet_ctl::kNew, sheet_ctl::kClose, sheet_ctl::kApply, sheet_ctl::kDelete, sheet_ctl::kOk, act::kEvents})
        if (id == sheetId) return true;
    return false;
}

INT_PTR Click(HWND page, int32_t tab, int id, const DomainSettingsView& view) {
    if (IsSheetButton(id)) return FALSE;
    // The tab test is needed because other tabs use the same ids: 1026 is a unit combo box on tab
    // 1 and the cleanup server's button here.
    if (tab == 4 && id >= act::kFirstServerButton && id < act::kFirstServerButton + act::kServerKinds)
        EditServerSettings(page, view, id - act::kFirstServerButton);
    // A click runs the rules for the whole page, not for one group. After ">>" this also disables
    // the button when its kind has come out as inherited.
    ApplyRules(page, tab, view, true);
    return TRUE;
}

// ---- The page templates ----

#define DSET_LABEL(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Static", .caption = text_, .x = x_, .y = y_ + 2, .cx = cx_, .cy = 9}
#define DSET_EDIT(id_, x_, y_, cx_) {.id = id_, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = x_, .y = y_, .cx = cx_, .cy = 12}
#define DSET_CHECK(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTOCHECKBOX | WS_TABSTOP, .x = x_, .y = y_, .cx = cx_, .cy = 10}
// The "Inherited" boxes share one column at x 262, so only the row is given.
#define DSET_INHERITED(id_, y_) DSET_CHECK(id_, "Inherited", 262, y_, 50)
#define DSET_RADIO(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTORADIOBUTTON, .x = x_, .y = y_, .cx = cx_, .cy = 10}
#define DSET_COMBO(id_, x_, y_) {.id = id_, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, .x = x_, .y = y_, .cx = 55, .cy = 80}
#define DSET_BUTTON(id_, text_, x_, y_, cx_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = cx_, .cy = 14}
#define DSET_NAME DSET_LABEL(IDC_STATIC, "Name", 7, 7, 60), DSET_EDIT(kNameEdit, 110, 7, 100)
// The edit and unit stand 12 units below the buttons, so a period needs the space of two rows.
#define DSET_PERIOD(never_, forever_, foreverText_, specific_, edit_, unit_, y_)                                     \
    DSET_RADIO(never_, "Never", 110, y_, 40), DSET_RADIO(forever_, foreverText_, 152, y_, 42),                     \
        DSET_RADIO(specific_, "Specific", 196, y_, 45), DSET_EDIT(edit_, 110, (y_) + 12, 50), DSET_COMBO(unit_, 165, (y_) + 12)
// This bottom row at y 196 is the same on the five pages, so a page's own controls have to end
// above it.
#define DSET_COMMON_BUTTONS                                                                                          \
    DSET_BUTTON(sheet_ctl::kOk, "&OK", 7, 196, 50), DSET_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196, 50),       \
        DSET_BUTTON(sheet_ctl::kNew, "&New", 113, 196, 50), DSET_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196, 50),  \
        DSET_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196, 50)

// Controls are tied to the code by id alone. The two periods give their ids as numbers, which must
// match kErrorRetention and kMessageRetention.
const DialogItem kPeaItems[] = {
    DSET_NAME,
    DSET_LABEL(IDC_STATIC, "Operation: System Qualifier", 7, 24, 100), DSET_EDIT(pea::kQualifier, 110, 24, 60),
    DSET_INHERITED(pea::kQualifierInherited, 25),
    DSET_LABEL(IDC_STATIC, "Error Retention Period", 7, 40, 100),
    DSET_PERIOD(2021, 2022, "Forever", 2023, 2024, 1026, 40), DSET_INHERITED(2020, 40),
    DSET_LABEL(IDC_STATIC, "DLL Load Mode", 7, 68, 100),
    DSET_RADIO(pea::kDllNo, "No", 110, 68, 40), DSET_RADIO(pea::kDllLimited, "Limited", 152, 68, 42),
    DSET_RADIO(pea::kDllUnlimited, "Unlimited", 196, 68, 45), DSET_INHERITED(pea::kDllInherited, 68),
    DSET_LABEL(IDC_STATIC, "Max Dlls Loaded", 110, 80, 60), DSET_EDIT(pea::kDllMax, 172, 80, 40),
    DSET_LABEL(IDC_STATIC, "Tasking Mode", 7, 96, 100),
    DSET_RADIO(pea::kTaskNo, "No", 110, 96, 40), DSET_RADIO(pea::kTaskLimited, "Limited", 152, 96, 42),
    DSET_RADIO(pea::kTaskUnlimited, "Unlimited", 196, 96, 45), DSET_INHERITED(pea::kTaskInherited, 96),
    DSET_LABEL(IDC_STATIC, "Max Started Tasks", 110, 108, 60), DSET_EDIT(pea::kTaskMax, 172, 108, 40),
    DSET_LABEL(IDC_STATIC, "Message Retention Period", 7, 124, 100),
    DSET_PERIOD(1006, 1007, "Forever ", 1008, 1010, 1044, 124), DSET_INHERITED(1235, 124),
    DSET_LABEL(IDC_STATIC, "Session Expiration Check Time Interval", 7, 152, 100),
    DSET_EDIT(pea::kCheckValue, 110, 152, 50), DSET_COMBO(pea::kCheckUnit, 165, 152),
    DSET_INHERITED(pea::kCheckInherited, 153),
    DSET_LABEL(IDC_STATIC, "Session Expiration Time", 7, 166, 100),
    DSET_CHECK(pea::kSessionForever, "Forever", 110, 167, 40), DSET_EDIT(pea::kSessionValue, 152, 166, 45),
    DSET_COMBO(pea::kSessionUnit, 200, 166), DSET_INHERITED(pea::kSessionInherited, 167),
    DSET_CHECK(pea::kLogons, "Unified Logons for NT Clients", 7, 181, 150), DSET_INHERITED(pea::kLogonsInherited, 181),
    DSET_COMMON_BUTTONS,
};

// A setting's box and its "Inherited" box on one line; the pair must match the flag's row in the
// table of that tab.
#define DSET_FLAG_ROW(box_, text_, inherited_, y_) DSET_CHECK(box_, text_, 7, y_, 220), DSET_INHERITED(inherited_, y_)

// An id identifies a control only together with its page: 1041 is a flag here and a unit combo box
// on tab 3.
const DialogItem kProgramItems[] = {
    DSET_NAME,
    DSET_FLAG_ROW(1041, "Execute Dlls in fenced mode", 1236, 26),
    DSET_FLAG_ROW(1042, "Keep Dlls Loaded", 1237, 40),
    DSET_FLAG_ROW(1043, "Dlls Use Fluxten V-2 Signature", 1239, 54),
    DSET_FLAG_ROW(1044, "Input Container Access", 1240, 68),
    DSET_FLAG_ROW(1045, "Output Container Access", 1238, 82),
    DSET_LABEL(IDC_STATIC, "Execution User", 7, 98, 100),
    DSET_RADIO(1046, "Agent", 110, 98, 45), DSET_RADIO(1047, "Starter", 160, 98, 45), DSET_INHERITED(1242, 98),
    DSET_LABEL(IDC_STATIC, "Execution Mode", 7, 112, 100),
    DSET_RADIO(1048, "Normal", 110, 112, 45), DSET_RADIO(1005, "Safe", 160, 112, 45), DSET_INHERITED(1241, 112),
    DSET_FLAG_ROW(1243, "Import: Overwrite Existing Objects", 1244, 130),
    DSET_FLAG_ROW(1049, "Trust Mode", 1245, 144),
    DSET_COMMON_BUTTONS,
};

// The numbers must agree with kAutonomy, kGroups and the two periods of `proc`. A radio button
// gets its stored value from there, not from its place in this list.
const DialogItem kProcessItems[] = {
    DSET_NAME,
    DSET_LABEL(IDC_STATIC, "Autonomy", 7, 24, 70),
    DSET_CHECK(1030, "Staff", 80, 24, 40), DSET_CHECK(1032, "Notification", 122, 24, 55),
    DSET_CHECK(1237, "Administration", 180, 24, 65), DSET_CHECK(1031, "Control", 80, 36, 40), DSET_INHERITED(1236, 24),
    DSET_LABEL(IDC_STATIC, "DB Audit Trail", 7, 50, 70),
    DSET_RADIO(1033, "Off", 80, 50, 30), DSET_RADIO(1034, "Full", 112, 50, 30), DSET_RADIO(1035, "Condensed", 144, 50, 48),
    DSET_RADIO(1045, "Filter", 194, 50, 35), DSET_INHERITED(1239, 50),
    DSET_LABEL(IDC_STATIC, "Drenn Audit Trail Settings", 7, 64, 70),
    DSET_RADIO(1046, "Off", 80, 64, 30), DSET_RADIO(1047, "Full", 112, 64, 30), DSET_RADIO(1048, "Condensed", 144, 64, 48),
    DSET_RADIO(1049, "Filter", 194, 64, 35), DSET_INHERITED(1244, 64),
    DSET_LABEL(IDC_STATIC, "Work Item Refresh Policy", 7, 78, 70),
    DSET_RADIO(1036, "Pull", 80, 78, 30), DSET_RADIO(1037, "Push", 112, 78, 30), DSET_INHERITED(1242, 78),
    DSET_LABEL(IDC_STATIC, "Notification Mode", 7, 92, 70),
    DSET_RADIO(1038, "Run", 80, 92, 30), DSET_RADIO(1039, "Hold", 112, 92, 30), DSET_INHERITED(1241, 92),
    DSET_LABEL(IDC_STATIC, "Keep Finished Process Times", 7, 108, 100),
    DSET_PERIOD(1009, 1011, "Forever", 1010, 1040, 1041, 108), DSET_INHERITED(1240, 108),
    DSET_LABEL(IDC_STATIC, "Keep Finished Work Item Times", 7, 138, 100),
    DSET_PERIOD(1012, 1015, "Forever", 1013, 1016, 1027, 138), DSET_INHERITED(1243, 138),
    DSET_COMMON_BUTTONS,
};

// EditServerSettings sets this "Inherited" box from the edited record, but the user can also check
// it directly.
#define DSET_SERVER_ROW(text_, button_, inherited_, y_)                                                               \
    DSET_LABEL(IDC_STATIC, text_, 7, y_, 150), DSET_BUTTON(button_, ">>", 160, y_, 20), DSET_INHERITED(inherited_, y_)

// The four server rows follow the order of kInheritedGroups, with buttons from 1024 to 1027.
const DialogItem kActivityItems[] = {
    DSET_NAME,
    DSET_FLAG_ROW(1019, "Program Activity can be checked out", 1236, 24),
    DSET_FLAG_ROW(1021, "Include Process Assignment", 1243, 36),
    DSET_FLAG_ROW(1237, "Prefer Local Users", 1239, 48),
    DSET_FLAG_ROW(1238, "Prefer Not Absent Users", 1248, 60),
    DSET_FLAG_ROW(1020, "Assign Substitute if user is absent", 1240, 72),
    DSET_FLAG_ROW(1022, "Assign Substitute for notification if user is absent", 1242, 84),
    DSET_FLAG_ROW(1023, "Send second Notification for same User", 1241, 96),
    DSET_SERVER_ROW("Execution Server Settings", 1024, 1244, 114),
    DSET_SERVER_ROW("Scheduling Server Settings", 1025, 1245, 130),
    DSET_SERVER_ROW("Cleanup Server Settings", 1026, 1246, 146),
    DSET_SERVER_ROW("Program Execution Server Settings", 1027, 1247, 162),
    DSET_BUTTON(act::kEvents, "&Events", 7, 178, 50),
    DSET_COMMON_BUTTONS,
};

// "Unlimited" is a check box beside the edit, so it takes the rule in RuleMessages to close the
// size while it is checked.
const DialogItem kMessagesItems[] = {
    DSET_NAME,
    DSET_LABEL(IDC_STATIC, "Message Layer Refresh Interval", 7, 24, 100),
    DSET_EDIT(mess::kRefreshValue, 110, 24, 50), DSET_COMBO(mess::kRefreshUnit, 165, 24),
    DSET_INHERITED(mess::kRefreshInherited, 25),
    DSET_LABEL(IDC_STATIC, "Query Message Size", 7, 40, 100),
    DSET_CHECK(mess::kQueryUnlimited, "Unlimited", 110, 41, 45), DSET_EDIT(mess::kQuerySize, 160, 40, 60),
    DSET_INHERITED(mess::kQueryInherited, 41),
    DSET_LABEL(IDC_STATIC, "Message Retry Limit", 7, 56, 100), DSET_EDIT(mess::kRetry, 110, 56, 60),
    DSET_INHERITED(mess::kRetryInherited, 57),
    DSET_LABEL(IDC_STATIC, "Client Message Expiration Time", 7, 72, 100),
    DSET_PERIOD(1002, 1003, "Forever", 1004, 1005, 1043, 72), DSET_INHERITED(1234, 72),
    DSET_LABEL(IDC_STATIC, "External Restart Mechanism", 7, 102, 100),
    DSET_RADIO(mess::kRestartNone, "None", 110, 102, 40), DSET_RADIO(mess::kRestartArm, "ARM", 152, 102, 40),
    DSET_INHERITED(mess::kRestartInherited, 102),
    DSET_LABEL(IDC_STATIC, "Context", 7, 116, 100), DSET_EDIT(mess::kContext, 110, 116, 150),
    DSET_COMMON_BUTTONS,
};

#undef DSET_LABEL
#undef DSET_EDIT
#undef DSET_CHECK
#undef DSET_INHERITED
#undef DSET_RADIO
#undef DSET_COMBO
#undef DSET_BUTTON
#undef DSET_NAME
#undef DSET_PERIOD
#undef DSET_COMMON_BUTTONS
#undef DSET_FLAG_ROW
#undef DSET_SERVER_ROW

}  // namespace dsettings
}  // namespace

// The item arrays have static lifetime, so the pointers handed over stay valid, and std::size
// keeps the counts right when controls are added.
void RegisterDomainSettingsPageTemplates() {
    RegisterSheetPageTemplate("TABDOMAINPEA", dsettings::kPeaItems, std::size(dsettings::kPeaItems));
    RegisterSheetPageTemplate("TABDOMAINPROG", dsettings::kProgramItems, std::size(dsettings::kProgramItems));
    RegisterSheetPageTemplate("TABDOMAINPROCES", dsettings::kProcessItems, std::size(dsettings::kProcessItems));
    RegisterSheetPageTemplate("TABDOMAINACT", dsettings::kActivityItems, std::size(dsettings::kActivityItems));
    RegisterSheetPageTemplate("TABDOMAINMESS", dsettings::kMessagesItems, std::size(dsettings::kMessagesItems));
}

INT_PTR DomainSettingsPageProc(HWND page, int32_t tab, UINT message, WPARAM wParam, LPARAM lParam,
                               DomainSettingsView& view) {
    namespace spm = sheet_page_message;
    // The range test also protects the unit table in SetUpTab, which is indexed by the tab.
    if (tab < 1 || tab > 5 || view.record == nullptr) return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        // The combo boxes must have their entries before ShowTab can select a unit in them.
        dsettings::SetUpTab(page, tab, view);
        dsettings::ShowTab(page, tab, view);
        return FALSE;
    case spm::PageShown:
        // Fills the controls from the buffer again, so input that was not stored is replaced. The
        // unit combo boxes keep their entries from the set-up.
        dsettings::ShowTab(page, tab, view);
        return FALSE;
    case WM_COMMAND:
        // Changes in edits and combo boxes stop here, so only button clicks run the rules.
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        return dsettings::Click(page, tab, LOWORD(wParam), view);
    case spm::PageValidate: {
        const int32_t code = dsettings::StoreTab(page, tab, view);
        // The host's catalog supplies the message for the other codes; 25885 gets no second
        // message but still refuses the page below.
        if (code != 0 && code != dsettings::kShownOwnBox) LibraryHost().RequestShowCatalogError(view.sheet, code, 0);
        // The verdict goes through the pointer in lParam: 0 accepts the page and 1 refuses it. The
        // TRUE that follows only says that the message was handled.
        if (lParam) *reinterpret_cast<int*>(lParam) = code == 0 ? 0 : 1;
        return TRUE;
    }
    default: return FALSE;
    }
}
