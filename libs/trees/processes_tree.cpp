// The processes tree: the call graph read from every process's sub-process elements, the tree
// filled from it with loops cut and marked, duplicated top-level processes, locks, opening and
// removing processes.
#include "libs/trees/processes_tree.h"

#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>

namespace {

using namespace process_tree;

// Reads the organisation's processes through the host into nodes_ and shows them as a tree in
// which a process appears below each process that calls it. SetUpControls fills nodes_ and
// rootKeys_ through BuildProcessGraph, and LoadTree builds its rows from those two, so the graph
// has to exist first. Calls are stored as process keys that NodeOf resolves, so a process with two
// callers has one node and two subtrees of rows. The lock state and loop mark sit in the reserved
// slots of a row's data, and SetLocks and MarkLoop both choose the image from them.
constexpr int32_t kProcessTable = 45;
constexpr int32_t kProcessSize = 734;
constexpr size_t kLockByte = 564;
constexpr int32_t kElementTable = 15;
constexpr int32_t kElementKindField = 20;
constexpr size_t kElementSize = 667;
constexpr int32_t kLinkTable = 17;
constexpr int32_t kChoiceTable = 47;

// An element's name with "--" and its number when the number text reads as a number above 0.
std::string ElementName(const uint8_t* element) {
    std::string name = TrimmedRecordText(element, 12, 236);
    const std::string number = TrimmedRecordText(element, 248, 3);
    // The digit test comes before std::stoi, which throws on text that does not start with a
    // number. The text is appended as stored: "Check" with "007" gives "Check--007", while "000"
    // leaves the name alone.
    if (!number.empty() && std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }) &&
        std::stoi(number) > 0)
        name += "--" + number;
    return name;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

CProcessesTreeDlg::CProcessesTreeDlg(HWND host, HWND owner) : CTreeDialog(host, owner) {
    caption_ = "Processes Tree";
    mainTable_ = kProcessTable;
}

void CProcessesTreeDlg::SetUpControls() {
    using namespace tree_ids;
    for (int id : {kAddLeafs1, kFindText, kFindKind, kFind, kCheck1, kCheck2, kShowLevelLabel, kShowLevel, kMove, kCopy,
                   kPrint, kTree})
        ShowControl(id, true);
    SetControlText(kAddLeafs1, "Open Processes");
    SetControlText(kCheck1, "Tasks");
    SetControlText(kCheck2, "Decisions");
    SetControlText(kMove, "Lock");
    SetControlText(kCopy, "Unlock");
    SetControlText(kShiftUp, "Fix");
    EnableControl(kShiftUp, true);
    // InsertProcess adds task and decision rows when these boxes are checked, so they are set
    // before any row is built.
    CheckDlgButton(window_, kCheck1, BST_CHECKED);
    CheckDlgButton(window_, kCheck2, BST_CHECKED);
    for (const char* kind : {"Process", "Task", "Decision"})
        SendDlgItemMessageA(window_, kFindKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    SendDlgItemMessageA(window_, kFindKind, CB_SETCURSEL, 0, 0);
    RECT client;
    GetClientRect(tree_.Window(), &client);
    const int width = client.right - client.left;
    tree_.InsertColumn(0, "Processes", width * 3 / 4);
    tree_.InsertColumn(1, "Shape Type", width / 4);
    RefillShowLevelCombo();
    BuildProcessGraph();
}

bool CProcessesTreeDlg::IsChecked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }

void CProcessesTreeDlg::GetFindKind(int index, int32_t& kind, int& column) {
    kind = index == 1 ? kTaskItem : index == 2 ? kDecisionItem : kProcessItem;
    column = 0;
}

bool CProcessesTreeDlg::IsFindKindEnabled(int32_t kind) {
    if (kind == kTaskItem) return IsChecked(tree_ids::kCheck1);
    if (kind == kDecisionItem) return IsChecked(tree_ids::kCheck2);
    return true;
}

void CProcessesTreeDlg::SortItemChildren(HTLITEM item) {
    tree_.SortChildren(item, [this](HTLITEM a, HTLITEM b) {
        const std::string a0 = tree_.Text(a, 0), b0 = tree_.Text(b, 0);
        if (CollateLess(a0, b0)) return true;
        if (CollateLess(b0, a0)) return false;
        return CollateLess(tree_.Text(a, 1), tree_.Text(b, 1));
    });
}

