// The repository merge of an import. One procedure serves every table: for each source record, the
// references its match needs are translated on a working copy, the target records found by the
// table's search field are offered to the table's rule in their order, and the first accepted one
// is the match; otherwise the working copy is added under a fresh key with its other references,
// texts and attachments brought over. Each merge writes its table back before it lets it go.
#include "app/repository/import_merge.h"

#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/documents/file_copies.h"
#include "app/documents/organisation_files.h"
#include "app/documents/other_org_files.h"
#include "app/documents/process_list.h"
#include "app/documents/record_getters.h"
#include "app/documents/stored_names.h"
#include "app/printing/printing_services.h"
#include "app/repository/import_key_map.h"
#include "app/repository/import_processes.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

using MergeRecord = std::vector<uint8_t>;

// Carries the records of a source organization into the open one, table by table, and notes in the
// session's key map which target key each source key became. The source tables are read once into
// the session; a rule per table tells one shared procedure what to search on, what counts as the
// same record and how to finish an added copy. The steps depend on their order, because a
// reference is translated through pairings that earlier steps left in the map. References within
// one table, or to a table merged later, are translated in a second pass over the added records.
// Steps for tasks, phis, decisions and the like can also be run for a single source key.
constexpr int32_t kMergeTextsTable = 57;
constexpr int32_t kMergeAttachmentsTable = 44;
constexpr int32_t kMergeExpressionRowsTable = 61;
constexpr size_t kMergeNameOffset = 4;
// One byte longer than the 35 characters a name may have; numbered names are padded to this width,
// so that a search compares the whole field.
constexpr size_t kMergeNameField = 36;
constexpr size_t kMergeNameChars = 35;
constexpr size_t kMergeAttachmentPath = 262;
constexpr size_t kMergeAttachmentPathBytes = 78;
constexpr uint8_t kMergeFileAttachmentKind = 12;
constexpr size_t kMergeProcessFileAt = 4;
constexpr size_t kMergeProcessFileBytes = 128;
constexpr char kMergeAttachmentRefused[] =
    "The import was undone; this attached file of the source organization is not a plain file name in its "
    "folder:";
constexpr char kMergeAttachmentOwned[] =
    "The import was undone; this attached file of the source organization has the name of a file this "
    "organization already has:";
// A bitmap record must reach byte 25 + 600 = 625 before its picture can be compared.
constexpr size_t kMergeBitmapData = 25;
constexpr size_t kMergeBitmapBytes = 600;

// Reading beyond the end of a short record gives 0, the same value as no reference, and SetField32
// beyond the end writes nothing, so callers need not check lengths.
int32_t Field32(const MergeRecord& r, size_t offset) {
    return offset + 4 <= r.size() ? bytes::load_i32(r.data(), offset) : 0;
}
void SetField32(MergeRecord& r, size_t offset, int32_t v) {
    if (offset + 4 <= r.size()) bytes::store_i32(r.data(), offset, v);
}
uint8_t Byte(const MergeRecord& r, size_t offset) { return offset < r.size() ? r[offset] : 0; }

// lookUp sets the new key to 0 when it finds no pairing, so an unknown old key comes back as 0.
int32_t Mapped(int32_t code, int32_t oldKey) {
    int32_t newKey = 0;
    Import().keyMap.lookUp(code, oldKey, &newKey);
    return newKey;
}
// Translates the reference at `offset` under `code`; one the map does not know becomes 0.
void Translate(MergeRecord& r, size_t offset, int32_t code) { SetField32(r, offset, Mapped(code, Field32(r, offset))); }

// The index field of a table whose dictionary field starts at `offset`; -1 when none does.
int32_t FieldAtOffset(int32_t table, int32_t offset) {
    // Fields are numbered from 0 without gaps as far as this walk is concerned: the first number
    // without a description ends it.
    for (int32_t f = 0;; ++f) {
        const RepoFieldDesc* d = FindRepoField(table, f);
        if (!d) return -1;
        if (d->offset == offset) return f;
    }
}

// The key a source record is known by: the decimal table-6 key sits at byte 1, table 4's at 4.
size_t KeyOffsetOfTable(int32_t table) {
    if (table == 6) return 1;
    // In table 4 the bytes at 0 hold the organization unit that MergeTable4 searches on, so the
    // key that gets replaced in a copy is the one at 4.
    if (table == 4) return 4;
    return 0;
}

// Locks held by one merge, written back and released in reverse order when it ends.
class MergeLocks {
public:
    // A failed lock is not put on the list, but the holds taken before it stay there and are
    // released by the destructor, so a caller can simply return.
    bool lock(int32_t table, int32_t field) {
        const int32_t code = LockRepoTable(table, field);
        if (code == repo_lock::Failed) return false;
        held_.push_back({table, field, code});
        return true;
    }
    // The status of a write made here is lost. A merge that ends well therefore calls writeBack()
    // first, to learn whether its table could be written; an early return relies on this
    // destructor alone.
    ~MergeLocks() {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            if (it->code == repo_lock::Loaded) WriteRepoTableBack(it->table);
            ReleaseRepoTable(it->code, it->table, it->field);
        }
    }
    // Writes each locked table back once; the first failing status.
    int32_t writeBack() {
        // RunMerge holds one table twice, by its search field and by its key, so tables already
        // written are skipped. A failing table does not keep the others from being written; its
        // status is returned unless an earlier one failed too.
        int32_t status = 0;
        std::vector<int32_t> done;
        for (const Held& h : held_) {
            if (std::find(done.begin(), done.end(), h.table) != done.end()) continue;
            done.push_back(h.table);
            const int32_t s = WriteRepoTableBack(h.table);
            if (status == 0) status = s;
        }
        return status;
    }

private:
    struct Held {
        int32_t table, field, code;
    };
    std::vector<Held> held_;
};

// The table is held by its key field for the length of the write. The record goes over as a bare
// pointer without a length, so it must have the full size of its table's records.
int32_t AddRecord(int32_t table, const MergeRecord& r) {
    RepoTableLock byKey(table, RepoKeyField(table));
    if (byKey.failed()) return repo_status::NotLoaded;
    return WriteRepoRecord(repo_write::Add, table, r.data());
}

int32_t UpdateRecord(int32_t table, const MergeRecord& r) {
    RepoTableLock byKey(table, RepoKeyField(table));
    if (byKey.failed()) return repo_status::NotLoaded;
    return WriteRepoRecord(repo_write::Update, table, r.data());
}

// Returns 0 both when the table cannot be held and when no key is to be had; RunMerge reports
// either as NoMemory.
int32_t FreshKey(int32_t table) {
    RepoTableLock byKey(table, RepoKeyField(table));
    return byKey.failed() ? 0 : NextRepoKey(table);
}

// A long-text reference of an added record: the key of its copy when the source has long texts,
// left as it is when it has none.
void CopyTextAt(MergeRecord& r, size_t offset) {
    // A reference of 0 stays 0. When the source has long texts but none under this key, or the
    // copy fails, CopyLongText returns 0 and the added record ends up without a text.
    const int32_t key = Field32(r, offset);
    if (key != 0 && !SourceTable(kMergeTextsTable).empty()) SetField32(r, offset, CopyLongText(key));
}
// An attachment reference of an added record: its copy's key, 0 when the source has no attachments.
void CopyAttachmentAt(MergeRecord& r, size_t offset) {
    const int32_t key = Field32(r, offset);
    SetField32(r, offset, key != 0 && !SourceTable(kMergeAttachmentsTable).empty() ? CopyAttachmentRecord(key, nullptr) : 0);
}

