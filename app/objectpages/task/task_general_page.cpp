// The task's general page ("TASK"): binds the element to a task definition (table 10) picked by
// name, made under a typed name, or the earlier one renamed; turns typed units, functions and roles
// into records; checks the activity name and identifier, and stores the element with its workflow
// settings and definition.
//
// Definition actions: 0 none, 1 add the prepared definition, 2 update it (a rename, or the
// element's name given to the stored definition). They live from a validation to the next save.
#include "app/objectpages/task/task_pages.h"
#include "app/objectpages/task/task_procedure_page.h"
#include "app/objectpages/task/task_sheets.h"

#include "app/base/default_names.h"
#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/string_resources.h"
#include "app/base/typed_value_text.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/documents/element_numbers.h"
#include "app/documents/item_names.h"
#include "app/documents/long_texts.h"
#include "app/documents/record_getters.h"
#include "app/documents/named_record_checks.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/task/element_details_page.h"
#include "app/objectpages/task/general_fields.h"
#include "app/objectpages/task/staff_page.h"
#include "app/objectpages/task/task_details.h"
#include "app/objectpages/task/task_resources_page.h"
#include "app/objectpages/task/task_transactions_page.h"
#include "app/objectpages/task/workflow_settings.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "libs/currency/currency.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace task_general_impl {
using namespace process_page_controls;

// Working element fields.
constexpr size_t kElKey = 4;
// Key of the element's definition in table 10. It is 0 while the page has only a typed name that
// is not resolved yet.
constexpr size_t kElDefinition = 8;
// 235 characters filled up with blanks. Readers pass the width or go through StoredText and do not
// look for a zero byte.
constexpr size_t kElName = 12;
// Two digits and the byte behind them; the validation copies all three back after making the
// number unique.
constexpr size_t kElNumber = 248;
constexpr size_t kElUnit = 251;
constexpr size_t kElRole = 255;
constexpr size_t kElFunction = 259;
constexpr size_t kElElapsed = 263;
constexpr size_t kElElapsedUnit = 267;
constexpr size_t kElNoApplicationEntry = 272;
constexpr size_t kElAbbreviation = 277;
constexpr size_t kElKind = 350;
constexpr size_t kElTransactions = 351;
constexpr size_t kElRequirements = 352;
constexpr size_t kElWorking = 360;
constexpr size_t kElWorkingUnit = 364;
constexpr size_t kElInput = 379;
constexpr size_t kElExpression = 400;
constexpr size_t kElOutput = 404;
constexpr size_t kElPriority = 408;
constexpr size_t kElApplication = 412;
// 1 takes the priority from the data field at 607, and ShowTaskPriority ticks check box 1036 for
// 2. For anything but 1 the number at 408 is shown.
constexpr size_t kElPrioritySource = 442;
constexpr size_t kElServerFlag = 443;
constexpr size_t kElIdentifier = 459;
constexpr size_t kElModeTwoExpression = 478;
// Mode 2 works with this class and the operation at 563 where the other modes use the application
// at 412. The same application combo serves both, so code that reads it has to ask for the mode.
constexpr size_t kElWorkPerformerClass = 559;
constexpr size_t kElOperation = 563;
constexpr size_t kElPriorityField = 607;
constexpr size_t kElActivityName = 515;
// Key of the workflow settings in table 94; that record in turn holds the element's key at 4.
constexpr size_t kElSettingsKey = 611;
constexpr size_t kElFlavour = 650;
// Task definition fields (table 10, 384 bytes).
constexpr size_t kDefKind = 4;
// The name takes 235 characters and a zero byte, 5 to 240, so the unit follows directly at 241.
// That is why the stores below pass kNameWidth + 1.
constexpr size_t kDefName = 5;
constexpr size_t kDefUnit = 241;
constexpr size_t kDefRole = 245;
constexpr size_t kDefFunction = 249;
constexpr size_t kDefElapsed = 257;
constexpr size_t kDefElapsedUnit = 261;
constexpr size_t kDefAbbreviation = 262;
constexpr size_t kDefWorking = 271;
constexpr size_t kDefWorkingUnit = 275;
constexpr size_t kDefNotes = 284;
// Twenty bytes of classification codes, which CopyFirstWorkstepCodes takes over from offset 16 of
// a workstep.
constexpr size_t kDefCodes = 289;
constexpr size_t kWsCodes = 16;
constexpr size_t kCodesBytes = 20;
constexpr size_t kDefinitionBytes = 384;
constexpr size_t kNameWidth = 235;
constexpr size_t kShortWidth = 35;
constexpr size_t kIdentifierWidth = 10;
constexpr size_t kActivityWidth = 35;
// These four results share the return value of the validation with the catalog's error codes.
// kApplicationUnchanged is a success, the other three refuse the page. TaskDlgProc shows no
// catalog message for any of them: a declined rename needs none, and for the last two the user has
// already been told.
constexpr int32_t kApplicationUnchanged = 2000;
constexpr int32_t kDeclined = 400;
constexpr int32_t kRulesReported = 720;
constexpr int32_t kAlreadyReported = 25885;

// No template has all of these controls, so the helpers test with Item or Shown before they rely
// on one. Some ids also appear as plain numbers below, in the frame list and in the lists of
// controls to hide.
enum Control : int {
    kTgNameCombo = 1013, kTgOccurrence = 1002, kTgAbbreviationEdit = 451, kTgIdentifierEdit = 260, kTgIdentifierLabel = 12356,
    kTgRoleCombo = 239, kTgApplicationCombo = 737, kTgPriority = 733, kTgPriorityFromField = 1004, kTgUnitCombo = 471,
    kTgFunctionCombo = 287, kTgElapsedEdit = 1008, kTgElapsedUnit = 1009, kTgWorkingEdit = 1018, kTgWorkingUnit = 1019,
    kTgCalendarCombo = 1010, kTgStartOption = 732, kTgStartValue = 555, kTgActivityName = 458, kTgActivityLabel = 1017,
    kTgActivityFill = 1234, kTgWorkPerformer = 5555, kTgWorkPerformerLabel = 123, kTgTaskButton = 1030, kTgRoleButton = 825,
    kTgApplicationButton = 8252, kTgUnitButton = 824, kTgFunctionButton = 1332, kTgCalendarButton = 826, kTgRunButton = 990,
    kTgWorkPerformerButton = 12345, kTgPriorityLabel = 286, kTgNameLabel = 217, kTgApplicationLabel = 111,
    kTgCollaboration = 1031, kTgVerb = 1029, kTgSystemButton = 5001, kTgServersButton = 1321, kTgCodeListButton = 610,
    kTgAgent = 5566, kTgServer = 643, kTgServerField = 6431, kTgServerCombo = 611, kTgSystemCombo = 612,
    kTgMembersEmployees = 642, kTgMembersFields = 6421, kTgSynchronous = 6444, kTgAsynchronous = 6445,
    kTgProcessList = 1038,
};

// What the page has to remember between messages. There is one such state for the process, so it
// serves one open task dialog at a time, and InitTaskGeneralPage has to reset what belongs to the
// previous element.
struct TaskGeneralState {
    int32_t action = 0;
    uint8_t definition[kDefinitionBytes] = {};
    // The definition the element had when it was loaded or last picked or saved. A typed name that
    // differs from it leads to the question whether this definition is to be renamed.
    int32_t lastSelected = 0;
    int32_t question = -1;  // the answer to question 42, -1 not asked
    // The unit as last stored. The save compares against it to decide whether the sub tasks need
    // the new unit.
    int32_t unitAtLoad = 0;
    // The application as last stored; the validation answers kApplicationUnchanged while the
    // element still has it.
    int32_t savedApplication = 0;
    int32_t lastResult = 0;
    // 0 while the settings record is not in table 94 yet. The save then adds it, and updates it
    // from the next time on.
    int32_t settingsKeyAtFill = 0;
    // Typed names prepared as new records by the last validation.
    bool addUnit = false, addFunction = false, addRole = false;
    // Complete records waiting for the save: unit and function for table 2, the role for table 3.
    // Each counts only while its add flag above is set.
    uint8_t unit[85] = {};
    uint8_t function[85] = {};
    uint8_t role[218] = {};
    bool filling = false;  // the page itself is changing its combos
    HGLOBAL notes = 0;     // the notes block of the element's definition
    std::string notesAtLoad;  // its text as loaded or last saved: only a changed text is saved
    int32_t fieldMappingCount = 0;  // entries in the set's field mapping block
    DefinitionChangeHook definitionChanged = nullptr;  // installed once at start-up
};

// Created at the first call, so other static objects, such as the reset registration below, can
// use it whatever the order of initialisation.
TaskGeneralState& General() {
    static TaskGeneralState state;
    return state;
}

// The notes block is freed before the state is overwritten, as its handle would be lost otherwise.
// The hook is carried over because it is installed once at start-up and nothing here would install
// it again.
const win32::ResetRegistration kResetTaskGeneral([] {
    if (General().notes) GlobalFree(General().notes);
    const DefinitionChangeHook hook = General().definitionChanged;
    General() = TaskGeneralState{};
    General().definitionChanged = hook;
});

uint8_t* Element() { return ObjectDialogWorkingData().element; }
int32_t Mode() { return OrgValues().editingMode; }
// The modes in which a task needs an activity name that is a valid and unique identifier.
bool WorkflowMode() { return Mode() == 1 || Mode() == 6; }
uint8_t Flavour() { return Element()[kElFlavour]; }
// Puts the focus on the control at fault and hands the code back, so a check can refuse with a
// single return statement.
int32_t FocusFail(HWND page, int id, int32_t code) {
    if (HWND control = Item(page, id)) SetFocus(control);
    return code;
}
// Cuts or fills to exactly the width: "AB" with width 5 becomes "AB" and three blanks. Record
// fields and index keys of fixed width need this form.
std::string Padded(const std::string& text, size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}
// The control's visibility of its own: the page may not be on show yet.
bool Shown(HWND page, int id) { return ShownControl(page, id); }

// 0 stands for a missing control, for no selection and for a blank entry alike. Callers treat all
// three as "none".
int32_t SelectedKey(HWND page, int id) {
    if (!Item(page, id)) return 0;
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}
std::string SelectedText(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (at < 0) return {};
    char text[300] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is asked for first; an entry that would not
    // fit with its zero byte counts as empty.
    if (SendDlgItemMessageA(page, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) >= static_cast<LRESULT>(sizeof text)) return {};
    SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}
