// Organisation create, open, save as and close.
//
// States: closed -> open (CreateOrganization, OpenOrganization) -> closed (CloseOrganization).
// - Closed: no organisation file is attached, no kind-'c' table is loaded, no slot table exists.
// - Open: the file is attached (read-only when the organisation is), tables 1, 45 and 57 are
//   loaded, the slot table exists. Writable or read-only never changes while open.
// Every failing step of create and open undoes what the attempt did (tables closed, file detached,
// slot table freed; a half-made new file removed), so a failure ends in the closed state. Save as
// copies the files into the new folder first and switches to them only when all copies are
// complete; a failure removes every copy it made.
#include "app/documents/organisation_files.h"

#include "shared/xmlencoding/code_page_locales.h"

#include "app/base/file_texts.h"
#include "app/base/menu_state_hook.h"
#include "app/base/message_boxes.h"
#include "app/documents/container_files.h"
#include "app/documents/file_copies.h"
#include "app/documents/long_texts.h"
#include "app/documents/org_conversion_hook.h"
#include "app/documents/other_org_files.h"
#include "app/documents/process_backups.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/stored_names.h"
#include "app/store/index_places.h"
#include "app/store/record_store.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "shared/recordfiles/new_org_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <vector>

namespace os = records::org_settings_record;
namespace cal = records::calendar_table;
namespace pr = records::process_record;

namespace {

constexpr int32_t kDefaultCodePage = 1252;
constexpr int32_t kCalendarCheckVersion = 14;     // older files may lack the 24-hour calendar
constexpr int32_t kSettingsCodePageVersion = 46;  // from here on the settings record holds the code page

OrganisationState& OrganisationInstance() {
    static OrganisationState state;
    return state;
}

// Before the server's reset, after the process slots'.
const win32::ResetRegistration kResetOrganisationFiles(ResetOrganisationForTests, static_cast<win32::ResetOrder>(45));

constexpr DWORD kNameTooLongError = 206;  // the system's "filename or extension is too long"

void ShowOrganisationError(const std::string& text, UINT icon = MB_ICONSTOP) {
    ShowErrorBox(0, text.c_str(), 0, MB_OK | icon);
}

bool IsNetworkPath(const std::string& folder) {
    return folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') && (folder[1] == '\\' || folder[1] == '/');
}

std::string WithSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/') return folder;
    return folder + "\\";
}

// Closes every kind-'c' table and detaches the organisation file and the slot table: the closed
// state, whatever was loaded.
void DetachOrganisation() {
    auto& server = RepoServer();
    for (size_t n = 0; n < server.tables.size(); ++n) {
        if (server.tables[n].kind != 'c') continue;
        DropAllIndexes(static_cast<int32_t>(n));
        CloseTable(static_cast<int32_t>(n));
    }
    server.organisation.clear();
    FreeProcessSlotTable();
}

int32_t RequestOrgTable(int32_t operation, int32_t table, int32_t field = 0) {
    return RunRepoRequest(operation, table, 0, field, nullptr).status;
}

// The settings record of table 1 (its only live slot); null when it cannot be reached.
uint8_t* SettingsSlot(RecordsLock& lock, const RepoTableEntry& t) {
    if (!lock.get() || t.recordSize < kOrgSettingsBytes) return nullptr;
    std::vector<int32_t> live = LiveSlots(t, lock.get(), false);
    if (live.empty()) return nullptr;
    return lock.get() + static_cast<size_t>(live.front()) * static_cast<size_t>(t.recordSize);
}

// The code-page check of an opened organisation: an unsupported code page counts as 1252; one that
// differs from the system's makes the organisation read-only, with a warning naming both.
bool CheckCodePage() {
    OrganisationState& org = OrganisationInstance();
    if (!CodePageLocaleName(org.codePage)) org.codePage = kDefaultCodePage;
    const int32_t system = static_cast<int32_t>(GetACP());
    if (org.codePage == system) return false;
    std::string text = std::string(file_text::kSavedLocaleIs) + CodePageLocaleName(org.codePage);
    if (const char* systemName = CodePageLocaleName(system))
        text += std::string(file_text::kSystemLocaleIs) + systemName;
    else
        text += file_text::kSystemLocaleUnsupported;
    text += file_text::kOpensReadOnly;
    MessageBoxA(0, text.c_str(), file_text::kWarningCaption, MB_OK);
    return true;
}

