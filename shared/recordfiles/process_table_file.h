// ProcessTableFile: the process tables of one process that an import creates, copied empty from the
// organisation's descriptors (kinds 'p' and 'd'), filled by the import, and written as a process
// file under a new name in the organisation folder. New names: a prefix by the process kind and a
// suffix "aa.aaa" ... "zz.zzz" (base 26, last letter fastest), the first one not taken on disk.
#pragma once

#include "shared/recordfiles/table_file.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>

class ProcessTableFile {
public:
    explicit ProcessTableFile(const CTableFile& owner);
    ProcessTableFile(const ProcessTableFile&) = delete;
    ProcessTableFile& operator=(const ProcessTableFile&) = delete;

    TableFileDesc* FindTable(uint32_t table) const { return tables_.Find(table); }
    const TableDescList& tables() const { return tables_; }
    // The organisation folder, and after NewProcessFileName the new file's full path.
    const std::string& path() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }
    const CTableFile& owner() const { return owner_; }

    // Writes every table of the list, whatever its kind, as a "V32" container at the path. 0, or 1
    // after telling the user (as for the organisation file); nothing is written then.
    int WriteProcessFile();

private:
    const CTableFile& owner_;
    TableDescList tables_;
    std::string path_;
};

// The file-name prefix of a process kind: 1 "SPDWF", 2 "BPDWF", 3 "DECWF", 4 "DESWF", 5 "MIRWF",
// any other "PPDWF".
const char* ProcessFilePrefix(int kindCode);
// The n-th suffix ("aa.aaa" for 0); none from 26^5 on.
std::optional<std::string> GetNthNameSuffix(uint32_t n);
// The names of one run that writes many process files into a folder (an import), by folder and
// prefix: the names the folder held when the run first named a file there (listed once, not probed
// name by name) and those given out since, and the suffix number before which all are taken. A
// name freed during the run is not given again in it.
struct ProcessFileNameRun {
    struct Taken {
        std::unordered_set<std::string> names;  // in lower case
        uint32_t firstUntried = 0;
    };
    std::map<std::string, Taken> byStart;
};
// Gives the process file the first free name of its kind in the organisation folder: its path
// becomes the full path and `name` the file name with its extension. 0, or 1 when every name is
// taken (the user is told; the path stays the folder). With a run, the names are taken from it.
int NewProcessFileName(ProcessTableFile& file, int kindCode, std::string& name, ProcessFileNameRun* run = nullptr);
