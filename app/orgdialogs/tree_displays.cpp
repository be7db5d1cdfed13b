// The field trees of data fields or procedure objects and the window classes that host them: the
// field-tree host's choosers (data fields of a structure, procedure trees) and the expression-tree
// host's tree of every data field with its members. Each row is shown indented by its depth; a
// member that occurs more than once shows a group row with one copy per occurrence beneath it.
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/tree_display.h"
#include "app/store/record_walks.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kListId = 1;
constexpr UINT kFieldTreeShow = 1345;
constexpr UINT kFieldTreeRemove = 1346;
constexpr UINT kFieldTreeChosen = 2258;
constexpr UINT kFieldTreeChosenOther = 2259;
constexpr int32_t kFieldNameIndex = 1;  // index field of the name
constexpr size_t kPathNameBytes = 245;
constexpr size_t kLinkPathNameBytes = 45;
constexpr size_t kChosenNameBytes = 100;
constexpr UINT kExpressionTreeRefresh = 1147;
constexpr UINT kExpressionFieldChosen = 2260;
constexpr UINT kExpressionPathChosen = 2261;
constexpr int32_t kMaxFieldDepth = 16;
// Copies shown of a repeated member, and rows of one tree: damaged counts must not flood the list.
constexpr int32_t kMaxOccurrences = 1000;
constexpr size_t kMaxFieldRows = 20000;
constexpr int32_t kProcedureTable = 78;
constexpr int32_t kProcedureNameIndex = 1;
constexpr int32_t kProcedureLinkTable = 79;
constexpr int32_t kFirstProcedureEntryKind = 10;
constexpr int32_t kLastProcedureEntryKind = 19;

// One row of a field tree: the path from its top-level field down to it. Per level the field's key,
// its occurrence (-1 the whole field, else the copy of a repeated member), the key of the member
// record that links it to its structure (0 at the top) and its name with the copy's "[n]".
struct FieldChoiceRow {
    std::vector<int32_t> keys;
    std::vector<int32_t> occurrences;
    std::vector<int32_t> links;
    std::vector<std::string> names;
    int32_t groups = 0;  // repeated members on the path, each showing one level deeper
    int32_t indent() const { return static_cast<int32_t>(keys.size()) - 1 + groups; }
};

struct TreeDisplayState {
    HWND fieldHost = 0;
    HWND replyWindow = 0;
    int32_t fieldMode = 1;
    int32_t entryKind = 0;
    std::vector<FieldChoiceRow> fieldRows;
    // The expression-tree host: the given field list (8-byte records, data-field key second) and its
    // count, path mode (registered with count -1) and the rows shown.
    HWND expressionHost = 0;
    HGLOBAL givenFields = 0;
    int32_t givenCount = 0;
    bool pathMode = false;
    std::vector<FieldChoiceRow> expressionRows;
};

TreeDisplayState& TreeDisplaysInstance() {
    static TreeDisplayState state;
    return state;
}

const win32::ResetRegistration kResetTreeDisplays([] { TreeDisplaysInstance() = TreeDisplayState{}; });

HWND CreateDisplay(HWND parent) {
    RECT client{};
    GetClientRect(parent, &client);
    return CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0,
                           client.right - client.left, client.bottom - client.top, parent,
                           static_cast<HMENU>(kListId), 0, nullptr);
}

// A member record of table 59.
struct MemberLink {
    int32_t position = 0;
    int32_t field = 0;
    int32_t count = 0;   // occurrences; more than 1 makes a group of copies
    int32_t record = 0;  // the member record's key
    int32_t structure = 0;
};

// The data fields (table 58) by key, the member records (table 59) in key order, and the members of
// each structure in position order.
struct FieldTreeSource {
    std::map<int32_t, std::vector<uint8_t>> fields;
    std::vector<std::vector<uint8_t>> byName;
    std::vector<MemberLink> records;
    std::map<int32_t, std::vector<MemberLink>> members;  // structure: its members
};

void SortByPosition(std::vector<MemberLink>& links) {
    std::stable_sort(links.begin(), links.end(), [](const MemberLink& a, const MemberLink& b) { return a.position < b.position; });
}

