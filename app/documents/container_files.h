// The "V32" containers: the organisation file (kind-'c' tables, each with its room), the process
// files (kinds 'p' and 'd', no spare room) and the view file "viewfils.dat" (kind 'v', no header).
// A tagged file starts with a 36-byte header {"V32\0", data version, entry count, 1, zeros}, its
// directory of 20-byte entries at 36; an old untagged file has its directory at 0. Layouts are
// built in memory and written whole through a temporary file, so a file on disk is always complete.
#pragma once

#include "shared/recordfiles/container_io.h"

#include <cstdint>
#include <string>
#include <vector>

// One table of a process file, as it is written.
struct ProcessTableImage {
    int32_t table = 0;
    char kind = 'p';                     // 'p': live records without gaps; 'd': slots as they lie
    int32_t recordSize = 0;
    const uint8_t* records = nullptr;    // slotCount slots
    int32_t slotCount = 0;
    int32_t liveCount = 0;
    std::vector<bool> isFree;            // per slot
};

// The whole process file: header, one more zeroed entry than there are tables, then from
// 36 + 20 x tables each table's records, its entry {table, size, count, count, offset}. A kind-'d'
// table keeps its free slots, and runs up to its last live record when that lies beyond the live
// count, so no live record is lost behind a free slot.
std::vector<uint8_t> BuildProcessContainer(const std::vector<ProcessTableImage>& tables, int32_t dataVersion);

// One kind-'c' table of a new organisation file.
struct OrgTableRoom {
    int32_t table = 0;
    int32_t recordSize = 0;
    int32_t capacity = 0;
};

// A new organisation file: header, directory of {table, size, 0, capacity, offset} in the given
// order, then every table's room zero-filled. `directory` receives the entries.
std::vector<uint8_t> BuildOrgFile(const std::vector<OrgTableRoom>& tables, int32_t dataVersion,
                                  std::vector<ContainerDirEntry>& directory);

// ---- On the repository ----

// Creates the organisation file at `path` with every kind-'c' table's room (tables 0, 8, 5 and 53
// sized by the system data file's entries 25, 8, 5 and 53) and the default records of tables 0, 8
// and 5 copied from those entries, and attaches it as the open organisation file. 0, 1 when a
// default entry is missing, 13 when the file cannot be written.
int32_t WriteOrgFile(const std::string& path);
// Attaches the organisation file and reads its directory into the table directory. 0, 13 or 14.
int32_t ReadOrgTables(const std::string& path);

// Reads a process file's directory (at 36, or at 0 in an old untagged file) and checks it whole
// (ContainerDirectorySound); a file of a newer data version is refused. False when it cannot be used.
bool ReadProcessDirectory(ContainerReader& reader, std::vector<ContainerDirEntry>& directory);

// Empties the process tables' directory entries and index places without freeing anything: their
// records and indexes belong to the control block of the process that was set aside.
void SetAsideProcessTables();
// Reads a process file's directory into the process tables (which must have been set aside) and
// loads every 'p' and 'd' table from it. 0, or 13 when the file cannot be read or is inconsistent;
// on failure the tables it loaded are closed again.
int32_t ReadProcessFileDirectory(const std::string& path);
// Writes the current process's tables into a new file at `path`, replacing any file there only
// when complete. 0, or 1 when the file could not be written.
int32_t WriteProcessContainer(const std::string& path);
// The bytes that WriteProcessContainer would write.
std::vector<uint8_t> ProcessContainerBytes();

// Reads the process header (table 13's first record, `header` of 421 bytes) from a process file
// without loading it. False when the file cannot be read or has no header entry.
bool ReadProcessFileHeader(const std::string& path, uint8_t* header);

// Whether the organisation's drive lacks room for the current process's file.
bool LacksRoomForProcessFile();

// The view file: reads its directory into the table directory. 0, 13 or 14.
int32_t ReadViewTablesFile(const std::string& path);
// Opens the view file with its messages: 0, 13 (message 1), 14 ("Invalid Views File") or 30
// ("Can't Open Views File").
int32_t OpenViewFile(const std::string& path);
