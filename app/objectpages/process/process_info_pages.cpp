// The information page ("TABPATINFO") and, for a generated case, the schedule page ("TABPATSCHED")
// of the process dialog. Both work on the host's working copies of the current process's header
// (421 bytes) and process record (734 bytes); every routine goes through control ids, so a control
// that one template lacks is skipped. The information page stores the header and record last.
//
// States of the working copies: filled by the page-set builder; each validation takes what its
// page shows (a failing step leaves what earlier steps took); the save writes them into the open
// process. The schedule work copy is only ever calculated on, so a trial schedule never reaches the
// working record.
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_pages.h"

#include "app/base/combo_selection.h"
#include "app/base/default_names.h"
#include "app/base/dialog_painting.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/string_resources.h"
#include "app/base/typed_value_text.h"
#include "app/calc/process_calculation.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process_services.h"
#include "app/orgdialogs/date_time_entry.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// File-local names sit in a named namespace, not an anonymous one, so that the library's unity
// build keeps them apart from its other sources; the exported routines open it.
namespace process_info_impl {
using namespace process_page_controls;

// Working header fields.
constexpr size_t kHdrName = 4;
// Kinds 2, 3 and 4 have a caption in ShowProcessKindLabels. The record keeps a kind byte of its
// own at kRecKind, and that one decides the group unit combo and the extra command of the save.
constexpr size_t kHdrKind = 240;
constexpr size_t kHdrProcessIdField = 272;
constexpr size_t kHdrAdministrator = 276;
constexpr size_t kHdrAuditTrail = 280;
constexpr size_t kHdrTerminate = 281;
constexpr size_t kHdrPrompt = 282;
constexpr size_t kHdrEndless = 283;
constexpr size_t kHdrInputContainer = 284;
constexpr size_t kHdrStaffInherited = 285;
constexpr size_t kHdrDuration = 287;  // float, unit byte at 291
constexpr size_t kHdrValidFrom = 292;
constexpr size_t kHdrOwner = 322;
constexpr size_t kHdrWorkflowName = 356;
// Flag and key lie side by side: byte 392 says that the administrator comes from a data field and
// 393 to 396 hold that field's key. Bytes 397 and 398 to 401 do the same for the duration.
// Validation clears flag and key together so that a stale key cannot outlive its flag.
constexpr size_t kHdrAdminFromField = 392;
constexpr size_t kHdrAdminField = 393;
constexpr size_t kHdrDurationFromField = 397;
constexpr size_t kHdrDurationField = 398;
// Working process record fields.
constexpr size_t kRecName = 141;
constexpr size_t kRecKind = 132;
constexpr size_t kRecShownNote = 133;
// Elapsed and working duration are neighbours of five bytes each, 381 to 385 and 386 to 390.
// OnFirstRefresh copies them as one block, so neither offset can move alone.
constexpr size_t kRecElapsed = 381;    // float, unit at 385
constexpr size_t kRecWorking = 386;    // float, unit at 390
constexpr size_t kRecInput = 448;
constexpr size_t kRecOutput = 452;
constexpr size_t kRecUnit = 456;
constexpr size_t kRecRole = 460;
constexpr size_t kRecFunction = 464;
// The start stamp takes 15 bytes, so the finish stamp begins right behind it at 496 + 15 = 511.
// OnFirstRefresh relies on this when it copies both with one memcpy.
constexpr size_t kRecStart = 496;
constexpr size_t kRecFinish = 511;
constexpr size_t kRecScheduleOption = 541;
constexpr size_t kRecNotes = 542;
constexpr size_t kRecLocked = 564;
constexpr size_t kRecAbbreviation = 565;
constexpr size_t kRecValidFrom = 605;
constexpr size_t kRecUnitField = 620;
constexpr size_t kRecRoleField = 624;
constexpr size_t kRecExportType = 628;
constexpr size_t kRecGroupUnit = 634;
constexpr size_t kRecUnitFromField = 638;
constexpr size_t kRecRoleFromField = 639;
constexpr size_t kRecDialogProcess = 640;
constexpr size_t kRecStaffPredefined = 641;
constexpr size_t kRecReturnCode = 642;
constexpr size_t kRecSettingsKey = 643;
constexpr size_t kRecFixedName = 647;
constexpr size_t kRecThirdStructure = 652;
// Names are stored blank-padded to this width without a terminator. In the header the name runs
// from 4 to 238, so writing more than 235 bytes would soon reach the kind byte at 240.
constexpr size_t kNameWidth = 235;
constexpr size_t kAbbreviationWidth = 10;
constexpr size_t kWorkflowNameWidth = 35;
// Eight digits of date, six of time and a terminating zero. A zero first byte means that no stamp
// is set, which is how ShowProcessInfoPage recognises a process without a start.
constexpr size_t kStampBytes = 15;
// Returned by a validation step that has already shown its own message box. The dialog procedure
// still refuses the page but leaves out the catalogue message, so the user is not told twice.
constexpr int32_t kAlreadyReported = 25885;

// Some ids, such as kElementName, kElementNumber and kProcessCombo, have no row in kInfoItems or
// kScheduleItems. ShowProcessKindLabels addresses them all the same, so it can fill a page that
// does contain them.
enum Control : int {
    kName = 450, kNoteText = 1010, kAbbreviation = 451, kLocked = 1031, kDialogProcess = 5555,
    kWorkflowLabel = 1017, kWorkflowName = 458, kWorkflowFill = 1234, kProcessIdCombo = 704,
    kAdministratorCombo = 811, kUnitCombo = 471, kRoleCombo = 239, kFunctionCombo = 287, kOwnerCombo = 812,
    kOwnerLabel = 888, kValidFrom = 7777, kEndless = 1034, kDurationAmount = 1008, kDurationUnit = 1009,
    kDurationFromField = 1035, kDurationFieldCombo = 813, kStaffInherited = 1036, kPrompt = 1033,
    kTerminate = 1032, kAuditTrail = 1037, kInputContainer = 987, kAdminFromField = 1038,
    kUnitFromField = 1039, kRoleFromField = 1040, kStaffPredefined = 1041, kKindCaption = 1022,
    kElementName = 1005, kElementNumber = 1014, kProcessCombo = 1013, kAbbreviationLabel = 1012,
    kGroupUnitCombo = 612, kGroupUnitLabel = 111, kFunctionLabel = 5689, kFunctionButton = 1332,
    kFunctionNote = 989, kLast = 5678, kMinimum = 1003, kMaximum = 1004, kElapsedOption = 10399,
    kWorkingOption = 10388, kStartDate = 453, kFinishDate = 454, kElapsedText = 771, kWorkingText = 772,
    kChoiceList = 401, kScheduleButton = 1330, kUnitsSheet = 824, kRolesSheet = 825, kEmployeeSheet = 1030,
    kFieldsList = 10301,
};

// State shared by the information and the schedule page of one dialog. It outlives the page
// windows, so OnInitDialog and OnClosing have to set up and release its parts for every new run.
struct InfoPagesState {
    // Set by the first PageRefresh so that the recalculation runs once. Each page's WM_INITDIALOG
    // clears it again.
    bool refreshed = false;
    // Set when PageSave has stored everything without an error, and asked for through
    // ProcessInfoPagesSaved after the pages have done their work.
    bool saved = false;
    uint8_t scheduleCopy[kProcessRecordCopySize] = {};
    // The input, output and third structure keys in the order of the structures array in
    // StoreProcessPages. The two lists are compared index by index, so their order must stay the
    // same.
    int32_t rememberedStructures[3] = {};
    // Owned here, while the host's notesBlock holds the same handle. FreeProcessNotes therefore
    // clears the host's copy as well when it frees the block.
    HGLOBAL notes = 0;
    // The lock on table 26 that each page took, with the page window as the key, so that a closing
    // page gives back its own lock and not that of the other page.
    std::vector<std::pair<HWND, int32_t>> employeeLocks;
};

InfoPagesState& InfoPages() {
    // A function-local static is constructed on first use, so the state exists whichever caller
    // comes first.
    static InfoPagesState state;
    return state;
}

const win32::ResetRegistration kResetInfoPages([] {
    // The handle must be freed before the next line assigns a fresh state, which would otherwise
    // overwrite the last reference to the block.
    if (InfoPages().notes) GlobalFree(InfoPages().notes);
    InfoPages() = InfoPagesState{};
});

uint8_t* WorkingHeader() { return ObjectDialogWorkingData().processHeader; }
uint8_t* WorkingRecord() { return ObjectDialogWorkingData().processRecord; }
int32_t Mode() { return OrgValues().editingMode; }
// Modes 1 and 6 are the ones in which staff may come from data fields. They also share the
// workflow name and the valid-from date, so the loading, showing and reading code all test this
// one condition.
bool InputContainerMode() { return Mode() == 1 || Mode() == 6; }

std::string Trimmed(const std::string& text) { return TrimmedText(text); }
// Blank-pads to the full width and cuts longer text. With width 10, "ABC" becomes "ABC" and seven
// blanks. No terminator is written, so a caller that needs one must provide the byte behind the
// field.
void StorePadded(uint8_t* record, size_t offset, size_t width, const std::string& text) {
    std::memset(record + offset, ' ', width);
    std::memcpy(record + offset, text.data(), std::min(width, text.size()));
}

// ---- Combos filled with whole keys ----


// Every record of the table (by key order) that the filter lets through, by its name.
template <typename Filter>
void FillKeyedCombo(HWND page, int id, int32_t table, size_t nameOffset, size_t nameWidth, Filter keep) {
    // A page without this combo leaves before the table is walked, so the same loading routine can
    // run for both templates at no cost.
    if (!Item(page, id)) return;
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    WalkTableInIndexOrder(table, 0, [&](const uint8_t* r) {
        // The first four bytes of a record are its key. It goes into the combo entry as item data,
        // where SelectKey and SelectionKey look for it, so entries with equal names remain
        // distinguishable.
        if (keep(r)) AddKeyed(page, id, StoredText(r, nameOffset, nameWidth), bytes::load_i32(r, 0));
    });
}

void FillDataFields(HWND page, int id) { FillKeyedCombo(page, id, 58, 4, 35, [](const uint8_t*) { return true; }); }
void FillEmployees(HWND page, int id) { FillKeyedCombo(page, id, 26, 52, 35, [](const uint8_t*) { return true; }); }
// Byte 56 of a unit record separates the lists taken from the one table: kind 0 fills the unit and
// group unit combos, kind 2 the function combo.
void FillUnits(HWND page, int id, int8_t kind) {
    FillKeyedCombo(page, id, 2, 4, 35, [kind](const uint8_t* r) { return static_cast<int8_t>(r[56]) == kind; });
}
void FillRoles(HWND page, int id) { FillKeyedCombo(page, id, 3, 4, 35, [](const uint8_t* r) { return r[40] == 2; }); }

void SelectKey(HWND page, int id, int32_t key) {
    if (!Item(page, id)) return;
    // The selection is cleared first, so key 0 and a key that is not in the list both end with
    // nothing selected, instead of leaving the previous entry standing.
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (key == 0) return;
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

// Which staff combos list data fields of the input container instead of their objects.
struct StaffSources {
    bool unitFromField = false;
    bool roleFromField = false;
    bool adminFromField = false;
};

// The sources as the working copies hold them, used when the page is first shown. Outside modes 1
// and 6 a stored flag is ignored and the combos list objects.
StaffSources StoredSources() {
    const uint8_t* h = WorkingHeader();
    const uint8_t* r = WorkingRecord();
    return {InputContainerMode() && r[kRecUnitFromField] == 1, InputContainerMode() && r[kRecRoleFromField] == 1,
            InputContainerMode() && h[kHdrAdminFromField] == 1};
}

// The sources as the boxes stand now. Reloads use these because a box the user has just clicked
// has not reached the working copies yet, which happens only at validation.
StaffSources CheckedSources(HWND page) {
    return {InputContainerMode() && IsChecked(page, kUnitFromField), InputContainerMode() && IsChecked(page, kRoleFromField),
            InputContainerMode() && IsChecked(page, kAdminFromField)};
}

void LoadInfoCombos(HWND page, const StaffSources& from) {
    // Refilling a combo drops its selection, so whoever calls this has to select the keys again
    // afterwards. ShowProcessStaffAndCounts does it from the working copies, ReloadInfoCombos from
    // the keys it noted beforehand.
    if (from.unitFromField) FillDataFields(page, kUnitCombo);
    else FillUnits(page, kUnitCombo, 0);
    if (from.roleFromField) FillDataFields(page, kRoleCombo);
    else FillRoles(page, kRoleCombo);
    if (from.adminFromField) FillDataFields(page, kAdministratorCombo);
    else FillEmployees(page, kAdministratorCombo);
    FillDataFields(page, kDurationFieldCombo);
    FillDataFields(page, kProcessIdCombo);
    FillUnits(page, kFunctionCombo, 2);
    FillEmployees(page, kOwnerCombo);
    FillUnits(page, kGroupUnitCombo, 0);
}

// ---- Painting ----

constexpr int32_t kFramedControls[] = {450, 1005, 453, 454, 140, 1022, 612, 471, 287, 239,
                                       704, 811, 812, 401, 1008, 1009, 771, 772, 451, 458};

void PaintInfoPage(HWND page) {
    // BeginPaint and EndPaint must enclose the drawing even if nothing needs a frame: they
    // validate the update region, without which Windows would keep sending WM_PAINT.
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The routine takes a first and a last index, not a count: the twenty ids of the list give 0
    // and 19.
    DrawDialogControlFrames(dc, page, kFramedControls, 0, static_cast<int32_t>(std::size(kFramedControls)) - 1, 0);
    EndPaint(page, &ps);
}

// ---- Showing ----

void ApplyModeVisibility(HWND page) {
    // Visibility is more than looks here: SelectionKey answers 0 for a hidden combo, so what is
    // hidden for a mode is also read as no choice. The mode 5 list comes after the general rules
    // because it must win over them.
    const int32_t mode = Mode();
    for (int id : std::initializer_list<int>{kDurationFromField, kAdminFromField, kUnitFromField, kRoleFromField, kDurationFieldCombo, kStaffPredefined})
        ShowItem(page, id, mode == 6);
    ShowItem(page, kInputContainer, mode == 1);
    const bool workflow = mode == 1 || mode == 6;
    for (int id : std::initializer_list<int>{kWorkflowLabel, kWorkflowName, kWorkflowFill}) ShowItem(page, id, workflow);
    if (mode == 1) {
        ShowItem(page, kOwnerCombo, false);
        ShowItem(page, kLocked, false);
    }
    // In mode 6 the audit trail is governed by the settings record, from which
    // SyncAuditTrailSetting copies it into the header at the save, so the box is not offered.
    if (mode == 6) ShowItem(page, kAuditTrail, false);
    if (mode == 5) {
        for (int id : std::initializer_list<int>{229, 230, kProcessIdCombo, kAdministratorCombo, kDurationAmount, kDurationUnit, kLast, kMinimum,
                       kMaximum, kInputContainer, kTerminate, kPrompt, kEndless, kDurationFromField, kStaffInherited,
                       kAuditTrail, kAdminFromField, kUnitFromField, kRoleFromField, kDurationFieldCombo, kStaffPredefined,
                       133, 134})
            ShowItem(page, id, false);
    }
    ShowItem(page, kDialogProcess, mode == 4);
    // Hidden in every mode at this point. ShowProcessInfoPage shows the group unit again for mode
    // 4, and ApplyValidFromLayout shows the date for modes 1 and 6, so both must run after this
    // routine.
    ShowItem(page, kGroupUnitCombo, false);
    ShowItem(page, kValidFrom, false);
}

void UpdateInputContainerOptions(HWND page) {
    // A checked "Input Container" box greys the four workflow options. The box is shown in mode 1
    // only; ShowProcessInfoPage calls this in every mode, which leaves the options enabled where
    // the box is not checked.
    const bool on = !IsChecked(page, kInputContainer);
    for (int id : std::initializer_list<int>{kStaffInherited, kAuditTrail, kTerminate, kPrompt}) EnableItem(page, id, on);
}

void UpdateDurationControls(HWND page) {
    // The data field takes precedence over "Endless Duration", and that over the typed amount.
    // ValidateProcessInfoPage reads the choices in the same order, so a change of precedence has
    // to be made in both places.
    if (IsChecked(page, kDurationFromField)) {
        for (int id : std::initializer_list<int>{kEndless, kDurationAmount, kDurationUnit}) EnableItem(page, id, false);
        EnableItem(page, kDurationFieldCombo, true);
        return;
    }
    EnableItem(page, kDurationFieldCombo, false);
    EnableItem(page, kEndless, true);
    const bool limited = !IsChecked(page, kEndless);
    EnableItem(page, kDurationAmount, limited);
    EnableItem(page, kDurationUnit, limited);
}

void UpdateStaffPredefinedControls(HWND page) {
    // Predefined staff replaces the unit, role and administrator choices, so their combos and
    // their source boxes are switched together.
    const bool on = !IsChecked(page, kStaffPredefined);
    for (int id : std::initializer_list<int>{kUnitFromField, kRoleFromField, kAdminFromField, kUnitCombo, kRoleCombo, kAdministratorCombo})
        EnableItem(page, id, on);
}

void ApplyValidFromLayout(HWND page) {
    // The date edit takes over the place of the owner, including its label. As the owner combo is
    // hidden then, validation reads key 0 for it in modes 1 and 6. This has to follow
    // ApplyModeVisibility, which hides the date edit.
    if (!InputContainerMode()) return;
    ShowItem(page, kOwnerCombo, false);
    ShowItem(page, kLocked, false);
    SetItemText(page, kOwnerLabel, "Valid From Date");
    ShowItem(page, kValidFrom, true);
}

// The workflow name made from the name: at most 35 characters, trimmed, an identifier of 28 with the
// suffix, zero-filled to 35.
std::string WorkflowNameFrom(const std::string& name, const char* suffix) {
    // The buffer is zeroed and much longer than 35 characters: strncpy adds no terminator when it
    // copies the full width, and MakeQualifiedIdentifier needs room to work in. The zero stored at
    // index 35 afterwards limits the result.
    char work[300] = {};
    std::strncpy(work, Trimmed(name.substr(0, kWorkflowNameWidth)).c_str(), kWorkflowNameWidth);
    MakeQualifiedIdentifier(work, suffix, 28, false);
    work[kWorkflowNameWidth] = 0;
    return work;
}

// The notes block of the current process: made once per page set, its text loaded by owner.
void AttachProcessNotes() {
    const uint8_t* r = WorkingRecord();
    auto& s = InfoPages();
    // Both pages come through here when they are initialised. The second finds the handle set and
    // loads into the same block instead of allocating another.
    if (!s.notes) s.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, object_notes::kBlockBytes);
    ObjectDialogWorkingData().notesBlock = s.notes;
    auto* block = static_cast<uint8_t*>(GlobalLock(s.notes));
    // A failed allocation or lock ends here, and the page is shown without its notes loaded.
    if (!block) return;
    std::memcpy(block + 4, r + kRecName, kNameWidth);
    bytes::store_i32(block, object_notes::kTextKey, bytes::load_i32(r, kRecNotes));
    // The owner key has to be in the block before LoadNotesByOwner is called, since the text is
    // looked up by it. The save uses the same key to say which process the text belongs to.
    bytes::store_i32(block, object_notes::kOwnerKey, bytes::load_i32(r, 0));
    LoadNotesByOwner(block);
    GlobalUnlock(s.notes);
}

void FreeProcessNotes() {
    auto& s = InfoPages();
    // Each closing page calls this. The first one frees the block and sets the handle to 0, so the
    // second returns here.
    if (!s.notes) return;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(s.notes))) {
        // The contents are released first, while the block is still locked and readable. Remaining
        // locks are then undone because GlobalFree fails on a locked block.
        FreeObjectNotes(block);
        GlobalUnlock(s.notes);
    }
    UnlockAllLocks(s.notes);
    GlobalFree(s.notes);
    // Cleared only if the host still refers to this block, so that a notes block installed by
    // someone else in the meantime stays in place.
    if (ObjectDialogWorkingData().notesBlock == s.notes) ObjectDialogWorkingData().notesBlock = 0;
    s.notes = 0;
}

