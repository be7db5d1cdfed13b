// The sub-process element's dialog: the launcher and the general and execution pages of page set 4.
// The general page decides which process the element stands for: one chosen from the list, the
// previous one renamed, or a new one made for the element.
//
// Process choice states: 0 nothing pending; 1 the last validation created a process for the
// element (it exists only in memory until the save step saves and closes it); 2 the previous
// process is to be renamed by the save. A later validation, Cancel and the closing of the page
// first close unsaved a process that state 1 created, so no stray new process outlives the
// dialog. Every routine leaves the process that was current before it current again.
#include "app/objectpages/process/process_element_pages.h"

#include "app/base/default_names.h"
#include "app/base/dialog_painting.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/string_resources.h"
#include "app/base/typed_value_text.h"
#include "app/calc/expression_services.h"
#include "app/calc/expressions/expression_editor.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/documents/element_numbers.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/decision/single_dialogs.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_data_frame.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/process_services.h"
#include "app/objectpages/task/staff_page.h"
#include "app/objectpages/task/task_details.h"
#include "app/objectpages/task/workflow_settings.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "libs/currency/currency.h"
#include "outside/norrow/norrow.h"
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
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

// File-local names sit in a named namespace, not an anonymous one, so that the library's unity
// build keeps them apart from its other sources; the exported routines open it.
namespace process_element_impl {
using namespace process_page_controls;

// Working element fields.
constexpr size_t kElKey = 4;
constexpr size_t kElDefinition = 8;
constexpr size_t kElName = 12;
constexpr size_t kElNumber = 248;
constexpr size_t kElUnit = 251;
constexpr size_t kElRole = 255;
constexpr size_t kElFunction = 259;
constexpr size_t kElProcess = 273;
constexpr size_t kElKind = 350;
constexpr size_t kElInput = 379;
constexpr size_t kElRepetition = 388;
constexpr size_t kElExpression = 400;
constexpr size_t kElOutput = 404;
constexpr size_t kElPriority = 408;
constexpr size_t kElApplication = 412;
constexpr size_t kElStartExecution = 416;
constexpr size_t kElEndExecution = 417;
constexpr size_t kElPrioritySource = 442;
constexpr size_t kElServerFlag = 443;
constexpr size_t kElServer = 444;
constexpr size_t kElEmployeeFlag = 448;
constexpr size_t kElEmployee = 449;
constexpr size_t kElChoiceBox = 496;
constexpr size_t kElWorkflowName = 515;
constexpr size_t kElModeTwoExpression = 478;
constexpr size_t kElWaitFor = 567;
constexpr size_t kElUnitFromField = 577;
constexpr size_t kElUnitField = 578;
constexpr size_t kElPriorityField = 607;
constexpr size_t kElSettingsKey = 611;
constexpr size_t kElRoleFromField = 615;
constexpr size_t kElRoleField = 616;
constexpr size_t kElAgent = 624;
constexpr size_t kElAsynchronous = 625;
constexpr size_t kElFromContainer = 644;
constexpr size_t kElContainerField = 645;
constexpr size_t kElFlavour = 650;
// Working process record fields.
constexpr size_t kPrName = 141;
constexpr size_t kPrKind = 132;
constexpr size_t kPrInput = 448;
constexpr size_t kPrOutput = 452;
constexpr size_t kPrUnit = 456;
constexpr size_t kPrRole = 460;
constexpr size_t kPrFunction = 464;
constexpr size_t kPrNotes = 542;
constexpr size_t kPrLocked = 564;
constexpr size_t kPrApplication = 580;
constexpr size_t kPrGroup = 634;
constexpr size_t kPrUnitField = 620;
constexpr size_t kPrRoleField = 624;
constexpr size_t kPrExportType = 628;
constexpr size_t kPrUnitFromField = 638;
constexpr size_t kPrRoleFromField = 639;
constexpr size_t kPrFixedName = 647;
constexpr size_t kNameWidth = 235;
constexpr size_t kWorkflowWidth = 35;
constexpr int32_t kAlreadyReported = 25885;
constexpr int32_t kDeclined = 400;
constexpr int32_t kRulesReported = 720;
constexpr uint8_t kActivityExportType = 2;
constexpr int32_t kElementKindSubProcess = 4;
constexpr int32_t kDesignFlowKind = 4;
constexpr int32_t kGroupMode = 4;

enum Control : int {
    kProcessCombo = 1013, kAll = 222, kNumber = 666, kLockedBox = 1035, kExportLabel = 219, kApplicationLabel = 240,
    kWorkflowLabel = 1017, kWorkflowName = 458, kWorkflowFill = 1234, kUnitCombo = 471, kUnitFromField = 1039,
    kRoleCombo = 239, kRoleFromField = 1040, kFunctionCombo = 287, kRepetitionLabel = 229, kRepetition = 1011,
    kFromContainer = 8922, kContainerCombo = 97, kGroupText = 333, kGroupLabel = 332, kVariables = 610,
    kEmployee = 642, kEmployeeField = 6421, kServer = 643, kServerField = 6431, kServerCombo = 611,
    kEmployeeCombo = 96, kSystemCombo = 612, kAgent = 5566, kSynchronous = 6444, kAsynchronous = 6445, kExecutionLabel = 111,
    kPriority = 733, kPriorityFromField = 1004, kPriorityPredefined = 1036, kPriorityField = 1060,
    // Execution page.
    kStartManual = 1031, kStartAutomatic = 1032, kOneInput = 1034, kAllInputs = 1035, kEndManual = 1036,
    kEndAutomatic = 1037, kExpressionText = 102, kEditExpression = 630, kReferencedName = 1005,
    kElementNumberText = 1014,
};

struct ElementPagesState {
    int32_t choice = 0;  // 0 none, 1 created, 2 rename
    int32_t previousId = 0;
    int32_t question = -1;  // the answer to question 42, -1 not asked
    int32_t lastResult = 0;
    HGLOBAL editedRows = 0;
    int32_t editedCount = 0;
    bool edited = false;
    HGLOBAL notes = 0;
    int32_t settingsKeyAtFill = 0;
    uint8_t exportType = 0;
    UntitledProcessNamer namer = nullptr;
    ProcessComboByKindFiller byKind = nullptr;
};

ElementPagesState& ElementPages() {
    static ElementPagesState state;
    return state;
}

const win32::ResetRegistration kResetElementPages([] {
    auto& s = ElementPages();
    if (s.editedRows) GlobalFree(s.editedRows);
    if (s.notes && ObjectDialogWorkingData().notesBlock == s.notes) ObjectDialogWorkingData().notesBlock = 0;
    if (s.notes) GlobalFree(s.notes);
    const UntitledProcessNamer namer = s.namer;  // installed once at start-up
    const ProcessComboByKindFiller byKind = s.byKind;
    s = ElementPagesState{};
    s.namer = namer;
    s.byKind = byKind;
});

uint8_t* Element() { return ObjectDialogWorkingData().element; }
uint8_t* Record() { return ObjectDialogWorkingData().processRecord; }
int32_t Mode() { return OrgValues().editingMode; }
bool WorkflowMode() { return Mode() == 1 || Mode() == 6; }

std::string Padded(const std::string& name) {
    std::string padded = name.substr(0, kNameWidth);
    padded.resize(kNameWidth, ' ');
    return padded;
}
int32_t FocusFail(HWND page, int id, int32_t code) {
    if (HWND control = Item(page, id)) SetFocus(control);
    return code;
}
std::string NumberText() { return std::string(reinterpret_cast<const char*>(Element() + kElNumber), 2); }

void SelectEntryByKey(HWND page, int id, int32_t key) {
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

// The processes of the organisation, standard processes first, then design flows.
void LoadElementProcessCombo(HWND page) {
    if (!Item(page, kProcessCombo)) return;
    SendDlgItemMessageA(page, kProcessCombo, CB_RESETCONTENT, 0, 0);
    if (Mode() == kGroupMode && !IsChecked(page, kAll) && ElementPages().byKind) {
        // The group shown on the page: the chosen process's, else the current process's.
        int32_t group = bytes::load_i32(Record(), kPrGroup);
        uint8_t current[kProcessRecordCopySize] = {};
        if (group == 0 && ReadOpenProcessRecord(CurrentProcessId(), current) == 0) group = bytes::load_i32(current, kPrGroup);
        ElementPages().byKind(page, 3, 0, kProcessCombo, 0, 0, group);
        ElementPages().byKind(page, 4, 1, kProcessCombo, 0, 0, group);
        return;
    }
    std::vector<std::vector<uint8_t>> records;
    CopyRecordsInIndexOrder(45, 0, records);
    for (uint8_t kind : {uint8_t{3}, uint8_t{4}}) {
        for (const auto& r : records) {
            if (r.size() > kPrName + kNameWidth && r[kPrKind] == kind)
                AddKeyed(page, kProcessCombo, StoredText(r.data(), kPrName, kNameWidth), bytes::load_i32(r.data(), 0));
        }
    }
}

void LoadDataFieldEntries(HWND page, int id) {
    if (!Item(page, id)) return;
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    WalkTableInIndexOrder(58, 0, [&](const uint8_t* r) { AddKeyed(page, id, StoredText(r, 4, 35), bytes::load_i32(r, 0)); });
}

void LoadExecutionCombos(HWND page) {
    if (Item(page, kEmployeeCombo)) {
        SendDlgItemMessageA(page, kEmployeeCombo, CB_RESETCONTENT, 0, 0);
        if (IsChecked(page, kEmployee))
            WalkTableInIndexOrder(26, 0, [&](const uint8_t* r) { AddKeyed(page, kEmployeeCombo, StoredText(r, 52, 35), bytes::load_i32(r, 0)); });
        else
            LoadDataFieldEntries(page, kEmployeeCombo);
    }
    if (Item(page, kServerCombo)) {
        SendDlgItemMessageA(page, kServerCombo, CB_RESETCONTENT, 0, 0);
        if (IsChecked(page, kServer)) {
            if (Mode() != 6) {
                WalkTableInIndexOrder(68, 0, [&](const uint8_t* r) { AddKeyed(page, kServerCombo, StoredText(r, 4, 35), bytes::load_i32(r, 0)); });
            } else if (Item(page, kSystemCombo)) {
                // The program execution servers (types 3 and 4) of the system chosen in 612.
                const int32_t system = SelectedComboKey(page, kSystemCombo);
                WalkTableInIndexOrder(91, 0, [&](const uint8_t* r) {
                    if (system != 0 && bytes::load_i32(r, 15) == system && (r[14] == 3 || r[14] == 4))
                        AddKeyed(page, kServerCombo, StoredText(r, 4, 10), bytes::load_i32(r, 0));
                });
            }
        } else {
            LoadDataFieldEntries(page, kServerCombo);
        }
    }
}

// The systems (table 90, level 2) into 612, the one owning the element's server selected.
void LoadSystemCombo(HWND page) {
    if (!Item(page, kSystemCombo)) return;
    SendDlgItemMessageA(page, kSystemCombo, CB_RESETCONTENT, 0, 0);
    WalkTableInIndexOrder(90, 0, [&](const uint8_t* r) {
        if (r[14] == 2) AddKeyed(page, kSystemCombo, StoredText(r, 4, 10), bytes::load_i32(r, 0));
    });
    const int32_t server = bytes::load_i32(Element(), kElServer);
    std::vector<std::vector<uint8_t>> found;
    if (server != 0 && FindRecordsLocked(91, 0, server, found) && !found.empty() && found[0].size() >= 19)
        SelectEntryByKey(page, kSystemCombo, bytes::load_i32(found[0].data(), 15));
}

void ShowExecutionAssignment(HWND page) {
    const uint8_t* e = Element();
    LoadSystemCombo(page);
    SetCheck(page, kEmployee, e[kElEmployeeFlag] == 1);
    SetCheck(page, kEmployeeField, e[kElEmployeeFlag] != 1);
    SetCheck(page, kServer, e[kElServerFlag] == 1);
    SetCheck(page, kServerField, e[kElServerFlag] != 1);
    SetCheck(page, kAgent, e[kElAgent] == 1);
    LoadExecutionCombos(page);
    SelectEntryByKey(page, kEmployeeCombo, bytes::load_i32(e, kElEmployee));
    SelectEntryByKey(page, kServerCombo, bytes::load_i32(e, kElServer));
    SetCheck(page, kAsynchronous, e[kElAsynchronous] == 1);
    SetCheck(page, kSynchronous, e[kElAsynchronous] != 1);
    if (IsChecked(page, kAgent)) {
        for (int id : std::initializer_list<int>{kServer, kServerField, kServerCombo}) EnableItem(page, id, false);
    }
}

// After a sheet or list closed: the execution, repetition and container combos filled again, each
// keeping the entry it had.
void ReloadExecutionAndRepetition(HWND page) {
    const int32_t employee = SelectedComboKey(page, kEmployeeCombo);
    const int32_t server = SelectedComboKey(page, kServerCombo);
    const int32_t repetition = SelectedComboKey(page, kRepetition);
    const int32_t container = SelectedComboKey(page, kContainerCombo);
    LoadExecutionCombos(page);
    SelectEntryByKey(page, kEmployeeCombo, employee);
    SelectEntryByKey(page, kServerCombo, server);
    LoadRepetitionCombo(page);
    SelectEntryByKey(page, kRepetition, repetition);
    if (ShownControl(page, kContainerCombo)) {
        LoadDataFieldEntries(page, kContainerCombo);
        SelectEntryByKey(page, kContainerCombo, container);
    }
}

void ShowExportTypeControls(HWND page) {
    static const char* const kExportTypes[] = {"Process", "Block", "Activity", "SM Process", "Krovi Process"};
    const uint8_t type = Record()[kPrExportType];
    SetItemText(page, kExportLabel, MainString(1120) + (type < std::size(kExportTypes) ? kExportTypes[type] : ""));
    ShowItem(page, kApplicationLabel, false);
    SetItemText(page, kApplicationLabel, "");
    if (type == kActivityExportType) {
        // An activity runs an application: its name is shown, and the containers it names stand in
        // for the process's own.
        const int32_t application = bytes::load_i32(Record(), kPrApplication);
        char name[300] = {};
        int32_t attachment = 0;
        GetResourceNameAndKind(application, name, &attachment);
        SetItemText(page, kApplicationLabel, TrimmedText(name));
        ShowItem(page, kApplicationLabel, true);
        if (Mode() != 2) {
            int32_t input = 0, output = 0;
            GetResourceTable60Entries(application, &input, &output);
            if (input != 0) {
                bytes::store_i32(Record(), kPrInput, input);
                bytes::store_i32(Element(), kElInput, input);
            }
            if (output != 0) {
                bytes::store_i32(Record(), kPrOutput, output);
                bytes::store_i32(Element(), kElOutput, output);
            }
        }
    }
    const bool execution = Mode() == 1 ? (type != 1 && type != 2) : Mode() == 6;
    for (int id : std::initializer_list<int>{kExecutionLabel, kEmployee, kEmployeeField, kServer, kServerField, kServerCombo, kEmployeeCombo, kAgent,
                   kSynchronous, kAsynchronous})
        if (Mode() != 6) ShowItem(page, id, execution);
    ShowItem(page, kVariables, Mode() != 6 && Mode() != 1 && Mode() != 5);
    ShowItem(page, 10301, Mode() == 6);
    if (Mode() == 5) {
        for (int id : std::initializer_list<int>{kExportLabel, 230, 10301, kApplicationLabel}) ShowItem(page, id, false);
        ShowItem(page, kRepetitionLabel, true);
    }
    if (WorkflowMode()) {
        ShowItem(page, kRepetitionLabel, false);
        ShowItem(page, kRepetition, false);
    }
}

// The element takes the process's containers (a key naming no structure gives way to the default
// container, as the information page fills them).
void TakeProcessContainers() {
    bytes::store_i32(Element(), kElInput, bytes::load_i32(Record(), kPrInput));
    bytes::store_i32(Element(), kElOutput, bytes::load_i32(Record(), kPrOutput));
}

void TakeProcessStaff() {
    uint8_t* e = Element();
    const uint8_t* r = Record();
    bytes::store_i32(e, kElUnit, bytes::load_i32(r, kPrUnit));
    bytes::store_i32(e, kElRole, bytes::load_i32(r, kPrRole));
    bytes::store_i32(e, kElFunction, bytes::load_i32(r, kPrFunction));
    e[kElUnitFromField] = r[kPrUnitFromField];
    bytes::store_i32(e, kElUnitField, bytes::load_i32(r, kPrUnitField));
    e[kElRoleFromField] = r[kPrRoleFromField];
    bytes::store_i32(e, kElRoleField, bytes::load_i32(r, kPrRoleField));
}

void ShowElementStaff(HWND page) {
    const uint8_t* e = Element();
    const bool unitField = WorkflowMode() && e[kElUnitFromField] == 1;
    const bool roleField = WorkflowMode() && e[kElRoleFromField] == 1;
    SetCheck(page, kUnitFromField, unitField);
    SetCheck(page, kRoleFromField, roleField);
    ReloadInfoCombos(page);
    SelectEntryByKey(page, kUnitCombo, bytes::load_i32(e, unitField ? kElUnitField : kElUnit));
    SelectEntryByKey(page, kRoleCombo, bytes::load_i32(e, roleField ? kElRoleField : kElRole));
    SelectEntryByKey(page, kFunctionCombo, bytes::load_i32(e, kElFunction));
}

void FreeElementNotes() {
    auto& s = ElementPages();
    if (!s.notes) return;
    if (auto* block = static_cast<uint8_t*>(GlobalLock(s.notes))) {
        FreeObjectNotes(block);
        GlobalUnlock(s.notes);
    }
    UnlockAllLocks(s.notes);
    GlobalFree(s.notes);
    if (ObjectDialogWorkingData().notesBlock == s.notes) ObjectDialogWorkingData().notesBlock = 0;
    s.notes = 0;
}

void AttachElementProcessNotes() {
    auto& s = ElementPages();
    if (!s.notes) s.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, object_notes::kBlockBytes);
    ObjectDialogWorkingData().notesBlock = s.notes;
    auto* block = static_cast<uint8_t*>(GlobalLock(s.notes));
    if (!block) return;
    const uint8_t* r = Record();
    const int32_t id = bytes::load_i32(r, 0);
    std::memcpy(block + 4, r + kPrName, kNameWidth);
    bytes::store_i32(block, object_notes::kTextKey, bytes::load_i32(r, kPrNotes));
    bytes::store_i32(block, object_notes::kOwnerKey, id);
    uint8_t open[kProcessRecordCopySize] = {};
    if (id == 0 || ReadOpenProcessRecord(id, open) != 0) LoadObjectNotes(block);
    else LoadNotesByOwner(block);
    GlobalUnlock(s.notes);
}

// The number of the next sub-process element of the working process, shown in 666.
void RenumberElement(HWND page) {
    char text[12] = {};
    if (NextElementNumber(4, bytes::load_i32(Record(), 0), bytes::load_i32(Element(), kElKey), text) == 1 && text[0] != 0) {
        Element()[kElNumber] = static_cast<uint8_t>(text[0]);
        Element()[kElNumber + 1] = static_cast<uint8_t>(text[1]);
    }
    SetItemText(page, kNumber, NumberText());
}

// The design rules of a design flow place the owner of the element's row in the staff combos.
void ShowDesignOwner(HWND page) {
    DesignOwnerSelectors selectors;
    selectors.role = [](HWND p, int32_t key) { SelectEntryByKey(p, kRoleCombo, key); };
    selectors.orgUnit = [](HWND p, int32_t key, int32_t) { SelectEntryByKey(p, kUnitCombo, key); };
    selectors.function = [](HWND p, int32_t key) { SelectEntryByKey(p, kFunctionCombo, key); };
    ShowDesignOwnerInPage(page, kElementKindSubProcess, ObjectDialogWorkingData().elementIndex, selectors);
}

}  // namespace process_element_impl

