// The External Process shape's dialogs. "EXTERNNEW" makes the shape an external entity (an
// organisation unit of the external kind) or an external process (a task definition of kind 3 under
// such an entity, with the general fields of tasks). In editing mode 4 "EXTROSETTA" makes it a
// partner process: a process of the organisation that belongs to a partner type. A partner process
// that an OK attempt created exists only in memory until the store saves it; a later attempt and
// Cancel close it unsaved first, so that no stray process outlives the dialog.
#include "app/objectpages/decision/single_dialogs.h"

#include "app/objectpages/decision/combo_entries.h"
#include "app/objectpages/process/page_controls.h"

#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/process_services.h"
#include "app/objectpages/task/general_fields.h"

#include "app/base/catalogue_names.h"
#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/string_resources.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/element_numbers.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using process_page_controls::ItemText;

// Runs two modal dialogs that share one ExternalState, one set of control ids and the element
// record of ObjectDialogWorkingData(). Opening either one resets that state, and the init method
// then takes the table locks and loads the element if it has a key. OK goes through
// ValidateAndStore: validation moves the controls into the element and prepares the unit,
// definition or process in buffers with a mode for each, and the store method writes what the
// modes ask for. The unit and definition are written before the element that refers to their keys.
// The partner dialog reuses the external store with its definition part switched off, then saves
// the process it created or renamed.
constexpr int kEntityRadio = 642;
constexpr int kProcessRadio = 6421;
constexpr int kEntityLabel = 400;
constexpr int kEntityCombo = 470;
constexpr int kDefinitionLabel = 420;
constexpr int kDefinitionCombo = 1013;
constexpr int kExternalAbbreviation = 451;
constexpr int kExternalNumber = 1002;
constexpr int kExternalElapsed = 1008;
constexpr int kExternalElapsedUnit = 1009;
constexpr int kExternalCalendar = 1010;
constexpr int kExternalStartOption = 732;
constexpr int kExternalStartValue = 555;
constexpr int kEntitySheetButton = 824;
constexpr int kCalendarButton = 826;
constexpr int kExternalNotesButton = 991;
constexpr int kAbbreviationLabel = 4510;
constexpr int kNumberLabel = 10020;
constexpr int kElapsedLabel = 10080;
constexpr int kCalendarLabel = 10100;
constexpr int kStartLabel = 7320;
constexpr int kValueLabel = 5550;
// With these three results the user already knows why OK was refused: by declining a question, by
// a rule check that reports by itself, or by a message box. ValidateAndStore keeps the dialog open
// for them without showing a catalogue message.
constexpr int32_t kDeclinedSilently = 400;
constexpr int32_t kRulesReported = 720;
constexpr int32_t kBoxShown = 25885;
// Buffer sizes for records of table 10 (definitions), table 2 (units) and table 45 (processes).
constexpr size_t kDefinitionBytes = 384;
constexpr size_t kUnitBytes = 85;
constexpr size_t kPartnerProcessBytes = 734;

// ApplyExternalKind hides and disables these for an entity. A control that belongs only to a
// process must be listed here, or it stays visible for both kinds.
const int kProcessOnlyControls[] = {kDefinitionLabel, kDefinitionCombo, kExternalAbbreviation, kExternalNumber,
                                    kExternalElapsed, kExternalElapsedUnit, kExternalCalendar, kExternalStartOption,
                                    kExternalStartValue, kCalendarButton, kExternalNotesButton, kAbbreviationLabel,
                                    kNumberLabel, kElapsedLabel, kCalendarLabel, kStartLabel, kValueLabel};

// Validation fills the buffers and modes, and the store methods use them up. ResetExternalState
// replaces the whole struct at each opening, so nothing but `ownPartnerType` carries over from one
// dialog to the next.
struct ExternalState {
    uint8_t kind = 3;
    int32_t definitionMode = 0;  // 0 nothing, 1 add, 2 update or rename
    // 0 writes no unit, 1 adds the prepared one, 2 updates the earlier one with its new name.
    int32_t entityMode = 0;
    // This and `lastEntity` name the records offered for renaming when a new name is typed. They
    // are set when the element is loaded and when OK accepts a picked entry; merely picking
    // another entry does not move them.
    int32_t lastDefinition = 0;
    int32_t lastEntity = 0;
    int32_t question = -1;         // the Update/Add answer for the definition, -1 not asked
    // Decides whether the dialog ends with IDOK or IDCANCEL, and whether the caller gets the
    // element key.
    bool stored = false;
    // The element already has a record, so storing updates it and keeps its key. It becomes true
    // after the first successful add, which keeps a second store from adding another record.
    bool existing = false;
    uint8_t definition[kDefinitionBytes] = {};
    uint8_t entity[kUnitBytes] = {};
    // repo_lock::Failed marks a slot that holds no lock. The external dialog uses all four slots,
    // the partner dialog the first three.
    int32_t locks[4] = {repo_lock::Failed, repo_lock::Failed, repo_lock::Failed, repo_lock::Failed};
    // The partner process dialog.
    uint8_t process[kPartnerProcessBytes] = {};
    int32_t ownPartnerType = 0;   // the partner type of the current process
    // Unlike `lastDefinition`, this follows each pick in the list, through PartnerProcessChosen.
    int32_t lastProcess = 0;
    int32_t processQuestion = -1;
    bool renameProcess = false;
    int32_t createdProcess = 0;   // made by the last OK attempt, not saved yet
};

ExternalState& External() {
    static ExternalState state;
    return state;
}

// In a design flow a new shape shows the external unit that the row under it assigns.
void ShowExternalDesignOwner(HWND dialog, int32_t kind) {
    // Only the unit selector is set; the element index tells the service which design row to look
    // at.
    DesignOwnerSelectors selectors;
    selectors.orgUnit = [](HWND page, int32_t key, int32_t mode) { SelectOrgUnitCombo(page, key, mode); };
    ShowDesignOwnerInPage(dialog, kind, ObjectDialogWorkingData().elementIndex, selectors);
}

// Closes unsaved the process that an earlier OK attempt created; the current process stays current.
void DiscardPartnerProcess() {
    // Does nothing when no process was created, so it can be called at the start of each attempt
    // and again at the end of the dialog. StorePartnerProcess clears the key before saving;
    // otherwise the closing call would act on a process that is already saved.
    ExternalState& s = External();
    if (s.createdProcess == 0) return;
    {
        // The guard lives in its own block, so that the current process is back in place before
        // the method goes on.
        CurrentProcessGuard guard;
        CloseProcess(s.createdProcess);
    }
    s.createdProcess = 0;
}

// Puts the whole state back to its defaults, including `ownPartnerType`, which ResetExternalState
// would keep.
const win32::ResetRegistration kResetExternalDialogs([] { External() = ExternalState{}; });

uint8_t* ExternalElement() { return ObjectDialogWorkingData().element; }

// Clears all 236 name bytes first, so that nothing of a longer old name is left behind a shorter
// one. The callers pass widths of 35 or 235, which leave a zero after the padded name.
void ExternalName(uint8_t* element, const std::string& name, size_t width) {
    std::memset(element + 12, 0, 236);
    const std::string padded = bytes::pad_text(name, width);
    std::memcpy(element + 12, padded.data(), padded.size());
}

