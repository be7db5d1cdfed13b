// Record getters by key and the selection routines. Organisation tables are opened for the read
// with LockRepoTable and released on every path; the current process's tables 15 to 17 and the
// tables the getters read as loaded (3, 10 for the task name and attachment, 39 for the class and
// type, 45) are searched without opening them, so an unloaded table gives the missing result.
// Process getters prefer the open process's own copy of its record.
#include "app/documents/record_getters.h"

#include "app/documents/named_record_checks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns record keys and dialog selections into single field values. A record getter fetches a copy
// of the whole record into a local buffer, through ReadByKey for tables or ReadProcess for
// processes, and takes its field from a fixed byte offset. When the record is missing, a fallback
// such as 0, -1, 9 or an empty text comes back, and it varies by getter. The setters try the open
// process's own copy first and update the list table when there is none.
constexpr int32_t kProcessNameOffset = 141;
constexpr int32_t kProcessNameBytes = 236;
constexpr int32_t kNameBytes = 36;
constexpr int32_t kLongNameBytes = 236;
constexpr int32_t kComboTextChars = 239;
constexpr int32_t kTypedNameChars = 235;
constexpr int32_t kProcessTrimmedNameChars = 235;
constexpr int32_t kUnitLookupTable = 2;
constexpr size_t kUnitNameOffset = 4;
constexpr int kUnitNameChars = 35;
constexpr size_t kUnitColourOffset = 57;   // read unaligned

enum class Access { Opened, AsLoaded };

// The record with the key on the field; with Access::Opened the table is locked around the read.
bool ReadByKey(int32_t table, int32_t field, int32_t key, Access access, std::vector<uint8_t>& record) {
    const bool open = access == Access::Opened;
    const int32_t code = open ? LockRepoTable(table, field) : repo_lock::AlreadyReady;
    if (code == repo_lock::Failed) return false;
    const bool found = FindFirstRecord(table, field, &key, record) == repo_status::Ok;
    // Runs whether or not the record was found, and hands back the code that the lock gave; a
    // failed lock returned above and has nothing to release.
    if (open) ReleaseRepoTable(code, table, field);
    return found;
}

// Readers of the common tables; each refuses key 0.
bool ReadDecision(int32_t key, Access access, std::vector<uint8_t>& r) {
    return key != 0 && ReadByKey(39, 0, key, access, r);
}
bool ReadChoice(int32_t key, std::vector<uint8_t>& r) { return key != 0 && ReadByKey(47, 0, key, Access::Opened, r); }
// Elements are searched on field 1, whereas the other readers here search on field 0.
bool ReadElement(int32_t key, std::vector<uint8_t>& r) { return key != 0 && ReadByKey(15, 1, key, Access::AsLoaded, r); }
bool ReadOpened(int32_t table, int32_t key, std::vector<uint8_t>& r) {
    return key != 0 && ReadByKey(table, 0, key, Access::Opened, r);
}

// A text field of a record into a caller's buffer of `width` bytes.
void CopyField(const std::vector<uint8_t>& r, int32_t offset, int32_t width, char* out) {
    // One byte of the width is left for the terminator: a width of 36 loads up to 35 characters.
    CopyWithTerminator(out, bytes::load_text(r.data(), static_cast<size_t>(offset), static_cast<size_t>(width) - 1));
}

// Returns 0 for a missing element as well, so a caller cannot tell it from a stored 0.
int32_t ElementI32(int32_t key, size_t offset) {
    std::vector<uint8_t> r;
    return ReadElement(key, r) ? bytes::load_i32(r.data(), offset) : 0;
}

int32_t OpenedI32(int32_t table, int32_t key, size_t offset) {
    std::vector<uint8_t> r;
    return ReadOpened(table, key, r) ? bytes::load_i32(r.data(), offset) : 0;
}

// The process's record: its open copy, else the stored record of table 45.
bool ReadProcess(int32_t id, std::array<uint8_t, kProcessRecordSize>& record) {
    if (id == 0) return false;
    // Zero means the process is open and the buffer now holds its copy, which can differ from the
    // stored record.
    if (ReadOpenProcessRecord(id, record.data()) == 0) return true;
    std::vector<uint8_t> stored;
    // A stored record shorter than the buffer counts as missing, because the copy below reads the
    // full record size.
    if (!ReadByKey(kProcessListTable, 0, id, Access::AsLoaded, stored) || stored.size() < record.size()) return false;
    std::memcpy(record.data(), stored.data(), record.size());
    return true;
}