// An organisation file of a data version above the program's cannot be read: its layout is unknown.
bool WrittenByNewerProgram(const std::string& path) {
    ContainerReader reader;
    return reader.open(path) && ContainerDataVersion(reader) > kRepoDataVersion;
}

// What CheckContainerTag answers for a file too short for a container header.
constexpr int32_t kNoContainerHeader = 9999;

std::string NewerProgramText(const std::string& path) {
    // Which file it is: the user may have several organisations of several versions.
    return LoadFileString(file_string::kOldVersionOfSystem) + LoadFileString(file_string::kOldVersionOfSystemMore) +
           NativePathText(path);
}

// One warning names every process whose record was removed because its file is missing.
void ReportMissingProcessFiles(const std::vector<ProcessRecordImage>& missing) {
    if (missing.empty()) return;
    std::string text = file_text::kMissingProcessFiles;
    for (const ProcessRecordImage& r : missing) {
        records::RecordView record(r.data(), pr::size);
        text += "\n" + record.get(pr::name) + " (" + record.get(pr::file_name) + ")";
    }
    MessageBoxA(0, text.c_str(), LoadFileString(caption_string::Warning).c_str(), MB_OK | MB_ICONWARNING);
}

void ReportRefusedProcessRecords(const std::vector<ProcessRecordImage>& refused) {
    if (refused.empty()) return;
    std::vector<std::string> lines;
    for (const ProcessRecordImage& r : refused) lines.push_back(RefusedProcessLine(r.data()));
    ShowRefusedNames(file_text::kRefusedProcessRecords, lines);
}

void ReportMisnamedBackups(const std::vector<MisnamedBackup>& misnamed) {
    std::string text = file_text::kMisnamedProcessBackups;
    for (const MisnamedBackup& m : misnamed)
        text += "\n" + m.processName + ": listed as " + m.listedFile + ", backup " + m.backupFile + ", file " +
                m.intactFile;
    ShowOrganisationError(text);
}

// A failed save as: the copies not yet in place are dropped, those already placed are removed, and
// the new folder goes too when nothing else is in it.
int32_t AbandonSaveAs(FileBatchScope& batch, const std::vector<std::string>& placed, const std::string& folder) {
    batch.abandon();
    for (const std::string& p : placed) DeleteFileA(p.c_str());
    RemoveDirectoryA(folder.c_str());
    return 1;
}

}  // namespace

OrganisationState& Organisation() { return OrganisationInstance(); }

void ResetOrganisationForTests() { OrganisationInstance() = OrganisationState{}; }

std::string JoinFolder(const std::string& folder, const std::string& name) { return WithSeparator(folder) + name; }

