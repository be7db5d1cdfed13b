// Start and stop of the repository server: reading "sysfiles.dat" (its 7-entry header, the version
// check, the dictionary of tables and fields, the system tables) into the table directory, and
// freeing all of it again.
#pragma once

#include "shared/recordfiles/sysfiles_dictionary.h"
#include "shared/records/table_definition.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The header entries from which a new organisation takes the room of four of its tables and the
// default records of three.
struct OrgDefaultEntry {
    int32_t table;
    int32_t entry;      // the header entry's table number
    bool copyRecords;
};
inline constexpr OrgDefaultEntry kOrgDefaultEntries[] = {{0, 25, true}, {8, 8, true}, {5, 5, true}, {53, 53, false}};

// Starts the server from the system data file. 0, or 99 when the file is missing (silently), does
// not belong to this program or is damaged (each with its message). The file is checked whole
// before anything is used: its dictionary must describe exactly the tables of the catalogue (sizes,
// kinds, field lines), with rooms within bounds, and every header entry must lie inside the file.
int LoadSysFiles();
// The system data file the next start reads: the one named for it, or "sysfiles.dat" in the
// program's folder.
std::string SysFilesPath();
// The tables that the dictionary must describe: the catalogue compiled into the program, restored
// by the server's test reset. Tests of small fixture dictionaries pass an empty list, which leaves
// the file's own consistency to check.
void SetRepoTableCatalogue(std::span<const records::TableDef> tables);
// 0 when the file's message table holds the version record of this program, 99 otherwise; shows
// "Invalid Installation" or "Sysfiles Not compatible with Workflow, Please Re-Install".
int CheckInstallation(ContainerReader& file, const std::vector<ContainerDirEntry>& header);
// Frees every table, index and directory and marks the server not started.
void StopRepoServer();
// The header entry (1 to 6) that a system table takes its records from, -1 when none.
int FindSystemEntry(int32_t table);