// Key 0 only clears the selection and does not look for a blank entry. In the combos with an edit
// field, clearing the selection empties the typed text too, so a typed text has to be put back
// after this call.
void SelectKeyIn(HWND page, int id, int32_t key) {
    if (!Item(page, id)) return;
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; key != 0 && i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

// Every record of a table that the filter keeps, by name, with its whole key.
template <typename Filter>
void FillByName(HWND page, int id, int32_t table, size_t nameOffset, size_t nameWidth, Filter keep) {
    if (!Item(page, id)) return;
    // This drops the selection and a typed text along with the entries. Callers that refill a page
    // in use have to save both beforehand, as RefreshTaskCombos does.
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    WalkTableInIndexOrder(table, 1, [&](const uint8_t* r) {
        if (keep(r)) AddKeyed(page, id, StoredText(r, nameOffset, nameWidth), bytes::load_i32(r, 0));
    });
}

void FillTaskNames(HWND page) {
    const uint8_t kind = Element()[kElKind];
    // Names are offered only for definitions of the element's own kind, the same condition under
    // which ResolveTaskName looks a typed name up.
    FillByName(page, kTgNameCombo, 10, kDefName, kNameWidth, [kind](const uint8_t* r) { return r[kDefKind] == kind; });
}
// Units and functions share table 2 and differ in the byte at 56: 0 for a unit, 2 for a function.
// ResolveTypedOrgObject writes the same values into new records.
void FillUnitCombos(HWND page) {
    FillByName(page, kTgUnitCombo, 2, 4, kShortWidth, [](const uint8_t* r) { return r[56] == 0; });
    FillByName(page, kTgFunctionCombo, 2, 4, kShortWidth, [](const uint8_t* r) { return r[56] == 2; });
}
// Table 3 holds several kinds of resource, told apart by the byte at 40: 2 is a role here, and
// FillApplicationCombo takes 3.
void FillRoleCombo(HWND page) {
    FillByName(page, kTgRoleCombo, 3, 4, kShortWidth, [](const uint8_t* r) { return r[40] == 2; });
}
// Work performer classes (table 88) behind an empty entry.
void FillWorkPerformerCombo(HWND page) {
    FillByName(page, kTgWorkPerformer, 88, 4, kShortWidth, [](const uint8_t*) { return true; });
    if (Item(page, kTgWorkPerformer)) {
        // Inserted at position 0 after the fill, so the blank entry stands in front of the
        // classes; its key 0 reads as no class.
        SendDlgItemMessageA(page, kTgWorkPerformer, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(""));
        SendDlgItemMessageA(page, kTgWorkPerformer, CB_SETITEMDATA, 0, 0);
    }
}

// The applications linked to a work performer class as its operations (table 73 by class, kind not 0).
std::vector<int32_t> OperationsOfClass(int32_t workPerformerClass) {
    std::vector<std::vector<uint8_t>> links;
    FindRecordsLocked(73, 2, workPerformerClass, links);
    std::vector<int32_t> operations;
    for (const auto& link : links) {
        // The kind byte is at 12, so a link needs at least 13 bytes before it can be tested. The
        // application's key is at 4.
        if (link.size() >= 13 && link[12] != 0) operations.push_back(bytes::load_i32(link.data(), 4));
    }
    return operations;
}

// Applications: the resources of kind 3 behind an empty entry; in mode 2 with a work performer
// class chosen, only the operations of that class.
void FillApplicationCombo(HWND page) {
    // The list depends on the class selected at this moment. Callers therefore fill and select the
    // work performer combo first; in the other order the list would follow the old class.
    const int32_t workPerformerClass = Mode() == 2 && Item(page, kTgWorkPerformer) ? SelectedKey(page, kTgWorkPerformer) : 0;
    const std::vector<int32_t> operations = workPerformerClass != 0 ? OperationsOfClass(workPerformerClass) : std::vector<int32_t>();
    // With a class chosen that has no operations, nothing passes the filter and only the blank
    // entry remains.
    FillByName(page, kTgApplicationCombo, 3, 4, kShortWidth, [&](const uint8_t* r) {
        return r[40] == 3 && (workPerformerClass == 0 ||
                              std::find(operations.begin(), operations.end(), bytes::load_i32(r, 0)) != operations.end());
    });
    if (Item(page, kTgApplicationCombo)) {
        SendDlgItemMessageA(page, kTgApplicationCombo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(""));
        SendDlgItemMessageA(page, kTgApplicationCombo, CB_SETITEMDATA, 0, 0);
    }
}

// The application's input and output containers (its table-60 entries of data type 4) replace the
// element's; 1188 when it names either of them not (the element then keeps its own).
int32_t TakeApplicationContainers(int32_t application) {
    if (application == 0) return 0;
    int32_t input = 0, output = 0;
    GetResourceTable60Entries(application, &input, &output);
    // Each container is taken on its own: an application that names only an input sets the input,
    // leaves the element's output as it is, and gives 1188.
    if (input != 0) bytes::store_i32(Element(), kElInput, input);
    if (output != 0) bytes::store_i32(Element(), kElOutput, output);
    return input == 0 || output == 0 ? 1188 : 0;
}

// A container that is no usable structure gives way to the organisation's default container.
void ReplaceUnusableContainers() {
    // Input and output are tested separately, so a good one is kept while the other falls back to
    // the default.
    for (size_t at : {kElInput, kElOutput}) {
        if (IsUnusableStructureRef(bytes::load_i32(Element(), at)) != 0) bytes::store_i32(Element(), at, FindDefaultStructureKey());
    }
}

// The priority: the source check boxes, and the number or the input container's data field.
void ShowTaskPriority(HWND page) {
    const uint8_t* e = Element();
    SetCheck(page, kTgPriorityFromField, e[kElPrioritySource] == 1);
    SetCheck(page, 1036, e[kElPrioritySource] == 2);
    // With source 1 the edit shows the name of the data field from table 58; otherwise it shows
    // the priority number formatted as text.
    char text[300] = {};
    if (e[kElPrioritySource] == 1) GetRepoItemName(58, bytes::load_i32(e, kElPriorityField), text, 0);
    else _NumConvSet(bytes::load_i32(e, kElPriority), text, sizeof text, 0, num_conv_mode::Decimals);
    SetItemText(page, kTgPriority, TrimmedText(text));
    UpdatePriorityControls(page);
    // Comes after UpdatePriorityControls and has the last word on visibility: the priority belongs
    // to mode 1.
    ShowPriorityControls(page, Mode() == 1 ? SW_SHOW : SW_HIDE);
}

// The host's caption names the kind of task.
void ShowTaskCaption(HWND page) {
    static const UINT kKindTexts[] = {781, 896, 897};
    // Flavours 0, 1 and 2 give the texts 781, 896 and 897. Any higher value falls back to 781
    // instead of reading past the table.
    const UINT kind = Flavour() < std::size(kKindTexts) ? kKindTexts[Flavour()] : 781;
    SetWindowTextA(GetParent(page), (MainString(kind) + MainString(860)).c_str());
}

// "User Program Execution Agent" takes the server, the system and the call style out of play.
void EnableAgentDependants(HWND page) {
    // Has to run again whenever the agent box is changed by code, because SetCheck sends no click
    // that would bring the page here by itself.
    const bool free = !IsChecked(page, kTgAgent);
    for (int id : {kTgServer, kTgServerField, kTgServerCombo, kTgSystemCombo, kTgSynchronous, kTgAsynchronous}) EnableItem(page, id, free);
}

// The labels and buttons that the flavour and the mode change, and the integration controls of
// the flavoured templates.
void ShowFlavourControls(HWND page) {
    const int32_t mode = Mode();
    const uint8_t flavour = Flavour();
    SetItemText(page, kTgCalendarButton, mode == 6 || mode == 7 ? "Fiel&ds" : "Calen&dar");
    // A write to the element from a display function: opening a flavoured task is enough to set
    // its server flag, and the next save stores it.
    if (flavour != 0) Element()[kElServerFlag] = 1;
    if (mode == 6 || mode == 7) {
        if (mode == 6) ShowItem(page, kTgServersButton, false);
        ShowIntegrationControls(page);
        EnableAgentDependants(page);
    }
    if (mode != 6 && flavour == 1) {
        for (int id : {kTgApplicationButton, kTgRunButton}) ShowItem(page, id, false);
        SetItemText(page, kTgNameLabel, "Velmora Collaboration Task Name");
        SetItemText(page, kTgApplicationLabel, "Velmora Collaboration Application");
    } else if (mode != 6 && flavour == 2) {
        ShowItem(page, kTgApplicationButton, false);
        SetItemText(page, kTgNameLabel, "Krovi Task Name");
    }
    // Follows the flavour's labels on purpose, so that in mode 2 the operation's texts replace
    // whatever the flavour put on the application label and button.
    if (mode == 2) {
        SetItemText(page, kTgApplicationLabel, MainString(1921));
        SetItemText(page, kTgApplicationButton, MainString(1923));
    }
    // A flavoured task starts with the agent off and a fixed server instead of a data field. The
    // combos depend on these buttons, so they are reloaded after the buttons are set, and the
    // dependent controls are enabled last.
    if (flavour != 0 && Item(page, kTgAgent)) {
        SetCheck(page, kTgAgent, false);
        SetCheck(page, kTgServer, true);
        SetCheck(page, kTgServerField, false);
        ReloadIntegrationCombos(page);
        EnableAgentDependants(page);
    }
}

// The definition's notes: a block naming the definition, its text loaded.
void LoadTaskNotes() {
    auto& s = General();
    // The block is allocated once and used again for each definition picked; the handle passed to
    // the host therefore stays the same.
    if (!s.notes) s.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, object_notes::kBlockBytes);
    auto* block = static_cast<uint8_t*>(GlobalLock(s.notes));
    if (!block) return;
    // Has to come before the memset, which wipes whatever the block still refers to.
    FreeObjectNotes(block);
    std::memset(block, 0, object_notes::kBlockBytes);
    // A new task has definition 0 here, and the block is then marked as owned by 0.
    // TaskNotesKeyFor later assigns such a block to the definition that is being stored.
    const int32_t definition = bytes::load_i32(Element(), kElDefinition);
    std::memcpy(block + 4, Element() + kElName, kNameWidth);
    bytes::store_i32(block, object_notes::kTextKey, TaskDefinitionNotesKey(0, definition, 0));
    block[object_notes::kOwnerKind] = 1;
    bytes::store_i32(block, object_notes::kOwnerKey, definition);
    LoadObjectNotes(block);
    // The text to compare against: SaveChangedTaskNotes writes only when the block's text no
    // longer equals this one.
    s.notesAtLoad = ObjectNotesText(block);
    GlobalUnlock(s.notes);
    ObjectDialogWorkingData().notesBlock = s.notes;  // the Notes tab edits it
}

void FreeTaskNotes() { FreeDialogNotesBlock(General().notes); }

// The notes key the block holds for the definition; -1 when the block was loaded for another one
// (a new definition must not share another's text).
// A block loaded without a definition (a new task) belongs to the definition that takes its key.
int32_t TaskNotesKeyFor(int32_t definition) {
    auto& s = General();
    auto* block = s.notes ? static_cast<uint8_t*>(GlobalLock(s.notes)) : nullptr;
    int32_t key = -1;
    if (block && bytes::load_i32(block, object_notes::kOwnerKey) == 0) bytes::store_i32(block, object_notes::kOwnerKey, definition);
    // With -1, SaveTaskGeneralPage leaves the notes key of the definition as it is, so notes
    // written for one definition do not end up in another.
    if (block && bytes::load_i32(block, object_notes::kOwnerKey) == definition) key = bytes::load_i32(block, object_notes::kTextKey);
    if (s.notes) GlobalUnlock(s.notes);
    return key;
}

// Saves the notes block when its text differs from the one loaded (an unchanged block is left alone,
// so a second save keeps the stored text and its key), and loads it again for the Notes tab.
// -1 when nothing changed, else the status of the save.
int32_t SaveChangedTaskNotes() {
    auto& s = General();
    auto* block = s.notes ? static_cast<uint8_t*>(GlobalLock(s.notes)) : nullptr;
    if (!block) return -1;
    int32_t status = -1;
    if (ObjectNotesText(block) != s.notesAtLoad) {
        status = SaveObjectNotes(block);
        if (status == 0) status = SaveOrgTextsTable();
        // The text is loaded again and becomes the new point of comparison, so a second Apply
        // finds no difference and answers -1.
        LoadObjectNotes(block);
        s.notesAtLoad = ObjectNotesText(block);
    }
    GlobalUnlock(s.notes);
    return status;
}

// Without a definition action the saved notes key goes into the definition itself.
int32_t StoreTaskNotesReference() {
    auto& s = General();
    const auto* block = s.notes ? static_cast<const uint8_t*>(GlobalLock(s.notes)) : nullptr;
    // An owner key of 0 means that there is no definition to take the reference; that counts as
    // success.
    const int32_t status = block && bytes::load_i32(block, object_notes::kOwnerKey) != 0 ? StoreNotesReference(block) : 0;
    if (s.notes) GlobalUnlock(s.notes);
    return status;
}

// Selects the element's name in 1013, or shows it typed when no definition of it is listed.
void ShowElementName(HWND page) {
    const std::string name = StoredText(Element(), kElName, kNameWidth);
    SelectKeyIn(page, kTgNameCombo, bytes::load_i32(Element(), kElDefinition));
    // Selecting clears the edit field when the key is not listed, so the stored name has to be
    // typed back in after the attempt.
    if (SelectedKey(page, kTgNameCombo) == 0) SetItemText(page, kTgNameCombo, name);
}

// Copies the definition only when the record is found and has its full 384 bytes. On false the
// caller's buffer is unchanged, and each caller decides itself what to put there.
bool ReadDefinition(int32_t key, uint8_t* definition) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(10, 0, key, found) || found.empty() || found[0].size() < kDefinitionBytes) return false;
    std::memcpy(definition, found[0].data(), kDefinitionBytes);
    return true;
}

