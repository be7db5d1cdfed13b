// The organisation's objects as the workflow-definition export copies them out of the repository
// (data fields and structures, programs with their platforms and settings, roles, persons with their
// role assignments and authorisations, organisation units and process categories, levels, queue
// managers and nodes, servers, model links), and the finders that the section writers and the
// process graph use. Every list keeps the index order of its table; objects never move while the
// lists live, so they may point at each other.
#pragma once

#include "shared/records/record_fields.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CServer;
class KvlProgramSettings;

// A data field of repository table 58 (the whole record).
class KvlDataField {
public:
    explicit KvlDataField(const uint8_t* record);
    int32_t id() const;
    uint8_t type() const;  // 1, 5, 7 long; 2 float; 3 binary; 4 structure; 10 long; else string
    int32_t descriptionTextId() const;
    uint8_t predefinedKind() const;  // 0 user field, 1 predefined, 2 the default data structure
    int32_t referredStructure() const;
    std::string baseName() const;  // the plain base name, trimmed

    records::RecordBuffer record;
    std::string kvlName;  // 'name' as the host normalises it
};

struct KvlStructureMember {
    KvlDataField* field = nullptr;
    std::string name;
    int32_t descriptionTextId = 0;
    int32_t arraySize = 0;  // 0 for a single value
    int32_t sequence = -1;  // the member's number in its structure; -1 when it has none
};

struct KvlStructure {
    std::string name;  // the KVL name, in apostrophes
    int32_t id = 0;    // the structure's data-field id
    bool usedByProgram = false;
    int32_t descriptionTextId = 0;
    bool predefined = false;
    KvlStructure* alias = nullptr;  // the structure that stands for this one
    std::vector<KvlStructureMember> members;
};

// The first member of the structure whose data field has the id, searched in the structure, then in
// its alias, then in that one's alias, and so on; null when none holds it. A chain that comes back
// to a structure already searched ends there.
const KvlStructureMember* FindMemberByDataFieldId(const KvlStructure* structure, int32_t fieldId);

// A record of the server list (table 68): its 95 bytes and its quoted name.
struct KvlServerEntry {
    records::RecordBuffer record;
    std::string name;
    int32_t id() const;
};

struct KvlServerMapEntry {
    CServer* server = nullptr;
    int32_t recordId = 0;  // of table 91
};

struct KvlPerson;

struct KvlOrganisationUnit {
    int32_t id = 0;
    std::string name;  // quoted
    int32_t parentId = 0;
    uint8_t kind = 0;  // 0 organisation, 2 process category
    int32_t managerId = 0;
    int32_t descriptionTextId = 0;
    std::vector<KvlPerson*> members;
};

struct KvlRoleAssignment {
    int32_t personId = 0;
    int32_t roleId = 0;
    int32_t value = 0;
};

struct KvlAuthorisation {
    int32_t personId = 0;
    int32_t categoryId = 0;
    int32_t ownerId = 0;  // the person whose work list it opens
    uint8_t kind = 0;     // 0 process category, else a person's work list
    uint8_t administrator = 0;
};

// A person of table 26 (the whole record) with what the export adds to it.
struct KvlPerson {
    explicit KvlPerson(const uint8_t* record);
    int32_t id() const;
    int32_t organisationId() const;
    int32_t systemId() const;

    records::RecordBuffer record;
    std::string personId;  // trimmed
    std::string name;      // quoted
    std::string systemName;
    std::string groupName;
    std::vector<KvlRoleAssignment*> roleAssignments;
    std::vector<KvlAuthorisation> authorisations;
};

struct KvlRole {
    int32_t id = 0;
    std::string name;  // quoted
    int32_t coordinatorId = 0;
    int32_t descriptionTextId = 0;
    std::vector<KvlRoleAssignment*> assignments;
};

// A platform of a program (table 44, the whole record).
struct KvlPlatform {
    explicit KvlPlatform(const uint8_t* record);
    int32_t id() const;
    uint8_t kind() const;  // 1 Windows, 2 Orvios, 3 Quenix, 4 HP-UX, 5 Windows NT, 6 Solaris
    int32_t owningProgram() const;

    records::RecordBuffer record;
    std::string path;        // trimmed
    std::string entryPoint;  // trimmed
};

// An application of table 3 (kind 3), as the programs section writes it.
struct KvlProgram {
    static constexpr int32_t kMaximumPlatforms = 5;