void CProcessesTreeDlg::OnCheck1() {
    SetHideFilter(kTaskItem, true, TLI_ROOT);
    CTreeDialog::OnCheck1();
}

void CProcessesTreeDlg::OnCheck2() {
    SetHideFilter(kDecisionItem, true, TLI_ROOT);
    CTreeDialog::OnCheck2();
}

// ---- The graph ------------------------------------------------------------------------------------

void CProcessesTreeDlg::BuildProcessGraph() {
    const HostServiceClient& host = link_->Client();
    // A code of -1 means the process table could not be locked: nodes_ and rootKeys_ stay empty,
    // and so does the tree. Otherwise the lock is held until every node has been read.
    const int32_t code = host.RequestLockRepoTable(kProcessTable, 0);
    if (code == -1) {
        MessageBoxA(window_, "Can't Open Files", "", MB_OK);
        return;
    }
    WalkHostTable(host, kProcessTable, 0, kProcessSize, [&](const uint8_t* record) { rootKeys_.push_back(bytes::load_i32(record, 0)); });
    // The loop runs over a copy because BuildProcessNode sets entries of rootKeys_ to 0 for
    // processes it finds called. With keys 5, 7 and 9 and 5 calling 7, rootKeys_ becomes 5, 0, 9,
    // yet 7 still gets its node.
    const std::vector<int32_t> keys = rootKeys_;
    for (int32_t key : keys) BuildProcessNode(key);
    host.RequestReleaseRepoTable(code, kProcessTable, 0);
}

// Opens the process, collects its calls, tasks and decisions while it is the host's current
// process, and appends the node. The element queries carry no process key, so the current process
// decides whose elements come back; the one that was current before is selected again at the end.
void CProcessesTreeDlg::BuildProcessNode(int32_t processKey) {
    const HostServiceClient& host = link_->Client();
    const int32_t current = host.RequestCurrentProcessId();
    std::vector<uint8_t> header(440, 0);
    const int32_t opened = host.RequestOpenProcess(processKey, header.data(), 1, 1);
    // Result 10 is treated as already open: the process is selected, its header is read by a
    // separate request, and it is not closed at the end.
    if (opened == 10) {
        host.RequestSelectCurrentProcess(processKey);
        host.RequestReadProcessHeader(processKey, header.data());
    }
    auto node = std::make_unique<ProcessNode>();
    node->processKey = processKey;
    node->lockState = GetProcessLock(processKey);
    if (opened != 0 && opened != 10) {
        // Never read another process's elements in its place: the node is kept, empty and marked.
        node->unreadable = true;
        const FoundHostRecords found = FindHostRecordsByKey(host, kProcessTable, 0, processKey);
        if (found.count() == 1 && found.recordSize >= static_cast<size_t>(kProcessSize))
            node->name = TrimmedRecordText(found.record(0), 141, 236);
        nodes_.push_back(std::move(node));
        return;
    }
    node->name = TrimmedRecordText(header.data(), 4, 236);
    // Copies the matching records out, because the query result and its lock end with the call.
    // The kind byte at 350 is checked again on each record, and a failed query or records that are
    // too short give an empty list.
    auto elementsOfKind = [&](uint8_t kind) {
        TreeTableLock lock(*link_, kElementTable, kElementKindField);
        FoundHostRecords found = FindHostRecordsByKey(host, kElementTable, kElementKindField, kind);
        std::vector<std::vector<uint8_t>> out;
        if (found.status != 0 || found.recordSize < kElementSize) return out;
        for (size_t i = 0; i < found.count(); ++i)
            if (found.record(i)[350] == kind) out.emplace_back(found.record(i), found.record(i) + kElementSize);
        return out;
    };
    for (uint8_t kind : {uint8_t{4}, uint8_t{19}}) {
        for (const auto& element : elementsOfKind(kind)) {
            auto call = std::make_unique<ProcessNode>();
            call->elementKey = bytes::load_i32(element.data(), 4);
            call->processKey = bytes::load_i32(element.data(), 273);
            call->callerKey = processKey;
            call->name = ElementName(element.data());
            // A called process is no longer a top-level one, so its root entry becomes 0, which
            // InsertProcess passes over without a mark. A process that calls itself loses its own
            // entry too; the second loop of LoadTree brings it back.
            for (int32_t& root : rootKeys_)
                if (root == call->processKey) root = 0;
            node->calls.push_back(std::move(call));
        }
    }
    for (const auto& element : elementsOfKind(1)) node->tasks.push_back({bytes::load_i32(element.data(), 4), ElementName(element.data())});
    const auto choices = elementsOfKind(12);
    for (const auto& element : elementsOfKind(8)) {
        DecisionEntry decision;
        decision.key = bytes::load_i32(element.data(), 4);
        decision.decisionType = bytes::load_i32(element.data(), 259);
        decision.name = ElementName(element.data());
        // Type 0 takes its choices from the kind 12 elements of the same process that carry the
        // decision's key at 384; type 2 follows records of the link table to the choice table.
        // Other types get no choices.
        if (decision.decisionType == 0) {
            for (const auto& choice : choices)
                if (bytes::load_i32(choice.data(), 384) == decision.key)
                    decision.choices.push_back({bytes::load_i32(choice.data(), 8), TrimmedRecordText(choice.data(), 12, 236)});
        } else if (decision.decisionType == 2) {
            TreeTableLock lock(*link_, kLinkTable, 3);
            const FoundHostRecords links = FindHostRecordsByKey(host, kLinkTable, 3, decision.key);
            // The size tests cover the last field read: the choice key ends at byte 68 (64 + 4)
            // and the choice name at byte 40 (4 + 36). A link whose choice record is not found
            // stays in the list with an empty name.
            for (size_t i = 0; links.status == 0 && links.recordSize >= 68 && i < links.count(); ++i) {
                if (bytes::load_i32(links.record(i), 12) != decision.key) continue;
                const int32_t choiceKey = bytes::load_i32(links.record(i), 64);
                const FoundHostRecords named = FindHostRecordsByKey(host, kChoiceTable, 0, choiceKey);
                std::string name;
                if (named.status == 0 && named.count() == 1 && named.recordSize >= 40) name = TrimmedRecordText(named.record(0), 4, 36);
                decision.choices.push_back({choiceKey, name});
            }
        }
        node->decisions.push_back(std::move(decision));
    }
    nodes_.push_back(std::move(node));
    if (opened == 0) host.RequestCloseProcess(processKey);
    if (current) host.RequestSelectCurrentProcess(current);
}