// The list depends on the selected entity, with 0 when none is selected. Only the text survives
// the refill, not the selection, so a caller that wants an entry selected has to select it
// afterwards.
void ReloadDefinitions(HWND dialog) {
    int32_t entity = 0;
    SelectedComboEntry(dialog, kEntityCombo, nullptr, &entity);
    const std::string typed = ItemText(dialog, kDefinitionCombo, 511);
    SendDlgItemMessageA(dialog, kDefinitionCombo, CB_RESETCONTENT, 0, 0);
    if (InstalledSingleDialogFillers().loadTaskCombo) InstalledSingleDialogFillers().loadTaskCombo(dialog, entity, 1, 3);
    SetDlgItemTextA(dialog, kDefinitionCombo, typed.c_str());
}

// Refills the list and puts back what the user had: a picked entry by its key, so that it survives
// a changed name or order, and otherwise the typed text. `leftOut` matters only with `except`,
// where the partner dialog leaves out the partner type of its own process.
void ReloadEntities(HWND dialog, int32_t leftOut, bool except) {
    int32_t key = 0;
    const bool picked = SelectedComboEntry(dialog, kEntityCombo, nullptr, &key);
    const std::string typed = ItemText(dialog, kEntityCombo, 511);
    SendDlgItemMessageA(dialog, kEntityCombo, CB_RESETCONTENT, 0, 0);
    const SingleDialogFillers& f = InstalledSingleDialogFillers();
    // A blank first entry: an element without an entity selects it, not the first entity.
    constexpr int32_t kBlankFirst = 1;
    if (except && f.loadOrgUnitComboExcept) f.loadOrgUnitComboExcept(dialog, 1, kBlankFirst, kEntityCombo, leftOut);
    else if (!except && f.loadOrgUnitCombo) f.loadOrgUnitCombo(dialog, 1, kBlankFirst, kEntityCombo);
    if (picked) SelectComboEntryByData(dialog, kEntityCombo, key);
    else SetDlgItemTextA(dialog, kEntityCombo, typed.c_str());
}

// Entity hides the process controls; Process shows them, and an elapsed duration of 0 becomes 1.
void ApplyExternalKind(HWND dialog, uint8_t kind) {
    // Switches the dialog between the two kinds, both at the start and when a radio button is
    // clicked. The kind goes into the state and into byte 350 of the element, which the notes and
    // the rename question read.
    ExternalState& s = External();
    s.kind = kind;
    uint8_t* element = ExternalElement();
    element[350] = kind;
    const bool process = kind == 3;
    for (int id : kProcessOnlyControls) {
        // Disabled as well as hidden, because a hidden control that is still enabled can answer
        // its keyboard mnemonic, such as the N of the notes button.
        EnableWindow(GetDlgItem(dialog, id), process);
        ShowWindow(GetDlgItem(dialog, id), process ? SW_SHOW : SW_HIDE);
    }
    CheckDlgButton(dialog, kEntityRadio, process ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, kProcessRadio, process ? BST_CHECKED : BST_UNCHECKED);
    // An element that was stored as an entity has a duration of 0 and would otherwise show that
    // when switched to a process. A stored duration such as 2.5 is left alone.
    if (process && bytes::load_f32(element, 263) == 0.0f) {
        bytes::store_f32(element, 263, 1.0f);
        element[267] = static_cast<uint8_t>(OrgValues().durationUnit);
        ShowElementDurations(dialog, element);
    }
    SetFocus(GetDlgItem(dialog, process ? kDefinitionCombo : kEntityCombo));
    // The refill drops the selected definition, so InitExternalDialog selects the stored one only
    // after this method.
    ReloadDefinitions(dialog);
}

// A picked definition's values shown; its occurrence number follows when the definition changed.
void DefinitionChosen(HWND dialog) {
    ExternalState& s = External();
    // A kept Update or Add answer was given for another name, so it no longer holds.
    s.question = -1;
    int32_t key = 0;
    if (!SelectedComboEntry(dialog, kDefinitionCombo, nullptr, &key)) return;
    uint8_t* element = ExternalElement();
    uint8_t definition[kDefinitionBytes] = {};
    if (!ReadFirstStoredRecord(10, 0, key, definition, sizeof definition)) return;
    // Compared before the key is overwritten. Choosing the same definition again keeps the number
    // in the edit, while another definition gets the next free number for its own occurrences.
    const bool changed = bytes::load_i32(element, 8) != key;
    bytes::store_i32(element, 8, key);
    SetDlgItemTextA(dialog, kExternalAbbreviation, bytes::load_trimmed(definition, 262, 9).c_str());
    ShowDefinitionDurations(dialog, definition);
    if (changed) {
        char number[12] = {};
        NextElementNumber(3, key, bytes::load_i32(element, 4), number);
        SetDlgItemTextA(dialog, kExternalNumber, number);
    }
}

// The notes block of the definition: owner kind the element kind, owner key the definition.
void EditDefinitionNotes(HWND dialog) {
    // Works on the definition whose key is in the element, not on a name that was only typed. The
    // text key comes from byte 284 of the stored definition, or is 0 when there is no such record.
    // The block is freed after the editor returns, whatever the user did there.
    uint8_t block[object_notes::kBlockBytes] = {};
    const uint8_t* element = ExternalElement();
    const int32_t definition = bytes::load_i32(element, 8);
    std::string name = bytes::load_trimmed(element, 12, 236);
    // A new element has no name yet, so the text in the combo serves as the title.
    if (name.empty()) name = TrimmedText(ItemText(dialog, kDefinitionCombo, 511));
    bytes::store_padded(block, 4, 236, name);
    bytes::store_text(block, 240, 21, MainString(820) + std::to_string(element[350]));
    uint8_t stored[kDefinitionBytes] = {};
    bytes::store_i32(block, object_notes::kTextKey, ReadFirstStoredRecord(10, 0, definition, stored, sizeof stored) ? bytes::load_i32(stored, 284) : 0);
    bytes::store_i32(block, object_notes::kOwnerKind, element[350]);
    bytes::store_i32(block, object_notes::kOwnerKey, definition);
    EditObjectNotes(dialog, block);
    FreeObjectNotes(block);
}

