// The structures tree. Repository look-ups are keyed searches through the library's host window; a
// key whose data-field record cannot be read adds no row (the repository is then inconsistent), and
// a structure that contains itself is shown once on each path and not followed further.
#include "libs/integration/structures_tree.h"

#include "libs/integration/found_records.h"
#include "libs/integration/text_rules.h"

#include "platform/win32/bytes.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_data_records.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

namespace field_rec = records::data_field_record;
namespace member_rec = records::data_structure_table;

// Shows repository structures as tree rows, each owning an entry with its names, check state and
// overwrite state. Rows are built recursively from member records; clicks and the comparison with
// the server then change the entries, and CollectChosenEntries reads them back. SetupColumns has
// to run first, because its mode decides the first column's text, what a click does and which
// entries count as chosen. Overwrite state 0 leaves a structure out in mode 0, 1 is the user's
// wish to overwrite, and 2 marks one the server lacks.
constexpr size_t kTreeMemberMessageAt = 17;
constexpr size_t kTreeMemberMessageWidth = 36;
constexpr size_t kTreeMemberNameAt = 61;
constexpr size_t kTreeMemberNameWidth = 100;  // bytes 61 to 160; a 32-bit value follows at 161

// Gives null when the record is missing or too short, which makes AddStructureRow add no row.
std::unique_ptr<CStructureEntry> EntryForStructure(int32_t key) {
    const FoundHostRecords found = FindHostRecordsByKey(58, 0, key);
    if (!FoundOne(found) || found.recordSize < field_rec::size.bytes) return nullptr;
    auto entry = std::make_unique<CStructureEntry>();
    entry->Key = FoundInt(found, 0, field_rec::key.offset);
    const int32_t link = FoundInt(found, 0, field_rec::main_field.offset);
    // A field with key 40 and main field 12 gets definition 12; without a main field it is its own
    // definition, 40. Rows with equal definitions share their overwrite state.
    entry->DefinitionKey = link > 0 ? link : entry->Key;
    entry->StructureName = FoundText(found, 0, field_rec::name.offset, field_rec::name.width);
    entry->MessageName = FoundText(found, 0, field_rec::identifier.offset, field_rec::identifier.width);
    entry->SmName = FoundText(found, 0, field_rec::system_manager_name.offset, field_rec::system_manager_name.width);
    return entry;
}

// Starts from the data field's own record, then lets the parent's member record replace the
// message and SM names, since a member can be named differently in each structure. If no member
// record matches, the field's own names stay.
std::unique_ptr<CStructureEntry> EntryForMember(int32_t key, int32_t parentKey) {
    std::unique_ptr<CStructureEntry> entry = EntryForStructure(key);
    if (!entry) return nullptr;
    const FoundHostRecords members = FindHostRecordsByKey(59, 1, parentKey);
    for (size_t i = 0; members.status == 0 && i < members.count(); ++i) {
        if (FoundInt(members, i, member_rec::member_field.offset) != key) continue;
        entry->MessageName = FoundText(members, i, kTreeMemberMessageAt, kTreeMemberMessageWidth);
        entry->SmName = FoundText(members, i, kTreeMemberNameAt, kTreeMemberNameWidth);
        // The first matching member decides, even if the parent holds the same field more than
        // once.
        break;
    }
    entry->ParentKey = parentKey;
    return entry;
}

}  // namespace

// The entries are heap objects owned by the rows, so the rows must go before the tree does.
CStructuresTree::~CStructuresTree() { DeleteAllRows(TLI_ROOT); }

void CStructuresTree::DeleteRowData(HTLITEM row) {
    delete Entry(row);
    // Cleared after the delete, so the row cannot lead to a freed entry or have it deleted twice.
    tree_.SetData(row, nullptr);
}

// Position and width of each column depend on the mode; columns[kind] afterwards tells where a
// kind of column ended up, and the other methods go through it. Old columns are removed first, so
// repeated calls do not pile up.
void CStructuresTree::SetupColumns(int32_t mode) {
    mode_ = mode;
    CCheckTreeList::InitControl();
    while (tree_.ColumnCount() > 0) tree_.DeleteColumn(0);
    RECT area{};
    GetClientRect(tree_.Window(), &area);
    // A control with no width yet is laid out as if 600 wide: in mode 0 the columns get 180, 108,
    // 108, 108 and 96.
    const int width = area.right - area.left > 0 ? area.right - area.left : 600;
    struct Column {
        const char* header;
        int position[2];
        int percent[2];
    };
    // system manager name, structure name, message name, main field, overwrite
    const Column kinds[5] = {{"SM Name", {0, 3}, {30, 0}},
                             {"Structure Name", {1, 2}, {18, 0}},
                             {"Drenn Name", {2, 0}, {18, 75}},
                             {"Main Field", {3, 1}, {18, 25}},
                             {"Overwrite", {4, 4}, {16, 0}}};
    // Any mode other than 1 uses the first layout. In mode 1 only two columns have a width, 75 and
    // 25 percent; the others exist with width 0, so their indexes stay valid.
    const int m = mode == 1 ? 1 : 0;
    // Goes by position, not by kind, so columns are inserted from left to right.
    for (int position = 0; position < 5; ++position)
        for (int kind = 0; kind < 5; ++kind)
            if (kinds[kind].position[m] == position) {
                tree_.InsertColumn(position, kinds[kind].header, width * kinds[kind].percent[m] / 100);
                columns[kind] = position;
            }
    columns[5] = columns[4];
    TakeTableLocks();
}

