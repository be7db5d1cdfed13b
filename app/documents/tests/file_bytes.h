// Small helpers of the organisation file tests: whole files as bytes, container directories as
// they are on disk, and the repository's live records of a table.
#pragma once

#include "shared/recordfiles/container_io.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

std::string FileBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// `count` directory entries at `offset` of the bytes.
std::vector<ContainerDirEntry> EntriesAt(const std::string& file, size_t offset, size_t count);
// The live records of a loaded table in slot order, each as bytes.
std::vector<std::string> LiveRecords(int32_t table);
// Names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder);
// Every entry of a folder and of the folders in it, by its path below the folder, with the bytes
// of each file (a folder as "<folder>"): what a test compares to find any change at all.
std::map<std::string, std::string> FolderContents(const std::string& folder);

// A name a crafted record may hold, with what it is.
struct CraftedName {
    std::string label;
    std::string name;
};
// The forms of a name that reaches the file `name` of the folder `outside` from a sibling folder:
// "../o/name", "..\o\name", the absolute path, "C:\..." (drive C is the file system's root) and
// the drive-relative "C:tmp\o\name".
std::vector<CraftedName> CraftedNamesTo(const std::string& outside, const std::string& name);
// Writes `name` over the whole file-name field (byte 4, 128 bytes) of the process's table-45 record
// in memory, as a crafted file holds it: cut at 128 bytes, with no end when it fills the field.
// False when the record cannot be read or written.
bool StoreRawProcessFileName(int32_t id, const std::string& name);
