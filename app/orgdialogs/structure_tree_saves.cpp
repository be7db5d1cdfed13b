/*
 * Loads two kinds of trees from stored tables into a CTreeDisplay and writes the edited trees
 * back. The structure tree keeps each member's record key as its link value, so saving can compare
 * records one by one and leave unmoved ones alone. The procedure tree keeps no such keys, and its
 * save deletes the stored links of the tree and adds them anew. Both saves carry on after a failed
 * write and report the first failure. Both fills link all nodes first, then order the children,
 * then rebuild the rows.
 */
#include "app/orgdialogs/structure_tree_saves.h"

#include "app/base/message_boxes.h"
#include "app/documents/long_texts.h"
#include "app/orgdialogs/field_name_list.h"
#include "app/orgdialogs/tree_display.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr int32_t kSavedMemberTable = 59;
constexpr int32_t kSavedMemberBytes = 222;
constexpr int32_t kSavedMembersOfStructure = 1;
constexpr int32_t kSavedFieldTable = 58;
constexpr int32_t kSavedLinkTable = 79;
constexpr int32_t kSavedLinkBytes = 38;
constexpr int32_t kSavedProcedureTable = 78;
// Put in place of a link's record key once the stored record is found to be still right, so the
// adding pass passes over it. It stays in the display after the save.
constexpr int32_t kKeptMemberLink = -5;

// Lets a save go on with its remaining records while the caller still learns the earliest non-zero
// status; later ones are dropped.
void KeepFirstFailure(int32_t& first, int32_t status) {
    if (first == 0 && status != 0) first = status;
}

// Data fields by key: type byte 40 and flag byte 121.
std::map<int32_t, std::pair<uint8_t, uint8_t>> ReadDataFieldKinds() {
    std::map<int32_t, std::pair<uint8_t, uint8_t>> kinds;
    RepoTableLock hold(kSavedFieldTable, 0);
    // An empty map also stands for a failed lock. StoreStructureMembers then finds no structure to
    // compare and no known field to add, so it changes no member records.
    if (hold.failed()) return kinds;
    WalkTableInIndexOrder(kSavedFieldTable, 0, [&](const uint8_t* r) { kinds[bytes::load_i32(r, 0)] = {r[40], r[121]}; });
    return kinds;
}

// Type byte 40 of each procedure by key. After a failed lock the map is empty, and
// SaveProcedureTree then treats no child as a function.
std::map<int32_t, uint8_t> ReadProcedureTypes() {
    std::map<int32_t, uint8_t> types;
    RepoTableLock hold(kSavedProcedureTable, 0);
    if (hold.failed()) return types;
    WalkTableInIndexOrder(kSavedProcedureTable, 0, [&](const uint8_t* r) { types[bytes::load_i32(r, 0)] = r[40]; });
    return types;
}

}  // namespace