// One table's rule.
struct MergeRule {
    // RunMerge uses the functions in this order for a source record: filter, prepare, accept for
    // the target records found, and onAdd if none was accepted. onAdd returns 0 to have the copy
    // added, a negative number to leave the record out, and a positive one to stop the merge with
    // that status.
    int32_t table = 0;
    int32_t code = 0;              // 0: the table's pairings are not kept
    // An index field of the table must start at this offset, otherwise RunMerge returns NoIndex.
    int32_t searchOffset = 0;      // the field the target is searched on
    // Sees the source record before prepare has run, so the references it tests still hold source
    // keys.
    std::function<bool(const MergeRecord&)> filter;          // which source records take part
    // What is translated here is also what gets stored if the copy is added, so onAdd must not
    // translate the same field again: it would look up a target key as if it were a source key.
    std::function<void(MergeRecord&)> prepare;               // translations the match needs
    std::function<bool(const MergeRecord&, const MergeRecord&)> accept;  // null: the first found
    std::function<int32_t(MergeRecord&, const MergeRecord&)> onAdd;       // the rest of an added copy
    // Matching by name with numbered names: the walk stops at the first agreeing record, or with
    // `lastAgreeing` examines every record and takes the last.
    bool numberedNames = false;
    // Both this and numberedNames need an accept function, because their code calls it without
    // testing for null.
    bool lastAgreeing = false;
};

// Searches the target for `value` (the field's bytes) on the rule's field.
SourceRecords FindTargets(int32_t table, int32_t field, const uint8_t* value) {
    // The value points into the record being matched, at the start of the searched field, so the
    // field has to be in its stored form, padding included.
    SourceRecords found;
    FindRecords(table, field, value, found);
    return found;
}

// The numbered-name search: the key of an accepted numbered record, or 0 with `clashes` counting
// the numbered names already taken.
int32_t FindNumberedName(const MergeRule& rule, int32_t field, const MergeRecord& work, int32_t& clashes) {
    // Tries the name with ~1, ~2 and so on until a number is free or its record is accepted. This
    // lets a second import of the same source find the numbered copy that the first one made,
    // instead of adding another.
    const std::string name = bytes::load_text(work.data(), kMergeNameOffset, kMergeNameChars);
    for (int32_t n = 1;; ++n) {
        MergeRecord probe = work;
        bytes::store_padded(probe.data(), kMergeNameOffset, kMergeNameField, AppendNumberSuffix(name, n));
        const SourceRecords found = FindTargets(rule.table, field, probe.data() + kMergeNameOffset);
        if (found.empty()) return 0;
        // Just the first record found under a numbered name is offered to the rule; if it is
        // refused, the number counts as taken and the next one is tried.
        if (rule.accept(work, found.front())) return Field32(found.front(), KeyOffsetOfTable(rule.table));
        ++clashes;
        // Ends the search after 100001 taken numbers; the caller then treats the record as
        // unmatched.
        if (n > 100000) return 0;
    }
}

// The common procedure for one table; `only` limits it to the source records it accepts.
int32_t RunMerge(const MergeRule& rule, const std::function<bool(const MergeRecord&)>& only = nullptr) {
    // An empty source table, which is also what an unread one looks like, ends the merge before
    // the target table is held or its index is looked up.
    const SourceRecords& source = SourceTable(rule.table);
    if (source.empty()) return 0;
    const int32_t field = FieldAtOffset(rule.table, rule.searchOffset);
    if (field < 0) return repo_status::NoIndex;
    MergeLocks locks;
    // The table is held by its search field and by its key for the whole run. If the second hold
    // fails, leaving the function releases the first.
    if (!locks.lock(rule.table, field) || !locks.lock(rule.table, RepoKeyField(rule.table))) return 1;
    const size_t keyOffset = KeyOffsetOfTable(rule.table);
    for (const MergeRecord& src : source) {
        if (rule.filter && !rule.filter(src)) continue;
        if (only && !only(src)) continue;
        // Taken from the source record and not from the copy, because the copy's key is replaced
        // further down and the map needs the old one.
        const int32_t oldKey = Field32(src, keyOffset);
        const int32_t code = rule.code;
        MergeRecord work = src;
        // Must come before the search: for rules that search on a reference, such as the
        // organization unit of table 4, the target holds the new key and would not be found under
        // the old one.
        if (rule.prepare) rule.prepare(work);
        const SourceRecords found = FindTargets(rule.table, field, work.data() + rule.searchOffset);
        int32_t match = 0;
        int32_t clashes = 0;
        for (const MergeRecord& target : found) {
            if (!rule.accept || rule.accept(work, target)) {
                match = Field32(target, keyOffset);
                // With lastAgreeing the walk goes on and a later accepted record replaces the
                // match, so the last one in index order wins.
                if (!rule.lastAgreeing) break;
            } else {
                ++clashes;
            }
        }
        if (rule.lastAgreeing) {
            clashes = 0;
            for (const MergeRecord& target : found)
                if (!rule.accept(work, target)) ++clashes;
        }
        // Numbering starts only when the plain name exists in the target and no record under it
        // was accepted. A name that was not found at all is added unchanged.
        if (match == 0 && rule.numberedNames && !found.empty()) {
            match = FindNumberedName(rule, field, work, clashes);
            if (match == 0) {
                const std::string name = bytes::load_text(work.data(), kMergeNameOffset, kMergeNameChars);
                // The number is the count of clashes. Example: the target has one "Clerk" and one
                // "Clerk~1", and the rule refuses both. The first clash comes from the walk, the
                // second from FindNumberedName, which then finds "Clerk~2" free and returns 0;
                // clashes is 2 and the copy is stored as "Clerk~2".
                bytes::store_padded(work.data(), kMergeNameOffset, kMergeNameField, AppendNumberSuffix(name, clashes));
            }
        }
        if (match != 0) {
            // The 0 marks a target record that was there already. RunSecondPass and the copying of
            // dependent rows go by this flag and leave such records as they are.
            if (code != 0) Import().keyMap.add(code, oldKey, match, 0);
            continue;
        }
        // The fresh key is put into the copy before onAdd runs, because some rules read it there
        // as the new owner of the rows and attachments they copy.
        const int32_t fresh = FreshKey(rule.table);
        if (fresh == 0) return repo_status::NoMemory;
        SetField32(work, keyOffset, fresh);
        if (rule.onAdd) {
            // Gets the copy with its new key and the source record with the old one. A record left
            // out by a negative status gets no pairing, so references to it become 0.
            const int32_t status = rule.onAdd(work, src);
            if (status < 0) continue;   // the rule passes the record over
            if (status != 0) return status;
        }
        if (const int32_t status = AddRecord(rule.table, work); status != 0) return status;
        // The pairing is made after the record is added. While onAdd runs, neither this record nor
        // the later ones of its table are in the map, which is why references within a table are
        // left for RunSecondPass.
        if (code != 0) Import().keyMap.add(code, oldKey, fresh, 1);
    }
    return locks.writeBack();
}

// The second pass: every record added under `code` is read back, changed and updated.
int32_t RunSecondPass(int32_t table, int32_t code, const std::function<void(MergeRecord&)>& change) {
    const int32_t keyField = RepoKeyField(table);
    MergeLocks locks;
    if (!locks.lock(table, keyField)) return 1;
    // The changed field must still hold the source key that was copied with the record. A pass
    // must therefore run once for each field, and the field must not have been translated by
    // onAdd; a second translation would turn a new key into 0 or into the key of another record.
    for (size_t i = 0; i < Import().keyMap.size(); ++i) {
        const KeyMapEntry e = Import().keyMap.at(i);
        // Matched records belong to the target and keep their own references.
        if (e.code != code || e.added != 1) continue;
        MergeRecord r;
        // A pairing whose target record can no longer be found is passed over without stopping the
        // import.
        if (FindFirstRecord(table, keyField, &e.newKey, r) != 0) continue;
        change(r);
        if (const int32_t status = UpdateRecord(table, r); status != 0) return status;
    }
    return locks.writeBack();
}