// The page filled from a definition: name, abbreviation, unit (not for kind 2), role, function and
// durations.
void FillFromDefinition(HWND page, int32_t key) {
    // Writes each value to the element as well as to its control, because a selection made by code
    // does not arrive as a user's choice in OnTaskCommand. A key that cannot be read resets the
    // fields instead.
    uint8_t definition[kDefinitionBytes] = {};
    uint8_t* e = Element();
    if (!ReadDefinition(key, definition)) {
        ResetGeneralFields(page, e);
        return;
    }
    const std::string name = StoredText(definition, kDefName, kNameWidth);
    std::memcpy(e + kElName, Padded(name, kNameWidth).data(), kNameWidth);
    bytes::store_i32(e, kElDefinition, key);
    SetItemText(page, kTgAbbreviationEdit, StoredText(definition, kDefAbbreviation, 8));
    // An element of kind 2 keeps its unit: a sub task follows the task that owns it, through
    // PropagateUnitToSubTasks, and not its definition.
    if (e[kElKind] != 2) {
        bytes::store_i32(e, kElUnit, bytes::load_i32(definition, kDefUnit));
        SelectKeyIn(page, kTgUnitCombo, bytes::load_i32(definition, kDefUnit));
    }
    bytes::store_i32(e, kElRole, bytes::load_i32(definition, kDefRole));
    bytes::store_i32(e, kElFunction, bytes::load_i32(definition, kDefFunction));
    SelectKeyIn(page, kTgRoleCombo, bytes::load_i32(definition, kDefRole));
    SelectKeyIn(page, kTgFunctionCombo, bytes::load_i32(definition, kDefFunction));
    bytes::store_f32(e, kElElapsed, bytes::load_f32(definition, kDefElapsed));
    e[kElElapsedUnit] = definition[kDefElapsedUnit];
    bytes::store_f32(e, kElWorking, bytes::load_f32(definition, kDefWorking));
    e[kElWorkingUnit] = definition[kDefWorkingUnit];
    ShowDefinitionDurations(page, definition);
}

void OnNameSelected(HWND page) {
    auto& s = General();
    // Another pick is a new starting point, so an earlier answer to the rename question no longer
    // holds.
    s.question = -1;
    SendMessageA(GetParent(page), object_page_message::PageBroadcast, 0, 0);
    const int32_t key = SelectedKey(page, kTgNameCombo);
    // Read before FillFromDefinition, which overwrites the element's definition; afterwards a
    // changed pick could not be told from the same one.
    const int32_t before = bytes::load_i32(Element(), kElDefinition);
    FillFromDefinition(page, key);
    // Only a different definition needs another occurrence number and other notes. Picking the
    // same entry again keeps the number the element has.
    if (key != before && key != 0) {
        char number[12] = {};
        NextElementNumber(Element()[kElKind], key, bytes::load_i32(Element(), kElKey), number);
        if (number[0] != 0) {
            // Two digits go into the element. "00" means that the name needs no number, so it is
            // stored but shown as an empty field.
            std::memcpy(Element() + kElNumber, number, 2);
            SetItemText(page, kTgOccurrence, std::strcmp(number, "00") == 0 ? "" : number);
        }
        LoadTaskNotes();
    }
    // Set to 0 as well when nothing is selected; a name typed after that makes a new definition
    // without the rename question.
    s.lastSelected = key;
}

// The activity name from the task name and the occurrence number: 35 characters, through the
// qualified-identifier rule; a number of 100 or more, or one that does not parse, changes nothing.
void MakeActivityName(HWND page) {
    // An empty number field counts as "00" and 7 goes through FormatTwoDigits. "7x", "-1" and
    // "100" leave the activity name as it is.
    const std::string number = TrimmedText(ItemText(page, kTgOccurrence, 20));
    char suffix[12] = "00";
    if (!number.empty()) {
        char* end = nullptr;
        const long value = std::strtol(number.c_str(), &end, 10);
        if (end == number.c_str() || *end != 0 || value < 0 || value >= 100) return;
        FormatTwoDigits(static_cast<int32_t>(value), suffix);
    }
    char work[300] = {};
    // The task name is cut to 35 characters before it becomes an identifier. The buffer starts
    // zeroed, so the copy ends in a zero byte even at full length.
    std::strncpy(work, TrimmedText(ItemText(page, kTgNameCombo, 270).substr(0, kActivityWidth)).c_str(), kActivityWidth);
    MakeQualifiedIdentifier(work, suffix, 28, false);
    work[kActivityWidth] = 0;
    SetItemText(page, kTgActivityName, work);
}

// Only the two workflow modes have an activity name; in the others the label, the edit and the
// fill button are all hidden.
void ShowActivityNameLabel(HWND page) {
    if (Mode() == 1) SetItemText(page, kTgActivityLabel, "Fluxten Name");
    else if (Mode() == 6) SetItemText(page, kTgActivityLabel, "Drenn Workflow Name");
    else
        for (int id : {kTgActivityLabel, kTgActivityName, kTgActivityFill}) ShowItem(page, id, false);
}

// Builds the page in a fixed order: combos first, then defaults, then the stored element over
// them, then the parts that depend on its values. The lists of the other pages are loaded here
// too, so they are ready before those pages are shown.
void InitTaskGeneralPage(HWND page) {
    auto& s = General();
    uint8_t* e = Element();
    s.question = -1;
    s.action = 0;
    s.addUnit = s.addFunction = s.addRole = false;
    s.lastResult = 0;
    // While this is set, OnTaskCommand ignores every notification. Filling the combos would
    // otherwise look like the user's edits and overwrite the element.
    s.filling = true;
    FillGeneralCombos(page);
    // Taken out before the defaults are laid over the element; it decides below whether there is a
    // stored element to load.
    const int32_t key = bytes::load_i32(e, kElKey);
    bytes::store_i32(e, kElDefinition, 0);
    e[kElNoApplicationEntry] = 0;
    records::element_record::SetNewTaskDefaults(records::RecordSpan(e, records::element_record::size));
    ResetGeneralFields(page, e);
    FillRoleCombo(page);
    FillUnitCombos(page);
    FillTaskNames(page);
    FillWorkPerformerCombo(page);
    // The class is selected before the applications are filled, because FillApplicationCombo reads
    // the selection to choose the operations.
    if (Mode() == 2) SelectKeyIn(page, kTgWorkPerformer, bytes::load_i32(e, kElWorkPerformerClass));
    FillApplicationCombo(page);
    if (key != 0 && LoadGeneralFields(page, e) == 0) {
        // What the loaded element had is kept for later comparison: the definition for the rename
        // question, the unit for the sub tasks, the application for the result of the validation.
        s.lastSelected = bytes::load_i32(e, kElDefinition);
        s.unitAtLoad = bytes::load_i32(e, kElUnit);
        s.savedApplication = bytes::load_i32(e, kElApplication);
        SelectKeyIn(page, kTgUnitCombo, bytes::load_i32(e, kElUnit));
        SelectKeyIn(page, kTgRoleCombo, bytes::load_i32(e, kElRole));
        SelectKeyIn(page, kTgFunctionCombo, bytes::load_i32(e, kElFunction));
        SetItemText(page, kTgActivityName, StoredText(e, kElActivityName, kActivityWidth));
        SetItemText(page, kTgIdentifierEdit, StoredText(e, kElIdentifier, kIdentifierWidth));
    } else {
        s.lastSelected = 0;
        s.unitAtLoad = 0;
        s.savedApplication = 0;
    }
    ShowElementName(page);
    ShowTaskCaption(page);
    LoadTaskNotes();
    // The lists live outside this page, so for a new element the counts are set to 0 explicitly;
    // the previous task's entries would otherwise count for this one.
    TaskProcedureLinkCount() = key != 0 ? LoadTaskProcedureLinks(TaskProcedureLinkList()) : 0;
    StaffAssignmentCount() = key != 0 ? LoadStaffAssignments(StaffAssignmentList()) : 0;
    s.fieldMappingCount = key != 0 ? LoadTaskFieldMappings(TaskFieldMappingList()) : 0;
    LoadTaskWorksteps();
    LoadTaskTransactions();
    SelectKeyIn(page, kTgApplicationCombo, bytes::load_i32(e, kElApplication));
    SetCheck(page, kTgProcessList, false);
    // Selected again because the class may have come only with the stored element.
    // ShowTaskGeneralPage fills the applications once more when the page is shown, and then for
    // this class.
    if (Mode() == 2) SelectKeyIn(page, kTgWorkPerformer, bytes::load_i32(e, kElWorkPerformerClass));
    ReplaceUnusableContainers();
    ShowActivityNameLabel(page);
    if (Mode() != 2)
        for (int id : {kTgWorkPerformerLabel, kTgWorkPerformer, kTgWorkPerformerButton}) ShowItem(page, id, false);
    uint8_t* settings = ObjectDialogWorkingData().settings;
    std::vector<std::vector<uint8_t>> stored;
    const int32_t settingsKey = bytes::load_i32(e, kElSettingsKey);
    // The stored settings are used only when the record is found in full length. In any other case
    // a blank record with a new key is prepared, and settingsKeyAtFill 0 makes the save add it.
    if (settingsKey != 0 && FindRecordsLocked(94, 0, settingsKey, stored) && !stored.empty() && stored[0].size() >= kSettingsRecordCopySize) {
        std::memcpy(settings, stored[0].data(), kSettingsRecordCopySize);
        s.settingsKeyAtFill = settingsKey;
    } else {
        std::memset(settings, 0, kSettingsRecordCopySize);
        bytes::store_i32(settings, 0, NextRepoKey(94));
        settings[8] = 1;
        ResetTaskOptionFlags(settings + kWorkflowOptionArea, kInheritedOption);
        s.settingsKeyAtFill = 0;
    }
    if (Mode() == 1) ShowItem(page, kTgCalendarButton, false);
    // The workflow modes work without role, function, calendar and start option, so the labels and
    // buttons go together with the edit controls.
    if (WorkflowMode())
        for (int id : {820, 825, 239, 303, 555, 732, 777, 1010, 131, 5511, 287, 1332}) ShowItem(page, id, false);
    if (Mode() == 5)
        for (int id : {kTgIdentifierLabel, kTgIdentifierEdit}) ShowItem(page, id, false);
    // The limits equal the field widths in the records, so a name typed by hand cannot be longer
    // than what is stored. The checks at validation still test the length, as text set by code is
    // not held back by this.
    SendDlgItemMessageA(page, kTgNameCombo, CB_LIMITTEXT, kNameWidth, 0);
    for (int id : {kTgUnitCombo, kTgFunctionCombo, kTgRoleCombo}) SendDlgItemMessageA(page, id, CB_LIMITTEXT, kShortWidth, 0);
    ShowFlavourControls(page);
    // Cleared at the very end, after ShowFlavourControls has made its last changes to the
    // controls.
    s.filling = false;
}

// A typed unit, function or role resolved by name: an existing key, or a prepared record marked
// for adding by the save; an empty text leaves the key. Other codes come back.
int32_t ResolveTypedOrgObject(HWND page, int id, size_t field) {
    auto& s = General();
    uint8_t* e = Element();
    if (!Shown(page, id)) return 0;
    const std::string typed = TrimmedText(ItemText(page, id, 300));
    // A key is already there when the validation read one from the combo's selection; it stays
    // unless the text was emptied, which means "none".
    if (bytes::load_i32(e, field) != 0) {
        if (typed.empty()) bytes::store_i32(e, field, 0);
        return 0;
    }
    if (typed.empty()) return 0;
    if (typed.size() > kShortWidth) return FocusFail(page, id, name_check::TooLong);
    // The record is one of the three in the state and not a local one, because it has to survive
    // until the save adds it.
    uint8_t* record = id == kTgRoleCombo ? s.role : id == kTgFunctionCombo ? s.function : s.unit;
    const size_t size = id == kTgRoleCombo ? sizeof s.role : sizeof s.unit;
    std::memset(record, 0, size);
    bytes::store_padded(record, 4, kShortWidth + 1, typed.c_str());
    int32_t code = 0;
    if (id == kTgRoleCombo) {
        record[40] = 2;
        code = AddNamedRecordTable3(record);
    } else {
        record[56] = id == kTgFunctionCombo ? 2 : 0;
        code = AddNamedRecordTable2(record);
    }
    // The check has put the key of the existing record into the buffer. The element takes that key
    // and no add flag is set, so nothing is written for it.
    if (code == name_check::Exists) {
        bytes::store_i32(e, field, bytes::load_i32(record, 0));
        return 0;
    }
    if (code == name_check::Empty) return 0;
    if (code != name_check::Prepared) return FocusFail(page, id, code);
    // The element names the new record before it exists in its table. The add flag, set next,
    // makes AddPrepared write it ahead of the element; without it the key would point to nothing.
    bytes::store_i32(e, field, bytes::load_i32(record, 0));
    (id == kTgRoleCombo ? s.addRole : id == kTgFunctionCombo ? s.addFunction : s.addUnit) = true;
    return 0;
}