int32_t ProcessI32(int32_t id, size_t offset) {
    std::array<uint8_t, kProcessRecordSize> record{};
    return ReadProcess(id, record) ? bytes::load_i32(record.data(), offset) : 0;
}

// The selected entry's item data, or nothing selected.
bool SelectedData(HWND control, bool list, LRESULT& data) {
    const LRESULT sel = SendMessage(control, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    if (sel < 0) return false;
    data = SendMessage(control, list ? LB_GETITEMDATA : CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
    return true;
}

}  // namespace

// ---- Selection routines ----

int32_t GetComboSelKey(HWND dialog, int32_t controlId) {
    LRESULT data = 0;
    if (controlId == 0 || !SelectedData(GetDlgItem(dialog, controlId), false, data)) return -1;
    // Item data packs two values. For 0x00030011 this gives 17, GetComboSelHighKey gives 3 and
    // GetComboSelData gives 196625. The mask keeps a key within 0 to 65535, so -1 can only mean no
    // selection or control id 0.
    return static_cast<int32_t>(data & 0xFFFF);
}

int32_t GetComboSelHighKey(HWND dialog, int32_t controlId) {
    LRESULT data = 0;
    if (controlId == 0 || !SelectedData(GetDlgItem(dialog, controlId), false, data)) return -1;
    return static_cast<int32_t>((static_cast<uint32_t>(data) >> 16) & 0xFFFF);
}

int32_t GetComboSelData(HWND dialog, int32_t controlId) {
    LRESULT data = 0;
    if (controlId == 0 || !SelectedData(GetDlgItem(dialog, controlId), false, data)) return -1;
    return static_cast<int32_t>(data);
}

int32_t GetListSelKey(HWND dialog, int32_t controlId) {
    LRESULT data = 0;
    if (!SelectedData(GetDlgItem(dialog, controlId), true, data)) return -1;
    return static_cast<int32_t>(data & 0xFFFF);
}

int32_t GetListSelData(HWND dialog, int32_t controlId) {
    LRESULT data = 0;
    if (!SelectedData(GetDlgItem(dialog, controlId), true, data)) return -1;
    return static_cast<int32_t>(data);
}

// Returns 1 when the edit text equals the selected entry after trimming, and 0 when they differ,
// nothing is selected or the edit is empty.
int32_t IsComboTextChanged(HWND dialog, int32_t controlId) {
    HWND combo = GetDlgItem(dialog, controlId);
    const LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (sel < 0) return 0;
    // Both texts are read whole, so an entry longer than the edit's room is compared in full.
    const LRESULT entryLength = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0);
    // CB_GETLBTEXTLEN leaves out the terminator, hence the extra byte; an error result of -1
    // leaves room for an empty text.
    std::vector<char> entry(static_cast<size_t>(entryLength > 0 ? entryLength : 0) + 1, 0);
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(entry.data()));
    std::vector<char> edit(kComboTextChars + 1, 0);
    GetWindowTextA(combo, edit.data(), kComboTextChars + 1);
    if (edit[0] == 0) return 0;
    return TrimmedText(edit.data()) == TrimmedText(entry.data()) ? 1 : 0;
}