bool SameByte(const MergeRecord& a, const MergeRecord& b, size_t offset) { return Byte(a, offset) == Byte(b, offset); }
bool Same32(const MergeRecord& a, const MergeRecord& b, size_t offset) { return Field32(a, offset) == Field32(b, offset); }

// Without an accept function added by the caller, an equal name alone makes two records the same.
MergeRule NamedRule(int32_t table, int32_t code) {
    MergeRule rule;
    rule.table = table;
    rule.code = code;
    rule.searchOffset = static_cast<int32_t>(kMergeNameOffset);
    return rule;
}

// A rule over a table whose records hang on translated references: searched on the first one.
MergeRule TranslatedRule(int32_t table, int32_t searchOffset, std::function<void(MergeRecord&)> prepare,
                         std::function<bool(const MergeRecord&, const MergeRecord&)> accept) {
    // The code stays 0, so nothing is paired for these tables and later steps cannot translate
    // references to their records. The searched reference has to be among those that prepare
    // translates.
    MergeRule rule;
    rule.table = table;
    rule.searchOffset = searchOffset;
    rule.prepare = std::move(prepare);
    rule.accept = std::move(accept);
    return rule;
}

// An added copy gets a fresh key and keeps its other fields as the source had them, so this fits
// just tables without references to translate.
int32_t MergeNamedOnly(int32_t table, int32_t code) { return RunMerge(NamedRule(table, code)); }

int32_t MergeDataFieldTable() {
    MergeRule rule = NamedRule(58, key_map_code::DataFields);
    // Data fields of one name are the same if byte 40 agrees; otherwise the source's field is
    // added under a numbered name.
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 40); };
    rule.numberedNames = true;
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        CopyTextAt(r, 117);
        return 0;
    };
    if (const int32_t status = RunMerge(rule); status != 0) return status;
    // The reference at 162 leads to another data field, which may stand later in the table, so it
    // waits until all of them are paired.
    return RunSecondPass(58, key_map_code::DataFields, [](MergeRecord& r) { Translate(r, 162, key_map_code::DataFields); });
}

int32_t CopyCalendarData() {
    // Runs after the calendars, whose pairings it needs. With no rows in the source nothing is
    // locked, and writing back an empty list of holds returns 0.
    const SourceRecords& rows = SourceTable(9);
    MergeLocks locks;
    if (!rows.empty() && !locks.lock(9, RepoKeyField(9))) return 1;
    for (MergeRecord row : rows) {
        // A calendar that matched an existing one keeps its own rows; rows are copied just for
        // calendars that the import added.
        if (Import().keyMap.addedFlag(key_map_code::Calendars, Field32(row, 0)) != 1) continue;
        Translate(row, 0, key_map_code::Calendars);
        if (const int32_t status = AddRecord(9, row); status != 0) return status;
    }
    return locks.writeBack();
}

int32_t MergeTable6() {
    const SourceRecords& source = SourceTable(6);
    // Keys below 9 and records of kind 7 are the system's own: paired with themselves.
    for (const MergeRecord& r : source) {
        const int32_t key = Field32(r, 1);
        // These keys are taken to mean the same in both organizations. The pairing is needed all
        // the same, since a reference to a key missing from the map would be translated to 0. A
        // record of kind 3 with key 5 is entered under code 53 as 5 to 5.
        if (key < 9 || Byte(r, 0) == 7)
            Import().keyMap.add(key_map_code::ClassificationsOfKind(Byte(r, 0)), key, key, 0);
    }
    MergeRule rule;
    rule.table = 6;
    rule.searchOffset = 5;
    // Leaves out exactly the records paired above, so that none of them is added a second time.
    rule.filter = [](const MergeRecord& r) { return Field32(r, 1) >= 9 && Byte(r, 0) != 7; };
    // The search goes by the field at 5 alone, which may find records of several kinds.
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 0); };
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        CopyTextAt(r, 50);
        return 0;
    };
    // The code depends on the record's kind: run one pass per kind present.
    std::vector<uint8_t> kinds;
    for (const MergeRecord& r : source)
        if (std::find(kinds.begin(), kinds.end(), Byte(r, 0)) == kinds.end()) kinds.push_back(Byte(r, 0));
    for (uint8_t kind : kinds) {
        // Each kind has a code of its own: kind 13 gives 50 + 13 = 63, the code under which
        // MergeProcedureTable looks up its field at 56. A pass for kind 7 finds its records
        // refused by the filter and does nothing.
        rule.code = key_map_code::ClassificationsOfKind(kind);
        if (const int32_t status = RunMerge(rule, [kind](const MergeRecord& r) { return Byte(r, 0) == kind; }); status != 0)
            return status;
    }
    return 0;
}

// The resource's attachment at 72: copied like any attachment reference of an added record.
int32_t MergeResourceTable() {
    // Needs the currencies and calendars in the map. Employees come later, so the employee
    // reference at 80 is left as it is for RemapAddedEmployeeReferences.
    MergeRule rule = NamedRule(3, key_map_code::Resources);
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 40); };
    rule.numberedNames = true;
    rule.lastAgreeing = true;
    rule.onAdd = [](MergeRecord& r, const MergeRecord& src) {
        Translate(r, 59, key_map_code::Calendars);
        Translate(r, 55, key_map_code::Currencies);
        // Runs for added resources alone, so a matched one gets no attachments from the source.
        // The old key finds the attachments in the source; the new one, set before onAdd, becomes
        // their owner.
        if (!SourceTable(kMergeAttachmentsTable).empty()) CopyAttachmentsOfOwner(Field32(src, 0), Field32(r, 0));
        CopyAttachmentAt(r, 72);
        CopyTextAt(r, 85);
        return 0;
    };
    return RunMerge(rule);
}

int32_t MergeLocationTable() {
    // Table 29 is merged just before, which makes the reference at 241 translatable at once; the
    // one at 245 leads to another location and takes a second pass.
    MergeRule rule = NamedRule(30, key_map_code::Locations);
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        Translate(r, 241, key_map_code::Table29);
        return 0;
    };
    if (const int32_t status = RunMerge(rule); status != 0) return status;
    return RunSecondPass(30, key_map_code::Locations, [](MergeRecord& r) { Translate(r, 245, key_map_code::Locations); });
}

int32_t MergeOrgUnitTable() {
    MergeRule rule = NamedRule(2, key_map_code::OrgUnits);
    // An equal name is not enough, byte 56 has to agree as well. Without numbered names, a unit
    // that differs there is added under the same name.
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 56); };
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        Translate(r, 44, key_map_code::Resources);
        CopyTextAt(r, 66);
        return 0;
    };
    if (const int32_t status = RunMerge(rule); status != 0) return status;
    // The reference at 40 leads to another organization unit, which may not be in the map yet when
    // this one is added.
    return RunSecondPass(2, key_map_code::OrgUnits, [](MergeRecord& r) { Translate(r, 40, key_map_code::OrgUnits); });
}

int32_t MergeTable4() {
    // A record links the organization unit at 0 with the resource at 8. It is searched by the
    // translated unit and is the same if the translated resource agrees too, so a link that exists
    // is not added twice.
    return RunMerge(TranslatedRule(
        4, 0,
        [](MergeRecord& r) {
            Translate(r, 0, key_map_code::OrgUnits);
            Translate(r, 8, key_map_code::Resources);
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 8); }));
}