// The typed name resolved against table 10: an existing definition of that name and kind, a new
// one (action 1), or, when renaming, the earlier definition keeping its key.
int32_t ResolveTaskName(HWND page) {
    auto& s = General();
    uint8_t* e = Element();
    const std::string typed = TrimmedText(ItemText(page, kTgNameCombo, 300));
    if (typed.empty()) return FocusFail(page, kTgNameCombo, 91);
    // The validation sets action 2 before this call when the user agreed to rename, so the action
    // is an input here and not only a result.
    const bool renaming = s.action == 2;
    if (!renaming) {
        ClearTableRecordBuffer(10, s.definition);
    } else if (!ReadDefinition(s.lastSelected, s.definition)) {
        // When the earlier definition cannot be read, a blank record under its key stands in, so
        // the rename still goes to the same key.
        ClearTableRecordBuffer(10, s.definition);
        bytes::store_i32(s.definition, 0, s.lastSelected);
    }
    if (typed.size() > kNameWidth) return FocusFail(page, kTgNameCombo, name_check::TooLong);
    bytes::store_padded(s.definition, kDefName, kNameWidth + 1, typed.c_str());
    s.definition[kDefKind] = e[kElKind];
    uint8_t checked[kDefinitionBytes] = {};
    // The name check writes a key into the record it is given. Working on a copy keeps the key of
    // the definition being renamed.
    std::memcpy(checked, s.definition, kDefinitionBytes);
    const int32_t code = AddNamedRecordTable10(checked);
    if (code == name_check::Exists) {
        const int32_t existing = bytes::load_i32(checked, 0);
        bytes::store_i32(e, kElDefinition, existing);
        // Finding the very definition that is being renamed is no conflict, and action 2 stays.
        // Any other one of that name replaces the rename, and its record is read in.
        if (!renaming || existing != s.lastSelected) {
            // Another definition of that name: the element takes it as it stands.
            s.action = 0;
            ReadDefinition(existing, s.definition);
        }
    } else if (code == name_check::Prepared) {
        // A new name either becomes a new definition with the key just prepared, or, when
        // renaming, goes with the key it had: s.definition already holds the new text, and the
        // element is pointed back to lastSelected.
        if (!renaming) {
            std::memcpy(s.definition, checked, kDefinitionBytes);
            s.action = 1;
            bytes::store_i32(e, kElDefinition, bytes::load_i32(checked, 0));
        } else {
            bytes::store_i32(e, kElDefinition, s.lastSelected);
        }
    } else {
        return FocusFail(page, kTgNameCombo, code);
    }
    // The element carries a copy of the name beside the key, so it is brought in step after every
    // outcome that is accepted.
    std::memcpy(e + kElName, Padded(typed, kNameWidth).data(), kNameWidth);
    return 0;
}

// True when another element of the working element's kind has the activity name.
bool ActivityNameTaken(const char* name) {
    // An empty name is taken by nobody, so elements without an activity name do not block each
    // other.
    if (name[0] == 0) return false;
    const uint8_t* e = Element();
    char key[kActivityWidth + 1] = {};
    // The key buffer is zeroed and holds one byte more than the width, so a name of the full 35
    // characters is still terminated.
    std::memcpy(key, name, strnlen(name, kActivityWidth));
    std::vector<std::vector<uint8_t>> same;
    {
        RepoTableLock lock(15, 81);
        if (!lock.failed()) FindRecords(15, 81, key, same);
    }
    for (const auto& other : same) {
        // The element finds itself in table 15 once it is stored; comparing the keys leaves it
        // out. Elements of another kind may bear the same name.
        if (other.size() > kElKind && other[kElKind] == e[kElKind] && bytes::load_i32(other.data(), kElKey) != bytes::load_i32(e, kElKey))
            return true;
    }
    return false;
}

// An automatic activity name that another element has already is made unique: "_2", "_3" and so on
// take the place of its tail, within the 35 characters.
void MakeActivityNameFree(char* name) {
    // The buffer must hold 36 bytes. Each attempt starts from the original name and not from the
    // last candidate, so numbers do not pile up as in "_2_3".
    if (!ActivityNameTaken(name)) return;
    const std::string base(name, strnlen(name, kActivityWidth));
    for (int32_t n = 2; n < 10000; ++n) {
        const std::string tail = "_" + std::to_string(n);
        // A name of 35 characters keeps its first 33 for "_2" and 32 for "_10", so the result
        // stays at 35. A short name such as "Check" simply becomes "Check_2".
        const std::string candidate = base.substr(0, std::min(base.size(), kActivityWidth - tail.size())) + tail;
        if (!ActivityNameTaken(candidate.c_str())) {
            std::memset(name, 0, kActivityWidth + 1);
            std::memcpy(name, candidate.data(), candidate.size());
            return;
        }
    }
}

// The activity name (modes 1 and 6): 743 not an identifier, 742 in use by another element of the
// kind, 25885 refused for the workflow export (a box said why); stored at 515.
int32_t CheckActivityName(HWND page) {
    uint8_t* e = Element();
    char work[300] = {};
    std::strncpy(work, ItemText(page, kTgActivityName, kActivityWidth).c_str(), kActivityWidth);
    char sanitized[300] = {};
    // SanitizeIdentifier works on this copy and only its verdict counts; the user's own spelling
    // is what gets stored.
    std::memcpy(sanitized, work, sizeof work);
    if (SanitizeIdentifier(sanitized, 32) > 1) return FocusFail(page, kTgActivityName, 743);
    char stored[kActivityWidth + 1] = {};
    std::memcpy(stored, work, strnlen(work, kActivityWidth));
    if (ActivityNameTaken(stored)) return FocusFail(page, kTgActivityName, 742);
    // Comes last of the checks because it shows its own message box. The code it leads to tells
    // TaskDlgProc not to show a second one.
    if (!CheckDrennTaskName(GetParent(page), work)) return FocusFail(page, kTgActivityName, kAlreadyReported);
    // All 36 bytes are cleared first, so a shorter name leaves no rest of the longer one before
    // it.
    std::memset(e + kElActivityName, 0, kActivityWidth + 1);
    std::memcpy(e + kElActivityName, stored, std::strlen(stored));
    SetItemText(page, kTgActivityName, stored);
    return 0;
}

// The identifier (260): at most 10 characters (102), padded with blanks; 550 when another element
// of the kind has it.
int32_t ReadIdentifier(HWND page) {
    uint8_t* e = Element();
    // Where the identifier is hidden, as in mode 5, the element keeps the one it has.
    if (!Item(page, kTgIdentifierEdit) || !Shown(page, kTgIdentifierEdit)) return 0;
    const std::string typed = TrimmedText(ItemText(page, kTgIdentifierEdit, 70));
    if (typed.size() > kIdentifierWidth) return FocusFail(page, kTgIdentifierEdit, 102);
    const std::string padded = Padded(typed, kIdentifierWidth);
    // Blank identifiers are not compared, so any number of elements may have none. The search key
    // is padded because the field is stored with blanks.
    if (!typed.empty()) {
        std::vector<std::vector<uint8_t>> same;
        char key[kIdentifierWidth + 1] = {};
        std::memcpy(key, padded.data(), kIdentifierWidth);
        {
            RepoTableLock lock(15, 62);
            if (!lock.failed()) FindRecords(15, 62, key, same);
        }
        for (const auto& other : same) {
            if (other.size() > kElKind && other[kElKind] == e[kElKind] && bytes::load_i32(other.data(), kElKey) != bytes::load_i32(e, kElKey))
                return FocusFail(page, kTgIdentifierEdit, 550);
        }
    }
    // Stored also when it is empty, as ten blanks, so clearing the edit removes the identifier.
    std::memset(e + kElIdentifier, 0, kIdentifierWidth + 1);
    std::memcpy(e + kElIdentifier, padded.data(), kIdentifierWidth);
    return 0;
}

// The definition brought in step with the element: a new or renamed definition takes the element's
// durations, abbreviation and organisation fields; otherwise the stored one gets the element's name.
void SyncTaskDefinition() {
    auto& s = General();
    const uint8_t* e = Element();
    uint8_t* d = s.definition;
    // Question 6 (IDYES) tells a real rename from the plain action 2 that the validation gives an
    // element with a known definition. Only a new or renamed definition takes over the element's
    // values; others are shared, and this element must not change their durations or role.
    if (s.action == 1 || s.question == 6) {
        bytes::store_f32(d, kDefElapsed, bytes::load_f32(e, kElElapsed));
        d[kDefElapsedUnit] = e[kElElapsedUnit];
        bytes::store_f32(d, kDefWorking, bytes::load_f32(e, kElWorking));
        d[kDefWorkingUnit] = e[kElWorkingUnit];
        std::memset(d + kDefAbbreviation, 0, 9);
        std::memcpy(d + kDefAbbreviation, e + kElAbbreviation, 8);
        bytes::store_i32(d, kDefUnit, bytes::load_i32(e, kElUnit));
        bytes::store_i32(d, kDefRole, bytes::load_i32(e, kElRole));
        bytes::store_i32(d, kDefFunction, bytes::load_i32(e, kElFunction));
    } else {
        // Read afresh, so that writing it back at the save keeps the fields this page does not
        // touch. If the record cannot be read, the buffer at least gets the right key.
        if (!ReadDefinition(bytes::load_i32(e, kElDefinition), d)) bytes::store_i32(d, 0, bytes::load_i32(e, kElDefinition));
        std::memcpy(d + kDefName, e + kElName, kNameWidth);
        d[kDefName + kNameWidth] = 0;
    }
    d[kDefKind] = e[kElKind];
}

bool KeyTaken(int32_t table, int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    return FindRecordsLocked(table, 0, key, found) && !found.empty();
}

// A typed unit, function or role keeps the key prepared for it, which the element, a new definition
// and the requirement rows already name, while no record takes that key. Once one does (a resource
// or role added from a sheet meanwhile gets the same next key), the prepared record moves to a
// fresh key and what named it follows.
void MovePreparedKeyIfTaken(int32_t table, uint8_t* record, size_t elementField, size_t definitionField) {
    // Example: a role was prepared with key 41, then a sheet added a resource that took 41. The
    // role moves to the next free key, say 42, and the element, the definition and the requirement
    // rows that said 41 now say 42.
    const int32_t key = bytes::load_i32(record, 0);
    if (key == 0 || !KeyTaken(table, key)) return;
    const int32_t fresh = NextRepoKey(table);
    // Without a fresh key everything stays as it was; changing only some of the places would
    // separate the record from those that name it.
    if (fresh == 0) return;
    bytes::store_i32(record, 0, fresh);
    uint8_t* e = Element();
    // Replaced only where the old key still stands, since the element may have been given another
    // unit, function or role in the meantime.
    if (bytes::load_i32(e, elementField) == key) bytes::store_i32(e, elementField, fresh);
    uint8_t* d = General().definition;
    if (bytes::load_i32(d, definitionField) == key) bytes::store_i32(d, definitionField, fresh);
    // Requirement rows name resources, which live in table 3, so a moved unit or function does not
    // concern them.
    if (table == 3) MoveRequirementResource(key, fresh);
}

