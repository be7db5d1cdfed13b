// The import model: what a parsed KVL file defines, read from the parse tree by production number,
// before anything is written.
#pragma once

#include "libs/wfimport/import_list_index.h"
#include "libs/wfimport/import_topology.h"
#include "libs/wfimport/kvl_parse_tree.h"

#include <cstdint>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ImportLongTexts;
class TableFileDesc;
class ImportProcess;

struct ImportNameRef {
    int32_t id = 0;
    std::string name;
};

struct ImportNode {
    std::string description;
    std::string documentation;
    std::vector<ImportNameRef> systems;
    std::vector<ImportNameRef> queueManagers;
    uint8_t operatingSystem = 1;
    int32_t id = 0;
    std::string name;
};

// A data item of the model (list 1): a declared member or a predefined item (kind not 0).
struct ImportDataItem {
    int32_t id = 0;
    std::string name;
    uint8_t type = 0;  // 0 STRING, 2 FLOAT, 3 BINARY, 4 structure, 7 LONG
    uint8_t kind = 0;
    int32_t occurrence = 0;
    int32_t arraySize = 0;
    int32_t baseItemId = 0;  // an occurrence copy of a structure: the first structure's own item
    std::string description;
    std::string documentation;
};

struct ImportStructureMember {
    std::string name;
    uint8_t type = 0;
    std::string typeName;  // the structure of a structure-typed member
    int32_t arraySize = 0;
    int32_t occurrence = 0;
    int32_t itemId = 0;  // the data field the member stands for
    std::string description{};
    std::string documentation{};
};

// A structure of the model (list 2).
struct ImportStructure {
    int32_t id = 0;
    std::string name;
    std::vector<ImportStructureMember> members;
    std::string description;
    std::string documentation;
    uint8_t predefined = 0;
    int32_t occurrence = 0;  // 0 for a declared structure, k for its k-th copy
    int32_t ownItemId = 0;   // the type-4 data field that stands for the structure
};

// One platform block of a program (kinds 1 Windows, 2 Orvios, 3 Quenix, 4 HP-UX, 5 Windows NT, 6 Solaris).
struct ImportPlatform {
    int32_t recordId = 0;
    int32_t kind = 0;
    std::string parameter;
    std::string path;
    std::string entryPoint;
    std::string workingDirectory;
    std::string environment;
    uint8_t inheritEnvironment = 0;
    uint8_t foreground = 0;
    uint8_t noAutoClose = 0;
    uint8_t windowStyle = 0;
    uint8_t kindGiven = 10;  // 1 DLL, 0 EXE, 10 when the file did not say
    uint8_t fenced = 0;
    uint8_t keepLoaded = 0;
    uint8_t dllV2 = 0;
    int32_t workingDirectoryId = 0;
};

// A program's external implementation (MAINVAULT EXTERNAL), written as its table-93 record; its five
// mapping texts (mapping type, forward and backward mapping, forward and backward mapping parameters)
// become table-44 text records.
struct ImportExternalPlatform {
    int32_t id = 0;
    std::string service, serviceType, invocationType, executable, executableType;
    uint8_t localUser = 0;
    uint8_t securityChecking = 0;
    uint8_t mapping = 0;
    std::string mappings[5];
    int32_t mappingIds[5] = {};
};

struct ImportProgram {
    int32_t id = 0;
    std::string name;
    uint8_t integrationCommand = 0;
    std::string inputStructure;
    std::string outputStructure;
    std::string description;
    std::string documentation;
    uint8_t structureSource = 1;
    uint8_t unattended = 0;
    uint8_t executionMode = 10;
    uint8_t executionUser = 10;
    uint8_t inputAccess = 10;
    uint8_t outputAccess = 10;
    uint8_t trusted = 10;
    std::vector<ImportPlatform> platforms;
    bool hasExternal = false;
    ImportExternalPlatform external;
    int32_t inputStructureId = 0;
    int32_t outputStructureId = 0;
};

// The implementation kind of a platform's path: by its last three characters, else by the given kind
// (when not 10), else by the three characters after its first dot; 0 EXE, 1 DLL, 2 COM, 3 CMD, 4 BAT, 5 PIF.
uint8_t FileTypeOfPath(const std::string& path, uint8_t given);
uint8_t ImplementationKindOf(const std::string& path, uint8_t given);
// Whether a platform's parameter text is a command of the integration server: never for a text that
// is empty once the blanks at both ends are off; else as the outside library Norrow answers.
bool IsIntegrationCommand(const std::string& text);

