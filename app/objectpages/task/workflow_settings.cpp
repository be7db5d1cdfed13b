/*
 * Moves workflow option settings between a byte record and two dialog pages, one for process-wide
 * options and one for activity options, and creates a new record when none can be read. Both pages
 * edit the settings record in the object dialog's working data: it fills the controls when a page
 * opens, and the page's validation message writes the controls back. An option marked inherited
 * keeps its own controls disabled. Two global memory blocks hold the audit event filters. They are
 * allocated when the activity page opens, loaded on activation, stored by the save message and
 * freed on closing.
 */
#include "app/objectpages/task/workflow_settings.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_text.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/process/process_pages.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstring>
#include <iterator>

// A nonzero flag marks six bytes as inherited and touches nothing else. A zero flag writes just
// three bytes, so the caller has to supply the rest of the area already cleared. With the area
// starting at record byte 9, offsets 0 to 4 and 10 are the record's inherited bytes 9 to 13 and
// 19.
uint8_t* ResetProcessOptionFlags(uint8_t* area, int32_t flag) {
    if (flag != 0) {
        for (int at : {0, 1, 2, 3, 4, 10}) area[at] = kInheritedOption;
    } else {
        area[27] = 0;
        // Offsets 9 and 15 are each five bytes past an inherited byte (4 and 10), which makes them
        // the choice bytes of the two time settings. 12 is the value of kKeepNever.
        area[9] = 12;
        area[15] = 12;
    }
    return area;
}

// Tests the low byte alone: a flag of 0x100 leaves the area unchanged, while 0x101 marks it.
void SetInheritedMarker(uint8_t* area, int32_t flag) {
    if ((flag & 0xFF) != 0) area[0] = kInheritedOption;
}

// Fills the seven bytes at offsets 16 to 22, either all inherited or with the fixed defaults. With
// the area starting at record byte 9 these are bytes 25 to 31, the order of kActivityOptions, so
// the two zero defaults fall on bytes 29 and 31.
uint8_t* ResetTaskOptionFlags(uint8_t* area, int32_t flag) {
    static const uint8_t kTaskDefaults[] = {1, 1, 1, 1, 0, 1, 0};
    for (int i = 0; i < 7; ++i) area[16 + i] = flag != 0 ? kInheritedOption : kTaskDefaults[i];
    return area;
}

// Returns 0 with a usable record, or 1 when no new key could be had, in which case the record is
// left zeroed. A key of 0 skips the read. A nonzero key that cannot be read also ends in a new
// record under a new key, so callers must take the key from the record's first four bytes and not
// from the argument.
int32_t ReadOrNewWorkflowSettings(int32_t key, uint8_t ownerType, uint8_t* record) {
    constexpr int32_t kSettingsTable = 94;
    if (key != 0 && ReadTable94Record(key, record) == 1) return 0;
    // Clears whatever a failed read may have left, and gives every field not set below a zero,
    // including both event filter keys.
    std::memset(record, 0, kWorkflowSettingsBytes);
    const int32_t newKey = NextRepoKey(kSettingsTable);
    if (newKey == 0) return 1;
    bytes::store_i32(record, 0, newKey);
    record[8] = ownerType;
    uint8_t* area = record + kWorkflowOptionArea;
    // The inherited marker doubles as the flag here, which works because the reset functions only
    // ask whether it is nonzero.
    ResetProcessOptionFlags(area, kInheritedOption);
    SetInheritedMarker(area, kInheritedOption);
    ResetTaskOptionFlags(area, kInheritedOption);
    record[37] = kInheritedOption;  // the Drenn audit trail
    return 0;
}

