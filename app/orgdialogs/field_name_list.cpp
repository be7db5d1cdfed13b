/*
 * Holds the data behind the field trees: a list of names with their key, flag and type, the links
 * and choices, and one repository table kept locked. OpenDataFieldTable and OpenProcedureTable
 * copy their table in name order and hold its lock until CloseFieldTables or the next open.
 * OpenProcedureTable also appends its records to the name list, which closing leaves alone and
 * FreeFieldNameList empties. Lookups by key fall back to a default when the entry is missing. Type
 * labels depend on TreeKind, so one number reads differently in different trees.
 */
#include "app/orgdialogs/field_name_list.h"

#include "app/orgdialogs/tree_display.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_data_records.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"

#include <utility>
#include <vector>

namespace {

struct FieldNameEntry {
    int32_t key = 0;
    // 0 refuses the entry as a choice, and 2 refuses it while the tree mode is 1.
    int32_t flag = 0;
    // Has two meanings, depending on the open tree: 3 is a procedure in a procedure tree and a
    // bool elsewhere.
    int32_t type = 0;
    std::string name;
};

struct FieldNameListState {
    std::vector<FieldNameEntry> entries;
    size_t lastFound = 0;
    int32_t mode = 0;
    std::vector<FieldLinkRecord> links;
    // The next id to hand out. OpenDataFieldTable starts it at the table's next free key, so it
    // must run before TakeSyntheticFieldId.
    int32_t syntheticId = 0;
    int32_t linkValue = 0;
    bool pathMode = false;
    ChoicePathBlocks choice;
    // The table of the last OpenDataFieldTable or OpenProcedureTable: its lock and its records.
    int32_t openTable = 0;
    int32_t openIndex = 0;
    int32_t openLock = repo_lock::Failed;
    std::vector<std::vector<uint8_t>> openRecords;
};

FieldNameListState& FieldNames() {
    static FieldNameListState state;
    return state;
}

const win32::ResetRegistration kResetFieldNameList([] { FieldNames() = FieldNameListState{}; });

// The first entry with the key wins if it was appended twice. The pointer is into the vector, so
// it must not be kept across an append or a clear.
const FieldNameEntry* FindFieldEntry(int32_t key) {
    auto& s = FieldNames();
    for (size_t i = 0; i < s.entries.size(); ++i) {
        if (s.entries[i].key == key) {
            s.lastFound = i;
            return &s.entries[i];
        }
    }
    return nullptr;
}

bool ProcedureTreeOpen() { return TreeKind() >= 1 && TreeKind() <= 4; }

const char* TypeLabel(int32_t type) {
    if (ProcedureTreeOpen()) {
        switch (type) {
        case 0: return " (Policy )";
        case 1: return " (Business Rule)";
        case 3: return " (Procedure )";
        default: return "";
        }
    }
    switch (type) {
    case 0: return " (char)";
    case 1: return " (int)";
    case 2: return " (float)";
    case 3: return " (bool)";
    case 4: return " (struct)";
    case 5: return " (time)";
    case 6: return " (d & t)";
    case 7: return " (long)";
    case 9: return " (date)";
    default: return "";
    }
}

}  // namespace

int32_t& FieldTreeMode() { return FieldNames().mode; }

std::vector<FieldLinkRecord>& FieldLinkTable() { return FieldNames().links; }
int32_t& FieldTreeSyntheticId() { return FieldNames().syntheticId; }

namespace {

// Takes table `table` in the order of its name index, locked until CloseFieldTables.
const std::vector<std::vector<uint8_t>>& OpenFieldTable(int32_t table, int32_t nameIndex) {
    // The previous lock must be released while its table and index numbers are still stored; the
    // lines below overwrite them.
    CloseFieldTables();
    FieldNameListState& s = FieldNames();
    s.openLock = LockRepoTable(table, nameIndex);
    s.openTable = table;
    s.openIndex = nameIndex;
    // Closing has emptied the records, so a failed lock gives the caller an empty table. The
    // returned reference is to the shared copy, which the next open or close empties.
    if (s.openLock != repo_lock::Failed) CopyRecordsInIndexOrder(table, nameIndex, s.openRecords);
    return s.openRecords;
}

}  // namespace

