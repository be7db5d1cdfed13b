// The policies dialog over the list dialog frame. Departures from the frame: one kind of the
// procedure table at a time, the description edited in place as the object's general note, the
// number and version checks, and for functions the colour and the companion organisation unit that
// is written before the function and deleted with it.
#include "libs/objectfields/policies_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/org_unit_sheet.h"
#include "libs/objectfields/procedure_delete.h"
#include "libs/objectfields/notes_pages.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Edits one kind of record in table 78 and, for functions, keeps a second record in table 2 in
// step. RunPolicyListDialog resets the static state and runs PoliciesProc. ShowPolicy spreads the
// record buffer over the controls, the notes block and the unit buffer; ValidatePolicy,
// AcceptPolicyColour and SavePolicy, run in that order by ValidateAndSavePolicy, bring the edits
// back and store them. The key in the buffer decides between add and update: zero adds. OK and
// Cancel both leave through ClosePolicies, which writes the tables back when host value 1 is
// non-zero and releases the locks.
constexpr const char* kPolicyTemplate = "POLICYLIST";
constexpr const char* kPolicyNotesLabel = "POLICY";

namespace polctl {
constexpr int kNumber = 451, kNumberLabel = 264, kDescription = 260, kVersion = 455, kVersionLabel = 265,
              kType = 704, kTypeLabel = 219, kTypeButton = 1030, kSample = 107, kColour = 1320,
              kColourLabel = 102;
}  // namespace polctl

// Procedure-table records (78) and their companion organisation units (2).
namespace policy_rec {
// The number field takes bytes 41 to 55 and the version bytes 80 to 85; each has room for one
// character less than its size, which matches the limits 14 and 5. The colour at 76 repeats the
// one in the unit.
constexpr size_t kBytes = 102, key = 0, name = 4, kind = 40, number = 41, numberBytes = 15, type = 56, note = 60,
                 unit = 72, colour = 76, version = 80, versionBytes = 6;
}
namespace companion_rec {
constexpr size_t kBytes = 85, key = 0, name = 4, kind = 56, colour = 57;
}

constexpr int32_t kPolicyTable = 78;
constexpr int32_t kPolicyUnitTable = 2;
constexpr int32_t kPolicyCodeTable = 6;
constexpr int32_t kPolicyTaskTable = 10;
constexpr int32_t kPolicyUnitLinkTable = 67;
constexpr int32_t kPolicyKeyIndex = 0, kPolicyNameIndex = 1;
constexpr int32_t kTaskUnitIndex = 5, kUnitLinkIndex = 2;
constexpr int32_t kPolicyWriteAdd = 1, kPolicyWriteUpdate = 2, kPolicyWriteDelete = 3;
// Added to the kind to give the caption string: kind 1 loads 1401, kind 2 loads 1402.
constexpr int32_t kPolicyKindLabels = 1400;
constexpr int32_t kDocumentationTypes = 13;
constexpr int32_t kRuleObjectKind = 31, kFunctionUnitObjectKind = 19;

constexpr int32_t kBusinessRule = 1, kFunction = 2, kProcedure = 3;
constexpr uint8_t kFunctionUnitKind = 2;
constexpr COLORREF kWhite = 0xFFFFFF;

constexpr int32_t kPolicyNameMissing = 2;
constexpr int32_t kPolicyNameTooLong = 3;
constexpr int32_t kPolicyNameTaken = 4;
constexpr int32_t kPolicyNothingSelected = 20;
constexpr int32_t kUnitUsedByTask = 40;
constexpr int32_t kPolicyConfirmDelete = 173;
constexpr int32_t kUnitStillLinked = 1064;
constexpr int32_t kNumberTooLong = 1126;
constexpr int32_t kNumberNotDigits = 1130;
constexpr int32_t kVersionTooLong = 1135;

// Wider than the 14 and 5 characters allowed, so an entry that is too long is seen and refused
// rather than cut silently.
constexpr int kNumberReadChars = 69;
constexpr size_t kNumberChars = 14;
constexpr size_t kVersionChars = 5;
constexpr int kDescriptionChars = 1998;

const ListTableLock kPolicyLocks[] = {{78, 0}, {78, 1}, {2, 0}};
constexpr int32_t kPolicyFrames[] = {450, 451, 260, 704, 401};

