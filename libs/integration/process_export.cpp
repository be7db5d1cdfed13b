// The process export. Sub-processes are walked through their process elements: one that was not
// open before is opened for the walk and closed again, and the process that was current is made
// current again. A collaboration the project already has is bound and sent in place of the one the
// walk built. A process whose kind byte (628) is 3 is a process of collaborations: its tasks make
// collaborations whatever their names, its connector links bind collaboration to collaboration, and
// its process elements are not followed.
#include "libs/integration/process_export.h"

#include "libs/integration/bo_export.h"
#include "libs/integration/objara_dialogs.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/structures_tree.h"
#include "libs/integration/text_rules.h"

#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace {

// Collects collaborations from the tasks of the current process, lists them against those of a
// selected project, and on export binds and saves them. The collected list and the structure keys
// live in one state object: Collect fills it, ProjectChanged compares it with the project, and
// ExportProcess hands it on and then rebuilds it. Collecting and binding both walk down through
// sub-processes by calling themselves again, and the save happens only in the outermost call. Host
// searches work on whichever process is current, so ForEachSubProcess has to switch it before any
// nested work and restore it afterwards.
constexpr int kProcessTemplate = 1005;
constexpr int kProcessProjects = 1000;
constexpr int kProcessRefresh = 1002;
constexpr int kProcessExport = 1006;
constexpr int kExistingList = 1036;
constexpr int kNewList = 1037;
constexpr int kProcessName = 1038;
constexpr int kProcessTree = 19011;

// Shorter records are refused before copying, so the fixed offsets read from an element later, the
// highest being 650, lie inside the copy.
constexpr size_t kElementBytes = 667;
constexpr uint8_t kTaskKind = 1;
constexpr uint8_t kProcessElementKind = 4;
// The open result that tells ForEachSubProcess the process was open beforehand and must not be
// closed by the walk.
constexpr int32_t kAlreadyOpen = 10;
constexpr int32_t kCollaborationProcessKind = 3;
constexpr int32_t kLinkTable = 17;
constexpr int32_t kLinkSourceIndex = 3;
// Both link ends are 32-bit keys, so a link record needs at least 20 + 4 = 24 bytes before it is
// read.
constexpr size_t kLinkSource = 12;
constexpr size_t kLinkTarget = 20;

// Lives on the stack of RunExportProcessDialog for as long as the modal dialog runs. Both lists
// are replaced during that time, by Refresh and Collect, and whatever they hold last is deleted
// here.
struct ProcessExportState {
    CJyToolsExchange exchange;
    CJyComponentList* projects = nullptr;
    CStructuresTree tree;
    std::string processName;
    std::vector<int32_t> structureKeys;
    CJyComponentList* collaborations = nullptr;  // owned, with their ports
    ~ProcessExportState() {
        DeleteComponentList(projects);
        DeleteComponentList(collaborations);
    }
};

