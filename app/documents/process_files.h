// Opening a process of the organisation from its process file, creating a new process in memory
// (it gets a file at its first save), closing a process, and the process record, header and notes
// kept for an open process.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Opens process `id` (its file named by its table-45 record) and makes it current. 0; 10 already
// open (no message); 14 no table-45 record (486); 33 no free slot (488); 30 file not openable
// (481); 13 file unreadable or no memory (1); the status of preparing the tables (489); 23 the
// file's header carries another id (481). Messages only when `showMessages`. `header` (421 bytes,
// may be null) receives the process header.
int32_t OpenProcess(int32_t id, uint8_t* header, bool forWriting, bool showMessages);
// The same by file name: 14 (486) when no record carries it, 10 (487) when that process is open.
int32_t OpenProcessByFileName(const std::string& fileName, uint8_t* header, bool forWriting, bool showMessages);
// OpenProcess without the upgrade steps at its end.
int32_t OpenProcessForUpdate(int32_t id, uint8_t* header, bool forWriting, bool showMessages);
// The steps that opening and creating a process run on it above this layer: the upgrade of a
// loaded process (not run by OpenProcessForUpdate) and the steps of a new one. Null for none.
using ProcessStepsHook = void (*)();
void SetProcessUpgradeHooks(ProcessStepsHook afterLoad, ProcessStepsHook afterCreate);
bool IsProcessUpgradeHooksInstalled();
// Writes the drawing options into the reserved records of a new process's element array (table
// 14's locked records block; the diagram editor's defaults). Null for none.
using NewDiagramOptionsHook = void (*)(uint8_t* elements);
void SetNewDiagramOptionsHook(NewDiagramOptionsHook hook);
bool IsNewDiagramOptionsHookInstalled();
// Registers a new process from `header` (421 bytes; it takes the new id and defaults) and makes
// it current. 0, or 33 when no slot or id is free.
int32_t AddProcessSlot(uint8_t* header);
// 0, or 10 when not open.
int32_t CloseProcess(int32_t id);

// The 734-byte process record kept for an open process. 0, or 1 when not open.
int32_t ReadOpenProcessRecord(int32_t id, uint8_t* record);
int32_t WriteOpenProcessRecord(int32_t id, const uint8_t* record);
// Marks in the current process's record whether its diagram holds elements beyond the reserved
// records (2) or not (1); the status of the write, 1 when no process is current.
int32_t MarkProcessDiagramState();
// A new block of length + 1 bytes holding the notes (the caller frees it); 0 when not open.
HGLOBAL CopyProcessNotesText(int32_t id, int32_t* length);
// The notes take a copy of `length` bytes of the block. 0, or 1 when not open.
int32_t SetProcessNotesText(int32_t id, HGLOBAL block, int32_t length);

// The header (table 13, its one record) of the current process. 0, or 1 when there is none.
int32_t ReadCurrentProcessHeader(uint8_t* header);
int32_t WriteCurrentProcessHeader(const uint8_t* header);
// The header of an open process, read with it current for a moment. 0, or 1 when not open.
int32_t ReadProcessHeader(int32_t id, uint8_t* header);
// Writes the header of an open process and copies its shared fields into the process record; in a
// read-only organisation the name, kind and the value at 244 stay as stored. 1 when not open or
// not writable, else 0.
int32_t UpdateProcessHeader(int32_t id, const uint8_t* header);

// Indexes the process tables and attaches table 14 as the diagram's element array. 0 or the status.
int32_t PrepareProcessTables();
// Today's date (UTC) as "%04d%02d%02d" followed by the organisation's default start time as
// "%02d%02d%02d" (the start time of calendar 1, "000000" without one): 14 digits.
std::string CreationStamp();
