// The template file "Option.opt": every stored diagram template of every diagram kind, one of each
// kind marked as that kind's default. The file is a plain stream of records without a header. It is
// read from the per-user settings folder; until the user's first write the copy beside the program
// serves as the shipped set. A write goes to a temporary file that then replaces the old one, so a
// failed write leaves the old file whole. A file whose counts do not fit its size is refused whole.
#pragma once

#include "controls/flowdiagram/diagram_template.h"

#include <memory>
#include <string>
#include <vector>

class CArchive;

// One stored template: the diagram kind it belongs to (1 to 9), its default flag and its body.
struct TemplateRecord {
    uint16_t kind = 0;
    uint16_t isDefault = 0;
    DiagramTemplate options;
};

using TemplateRecords = std::vector<std::unique_ptr<TemplateRecord>>;

inline constexpr int kTemplatesRead = 0;
inline constexpr int kTemplatesDamaged = 1;    // a count or a length does not fit the file
inline constexpr int kTemplatesUnreadable = 2; // the file exists but cannot be opened
inline constexpr int kTemplatesReadOnly = 3;   // the file is write-protected: nothing written
inline constexpr int kTemplatesNotWritten = 4; // the folder or the temporary file failed

inline constexpr const char* kTemplateFileName = "Option.opt";

// The stored bytes of one record without its strings, and the strings each record holds.
inline constexpr size_t kTemplateRecordFixedBytes = 84848;
inline constexpr size_t kTemplateRecordStrings = 577;

// One record in the file's order, by the archive's direction. Stores the ruler block's first value
// as 0 (it is an address in memory, meaningless on disk). Loading fails the archive on a part count
// above 10, a text count above 8 or a string running past the data.
void SerializeTemplateRecord(CArchive& ar, TemplateRecord& record);

// Reads every record of `path` into `records` (emptied first). A missing or empty file is no
// templates. On any error `records` stays empty.
int ReadTemplateFile(const std::string& path, TemplateRecords& records);
// The whole file from `records`, written beside `path` and renamed over it.
int WriteTemplateFile(const std::string& path, const TemplateRecords& records);

// The user's copy: <settings folder>/Option.opt.
std::string UserTemplatePath();
// The shipped copy beside the program.
std::string ShippedTemplatePath();
// The file templates are read from: the user's copy once it exists, else the shipped one.
std::string TemplateReadPath();

// Copies every record of `kind` flagged as default, in file order, into `target` (so the later one
// wins), keeping the target's grid width and snapping; FALSE when the file gave none or was refused.
BOOL LoadDefaultTemplate(const char* path, int kind, DiagramTemplate* target);