namespace workflow_settings_impl {
using namespace process_page_controls;

// Record fields of the process-wide options.
constexpr size_t kWsAutonomyInherited = 9;
constexpr size_t kWsDbAudit = 10;
constexpr size_t kWsRefresh = 11;
constexpr size_t kWsNotificationMode = 12;
constexpr size_t kWsWorkItemsInherited = 13;
constexpr size_t kWsProcessesInherited = 19;
// First of four consecutive bytes, 33 to 36, one for each autonomy box.
constexpr size_t kWsFirstAutonomy = 33;
constexpr size_t kWsDrennAudit = 37;
// This and the next field are four-byte keys of filter texts. A negative key means the filter is
// inherited; StoreEventFilters writes -1 for that.
constexpr size_t kWsDrennFilterKey = 38;
constexpr size_t kWsDbFilterKey = 42;
// A time setting: inherited byte, amount (int32) at +1, choice byte at +5.
constexpr uint8_t kKeepForever = 11;
// The two keep values share the choice byte with the index of the selected time unit, so the unit
// list must stay short enough that no index reaches 11.
constexpr uint8_t kKeepNever = 12;

// Control ids are unique within one page only. 1237, for example, is the Administration box on the
// process page and Prefer Local Users on the activity page, so an id must be used with the window
// it belongs to.
enum : int {
    kWsName = 1005, kWsEvents = 4055,
    kAutonomyInherited = 1236, kDbInherited = 1239, kDrennInherited = 1244, kRefreshInherited = 1242,
    kModeInherited = 1241, kProcessesInherited = 1240, kWorkItemsInherited = 1243,
    kProcessesAmount = 1040, kProcessesUnit = 1041, kWorkItemsAmount = 1016, kWorkItemsUnit = 1027,
};
// Autonomy boxes in the order of record bytes 33 to 36: Staff, Notification, Administration, Control.
constexpr int kAutonomyBoxes[] = {1030, 1032, 1237, 1031};
// The position in a radio array is the value stored in the record: for both audit settings 0 is
// Off, 1 Full, 2 Condensed and 3 Filter. Reordering an array changes the meaning of stored
// records.
constexpr int kDbAuditRadios[] = {1033, 1034, 1035, 1045};
constexpr int kDrennAuditRadios[] = {1046, 1047, 1048, 1049};
// Stored as 0 for Pull and 1 for Push.
constexpr int kRefreshRadios[] = {1036, 1037};
// Stored as 0 for Run and 1 for Hold.
constexpr int kModeRadios[] = {1038, 1039};

// One time setting of the process page.
struct KeepTimeControls {
    size_t inheritedByte;  // amount at +1, choice at +5
    int inherited, never, forever, specific, amount, unit;
};
// The ids are not in numeric order: Forever is 1011 and Specific 1010. The work item setting has
// the same twist with 1015 and 1013.
constexpr KeepTimeControls kKeepProcesses = {kWsProcessesInherited, kProcessesInherited, 1009, 1011, 1010,
                                             kProcessesAmount, kProcessesUnit};
constexpr KeepTimeControls kKeepWorkItems = {kWsWorkItemsInherited, kWorkItemsInherited, 1012, 1015, 1013,
                                             kWorkItemsAmount, kWorkItemsUnit};

// The activity options: option box, Inherited box, record byte.
struct ActivityOption {
    // Ties an option to its own Inherited box. One record byte carries both answers: the inherited
    // marker, or else 0 or 1.
    int option, inherited;
    size_t at;
};
// The record bytes run from 25 to 31 without a gap, but the ids of the Inherited boxes follow no
// sequence, so the pairs have to be looked up here and cannot be computed.
constexpr ActivityOption kActivityOptions[] = {{1019, 1236, 25}, {1021, 1243, 26}, {1237, 1239, 27}, {1238, 1248, 28},
                                               {1020, 1240, 29}, {1022, 1242, 30}, {1023, 1241, 31}};

// Notes block fields of an event filter.
constexpr SIZE_T kFilterBlockBytes = 293;
constexpr size_t kFilterKindLabel = 236;

// Index 0 is the filter of the database audit trail and index 1 that of the Drenn audit trail,
// matching the key order in LoadEventFilters and StoreEventFilters. A zero handle means the block
// is not allocated.
struct WorkflowPagesState {
    HGLOBAL filters[2] = {0, 0};
};
WorkflowPagesState& WorkflowPages() {
    static WorkflowPagesState state;
    return state;
}
const win32::ResetRegistration kResetWorkflowPages([] { WorkflowPages() = WorkflowPagesState{}; });

// Hands out the dialog's working record itself, so what a page writes is seen at once by the other
// page and by the save.
uint8_t* SettingsRecord() { return ObjectDialogWorkingData().settings; }

std::string ProcessName() { return StoredText(ObjectDialogWorkingData().processRecord, 141, 235); }

// BeginPaint and EndPaint must both run even though little is drawn: they validate the update
// region, and without them Windows would keep sending WM_PAINT.
void PaintNameFrame(HWND page) {
    static const int32_t kFramed[] = {kWsName};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    DrawDialogControlFrames(dc, page, kFramed, 0, 0, 0);
    EndPaint(page, &ps);
}

// Checks the radio button of the index in the group, or none for an index outside it.
template <size_t N>
void CheckRadioIndex(HWND page, const int (&radios)[N], int32_t index) {
    for (size_t i = 0; i < N; ++i) SetCheck(page, radios[i], static_cast<int32_t>(i) == index);
}
// With no button checked the answer is 0, so an undecided group is stored as its first choice.
template <size_t N>
uint8_t CheckedRadioIndex(HWND page, const int (&radios)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (IsChecked(page, radios[i])) return static_cast<uint8_t>(i);
    }
    return 0;
}

// An inherited value checks the Inherited box and leaves the radio buttons alone. A value beyond
// the group, such as 7 for four buttons, clears them all. The Inherited box is never cleared here,
// so the function counts on a freshly created page.
void ShowChoiceByte(HWND page, uint8_t value, int inheritedBox, const int* radios, size_t count) {
    if (value == kInheritedOption) {
        SetCheck(page, inheritedBox, true);
        return;
    }
    for (size_t i = 0; i < count; ++i) SetCheck(page, radios[i], i == value);
}

