// The integration-server side of data fields and structures. This version knows no integration
// server's own names: a data field's system-manager name is its own name when that is a valid one,
// and new structures get the verbs that CreateFieldDefaultVerbsRecs gives (none). The verb records
// live in table 117 and are written through the host window the caller passes.
#include "outside/norrow/norrow.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "outside/norrow/norrow_call_host.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_data_records.h"
#include "shared/records/other_records.h"

#include <cstring>
#include <cstdio>
#include <string>

namespace {

namespace field = records::data_field_record;
namespace verb = records::data_field_verb_table;

// Judges system-manager names, fills them into data-field records, and creates or deletes the verb
// records of a data field. JyVerdict holds the naming rules for both Write_jy and ValidateJyName.
// CreateFieldDefaultVerbsRecs builds verb records in memory, and CreateFieldDefaultVerbs gives
// them keys and writes them through the host. Call counters, the accepted command line and the
// default verb count live in function-local statics that last between calls until
// ResetNorrowForTests restores them.
constexpr int32_t kJyValid = 0;
constexpr int32_t kJyMayGenerate = 2;
constexpr int32_t kJyInvalid = 3;
constexpr size_t kJyNameRoom = 100;  // the system-manager name field, with its terminator

constexpr int32_t kWriteAdd = 1;
constexpr int32_t kWriteDelete = 3;

// Takes a copy, so trimming leaves the caller's text alone. Length is tested before characters:
// 100 bytes after trimming give 3 whatever they hold. "Order_1" gives 0, "1Order" and "Order 1"
// give 2, and a blank name gives 3.
int32_t JyVerdict(std::string name) {
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty() || name.size() >= kJyNameRoom) return kJyInvalid;
    if (name[0] >= '0' && name[0] <= '9') return kJyMayGenerate;
    for (unsigned char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return kJyMayGenerate;
    }
    return kJyValid;
}

// What tests see of the Write_jy calls.
struct WriteJyCalls {
    int32_t count = 0;
    int32_t lastKey = 0;
};

WriteJyCalls& JyCalls() {
    static WriteJyCalls calls;
    return calls;
}

// The command line the tests let IsLumbraneCommand accept, and what it was asked.
struct CommandQuestions {
    std::string accepted;
    int32_t count = 0;
    std::string last;
};

CommandQuestions& Commands() {
    static CommandQuestions questions;
    return questions;
}

// How many default verbs a new structure gets (tests); none otherwise.
int32_t& DefaultVerbCount() {
    static int32_t count = 0;
    return count;
}

}  // namespace

extern "C" int32_t NorrowWriteJyCalls() { return JyCalls().count; }

extern "C" int32_t NorrowLastWriteJyKey() { return JyCalls().lastKey; }

// Not declared in norrow.h, hence the declaration here; standing outside extern "C", it has C++
// linkage.
void ResetNorrowValidation();

extern "C" void ResetNorrowForTests() {
    JyCalls() = WriteJyCalls{};
    Commands() = CommandQuestions{};
    DefaultVerbCount() = 0;
    ResetNorrowValidation();
}

extern "C" int32_t Write_jy(uint8_t* record) {
    // Counted before the null test, so a null record raises the count but leaves lastKey as it
    // was.
    ++JyCalls().count;
    if (record == nullptr) return 0;
    JyCalls().lastKey = bytes::load_i32(record, 0);
    const size_t at = field::system_manager_name.offset;
    // A first byte other than zero or blank means the field already has a name, which is kept.
    if (record[at] != 0 && record[at] != ' ') return 0;
    std::string name = bytes::load_trimmed(record, field::name.offset, field::name.width);
    // A verdict of 2 also leaves the record unchanged; no name is generated here.
    if (JyVerdict(name) != kJyValid) return 0;
    // Clearing the whole room removes old bytes and leaves zeros behind the name, which the
    // verdict limits to 99 bytes.
    std::memset(record + at, 0, kJyNameRoom);
    std::memcpy(record + at, name.data(), name.size());
    return 1;
}

extern "C" int32_t WriteStructJyName(uint8_t*) { return 0; }

extern "C" int32_t ValidateJyName(const char* name, const char*, int32_t* result) {
    const int32_t verdict = JyVerdict(name != nullptr ? name : "");
    if (result != nullptr) *result = verdict;
    return verdict;
}

