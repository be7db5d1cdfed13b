// The steps of the data-version upgrade that work on the organisation's own tables: names padded
// or filled in, notes sections added, texts moved to long texts, duplicates removed.
#include "app/repository/org_upgrade_sequence.h"

#include "app/repository/default_records.h"

#include "shared/notesxml/notes_xml.h"
#include "app/documents/item_names.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_passes.h"
#include "app/documents/record_getters.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/data_structures.h"
#include "app/documents/default_names.h"
#include "app/base/typed_value_text.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace df = records::data_field_record;
namespace dm = records::data_structure_table;
namespace att = records::attachment_table;
namespace dec = records::decision_table;
namespace task = records::task_table;
namespace unit = records::org_unit_table;
namespace proc = records::procedure_table;
namespace pr = records::process_record;

namespace {

constexpr int kExpressionNameSize = 36;
constexpr uint8_t kFunctionUnit = 2;
constexpr uint8_t kLinkedFileKind = 12;
constexpr uint8_t kPredefinedMemberKind = 1;
constexpr uint8_t kDefaultStructureKind = 2;
constexpr const char kPhiStateName[] = "Phi State";

// Where each table that gets a notes section keeps its notes key.
int32_t NotesKeyOffset(int32_t table) {
    if (table == records::task_table::table.number) return static_cast<int32_t>(task::long_text.offset);
    if (table == records::workflow_level_record::table.number) return static_cast<int32_t>(records::workflow_level_record::long_text.offset);
    return -1;
}

using Records = std::vector<std::vector<uint8_t>>;

// The text of a notes section of a stored text; empty when it has none.
std::string SectionText(const std::string& whole, int section) {
    std::vector<char> work(whole.begin(), whole.end());
    work.push_back(0);
    const int length = ExtractNoteSection(work.data(), section);
    return std::string(work.data(), static_cast<size_t>(length));
}

// The text with `section` added, wrapped, inside the document's closing tag.
std::string WithSection(const std::string& whole, const std::string& text, int section) {
    HGLOBAL block = NewTextBlock(text);
    if (!block) return whole;
    WrapNoteSection(&block, section);
    const std::string wrapped = BlockText(block);
    GlobalFree(block);
    const std::string closing = "</Notes>";
    const size_t end = whole.rfind(closing);
    if (end == std::string::npos) return whole + wrapped;
    return whole.substr(0, end) + wrapped + whole.substr(end);
}

// Gives the notes of every record of the table `section`, copied from `from`, where it is empty.
// With `onlyWhenSourceHoldsText` a text whose `from` section is empty is left alone.
void AddNoteSection(int32_t table, int section, int from, bool onlyWhenSourceHoldsText) {
    const int32_t at = NotesKeyOffset(table);
    std::vector<int32_t> keys;
    if (WalkTableInIndexOrder(table, 0, [&](const uint8_t* r) {
            const int32_t key = bytes::load_i32(r, static_cast<size_t>(at));
            if (key != 0) keys.push_back(key);
        }) != repo_status::Ok)
        return;
    for (int32_t key : keys) {
        int32_t length = 0;
        HGLOBAL stored = ReadLongText(key, &length, 0);
        if (!stored) continue;
        const std::string whole = BlockText(stored);
        GlobalFree(stored);
        if (!SectionText(whole, section).empty()) continue;
        const std::string source = SectionText(whole, from);
        if (onlyWhenSourceHoldsText && source.empty()) continue;
        const std::string changed = WithSection(whole, source, section);
        HGLOBAL block = NewTextBlock(changed);
        if (!block) continue;
        ReplaceLongText(key, &block, static_cast<int32_t>(changed.size()), 0);
        GlobalFree(block);
    }
    SaveOrgTextsTable();
}

// The identifier of a data field or a member name, made from a name.
void NameFromInto(const std::string& source, uint8_t* target) {
    char name[300] = {};
    std::strncpy(name, source.c_str(), sizeof name - 1);
    DefaultNameFrom(name, reinterpret_cast<char*>(target));
    SanitizeExpressionName(reinterpret_cast<char*>(target));
}

std::string DataFieldName(int32_t key) {
    std::vector<uint8_t> record;
    if (FindFirstRecord(records::data_field_record::table.number, df::key_index, &key, record) != repo_status::Ok) return std::string();
    return records::RecordView(record.data(), record.size()).get(records::TextField{df::name.offset, df::name.width});
}

}  // namespace