// Gives a borrowed pointer, or null when the key has no node, as with a call of a process that is
// not in the table. Each node is allocated on its own, so growth of nodes_ does not move it.
ProcessNode* CProcessesTreeDlg::NodeOf(int32_t key) const {
    for (const auto& node : nodes_)
        if (node->processKey == key) return node.get();
    return nullptr;
}

int32_t CProcessesTreeDlg::GetProcessLock(int32_t key) {
    const HostServiceClient& host = link_->Client();
    std::vector<uint8_t> record(kProcessSize + 16, 0);
    if (host.RequestReadOpenProcessRecord(key, record.data()) == 0) return record[kLockByte];
    TreeTableLock lock(*link_, kProcessTable, 0);
    if (lock.failed()) return 0;
    const FoundHostRecords found = FindHostRecordsByKey(host, kProcessTable, 0, key);
    if (found.status != 0 || found.count() != 1 || found.recordSize < static_cast<size_t>(kProcessSize)) return 0;
    return found.record(0)[kLockByte];
}

// Changes one byte in a full copy of the record and writes the whole record back, so the other
// fields keep their values. An open process is written through its open record and the table is
// left alone. A table record that is missing or not unique ends the call without a message.
void CProcessesTreeDlg::SetProcessLock(int32_t key, int32_t value) {
    const HostServiceClient& host = link_->Client();
    std::vector<uint8_t> record(kProcessSize + 16, 0);
    if (host.RequestReadOpenProcessRecord(key, record.data()) == 0) {
        record[kLockByte] = static_cast<uint8_t>(value);
        host.RequestWriteOpenProcessRecord(key, record.data());
        return;
    }
    FoundHostRecords found = FindHostRecordsByKey(host, kProcessTable, 0, key);
    if (found.status != 0 || found.count() != 1 || found.recordSize < static_cast<size_t>(kProcessSize)) return;
    found.record(0)[kLockByte] = static_cast<uint8_t>(value);
    host.RequestWriteRepoRecord(2, kProcessTable, found.record(0));
}