// The entity or partner type of combo 470 into byte 251: the picked one, or the typed name prepared
// as an external unit (after the Update/Add question when another one was picked before). 0, or the
// code that keeps the dialog open; `allowEmpty` clears the key of an empty combo.
int32_t ResolveExternalUnit(HWND dialog, bool allowEmpty, bool askEachTime, bool nameElement) {
    ExternalState& s = External();
    uint8_t* element = ExternalElement();
    const std::string typed = TrimmedText(ItemText(dialog, kEntityCombo, 511));
    if (typed.empty()) {
        if (!allowEmpty) return 91;
        bytes::store_i32(element, 251, 0);
        return 0;
    }
    int32_t key = 0;
    // An entry that was picked and not edited since needs no name check and no question; it also
    // becomes the unit offered for renaming from now on.
    if (ComboPickedUnchanged(dialog, kEntityCombo, &key)) {
        bytes::store_i32(element, 251, key);
        s.lastEntity = key;
        if (nameElement && ReadFirstStoredRecord(2, 0, key, s.entity, sizeof s.entity))
            ExternalName(element, bytes::load_trimmed(s.entity, 4, 36), 35);
        return 0;
    }
    bool rename = false;
    uint8_t earlier[kUnitBytes] = {};
    // The question comes up only while the earlier unit is still stored. This answer is not kept,
    // so each OK with a typed name asks again, unlike the question about the definition.
    if (s.lastEntity != 0 && ReadFirstStoredRecord(2, 0, s.lastEntity, earlier, sizeof earlier)) {
        const int answer = ShowRenameQuestion(dialog, element[350] == 19 ? "partner type" : "external entity",
                                              bytes::load_trimmed(earlier, 4, 36), typed);
        if (answer == IDCANCEL) {
            // Puts the earlier unit back into the element before refusing, so that the element
            // never keeps a half-made decision.
            bytes::store_i32(element, 251, s.lastEntity);
            return kDeclinedSilently;
        }
        rename = answer == mess_button::Update;
    }
    (void)askEachTime;
    // The typed name is prepared in a cleared record, which the name check then completes or
    // rejects. Results other than Prepared and Exists go back to the caller as the message to
    // show.
    ClearTableRecordBuffer(2, s.entity);
    bytes::store_text(s.entity, 4, 36, typed);
    s.entity[56] = 1;
    const int32_t prepared = AddNamedRecordTable2(s.entity);
    if (prepared == name_check::Empty) return 2;
    if (prepared != name_check::Prepared && prepared != name_check::Exists) return prepared;
    // A rename starts from the earlier record, so that its other fields and its key survive; only
    // the name changes. Without a rename, Prepared leads to an added record, while Exists just
    // takes over the key of the unit that already has the name.
    if (rename) {
        std::memcpy(s.entity, earlier, sizeof earlier);
        bytes::store_padded(s.entity, 4, 36, typed);
        s.entityMode = 2;
        bytes::store_i32(element, 251, s.lastEntity);
    } else {
        s.entityMode = prepared == name_check::Prepared ? 1 : 0;
        bytes::store_i32(element, 251, bytes::load_i32(s.entity, 0));
    }
    if (nameElement) ExternalName(element, typed, 35);
    return 0;
}

// Leaves the focus where it is for success and for a declined question, and passes the code
// through so that callers can return it directly.
int32_t FocusExternal(HWND dialog, int id, int32_t code) {
    if (code != 0 && code != kDeclinedSilently) SetFocus(GetDlgItem(dialog, id));
    return code;
}

int32_t ValidateExternalEntity(HWND dialog) {
    // An entity must have a unit, and the element takes that unit's name. Nothing is written to
    // the repository here.
    uint8_t* element = ExternalElement();
    element[350] = 5;
    if (const int32_t code = ResolveExternalUnit(dialog, false, false, true)) return FocusExternal(dialog, kEntityCombo, code);
    if (CheckDesignElementRules(dialog, ObjectDialogWorkingData().elementIndex, element) == kRulesReported) return kRulesReported;
    // Clears what only a process has, so that an element switched from process to entity keeps no
    // old definition key, abbreviation, number, duration or calendar values. "00" is copied with
    // its ending zero, hence three bytes, and the unit bytes are set to blanks rather than zero.
    std::memset(element + 277, 0, 8);
    std::memcpy(element + 248, "00", 3);
    bytes::store_i32(element, 8, 0);
    bytes::store_f32(element, 263, 0.0f);
    element[267] = ' ';
    bytes::store_f32(element, 360, 0.0f);
    element[364] = ' ';
    std::memset(element + 354, 0, 6);
    bytes::store_i32(element, 366, 0);
    element[370] = ' ';
    return 0;
}

int32_t ValidateExternalProcess(HWND dialog) {
    // Settles the definition first, then the external entity, which may stay empty here, and then
    // the general fields. At the end it fills the definition buffer that StoreExternalObjects
    // writes.
    ExternalState& s = External();
    uint8_t* element = ExternalElement();
    element[350] = 3;
    const std::string typed = TrimmedText(ItemText(dialog, kDefinitionCombo, 511));
    if (typed.empty()) return FocusExternal(dialog, kDefinitionCombo, 91);
    int32_t key = 0;
    // A picked definition starts with mode 0, but the last part of this method reads its record
    // and changes the mode to 2. With key 40 picked, byte 8 of the element becomes 40, record 40
    // is read into the buffer, and storing updates it.
    if (ComboPickedUnchanged(dialog, kDefinitionCombo, &key)) {
        bytes::store_i32(element, 8, key);
        s.lastDefinition = key;
        ExternalName(element, typed, 35);
        if (const int32_t code = ResolveExternalUnit(dialog, true, false, false)) return FocusExternal(dialog, kEntityCombo, code);
        s.definitionMode = 0;
    } else {
        bool rename = false;
        uint8_t earlier[kDefinitionBytes] = {};
        if (s.lastDefinition != 0 && ReadFirstStoredRecord(10, 0, s.lastDefinition, earlier, sizeof earlier)) {
            // The answer is kept until another definition is chosen, so that an OK refused further
            // down does not ask twice. Cancel clears it and puts the earlier definition key back.
            if (s.question == -1)
                s.question = ShowRenameQuestion(dialog, "external process", bytes::load_trimmed(earlier, 5, 236), typed);
            if (s.question == IDCANCEL) {
                s.question = -1;
                bytes::store_i32(element, 8, s.lastDefinition);
                return kDeclinedSilently;
            }
            rename = s.question == mess_button::Update;
        }
        // Names of 35 bytes pass and names of 36 are refused with message 3, before the entity or
        // the definition is prepared.
        if (typed.size() > 35) return FocusExternal(dialog, kDefinitionCombo, 3);
        if (const int32_t code = ResolveExternalUnit(dialog, true, false, false)) return FocusExternal(dialog, kEntityCombo, code);
        ClearTableRecordBuffer(10, s.definition);
        s.definition[4] = 3;
        bytes::store_text(s.definition, 5, 36, typed);
        const int32_t prepared = AddShortNamedRecordTable10(s.definition);
        if (prepared == name_check::Empty) return FocusExternal(dialog, kDefinitionCombo, 2);
        if (prepared != name_check::Prepared && prepared != name_check::Exists) return FocusExternal(dialog, kDefinitionCombo, prepared);
        // With a rename the element keeps the earlier key, and the prepared buffer is replaced
        // further down by the stored record with the new name. Without one, a new name gets mode
        // 1, and a name that exists already lends its key.
        if (rename) {
            bytes::store_i32(element, 8, s.lastDefinition);
            s.definitionMode = 2;
        } else {
            bytes::store_i32(element, 8, bytes::load_i32(s.definition, 0));
            s.definitionMode = prepared == name_check::Prepared ? 1 : 0;
        }
        ExternalName(element, typed, 35);
    }
    if (const int32_t code = ReadGeneralFields(dialog, element)) return code;
    if (CheckDesignElementRules(dialog, ObjectDialogWorkingData().elementIndex, element) == kRulesReported) return kRulesReported;
    // The definition from the element: a new one takes the element's organisation fields, durations
    // and abbreviation; an existing one is read and takes the element's name.
    uint8_t* d = s.definition;
    if (s.definitionMode == 1) {
        // The definition holds these three keys 10 bytes lower than the element: 241 from 251, 245
        // from 255 and 249 from 259. This must follow ReadGeneralFields and ResolveExternalUnit,
        // which settle the element's values.
        for (size_t offset : {241u, 245u, 249u}) bytes::store_i32(d, offset, bytes::load_i32(element, offset + 10));
        bytes::store_f32(d, 257, bytes::load_f32(element, 263));
        d[261] = element[267];
        bytes::store_f32(d, 271, bytes::load_f32(element, 360));
        d[275] = element[364];
        // Nine bytes are cleared and eight copied, so the abbreviation always ends with a zero at
        // byte 270.
        std::memset(d + 262, 0, 9);
        std::memcpy(d + 262, element + 277, 8);
    } else {
        const int32_t definition = bytes::load_i32(element, 8);
        // Reading the stored record first keeps the fields that this dialog does not change; only
        // the name is then replaced.
        if (!ReadFirstStoredRecord(10, 0, definition, d, kDefinitionBytes)) bytes::store_i32(d, 0, definition);
        bytes::store_padded(d, 5, 36, bytes::load_trimmed(element, 12, 236));
        s.definitionMode = 2;
    }
    d[4] = 3;
    return 0;
}