    KvlProgram();
    ~KvlProgram();
    KvlProgram(const KvlProgram&) = delete;
    KvlProgram& operator=(const KvlProgram&) = delete;

    int32_t id = 0;
    std::string name;  // quoted
    std::string tcpipAddress;
    std::string appcAddress;
    uint8_t unattended = 0;
    uint8_t structureSource = 0;  // 0: the structures come from the activity
    int32_t descriptionTextId = 0;
    uint8_t trusted = 0;
    KvlStructure* input = nullptr;
    KvlStructure* output = nullptr;
    std::array<KvlPlatform*, kMaximumPlatforms> platforms{};
    int32_t platformCount = 0;
    uint8_t inputContainerAccess = 0;
    uint8_t outputContainerAccess = 0;
    uint8_t executionUser = 0;
    uint8_t executionMode = 0;
    std::unique_ptr<KvlProgramSettings> settings;
    bool exported = false;
};

struct KvlLevel {
    std::string name;  // trimmed, not quoted
    int32_t number = 0;
    int32_t descriptionTextId = 0;
};

// A queue manager (kind 1) or node (kind 0) of table 92.
struct KvlQueueManagerOrNode {
    int32_t id = 0;
    std::string name;  // trimmed
    uint8_t kind = 0;
    int32_t descriptionTextId = 0;
    uint8_t operatingSystem = 0;
    std::string queueManagerName;
    std::vector<std::string> relatedSystems;  // the topology systems that name it
};

// A program execution agent (a topology record of kind 3, table 90): its name and its person.
struct KvlExecutionAgent {
    std::string name;  // trimmed
    int32_t personId = 0;
};

struct KvlModelLink {
    int32_t id = 0;
    std::string modelName;  // trimmed
    int32_t programId = 0;
};

class CKvlExportObjects {
public:
    CKvlExportObjects();
    ~CKvlExportObjects();
    CKvlExportObjects(const CKvlExportObjects&) = delete;
    CKvlExportObjects& operator=(const CKvlExportObjects&) = delete;

    std::vector<std::unique_ptr<KvlDataField>> dataFields;
    std::vector<KvlServerEntry> servers;
    std::vector<KvlServerMapEntry> serverMap;
    std::vector<std::unique_ptr<KvlOrganisationUnit>> units;
    std::vector<std::unique_ptr<KvlPerson>> persons;
    std::vector<std::unique_ptr<KvlRoleAssignment>> roleAssignments;
    std::vector<std::unique_ptr<KvlPlatform>> platforms;
    std::vector<std::unique_ptr<KvlRole>> roles;
    std::vector<std::unique_ptr<KvlProgram>> programs;
    std::vector<std::unique_ptr<KvlStructure>> structures;
    std::vector<std::unique_ptr<KvlQueueManagerOrNode>> queueManagersAndNodes;
    std::vector<KvlLevel> levels;
    std::vector<KvlExecutionAgent> programExecutionAgents;
    std::vector<KvlModelLink> modelLinks;
    KvlStructure* defaultStructure = nullptr;
    std::string defaultGroupName;
    std::string defaultSystemName;
    int32_t highestProgramId = 0;

    // The first that matches, or null.
    KvlOrganisationUnit* FindOrganisationUnit(int32_t id) const;
    KvlPerson* FindPerson(int32_t id) const;
    KvlRole* FindRole(int32_t id) const;
    KvlProgram* FindProgram(int32_t id) const;
    // The name with apostrophes added, compared without regard to case; longer than 36 bytes: none.
    KvlProgram* FindProgramByName(const std::string& name) const;
    KvlPlatform* FindPlatform(int32_t id) const;
    // At most 5, at most one of each platform kind, in list order.
    std::vector<KvlPlatform*> PlatformsOfProgram(int32_t programId) const;
    // The structure's alias when it has one.
    KvlStructure* FindStructure(int32_t id) const;
    // The structure itself, alias or not.
    KvlStructure* FindOwnStructure(int32_t id) const;
    KvlDataField* FindDataField(int32_t id) const;
    KvlQueueManagerOrNode* FindQueueManagerOrNode(int32_t id, uint8_t kind) const;
    KvlServerEntry* FindServer(int32_t id);
    CServer* FindServerObject(int32_t recordId) const;
    const KvlModelLink* FindModelLinkOfProgram(int32_t programId) const;
    const KvlModelLink* FindModelLink(int32_t id) const;
};