// A structure key that names no structure (a missing field, one not of type 4, or one of kind 1)
// gives way to the default container structure.
int32_t ContainerOrDefault(int32_t key) {
    if (key != 0) {
        std::vector<std::vector<uint8_t>> found;
        // The length is tested before bytes 40 and 121 are read, so a record too short to hold
        // them counts as no structure and gives way to the default.
        if (FindRecordsLocked(58, 0, key, found) && !found.empty() && found[0].size() > 121 && found[0][40] == 4 &&
            found[0][121] != 1)
            return key;
    }
    return FindDefaultStructureKey();
}

std::string DurationText(const uint8_t* value) {
    // The value is five bytes, a float followed by its unit byte, which is the layout at
    // kRecElapsed and kRecWorking.
    char text[300] = {};
    FormatTypedValue(7, value, text, 0);
    return text;
}

std::string StampText(const char* stamp) {
    char text[300] = {};
    FormatTypedValueForOutput(10, stamp, text, 0);
    return text;
}

// ---- Reading ----

// The whole key of the selected entry while the combo is visible; 0 when none.
int32_t SelectionKey(HWND page, int id) { return ShownControl(page, id) ? SelectedItemData(page, id, 0) : 0; }

int32_t Fail(HWND page, int id, int32_t code) {
    // Moves the focus to the offending control and passes the code through, so that a validation
    // step can report and leave in one return statement. On a page without the control only the
    // code is returned.
    if (HWND control = Item(page, id)) SetFocus(control);
    return code;
}

