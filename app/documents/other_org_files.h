// Direct access to organisation and process files that are not open: the exchange of processes
// between organisations and Save As read one table of another organisation file, copy a process
// file into the open organisation under a new name and id, trim or empty the process list of an
// organisation file, and copy the user-form files. The open organisation's directory size is the
// one every organisation file of the same data version has; the callers check the version.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Whether slot `slot` of a block read by ReadContainerTable with records of `recordSize` bytes is a
// padding slot (it would straddle a 64 KB boundary of the block).
bool IsPaddingSlot(int32_t slot, int32_t recordSize);

// One table of an organisation file read whole into a new movable block (the caller frees it):
// records that take more than 65536 bytes are laid out so that none straddles a multiple of 65536
// bytes (IsPaddingSlot), table 51 always flat. `count` receives the slots written, padding included.
// Null and count 0 when the file, its directory or the table cannot be read.
HGLOBAL ReadContainerTable(const std::string& path, int32_t table, int32_t* count);
// The same as record size and copies of the live records, padding slots left out; the record
// size, or 0 when the table cannot be read.
int32_t ReadContainerRecords(const std::string& path, int32_t table, std::vector<std::vector<uint8_t>>& out);
// Every table of the organisation file at `path` read as ReadContainerRecords reads one, after one
// open and one check of its directory: each table the directory lists that could be read, mapped to
// its records. False, and `out` empty, when the file or its directory cannot be read.
bool ReadAllContainerRecords(const std::string& path, std::map<int32_t, std::vector<std::vector<uint8_t>>>& out);

// Copies the process file at `sourcePath` into the open organisation's folder under a new process
// file name for the record's kind, gives it the id `presetId` (0: a new one) in its header and in
// the record, and adds the record (734 bytes, changed in place) to table 45. The new id; 0 when the
// source cannot be opened (message 480), is no process file, or its header names another process.
int32_t CopyProcessFileIntoOrganization(const std::string& sourcePath, uint8_t* record, int32_t presetId);

// Rewrites the process list (table 45) of the organisation file at `path` with the records of the
// listed ids in list order (ids without a record add nothing). False, and nothing happens, when the
// file cannot be read or written.
bool KeepListedProcessRecords(const std::string& path, const std::vector<int32_t>& ids);
// Empties the process list of the organisation file at `path` (its room stays); false as above.
bool EmptyProcessTableOfFile(const std::string& path);

// The file names of the open organisation's linked files (table 44 records of kind 12, the name at
// byte 4), empty ones left out. False (and no names) when the table cannot be opened.
bool ReadLinkedFileNames(std::vector<std::string>& names);
// Copies the file of every linked file (user forms among them) of the open organisation from one
// folder to the other (both ending with a separator). 0; 1 when the table cannot be opened. A name
// that is not a plain file name is skipped.
int32_t CopyAttachmentFiles(const std::string& sourceFolder, const std::string& targetFolder);
