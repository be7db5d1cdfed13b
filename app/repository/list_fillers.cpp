// One filler engine and the members as plans: the table and how it is walked (an index walk on a
// field, or a find-all on a field and value), the text field, the filter, the extras the member
// allows and whether the selection is cleared. The table is opened as LockRepoTable does and
// released afterwards; members that "open first" leave the control untouched when it cannot be
// opened, members with a fixed entry add it even then.
#include "app/repository/list_fillers.h"

#include "app/base/frame_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/decision/single_dialogs.h"
#include "app/objectpages/decision/decision_dialogs.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/task/general_fields.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

// Fills combo boxes and list boxes with entries made from repository records. A loader describes
// its table, filter and texts in a FillPlan, ControlOf or the loader itself chooses between list
// and combo messages, and FillControl carries the plan out. There each record passes the filter,
// becomes a text, and usually leaves its key as item data, so that a chosen entry leads back to
// its record. The fixed blank and ALL entries carry 0 in place of a key. No state is kept here
// between calls; InstallObjectDialogFillers hands the loaders to the dialogs as callbacks.
const std::string kBlankEntry(35, ' ');
const std::string kAllEntry = "ALL";

// The extras a member permits; the plan's selector says which of them the caller asks for. An
// extra is added only when both agree.
enum class Extras { None, Both, BlankOnly, AllOnly };

// The defaults describe a record with its key in bytes 0 to 3 and its text in bytes 4 to 39, read
// by an index walk on field 0. A loader sets only what differs.
struct FillPlan {
    int32_t table = 0;
    int32_t field = 0;
    bool find = false;
    int32_t findValue = 0;       // the value a find-all compares (its low bytes for byte fields)
    int32_t textOffset = 4;
    int32_t textWidth = 36;
    int32_t keyOffset = 0;
    std::function<bool(const uint8_t*)> filter;
    std::function<std::string(const uint8_t*)> text;  // replaces the text field when set
    Extras extras = Extras::None;
    // 1 asks for the blank entry, 2 for ALL, 3 for both; other values ask for none.
    int32_t selector = 0;
    bool clearSelection = false;
    bool openFirst = false;      // a table that cannot be opened leaves the control untouched
    bool keepOnFailure = false;  // the fixed entries are added even when the table cannot be opened
    // When false, the table is walked without being locked or released here, and openFirst and
    // keepOnFailure have no effect.
    bool openTable = true;
    // When false, the records are added to what the control already holds, so one control can be
    // filled by several calls.
    bool clear = true;
    bool alwaysBlankFirst = false;
    bool appendAll = false;
    bool noItemData = false;  // the entry's text carries the key
    bool once = false;        // a text already at the start of an entry is not added again
};