int32_t MergeEmployeeTable() {
    // Employees are matched by the field at 52 alone. Resources and organization units must be
    // merged before, because added employees refer to both.
    MergeRule rule;
    rule.table = 26;
    rule.code = key_map_code::Employees;
    rule.searchOffset = 52;
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        Translate(r, 44, key_map_code::Resources);
        Translate(r, 40, key_map_code::OrgUnits);
        CopyTextAt(r, 449);
        return 0;
    };
    return RunMerge(rule);
}

int32_t RemapAddedEmployeeReferences() {
    struct EmployeeReference {
        int32_t table, code;
        size_t offset;
    };
    // Organization units, resources and attachments were added before any employee was paired, and
    // employees refer to one another, so their employee references still hold source keys.
    // Attachments are found here through the pairings that CopyAttachmentsOfOwner makes.
    const EmployeeReference references[] = {{2, key_map_code::OrgUnits, 62},
                                            {3, key_map_code::Resources, 80},
                                            {44, key_map_code::Attachments, 340},
                                            {26, key_map_code::Employees, 441}};
    for (const EmployeeReference& ref : references) {
        const size_t offset = ref.offset;
        if (const int32_t status =
                RunSecondPass(ref.table, ref.code, [offset](MergeRecord& r) { Translate(r, offset, key_map_code::Employees); });
            status != 0)
            return status;
    }
    return 0;
}

int32_t MergeTable27() {
    // The employee at 4 is the search value and the resource at 8 decides, both as target keys.
    return RunMerge(TranslatedRule(
        27, 4,
        [](MergeRecord& r) {
            Translate(r, 4, key_map_code::Employees);
            Translate(r, 8, key_map_code::Resources);
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 8); }));
}

int32_t MergeTable67() {
    // The record names two employees, at 4 and at 12, and these two make it the same; the
    // organization unit at 8 is translated for the copy but not compared.
    return RunMerge(TranslatedRule(
        67, 4,
        [](MergeRecord& r) {
            Translate(r, 4, key_map_code::Employees);
            Translate(r, 12, key_map_code::Employees);
            Translate(r, 8, key_map_code::OrgUnits);
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 12); }));
}

int32_t MergeDataStructureTable() {
    MergeRule rule = TranslatedRule(
        59, 4,
        [](MergeRecord& r) {
            Translate(r, 4, key_map_code::DataFields);
            Translate(r, 8, key_map_code::DataFields);
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 8); });
    // Records with 1 in byte 16 take no part in the import.
    rule.filter = [](const MergeRecord& r) { return Byte(r, 16) != 1; };
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        // Both ends must be known data fields. The negative status drops a record with one end
        // missing, where other rules would add it with a reference of 0.
        if (Field32(r, 4) == 0 || Field32(r, 8) == 0) return -1;
        r[16] = 0;
        CopyTextAt(r, 53);
        return 0;
    };
    return RunMerge(rule);
}

int32_t MergeTable60() {
    // Apart from the resource and the data field, byte 16 is compared, so one pair may have
    // several records that differ in that byte.
    return RunMerge(TranslatedRule(
        60, 4,
        [](MergeRecord& r) {
            Translate(r, 4, key_map_code::Resources);
            Translate(r, 8, key_map_code::DataFields);
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 8) && SameByte(s, t, 16); }));
}

int32_t MergeTable73() {
    return RunMerge(TranslatedRule(
        73, 4,
        [](MergeRecord& r) {
            Translate(r, 4, key_map_code::Resources);
            // Byte 12 tells which table the key at 8 belongs to: 0 means table 6 of kind 1, under
            // code 51, and other values mean table 88. The match compares the byte as well, since
            // the same number can be a key in both tables.
            Translate(r, 8, Byte(r, 12) != 0 ? key_map_code::Table88 : key_map_code::ClassificationsOfKind(1));
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 8) && SameByte(s, t, 12); }));
}

// The table-80 rows of a procedure of kind 3 go with its copy.
int32_t CopyTable80RowsOfProcedure(int32_t oldKey, int32_t newKey) {
    // Each row is copied by value, since the source tables stay in the session and must keep their
    // old keys for later use.
    for (MergeRecord row : SourceTable(80)) {
        if (Field32(row, 0) != oldKey) continue;
        SetField32(row, 0, newKey);
        Translate(row, 34, key_map_code::Employees);
        Translate(row, 39, key_map_code::Processes);
        if (const int32_t status = AddRecord(80, row); status != 0) return status;
    }
    return 0;
}

int32_t MergeProcedureTable() {
    // Held around the whole merge because the rule below adds rows to table 80 while table 78 is
    // being walked. The rows are written back once, after the procedures.
    MergeLocks rows;
    if (!SourceTable(80).empty() && !rows.lock(80, RepoKeyField(80))) return 1;
    MergeRule rule = NamedRule(78, key_map_code::Procedures);
    // Procedures of one name but different kinds, in byte 40, are separate records; the second is
    // added without a number behind its name.
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 40); };
    rule.onAdd = [](MergeRecord& r, const MergeRecord& src) {
        Translate(r, 72, key_map_code::OrgUnits);
        Translate(r, 56, key_map_code::ClassificationsOfKind(13));
        CopyTextAt(r, 60);
        // At this point the copy already has its new key, which the rows take over in place of the
        // old one.
        if (Byte(r, 40) == 3) return CopyTable80RowsOfProcedure(Field32(src, 0), Field32(r, 0));
        return 0;
    };
    if (const int32_t status = RunMerge(rule); status != 0) return status;
    return rows.writeBack();
}

// Tables 79 and 81: two procedures; 81 also a long text.
int32_t MergeProcedurePairTable(int32_t table) {
    // The first procedure is the search value and the second decides. Both are looked up in the
    // map, so this runs after MergeProcedureTable.
    MergeRule rule = TranslatedRule(
        table, 4,
        [](MergeRecord& r) {
            Translate(r, 4, key_map_code::Procedures);
            Translate(r, 8, key_map_code::Procedures);
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 8); });
    // Table 79 has no onAdd: its added copies need nothing beyond the two translated keys.
    if (table == 81)
        rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
            CopyTextAt(r, 12);
            return 0;
        };
    return RunMerge(rule);
}

int32_t MergeTable82() {
    // Links a resource with a procedure; the same pair in the target is taken as the match,
    // whatever its text at 12 says.
    MergeRule rule = TranslatedRule(
        82, 4,
        [](MergeRecord& r) {
            Translate(r, 4, key_map_code::Resources);
            Translate(r, 8, key_map_code::Procedures);
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 8); });
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        CopyTextAt(r, 12);
        return 0;
    };
    return RunMerge(rule);
}

int32_t MergeTable84() {
    MergeRule rule = TranslatedRule(
        84, 4,
        [](MergeRecord& r) {
            Translate(r, 4, key_map_code::Procedures);
            // Byte 16 tells what the key at 8 stands for: 5 means an organization unit, other
            // values a process. A process that has no pairing yet becomes 0.
            Translate(r, 8, Byte(r, 16) == 5 ? key_map_code::OrgUnits : key_map_code::Processes);
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 8); });
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        CopyTextAt(r, 12);
        return 0;
    };
    return RunMerge(rule);
}

