// The documentation files of a process: the report data file ("DOC"), fixed-size records that
// describe the process and its objects, and the notes file ("NOT"), texts each ended by 0xF5. The
// documents library reads both in the order written.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace documentation_file {
constexpr size_t kMarkRecordBytes = 372;
constexpr size_t kMarkBytes = 352;
constexpr size_t kProcessRecordBytes = 372;
constexpr size_t kStampOffset = 352;
constexpr size_t kStampTimeOffset = 363;
constexpr size_t kCountsOffset = 264;
constexpr int kSectionCount = 11;
constexpr unsigned char kMarkByte = 0xF5;
constexpr unsigned char kNoteEnd = 0xF5;
// The text kinds of the notes file.
constexpr int32_t kTaskNotes = 0;
constexpr int32_t kPhiNotes = 1;
constexpr int32_t kProcessNotes = 2;
constexpr int32_t kAnnotationText = 3;
constexpr int32_t kReportProcessNotes = 4;
}  // namespace documentation_file

// The mark record: 352 mark bytes, then the stamp "M/D/YYYY" with the time "%2d:%02d" from byte
// 363, 0xF5 after it and a zero last byte.
void FillDocumentationMark(uint8_t* record, int month, int day, int year, int hour, int minute);
// 1 with the stamp text when the file's first 352 bytes are the mark; 0 when the file is missing,
// short or not marked.
int32_t ReadDocumentationStamp(const std::string& path, std::string* stamp);
// The process record of the data file from the 734-byte process record; counts and the totals over
// sub-processes are left 0 for the writer to fill in.
void FillProcessDocumentationRecord(const uint8_t* processRecord, uint8_t* record);

// Rewrites sectioned notes as printable lines for the object kind; installed by start-up. Same
// contract as the host routine: the block may be replaced, the result is the text's length.
using NotesPrintFormatter = int32_t (*)(HGLOBAL* handle, int32_t size, int32_t kind);
void SetNotesPrintFormatter(NotesPrintFormatter formatter);
bool IsNotesPrintFormatterInstalled();
// Sums the two stored totals of the current process's sub-processes (their cost, and their cost
// per task) into the two accumulators; installed by start-up. Without it both totals stay 0.
using SubProcessTotals = void (*)(float* cost, float* costPerTask);
void SetSubProcessTotalsSource(SubProcessTotals totals);
bool IsSubProcessTotalsSourceInstalled();

// Writes the text of `key` of kind 0-4 and its 0xF5 end. 0; -1 when the kind is not one of 0-4,
// the text cannot be prepared, or the end cannot be written (then nothing more is written).
int32_t WriteFormReportText(FILE* notes, int32_t key, int32_t kind);

// Writes both files of an open process into the organisation folder. 0; -1 when the process record
// cannot be read, a file cannot be created or the process's notes cannot be written (then no file
// is kept); -2 when the disk is short at the start.
int32_t WriteProcessDocumentation(int32_t processId);
// Whether the last write stopped for lack of disk space.
bool DocumentationDiskShort();
