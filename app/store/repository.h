// The repository server of the main program: numbered tables of fixed-size records, reached through
// one call that takes a request of five 32-bit values and gives back a reply of five, plus the client
// routines most code uses around that call. The fifth value of a request is the 32-bit address token
// (MakeAddressToken) of a key, a record image or a record number; RepoKeyRef makes one for a call.
#pragma once

#include "app/store/padded_texts.h"
#include "platform/win32/memory.h"
#include "platform/win32/types.h"
#include "shared/records/system_records.h"

#include <cstdint>
#include <string>

struct RepoRequest {
    int32_t operation = 0;
    int32_t table = 0;
    int32_t argument = 0;   // a record count for 114; passed through otherwise
    int32_t field = 0;      // 0-based field number of the table; selects the index
    uint32_t key = 0;       // address token of the key, record image or record number
};

struct RepoReply {
    int32_t status = 0;
    int32_t count = 0;
    int32_t recordNumber = 0;
    HGLOBAL records = 0;    // the table's record block; owned by the server
    HGLOBAL block = 0;      // a sorted array (server's) or a block of record copies (caller's)
};

namespace repo_op {
constexpr int32_t LoadTable = 101;
constexpr int32_t IndexField = 102;
constexpr int32_t LoadAndIndex = 103;
constexpr int32_t DropIndex = 105;
constexpr int32_t DropIndexes = 106;
constexpr int32_t RebuildIndexes = 107;
constexpr int32_t WriteBack = 111;
constexpr int32_t Close = 112;
constexpr int32_t WriteBackAndClose = 113;
constexpr int32_t RefreshFileIndexes = 114;
constexpr int32_t Empty = 125;
constexpr int32_t Stop = 198;
constexpr int32_t Add = 201;
constexpr int32_t Update = 202;
constexpr int32_t Delete = 203;
constexpr int32_t FindAll = 301;
constexpr int32_t Position = 302;
constexpr int32_t CopyRecord = 303;
constexpr int32_t FindFirst = 304;
constexpr int32_t Access = 311;
constexpr int32_t DescribeField = 312;
constexpr int32_t Start = 713;
constexpr int32_t OpenFileIndex = 1101;
constexpr int32_t DropFileIndex = 1105;
constexpr int32_t DropFileIndexes = 1106;
constexpr int32_t FileFind = 1301;
constexpr int32_t FilePosition = 1302;
constexpr int32_t FileCopyRecord = 1303;
}  // namespace repo_op

namespace repo_status {
constexpr int32_t Ok = 0;
constexpr int32_t NotLoaded = 1;
constexpr int32_t NoMemory = 13;        // memory, file space, working copy, or table missing from its container
constexpr int32_t LockFailed = 14;
constexpr int32_t NoIndex = 17;         // no such index, or all 16 index places in use
constexpr int32_t NoIndexEntry = 18;
constexpr int32_t OutOfRange = 19;      // record number beyond the live count, or record to delete not found
constexpr int32_t NoRecord = 23;        // no record with the key, or the table's file is not open
constexpr int32_t ShortRead = 30;
constexpr int32_t NotServed = 99;       // code outside every family, or the server could not start
constexpr int32_t Undefined = 999;      // code inside a family's range that the family does not define
}  // namespace repo_status

// Number of index places of one table.
constexpr int kRepoIndexPlaces = 16;
// The program's data version, checked in the system data file and written into containers.
constexpr int32_t kRepoDataVersion = records::data_version;

// The server's entry: a plain function that answers one request.
using RepoServerEntryFn = void (*)(const RepoRequest& request, RepoReply& reply);

// Copies the request, calls the current server entry and copies its reply out. No state of its own.
void CallRepoServer(RepoRequest request, RepoReply& reply);
// The entry CallRepoServer calls; it starts as DispatchRepoRequest.
RepoServerEntryFn RepoServerEntry();
// Replaces the entry (null restores DispatchRepoRequest) and returns the previous one.
RepoServerEntryFn SetRepoServerEntry(RepoServerEntryFn entry);
// The server itself: starts it when needed, routes by operation code, answers with a status.
void DispatchRepoRequest(const RepoRequest& request, RepoReply& reply);

// Whether an organisation file is attached, so that the organisation's tables can be loaded. Without
// one a load of them fails with status 13, as for a table missing from its file.
bool RepoOrganisationAttached();

