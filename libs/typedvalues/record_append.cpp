// Adding records to a repository table through a File, with the employee-role record of each new
// employee: the role record is made only after the employee was added, and table 27 is loaded and
// indexed before its next id is taken, so the id is never taken from a table that is not there.
#include "libs/typedvalues/typedvalues.h"

#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>

namespace {

namespace append_op {
constexpr int32_t Add = 201;
constexpr int32_t IndexField = 102;
constexpr int32_t LoadAndIndex = 103;
constexpr int32_t DropIndex = 105;
constexpr int32_t DropAllIndexes = 106;
constexpr int32_t WriteBack = 111;
constexpr int32_t Unload = 112;
constexpr int32_t Access = 311;
}  // namespace append_op

constexpr int32_t kEmployeeTable = 26;
constexpr int32_t kEmployeeRoleTable = 27;
constexpr int32_t kDataFieldTable = 58;
constexpr size_t kEmployeeRoleBytes = 32;
// An offset into the employee record, not into the 32-byte role record.
constexpr size_t kEmployeeRoleKeyOffset = 44;

struct IdTableEntry {
    int32_t table;
    // Size of one record in bytes; NextRecordId multiplies it by a record number to find the
    // record in the table's block.
    uint32_t recordLength;
};

constexpr IdTableEntry kIdTables[] = {
    {2, 85},   {3, 218},  {4, 41},   {5, 69},   {6, 69},   {7, 79},   {8, 312},  {10, 384}, {11, 65},  {12, 122},
    {15, 667}, {16, 126}, {17, 137}, {18, 58},  {19, 38},  {21, 47},  {22, 28},  {23, 81},  {24, 37},  {26, 483},
    {27, 32},  {28, 48},  {29, 65},  {30, 255}, {39, 56},  {41, 28},  {44, 369}, {47, 78},  {51, 635}, {57, 136},
    {58, 348}, {59, 222}, {60, 27},  {61, 94},  {62, 44},  {63, 28},  {64, 56},  {65, 24},  {66, 28},  {67, 25},
    {68, 95},  {70, 75},  {71, 79},  {72, 33},  {73, 26},  {78, 102}, {79, 38},  {81, 38},  {82, 38},  {83, 26},
    {84, 38},  {86, 54},  {87, 96},  {88, 112}, {89, 67},  {90, 200}, {91, 280}, {92, 110}, {93, 160}, {94, 70},
    {95, 300}, {96, 80},  {97, 80},  {102, 172}, {104, 100}, {105, 100}, {106, 100}, {108, 360}, {109, 50},
    {110, 50}, {111, 50}, {112, 150}, {113, 50}, {114, 60}, {115, 150}, {116, 50}, {117, 120},
};

HostRepoReply SendAppendRequest(int32_t operation, int32_t table, int32_t field, uint32_t key = 0) {
    return LibraryHost().SendHostRequest({operation, table, 0, field, key});
}

int32_t IdFieldOf(int32_t table) {
    // Must agree with IdOffsetOf: the index is built on this field, and the id is then read at
    // that offset, so both have to name the same column.
    switch (table) {
    case 4:
    case 6:
    case 15: return 1;
    case 41: return 5;
    default: return 0;
    }
}

size_t IdOffsetOf(int32_t table) {
    // Byte offset of the id inside a record; tables not listed keep it at the start.
    switch (table) {
    case 4:
    case 15: return 4;
    case 6: return 1;
    case 41: return 20;
    default: return 0;
    }
}

// Loads the table and indexes the field for one write: 1 when it loaded the table, 17 when it
// built the index, 0 when both were there, -1 on failure.
int32_t EnsureTableIndexed(int32_t table, int32_t field) {
    int32_t note = 0;
    HostRepoReply reply = SendAppendRequest(append_op::Access, table, field);
    if (reply.status == 1) {
        reply = SendAppendRequest(append_op::LoadAndIndex, table, field);
        note = 1;
    }
    // Tests the latest reply, which may be that of the load. If loading answers 17 the index is
    // built as well, and the returned state is 17, not 1.
    if (reply.status == 17) {
        reply = SendAppendRequest(append_op::IndexField, table, field);
        note = 17;
    }
    return reply.status != 0 ? -1 : note;
}

void ReleaseTableIndex(int32_t state, int32_t table, int32_t field) {
    // Undoes what EnsureTableIndexed reported: a table it found ready (0) is left alone, and one
    // that was already loaded (17) loses its index but stays loaded.
    if (state == 1) {
        // The table is unloaded only once its indexes are gone.
        if (SendAppendRequest(append_op::DropAllIndexes, table, field).status == 0)
            SendAppendRequest(append_op::Unload, table, field);
    } else if (state == 17) {
        SendAppendRequest(append_op::DropIndex, table, field);
    }
}

// The add of one record: the repository copies it.
int32_t AddRecord(int32_t table, uint8_t* record) {
    // The token stands for the record's address during this one request, so the record must stay
    // in place until the reply is back; the token is released whether or not the add succeeded.
    const DWORD token = MakeAddressToken(record);
    const int32_t status = SendAppendRequest(append_op::Add, table, 0, token).status;
    ReleaseAddressToken(token);
    return status;
}

}  // namespace