int32_t MergeTable92() {
    MergeRule rule = NamedRule(92, key_map_code::Table92);
    // Records with byte 86 set are left out and get no pairing from this step.
    rule.filter = [](const MergeRecord& r) { return Byte(r, 86) == 0; };
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 40); };
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        CopyTextAt(r, 41);
        return 0;
    };
    if (const int32_t status = RunMerge(rule); status != 0) return status;
    // The reference at 82 stays within table 92 and waits until all its records are paired.
    return RunSecondPass(92, key_map_code::Table92, [](MergeRecord& r) { Translate(r, 82, key_map_code::Table92); });
}

// Table-91 rows of one source owner: matched by code (rows of the marked system record) or added
// under the owner's new key.
int32_t MergeTable91RowsOfOwner(int32_t oldOwner, bool matching) {
    // When matching, an added row goes to the target's own marked record; otherwise it goes to the
    // copy of its source owner, which must be in the map by now.
    const int32_t newOwner = matching ? FindMarkedTable90Record(2) : Mapped(key_map_code::Table90, oldOwner);
    MergeRule rule;
    rule.table = 91;
    rule.code = key_map_code::Table91;
    rule.searchOffset = 4;
    // Compares the owner as the source wrote it, since the filter runs before anything is
    // translated.
    rule.filter = [oldOwner](const MergeRecord& r) { return Field32(r, 15) == oldOwner; };
    rule.prepare = [](MergeRecord& r) {
        // The code is compared whole: the bytes behind its text end are cleared first.
        const std::string code = bytes::load_text(r.data(), 4, 9);
        bytes::store_text(r.data(), 4, 10, code);
    };
    // Refusing all candidates forces an add: the rows of a newly added owner are its own, even if
    // another owner has a row with the same code.
    if (!matching) rule.accept = [](const MergeRecord&, const MergeRecord&) { return false; };
    rule.onAdd = [newOwner](MergeRecord& r, const MergeRecord&) {
        SetField32(r, 15, newOwner);
        CopyTextAt(r, 19);
        return 0;
    };
    return RunMerge(rule);
}

int32_t MergeTable90() {
    MergeRule rule = NamedRule(90, key_map_code::Table90);
    // Records with byte 140 set are not merged; the loop below brings in the rows of those that
    // also have 2 in byte 14.
    rule.filter = [](const MergeRecord& r) { return Byte(r, 140) == 0; };
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 14); };
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        Translate(r, 20, key_map_code::Table92);
        Translate(r, 24, key_map_code::Table92);
        Translate(r, 32, key_map_code::Employees);
        CopyTextAt(r, 28);
        return 0;
    };
    MergeLocks rows;
    // An outer hold on table 91, since MergeTable91RowsOfOwner runs once for each owner and takes
    // and releases its own hold every time.
    if (!SourceTable(91).empty() && !rows.lock(91, RepoKeyField(91))) return 1;
    for (const MergeRecord& r : SourceTable(90)) {
        if (Byte(r, 140) != 0 && Byte(r, 14) == 2) {
            if (const int32_t status = MergeTable91RowsOfOwner(Field32(r, 0), true); status != 0) return status;
        }
    }
    if (const int32_t status = RunMerge(rule); status != 0) return status;
    if (const int32_t status =
            RunSecondPass(90, key_map_code::Table90, [](MergeRecord& r) { Translate(r, 16, key_map_code::Table90); });
        status != 0)
        return status;
    // Just the owners that were added get their rows copied. This has to follow the merge of table
    // 90, which makes the pairings that the new owners are read from.
    for (size_t i = 0; i < Import().keyMap.size(); ++i) {
        // A copy and not a reference: the call below adds pairings to the map, which can move its
        // entries in memory. Those new entries carry the code of table 91, so the loop passes over
        // them when it reaches them.
        const KeyMapEntry e = Import().keyMap.at(i);
        if (e.code != key_map_code::Table90 || e.added != 1) continue;
        if (const int32_t status = MergeTable91RowsOfOwner(e.oldKey, false); status != 0) return status;
    }
    return rows.writeBack();
}

int32_t MergeTable93() {
    // The first target record with the same field at 8 is the match. The resource at 4 is not
    // compared, so it is translated only when a copy is added.
    MergeRule rule;
    rule.table = 93;
    rule.searchOffset = 8;
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        Translate(r, 4, key_map_code::Resources);
        // Five attachment references, at 113, 117, 121, 125 and 129, each given a copy of its own.
        for (size_t at = 113; at <= 129; at += 4) CopyAttachmentAt(r, at);
        return 0;
    };
    return RunMerge(rule);
}

int32_t MergeUmlLinkTable() {
    // Matched by the field at 272 alone; the resource at 260 matters just for an added copy.
    MergeRule rule;
    rule.table = 95;
    rule.code = key_map_code::Table95;
    rule.searchOffset = 272;
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        Translate(r, 260, key_map_code::Resources);
        return 0;
    };
    return RunMerge(rule);
}

// The file name of a linked file's stored path: the name and extension when the path has a drive,
// else the whole stored text.
std::string AttachmentFileName(const std::string& stored) {
    // "C:\docs\plan.txt" and "C:plan.txt" both give "plan.txt". A text without a drive, such as
    // "docs\plan.txt", comes back whole, and StoredNamePath decides whether it will do as a file
    // name.
    if (stored.size() < 2 || stored[1] != ':') return stored;
    const size_t cut = stored.find_last_of("\\/");
    return stored.substr(cut == std::string::npos ? 2 : cut + 1);
}

std::string LowerName(std::string name) {
    // Changes the letters A to Z and leaves other bytes alone, so accented letters still differ by
    // case in the comparisons.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// The names, in small letters, of the files the open organisation owns in its folder: the
// organisation file, every process file and the report, notes and documentation files of each.
std::set<std::string> OwnedFileNames() {
    // Names are compared without their folders. For a path without a separator, find_last_of gives
    // npos, and npos + 1 is 0, so the whole path is kept.
    std::set<std::string> owned{LowerName(Organisation().fileName)};
    std::vector<ProcessRecordImage> processes;
    ReadAllProcessRecords(processes);
    for (const ProcessRecordImage& p : processes) {
        const std::string file = bytes::load_text(p.data(), kMergeProcessFileAt, kMergeProcessFileBytes);
        owned.insert(LowerName(file));
        for (const int kind : {derived_files::Reports, derived_files::Documentation})
            for (const std::string& path : ProcessSideFilePaths(file.c_str(), kind))
                owned.insert(LowerName(path.substr(path.find_last_of("\\/") + 1)));
    }
    return owned;
}

int32_t MergeFileAttachments() {
    // Taken once before the merge, so files that this merge copies do not count as owned; `copied`
    // keeps track of those.
    const std::set<std::string> owned = OwnedFileNames();
    std::set<std::string> copied;
    MergeRule rule;
    rule.table = kMergeAttachmentsTable;
    rule.code = key_map_code::Attachments;
    rule.searchOffset = 260;
    // Attachments of other kinds are not walked here; they come in with the records that refer to
    // them.
    rule.filter = [](const MergeRecord& r) { return Byte(r, 260) == kMergeFileAttachmentKind; };
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) {
        // Compares all 78 bytes of the path field, including what follows the end of the text.
        return std::memcmp(s.data() + kMergeAttachmentPath, t.data() + kMergeAttachmentPath, kMergeAttachmentPathBytes) == 0;
    };
    rule.onAdd = [&owned, &copied](MergeRecord& r, const MergeRecord&) {
        const std::string stored = bytes::load_text(r.data(), kMergeAttachmentPath, kMergeAttachmentPathBytes);
        const std::string name = AttachmentFileName(stored);
        const std::string source = StoredNamePath(Import().sourceFolder, name, kAttachmentPathChars);
        // An empty path means the name was not accepted. The status 1 ends the whole import, not
        // just this attachment.
        if (source.empty()) {
            RefuseImport(kMergeAttachmentRefused, RefusedNameLine(file_text::kAttachedFileRecord, stored));
            return 1;
        }
        // Copying such a file would replace one that the open organization uses itself, for
        // example a process file, so the import stops before anything is copied.
        if (owned.count(LowerName(name)) != 0) {
            RefuseImport(kMergeAttachmentOwned, RefusedNameLine(file_text::kAttachedFileRecord, stored));
            return 1;
        }
        // Paths of other folders may end in one name: the source folder holds one file of it.
        if (!copied.insert(LowerName(name)).second) return 0;
        const std::string target = OrgStoredPath(name, kAttachmentPathChars);
        // Noted before the copying starts, so that a file left behind by a copy that breaks off is
        // on record too.
        RememberImportTargetFile(target);
        CopyFileReporting(source, target);
        return 0;
    };
    return RunMerge(rule);
}