// Adds the typed text as a record of the kind's table: 1 for tasks, 8 for decisions, 12 for
// choices. The result is a record key, or -1 for a selected entry, an empty text, another kind or
// a code other than Exists.
int32_t AddTypedComboEntry(HWND dialog, int32_t kind, int32_t controlId, int32_t value) {
    HWND combo = GetDlgItem(dialog, controlId);
    if (SendMessage(combo, CB_GETCURSEL, 0, 0) >= 0) return -1;
    std::vector<char> typed(kTypedNameChars + 1, 0);
    GetWindowTextA(combo, typed.data(), kTypedNameChars + 1);
    if (typed[0] == 0) return -1;
    std::vector<uint8_t> record;
    int32_t code = name_check::TableFailed;
    switch (kind) {
    case 1: {
        namespace task = records::task_table;
        record.assign(task::size.bytes, 0);
        bytes::store_text(record.data(), task::name.offset, task::name.width, typed.data());
        code = AddNamedRecordTable10(record.data());
        break;
    }
    case 8: {
        namespace decision = records::decision_table;
        record.assign(decision::size.bytes, 0);
        bytes::store_text(record.data(), decision::name.offset, decision::name.width, typed.data());
        // This is the byte GetDecisionClass reads; values outside 0 to 255 lose their upper bits.
        bytes::store_u8(record.data(), 48, static_cast<uint8_t>(value));
        code = AddNamedRecordTable39(record.data());
        break;
    }
    case 12: {
        namespace choice = records::choice_table;
        record.assign(choice::size.bytes, 0);
        bytes::store_text(record.data(), choice::name.offset, choice::name.width, typed.data());
        bytes::store_i32(record.data(), choice::decision.offset, value);
        code = AddNamedRecordTable47(record.data());
        break;
    }
    default: return -1;
    }
    // The key comes from the first four bytes of the buffer handed to the add routine. They start
    // as zeros, so the result is whatever that routine left there.
    return code == name_check::Exists ? bytes::load_i32(record.data(), 0) : -1;
}

// ---- Decisions and choices ----

void GetDecisionName(int32_t key, char* name) {
    // Cleared first, so a missing decision leaves an empty text. The buffer needs 36 bytes.
    name[0] = 0;
    std::vector<uint8_t> r;
    if (ReadDecision(key, Access::Opened, r)) CopyField(r, 4, kNameBytes, name);
}

// Reads the byte as signed and uses -1 for a missing decision, while GetDecisionType reads
// unsigned and uses 0.
int32_t GetDecisionClass(int32_t key) {
    std::vector<uint8_t> r;
    return ReadDecision(key, Access::AsLoaded, r) ? bytes::load_i8(r.data(), 48) : -1;
}

int32_t GetDecisionType(int32_t key) {
    std::vector<uint8_t> r;
    return ReadDecision(key, Access::AsLoaded, r) ? bytes::load_u8(r.data(), 49) : 0;
}

void GetChoiceName(int32_t key, char* name) {
    name[0] = 0;
    std::vector<uint8_t> r;
    if (ReadChoice(key, r)) CopyField(r, 4, kNameBytes, name);
}

void GetChoiceNameAndPercent(int32_t key, char* name, float* percent) {
    name[0] = 0;
    // Key 0 leaves percent as the caller set it; a nonzero key without a record sets -1.
    // GetChoicePercent gives -1 in both cases.
    if (key == 0) return;
    std::vector<uint8_t> r;
    if (!ReadChoice(key, r)) {
        *percent = -1.0f;
        return;
    }
    CopyField(r, 4, kNameBytes, name);
    *percent = bytes::load_f32(r.data(), 45);
}

int32_t GetChoiceDecisionKey(int32_t key) { return OpenedI32(47, key, 40); }

int32_t GetChoiceOutcome(int32_t key) {
    std::vector<uint8_t> r;
    return ReadChoice(key, r) ? bytes::load_u8(r.data(), 49) : 0;
}

void GetChoicePercent(int32_t key, float* percent) {
    std::vector<uint8_t> r;
    *percent = ReadChoice(key, r) ? bytes::load_f32(r.data(), 45) : -1.0f;
}

int32_t GetChoiceNotesKey(int32_t key) { return OpenedI32(47, key, 55); }

// ---- Elements, phi uses and connector links ----

int32_t GetElementKind(int32_t key) {
    std::vector<uint8_t> r;
    return ReadElement(key, r) ? bytes::load_i8(r.data(), 350) : 0;
}

int32_t GetElementDefinitionKey(int32_t key) { return ElementI32(key, 8); }

int32_t GetElementDecisionFlag(int32_t key) {
    constexpr int32_t kNoDecision = 10;
    // Two lookups: the element gives its definition key, and table 39 is searched with it. The
    // element's kind is not checked, so a result other than 10 says no more than that a decision
    // has this key.
    const int32_t decision = GetElementDefinitionKey(key);
    std::vector<uint8_t> r;
    return ReadDecision(decision, Access::AsLoaded, r) ? bytes::load_i8(r.data(), 48) : kNoDecision;
}

