// The system data file "sysfiles.dat" as its readers meet it: the 140-byte header of seven directory
// entries (entry 0 the dictionary, the others system tables) and the dictionary of 52-byte lines, one
// "HHH" line per table and one line per field, sorted by table-number text and name in the system's
// string order. The record server and the libraries' record-file layer read it through these.
#pragma once

#include "shared/recordfiles/container_io.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kSysFilesHeaderBytes = kSysFilesHeaderEntries * kContainerDirEntrySize;
constexpr int32_t kSysFilesDictLineSize = 52;
constexpr const char* kSysFilesTableLineName = "HHH";

// Records of more bytes cannot be compared through an index (its key buffers hold 1024 bytes).
constexpr int32_t kMaxRecordSize = 1024;
// A table's initial room in the dictionary: at least one record and at most this many bytes (rooms
// are tens of records), so that no damaged dictionary makes a new container of gigabytes.
constexpr int64_t kMaxInitialRoomBytes = 1 << 20;

struct SysFilesDictLine {
    std::string number;  // table number as text
    std::string name;    // "HHH" for a table line, else the field's name
    int32_t size = 0;    // record size, or the field's offset
    int32_t room = 0;    // initial capacity, or the field's length
    int8_t kind = 0;     // kind letter, or the field's type
};

// The seven header entries; false when the file is shorter than its header.
bool ReadSysFilesHeader(ContainerReader& file, std::vector<ContainerDirEntry>& header);
// The dictionary that header entry 0 describes, sorted by number text, then name (lstrcmpA). False
// when its record size is not 52 or its records do not lie inside the file. Unsorted (file order)
// when `sorted` is false.
bool ReadSysFilesDictionary(ContainerReader& file, const ContainerDirEntry& dictionary,
                            std::vector<SysFilesDictLine>& lines, bool sorted = true);
// A dictionary table number: decimal text; anything else is no table (-1).
int32_t ParseDictTableNumber(const std::string& text);