// Writes the external unit, the definition and the element; 0 or the first failing status.
int32_t StoreExternalObjects() {
    // Each mode falls back to 0 once its record is written, so the same prepared record is not
    // written a second time. A failure returns at once, and records written before it stay.
    ExternalState& s = External();
    uint8_t* element = ExternalElement();
    if (s.entityMode != 0) {
        if (const int32_t status = WriteRepoRecordAndTableBack(s.entityMode == 1 ? repo_write::Add : repo_write::Update, 2, s.entity))
            return status;
        PropagateOpenProcessChange(10, bytes::load_i32(s.entity, 0));
        s.entityMode = 0;
    }
    if (s.kind == 3 && s.definitionMode != 0) {
        // The user chose Add while an earlier definition was in use: the new definition starts
        // with a copy of the earlier one's notes. It gets a text key of its own, so editing one
        // definition's notes does not touch the other's.
        if (s.definitionMode == 1 && s.lastDefinition != 0 && s.lastDefinition != bytes::load_i32(s.definition, 0)) {
            uint8_t earlier[kDefinitionBytes] = {};
            if (ReadFirstStoredRecord(10, 0, s.lastDefinition, earlier, sizeof earlier))
                bytes::store_i32(s.definition, 284, CopyNoteText(bytes::load_i32(earlier, 284)));
        }
        if (const int32_t status =
                WriteRepoRecordAndTableBack(s.definitionMode == 1 ? repo_write::Add : repo_write::Update, 10, s.definition))
            return status;
        // Open processes are told only about an updated definition, since none can refer to one
        // that was just added. The wait cursor covers the time this takes.
        if (s.definitionMode == 2) {
            SetCursor(LoadCursor(0, IDC_WAIT));
            PropagateOpenProcessChange(2, bytes::load_i32(s.definition, 0));
            SetCursor(LoadCursor(0, IDC_ARROW));
        }
        s.definitionMode = 0;
    }
    element[272] = 0;
    // A new element gets its key only here, immediately before it is added. A key of 0 means that
    // none could be had, and nothing is written for the element.
    if (!s.existing) {
        const int32_t key = NextRepoKey(15);
        if (key == 0) return repo_status::NoMemory;
        bytes::store_i32(element, 4, key);
    }
    const int32_t status = WriteRepoRecordLocked(s.existing ? repo_write::Update : repo_write::Add, 15, element);
    if (status == 0) s.existing = true;
    return status;
}

void ReleaseExternalLocks() {
    ExternalState& s = External();
    // These pairs must match the table and index that InitExternalDialog locks in the same slot.
    // The release runs backwards, from the last lock to the first, and marks each slot as free.
    const int32_t tables[4][2] = {{15, 3}, {15, 0}, {3, 0}, {6, 1}};
    for (int i = 3; i >= 0; --i) {
        ReleaseRepoTable(s.locks[i], tables[i][0], tables[i][1]);
        s.locks[i] = repo_lock::Failed;
    }
}

void InitExternalDialog(HWND dialog) {
    ExternalState& s = External();
    SetViewChangesPending(false);
    s.locks[0] = LockRepoTable(15, 3);
    s.locks[1] = LockRepoTable(15, 0);
    s.locks[2] = LockRepoTable(3, 0);
    s.locks[3] = LockRepoTable(6, 1);
    // The dialog cannot work without the two locks on table 15, so it gives up at once and
    // releases what it did get. The other two locks are not required.
    if (s.locks[0] == repo_lock::Failed || s.locks[1] == repo_lock::Failed) {
        ShowCatalogError(dialog, 0, repo_status::NotLoaded);
        ReleaseExternalLocks();
        EndDialog(dialog, IDCANCEL);
        return;
    }
    FillGeneralCombos(dialog);
    SetDlgItemTextA(dialog, kEntityLabel, MainString(825).c_str());
    SetDlgItemTextA(dialog, kDefinitionLabel, MainString(823).c_str());
    SetDlgItemTextA(dialog, kEntitySheetButton, MainString(861).c_str());
    // The list must be filled before the element is loaded, because the stored entity is selected
    // in it by key.
    ReloadEntities(dialog, 0, false);
    uint8_t* element = ExternalElement();
    bytes::store_i32(element, 8, 0);
    element[272] = 0;
    // Defaults come first, with calendar 1 selected, and loading then replaces them. An element
    // key that cannot be loaded leaves `existing` false, and the dialog goes on as for a new
    // element.
    ResetGeneralFields(dialog, element);
    SelectCalendarCombo(dialog, 1);
    if (bytes::load_i32(element, 4) != 0 && LoadGeneralFields(dialog, element) == 0) {
        s.existing = true;
        s.kind = element[350] == 5 ? 5 : 3;
        s.lastDefinition = bytes::load_i32(element, 8);
        s.lastEntity = bytes::load_i32(element, 251);
        SelectComboEntryByData(dialog, kEntityCombo, s.lastEntity);
    }
    // Runs after loading, because it looks at the loaded duration and fills the definitions of the
    // selected entity. The stored definition can be selected only after that refill.
    ApplyExternalKind(dialog, s.kind);
    if (s.existing && s.kind == 3) SelectComboEntryByData(dialog, kDefinitionCombo, s.lastDefinition);
    if (!s.existing) ShowExternalDesignOwner(dialog, s.kind);
    SetWindowTextA(dialog, (MainString(784) + MainString(860)).c_str());
}