// Names the system data file that the next start reads (tests, tools); empty restores
// ProgramFolder() + "sysfiles.dat". RepoSysFilesPath answers the file the next start reads.
void SetRepoSysFilesPath(const std::string& path);
std::string RepoSysFilesPath();

// Registers an address as a request's key token for the lifetime of this object.
class RepoKeyRef {
public:
    explicit RepoKeyRef(const void* address) : token_(MakeAddressToken(address)) {}
    ~RepoKeyRef() { ReleaseAddressToken(token_); }
    RepoKeyRef(const RepoKeyRef&) = delete;
    RepoKeyRef& operator=(const RepoKeyRef&) = delete;
    uint32_t token() const { return token_; }

private:
    uint32_t token_;
};

// One request whose fifth value is the address `key` (null for none).
RepoReply RunRepoRequest(int32_t operation, int32_t table, int32_t argument, int32_t field, const void* key);

// ---- Client routines ----

// What RunRepoTableOp left from its last successful request (see its kinds).
struct RepoLastReplyValues {
    HGLOBAL records = 0;
    int32_t count = 0;
    HGLOBAL block = 0;
};
const RepoLastReplyValues& RepoLastReply();

// Runs a table operation by kind (1 index, 2 close, 3 file find, 4 file index, 5 drop file indexes,
// 6 find all, 7 index, 8 drop index, 10 access); `key` is the value whose address the request carries.
int32_t RunRepoTableOp(int32_t kind, int32_t table, int32_t field, int32_t key);

// Lock codes of LockRepoTable, taken back by ReleaseRepoTable.
namespace repo_lock {
constexpr int32_t AlreadyReady = 0;
constexpr int32_t Loaded = 1;
constexpr int32_t Indexed = 17;
constexpr int32_t Failed = -1;
}  // namespace repo_lock

// Makes sure the table is loaded and indexed on the field; returns a lock code.
int32_t LockRepoTable(int32_t table, int32_t field);
// Undoes what LockRepoTable did for the code it returned.
void ReleaseRepoTable(int32_t code, int32_t table, int32_t field);

// LockRepoTable held for a scope: released, in reverse order of the locks, when it ends.
class RepoTableLock {
public:
    RepoTableLock(int32_t table, int32_t field) : table_(table), field_(field), code_(LockRepoTable(table, field)) {}
    ~RepoTableLock() { ReleaseRepoTable(code_, table_, field_); }
    RepoTableLock(const RepoTableLock&) = delete;
    RepoTableLock& operator=(const RepoTableLock&) = delete;
    bool failed() const { return code_ == repo_lock::Failed; }

private:
    int32_t table_, field_, code_;
};

namespace repo_write {
constexpr int32_t Add = 1;
constexpr int32_t Update = 2;
constexpr int32_t Delete = 3;
constexpr int32_t WriteBack = 4;
}  // namespace repo_write

// The index field that record writes use for a table (1 for 4, 6 and 15; 5 for 41; else 0).
int32_t RepoKeyField(int32_t table);
// Adds, updates, deletes or writes back a record image by kind; returns the reply's status.
int32_t WriteRepoRecord(int32_t kind, int32_t table, const void* record);
// WriteRepoRecord with the table loaded and indexed on RepoKeyField for the write, and given back
// as it was; repo_status::NotLoaded when the table cannot be locked.
int32_t WriteRepoRecordLocked(int32_t kind, int32_t table, const void* record);
// Writes the table back to its file (kind 4 of WriteRepoRecord); the status.
int32_t WriteRepoTableBack(int32_t table);
// WriteRepoRecord and then WriteRepoTableBack, the table held loaded on RepoKeyField from the one to
// the other and given back as it was; 0 or the first failing status (repo_status::NotLoaded when the
// table cannot be loaded).
int32_t WriteRepoRecordAndTableBack(int32_t kind, int32_t table, const void* record);
// Deletes the record image from the table, found on the index of `field` (request 203); the status.
int32_t DeleteRepoRecord(int32_t table, const void* record, int32_t field);
// The next free key of a table: highest key + 1, 1 for an empty table, 0 on failure.
int32_t NextRepoKey(int32_t table);

// Item texts of list entries: the name padded with blanks, the record's number from position 84 on,
// in a text buffer of 100 characters.
constexpr int kItemTextSize = 100;
constexpr int kItemNumberPosition = 84;
void WriteItemNumberSuffix(char* text, int32_t number);
int32_t ReadItemNumberSuffix(const char* text);
