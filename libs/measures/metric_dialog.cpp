// The "Data Fields Metrics" dialog (template "METRIC"): metrics that name one data field of the
// process's containers, picked in a tree of the fields and their structure members. The dialog holds
// the metrics table for as long as it is open. The tree stops descending at a structure that is
// already on the path to it, so a structure that contains itself is shown once on each path. An
// update replaces the metric in place; a failed write is shown and leaves the metric and its links
// as they were.
#include "libs/measures/expression_checker.h"
#include "libs/measures/measure_dialogs.h"
#include "libs/measures/measure_tables.h"
#include "libs/measures/equation_store.h"
#include "libs/measures/measure_language.h"
#include "libs/measures/measures.h"
#include "libs/measures/metric_tree_pictures.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/measure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace measures {
namespace metric_ui {
namespace {

namespace el = records::element_record;

// The dialog keeps its form, tree and links in one static state, so it serves one open window at a
// time. Filling the tree builds a flat vector of nodes linked by parent indexes, and each tree
// item carries its node's index; choosing an item walks the parents up to the root. Saving turns
// that path into a list of links from the root down and hands it to StoreMetric with the record,
// while loading follows the stored links back to a node. ClearForm zeroes the record and rebuilds
// the tree, so it must run before a metric is put into the form.
constexpr char kMetricTemplate[] = "METRIC";
constexpr int kName = 450, kType = 102, kPath = 109, kInput = 1030, kOutput = 1031, kFilter = 1037, kActivities = 103,
              kTree = 1033, kList = 401, kAddUpdate = 402, kDelete = 404, kOk = 407, kClear = 1;
// Tables 58 and 59 are read here by raw byte offsets: the field offsets below apply to records of
// 58, the member offsets to records of 59.
constexpr int32_t kFields = 58, kMembers = 59, kMemberOwnerIndex = 1;
constexpr size_t kFieldName = 4, kFieldType = 40, kMemberField = 8, kMemberOrder = 12, kMemberFlag = 16, kMemberArray = 57;
constexpr uint8_t kInputMetric = 4, kOutputMetric = 5, kStructure = 4;
constexpr int32_t kInvalid = 10;

// A root has parent -1, and keeps array size -1 and member 0 because no member record leads to it.
// Parents are stored as indexes since pointers would break when the vector grows.
struct TreeNode {
    int32_t field = 0;
    uint8_t fieldType = 0;
    std::string name;
    int32_t arraySize = -1;
    int32_t member = 0;
    int parent = -1;
    HTREEITEM item = 0;
};

// Both uses are indexes into the mark tables of FillTree: activityUse 1 is input and 2 output;
// processUse 1 is input, 2 output, 3 both and 4 the GC mark; 0 gives no mark.
struct ListedField {
    int32_t field;
    int32_t activityUse;
    int32_t processUse;
};

struct MetricDialogState {
    std::vector<uint8_t> record = std::vector<uint8_t>(128, 0);
    // 1 while a new metric is entered, 0 while a stored one is edited; it decides between add and
    // update.
    int32_t mode = 0;
    // The data type the metric had when it was loaded; an edit may not move to a field of another
    // type.
    int32_t storedType = 0;
    std::vector<TreeNode> nodes;
    std::vector<int> selectedPath;  // node indexes from the selected node up to its root
    std::vector<MetricLink> links;
    // Set while code changes the tree, so that ChooseField ignores the resulting selection
    // messages.
    bool loading = false;
    int32_t tableHold = -1;  // the code of the hold on the metrics table, for its release
    // Owned by the dialog and destroyed in CloseMetrics.
    HIMAGELIST images = 0;
};

MetricDialogState& State() {
    static MetricDialogState state;
    return state;
}

// 0 while no stored metric is in the form, because ClearForm zeroes the whole record.
int32_t MetricKey() { return bytes::load_i32(State().record.data(), mr::key.offset); }

// An empty record means that the field is missing; the tree builders then leave out the node.
Record FieldRecord(int32_t key) {
    const auto found = ReadRecordsWithKey(kFields, 0, key);
    return found.empty() ? Record() : found[0];
}

// Gives the fields that become the roots of the tree. With the filter on, these are the fields of
// one activity on the side chosen by the radio buttons; otherwise the fields of the process
// followed by those of its activities, without repeats.
std::vector<ListedField> FieldList(HWND d) {
    std::vector<ListedField> out;
    auto listed = [&](int32_t key) {
        for (const ListedField& f : out)
            if (f.field == key) return true;
        return false;
    };
    if (Checked(d, kFilter)) {
        const int32_t activity = ComboData(d, kActivities);
        // With the filter on and no activity chosen the list is empty, and so is the tree.
        if (activity <= 0) return out;
        const auto found = ReadRecordsWithKey(el::table.number, el::key_index, activity);
        if (found.empty()) return out;
        if (Checked(d, kInput)) out.push_back({bytes::load_i32(found[0].data(), el::input_field.offset), 1, 0});
        if (Checked(d, kOutput)) out.push_back({bytes::load_i32(found[0].data(), el::output_field.offset), 2, 0});
        // An activity without a field on the chosen side has no positive key there.
        out.erase(std::remove_if(out.begin(), out.end(), [](const ListedField& f) { return f.field <= 0; }), out.end());
        return out;
    }
    const int32_t process = LibraryHost().RequestCurrentProcessId();
    const int32_t c = LibraryHost().RequestGetProcessDate(process, 0);
    const int32_t dOut = LibraryHost().RequestGetProcessDate(process, 1);
    const int32_t g = LibraryHost().RequestGetProcessDate(process, 2);
    // One field in both roles gets a single row: keys 5 and 5 give one entry with use 3, while 5
    // and 8 give two entries with uses 1 and 2.
    if (c > 0) out.push_back({c, 0, c == dOut ? 3 : 1});
    if (dOut > 0 && dOut != c) out.push_back({dOut, 0, 2});
    if (g > 0) out.push_back({g, 0, 4});
    // The activities point into these records, so the store must live as long as the loop.
    std::vector<Record> store;
    for (const ProcessActivity& a : ProcessActivities(store))
        for (size_t at : {el::input_field.offset, el::output_field.offset}) {
            const int32_t key = bytes::load_i32(a.record, at);
            // Fields already listed for the process keep their process mark; the rest are added
            // without one.
            if (key > 0 && !listed(key)) out.push_back({key, 0, 0});
        }
    return out;
}

// A node with its pictures: a structure's closed and opened, or a field's.
HTREEITEM InsertNode(HWND tree, int index, HTREEITEM parent, const std::string& label, uint8_t fieldType) {
    const bool structure = fieldType == kStructure;
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    // Appending keeps the order in which the nodes are created, which for members is their stored
    // order.
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(label.c_str());
    // ChooseField reads this index back to find the node, so it must be the node's position in the
    // vector.
    insert.item.lParam = index;
    insert.item.iImage = structure ? kStructureImage : kFieldImage;
    insert.item.iSelectedImage = structure ? kOpenStructureImage : kFieldImage;
    return static_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The starting node itself is tested too, which catches a structure that is its own direct member.
bool OnPath(int node, int32_t field) {
    const auto& nodes = State().nodes;
    for (int n = node; n >= 0; n = nodes[static_cast<size_t>(n)].parent)
        if (nodes[static_cast<size_t>(n)].field == field) return true;
    return false;
}

// Adds the members of one structure and descends into those that are structures. The parent is
// passed as an index and looked up anew each time, because adding nodes can move the vector's
// storage.
void AddMembers(HWND tree, int parent) {
    const int32_t structure = State().nodes[static_cast<size_t>(parent)].field;
    auto members = ReadRecordsWithKey(kMembers, kMemberOwnerIndex, structure);
    // Members with the same order number keep the sequence in which they were read.
    std::stable_sort(members.begin(), members.end(), [](const Record& a, const Record& b) {
        return bytes::load_i32(a.data(), kMemberOrder) < bytes::load_i32(b.data(), kMemberOrder);
    });
    for (const Record& m : members) {
        TreeNode n;
        n.field = bytes::load_i32(m.data(), kMemberField);
        n.arraySize = bytes::load_i32(m.data(), kMemberArray);
        n.member = bytes::load_i32(m.data(), 0);
        n.parent = parent;
        const Record f = FieldRecord(n.field);
        if (f.empty()) continue;
        n.fieldType = f[kFieldType];
        n.name = NameAt(f.data(), kFieldName);
        // A structure already on the path would repeat without end.
        const bool cycle = n.fieldType == kStructure && OnPath(parent, n.field);
        // The node is stored before its tree item exists, since the item needs the index and the
        // recursion needs the item as its parent.
        State().nodes.push_back(n);
        const int index = static_cast<int>(State().nodes.size()) - 1;
        State().nodes.back().item = InsertNode(tree, index, State().nodes[static_cast<size_t>(parent)].item, n.name, n.fieldType);
        // If structure 1 contains 2 and 2 contains 1, the path 1, 2, 1 ends at the second 1: it is
        // shown but gets no children.
        if (n.fieldType == kStructure && !cycle) AddMembers(tree, index);
    }
}

// Rebuilds the whole tree from the current filter, activity and radio buttons, so callers must set
// these first. Any earlier selection is lost.
void FillTree(HWND d) {
    MetricDialogState& s = State();
    const bool filtered = Checked(d, kFilter);
    EnableControl(d, kActivities, filtered);
    if (!filtered) SendDlgItemMessageA(d, kActivities, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    HWND tree = GetDlgItem(d, kTree);
    // Deleting items can change the selection; without this flag ChooseField would overwrite the
    // path, type and perhaps the name in the form.
    s.loading = true;
    SendMessageA(tree, TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT));
    // The selected path holds indexes into the nodes, so both must be emptied together.
    s.nodes.clear();
    s.selectedPath.clear();
    // The hold spans the member reads of the entire recursion. The release further down depends on
    // the returned code not being -1.
    const int32_t lock = LibraryHost().RequestLockRepoTable(kMembers, kMemberOwnerIndex);
    static const char* const kActivityMarks[] = {"", "-->(Input)", "-->(Output)", "-->(I/O)"};
    static const char* const kProcessMarks[] = {"", "-->(Proc-Input)", "-->(Proc-Output)", "-->(Proc-I/O)", "-->(Proc-GC)"};
    for (const ListedField& f : FieldList(d)) {
        const Record r = FieldRecord(f.field);
        if (r.empty()) continue;
        TreeNode n;
        n.field = f.field;
        n.fieldType = r[kFieldType];
        n.name = NameAt(r.data(), kFieldName);
        s.nodes.push_back(n);
        const int index = static_cast<int>(s.nodes.size()) - 1;
        // The marks go into the visible label alone. The node keeps the plain name, so
        // "Order-->(Proc-Input)" still gives the path "Order". The mask and the clamp keep the
        // indexes inside the tables.
        const std::string label = n.name + kActivityMarks[f.activityUse & 3] + kProcessMarks[std::clamp(f.processUse, 0, 4)];
        s.nodes.back().item = InsertNode(tree, index, TVI_ROOT, label, n.fieldType);
        if (n.fieldType == kStructure) AddMembers(tree, index);
    }
    if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, kMembers, kMemberOwnerIndex);
    s.loading = false;
}

// The path runs from the chosen node up to the root and is read backwards here: Price, Lines,
// Order gives "Order.Lines.Price". Array sizes do not appear in this text.
std::string PathText(const std::vector<int>& path) {
    std::string text;
    for (auto it = path.rbegin(); it != path.rend(); ++it) text += (text.empty() ? "" : ".") + State().nodes[static_cast<size_t>(*it)].name;
    return text;
}

// Takes over the tree selection into the form: path, type and a proposed name. The path is emptied
// before the item is looked at, so a lost selection leaves no stale one for saving.
void ChooseField(HWND d) {
    MetricDialogState& s = State();
    if (s.loading) return;
    HTREEITEM item = static_cast<HTREEITEM>(SendDlgItemMessageA(d, kTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    s.selectedPath.clear();
    if (item == 0) return;
    TVITEMA info{};
    info.mask = TVIF_PARAM;
    info.hItem = item;
    SendDlgItemMessageA(d, kTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&info));
    // The chosen node ends up first in the path and its root last; the other methods rely on this
    // order. The upper bound stops the walk at an index outside the vector.
    for (int n = static_cast<int>(info.lParam); n >= 0 && static_cast<size_t>(n) < s.nodes.size(); n = s.nodes[static_cast<size_t>(n)].parent)
        s.selectedPath.push_back(n);
    if (s.selectedPath.empty()) return;
    const std::string path = PathText(s.selectedPath);
    SetDlgItemTextA(d, kPath, path.c_str());
    SelectComboData(d, kType, DataTypeOfField(s.nodes[static_cast<size_t>(s.selectedPath.front())].fieldType));
    // A path of up to 32 characters leaves room for the three-character suffix within the limit of
    // 35; a longer one is replaced by the root's name. "Order.Unit Price" as an input becomes
    // "Order_Unit_Price_IP".
    std::string name = path.size() <= 32 ? path : s.nodes[static_cast<size_t>(s.selectedPath.back())].name;
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '.', '_');
    name += Checked(d, kInput) ? "_IP" : "_OP";
    // A name already typed is kept unless Shift is held down; GetKeyState is negative while the
    // key is pressed.
    if (GetKeyState(VK_SHIFT) < 0 || BlankTrimmed(ItemText(d, kName)).empty()) SetDlgItemTextA(d, kName, name.c_str());
}

void FillMetricList(HWND d) {
    SendDlgItemMessageA(d, kList, LB_RESETCONTENT, 0, 0);
    for (const Record& m : ReadAllRecords(mr::table.number, mr::key_index, mr::size.bytes)) {
        const uint8_t type = m[mr::metric_type.offset];
        // The table also holds metrics of other types, which do not belong in this dialog.
        if (type == kInputMetric || type == kOutputMetric)
            AddListEntry(d, kList, NameAt(m.data(), mr::name.offset).c_str(), bytes::load_i32(m.data(), mr::key.offset));
    }
}

// The host gets the address of the mode and may rewrite it; the callers count on it ending up
// opposite to the flag. LoadMetric passes 1 and goes on if the mode is then 0, and a return to
// adding passes 0.
void ToggleMode(HWND d, int32_t flag) {
    State().mode = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(d, &State().mode, 1);
}

// Empties the form for a new metric. With keepChoices the direction, filter, activity and type
// stay, so several metrics can be entered in a row under the same settings.
void ClearForm(HWND d, bool keepChoices) {
    MetricDialogState& s = State();
    std::fill(s.record.begin(), s.record.end(), 0);
    s.links.clear();
    SetDlgItemTextA(d, kName, "");
    SetDlgItemTextA(d, kPath, "");
    if (!keepChoices) {
        CheckRadioButton(d, kInput, kOutput, kInput);
        CheckDlgButton(d, kFilter, BST_UNCHECKED);
        SendDlgItemMessageA(d, kActivities, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SendDlgItemMessageA(d, kType, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    // Comes after the buttons are set, because the tree depends on them; it also drops the
    // selected path.
    FillTree(d);
    SetFocus(GetDlgItem(d, kName));
}

// Puts the selected metric into the form. The key is read before the form changes, and nothing is
// loaded unless the host has switched to editing.
void LoadMetric(HWND d) {
    MetricDialogState& s = State();
    const int32_t key = ListData(d, kList);
    ToggleMode(d, 1);
    if (s.mode != 0 || key <= 0) return;
    const auto found = ReadRecordsWithKey(mr::table.number, mr::key_index, key);
    if (found.empty()) return;
    ClearForm(d, true);
    SelectListData(d, kList, key);
    // The record is kept whole, so an update writes back unchanged those parts that the form does
    // not touch.
    std::copy(found[0].begin(), found[0].begin() + 128, s.record.begin());
    SetDlgItemTextA(d, kName, NameAt(found[0].data(), mr::name.offset).c_str());
    s.storedType = found[0][mr::data_type.offset];
    SelectComboData(d, kType, s.storedType);
    CheckRadioButton(d, kInput, kOutput, found[0][mr::metric_type.offset] == kInputMetric ? kInput : kOutput);
    // ClearForm has already filled the tree, but with the earlier radio setting; under a filter
    // the metric's own direction decides which field is shown.
    FillTree(d);
    s.links = ReadMetricLinks(key);
    std::string path;
    SetDlgItemTextA(d, kPath, "");
    if (PathOfLinks(s.links, &path) == -1) SelectComboData(d, kType, kInvalid);
    SetDlgItemTextA(d, kPath, path.c_str());
    // The node of the stored path: each step the child with the next field's key.
    int parent = -1, last = -1;
    // The first link is matched against roots, since the parent starts at -1. For links 5 and 8
    // this finds the root with field 5 and then its child with field 8. A step without a node ends
    // the walk at the last node found.
    for (const MetricLink& l : s.links) {
        const int32_t field = bytes::load_i32(l.data(), ml::data_field.offset);
        int match = -1;
        for (size_t i = 0; i < s.nodes.size() && match < 0; ++i)
            if (s.nodes[i].parent == parent && s.nodes[i].field == field) match = static_cast<int>(i);
        if (match < 0) break;
        last = parent = match;
    }
    if (last >= 0) {
        // The selection is made here by code, and ChooseField would replace the path text and type
        // just loaded.
        s.loading = true;
        const HTREEITEM found = s.nodes[static_cast<size_t>(last)].item;
        SendDlgItemMessageA(d, kTree, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(found));
        // The metric's field stays marked in bold while the user looks at other fields.
        TVITEMA mark{};
        mark.mask = TVIF_STATE;
        mark.hItem = found;
        mark.state = TVIS_BOLD;
        mark.stateMask = TVIS_BOLD;
        SendDlgItemMessageA(d, kTree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&mark));
        s.loading = false;
        // ChooseField was held off, so the path is filled here in the same order, node first and
        // root last.
        for (int n = last; n >= 0; n = s.nodes[static_cast<size_t>(n)].parent) s.selectedPath.push_back(n);
        SetFocus(GetDlgItem(d, kTree));
    }
}

// Checks the form and, along the way, writes its values into the record and the links. Returns 0
// when they can be stored, else the number of the catalog message to show. A refusal can leave the
// record in memory partly updated, but writes nothing to the tables.
int32_t ValidateMetric(HWND d) {
    MetricDialogState& s = State();
    char name[72] = {};
    GetDlgItemTextA(d, kName, name, 70);
    FoldFullWidthText(name, 69);
    const std::string trimmed = BlankTrimmed(name);
    if (trimmed.empty()) return 2;
    if (trimmed.size() > 35) return 3;
    SetDlgItemTextA(d, kName, trimmed.c_str());
    // With key 0 no stored metric is exempt from the name comparison; while editing, the metric
    // may keep its own name.
    const int32_t key = s.mode == 1 ? 0 : MetricKey();
    for (const Record& m : ReadAllRecords(mr::table.number, mr::key_index, mr::size.bytes))
        if (SameName(NameAt(m.data(), mr::name.offset), trimmed) && bytes::load_i32(m.data(), mr::key.offset) != key) return 4;
    // The checker's codes are moved into the catalog's range, so code 3 shows message 1103.
    if (const int32_t code = IsValidMeasureName(trimmed.c_str()); code != 0) return 1100 + code;
    // Metrics and expressions share one set of names. While editing, an expression of kind 2 that
    // refers to this very metric may bear the same name.
    for (const Record& e : ReadAllRecords(eq::table.number, eq::key_index, eq::size.bytes))
        if (SameName(NameAt(e.data(), eq::name.offset), trimmed) && !(key != 0 && e[eq::kind.offset] == 2 && bytes::load_i32(e.data(), eq::metric.offset) == key))
            return 1075;
    bytes::store_padded(s.record.data(), mr::name.offset, 36, trimmed);
    s.record[mr::metric_type.offset] = Checked(d, kInput) ? kInputMetric : kOutputMetric;
    const int32_t type = ComboData(d, kType);
    if (type < 0 || type == kInvalid) return 1116;
    // A new metric needs a field chosen in the tree, as it has no stored links to fall back on.
    if (s.mode == 1 && s.selectedPath.empty()) return 1117;
    if (s.selectedPath.empty()) return 0;  // editing a metric whose field is not in the tree: its links stay
    const TreeNode& chosen = s.nodes[static_cast<size_t>(s.selectedPath.front())];
    // A metric names a single value, so a structure cannot be its last step.
    if (chosen.fieldType == kStructure) return 1116;
    s.record[mr::position.offset] = 255;
    const int32_t fieldType = DataTypeOfField(chosen.fieldType);
    // Another field may be chosen during an edit as long as its data type is the stored one.
    if (s.mode == 0 && fieldType != s.storedType) return 1013;
    s.record[mr::data_type.offset] = static_cast<uint8_t>(fieldType);
    s.links.clear();
    int32_t step = 0;
    // Read backwards, the path gives the steps from the root: Order, Lines, Price become 0, 1 and
    // 2. The array size and member of each node are stored too, so that a later change in the
    // structure can be detected.
    for (auto it = s.selectedPath.rbegin(); it != s.selectedPath.rend(); ++it, ++step) {
        const TreeNode& n = s.nodes[static_cast<size_t>(*it)];
        MetricLink l{};
        bytes::store_i32(l.data(), ml::step.offset, step);
        bytes::store_i32(l.data(), ml::data_field.offset, n.field);
        bytes::store_i32(l.data(), ml::array_size.offset, n.arraySize);
        bytes::store_i32(l.data(), ml::member.offset, n.member);
        s.links.push_back(l);
    }
    return 0;
}

// Returns true after a successful write. On failure the form stays as the user left it, and the
// callers keep the dialog open.
bool StoreForm(HWND d) {
    MetricDialogState& s = State();
    if (const int32_t message = ValidateMetric(d); message != 0) {
        LibraryHost().RequestShowCatalogError(d, message, 0);
        return false;
    }
    if (const int32_t status = StoreMetric(s.mode == 1 ? kStoreAdd : kStoreUpdate, s.record.data(), s.links); status != 0) {
        // A failed write is passed as a status in the last argument, whereas a validation message
        // goes in the one before it.
        LibraryHost().RequestShowCatalogError(d, 0, status);
        return false;
    }
    LibraryHost().RequestSetDialogChanged();
    return true;
}

// Runs for Cancel as well as OK, because metrics added or deleted earlier in the session are
// already stored and other windows need the notice.
void CloseMetrics(HWND d) {
    MetricDialogState& s = State();
    LibraryHost().RequestSetHostValue(2, 1);
    LibraryHost().RequestBroadcastChangeNotice('P');
    s.links.clear();
    if (s.tableHold != -1) LibraryHost().leaveRepoTable(mr::table.number, mr::key_index, s.tableHold);
    s.tableHold = -1;
    // EndDialog marks the dialog for closing, and its window exists until the procedure returns,
    // so the tree can still be emptied below.
    EndDialog(d, IDOK);
    SendDlgItemMessageA(d, kTree, TVM_DELETEITEM, 0, static_cast<LPARAM>(TVI_ROOT));
    // The tree view does not own its picture list. It is detached first, so the control does not
    // refer to a destroyed list.
    SendDlgItemMessageA(d, kTree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    if (s.images) ImageList_Destroy(s.images);
    s.images = 0;
    // The nodes go last, as deleting the tree items can still bring a selection message that reads
    // them.
    s.nodes.clear();
}

INT_PTR InitMetrics(HWND d) {
    // The state is static and would otherwise carry over the form of the previous dialog.
    State() = MetricDialogState{};
    // The metrics table stays held for keyed reads until the dialog closes.
    State().tableHold = LibraryHost().enterRepoTable(mr::table.number, mr::key_index);
    State().images = MakeMetricTreeImages();
    SendDlgItemMessageA(d, kTree, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(State().images));
    for (int32_t t = 0; t < kTypeCount; ++t) AddComboEntry(d, kType, DataTypeName(t), t);
    std::vector<Record> store;
    for (const ProcessActivity& a : ProcessActivities(store)) {
        // The element number "00" is not shown: "Check" with "00" stays "Check", while "01" gives
        // "Check 01".
        const std::string text = a.number == "00" ? a.name : a.name + " " + a.number;
        AddComboEntry(d, kActivities, text.c_str(), a.key);
    }
    // The type follows from the chosen field, so the box is for display and cannot be changed by
    // the user.
    EnableControl(d, kType, false);
    ClearForm(d, false);
    FillMetricList(d);
    ToggleMode(d, 0);
    return TRUE;
}

INT_PTR MetricCommand(HWND d, int id, int code) {
    MetricDialogState& s = State();
    switch (id) {
    case kAddUpdate:
        // After a success the form returns to adding with the choices kept; after a failure the
        // input stays for correction.
        if (StoreForm(d)) {
            ClearForm(d, true);
            ToggleMode(d, 0);
            FillMetricList(d);
        }
        return TRUE;
    case kOk:
        if (StoreForm(d)) CloseMetrics(d);
        return TRUE;
    case kDelete: {
        // Key 0 means that no stored metric is loaded, so there is nothing to delete.
        if (MetricKey() == 0) {
            LibraryHost().RequestShowCatalogError(d, 20, 0);
            return TRUE;
        }
        if (LibraryHost().RequestAskCatalogOkCancel(d, 173, 0) != IDOK) return TRUE;
        // The stored record is read again, so unsaved edits in the form do not reach the deletion.
        auto found = ReadRecordsWithKey(mr::table.number, mr::key_index, MetricKey());
        if (!found.empty()) {
            std::vector<MetricLink> none;
            if (const int32_t status = StoreMetric(kStoreDelete, found[0].data(), none); status != 0)
                LibraryHost().RequestShowCatalogError(d, 0, status);
        }
        ClearForm(d, true);
        ToggleMode(d, 0);
        FillMetricList(d);
        return TRUE;
    }
    case kClear:
        ClearForm(d, false);
        ToggleMode(d, 0);
        return TRUE;
    case IDCANCEL: CloseMetrics(d); return TRUE;
    case kList:
        if (code == LBN_SELCHANGE) LoadMetric(d);
        return TRUE;
    // Each of these buttons changes which fields are listed or whether the filter applies, so the
    // tree is rebuilt.
    case kInput: case kOutput: case kFilter: FillTree(d); return TRUE;
    case kActivities:
        if (code == CBN_SELCHANGE) FillTree(d);
        return TRUE;
    case kName:
        if (code == EN_CHANGE) LibraryHost().RequestUpdateListDialogButtons(d, 1, &s.mode, 1);
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK MetricDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
    if (INT_PTR answer = 0; AnswerPaintOrColor(d, message, wParam, &answer)) return answer;
    switch (message) {
    case WM_INITDIALOG: return InitMetrics(d);
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The message is taken over just for a changed selection in the tree; other notifications
        // have no effect here.
        if (header != nullptr && header->idFrom == static_cast<UINT_PTR>(kTree) && header->code == TVN_SELCHANGED) ChooseField(d);
        return TRUE;
    }
    case WM_COMMAND: return MetricCommand(d, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}

void RegisterMetricTemplate() {
    static const DialogItem kItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name"},
        {.id = kName, .kind = "Edit", .style = ES_AUTOHSCROLL},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Type"},
        {.id = kType, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cy = 80},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Field"},
        {.id = kPath, .kind = "Edit", .style = ES_READONLY | ES_AUTOHSCROLL},
        {.id = kInput, .kind = "Button", .caption = "Input", .style = BS_AUTORADIOBUTTON},
        {.id = kOutput, .kind = "Button", .caption = "Output", .style = BS_AUTORADIOBUTTON},
        {.id = kFilter, .kind = "Button", .caption = "Filter By Activity ", .style = BS_AUTOCHECKBOX},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Activity"},
        {.id = kActivities, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cy = 80},
        {.id = kTree, .kind = WC_TREEVIEWA, .caption = "Tree1", .style = WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, .cx = 260, .cy = 90},
        {.id = 1040, .kind = "Static", .caption = "Press Shift to change metric name"},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Metrics List"},
        {.id = kList, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL, .cy = 50},
        {.id = kOk, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON},
        {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
        {.id = kClear, .kind = "Button", .caption = "C&lear", .style = BS_PUSHBUTTON},
        {.id = kAddUpdate, .kind = "Button", .caption = "&Add", .style = BS_PUSHBUTTON},
        {.id = kDelete, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON},
    };
    DialogTemplate t;
    t.caption = "Data Fields Metrics";
    t.cx = 280;
    t.items = kItems;
    t.count = std::size(kItems);
    RegisterDialogTemplate(MetriskInstance(), kMetricTemplate, t);
}

}  // namespace

// The template must be registered before the dialog is opened by its name. The call returns when
// the modal dialog has closed.
void RunMetricDialog(HWND parent) {
    RegisterMetricTemplate();
    // The dialog shows expressions in the host's tree display class, registered in our instance.
    SendMessageA(LibraryHost().hostWindow(), 1936, 0, static_cast<LPARAM>(MetriskInstance()));
    DialogBoxParamA(MetriskInstance(), kMetricTemplate, parent, MetricDlgProc, static_cast<LPARAM>(parent));
}

}  // namespace metric_ui

void RunMetricDialog(HWND parent) { metric_ui::RunMetricDialog(parent); }

}  // namespace measures