// The calendar list is filled again after the calendars were edited; the element's calendar stays
// chosen.
void RunCalendarButton(HWND dialog) {
    // The element's key is read before the refill, which would otherwise lose the chosen calendar.
    const int32_t calendar = bytes::load_i32(ExternalElement(), 268);
    RunCalendarDialog(dialog);
    FillGeneralCombos(dialog);
    SelectCalendarCombo(dialog, calendar);
}

// OK: a refusal keeps the dialog open (false); otherwise the objects are stored, a failed write
// shown, and the dialog ends (true).
bool ValidateAndStore(HWND dialog, int32_t (*validate)(HWND), int32_t (*store)()) {
    // Shared by both dialogs through the two function pointers. After a failed write the dialog
    // still ends, but `stored` is not set, so the caller gets no new key.
    const int32_t result = validate(dialog);
    if (result == kDeclinedSilently || result == kRulesReported || result == kBoxShown) return false;
    if (result != 0) {
        ShowCatalogError(dialog, result, 0);
        return false;
    }
    const int32_t status = store();
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
    } else {
        External().stored = true;
        SetViewChangesPending(true);
    }
    return true;
}

INT_PTR ExternalCommand(HWND dialog, WPARAM wParam) {
    ExternalState& s = External();
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case kEntityRadio:
    case kProcessRadio:
        if (code == BN_CLICKED) ApplyExternalKind(dialog, id == kEntityRadio ? 5 : 3);
        return TRUE;
    case kEntityCombo:
        // Another entity has other processes, so their list is filled again; the name typed below
        // is kept.
        if (code == CBN_SELCHANGE) ReloadDefinitions(dialog);
        return TRUE;
    case kDefinitionCombo:
        // A typed name that equals an entry, ignoring case, is selected as if it had been picked
        // from the list: "supplier" finds "Supplier". Unchanged picks, empty text and unknown
        // names return early, so that leaving the combo does not overwrite an abbreviation or
        // duration the user has edited.
        if (code == CBN_KILLFOCUS) {
            int32_t picked = 0;
            const std::string typed = TrimmedText(ItemText(dialog, kDefinitionCombo, 511));
            const LRESULT index = typed.empty() || ComboPickedUnchanged(dialog, kDefinitionCombo, &picked)
                                      ? CB_ERR
                                      : SendDlgItemMessageA(dialog, kDefinitionCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                            reinterpret_cast<LPARAM>(typed.c_str()));
            if (index == CB_ERR) return TRUE;
            SendDlgItemMessageA(dialog, kDefinitionCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        }
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the match found above is handled by this direct
        // call.
        if (code == CBN_SELCHANGE || code == CBN_KILLFOCUS) DefinitionChosen(dialog);
        return TRUE;
    case kEntitySheetButton: {
        const ProcessPageSheets& sheets = InstalledProcessPageSheets();
        if (sheets.showOrgObjectByType) sheets.showOrgObjectByType(1, dialog);
        else ShowNotAvailable(dialog, "The external entity list");
        // The list may have changed in the sheet, so it is filled again with the selection or
        // typed text kept.
        ReloadEntities(dialog, 0, false);
        return TRUE;
    }
    case kCalendarButton: RunCalendarButton(dialog); return TRUE;
    case kExternalNotesButton: EditDefinitionNotes(dialog); return TRUE;
    case IDOK:
        // A refused OK must return here: the lines after the switch release the locks and end the
        // dialog. Cancel and an accepted OK share them.
        if (!ValidateAndStore(dialog, ValidateExternalDialog, StoreExternalObjects)) return TRUE;
        break;
    case IDCANCEL: break;
    default: return FALSE;
    }
    BroadcastChangeNotice('O');
    ReleaseExternalLocks();
    // The result follows what was stored, not which button was pressed.
    EndDialog(dialog, s.stored ? IDOK : IDCANCEL);
    return TRUE;
}

// ---- Partner process ----

void ReloadPartnerProcesses(HWND dialog) {
    // Shows only the processes of the selected partner type. The typed name is not kept here,
    // unlike in ReloadDefinitions: emptying the combo clears its edit field too.
    int32_t partnerType = 0;
    SelectedComboEntry(dialog, kEntityCombo, nullptr, &partnerType);
    SendDlgItemMessageA(dialog, kDefinitionCombo, CB_RESETCONTENT, 0, 0);
    if (InstalledSingleDialogFillers().loadProcessComboByKind)
        InstalledSingleDialogFillers().loadProcessComboByKind(dialog, 3, 0, kDefinitionCombo, 0, 0, partnerType);
}

// The chosen process into the process buffer, from its open copy or else from table 45.
void PartnerProcessChosen(HWND dialog) {
    ExternalState& s = External();
    s.processQuestion = -1;
    std::memset(s.process, 0, sizeof s.process);
    int32_t key = 20;
    SelectedComboEntry(dialog, kDefinitionCombo, nullptr, &key);
    bytes::store_i32(s.process, 0, key);
    s.lastProcess = key;
    // The open copy is tried first because it may hold changes that are not saved yet; a result of
    // 0 means that it was read.
    if (ReadOpenProcessRecord(key, s.process) != 0) ReadFirstStoredRecord(45, 0, key, s.process, sizeof s.process);
}