int32_t MergeTable72() {
    return RunMerge(TranslatedRule(
        72, 4,
        [](MergeRecord& r) {
            // Byte 8 tells what the key at 4 refers to: 0 a resource, 1 an employee, 2 a task,
            // each with a table-6 key of kind 10 at 9; 3 means two table-6 keys of kind 18, looked
            // up under code 68. Other values leave both keys as they are.
            switch (Byte(r, 8)) {
            case 0: Translate(r, 4, key_map_code::Resources); Translate(r, 9, key_map_code::ClassificationsOfKind(10)); break;
            case 1: Translate(r, 4, key_map_code::Employees); Translate(r, 9, key_map_code::ClassificationsOfKind(10)); break;
            case 2: Translate(r, 4, key_map_code::Tasks); Translate(r, 9, key_map_code::ClassificationsOfKind(10)); break;
            case 3:
                Translate(r, 4, key_map_code::ClassificationsOfKind(18));
                Translate(r, 9, key_map_code::ClassificationsOfKind(18));
                break;
            default: break;
            }
        },
        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 9); }));
}

}  // namespace

std::string SourceOrganisationPath() { return JoinFolder(Import().sourceFolder, Import().sourceFile); }

namespace {

// Every table of the source read once: one open and one directory check for the whole import, and
// every table taken from the same state of the file.
void ReadSourceOnce() {
    ImportSession& s = Import();
    if (s.sourceRead) return;
    // Set before the reading, so a source that cannot be read is tried once and then counts as
    // empty until the session is reset.
    s.sourceRead = true;
    ReadAllContainerRecords(SourceOrganisationPath(), s.sourceTables);
}

}  // namespace

bool SourceTableRead(int32_t table) {
    // Tells a table that was read and has no records from one that could not be read; SourceTable
    // gives an empty list for both.
    ReadSourceOnce();
    return Import().sourceTables.count(table) != 0;
}

const SourceRecords& SourceTable(int32_t table) {
    // Callers walk the returned list by reference while they merge. It stays in place as long as
    // the session is not reset.
    ReadSourceOnce();
    // A table the file did not give reads as empty, and is not added: SourceTableRead keeps saying so.
    static const SourceRecords kNone;
    const auto found = Import().sourceTables.find(table);
    return found == Import().sourceTables.end() ? kNone : found->second;
}

int32_t CopyLongText(int32_t oldKey) {
    MergeLocks locks;
    if (!locks.lock(kMergeTextsTable, 0)) return 0;
    int32_t fresh = 0;
    // A long text is spread over several records with one key. The first of them draws a fresh key
    // and the rest take the same one, so the copy stays together. If the source has no such text,
    // the result is 0.
    for (MergeRecord chunk : SourceTable(kMergeTextsTable)) {
        if (Field32(chunk, 0) != oldKey) continue;
        if (fresh == 0 && (fresh = NextRepoKey(kMergeTextsTable)) == 0) return 0;
        SetField32(chunk, 0, fresh);
        if (AddRecord(kMergeTextsTable, chunk) != 0) return 0;
    }
    return fresh;
}

int32_t CopyAttachmentRecord(int32_t oldKey, int32_t* counter) {
    MergeLocks locks;
    if (oldKey == 0 || !locks.lock(kMergeAttachmentsTable, 0)) return 0;
    for (MergeRecord a : SourceTable(kMergeAttachmentsTable)) {
        if (Field32(a, 0) != oldKey) continue;
        // A caller that numbers its copies itself passes the key to use through the counter, which
        // is read here but not moved on. Null or 0 makes this function draw a key.
        const int32_t key = counter && *counter != 0 ? *counter : NextRepoKey(kMergeAttachmentsTable);
        if (key == 0) return 0;
        SetField32(a, 0, key);
        CopyTextAt(a, 344);
        CopyTextAt(a, 348);
        // Ends at the first record with the key; an attachment is one record, unlike a long text.
        return AddRecord(kMergeAttachmentsTable, a) == 0 ? key : 0;
    }
    return 0;
}

int32_t CopyAttachmentsOfOwner(int32_t oldOwner, int32_t newOwner) {
    MergeLocks locks;
    if (!locks.lock(kMergeAttachmentsTable, 0)) return 0;
    // One key is drawn for the whole run and counted up by hand from there, so each record added
    // below has to move the counter by one.
    int32_t counter = NextRepoKey(kMergeAttachmentsTable);
    bool copied = false;
    for (MergeRecord a : SourceTable(kMergeAttachmentsTable)) {
        if (Field32(a, 356) != oldOwner) continue;
        // The second attachment named at 352 takes the current number and its owner the next. With
        // the counter at 40, the second one becomes 40, the record itself 41, and the counter ends
        // at 42.
        if (const int32_t further = Field32(a, 352); further != 0) {
            int32_t key = counter;
            SetField32(a, 352, CopyAttachmentRecord(further, &key));
            ++counter;
        }
        const int32_t oldKey = Field32(a, 0);
        SetField32(a, 0, counter);
        SetField32(a, 356, newOwner);
        CopyTextAt(a, 344);
        CopyTextAt(a, 348);
        if (AddRecord(kMergeAttachmentsTable, a) != 0) return 0;
        // The pairing serves RemapAddedEmployeeReferences, which still has to translate the
        // employee at 340; an attachment without an employee needs none.
        if (Field32(a, 340) != 0) Import().keyMap.add(key_map_code::Attachments, oldKey, counter, 1);
        ++counter;
        copied = true;
    }
    // The next number not used by this run, or 0 if the owner has no attachments or one could not
    // be added.
    return copied ? counter : 0;
}

int32_t CopyTable61Record(int32_t oldKey) {
    MergeLocks locks;
    if (oldKey == 0 || !locks.lock(kMergeExpressionRowsTable, 0)) return 0;
    int32_t fresh = 0;
    for (MergeRecord r : SourceTable(kMergeExpressionRowsTable)) {
        if (Field32(r, 0) != oldKey) continue;
        // All rows of one expression share the key drawn for the first of them, as the parts of a
        // long text do.
        if (fresh == 0 && (fresh = NextRepoKey(kMergeExpressionRowsTable)) == 0) return 0;
        SetField32(r, 0, fresh);
        // A row has two operands, each with a flag and a text: 8 and 10, 46 and 48. A flag of '1'
        // means that the text is the decimal key of a data field; other operands are copied as
        // they stand.
        for (const auto& [flag, text] : {std::pair<size_t, size_t>{8, 10}, {46, 48}}) {
            if (Byte(r, flag) != '1') continue;
            const std::string digits = bytes::load_text(r.data(), text, 36);
            char* end = nullptr;
            const long old = std::strtol(digits.c_str(), &end, 10);
            // If data field 12 became 57, the text "12" is replaced by "57"; a data field missing
            // from the map gives "0". The data fields must therefore be merged first.
            bytes::store_text(r.data(), text, 36, std::to_string(Mapped(key_map_code::DataFields, static_cast<int32_t>(old))));
        }
        if (AddRecord(kMergeExpressionRowsTable, r) != 0) return 0;
    }
    return fresh;
}