FieldTreeSource ReadFieldTreeSource() {
    FieldTreeSource source;
    const int32_t fieldLock = LockRepoTable(58, kFieldNameIndex);
    if (fieldLock != repo_lock::Failed) {
        CopyRecordsInIndexOrder(58, kFieldNameIndex, source.byName);
        ReleaseRepoTable(fieldLock, 58, kFieldNameIndex);
    }
    for (const auto& r : source.byName)
        if (r.size() >= 122) source.fields[bytes::load_i32(r.data(), 0)] = r;
    std::vector<std::vector<uint8_t>> members;
    const int32_t memberLock = LockRepoTable(59, 0);
    if (memberLock != repo_lock::Failed) {
        CopyRecordsInIndexOrder(59, 0, members);
        ReleaseRepoTable(memberLock, 59, 0);
    }
    for (const auto& m : members) {
        if (m.size() < 16) continue;
        MemberLink link;
        link.record = bytes::load_i32(m.data(), 0);
        link.structure = bytes::load_i32(m.data(), 4);
        link.field = bytes::load_i32(m.data(), 8);
        link.position = bytes::load_i32(m.data(), 12);
        link.count = m.size() >= 61 ? bytes::load_i32(m.data(), 57) : 0;
        source.records.push_back(link);
        source.members[link.structure].push_back(link);
    }
    for (auto& entry : source.members) SortByPosition(entry.second);
    return source;
}

bool IsStructure(const FieldTreeSource& source, int32_t key) {
    const auto it = source.fields.find(key);
    return it != source.fields.end() && it->second[40] == 4;
}

std::string FieldNameOf(const FieldTreeSource& source, int32_t key) {
    const auto it = source.fields.find(key);
    return it == source.fields.end() ? std::string() : bytes::load_trimmed(it->second.data(), 4, 36);
}

// The field's row, then its members' rows beneath it (a structure met again on its own path ends
// the descent there). `members` gives a structure's members in the tree being built. A member that
// occurs more than once shows a group row under its plain name (choosing it takes the whole field)
// with its copies "Name[0]", "Name[1]", ... one level deeper.
template <typename Members>
void AddFieldRows(const FieldTreeSource& source, const Members& members, const MemberLink& at, FieldChoiceRow path,
                  std::vector<FieldChoiceRow>& rows, int32_t occurrence = -1) {
    const auto it = source.fields.find(at.field);
    if (it == source.fields.end() || static_cast<int32_t>(path.keys.size()) >= kMaxFieldDepth || rows.size() >= kMaxFieldRows)
        return;
    const bool cycle = std::find(path.keys.begin(), path.keys.end(), at.field) != path.keys.end();
    const std::string name = FieldNameOf(source, at.field);
    path.keys.push_back(at.field);
    path.occurrences.push_back(occurrence);
    path.links.push_back(at.record);
    path.names.push_back(occurrence >= 0 ? name + "[" + std::to_string(occurrence) + "]" : name);
    rows.push_back(path);
    if (cycle || it->second[40] != 4) return;
    for (const MemberLink& member : members(at.field)) {
        if (member.count <= 1) {
            AddFieldRows(source, members, member, path, rows);
            continue;
        }
        if (!source.fields.count(member.field)) continue;
        FieldChoiceRow group = path;
        group.keys.push_back(member.field);
        group.occurrences.push_back(-1);
        group.links.push_back(member.record);
        group.names.push_back(FieldNameOf(source, member.field));
        rows.push_back(group);
        FieldChoiceRow inner = path;
        ++inner.groups;
        for (int32_t i = 0; i < member.count && i < kMaxOccurrences; ++i) AddFieldRows(source, members, member, inner, rows, i);
    }
}

// The members of a structure as stored.
auto StoredMembers(const FieldTreeSource& source) {
    return [&source](int32_t structure) -> const std::vector<MemberLink>& {
        static const std::vector<MemberLink> none;
        const auto it = source.members.find(structure);
        return it == source.members.end() ? none : it->second;
    };
}

MemberLink TopLevel(int32_t key) {
    MemberLink link;
    link.field = key;
    return link;
}

// The top-level fields a chooser of the entry kind offers besides its structure.
bool ChoosableAtTopLevel(int32_t entryKind, uint8_t flag, uint8_t type) {
    const bool structureMember = flag == 1 && type == 4;
    switch (entryKind) {
    case 2:
    case 22: return flag == 5 || structureMember;
    case 21: return flag == 4 || flag == 5 || structureMember;
    case 23: return flag == 5;
    default: return flag == 3 || flag == 4 || flag == 5 || structureMember;
    }
}