int32_t File::Append() {
    if (!open_) return 0;
    TerminateSelection();
    // Starts a zeroed record for the setters to fill and ConfirmAppend to send. An empty buffer
    // means that no append is in progress, which is why those methods test for it.
    appendBuffer_.assign(layout().recordLength, 0);
    return appendBuffer_.empty() ? 0 : 1;
}

int32_t File::SetFieldAsString(int32_t field, const char* value, int32_t pad) {
    if (!open_ || appendBuffer_.empty() || !validField(field)) return 0;
    const FileData::FieldInfo& info = layout().fields[static_cast<size_t>(field)];
    // The layout's offset is checked against the buffer before any pointer is formed from it.
    if (info.offset < 0 || static_cast<size_t>(info.offset) >= appendBuffer_.size()) return 0;
    const std::vector<uint8_t> prepared = prepareValue(field, value, pad);
    if (prepared.empty()) return 0;  // a field of no width holds nothing
    // A value reaching past the record's end is cut to the bytes left there.
    const size_t room = appendBuffer_.size() - static_cast<size_t>(info.offset);
    std::memcpy(appendBuffer_.data() + info.offset, prepared.data(), std::min(prepared.size(), room));
    return 1;
}

int32_t File::SetFieldBytes(int32_t field, const void* value, size_t size) {
    // A null value is accepted with size 0 and then clears the column.
    if (!open_ || appendBuffer_.empty() || !validField(field) || (!value && size > 0)) return 0;
    const FileData::FieldInfo& info = layout().fields[static_cast<size_t>(field)];
    if (info.offset < 0 || info.length <= 0 || static_cast<size_t>(info.offset) >= appendBuffer_.size()) return 0;
    // The column takes no more than the value holds: a one-byte code in a four-byte column is the
    // same number there, the rest zero.
    const size_t width = std::min(static_cast<size_t>(info.length), appendBuffer_.size() - static_cast<size_t>(info.offset));
    uint8_t* column = appendBuffer_.data() + info.offset;
    // A value longer than the column is cut; a shorter one leaves a tail that the memset below
    // clears, so nothing set earlier remains.
    const size_t taken = std::min(width, size);
    if (taken > 0) std::memcpy(column, value, taken);
    std::memset(column + taken, 0, width - taken);
    return 1;
}

void File::PrepDataFieldFile() {
    // Changes the buffer itself, so it has to run before the repository copies the record.
    if (table_ == kDataFieldTable) Write_jy(appendBuffer_.data());
}