void PadChoiceNames() {
    RepoTableLock byKey(records::choice_table::table.number, records::choice_table::key_index);
    if (byKey.failed()) return;
    UpdateRecordsInIndexOrder(records::choice_table::table.number, 0, [](uint8_t* r) {
        PadWithBlanks(reinterpret_cast<char*>(r + records::choice_table::name.offset), kFilledNameChars);
    });
    WriteRepoTableBack(records::choice_table::table.number);
}

void CopyFieldNotesToMembers() {
    RepoTableLock fields(records::data_field_record::table.number, df::key_index);
    if (fields.failed()) return;
    UpdateEachRecord(records::data_structure_table::table.number, dm::key_index, true, [](uint8_t* r) {
        records::RecordSpan member(r, dm::size);
        if (member.get(dm::long_text) != 0) return false;
        std::vector<uint8_t> field;
        const int32_t fieldKey = member.get(dm::member_field);
        if (FindFirstRecord(records::data_field_record::table.number, df::key_index, &fieldKey, field) != repo_status::Ok)
            return false;
        const int32_t notes = records::RecordView(field.data(), field.size()).get(df::long_text);
        if (notes == 0) return false;
        member.set(dm::long_text, CopyNoteText(notes));
        return true;
    });
}

void AddTaskNoteSection4() { AddNoteSection(records::task_table::table.number, 4, kGeneralNoteSection, false); }

void AddNoteSection6(int32_t table) {
    if (NotesKeyOffset(table) < 0) return;
    AddNoteSection(table, 6, 0, true);
}

void FillDataFieldIdentifiers() {
    UpdateEachRecord(records::data_field_record::table.number, df::key_index, true, [](uint8_t* r) {
        NameFromInto(records::RecordView(r, df::size).get(records::TextField{df::name.offset, df::name.width}),
                     r + df::identifier.offset);
        return true;
    });
}

void FillMemberNames() {
    RepoTableLock fieldsByKey(records::data_field_record::table.number, df::key_index);
    if (fieldsByKey.failed()) return;
    UpdateEachRecord(records::data_structure_table::table.number, dm::key_index, true, [](uint8_t* r) {
        const std::string name = DataFieldName(records::RecordView(r, dm::size).get(dm::member_field));
        if (name.empty()) return false;
        NameFromInto(name, r + dm::member_name.offset);
        return true;
    });
}

void ResetTaskKind4() {
    UpdateEachRecord(records::task_table::table.number, task::key_index, true, [](uint8_t* r) {
        records::RecordSpan t(r, task::size);
        if (t.get(task::kind) != 4) return false;
        t.set(task::kind, 1);
        return true;
    });
}

void UpgradeProcessDataStructures() {
    FillDataFieldIdentifiers();
    FillMemberNames();
    {
        RepoTableLock fieldsByKey(records::data_field_record::table.number, df::key_index);
        RepoTableLock fieldsByKind(records::data_field_record::table.number, df::system_kind_index);
        if (fieldsByKey.failed() || fieldsByKind.failed()) return;
        Records defaults;
        const int32_t kind = kDefaultStructureKind;
        int32_t defaultStructure = 0;
        if (FindRecords(records::data_field_record::table.number, df::system_kind_index, &kind, defaults) == repo_status::Ok && !defaults.empty())
            defaultStructure = bytes::load_i32(defaults.front().data(), df::key.offset);
        auto usable = [](int32_t key) {
            if (key == 0) return false;
            std::vector<uint8_t> field;
            if (FindFirstRecord(records::data_field_record::table.number, df::key_index, &key, field) != repo_status::Ok) return false;
            records::RecordView f(field.data(), field.size());
            return f.get(df::data_type) == kStructDataType && f.get(df::system_kind) != kPredefinedMemberKind;
        };
        // In the loaded table: the next write of table 45 takes the keys to the organisation file.
        UpdateRecordsInIndexOrder(records::process_record::table.number, pr::id_index, [&](uint8_t* r) {
            records::RecordSpan process(r, pr::size.bytes);
            for (records::Int32Field f : {pr::first_structure, pr::second_structure})
                if (!usable(process.get(f))) process.set(f, defaultStructure);
        });
    }
    ForEachClosedProcess(FillProcessIdentifiers);
}