// Shows the six-byte setting: inherited marker, amount, choice. Choice 12 checks Never, 11 checks
// Forever, and any other value checks Specific and is used as the unit index, so 2 selects the
// third unit. An inherited setting with choice 0 therefore has Specific checked behind its
// disabled controls.
void ShowKeepTime(HWND page, const uint8_t* record, const KeepTimeControls& c) {
    for (int id : {c.never, c.forever, c.specific}) SetCheck(page, id, false);
    SetCheck(page, c.inherited, record[c.inheritedByte] == kInheritedOption);
    const uint8_t choice = record[c.inheritedByte + 5];
    if (choice == kKeepNever) SetCheck(page, c.never, true);
    else if (choice == kKeepForever) SetCheck(page, c.forever, true);
    else {
        SetCheck(page, c.specific, true);
        SendDlgItemMessageA(page, c.unit, CB_SETCURSEL, choice, 0);
    }
    char text[100] = {};
    FormatTypedValue(1, record + c.inheritedByte + 1, text, 0);
    SetItemText(page, c.amount, text);
}

// Reads one time setting into its six bytes and returns 0 or a message code. The checks run in
// order of precedence: Inherited comes first because the radio buttons keep their check marks
// while they are disabled.
int32_t ReadKeepTime(HWND page, uint8_t* record, const KeepTimeControls& c) {
    // Clearing first means Inherited, Never and Forever leave an amount of 0. It also means a
    // refused input leaves the setting zeroed in the record until the next validation, while the
    // controls keep what the user typed.
    std::memset(record + c.inheritedByte, 0, 6);
    if (IsChecked(page, c.inherited)) {
        record[c.inheritedByte] = kInheritedOption;
        return 0;
    }
    if (IsChecked(page, c.never)) {
        record[c.inheritedByte + 5] = kKeepNever;
        return 0;
    }
    if (IsChecked(page, c.forever)) {
        record[c.inheritedByte + 5] = kKeepForever;
        return 0;
    }
    // Four bytes of float amount followed by one byte of unit index.
    uint8_t duration[5] = {};
    const int32_t code = ReadDurationControls(page, c.amount, c.unit, duration);
    // Too large an amount is one the setting cannot keep: it counts as a missing one.
    if (code == 5) return 7;
    if (code != 0) return code;
    const float amount = bytes::load_f32(duration, 0);
    // Written as a negated comparison so that a value that is not a number is refused along with
    // zero and negative amounts.
    if (!(amount > 0.0f)) {
        SetFocus(Item(page, c.amount));
        return 7;
    }
    // The record keeps whole units, so an entry of 2.7 is stored as 2.
    bytes::store_i32(record, c.inheritedByte + 1, static_cast<int32_t>(std::floor(amount)));
    record[c.inheritedByte + 5] = duration[4];
    return 0;
}

// The amount and unit can be edited only when Specific is the choice. It must run after
// EnableKeepTimeGroup, which enables both whenever the setting is not inherited and would undo
// this.
void EnableWhenNoneChecked(HWND page, const KeepTimeControls& c) {
    const bool on = !IsChecked(page, c.inherited) && !IsChecked(page, c.never) && !IsChecked(page, c.forever);
    EnableItem(page, c.amount, on);
    EnableItem(page, c.unit, on);
}

// Only the three radio buttons may serve as the default; the amount and unit are just enabled or
// disabled with them. A default index of 0 means Never.
void EnableKeepTimeGroup(HWND page, const KeepTimeControls& c, int32_t defaultIndex) {
    OptionGroupEntry entries[] = {{c.never, 1}, {c.forever, 1}, {c.specific, 1}, {c.amount, 0}, {c.unit, 0}};
    EnableOptionGroup(page, c.inherited, 5, defaultIndex, entries);
}

// The default index is a position in the radio array, so 0 stands for the first button of the
// group.
template <size_t N>
void EnableRadioGroup(HWND page, int inheritedBox, const int (&radios)[N], int32_t defaultIndex) {
    OptionGroupEntry entries[N];
    for (size_t i = 0; i < N; ++i) entries[i] = {radios[i], 1};
    EnableOptionGroup(page, inheritedBox, static_cast<int32_t>(N), defaultIndex, entries);
}

// Sends OK, Cancel and the host's OK on to the host.
bool ForwardHostCommand(HWND page, WPARAM wParam) {
    // 407 is the id of the OK button in both page templates. The command is sent, not posted, so
    // the host has finished handling it when this returns; callers then leave the message at once.
    const int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL && id != 407) return false;
    SendMessageA(GetParent(page), WM_COMMAND, wParam, 0);
    return true;
}

}  // namespace workflow_settings_impl