// A typed process name: an open or stored process of that name and kind, the earlier one renamed,
// or a new process made for the element. 0 or the code that keeps the dialog open.
int32_t TakeTypedPartnerProcess(HWND dialog) {
    // Tries the cheapest answer first: rename the earlier process, use an open one with the name,
    // use a stored one, and only then create one. Renaming merely notes the key here;
    // StorePartnerProcess writes the new name.
    ExternalState& s = External();
    uint8_t* element = ExternalElement();
    s.renameProcess = false;
    if (s.lastProcess != 0 && ProcessExists(s.lastProcess)) {
        if (s.processQuestion == -1)
            s.processQuestion = ShowRenameQuestion(dialog, "process", TrimmedText(catalogue_names::ProcessName(s.lastProcess)),
                                                   TrimmedText(ItemText(dialog, kDefinitionCombo, 511)));
        if (s.processQuestion == IDCANCEL) {
            s.processQuestion = -1;
            return kDeclinedSilently;
        }
        s.renameProcess = s.processQuestion == mess_button::Update;
    }
    const std::string typed = TrimmedText(ItemText(dialog, kDefinitionCombo, 511));
    if (typed.empty()) return FocusExternal(dialog, kDefinitionCombo, 2);
    if (typed.size() > 235) {
        ShowErrorBox(dialog, "Name should not exceed 235 bytes.", 0, MB_ICONSTOP);
        return kBoxShown;
    }
    const std::string padded = bytes::pad_text(typed, 235);
    // The name must be in the element before CreateSubProcessForElement, which gets nothing but
    // the element to work from.
    ExternalName(element, typed, 235);
    if (s.renameProcess) {
        bytes::store_i32(s.process, 0, s.lastProcess);
        return 0;
    }
    // Typing in the combo clears the process buffer and sets kind 3, and 3 is also used when the
    // kind is 0. A process that has the name but another kind is refused with message 317 instead
    // of being taken over.
    const uint8_t kind = s.process[132] != 0 ? s.process[132] : 3;
    const int32_t open = FindOpenProcessByName(padded.c_str(), bytes::load_i32(s.process, 0));
    uint8_t other[kPartnerProcessBytes] = {};
    if (open != 0 && ReadOpenProcessRecord(open, other) == 0) {
        if (other[132] != kind) return FocusExternal(dialog, kDefinitionCombo, 317);
        std::memcpy(s.process, other, sizeof other);
        return 0;
    }
    std::vector<std::vector<uint8_t>> named;
    {
        // The key is one byte longer than the padded name, so it ends with a zero. The lock is
        // released at the end of this block, since the records found are copies.
        char key[236] = {};
        std::memcpy(key, padded.data(), 235);
        RepoTableLock lock(45, 5);
        if (!lock.failed()) FindRecords(45, 5, key, named);
    }
    for (const auto& r : named) {
        // Skips records too short to be copied and the process already in the buffer, which would
        // otherwise match itself.
        if (r.size() < kPartnerProcessBytes || bytes::load_i32(r.data(), 0) == bytes::load_i32(s.process, 0)) continue;
        if (r[132] != kind) return FocusExternal(dialog, kDefinitionCombo, 317);
        std::memcpy(s.process, r.data(), kPartnerProcessBytes);
        return 0;
    }
    // A read-only organisation can still use existing processes, but it gets no new one.
    if (Organisation().readOnly) return FocusExternal(dialog, kDefinitionCombo, 112);
    const int32_t created = CreateSubProcessForElement(element);
    if (created == 0) return FocusExternal(dialog, kDefinitionCombo, 112);
    // Remembered at once, so that a refusal by a later check leaves a process that
    // DiscardPartnerProcess can find and close.
    s.createdProcess = created;
    bytes::store_i32(s.process, 0, created);
    ReadOpenProcessRecord(created, s.process);
    return 0;
}

int32_t ValidatePartnerProcess(HWND dialog) {
    // The partner type is settled before the process, because each later step relies on it. Until
    // the store method runs, a newly created process is the only thing made outside the element
    // and the buffers.
    ExternalState& s = External();
    uint8_t* element = ExternalElement();
    // A process that an earlier attempt created is closed before this one decides again.
    DiscardPartnerProcess();
    // Set before the unit is resolved, since kind 19 makes the rename question speak of a partner
    // type.
    element[350] = 19;
    if (const int32_t code = ResolveExternalUnit(dialog, false, true, false)) return FocusExternal(dialog, kEntityCombo, code);
    // Byte 555 keeps the partner type of its own; StorePartnerProcess copies it back into byte 251
    // just before the element is written.
    bytes::store_i32(element, 555, bytes::load_i32(element, 251));
    // Checked here before any process is created, so that an element the rules refuse creates
    // none. The check runs again at the end, when the process and the general fields are known.
    if (CheckDesignElementRules(dialog, ObjectDialogWorkingData().elementIndex, element) == kRulesReported) return kRulesReported;
    // A partner type alone is enough. The element is then named after it, from the stored unit or,
    // for one not stored yet, from the typed text. Key 0 at byte 273 makes the store method write
    // kind 5.
    if (TrimmedText(ItemText(dialog, kDefinitionCombo, 511)).empty()) {
        uint8_t unit[kUnitBytes] = {};
        if (ReadFirstStoredRecord(2, 0, bytes::load_i32(element, 251), unit, sizeof unit))
            ExternalName(element, bytes::load_trimmed(unit, 4, 36), 35);
        else ExternalName(element, TrimmedText(ItemText(dialog, kEntityCombo, 511)), 35);
        bytes::store_i32(element, 273, 0);
        return 0;
    }
    int32_t key = 0;
    if (ComboPickedUnchanged(dialog, kDefinitionCombo, &key)) {
        std::string name;
        SelectedComboEntry(dialog, kDefinitionCombo, &name, nullptr);
        ExternalName(element, TrimmedText(name), 235);
        bytes::store_i32(s.process, 0, key);
    } else if (const int32_t code = TakeTypedPartnerProcess(dialog)) {
        return code;
    }
    const int32_t process = bytes::load_i32(s.process, 0);
    // A process may not be its own partner process; the key is compared once it is final, whether
    // it was picked or typed.
    if (process == CurrentProcessId()) return FocusExternal(dialog, kDefinitionCombo, 166);
    bytes::store_i32(element, 273, process);
    // Occurrence number, elapsed duration and calendar: checked once the process is decided.
    if (const int32_t code = ReadGeneralFields(dialog, element)) return code;
    // The number is worked out from the chosen process and replaces what ReadGeneralFields took
    // from the edit. When none can be given, "00" is stored and the edit is shown empty.
    char number[12] = "00";
    if (NextElementNumber(19, process, bytes::load_i32(element, 4), number) == 0) std::strcpy(number, "00");
    bytes::store_text(element, 248, 3, number);
    SetDlgItemTextA(dialog, kExternalNumber, std::strcmp(number, "00") == 0 ? "" : number);
    if (CheckDesignElementRules(dialog, ObjectDialogWorkingData().elementIndex, element) == kRulesReported) return kRulesReported;
    return 0;
}

// The partner type, the element and, for a process the dialog made or renamed, that process.
int32_t StorePartnerProcess() {
    // The element and its unit are written first. Only if that succeeds is the process changed and
    // saved, so a failed store leaves a created process to be discarded.
    ExternalState& s = External();
    uint8_t* element = ExternalElement();
    bytes::store_i32(element, 251, bytes::load_i32(element, 555));
    const int32_t process = bytes::load_i32(element, 273);
    element[350] = process != 0 ? 19 : 5;
    // Kind 3 with definition mode 0 makes StoreExternalObjects skip the definition and write only
    // the unit and the element.
    s.kind = 3;
    s.definitionMode = 0;
    if (const int32_t status = StoreExternalObjects()) return status;
    // A created process comes before a renamed one, and 0 means there is no process to write. If
    // process 12 was only picked from the list, the target is 0 and process 12 stays as it is.
    const int32_t target = s.createdProcess != 0 ? s.createdProcess : (s.renameProcess ? s.lastProcess : 0);
    if (target == 0 || process == 0) return 0;
    uint8_t record[kPartnerProcessBytes] = {};
    if (ReadOpenProcessRecord(target, record) != 0) return 0;
    // Ties the process to its partner type, by which the process list of this dialog is filtered.
    bytes::store_i32(record, 634, bytes::load_i32(element, 555));
    const int32_t field = FindDefaultStructureKey();
    bytes::store_i32(record, 448, field);
    bytes::store_i32(record, 452, field);
    // The name moves from byte 12 of the element to byte 141 of the process record. A created
    // process was made from the element, so only a rename needs this.
    if (s.renameProcess) std::memcpy(record + 141, element + 12, 235);
    WriteOpenProcessRecord(target, record);
    // Cleared before the save, which also closes the process; DiscardPartnerProcess then has
    // nothing left to close.
    s.createdProcess = 0;
    return SaveAndCloseProcess(target);
}

