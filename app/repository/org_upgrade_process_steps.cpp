// The work of the upgrade's per-process passes, on the current process: main roles marked,
// mapping targets reset, identifiers filled in or cleaned, integration-server tasks marked; and
// the integration-server names of the organisation's data fields and members.
#include "app/repository/org_upgrade_sequence.h"

#include "app/repository/default_records.h"

#include "app/base/frame_state.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/text_records.h"
#include "app/repository/data_structures.h"
#include "app/base/default_names.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace el = records::element_record;
namespace ra = records::role_assignment_table;
namespace ph = records::process_header;
namespace df = records::data_field_record;
namespace dm = records::data_structure_table;

namespace {

// Each function is one pass over repository records, changing them in place and writing them back
// through the store. The passes for roles, identifiers and tasks work on whichever process is
// current, so the caller must select it first. The process header is not part of the element walk
// and is read, changed and written separately. Most passes return without a status: a failed lock
// or read just leaves the records concerned unchanged. The task pass also updates the diagram's
// shapes in memory, so that they agree with the stored records.
constexpr int kIdentifierTailChars = 35;
constexpr uint8_t kTaskKind = 1;
constexpr uint8_t kUserField = 0;

using Records = std::vector<std::vector<uint8_t>>;

// Every element record of the current process, updated after `change` when it answers true.
void UpdateElements(const std::function<bool(records::RecordSpan&)>& change) {
    UpdateEachRecord(records::element_record::table.number, el::key_index, false, [&](uint8_t* r) {
        // The walk hands over a bare pointer, and the span adds the record length that typed field
        // access needs. The answer of `change` is passed on and decides whether the record is
        // written back.
        records::RecordSpan element(r, el::size);
        return change(element);
    });
}

// The pointer leads into the record itself, so text written through it changes the record. The
// field's width is not carried along, and whoever writes must keep within it.
char* TextAt(records::RecordSpan& r, records::TextField f) { return reinterpret_cast<char*>(r.data() + f.offset); }

}  // namespace

void MarkMainRoleAssignments() {
    // All three locks are taken before anything is read, and if one fails no assignment is
    // changed. They are held until the function returns, across both the lookups and the updates.
    RepoTableLock elements(records::element_record::table.number, el::key_index);
    RepoTableLock byKey(records::role_assignment_table::table.number, ra::key_index);
    RepoTableLock byElement(records::role_assignment_table::table.number, ra::element_index);
    if (elements.failed() || byKey.failed() || byElement.failed()) return;
    Records all;
    CopyRecordsInIndexOrder(records::element_record::table.number, el::key_index, all);
    for (const std::vector<uint8_t>& image : all) {
        records::RecordView element(image.data(), image.size());
        const int32_t role = element.get(el::role);
        // Role 0 means that the element has no role, so no assignment can be its main one.
        if (role == 0) continue;
        const int32_t key = element.get(el::key);
        Records assignments;
        if (FindRecords(records::role_assignment_table::table.number, ra::element_index, &key, assignments) != repo_status::Ok) continue;
        for (std::vector<uint8_t>& a : assignments) {
            records::RecordSpan assignment(a.data(), a.size());
            // Only an assignment of the element's own role with a share of exactly 1.0 qualifies.
            // For role 7 with assignments {7, 0.5}, {3, 1.0}, {7, 1.0}, {7, 1.0}, the third is
            // marked, and the break leaves the fourth alone.
            if (assignment.get(ra::role) != role || assignment.get(ra::share) != 1.0f) continue;
            assignment.set(ra::own_role, 1);
            WriteRepoRecord(repo_write::Update, records::role_assignment_table::table.number, a.data());
            break;
        }
    }
}

void ResetDataMappingTargets() {
    UpdateRecordsInIndexOrder(records::data_mapping_row_table::table.number, 0, [](uint8_t* r) {
        // Every mapping row is overwritten whatever index it held, so running this pass again
        // would also wipe indexes set since.
        bytes::store_i32(r, records::data_mapping_row_table::array_index.offset, -1);
    });
}

void FillProcessIdentifiers() {
    std::vector<uint8_t> header(ph::size.bytes, 0);
    // If the header cannot be read it is not written either, which keeps the zeroed buffer from
    // replacing it. The elements are processed in both cases.
    if (ReadCurrentProcessHeader(header.data()) == 0) {
        records::RecordSpan h(header.data(), header.size());
        DefaultNameFrom(TextAt(h, records::TextField{ph::name.offset, ph::name.width}), TextAt(h, ph::identifier));
        UpdateProcessHeader(CurrentProcessId(), header.data());
    }
    UpdateElements([](records::RecordSpan& element) {
        // Two bytes of the number text are copied and the third stays 0 as the terminator, so the
        // bytes '1' and '2' give the suffix "12". It is passed on together with the element's name
        // to form the identifier.
        char suffix[3] = {};
        std::memcpy(suffix, element.data() + el::number_text.offset, 2);
        DefaultIdentifierFrom(TextAt(element, records::TextField{el::name.offset, el::name.width}), suffix,
                              TextAt(element, el::identifier));
        // Every element is written back, as the identifier is worked out anew for each one.
        return true;
    });
}