int32_t MergeTaskTable(int32_t onlyKey) {
    // Tasks of kind 10 stand for external processes and are known by the field at 262.
    MergeRule external;
    external.table = 10;
    external.code = key_map_code::Tasks;
    external.searchOffset = 262;
    external.filter = [](const MergeRecord& r) { return Byte(r, 4) == 10; };
    // This rule has no onAdd, so an added task of kind 10 keeps its other fields as the source has
    // them.
    external.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 4); };
    MergeRule plain;
    plain.table = 10;
    plain.code = key_map_code::Tasks;
    plain.searchOffset = 5;
    plain.filter = [](const MergeRecord& r) { return Byte(r, 4) != 10; };
    plain.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 4); };
    plain.onAdd = [](MergeRecord& r, const MergeRecord&) {
        Translate(r, 241, key_map_code::OrgUnits);
        Translate(r, 245, key_map_code::Resources);
        Translate(r, 249, key_map_code::OrgUnits);
        // Five references, at 289, 293, 297, 301 and 305, to table-6 records of kind 2, whose code
        // is 52.
        for (size_t at = 289; at <= 305; at += 4) Translate(r, at, key_map_code::ClassificationsOfKind(2));
        CopyAttachmentAt(r, 280);
        CopyTextAt(r, 284);
        return 0;
    };
    // A key of 0 means all tasks. With a single key both rules are run, but their filters exclude
    // each other, so one of them at most finds the task.
    auto only = [onlyKey](const MergeRecord& r) { return onlyKey == 0 || Field32(r, 0) == onlyKey; };
    if (onlyKey != 0) {
        int32_t known = 0;
        // An earlier request already brought this task in. Merging it again could add a second
        // pairing or a second copy.
        if (Import().keyMap.lookUp(key_map_code::Tasks, onlyKey, &known)) return 0;
    }
    if (const int32_t status = RunMerge(external, only); status != 0) return status;
    return RunMerge(plain, only);
}

int32_t MergeBitmapLibraryTable(int32_t onlyKey) {
    const SourceRecords& source = SourceTable(51);
    if (source.empty()) return 0;
    MergeLocks locks;
    if (!locks.lock(51, 0)) return 1;
    SourceRecords targets;
    // Bitmaps have no name to search by, so the common procedure is not used: each source picture
    // is compared with all the target's pictures. The list is taken before anything is added, so
    // new bitmaps are not compared with one another.
    CopyRecordsInIndexOrder(51, 0, targets);
    SourceRecords unmatched;
    for (const MergeRecord& s : source) {
        if (onlyKey != 0 && Field32(s, 0) != onlyKey) continue;
        int32_t known = 0;
        // When bitmaps are imported one at a time, this keeps one that several phi types use from
        // being added again.
        if (Import().keyMap.lookUp(key_map_code::Bitmaps, Field32(s, 0), &known)) continue;
        const MergeRecord* match = nullptr;
        for (const MergeRecord& t : targets) {
            // A record too short to hold a whole picture matches nothing and is added.
            if (t.size() >= kMergeBitmapData + kMergeBitmapBytes && s.size() >= kMergeBitmapData + kMergeBitmapBytes &&
                std::memcmp(s.data() + kMergeBitmapData, t.data() + kMergeBitmapData, kMergeBitmapBytes) == 0) {
                match = &t;
                break;
            }
        }
        if (match)
            Import().keyMap.add(key_map_code::Bitmaps, Field32(s, 0), Field32(*match, 0), 0);
        else
            unmatched.push_back(s);
    }
    for (MergeRecord r : unmatched) {
        const int32_t fresh = NextRepoKey(51);
        if (fresh == 0) return repo_status::NoMemory;
        // The pairing reads the old key from the record, so it has to be made before the next line
        // overwrites it.
        Import().keyMap.add(key_map_code::Bitmaps, Field32(r, 0), fresh, 1);
        SetField32(r, 0, fresh);
        if (const int32_t status = AddRecord(51, r); status != 0) return status;
    }
    return locks.writeBack();
}

// The bitmap number of a phi type is a 16-bit value at 45; bytes 47 and 48 are carried unchanged.
int32_t MergePhiTypeTable(int32_t onlyKey) {
    MergeRule rule = NamedRule(11, key_map_code::PhiTypes);
    rule.onAdd = [onlyKey](MergeRecord& r, const MergeRecord&) {
        const int32_t bitmap = bytes::load_u16(r.data(), 45);
        // With a single phi type, its bitmap is brought in first so that the translation below
        // finds it; in a full import the bitmap step has already run. Bitmap 0 must not be passed
        // on, since MergeBitmapLibraryTable takes 0 to mean all bitmaps.
        if (onlyKey != 0 && bitmap != 0) {
            if (const int32_t status = MergeBitmapLibraryTable(bitmap); status != 0) return status;
        }
        bytes::store_u16(r.data(), 45, static_cast<uint16_t>(Mapped(key_map_code::Bitmaps, bitmap)));
        return 0;
    };
    if (onlyKey != 0) {
        int32_t known = 0;
        if (Import().keyMap.lookUp(key_map_code::PhiTypes, onlyKey, &known)) return 0;
    }
    return RunMerge(rule, [onlyKey](const MergeRecord& r) { return onlyKey == 0 || Field32(r, 0) == onlyKey; });
}

int32_t MergePhiTable(int32_t onlyKey) {
    // The phi type at 94 must be in the map before this runs. A caller that asks for a single phi
    // has to merge its type first, or the copy gets type 0.
    MergeRule rule = NamedRule(12, key_map_code::Phis);
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        Translate(r, 94, key_map_code::PhiTypes);
        CopyAttachmentAt(r, 98);
        CopyTextAt(r, 102);
        return 0;
    };
    if (onlyKey != 0) {
        int32_t known = 0;
        if (Import().keyMap.lookUp(key_map_code::Phis, onlyKey, &known)) return 0;
    }
    return RunMerge(rule, [onlyKey](const MergeRecord& r) { return onlyKey == 0 || Field32(r, 0) == onlyKey; });
}

// The phi key is a source key: the last function tests the source record before its phi at 4 is
// translated. 0 takes the records of all phis.
int32_t MergeTable65(int32_t phiKey) {
    return RunMerge(TranslatedRule(
                        65, 4,
                        [](MergeRecord& r) {
                            Translate(r, 4, key_map_code::Phis);
                            Translate(r, 8, key_map_code::DataFields);
                        },
                        [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 8); }),
                    [phiKey](const MergeRecord& r) { return phiKey == 0 || Field32(r, 4) == phiKey; });
}

