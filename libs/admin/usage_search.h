// The usage search of repository objects: the nine object types, the loading of the objects of a
// type, and the search for every place that uses an object, in the organisation's tables and in the
// diagram elements and process tables of every process. Each place becomes a reference entry of
// the object; an object without any is unreferenced and may be deleted.
//
// All access goes through the host window: tables are locked for reading on one index field, found
// with repository requests 301 and 311, and processes opened, made current and closed again through
// the host's process services. Processes the user had open stay open.
#pragma once

#include "shared/hostclient/host_client.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct FoundHostRecords;

namespace admin_type {
constexpr int32_t Task = 0;
constexpr int32_t ExternalProcess = 1;
constexpr int32_t Role = 2;
constexpr int32_t Resource = 3;
constexpr int32_t Application = 4;
constexpr int32_t OrgUnit = 5;
constexpr int32_t Function = 6;
constexpr int32_t ExternalEntity = 7;
constexpr int32_t Phi = 8;
constexpr int32_t Count = 9;
}  // namespace admin_type

// The name of an object type as the type lists show it; empty beyond the nine.
std::string ObjectTypeName(int32_t type);
// The library's string of that number (kind texts, group names, details); empty when there is none.
std::string AdminString(int32_t number);
// 1 for the repository tables shown under "Repository Objects", 0 for the process tables shown
// under "Process Objects", 2 for the others.
int32_t ReferenceLevel(int32_t table);

struct ReferenceEntry {
    std::string name;
    std::string kindText;
    int32_t kindId = 0;
    int32_t key = 0;
    int32_t elementId = 0;  // the diagram element found for it at search time, or 0
    int32_t table = 0;
    int32_t field = 0;
    int32_t groupId = 0;  // a process id, or the string number of a repository area
    std::string groupName;
    int32_t level = 2;
    std::vector<std::string> details;  // without duplicates, compared without regard to case
};

struct RepoObjectItem {
    int32_t key = 0;
    int32_t table = 0;
    int32_t field = 0;
    std::string name;
    bool unreferenced = false;
    std::vector<ReferenceEntry> references;
};

// The searcher of one object type; the subclasses hold the reference rules of their tables.
class CObjectTypeSearch {
public:
    CObjectTypeSearch(const HostServiceClient& host, int32_t table, int32_t type);
    CObjectTypeSearch(const CObjectTypeSearch&) = delete;
    CObjectTypeSearch& operator=(const CObjectTypeSearch&) = delete;

    // True when any reference was found; the references are added to the item.
    virtual bool FindUsage(int32_t key, RepoObjectItem& item);
    // The reporting rule of one table for the records that matched; whether they count as a use.
    virtual bool CollectReferences(int32_t table, int32_t field, const FoundHostRecords& matches, RepoObjectItem& item) = 0;
    // Every object of the type, each searched; the table's index order.
    virtual void LoadObjects(std::vector<std::unique_ptr<RepoObjectItem>>& items);
    virtual ~CObjectTypeSearch() = default;
    virtual bool CheckRepositoryReferences(int32_t key, RepoObjectItem& item);
    virtual bool CheckProcessReferences(int32_t key, RepoObjectItem& item);

    bool CheckReferencesIn(int32_t key, int32_t table, int32_t field, RepoObjectItem& item);
    // Makes every record of the organisation's tables that the type's rules count as a use of
    // `from` refer to `to` instead, and writes the changed tables back. The number of records
    // changed; -1 when a write was refused (the records changed before it stay changed).
    int32_t MoveRepositoryReferences(int32_t from, int32_t to);
    // The same in the process tables of every saved process that uses `from`, each process written
    // to its file through the installed saver. Processes the user has open are left as they are;
    // nothing is moved without a saver. The number of records changed; -1 when a write or a save
    // failed (the processes changed before it stay changed).
    int32_t MoveProcessReferences(int32_t from, int32_t to);
    void AddReference(int32_t table, int32_t field, const std::string& name, const std::string& number, int32_t key,
                      int32_t kindId, RepoObjectItem& item, bool lookUpElement, const std::string& detail);
    // The single record whose index field equals the key; none when there is not exactly one.
    std::optional<std::vector<uint8_t>> FindRecordByKey(int32_t key, int32_t table, int32_t field);
    // The element identifier of the current diagram's shape of that kind whose object id is the key;
    // 0 when there is none, and for keys a 16-bit object id cannot hold.
    int32_t FindDiagramElement(int32_t key, int32_t kindId);
    void SetGroup(int32_t id, const std::string& name) {
        groupId_ = id;
        groupName_ = name;
    }
    // The repository area of that string number as the current group.
    void SetAreaGroup(int32_t number) { SetGroup(number, AdminString(number)); }

    int32_t table() const { return table_; }
    int32_t type() const { return type_; }
    const HostServiceClient& host() const { return host_; }

protected:
    struct Check {
        int32_t table;
        int32_t field;
    };
    // An entry for a matching element record of table 15.
    void AddElementEntry(const uint8_t* element, size_t size, int32_t table, int32_t field, RepoObjectItem& item,
                         const std::string& detail, int32_t kindOverride = -1);
    // Whether a record of the type's table is an object of this type.
    bool Accepts(const uint8_t* record) const;

    // Moves the uses found by the checks in the tables now current; the tables changed are added
    // to `changed`. The number of records changed, -1 when a write was refused.
    int32_t MoveReferencesIn(const std::vector<Check>& checks, int32_t from, int32_t to, std::set<int32_t>& changed);

    std::vector<Check> repositoryChecks_;
    std::vector<Check> processChecks_;

private:
    const HostServiceClient& host_;
    int32_t table_;
    int32_t type_;
    int32_t groupId_ = 0;
    std::string groupName_;
};

// The routine that writes an open process to its file without dialogs, 0 when written (installed
// through the library's export); null: the processes' own uses are not moved.
using ProcessFileSaver = int32_t (*)(int32_t processId);
void SetProcessFileSaver(ProcessFileSaver saver);

std::unique_ptr<CObjectTypeSearch> CreateObjectTypeSearch(const HostServiceClient& host, int32_t type);

// The processes of the organisation opened for the search of a whole type, so that each object's
// search finds them open; the processes the user had open stay open.
class COpenProcessSet {
public:
    explicit COpenProcessSet(const HostServiceClient& host) : host_(host) {}
    ~COpenProcessSet() { CloseOpenedProcesses(); }
    COpenProcessSet(const COpenProcessSet&) = delete;
    COpenProcessSet& operator=(const COpenProcessSet&) = delete;

    void OpenAllProcesses();
    void CloseOpenedProcesses();

    struct OpenedProcess {
        int32_t id = 0;
        std::string name;
        bool alreadyOpen = false;
    };
    const std::vector<OpenedProcess>& processes() const { return processes_; }

private:
    const HostServiceClient& host_;
    int32_t previous_ = 0;
    std::vector<OpenedProcess> processes_;
};

// Reads a text field of a record: up to its terminator within the width, without leading and
// trailing blanks.
std::string AdminRecordText(const uint8_t* record, size_t size, size_t offset, size_t width);
// "Can't Open Files" under the library's caption.
void ShowCantOpenFiles();
// The library's caption of its message boxes.
extern const char* const kStewardyCaption;