void ShowPriorityChoice(HWND page) {
    using namespace process_element_impl;
    const uint8_t* e = Element();
    LoadDataFieldEntries(page, kPriorityField);
    SetCheck(page, kPriorityFromField, false);
    SetCheck(page, kPriorityPredefined, false);
    if (e[kElPrioritySource] == 2) {
        SetCheck(page, kPriorityPredefined, true);
    } else if (e[kElPrioritySource] == 1) {
        SetCheck(page, kPriorityFromField, true);
        SelectEntryByKey(page, kPriorityField, bytes::load_i32(e, kElPriorityField));
    } else if (Item(page, kPriority)) {
        char number[64] = {};
        _NumConvSet(bytes::load_i32(e, kElPriority), number, sizeof number, 0, num_conv_mode::Decimals);
        SetItemText(page, kPriority, number);
    }
    UpdatePriorityControls(page);
}

namespace process_element_impl {

void ShowProcessElementPage(HWND page) {
    uint8_t* e = Element();
    const int32_t mode = Mode();
    for (int id : std::initializer_list<int>{kContainerCombo, kFromContainer, kAll, kGroupText, kGroupLabel}) ShowItem(page, id, false);
    SetCheck(page, kAll, true);
    LoadElementProcessCombo(page);
    ShowProcessInfoPage(page);
    // The information page's mode rules are for its own controls; the element's lock box stays.
    ShowItem(page, kLockedBox, true);
    SetCheck(page, kLockedBox, Record()[kPrLocked] == 1);
    if (mode == 5) {
        for (int id : std::initializer_list<int>{kRepetitionLabel, 230, kLockedBox, kUnitFromField, kRoleFromField}) ShowItem(page, id, false);
    }
    SetWindowTextA(GetParent(page), (MainString(785) + MainString(860)).c_str());
    if (NumberText() != "00") SetItemText(page, kNumber, NumberText());
    ShowElementStaff(page);
    LoadRepetitionCombo(page);
    SelectEntryByKey(page, kRepetition, bytes::load_i32(e, kElRepetition));
    TakeProcessContainers();
    ElementPages().exportType = Record()[kPrExportType];
    ShowExportTypeControls(page);
    AttachElementProcessNotes();
    ShowExecutionAssignment(page);
    // The staff list and the procedure links, loaded once for the staff and details pages.
    const bool storedElement = bytes::load_i32(e, kElKey) != 0;
    StaffAssignmentCount() = storedElement ? LoadStaffAssignments(StaffAssignmentList()) : 0;
    TaskProcedureLinkCount() = storedElement ? LoadTaskProcedureLinks(TaskProcedureLinkList()) : 0;
    if (storedElement) SetItemText(page, kWorkflowName, StoredText(e, kElWorkflowName, kWorkflowWidth));
    else ShowDesignOwner(page);
    if (mode == 4) {
        std::vector<std::vector<uint8_t>> unit;
        if (FindRecordsLocked(2, 0, bytes::load_i32(Record(), 634), unit) && !unit.empty())
            SetItemText(page, kGroupText, StoredText(unit[0].data(), 4, 35));
        ShowItem(page, kGroupText, true);
        ShowItem(page, kGroupLabel, true);
        ShowItem(page, kAll, false);
    }
    // The element's workflow settings: its own record, or a new one with every option inherited.
    auto& s = ElementPages();
    s.settingsKeyAtFill = bytes::load_i32(e, kElSettingsKey);
    ReadOrNewWorkflowSettings(s.settingsKeyAtFill, 1, ObjectDialogWorkingData().settings);
    if (mode == 1) SetItemText(page, kWorkflowLabel, MainString(1154));
    if (mode == 6 && Record()[kPrExportType] != 1 && Record()[kPrExportType] != 2) {
        SetItemText(page, kWorkflowLabel, MainString(1153));
        ShowItem(page, kContainerCombo, true);
        ShowItem(page, kFromContainer, true);
        LoadDataFieldEntries(page, kContainerCombo);
        SetCheck(page, kFromContainer, e[kElFromContainer] == 1);
        if (e[kElFromContainer] == 1) SelectEntryByKey(page, kContainerCombo, bytes::load_i32(e, kElContainerField));
        else EnableItem(page, kContainerCombo, false);
    }
    if (mode == 1) {
        for (int id : std::initializer_list<int>{kRepetitionLabel, kRepetition, kAll, kLockedBox, 825, kRoleCombo, 123, kRoleFromField}) ShowItem(page, id, false);
    }
    if (mode == 5) {
        for (int id : std::initializer_list<int>{kRepetitionLabel, kRepetition, kVariables}) ShowItem(page, id, false);
    }
}

// A process chosen in the name combo: the working record, the element's number, staff and
// containers follow it.
void SelectElementProcess(HWND page) {
    auto& s = ElementPages();
    s.question = -1;
    const uint8_t oldType = Record()[kPrExportType];
    const int32_t oldId = bytes::load_i32(Record(), 0);
    const LRESULT at = SendDlgItemMessageA(page, kProcessCombo, CB_GETCURSEL, 0, 0);
    const int32_t id = at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, kProcessCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    if (id == 0) return;
    s.previousId = id;
    bytes::store_i32(Record(), 0, id);
    LoadElementProcessRecord();
    if (id != oldId) RenumberElement(page);
    ShowProcessStaffAndCounts(page);
    // An activity's application label and containers follow the chosen process even when the
    // export type stays the same.
    if (Record()[kPrExportType] != oldType || Record()[kPrExportType] == kActivityExportType) ShowExportTypeControls(page);
    if (s.notes) {
        if (auto* block = static_cast<uint8_t*>(GlobalLock(s.notes))) {
            FreeObjectNotes(block);
            GlobalUnlock(s.notes);
        }
    }
    AttachElementProcessNotes();
    TakeProcessContainers();
    TakeProcessStaff();
    if (GetProcessKind(CurrentProcessId()) == kDesignFlowKind) ShowDesignOwner(page);
    if (Record()[kPrKind] == 4) {
        Element()[kElChoiceBox] = 0;
        Element()[kElChoiceBox + 1] = 0;
    }
    SendMessageA(GetParent(page), object_page_message::PageBroadcast, 0, 0);
}

void FillWorkflowName(HWND page, bool overwrite) {
    if (!Item(page, kWorkflowName)) return;
    if (!overwrite && !ItemText(page, kWorkflowName, kWorkflowWidth).empty()) return;
    char work[300] = {};
    std::strncpy(work, TrimmedText(ItemText(page, kProcessCombo, 270).substr(0, kWorkflowWidth)).c_str(), kWorkflowWidth);
    std::string number = ItemText(page, kNumber, 2);
    if (number.size() < 2) number = "00";
    MakeQualifiedIdentifier(work, number.c_str(), 28, false);
    work[kWorkflowWidth] = 0;
    SetItemText(page, kWorkflowName, work);
}

// Closes unsaved the process that an earlier validation created; the working choice is cleared.
void DiscardCreatedProcess() {
    auto& s = ElementPages();
    if (s.choice == 1) {
        CurrentProcessGuard guard;
        CloseProcess(bytes::load_i32(Record(), 0));
    }
    if (s.choice == 1 || s.choice == 2) bytes::store_i32(Record(), 0, 0);
    s.choice = 0;
}

// Reads the workflow name into the element (modes 1 and 6): 743 not an identifier, 742 another
// element of the kind has it.
int32_t ReadElementWorkflowName(HWND page) {
    if (!WorkflowMode() || !Item(page, kWorkflowName)) return 0;
    char work[300] = {};
    std::strncpy(work, ItemText(page, kWorkflowName, kWorkflowWidth).c_str(), kWorkflowWidth);
    if (!TrimmedText(work).empty() && (SanitizeIdentifier(work, 32) & 6) != 0) return FocusFail(page, kWorkflowName, 743);
    uint8_t* e = Element();
    std::memset(e + kElWorkflowName, 0, kWorkflowWidth);
    std::memcpy(e + kElWorkflowName, work, std::min(kWorkflowWidth, std::strlen(work)));
    if (work[0] != 0) {
        std::vector<std::vector<uint8_t>> same;
        {
            RepoTableLock lock(15, 81);
            if (!lock.failed()) FindRecords(15, 81, e + kElWorkflowName, same);
        }
        for (const auto& other : same) {
            if (other.size() > kElKind && other[kElKind] == e[kElKind] &&
                bytes::load_i32(other.data(), kElKey) != bytes::load_i32(e, kElKey))
                return FocusFail(page, kWorkflowName, 742);
        }
    }
    return 0;
}

// A server's queue records (table 91, 280 bytes): one with a queue name (and, for the integration
// server's flavour, a text at 200) will do, or a last record of type 3.
bool HasPrexilQueueName(int32_t server, uint8_t flavour) {
    std::vector<std::vector<uint8_t>> queues;
    FindRecordsLocked(91, 0, server, queues);
    for (const auto& q : queues) {
        if (q.size() < 280) continue;
        if (q[150] != 0 && q[150] != ' ' && (flavour != 1 || (q[200] != 0 && q[200] != ' '))) return true;
    }
    return !queues.empty() && queues.back().size() > 14 && queues.back()[14] == 3;
}

int32_t ReadExecutionAssignment(HWND page) {
    uint8_t* e = Element();
    const uint8_t flavour = e[kElFlavour];
    if (ShownControl(page, kAsynchronous)) e[kElAsynchronous] = IsChecked(page, kAsynchronous) && !IsChecked(page, kAgent) ? 1 : 0;
    if (flavour == 1 && e[kElAsynchronous] == 0) {
        const int32_t application = bytes::load_i32(e, kElApplication);
        if (application == 0) return FocusFail(page, 737, 20);
        char collaboration[100] = {};
        char verb[100] = {};
        GetCollabAndVerbFromApp(application, collaboration, verb, 0);
        if (collaboration[0] == 0) return FocusFail(page, kAsynchronous, 824);
    }
    if (ShownControl(page, kAgent) || flavour != 0) {
        e[kElAgent] = 0;
        if (IsChecked(page, kAgent)) {
            e[kElAgent] = 1;
            e[kElServerFlag] = 0;
            bytes::store_i32(e, kElServer, 0);
            return 0;
        }
    }
    if (ShownControl(page, kServer) || flavour != 0) {
        e[kElServerFlag] = IsChecked(page, kServer) ? 1 : 0;
        bytes::store_i32(e, kElServer, 0);
        const int32_t key = SelectedComboKey(page, kServerCombo);
        if (key != 0) {
            if (e[kElServerFlag] == 1 && !HasPrexilQueueName(key, flavour)) {
                if (flavour == 1) return FocusFail(page, kServerCombo, 823);
                ShowErrorBox(page, "The selected Prexil has empty Queue Name", 0, MB_ICONSTOP);
                return FocusFail(page, kServerCombo, kAlreadyReported);
            }
            bytes::store_i32(e, kElServer, key);
        } else if (flavour != 2) {
            return FocusFail(page, kServerCombo, 20);
        }
    }
    if (ShownControl(page, kEmployeeCombo)) {
        e[kElEmployeeFlag] = IsChecked(page, kEmployee) ? 1 : 0;
        bytes::store_i32(e, kElEmployee, SelectedComboKey(page, kEmployeeCombo));
    }
    return 0;
}

// With a typed name: the process of that name, the previous one renamed (Update), or a new one.
int32_t TakeTypedProcess(HWND page) {
    auto& s = ElementPages();
    uint8_t* r = Record();
    const std::string typed = TrimmedText(ItemText(page, kProcessCombo, 300));
    if (s.previousId != 0 && ProcessExists(s.previousId)) {
        uint8_t previous[kProcessRecordCopySize] = {};
        if (ReadOpenProcessRecord(s.previousId, previous) != 0 && ReadProcessRecord(s.previousId, previous) != 0)
            std::memset(previous, 0, sizeof previous);
        if (s.question == -1)
            s.question = ShowRenameQuestion(GetParent(page), "process", bytes::load_trimmed(previous, kPrName, kNameWidth), typed);
        if (s.question == IDCANCEL) return kDeclined;
        if (s.question == 6) {
            if (bytes::load_i32(previous, kPrFixedName) != 0) {
                ShowCatalogError(GetParent(page), 1071, 0);
                return kDeclined;
            }
            s.choice = 2;
            bytes::store_i32(r, 0, s.previousId);
        }
    }
    if (typed.empty()) return FocusFail(page, kProcessCombo, 2);
    if (typed.size() > kNameWidth) {
        ShowProcessNameTooLongBox(MainFrameWindow());
        return FocusFail(page, kProcessCombo, kAlreadyReported);
    }
    const std::string padded = Padded(typed);
    SetItemText(page, kProcessCombo, padded);
    bool found = s.choice == 2;
    if (!found) {
        const int32_t open = FindOpenProcessByName(padded.c_str(), bytes::load_i32(r, 0));
        uint8_t other[kProcessRecordCopySize] = {};
        if (open != 0 && ReadOpenProcessRecord(open, other) == 0) {
            if (other[kPrKind] != r[kPrKind]) return FocusFail(page, kProcessCombo, 317);
            std::memcpy(r, other, sizeof other);
            found = true;
        }
    }
    if (!found) {
        std::vector<std::vector<uint8_t>> named;
        {
            char key[kNameWidth + 1] = {};
            std::memcpy(key, padded.data(), kNameWidth);
            RepoTableLock lock(45, 5);
            if (!lock.failed()) FindRecords(45, 5, key, named);
        }
        for (const auto& other : named) {
            if (other.size() < kProcessRecordCopySize || bytes::load_i32(other.data(), 0) == bytes::load_i32(r, 0)) continue;
            if (other[kPrKind] != r[kPrKind]) return FocusFail(page, kProcessCombo, 317);
            std::memcpy(r, other.data(), kProcessRecordCopySize);
            found = true;
            break;
        }
    }
    std::memcpy(r + kPrName, padded.data(), kNameWidth);
    std::memcpy(Element() + kElName, padded.data(), kNameWidth);
    if (!found) {
        if (Organisation().readOnly) return FocusFail(page, kProcessCombo, 112);
        const int32_t created = CreateSubProcessForElement(Element());
        if (created == 0) return FocusFail(page, kProcessCombo, 80);
        bytes::store_i32(r, 0, created);
        ReadOpenProcessRecord(created, r);
        s.choice = 1;
    }
    return 0;
}

void ResetEndExpressionEdit() {
    auto& s = ElementPages();
    if (s.editedRows) GlobalFree(s.editedRows);
    s.editedRows = 0;
    s.editedCount = 0;
    s.edited = false;
}

size_t ExpressionOffset() { return Mode() == 2 ? kElModeTwoExpression : kElExpression; }

void ShowExecutionSettings(HWND page) {
    const uint8_t* e = Element();
    auto& s = ElementPages();
    char text[1501] = {};
    const int32_t id = bytes::load_i32(e, ExpressionOffset());
    if (s.edited && s.editedRows) {
        const void* rows = GlobalLock(s.editedRows);
        ExpressionToText(0, text, rows, s.editedCount);
        GlobalUnlock(s.editedRows);
    } else if (id != 0) {
        ExpressionToText(id, text, nullptr, 0);
    }
    SetItemText(page, kExpressionText, text);
    SetCheck(page, kStartManual, e[kElStartExecution] == 0);
    SetCheck(page, kStartAutomatic, e[kElStartExecution] != 0);
    SetCheck(page, kOneInput, e[kElWaitFor] == 1);
    SetCheck(page, kAllInputs, e[kElWaitFor] != 1);
    SetCheck(page, kEndManual, e[kElEndExecution] == 0);
    SetCheck(page, kEndAutomatic, e[kElEndExecution] != 0);
}

void EditEndExpression(HWND page) {
    auto& s = ElementPages();
    const uint8_t* e = Element();
    ExpressionEditorRequest request;
    request.owner = GetParent(page);
    HGLOBAL rows = s.editedRows;
    int32_t count = s.editedCount;
    request.rows = &rows;
    request.rowCount = &count;
    request.expressionId = bytes::load_i32(e, ExpressionOffset());
    request.elementKey = bytes::load_i32(e, kElKey);
    request.elementIndex = ObjectDialogWorkingData().elementIndex;
    request.outputContainer = bytes::load_i32(e, kElOutput);
    HGLOBAL context = 0;
    if (bytes::load_i32(e, kElDefinition) != 0 || bytes::load_i32(e, kElOutput) != 0) {
        context = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
        if (auto* pair = static_cast<uint8_t*>(GlobalLock(context))) {
            bytes::store_i32(pair, 0, bytes::load_i32(e, kElDefinition));
            bytes::store_i32(pair, 4, bytes::load_i32(e, kElOutput));
            GlobalUnlock(context);
        }
        request.structures = context;
        request.structureCount = 1;
    }
    RunExpressionEditor(request);
    if (context) GlobalFree(context);
    if (rows != s.editedRows || count != s.editedCount) {
        s.editedRows = rows;
        s.editedCount = count;
        s.edited = true;
        ShowExecutionSettings(page);
    }
}

// Stores the lock and the notes into the referenced process: its open copy, or its table-45 record.
int32_t StoreElementProcessLockAndNotes(int32_t id, uint8_t locked) {
    auto& s = ElementPages();
    uint8_t record[kProcessRecordCopySize] = {};
    auto* block = s.notes ? static_cast<uint8_t*>(GlobalLock(s.notes)) : nullptr;
    int32_t status = 0;
    if (ReadOpenProcessRecord(id, record) == 0) {
        record[kPrLocked] = locked;
        WriteOpenProcessRecord(id, record);
        if (block)
            SetProcessNotesText(id, static_cast<HGLOBAL>(bytes::load_u32(block, object_notes::kTextHandle)),
                                bytes::load_i32(block, object_notes::kTextLength));
    } else if (ReadProcessRecord(id, record) == 0) {
        record[kPrLocked] = locked;
        if (block) {
            if (bytes::load_i32(record, kPrNotes) != 0) {
                bytes::store_i32(block, object_notes::kTextKey, bytes::load_i32(record, kPrNotes));
                if (bytes::load_i32(block, object_notes::kState) == object_notes::kStateNew)
                    bytes::store_i32(block, object_notes::kState, object_notes::kStateLoaded);
            }
            status = SaveObjectNotes(block);
            if (status == 0) WriteRepoTableBack(57);
            bytes::store_i32(record, kPrNotes, bytes::load_i32(block, object_notes::kTextKey));
        }
        if (status == 0) {
            RepoTableLock lock(45, 0);
            status = WriteRepoRecord(repo_write::Update, 45, record);
            if (status == 0) status = WriteRepoTableBack(45);
        }
    }
    if (block) GlobalUnlock(s.notes);
    return status;
}

// ---- Page procedures ----

constexpr int32_t kGeneralFramed[] = {1013, 1005, 1022, 666, 611, 96, 471, 287, 239, 1011, 1034, 458, 219, 240, 1012};
constexpr int32_t kExecutionFramed[] = {1014, 1005, 1004, 1022, 101, 102, 737, 738};

void PaintFramed(HWND page, const int32_t* ids, size_t count) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    DrawDialogControlFrames(dc, page, ids, 0, static_cast<int32_t>(count) - 1, 0);
    EndPaint(page, &ps);
}