// Adds a record prepared by the validation under the key prepared for it (a fresh one when that
// was taken meanwhile); 0 or the status.
int32_t AddPrepared(int32_t table, uint8_t* record, size_t field, size_t definitionField, bool* pending) {
    // Does nothing unless the validation prepared a record. The flag is cleared only after the
    // write succeeded, so a save that failed can be repeated and tries the record again.
    if (!*pending) return 0;
    MovePreparedKeyIfTaken(table, record, field, definitionField);
    if (bytes::load_i32(record, 0) == 0) return name_check::TableFailed;
    if (const int32_t status = WriteRepoRecordAndTableBack(repo_write::Add, table, record)) return status;
    // Written back in any case, so that the element ends up with the key under which the record
    // was really added.
    bytes::store_i32(Element(), field, bytes::load_i32(record, 0));
    *pending = false;
    return 0;
}

constexpr int32_t kFramed[] = {1013, 1002, 451, 260, 239, 737, 471, 287, 1010, 458};

void PaintTaskGeneral(HWND page) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // Draws the frames for all ids in the list; the last index is included, hence the minus one.
    DrawDialogControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
    EndPaint(page, &ps);
}

// Reads all selections, refills the combos and selects the same keys again, so that names changed
// in a sheet show up. A key that is gone from its table leaves its combo without a selection.
void RefreshTaskCombos(HWND page) {
    const int32_t unit = SelectedKey(page, kTgUnitCombo), role = SelectedKey(page, kTgRoleCombo),
                  function = SelectedKey(page, kTgFunctionCombo), application = SelectedKey(page, kTgApplicationCombo);
    const int32_t workPerformerClass = SelectedKey(page, kTgWorkPerformer);
    // The task name may be typed and match no entry. It is kept as text and put back below only
    // when no entry was selected.
    const std::string typedName = ItemText(page, kTgNameCombo, 270);
    const int32_t name = SelectedKey(page, kTgNameCombo);
    General().filling = true;
    FillRoleCombo(page);
    FillUnitCombos(page);
    FillTaskNames(page);
    FillWorkPerformerCombo(page);
    // Between the two fills on purpose: FillApplicationCombo lists the operations of the class
    // that is selected when it runs.
    SelectKeyIn(page, kTgWorkPerformer, workPerformerClass);
    FillApplicationCombo(page);
    SelectKeyIn(page, kTgUnitCombo, unit);
    SelectKeyIn(page, kTgRoleCombo, role);
    SelectKeyIn(page, kTgFunctionCombo, function);
    SelectKeyIn(page, kTgApplicationCombo, application);
    SelectKeyIn(page, kTgNameCombo, name);
    if (name == 0) SetItemText(page, kTgNameCombo, typedName);
    if (Item(page, kTgServerCombo)) ReloadIntegrationCombos(page);
    General().filling = false;
}

// Shown: the durations, the priority, the application with its collaboration and verb, and for a
// new element the owner that a design flow's row assigns.
void ShowTaskGeneralPage(HWND page) {
    // Runs each time the page comes to the front and shows from the element what other pages may
    // have changed. The filling flag keeps the combo changes from coming back as commands.
    auto& s = General();
    uint8_t* e = Element();
    ShowElementDurations(page, e);
    ShowTaskPriority(page);
    s.filling = true;
    FillApplicationCombo(page);
    // In mode 2 the application combo stands for the operation, so its field is the one to show.
    ShowCollaborationAndVerb(page, bytes::load_i32(e, Mode() == 2 ? kElOperation : kElApplication));
    // Only an element without a key takes the owner from the design; a stored one keeps its own
    // role, unit, function and application.
    if (bytes::load_i32(e, kElKey) == 0) {
        // Small functions without captures that select a key in one combo each, so the design code
        // needs to know nothing of this page's controls.
        DesignOwnerSelectors selectors;
        selectors.role = [](HWND p, int32_t key) { SelectKeyIn(p, kTgRoleCombo, key); };
        selectors.orgUnit = [](HWND p, int32_t key, int32_t) { SelectKeyIn(p, kTgUnitCombo, key); };
        selectors.application = [](HWND p, int32_t key) { SelectKeyIn(p, kTgApplicationCombo, key); };
        selectors.function = [](HWND p, int32_t key) { SelectKeyIn(p, kTgFunctionCombo, key); };
        ShowDesignOwnerInPage(page, e[kElKind], ObjectDialogWorkingData().elementIndex, selectors);
    }
    s.filling = false;
}

// The sheet behind a button; the combos are refilled afterwards (a changed definition fills the
// page again).
void OnTaskSheetButton(HWND page, int id) {
    // The sheets are owned by the dialog and not by the page. The application is read before any
    // sheet opens, as the refresh afterwards rebuilds the combo.
    HWND owner = GetParent(page);
    const int32_t mode = Mode();
    const int32_t application = SelectedKey(page, kTgApplicationCombo);
    bool changed = false;
    switch (id) {
    // Of all the sheets only this one reports a change to this page, because it edits the
    // definition the fields were filled from.
    case kTgTaskButton: changed = OpenTaskPageSheet(owner, TaskSheet::Tasks, bytes::load_i32(Element(), kElDefinition)) != 0; break;
    case kTgRoleButton: OpenTaskPageSheet(owner, TaskSheet::Roles); break;
    case kTgUnitButton: OpenTaskPageSheet(owner, TaskSheet::OrgUnits); break;
    case kTgFunctionButton: OpenTaskPageSheet(owner, TaskSheet::Functions); break;
    // The button is labelled "Fields" in modes 6 and 7, see ShowFlavourControls, and opens the
    // data fields there instead of the calendars.
    case kTgCalendarButton: OpenTaskPageSheet(owner, mode == 6 || mode == 7 ? TaskSheet::DataFields : TaskSheet::Calendars); break;
    case kTgApplicationButton:
        OpenTaskPageSheet(owner, Flavour() == 1 ? TaskSheet::IntegrationApplications : TaskSheet::Applications);
        break;
    case kTgRunButton:
        if (Flavour() == 1) ShowIntegrationProcessDesigner(owner, application);
        else RunTaskApplication(owner, application);
        break;
    case kTgCodeListButton: OpenTaskPageSheet(owner, TaskSheet::DelayCodes); break;
    case kTgServersButton: OpenTaskPageSheet(owner, TaskSheet::ProcessData); break;
    case kTgSystemButton: OpenTaskPageSheet(owner, TaskSheet::Domains); break;
    case kTgWorkPerformerButton:
        if (mode == 2) OpenTaskPageSheet(owner, TaskSheet::WorkPerformers);
        else if (application != 0) OpenUmlModelOfTask(owner, application);
        break;
    default: break;
    }
    RefreshTaskCombos(page);
    // After the refresh, because it selects role, unit and function in the combos, and the entries
    // have to be there.
    if (changed) FillFromDefinition(page, bytes::load_i32(Element(), kElDefinition));
}

// Returns true when the command was dealt with, which becomes the answer of the dialog procedure.
// Selections go into the element at once, while typed texts wait for the validation.
bool OnTaskCommand(HWND page, int id, int code) {
    auto& s = General();
    if (s.filling) return false;
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case 402:
    case 407: SendMessageA(GetParent(page), WM_COMMAND, MAKEWPARAM(id, code), 0); return true;
    case kTgNameCombo:
        if (code == CBN_SELCHANGE) {
            OnNameSelected(page);
        } else if (code == CBN_EDITCHANGE) {
            // Each typed character is announced to the host, as a pick is, because the name is
            // what the rest of the dialog goes by.
            SendMessageA(GetParent(page), object_page_message::PageBroadcast, 0, 0);
        } else if (code == CBN_KILLFOCUS) {
            // A typed name of an existing definition fills the page as a pick would.
            const int32_t existing = FindTypedComboEntry(page, 1, kTgNameCombo, 0);
            if (existing > 0) FillFromDefinition(page, existing);
        }
        return true;
    case kTgUnitCombo:
        if (code == CBN_SELCHANGE) bytes::store_i32(Element(), kElUnit, SelectedKey(page, kTgUnitCombo));
        return true;
    case kTgRoleCombo:
        if (code == CBN_SELCHANGE) bytes::store_i32(Element(), kElRole, SelectedKey(page, kTgRoleCombo));
        return true;
    case kTgFunctionCombo:
        if (code == CBN_SELCHANGE) bytes::store_i32(Element(), kElFunction, SelectedKey(page, kTgFunctionCombo));
        return true;
    case kTgApplicationCombo:
        if (code == CBN_SELCHANGE) {
            const int32_t application = SelectedKey(page, kTgApplicationCombo);
            bytes::store_i32(Element(), kElApplication, application);
            if (Flavour() == 1) ShowCollaborationAndVerb(page, application);
            // The warning is given here, at the moment of the choice; the validation takes the
            // containers again without repeating it.
            if (TakeApplicationContainers(application) != 0) ShowCatalogError(GetParent(page), 1188, 0);
        }
        return true;
    case kTgActivityFill: MakeActivityName(page); return true;
    case kTgElapsedEdit:
    case kTgWorkingEdit:
        // Filling an edit and leaving it also send commands; only a change of the text needs the
        // wait time worked out again.
        if (code != EN_UPDATE && code != EN_CHANGE) return false;
        UpdateWaitDuration(page);
        return true;
    case kTgElapsedUnit:
    case kTgWorkingUnit:
        if (code != CBN_SELCHANGE) return false;
        UpdateWaitDuration(page);
        return true;
    case kTgSystemCombo:
        if (code != CBN_SELCHANGE) return false;
        ReloadIntegrationCombos(page);
        return true;
    case kTgServer:
    case kTgServerField:
    case kTgMembersEmployees:
    case kTgMembersFields:
        if (code != BN_CLICKED) return false;
        ReloadIntegrationCombos(page);
        return true;
    case kTgAgent:
        if (code != BN_CLICKED) return false;
        EnableAgentDependants(page);
        return true;
    case kTgPriorityFromField:
        if (code != BN_CLICKED) return false;
        UpdatePriorityControls(page);
        return true;
    case kTgProcessList:
    case kTgWorkPerformer:
        // One is a check box and the other a combo, so each has its own notification. Both lead to
        // a refresh, which fits the applications to the chosen class.
        if ((id == kTgProcessList && code != BN_CLICKED) || (id == kTgWorkPerformer && code != CBN_SELCHANGE)) return false;
        RefreshTaskCombos(page);
        return true;
    case kTgTaskButton:
    case kTgRoleButton:
    case kTgUnitButton:
    case kTgFunctionButton:
    case kTgCalendarButton:
    case kTgApplicationButton:
    case kTgRunButton:
    case kTgWorkPerformerButton:
    case kTgCodeListButton:
    case kTgServersButton:
    case kTgSystemButton:
        if (code != BN_CLICKED) return false;
        OnTaskSheetButton(page, id);
        return true;
    default: return false;
    }
}

}  // namespace task_general_impl

int32_t ApplyApplicationContainers(int32_t application) { return task_general_impl::TakeApplicationContainers(application); }

// Shows the application in the combo and, where there are any, its collaboration and verb. Pages
// without those two texts can call it as well for the combo alone.
void ShowCollaborationAndVerb(HWND page, int32_t application) {
    using namespace task_general_impl;
    SelectKeyIn(page, kTgApplicationCombo, application);
    // Selecting failed although the combo exists, so the application is not in the list. It gets
    // an entry of its own, which lasts until the combo is filled again.
    if (application != 0 && SelectedKey(page, kTgApplicationCombo) != application && Item(page, kTgApplicationCombo)) {
        // An application the combo does not list (another kind of resource) is shown by its name.
        char name[300] = {};
        int32_t attachment = 0;
        GetResourceNameAndKind(application, name, &attachment);
        AddKeyed(page, kTgApplicationCombo, TrimmedText(name), application);
        SelectKeyIn(page, kTgApplicationCombo, application);
    }
    if (application == 0) return;
    char collaboration[100] = {};
    char verb[100] = {};
    // Norrow's answer says nothing (it is 0 when it found them); what it wrote does.
    GetCollabAndVerbFromApp(application, collaboration, verb, 0);
    // An empty answer leaves the texts as they are. The buffers start zeroed, so a first byte
    // other than 0 means that something was written.
    if (collaboration[0] != '\0') {
        SetItemText(page, kTgCollaboration, collaboration);
        SetItemText(page, kTgVerb, verb);
    }
}