// A list box or a combo box: the messages differ, the filler's steps do not.
struct Control {
    HWND window;
    bool list;
    void reset() const { SendMessage(window, list ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0); }
    LRESULT add(const std::string& text) const {
        return SendMessage(window, list ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Inserting at index 0 keeps the entry on top even in a control with the sort style, where an
    // added string would go to its sorted place.
    LRESULT insertFirst(const std::string& text) const {
        return SendMessage(window, list ? LB_INSERTSTRING : CB_INSERTSTRING, 0,
                           reinterpret_cast<LPARAM>(text.c_str()));
    }
    void setData(LRESULT index, int32_t data) const {
        // A failed add returns a negative index. Without this test, -1 would make LB_SETITEMDATA
        // write the data to every item of a list box.
        if (index < 0) return;
        SendMessage(window, list ? LB_SETITEMDATA : CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    }
    // The search starts before the first entry, ignores case and matches beginnings: with "ABC"
    // listed, "AB" counts as present, but with only "AB" listed, "ABC" does not.
    bool startsAnEntry(const std::string& text) const {
        return SendMessage(window, list ? LB_FINDSTRING : CB_FINDSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(text.c_str())) >= 0;
    }
    void clearSelection() const { SendMessage(window, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(-1), 0); }
};

// List messages are used only when the caller permits a list and the id is kObjectListControl; any
// other id gets combo messages. A loader whose list may have another id has to build its Control
// directly.
Control ControlOf(HWND dialog, int32_t id, bool listOrCombo) {
    return Control{GetDlgItem(dialog, id), listOrCombo && id == kObjectListControl};
}

// With Extras::Both, selector 3 gives blank, ALL, then the records. With BlankOnly the same
// selector gives just the blank, and selector 2 gives nothing.
void AddExtras(const Control& c, const FillPlan& plan) {
    bool blank = false, all = false;
    switch (plan.extras) {
    case Extras::Both:
        blank = plan.selector == 1 || plan.selector == 3;
        all = plan.selector == 2 || plan.selector == 3;
        break;
    case Extras::BlankOnly: blank = plan.selector == 1 || plan.selector == 3; break;
    case Extras::AllOnly: all = plan.selector == 2 || plan.selector == 3; break;
    case Extras::None: break;
    }
    // ALL goes in before the blank: each is inserted at index 0, so the later one ends up on top.
    if (all) c.setData(c.insertFirst(kAllEntry), 0);
    if (blank || plan.alwaysBlankFirst) c.setData(c.insertFirst(kBlankEntry), 0);
}

// Runs a plan in a fixed order: lock, clear, add the records, release, then the fixed entries and
// the selection. With openFirst the lock comes before the clearing, so that a failure can leave
// the old entries in place.
void FillControl(const Control& c, const FillPlan& plan) {
    if (c.window == 0) return;
    // This starting value lets a plan with openTable false pass the Failed tests below and reach
    // the walk without a lock.
    int32_t code = repo_lock::AlreadyReady;
    if (plan.openFirst && plan.openTable) {
        code = LockRepoTable(plan.table, plan.field);
        if (code == repo_lock::Failed) return;
    }
    if (plan.clear) c.reset();
    if (!plan.openFirst && plan.openTable) {
        code = LockRepoTable(plan.table, plan.field);
        // The control is already empty at this point, so a failure leaves it empty. With
        // keepOnFailure the code stays Failed, which skips both the walk and the release but still
        // adds the fixed entries.
        if (code == repo_lock::Failed && !plan.keepOnFailure) return;
    }
    auto visit = [&](const uint8_t* r) {
        if (plan.filter && !plan.filter(r)) return;
        std::string text = plan.text ? plan.text(r)
                                     : bytes::load_text(r, static_cast<size_t>(plan.textOffset),
                                                        static_cast<size_t>(plan.textWidth));
        // The text is tested before it is added, so of several records with the same text only the
        // first one visited gives the entry and its key.
        if (plan.once && c.startsAnEntry(text)) return;
        // In a sorted control the new entry can land anywhere, so the key is attached at the index
        // the control returns and not at a running count.
        const LRESULT index = c.add(text);
        if (plan.noItemData) return;
        const int32_t key = bytes::load_i32(r, static_cast<size_t>(plan.keyOffset));
        c.setData(index, key);
    };
    if (code != repo_lock::Failed) {
        if (plan.find) {
            std::vector<std::vector<uint8_t>> found;
            int32_t value = plan.findValue;
            // A search that does not return Ok adds no records, but the table is still released
            // and the fixed entries still follow.
            if (FindRecords(plan.table, plan.field, &value, found) == repo_status::Ok) {
                for (const auto& r : found) visit(r.data());
            }
        } else {
            WalkIndex(plan.table, plan.field, visit);
        }
        // The code from LockRepoTable is handed back with the same table and field. Plans that did
        // not lock must not release.
        if (plan.openTable) ReleaseRepoTable(code, plan.table, plan.field);
    }
    // This runs after the records, so in an unsorted control ALL stands last, unlike the ALL of
    // AddExtras, which goes on top.
    if (plan.appendAll) c.setData(c.add(kAllEntry), 0);
    AddExtras(c, plan);
    if (plan.clearSelection) c.clearSelection();
}

// The name of a process: its open copy's when it is open (a name changed in its window shows).
std::string ProcessNameOf(const uint8_t* stored) {
    std::array<uint8_t, kProcessRecordSize> open{};
    int32_t id = bytes::load_i32(stored, 0);
    // The result 0 means that the buffer was filled from the open copy; with any other result the
    // stored record supplies the name.
    const uint8_t* r = ReadOpenProcessRecord(id, open.data()) == 0 ? open.data() : stored;
    return bytes::load_text(r, 141, 236);
}


// The element texts of the element fillers: the name and the number text joined.
std::string ElementNameAndNumber(const uint8_t* r) { return bytes::load_text(r, 12, 236) + bytes::load_text(r, 248, 3); }

// The resource kind filter of the resource fillers (kind byte 40).
bool ResourceKindMatches(int32_t kindLetter, uint8_t kind) {
    // 'A' takes all kinds, 'R' takes 0 and 1, and 10 takes 2. Any other value is compared as the
    // kind itself, so 3 lists only kind 3.
    if (kindLetter == 'A') return true;
    if (kindLetter == 'R') return kind < 2;
    if (kindLetter == 10) return kind == 2;
    return kind == static_cast<uint8_t>(kindLetter);
}

// The go-to target filter: no external processes (3) and go-to entries (10); modes 4 and 9 list
// no task.
bool GoToTargetTask(int32_t mode, const uint8_t* r) { return mode != 4 && mode != 9 && r[4] != 3 && r[4] != 10; }

// Shared by both process combo loaders. A nonzero keep appends to the present entries, and `more`
// is an optional further condition, with an empty function accepting every record.
void FillProcesses(HWND dialog, int32_t kind, int32_t keep, int32_t controlId, int32_t includeActive, int32_t extras,
                   const std::function<bool(const uint8_t*)>& more) {
    FillPlan p;
    p.table = kProcessListTable;
    p.openTable = false;
    p.clear = keep == 0;
    // The process whose window is active is the current process: the frame makes it current at
    // every command.
    const int32_t active = includeActive != 0 ? 0 : CurrentProcessId();
    p.filter = [kind, active, more](const uint8_t* r) {
        if (r[132] != static_cast<uint8_t>(kind)) return false;
        // An active id of 0 leaves nothing out; it is 0 when includeActive is set or when
        // CurrentProcessId returns 0.
        if (active != 0 && bytes::load_i32(r, 0) == active) return false;
        return !more || more(r);
    };
    p.text = ProcessNameOf;
    p.extras = Extras::BlankOnly;
    p.selector = extras;
    FillControl(ControlOf(dialog, controlId, true), p);
}

FillPlan CurrencyPlan() {
    FillPlan p;
    p.table = 5;
    p.field = 1;
    return p;
}

// Byte 56 is read as signed, so a stored 0xFF matches the value -1, and a value of 255 matches no
// record.
FillPlan OrgUnitPlan(int32_t value) {
    FillPlan p;
    p.table = 2;
    p.field = 1;
    p.filter = [value](const uint8_t* r) { return static_cast<int8_t>(r[56]) == value; };
    return p;
}

}  // namespace

// Lists the records whose byte 106 is 0 and closes with ALL. When the table cannot be opened, ALL
// is the only entry.
void LoadPhiCombo(HWND dialog) {
    FillPlan p;
    p.table = 12;
    p.filter = [](const uint8_t* r) { return r[106] == 0; };
    p.appendAll = true;
    p.keepOnFailure = true;
    FillControl(ControlOf(dialog, 285, false), p);
}

void LoadCurrencyComboPlain(HWND dialog) {
    FillPlan p;
    p.table = 5;
    p.field = 1;
    p.clearSelection = true;
    FillControl(ControlOf(dialog, 631, false), p);
}

void LoadDecisionCombo(HWND dialog, int32_t targetSelector, int32_t decisionType) {
    // Selector 1 fills control 1013, and 0 or 2 fill 739. Any other selector returns with no
    // control touched.
    int32_t id = targetSelector == 1 ? 1013 : (targetSelector == 0 || targetSelector == 2) ? 739 : 0;
    if (id == 0) return;
    FillPlan p;
    p.table = 39;
    p.filter = [decisionType](const uint8_t* r) {
        if (decisionType == 10) return true;
        // Type 3 takes every record except those with byte 48 equal to 1, so 0, 2 and 3 all pass.
        // Type 10 takes all records, and other types need an exact match.
        if (decisionType == 3) return r[48] != 1;
        return r[48] == static_cast<uint8_t>(decisionType);
    };
    p.clearSelection = true;
    FillControl(ControlOf(dialog, id, false), p);
}

void LoadOrgUnitCombo(HWND dialog, int32_t value, int32_t extras, int32_t controlId) {
    FillPlan p;
    p.table = 2;
    p.field = 1;
    p.filter = [value](const uint8_t* r) { return static_cast<int8_t>(r[56]) == value; };
    p.extras = Extras::Both;
    p.selector = extras;
    p.clearSelection = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

// In modes 4 and 9 the filter rejects every task, so the combo is emptied and at most ALL remains,
// when extras is 2 or 3.
void LoadGoToTargetCombo(HWND dialog, int32_t mode, int32_t extras) {
    FillPlan p;
    p.table = 10;
    p.field = 1;
    p.textOffset = 5;
    p.textWidth = 236;
    p.filter = [mode](const uint8_t* r) { return GoToTargetTask(mode, r); };
    p.extras = Extras::AllOnly;
    p.selector = extras;
    p.clearSelection = true;
    p.openFirst = true;
    FillControl(ControlOf(dialog, 1013, false), p);
}

void LoadPhiTypeCombo(HWND dialog, int32_t extras) {
    FillPlan p;
    p.table = 11;
    p.extras = Extras::BlankOnly;
    p.selector = extras;
    p.clearSelection = true;
    p.openFirst = true;
    FillControl(ControlOf(dialog, 705, false), p);
}

// Lists all records but the one with leftOutKey. A caller with nothing to leave out passes 0,
// which drops only a record whose key is 0.
void LoadEmployeeCombo(HWND dialog, int32_t extras, int32_t leftOutKey, int32_t controlId) {
    FillPlan p;
    p.table = 26;
    p.textOffset = 52;
    p.filter = [leftOutKey](const uint8_t* r) { return bytes::load_i32(r, 0) != leftOutKey; };
    p.extras = Extras::BlankOnly;
    p.selector = extras;
    p.clearSelection = true;
    p.openFirst = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

void LoadResourceComboOrList(HWND dialog, int32_t kindLetter, int32_t extras, int32_t controlId,
                             int32_t integrationMode) {
    FillPlan p;
    p.table = 3;
    p.field = 1;
    p.filter = [kindLetter, integrationMode](const uint8_t* r) {
        const uint8_t kind = r[40];
        if (!ResourceKindMatches(kindLetter, kind)) return false;
        // Only kind 3 is divided by integrationMode: 0 lists the records for which
        // IsLumbraneAppRec returns 0, 1 lists the others, and any other mode lists both. With 'A'
        // and mode 1, kinds 0, 1 and 2 are therefore still all listed.
        if (kind != 3 || (integrationMode != 0 && integrationMode != 1)) return true;
        const bool belongs = IsLumbraneAppRec(r, HostServicesWindow()) != 0;
        return integrationMode == 0 ? !belongs : belongs;
    };
    p.extras = Extras::Both;
    p.selector = extras;
    FillControl(ControlOf(dialog, controlId, true), p);
}

void LoadTable6ComboByKey(HWND dialog, int32_t kind, int32_t controlId, int32_t extras) {
    FillPlan p;
    p.table = 6;
    p.find = true;
    // The mask keeps the low byte of the kind, so -1 is searched as 255.
    p.findValue = kind & 0xFF;
    p.textOffset = 5;
    // The records of table 6 begin with the kind byte, so the key lies at 1 to 4 and the text at 5
    // to 40. The default key offset of 0 would mix the kind into the key.
    p.keyOffset = 1;
    p.extras = Extras::Both;
    p.selector = extras;
    p.clearSelection = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

// The kind is fixed at 2 here, and the group at bytes 41 to 44, just after the text, narrows the
// records found.
void LoadTable6ComboKey2(HWND dialog, int32_t group, int32_t controlId, int32_t extras) {
    FillPlan p;
    p.table = 6;
    p.find = true;
    p.findValue = 2;
    p.textOffset = 5;
    p.keyOffset = 1;
    p.filter = [group](const uint8_t* r) { return bytes::load_i32(r, 41) == group; };
    p.extras = Extras::Both;
    p.selector = extras;
    p.openFirst = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

void LoadTable6List(HWND dialog, int32_t kind) {
    HWND list = GetDlgItem(dialog, kObjectListControl);
    // The list is hidden while it fills, so that it does not repaint for each entry. The final
    // ShowWindow is reached even when FillControl returns early, and it leaves the list visible
    // whatever its state was before.
    ShowWindow(list, SW_HIDE);
    FillPlan p;
    p.table = 6;
    p.find = true;
    p.findValue = kind & 0xFF;
    p.textOffset = 5;
    p.keyOffset = 1;
    p.clearSelection = true;
    FillControl(Control{list, true}, p);
    ShowWindow(list, SW_SHOW);
}

void LoadProcessCombo(HWND dialog, int32_t kind, int32_t keep, int32_t controlId, int32_t includeActive,
                      int32_t extras) {
    FillProcesses(dialog, kind, keep, controlId, includeActive, extras, nullptr);
}

// Unlike FillProcesses, this always clears the control and treats it as a list box whatever its
// id.
void LoadProcessList(HWND dialog, int32_t kind, int32_t mode, int32_t controlId, int32_t includeActive) {
    constexpr int32_t kEveryKind = -1;
    constexpr int32_t kDialogProcessesMode = 10;
    constexpr size_t kDialogProcessByte = 640;
    FillPlan p;
    p.table = kProcessListTable;
    p.openTable = false;
    const int32_t active = includeActive != 0 ? 0 : CurrentProcessId();
    p.filter = [kind, mode, active](const uint8_t* r) {
        // The -1 has to be tested before the cast, which would turn it into kind 255. Mode 10
        // further requires a nonzero byte 640.
        if (kind != kEveryKind && r[132] != static_cast<uint8_t>(kind)) return false;
        if (mode == kDialogProcessesMode && r[kDialogProcessByte] == 0) return false;
        return active == 0 || bytes::load_i32(r, 0) != active;
    };
    p.text = ProcessNameOf;
    p.clearSelection = true;
    FillControl(Control{GetDlgItem(dialog, controlId), true}, p);
}

void LoadCalendarComboAt(HWND dialog, int32_t controlId) {
    FillPlan p;
    p.table = 8;
    FillControl(ControlOf(dialog, controlId, false), p);
}

void LoadProcedureCombo(HWND dialog, int32_t controlId, int32_t kind) {
    FillPlan p;
    p.table = 78;
    p.filter = [kind](const uint8_t* r) { return r[40] == static_cast<uint8_t>(kind); };
    FillControl(ControlOf(dialog, controlId, true), p);
}

// kindCode combines a field type with a test of the system byte 121. 5 lists type 5 with any
// system value, 15 lists type 5 with system 0 or 2, and 25 lists type 5 with system 1.
void LoadDataFieldCombo(HWND dialog, int32_t extras, int32_t controlId, int32_t kindCode) {
    FillPlan p;
    p.table = 58;
    p.filter = [kindCode](const uint8_t* r) {
        uint8_t type = r[40], system = r[121];
        // This case must come first: 'a' is 97 and would otherwise go through the subtractions
        // below as a number.
        if (kindCode == 'a') return system == 0 || system == 2;
        int32_t code = kindCode;
        int systemTest = 0;  // 0 none, 1 system kind 1, 2 system kind 0 or 2
        if (code > 20) {
            code -= 20;
            systemTest = 1;
        }
        // This tests the already reduced code. 25 has become 5 and keeps systemTest 1, while 35
        // has become 15, is reduced again to 5 and ends with systemTest 2.
        if (code > 10) {
            code -= 10;
            systemTest = 2;
        }
        if (type != code) return false;
        if (systemTest == 1) return system == 1;
        if (systemTest == 2) return system == 0 || system == 2;
        return true;
    };
    p.extras = Extras::BlankOnly;
    p.selector = extras;
    FillControl(ControlOf(dialog, controlId, false), p);
}

void LoadTable88Combo(HWND dialog, int32_t controlId, int32_t extras) {
    FillPlan p;
    p.table = 88;
    p.extras = Extras::BlankOnly;
    p.selector = extras;
    FillControl(ControlOf(dialog, controlId, true), p);
}

void LoadLocationCombo(HWND dialog, int32_t controlId, int32_t extras) {
    FillPlan p;
    p.table = 30;
    p.extras = Extras::BlankOnly;
    p.selector = extras;
    p.clearSelection = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

// The text is the 21 bytes from 272. The blank entry comes first without a selector, and is all
// the combo holds when the table cannot be opened.
void LoadTable95Combo(HWND dialog, int32_t controlId) {
    FillPlan p;
    p.table = 95;
    p.textOffset = 272;
    p.textWidth = 21;
    p.alwaysBlankFirst = true;
    p.keepOnFailure = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

void LoadCurrencyCombo(HWND dialog) { FillControl(ControlOf(dialog, 631, false), CurrencyPlan()); }

void LoadCalendarCombo(HWND dialog) {
    FillPlan p;
    p.table = 8;
    FillControl(ControlOf(dialog, 1010, false), p);
}

void LoadTable6PairCombos(HWND dialog, int32_t kind, int32_t both) {
    FillPlan p;
    p.table = 6;
    p.find = true;
    p.findValue = kind & 0xFF;
    p.noItemData = true;
    // The entry shows the name with the suffix that WriteItemNumberSuffix makes from the record's
    // number. No item data is set, so the number has to be read back from the text.
    p.text = [](const uint8_t* r) {
        char text[kItemTextSize] = {};
        CopyWithTerminator(text, bytes::load_text(r, 5, 36));
        WriteItemNumberSuffix(text, bytes::load_i32(r, 1));
        return std::string(text);
    };
    FillControl(ControlOf(dialog, 611, false), p);
    // The same plan runs a second time, with its own lock and search, so both combos get their
    // entries by the same rules.
    if (both != 0) FillControl(ControlOf(dialog, 612, false), p);
}

void LoadOrgUnitList(HWND dialog, int32_t value) {
    HWND list = GetDlgItem(dialog, kObjectListControl);
    // Redrawing is off while the list fills and must be switched on again afterwards, or the list
    // would stop showing changes. Early returns of FillControl still come back to that line.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    FillPlan p = OrgUnitPlan(value);
    p.clearSelection = true;
    FillControl(Control{list, true}, p);
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
}

void LoadCurrencyList(HWND dialog) {
    HWND list = GetDlgItem(dialog, kObjectListControl);
    ShowWindow(list, SW_HIDE);
    FillPlan p = CurrencyPlan();
    p.clearSelection = true;
    FillControl(Control{list, true}, p);
    ShowWindow(list, SW_SHOW);
}

void LoadChoiceCombo(HWND dialog, int32_t decisionKey) {
    FillPlan p;
    p.table = 47;
    p.field = 2;
    p.find = true;
    // The decision key is searched whole, without the mask that the kind bytes of table 6 get.
    p.findValue = decisionKey;
    p.clearSelection = true;
    FillControl(ControlOf(dialog, 1013, false), p);
}

void LoadOrgUnitComboExcept(HWND dialog, int32_t value, int32_t extras, int32_t controlId, int32_t unitKey) {
    FillPlan p = OrgUnitPlan(value);
    // This replaces the filter set by OrgUnitPlan and does not add to it, so the test of byte 56
    // has to be repeated here.
    p.filter = [value, unitKey](const uint8_t* r) {
        return static_cast<int8_t>(r[56]) == value && bytes::load_i32(r, 0) != unitKey;
    };
    p.extras = Extras::Both;
    p.selector = extras;
    p.clearSelection = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

void LoadTable68Combo(HWND dialog, int32_t extras, int32_t controlId) {
    FillPlan p;
    p.table = 68;
    p.field = 1;
    p.extras = Extras::Both;
    p.selector = extras;
    p.clearSelection = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

// Finds the records of table 15 whose field 20 is 10 and shows their four-byte text at 277.
// Several records can share a text, so each entry carries the key of the first one visited.
void LoadGoToElementCombo(HWND dialog) {
    FillPlan p;
    p.table = 15;
    p.field = 20;
    p.find = true;
    p.findValue = 10;
    p.textOffset = 277;
    p.textWidth = 4;
    // The key is taken from offset 8 here, while the two other loaders of table 15 take it from
    // offset 4. Item data from these combos is therefore not interchangeable.
    p.keyOffset = 8;
    p.once = true;
    p.clearSelection = true;
    FillControl(ControlOf(dialog, 1013, false), p);
}

void LoadTaskElementCombo(HWND dialog, int32_t controlId) {
    FillPlan p;
    p.table = 15;
    p.field = 20;
    p.find = true;
    p.findValue = 1;
    p.keyOffset = 4;
    p.text = ElementNameAndNumber;
    // The search has already limited field 20 to 1; of those records only the ones with byte 511
    // equal to 1 or 2 are listed.
    p.filter = [](const uint8_t* r) { return r[511] == 1 || r[511] == 2; };
    p.clearSelection = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

void LoadMultiInstanceElementCombo(HWND dialog, int32_t controlId, int32_t elementKey) {
    FillPlan p;
    p.table = 15;
    p.field = 20;
    p.find = true;
    p.findValue = 16;
    p.keyOffset = 4;
    p.text = ElementNameAndNumber;
    // Only records with byte 514 equal to 0 are listed, and the element with elementKey itself is
    // left out.
    p.filter = [elementKey](const uint8_t* r) { return r[514] == 0 && bytes::load_i32(r, 4) != elementKey; };
    p.clearSelection = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

void LoadTaskCombo(HWND dialog, int32_t linkKey, int32_t targetSelector, int32_t taskKind) {
    FillPlan p;
    p.table = 10;
    p.field = 1;
    p.textOffset = 5;
    p.textWidth = 236;
    p.filter = [linkKey, taskKind](const uint8_t* r) {
        if (r[4] != static_cast<uint8_t>(taskKind)) return false;
        // A linkKey of 0 lists every task of the kind. Otherwise the link is read at 245 for kind
        // 2 and at 241 for all other kinds.
        return linkKey == 0 || bytes::load_i32(r, taskKind == 2 ? 245 : 241) == linkKey;
    };
    p.clearSelection = true;
    p.openFirst = true;
    // Every selector other than 1 goes to control 739, whereas LoadDecisionCombo does nothing for
    // selectors outside 0 to 2.
    FillControl(ControlOf(dialog, targetSelector == 1 ? 1013 : 739, false), p);
}

void LoadGoToTargetComboFiltered(HWND dialog, int32_t link1, int32_t link2, int32_t link3, int32_t mode,
                                 int32_t extras) {
    FillPlan p;
    p.table = 10;
    p.field = 1;
    p.textOffset = 5;
    p.textWidth = 236;
    p.filter = [=](const uint8_t* r) {
        if (!GoToTargetTask(mode, r)) return false;
        // A link of 0 normally sets no condition. In mode 2 link1 is compared even when it is 0,
        // so link1 = 0 then lists only the tasks whose field at 241 is 0.
        if ((link1 != 0 || mode == 2) && bytes::load_i32(r, 241) != link1) return false;
        if (link2 != 0 && bytes::load_i32(r, 245) != link2) return false;
        return link3 == 0 || bytes::load_i32(r, 249) == link3;
    };
    p.extras = Extras::AllOnly;
    p.selector = extras;
    p.clearSelection = true;
    p.openFirst = true;
    FillControl(ControlOf(dialog, 1013, false), p);
}

void LoadResourceComboFiltered(HWND dialog, int32_t kindLetter, int32_t extras, int32_t linkValue,
                               int32_t controlId) {
    FillPlan p;
    p.table = 3;
    p.field = 1;
    p.filter = [kindLetter, linkValue](const uint8_t* r) {
        // The kind is tested first, so the link lookup runs only for records of the wanted kind.
        // It runs inside the walk, while table 3 is still locked.
        return ResourceKindMatches(kindLetter, r[40]) && HasTable73Link(linkValue, bytes::load_i32(r, 0)) != 0;
    };
    p.extras = Extras::Both;
    p.selector = extras;
    FillControl(ControlOf(dialog, controlId, true), p);
}

void LoadProcessComboByKind(HWND dialog, int32_t kind, int32_t keep, int32_t controlId, int32_t includeActive,
                            int32_t extras, int32_t group) {
    FillProcesses(dialog, kind, keep, controlId, includeActive, extras,
                  [group](const uint8_t* r) { return bytes::load_i32(r, 634) == group; });
}

void LoadProcedureComboByKind(HWND dialog, int32_t controlId, int32_t kind, int32_t extras) {
    FillPlan p;
    p.table = 78;
    p.filter = [kind](const uint8_t* r) { return r[40] == static_cast<uint8_t>(kind); };
    p.extras = Extras::BlankOnly;
    p.selector = extras;
    FillControl(ControlOf(dialog, controlId, true), p);
}

void LoadTable44Combo(HWND dialog, int32_t controlId) {
    FillPlan p;
    p.table = 44;
    p.textOffset = 262;
    p.textWidth = 78;
    // Only records with byte 260 equal to 12 are listed, by the 78 bytes from 262. As in
    // LoadTable95Combo, the blank entry stands even when the table cannot be opened.
    p.filter = [](const uint8_t* r) { return r[260] == 12; };
    p.alwaysBlankFirst = true;
    p.keepOnFailure = true;
    FillControl(ControlOf(dialog, controlId, false), p);
}

// Hands the loaders to the dialog modules through tables of function pointers. A changed parameter
// list here must be matched in the table that takes the loader.
void InstallObjectDialogFillers() {
    GeneralComboFillers general;
    general.loadCalendarCombo = LoadCalendarCombo;
    general.loadPairCombos = LoadTable6PairCombos;
    SetGeneralComboFillers(general);
    ElementDialogFillers elements;
    elements.loadTaskElementCombo = LoadTaskElementCombo;
    elements.loadResourceCombo = LoadResourceComboOrList;
    elements.loadOrgUnitCombo = LoadOrgUnitCombo;
    elements.loadTable6ComboByKey = LoadTable6ComboByKey;
    elements.loadTable44Combo = LoadTable44Combo;
    elements.loadTable95Combo = LoadTable95Combo;
    SetElementDialogFillers(elements);
    // The present services are fetched, two members are changed and the whole is set again, so
    // services installed earlier are kept. The other tables are built new, and members not
    // assigned keep their defaults.
    NotificationPageServices notification = CurrentNotificationPageServices();
    // The page passes only a control id, so the lambdas supply the rest: no extra entries, no
    // employee key to leave out, and 'a' for data fields of any type with system byte 0 or 2.
    notification.loadEmployeeCombo = [](HWND page, int32_t controlId) { LoadEmployeeCombo(page, 0, 0, controlId); };
    notification.loadDataFieldCombo = [](HWND page, int32_t controlId) { LoadDataFieldCombo(page, 0, controlId, 'a'); };
    SetNotificationPageServices(notification);
    SetProcessComboByKindFiller(LoadProcessComboByKind);
    SingleDialogFillers single;
    single.loadGoToElementCombo = LoadGoToElementCombo;
    single.loadTable6ComboByKey = LoadTable6ComboByKey;
    single.loadMultiInstanceElementCombo = LoadMultiInstanceElementCombo;
    single.loadOrgUnitCombo = LoadOrgUnitCombo;
    single.loadOrgUnitComboExcept = LoadOrgUnitComboExcept;
    single.loadTaskCombo = LoadTaskCombo;
    single.loadProcessComboByKind = LoadProcessComboByKind;
    single.loadProcessCombo = LoadProcessCombo;
    SetSingleDialogFillers(single);
    DecisionComboFillers decisions;
    decisions.loadDecisionCombo = LoadDecisionCombo;
    decisions.loadChoiceCombo = LoadChoiceCombo;
    SetDecisionComboFillers(decisions);
}
