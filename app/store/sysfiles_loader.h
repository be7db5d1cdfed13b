// Start and stop of the repository server: reading "sysfiles.dat" (its 7-entry header, the version
// check, the dictionary of tables and fields, the system tables) into the table directory, and
// freeing all of it again.
#pragma once

#include "app/store/container_io.h"

#include <cstdint>
#include <vector>

// Starts the server from the system data file. 0, or 99 when the file is missing (silently), does
// not belong to this program or is damaged (each with its message).
int LoadSysFiles();
// 0 when the file's message table holds the version record of this program, 99 otherwise; shows
// "Invalid Installation" or "Sysfiles Not compatible with Workflow, Please Re-Install".
int CheckInstallation(ContainerReader& file, const std::vector<ContainerDirEntry>& header);
// Frees every table, index and directory and marks the server not started.
void StopRepoServer();
// The header entry (1 to 6) that a system table takes its records from, -1 when none.
int FindSystemEntry(int32_t table);