// A missing element returns 0 and leaves name untouched, unlike the getters that clear it first.
// The buffer needs 236 bytes.
int32_t GetElementNameAndDefinitionKey(int32_t key, char* name) {
    std::vector<uint8_t> r;
    if (!ReadElement(key, r)) return 0;
    CopyField(r, 12, kLongNameBytes, name);
    return bytes::load_i32(r.data(), 8);
}

void GetElementSecondText(int32_t key, char* text) {
    text[0] = 0;
    std::vector<uint8_t> r;
    if (ReadElement(key, r)) CopyField(r, 248, 4, text);
}

int32_t GetElementProcessKey(int32_t key) { return ElementI32(key, 273); }

void GetElementProcessText(int32_t key, char* text) {
    text[0] = 0;
    std::array<uint8_t, kProcessRecordSize> process{};
    // Follows the element to its process. Up to eleven characters are loaded, so the buffer needs
    // 12 bytes.
    if (ReadProcess(GetElementProcessKey(key), process)) {
        CopyWithTerminator(text, bytes::load_text(process.data(), 565, 11));
    }
}

void GetElementElapsedDuration(int32_t key, float* value) {
    std::vector<uint8_t> r;
    *value = ReadElement(key, r) ? bytes::load_f32(r.data(), 263) : 0.0f;
}

void GetElementDurations(int32_t key, float* first, float* second) {
    std::vector<uint8_t> r;
    if (!ReadElement(key, r)) {
        *first = 0.0f;
        return;
    }
    *first = bytes::load_f32(r.data(), 263);
    *second = bytes::load_f32(r.data(), 360);
}

// Copies the float at 263 that GetElementElapsedDuration reads plus the five bytes behind it, up
// to 271. The result is 0 whether or not the element exists, and a missing one leaves group
// unchanged.
int32_t GetElementElapsedDurationValue(int32_t key, uint8_t* group) {
    std::vector<uint8_t> r;
    if (ReadElement(key, r)) std::memcpy(group, r.data() + 263, 9);
    return 0;
}

int32_t GetElementFollowFlag(int32_t key) {
    std::vector<uint8_t> r;
    return ReadElement(key, r) ? bytes::load_u8(r.data(), 353) : 0;
}

int32_t GetElementDecisionType(int32_t key) {
    std::vector<uint8_t> r;
    return ReadElement(key, r) ? bytes::load_i8(r.data(), 510) : 0;
}

int32_t GetElementAttachment(int32_t key) { return ElementI32(key, 631); }
int32_t GetElementInputOrOutputField(int32_t key, int32_t selector) { return ElementI32(key, selector == 0 ? 379 : 404); }
int32_t GetElementApplication(int32_t key) { return ElementI32(key, 412); }
int32_t GetElementExpression(int32_t key) { return ElementI32(key, 400); }

int32_t GetPhiUsePhiKey(int32_t key) {
    std::vector<uint8_t> r;
    return key != 0 && ReadByKey(16, 0, key, Access::AsLoaded, r) ? bytes::load_i32(r.data(), 4) : 0;
}

int32_t GetConnectorLinkField(int32_t key) {
    std::vector<uint8_t> r;
    return key != 0 && ReadByKey(17, 0, key, Access::AsLoaded, r) ? bytes::load_i32(r.data(), 64) : 0;
}

// ---- Tasks, resources, procedures, phis, data fields, table 94 ----

int32_t GetTaskName(int32_t key, char* name) {
    name[0] = 0;
    std::vector<uint8_t> r;
    // The repository status goes back to the caller as it is, and key 0 is searched like other
    // keys instead of being refused.
    const int32_t status = FindFirstRecord(10, 0, &key, r);
    if (status == repo_status::Ok) CopyField(r, 5, kLongNameBytes, name);
    return status;
}

int32_t GetTaskAttachment(int32_t key) {
    std::vector<uint8_t> r;
    return key != 0 && ReadByKey(10, 0, key, Access::AsLoaded, r) ? bytes::load_i32(r.data(), 280) : 0;
}