namespace {

// Returns a reference to the one shared pointer, so the setter, the test and the save all work on
// the same slot. Null means nothing is installed.
void (*&BlankMemberNameFiller())() {
    static void (*filler)() = nullptr;
    return filler;
}

// Works in two passes: the first deletes records whose place in the tree changed or vanished, the
// second adds what the tree has and the table lacks. With members A, B, C stored at 1, 2, 3 and
// shown as A, C, B, A is kept while B and C are deleted and added again under their old keys at 3
// and 2.
int32_t StoreStructureMembers(CTreeDisplay& display) {
    RepoTableLock byKey(kSavedMemberTable, 0), byStructure(kSavedMemberTable, kSavedMembersOfStructure);
    if (byKey.failed() || byStructure.failed()) return repo_status::NotLoaded;
    const auto fields = ReadDataFieldKinds();
    int32_t failure = 0;
    std::vector<std::vector<uint8_t>> removed;
    for (const auto& [structure, kind] : fields) {
        const auto [type, flag] = kind;
        // Only fields that can head a structure are compared: type 4 with flag 0, or any type with
        // flag 2. FillDataStructureTree makes top nodes by the same test.
        if (!((type == 4 && flag == 0) || flag == 2)) continue;
        std::vector<std::vector<uint8_t>> members;
        int32_t key = structure;
        if (::FindRecords(kSavedMemberTable, kSavedMembersOfStructure, &key, members) != repo_status::Ok) continue;
        for (auto& m : members) {
            const int32_t recordKey = bytes::load_i32(m.data(), 0);
            int32_t position = -1;
            const int32_t parent = display.FindChildByLink(structure, bytes::load_i32(m.data(), 8), recordKey, &position);
            // The result of the search is a node index plus one, leaving 0 for no match. The found
            // position counts from 0 and the stored one from 1, hence the added one.
            if (parent != 0 && position + 1 == bytes::load_i32(m.data(), 12)) {
                display.ReplaceChildLink(parent - 1, recordKey, kKeptMemberLink);
                continue;
            }
            KeepFirstFailure(failure, WriteRepoRecord(repo_write::Delete, kSavedMemberTable, m.data()));
            // The whole record is held on to, because the second pass may need its key and
            // contents for a member that only moved.
            removed.push_back(std::move(m));
        }
    }
    for (const CTreeDisplay::TreeNode& node : display.nodes) {
        if (node.id <= 0 || fields.count(node.id) == 0) continue;
        int32_t position = 0;
        for (const CTreeDisplay::TreeLink& link : node.children) {
            // Counted before any skip, so kept members still take up their place and later
            // siblings get the right number.
            ++position;
            const int32_t member = display.nodes[static_cast<size_t>(link.node)].id;
            if (link.value == kKeptMemberLink || fields.count(member) == 0) continue;
            std::vector<uint8_t> record(kSavedMemberBytes, 0);
            bool restored = false;
            // The link value must equal the old key as well, which tells apart two records that
            // put the same member in the same structure.
            for (const auto& old : removed) {
                if (bytes::load_i32(old.data(), 4) == node.id && bytes::load_i32(old.data(), 8) == member &&
                    bytes::load_i32(old.data(), 0) == link.value) {
                    // Carries over the first 53 bytes, including the key, and then the two numbers
                    // at 53 and 57. The old position at 12 comes along too and is overwritten
                    // below.
                    std::memcpy(record.data(), old.data(), 17 + 36);
                    bytes::store_i32(record.data(), 53, bytes::load_i32(old.data(), 53));
                    bytes::store_i32(record.data(), 57, bytes::load_i32(old.data(), 57));
                    record[16] = 0;
                    restored = true;
                    break;
                }
            }
            if (!restored) {
                const int32_t key = NextRepoKey(kSavedMemberTable);
                if (key == 0) {
                    KeepFirstFailure(failure, repo_status::NotLoaded);
                    continue;
                }
                bytes::store_i32(record.data(), 0, key);
                bytes::store_i32(record.data(), 4, node.id);
                bytes::store_i32(record.data(), 8, member);
                record[17] = ' ';
            }
            bytes::store_i32(record.data(), 12, position);
            KeepFirstFailure(failure, WriteRepoRecord(repo_write::Add, kSavedMemberTable, record.data()));
        }
    }
    KeepFirstFailure(failure, WriteRepoTableBack(kSavedMemberTable));
    return failure;
}

}  // namespace

void SetBlankMemberNameFiller(void (*filler)()) { BlankMemberNameFiller() = filler; }

bool IsBlankMemberNameFillerInstalled() { return BlankMemberNameFiller() != nullptr; }

// The texts are saved and the filler runs even when storing members failed; only the member status
// is returned.
int32_t SaveStructureTree(CTreeDisplay& display) {
    const int32_t failure = StoreStructureMembers(display);
    SaveOrgTextsTable();
    if (BlankMemberNameFiller()) BlankMemberNameFiller()();
    return failure;
}