extern "C" HGLOBAL CreateFieldDefaultVerbsRecs(int32_t dataFieldKey, int32_t* count) {
    // Set first, so every early return reports 0 records along with the null block.
    if (count != nullptr) *count = 0;
    const int32_t verbs = DefaultVerbCount();
    if (verbs <= 0) return 0;
    // The block passes to the caller, who frees it with GlobalFree. Zeroed memory leaves the key
    // of each record at 0 until CreateFieldDefaultVerbs fills it in.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(verbs) * verb::size.bytes);
    auto* records = block != 0 ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (records == nullptr) {
        if (block != 0) GlobalFree(block);
        return 0;
    }
    for (int32_t i = 0; i < verbs; ++i) {
        uint8_t* record = records + static_cast<size_t>(i) * verb::size.bytes;
        bytes::store_i32(record, verb::data_field.offset, dataFieldKey);
        // Numbering starts at 1, so a count of 2 gives "Verb1" and "Verb2".
        bytes::store_text(record, verb::name.offset, verb::name.width, "Verb" + std::to_string(i + 1));
    }
    GlobalUnlock(block);
    if (count != nullptr) *count = verbs;
    return block;
}

// A count of 0 or less makes CreateFieldDefaultVerbsRecs return no block.
extern "C" void SetNorrowDefaultVerbsForTests(int32_t count) { DefaultVerbCount() = count; }

extern "C" void CreateFieldDefaultVerbs(int32_t dataFieldKey, HWND host) {
    int32_t count = 0;
    HGLOBAL block = CreateFieldDefaultVerbsRecs(dataFieldKey, &count);
    if (block == 0) return;
    NorrowCallHost call(host);
    auto* records = static_cast<uint8_t*>(GlobalLock(block));
    // The records that fit the block bound the loop together with count, as GlobalSize may exceed
    // the size asked for. If the lock fails, room is 0, nothing is written and the block is still
    // freed.
    const size_t room = records != nullptr ? GlobalSize(block) / verb::size.bytes : 0;
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < room; ++i) {
        uint8_t* record = records + static_cast<size_t>(i) * verb::size.bytes;
        // Keys are requested one by one just before each write, so a stop at a failed write
        // requests none for the remaining records.
        bytes::store_i32(record, verb::key.offset, LibraryHost().RequestNextRepoKey(verb::table.number));
        bytes::store_i32(record, verb::data_field.offset, dataFieldKey);
        // The first refused write ends the loop; verbs written before it stay.
        if (LibraryHost().RequestWriteRepoRecord(kWriteAdd, verb::table.number, record) != 0) break;
    }
    if (records != nullptr) GlobalUnlock(block);
    GlobalFree(block);
}

extern "C" void DeleteAllRelatedVerbs(int32_t dataFieldKey, HWND host) {
    NorrowCallHost call(host);
    HostTableLock lock(LibraryHost(), verb::table.number, verb::data_field_index);
    FoundHostRecords verbs = FindHostRecordsByKey(verb::table.number, verb::data_field_index, dataFieldKey);
    // Passes each record found to the host for deletion and stops at the first refusal, leaving
    // the remaining verbs in the table.
    for (size_t i = 0; i < verbs.count(); ++i)
        if (LibraryHost().RequestWriteRepoRecord(kWriteDelete, verb::table.number, verbs.record(i)) != 0) break;
}

extern "C" int32_t IsLumbraneCommand(const char* commandLine, HWND) {
    CommandQuestions& q = Commands();
    ++q.count;
    q.last = commandLine != nullptr ? commandLine : "";
    // An empty accepted text means that no command is accepted, so an empty or null command line
    // answers 0 as well. Otherwise the match is exact, including case and blanks.
    return !q.accepted.empty() && q.last == q.accepted ? 1 : 0;
}

extern "C" void SetNorrowCommandForTests(const char* commandLine) { Commands().accepted = commandLine != nullptr ? commandLine : ""; }

extern "C" int32_t NorrowCommandQuestions(char* last, int32_t room) {
    // snprintf cuts the text to the room and terminates it: a room of 5 takes 4 characters.
    // Without a usable buffer only the count is returned.
    if (last != nullptr && room > 0) std::snprintf(last, static_cast<size_t>(room), "%s", Commands().last.c_str());
    return Commands().count;
}