int32_t GetTaskNotesKey(int32_t key) { return OpenedI32(10, key, 284); }

// The name buffer needs 36 bytes. Without a record the result is 9, name is empty and attachment
// keeps its old value.
int32_t GetResourceNameAndKind(int32_t key, char* name, int32_t* attachment) {
    constexpr int32_t kNoResource = 9;
    name[0] = 0;
    std::vector<uint8_t> r;
    if (key == 0 || !ReadByKey(3, 0, key, Access::AsLoaded, r)) return kNoResource;
    CopyField(r, 4, kNameBytes, name);
    *attachment = bytes::load_i32(r.data(), 72);
    return bytes::load_i8(r.data(), 40);
}

int32_t GetResourceKind(int32_t key) {
    std::vector<uint8_t> r;
    if (key == 0 || !ReadByKey(3, 0, key, Access::AsLoaded, r)) return 9;
    return bytes::load_u8(r.data(), 40);
}

int32_t GetProcedureNotesKey(int32_t key) { return OpenedI32(78, key, 60); }
int32_t GetProcedureType(int32_t key) { return OpenedI32(78, key, 56); }

int32_t GetProcedureKind(int32_t key) {
    std::vector<uint8_t> r;
    return ReadOpened(78, key, r) ? bytes::load_i8(r.data(), 40) : 0;
}

int32_t GetPhiNotesKey(int32_t key) { return OpenedI32(12, key, 102); }

int32_t ReadDataFieldType(int32_t key) {
    std::vector<uint8_t> r;
    return ReadOpened(58, key, r) ? bytes::load_u8(r.data(), 40) : 0;
}

int32_t GetDataFieldSystemKind(int32_t key) {
    std::vector<uint8_t> r;
    return ReadOpened(58, key, r) ? bytes::load_i8(r.data(), 121) : 0;
}

int32_t ReadTable94Record(int32_t key, uint8_t* record) {
    constexpr size_t kTable94Bytes = 70;
    std::vector<uint8_t> r;
    // A record shorter than 70 bytes is treated as missing, since the copy reads exactly 70. The
    // caller's buffer must hold that many and stays untouched on a result of 0.
    if (!ReadOpened(94, key, r) || r.size() < kTable94Bytes) return 0;
    std::memcpy(record, r.data(), kTable94Bytes);
    return 1;
}

// ---- Processes ----