struct ImportCategoryEntry {
    uint8_t administrator = 0;
    std::string name;
    int32_t id = 0;
};

// Staff objects (list 4): kind 1 person, 2 role, 3 organisation, 4 level, 5 process category. The id is
// the person id, the role id (shared with the programs of table 3) or the unit id (organisations and
// categories share table 2); a level's number is its id.
struct ImportStaff {
    int32_t id = 0;
    uint8_t kind = 0;
    std::string name;
    std::string description;
    std::string secondText;
    // Persons.
    std::string personIdText, firstName, middleName, lastName, phone, secondPhone;
    std::string substitute, organisationName, groupName, systemName;
    std::string password;  // written to the organisation file only, which needs it; never shown
    int32_t level = 0;
    std::vector<ImportNameRef> roles;
    std::vector<ImportCategoryEntry> categories;
    std::vector<ImportNameRef> workLists;
    uint8_t staffAuthority = 0, processAuthority = 0, topologyAuthority = 0, authorisationAuthority = 0;
    uint8_t operationAuthority = 0, allCategories = 0, allCategoriesAdministrator = 0, allWorkLists = 0;
    uint8_t absent = 0, resetAbsent = 0;
    uint8_t listMode = 0;
    int32_t currentCategory = -1;
    int32_t substituteId = 0, organisationId = 0, groupId = 0, systemId = 0;
    // Roles (coordinator) and organisations (manager, parent).
    std::string leader, parentName;
    std::vector<ImportNameRef> members;
    int32_t leaderId = 0, parentId = 0;
    uint8_t updateMark = 0, merged = 0;
};

struct ImportQueueManager {
    int32_t id = 0;
    std::string name;
    std::string queueManagerName;
    std::string description;
    std::string documentation;
    std::vector<ImportNameRef> relatedSystems;
    int32_t nodeId = 0;
};

// A member left out of its structure: its type would have made the structure contain itself.
struct ImportLeftOutMember {
    std::string structure;
    std::string member;
    std::string type;
};

struct ProcessReference {
    std::string name;
    std::string inputStructure;
    std::string outputStructure;
};

class ImportModel {
public:
    ImportModel();
    ~ImportModel();
    ImportModel(ImportModel&&) noexcept;
    ImportModel& operator=(ImportModel&&) noexcept;

    // Every definition under the goal, in file order.
    void WalkDefinitions(const CParseNode* root);
    // A node; under an update (24), a node of that name read before takes the clauses given instead.
    void ReadNodeDefinition(const CParseNode* section);
    // One 110-byte record of table 92 for the node.
    void WriteNodeRecord(const ImportNode& node, TableFileDesc& table, ImportLongTexts& texts) const;

    const std::vector<std::unique_ptr<ImportNode>>& nodes() const { return nodes_; }
    int32_t updateMode() const { return updateMode_; }

    // Processes (process_reader.cpp). A new process draws the next number and becomes current.
    ImportProcess* ReadProcessDefinition(const CParseNode* section);
    ImportProcess* NewProcess();
    void AppendProcess(ImportProcess* process);  // into the process list, with its same-name count
    int32_t CountProcessesNamed(const std::string& name) const;
    ImportProcess* FindProcess(const std::string& name) const;
    ImportProcess* FindUnflaggedProcess(const std::string& name) const;  // not a block
    // The processes in the order they were completed (a block before its enclosing process).
    const std::vector<ImportProcess*>& processes() const { return processList_; }
    ImportProcess* currentProcess() const { return current_; }
    void setCurrentProcess(ImportProcess* process) { current_ = process; }
    const std::vector<ProcessReference>& processReferences() const { return references_; }
    // Lists the process a process activity names, once for each name.
    void ReferenceProcess(const ProcessReference& reference);
    // Adds an empty process for every referenced process that no definition provides.
    void AddReferencedProcesses();