// Only missing blocks are allocated, so a second call keeps edited filters. The zeroed memory
// matters: a state of 0 tells StoreEventFilters there is nothing to write, and a text length of 0
// tells LoadEventFilters to load. If an allocation fails the handle stays 0 and loading, storing
// and freeing skip it.
void AllocEventFilters() {
    using namespace workflow_settings_impl;
    for (HGLOBAL& block : WorkflowPages().filters) {
        if (!block) block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kFilterBlockBytes);
    }
}

// Each block owns the text whose handle it holds, so the text goes first, while the block is still
// locked and the handle can be read. Resetting the handle to 0 lets this be called again and lets
// AllocEventFilters start over.
void FreeEventFilters() {
    using namespace workflow_settings_impl;
    for (HGLOBAL& block : WorkflowPages().filters) {
        if (!block) continue;
        if (auto* b = static_cast<uint8_t*>(GlobalLock(block))) {
            if (HGLOBAL text = bytes::load_u32(b, object_notes::kTextHandle)) GlobalFree(text);
            GlobalUnlock(block);
        }
        GlobalFree(block);
        block = 0;
    }
}

void RunEventFilterDialog(HWND page) {
    using namespace workflow_settings_impl;
    const auto show = InstalledProcessPageSheets().showEventNotesDialog;
    if (!show) {
        ShowNotAvailable(GetParent(page), "The event filter dialog");
        return;
    }
    const WorkflowPagesState& s = WorkflowPages();
    // The dialog receives the memory handles, widened to pointer size, and not locked pointers; it
    // has to lock them itself. The database filter goes first.
    show(page, reinterpret_cast<void*>(static_cast<uintptr_t>(s.filters[0])),
         reinterpret_cast<void*>(static_cast<uintptr_t>(s.filters[1])), 1);
}

namespace workflow_settings_impl {

// WS_GROUP separates the radio groups: automatic radio buttons clear each other up to the next
// control with that style. That is why the Inherited boxes after the audit, refresh and mode
// buttons and the amount fields after the keep time buttons carry it. A new control placed inside
// such a run must not break it.
const DialogItem kProcessSettingsItems[] = {
    {101, "Static", "Name", 0, 7, 6, 30, 10},
    {kWsName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 4, 250, 12},
    {107, "Button", "Autonomy", BS_GROUPBOX, 4, 20, 372, 24},
    {1030, "Button", "Staff", BS_AUTOCHECKBOX | WS_GROUP, 10, 30, 60, 10},
    {1032, "Button", "Notification", BS_AUTOCHECKBOX, 72, 30, 62, 10},
    {1031, "Button", "Control", BS_AUTOCHECKBOX, 136, 30, 56, 10},
    {1237, "Button", "Administration", BS_AUTOCHECKBOX, 194, 30, 68, 10},
    {kAutonomyInherited, "Button", "Inherited", BS_AUTOCHECKBOX, 310, 30, 60, 10},
    {108, "Button", "DB Audit Trail Settings", BS_GROUPBOX, 4, 46, 372, 24},
    {1033, "Button", "Off", BS_AUTORADIOBUTTON | WS_GROUP, 10, 56, 50, 10},
    {1034, "Button", "Full", BS_AUTORADIOBUTTON, 72, 56, 50, 10},
    {1035, "Button", "Condensed", BS_AUTORADIOBUTTON, 136, 56, 56, 10},
    {1045, "Button", "Filter", BS_AUTORADIOBUTTON, 194, 56, 50, 10},
    {kDbInherited, "Button", "Inherited", BS_AUTOCHECKBOX | WS_GROUP, 310, 56, 60, 10},
    {111, "Button", "Drenn Audit Trail Settings", BS_GROUPBOX, 4, 72, 372, 24},
    {1046, "Button", "Off", BS_AUTORADIOBUTTON | WS_GROUP, 10, 82, 50, 10},
    {1047, "Button", "Full", BS_AUTORADIOBUTTON, 72, 82, 50, 10},
    {1048, "Button", "Condensed", BS_AUTORADIOBUTTON, 136, 82, 56, 10},
    {1049, "Button", "Filter", BS_AUTORADIOBUTTON, 194, 82, 50, 10},
    {kDrennInherited, "Button", "Inherited", BS_AUTOCHECKBOX | WS_GROUP, 310, 82, 60, 10},
    {IDC_STATIC, "Button", "Work Item Refresh Policy", BS_GROUPBOX, 4, 98, 184, 24},
    {1036, "Button", "Pull", BS_AUTORADIOBUTTON | WS_GROUP, 10, 108, 40, 10},
    {1037, "Button", "Push", BS_AUTORADIOBUTTON, 54, 108, 40, 10},
    {kRefreshInherited, "Button", "Inherited", BS_AUTOCHECKBOX | WS_GROUP, 124, 108, 60, 10},
    {IDC_STATIC, "Button", "Notification Mode", BS_GROUPBOX, 192, 98, 184, 24},
    {1038, "Button", "Run", BS_AUTORADIOBUTTON | WS_GROUP, 198, 108, 40, 10},
    {1039, "Button", "Hold", BS_AUTORADIOBUTTON, 242, 108, 40, 10},
    {kModeInherited, "Button", "Inherited", BS_AUTOCHECKBOX | WS_GROUP, 310, 108, 60, 10},
    {109, "Button", "Keep Finished Process Times", BS_GROUPBOX, 4, 124, 372, 26},
    {1009, "Button", "Never", BS_AUTORADIOBUTTON | WS_GROUP, 10, 136, 40, 10},
    {1011, "Button", "Forever", BS_AUTORADIOBUTTON, 52, 136, 44, 10},
    {1010, "Button", "Specific", BS_AUTORADIOBUTTON, 98, 136, 44, 10},
    {kProcessesAmount, "Edit", "", ES_AUTOHSCROLL | WS_GROUP, 146, 134, 50, 12},
    {kProcessesUnit, "ComboBox", "", CBS_DROPDOWN | WS_VSCROLL, 200, 134, 70, 80},
    {kProcessesInherited, "Button", "Inherited", BS_AUTOCHECKBOX, 310, 136, 60, 10},
    {110, "Button", "Keep Finished Work ItemsTimes", BS_GROUPBOX, 4, 152, 372, 26},
    {1012, "Button", "Never", BS_AUTORADIOBUTTON | WS_GROUP, 10, 164, 40, 10},
    {1015, "Button", "Forever", BS_AUTORADIOBUTTON, 52, 164, 44, 10},
    {1013, "Button", "Specific", BS_AUTORADIOBUTTON, 98, 164, 44, 10},
    {kWorkItemsAmount, "Edit", "", ES_AUTOHSCROLL | WS_GROUP, 146, 162, 50, 12},
    {kWorkItemsUnit, "ComboBox", "", CBS_DROPDOWN | WS_VSCROLL, 200, 162, 70, 80},
    {kWorkItemsInherited, "Button", "Inherited", BS_AUTOCHECKBOX, 310, 164, 60, 10},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON | WS_GROUP, 264, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 320, 200, 52, 14},
};

