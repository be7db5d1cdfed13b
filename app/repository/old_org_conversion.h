// Conversion of organisation files of older data versions before they are opened: the organisation
// file and every process file are rebuilt table by table in the current layout, each table's
// records reshaped by the steps that "verfile.dat" lists for the versions the file lacks.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kVersionFileName = "verfile.dat";
constexpr int32_t kConversionStepBytes = 19;
constexpr int32_t kUntaggedOrgEntries = 23;
constexpr int32_t kUntaggedProcessEntries = 21;

// One record of "verfile.dat".
struct ConversionStep {
    int32_t version = 0;     // the step is taken for a file of a lower version
    uint8_t action = 0;      // 1 new records block, 11 insert bytes, 12 remove bytes
    int8_t table = 0;
    int32_t position = 0;
    int32_t length = 0;
    int32_t condition = 0;   // 0 always, 44 only on 160-byte records
    uint8_t fill = 0;
};
ConversionStep LoadConversionStep(const uint8_t* at);

// One table for the length of a conversion: its entry as read from the old file and its records,
// reshaped by its steps.
struct TableConverter {
    char kind = 0;
    int32_t offset = 0;
    int32_t recordSize = 0;
    int32_t count = 0;
    int32_t capacity = 10;
    int32_t initialCapacity = 0;
    bool hasRecords = false;             // false: the table was not in the old file
    std::vector<uint8_t> records;        // capacity x recordSize bytes
    std::vector<ConversionStep> steps;
};

// States: idle -> examining (UpgradeOrganizationFile) -> converting (after the user agreed) ->
// converted (the organisation is opened on the copy and upgraded there) -> idle
// (CompleteOrganisationConversion or AbandonOrganisationConversion). Invariant: on disk the
// organisation is always the old one or the converted and upgraded one, whole. New process files and
// the converted organisation file get names of their own; nothing old is touched until the upgrade
// of the copy succeeded, and the converted organisation file, held in memory by the open until
// then, is written and replaces the old one by one rename. Only after that are the old process
// files deleted. A failure at any point deletes the new files and leaves every old one as it was.
struct OrgConversionState {
    int32_t dataVersion = 0;             // of the file examined; stays the old one after a conversion
    int64_t directoryOffset = 0;         // 36 tagged, 0 untagged; 36 after a conversion
    std::string folder;                  // of the organisation, with its separator
    std::string convertedOrgPath;        // the converted copy, until it replaces the original
    std::vector<uint8_t> convertedOrgBytes;     // its bytes, until the open takes them
    std::string originalOrgPath;         // the file the copy replaces once the upgrade succeeded
    std::vector<TableConverter> converters;
    int32_t ignoredSteps = 0;            // steps of "verfile.dat" that name no table or do not fit
    std::string versionFileFolder;       // empty: the program's folder
    std::vector<std::string> newProcessFiles;   // full paths, written during this conversion
    std::vector<std::string> oldProcessFiles;   // full paths, deleted once the conversion is in place
};
OrgConversionState& OrgConversion();
// Tests read "verfile.dat" from another folder (empty: the program's).
void SetVersionFileFolder(const std::string& folder);

// Installs UpgradeOrganizationFile as the examination of every organisation that is opened.
void InstallOrganisationConversion();

// `path` is a 260-byte buffer. 0 ready to open (current or converted), 1 the file cannot be
// opened, 13 refused or failed (a message was shown).
int32_t UpgradeOrganizationFile(char* path, bool forWriting);
// 9999 when fewer than 36 bytes can be read, 1 for a 32-bit file, 0 after the outside converter.
int32_t Convert16BitOrganization(char* path);
// The data version of a tagged file, 0 for an untagged one, 9999 when shorter than 36 bytes; the
// file position is left at 0.
int32_t ReadContainerVersion(HFILE file);
// Kind 1: 0 OK, 30 Cancel. Kind 2: a notice, non-zero.
int32_t AskOrganizationConversion(int32_t kind, const std::string& path = std::string());
// 0 done (new process files written and checked, the organisation's copy in convertedOrgBytes and
// its name taken by an empty file, nothing old replaced yet); 2 no "verfile.dat"; 3
// cancelled in the currency mapping; 13 memory or unreadable or unwritable records; 14 a bad old
// directory.
int32_t ConvertOldOrganizationFile(const std::string& orgPath);
// Puts the converted copy in place of the organisation file by one rename (the open organisation
// follows it) and deletes the old process files. 0 (also when nothing was converted), or 13 when the
// rename failed and every old file is as it was.
int32_t CompleteOrganisationConversion();
// Deletes the converted copy and the new process files; every old file stays as it was.
void AbandonOrganisationConversion();
int32_t ReadVersionFile();
// Builds in `out` the container of the target kind ('c' or 'p') from the old file's `entries`
// directory entries. 0, 13 or 14.
int32_t ConvertContainerTables(const std::string& oldPath, std::vector<uint8_t>& out, char kind, int32_t entries);
void ApplyConversionSteps(TableConverter& converter);
// The element-table upgrade of files of data version 2 or lower (53-byte records).
void UpgradeElementTable(TableConverter& converter);
// Converts every process file named in table 45's records (but the organisation file `orgPath`);
// the records then name the new files. 0, or 13 when a process file could not be converted (every
// new file is then deleted).
int32_t ConvertProcessFiles(const std::string& orgPath);