void ClearIdentifierTails() {
    std::vector<uint8_t> header(ph::size.bytes, 0);
    if (ReadCurrentProcessHeader(header.data()) == 0) {
        records::RecordSpan h(header.data(), header.size());
        // The identifier is edited inside the header buffer, and the whole header is then written
        // back. The elements below get the same treatment with the same limit of 35.
        ClearTextTailBytes(TextAt(h, ph::identifier), kIdentifierTailChars);
        UpdateProcessHeader(CurrentProcessId(), header.data());
    }
    UpdateElements([](records::RecordSpan& element) {
        ClearTextTailBytes(TextAt(element, el::identifier), kIdentifierTailChars);
        return true;
    });
}

void WriteJyFieldNames() {
    UpdateEachRecord(records::data_field_record::table.number, df::key_index, true, [](uint8_t* r) {
        // The record is worked on in place and stored when the lambda returns true. Default verbs
        // are added only for structure fields whose system kind is 0, and they are requested by
        // the field's key.
        Write_jy(r);
        records::RecordView field(r, df::size);
        if (field.get(df::data_type) == kStructDataType && field.get(df::system_kind) == kUserField)
            AddDefaultVerbs(field.get(df::key));
        return true;
    });
}

void WriteJyMemberNames() {
    UpdateEachRecord(records::data_structure_table::table.number, dm::key_index, true, [](uint8_t* r) {
        WriteStructJyName(r);
        return true;
    });
}

void MarkJyTasks() {
    std::vector<int32_t> marked;
    {
        // The inner block limits the lock to the work on the table; it is released before the
        // shapes are touched. Only the keys in `marked` are carried over.
        RepoTableLock byKind(records::element_record::table.number, el::kind_index);
        if (byKind.failed()) return;
        Records tasks;
        const int32_t kind = kTaskKind;
        if (FindRecords(records::element_record::table.number, el::kind_index, &kind, tasks) != repo_status::Ok) tasks.clear();
        for (std::vector<uint8_t>& image : tasks) {
            records::RecordSpan task(image.data(), image.size());
            const int32_t application = task.get(el::application);
            std::vector<uint8_t> resource;
            // The tests run in this order because each needs the one before: an application must
            // be set, its resource record must be found, and only then can that record be
            // examined. A task that fails any of them keeps its present flag.
            if (application == 0 ||
                FindFirstRecord(records::resource_table::table.number, records::resource_table::key_index, &application,
                                resource) != repo_status::Ok ||
                IsLumbraneAppRec(resource.data(), HostServicesWindow()) == 0)
                continue;
            task.set(el::integration_application, 1);
            // A key is remembered only when its record was stored, so no shape is marked for a
            // task whose update failed.
            if (WriteRepoRecord(repo_write::Update, records::element_record::table.number, image.data()) == repo_status::Ok)
                marked.push_back(task.get(el::key));
        }
    }
    if (marked.empty()) return;
    // The task shapes of the marked elements.
    ElementArray array;
    // Connectors come first in the array, so the search starts behind the last one: with the last
    // connector at 4 and a count of 9, indexes 5 to 8 are visited.
    for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
        uint8_t* shape = array.at(i);
        // Deleted shapes keep their place in the array and have to be skipped explicitly.
        if (IsElementDeleted(shape) || shape[diagram_element::kKind] != kTaskKind) continue;
        if (std::find(marked.begin(), marked.end(), ElementObjectId(shape)) != marked.end()) shape[diagram_element::kAux3] = 1;
    }
}

void MoveMappingTextsToTextRecords() {
    // One lock on the text records covers both tables below, and without it neither is changed.
    RepoTableLock textRecords(records::text_record::table.number, records::text_record::key_index);
    if (textRecords.failed()) return;
    // The two tables differ only in where the text and the id of its text record lie, so both go
    // through the same lambda.
    auto move = [](int32_t table, records::TextField text, records::Int32Field id) {
        UpdateRecordsInIndexOrder(table, 0, [&](uint8_t* r) {
            const std::string value = bytes::load_text(r, text.offset, text.width);
            // A row without text keeps the id it has, and no text record is stored for it.
            if (value.empty()) return;
            // The row's present id goes in with the text, and the id that comes back replaces it,
            // so the row refers to the record that now holds the text. The row's own text field is
            // left as it is.
            bytes::store_i32(r, id.offset, StoreTextRecord(value.c_str(), bytes::load_i32(r, id.offset)));
        });
    };
    move(records::data_mapping_row_table::table.number, records::data_mapping_row_table::mapping_text,
         records::data_mapping_row_table::text_row);
    move(records::table_97::table.number, records::table_97::mapping_text, records::table_97::text_row);
}