// Every option is a check box with an Inherited box on the same line; kActivityOptions holds the
// pairing, so an option added here needs a row there too.
const DialogItem kActivitySettingsItems[] = {
    {101, "Static", "Name", 0, 7, 6, 30, 10},
    {kWsName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 4, 250, 12},
    {1019, "Button", "Program Activity can be checked out", BS_AUTOCHECKBOX, 10, 24, 220, 10},
    {1236, "Button", "Inherited", BS_AUTOCHECKBOX, 300, 24, 60, 10},
    {IDC_STATIC, "Button", "Staff assignment", BS_GROUPBOX, 4, 38, 372, 68},
    {1021, "Button", "Include Process Assignment", BS_AUTOCHECKBOX, 10, 50, 220, 10},
    {1243, "Button", "Inherited", BS_AUTOCHECKBOX, 300, 50, 60, 10},
    {1237, "Button", "Prefer Local Users", BS_AUTOCHECKBOX, 10, 64, 220, 10},
    {1239, "Button", "Inherited", BS_AUTOCHECKBOX, 300, 64, 60, 10},
    {1238, "Button", "Prefer Not Absent Users", BS_AUTOCHECKBOX, 10, 78, 220, 10},
    {1248, "Button", "Inherited", BS_AUTOCHECKBOX, 300, 78, 60, 10},
    {1020, "Button", "Assign Substitute if user is absent", BS_AUTOCHECKBOX, 10, 92, 220, 10},
    {1240, "Button", "Inherited", BS_AUTOCHECKBOX, 300, 92, 60, 10},
    {IDC_STATIC, "Button", "Notification ", BS_GROUPBOX, 4, 110, 372, 40},
    {1022, "Button", "Assign Substitute for notification if user is absent", BS_AUTOCHECKBOX, 10, 122, 240, 10},
    {1242, "Button", "Inherited", BS_AUTOCHECKBOX, 300, 122, 60, 10},
    {1023, "Button", "Send second Notification for same User", BS_AUTOCHECKBOX, 10, 136, 240, 10},
    {1241, "Button", "Inherited", BS_AUTOCHECKBOX, 300, 136, 60, 10},
    {kWsEvents, "Button", "&Events", BS_PUSHBUTTON, 10, 200, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 264, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 320, 200, 52, 14},
};

}  // namespace workflow_settings_impl

// Disables the entries while Inherited is checked, otherwise enables them and makes sure one is
// chosen. If no entry with mayDefault is checked, the one at defaultIndex gets checked, provided
// it has mayDefault itself; -1 asks for no default. Check marks survive being disabled, so
// clearing Inherited brings the earlier choice back.
void EnableOptionGroup(HWND window, int32_t inheritedId, int32_t count, int32_t defaultIndex, OptionGroupEntry* entries) {
    using namespace workflow_settings_impl;
    const bool inherited = IsChecked(window, inheritedId);
    bool defaultChecked = false;
    for (int32_t i = 0; i < count; ++i) {
        EnableItem(window, entries[i].id, !inherited);
        if (entries[i].mayDefault != 0 && IsChecked(window, entries[i].id)) defaultChecked = true;
    }
    if (defaultIndex >= 0 && defaultIndex < count && entries[defaultIndex].mayDefault != 0 && !inherited && !defaultChecked)
        SetCheck(window, entries[defaultIndex].id, true);
    // The ids are wiped, so the caller's array is used up and has to be filled again before
    // another call.
    for (int32_t i = 0; i < count; ++i) entries[i].id = 0;
}