// Looks a typed name up and returns the key of the record, or -1 for an unknown type, a missing
// combo, an entry already selected, an empty or too long text, or a name that is not in the table.
// Nothing is stored.
int32_t FindTypedComboEntry(HWND window, int32_t type, int32_t combo, int32_t value) {
    using namespace task_general_impl;
    if ((type != 1 && type != 8 && type != 12) || !Item(window, combo)) return -1;
    if (SendDlgItemMessageA(window, combo, CB_GETCURSEL, 0, 0) >= 0) return -1;
    const std::string typed = TrimmedText(ItemText(window, combo, 300));
    if (typed.empty()) return -1;
    if (type == 8 || type == 12) {
        // A decision of the style `value`, or a choice of the decision `value`.
        constexpr size_t kShortName = 35;
        if (typed.size() > kShortName) return -1;
        uint8_t record[78] = {};
        const int32_t table = type == 8 ? 39 : 47;
        // The named-record check doubles as a lookup: it needs a cleared record with the name and
        // what the name has to be unique within, and on Exists it fills in the key. The record is
        // dropped afterwards.
        ClearTableRecordBuffer(table, record);
        bytes::store_padded(record, 4, kShortName + 1, typed.c_str());
        if (type == 8) record[48] = static_cast<uint8_t>(value);
        else bytes::store_i32(record, 40, value);
        const int32_t check = type == 8 ? AddNamedRecordTable39(record) : AddNamedRecordTable47(record);
        return check == name_check::Exists ? bytes::load_i32(record, 0) : -1;
    }
    if (typed.size() > kNameWidth) return -1;
    uint8_t probe[kDefinitionBytes] = {};
    ClearTableRecordBuffer(10, probe);
    bytes::store_padded(probe, kDefName, kNameWidth + 1, typed.c_str());
    // Definitions of different kinds may have the same name, so the kind has to be set before the
    // check.
    probe[kDefKind] = Element()[kElKind];
    return AddNamedRecordTable10(probe) == name_check::Exists ? bytes::load_i32(probe, 0) : -1;
}

// Gives the unit to the elements of kind 2 that are found under the task's key. It stops at the
// first write that fails and returns its status; the sub tasks written before that keep the new
// unit.
int32_t PropagateUnitToSubTasks(int32_t taskElementKey, int32_t unit) {
    using namespace task_general_impl;
    if (taskElementKey == 0) return 0;
    std::vector<std::vector<uint8_t>> owned;
    FindRecordsLocked(15, 0, taskElementKey, owned);
    for (auto& sub : owned) {
        // The size is tested before the kind is read. The task's own record is passed over, as the
        // caller has already stored it.
        if (sub.size() <= kElKind || sub[kElKind] != 2 || bytes::load_i32(sub.data(), kElKey) == taskElementKey) continue;
        // Sub tasks that have the unit already are not written again, so repeating the call after
        // a failure only does what is left.
        if (bytes::load_i32(sub.data(), kElUnit) == unit) continue;
        bytes::store_i32(sub.data(), kElUnit, unit);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, 15, sub.data())) return status;
    }
    return 0;
}

// The hook outlives the page state: a reset puts it back. Passing a null pointer removes it, and
// definition changes are then simply not announced.
void SetDefinitionChangeHook(DefinitionChangeHook hook) {
    using namespace task_general_impl;
    General().definitionChanged = hook;
}
bool IsDefinitionChangeHookInstalled() {
    using namespace task_general_impl;
    return General().definitionChanged != nullptr;
}

void NotifyDefinitionChanged(int32_t itemCode, int32_t key) {
    using namespace task_general_impl;
    if (General().definitionChanged) General().definitionChanged(itemCode, key);
}

// Returns 1 for an acceptable name, and 0 after telling the user why it is not. The first
// objection found is the one shown, in the order reserved word, leading digit, then character by
// character.
int32_t CheckDrennTaskName(HWND owner, const char* name) {
    static const char* const kReserved[] = {"AND", "IS", "LOWER", "MOD", "NOT", "NULL", "OR", "SUBSTR", "UPPER", "VALUE", "_BLOCK", "_STRUCT"};
    const std::string text = name ? name : "";
    const char* opening = nullptr;
    for (const char* word : kReserved) {
        // An exact comparison with capitals: "AND" is refused, while "And" and "AND1" pass.
        if (text == word) opening = "Incorrect Task Drenn Name: '";
    }
    if (!opening && !text.empty() && text[0] >= '0' && text[0] <= '9') opening = "Leading digit in Task Drenn Name: '";
    // Stops at the first objection. The test for a zero character is needed because strchr also
    // finds the end of its own list.
    for (size_t i = 0; !opening && i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' && i + 1 < text.size() && text[i + 1] == ' ') opening = "Consecutive blanks in Task Drenn Name: '";
        else if (std::strchr("!'[]*+-.;/:<=>()\\^,\"", c) && c != 0) opening = "Character in activity name not valid: '";
    }
    if (!opening) return 1;
    const std::string message = std::string(opening) + text + "'.";
    // Cut to 147 characters, so a long name may lose the closing quote in the box.
    ShowErrorBox(owner, message.substr(0, 147).c_str(), 0, MB_ICONERROR);
    return 0;
}

// Brings the whole page into the element and prepares, without storing, the definition and the
// typed records. The order matters: the name decides the action, the action decides how the
// definition is synchronised, and the activity name is built from the final name and number.
int32_t ValidateTaskGeneralPage(HWND page) {
    using namespace task_general_impl;
    auto& s = General();
    uint8_t* e = Element();
    s.action = 0;
    // A role typed at an earlier validation keeps its key; the rows that name it stay with it.
    KeepCreatedTaskRoleKeyFree();
    // Kept before the flag is cleared. Requirement rows may already name this key, so the role
    // typed again should get it back.
    const int32_t earlierRole = s.addRole ? bytes::load_i32(s.role, 0) : 0;
    s.addUnit = s.addFunction = s.addRole = false;
    const int32_t nameBefore = bytes::load_i32(e, kElDefinition);
    // Copied now because both branches below write the new name over it, and the occurrence number
    // still has to be checked against the old one.
    std::string previousName(reinterpret_cast<const char*>(e + kElName), kNameWidth);
    int32_t key = 0;
    // A key of 0 comes out when nothing is selected, and also for a typed text that is not in the
    // list. ResolveTypedOrgObject sorts out the second case.
    ReadUnitListComboKey(page, &key);
    bytes::store_i32(e, kElUnit, key);
    key = 0;
    ReadRoleComboKey(page, &key);
    bytes::store_i32(e, kElRole, key);
    key = 0;
    ReadFunctionComboKey(page, &key);
    bytes::store_i32(e, kElFunction, key);
    const std::string typed = TrimmedText(ItemText(page, kTgNameCombo, 300));
    if (typed.empty()) return FocusFail(page, kTgNameCombo, 91);
    const int32_t selected = SelectedKey(page, kTgNameCombo);
    bool resolved = false;
    // The text is compared too, since an entry can stay selected while its text has been edited.
    // Only when both agree is it a plain pick.
    if (selected != 0 && TrimmedText(SelectedText(page, kTgNameCombo)) == typed) {
        s.lastSelected = selected;
        bytes::store_i32(e, kElDefinition, selected);
        std::memcpy(e + kElName, Padded(typed, kNameWidth).data(), kNameWidth);
        resolved = true;
    } else {
        bytes::store_i32(e, kElDefinition, 0);
        std::vector<std::vector<uint8_t>> earlier;
        // The question makes sense only when there was an earlier definition and it still exists;
        // otherwise the typed name leads straight to a search or a new definition.
        if (s.lastSelected != 0 && FindRecordsLocked(10, 0, s.lastSelected, earlier) && !earlier.empty()) {
            // Asked once and the answer kept, so a validation that fails later on another field
            // does not ask again. Picking a name, saving or cancelling opens the question once
            // more.
            if (s.question == -1)
                s.question = ShowRenameQuestion(GetParent(page), "task", StoredText(earlier[0].data(), kDefName, kNameWidth), typed);
            if (s.question == IDCANCEL) {
                // Declining puts back the definition the element had, since it was set to 0 above.
                bytes::store_i32(e, kElDefinition, nameBefore);
                return kDeclined;
            }
            // 6 is the value of IDYES. Any other answer keeps action 0, and ResolveTaskName then
            // looks for the name or prepares a new definition.
            if (s.question == 6) {
                s.action = 2;
                bytes::store_i32(e, kElDefinition, s.lastSelected);
            }
        }
        if (const int32_t code = ResolveTaskName(page)) return code;
    }
    (void)resolved;
    if (s.action == 0) {
        const std::pair<int, size_t> typedObjects[] = {{kTgUnitCombo, kElUnit}, {kTgFunctionCombo, kElFunction}, {kTgRoleCombo, kElRole}};
        for (const auto& [id, field] : typedObjects) {
            if (const int32_t code = ResolveTypedOrgObject(page, id, field)) return code;
        }
        // A second validation prepares the role again and may get another key, say 42 instead of
        // 41. It goes back to 41 as long as no record has taken that, so the rows that name the
        // role stay right.
        if (s.addRole && earlierRole != 0 && bytes::load_i32(s.role, 0) != earlierRole && !KeyTaken(3, earlierRole)) {
            bytes::store_i32(s.role, 0, earlierRole);
            bytes::store_i32(e, kElRole, earlierRole);
        }
    }
    if (const int32_t code = ReadGeneralFields(page, e)) return code;
    // An element with a known definition still gets action 2, so the save writes the definition
    // back with the element's name. This has to precede SyncTaskDefinition, which works by the
    // action and the question.
    if (s.action == 0) s.action = 2;
    SyncTaskDefinition();
    // The probe is the element with its earlier name, so the number is compared among the elements
    // of that name. Only the three number bytes come back; the rest of the probe is dropped.
    if (s.action == 2 && nameBefore != 0) {
        // Unique once more among the elements that bore the element's earlier name.
        uint8_t probe[kElementRecordSize] = {};
        std::memcpy(probe, e, kElementRecordSize);
        std::memcpy(probe + kElName, previousName.data(), kNameWidth);
        MakeOccurrenceNumberUnique(page, probe);
        std::memcpy(e + kElNumber, probe + kElNumber, 3);
    }
    if (Shown(page, kTgApplicationCombo)) {
        const int32_t application = SelectedKey(page, kTgApplicationCombo);
        // A task of flavour 1 cannot do without an application; 20 refuses the blank entry.
        if (Flavour() == 1 && application == 0) return FocusFail(page, kTgApplicationCombo, 20);
        if (Mode() == 2) {
            bytes::store_i32(e, kElOperation, application);
            bytes::store_i32(e, kElWorkPerformerClass, SelectedKey(page, kTgWorkPerformer));
        } else {
            bytes::store_i32(e, kElApplication, application);
            TakeApplicationContainers(application);
        }
    }
    // The rules have shown their own message when they answer 720, so the code is passed on for
    // the page to be refused without a second box.
    if (CheckDesignElementRules(GetParent(page), ObjectDialogWorkingData().elementIndex, e) == kRulesReported) return kRulesReported;
    // The first workstep's own requirements follow the role and the application just chosen; in mode
    // 2 the application combo holds the operation.
    WriteOwnRequirements(bytes::load_i32(e, kElRole), bytes::load_i32(e, Mode() == 2 ? kElOperation : kElApplication),
                         e[kElNoApplicationEntry] == 0, Mode() == 2 ? 9 : 3);
    // An empty activity name is filled in from the task name and number and made unique. It goes
    // into the edit, because CheckActivityName reads it from there and applies the same rules as
    // to a typed one.
    if (WorkflowMode() && TrimmedText(ItemText(page, kTgActivityName, kActivityWidth)).empty()) {
        char target[kActivityWidth + 1] = {};
        DefaultIdentifierFrom(std::string(reinterpret_cast<const char*>(e + kElName), kNameWidth).c_str(),
                              std::string(reinterpret_cast<const char*>(e + kElNumber), 2).c_str(), target);
        MakeActivityNameFree(target);
        SetItemText(page, kTgActivityName, target);
    }
    if (WorkflowMode()) {
        if (const int32_t code = CheckActivityName(page)) return code;
    }
    if (const int32_t code = ReadIdentifier(page)) return code;
    if (Mode() == 6) {
        if (const int32_t code = ReadIntegrationControls(page)) return code;
    }
    // Both values mean that the page is valid. They differ only in whether the application is
    // still the stored one, which PageRefresh asks for later.
    return bytes::load_i32(e, kElApplication) == s.savedApplication ? kApplicationUnchanged : 0;
}

