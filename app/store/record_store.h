// The record store: each loaded table keeps its records in one movable block of fixed-size slots,
// free slots chained through their first four bytes (1-based numbers, 0 ends the chain). Loading,
// the three record writes, write-back into the table's container, closing and emptying; every write
// keeps the table's in-memory indexes current. Results are repository statuses.
#pragma once

#include "shared/recordfiles/container_io.h"
#include "app/store/repo_state.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Keeps a table's record block locked for one operation.
class RecordsLock {
public:
    explicit RecordsLock(HGLOBAL h) : h_(h), p_(h ? static_cast<uint8_t*>(GlobalLock(h)) : nullptr) {}
    ~RecordsLock() {
        if (p_) GlobalUnlock(h_);
    }
    RecordsLock(const RecordsLock&) = delete;
    RecordsLock& operator=(const RecordsLock&) = delete;
    uint8_t* get() const { return p_; }

private:
    HGLOBAL h_;
    uint8_t* p_;
};

// Marks the free slots of a block by following its chain from `freeHead`. A link before the block
// shows "Is_Free_Rec" (when `showMessage`) and ends the walk; a link beyond the block or one already
// seen ends it silently. Slots reached before the walk ends are free.
std::vector<bool> FreeSlotMap(int32_t freeHead, const uint8_t* records, int32_t slotCount, int32_t recordSize,
                              bool showMessage);
// The live slots of a loaded table in slot order, at most its live count.
std::vector<int32_t> LiveSlots(const RepoTableEntry& table, const uint8_t* records, bool showMessage);

// Fills a table's block from its file: `capacity` slots (only the live ones for records under 4
// bytes), the live records read from `offset`, the spare slots chained into the free list.
// 0, or 13 when memory fails or the file does not hold the live records.
int FillTableFromFile(RepoTableEntry& table, ContainerReader& file, int32_t liveCount, int32_t capacity,
                      int32_t offset);
// Loads a table from its container (operation 101). 0 or 13.
int ReadTableFromFile(int32_t table);

// Operation 201: 0, 13 (memory) or 14 (lock); `slot` receives the record number used.
int AddRecord(int32_t table, const uint8_t* image, int32_t& slot);
// Operation 202 through the index on `field`: 0, 17 (no index) or 23 (no record with the key).
int UpdateRecord(int32_t table, int32_t field, const uint8_t* image);
// Operation 203: 0, 13 or 19 (no record equals the image).
int DeleteRecord(int32_t table, int32_t field, const uint8_t* image);

// Whether a container's whole directory can be used, before anything is allocated for it: every
// entry names a table of one of `kinds` once, with the dictionary's record size and a count within
// its capacity; each table's room (capacity x record size) lies inside the file after the directory
// and overlaps no other table's room. The caller reads as many entries as the container has tables,
// so none is missing either.
bool ContainerDirectorySound(const ContainerReader& file, int64_t directoryOffset,
                             const std::vector<ContainerDirEntry>& directory, std::string_view kinds);
// Reads a container's directory (`entries` entries at place.directoryOffset) into the place and the
// table directory, once ContainerDirectorySound accepts it (an organisation's table 1 always has
// count 1 and capacity 1; an organisation file of a newer data version is refused). The tables take
// capacity and offset, and their live counts too when `takeCounts`. 0, or 14 when the directory is
// short or inconsistent.
int ReadContainerTables(ContainerPlace& place, char kind, int32_t entries, bool takeCounts);
// Attaches an organisation ('c') or view ('v') file and reads its directory (at 36 for a file tagged
// "V32" or "Ver", else at 0) with the tables' counts. 0 or 14; on failure nothing stays attached.
int AttachContainerFile(char kind, const std::string& path);

// Attaches an organisation ('c') or view ('v') container whose file is not written yet, from its
// bytes (a converted copy): held from the start, its directory read from them with the tables'
// counts, and the file written when the hold ends (WriteHeldContainerOfKind). 0 or 14; on failure
// nothing stays attached.
int AttachUnwrittenContainer(char kind, const std::string& path, std::vector<uint8_t> bytes);

// Writes a loaded table's live records back into its container (111, 113, 125). Nothing happens for
// process tables or records under 4 bytes. 0, 13 (layout, growth or write failed) or 23 (file not open).
int WriteTableToFile(int32_t table);
// Holds the container of a kind ('c', 's' or 'v') in memory: its loads and write-backs use the
// held bytes, and the file is written once, by WriteHeldContainerOfKind. Only for a file that no
// other program writes meanwhile. 0, or 13 when it is not attached or cannot be read, or when an
// organisation file's directory cannot be used (nothing is held then).
int HoldContainerOfKind(char kind);
// Ends the hold, writing the file whole when a write-back changed it. 0, or 13 when that write
// failed (counted as a failed write-back; the file is as it was before the hold).
int WriteHeldContainerOfKind(char kind);
// Drops the in-memory indexes and frees the records; the table is not loaded afterwards.
void CloseTable(int32_t table);