// The chooser of a structure: the structure with its members, then the other fields the entry kind
// accepts, each with its members. No rows when the key is no structure.
std::vector<FieldChoiceRow> BuildDataFieldRows(int32_t structureKey, int32_t entryKind) {
    std::vector<FieldChoiceRow> rows;
    const FieldTreeSource source = ReadFieldTreeSource();
    if (!IsStructure(source, structureKey)) return rows;
    const auto members = StoredMembers(source);
    AddFieldRows(source, members, TopLevel(structureKey), {}, rows);
    for (const auto& r : source.byName) {
        const int32_t key = bytes::load_i32(r.data(), 0);
        if (key == structureKey || !ChoosableAtTopLevel(entryKind, r[121], r[40])) continue;
        AddFieldRows(source, members, TopLevel(key), {}, rows);
    }
    return rows;
}

// The procedure type (byte 40 of a procedure object) of the top-level objects of a tree kind: 1
// policies and business rules, 2 functions and procedures, 3 goals, 4 functions and policies.
int32_t RootTypeOfTreeKind(int32_t treeKind) {
    switch (treeKind) {
    case 1: return 0;
    case 2:
    case 4: return 2;
    case 3: return 4;
    default: return -1;
    }
}

// The procedure objects (table 78) by name and the links of one tree kind (table 79) among them.
struct ProcedureTreeSource {
    std::vector<int32_t> byName;
    std::map<int32_t, std::string> names;
    std::map<int32_t, uint8_t> types;
    std::vector<int32_t> parentlessChildren;  // children of links with parent 0, in link order
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> children;  // parent: (position, child)
};

ProcedureTreeSource ReadProcedureTreeSource(int32_t treeKind) {
    ProcedureTreeSource source;
    std::vector<std::vector<uint8_t>> objects;
    const int32_t objectLock = LockRepoTable(kProcedureTable, kProcedureNameIndex);
    if (objectLock == repo_lock::Failed) return source;
    CopyRecordsInIndexOrder(kProcedureTable, kProcedureNameIndex, objects);
    ReleaseRepoTable(objectLock, kProcedureTable, kProcedureNameIndex);
    for (const auto& r : objects) {
        if (r.size() < 41) continue;
        const int32_t key = bytes::load_i32(r.data(), 0);
        source.byName.push_back(key);
        source.names[key] = bytes::load_trimmed(r.data(), 4, 36);
        source.types[key] = r[40];
    }
    std::vector<std::vector<uint8_t>> links;
    const int32_t linkLock = LockRepoTable(kProcedureLinkTable, 0);
    if (linkLock == repo_lock::Failed) return source;
    CopyRecordsInIndexOrder(kProcedureLinkTable, 0, links);
    ReleaseRepoTable(linkLock, kProcedureLinkTable, 0);
    for (const auto& l : links) {
        if (l.size() < 17 || l[16] != static_cast<uint8_t>(treeKind)) continue;
        const int32_t parent = bytes::load_i32(l.data(), 4), child = bytes::load_i32(l.data(), 8);
        if (!source.names.count(child)) continue;
        if (parent == 0) {
            source.parentlessChildren.push_back(child);
            continue;
        }
        auto& list = source.children[parent];
        // A link stored twice shows its child once.
        if (std::none_of(list.begin(), list.end(), [child](const auto& entry) { return entry.second == child; }))
            list.push_back({bytes::load_i32(l.data(), 12), child});
    }
    for (auto& entry : source.children)
        std::stable_sort(entry.second.begin(), entry.second.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return source;
}

// The object's row, then its children's rows beneath it in position order (an object met again on
// its own path ends the descent there).
void AddProcedureRows(const ProcedureTreeSource& source, int32_t key, FieldChoiceRow path, std::vector<FieldChoiceRow>& rows) {
    if (static_cast<int32_t>(path.keys.size()) >= kMaxFieldDepth) return;
    const bool cycle = std::find(path.keys.begin(), path.keys.end(), key) != path.keys.end();
    path.keys.push_back(key);
    path.occurrences.push_back(-1);
    path.links.push_back(0);
    path.names.push_back(source.names.at(key));
    rows.push_back(path);
    if (cycle) return;
    const auto children = source.children.find(key);
    if (children == source.children.end()) return;
    for (const auto& [position, child] : children->second) AddProcedureRows(source, child, path, rows);
}

// The chooser of a procedure tree: at the top, in name order, the objects of the tree kind's root
// type and those that a link of the kind puts under no parent; each with the objects linked below.
std::vector<FieldChoiceRow> BuildProcedureRows(int32_t treeKind) {
    std::vector<FieldChoiceRow> rows;
    const ProcedureTreeSource source = ReadProcedureTreeSource(treeKind);
    const int32_t rootType = RootTypeOfTreeKind(treeKind);
    for (int32_t key : source.byName) {
        const bool parentless = std::find(source.parentlessChildren.begin(), source.parentlessChildren.end(), key) !=
                                source.parentlessChildren.end();
        if (parentless || (rootType >= 0 && source.types.at(key) == rootType)) AddProcedureRows(source, key, {}, rows);
    }
    return rows;
}

void ShowFieldRows(HWND list, const std::vector<FieldChoiceRow>& rows) {
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string line = std::string(static_cast<size_t>(rows[i].indent()) * 4, ' ') + rows[i].names.back();
        const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(i));
    }
}