namespace task_general_impl {

// A new or renamed definition takes the classification codes of the task's first workstep.
void CopyFirstWorkstepCodes(uint8_t* definition) {
    // Without worksteps the codes of the definition stay as they are.
    HGLOBAL list = TaskWorkstepList();
    if (TaskWorkstepCount() <= 0 || !list) return;
    if (const auto* first = static_cast<const uint8_t*>(GlobalLock(list))) {
        std::memcpy(definition + kDefCodes, first + kWsCodes, kCodesBytes);
        GlobalUnlock(list);
    }
}

}  // namespace task_general_impl

// 0 when the open dialog belongs to another set of pages, whose first block holds something else.
HGLOBAL TaskFieldMappingList() {
    // The first of the task set's working blocks; the staff list has the second.
    return ObjectDialogWorkingData().setCode == page_set_code::Task ? ObjectDialogBlock(0) : 0;
}
int32_t TaskFieldMappingCount() { return task_general_impl::General().fieldMappingCount; }

// Copies the element's mappings from table 63 into the list and returns how many there are; 0 also
// when the block is missing, cannot grow or cannot be locked.
int32_t LoadTaskFieldMappings(HGLOBAL list) {
    using namespace task_general_impl;
    constexpr SIZE_T kMappingBytes = 28;
    std::vector<std::vector<uint8_t>> found;
    if (!list || !FindRecordsLocked(63, 1, bytes::load_i32(Element(), kElKey), found)) return 0;
    // Room for the records found and ten more: 12 records need 12 * 28 + 280 = 616 bytes. With
    // nine or fewer the block is used as it is.
    const SIZE_T needed = found.size() * kMappingBytes + 280;
    if (found.size() > 9 && GlobalSize(list) < needed && !GlobalReAlloc(list, needed, GMEM_MOVEABLE | GMEM_ZEROINIT)) return 0;
    auto* entries = static_cast<uint8_t*>(GlobalLock(list));
    if (!entries) return 0;
    int32_t count = 0;
    for (const auto& r : found) {
        // Short records are left out and not counted, so the entries in the block stay next to
        // each other.
        if (r.size() < kMappingBytes) continue;
        std::memcpy(entries + count * kMappingBytes, r.data(), kMappingBytes);
        ++count;
    }
    GlobalUnlock(list);
    return count;
}

// Acts only while a typed role is waiting to be added. Called at the start of a validation, before
// the flag is cleared, so the rows move to the new key in time.
void KeepCreatedTaskRoleKeyFree() {
    using namespace task_general_impl;
    auto& s = General();
    if (s.addRole) MovePreparedKeyIfTaken(3, s.role, kElRole, kDefRole);
}

// Lets other code name a role that exists only as a prepared record. False means that there is
// none or that it has no key yet; the outputs count only on true.
bool CreatedTaskRole(int32_t* key, std::string* name) {
    using namespace task_general_impl;
    const auto& s = General();
    if (!s.addRole) return false;
    *key = bytes::load_i32(s.role, 0);
    *name = StoredText(s.role, 4, kShortWidth);
    return *key != 0;
}

// Stores in the order of dependence: new units, functions and roles, the expression, the element,
// its settings, the sub tasks, the notes, and last the definition. After an error the earlier
// writes remain, but their flags and keys are already updated, so the next save continues and does
// not add them twice.
int32_t SaveTaskGeneralPage(HWND page) {
    using namespace task_general_impl;
    auto& s = General();
    uint8_t* e = Element();
    ObjectDialogData& data = ObjectDialogWorkingData();
    // The transactions and requirements as the dialog's lists now hold them.
    e[kElTransactions] = data.taskListCounts[1] > 0 ? 1 : 0;
    e[kElRequirements] = TaskRequirementsFlag();
    if (const int32_t status = AddPrepared(2, s.unit, kElUnit, kDefUnit, &s.addUnit)) return status;
    if (const int32_t status = AddPrepared(2, s.function, kElFunction, kDefFunction, &s.addFunction)) return status;
    if (const int32_t status = AddPrepared(3, s.role, kElRole, kDefRole, &s.addRole)) return status;
    PendingEndCondition& pending = TaskPendingCondition();
    if (pending.pending) {
        // The same choice as ExpressionOffset on the execution page, which edited the condition.
        const size_t at = Mode() == 2 ? kElModeTwoExpression : kElExpression;
        const int32_t id = StoreExpression(bytes::load_i32(e, at), pending.count, pending.rows);
        // The element takes the id only when storing gave a valid one; otherwise it keeps the
        // expression it had.
        if (id > 0) bytes::store_i32(e, at, id);
        DropPendingCondition();
    }
    // Modes without the activity name control still store a name, made from the task name and
    // number. Here it is not checked for uniqueness.
    if (e[kElActivityName] == 0) {
        char target[kActivityWidth + 1] = {};
        DefaultIdentifierFrom(std::string(reinterpret_cast<const char*>(e + kElName), kNameWidth).c_str(),
                              std::string(reinterpret_cast<const char*>(e + kElNumber), 2).c_str(), target);
        std::memcpy(e + kElActivityName, target, kActivityWidth);
    }
    uint8_t* settings = data.settings;
    const int32_t settingsKey = bytes::load_i32(settings, 0);
    if (settingsKey != 0) bytes::store_i32(e, kElSettingsKey, settingsKey);
    const bool added = bytes::load_i32(e, kElKey) == 0;
    // A new element gets its key just before it is written. When the write fails the key goes back
    // to 0, so the next save adds again instead of updating a record that does not exist.
    if (added) bytes::store_i32(e, kElKey, NextRepoKey(15));
    if (const int32_t status = WriteRepoRecordLocked(added ? repo_write::Add : repo_write::Update, 15, e)) {
        if (added) bytes::store_i32(e, kElKey, 0);
        return status;
    }
    if (added) data.newObject = true;
    if (settingsKey != 0) {
        // The back reference can be set only now, since a new element had no key before. From here
        // on element and settings name each other.
        bytes::store_i32(settings, 4, bytes::load_i32(e, kElKey));
        const int32_t status = WriteRepoRecordLocked(s.settingsKeyAtFill == 0 ? repo_write::Add : repo_write::Update, 94, settings);
        if (status != 0) return status;
        s.settingsKeyAtFill = settingsKey;
    }
    // Only a task of kind 1 passes its unit on, and only when it differs from the stored one.
    // unitAtLoad moves on after success, so a failed run is repeated by the next save.
    if (e[kElKind] == 1 && bytes::load_i32(e, kElUnit) != s.unitAtLoad) {
        if (const int32_t status = PropagateUnitToSubTasks(bytes::load_i32(e, kElKey), bytes::load_i32(e, kElUnit))) return status;
        s.unitAtLoad = bytes::load_i32(e, kElUnit);
    }
    const int32_t notesSaved = SaveChangedTaskNotes();
    // -1 means that the notes are unchanged and 0 that they are saved; only a positive status is
    // an error.
    if (notesSaved > 0) return notesSaved;
    // Without an action the definition is not written below, so the key of the saved notes has to
    // be put into it separately.
    if (s.action == 0 && notesSaved == 0) {
        if (const int32_t status = StoreTaskNotesReference()) return status;
    }
    if (s.action != 0) {
        // The function may have been a typed one whose key AddPrepared has just changed, so it is
        // taken from the element again. A merely updated definition keeps its own function and
        // codes.
        if (s.action == 1 || s.question == 6) {
            bytes::store_i32(s.definition, kDefFunction, bytes::load_i32(e, kElFunction));
            CopyFirstWorkstepCodes(s.definition);
        }
        const int32_t definition = bytes::load_i32(e, kElDefinition);
        bytes::store_i32(s.definition, 0, definition);
        // The notes were saved above, so the block knows its final key by now; a negative answer
        // means that the block belongs to another definition.
        if (const int32_t notes = TaskNotesKeyFor(definition); notes >= 0) bytes::store_i32(s.definition, kDefNotes, notes);
        const bool update = s.action != 1;
        if (const int32_t status = WriteRepoRecordAndTableBack(update ? repo_write::Update : repo_write::Add, 10, s.definition))
            return status;
        s.action = 0;
        // Only an update is announced, since other places may show a definition that existed
        // before. The wait cursor covers the time the hook takes.
        if (update && s.definitionChanged) {
            SetCursor(LoadCursor(0, IDC_WAIT));
            s.definitionChanged(2, definition);
            SetCursor(LoadCursor(0, IDC_ARROW));
        }
    }
    // What was stored becomes the new point of comparison: the next typed name is measured against
    // this definition, and the rename question may be asked again.
    s.lastSelected = bytes::load_i32(e, kElDefinition);
    s.question = -1;
    s.savedApplication = bytes::load_i32(e, kElApplication);
    s.filling = true;
    // New names and keys are in the tables now, so the combos are filled again and the element's
    // keys selected; a unit typed before is an ordinary entry from here on.
    FillTaskNames(page);
    ShowElementName(page);
    FillUnitCombos(page);
    FillRoleCombo(page);
    SelectKeyIn(page, kTgUnitCombo, bytes::load_i32(e, kElUnit));
    SelectKeyIn(page, kTgFunctionCombo, bytes::load_i32(e, kElFunction));
    SelectKeyIn(page, kTgRoleCombo, bytes::load_i32(e, kElRole));
    if (Mode() == 2) {
        FillWorkPerformerCombo(page);
        SelectKeyIn(page, kTgWorkPerformer, bytes::load_i32(e, kElWorkPerformerClass));
    }
    FillApplicationCombo(page);
    ShowCollaborationAndVerb(page, bytes::load_i32(e, Mode() == 2 ? kElOperation : kElApplication));
    s.filling = false;
    return 0;
}