// Returns 0 on success, 1 when duplicates are refused, or else the first failing status. Kinds 2
// and 4 are saved as a pair: a function child is recorded under both, so saving one also updates
// the other.
int32_t SaveProcedureTree(HWND owner, CTreeDisplay& display, int32_t treeKind) {
    // Duplicates first: a refused save must leave the stored tree as it was.
    for (const CTreeDisplay::TreeNode& node : display.nodes) {
        std::set<int32_t> seen;
        for (const CTreeDisplay::TreeLink& link : node.children) {
            // Insertion fails on an id already seen under this parent, so children 20, 30, 20 stop
            // the save. Nodes without a positive id are exempt, as they are not stored as parents.
            if (node.id > 0 && !seen.insert(display.nodes[static_cast<size_t>(link.node)].id).second) {
                ShowInfoBox(owner, "Can't save, remove duplicate children first", 0, MB_OK | MB_ICONINFORMATION);
                return 1;
            }
        }
    }
    RepoTableLock hold(kSavedLinkTable, 0);
    if (hold.failed()) return repo_status::NotLoaded;
    const auto types = ReadProcedureTypes();
    auto isFunction = [&](int32_t key) {
        const auto it = types.find(key);
        return it != types.end() && it->second == 2;
    };
    const bool functionTree = treeKind == 2 || treeKind == 4;
    int32_t failure = 0;
    // Copies are gathered first so that no record is deleted while the table is being walked.
    std::vector<std::vector<uint8_t>> stale;
    WalkTableInIndexOrder(kSavedLinkTable, 0, [&](const uint8_t* r) {
        if (r[16] == treeKind || (functionTree && isFunction(bytes::load_i32(r, 8))))
            stale.emplace_back(r, r + kSavedLinkBytes);
    });
    for (const auto& r : stale) KeepFirstFailure(failure, WriteRepoRecord(repo_write::Delete, kSavedLinkTable, r.data()));
    auto add = [&](int32_t parent, int32_t child, int32_t position, int32_t kind) {
        const int32_t key = NextRepoKey(kSavedLinkTable);
        if (key == 0) {
            KeepFirstFailure(failure, repo_status::NotLoaded);
            return;
        }
        std::vector<uint8_t> record(kSavedLinkBytes, 0);
        bytes::store_i32(record.data(), 0, key);
        bytes::store_i32(record.data(), 4, parent);
        bytes::store_i32(record.data(), 8, child);
        bytes::store_i32(record.data(), 12, position);
        record[16] = static_cast<uint8_t>(kind);
        KeepFirstFailure(failure, WriteRepoRecord(repo_write::Add, kSavedLinkTable, record.data()));
    };
    for (const CTreeDisplay::TreeNode& node : display.nodes) {
        if (node.id <= 0) continue;
        if (node.children.empty() && node.parents.empty()) {
            // A node with no links would leave no trace in the table, so it gets a record with
            // parent 0, which FillProcedureTreeDisplay reads as a top node.
            add(0, node.id, 1, treeKind);
            continue;
        }
        int32_t position = 0;
        for (const CTreeDisplay::TreeLink& link : node.children) {
            const int32_t child = display.nodes[static_cast<size_t>(link.node)].id;
            add(node.id, child, ++position, treeKind);
            // Writes the twin record with the same position. For kind 2, parent 10 with children
            // 20 (a function) and 30 gives 10-20 at 1 in kinds 2 and 4, and 10-30 at 2 in kind 2
            // only.
            if (functionTree && isFunction(child)) add(node.id, child, position, treeKind == 2 ? 4 : 2);
        }
    }
    KeepFirstFailure(failure, WriteRepoTableBack(kSavedLinkTable));
    return failure;
}

namespace {

// Key of the last field with flag 2 met by FillDataStructureTree, or 0 if that fill found none.
int32_t& FlaggedField() {
    static int32_t key = 0;
    return key;
}

}  // namespace

int32_t FlaggedStructureField() { return FlaggedField(); }

// Type a procedure must have to become a top node. Other kinds give -1, which no type byte can
// equal, so no procedure is picked.
int32_t RootTypeOfKind(int32_t treeKind) {
    switch (treeKind) {
    case 1: return 0;
    case 2:
    case 4: return 2;
    case 3: return 4;
    default: return -1;
    }
}

int32_t LeafTypeOfKind(int32_t treeKind) {
    switch (treeKind) {
    case 1: return 1;
    case 2: return 3;
    case 4: return 0;
    default: return -1;
    }
}