int32_t ValidateName(HWND page) {
    uint8_t* h = WorkingHeader();
    uint8_t* r = WorkingRecord();
    const std::string name = Trimmed(ItemText(page, kName, 300));
    if (name.empty()) return Fail(page, kName, 2);
    // The edit is read with a limit of 300, well above 235, so an overlong name is noticed and
    // refused here instead of being cut silently.
    if (name.size() > kNameWidth) {
        ShowProcessNameTooLongBox(page);
        return Fail(page, kName, kAlreadyReported);
    }
    // Both name lookups and both stores use the padded form, because names are kept at the full
    // width of 235. The extra byte keeps the text terminated for the calls that expect a C string.
    char padded[kNameWidth + 1] = {};
    std::memset(padded, ' ', kNameWidth);
    std::memcpy(padded, name.data(), name.size());
    SetItemText(page, kName, padded);
    const int32_t own = bytes::load_i32(r, 0);
    // A name may be taken by a process that is open or by one in table 45, so both are searched.
    // The process's own id is passed along because finding itself is no clash.
    if (FindOpenProcessByName(padded, own) != 0) return Fail(page, kName, 4);
    std::vector<std::vector<uint8_t>> named;
    {
        RepoTableLock lock(45, 5);
        if (!lock.failed()) FindRecords(45, 5, padded, named);
    }
    for (const auto& other : named) {
        // Keeping the name unchanged finds the process's own row, which is why the ids are
        // compared. A row shorter than four bytes holds no id and is passed over.
        if (other.size() >= 4 && bytes::load_i32(other.data(), 0) != own) return Fail(page, kName, 4);
    }
    // Header and record each carry the name and must agree. They are written after the last check,
    // so a refused name leaves both as they were.
    std::memcpy(h + kHdrName, padded, kNameWidth);
    std::memcpy(r + kRecName, padded, kNameWidth);
    return 0;
}

int32_t ReadWorkflowNameControl(HWND page) {
    if (!InputContainerMode() || !Item(page, kWorkflowName)) return 0;
    char work[300] = {};
    std::strncpy(work, ItemText(page, kWorkflowName, kWorkflowNameWidth).c_str(), kWorkflowNameWidth);
    const std::string typed = work;
    // SanitizeIdentifier corrects the text in place and reports its changes as bits. Bit 2 or bit
    // 4 refuses the name with 743; a result of 1 is accepted, and the corrected text is put back
    // into the edit below. An empty name skips the check and is stored as zeros.
    const int32_t change = Trimmed(typed).empty() ? 0 : SanitizeIdentifier(work, 32);
    if ((change & 6) != 0) return Fail(page, kWorkflowName, 743);
    uint8_t* h = WorkingHeader();
    // The whole field is cleared first so that a shorter name leaves no tail of the longer one
    // before it. A name of 35 characters fills the field without a terminator.
    std::memset(h + kHdrWorkflowName, 0, kWorkflowNameWidth);
    std::memcpy(h + kHdrWorkflowName, work, std::min(kWorkflowNameWidth, std::strlen(work)));
    SetItemText(page, kWorkflowName, work);
    return 0;
}