INT_PTR TaskDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace task_general_impl;
    namespace opm = object_page_message;
    auto& s = General();
    switch (message) {
    case WM_PAINT: PaintTaskGeneral(page); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG:
        InitTaskGeneralPage(page);
        return TRUE;
    case WM_COMMAND: return OnTaskCommand(page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case opm::PageActivated: ShowTaskGeneralPage(page); return TRUE;
    case opm::PageValidate: {
        // The priority is read before everything else. If it is refused, the name is not looked at
        // and no rename question appears.
        if (const int32_t priority = ReadPriorityControls(page, Element())) {
            ShowCatalogError(GetParent(page), priority, 0);
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        const int32_t result = ValidateTaskGeneralPage(page);
        s.lastResult = result;
        // A declined rename refuses the page silently and forgets the answer, so the next OK asks
        // again.
        if (result == kDeclined) s.question = -1;
        else if (result != 0 && result != kApplicationUnchanged && result != kRulesReported && result != kAlreadyReported)
            ShowCatalogError(GetParent(page), result, 0);
        // 2000 is a pass like 0; every other result keeps the dialog open.
        AnswerPageHost(lParam, result != 0 && result != kApplicationUnchanged ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = SaveTaskGeneralPage(page);
        // A failed save passes its table status in the third argument, where the validation passes
        // a catalog code in the second.
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        else s.lastResult = kApplicationUnchanged;
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageRefresh:
        // Refused with 358 unless the last validation found the stored application or a save has
        // gone through. With lParam 0 nothing is shown and the answer is 0.
        if (s.lastResult != kApplicationUnchanged && lParam != 0) {
            ShowCatalogError(GetParent(page), 358, 0);
            AnswerPageHost(lParam, 1);
        } else {
            AnswerPageHost(lParam, 0);
        }
        return TRUE;
    case opm::PageClosing:
        FreeTaskNotes();
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

// ---- Template ----

namespace task_general_impl {

// Placed by hand in two columns, so that the whole page fits the host.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL;
// The combos of this style take typed text, as the name, unit, role and function do, and can
// therefore create records. Those of the list style only offer what exists.
constexpr DWORD kTyped = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;

const DialogItem kTaskItems[] = {
    {kTgNameLabel, "Static", "Task", 0, 7, 8, 40, 10},
    {kTgNameCombo, "ComboBox", "", kTyped, 55, 6, 235, 120},
    {IDC_STATIC, "Static", "RN", 0, 300, 8, 14, 10},
    {kTgOccurrence, "Edit", "", ES_AUTOHSCROLL, 318, 6, 30, 12},
    {IDC_STATIC, "Static", "Abbreviation", 0, 7, 24, 46, 10},
    {kTgAbbreviationEdit, "Edit", "", ES_AUTOHSCROLL, 55, 22, 60, 12},
    {kTgIdentifierLabel, "Static", "Id", 0, 195, 24, 30, 10},
    {kTgIdentifierEdit, "Edit", "", ES_AUTOHSCROLL, 235, 22, 60, 12},
    {IDC_STATIC, "Static", "Org.Unit", 0, 7, 40, 46, 10},
    {kTgUnitCombo, "ComboBox", "", kTyped, 55, 38, 130, 100},
    {820, "Static", "Role", 0, 195, 40, 38, 10},
    {kTgRoleCombo, "ComboBox", "", kTyped, 235, 38, 130, 100},
    {131, "Static", "Function", 0, 7, 56, 46, 10},
    {kTgFunctionCombo, "ComboBox", "", kTyped, 55, 54, 130, 100},
    {111, "Static", "Application", 0, 195, 56, 38, 10},
    {kTgApplicationCombo, "ComboBox", "", kList, 235, 54, 130, 100},
    {kTgWorkPerformerLabel, "Static", "Work Perf.", 0, 7, 72, 46, 10},
    {kTgWorkPerformer, "ComboBox", "", kList, 55, 70, 130, 100},
    {IDC_STATIC, "Static", "Elapsed", 0, 7, 90, 46, 10},
    {kTgElapsedEdit, "Edit", "", ES_AUTOHSCROLL, 55, 88, 50, 12},
    {kTgElapsedUnit, "ComboBox", "", kList, 110, 88, 75, 80},
    {IDC_STATIC, "Static", "Working", 0, 195, 90, 38, 10},
    {kTgWorkingEdit, "Edit", "", ES_AUTOHSCROLL, 235, 88, 50, 12},
    {kTgWorkingUnit, "ComboBox", "", kList, 290, 88, 75, 80},
    {IDC_STATIC, "Static", "Wait", 0, 7, 106, 46, 10},
    {1028, "Static", "", 0, 55, 106, 50, 10},
    {726, "Static", "", 0, 110, 106, 75, 10},
    {777, "Static", "Calendar", 0, 195, 106, 38, 10},
    {kTgCalendarCombo, "ComboBox", "", kList, 235, 104, 130, 100},
    {303, "Static", "Start", 0, 7, 122, 46, 10},
    {kTgStartOption, "ComboBox", "", kList, 55, 120, 80, 80},
    {kTgStartValue, "Edit", "", ES_AUTOHSCROLL, 140, 120, 45, 12},
    {kTgPriorityLabel, "Static", "Priority", 0, 195, 122, 38, 10},
    {kTgPriority, "Edit", "", ES_AUTOHSCROLL, 235, 120, 40, 12},
    {kTgPriorityFromField, "Button", "From Input Container", BS_AUTOCHECKBOX, 280, 120, 90, 12},
    {kTgActivityLabel, "Static", "", 0, 7, 140, 80, 10},
    {kTgActivityName, "Edit", "", ES_AUTOHSCROLL, 90, 138, 200, 12},
    {kTgActivityFill, "Button", "<<", BS_PUSHBUTTON, 295, 137, 20, 14},
    {kTgTaskButton, "Button", "&Task", BS_PUSHBUTTON, 7, 160, 52, 14},
    {kTgRoleButton, "Button", "&Role", BS_PUSHBUTTON, 63, 160, 52, 14},
    {kTgUnitButton, "Button", "Or&g.Unit", BS_PUSHBUTTON, 119, 160, 52, 14},
    {kTgFunctionButton, "Button", "&Function", BS_PUSHBUTTON, 175, 160, 52, 14},
    {kTgCalendarButton, "Button", "Calen&dar", BS_PUSHBUTTON, 231, 160, 52, 14},
    {kTgWorkPerformerButton, "Button", "&Workperf.", BS_PUSHBUTTON, 287, 160, 52, 14},
    {kTgApplicationButton, "Button", "A&pplication", BS_PUSHBUTTON, 7, 178, 52, 14},
    {kTgRunButton, "Button", "R&un", BS_PUSHBUTTON, 63, 178, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

// The flavoured tasks of the integration server: no role, priority, function, start option or
// calendar; the call style, the execution agent, the server or input container, the members and
// the system instead.
#define TASK_FLAVOURED_COMMON                                                                                     \
    {kTgNameLabel, "Static", "Task", 0, 7, 8, 46, 10},                                                            \
    {kTgNameCombo, "ComboBox", "", kTyped, 55, 6, 235, 120},                                                       \
    {IDC_STATIC, "Static", "RN", 0, 300, 8, 14, 10},                                                               \
    {kTgOccurrence, "Edit", "", ES_AUTOHSCROLL, 318, 6, 30, 12},                                                   \
    {IDC_STATIC, "Static", "Abbreviation", 0, 7, 24, 46, 10},                                                      \
    {kTgAbbreviationEdit, "Edit", "", ES_AUTOHSCROLL, 55, 22, 60, 12},                                             \
    {kTgIdentifierLabel, "Static", "Id", 0, 195, 24, 30, 10},                                                      \
    {kTgIdentifierEdit, "Edit", "", ES_AUTOHSCROLL, 235, 22, 60, 12},                                              \
    {IDC_STATIC, "Static", "Org.Unit", 0, 7, 40, 46, 10},                                                          \
    {kTgUnitCombo, "ComboBox", "", kTyped, 55, 38, 130, 100},                                                      \
    {kTgApplicationLabel, "Static", "Application", 0, 195, 40, 38, 10},                                            \
    {kTgApplicationCombo, "ComboBox", "", kList, 235, 38, 130, 100},                                               \
    {IDC_STATIC, "Static", "Elapsed", 0, 7, 58, 46, 10},                                                           \
    {kTgElapsedEdit, "Edit", "", ES_AUTOHSCROLL, 55, 56, 50, 12},                                                  \
    {kTgElapsedUnit, "ComboBox", "", kList, 110, 56, 75, 80},                                                      \
    {IDC_STATIC, "Static", "Working", 0, 195, 58, 38, 10},                                                         \
    {kTgWorkingEdit, "Edit", "", ES_AUTOHSCROLL, 235, 56, 50, 12},                                                 \
    {kTgWorkingUnit, "ComboBox", "", kList, 290, 56, 75, 80},                                                      \
    {IDC_STATIC, "Static", "Wait", 0, 7, 72, 46, 10},                                                              \
    {1028, "Static", "", 0, 55, 72, 50, 10},                                                                       \
    {726, "Static", "", 0, 110, 72, 75, 10},                                                                       \
    {kTgSynchronous, "Button", "Synchronous", BS_AUTORADIOBUTTON | WS_GROUP, 195, 72, 70, 10},                     \
    {kTgAsynchronous, "Button", "Asynchronous", BS_AUTORADIOBUTTON, 270, 72, 70, 10},                             \
    {kTgAgent, "Button", "User Program Execution Agent", BS_AUTOCHECKBOX | WS_GROUP, 7, 88, 150, 10},              \
    {kTgServer, "Button", "Server", BS_AUTORADIOBUTTON | WS_GROUP, 7, 104, 45, 10},                                \
    {kTgServerField, "Button", "Input container", BS_AUTORADIOBUTTON, 55, 104, 70, 10},                          \
    {kTgSystemCombo, "ComboBox", "", kList, 130, 102, 80, 100},                                                    \
    {kTgServerCombo, "ComboBox", "", kList, 215, 102, 150, 100},                                                   \
    {kTgMembersEmployees, "Button", "Employees", BS_AUTORADIOBUTTON | WS_GROUP, 7, 120, 45, 10},                   \
    {kTgMembersFields, "Button", "Data fields", BS_AUTORADIOBUTTON, 55, 120, 70, 10},                              \
    {96, "ComboBox", "", kList, 130, 118, 235, 100},                                                               \
    {kTgActivityLabel, "Static", "", 0, 7, 140, 80, 10},                                                           \
    {kTgActivityName, "Edit", "", ES_AUTOHSCROLL, 90, 138, 200, 12},                                               \
    {kTgActivityFill, "Button", "<<", BS_PUSHBUTTON, 295, 137, 20, 14},                                            \
    {kTgTaskButton, "Button", "&Task", BS_PUSHBUTTON | WS_GROUP, 7, 160, 52, 14},                                  \
    {kTgUnitButton, "Button", "Or&g.Unit", BS_PUSHBUTTON, 63, 160, 52, 14},                                        \
    {kTgCalendarButton, "Button", "Fiel&ds", BS_PUSHBUTTON, 119, 160, 52, 14},                                     \
    {kTgServersButton, "Button", "Ser&vers", BS_PUSHBUTTON, 175, 160, 52, 14},                                     \
    {kTgApplicationButton, "Button", "A&pplication", BS_PUSHBUTTON, 231, 160, 52, 14},                             \
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},                                                    \
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},                                              \
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14}

// Flavour 0 has the common controls alone; the two lists below add theirs after them. The shared
// part is a macro, so a control moved there moves in all three templates.
const DialogItem kTaskFlavourZeroItems[] = {TASK_FLAVOURED_COMMON};
// Adds the collaboration and verb texts that ShowCollaborationAndVerb fills, and the run and
// system buttons.
const DialogItem kTaskFlavourOneItems[] = {
    TASK_FLAVOURED_COMMON,
    {IDC_STATIC, "Static", "Collab", 0, 195, 88, 30, 10},
    {kTgCollaboration, "Static", "", 0, 228, 88, 137, 10},
    {IDC_STATIC, "Static", "Verb", 0, 195, 178, 30, 10},
    {kTgVerb, "Static", "", 0, 228, 178, 137, 10},
    {kTgRunButton, "Button", "R&un", BS_PUSHBUTTON, 287, 160, 52, 14},
    {kTgSystemButton, "Button", "System", BS_PUSHBUTTON, 7, 178, 52, 14},
};
const DialogItem kTaskFlavourTwoItems[] = {
    TASK_FLAVOURED_COMMON,
    {kTgSystemButton, "Button", "System", BS_PUSHBUTTON, 287, 160, 52, 14},
};
#undef TASK_FLAVOURED_COMMON

}  // namespace task_general_impl

// Registers the general and the execution template. The flavoured ones are not included and have
// to be asked for through RegisterTaskFlavouredTemplates.
void RegisterTaskPages(HINSTANCE instance) {
    RegisterTaskGeneralTemplate(instance);
    RegisterTaskExecutionTemplate(instance);
}

void RegisterTaskGeneralTemplate(HINSTANCE instance) {
    using namespace task_general_impl;
    RegisterObjectPageTemplate(instance, "TASK", kTaskItems, std::size(kTaskItems));
}

// Three templates made of the same common controls. The names they are registered under are how a
// page refers to them, so they must match what the host asks for.
void RegisterTaskFlavouredTemplates(HINSTANCE instance) {
    using namespace task_general_impl;
    RegisterObjectPageTemplate(instance, "TASKNorvik3_1", kTaskFlavourZeroItems, std::size(kTaskFlavourZeroItems));
    RegisterObjectPageTemplate(instance, "TASKNorvik3_1_Jy", kTaskFlavourOneItems, std::size(kTaskFlavourOneItems));
    RegisterObjectPageTemplate(instance, "TASKNorvik3_1_Krovi", kTaskFlavourTwoItems, std::size(kTaskFlavourTwoItems));
}
