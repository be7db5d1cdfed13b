// Small helpers of the organisation file tests: whole files as bytes, container directories as
// they are on disk, and the repository's live records of a table.
#pragma once

#include "shared/recordfiles/container_io.h"

#include <cstdint>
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
