// Structon's conversation with the main program's host-services window: reading the data
// structures (member records of table 59, data fields of table 58) into a structure model, sending
// a structure model's structures back (host service 3026), the file dialogs, the error box and the
// progress window.
#pragma once

#include "libs/umlbridges/struct_model.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// The member record of table 59 and the data-field record of table 58, as read in place.
namespace struct_member_record {
constexpr size_t structure_key = 4;
constexpr size_t member_key = 8;
constexpr size_t skip_field = 16;
constexpr size_t own_name = 17;  // 35 characters, blank-padded
constexpr size_t repetitions = 57;
constexpr size_t minimum_size = 61;
}  // namespace struct_member_record

namespace struct_data_field_record {
constexpr size_t name = 4;  // 35 characters, blank-padded
constexpr size_t type = 40;
constexpr size_t minimum_size = 41;
}  // namespace struct_data_field_record

// A member entry of the block sent with host service 3026.
namespace struct_member_entry {
constexpr size_t name = 0;  // 36 bytes, zero-terminated
constexpr size_t type_number = 36;
constexpr size_t type_text = 40;  // 36 bytes, zero-terminated
constexpr size_t repetitions = 76;
constexpr size_t size = 80;
constexpr size_t text_bytes = 36;
}  // namespace struct_member_entry

constexpr int32_t kStructFieldsTable = 58;
constexpr int32_t kStructMembersTable = 59;

// The host-services window of the running call.
void SetStructHostWindow(HWND host);

// The data field's name (trimmed, empty when it is not found) and type number (0 then).
struct DataFieldName {
    std::string name;
    int type = 0;
};
DataFieldName ReadDataFieldName(int32_t key);

// The member records of table 59 in the order of index field 1 (copies); the request's status.
int32_t ReadMemberRecords(std::vector<std::vector<uint8_t>>* records);
// The first pass: structures and their plain fields; true when a member that is a structure was met.
bool ReadStructures(const std::vector<std::vector<uint8_t>>& records, CStructModel& model);
// The second pass: the references between structures.
void ReadStructureReferences(const std::vector<std::vector<uint8_t>>& records, CStructModel& model);
// Each structure with its fields and references, by host service 3026.
void SendStructuresToHost(const CStructModel& model);

// The text cut to at most `bytes` bytes without splitting a character.
std::string CutToCharacters(const std::string& text, size_t bytes);
// A name trimmed by the host to 35 characters, trailing blanks removed.
std::string TrimmedName(const std::string& text);

// The file dialogs: 0 for the modeller's model file, 1 for the modelling tool's, -1 when cancelled
// (the name is then empty). The choice follows the filter, not the name typed.
int ChooseStructExportFile(HWND owner, CString* name);
int ChooseStructImportFile(HWND owner, CString* name);

// Host setting 6 as the last export read it.
void SetStoredHostSetting6(int32_t value);
// The error box: the window with the focus as owner, the title from the host's settings.
int ShowHostErrorBox(HWND owner, const char* text, const char* title, UINT style);
void ShowStructError(const char* text, const char* title);

// Structon's progress window: template and bar 5000, Cancel shown, owned by the main frame.
void UseStructProgress();
