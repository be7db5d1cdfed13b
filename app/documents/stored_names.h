// File names that the organisation's records carry (process files, linked and attached files,
// names made from them) become paths only through StoredNamePath: it joins one plain file name to
// its folder and refuses any other text, so that no damaged or crafted record can make a read or a
// write reach a file outside the organisation's folder or the folder of an exchange.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The longest names the record fields hold whole (the field's width less its terminator).
constexpr size_t kProcessFileNameChars = 127;  // table 45, byte 4
constexpr size_t kAttachmentNameChars = 255;   // table 44, byte 4
constexpr size_t kAttachmentPathChars = 77;    // table 44, byte 262
// Names that the program makes from a stored name (the work, side and backup files of a process).
constexpr size_t kMadeFileNameChars = 259;

// Whether `name` is one plain file name of at most `maxChars` bytes: not empty; no separator of
// either kind, no drive colon, no NUL; not ending in a dot or a blank (such a name may stand for
// another file), which leaves out "." and "..".
bool IsPlainStoredName(std::string_view name, size_t maxChars);
// folder + name (a separator between them when the folder has none at its end) when the name is
// plain; empty otherwise.
std::string StoredNamePath(const std::string& folder, std::string_view name, size_t maxChars);
// The same in the open organisation's folder.
std::string OrgStoredPath(std::string_view name, size_t maxChars);

// One line of a message about refused names: the record and the name as stored (control
// characters shown as '?', a long name cut), e.g. `the process "Order": "../x"`.
std::string RefusedNameLine(const std::string& record, std::string_view name);
// A table-45 record (734 bytes) as such a line names it: `the process "Order"`.
std::string ProcessRecordText(const uint8_t* processRecord);
// The line of a table-45 record: its process name and its file name.
std::string RefusedProcessLine(const uint8_t* processRecord);
// A copy of a file from the open organisation's folder: its path there and its path in the target.
using FileCopyPaths = std::pair<std::string, std::string>;
// Adds the copy of the process file of a table-45 record into `targetFolder` to `copies`; when its
// file name is not a plain file name, adds the record's line to `refused` instead.
void PlanProcessFileCopy(const uint8_t* processRecord, const std::string& targetFolder, std::vector<FileCopyPaths>& copies,
                         std::vector<std::string>& refused);
// The error box that reports refused names: the heading, then one line each.
void ShowRefusedNames(const std::string& heading, const std::vector<std::string>& lines);