// Sets one box of each pair and never clears the other, which is enough on a page that has just
// been created.
void ShowActivitySettings(HWND window, const uint8_t* record) {
    using namespace workflow_settings_impl;
    for (const ActivityOption& o : kActivityOptions) {
        if (record[o.at] == kInheritedOption) SetCheck(window, o.inherited, true);
        else SetCheck(window, o.option, record[o.at] != 0);
    }
}

// Inherited outranks the option box, whose check mark may remain from before. Any nonzero option
// value comes back as 1. Nothing here can fail, so the result is 0.
int32_t ReadActivitySettings(HWND window, uint8_t* record) {
    using namespace workflow_settings_impl;
    for (const ActivityOption& o : kActivityOptions)
        record[o.at] = IsChecked(window, o.inherited) ? kInheritedOption : IsChecked(window, o.option) ? 1 : 0;
    return 0;
}

void EnableActivitySettingsGroups(HWND window) {
    using namespace workflow_settings_impl;
    for (int option : {1019, 1021, 1237, 1238, 1020, 1022, 1023}) {
        for (const ActivityOption& o : kActivityOptions) {
            if (o.option != option) continue;
            // A check box may rightly be off, so the entry is barred from default selection and
            // the call merely enables or disables it.
            OptionGroupEntry entry{o.option, 0};
            EnableOptionGroup(window, o.inherited, 1, -1, &entry);
        }
    }
}

// Does nothing on a window without the button, so any page may call it.
void ShowEventsButton(HWND window, int showCommand) {
    if (HWND button = GetDlgItem(window, 4055)) ShowWindow(button, showCommand);
}

// Must run before ShowProcessSettings, since a unit can be selected only once the list has its
// entries. The selection at index 4 remains for settings of Never or Forever, where ShowKeepTime
// selects no unit.
void FillDurationUnitLists(HWND window) {
    using namespace workflow_settings_impl;
    for (int list : {kProcessesUnit, kWorkItemsUnit}) {
        FillDurationUnitCombo(window, list);
        SendDlgItemMessageA(window, list, CB_SETCURSEL, 4, 0);
    }
}

void ShowProcessSettings(HWND window, const uint8_t* record) {
    using namespace workflow_settings_impl;
    if (record[kWsAutonomyInherited] == kInheritedOption) SetCheck(window, kAutonomyInherited, true);
    else {
        // The four bytes are read only when autonomy is not inherited; otherwise the boxes keep
        // their unchecked state.
        for (size_t i = 0; i < std::size(kAutonomyBoxes); ++i)
            SetCheck(window, kAutonomyBoxes[i], record[kWsFirstAutonomy + i] != 0);
    }
    ShowChoiceByte(window, record[kWsDbAudit], kDbInherited, kDbAuditRadios, std::size(kDbAuditRadios));
    ShowChoiceByte(window, record[kWsDrennAudit], kDrennInherited, kDrennAuditRadios, std::size(kDrennAuditRadios));
    ShowChoiceByte(window, record[kWsRefresh], kRefreshInherited, kRefreshRadios, std::size(kRefreshRadios));
    ShowChoiceByte(window, record[kWsNotificationMode], kModeInherited, kModeRadios, std::size(kModeRadios));
    ShowKeepTime(window, record, kKeepProcesses);
    ShowKeepTime(window, record, kKeepWorkItems);
}

// Called with -1 on opening, so the page shows just what the record holds, and with 0 after a
// click, so that a group taken out of inheritance gets its first choice. Clearing Inherited for
// the database audit with no radio button set, for example, checks Off.
void EnableProcessSettingsGroups(HWND window, int32_t defaultIndex) {
    using namespace workflow_settings_impl;
    OptionGroupEntry autonomy[4];
    // Autonomy boxes are independent and may all be off, so none can become the default, whatever
    // index is passed.
    for (size_t i = 0; i < 4; ++i) autonomy[i] = {kAutonomyBoxes[i], 0};
    EnableOptionGroup(window, kAutonomyInherited, 4, defaultIndex, autonomy);
    EnableRadioGroup(window, kDbInherited, kDbAuditRadios, defaultIndex);
    EnableRadioGroup(window, kDrennInherited, kDrennAuditRadios, defaultIndex);
    EnableRadioGroup(window, kRefreshInherited, kRefreshRadios, defaultIndex);
    EnableRadioGroup(window, kModeInherited, kModeRadios, defaultIndex);
    EnableKeepTimeGroup(window, kKeepProcesses, defaultIndex);
    EnableKeepTimeGroup(window, kKeepWorkItems, defaultIndex);
    // Has to follow the group calls above: they may have just checked Never as the default, and
    // that decides whether the amount is editable.
    EnableWhenNoneChecked(window, kKeepProcesses);
    EnableWhenNoneChecked(window, kKeepWorkItems);
}