bool OnGeneralCommand(HWND page, int id, int code) {
    if (code == BN_CLICKED) {
        switch (id) {
        case kEmployee:
        case kEmployeeField:
        case kServer:
        case kServerField: LoadExecutionCombos(page); break;
        case kAll:
            LoadElementProcessCombo(page);
            ShowProcessKindLabels(page);
            break;
        case kUnitFromField:
        case kRoleFromField: ReloadInfoCombos(page); break;
        case kFromContainer: EnableItem(page, kContainerCombo, IsChecked(page, kFromContainer)); break;
        default: break;
        }
    }
    switch (id) {
    case IDOK:
    case IDCANCEL:
    case 407:
        SendMessageA(GetParent(page), WM_COMMAND, MAKEWPARAM(id, code), 0);
        return true;
    case kContainerCombo:
        if (code == CBN_SELCHANGE && TrimmedText(ItemText(page, kProcessCombo, 270)).empty()) {
            const LRESULT at = SendDlgItemMessageA(page, kContainerCombo, CB_GETCURSEL, 0, 0);
            char name[300] = {};
            if (at >= 0) SendDlgItemMessageA(page, kContainerCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name));
            SetItemText(page, kProcessCombo, name);
        }
        return false;
    case kWorkflowFill: FillWorkflowName(page, true); return true;
    case kVariables:
    case 824:
    case 825:
    case 1332:
    case 1030:
    case 1330:
    case 10301:
        if (id == kVariables) OpenProcessDataDialog(GetParent(page));
        else OpenProcessPageSheet(GetParent(page), id);
        if (id == 824 || id == 825 || id == 1332) ReloadInfoCombos(page);
        ReloadExecutionAndRepetition(page);
        return true;
    case kProcessCombo:
        if (code == CBN_SELCHANGE) {
            SelectElementProcess(page);
        } else if (code == CBN_EDITUPDATE) {
            const std::string typed = Padded(ItemText(page, kProcessCombo, kNameWidth));
            const std::string trimmed = TrimmedText(typed);
            const LRESULT at = SendDlgItemMessageA(page, kProcessCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(trimmed.c_str()));
            if (at >= 0 && !trimmed.empty()) {
                SendDlgItemMessageA(page, kProcessCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
                SelectElementProcess(page);
            } else {
                uint8_t current[kProcessRecordCopySize] = {};
                const bool own = ReadOpenProcessRecord(CurrentProcessId(), current) == 0 &&
                                 strncasecmp(reinterpret_cast<const char*>(current + kPrName), typed.c_str(), kNameWidth) == 0;
                bytes::store_i32(Record(), 0, own ? CurrentProcessId() : 0);
            }
        }
        return false;
    default: return false;
    }
}

}  // namespace process_element_impl