// Returns the refusal message, or an empty string. An empty string also comes back when the member
// table cannot be locked, and the rows are then not rebuilt.
std::string FillDataStructureTree(CTreeDisplay& display) {
    FreeFieldNameList();
    FieldTreeMode() = 3;
    FlaggedField() = 0;
    for (const std::vector<uint8_t>& field : OpenDataFieldTable()) {
        const uint8_t* r = field.data();
        const int32_t key = bytes::load_i32(r, 0);
        const uint8_t type = r[40], flag = r[121];
        if ((type == 4 && flag == 0) || flag == 2) {
            display.LinkTreeNodes(0, key, 0);
            display.SetNodeValue(key, type);
        }
        AppendFieldNameEntry(key, flag, type, bytes::load_trimmed(r, 4, 36));
        if (flag == 2) FlaggedField() = key;
    }
    CloseFieldTables();
    std::vector<std::vector<uint8_t>> members;
    {
        RepoTableLock byKey(kSavedMemberTable, 0);
        if (byKey.failed()) return {};
        WalkTableInIndexOrder(kSavedMemberTable, 0, [&](const uint8_t* r) { members.emplace_back(r, r + kSavedMemberBytes); });
    }
    std::set<int32_t> nested;
    // Collects every field used as a member somewhere; a structure in this set is expanded below
    // whatever its flag.
    for (const auto& m : members) nested.insert(bytes::load_i32(m.data(), 8));
    struct Placed {
        int32_t child, parent, position, link;
    };
    std::vector<Placed> placed;
    std::string refused;
    for (const auto& m : members) {
        const int32_t structure = bytes::load_i32(m.data(), 4), member = bytes::load_i32(m.data(), 8);
        const int32_t flag = GetFieldFlag(structure);
        if (nested.count(structure) == 0 && flag != 0 && flag != 2) continue;
        if (!display.CanLinkTreeNodes(structure, member)) {
            // The first refused link ends the loading. Links made so far stay in the display, but
            // the ordering pass is skipped.
            refused = "Error ! " + GetFieldName(member) + " cannot be a field in " + GetFieldName(structure);
            display.SetMessageText(refused);
            break;
        }
        display.LinkTreeNodes(structure, member, 0);
        // Negative types are raised to 0 before narrowing, since -1 would turn into 255.
        display.SetNodeValue(structure, static_cast<uint8_t>(std::max(0, GetFieldType(structure))));
        // Must directly follow the linking, while this member is still the structure's last child.
        // StoreStructureMembers later matches on this key.
        display.SetLastChildLink(structure, bytes::load_i32(m.data(), 0));
        display.SetNodeValue(member, static_cast<uint8_t>(std::max(0, GetFieldType(member))));
        placed.push_back({member, structure, bytes::load_i32(m.data(), 12), bytes::load_i32(m.data(), 0)});
    }
    // Ordering waits until all members are linked, as a child can't move to position 3 before its
    // parent has three children.
    if (refused.empty())
        for (const Placed& p : placed) display.SwapChildToPosition(p.child, p.parent, p.position, p.link);
    display.RebuildTreeRows();
    return refused;
}

// Top nodes come from the procedure table by type, then stored links of this kind are added. A
// link the display can't accept is skipped and loading goes on, unlike in the structure tree.
void FillProcedureTreeDisplay(CTreeDisplay& display, int32_t treeKind) {
    FreeFieldNameList();
    FieldTreeMode() = 4;
    const int32_t rootType = RootTypeOfKind(treeKind), leafType = LeafTypeOfKind(treeKind);
    for (const std::vector<uint8_t>& object : OpenProcedureTable()) {
        if (object[40] != rootType) continue;
        const int32_t key = bytes::load_i32(object.data(), 0);
        display.LinkTreeNodes(0, key, 0);
        display.SetNodeValue(key, 8);
    }
    CloseFieldTables();
    std::vector<std::vector<uint8_t>> links;
    {
        RepoTableLock byKey(kSavedLinkTable, 0);
        if (!byKey.failed())
            WalkTableInIndexOrder(kSavedLinkTable, 0, [&](const uint8_t* r) {
                if (r[16] == treeKind) links.emplace_back(r, r + kSavedLinkBytes);
            });
    }
    for (const auto& l : links) {
        const int32_t parent = bytes::load_i32(l.data(), 4), child = bytes::load_i32(l.data(), 8);
        if (parent == 0) {
            display.LinkTreeNodes(0, child, 0);
            display.SetNodeValue(child, 8);
            continue;
        }
        if (!display.CanLinkTreeNodes(parent, child)) continue;
        display.LinkTreeNodes(parent, child, 0);
        // Only an unset parent gets 8, so a parent already given a non-zero leaf value as
        // someone's child keeps it.
        if (display.nodes[static_cast<size_t>(display.FindTreeNode(parent))].value == 0) display.SetNodeValue(parent, 8);
        display.SetNodeValue(child, GetFieldType(child) == leafType ? static_cast<uint8_t>(leafType) : 8);
    }
    for (const auto& l : links)
        if (bytes::load_i32(l.data(), 4) != 0)
            display.SwapChildToPosition(bytes::load_i32(l.data(), 8), bytes::load_i32(l.data(), 4),
                                        bytes::load_i32(l.data(), 12), -1);
    display.RebuildTreeRows();
}
