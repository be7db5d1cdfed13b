// The open organisation: one organisation file of kind-'c' tables in an organisation folder, with
// one process file per process beside it. Creating, opening (with its code-page check), saving
// under another folder and name, closing, the settings record (table 1) and the default
// "24 Hours calendar" that every organisation has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kOrgSettingsTable = 1;
constexpr int32_t kOrgSettingsBytes = 415;   // the part of table 1's record that is read and written
constexpr int32_t kCalendarTable = 8;
// A folder and a file name together must stay below this many characters when created.
constexpr size_t kMaxCreatePath = 230;
// ... and may not exceed this many when an organisation is saved under another folder.
constexpr size_t kMaxSaveAsPath = 255;

// States: closed -> open (CreateOrganization, OpenOrganization) -> closed (CloseOrganization);
// SaveOrganizationAs keeps it open under the new folder and name. While open it is writable or
// read-only; read-only comes from the caller or from a code page other than the system's, and
// every save is refused then (the organisation file is attached read-only, so no table write-back
// reaches it either). Invariants: open <=> the organisation file is attached and the slot table
// exists; a failed create, open or save as leaves no half-open organisation behind.
struct OrganisationState {
    bool open = false;
    std::string folder;        // ends with a path separator
    std::string fileName;
    bool writable = false;
    bool readOnly = false;
    bool copyFailed = false;   // a file copy failed and was reported; cleared by create and open
    int32_t codePage = 0;
    int32_t dataVersion = 0;   // of the organisation file last opened in this run
    // The converted copy the organisation is read from and written into while its upgrade runs;
    // empty once the copy has replaced the file (or when there was no conversion).
    std::string workingPath;
    // The copy's bytes as the conversion built them, handed to the open, which holds them: the
    // copy's file is first written when its upgrade is done.
    std::vector<uint8_t> workingBytes;
};

OrganisationState& Organisation();
void ResetOrganisationForTests();

// folder + name, with a separator between them when the folder has none at its end.
std::string JoinFolder(const std::string& folder, const std::string& name);
// The organisation folder + name.
std::string OrgFilePath(const std::string& name);
// Whether the file system has an entry at the path.
bool FileExists(const std::string& path);

// Why the file cannot be opened as an organisation, found without touching the one that is open:
// missing, unreadable, too short for a container header, or written by a newer program. Empty
// when the open may go on (it may still fail later, as for a damaged file).
std::string OrganisationFileRefusal(const std::string& path);

int32_t CreateOrganization(const std::string& folder, const std::string& fileName);
int32_t OpenOrganization(const std::string& folder, const std::string& fileName, bool forWriting);
int32_t SaveOrganizationAs(const std::string& newFolder, const std::string& newFileName);
int32_t CloseOrganization();

// Copies the first 415 bytes of the settings record out (and takes the organisation's code page
// from byte 184). 0, or 1 when no organisation is open or the record cannot be read.
int32_t ReadOrgSettings(uint8_t* buffer);
// Copies them into the record and writes table 1 back. 0, 1 when nothing is open, else the status.
int32_t WriteOrgSettings(const uint8_t* record);

// Adds the default 24-hour calendar unless a calendar with start time 0 exists.
void EnsureTwentyFourHourCalendar();
