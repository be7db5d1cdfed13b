// The repository server's one state: the table directory and field lists built from the system data
// file, the 16 index places of every table, the containers the tables live in, and the started flag.
// Reached only through RepoServer(); ResetRepoServerForTests() brings it back to "never started".
//
// States: not started (no directory) -> started by LoadSysFiles (directory, field lists and index
// places sized once; kind-'s' tables loaded) -> stopped by StopRepoServer (everything freed, back to
// not started). While started, the directory and field lists keep their shape; only a table's
// handle, free-list head, counts, capacity and offset change.
// Invariants of a loaded table (records != 0): slotCount slots of recordSize bytes in the block;
// liveCount = slotCount - (slots on the free list); every in-memory index holds exactly the live slots.
#pragma once

#include "shared/recordfiles/container_io.h"
#include "app/store/repo_index.h"
#include "app/store/repository.h"
#include "shared/records/table_catalogue.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct RepoTableEntry {
    char kind = 0;              // 's', 'c', 'v', 'p' or 'd'
    HGLOBAL records = 0;        // the record block; 0 while not loaded
    int32_t freeHead = 0;       // 1-based first free slot, 0 when none
    int32_t recordSize = 0;
    int32_t liveCount = 0;
    int32_t capacity = 0;       // records of room in the table's file
    int32_t initialCapacity = 0;
    int32_t fileOffset = 0;
    int32_t firstField = 0;     // the table's first RepoFieldDesc
    int32_t fieldCount = 0;
    int32_t slotCount = 0;      // slots in the record block while loaded

    bool loaded() const { return records != 0; }
};

struct RepoFieldDesc {
    int32_t offset = 0;
    int32_t length = 0;
    int32_t type = 0;           // 0 text, 1 signed 32-bit integer; other values compare as text
};

// Shared, because a swapped-out process's control block keeps the same index places as the
// directory while that process is current (the current-process switch copies them, never rebuilds).
using RepoIndexPlaces = std::array<std::shared_ptr<RepoIndex>, kRepoIndexPlaces>;

struct RepoServerState {
    RepoServerEntryFn entry = DispatchRepoRequest;
    std::string sysFilesPath;   // empty: the program folder's "sysfiles.dat"
    // The tables the system data file must describe; empty for tests of fixture dictionaries.
    std::span<const records::TableDef> catalogue = records::all_tables();
    bool started = false;
    int32_t lastStatus = 0;     // the failure of an inner step, carried out to the handler
    int32_t failedFileWrites = 0;  // write-backs into a container that failed, counted for the upgrade

    std::vector<RepoTableEntry> tables;
    std::vector<RepoFieldDesc> fields;
    std::vector<RepoIndexPlaces> indexes;
    int32_t orgTableCount = 0;      // kind 'c'
    int32_t viewTableCount = 0;     // kind 'v'
    int32_t processTableCount = 0;  // kinds 'p' and 'd'

    ContainerPlace system;          // "sysfiles.dat": its 7-entry header is the directory
    ContainerPlace organisation;    // the open organisation file
    ContainerPlace view;            // "viewfils.dat", once read
    ContainerPlace process;         // the process file being read or written

    RepoLastReplyValues lastReply;  // of RunRepoTableOp
};

RepoServerState& RepoServer();
// Keeps the failure of an inner step in lastStatus, for the handler to answer, and returns it.
int32_t NoteRepoFailure(int32_t status);
// Frees everything the server holds and forgets the started state and the file overrides.
void ResetRepoServerForTests();

// The directory entry of a table number, or null when the number is outside the directory.
RepoTableEntry* FindRepoTable(int32_t table);
// A table's field descriptor, or null when the field number is not one of the table's.
const RepoFieldDesc* FindRepoField(int32_t table, int32_t field);
// The container of a table's kind ('s', 'c', 'v', or 'p'/'d'), or null for an unknown kind.
ContainerPlace* ContainerOfKind(char kind);