// One staff choice: with the box "from input container" checked (modes 1 and 6) the selected data
// field and the flag; otherwise the object.
void ReadStaffChoice(HWND page, int combo, int fromFieldBox, uint8_t* objectRecord, size_t objectAt,
                     uint8_t* fieldRecord, size_t fieldAt, size_t flagAt) {
    const int32_t key = SelectionKey(page, combo);
    // Without a selection nothing is written. The caller must have zeroed keys and flags
    // beforehand, as ValidateProcessInfoPage does, or the previous choice would survive.
    if (key == 0) return;
    if (InputContainerMode() && IsChecked(page, fromFieldBox)) {
        // Example for the role: key 17 with its box checked in mode 6 stores 17 in kRecRoleField,
        // 1 in kRecRoleFromField and 0 in kRecRole. Unchecked, kRecRole gets 17 and the other two
        // become 0. So one of the two keys is set at a time.
        bytes::store_i32(fieldRecord, fieldAt, key);
        fieldRecord[flagAt] = 1;
        bytes::store_i32(objectRecord, objectAt, 0);
    } else {
        bytes::store_i32(objectRecord, objectAt, key);
        fieldRecord[flagAt] = 0;
        bytes::store_i32(fieldRecord, fieldAt, 0);
    }
}

int32_t ReadValidFromDate(HWND page) {
    if (!InputContainerMode() || !Item(page, kValidFrom)) return 0;
    const std::string typed = ItemText(page, kValidFrom, 300);
    // An empty edit is accepted and keeps the date already stored; it does not clear it.
    if (Trimmed(typed).empty()) return 0;
    char stamp[kStampBytes] = {};
    if (typed.size() > 50 || ReadDateTimeEntry(Trimmed(typed).c_str(), stamp) != 0) return Fail(page, kValidFrom, 702);
    // The date goes into both header and record. Fourteen digits are copied and the byte behind
    // them is left alone.
    std::memcpy(WorkingHeader() + kHdrValidFrom, stamp, 14);
    std::memcpy(WorkingRecord() + kRecValidFrom, stamp, 14);
    return 0;
}

// ---- Commands ----

void RunScheduleCommand(HWND page) {
    auto& s = InfoPages();
    // The read goes into the schedule copy, but it also sets the shared calculation values that
    // ComputeLeadTime works with. OnClosing puts those back from the working record, so a trial
    // start does not remain in force after the dialog.
    const int32_t failed = ReadScheduleControls(page, s.scheduleCopy);
    if (failed != 0) {
        ShowCatalogError(GetParent(page), failed, 0);
        return;
    }
    ComputeLeadTime(s.scheduleCopy);
    ShowScheduleValues(page, s.scheduleCopy);
}

void FillWorkflowNameFromName(HWND page, bool overwrite) {
    if (!Item(page, kWorkflowName)) return;
    // While the user types the name, a workflow name that already has text is left alone. The "<<"
    // button passes true and replaces it.
    if (!overwrite && !ItemText(page, kWorkflowName, kWorkflowNameWidth).empty()) return;
    SetItemText(page, kWorkflowName, WorkflowNameFrom(ItemText(page, kName, 300), ""));
}

void OnInitDialog(HWND page) {
    auto& s = InfoPages();
    s.refreshed = false;
    // Only the information page has the name edit, so initialising the schedule page does not wipe
    // out a save already recorded.
    if (Item(page, kName)) s.saved = false;
    // Taken before the page is shown, because showing it fills combos from table 26, and held
    // until this page gets PageClosing.
    s.employeeLocks.emplace_back(page, LockRepoTable(26, 0));
    ShowProcessInfoPage(page);
    SendDlgItemMessageA(page, kName, EM_SETSEL, 0, 1);
    // The copy is made after ShowProcessInfoPage, which may put a default start and default
    // structures into the working record. Copied earlier, the schedule work would begin without
    // them.
    std::memcpy(s.scheduleCopy, WorkingRecord(), kProcessRecordCopySize);
    // Has to come after ShowProcessInfoPage, whose visibility pass hides the date edit again.
    ApplyValidFromLayout(page);
}

void OnClosing(HWND page) {
    auto& s = InfoPages();
    const uint8_t* r = WorkingRecord();
    // Trial schedules may have changed the shared start, finish and duration mode. They are set
    // here from the working record, so the calculation continues with the dialog's values whether
    // it was saved or cancelled.
    CalculationState& calc = CalculationValues();
    std::memcpy(calc.currentProcessStart, r + kRecStart, kStampBytes);
    std::memcpy(calc.projectFinish, r + kRecFinish, kStampBytes);
    calc.durationMode = r[kRecScheduleOption];
    FreeProcessNotes();
    for (auto it = s.employeeLocks.begin(); it != s.employeeLocks.end(); ++it) {
        if (it->first != page) continue;
        ReleaseRepoTable(it->second, 26, 0);
        s.employeeLocks.erase(it);
        // Erasing invalidates the iterator, so the loop must end here. One entry is removed for
        // each closing.
        break;
    }
}

// The first showing of the schedule page recalculates the times; only the figures the calculation
// writes (durations, start and finish) are taken back, so unsaved edits of the information page
// survive. The schedule work copy takes them too: the Schedule button recalculates the lead time
// of one mode only and shows the copy's other one, which would otherwise be the one read before.
void OnFirstRefresh(HWND page) {
    auto& s = InfoPages();
    if (s.refreshed) return;
    s.refreshed = true;
    // The calculation works on the open process, not on the working copies, so its figures are
    // fetched with a separate read. If that read fails, both copies keep the values they had.
    CalculateProcess(calculation_kind::TimesOnly);
    uint8_t fresh[kProcessRecordCopySize] = {};
    if (ReadOpenProcessRecord(CurrentProcessId(), fresh) == 0) {
        for (uint8_t* r : {WorkingRecord(), s.scheduleCopy}) {
            // 391 - 381 = 10 bytes: two floats, each with its unit byte.
            std::memcpy(r + kRecElapsed, fresh + kRecElapsed, 391 - kRecElapsed);
            // Two stamps of 15 bytes, 496 to 525, which covers start and finish.
            std::memcpy(r + kRecStart, fresh + kRecStart, 2 * kStampBytes);
        }
    }
    ShowScheduleValues(page, WorkingRecord());
}

bool OnCommand(HWND page, int id, int code) {
    // Clicks on check boxes are handled first and fall through to the second switch, which goes by
    // id. An id could be listed in both and would then get both reactions.
    if (code == BN_CLICKED) {
        switch (id) {
        case kInputContainer: UpdateInputContainerOptions(page); break;
        case kEndless:
        case kDurationFromField: UpdateDurationControls(page); break;
        case kAdminFromField:
        case kUnitFromField:
        case kRoleFromField: ReloadInfoCombos(page); break;
        case kStaffPredefined: UpdateStaffPredefinedControls(page); break;
        default: break;
        }
    }
    switch (id) {
    case IDOK:
    case IDCANCEL:
    // The pages are children of the dialog, so OK and Cancel are passed on to it. The parent then
    // validates, saves and closes through the page messages.
    case 407: SendMessageA(GetParent(page), WM_COMMAND, MAKEWPARAM(id, code), 0); return false;
    case kName:
        // EN_UPDATE arrives with every edit of the name. The call fills the workflow name only as
        // long as it is empty.
        if (code == EN_UPDATE) FillWorkflowNameFromName(page, false);
        return false;
    case kWorkflowFill: FillWorkflowNameFromName(page, true); return true;
    case kScheduleButton: RunScheduleCommand(page); return true;
    case kUnitsSheet:
    case kFunctionButton:
    case kRolesSheet:
    case kEmployeeSheet:
    case kFieldsList:
        // Once the sheet is closed its lists may differ.
        OpenProcessPageSheet(GetParent(page), id);
        ReloadInfoCombos(page);
        return true;
    default: return false;
    }
}

}  // namespace process_info_impl