// The reply block of a choice: two handles, the path records and the names, top-level field first.
// The records are 8 bytes (data field key, occurrence index, -1 for the whole field) with 245-byte
// names, or with the links 12 bytes (the member record's key added) with 45-byte names. 0 when
// memory runs out.
HGLOBAL FieldChoiceBlock(const FieldChoiceRow& row, bool withLinks = false) {
    const size_t count = row.keys.size();
    const size_t recordBytes = withLinks ? 12 : 8, nameBytes = withLinks ? kLinkPathNameBytes : kPathNameBytes;
    HGLOBAL records = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count * recordBytes);
    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count * nameBytes);
    HGLOBAL pair = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    auto* r = records ? static_cast<uint8_t*>(GlobalLock(records)) : nullptr;
    auto* n = names ? static_cast<uint8_t*>(GlobalLock(names)) : nullptr;
    auto* p = pair ? static_cast<uint8_t*>(GlobalLock(pair)) : nullptr;
    if (!r || !n || !p) {
        for (HGLOBAL block : {records, names, pair}) {
            if (!block) continue;
            while (GlobalFlags(block) & GMEM_LOCKCOUNT) GlobalUnlock(block);
            GlobalFree(block);
        }
        return 0;
    }
    for (size_t i = 0; i < count; ++i) {
        bytes::store_i32(r, i * recordBytes, row.keys[i]);
        bytes::store_i32(r, i * recordBytes + 4, row.occurrences[i]);
        if (withLinks) bytes::store_i32(r, i * recordBytes + 8, row.links[i]);
        bytes::store_text(n, i * nameBytes, nameBytes, row.names[i]);
    }
    bytes::store_u32(p, 0, records);
    bytes::store_u32(p, 4, names);
    GlobalUnlock(records);
    GlobalUnlock(names);
    GlobalUnlock(pair);
    return pair;
}

LRESULT FieldTreeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeDisplayState& s = TreeDisplaysInstance();
    switch (message) {
    case WM_CREATE:
        s.fieldHost = window;
        return 0;
    case kFieldTreeShow: {
        // A new tree replaces the one shown: the chooser of the structure in wParam.
        HWND list = GetDlgItem(window, kListId);
        if (!list) list = CreateDisplay(window);
        s.fieldRows = s.fieldMode == 1 ? BuildDataFieldRows(static_cast<int32_t>(wParam), s.entryKind)
                                       : BuildProcedureRows(s.entryKind - kFirstProcedureEntryKind);
        ShowFieldRows(list, s.fieldRows);
        return 0;
    }
    case kFieldTreeRemove:
        if (HWND list = GetDlgItem(window, kListId)) DestroyWindow(list);
        s.fieldRows.clear();
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_DBLCLK && s.replyWindow) {
            HWND list = GetDlgItem(window, kListId);
            const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
            if (row < 0) return 0;
            const auto index = static_cast<size_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
            if (index >= s.fieldRows.size()) return 0;
            // The receiver frees the block and the two it holds.
            if (HGLOBAL block = FieldChoiceBlock(s.fieldRows[index]))
                SendMessageA(s.replyWindow, s.entryKind == 0 ? kFieldTreeChosen : kFieldTreeChosenOther,
                             static_cast<WPARAM>(s.fieldRows[index].keys.size()), static_cast<LPARAM>(block));
        }
        return 0;
    case WM_DESTROY:
        if (s.fieldHost == window) s.fieldHost = 0;
        s.fieldRows.clear();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The data-field keys of a given field list: the second int32 of each 8-byte record.