void SetUntitledProcessNamer(UntitledProcessNamer namer) {
    using namespace process_element_impl;
    ElementPages().namer = namer;
}
bool IsUntitledProcessNamerInstalled() {
    using namespace process_element_impl;
    return ElementPages().namer != nullptr;
}

void SetProcessComboByKindFiller(ProcessComboByKindFiller filler) {
    using namespace process_element_impl;
    ElementPages().byKind = filler;
}
bool IsProcessComboByKindFillerInstalled() {
    using namespace process_element_impl;
    return ElementPages().byKind != nullptr;
}

void ShowIntegrationControls(HWND page) {
    using namespace process_element_impl;
    ShowExecutionAssignment(page);
}

void ReloadIntegrationCombos(HWND page) {
    using namespace process_element_impl;
    const int32_t employee = SelectedComboKey(page, kEmployeeCombo);
    const int32_t server = SelectedComboKey(page, kServerCombo);
    LoadExecutionCombos(page);
    SelectEntryByKey(page, kEmployeeCombo, employee);
    SelectEntryByKey(page, kServerCombo, server);
}

int32_t ReadIntegrationControls(HWND page) {
    using namespace process_element_impl;
    return ReadExecutionAssignment(page);
}

void UpdatePriorityControls(HWND page) {
    using namespace process_element_impl;
    for (int id : std::initializer_list<int>{kPriority, kPriorityFromField, kPriorityField}) EnableItem(page, id, true);
    if (IsChecked(page, kPriorityPredefined)) {
        for (int id : std::initializer_list<int>{kPriority, kPriorityFromField, kPriorityField}) EnableItem(page, id, false);
    } else if (IsChecked(page, kPriorityFromField)) {
        EnableItem(page, kPriority, false);
    } else {
        EnableItem(page, kPriorityField, false);
    }
}