// ---- The tree -------------------------------------------------------------------------------------

void CProcessesTreeDlg::LoadTree() {
    loopFound_ = false;
    for (int32_t key : rootKeys_) InsertProcess(TLI_ROOT, key);
    // Processes that call each other have no root entry left, so a second pass adds those that
    // have no row yet. If 5 and 7 call each other, 5 goes to the top with 7 below it, and 7 is
    // then found and not added again.
    for (const auto& node : nodes_)
        if (!FindItemByKey(node->processKey, TLI_ROOT, 0, kProcessItem)) InsertProcess(TLI_ROOT, node->processKey);
    ShowControl(tree_ids::kShiftUp, !MarkDuplicateRoots());
    if (loopFound_) MessageBoxA(window_, "Processes have loop detected and marked by red", "", MB_OK);
    tree_.Refresh();
    RefreshBranch(TLI_ROOT);
}

void CProcessesTreeDlg::MarkLoop(HTLITEM item) {
    TreeItemData* data = ItemData(item);
    if (!data || item == TLI_ROOT) return;
    data->reserved[2] = 1;
    if (data->reserved[1] == 0) tree_.SetImage(item, kImageLoop);
    else if (data->reserved[1] == 1) tree_.SetImage(item, kImageLockedLoop);
}

// Adds a process and, by recursion, everything it calls. A key that is already in the branch is
// not added again, which ends the recursion: for 5 calling 7 calling 5, the second 5 is left out
// and the row of 7 is marked. A call of a process without a node marks the caller in the same way,
// while a key of 0 or less without a node adds and marks nothing.
bool CProcessesTreeDlg::InsertProcess(HTLITEM parentItem, int32_t key) {
    const ProcessNode* node = NodeOf(key);
    if (!node || IsKeyInBranch(parentItem, key, kProcessItem)) {
        if (key <= 0) return false;
        MarkLoop(parentItem);
        loopFound_ = true;
        return false;
    }
    const TreeItemData* parent = ItemData(parentItem);
    auto data = std::make_unique<TreeItemData>();
    data->key = key;
    data->kind = kProcessItem;
    data->parentKey = parent && parentItem != TLI_ROOT ? parent->key : 0;
    data->movable = 0;
    data->copyable = 0;
    data->reserved[1] = node->lockState;
    data->text = node->name;
    const HTLITEM item = InsertItem(parentItem, TLI_FIRST, std::move(data), node->lockState == 1 ? kImageLocked : kImageProcess);
    tree_.SetText(item, 1, "Process");
    LockItemColumns(item, 1);
    // An unreadable process wears the loop image, but loopFound_ stays as it was, so it does not
    // bring up the loop message by itself.
    if (node->unreadable) MarkLoop(item);
    for (const auto& call : node->calls) InsertProcess(item, call->processKey);
    auto leaf = [&](HTLITEM under, int32_t leafKey, int32_t kind, const std::string& text, const char* type, int image) {
        auto d = std::make_unique<TreeItemData>();
        d->key = leafKey;
        d->kind = kind;
        d->parentKey = ItemData(under) ? ItemData(under)->key : 0;
        d->movable = 0;
        d->copyable = 0;
        d->text = text;
        const HTLITEM made = InsertItem(under, TLI_FIRST, std::move(d), image);
        tree_.SetText(made, 1, type);
        LockItemColumns(made, 1);
        return made;
    };
    if (IsChecked(tree_ids::kCheck1))
        for (const ElementEntry& task : node->tasks) leaf(item, task.key, kTaskItem, task.name, "Task", kImageTask);
    if (IsChecked(tree_ids::kCheck2))
        for (const DecisionEntry& decision : node->decisions) {
            const HTLITEM d = leaf(item, decision.key, kDecisionItem, decision.name, "Decision", kImageDecision);
            for (const ElementEntry& choice : decision.choices) leaf(d, choice.key, kChoiceItem, choice.name, "Choice", kImageChoice);
        }
    return true;
}