std::vector<int32_t> GivenFieldKeys(HGLOBAL block, int32_t count) {
    std::vector<int32_t> keys;
    if (!block || count <= 0) return keys;
    const auto* r = static_cast<const uint8_t*>(GlobalLock(block));
    if (!r) return keys;
    const size_t n = std::min(static_cast<size_t>(count), static_cast<size_t>(GlobalSize(block)) / 8);
    for (size_t i = 0; i < n; ++i) keys.push_back(bytes::load_i32(r, i * 8 + 4));
    GlobalUnlock(block);
    return keys;
}

// The expression tree. With a given field list: its structures first with all their nested
// members, then the other fields an expression may name (flag 3, 4 or 5, or a structure of flag 1),
// and the member records of structures that are neither given nor hidden (flag 0, and flag 2 at the
// top). Without a list: every structure and every field with a flag, and every member record. A
// field linked as a member shows only beneath its structure.
std::vector<FieldChoiceRow> BuildExpressionRows(const std::vector<int32_t>& given) {
    const FieldTreeSource source = ReadFieldTreeSource();
    const bool withList = !given.empty();
    const auto isGiven = [&given](int32_t key) { return std::find(given.begin(), given.end(), key) != given.end(); };
    const auto flagOf = [&source](int32_t key) -> int32_t {
        const auto it = source.fields.find(key);
        return it == source.fields.end() ? 0 : it->second[121];
    };
    std::map<int32_t, std::vector<MemberLink>> linked;
    std::set<int32_t> linkedRecords, linkedFields;
    const auto link = [&](const MemberLink& m) {
        if (!linkedRecords.insert(m.record).second) return;  // a member record met twice is linked once
        linked[m.structure].push_back(m);
        linkedFields.insert(m.field);
    };
    std::vector<int32_t> tops;
    for (int32_t key : given) {
        if (!IsStructure(source, key)) continue;
        tops.push_back(key);
        std::vector<int32_t> queue{key};
        std::set<int32_t> queued{key};
        for (size_t i = 0; i < queue.size(); ++i) {
            const auto members = source.members.find(queue[i]);
            if (members == source.members.end()) continue;
            for (const MemberLink& m : members->second) {
                link(m);
                if (IsStructure(source, m.field) && queued.insert(m.field).second) queue.push_back(m.field);
            }
        }
    }
    for (const auto& r : source.byName) {
        const int32_t key = bytes::load_i32(r.data(), 0);
        const uint8_t flag = r[121], type = r[40];
        const bool top = withList ? !isGiven(key) && (flag == 3 || flag == 4 || flag == 5 || (flag == 1 && type == 4))
                                  : type == 4 || flag != 0;
        if (top) tops.push_back(key);
    }
    std::set<int32_t> memberFields;
    for (const MemberLink& m : source.records) memberFields.insert(m.field);
    for (const MemberLink& m : source.records) {
        const int32_t flag = flagOf(m.structure);
        bool add = true;
        if (withList) add = memberFields.count(m.structure) ? !isGiven(m.structure) && flag != 0 : flag != 0 && flag != 2;
        if (add) link(m);
    }
    for (auto& entry : linked) SortByPosition(entry.second);
    const auto members = [&linked](int32_t structure) -> const std::vector<MemberLink>& {
        static const std::vector<MemberLink> none;
        const auto it = linked.find(structure);
        return it == linked.end() ? none : it->second;
    };
    std::vector<FieldChoiceRow> rows;
    std::set<int32_t> shown;
    for (int32_t key : tops)
        if (!linkedFields.count(key) && shown.insert(key).second) AddFieldRows(source, members, TopLevel(key), {}, rows);
    return rows;
}

void ShowExpressionTree(HWND window) {
    TreeDisplayState& s = TreeDisplaysInstance();
    HWND list = GetDlgItem(window, kListId);
    if (!list) list = CreateDisplay(window);
    s.expressionRows = BuildExpressionRows(GivenFieldKeys(s.givenFields, s.givenCount));
    ShowFieldRows(list, s.expressionRows);
}

void RemoveExpressionTree(HWND window) {
    if (HWND list = GetDlgItem(window, kListId)) DestroyWindow(list);
    TreeDisplaysInstance().expressionRows.clear();
}