void InitPartnerProcessDialog(HWND dialog) {
    ExternalState& s = External();
    SetViewChangesPending(false);
    // EndPartnerProcessDialog releases exactly these three pairs, so a change here has to be made
    // there as well.
    s.locks[0] = LockRepoTable(15, 12);
    s.locks[1] = LockRepoTable(15, 3);
    s.locks[2] = LockRepoTable(45, 5);
    FillGeneralCombos(dialog);
    SetDlgItemTextA(dialog, kEntityLabel, MainString(2994).c_str());
    SetDlgItemTextA(dialog, kEntitySheetButton, MainString(880).c_str());
    // The partner type of the current process is left out, so that a process cannot name its own
    // type as its partner.
    ReloadEntities(dialog, s.ownPartnerType, true);
    uint8_t* element = ExternalElement();
    ResetGeneralFields(dialog, element);
    SelectCalendarCombo(dialog, 1);
    element[350] = 19;
    if (bytes::load_i32(element, 4) != 0 && LoadGeneralFields(dialog, element) == 0) {
        s.existing = true;
        // The partner type is read from byte 555, where the external dialog uses byte 251.
        s.lastEntity = bytes::load_i32(element, 555);
        s.lastProcess = bytes::load_i32(element, 273);
        SelectComboEntryByData(dialog, kEntityCombo, s.lastEntity);
        // The order matters: the partner type is selected first, because it filters the process
        // list, and the stored process can be selected only once that list is filled.
        ReloadPartnerProcesses(dialog);
        SelectComboEntryByData(dialog, kDefinitionCombo, s.lastProcess);
        if (s.lastProcess != 0) PartnerProcessChosen(dialog);
    } else {
        // In a design flow this may select a unit, so the process list is filled after it.
        ShowExternalDesignOwner(dialog, 3);
        ReloadPartnerProcesses(dialog);
    }
    SetWindowTextA(dialog, MainString(788).c_str());
}

void EndPartnerProcessDialog(HWND dialog) {
    ExternalState& s = External();
    // Released in the reverse order of locking, with the slots marked as free afterwards.
    ReleaseRepoTable(s.locks[2], 45, 5);
    ReleaseRepoTable(s.locks[1], 15, 3);
    ReleaseRepoTable(s.locks[0], 15, 12);
    s.locks[0] = s.locks[1] = s.locks[2] = repo_lock::Failed;
    EndDialog(dialog, s.stored ? IDOK : IDCANCEL);
}

INT_PTR PartnerProcessCommand(HWND dialog, WPARAM wParam) {
    ExternalState& s = External();
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case kEntityCombo:
        if (code == CBN_SELCHANGE) ReloadPartnerProcesses(dialog);
        return TRUE;
    case kDefinitionCombo:
        if (code == CBN_SELCHANGE) PartnerProcessChosen(dialog);
        // As soon as the text is edited, the picked process no longer counts: its key becomes 0
        // and its kind 3. `lastProcess` stays, so OK can still offer to rename that process.
        if (code == CBN_EDITCHANGE) {
            std::memset(s.process, 0, sizeof s.process);
            s.process[132] = 3;
        }
        return TRUE;
    case kEntitySheetButton: {
        const ProcessPageSheets& sheets = InstalledProcessPageSheets();
        if (sheets.showOrgObjectByType) sheets.showOrgObjectByType(1, dialog);
        else ShowNotAvailable(dialog, "The partner type list");
        ReloadEntities(dialog, s.ownPartnerType, true);
        return TRUE;
    }
    case kCalendarButton: RunCalendarButton(dialog); return TRUE;
    case IDOK:
        if (!ValidateAndStore(dialog, ValidatePartnerProcess, StorePartnerProcess)) return TRUE;
        break;
    // Only Cancel sends this notice here, whereas the external dialog sends it for both ways out.
    case IDCANCEL: BroadcastChangeNotice('O'); break;
    default: return FALSE;
    }
    // Whatever ends the dialog, a process made by an attempt that was not stored goes unsaved.
    DiscardPartnerProcess();
    EndPartnerProcessDialog(dialog);
    return TRUE;
}

// Serves both dialogs, which use the same ids for the same controls. The last index is inclusive,
// so the seven ids give 0 to 6.
void PaintExternalFrames(HWND dialog) {
    const int32_t ids[] = {kEntityCombo, kDefinitionCombo, kExternalAbbreviation, kExternalNumber, kExternalElapsed,
                           kExternalElapsedUnit, kExternalCalendar};
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(dialog, &paint);
    DrawPageControlFrames(dc, dialog, ids, 0, static_cast<int32_t>(std::size(ids)) - 1, 0);
    EndPaint(dialog, &paint);
}

// Placed by hand: the process rows hide and show with the kind.
const DialogItem kExternNewItems[] = {
    {.id = kEntityRadio, .kind = "Button", .caption = "Entity", .style = BS_AUTORADIOBUTTON | WS_GROUP, .x = 7, .y = 7, .cx = 60, .cy = 10},
    {.id = kProcessRadio, .kind = "Button", .caption = "Process", .style = BS_AUTORADIOBUTTON, .x = 80, .y = 7, .cx = 60, .cy = 10},
    {.id = kEntityLabel, .kind = "Static", .caption = "External Entity", .x = 7, .y = 25, .cx = 70, .cy = 9},
    {.id = kEntityCombo, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, .x = 80, .y = 23, .cx = 170, .cy = 100},
    {.id = kDefinitionLabel, .kind = "Static", .caption = "External Process", .x = 7, .y = 41, .cx = 70, .cy = 9},
    {.id = kDefinitionCombo, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, .x = 80, .y = 39, .cx = 170, .cy = 100},
    {.id = kAbbreviationLabel, .kind = "Static", .caption = "Abbreviation", .x = 7, .y = 57, .cx = 70, .cy = 9},
    {.id = kExternalAbbreviation, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .x = 80, .y = 55, .cx = 60, .cy = 12},
    {.id = kNumberLabel, .kind = "Static", .caption = "RN", .x = 150, .y = 57, .cx = 20, .cy = 9},
    {.id = kExternalNumber, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .x = 175, .y = 55, .cx = 25, .cy = 12},
    {.id = kElapsedLabel, .kind = "Static", .caption = "Elapsed Duration", .x = 7, .y = 73, .cx = 70, .cy = 9},
    {.id = kExternalElapsed, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .x = 80, .y = 71, .cx = 50, .cy = 12},
    {.id = kExternalElapsedUnit, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 135, .y = 71, .cx = 65, .cy = 100},
    {.id = kCalendarLabel, .kind = "Static", .caption = "Calendar", .x = 7, .y = 89, .cx = 70, .cy = 9},
    {.id = kExternalCalendar, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 80, .y = 87, .cx = 170, .cy = 100},
    {.id = kStartLabel, .kind = "Static", .caption = "Start Option", .x = 7, .y = 105, .cx = 70, .cy = 9},
    {.id = kExternalStartOption, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 80, .y = 103, .cx = 80, .cy = 100},
    {.id = kValueLabel, .kind = "Static", .caption = "Value", .x = 165, .y = 105, .cx = 25, .cy = 9},
    {.id = kExternalStartValue, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .x = 195, .y = 103, .cx = 55, .cy = 12},
    {.id = kEntitySheetButton, .kind = "Button", .caption = "Ext.Entit&y", .style = BS_PUSHBUTTON, .x = 7, .y = 124, .cx = 50, .cy = 14},
    {.id = kCalendarButton, .kind = "Button", .caption = "Calenda&r", .style = BS_PUSHBUTTON, .x = 60, .y = 124, .cx = 46, .cy = 14},
    {.id = kExternalNotesButton, .kind = "Button", .caption = "&Notes ", .style = BS_PUSHBUTTON, .x = 109, .y = 124, .cx = 40, .cy = 14},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON, .x = 160, .y = 124, .cx = 43, .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON, .x = 207, .y = 124, .cx = 43, .cy = 14},
};

