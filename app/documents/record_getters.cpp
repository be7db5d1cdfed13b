// Record getters by key. Organisation tables are opened for the read with LockRepoTable and
// released on every path; the current process's table 15 and tables 3 and 39 are read as they are
// loaded. Process getters prefer the open process's own copy of its record.
#include "app/documents/record_getters.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kProcessNameOffset = 141;
constexpr int32_t kProcessNameBytes = 236;

// The record with the key, opening the table for the read when `open` is set.
bool ReadByKey(int32_t table, int32_t field, int32_t key, bool open, std::vector<uint8_t>& record) {
    int32_t code = open ? LockRepoTable(table, field) : repo_lock::AlreadyReady;
    if (code == repo_lock::Failed) return false;
    bool found = FindFirstRecord(table, field, &key, record) == repo_status::Ok;
    if (open) ReleaseRepoTable(code, table, field);
    return found;
}

// The process's record: its open copy, else the stored record of table 45.
bool ReadProcess(int32_t id, std::array<uint8_t, kProcessRecordSize>& record) {
    if (id == 0) return false;
    if (ReadOpenProcessRecord(id, record.data()) == 0) return true;
    std::vector<uint8_t> stored;
    if (!ReadByKey(kProcessListTable, 0, id, false, stored) || stored.size() < record.size()) return false;
    std::memcpy(record.data(), stored.data(), record.size());
    return true;
}

int32_t SelectionKey(HWND control, UINT getSel, UINT getData) {
    LRESULT sel = SendMessage(control, getSel, 0, 0);
    if (sel < 0) return -1;
    return static_cast<int32_t>(SendMessage(control, getData, static_cast<WPARAM>(sel), 0) & 0xFFFF);
}

}  // namespace

int32_t GetComboSelKey(HWND dialog, int32_t controlId) {
    if (controlId == 0) return -1;
    return SelectionKey(GetDlgItem(dialog, controlId), CB_GETCURSEL, CB_GETITEMDATA);
}

int32_t GetListSelKey(HWND dialog, int32_t controlId) {
    return SelectionKey(GetDlgItem(dialog, controlId), LB_GETCURSEL, LB_GETITEMDATA);
}

int32_t GetDecisionFlag48(int32_t key) {
    std::vector<uint8_t> r;
    if (key == 0 || !ReadByKey(39, 0, key, false, r)) return -1;
    return bytes::load_i8(r.data(), 48);
}

int32_t GetElementDefinitionKey(int32_t key) {
    std::vector<uint8_t> r;
    if (key == 0 || !ReadByKey(15, 1, key, false, r)) return 0;
    return bytes::load_i32(r.data(), 8);
}

int32_t GetTaskNotesKey(int32_t key) {
    std::vector<uint8_t> r;
    if (key == 0 || !ReadByKey(10, 0, key, true, r)) return 0;
    return bytes::load_i32(r.data(), 284);
}

int32_t GetResourceKind(int32_t key) {
    std::vector<uint8_t> r;
    if (key == 0 || !ReadByKey(3, 0, key, false, r)) return 9;
    return bytes::load_u8(r.data(), 40);
}

int32_t FindDataFieldKey7() {
    int32_t code = LockRepoTable(58, 7);
    if (code == repo_lock::Failed) return 0;
    uint8_t kind = 2;
    std::vector<uint8_t> r;
    int32_t key = FindFirstRecord(58, 7, &kind, r) == repo_status::Ok ? bytes::load_i32(r.data(), 0) : 0;
    ReleaseRepoTable(code, 58, 7);
    return key;
}

int32_t FindMarkedTable90Record(int8_t value) {
    int32_t code = LockRepoTable(90, 2);
    if (code == repo_lock::Failed) return 0;
    std::vector<std::vector<uint8_t>> found;
    int32_t key = 0;
    if (FindRecords(90, 2, &value, found) == repo_status::Ok) {
        for (const auto& r : found) {
            if (r.size() > 140 && r[140] != 0) {
                key = bytes::load_i32(r.data(), 0);
                break;
            }
        }
    }
    ReleaseRepoTable(code, 90, 2);
    return key;
}

void ReadProcessName(int32_t processId, char* buffer) {
    buffer[0] = 0;
    if (processId == -1) {
        std::strcpy(buffer, "NONE");
        return;
    }
    std::array<uint8_t, kProcessRecordSize> record{};
    if (!ReadProcess(processId, record)) return;
    bytes::store_text(buffer, 0, kProcessNameBytes,
                      bytes::load_text(record.data(), kProcessNameOffset, kProcessNameBytes));
}

int32_t GetProcessKind(int32_t processId) {
    std::array<uint8_t, kProcessRecordSize> record{};
    return ReadProcess(processId, record) ? bytes::load_u8(record.data(), 132) : 0;
}

int32_t GetProcessByte629(int32_t processId) {
    namespace pr = records::process_record;
    std::array<uint8_t, kProcessRecordSize> record{};
    return ReadProcess(processId, record) ? bytes::load_i8(record.data(), pr::flag_629.offset) : 0;
}

int32_t GetProcessByte628(int32_t processId) {
    namespace pr = records::process_record;
    std::array<uint8_t, kProcessRecordSize> record{};
    return ReadProcess(processId, record) ? bytes::load_u8(record.data(), pr::diagram_kind.offset) : 0;
}

int32_t GetProcessField448Or452(int32_t processId, int32_t selector) {
    namespace pr = records::process_record;
    std::array<uint8_t, kProcessRecordSize> record{};
    if (!ReadProcess(processId, record)) return 0;
    switch (selector) {
    case 0: return bytes::load_i32(record.data(), pr::first_structure.offset);
    case 1: return bytes::load_i32(record.data(), pr::second_structure.offset);
    case 2: return bytes::load_i32(record.data(), pr::global_container.offset);
    default: return 0;
    }
}

int32_t SetProcessField630(int32_t processId, int32_t value) {
    std::array<uint8_t, kProcessRecordSize> record{};
    if (ReadOpenProcessRecord(processId, record.data()) == 0) {
        bytes::store_i32(record.data(), records::process_record::procedure.offset, value);
        WriteOpenProcessRecord(processId, record.data());
        return 0;
    }
    std::vector<uint8_t> stored;
    if (processId == 0 || !ReadByKey(kProcessListTable, 0, processId, false, stored)) return 0;
    bytes::store_i32(stored.data(), records::process_record::procedure.offset, value);
    WriteRepoRecord(repo_write::Update, kProcessListTable, stored.data());
    WriteRepoRecord(repo_write::WriteBack, kProcessListTable, stored.data());
    return 0;
}