// Writes into the record as it goes, so after a failure the options before the failing time
// setting are already updated. The first failing code is returned, and the work item setting is
// not read when the process setting fails.
int32_t ValidateProcessSettings(HWND window, uint8_t* record) {
    using namespace workflow_settings_impl;
    if (IsChecked(window, kAutonomyInherited)) record[kWsAutonomyInherited] = kInheritedOption;
    else {
        record[kWsAutonomyInherited] = 0;
        for (size_t i = 0; i < std::size(kAutonomyBoxes); ++i)
            record[kWsFirstAutonomy + i] = IsChecked(window, kAutonomyBoxes[i]) ? 1 : 0;
    }
    record[kWsDbAudit] = IsChecked(window, kDbInherited) ? kInheritedOption : CheckedRadioIndex(window, kDbAuditRadios);
    record[kWsDrennAudit] = IsChecked(window, kDrennInherited) ? kInheritedOption : CheckedRadioIndex(window, kDrennAuditRadios);
    record[kWsRefresh] = IsChecked(window, kRefreshInherited) ? kInheritedOption : CheckedRadioIndex(window, kRefreshRadios);
    record[kWsNotificationMode] = IsChecked(window, kModeInherited) ? kInheritedOption : CheckedRadioIndex(window, kModeRadios);
    if (const int32_t code = ReadKeepTime(window, record, kKeepProcesses)) return code;
    return ReadKeepTime(window, record, kKeepWorkItems);
}

// The block remains owned by this code: callers may lock it but must not free it. An index other
// than 0 or 1 gives 0.
HGLOBAL EventFilterBlock(int32_t index) {
    using namespace workflow_settings_impl;
    return index == 0 || index == 1 ? WorkflowPages().filters[index] : 0;
}

// Prepares both blocks from the keys in the record. It runs on each activation of the activity
// page, so it must cope with blocks that already hold a text.
void LoadEventFilters(const uint8_t* record) {
    using namespace workflow_settings_impl;
    const size_t keyFields[] = {kWsDbFilterKey, kWsDrennFilterKey};
    for (int i = 0; i < 2; ++i) {
        HGLOBAL block = WorkflowPages().filters[i];
        auto* b = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
        if (!b) continue;
        b[0] = 0;
        // Six bytes, so the terminating zero is copied along with the five letters.
        std::memcpy(b + kFilterKindLabel, "EVENT", 6);
        bytes::store_i32(b, object_notes::kTextKey, 0);
        bytes::store_i32(b, object_notes::kInheritedFlag, 0);
        const int32_t key = bytes::load_i32(record, keyFields[i]);
        // A key of -1 sets the inherited flag and leaves the text key at 0; a key of 0 or more is
        // taken as it is.
        if (key < 0) bytes::store_i32(b, object_notes::kInheritedFlag, 1);
        else bytes::store_i32(b, object_notes::kTextKey, key);
        // A filter edited since the last store keeps its text until it is stored.
        if (bytes::load_i32(b, object_notes::kTextLength) == 0) {
            // The block holds the only handle to the old text, so it is freed before the field is
            // cleared and the text is loaded afresh.
            if (HGLOBAL old = bytes::load_u32(b, object_notes::kTextHandle)) GlobalFree(old);
            bytes::store_u32(b, object_notes::kTextHandle, 0);
            LoadSecondaryNotes(b);
        }
        GlobalUnlock(block);
    }
}

// Blocks with state 0 are skipped and their keys in the record stay as they were. A failure of the
// first filter does not stop the second; the first failing status is returned. The keys go into
// the settings record in memory, so that record must be written to its table after this call.
int32_t StoreEventFilters(uint8_t* record) {
    using namespace workflow_settings_impl;
    const size_t keyFields[] = {kWsDbFilterKey, kWsDrennFilterKey};
    int32_t firstFailure = 0;
    for (int i = 0; i < 2; ++i) {
        HGLOBAL block = WorkflowPages().filters[i];
        auto* b = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
        if (!b) continue;
        const int32_t state = bytes::load_i32(b, object_notes::kState);
        if (state != 0) {
            const bool inherited = bytes::load_i32(b, object_notes::kInheritedFlag) == 1;
            // A filter that had a loaded text and is now inherited is switched to the delete state
            // before the save, as the record is about to lose the key to that text.
            if (inherited && state == object_notes::kStateLoaded) bytes::store_i32(b, object_notes::kState, object_notes::kStateDelete);
            const int32_t status = SaveSecondaryNotes(b);
            if (status != 0 && firstFailure == 0) firstFailure = status;
            // The key is read from the block after the save, so that a key assigned during it
            // reaches the record.
            bytes::store_i32(record, keyFields[i], inherited ? -1 : bytes::load_i32(b, object_notes::kTextKey));
        }
        GlobalUnlock(block);
    }
    return firstFailure;
}

