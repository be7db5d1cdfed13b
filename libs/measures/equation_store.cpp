/*
 * Stores equations in the host's tables as one record plus a set of expression nodes that carry
 * the record's key, and reads them back. StoreEquationFromText drives the writing: it builds the
 * metric name list, has the text parsed, then writes the record and finally the nodes under its
 * key. An update is a delete of everything under the key followed by an add. Table access goes
 * through the host library, mostly inside an EnteredHostTable scope, and a table write is
 * requested once the record requests have succeeded.
 */
#include "libs/measures/equation_store.h"

#include "libs/measures/checker_services.h"
#include "libs/measures/measure_tables.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/measure_records.h"

#include <algorithm>
#include <cstring>

namespace measures {
namespace {

namespace eq = records::equation_record;
namespace nd = records::equation_node;
namespace mr = records::metric_record;

// Modes of the host's record write request, distinct from the kStore values callers pass: a store
// delete is 2, but the host is sent 3.
constexpr int32_t kAddMode = 1;
constexpr int32_t kDeleteMode = 3;

// Deletes every record of the table with the key on index field 0; the read's status.
int32_t DeleteAllWithKey(int32_t table, int32_t key) {
    // The matches are gathered before the first delete, so the search never runs over a table that
    // is being changed. With no matches and status 0, the table write is still requested and the
    // result is 0.
    EnteredHostTable entered(table, 0);
    FoundHostRecords found = FindHostRecordsByKey(table, 0, key);
    if (found.status != 0) return found.status;
    for (size_t i = 0; i < found.count(); ++i) {
        const int32_t s = LibraryHost().RequestWriteRepoRecord(kDeleteMode, table, found.record(i));
        if (s != 0) return s;
    }
    LibraryHost().RequestWriteRepoTable(table);
    return 0;
}

}  // namespace

int32_t NextEquationKey() {
    EnteredHostTable entered(eq::table.number, eq::key_index);
    int32_t last = 0;
    bool any = false;
    const int32_t status = WalkHostTable(eq::table.number, eq::key_index, 4, [&](const uint8_t* record) {
        const int32_t key = bytes::load_i32(record, eq::key.offset);
        // The largest key counts, whatever order the walk delivers: 3, 9, 7 gives 10. The flag
        // lets the first key replace the initial 0 even if it is negative.
        if (!any || key > last) last = key;
        any = true;
    });
    // A maximum from an incomplete walk could lead to a key already in use, so it is dropped;
    // WriteEquationRecord takes 0 as failure.
    if (status != 0) return 0;
    return any ? last + 1 : 1;
}

int32_t WriteEquationRecord(int32_t mode, uint8_t* record) {
    if (mode == kStoreAdd) {
        const int32_t key = NextEquationKey();
        if (key == 0) return kStoreFailed;
        bytes::store_i32(record, eq::key.offset, key);
    }
    // An update keeps the key already in the record and falls through to the add below; a delete
    // ends here and needs only the key field to be filled.
    if (mode == kStoreUpdate || mode == kStoreDelete) {
        const int32_t status = DeleteAllWithKey(eq::table.number, bytes::load_i32(record, eq::key.offset));
        if (status != 0 || mode == kStoreDelete) return status;
    }
    EnteredHostTable entered(eq::table.number, eq::key_index);
    if (LibraryHost().RequestWriteRepoRecord(kAddMode, eq::table.number, record) != 0) return kStoreFailed;
    LibraryHost().RequestWriteRepoTable(eq::table.number);
    return 0;
}

int32_t WriteEquationNodes(int32_t mode, const NodeBlock& nodes, int32_t count, int32_t equationKey) {
    if (mode == kStoreUpdate || mode == kStoreDelete) {
        const int32_t status = DeleteAllWithKey(nd::table.number, equationKey);
        if (status != 0 || mode == kStoreDelete) return status;
    }
    EnteredHostTable entered(nd::table.number, nd::equation_index);
    // The count is capped by the whole nodes in the block: with room for 3 and a count of 5, nodes
    // 0 to 2 are written. A zero or negative count writes none.
    const int32_t available = static_cast<int32_t>(nodes.size() / kNodeBytes);
    for (int32_t i = 0; i < std::min(count, available); ++i) {
        uint8_t record[kNodeBytes] = {};
        const uint8_t* n = nodes.data() + static_cast<size_t>(i) * kNodeBytes;
        bytes::store_i32(record, nd::equation.offset, equationKey);
        bytes::store_i32(record, nd::number.offset, i);
        // Copies the op byte and both operands in one piece, which relies on their being adjacent
        // in the node layout. Equation key and node number come from the argument and the loop,
        // not from the block; bytes not set here stay zero.
        std::memcpy(record + nd::op.offset, n + nd::op.offset, 1 + 2 * kOperandBytes);
        std::memcpy(record + nd::level.offset, n + nd::level.offset, 2);
        if (LibraryHost().RequestWriteRepoRecord(kAddMode, nd::table.number, record) != 0) return kStoreFailed;
    }
    LibraryHost().RequestWriteRepoTable(nd::table.number);
    return 0;
}

int32_t ReadEquationNodes(int32_t equationKey, NodeBlock& out) {
    out.clear();
    // Declared outside the scope because the pointers in `kept` refer to its records until the
    // final copy.
    FoundHostRecords found;
    {
        EnteredHostTable entered(nd::table.number, nd::equation_index);
        found = FindHostRecordsByKey(nd::table.number, nd::equation_index, equationKey);
    }
    if (found.status != 0 || found.recordSize < nd::size.bytes) return 0;
    std::vector<const uint8_t*> kept;
    for (size_t i = 0; i < found.count(); ++i) {
        const uint8_t* r = found.record(i);
        if (bytes::load_i16(r, nd::level.offset) == 0) kept.push_back(r);
    }
    // Node numbers as numbers: node 256 comes after node 1.
    std::stable_sort(kept.begin(), kept.end(), [](const uint8_t* a, const uint8_t* b) {
        return bytes::load_i32(a, nd::number.offset) < bytes::load_i32(b, nd::number.offset);
    });
    // One zeroed node follows the last real one, so 2 kept nodes give a block of 3 and a return of
    // 2. If none is kept, the block holds just the zeroed node, while a failed read leaves it
    // empty; both return 0.
    out.assign((kept.size() + 1) * kNodeBytes, 0);
    for (size_t i = 0; i < kept.size(); ++i) std::memcpy(out.data() + i * kNodeBytes, kept[i], nd::stored_bytes);
    return static_cast<int32_t>(kept.size());
}

int32_t BuildMetricNameList(std::vector<uint8_t>& out) {
    out.clear();
    EnteredHostTable entered(mr::table.number, mr::key_index);
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> entries;
    const int32_t status = WalkHostTable(mr::table.number, mr::key_index, mr::size.bytes, [&](const uint8_t* record) {
        namespace me = records::metric_name_entry;
        std::vector<uint8_t> entry(kMetricEntryBytes, 0);
        bytes::store_i32(entry.data(), me::key.offset, bytes::load_i32(record, mr::key.offset));
        entry[me::data_type.offset] = record[mr::data_type.offset];
        std::memcpy(entry.data() + me::name.offset, record + mr::name.offset, 35);
        entries.emplace_back(bytes::load_i32(record, mr::key.offset), std::move(entry));
    });
    // Entries gathered before a failure are discarded, so `out` stays empty and agrees with the
    // count of 0.
    if (status != 0) return 0;
    // Sorts by signed key value instead of relying on the walk's order: 256, 1 becomes 1, 256.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& e : entries) out.insert(out.end(), e.second.begin(), e.second.end());
    return static_cast<int32_t>(entries.size());
}

bool ReadEquationRecord(int32_t key, uint8_t* record) {
    const std::vector<Record> found = ReadRecordsWithKey(eq::table.number, eq::key_index, key);
    // If several records share the key, the first is used. The size check keeps the copy from
    // reading past a short record.
    if (found.empty() || found.front().size() < eq::size.bytes) return false;
    std::memcpy(record, found.front().data(), eq::size.bytes);
    return true;
}

int32_t EquationType(int32_t key) {
    uint8_t record[eq::size.bytes];
    return ReadEquationRecord(key, record) ? bytes::load_i32(record, eq::type.offset) : -1;
}

int32_t StoreEquationFromText(int32_t mode, uint8_t* record, const char* text, int32_t* code, int32_t* status) {
    if (code) *code = 0;
    if (status) *status = 0;
    // These fields are overwritten in the caller's record even when the check or a write fails
    // later.
    bytes::store_i32(record, eq::process.offset, CurrentCheckerServices().activeProcess());
    bytes::store_i32(record, eq::time_unit_1.offset, -1);
    bytes::store_i32(record, eq::time_unit_2.offset, -1);
    bytes::store_i32(record, eq::time_unit_3.offset, -1);
    std::vector<uint8_t> metrics;
    ParseRequest request;
    request.metricCount = BuildMetricNameList(metrics);
    // Points into `metrics`, which therefore has to stay alive and unchanged until the parse is
    // done.
    request.metrics = metrics.data();
    request.text = std::string(text ? text : "").substr(0, kExpressionBytes);
    request.category = 1;
    request.level = -1;
    NodeBlock nodes;
    int32_t count = 0;
    const int32_t result = ParseEquationText(nodes, count, request);
    if (code) *code = result;
    // Parsing comes before any write, so a rejected text leaves both tables as they were.
    if (result != 0) return 0;
    // A type of -1 asks for the type the parse determined; any other value from the caller is
    // kept.
    if (bytes::load_i32(record, eq::type.offset) == -1) bytes::store_i32(record, eq::type.offset, request.resultType);
    int32_t s = WriteEquationRecord(mode, record);
    // The record goes first because an add puts the new key into it. If the largest key is 41, the
    // record receives 42, the nodes are stored under 42, and 42 is returned.
    if (s == 0) s = WriteEquationNodes(mode, nodes, count, bytes::load_i32(record, eq::key.offset));
    if (status) *status = s;
    if (s != 0) return 0;
    LibraryHost().RequestSetDialogChanged();
    return bytes::load_i32(record, eq::key.offset);
}

}  // namespace measures
