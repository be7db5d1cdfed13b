// The connector link records of the current process (repository table 17, one per connector that
// joins two objects, keyed by the connector's object id) as the editor reads and writes them, and
// the element record values that the connector rules read. A failing repository status is shown at
// once in the "Data Server Error No:" box and the diagram array is left as it was; every successful
// write marks the process's diagram changed and tells the open views of the process.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"

#include "app/base/message_boxes.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/memory.h"
#include "shared/records/process_records.h"

#include <cstring>

namespace de = diagram_element;
namespace cl = records::connector_link_table;

namespace {

constexpr uint8_t kNewLinkAmountUnit = 2;   // hours
constexpr int32_t kBranchChangeKind = 9;    // a decision's branch left the process
constexpr char kProcessViews = 'P';

void NoteLinkWritten() {
    SetDialogChanged(CurrentDiagramWindow());
    BroadcastChangeNotice(kProcessViews);
}

int32_t WriteLink(int32_t kind, const uint8_t* record) {
    const int32_t status = WriteRepoRecord(kind, cl::table.number, record);
    if (status != 0) {
        ShowDataServerError(status);
        return status;
    }
    NoteLinkWritten();
    return 0;
}

// The first record of a search on the field, copied out; false when none was found.
bool FindFirstRecord(int32_t table, int32_t field, int32_t key, uint8_t* out, size_t size, int32_t* status = nullptr) {
    RepoReply found = RunRepoRequest(repo_op::FindAll, table, 0, field, &key);
    if (status) *status = found.status;
    bool copied = false;
    if (found.status == 0 && found.block) {
        if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
            if (out) std::memcpy(out, copy, size);
            copied = true;
            GlobalUnlock(found.block);
        }
    }
    if (found.block) GlobalFree(found.block);
    return copied;
}

int32_t LinkSourceOuter(int32_t objectId) {
    uint8_t link[cl::size.bytes] = {};
    if (!FindFirstRecord(cl::table.number, cl::key_index, objectId, link, sizeof link)) return 0;
    return records::RecordView(link, cl::size).get(cl::source_outer);
}

}  // namespace

HGLOBAL ReadConnectorLink(int32_t objectId) {
    RepoReply found = RunRepoRequest(repo_op::FindAll, cl::table.number, 0, cl::key_index, &objectId);
    if (found.status != 0) {
        if (found.block) GlobalFree(found.block);
        return 0;
    }
    return found.block;
}

int32_t AddConnectorLink(const uint8_t* record) {
    if (!record) return repo_status::NotServed;
    records::RecordBuffer link(cl::size);
    std::memcpy(link.data(), record, cl::size.bytes);
    link.set(cl::link_code, 0);
    link.set(cl::second_amount, 0.0f);
    link.set(cl::second_amount_unit, kNewLinkAmountUnit);
    link.set(cl::value_56, 0);
    link.set(cl::value_60, 0);
    link.set(cl::mark, 0);
    link.set(cl::value_121, 0);
    link.set(cl::value_125, 0);
    link.set(cl::value_129, 0);
    link.set(cl::value_133, 0);
    return WriteLink(repo_write::Add, link.data());
}

int32_t UpdateConnectorLink(const uint8_t* record) {
    if (!record) return repo_status::NotServed;
    return WriteLink(repo_write::Update, record);
}

int32_t DeleteConnectorLink(const uint8_t* record) {
    if (!record) return repo_status::NotServed;
    records::RecordView link(record, cl::size);
    if (const int32_t branch = link.get(cl::choice); branch != 0) AppendProcessChange(kBranchChangeKind, branch);
    if (link.get(cl::source_outer) != 0) RehomeSubLevelConnectors(link.get(cl::key));
    return WriteLink(repo_write::Delete, record);
}

void RehomeSubLevelConnectors(int32_t linkKey) {
    ElementArray array;
    const int32_t last = array.lastConnector();
    for (int32_t i = de::kFirstElement; i <= last; ++i) {
        const uint8_t* c = array.at(i);
        if (ElementInt(c, de::kLevelId) != 0 || ElementObjectId(c) != linkKey) continue;
        // A twin: the same element on the top level carrying another link that reaches inside.
        int32_t twin = -1;
        for (int32_t j = de::kFirstElement; j <= last && twin < 0; ++j) {
            const uint8_t* t = array.at(j);
            if (j == i || ElementInt(t, de::kLevelId) != 0 || ElementInt(t, de::kElementId) != ElementInt(c, de::kElementId) ||
                ElementObjectId(t) == linkKey)
                continue;
            const uint32_t ref = static_cast<uint32_t>(ElementInt(t, de::kObjectId));
            if ((ref >> 16) != 0 || LinkSourceOuter(ElementObjectId(t)) != 0) twin = j;
        }
        if (twin < 0) return;
        const int32_t ref = ElementInt(array.at(twin), de::kObjectId);
        for (int32_t k = de::kFirstElement; k <= last; ++k) {
            uint8_t* sub = array.at(k);
            if (ElementInt(sub, de::kLevelId) != 0 && ElementObjectId(sub) == linkKey) SetElementInt(sub, de::kObjectId, ref);
        }
    }
}

int32_t GetRepoIndex(int32_t table, HGLOBAL* records, HGLOBAL* block, int32_t* recordNumber, int32_t key) {
    RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, key, nullptr);
    if (reply.status != 0) ShowDataServerError(reply.status);
    if (records) *records = reply.records;
    if (block) *block = reply.block;
    if (recordNumber) *recordNumber = reply.recordNumber;
    return reply.status;
}

void GetElementAssignmentFlags(int32_t objectId, int32_t* value, int32_t* flagA, int32_t* flagB) {
    namespace er = records::element_record;
    namespace ra = records::role_assignment_table;
    int32_t v = 0, a = 0, b = 0;
    uint8_t element[er::size.bytes] = {};
    if (FindFirstRecord(er::table.number, er::key_index, objectId, element, sizeof element)) {
        records::RecordView e(element, er::size);
        v = static_cast<int8_t>(e.get(er::rework));
        a = e.get(er::flag_352) > 0 ? 1 : 0;
        b = e.get(er::flag_352) > 2 ? 1 : 0;
        if (b == 0) {
            int32_t status = 0;
            b = FindFirstRecord(ra::table.number, ra::element_index, objectId, nullptr, 0, &status) ? 1 : 0;
            if (status == repo_status::NoIndex &&
                RunRepoRequest(repo_op::IndexField, ra::table.number, 0, ra::element_index, nullptr).status == 0) {
                b = FindFirstRecord(ra::table.number, ra::element_index, objectId, nullptr, 0) ? 1 : 0;
                RunRepoRequest(repo_op::DropIndex, ra::table.number, 0, ra::element_index, nullptr);
            }
        }
    }
    if (value) *value = v;
    if (flagA) *flagA = a;
    if (flagB) *flagB = b;
}