void InstallActivitySettingsPageServices() {
    ActivitySettingsPageServices services;
    // The working data is looked up on each call and not captured once, so the services follow
    // whichever object the dialog currently holds.
    services.elementRecord = [] { return ObjectDialogWorkingData().element; };
    services.settingsRecord = [] { return ObjectDialogWorkingData().settings; };
    services.processType = [] { return static_cast<int32_t>(ObjectDialogWorkingData().exportType); };
    services.showActivitySettings = ShowActivitySettings;
    services.readActivitySettings = ReadActivitySettings;
    services.updateInheritedOptionGroups = EnableActivitySettingsGroups;
    services.showPriorityValue = ShowPriorityChoice;
    services.updatePriorityControls = UpdatePriorityControls;
    services.showEventsButton = ShowEventsButton;
    services.allocEventNotes = AllocEventFilters;
    services.loadEventNotes = LoadEventFilters;
    services.storeEventNotes = StoreEventFilters;
    services.freeEventNotes = FreeEventFilters;
    services.showEventNotesDialog = RunEventFilterDialog;
    SetActivitySettingsPageServices(services);
}

INT_PTR ProcessSettingsPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace workflow_settings_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG:
        // The order matters: name and unit lists first, then the record's values, and the enabling
        // last because it depends on which boxes are checked.
        SetItemText(page, kWsName, ProcessName());
        FillDurationUnitLists(page);
        ShowProcessSettings(page, SettingsRecord());
        EnableProcessSettingsGroups(page, -1);
        return TRUE;
    case WM_PAINT: PaintNameFrame(page); return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT: return StubReturnZero();
    case WM_COMMAND:
        // A high word of 0 is a button click; edit and combo box notifications carry other codes
        // and pass by. Groups are updated before the command is forwarded, so OK is handled with
        // the controls in their final state.
        if (HIWORD(wParam) == 0) EnableProcessSettingsGroups(page, 0);
        if (HIWORD(wParam) == 0 && ForwardHostCommand(page, wParam)) return TRUE;
        return FALSE;
    case opm::PageValidate: {
        const int32_t code = ValidateProcessSettings(page, SettingsRecord());
        // Input errors go in as the second argument, while the activity page passes store statuses
        // as the third.
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    // Validation has already put the options into the shared record, so there is nothing left for
    // this page to write.
    case opm::PageSave: AnswerPageHost(lParam, 0); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ActivitySettingsPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace workflow_settings_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG:
        // Allocated before the first activation loads the filters and before the Events button can
        // hand the handles on. PageClosing is the counterpart that frees them.
        AllocEventFilters();
        SetItemText(page, kWsName, ProcessName());
        ShowActivitySettings(page, SettingsRecord());
        EnableActivitySettingsGroups(page);
        return TRUE;
    case WM_PAINT: PaintNameFrame(page); return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT: return StubReturnZero();
    case WM_COMMAND:
        if (HIWORD(wParam) != 0) return FALSE;
        // Runs for every click, since clicking any Inherited box changes which options may be
        // edited.
        EnableActivitySettingsGroups(page);
        if (ForwardHostCommand(page, wParam)) return TRUE;
        if (LOWORD(wParam) == kWsEvents) {
            RunEventFilterDialog(page);
            return TRUE;
        }
        return FALSE;
    case opm::PageActivated:
        // The Events button appears only while byte 628 of the process record is 0, checked anew
        // on each activation.
        ShowEventsButton(page, ObjectDialogWorkingData().processRecord[628] == 0 ? SW_SHOW : SW_HIDE);
        LoadEventFilters(SettingsRecord());
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageValidate:
        // The result needs no check because reading the boxes always returns 0.
        ReadActivitySettings(page, SettingsRecord());
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageSave: {
        // The filters reach table 77 with the dialog's save, not when the tab is left, so that
        // Cancel discards them as it discards the options; a failed write keeps the dialog open.
        const int32_t status = StoreEventFilters(SettingsRecord());
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing: FreeEventFilters(); return TRUE;
    default: return FALSE;
    }
}

// The item counts come from the tables themselves, so adding a control there needs no change here.
void RegisterWorkflowSettingsTemplates(HINSTANCE instance) {
    using namespace workflow_settings_impl;
    RegisterObjectPageTemplate(instance, "TABPATPROCTIME", kProcessSettingsItems, std::size(kProcessSettingsItems));
    RegisterObjectPageTemplate(instance, "TABPATACT", kActivitySettingsItems, std::size(kActivitySettingsItems));
}