void MoveLinkTextsToLongTexts() {
    RepoTableLock byKey(records::attachment_table::table.number, att::key_index);
    if (byKey.failed()) return;
    UpdateRecordsInIndexOrder(records::attachment_table::table.number, att::key_index, [](uint8_t* r) {
        const int32_t reference = bytes::load_i32(r, att::long_text.offset);
        if (reference == 0) return;
        char text[300] = {};
        GetRepoItemName(records::attachment_table::table.number, reference, text, 0);
        HGLOBAL block = NewTextBlock(text);
        if (!block) return;
        bytes::store_i32(r, att::long_text.offset, StoreNewLongText(&block, static_cast<int32_t>(std::strlen(text)), 0));
        GlobalFree(block);
    });
    SaveOrgTextsTable();
    WriteRepoTableBack(records::attachment_table::table.number);
}

void RemoveDuplicateTable44Records() {
    RepoTableLock byKey(records::attachment_table::table.number, att::key_index);
    RepoTableLock byKind(records::attachment_table::table.number, att::kind_index);
    if (byKey.failed() || byKind.failed()) return;
    const int32_t kind = kLinkedFileKind;
    for (bool deleted = true; deleted;) {
        deleted = false;
        Records linked;
        if (FindRecords(records::attachment_table::table.number, att::kind_index, &kind, linked) != repo_status::Ok) break;
        for (size_t i = 0; i < linked.size() && !deleted; ++i) {
            records::RecordView a(linked[i].data(), linked[i].size());
            for (size_t j = 0; j < linked.size(); ++j) {
                records::RecordView b(linked[j].data(), linked[j].size());
                if (b.get(att::key) == a.get(att::key) || b.get(att::shown_text) != a.get(att::shown_text)) continue;
                if (WriteRepoRecord(repo_write::Delete, records::attachment_table::table.number, linked[j].data()) != repo_status::Ok) break;
                deleted = true;
            }
        }
    }
    WriteRepoTableBack(records::attachment_table::table.number);
}

void CleanPhiStateDecisions() {
    RepoTableLock decisionsByKey(records::decision_table::table.number, dec::key_index);
    RepoTableLock decisionsByPhi(records::decision_table::table.number, dec::phi_index);
    RepoTableLock phis(records::phi_table::table.number, records::phi_table::key_index);
    if (decisionsByKey.failed() || decisionsByPhi.failed() || phis.failed()) return;
    Records decisions;
    CopyRecordsInIndexOrder(records::decision_table::table.number, dec::phi_index, decisions);
    int32_t kept = 0;
    for (std::vector<uint8_t>& image : decisions) {
        records::RecordSpan d(image.data(), image.size());
        const int32_t phi = d.get(dec::phi);
        if (phi == 0) continue;
        std::vector<uint8_t> phiRecord;
        const bool exists = FindFirstRecord(records::phi_table::table.number, records::phi_table::key_index, &phi, phiRecord) == repo_status::Ok;
        if (!exists || phi == kept) {
            WriteRepoRecord(repo_write::Delete, records::decision_table::table.number, image.data());
            continue;
        }
        kept = phi;
        d.set(dec::name, kPhiStateName);
        WriteRepoRecord(repo_write::Update, records::decision_table::table.number, image.data());
    }
    WriteRepoTableBack(records::decision_table::table.number);
}

void DeleteOrphanProcedureLinks() {
    namespace link = records::goal_rule_link_table;
    RepoTableLock byKey(link::table.number, link::key_index);
    if (byKey.failed()) return;
    Records links;
    CopyRecordsInIndexOrder(link::table.number, link::key_index, links);
    for (const std::vector<uint8_t>& image : links) {
        records::RecordView l(image.data(), image.size());
        if (GetProcedureKind(l.get(link::rule)) != 0 || GetProcedureKind(l.get(link::procedure)) != 0) continue;
        if (WriteRepoRecord(repo_write::Delete, link::table.number, image.data()) != repo_status::Ok) break;
    }
    WriteRepoTableBack(link::table.number);
}