int32_t ShowProcessKindLabels(HWND page) {
    using namespace process_info_impl;
    const uint8_t* h = WorkingHeader();
    const uint8_t* r = WorkingRecord();
    UINT kindText = 0, kindShort = 0;
    // A kind without a case leaves both string numbers 0, and the caption keeps what it showed
    // before.
    switch (h[kHdrKind]) {
    case 3: kindText = 923, kindShort = 917; break;
    case 2: kindText = 913, kindShort = 922; break;
    case 4: kindText = 925, kindShort = 926; break;
    default: break;
    }
    if (kindText != 0) SetItemText(page, kKindCaption, MainString(kindText) + " (" + MainString(kindShort) + ")");
    SetItemText(page, kName, StoredText(h, kHdrName, kNameWidth));
    SetItemText(page, kElementName, StoredText(r, kRecName, kNameWidth));
    // The element number is two characters without a terminator, so its length is given
    // explicitly.
    SetItemText(page, kElementNumber, std::string(reinterpret_cast<const char*>(ObjectDialogWorkingData().element + 248), 2));
    if (Item(page, kProcessCombo)) {
        const std::string name = StoredText(r, kRecName, kNameWidth);
        // The search starts at the top of the list because of the index -1. A name that is not
        // found yields CB_ERR, also -1, and setting that clears the selection.
        const LRESULT at = SendDlgItemMessageA(page, kProcessCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(name.c_str()));
        SendDlgItemMessageA(page, kProcessCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    return 0;
}

void ShowProcessStaffAndCounts(HWND page) {
    using namespace process_info_impl;
    const uint8_t* h = WorkingHeader();
    const uint8_t* r = WorkingRecord();
    const std::string abbreviation = StoredText(r, kRecAbbreviation, kAbbreviationWidth);
    SetItemText(page, kAbbreviation, abbreviation);
    SetItemText(page, kAbbreviationLabel, abbreviation);
    // These must be the same sources that LoadInfoCombos was called with. A data field key is
    // found only in a combo filled with data fields, so a mismatch would leave the combo without a
    // selection.
    const StaffSources from = StoredSources();
    SetCheck(page, kUnitFromField, from.unitFromField);
    SetCheck(page, kRoleFromField, from.roleFromField);
    SetCheck(page, kAdminFromField, from.adminFromField);
    SelectKey(page, kUnitCombo, bytes::load_i32(r, from.unitFromField ? kRecUnitField : kRecUnit));
    SelectKey(page, kFunctionCombo, bytes::load_i32(r, kRecFunction));
    SelectKey(page, kRoleCombo, bytes::load_i32(r, from.roleFromField ? kRecRoleField : kRecRole));
    SelectDataFieldInCombo(page, bytes::load_i32(h, kHdrProcessIdField), kProcessIdCombo);
    if (from.adminFromField) SelectDataFieldInCombo(page, bytes::load_i32(h, kHdrAdminField), kAdministratorCombo);
    else SelectEmployeeInCombo(page, bytes::load_i32(h, kHdrAdministrator), kAdministratorCombo);
    SelectEmployeeInCombo(page, bytes::load_i32(h, kHdrOwner), kOwnerCombo);
}

// Fills the page from the working copies, and on the way completes them: a missing start becomes
// today, a duration of zero becomes endless, and unusable structure keys become the default
// container. Both pages call it at initialisation, and it must precede anything that copies the
// working record or adjusts visibility further.
int32_t ShowProcessInfoPage(HWND page) {
    using namespace process_info_impl;
    uint8_t* h = WorkingHeader();
    uint8_t* r = WorkingRecord();
    const int32_t mode = Mode();
    ShowProcessKindLabels(page);
    // A nonzero value at kRecFixedName locks the name against editing; the text is still shown.
    EnableItem(page, kName, bytes::load_i32(r, kRecFixedName) == 0);
    ApplyModeVisibility(page);
    if (GetDlgItem(page, kName)) SetWindowTextA(GetParent(page), "Info");
    SetCheck(page, kLocked, r[kRecLocked] == 1);
    // Notes are attached only if the record belongs to the current process. Id 0 is excluded
    // because it would match when no process is open.
    if (bytes::load_i32(r, 0) == CurrentProcessId() && bytes::load_i32(r, 0) != 0) AttachProcessNotes();
    // Schedule option and start date.
    SetCheck(page, kElapsedOption, r[kRecScheduleOption] == 0);
    SetCheck(page, kWorkingOption, r[kRecScheduleOption] != 0);
    if (r[kRecStart] == 0) {
        char today[9] = {};
        char start[7] = {};
        GetTodayDateStamp(today);
        GetDefaultStartTime(start);
        // Eight characters of date and six of time make 14; with the terminator that snprintf
        // adds, they fill the 15 bytes exactly.
        std::snprintf(reinterpret_cast<char*>(r + kRecStart), kStampBytes, "%.8s%.6s", today, start);
    }
    // The lists must be filled before the next line selects in them, and from the same stored
    // sources.
    LoadInfoCombos(page, StoredSources());
    ShowProcessStaffAndCounts(page);
    // Duration units and the workflow-engine options.
    if (Item(page, kDurationUnit)) FillDurationUnitCombo(page, kDurationUnit);
    SetCheck(page, kAuditTrail, h[kHdrAuditTrail] == 1);
    SetCheck(page, kTerminate, h[kHdrTerminate] == 1);
    SetCheck(page, kPrompt, h[kHdrPrompt] == 1);
    SetCheck(page, kStaffPredefined, r[kRecStaffPredefined] == 1);
    // 0 is last, 1 minimum and any other value maximum. Validation writes back 0, 1 or 2
    // accordingly.
    SetCheck(page, r[kRecReturnCode] == 0 ? kLast : r[kRecReturnCode] == 1 ? kMinimum : kMaximum, true);
    if (mode == 1) SetCheck(page, kInputContainer, h[kHdrInputContainer] == 1);
    // Duration.
    if (mode == 6 && h[kHdrDurationFromField] == 1 && bytes::load_i32(h, kHdrDurationField) != 0) {
        SetCheck(page, kDurationFromField, true);
        SelectDataFieldInCombo(page, bytes::load_i32(h, kHdrDurationField), kDurationFieldCombo);
    } else {
        // A duration of zero is treated as unlimited. The flag is set in the working header too,
        // so the box and the header agree from here on.
        if (bytes::load_f32(h, kHdrDuration) == 0.0f) h[kHdrEndless] = 1;
        if (h[kHdrEndless] == 1) {
            SetCheck(page, kEndless, true);
        } else {
            char amount[300] = {};
            FormatTypedValue(2, h + kHdrDuration, amount, 0);
            SetItemText(page, kDurationAmount, amount);
            // The unit byte behind the float doubles as the index in the unit combo, so the order
            // in which that combo is filled is part of the stored format.
            SendDlgItemMessageA(page, kDurationUnit, CB_SETCURSEL, h[kHdrDuration + 4], 0);
        }
    }
    SetCheck(page, kStaffInherited, h[kHdrStaffInherited] == 1);
    UpdateDurationControls(page);
    // The decision choices of a generated case.
    if (HWND list = Item(page, kChoiceList)) {
        SendMessageA(list, LB_SETHORIZONTALEXTENT, 600, 0);
        // List box tab stops count in dialog units, of which four make the average character
        // width. A base width of 8 pixels gives unit 2 and stops at 128 and 256.
        const int unit = LOWORD(GetDialogBaseUnits()) / 4;
        int stops[2] = {64 * unit, 128 * unit};
        SendMessageA(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
        LoadDecisionChoiceList(page);
    }
    // The structures as they were, for the change notices of the save; a key naming no structure
    // gives way to the default container.
    auto& s = InfoPages();
    // Taken before the stores below can replace the keys. The third structure is remembered for
    // the comparison as well, although it gets no default here.
    s.rememberedStructures[0] = bytes::load_i32(r, kRecInput);
    s.rememberedStructures[1] = bytes::load_i32(r, kRecOutput);
    s.rememberedStructures[2] = bytes::load_i32(r, kRecThirdStructure);
    bytes::store_i32(r, kRecInput, ContainerOrDefault(bytes::load_i32(r, kRecInput)));
    bytes::store_i32(r, kRecOutput, ContainerOrDefault(bytes::load_i32(r, kRecOutput)));
    // Workflow name and the group unit of the e-commerce mode.
    SetItemText(page, kWorkflowName, StoredText(h, kHdrWorkflowName, kWorkflowNameWidth));
    if (mode == 4 && r[kRecKind] != 5) {
        ShowItem(page, kGroupUnitCombo, true);
        ShowItem(page, kGroupUnitLabel, true);
        SelectKey(page, kGroupUnitCombo, bytes::load_i32(r, kRecGroupUnit));
    }
    UpdateInputContainerOptions(page);
    SetItemText(page, kWorkflowLabel, MainString(mode == 1 ? 1154 : 1153));
    if (Item(page, kValidFrom)) SetItemText(page, kValidFrom, StampText(reinterpret_cast<const char*>(h + kHdrValidFrom)));
    // With export type 2 the function controls disappear, and validation then stores function key
    // 0, since a hidden combo counts as having no choice.
    if (InputContainerMode() && r[kRecExportType] == 2) {
        for (int id : std::initializer_list<int>{kFunctionLabel, kFunctionCombo, kFunctionButton, kFunctionNote}) ShowItem(page, id, false);
    }
    if (mode == 6) UpdateStaffPredefinedControls(page);
    if (Item(page, kNoteText)) {
        char text[4096] = {};
        if (ReadNoteTextInto(bytes::load_i32(r, kRecShownNote), text, sizeof text) != 0) SetItemText(page, kNoteText, text);
    }
    return 0;
}

void ReloadInfoCombos(HWND page) {
    using namespace process_info_impl;
    const int combos[] = {kAdministratorCombo, kOwnerCombo, kProcessIdCombo, kDurationFieldCombo, kRoleCombo, kUnitCombo, kFunctionCombo};
    int32_t keys[std::size(combos)] = {};
    for (size_t i = 0; i < std::size(combos); ++i) {
        // The keys are noted before the refill, which empties the lists. A combo that is absent or
        // has no selection counts as key 0 and stays unselected.
        const LRESULT at = Item(page, combos[i]) ? SendDlgItemMessageA(page, combos[i], CB_GETCURSEL, 0, 0) : -1;
        keys[i] = at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, combos[i], CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }
    // Goes by the boxes as they stand, so clicking "Input Container" switches the list of its
    // combo at once. A noted key that the new list lacks ends with no selection.
    LoadInfoCombos(page, CheckedSources(page));
    for (size_t i = 0; i < std::size(combos); ++i) SelectKey(page, combos[i], keys[i]);
}

void SelectDataFieldInCombo(HWND page, int32_t key, int32_t control) {
    using namespace process_info_impl;
    SelectKey(page, control, key);
}
void SelectEmployeeInCombo(HWND page, int32_t key, int32_t control) {
    using namespace process_info_impl;
    SelectKey(page, control, key);
}
int32_t SelectedComboKey(HWND page, int32_t control) {
    using namespace process_info_impl;
    return SelectionKey(page, control);
}

int32_t ReadScheduleControls(HWND page, uint8_t* record) {
    using namespace process_info_impl;
    // Takes option and start date into the given record and into the shared calculation values.
    // Validation passes the working record; the Schedule button passes the schedule copy, which
    // keeps a trial out of what is saved.
    const uint8_t option = IsChecked(page, kElapsedOption) ? 0 : 1;
    record[kRecScheduleOption] = option;
    CalculationValues().durationMode = option;
    const std::string start = Trimmed(ItemText(page, kStartDate, 70));
    // 109 stands for an empty or overlong entry, 111 for one that cannot be read as a date. In
    // both cases the start in the record stays, while the option has already been taken.
    if (start.empty() || start.size() > 30) return Fail(page, kStartDate, 109);
    SetItemText(page, kStartDate, start);
    char stamp[kStampBytes] = {};
    if (ReadDateTimeEntry(start.c_str(), stamp) != 0) return Fail(page, kStartDate, 111);
    std::memcpy(CalculationValues().currentProcessStart, stamp, kStampBytes);
    std::memcpy(record + kRecStart, stamp, kStampBytes);
    return 0;
}

void ShowScheduleValues(HWND page, const uint8_t* record) {
    using namespace process_info_impl;
    SetItemText(page, kStartDate, StampText(reinterpret_cast<const char*>(record + kRecStart)));
    // Unlike the other values, the finish comes from the shared calculation state and not from the
    // record passed in, so it shows the latest calculation.
    SetItemText(page, kFinishDate, StampText(CalculationValues().projectFinish));
    SetItemText(page, kElapsedText, DurationText(record + kRecElapsed));
    SetItemText(page, kWorkingText, DurationText(record + kRecWorking));
}

void LoadDecisionChoiceList(HWND page) {
    using namespace process_info_impl;
    HWND list = Item(page, kChoiceList);
    if (!list) return;
    std::vector<std::vector<uint8_t>> rows;
    // The rows are copied first and the table is not being walked during the loop, so the loop is
    // free to delete rows as it goes.
    if (CopyRecordsInIndexOrder(50, 0, rows) != repo_status::Ok) return;
    // The list stays hidden while it is rebuilt, so it is not painted row by row.
    ShowWindow(list, SW_HIDE);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    const auto nameOf = [](int32_t table, int32_t key, std::string& name) {
        std::vector<std::vector<uint8_t>> found;
        if (!FindRecordsLocked(table, 0, key, found) || found.empty()) return false;
        name = StoredText(found[0].data(), 4, 35);
        return true;
    };
    // A row whose decision or choice is gone is deleted; the first delete that fails is shown once.
    int32_t failed = 0;
    const auto dropRow = [&failed](const std::vector<uint8_t>& row) {
        const int32_t status = WriteRepoRecordLocked(repo_write::Delete, 50, row.data());
        // Only the first failure is kept, and the remaining rows are still processed.
        if (failed == 0) failed = status;
    };
    for (const auto& row : rows) {
        std::string decision, choice;
        // Bytes 4 to 7 of a row hold the decision key and 8 to 11 the choice key.
        if (!nameOf(39, bytes::load_i32(row.data(), 4), decision)) {
            dropRow(row);
            continue;
        }
        const int32_t choiceKey = bytes::load_i32(row.data(), 8);
        // -1 marks a decision for which none of the choices was taken and shows as "NONE". Key 0
        // is not looked up: the row stays with an empty choice column. Any other key must exist in
        // table 47.
        if (choiceKey == -1) {
            choice = "NONE";
        } else if (choiceKey != 0 && !nameOf(47, choiceKey, choice)) {
            dropRow(row);
            continue;
        }
        // The tabs line up with the two stops that ShowProcessInfoPage sets just before it calls
        // this.
        const std::string line = " " + decision + "\t" + choice + "\t";
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ShowWindow(list, SW_SHOW);
    // Reported once the list is complete and visible again, so the message box does not stand over
    // a hidden list.
    if (failed != 0) ShowCatalogError(GetParent(page), 0, failed);
}

// Reads the controls into the working copies and returns 0 or the code of the first step that
// failed. The order matters: keys and flags are reset halfway through, and the steps after that
// set only what the page has chosen. Nothing reaches the open process here; that is left to
// StoreProcessPages.
int32_t ValidateProcessInfoPage(HWND page) {
    using namespace process_info_impl;
    // The schedule page has none of the information controls: only its own values are taken.
    if (!Item(page, kName)) return ShownControl(page, kStartDate) ? ReadScheduleControls(page, WorkingRecord()) : 0;
    uint8_t* h = WorkingHeader();
    uint8_t* r = WorkingRecord();
    const int32_t mode = Mode();
    if (ShownControl(page, kName)) {
        if (const int32_t failed = ValidateName(page)) return failed;
    }
    r[kRecLocked] = IsChecked(page, kLocked) ? 1 : 0;
    // Eleven bytes are cleared and ten are then filled with padded text, which leaves a zero
    // behind the abbreviation.
    std::memset(r + kRecAbbreviation, 0, kAbbreviationWidth + 1);
    const std::string abbreviation = Trimmed(ItemText(page, kAbbreviation, 300));
    if (abbreviation.size() > kAbbreviationWidth) return Fail(page, kAbbreviation, 1127);
    StorePadded(r, kRecAbbreviation, kAbbreviationWidth, abbreviation);
    // Without a selection the stored process id field is kept, whereas the function below is
    // stored even as 0 and can thus be cleared.
    if (const int32_t key = SelectionKey(page, kProcessIdCombo)) bytes::store_i32(h, kHdrProcessIdField, key);
    bytes::store_i32(r, kRecFunction, SelectionKey(page, kFunctionCombo));
    if (ShownControl(page, kStartDate)) {
        if (const int32_t failed = ReadScheduleControls(page, r)) return failed;
    }
    h[kHdrAuditTrail] = IsChecked(page, kAuditTrail) ? 1 : 0;
    h[kHdrTerminate] = IsChecked(page, kTerminate) ? 1 : 0;
    h[kHdrPrompt] = IsChecked(page, kPrompt) ? 1 : 0;
    // ReadStaffChoice writes nothing for a combo without a selection, so everything it may set is
    // cleared first. Without this a choice the user removed would come back.
    for (size_t at : {kRecUnit, kRecRole, kRecUnitField, kRecRoleField}) bytes::store_i32(r, at, 0);
    for (size_t at : {kHdrAdministrator, kHdrOwner, kHdrAdminField, kHdrDurationField}) bytes::store_i32(h, at, 0);
    // 292 - 283 = 9 bytes: the endless, input container and staff inherited flags, byte 286, and
    // the duration with its unit. It stops right before the valid-from date. The lines below set
    // again what the page shows, so they must not move above this one.
    std::memset(h + kHdrEndless, 0, 292 - kHdrEndless);
    h[kHdrDurationFromField] = 0;
    h[kHdrAdminFromField] = 0;
    r[kRecUnitFromField] = 0;
    r[kRecRoleFromField] = 0;
    if (const int32_t failed = ReadWorkflowNameControl(page)) return failed;
    h[kHdrStaffInherited] = IsChecked(page, kStaffInherited) ? 1 : 0;
    // Set in mode 1 only; in the other modes the flag stays at the 0 written by the clearing
    // above.
    if (mode == 1) h[kHdrInputContainer] = IsChecked(page, kInputContainer) ? 1 : 0;
    r[kRecStaffPredefined] = IsChecked(page, kStaffPredefined) ? 1 : 0;
    r[kRecReturnCode] = IsChecked(page, kMinimum) ? 1 : IsChecked(page, kMaximum) ? 2 : 0;
    ReadStaffChoice(page, kRoleCombo, kRoleFromField, r, kRecRole, r, kRecRoleField, kRecRoleFromField);
    ReadStaffChoice(page, kUnitCombo, kUnitFromField, r, kRecUnit, r, kRecUnitField, kRecUnitFromField);
    ReadStaffChoice(page, kAdministratorCombo, kAdminFromField, h, kHdrAdministrator, h, kHdrAdminField, kHdrAdminFromField);
    bytes::store_i32(h, kHdrOwner, SelectionKey(page, kOwnerCombo));
    // The same precedence as in UpdateDurationControls: data field, then endless, then the typed
    // amount. The kinds not chosen keep the zeros from the clearing, so one form of duration is
    // stored at most.
    if (mode == 6 && IsChecked(page, kDurationFromField)) {
        h[kHdrDurationFromField] = 1;
        bytes::store_i32(h, kHdrDurationField, SelectionKey(page, kDurationFieldCombo));
    } else if (IsChecked(page, kEndless)) {
        h[kHdrEndless] = 1;
    } else if (ShownControl(page, kDurationAmount)) {
        if (const int32_t failed = ReadDurationControls(page, kDurationAmount, kDurationUnit, h + kHdrDuration)) return failed;
    }
    if (mode == 4) r[kRecDialogProcess] = IsChecked(page, kDialogProcess) ? 1 : 0;
    // Last step, so its result is that of the whole validation.
    return ReadValidFromDate(page);
}

void SyncAuditTrailSetting() {
    using namespace process_info_impl;
    uint8_t* h = WorkingHeader();
    uint8_t* settings = ObjectDialogWorkingData().settings;
    // The setting lives in header and settings record, and one has to follow the other. In mode 6
    // the settings byte rules, 2 giving header flag 1 and other values 0; otherwise the header
    // flag rules and gives 2 or 0. It must run before StoreProcessPages, which writes both.
    if (Mode() == 6) h[kHdrAuditTrail] = settings[10] == 2 ? 1 : 0;
    else settings[10] = h[kHdrAuditTrail] == 1 ? 2 : 0;
}

// Writes in a fixed order: change notices, notes text, settings record, then header and process
// record of the open process. It returns 0, the repository status of the settings write, or 1 when
// the header or the record could not be written. The steps before the last two fill in the working
// copies that those then store.
int32_t StoreProcessPages() {
    using namespace process_info_impl;
    auto& s = InfoPages();
    uint8_t* h = WorkingHeader();
    uint8_t* r = WorkingRecord();
    const size_t structures[] = {kRecInput, kRecOutput, kRecThirdStructure};
    for (size_t i = 0; i < std::size(structures); ++i) {
        // The notice names the structure the process used before, not the new one.
        if (bytes::load_i32(r, structures[i]) != s.rememberedStructures[i]) AppendProcessChange(21, s.rememberedStructures[i]);
    }
    if (s.notes) {
        if (auto* block = static_cast<uint8_t*>(GlobalLock(s.notes))) {
            SetProcessNotesText(bytes::load_i32(block, object_notes::kOwnerKey),
                                static_cast<HGLOBAL>(bytes::load_u32(block, object_notes::kTextHandle)),
                                bytes::load_i32(block, object_notes::kTextLength));
            // The text key is taken over after SetProcessNotesText and has to be in the working
            // record before WriteOpenProcessRecord stores it.
            bytes::store_i32(r, kRecNotes, bytes::load_i32(block, object_notes::kTextKey));
            GlobalUnlock(s.notes);
        }
    }
    // Must precede UpdateProcessHeader, which stores whatever this leaves in the workflow name.
    // The name has no terminator in the header, so a string of exactly 235 characters is built for
    // the call.
    DefaultNameFrom(std::string(reinterpret_cast<const char*>(h + kHdrName), kNameWidth).c_str(),
                    reinterpret_cast<char*>(h + kHdrWorkflowName));
    uint8_t* settings = ObjectDialogWorkingData().settings;
    const int32_t settingsKey = bytes::load_i32(settings, 0);
    int32_t status = 0;
    // A process without a linked settings record gets one added, and the link is stored only if
    // that succeeded, so the record does not point to settings that were not written. A linked one
    // is updated. With settings key 0 nothing is written to table 94.
    if (bytes::load_i32(r, kRecSettingsKey) == 0 && settingsKey != 0) {
        status = WriteRepoRecordLocked(repo_write::Add, 94, settings);
        if (status == 0) bytes::store_i32(r, kRecSettingsKey, settingsKey);
    } else if (settingsKey != 0) {
        status = WriteRepoRecordLocked(repo_write::Update, 94, settings);
    }
    // Leaves before the header and the record of the open process are touched.
    if (status != 0) return status;
    const int32_t id = bytes::load_i32(r, 0);
    if (UpdateProcessHeader(id, h) != 0) return 1;
    if (WriteOpenProcessRecord(id, r) != 0) return 1;
    // The shared calculation state follows the values just stored, so later calculations start
    // from the saved start and option.
    CalculationState& calc = CalculationValues();
    std::memcpy(calc.currentProcessStart, r + kRecStart, kStampBytes);
    calc.durationMode = r[kRecScheduleOption];
    if (r[kRecKind] == 2) SendMessageA(MainFrameWindow(), WM_COMMAND, 1310, 0);
    // Comes after both writes so that the refresh finds the new values.
    RefreshProcessPresentation(id, 1);
    return 0;
}

bool ProcessInfoPagesSaved() {
    using namespace process_info_impl;
    // True after a successful PageSave, until an information page is initialised or
    // ClearProcessInfoPagesSaved is called.
    return InfoPages().saved;
}

bool OpenProcessPageSheet(HWND owner, int32_t buttonId) {
    // The sheets are reached through installed callbacks. A missing one produces a "not available"
    // message and still counts as handled; false is returned only for an id that is not in the
    // switch.
    const ProcessPageSheets& s = InstalledProcessPageSheets();
    const char* missing = nullptr;
    switch (buttonId) {
    case 824:
    case 1332:
        // Types 0 and 2 are the kinds that FillUnits puts into the unit and function combos, so
        // each button opens the objects its own combo lists.
        if (s.showOrgObjectByType) s.showOrgObjectByType(buttonId == 824 ? 0 : 2, owner);
        else missing = "The organisation sheet";
        break;
    case 825:
        if (s.showRolesSheet) s.showRolesSheet(2, owner);
        else missing = "The roles sheet";
        break;
    case 1030:
        if (s.showEmployeeSheet) s.showEmployeeSheet(owner, 1);
        else missing = "The employee sheet";
        break;
    case 10301:
        if (s.showDataFieldsDialog) s.showDataFieldsDialog(owner, 1, -1);
        else missing = "The data fields list";
        break;
    // On the schedule page this id belongs to the Schedule button, which OnCommand handles itself,
    // so OnCommand does not come here with it.
    case 1330:
        if (s.showServerDialog) s.showServerDialog(owner, 0);
        else missing = "The servers dialog";
        break;
    default: return false;
    }
    if (missing) ShowNotAvailable(owner, missing);
    return true;
}

INT_PTR TabPatInfoDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace process_info_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_PAINT: PaintInfoPage(page); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    // Returning 0 for the colour messages lets Windows use its default colours.
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG: OnInitDialog(page); return TRUE;
    case WM_COMMAND: return OnCommand(page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case opm::PageValidate: {
        const int32_t failed = ValidateProcessInfoPage(page);
        if (failed != 0 && failed != kAlreadyReported) ShowCatalogError(GetParent(page), failed, 0);
        // The host reads 1 as a refusal. A failure that has already been reported refuses the page
        // just as any other does; it merely skips the message above.
        AnswerPageHost(lParam, failed != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        // Has to run before the store, so that the header and the settings record are written with
        // the same audit trail value.
        SyncAuditTrailSetting();
        // A write that fails is reported and refuses the OK: the dialog stays open on the values.
        const int32_t status = StoreProcessPages();
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        else InfoPages().saved = true;
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing: OnClosing(page); AnswerPageHost(lParam, 0); return TRUE;
    // Sent each time the page is to be refreshed; OnFirstRefresh itself makes sure that only the
    // first one recalculates.
    case opm::PageRefresh: OnFirstRefresh(page); AnswerPageHost(lParam, 0); return TRUE;
    default: return FALSE;
    }
}

// ---- Templates ----

namespace process_info_impl {

constexpr DWORD kReadOnlyEdit = ES_AUTOHSCROLL | ES_READONLY;
constexpr DWORD kDropDown = CBS_DROPDOWNLIST | WS_VSCROLL;

// The kName row is also what identifies this page: OnInitDialog and ValidateProcessInfoPage test
// for that control to tell the information page from the schedule page.
const DialogItem kInfoItems[] = {
    {kKindCaption, "Static", ""},
    {IDC_STATIC, "Static", "Process"},
    {kName, "Edit", "", ES_AUTOHSCROLL},
    {IDC_STATIC, "Static", "DB"},
    {kNoteText, "Edit", "", kReadOnlyEdit},
    {IDC_STATIC, "Static", "Abbreviation"},
    {kAbbreviation, "Edit", "", ES_AUTOHSCROLL},
    {kLocked, "Button", "Locked", BS_AUTOCHECKBOX},
    {kDialogProcess, "Button", "Dialog Process", BS_AUTOCHECKBOX, -1, -1, 0, 0, 0, true},
    {kWorkflowLabel, "Static", "Drenn Workflow Name"},
    {kWorkflowName, "Edit", "", ES_AUTOHSCROLL},
    {IDC_STATIC, "Static", "Process Id"},
    {kProcessIdCombo, "ComboBox", "", kDropDown, -1, -1, 0, 100},
    {IDC_STATIC, "Static", "Administrator"},
    {kAdministratorCombo, "ComboBox", "", kDropDown, -1, -1, 0, 100},
    {kAdminFromField, "Button", "Input Container", BS_AUTOCHECKBOX},
    {IDC_STATIC, "Static", "Org.Unit"},
    {kUnitCombo, "ComboBox", "", kDropDown, -1, -1, 0, 100},
    {kUnitFromField, "Button", "Input Container", BS_AUTOCHECKBOX},
    {kGroupUnitLabel, "Static", "Org.Unit Group", 0, -1, -1, 0, 0, 0, true},
    {kGroupUnitCombo, "ComboBox", "", kDropDown, -1, -1, 0, 100, 0, true},
    {IDC_STATIC, "Static", "Role"},
    {kRoleCombo, "ComboBox", "", kDropDown, -1, -1, 0, 100},
    {kRoleFromField, "Button", "Input Container", BS_AUTOCHECKBOX},
    {kFunctionLabel, "Static", "Function"},
    {kFunctionCombo, "ComboBox", "", kDropDown, -1, -1, 0, 100},
    {kOwnerLabel, "Static", "Owner"},
    {kOwnerCombo, "ComboBox", "", kDropDown, -1, -1, 0, 100},
    {kValidFrom, "Edit", "", ES_AUTOHSCROLL, -1, -1, 0, 0, 0, true},
    {133, "Button", "Duration", BS_GROUPBOX},
    {kEndless, "Button", "Endless Duration", BS_AUTOCHECKBOX},
    {IDC_STATIC, "Static", "Duration"},
    {kDurationAmount, "Edit", "", ES_AUTOHSCROLL},
    {IDC_STATIC, "Static", "Unit"},
    {kDurationUnit, "ComboBox", "", kDropDown, -1, -1, 0, 100},
    {kDurationFromField, "Button", "Input Container", BS_AUTOCHECKBOX},
    {kDurationFieldCombo, "ComboBox", "", kDropDown, -1, -1, 0, 100},
    {134, "Button", "Workflow", BS_GROUPBOX},
    {kStaffInherited, "Button", "Staff Inherited", BS_AUTOCHECKBOX},
    {kPrompt, "Button", "Prompt at start", BS_AUTOCHECKBOX},
    {kTerminate, "Button", "Terminate On error", BS_AUTOCHECKBOX},
    {kAuditTrail, "Button", "Audit Trail", BS_AUTOCHECKBOX},
    {kInputContainer, "Button", "Input Container", BS_AUTOCHECKBOX},
    {kStaffPredefined, "Button", "Staff Predefined", BS_AUTOCHECKBOX},
    {0, nullptr, nullptr},
    {kWorkflowFill, "Button", "<<", BS_PUSHBUTTON},
    {kUnitsSheet, "Button", "Org.&Units", BS_PUSHBUTTON},
    {kRolesSheet, "Button", "&Roles", BS_PUSHBUTTON},
    {kFunctionButton, "Button", "&Function", BS_PUSHBUTTON},
    {kEmployeeSheet, "Button", "&Employees", BS_PUSHBUTTON},
    {kFieldsList, "Button", "Fiel&ds", BS_PUSHBUTTON},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
};

// Must not get a kName row, because validation would then read it as an information page. Its
// kStartDate edit is what makes validation take the schedule values.
const DialogItem kScheduleItems[] = {
    {kKindCaption, "Static", ""},
    {135, "Button", "Schedule", BS_GROUPBOX},
    {kElapsedOption, "Button", "Elapsed", BS_AUTORADIOBUTTON},
    {kWorkingOption, "Button", "Working", BS_AUTORADIOBUTTON},
    {0, nullptr, nullptr},
    {IDC_STATIC, "Static", "Start Date"},
    {kStartDate, "Edit", "", ES_AUTOHSCROLL},
    {IDC_STATIC, "Static", "Finish Date"},
    {kFinishDate, "Edit", "", kReadOnlyEdit},
    {IDC_STATIC, "Static", "Elapsed Duration"},
    {kElapsedText, "Edit", "", kReadOnlyEdit},
    {IDC_STATIC, "Static", "Working Duration"},
    {kWorkingText, "Edit", "", kReadOnlyEdit},
    {IDC_STATIC, "Static", "Decision Choices List"},
    {kChoiceList, "ListBox", "", WS_VSCROLL | WS_HSCROLL | LBS_USETABSTOPS},
    {kScheduleButton, "Button", "&Schedule", BS_PUSHBUTTON},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
};


}  // namespace process_info_impl

void RegisterProcessInfoPages(HINSTANCE instance) {
    using namespace process_info_impl;
    // Either page is created from its template name, so the names must match those used when the
    // page set is built.
    RegisterObjectPageTemplate(instance, "TABPATINFO", kInfoItems, std::size(kInfoItems), 0);
    RegisterObjectPageTemplate(instance, "TABPATSCHED", kScheduleItems, std::size(kScheduleItems), 0);
}

void ClearProcessInfoPagesSaved() {
    using namespace process_info_impl;
    // Resets the saved mark alone, so a caller can forget an earlier save without disturbing the
    // notes, locks or schedule copy.
    InfoPages().saved = false;
}