constexpr DWORD kPolicyEditStyle = ES_AUTOHSCROLL;
// Version (455) and type (704) occupy the same row; OpenPolicies hides both and shows the version
// for business rules alone, since showing both would overlap them.
const DialogItem kPolicyItems[] = {
    {.id = 286, .kind = "Static", .caption = "Policies Lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 184},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 50, .cy = 8},
    {.id = 450, .kind = "Edit", .style = kPolicyEditStyle, .x = 188, .y = 7, .cx = 147, .cy = 12},
    {.id = 264, .kind = "Static", .caption = "Number", .x = 135, .y = 25, .cx = 50, .cy = 8},
    {.id = 451, .kind = "Edit", .style = kPolicyEditStyle, .x = 188, .y = 23, .cx = 70, .cy = 12},
    {.id = 265, .kind = "Static", .caption = "&Version", .x = 135, .y = 41, .cx = 50, .cy = 8},
    {.id = 455, .kind = "Edit", .style = kPolicyEditStyle, .x = 188, .y = 39, .cx = 40, .cy = 12},
    {.id = 219, .kind = "Static", .caption = "T&ype", .x = 135, .y = 41, .cx = 50, .cy = 8},
    {.id = 704, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 188, .y = 39, .cx = 120, .cy = 100},
    {.id = 1030, .kind = "Button", .caption = "...", .style = BS_PUSHBUTTON, .x = 312, .y = 39, .cx = 23, .cy = 12},
    {.id = 102, .kind = "Static", .caption = "Color", .x = 135, .y = 57, .cx = 50, .cy = 8},
    {.id = 107, .kind = "Static", .caption = "", .x = 188, .y = 55, .cx = 40, .cy = 12},
    {.id = 1320, .kind = "Button", .caption = " <", .style = BS_PUSHBUTTON, .x = 232, .y = 55, .cx = 20, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Description", .x = 135, .y = 73, .cx = 60, .cy = 8},
    {.id = 260, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, .x = 135, .y = 83,
     .cx = 200, .cy = 80},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 169, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 169, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 169, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 187, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 187, .cx = 62, .cy = 14},
};

struct PolicyDialogState {
    ListDialogFrame frame;  // the object record is the frame's record
    // The unit of the function in the record buffer; key 0 means none was read or saved yet.
    std::vector<uint8_t> unit = std::vector<uint8_t>(companion_rec::kBytes, 0);
    int32_t kind = 0;
    // A value above 0 asks OpenPolicies to start on the record inKey; the value itself is not used
    // as a key.
    int32_t id = 0;
    int32_t inKey = 0;
    int32_t resultKey = 0;
    // The colour being edited. It enters the two records in AcceptPolicyColour, so choosing a
    // colour changes nothing stored.
    COLORREF colour = kWhite;
    // Set at the end of a completed close, which lets OkPolicy tell it from a close that stopped
    // on a failed write.
    bool closed = false;
};

PolicyDialogState& Policies() {
    static PolicyDialogState state;
    return state;
}

uint8_t* PolicyBytes() { return Policies().frame.record.data(); }
int32_t PolicyKey() { return bytes::load_i32(PolicyBytes(), policy_rec::key); }
bool IsFunctionList() { return Policies().kind == kFunction; }

void ShowPolicyItem(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

// The buffer has one byte more than chars for the terminator, and the returned count, which leaves
// the terminator out, cuts the string to the text. Longer input is truncated at chars.
std::string PolicyItemText(HWND dialog, int id, int chars) {
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    const UINT n = GetDlgItemTextA(dialog, id, text.data(), chars + 1);
    text.resize(n);
    return text;
}

// The sample is painted in the dialog's own WM_PAINT, so the dialog must be invalidated as well as
// the control.
void RepaintPolicyColour(HWND dialog) {
    InvalidateRect(GetDlgItem(dialog, polctl::kSample), nullptr, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

void FillPolicyList(HWND dialog) { LibraryHost().RequestLoadProcedureCombo(dialog, list_ctl::kList, Policies().kind); }

// The block's text id set to the record's, its text loaded when it holds none.
void PreparePolicyNotes(const char* name, int32_t textId) {
    PolicyDialogState& s = Policies();
    if (s.frame.notesBytes == nullptr) return;
    // The previous policy's text is freed before the new id is set; otherwise the text test below
    // would find it and skip the load.
    LibraryHost().RequestFreeObjectNotes(s.frame.notesBytes);
    HostBlock b(s.frame.notesBytes, notes_block::size);
    b.set(notes_block::name, name);
    b.set(notes_block::kind_label, kPolicyNotesLabel);
    b.set(notes_block::text_id, textId);
    s.frame.noteTextId = textId;
    if (b.get(notes_block::text) == 0) LibraryHost().RequestLoadObjectNotes(s.frame.notesBytes);
}

// The general note of the block's text (the stored note is a notes document).
std::string PolicyDescription() {
    PolicyDialogState& s = Policies();
    if (s.frame.notesBytes == nullptr) return {};
    HostBlock b(s.frame.notesBytes, notes_block::size);
    return ExtractNoteSection(BlockText(b.get(notes_block::text)), 0);
}

// F6.
void ClearPolicy(HWND dialog) {
    PolicyDialogState& s = Policies();
    std::fill(s.frame.record.begin(), s.frame.record.end(), uint8_t{0});
    std::fill(s.unit.begin(), s.unit.end(), uint8_t{0});
    // The save steps do not set the kind, so a new record gets it here; without it, the record
    // would be stored with kind 0.
    s.frame.record[policy_rec::kind] = static_cast<uint8_t>(s.kind);
    s.colour = kWhite;
    // Zero would be black, so the empty unit is given white explicitly; AcceptPolicyColour falls
    // back on this value for a new function.
    bytes::store_u32(s.unit.data(), companion_rec::colour, kWhite);
    for (int id : {polctl::kVersion, list_ctl::kName, polctl::kNumber, polctl::kDescription}) SetDlgItemTextA(dialog, id, "");
    SendDlgItemMessageA(dialog, list_ctl::kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(dialog, polctl::kType, CB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
    PreparePolicyNotes("", 0);
}

// Shows the object of the record buffer with its type, description, colour and version.
void ShowPolicy(HWND dialog) {
    PolicyDialogState& s = Policies();
    const uint8_t* r = PolicyBytes();
    const std::string name = bytes::load_text(r, policy_rec::name, kListNameBytes);
    SetDlgItemTextA(dialog, list_ctl::kName, name.c_str());
    if (const int32_t type = bytes::load_i32(r, policy_rec::type); type != 0) {
        char typeName[240] = {};
        LibraryHost().RequestGetRepoItemName(kPolicyCodeTable, type, typeName, 0);
        SendDlgItemMessageA(dialog, polctl::kType, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(typeName));
    }
    SetDlgItemTextA(dialog, polctl::kNumber, bytes::load_trimmed(r, policy_rec::number, policy_rec::numberBytes).c_str());
    // Must run before PolicyDescription, which reads the text this puts in the block.
    PreparePolicyNotes(name.c_str(), bytes::load_i32(r, policy_rec::note));
    SetDlgItemTextA(dialog, polctl::kDescription, PolicyDescription().c_str());
    if (IsFunctionList()) {
        // A function whose unit cannot be read shows white and never writes another function's unit.
        std::fill(s.unit.begin(), s.unit.end(), uint8_t{0});
        bytes::store_u32(s.unit.data(), companion_rec::colour, kWhite);
        s.colour = kWhite;
        FoundHostRecords unit = FindHostRecordsByKey(kPolicyUnitTable, 0, bytes::load_i32(r, policy_rec::unit));
        if (unit.status == 0 && unit.count() > 0) {
            // Copies the shorter of the two sizes, so a longer host record cannot overrun the 85
            // bytes and a shorter one leaves the prepared defaults behind it.
            std::memcpy(s.unit.data(), unit.record(0), std::min(unit.recordSize, s.unit.size()));
            s.colour = bytes::load_u32(s.unit.data(), companion_rec::colour);
        }
        RepaintPolicyColour(dialog);
    }
    if (s.kind == kBusinessRule)
        SetDlgItemTextA(dialog, polctl::kVersion,
                        bytes::load_trimmed(r, policy_rec::version, policy_rec::versionBytes).c_str());
}

// F8.
void LoadSelectedPolicy(HWND dialog) {
    if (!SelectListRecord(Policies().frame, kPolicyKeyIndex)) return;
    ShowPolicy(dialog);
}

// The object the caller named: shown, selected in the list by name, and the dialog in Update mode.
void OpenOnPolicy(HWND dialog, int32_t key) {
    PolicyDialogState& s = Policies();
    FoundHostRecords found = FindHostRecordsByKey(kPolicyTable, kPolicyKeyIndex, key);
    // A missing record or one of another kind leaves the dialog as OpenPolicies prepared it, empty
    // and in add mode.
    if (found.status != 0 || found.count() == 0 || found.record(0)[policy_rec::kind] != s.kind) return;
    std::memcpy(s.frame.record.data(), found.record(0), std::min(found.recordSize, s.frame.record.size()));
    ShowPolicy(dialog);
    const std::string name = bytes::load_text(PolicyBytes(), policy_rec::name, kListNameBytes);
    // Selecting by message sends no LBN_SELCHANGE, so the record is not loaded a second time; the
    // buffer was filled by key, and the name finds the line to highlight.
    SendDlgItemMessageA(dialog, list_ctl::kList, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(name.c_str()));
    // Set to 1 first so that the toggle ends in Update whatever the mode was before.
    s.frame.addFlag = 1;
    LibraryHost().RequestToggleListAddMode(dialog, &s.frame.addFlag, s.frame.objectName.c_str(), 0);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

BOOL OpenPolicies(HWND dialog) {
    PolicyDialogState& s = Policies();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kPolicyLocks), std::end(kPolicyLocks));
    // A list whose tables cannot be held would save into tables nobody writes back: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Hidden for every kind first; business rules get the version back below. The type combo stays
    // hidden but still supplies a value to ValidatePolicy.
    for (int id : {polctl::kVersion, polctl::kVersionLabel, polctl::kTypeLabel, polctl::kType, polctl::kTypeButton})
        ShowPolicyItem(dialog, id, false);
    char label[64] = {};
    LibraryHost().RequestLoadShortString(kPolicyKindLabels + s.kind, label);
    s.frame.objectName = label;
    ClearPolicy(dialog);
    EnterListAddMode(s.frame);
    SetDlgItemTextA(dialog, list_ctl::kListLabel, (s.frame.objectName + " Lis&t").c_str());
    LibraryHost().RequestLoadTable6ComboByKey(dialog, kDocumentationTypes, polctl::kType, 0);
    // Repeated here because the selection made in ClearPolicy came before the combo had entries.
    SendDlgItemMessageA(dialog, polctl::kType, CB_SETCURSEL, 0, 0);
    FillPolicyList(dialog);
    if (!IsFunctionList())
        for (int id : {polctl::kSample, polctl::kColour, polctl::kColourLabel}) ShowPolicyItem(dialog, id, false);
    if (s.kind == kBusinessRule)
        for (int id : {polctl::kVersion, polctl::kVersionLabel}) ShowPolicyItem(dialog, id, true);
    if (s.id > 0) OpenOnPolicy(dialog, s.inKey);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
    return TRUE;
}

// Step 5 of the check: the description becomes the notes block's text, kept as the general note of a
// notes document; an empty description leaves the block without text.
void TakePolicyDescription(HWND dialog) {
    PolicyDialogState& s = Policies();
    if (s.frame.notesBytes == nullptr) return;
    HostBlock b(s.frame.notesBytes, notes_block::size);
    const std::string text = PolicyItemText(dialog, polctl::kDescription, kDescriptionChars);
    if (text.empty()) {
        b.set(notes_block::length, 0);
        return;
    }
    HGLOBAL handle = b.get(notes_block::text);
    const size_t bytes = text.size() + 1;
    HGLOBAL grown = handle ? GlobalReAlloc(handle, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                           : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    // A failed GlobalReAlloc leaves the old memory valid, and the block still holds its handle, so
    // the block keeps its earlier text.
    if (grown == 0) return;
    if (auto* to = static_cast<char*>(GlobalLock(grown))) {
        std::memcpy(to, text.c_str(), bytes);
        GlobalUnlock(grown);
    }
    // The wrap gets the handle by address and may replace it, so the block takes the handle
    // afterwards, and the length is measured on the wrapped document, not on the typed text.
    LibraryHost().RequestWrapNoteText(&grown, kGeneralNoteSection);
    b.set(notes_block::text, grown);
    b.set(notes_block::length, static_cast<int32_t>(BlockText(grown).size()));
}

// The check: 0 or the message, with the control that gets the focus.
int32_t ValidatePolicy(HWND dialog, int* focus) {
    // Works on the buffer as it goes; an error return can leave name, type or number already
    // copied, but nothing reaches the host before SavePolicy.
    PolicyDialogState& s = Policies();
    uint8_t* r = PolicyBytes();
    *focus = list_ctl::kName;
    char padded[kListNameBytes] = {};
    // Any error other than too long is reported as a missing name.
    if (int32_t error = ReadListName(dialog, kPolicyNameTooLong, padded))
        return error == kPolicyNameTooLong ? error : kPolicyNameMissing;
    bytes::store_text(r, policy_rec::name, kListNameBytes, std::string(padded, kListNameBytes - 1));
    // The name index covers all kinds, so the matches are filtered: a function and a business rule
    // may both be called Audit, two functions may not. The record's own key is skipped, which lets
    // an update keep its name.
    const FoundHostRecords same = FindHostRecords(kPolicyTable, kPolicyNameIndex, padded, kListNameBytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i)
        if (same.record(i)[policy_rec::kind] == s.kind && bytes::load_i32(same.record(i), policy_rec::key) != PolicyKey())
            return kPolicyNameTaken;

    // The type combo is never shown: an organisation without documentation types has no type to choose.
    const LRESULT types = SendDlgItemMessageA(dialog, polctl::kType, CB_GETCOUNT, 0, 0);
    int32_t type = 0;
    if (types > 0) {
        if (SendDlgItemMessageA(dialog, polctl::kType, CB_GETCURSEL, 0, 0) < 0) return kPolicyNothingSelected;
        type = LibraryHost().RequestGetComboSelKey(dialog, polctl::kType);
    }
    bytes::store_i32(r, policy_rec::type, type);

    const std::string number = TrimmedText(PolicyItemText(dialog, polctl::kNumber, kNumberReadChars));
    *focus = polctl::kNumber;
    // Digits and dots pass: 4.2.1 is accepted and 4-2 gives 1130. An empty number passes too, and
    // a long entry with a letter is reported for the letter, as the length is checked second.
    if (!std::all_of(number.begin(), number.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        return kNumberNotDigits;
    if (number.size() > kNumberChars) return kNumberTooLong;
    bytes::store_padded(r, policy_rec::number, policy_rec::numberBytes, number);

    TakePolicyDescription(dialog);

    if (s.kind == kBusinessRule) {
        const std::string version = TrimmedText(PolicyItemText(dialog, polctl::kVersion, kNumberReadChars));
        *focus = polctl::kVersion;
        // Five characters at most and no check on which: 10.20 fits, 10.2.1 has six and gives
        // 1135.
        if (version.size() > kVersionChars) return kVersionTooLong;
        bytes::store_padded(r, policy_rec::version, policy_rec::versionBytes, version);
    }
    return 0;
}

// Functions: a colour another function's unit has asks first. False when the user kept the previous
// colour (the command ends); otherwise both records take the colour.
bool AcceptPolicyColour(HWND dialog) {
    PolicyDialogState& s = Policies();
    if (!IsFunctionList()) return true;
    // Zero for a new function. The key is passed so that the function's own unit can be told from
    // others with the same colour.
    const int32_t unitKey = bytes::load_i32(s.unit.data(), companion_rec::key);
    if (CheckOrgUnitColour(s.colour, unitKey, kFunctionUnitKind) != 0 &&
        LibraryHost().RequestAskCatalogOkCancel(dialog, 169, 0) != IDOK) {
        // The unit's stored colour: white for a function not yet saved.
        s.colour = bytes::load_u32(s.unit.data(), companion_rec::colour);
        RepaintPolicyColour(dialog);
        return false;
    }
    bytes::store_u32(PolicyBytes(), policy_rec::colour, s.colour);
    bytes::store_u32(s.unit.data(), companion_rec::colour, s.colour);
    return true;
}

int32_t SavePolicy() {
    PolicyDialogState& s = Policies();
    uint8_t* r = PolicyBytes();
    int32_t textId = bytes::load_i32(r, policy_rec::note);
    // Notes come first because the record carries their text id; a failure here leaves both tables
    // untouched.
    if (int32_t status = SaveListNotes(s.frame, &textId)) return status;
    bytes::store_i32(r, policy_rec::note, textId);
    const std::string name = bytes::load_text(r, policy_rec::name, kListNameBytes);
    uint8_t* unit = s.unit.data();
    // Decides by key, not by the frame's mode flag. The unit is written before the function, and
    // an error stops the update there with the function record unchanged.
    if (PolicyKey() != 0) {
        if (IsFunctionList()) {
            bytes::store_text(unit, companion_rec::name, kListNameBytes, name);
            if (int32_t status = LibraryHost().RequestWriteRepoRecord(kPolicyWriteUpdate, kPolicyUnitTable, unit))
                return status;
        }
        return LibraryHost().RequestWriteRepoRecord(kPolicyWriteUpdate, kPolicyTable, r);
    }
    // The unit goes first because the function stores its key at offset 72. If the unit cannot be
    // added, its key returns to 0 so that a retry asks for a new one.
    if (IsFunctionList()) {
        bytes::store_i32(unit, companion_rec::key, LibraryHost().RequestNextRepoKey(kPolicyUnitTable));
        bytes::store_text(unit, companion_rec::name, kListNameBytes, name);
        unit[companion_rec::kind] = kFunctionUnitKind;
        if (int32_t status = LibraryHost().RequestWriteRepoRecord(kPolicyWriteAdd, kPolicyUnitTable, unit)) {
            bytes::store_i32(unit, companion_rec::key, 0);
            return status;
        }
        bytes::store_i32(r, policy_rec::unit, bytes::load_i32(unit, companion_rec::key));
    }
    bytes::store_i32(r, policy_rec::key, LibraryHost().RequestNextRepoKey(kPolicyTable));
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kPolicyWriteAdd, kPolicyTable, r);
    if (status != 0) {
        // Nothing half-added stays: a second try adds both again.
        bytes::store_i32(r, policy_rec::key, 0);
        if (IsFunctionList()) {
            // Takes back the unit added above; the status returned remains that of the failed
            // function write.
            LibraryHost().RequestWriteRepoRecord(kPolicyWriteDelete, kPolicyUnitTable, unit);
            bytes::store_i32(unit, companion_rec::key, 0);
        }
    }
    return status;
}

// The colour question comes after the checks, so the user is not asked about an entry that would
// be refused anyway. Check results go to the catalog call as its second-to-last argument and host
// statuses as its last, so the two must not be swapped.
bool ValidateAndSavePolicy(HWND dialog) {
    int focus = list_ctl::kName;
    if (const int32_t error = ValidatePolicy(dialog, &focus); error != 0) {
        LibraryHost().RequestShowCatalogError(dialog, error, 0);
        SetFocus(GetDlgItem(dialog, focus));
        return false;
    }
    if (!AcceptPolicyColour(dialog)) return false;
    if (const int32_t status = SavePolicy(); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return false;
    }
    return true;
}

void NextPolicy(HWND dialog) {
    if (!ValidateAndSavePolicy(dialog)) return;
    // Refilled before New so that the saved name is listed; the New command then empties the
    // detail and returns to add mode.
    FillPolicyList(dialog);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
}

void OkPolicy(HWND dialog) {
    PolicyDialogState& s = Policies();
    if (!ValidateAndSavePolicy(dialog)) return;
    // Read before the close and applied after it, because ClosePolicies sets resultKey to 0.
    // SendMessage returns when the close is done, so closed is already current: with key 12 saved,
    // a completed close yields 12 and a failed table write leaves 0.
    const int32_t key = PolicyKey();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
    if (s.closed) s.resultKey = key;
}

// Delete steps 2 and 3: a business rule used in a process, or a function whose unit a task, a unit
// link or a process uses, stays (after its message; a cancelled process scan says nothing).
bool PolicyMayGo(HWND dialog) {
    PolicyDialogState& s = Policies();
    const int32_t key = PolicyKey();
    if (s.kind == kBusinessRule) return ListObjectFreeOfProcesses(dialog, kRuleObjectKind, key);
    if (!IsFunctionList()) return true;
    // The tests use the unit's key, not the function's, as tasks, links and processes refer to the
    // unit.
    const int32_t unitKey = bytes::load_i32(PolicyBytes(), policy_rec::unit);
    int32_t use = 0;
    // The message is for the first use found, a task before a link; the process scan runs when
    // neither exists.
    if (LibraryHost().RequestRepoKeyExists(kPolicyTaskTable, unitKey, kTaskUnitIndex) == 1)
        use = kUnitUsedByTask;
    else if (LibraryHost().RequestRepoKeyExists(kPolicyUnitLinkTable, unitKey, kUnitLinkIndex) == 1)
        use = kUnitStillLinked;
    if (use != 0) {
        LibraryHost().RequestShowCatalogError(dialog, use, 0);
        return false;
    }
    return ListObjectFreeOfProcesses(dialog, kFunctionUnitObjectKind, unitKey);
}

void DeletePolicy(HWND dialog) {
    const int32_t key = PolicyKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kPolicyNothingSelected, 0);
        return;
    }
    // The uses are checked before the question, so the user confirms a deletion that is allowed.
    if (!PolicyMayGo(dialog)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kPolicyConfirmDelete, 0) != IDOK) return;
    if (const int32_t status = DeleteProcedureObject(key); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    // New empties the buffer, so the key of the deleted record cannot be taken for an update by a
    // later save.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    FillPolicyList(dialog);
}

void ChoosePolicyColour(HWND dialog) {
    LibraryHost().RequestChooseColorDialog(dialog, &Policies().colour);
    RepaintPolicyColour(dialog);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

void ClosePolicies(HWND dialog) {
    PolicyDialogState& s = Policies();
    s.resultKey = 0;
    SetListChanged(1);
    // Records saved with Next stay in the tables even on Cancel. The unit table is written for
    // functions alone and after the policy table succeeds; a failure returns with the locks still
    // held and closed still false, so the user can try again.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        int32_t status = LibraryHost().RequestWriteRepoTable(kPolicyTable);
        if (status == 0 && IsFunctionList()) status = LibraryHost().RequestWriteRepoTable(kPolicyUnitTable);
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
        LibraryHost().RequestSaveOrgTextsTable();
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(s.frame);
    s.closed = true;
    EndDialog(dialog, 1);
}

void PaintPolicies(HWND dialog) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(dialog, &ps);
    // The two numbers after the id array are the first and last index, 0 and 4 for five controls,
    // not a count.
    LibraryHost().RequestDrawDialogControlFrames(dc, dialog, kPolicyFrames, 0,
                                                 static_cast<int32_t>(std::size(kPolicyFrames)) - 1, 1);
    if (IsFunctionList()) LibraryHost().RequestPaintColorSample(dc, dialog, Policies().colour, polctl::kSample);
    EndPaint(dialog, &ps);
}

BOOL PoliciesCommand(HWND dialog, int id, int code) {
    PolicyDialogState& s = Policies();
    if (s.frame.notes == 0) return TRUE;
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadSelectedPolicy(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearPolicy(dialog);
        EnterListAddMode(s.frame);
        // ClearPolicy sets the colour to white but does not repaint, so the sample would still
        // show the previous colour.
        RepaintPolicyColour(dialog);
        return TRUE;
    case list_ctl::kNext: NextPolicy(dialog); return TRUE;
    case list_ctl::kOk: OkPolicy(dialog); return TRUE;
    case list_ctl::kDelete: DeletePolicy(dialog); return TRUE;
    case polctl::kColour: ChoosePolicyColour(dialog); return TRUE;
    case list_ctl::kCancel: ClosePolicies(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR PoliciesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenPolicies(dialog);
    case WM_PAINT: PaintPolicies(dialog); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return PoliciesCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunPolicyListDialog(HWND owner, int32_t kind, int32_t id, int32_t* key) {
    // Procedures are not handled here: the call returns before the state or the caller's key is
    // touched.
    if (kind == kProcedure) return 0;
    Policies() = PolicyDialogState{};
    PolicyDialogState& s = Policies();
    s.kind = kind;
    s.id = id;
    s.inKey = key != nullptr ? *key : 0;
    s.frame.table = kPolicyTable;
    s.frame.record.assign(policy_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Policies";
    tpl.cx = 342;
    tpl.cy = 208;
    tpl.items = kPolicyItems;
    tpl.count = std::size(kPolicyItems);
    RegisterDialogTemplate(FieldsModule().instance, kPolicyTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kPolicyTemplate, owner, PoliciesProc, static_cast<LPARAM>(kind));
    // A lock failure ends the dialog without ClosePolicies, so the release is repeated here.
    ReleaseListDialog(s.frame);
    // Gives 0 after Cancel or a failed lock, and the saved key after OK. The function returns 0 in
    // all cases, so the key is the caller's answer.
    if (key != nullptr) *key = s.resultKey;
    return 0;
}