// Lists structures that are not system ones and belong to no other structure; nested ones appear
// below their parents instead.
std::vector<int32_t> CStructuresTree::ListTopLevelStructures() {
    std::vector<int32_t> keys;
    const FoundHostRecords found = FindHostRecordsByKey(58, 2, 4);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        if (found.recordSize < field_rec::size.bytes) break;
        if (found.record(i)[field_rec::system_kind.offset] != 0) continue;
        const int32_t key = FoundInt(found, i, field_rec::key.offset);
        if (IsMemberOfNoStructure(key)) keys.push_back(key);
    }
    return keys;
}

// Only status 23 counts as "no parent". A search that fails otherwise gives false, so the
// structure is not listed as top-level.
bool CStructuresTree::IsMemberOfNoStructure(int32_t key) { return FindHostRecordsByKey(59, 2, key).status == 23; }

// Leaves out members that are plain fields, so an empty result does not mean the structure is
// empty; HasMembers answers that.
std::vector<int32_t> CStructuresTree::ListMemberStructures(int32_t key) {
    std::vector<int32_t> keys;
    const FoundHostRecords members = FindHostRecordsByKey(59, 1, key);
    for (size_t i = 0; members.status == 0 && i < members.count(); ++i) {
        const int32_t member = FoundInt(members, i, member_rec::member_field.offset);
        if (IsStructureDataField(member)) keys.push_back(member);
    }
    return keys;
}

bool CStructuresTree::HasMembers(int32_t key) {
    const FoundHostRecords members = FindHostRecordsByKey(59, 1, key);
    return members.status == 0 && members.count() > 0;
}

// True only for data type 4, and false when the record is missing or too short to hold the type.
bool CStructuresTree::IsStructureDataField(int32_t key) {
    const FoundHostRecords found = FindHostRecordsByKey(58, 0, key);
    return FoundOne(found) && found.recordSize > field_rec::data_type.offset &&
           found.record(0)[field_rec::data_type.offset] == 4;
}

// A missing record and an empty name both give an empty text.
std::string CStructuresTree::SmNameOf(int32_t key) {
    const FoundHostRecords found = FindHostRecordsByKey(58, 0, key);
    return FoundOne(found) ? FoundText(found, 0, field_rec::system_manager_name.offset, field_rec::system_manager_name.width)
                            : std::string();
}

std::string CStructuresTree::DataFieldNameOf(int32_t key) {
    const FoundHostRecords found = FindHostRecordsByKey(58, 0, key);
    return FoundOne(found) ? FoundText(found, 0, field_rec::name.offset, field_rec::name.width) : std::string();
}

void CStructuresTree::RefillStructures() { AddStructureRows(ListTopLevelStructures()); }

// Redraws once after all rows are in, not once per row.
void CStructuresTree::AddStructureRows(const std::vector<int32_t>& keys) {
    for (int32_t key : keys) AddStructureRow(key, TLI_ROOT);
    tree_.Refresh();
}

// Keeps the entry and the image in step; setting either alone would show something other than what
// gets exported.
void CStructuresTree::ShowOverwrite(HTLITEM row, int32_t state) {
    if (CStructureEntry* entry = Entry(row)) entry->OverwriteState = state;
    ShowOverwriteImage(row, columns[4], state);
}

void CStructuresTree::SetCheck(HTLITEM row, int32_t state) {
    if (CStructureEntry* entry = Entry(row)) entry->CheckState = state;
    SetRowImage(row, StateImage(state));
}