    // Data items, structures, programs, staff and the names of program activities.
    std::vector<ImportDataItem>& items() { return items_; }
    std::vector<ImportStructure>& structures() { return structures_; }
    std::vector<ImportProgram>& programs() { return programs_; }
    std::vector<ImportStaff>& staff() { return staff_; }
    const std::vector<ImportProgram>& programs() const { return programs_; }
    const std::vector<ImportStaff>& staff() const { return staff_; }
    // The key of the program activities of that name (the task they share): the one given first, or
    // the next one, given now (`added` then true).
    int32_t ActivityNameKey(const std::string& name, bool& added);
    // Appends the predefined items and structures ("_RC", "_ACTIVITY", ...) with the next ids, once.
    void AddPredefinedItems();
    // Structures (structure_reader.cpp): the declarations of one section, then, when everything is
    // read, the members of structure type bound to their structures' data fields.
    void ReadStructureSection(const CParseNode* section);
    void ResolveStructureMembers();
    // The members that ResolveStructureMembers left out, in file order.
    const std::vector<ImportLeftOutMember>& membersLeftOut() const { return membersLeftOut_; }
    // Programs (program_reader.cpp): one per section; resolved and written by the builder.
    void ReadProgramDefinition(const CParseNode* section);
    void ResolvePrograms();
    void ReadExternalImplementation(ImportProgram& program, const CParseNode* block);
    // Tables 3, 60 (links numbered from 1 in every import) and 44; "TWCINTERNALNOOP" only when some
    // other activity uses it.
    void WritePrograms(TableFileDesc* programs, TableFileDesc* links, TableFileDesc* platforms, TableFileDesc* external,
                       ImportLongTexts& texts);
    bool OnlyNoopActivitiesUse() const;
    // Table 58 for every data item (and table 117 for none: no default verbs are made here), table 59
    // for every member of every structure.
    // The data fields (table 58) as Norrow's Write_jy leaves each, with the default verbs (table 117)
    // Norrow gives each declared structure, numbered from 1 in each import.
    void WriteDataFields(TableFileDesc* fields, TableFileDesc* verbs, ImportLongTexts& texts) const;
    void WriteStructureMembers(TableFileDesc* members, ImportLongTexts& texts);
    const ImportDataItem* FindTypeByName(const std::string& name, uint8_t type) const;
    const ImportDataItem* FindMember(const std::string& name, uint8_t type, int32_t occurrence) const;
    const ImportDataItem* FindPredefinedItem(const std::string& name) const;
    const ImportStructure* FindStructure(const std::string& name) const;
    // The first structure of the name that is its occurrence-th copy (0: the declared one).
    const ImportStructure* FindStructureWithId(const std::string& name, int32_t occurrence) const;
    // The member named (or the structure itself when the names are equal: the id of its own data
    // field only); -1 occurrence
    // matches any. Nothing when neither is found.
    const ImportStructureMember* FindStructureMember(const std::string& structure, const std::string& member,
                                                     int32_t* id, int32_t occurrence = -1) const;
    // The type name of a member (empty for a plain member or a predefined item), its type and occurrence.
    std::string GetMemberType(const std::string& structure, const std::string& member, uint8_t* type,
                              int32_t* occurrence) const;
    // The id of the item the dotted path names from the structure; 0 when not found.
    int32_t ResolveMemberPath(const std::string& path, const std::string& structure) const;
    ImportProgram* FindProgram(const std::string& name);
    // The first object of the kind and name that is not an update merged into another.
    ImportStaff* FindStaff(uint8_t kind, const std::string& name);
    // The first node or queue manager of the name.
    ImportNode* FindNode(const std::string& name);
    ImportQueueManager* FindQueueManager(const std::string& name);
    // The server named by the first segment of a dotted full name (server, system, group).
    const ImportServer* FindServer(const std::string& path) const;
    int32_t NextStaffId(uint8_t kind);
    // Programs and roles share table 3.
    int32_t NextProgramId();

    // Staff and queue managers (staff_reader.cpp).
    void ReadStaffSection(const CParseNode* section);
    void ReadQueueManagerSection(const CParseNode* section);
    // The builder's staff passes: updates checked, merged, then names resolved to ids.
    void ResolveStaff();
    void ResolvePersonTopology(ImportStaff& person);
    // Tables 26, 27, 67 (persons), 3 (roles), 2 (organisations), 6 (levels); categories go through
    // WriteProcessCategories (tables 2 and 78).
    struct StaffTables {
        TableFileDesc* employees;
        TableFileDesc* roleAssignments;
        TableFileDesc* authorisations;
        TableFileDesc* roles;
        TableFileDesc* units;
        TableFileDesc* levels;
        TableFileDesc* categories;
    };
    void WriteStaff(const StaffTables& tables, ImportLongTexts& texts);
    void WriteQueueManagers(TableFileDesc* table, ImportLongTexts& texts) const;