void LoadElementProcessRecord() {
    using namespace process_element_impl;
    uint8_t* r = Record();
    const int32_t id = bytes::load_i32(r, 0);
    if (id == 0) {
        std::memset(r, 0, kProcessRecordCopySize);
        r[kPrKind] = 3;
        return;
    }
    uint8_t found[kProcessRecordCopySize] = {};
    if (ReadOpenProcessRecord(id, found) == 0 || ReadProcessRecord(id, found) == 0) std::memcpy(r, found, sizeof found);
}

int32_t ValidateProcessElementPage(HWND page) {
    using namespace process_element_impl;
    auto& s = ElementPages();
    uint8_t* e = Element();
    uint8_t* r = Record();
    DiscardCreatedProcess();
    // Element number.
    const std::string number = TrimmedText(ItemText(page, kNumber, 20));
    char digits[12] = "00";
    if (!number.empty()) {
        char* end = nullptr;
        const long value = std::strtol(number.c_str(), &end, 10);
        if (end == number.c_str() || *end != 0 || value < 0 || value >= 100) return FocusFail(page, kNumber, 90);
        FormatTwoDigits(static_cast<int32_t>(value), digits);
    }
    e[kElNumber] = static_cast<uint8_t>(digits[0]);
    e[kElNumber + 1] = static_cast<uint8_t>(digits[1]);
    // Name.
    if (TrimmedText(ItemText(page, kProcessCombo, 270)).empty()) return FocusFail(page, kProcessCombo, 91);
    {
        const LRESULT at = SendDlgItemMessageA(page, kProcessCombo, CB_GETCURSEL, 0, 0);
        char selected[300] = {};
        if (at >= 0) SendDlgItemMessageA(page, kProcessCombo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(selected));
        if (TrimmedText(selected) != TrimmedText(ItemText(page, kProcessCombo, 270)))
            bytes::store_i32(r, 0, 0);
        else if (at >= 0)
            bytes::store_i32(r, 0, static_cast<int32_t>(SendDlgItemMessageA(page, kProcessCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
    }
    // Staff.
    const auto readStaff = [&](int combo, int fromBox, size_t objectAt, size_t flagAt, size_t fieldAt) {
        const int32_t key = SelectedComboKey(page, combo);
        const bool fromField = WorkflowMode() && IsChecked(page, fromBox);
        if (key != 0 && fromField) {
            bytes::store_i32(e, fieldAt, key);
            e[flagAt] = 1;
            bytes::store_i32(e, objectAt, 0);
        } else {
            bytes::store_i32(e, objectAt, fromField ? 0 : key);
            if (!IsChecked(page, fromBox)) {
                e[flagAt] = 0;
                bytes::store_i32(e, fieldAt, 0);
            }
        }
    };
    readStaff(kRoleCombo, kRoleFromField, kElRole, kElRoleFromField, kElRoleField);
    readStaff(kUnitCombo, kUnitFromField, kElUnit, kElUnitFromField, kElUnitField);
    bytes::store_i32(e, kElFunction, SelectedComboKey(page, kFunctionCombo));
    // Which process.
    if (bytes::load_i32(r, 0) != 0) {
        const std::string name = TrimmedText(ItemText(page, kProcessCombo, 270));
        if (name.empty()) return FocusFail(page, kProcessCombo, 2);
        const std::string padded = Padded(name);
        std::memcpy(r + kPrName, padded.data(), kNameWidth);
        std::memcpy(e + kElName, padded.data(), kNameWidth);
    } else if (const int32_t failed = TakeTypedProcess(page)) {
        if (failed == kDeclined) s.question = -1;
        return failed;
    }
    bytes::store_i32(e, kElProcess, bytes::load_i32(r, 0));
    if (bytes::load_i32(r, 0) == CurrentProcessId()) return FocusFail(page, kProcessCombo, 166);
    // Another element of the same process with the same number takes the next one.
    {
        std::vector<std::vector<uint8_t>> same;
        FindRecordsLocked(15, 12, bytes::load_i32(r, 0), same);
        for (const auto& other : same) {
            if (other.size() <= kElKind || other[kElKind] != e[kElKind] || bytes::load_i32(other.data(), kElKey) == bytes::load_i32(e, kElKey))
                continue;
            if (std::memcmp(other.data() + kElNumber, e + kElNumber, 2) == 0) {
                RenumberElement(page);
                break;
            }
        }
    }
    if (WorkflowMode() && TrimmedText(ItemText(page, kWorkflowName, kWorkflowWidth)).empty()) FillWorkflowName(page, false);
    if (const int32_t failed = ReadElementWorkflowName(page)) return failed;
    r[kPrLocked] = IsChecked(page, kLockedBox) ? 1 : 0;
    if (CheckDesignElementRules(GetParent(page), ObjectDialogWorkingData().elementIndex, e) == kRulesReported) return kRulesReported;
    // The blank entry is no repetition (0); -1 when nothing is chosen at all.
    const bool chosen = Item(page, kRepetition) && SendDlgItemMessageA(page, kRepetition, CB_GETCURSEL, 0, 0) >= 0;
    bytes::store_i32(e, kElRepetition, chosen ? SelectedComboKey(page, kRepetition) : -1);
    if (const int32_t failed = ReadExecutionAssignment(page)) return failed;
    if (const int32_t failed = ReadElementWorkflowName(page)) return failed;
    e[kElFromContainer] = 0;
    bytes::store_i32(e, kElContainerField, 0);
    if (IsChecked(page, kFromContainer)) {
        const int32_t key = SelectedComboKey(page, kContainerCombo);
        if (key == 0) return FocusFail(page, kContainerCombo, 20);
        e[kElFromContainer] = 1;
        bytes::store_i32(e, kElContainerField, key);
    }
    return 0;
}

int32_t StoreProcessElementPage(HWND page) {
    using namespace process_element_impl;
    auto& s = ElementPages();
    uint8_t* e = Element();
    if (s.edited) {
        const int32_t id = StoreExpression(bytes::load_i32(e, ExpressionOffset()), s.editedCount, s.editedRows);
        if (id > 0) bytes::store_i32(e, ExpressionOffset(), id);
    }
    TakeProcessContainers();
    if (e[kElWorkflowName] == 0) {
        char target[kWorkflowWidth + 1] = {};
        DefaultIdentifierFrom(std::string(reinterpret_cast<const char*>(e + kElName), kNameWidth).c_str(), NumberText().c_str(), target);
        std::memcpy(e + kElWorkflowName, target, kWorkflowWidth);
    }
    uint8_t* settings = ObjectDialogWorkingData().settings;
    // The element links its workflow settings record in every mode, so the record the save adds is
    // never left without its element.
    const int32_t settingsKey = bytes::load_i32(settings, 0);
    if (settingsKey != 0) bytes::store_i32(e, kElSettingsKey, settingsKey);
    const bool added = bytes::load_i32(e, kElKey) == 0;
    if (added) {
        bytes::store_i32(e, kElKey, NextRepoKey(15));
        ObjectDialogWorkingData().newObject = true;
    }
    if (const int32_t status = WriteRepoRecordLocked(added ? repo_write::Add : repo_write::Update, 15, e)) return status;
    bytes::store_i32(settings, 4, bytes::load_i32(e, kElKey));
    if (settingsKey != 0) {
        const int32_t status = WriteRepoRecordLocked(s.settingsKeyAtFill == 0 ? repo_write::Add : repo_write::Update, 94, settings);
        if (status != 0) return status;
        s.settingsKeyAtFill = settingsKey;
    }
    const int32_t id = bytes::load_i32(e, kElProcess);
    if (const int32_t status = StoreElementProcessLockAndNotes(id, Record()[kPrLocked])) return status;
    if (s.choice == 1) {
        const int32_t status = SaveAndCloseProcess(id);
        if (status == 0) s.choice = 0;
        return status;
    }
    StoreProcessHeader(e, 1);
    s.choice = 0;
    (void)page;
    return 0;
}

INT_PTR ProcessDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace process_element_impl;
    namespace opm = object_page_message;
    auto& s = ElementPages();
    switch (message) {
    case WM_PAINT: PaintFramed(page, kGeneralFramed, std::size(kGeneralFramed)); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG:
        s.question = -1;
        RunRepoTableOp(7, 15, 81, 0);
        ShowProcessElementPage(page);
        ShowPriorityChoice(page);
        return TRUE;
    case WM_COMMAND: return OnGeneralCommand(page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case opm::PageValidate: {
        if (Mode() != 6) {
            if (const int32_t priority = ReadPriorityControls(page, Element())) {
                ShowCatalogError(GetParent(page), priority, 0);
                AnswerPageHost(lParam, 1);
                return TRUE;
            }
        }
        const int32_t result = ValidateProcessElementPage(page);
        s.lastResult = result;
        if (result == kDeclined) s.question = -1;
        else if (result != 0 && result != kRulesReported && result != kAlreadyReported) ShowCatalogError(GetParent(page), result, 0);
        AnswerPageHost(lParam, result != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = StoreProcessElementPage(page);
        if (status != 0 && status != 10 && status != 23) ShowCatalogError(GetParent(page), 0, status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        RunRepoTableOp(8, 15, 81, 0);
        FreeElementNotes();
        // Cancel, or a refused save: a process the dialog made and did not save goes.
        DiscardCreatedProcess();
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageBroadcast: FillWorkflowName(page, false); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ProcessExpDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace process_element_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_PAINT: PaintFramed(page, kExecutionFramed, std::size(kExecutionFramed)); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG: ResetEndExpressionEdit(); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
        case 407:
            SendMessageA(GetParent(page), WM_COMMAND, wParam, 0);
            ResetEndExpressionEdit();
            return TRUE;
        case kEditExpression: EditEndExpression(page); return TRUE;
        default: return FALSE;
        }
    case opm::PageValidate: {
        uint8_t* e = Element();
        e[kElStartExecution] = IsChecked(page, kStartManual) ? 0 : 1;
        e[kElWaitFor] = IsChecked(page, kOneInput) ? 1 : 2;
        e[kElEndExecution] = ShownControl(page, kEndManual) && IsChecked(page, kEndManual) ? 0 : 1;
        AnswerPageHost(lParam, 0);
        return TRUE;
    }
    case opm::PageActivated: {
        ShowProcessKindLabels(page);
        ShowExecutionSettings(page);
        const bool block = Record()[kPrExportType] == 1;
        for (int id : std::initializer_list<int>{kStartManual, kStartAutomatic, kEndManual, kEndAutomatic, kOneInput, kAllInputs, 12, 13, 14, 132, 134, 135})
            ShowItem(page, id, true);
        if (block && Mode() == 6) {
            for (int id : std::initializer_list<int>{kStartManual, kStartAutomatic, kEndManual, kEndAutomatic, 12, 13, 132, 135}) ShowItem(page, id, false);
        } else if (block && Mode() == 1) {
            for (int id : std::initializer_list<int>{kStartManual, kStartAutomatic, kOneInput, kAllInputs, 12, 14, 132, 134}) ShowItem(page, id, false);
        }
        return TRUE;
    }
    default: return FALSE;
    }
}

int32_t OpenProcessElementDialog(HWND owner, int32_t* elementKey) {
    using namespace process_element_impl;
    // A sub-process of an e-commerce process names a partner's process: a dialog of its own.
    if (GetProcessKind(CurrentProcessId()) == 5) {
        OpenPipProcessDialog(owner, elementKey);
        return 0;
    }
    auto& s = ElementPages();
    s.choice = 0;
    s.previousId = 0;
    s.question = -1;
    ObjectDialogData& d = ObjectDialogWorkingData();
    const uint8_t flavour = d.element[kElFlavour];
    std::memset(d.element, 0, sizeof d.element);
    std::memset(d.processHeader, 0, sizeof d.processHeader);
    std::memset(d.processRecord, 0, sizeof d.processRecord);
    d.element[kElKind] = 4;
    d.element[kElFlavour] = flavour;
    const int32_t key = elementKey ? *elementKey : 0;
    bytes::store_i32(d.element, kElKey, key);
    d.element[kElEndExecution] = 1;
    d.element[kElNumber] = '0';
    d.element[kElNumber + 1] = '0';
    {
        RepoTableLock roles(3, 0);
        RepoTableLock elements(15, 12);
        if (key == 0) {
            d.processHeader[240] = 3;
            RepoTableLock names(45, 5);
            for (int32_t n = 0, tries = 0; s.namer && tries < 32000; ++tries) {
                n = s.namer(d.processHeader, n);
                if (n == 0) break;
            }
            d.processRecord[kPrKind] = 3;
            std::memcpy(d.processRecord + kPrName, d.processHeader + 4, kNameWidth);
        } else {
            std::vector<std::vector<uint8_t>> found;
            if (FindRecordsLocked(15, 1, key, found) && !found.empty() && found[0].size() >= kElementRecordSize)
                std::memcpy(d.element, found[0].data(), kElementRecordSize);
        }
        bytes::store_i32(d.processRecord, 0, bytes::load_i32(d.element, kElProcess));
        s.previousId = bytes::load_i32(d.element, kElProcess);
        LoadElementProcessRecord();
        d.setCode = page_set_code::ProcessElement;
        if (RunObjectDialogHost(owner) == -1) MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
    }
    if (elementKey) *elementKey = bytes::load_i32(d.element, kElKey);
    return 0;
}

// ---- Templates ----

namespace process_element_impl {

constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL;

const DialogItem kGeneralItems[] = {
    {1022, "Static", ""},
    {IDC_STATIC, "Static", "Process"},
    {kProcessCombo, "ComboBox", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, -1, -1, 0, 120},
    {kAll, "Button", "All", BS_AUTOCHECKBOX, -1, -1, 0, 0, 0, true},
    {IDC_STATIC, "Static", "RN"},
    {kNumber, "Edit", "", ES_AUTOHSCROLL},
    {IDC_STATIC, "Static", "Abbreviation"},
    {1012, "Edit", "", ES_AUTOHSCROLL | ES_READONLY},
    {kLockedBox, "Button", "Locked", BS_AUTOCHECKBOX},
    {kExportLabel, "Static", ""},
    {kApplicationLabel, "Static", "", 0, -1, -1, 0, 0, 0, true},
    {kGroupLabel, "Static", "Org.Unit Group", 0, -1, -1, 0, 0, 0, true},
    {kGroupText, "Static", "", 0, -1, -1, 0, 0, 0, true},
    {kWorkflowLabel, "Static", "Drenn Workflow Name"},
    {kWorkflowName, "Edit", "", ES_AUTOHSCROLL},
    {IDC_STATIC, "Static", "Org.Unit"},
    {kUnitCombo, "ComboBox", "", kList, -1, -1, 0, 100},
    {kUnitFromField, "Button", "Input Container", BS_AUTOCHECKBOX},
    {IDC_STATIC, "Static", "Role"},
    {kRoleCombo, "ComboBox", "", kList, -1, -1, 0, 100},
    {kRoleFromField, "Button", "Input Container", BS_AUTOCHECKBOX},
    {IDC_STATIC, "Static", "Function"},
    {kFunctionCombo, "ComboBox", "", kList, -1, -1, 0, 100},
    {kRepetitionLabel, "Static", "Repetition"},
    {kRepetition, "ComboBox", "", kList, -1, -1, 0, 100},
    {kFromContainer, "Button", "From Container", BS_AUTOCHECKBOX, -1, -1, 0, 0, 0, true},
    {kContainerCombo, "ComboBox", "", kList, -1, -1, 0, 100, 0, true},
    {kExecutionLabel, "Button", "Program Execution", BS_GROUPBOX, -1, -1, 0, 0, 0, true},
    {kEmployee, "Button", "Employee", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
    {kEmployeeField, "Button", "Input Container", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
    {kEmployeeCombo, "ComboBox", "", kList, -1, -1, 0, 100, 0, true},
    {kServer, "Button", "Server", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
    {kServerField, "Button", "Input Container", BS_AUTORADIOBUTTON, -1, -1, 0, 0, 0, true},
    {kServerCombo, "ComboBox", "", kList, -1, -1, 0, 100, 0, true},
    {0, nullptr, nullptr},
    {kWorkflowFill, "Button", "<<", BS_PUSHBUTTON},
    {kVariables, "Button", "&Variables", BS_PUSHBUTTON},
    {824, "Button", "Org.&Units", BS_PUSHBUTTON},
    {825, "Button", "&Roles", BS_PUSHBUTTON},
    {1332, "Button", "&Function", BS_PUSHBUTTON},
    {10301, "Button", "Fiel&ds", BS_PUSHBUTTON, -1, -1, 0, 0, 0, true},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 261, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 317, 200, 52, 14},
};

// Placed by hand: the three choices side by side leave room for the expression.
const DialogItem kExecutionItems[] = {
    {1022, "Static", "", 0, 7, 4, 366, 10},
    {IDC_STATIC, "Static", "Process", 0, 7, 19, 40, 10},
    {kReferencedName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 50, 17, 200, 12},
    {IDC_STATIC, "Static", "RN", 0, 262, 19, 16, 10},
    {kElementNumberText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 280, 17, 30, 12},
    {132, "Button", "Start Execution", BS_GROUPBOX, 7, 36, 115, 46},
    {kStartManual, "Button", "Manual", BS_AUTORADIOBUTTON, 14, 49, 100, 10},
    {kStartAutomatic, "Button", "Automatic", BS_AUTORADIOBUTTON, 14, 64, 100, 10},
    {134, "Button", "Wait For", BS_GROUPBOX, 130, 36, 115, 46},
    {kOneInput, "Button", "One Input", BS_AUTORADIOBUTTON, 137, 49, 100, 10},
    {kAllInputs, "Button", "All Inputs", BS_AUTORADIOBUTTON, 137, 64, 100, 10},
    {135, "Button", "End Execution", BS_GROUPBOX, 253, 36, 120, 46},
    {kEndManual, "Button", "Manual", BS_AUTORADIOBUTTON, 260, 49, 100, 10},
    {kEndAutomatic, "Button", "Automatic", BS_AUTORADIOBUTTON, 260, 64, 100, 10},
    {IDC_STATIC, "Static", "End Expression", 0, 7, 90, 100, 10},
    {kExpressionText, "Edit", "", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 7, 102, 366, 44},
    {kEditExpression, "Button", "End E&xp.", BS_PUSHBUTTON, 303, 150, 70, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 261, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 317, 200, 52, 14},
};


}  // namespace process_element_impl

void RegisterProcessElementPages(HINSTANCE instance) {
    using namespace process_element_impl;
    RegisterObjectPageTemplate(instance, "PROCESS", kGeneralItems, std::size(kGeneralItems), 0);
    RegisterObjectPageTemplate(instance, "PROCESSEXP", kExecutionItems, std::size(kExecutionItems), 0);
}