// Adds the row and, recursively, its member structures. Nothing is added for key 0, an unreadable
// record or a repeat on the path: if A holds B and B holds A, the inner A is dropped.
void CStructuresTree::AddStructureRow(int32_t key, HTLITEM parent) {
    if (key == 0) return;
    // A structure met again on its own path would nest without end.
    for (HTLITEM up = parent; up != TLI_ROOT && up != 0; up = tree_.Parent(up))
        if (Entry(up) && Entry(up)->Key == key) return;
    const bool top = parent == TLI_ROOT || parent == 0;
    // A nested row needs its parent's entry for the member look-up, which is why the entry is
    // attached before members are added.
    std::unique_ptr<CStructureEntry> entry = top ? EntryForStructure(key) : EntryForMember(key, Entry(parent)->Key);
    if (!entry) return;
    const HTLITEM row = tree_.InsertItem(parent, TLI_LAST, mode_ == 0 ? entry->SmName : entry->MessageName);
    tree_.SetText(row, columns[2], entry->MessageName);
    tree_.SetText(row, columns[1], entry->StructureName);
    tree_.SetText(row, columns[3], DataFieldNameOf(entry->DefinitionKey));
    if (mode_ == 0) tree_.SetText(row, columns[0], entry->SmName);
    // Without check images the user cannot check a row, so it counts as checked from the start.
    if (!checkImagesOn) entry->CheckState = 1;
    // The row owns the entry from here on. This must come before ShowOverwrite and the recursion,
    // which read it back from the row.
    tree_.SetData(row, entry.release());
    ShowOverwrite(row, 0);
    SetRowImage(row, StateImage(Entry(row)->CheckState));
    const std::vector<int32_t> members = ListMemberStructures(key);
    for (int32_t member : members) AddStructureRow(member, row);
    // Tells two cases apart: a structure with only plain fields has no child rows but stays
    // usable, while one with no members at all is disabled and cannot be chosen.
    if (members.empty() && !HasMembers(key)) {
        SetRowEnabled(row, false);
        ShowOverwrite(row, 2);
        Entry(row)->CheckState = 2;
        tree_.SetImage(row, StateImage(2));
    }
}

// Clicks on disabled rows or outside any row do nothing. In mode 0 a click on the overwrite column
// toggles overwriting; elsewhere a click toggles the check mark if check images are on.
void CStructuresTree::OnStructureRowClick(HTLITEM row, int32_t column) {
    CStructureEntry* entry = tree_.IsItem(row) ? Entry(row) : nullptr;
    if (!entry || !IsRowEnabled(row)) return;
    if (column == columns[4] && mode_ == 0) {
        // State 2 is fixed: the server lacks the structure, so there is nothing to overwrite.
        if (entry->OverwriteState == 2) return;
        const int32_t state = entry->OverwriteState == 0 ? 1 : 0;
        const int32_t definition = entry->DefinitionKey;
        // The same definition can appear under several parents, and all those rows switch together
        // so they cannot contradict one another.
        for (HTLITEM other : tree_.Descendants(TLI_ROOT))
            if (Entry(other) && Entry(other)->DefinitionKey == definition && Entry(other)->OverwriteState != 2)
                ShowOverwrite(other, state);
    } else if (checkImagesOn) {
        if (entry->CheckState == 2) return;
        const int32_t state = entry->CheckState == 0 ? 1 : 0;
        SetCheck(row, state);
        // Checking or unchecking carries down to all enabled rows below; rows above keep their
        // state.
        for (HTLITEM below : tree_.Descendants(row))
            if (IsRowEnabled(below)) SetCheck(below, state);
    }
    tree_.Refresh();
}

// The pointers in out stay owned by the rows and are valid only until those are deleted.
void CStructuresTree::CollectChosenEntries(HTLITEM start, std::vector<CStructureEntry*>& out) const {
    for (HTLITEM child : tree_.Children(start)) {
        // Children are collected before their parent, so nested structures come first. They are
        // visited even if the parent itself is not chosen.
        CollectChosenEntries(child, out);
        CStructureEntry* entry = Entry(child);
        if (!entry || !IsRowEnabled(child) || entry->CheckState != 1) continue;
        // In mode 0 a checked row still needs overwrite state 1 or 2; with 0 the server's version
        // is kept and nothing is exported.
        if (mode_ == 0 && entry->OverwriteState != 1 && entry->OverwriteState != 2) continue;
        out.push_back(entry);
    }
}

// A null list leaves all marks alone. Otherwise earlier choices are reset: structures on the
// server go to 0, the others to 2. Disabled rows are skipped.
void CStructuresTree::MarkExistingOnServer(HTLITEM start, CJyComponentList* serverObjects) {
    if (!serverObjects) return;
    std::vector<HTLITEM> rows = tree_.Descendants(start);
    std::reverse(rows.begin(), rows.end());
    for (HTLITEM row : rows) {
        CStructureEntry* entry = Entry(row);
        if (!entry || !IsRowEnabled(row)) continue;
        // Looks up the definition's name, because the row's own SM name may be the one it has as a
        // member.
        const std::string name = SmNameOf(entry->DefinitionKey);
        bool exists = false;
        for (int32_t i = 0; i < serverObjects->GetCount() && !exists; ++i)
            exists = SameTextNoCase(serverObjects->GetAt(i)->Name, name);
        ShowOverwrite(row, exists ? 0 : 2);
    }
    tree_.Refresh();
}