void RegisterProcessTemplate() {
    // The template keeps only a pointer to this array, so static storage keeps it valid after the
    // function returns.
    static const DialogItem items[] = {
        {-1, "Button", "Select Target SM Project", BS_GROUPBOX},
        {kProcessProjects, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 300, 80},
        {0, nullptr},
        {-1, "Button", "Process Name", BS_GROUPBOX},
        {kProcessName, "Static", "Name", 0, -1, -1, 300, 10},
        {0, nullptr},
        {-1, "Button", "New Collaborations", BS_GROUPBOX},
        {kNewList, "ListBox", nullptr, WS_VSCROLL, -1, -1, 300, 40},
        {0, nullptr},
        {-1, "Button", "Existing Collaborations", BS_GROUPBOX},
        {kExistingList, "ListBox", nullptr, WS_VSCROLL, -1, -1, 300, 40},
        {0, nullptr},
        {-1, "Button", "Structures Tree", BS_GROUPBOX},
        {kProcessTree, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, -1, -1, 300, 80},
        {0, nullptr},
        {kProcessRefresh, "Button", "Refresh", BS_PUSHBUTTON},
        {kProcessExport, "Button", "Export", BS_DEFPUSHBUTTON},
        {IDOK, "Button", "Close", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Export Process to System Manager";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterObjaraTemplate(kProcessTemplate, dialog);
}

// Returns copies rather than host records, so the caller can switch, open and close processes
// while it goes through them. A failed search or records that are too short give an empty result,
// and the callers then simply do nothing.
std::vector<std::vector<uint8_t>> ElementsOfKind(uint8_t kind) {
    std::vector<std::vector<uint8_t>> out;
    const FoundHostRecords found = FindHostRecords(15, 20, &kind, 1);
    for (size_t i = 0; found.status == 0 && found.recordSize >= kElementBytes && i < found.count(); ++i)
        if (found.record(i)[350] == kind) out.emplace_back(found.record(i), found.record(i) + kElementBytes);
    return out;
}

// A key of zero or below means no structure: it gives an empty name without asking the host.
std::string SmNameOfStructure(int32_t key) { return key > 0 ? CStructuresTree::SmNameOf(key) : std::string(); }

struct TaskApplication {
    std::string collaboration;
    std::string verb;
};

// Byte 412 holds the key of the task's application. Both buffers start as empty strings, so a
// look-up that writes nothing yields empty names, which the callers test for or fail to find.
TaskApplication ApplicationOf(const std::vector<uint8_t>& task) {
    char collaboration[200] = "";
    char verb[200] = "";
    GetCollabAndVerbFromApp(bytes::load_i32(task.data(), 412), collaboration, verb, ObjaraHostWindow());
    return {collaboration, verb};
}

// Names are compared without regard to case. With "Order" at 0 and "ORDER" at 3, last = false
// returns the first and last = true the second; null means no match. The list keeps the object.
CJyCollaboration* FindCollaboration(CJyComponentList& list, const std::string& name, bool last) {
    CJyCollaboration* found = nullptr;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        auto* each = list.At<CJyCollaboration>(i);
        if (!SameTextNoCase(each->Name, name)) continue;
        found = each;
        if (!last) break;
    }
    return found;
}

// Keeps the order in which keys were first met, which is also the order of the top rows in the
// tree.
void AddUnique(std::vector<int32_t>& keys, int32_t key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

// Only the low byte of the host's answer is compared, so higher bits cannot hide the kind.
bool IsCollaborationProcess(int32_t process) {
    return (LibraryHost().RequestGetProcessDiagramKind(process) & 0xFF) == kCollaborationProcessKind;
}

// The task's collaboration with its two ports. In a process of collaborations (`lastInput` given) a
// task without a collaboration name still makes one, and its input structure is remembered instead
// of both structures being added to the keys.
void AddTaskCollaboration(const std::vector<uint8_t>& task, CJyComponentList& list, std::vector<int32_t>& keys,
                          int32_t* lastInput = nullptr) {
    // Byte 650 must be 1 for a server task; other tasks add neither collaborations nor keys.
    if (task[650] != 1) return;
    const TaskApplication app = ApplicationOf(task);
    if (app.collaboration.empty() && !lastInput) return;
    // Tasks naming the same collaboration share one object, each adding its own pair of ports.
    CJyCollaboration* collaboration = FindCollaboration(list, app.collaboration, false);
    const bool made = collaboration == nullptr;
    if (made) collaboration = new CJyCollaboration;
    // Also set on a collaboration that was found, so when spellings differ in case the last task's
    // spelling stays.
    collaboration->Name = app.collaboration;
    const int32_t input = bytes::load_i32(task.data(), 379);
    const int32_t output = bytes::load_i32(task.data(), 404);
    if (lastInput) {
        *lastInput = input;
    } else {
        AddUnique(keys, input);
        AddUnique(keys, output);
    }
    // Taken before the loop so that both ports of a task get the same number. A new collaboration
    // gets in1 and out1; the second task finds 2 ports and adds in2 and out2; the third finds 4
    // and adds in4 and out4. The numbers skip but do not repeat.
    const std::string n = made ? "1" : std::to_string(collaboration->GetPorts().GetCount());
    for (int direction = 0; direction < 2; ++direction) {
        auto* port = new CJyPort;
        port->Name = (direction == 0 ? "in" : "out") + n;
        port->Direction = direction == 0 ? "in" : "out";
        port->PortType = SmNameOfStructure(direction == 0 ? input : output);
        port->Operation = app.verb;
        collaboration->AddPort(port);
    }
    // A collaboration that was found is already in the list; adding it again would send and list
    // it twice.
    if (made) list.Add(collaboration);
}

}  // namespace

// Each server task overwrites lastInput, so input keys 12, 15 and 9 in that order add only 9 to
// the keys.
void CollectKind3Collaborations(CJyComponentList& collaborations, std::vector<int32_t>& structureKeys) {
    bool met = false;
    int32_t lastInput = 0;
    for (const std::vector<uint8_t>& task : ElementsOfKind(kTaskKind)) {
        // Tells "no server task" apart from a last task whose input key is 0. In the second case 0
        // is added, and AddStructureRow later ignores it.
        met = met || task[650] == 1;
        AddTaskCollaboration(task, collaborations, structureKeys, &lastInput);
    }
    if (met) AddUnique(structureKeys, lastInput);
}

namespace {

// The collector of the current process's kind.
void CollectCollaborationsOfKind(CJyComponentList& collaborations, std::vector<int32_t>& structureKeys) {
    if (IsCollaborationProcess(LibraryHost().RequestCurrentProcessId()))
        CollectKind3Collaborations(collaborations, structureKeys);
    else
        CollectProcessCollaborations(collaborations, structureKeys);
}

// Runs the work for every sub-process the current process's process elements stand for.
void ForEachSubProcess(const std::function<void()>& work) {
    const HostServiceClient& host = LibraryHost();
    const int32_t current = host.RequestCurrentProcessId();
    // The elements are copied once, before the first switch, so selecting other processes inside
    // the loop does not change what is walked.
    for (const std::vector<uint8_t>& element : ElementsOfKind(kProcessElementKind)) {
        const int32_t process = bytes::load_i32(element.data(), 273);
        uint8_t header[424] = {};
        const int32_t opened = host.RequestOpenProcess(process, header, 1, 1);
        // Any result other than 0 or 10 means the process could not be opened; its element is
        // passed over and the walk goes on.
        if (opened != 0 && opened != kAlreadyOpen) continue;
        // Must come before the work, whose element searches would otherwise read the parent
        // process again.
        host.RequestSelectCurrentProcess(process);
        if (opened == kAlreadyOpen) host.RequestReadProcessHeader(process, header);
        work();
        // Closes only what this walk opened; a process that was open before stays open.
        if (opened == 0) host.RequestCloseProcess(process);
        // Restored after each element, not just at the end. A nested walk remembers its own
        // starting process, so every level returns to its parent before the next element is
        // handled.
        host.RequestSelectCurrentProcess(current);
    }
}

// Binds the task's collaboration to the workflow connector whose key is at byte 444. A task whose
// collaboration is not in the list is left out silently; only a refused binding puts a name into
// names, and the same name can be added once per task.
void BindTaskToConnector(const std::vector<uint8_t>& task, CJyComponentList& all, std::vector<std::string>& names) {
    if (task[650] != 1) return;
    const TaskApplication app = ApplicationOf(task);
    // Takes the last match, where AddTaskCollaboration takes the first.
    CJyCollaboration* collaboration = FindCollaboration(all, app.collaboration, true);
    if (!collaboration) return;
    std::string port;
    std::string owner;
    const FoundHostRecords connector = FindHostRecordsByKey(91, 0, bytes::load_i32(task.data(), 444));
    // The owner field ends at 200 + 80 = 280, hence the size test. Without a single readable
    // connector the binding is still tried, with port and owner empty.
    if (connector.status == 0 && connector.count() == 1 && connector.recordSize >= 280) {
        const auto* p = reinterpret_cast<const char*>(connector.record(0));
        // The fields have a fixed width and may fill it without a terminating zero, so strnlen
        // bounds the read.
        port = TrimmedText(std::string(p + 150, strnlen(p + 150, 50)));
        owner = TrimmedText(std::string(p + 200, strnlen(p + 200, 80)));
    }
    if (!collaboration->BindToWorkflowConnector(port, owner, SmNameOfStructure(bytes::load_i32(task.data(), 379)), app.verb,
                                                SmNameOfStructure(bytes::load_i32(task.data(), 404))))
        names.push_back(collaboration->Name);
}

// In a process of collaborations every connector link leaving a server task binds the
// collaboration of its source to that of its target, through the target's input structure and verb.
void BindTaskLinks(const std::vector<uint8_t>& task, CJyComponentList& all, std::vector<std::string>& names) {
    if (task[650] != 1) return;
    // Byte 4 of the task is its own key; the search finds the links that have it as their source.
    const FoundHostRecords links = FindHostRecordsByKey(kLinkTable, kLinkSourceIndex, bytes::load_i32(task.data(), 4));
    for (size_t i = 0; links.status == 0 && links.recordSize >= kLinkTarget + 4 && i < links.count(); ++i) {
        // Fetches the element at one end of the link by its key. An empty vector stands for a
        // missing or short record, and the link is then skipped.
        auto element = [&](size_t at) -> std::vector<uint8_t> {
            const FoundHostRecords found = FindHostRecordsByKey(15, 1, bytes::load_i32(links.record(i), at));
            if (found.status != 0 || found.count() == 0 || found.recordSize < kElementBytes) return {};
            return std::vector<uint8_t>(found.record(0), found.record(0) + kElementBytes);
        };
        const std::vector<uint8_t> source = element(kLinkSource);
        const std::vector<uint8_t> target = element(kLinkTarget);
        if (source.empty() || target.empty()) continue;
        const TaskApplication targetApp = ApplicationOf(target);
        CJyCollaboration* a = FindCollaboration(all, ApplicationOf(source).collaboration, true);
        CJyCollaboration* b = FindCollaboration(all, targetApp.collaboration, true);
        // A link whose ends do not both lead to a known collaboration is skipped without being
        // reported as not bound.
        if (!a || !b) continue;
        // The binding is made on the source side, so a failure on a link from Order to Stock
        // reports Order.
        if (!a->BindToCollaboration(b, SmNameOfStructure(bytes::load_i32(target.data(), 379)), targetApp.verb))
            names.push_back(a->Name);
    }
}

// Binds the tasks of the current process, then those of its sub-processes, and with send set also
// exports the chosen structures and saves. The local lists hold the same pointers as the project
// and the caller's list, so binding changes those objects themselves. Names of collaborations that
// refused a binding gather in names across all levels.
void ExportProcessCollaborations(CJyProject* project, CJyComponentList& collaborations,
                                 const std::vector<CStructureEntry*>& chosen, std::vector<std::string>& names, bool send,
                                 CJyToolsExchange& exchange) {
    const bool kind3 = IsCollaborationProcess(LibraryHost().RequestCurrentProcessId());
    CJyComponentList all;
    CJyComponentList& own = project->GetCollaborationList();
    // With A and B in the project and b and C built, all becomes A, B, C and sending becomes B, C:
    // the project's own B takes the place of the built b in both.
    for (int32_t i = 0; i < own.GetCount(); ++i) all.Add(own.GetAt(i));
    CJyComponentList sending;
    // Structures go out before the collaborations whose ports name them, and only in the outermost
    // call.
    if (send)
        for (CStructureEntry* entry : chosen) ExportStructToJy(entry->Key, entry->OverwriteState, project, ObjaraHostWindow());
    for (int32_t i = 0; i < collaborations.GetCount(); ++i) {
        auto* built = collaborations.At<CJyCollaboration>(i);
        bool existing = false;
        // The loop does not stop at a match, so if the project holds the name twice, both of its
        // collaborations are sent.
        for (int32_t j = 0; j < own.GetCount(); ++j)
            if (SameTextNoCase(own.GetAt(j)->Name, built->Name)) {
                sending.Add(own.GetAt(j));
                existing = true;
            }
        if (!existing) {
            all.Add(built);
            sending.Add(built);
        }
    }
    // Has to follow the merging above, because the binding functions look names up in all.
    for (const std::vector<uint8_t>& task : ElementsOfKind(kTaskKind)) {
        if (kind3)
            BindTaskLinks(task, all, names);
        else
            BindTaskToConnector(task, all, names);
    }
    // Sub-processes get the merged list, so their tasks bind the very objects the outer call will
    // save. With send false they bind only; the empty structure list and the extra exchange just
    // fill the parameters.
    if (!kind3)
        ForEachSubProcess([&] {
            CJyToolsExchange unused;
            std::vector<CStructureEntry*> none;
            ExportProcessCollaborations(project, all, none, names, false, unused);
        });
    // Nested calls end here, as does an export with nothing to send.
    if (!send || sending.GetCount() == 0) return;
    // A failed save is reported, but the results are still fetched, since they can name the
    // collaborations that failed.
    if (exchange.SaveCollaborations(project, &sending) != 0) ShowObjaraError(ObjaraHostWindow(), LoadModuleString(4));
    CJyComponentList* results = exchange.GetSaveResults();
    std::string text;
    if (FailedResultsText(results, &text)) MessageBoxA(ObjaraHostWindow(), text.c_str(), "", MB_OK);
    DeleteComponentList(results);
}

// Without a selected project there is nothing to compare with or export to, so the lists, the tree
// and the export button are disabled.
void UpdateButtons(HWND dialog) {
    const bool project = SelectedProject(GetDlgItem(dialog, kProcessProjects)) != nullptr;
    for (int id : {kExistingList, kNewList, kProcessTree, kProcessExport}) EnableWindow(GetDlgItem(dialog, id), project ? TRUE : FALSE);
}

// The boxes are emptied before the project is looked up, so with no selection they stay empty
// instead of showing the previous project's names.
void ProjectChanged(HWND dialog, ProcessExportState& s) {
    SendDlgItemMessageA(dialog, kExistingList, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, kNewList, LB_RESETCONTENT, 0, 0);
    if (CJyProject* project = SelectedProject(GetDlgItem(dialog, kProcessProjects))) {
        // The two calls split the collected names: mode 1 gives those the project has, mode 0 the
        // rest, so each name lands in exactly one box.
        FillCollaborationNames(GetDlgItem(dialog, kExistingList), s.collaborations, &project->GetCollaborationList(), 1);
        FillCollaborationNames(GetDlgItem(dialog, kNewList), s.collaborations, &project->GetCollaborationList(), 0);
        CJyComponentList* usable = nullptr;
        // If the request fails, the overwrite marks in the tree stay as they were.
        if (s.exchange.GetUsableBusinessObjects(&usable, project) == 0) s.tree.MarkExistingOnServer(TLI_ROOT, usable);
    }
    UpdateButtons(dialog);
}

// Fetches the projects again and redraws what depends on them. When that fails the dialog is
// closed, and false is returned.
bool Refresh(HWND dialog, ProcessExportState& s) {
    DeleteComponentList(s.projects);
    // Cleared before the request, so that if it fails the destructor does not meet the deleted
    // list again.
    s.projects = nullptr;
    if (s.exchange.GetProjects(&s.projects) != 0) {
        ShowObjaraError(dialog, LoadModuleString(4));
        EndDialog(dialog, 0);
        return false;
    }
    FillProjectCombo(GetDlgItem(dialog, kProcessProjects), s.projects);
    // Reads the combo's selection, so the combo has to be filled first.
    ProjectChanged(dialog, s);
    SetDlgItemTextA(dialog, kProcessName, s.processName.c_str());
    return true;
}

// Builds the collaborations anew from the tasks. The structure keys are not cleared; AddUnique
// keeps a second run from doubling them.
void Collect(ProcessExportState& s) {
    DeleteComponentList(s.collaborations);
    s.collaborations = new CJyComponentList;
    CollectCollaborationsOfKind(*s.collaborations, s.structureKeys);
}

void ExportProcess(HWND dialog, ProcessExportState& s) {
    if (CJyProject* project = SelectedProject(GetDlgItem(dialog, kProcessProjects))) {
        std::vector<std::string> names;
        std::vector<CStructureEntry*> chosen;
        // The entries still belong to the tree rows; the vector only borrows them for the export.
        s.tree.CollectChosenEntries(TLI_ROOT, chosen);
        ExportProcessCollaborations(project, *s.collaborations, chosen, names, true, s.exchange);
        // The export has bound the collected objects themselves, so the next export starts from a
        // fresh list.
        Collect(s);
        const std::string message = CollaborationsNotBoundMessage(names);
        ShowObjaraInfo(dialog, message.empty() ? LoadModuleString(16) : message);
    }
    // Runs also when no project was selected. After an export it lets newly saved collaborations
    // move to the existing ones once the server returns them.
    Refresh(dialog, s);
}

INT_PTR CALLBACK ProcessExportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Kept in the window so later messages find the state; messages arriving before this one
        // get null and are refused below.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        auto& s = *reinterpret_cast<ProcessExportState*>(lParam);
        const HostServiceClient& host = LibraryHost();
        // Zeroed, so if the host writes nothing the process name is empty.
        uint8_t header[424] = {};
        host.RequestReadProcessHeader(host.RequestCurrentProcessId(), header);
        // The header's name field holds up to 235 characters.
        const char* name = reinterpret_cast<const char*>(header) + 4;
        s.processName = TrimmedText(std::string(name, strnlen(name, 236)));
        s.tree.Attach(GetDlgItem(dialog, kProcessTree));
        // Must be set before rows are added: rows then start as checked, and the overwrite state
        // alone decides whether a structure is chosen.
        s.tree.checkImagesOn = 0;
        // Sets the mode and column positions that AddStructureRows depends on.
        s.tree.SetupColumns(0);
        s.tree.DeleteAllRows(TLI_ROOT);
        // Fills structureKeys for the next line; Refresh comes last because it marks the rows that
        // line adds.
        Collect(s);
        s.tree.AddStructureRows(s.structureKeys);
        Refresh(dialog, s);
        return TRUE;
    }
    auto* s = reinterpret_cast<ProcessExportState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!s) return FALSE;
    if (message == WM_NOTIFY) {
        // A negative result means the tree did not handle the notification.
        const int32_t handled = s->tree.HandleNotify(reinterpret_cast<const NMHDR*>(lParam), kProcessTree);
        return handled >= 0 ? TRUE : FALSE;
    }
    if (message == WM_DESTROY) {
        // The state, and the tree in it, outlives the dialog window, so the tree lets go of its
        // control here.
        s->tree.Detach();
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
    case kProcessProjects:
        if (HIWORD(wParam) == CBN_SELCHANGE) ProjectChanged(dialog, *s);
        return TRUE;
    case kProcessExport: ExportProcess(dialog, *s); return TRUE;
    case kProcessRefresh: Refresh(dialog, *s); return TRUE;
    case IDOK:
    // Closing by key or by button gives the same result, which the caller ignores.
    case IDCANCEL: EndDialog(dialog, IDOK); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Adds to the box without emptying it. A null A adds nothing; with a null B no name counts as
// present, so mode 0 lists all of A and mode 1 none.
void FillCollaborationNames(HWND listBox, CJyComponentList* a, CJyComponentList* b, int32_t mode) {
    for (int32_t i = 0; a && i < a->GetCount(); ++i) {
        const std::string& name = a->GetAt(i)->Name;
        bool inB = false;
        for (int32_t j = 0; b && j < b->GetCount() && !inB; ++j) inB = SameTextNoCase(b->GetAt(j)->Name, name);
        if (inB == (mode == 1)) SendMessageA(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

// The names "Order" and "Stock" give "Collaborations not binded : Order  Stock  ". ExportProcess
// takes an empty text as success.
std::string CollaborationsNotBoundMessage(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    std::string text = "Collaborations not binded : ";
    for (const std::string& name : names) text += name + "  ";
    return text;
}

// The process's own tasks come before those of its sub-processes, so its structures head the tree.
// A sub-process task naming a collaboration already collected adds ports to that one.
void CollectProcessCollaborations(CJyComponentList& collaborations, std::vector<int32_t>& structureKeys) {
    for (const std::vector<uint8_t>& task : ElementsOfKind(kTaskKind)) AddTaskCollaboration(task, collaborations, structureKeys);
    ForEachSubProcess([&] { CollectCollaborationsOfKind(collaborations, structureKeys); });
}

// Returns 0 however the dialog ended; failures are shown to the user while it is open.
int32_t RunExportProcessDialog(HWND owner) {
    RegisterProcessTemplate();
    ProcessExportState state;
    DialogBoxParamA(0, MAKEINTRESOURCE(kProcessTemplate), owner, ProcessExportProc, reinterpret_cast<LPARAM>(&state));
    return 0;
}