std::string OrgFilePath(const std::string& name) { return JoinFolder(OrganisationInstance().folder, name); }

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A new organisation is named after its file (Sales.org: "Sales"), blank-padded as the Organization
// Info dialog stores a name: without one its documents and exports carried an empty name.
namespace {
std::string NameOfNewOrganisation(const std::string& fileName) {
    constexpr size_t kNameChars = 34;
    std::string name = fileName.substr(0, fileName.rfind('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    if (name.size() > kNameChars) name.resize(kNameChars);
    name.resize(kNameChars, ' ');
    return name;
}
}  // namespace

int32_t CreateOrganization(const std::string& folder, const std::string& fileName) {
    OrganisationState& org = OrganisationInstance();
    org.copyFailed = false;
    if (org.open) return 1;
    if (IsNetworkPath(folder)) {
        ShowOrganisationError(file_text::kMapNetworkDrive);
        return 1;
    }
    const std::string dir = WithSeparator(folder);
    const std::string path = dir + fileName;
    if (dir.size() + fileName.size() >= kMaxCreatePath || fileName.empty()) {
        ShowOrganisationError(file_text::kPathTooLong);
        return 1;
    }
    const int32_t written = WriteOrgFile(path);
    if (written == 13) {
        // Most often a folder typed in the dialog that does not exist: the box names the cause.
        const DWORD error = GetLastError();
        ShowOrganisationError(error == kNameTooLongError ? std::string(file_text::kPathTooLong)
                                                          : FileNotMadeText(path.c_str(), error));
        return 1;
    }
    if (written != 0) {
        DeleteFileA(path.c_str());
        DetachOrganisation();
        return 1;
    }
    auto fail = [&]() {
        DetachOrganisation();
        DeleteFileA(path.c_str());
        org = OrganisationState{};
        return 1;
    };
    if (RequestOrgTable(repo_op::LoadTable, kOrgSettingsTable) != 0) return fail();
    AllocProcessSlotTable();

    records::RecordBuffer settings = NewOrgSettingsRecord(static_cast<int32_t>(GetACP()));
    settings.set(os::organisation_name, NameOfNewOrganisation(fileName));
    if (RunRepoRequest(repo_op::Add, kOrgSettingsTable, 1, 0, settings.data()).status != 0) return fail();
    const int32_t settingsWritten = RequestOrgTable(repo_op::WriteBack, kOrgSettingsTable);
    if (OpenOrgProcessTable() != 0) return fail();

    org.folder = dir;
    org.fileName = fileName;
    org.open = true;
    org.writable = true;
    org.readOnly = false;
    org.codePage = static_cast<int32_t>(GetACP());
    if (LoadOrgTextsTable() != 0) return fail();
    EnsureTwentyFourHourCalendar();
    std::vector<uint8_t> buffer(kOrgSettingsBytes, 0);
    if (ReadOrgSettings(buffer.data()) == 0) WriteOrgSettings(buffer.data());
    RequestMenuState(menu_state::OrganisationOpened);
    if (settingsWritten != 0) return settingsWritten;
    return org.copyFailed ? 1 : 0;
}

std::string OrganisationFileRefusal(const std::string& path) {
    if (!FileExists(path)) return file_text::kOrganisationNotFound + NativePathText(path) + file_text::kOrganisationNotFoundWhy;
    HFILE probe = _lopen(path.c_str(), OF_READ);
    if (probe == HFILE_ERROR) return NativePathText(path) + file_text::kOrganisationUnreadable;
    _lclose(probe);
    if (CheckContainerTag(path) == kNoContainerHeader) return NativePathText(path) + file_text::kNotAnOrganisation;
    if (WrittenByNewerProgram(path)) return NewerProgramText(path);
    return {};
}

int32_t OpenOrganization(const std::string& folder, const std::string& fileName, bool forWriting) {
    OrganisationState& org = OrganisationInstance();
    org.copyFailed = false;
    if (org.open) return 1;
    if (IsNetworkPath(folder)) {
        ShowOrganisationError(file_text::kMapNetworkDrive);
        return 1;
    }
    const std::string dir = WithSeparator(folder);
    const std::string path = dir + fileName;
    auto fail = [&](int32_t message, int32_t status) {
        DetachOrganisation();
        org = OrganisationState{};
        if (message >= 0) ShowCatalogError(0, message, 0);
        return status;
    };

    HFILE probe = _lopen(path.c_str(), forWriting ? OF_READWRITE : OF_READ);
    if (probe == HFILE_ERROR) {
        ShowCatalogError(0, 481, 0);
        return 30;
    }
    _lclose(probe);
    if (WrittenByNewerProgram(path)) {
        ShowOrganisationError(NewerProgramText(path), 0);
        return 1;
    }
    int32_t version = CheckContainerTag(path);
    // An old file is converted first; it then opens in the current layout, with the upgrades of
    // the version it had.
    // A converted file is read from its copy, held in memory until the upgrade writes it and puts
    // it in place.
    org.workingPath.clear();
    org.workingBytes.clear();
    if (RunOrganisationConversion(dir, fileName, forWriting, version) != 0) return 1;

    org.folder = dir;
    org.fileName = fileName;
    const int32_t read = org.workingPath.empty()
                             ? ReadOrgTables(path)
                             : AttachUnwrittenContainer('c', org.workingPath, std::move(org.workingBytes));
    if (read == 13) return fail(1, 13);
    if (read != 0) return fail(482, 14);
    RepoServer().organisation.readOnly = !forWriting;
    if (RequestOrgTable(repo_op::LoadTable, kOrgSettingsTable) != 0) return fail(482, 14);
    AllocProcessSlotTable();
    if (OpenOrgProcessTable() != 0) return fail(482, 14);
    if (LoadOrgTextsTable() != 0) return fail(482, 14);

    // A record whose file name could reach outside the folder goes before any file is touched.
    std::vector<ProcessRecordImage> refused;
    RemoveRefusedProcessRecords(&refused);
    ReportRefusedProcessRecords(refused);
    // Backups first: a process file that an interrupted save left missing comes back from its
    // backup instead of losing its record.
    std::vector<MisnamedBackup> misnamed;
    if (forWriting && !RestoreProcessFileBackups(&misnamed)) {
        DetachOrganisation();
        org = OrganisationState{};
        ReportMisnamedBackups(misnamed);
        return 14;
    }
    std::vector<ProcessRecordImage> missing;
    RemoveMissingProcessRecords(&missing);
    ReportMissingProcessFiles(missing);
    // The list goes back to the file only when a record left it: as read, it is what the file holds.
    if (!refused.empty() || !missing.empty()) SaveProcessList();
    org.open = true;
    org.writable = forWriting;
    org.readOnly = !forWriting;
    org.dataVersion = version == kNoContainerHeader ? 0 : version;

    if (org.dataVersion < kCalendarCheckVersion) EnsureTwentyFourHourCalendar();

    std::vector<uint8_t> settings(kOrgSettingsBytes, 0);
    ReadOrgSettings(settings.data());
    if (CheckCodePage()) {
        org.writable = false;
        org.readOnly = true;
        RepoServer().organisation.readOnly = true;
    }
    if (org.codePage != 0 && org.dataVersion >= kSettingsCodePageVersion) {
        // The code page checked above stays the organisation's; the record is only repaired.
        const int32_t codePage = org.codePage;
        records::RecordSpan record(settings.data(), kOrgSettingsBytes);
        if (ReadOrgSettings(settings.data()) == 0 && record.get(os::code_page) == 0) {
            record.set(os::code_page, codePage);
            MessageBoxA(0, file_text::kCodePageRepaired, file_text::kErrorCaption, MB_OK | MB_ICONSTOP);
            WriteOrgSettings(settings.data());
        }
        org.codePage = codePage;
    }
    RequestMenuState(menu_state::OrganisationOpened);
    return org.copyFailed ? 1 : 0;
}

int32_t SaveOrganizationAs(const std::string& newFolder, const std::string& newFileName) {
    OrganisationState& org = OrganisationInstance();
    if (!org.open) return 1;
    const std::string dir = WithSeparator(newFolder);
    if (dir.size() + newFileName.size() > kMaxSaveAsPath || dir.size() + org.fileName.size() > kMaxSaveAsPath) {
        ShowOrganisationError(file_text::kPathTooLong);
        return 1;
    }
    if (IsNetworkPath(newFolder)) {
        ShowOrganisationError(file_text::kMapNetworkDrive);
        return 1;
    }
    // Every copy reaches the disk in one flush when the batch commits; until then the targets keep
    // what they held, so a save that fails half-way changes nothing in the new folder.
    FileBatchScope batch;
    std::vector<std::string> placed;

    // The linked files of the organisation go along, then the process files in id order: each as
    // a pair of paths, decided whole before anything is copied.
    std::vector<FileCopyPaths> copies;
    std::vector<std::string> refused;
    std::vector<std::string> linked;
    ReadLinkedFileNames(linked);
    for (const std::string& name : linked) {
        const std::string from = OrgStoredPath(name, kAttachmentNameChars);
        if (from.empty())
            refused.push_back(RefusedNameLine(file_text::kAttachedFileRecord, name));
        else
            copies.emplace_back(from, StoredNamePath(dir, name, kAttachmentNameChars));
    }
    const size_t linkedCopies = copies.size();
    std::vector<ProcessRecordImage> processes;
    if (!ReadAllProcessRecords(processes)) return AbandonSaveAs(batch, placed, dir);
    for (const ProcessRecordImage& p : processes) PlanProcessFileCopy(p.data(), dir, copies, refused);
    if (!refused.empty()) {
        ShowRefusedNames(file_text::kOrganisationNotSavedAs, refused);
        return AbandonSaveAs(batch, placed, dir);
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        // A linked file that cannot be copied is reported and does not stop the save.
        if (CopyFileReporting(copies[i].first, copies[i].second) != 0 && i >= linkedCopies)
            return AbandonSaveAs(batch, placed, dir);
    }
    if (CopyCurrentOrganizationFile(dir, newFileName) != 0) return AbandonSaveAs(batch, placed, dir);
    if (CommitFileCopies(batch, dir + newFileName, placed) != 0) return AbandonSaveAs(batch, placed, dir);

    const std::string newPath = dir + newFileName;
    HFILE probe = _lopen(newPath.c_str(), OF_READWRITE);
    if (probe == HFILE_ERROR) {
        // The copy is complete but cannot be used: the organisation ends closed.
        CloseOrganization();
        return 1;
    }
    _lclose(probe);
    org.folder = dir;
    org.fileName = newFileName;
    RepoServer().organisation.path = newPath;
    RepoServer().organisation.readOnly = false;
    org.writable = true;
    org.readOnly = false;
    return 0;
}

int32_t CloseOrganization() {
    OrganisationState& org = OrganisationInstance();
    if (!org.open) return 0;
    // Processes still open are closed first, so none keeps tables of a closed organisation.
    std::vector<int32_t> open;
    for (const ProcessSlot& slot : ProcessSlots().slots)
        if (slot.state != slot_state::Free) open.push_back(slot.id);
    for (int32_t id : open) CloseProcess(id);
    DetachOrganisation();
    org = OrganisationState{};
    RequestMenuState(menu_state::OrganisationClosed);
    return 0;
}

int32_t ReadOrgSettings(uint8_t* buffer) {
    OrganisationState& org = OrganisationInstance();
    const RepoTableEntry* t = FindRepoTable(kOrgSettingsTable);
    if (!buffer || !t || !t->loaded() || !RepoServer().organisation.attached()) return 1;
    RecordsLock lock(t->records);
    const uint8_t* record = SettingsSlot(lock, *t);
    if (!record) return 1;
    std::memcpy(buffer, record, kOrgSettingsBytes);
    org.codePage = records::RecordView(record, os::size).get(os::code_page);
    return 0;
}

int32_t WriteOrgSettings(const uint8_t* record) {
    const RepoTableEntry* t = FindRepoTable(kOrgSettingsTable);
    if (!record || !t || !t->loaded() || !RepoServer().organisation.attached()) return 1;
    {
        RecordsLock lock(t->records);
        uint8_t* slot = SettingsSlot(lock, *t);
        if (!slot) return 1;
        std::memcpy(slot, record, kOrgSettingsBytes);
    }
    return RequestOrgTable(repo_op::WriteBack, kOrgSettingsTable);
}

void EnsureTwentyFourHourCalendar() {
    const int32_t code = LockRepoTable(kCalendarTable, cal::key_index);
    if (code == repo_lock::Failed) return;
    RepoReply reply = RunRepoRequest(repo_op::Access, kCalendarTable, 0, cal::key_index, nullptr);
    bool found = false;
    int32_t highest = 0;
    if (reply.status == 0 && reply.recordNumber == static_cast<int32_t>(cal::size.bytes)) {
        const RepoTableEntry& t = *FindRepoTable(kCalendarTable);
        RecordsLock lock(t.records);
        if (lock.get()) {
            for (int32_t slot : LiveSlots(t, lock.get(), false)) {
                records::RecordView c(lock.get() + static_cast<size_t>(slot) * cal::size.bytes, cal::size);
                if (c.get(cal::start_time) == 0) found = true;
                highest = std::max(highest, c.get(cal::key));
            }
        }
        if (!found) {
            records::RecordBuffer calendar = DefaultCalendarRecord(highest + 1);
            if (RunRepoRequest(repo_op::Add, kCalendarTable, 1, cal::key_index, calendar.data()).status == 0)
                RequestOrgTable(repo_op::WriteBack, kCalendarTable);
        }
    }
    ReleaseRepoTable(code, kCalendarTable, cal::key_index);
}