// The count includes the top-level row itself, so more than 1 means the name occurs elsewhere, at
// the top or as a called process. "Billing" and "billing" count as the same name. The mark in
// further[1] is what RemoveDuplicateRoots later collects.
bool CProcessesTreeDlg::MarkDuplicateRoots() {
    bool none = true;
    const std::vector<HTLITEM> items = tree_.Descendants(TLI_ROOT);
    for (HTLITEM top : tree_.Children(TLI_ROOT)) {
        TreeItemData* data = ItemData(top);
        if (!data || data->kind != kProcessItem) continue;
        const std::string name = Lower(tree_.Text(top, 0));
        int count = 0;
        for (HTLITEM item : items) {
            const TreeItemData* d = ItemData(item);
            if (d && d->kind == kProcessItem && Lower(tree_.Text(item, 0)) == name) ++count;
        }
        if (count > 1) {
            data->further[1] = 1;
            tree_.SetImage(top, kImageDuplicate);
            ExpandAncestors(top);
            none = false;
        }
    }
    return none;
}

void CProcessesTreeDlg::RemoveDuplicateRoots() {
    std::vector<HTLITEM> marked;
    std::string names;
    for (HTLITEM top : tree_.Children(TLI_ROOT)) {
        const TreeItemData* data = ItemData(top);
        if (data && data->further[1] == 1) {
            marked.push_back(top);
            names += "\n" + data->text;
        }
    }
    if (marked.empty()) return;
    // Removing a process from the organisation cannot be undone here: the user confirms the list.
    const std::string question = "These processes will be removed from the organization:" + names;
    if (MessageBoxA(window_, question.c_str(), "", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    std::string kept;
    for (HTLITEM item : marked) {
        const TreeItemData* data = ItemData(item);
        if (link_->Client().RequestRemoveProcessFromOrganization(data->key) == 0) DeleteItemData(item);
        else kept += "\n" + data->text;
    }
    selection_.clear();
    if (!kept.empty()) MessageBoxA(window_, ("These processes could not be removed:" + kept).c_str(), "", MB_OK);
    tree_.Refresh();
}

void CProcessesTreeDlg::SetLocks(int32_t state) {
    CollectSelection();
    std::vector<int32_t> keys;
    for (HTLITEM item : selection_) {
        TreeItemData* data = ItemData(item);
        if (!data || data->kind != kProcessItem) continue;
        keys.push_back(data->key);
        data->reserved[1] = state;
        if (ProcessNode* node = NodeOf(data->key)) node->lockState = state;
        if (data->reserved[2] == 0) tree_.SetImage(item, state ? kImageLocked : kImageProcess);
        else if (data->reserved[2] == 1) tree_.SetImage(item, state ? kImageLockedLoop : kImageLoop);
    }
    if (keys.empty()) MessageBoxA(window_, "No selected processes to lock", "", MB_OK);
    else
        for (int32_t key : keys) SetProcessLock(key, state);
    tree_.Refresh();
}

void CProcessesTreeDlg::OnOpenProcesses() {
    CollectSelection();
    std::vector<int32_t> keys;
    for (HTLITEM item : selection_) {
        const TreeItemData* data = ItemData(item);
        if (data && data->kind == kProcessItem) keys.push_back(data->key);
    }
    if (keys.empty()) {
        MessageBoxA(window_, "No selected processes to open", "", MB_OK);
        return;
    }
    // The keys travel as consecutive 32-bit values in a global memory block: three keys take 12
    // bytes, the third at offset 8. The block is freed here once the request returns, so this
    // method keeps ownership.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, keys.size() * 4);
    if (auto* p = static_cast<uint8_t*>(GlobalLock(block))) {
        for (size_t i = 0; i < keys.size(); ++i) bytes::store_i32(p, i * 4, keys[i]);
        GlobalUnlock(block);
    }
    link_->Client().RequestOpenProcessList(block, static_cast<int32_t>(keys.size()));
    GlobalFree(block);
    OnOK();
}

// There are no edits to write, since SaveBranch does nothing here: locks and removals are sent to
// the host when they are made. A failed request 111 shows a message, but the dialog still closes
// with IDOK.
void CProcessesTreeDlg::OnOK() {
    if (link_->SendRequest(111, kProcessTable, 0, 0, 0).status != 0) ShowTreeMessage(5, MB_OK);
    EndDialogWith(IDOK);
}
