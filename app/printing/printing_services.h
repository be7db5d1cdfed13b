// What the rest of the main program uses of printing and documentation output so far: keyed access
// to a repository table for the length of a read, and the report and documentation files that
// belong to a process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Codes of EnterRepoTable, taken back by LeaveRepoTable.
namespace repo_table_use {
constexpr int32_t Indexed = 0;       // the table was loaded; an index on the field was built
constexpr int32_t Loaded = 1;        // the table was loaded and indexed for this use
constexpr int32_t AlreadyHeld = 2;   // loaded and indexed on the field already; nothing was set up
constexpr int32_t Failed = -1;       // nothing is held
}  // namespace repo_table_use

// Makes the table available for keyed requests on `field`; returns one of the codes above.
int32_t EnterRepoTable(int32_t table, int32_t field);
// Undoes what EnterRepoTable set up for its code (0: drop the index; 1: drop it and close the table;
// anything else: nothing). Returns the status of the last request sent, 0 when none was sent.
int32_t LeaveRepoTable(int32_t table, int32_t field, int32_t code);

// Kinds of the derived files of a process.
namespace derived_files {
constexpr int Reports = 1;
constexpr int Documentation = 2;
}  // namespace derived_files

// 1 when the report file (kind 1) or documentation file (kind 2) of the process exists in the
// organisation folder, else 0 (and for other kinds).
int ProcessSideFileExists(const char* processFileName, int kind);
// Kind 1 deletes the report file; kind 2 the notes file, the documentation file and its text
// companion, in this order. Returns the result of the last deletion (0 when it succeeded); other
// kinds do nothing and return 0.
int RemoveProcessSideFiles(const char* processFileName, int kind);
// The paths in the organisation folder of the files RemoveProcessSideFiles deletes for the kind, in its
// order, whether they exist or not; empty for other kinds and for a process file name that is not a
// bare file name.
std::vector<std::string> ProcessSideFilePaths(const char* processFileName, int kind);
