// CTableFile: the record-file layer over the main program's data files, for the libraries that
// build a new organisation as files on disk without the record server (the process XML import, the
// workflow-definition import). It reads the table dictionary and the system tables of
// "sysfiles.dat", keeps one descriptor per table with the records appended to it, and writes the
// organisation file: a "V32" container (data version 47) of every table of kind 'c'.
//
// States: not loaded (the dictionary could not be read: no tables, nothing can be written) or
// loaded (a descriptor per table line, tables 0, 8 and 5 holding the system's records, the default
// calendar and classifications and the new settings record appended). On disk the organisation
// file is written once, whole, or not at all.
#pragma once

#include "platform/win32/types.h"
#include "shared/recordfiles/table_file_desc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct TableFileOptions {
    // The system data file; empty: "sysfiles.dat" beside the running program.
    std::string sysFilesPath;
    // The main program's string of a number (the names of the default classifications, 966 to 973);
    // without one, or when it gives nothing, the names the program ships with.
    std::function<std::string(int)> loadString;
    // The owner of the layer's messages.
    HWND owner = 0;
    // The workflow-definition import's variant: the dictionary's tables in file order (not sorted),
    // no default classifications (the import writes its own), and 0 in the settings byte at 410.
    bool dictionaryInFileOrder = false;
    bool defaultClassifications = true;
    uint8_t settingsByte410 = 2;
};

class CTableFile {
public:
    explicit CTableFile(int32_t codePage = 1252, TableFileOptions options = {});
    ~CTableFile() = default;
    CTableFile(const CTableFile&) = delete;
    CTableFile& operator=(const CTableFile&) = delete;
    // Another table file with this one's tables and records, paths and options, made without
    // reading the system data file again; null without memory for the records.
    std::unique_ptr<CTableFile> Copy() const;

    // 1 when the dictionary was read; nothing else of the object is of use otherwise.
    int loaded() const { return loaded_; }

    TableFileDesc* FindTable(uint32_t table) const { return tables_.Find(table); }
    void AddTable(std::unique_ptr<TableFileDesc> desc) { tables_.Add(std::move(desc)); }
    // Hands a records block to the table (which then owns it); ignored (the block freed) when the
    // table is not described.
    void SetTableRecords(uint32_t table, HGLOBAL block, uint32_t count);
    // Appends an empty copy of every descriptor of kind 'p' and 'd', in list order.
    void CollectProcessTables(TableDescList& list) const;
    const TableDescList& tables() const { return tables_; }

    void SetOrganizationPath(const std::string& path) { orgPath_ = path; }
    const std::string& OrganizationPath() const { return orgPath_; }
    void SetOrganizationName(const std::string& name) { orgName_ = name; }
    const std::string& OrganizationName() const { return orgName_; }
    // Drive and folder of the organisation file, with the trailing separator.
    std::string GetFolder() const;
    // That folder as the file system names it, with a trailing '/': mapped once, for the many new
    // files an import writes into it.
    const std::string& NativeFolder() const;
    const TableFileOptions& options() const { return options_; }

    // Writes the organisation file at the organisation path. 0, or 1 after telling the user why
    // ("Failure in File Creation" with the system's text, then the path); nothing is written then.
    int WriteOrganizationFile();

private:
    struct Unread {};
    CTableFile(Unread, TableFileOptions options) : options_(std::move(options)) {}
    int ReadTableDictionary();
    void ReadSystemTables(ContainerReader& file, const std::vector<ContainerDirEntry>& header);
    void AddDefaultCalendar();
    void AddDefaultClassifications();
    void AddSettingsRecord(int32_t codePage);

    TableFileOptions options_;
    std::string orgPath_;
    mutable std::string nativeFolderOf_, nativeFolder_;  // the folder mapped, and the path it was for
    std::string orgName_;
    TableDescList tables_;
    int loaded_ = 0;
};

// Drive and folder of a path, ending in its separator ("" for a bare name).
std::string FolderOfPath(const std::string& path);
// A plain box with an OK button under the program's name.
void ShowTextMessage(HWND owner, const std::string& text);
// Tells the user that the file at `path` could not be created: the system's text of the last error
// under "Failure in File Creation", then the path.
void ShowFileCreationFailure(HWND owner, const std::string& path);
