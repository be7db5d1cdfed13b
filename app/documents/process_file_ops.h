// Deleting and renaming process files of the open organisation, checked against the process
// header inside the file and the organisation's list of processes (table 45).
#pragma once

#include <cstdint>
#include <string>

// Whether another process was generated from process `id` (its record names `id`).
bool IsGeneratedFrom(int32_t id);

// 0 deleted (or the file has no process header: nothing happens); 10 the process is open (493);
// 14 the list gives the file to another id (486); 1 a process generated from it refers to it
// (493), the name is not a plain file name (reported), or a step failed.
int32_t DeleteProcessFile(const std::string& fileName);
// 0; 10 open (493); 14 no record (486); 1 referenced (494), the record's file name is not a plain
// file name (reported), or a step failed.
int32_t DeleteProcessFileById(int32_t id);
// Renames the file on disk and then its table-45 record. 0 (also when the file has no process
// header: nothing happens); 10 open (495); 14 the list gives the file to another id (486); 1 a name
// is not a plain file name or the file could not be renamed (both reported), or the record could
// not be written (the file keeps its name).
int32_t RenameProcessFile(const std::string& oldName, const std::string& newName);