int32_t MergeDecisionTable(int32_t onlyKey, int32_t phiKey) {
    MergeRule rule = NamedRule(39, key_map_code::Decisions);
    // Translated before the match, so that accept compares the phi with target keys. The phis must
    // be in the map by then.
    rule.prepare = [](MergeRecord& r) { Translate(r, 44, key_map_code::Phis); };
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) { return SameByte(s, t, 48) && Same32(s, t, 44); };
    rule.numberedNames = true;
    if (phiKey != 0) rule.searchOffset = 44;   // the decisions of one phi, found by the translated phi
    auto only = [onlyKey, phiKey](const MergeRecord& r) {
        int32_t known = 0;
        // Decisions that an earlier request paired are passed over, so asking for a phi after one
        // of its decisions does not add that decision twice.
        if (Import().keyMap.lookUp(key_map_code::Decisions, Field32(r, 0), &known)) return false;
        // A single decision key takes precedence; the phi key is looked at just when no decision
        // is named.
        if (onlyKey != 0) return Field32(r, 0) == onlyKey;
        return phiKey == 0 || Field32(r, 44) == phiKey;
    };
    return RunMerge(rule, only);
}

int32_t MergeChoiceTable(int32_t decisionKey) {
    MergeLocks locks;
    // Each added choice may copy a text and expression rows. Holding these tables around the merge
    // keeps the holds taken inside those copies from being the outermost ones.
    if (!locks.lock(47, 1) || !locks.lock(kMergeTextsTable, 0) || !locks.lock(kMergeExpressionRowsTable, 0)) return 1;
    MergeRule rule = NamedRule(47, key_map_code::Choices);
    rule.prepare = [](MergeRecord& r) { Translate(r, 40, key_map_code::Decisions); };
    // The decision has to agree as well, because choices of different decisions may share a name.
    rule.accept = [](const MergeRecord& s, const MergeRecord& t) { return Same32(s, t, 40); };
    rule.onAdd = [](MergeRecord& r, const MergeRecord&) {
        // A choice without an expression has 0 here, and CopyTable61Record returns 0 for it.
        SetField32(r, 50, CopyTable61Record(Field32(r, 50)));
        CopyTextAt(r, 55);
        return 0;
    };
    auto only = [decisionKey](const MergeRecord& r) {
        int32_t known = 0;
        if (Import().keyMap.lookUp(key_map_code::Choices, Field32(r, 0), &known)) return false;
        return decisionKey == 0 || Field32(r, 40) == decisionKey;
    };
    if (const int32_t status = RunMerge(rule, only); status != 0) return status;
    return locks.writeBack();
}

DecisionTablesLock::DecisionTablesLock() {
    const int32_t locks[5][2] = {{39, 1}, {39, 3}, {47, 1}, {kMergeTextsTable, 0}, {kMergeExpressionRowsTable, 0}};
    // A failed hold does not end the loop; the caller asks failed() and gives up, and the
    // destructor releases those that were obtained.
    for (int i = 0; i < 5; ++i) {
        codes_[i] = LockRepoTable(locks[i][0], locks[i][1]);
        if (codes_[i] == repo_lock::Failed) failed_ = true;
    }
}

DecisionTablesLock::~DecisionTablesLock() {
    // Must list the same tables and fields in the same order as the constructor, because codes_ is
    // matched to them by position. The release goes backwards.
    const int32_t locks[5][2] = {{39, 1}, {39, 3}, {47, 1}, {kMergeTextsTable, 0}, {kMergeExpressionRowsTable, 0}};
    for (int i = 4; i >= 0; --i) {
        if (codes_[i] == repo_lock::Failed) continue;
        if (codes_[i] == repo_lock::Loaded) WriteRepoTableBack(locks[i][0]);
        ReleaseRepoTable(codes_[i], locks[i][0], locks[i][1]);
    }
}

int32_t MergeRepositoryTables(int32_t* failedTable) {
    const bool all = Import().importAll;
    // Stays 0 when the shared holds cannot be taken or the last write fails, since neither belongs
    // to one step.
    if (failedTable) *failedTable = 0;
    // Texts, attachments and expression rows are held over every step and written back once.
    MergeLocks shared;
    if (!shared.lock(kMergeTextsTable, 0) || !shared.lock(kMergeAttachmentsTable, 0) || !shared.lock(kMergeExpressionRowsTable, 0)) return 1;
    // Each step with the table it merges (the first of those it merges), for the message of a failure.
    struct Step {
        int32_t table;
        std::function<int32_t()> run;
    };
    // The order carries the references. Calendars and currencies come before resources, resources
    // before organization units, both before employees, and procedures before the tables that link
    // them. Attachments owned by resources must exist before the employee references are
    // translated. A step moved ahead of one it depends on would not fail: its references would
    // silently become 0.
    const Step steps[] = {
        {58, MergeDataFieldTable},
        {68, [] { return MergeNamedOnly(68, key_map_code::Table68); }},
        {5, [] { return MergeNamedOnly(5, key_map_code::Currencies); }},
        {8, [] { return MergeNamedOnly(8, key_map_code::Calendars); }},
        {9, CopyCalendarData},
        {6, MergeTable6},
        {3, MergeResourceTable},
        {29, [] { return MergeNamedOnly(29, key_map_code::Table29); }},
        {30, MergeLocationTable},
        {2, MergeOrgUnitTable},
        {4, MergeTable4},
        {26, MergeEmployeeTable},
        {26, RemapAddedEmployeeReferences},
        {27, MergeTable27},
        {67, MergeTable67},
        {10, [all] { return all ? MergeTaskTable(0) : 0; }},
        {51, [all] { return all ? MergeBitmapLibraryTable(0) : 0; }},
        {11, [all] { return all ? MergePhiTypeTable(0) : 0; }},
        {12, [all] { return all ? MergePhiTable(0) : 0; }},
        {65, [all] { return all ? MergeTable65(0) : 0; }},
        {59, MergeDataStructureTable},
        {60, MergeTable60},
        {88, [] { return MergeNamedOnly(88, key_map_code::Table88); }},
        {73, MergeTable73},
        {39,
         [all] {
             // Without the import-all choice, tasks, bitmaps, phi types, phis, table 65, decisions
             // and choices are skipped here; their functions then serve single keys.
             if (!all) return 0;
             // One lock spans both merges, since choices translate their decision through the
             // pairings that the decisions have just made.
             DecisionTablesLock decisions;
             if (decisions.failed()) return 1;
             if (const int32_t status = MergeDecisionTable(0, 0); status != 0) return status;
             return MergeChoiceTable(0);
         }},
        {78, MergeProcedureTable},
        {79, [] { return MergeProcedurePairTable(79); }},
        {81, [] { return MergeProcedurePairTable(81); }},
        {82, MergeTable82},
        {84, MergeTable84},
        {92, MergeTable92},
        {90, MergeTable90},
        {93, MergeTable93},
        {95, MergeUmlLinkTable},
        {44, MergeFileAttachments},
        {72, MergeTable72},
    };
    for (const Step& step : steps) {
        // The first failing step ends the run; what earlier steps merged is not taken back here.
        if (const int32_t status = step.run(); status != 0) {
            if (failedTable) *failedTable = step.table;
            return status;
        }
    }
    return shared.writeBack();
}

std::string MergeStepText(int32_t table) {
    static const struct {
        int32_t table;
        const char* what;
    } kNamed[] = {
        {2, "organization units"}, {3, "resources"},   {5, "currencies"}, {8, "calendars"},  {10, "tasks"},
        {11, "phi types"},         {12, "phis"},       {26, "employees"}, {30, "locations"}, {39, "decisions"},
        {44, "attachments"},       {51, "bitmap library"}, {58, "data fields"}, {78, "procedures"},
    };
    // Table 26 gives "merging table 26 (employees) of the source organization"; a table without a
    // name in the list, such as 27, gives the number alone.
    std::string text = "merging table " + std::to_string(table);
    for (const auto& n : kNamed)
        if (n.table == table) text += std::string(" (") + n.what + ")";
    return text + " of the source organization";
}