const std::vector<std::vector<uint8_t>>& OpenDataFieldTable() {
    namespace df = records::data_field_record;
    const auto& fields = OpenFieldTable(df::table.number, df::name_index);
    // Asked while the table is held: a table not loaded answers 0.
    FieldTreeSyntheticId() = NextRepoKey(df::table.number);
    return fields;
}

const std::vector<std::vector<uint8_t>>& OpenProcedureTable() {
    namespace pt = records::procedure_table;
    const auto& objects = OpenFieldTable(pt::table.number, pt::name_index);
    // Adds to whatever the list already holds, so a repeated open without FreeFieldNameList
    // doubles the entries. The flag of 0 makes IsFieldChoiceRefused refuse them.
    for (const auto& r : objects)
        AppendFieldNameEntry(bytes::load_i32(r.data(), pt::key.offset), 0, r[pt::kind.offset],
                             bytes::load_trimmed(r.data(), pt::name.offset, pt::name.width));
    return objects;
}

// May be called with nothing open: the release is skipped and the rest is merely reset.
void CloseFieldTables() {
    FieldNameListState& s = FieldNames();
    if (s.openTable != 0 && s.openLock != repo_lock::Failed) ReleaseRepoTable(s.openLock, s.openTable, s.openIndex);
    s.openTable = 0;
    s.openLock = repo_lock::Failed;
    s.openRecords.clear();
}
int32_t& FieldTreeLinkValue() { return FieldNames().linkValue; }
int32_t TakeSyntheticFieldId() { return FieldNames().syntheticId++; }
bool& ExpressionTreePathMode() { return FieldNames().pathMode; }

void StoreFieldChoicePath(ChoicePathBlocks path) { FieldNames().choice = std::move(path); }

// Moves the stored path out, so each stored path can be taken once.
ChoicePathBlocks TakeFieldChoicePath() { return std::move(FieldNames().choice); }

void AppendFieldNameEntry(int32_t key, int32_t flag, int32_t type, const std::string& name) {
    // Names are cut to 36 characters on the way in, so GetFieldName may return less than was
    // passed.
    FieldNames().entries.push_back({key, flag, type, name.substr(0, 36)});
}

void FreeFieldNameList() {
    FieldNames().entries.clear();
    FieldNames().lastFound = 0;
}

int32_t FieldNameCount() { return static_cast<int32_t>(FieldNames().entries.size()); }

int32_t FieldNameKeyAt(int32_t index) {
    const auto& e = FieldNames().entries;
    // A position outside the list answers 0.
    return index >= 0 && index < static_cast<int32_t>(e.size()) ? e[static_cast<size_t>(index)].key : 0;
}

int32_t GetFieldFlag(int32_t key) {
    const FieldNameEntry* e = FindFieldEntry(key);
    return e ? e->flag : 0;
}

int32_t GetFieldType(int32_t key) {
    const FieldNameEntry* e = FindFieldEntry(key);
    // A missing entry can't answer 0, because 0 is a real type in both kinds of tree.
    return e ? e->type : -1;
}

std::string GetFieldName(int32_t key) {
    const FieldNameEntry* e = FindFieldEntry(key);
    return e ? e->name : std::string();
}

// A key not in the list is not refused. With flag 2 the answer is 1 in tree mode 1 and 0 in
// another mode, while flag 1 is accepted in both.
int32_t IsFieldChoiceRefused(int32_t key) {
    const FieldNameEntry* e = FindFieldEntry(key);
    if (!e) return 0;
    return e->flag == 0 || (e->flag == 2 && FieldTreeMode() == 1) ? 1 : 0;
}

std::string AppendFieldTypeLabel(int32_t type, const std::string& name) {
    // Ends the text at an embedded terminator, if there is one. The trimming below stops at one
    // character, so a name of blanks keeps a single blank.
    std::string text = name.substr(0, name.find('\0'));
    while (text.size() > 1 && text.back() == ' ') text.pop_back();
    std::string label = TypeLabel(type);
    if (text.size() + label.size() > 48) label.resize(std::min<size_t>(label.size(), 18));
    return text + label;
}

// The tree is tested as well, because in a data field tree the same 0 and 3 are char and bool. A
// business rule, type 1, answers 0.
int32_t IsPolicyOrProcedure(int32_t type) { return ProcedureTreeOpen() && (type == 0 || type == 3) ? 1 : 0; }