void ReadProcessName(int32_t processId, char* buffer) {
    buffer[0] = 0;
    // The id -1 is handled before the lookup and gives a fixed word; a missing process leaves the
    // text empty.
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

int32_t GetProcessProcedure(int32_t processId) { return ProcessI32(processId, 630); }
int32_t GetProcessResource(int32_t processId) { return ProcessI32(processId, 460); }
int32_t GetProcessAttachment(int32_t processId) { return ProcessI32(processId, 576); }
int32_t GetProcessListUnit(int32_t processId) { return ProcessI32(processId, 634); }
int32_t GetProcessNotesKey(int32_t processId) { return ProcessI32(processId, 542); }

int32_t GetProcessMultiProcedure(int32_t processId) {
    std::array<uint8_t, kProcessRecordSize> record{};
    return ReadProcess(processId, record) ? bytes::load_i8(record.data(), 629) : 0;
}

int32_t GetProcessDiagramKind(int32_t processId) {
    std::array<uint8_t, kProcessRecordSize> record{};
    return ReadProcess(processId, record) ? bytes::load_u8(record.data(), 628) : 0;
}

// Selectors 0, 1 and 2 lead to offsets 448, 452 and 652. The third does not lie next to the first
// two, so the offset cannot be computed from the selector.
int32_t GetProcessStructure(int32_t processId, int32_t selector) {
    switch (selector) {
    case 0: return ProcessI32(processId, 448);
    case 1: return ProcessI32(processId, 452);
    case 2: return ProcessI32(processId, 652);
    default: return 0;
    }
}

// Returns 0 on each path, so a caller cannot see from the result whether the process was found.
int32_t SetProcessProcedure(int32_t processId, int32_t value) {
    namespace pr = records::process_record;
    std::array<uint8_t, kProcessRecordSize> record{};
    if (ReadOpenProcessRecord(processId, record.data()) == 0) {
        bytes::store_i32(record.data(), pr::procedure.offset, value);
        // An open process is changed through its own copy, and the function ends without updating
        // the list table itself.
        WriteOpenProcessRecord(processId, record.data());
        return 0;
    }
    std::vector<uint8_t> stored;
    if (processId == 0 || !ReadByKey(kProcessListTable, 0, processId, Access::AsLoaded, stored)) return 0;
    bytes::store_i32(stored.data(), pr::procedure.offset, value);
    WriteRepoRecord(repo_write::Update, kProcessListTable, stored.data());
    WriteRepoRecord(repo_write::WriteBack, kProcessListTable, stored.data());
    return 0;
}

// The block holds packed entries of five bytes: a 32-bit process id and the new value for byte
// 564.
int32_t SetProcessesByte564(HGLOBAL block, int32_t count) {
    constexpr size_t kEntry = 5, kLockState = 564;
    const auto* p = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) return 0;
    // Bounds the loop by the block's real size: with a reported 12 bytes and a count of 5, two
    // entries are read.
    const size_t room = GlobalSize(block) / kEntry;
    std::vector<std::pair<int32_t, uint8_t>> entries;
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < room; ++i)
        entries.push_back({bytes::load_i32(p, i * kEntry), p[i * kEntry + 4]});
    GlobalUnlock(block);
    // The list stays loaded from the first update to the write-back.
    const RepoTableLock held(kProcessListTable, 0);
    bool stored = false;
    for (const auto& [id, value] : entries) {
        std::array<uint8_t, kProcessRecordSize> record{};
        if (ReadOpenProcessRecord(id, record.data()) == 0) {
            record[kLockState] = value;
            WriteOpenProcessRecord(id, record.data());
            continue;
        }
        std::vector<uint8_t> listed;
        // The size test keeps the write to byte 564 inside the record; an entry that fails is
        // skipped and the rest go on.
        if (id == 0 || !ReadByKey(kProcessListTable, 0, id, Access::AsLoaded, listed) || listed.size() <= kLockState) continue;
        listed[kLockState] = value;
        // One successful update is enough to need the write-back after the loop. Open processes do
        // not count, as they never reach this point.
        if (WriteRepoRecord(repo_write::Update, kProcessListTable, listed.data()) == 0) stored = true;
    }
    if (stored) WriteRepoRecord(repo_write::WriteBack, kProcessListTable, nullptr);
    return 0;
}

void GetOrgUnitName(char* text, int32_t unitKey) {
    text[0] = 0;
    std::vector<uint8_t> unit;
    // Offset 4 plus 35 name bytes means a record needs at least 39 bytes; otherwise the text stays
    // empty.
    if (!ReadByKey(kUnitLookupTable, 0, unitKey, Access::Opened, unit) || unit.size() < kUnitNameOffset + static_cast<size_t>(kUnitNameChars)) return;
    std::memcpy(text, unit.data() + kUnitNameOffset, kUnitNameChars);
    // The stored name may fill all 35 bytes without a terminator, so one is set before TrimName
    // sees the text.
    text[kUnitNameChars] = 0;
    TrimName(text, kUnitNameChars);
}

int32_t GetOrgUnitColour(int32_t unitKey) {
    std::vector<uint8_t> unit;
    // The colour takes bytes 57 to 60, so the record needs 61. The 0 for a missing unit looks the
    // same as a stored colour of 0.
    if (!ReadByKey(kUnitLookupTable, 0, unitKey, Access::Opened, unit) || unit.size() < kUnitColourOffset + 4) return 0;
    return bytes::load_i32(unit.data(), kUnitColourOffset);
}

// Returns 0 on success and 1 when the process is not found, in which case text is not written. The
// buffer needs 236 bytes: 235 from the record and the terminator.
int32_t GetProcessNameTrimmed(char* text, int32_t processId) {
    std::array<uint8_t, kProcessRecordSize> record{};
    if (!ReadProcess(processId, record)) return 1;
    std::memcpy(text, record.data() + kProcessNameOffset, kProcessTrimmedNameChars);
    text[kProcessTrimmedNameChars] = 0;
    TrimName(text, kProcessTrimmedNameChars);
    return 0;
}