int32_t File::ConfirmAppend() {
    if (!open_ || appendBuffer_.empty()) return 0;
    TerminateSelection();
    PrepDataFieldFile();
    if (AddRecord(table_, appendBuffer_.data()) != 0) return 0;
    written_ = 1;
    // The count goes up only after the repository has accepted the record.
    ++layout().recordCount;
    // The role record is built from the employee's bytes, so the buffer is cleared only
    // afterwards. A 0 from here does not mean that nothing was added: the employee is already in
    // the table and counted.
    if (!CreateEmployeeRoleRecord()) return 0;
    appendBuffer_.clear();
    return 1;
}

int32_t File::CreateEmployeeRoleRecord() {
    // Other tables need no role record, which counts as success.
    if (table_ != kEmployeeTable) return 1;
    // Four bytes are read at offset 44, so the employee record must have at least 48.
    if (appendBuffer_.size() < kEmployeeRoleKeyOffset + 4) return 0;
    const int32_t state = EnsureTableIndexed(kEmployeeRoleTable, 0);
    if (state < 0) return 0;
    const int32_t id = NextRecordId(kEmployeeRoleTable);
    // NextRecordId answers 0 when it could not work out an id, so no role is stored under it.
    if (id <= 0) return 0;
    // Bytes not set below stay zero. The role holds its own id at 0, the employee's first four
    // bytes at 4 and the value from employee offset 44 at 8.
    uint8_t role[kEmployeeRoleBytes] = {};
    bytes::store_i32(role, 0, id);
    bytes::store_i32(role, 4, bytes::load_i32(appendBuffer_.data(), 0));
    bytes::store_i32(role, 8, bytes::load_i32(appendBuffer_.data(), kEmployeeRoleKeyOffset));
    if (AddRecord(kEmployeeRoleTable, role) != 0) return 0;
    // Written back before ReleaseTableIndex, which may unload the table.
    if (SendAppendRequest(append_op::WriteBack, kEmployeeRoleTable, 0).status != 0) return 0;
    ReleaseTableIndex(state, kEmployeeRoleTable, 0);
    return 1;
}

int32_t File::NextRecordId(int32_t table) {
    const int32_t idField = IdFieldOf(table);
    bool built = false;
    // Status 17 asks for an index on the id field. It is noted as built here so that the end of
    // the method drops it, while an index that was already there is kept.
    if (SendAppendRequest(append_op::Access, table, idField).status == 17) {
        SendAppendRequest(append_op::IndexField, table, idField);
        built = true;
    }
    // Asked again because this reply, taken with the index in place, supplies the count and the
    // blocks read below.
    const HostRepoReply reply = SendAppendRequest(append_op::Access, table, idField);
    if (reply.status != 0) return 0;
    // Ids in an empty table start at 1.
    if (reply.count == 0) return 1;
    // The starting value decides the answer when no id can be read: 0 in general, which
    // CreateEmployeeRoleRecord takes as failure, but 1 for table 80, which is not in kIdTables.
    int32_t highest = table == 80 ? 0 : -1;
    for (const IdTableEntry& entry : kIdTables) {
        if (entry.table != table) continue;
        const size_t last = static_cast<size_t>(reply.count - 1);
        // The index block must hold a four-byte entry for each record counted; with 3 records, the
        // last entry is at bytes 8 to 11.
        if (reply.count > 0 && reply.block && reply.records && GlobalSize(reply.block) >= (last + 1) * 4) {
            const auto* index = static_cast<const uint8_t*>(GlobalLock(reply.block));
            const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
            // The index is ordered by id, so its last entry is the number of the record with the
            // highest one.
            const int32_t number = bytes::load_i32(index, last * 4);
            // In table 4, record 2 has its id at 2 * 41 + 4 = 86.
            const size_t at = static_cast<size_t>(number) * entry.recordLength + IdOffsetOf(table);
            // The record number comes from the block, so it is checked against the size of the
            // records before the id is read.
            if (number >= 0 && at + 4 <= GlobalSize(reply.records)) highest = bytes::load_i32(records, at);
            GlobalUnlock(reply.records);
            GlobalUnlock(reply.block);
        }
        break;
    }
    if (built) SendAppendRequest(append_op::DropIndex, table, idField);
    return highest + 1;
}