// A row chosen in the expression tree goes to the host's parent: in path mode its path with the
// member records' keys (2261, the receiver frees the blocks), else the field's name and the copy's
// occurrence (2260, the buffer valid during the call).
void SendExpressionChoice(HWND window, const FieldChoiceRow& row) {
    HWND parent = GetParent(window);
    if (!parent) return;
    if (TreeDisplaysInstance().pathMode) {
        if (HGLOBAL block = FieldChoiceBlock(row, true))
            SendMessageA(parent, kExpressionPathChosen, static_cast<WPARAM>(row.keys.size()), static_cast<LPARAM>(block));
        return;
    }
    char name[kChosenNameBytes] = {};
    // A copy's name without its "[n]".
    const std::string& shown = row.names.back();
    bytes::store_text(name, 0, sizeof name, row.occurrences.back() >= 0 ? shown.substr(0, shown.rfind('[')) : shown);
    SendMessageA(parent, kExpressionFieldChosen, static_cast<WPARAM>(row.occurrences.back()), reinterpret_cast<LPARAM>(name));
}

LRESULT ExpressionTreeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TreeDisplayState& s = TreeDisplaysInstance();
    switch (message) {
    case WM_CREATE:
        s.expressionHost = window;
        ShowExpressionTree(window);
        return 0;
    case WM_SIZE:
        MoveWindow(GetDlgItem(window, kListId), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case kExpressionTreeRefresh:
        // A new list replaces the tree shown.
        s.givenFields = static_cast<HGLOBAL>(static_cast<uint32_t>(wParam));
        s.givenCount = static_cast<int16_t>(LOWORD(lParam));
        ShowExpressionTree(window);
        return 0;
    case kFieldTreeRemove:
        RemoveExpressionTree(window);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kListId && HIWORD(wParam) == LBN_SELCHANGE) {
            const LRESULT row = SendMessageA(GetDlgItem(window, kListId), LB_GETCURSEL, 0, 0);
            if (row < 0) return 0;
            const auto index = static_cast<size_t>(SendMessageA(GetDlgItem(window, kListId), LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
            if (index < s.expressionRows.size()) SendExpressionChoice(window, s.expressionRows[index]);
        }
        return 0;
    case WM_DESTROY:
        if (s.expressionHost == window) {
            s.expressionHost = 0;
            s.expressionRows.clear();
        }
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void RegisterHostClass(HINSTANCE instance, const char* className, WNDPROC procedure) {
    if (!className) return;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
}

}  // namespace

void RegisterTreeHostClass(HINSTANCE instance, const char* className, int32_t fields, int32_t count) {
    TreeDisplayState& s = TreeDisplaysInstance();
    s.givenFields = static_cast<HGLOBAL>(static_cast<uint32_t>(fields));
    s.givenCount = count;
    s.pathMode = count == -1;
    RegisterHostClass(instance, className, ExpressionTreeHostProc);
}

void ClearExpressionTreeHost() {
    TreeDisplayState& s = TreeDisplaysInstance();
    if (s.expressionHost && IsWindow(s.expressionHost)) SendMessageA(s.expressionHost, kFieldTreeRemove, 0, 0);
}

void RegisterFieldTreeHostClass(HINSTANCE instance, const char* className) {
    RegisterHostClass(instance, className, FieldTreeProc);
}

WNDPROC FieldTreeHostProc() { return FieldTreeProc; }

LRESULT ShowFieldTreeInHost(HWND replyWindow, WPARAM value, int32_t mode) {
    TreeDisplayState& s = TreeDisplaysInstance();
    // Entry kinds 10 to 19 ask for the procedure tree of kind entry - 10.
    s.fieldMode = mode >= kFirstProcedureEntryKind && mode <= kLastProcedureEntryKind ? 5 : 1;
    s.entryKind = mode;
    s.replyWindow = replyWindow;
    if (!s.fieldHost || !IsWindow(s.fieldHost)) return 0;
    return SendMessageA(s.fieldHost, kFieldTreeShow, value, 0);
}

void ClearFieldTreeHost() {
    TreeDisplayState& s = TreeDisplaysInstance();
    if (s.fieldHost && IsWindow(s.fieldHost)) SendMessageA(s.fieldHost, kFieldTreeRemove, 0, 0);
}