    // Topology and servers (topology_reader.cpp).
    void ReadTopologySection(const CParseNode* section);
    void ReadServerDefinition(const CParseNode* section);
    // Each server's system, created with its group and the domain "DOMAIN" when the file defines none.
    void EnsureServerTopology();
    // Names of topology nodes, nodes and queue managers to ids (after the staff's third pass).
    void ResolveTopology();
    void WriteServers(TableFileDesc* servers, ImportLongTexts& texts) const;
    // Table 90 per node, table 91 per settings block, table 92 for a group's audit queue.
    void WriteTopology(TableFileDesc* nodes, TableFileDesc* settings, TableFileDesc* queues, ImportLongTexts& texts);
    ImportTopologyNode* FindTopology(uint8_t kind, const std::string& name);
    const std::vector<std::unique_ptr<ImportTopologyNode>>& topology() const { return topology_; }
    const std::vector<ImportServer>& servers() const { return servers_; }
    const std::vector<ImportQueueManager>& queueManagers() const { return queueManagers_; }

    // Import-wide counters.
    int32_t decisionCounter = 0;
    int32_t choiceCounter = 0;
    int32_t settingsCounter = 0;
    int32_t longTextCounter = 0;
    int32_t staffAssignmentCounter = 0;
    int32_t resourceCounter = 0;

private:
    void WalkDefinition(const CParseNode* node);
    void WalkSectionItem(const CParseNode* node);
    void ReadNodeClauses(ImportNode& node, const CParseNode* clauseList);
    void ReadStructure(const CParseNode* structure);
    void CompleteStructure(ImportStructure structure);
    void LeaveOutRingMembers();
    int32_t CountMembersNamed(const std::string& name) const;

    void ListProcess(ImportProcess* process);

    std::vector<std::unique_ptr<ImportNode>> nodes_;
    std::vector<std::unique_ptr<ImportProcess>> processStore_;
    std::vector<ImportProcess*> processList_;
    // Of each name in the process list: how many, the first, the first that is no block.
    struct ProcessesNamed {
        int32_t count = 0;
        ImportProcess* first = nullptr;
        ImportProcess* firstUnflagged = nullptr;
    };
    std::unordered_map<std::string, ProcessesNamed> processesNamed_;
    std::unordered_set<std::string> referencedNames_;
    ImportProcess* current_ = nullptr;
    int32_t processCounter_ = 0;
    std::vector<ProcessReference> references_;
    std::vector<ImportDataItem> items_;
    std::vector<ImportStructure> structures_;
    std::vector<ImportLeftOutMember> membersLeftOut_;
    std::vector<ImportProgram> programs_;
    std::vector<ImportStaff> staff_;
    std::vector<ImportQueueManager> queueManagers_;
    std::vector<std::unique_ptr<ImportTopologyNode>> topology_;
    std::vector<ImportServer> servers_;
    int32_t topologyCounter_ = 0;
    int32_t serverCounter_ = 0;
    int32_t personCounter_ = 0;
    int32_t levelCounter_ = 8;
    int32_t roleAssignmentCounter_ = 0;
    int32_t authorisationCounter_ = 0;
    int32_t procedureCounter_ = 0;
    std::vector<ImportNameRef> activityNames_;
    std::unordered_map<std::string, int32_t> activityNameKeys_;
    int32_t itemCounter_ = 0;
    int32_t structureCounter_ = 0;
    int32_t memberCounter_ = 0;
    int32_t platformRecordCounter_ = 0;
    int32_t externalCounter_ = 0;
    int32_t structureLinkCounter_ = 0;
    bool predefinedAdded_ = false;
    int32_t table92Counter_ = 0;
    int32_t updateMode_ = 0;

    // Look-ups by name (import_lookups.cpp): the lists grow through their accessors too.
    mutable ImportListIndex itemsByName_, itemsByField_, structuresByName_, structuresByOccurrence_, programsByName_,
        staffByName_;
    // The highest ids of programs, and of staff by kind, of the entries taken in so far.
    size_t programIdsTaken_ = 0, staffIdsTaken_ = 0;
    int32_t highestProgramId_ = 0;
    std::array<int32_t, 256> highestStaffId_{};
    void TakeInIds();
};