// Reuses the ids of the other dialog, which is why the combo, calendar and general field helpers
// work on both. Labels with id -1 are never changed by code; those with an id of their own get
// their text at the start.
const DialogItem kPartnerProcessItems[] = {
    {.id = kEntityLabel, .kind = "Static", .caption = "Partner Type"},
    {.id = kEntityCombo, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, .cx = 180, .cy = 120},
    {.id = -1, .kind = "Static", .caption = "Partner Process"},
    {.id = kDefinitionCombo, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, .cx = 180, .cy = 120},
    {.id = -1, .kind = "Static", .caption = "RN"},
    {.id = kExternalNumber, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .cx = 30},
    {.id = -1, .kind = "Static", .caption = "Elapsed Duration"},
    {.id = kExternalElapsed, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_BORDER, .cx = 60},
    {.id = -1, .kind = "Static", .caption = "Unit"},
    {.id = kExternalElapsedUnit, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 80, .cy = 100},
    {.id = -1, .kind = "Static", .caption = "Calendar"},
    {.id = kExternalCalendar, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 180, .cy = 100},
    {.id = kEntitySheetButton, .kind = "Button", .caption = "&Partner Type", .style = BS_PUSHBUTTON},
    {.id = kCalendarButton, .kind = "Button", .caption = "Calenda&r", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

// Both openers end here. The element stays in the working data after the dialog has closed, so its
// results are read from there.
int32_t RunExternalTemplate(HWND owner, const char* name, DLGPROC procedure, int32_t* elementKey, int32_t* entityResult) {
    ExternalState& s = External();
    RegisterSingleDialogTemplates(GetModuleHandle(nullptr));
    if (DialogBoxParamA(GetModuleHandle(nullptr), name, owner, procedure, 0) == -1)
        MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
    const uint8_t* element = ExternalElement();
    // 1 for an element that stands for a unit alone: an entity, or a partner type without a
    // process.
    if (entityResult) *entityResult = element[350] == 5 && bytes::load_i32(element, 273) == 0 ? 1 : 0;
    // The key is handed back only after a successful store, because a new element has none before
    // that.
    if (s.stored) {
        if (elementKey) *elementKey = bytes::load_i32(element, 4);
        SetDialogChanged(CurrentDiagramWindow());
    }
    return 0;
}

void ResetExternalState(uint8_t kind, int32_t elementKey, int32_t firstField) {
    ExternalState& s = External();
    // OpenPartnerProcessDialog sets this just before the reset, so it has to survive it.
    // Everything else starts afresh, including the lock slots, so the previous dialog must have
    // released its locks.
    const int32_t ownPartnerType = s.ownPartnerType;
    s = ExternalState{};
    s.ownPartnerType = ownPartnerType;
    s.kind = kind;
    uint8_t* element = ExternalElement();
    std::memset(element, 0, kElementRecordSize);
    bytes::store_i32(element, 0, firstField);
    // A key other than 0 is what makes the init methods load a stored element; 0 means a new one.
    bytes::store_i32(element, 4, elementKey);
    element[350] = kind;
}

}  // namespace

int32_t ValidateExternalDialog(HWND dialog) {
    // The radio button on the screen decides, and the chosen validation writes the kind into the
    // element again.
    if (IsDlgButtonChecked(dialog, kEntityRadio) == BST_CHECKED) return ValidateExternalEntity(dialog);
    return ValidateExternalProcess(dialog);
}

// 0 when the last attempt created no process, and again once the created one has been handed over
// for saving or discarded.
int32_t PartnerProcessCreatedByDialog() { return External().createdProcess; }

INT_PTR ExternNewDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitExternalDialog(dialog); return TRUE;
    case WM_PAINT: PaintExternalFrames(dialog); return TRUE;
    case WM_COMMAND: return ExternalCommand(dialog, wParam);
    default: return FALSE;  // the control colours are the dialog's own
    }
}

INT_PTR PartnerProcessDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitPartnerProcessDialog(dialog); return TRUE;
    case WM_PAINT: PaintExternalFrames(dialog); return TRUE;
    case WM_COMMAND: return PartnerProcessCommand(dialog, wParam);
    default: return FALSE;  // the control colours are the dialog's own
    }
}

int32_t OpenExternalProcessDialog(HWND owner, int32_t kind, int32_t* entityResult, int32_t* elementKey,
                                  int32_t firstField) {
    // Kinds other than 5 open the dialog as a process. A missing key pointer is treated like key
    // 0, as a new element.
    ResetExternalState(static_cast<uint8_t>(kind == 5 ? 5 : 3), elementKey ? *elementKey : 0, firstField);
    // The program always has its repository, so the variant without the entity button is never used.
    return RunExternalTemplate(owner, "EXTERNNEW", ExternNewDlgProc, elementKey, entityResult);
}

int32_t OpenPartnerProcessDialog(HWND owner, int32_t* elementKey, int32_t* entityResult) {
    // Has to come before ResetExternalState, which carries only this field over, and before the
    // init method, which leaves this unit out of the list.
    External().ownPartnerType = GetProcessListUnit(CurrentProcessId());
    ResetExternalState(19, elementKey ? *elementKey : 0, 0);
    return RunExternalTemplate(owner, "EXTROSETTA", PartnerProcessDlgProc, elementKey, entityResult);
}

void RegisterExternalTemplates(HINSTANCE instance) {
    DialogTemplate externNew;
    externNew.caption = " External Process/Entity Object";
    externNew.items = kExternNewItems;
    externNew.count = std::size(kExternNewItems);
    // The names registered here must be the ones the two open functions pass to
    // RunExternalTemplate, or the dialog cannot be created.
    RegisterDialogTemplate(instance, "EXTERNNEW", externNew);
    DialogTemplate partner;
    partner.caption = " External Process/Partner";
    partner.items = kPartnerProcessItems;
    partner.count = std::size(kPartnerProcessItems);
    RegisterDialogTemplate(instance, "EXTROSETTA", partner);
}
