// The processes of an import: each defined process, block or process that is only referenced, with
// its activities, connectors, initial values, indexes and settings as read from the parse tree, and
// the ids and running counters that the process-file writer fills.
#pragma once

#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_time_value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ImportProcess;
class ProcessTableFile;

struct ImportInitialValue {
    std::string path;
    std::string value;
    int32_t textId = 0;
};

struct ImportIndex {
    std::string name;
    std::vector<std::string> members;
};

// The seven on/off settings (10: not given) and the two filter texts shared by processes and
// activities.
struct ImportOnOffSettings {
    uint8_t values[7] = {10, 10, 10, 10, 10, 10, 10};
    std::string filters[2];  // productions 550 and 551
};

struct ImportStaffAssignment {
    explicit ImportStaffAssignment(int32_t kind) : kind(kind) {}
    int32_t kind;  // 1 person ... 10 all people
    std::vector<ImportNameRef> roles;
    std::vector<ImportNameRef> roleMembers;
    std::string name;
    std::string secondPath;
    int32_t lowestLevel = 0;
    int32_t highestLevel = 0;
    uint8_t highestFromMember = 0;
    uint8_t lowestFromMember = 0;
    uint8_t mode = 0;
    uint8_t notWritten = 0;
    uint8_t starterVariant = 0;
    uint8_t starterKind = 0;
    uint8_t organisationScope = 0;
    uint8_t manager = 0;
    uint8_t takenFromMember = 0;
};

struct ImportActivity {
    int32_t number = 0;
    std::string name;
    uint8_t kind = 0;  // 1 program activity, 2 process activity, 3 block
    uint8_t instanceNumber = 0;
    bool instanceResolved = false;
    std::string inputStructure;
    std::string outputStructure;
    std::string description;
    std::string documentation;
    std::string programName;
    uint8_t processFromMember = 0;
    std::string processName;
    std::string processMemberPath;
    uint8_t unitKind = 2;
    std::string unitName;
    std::string remoteStarter;
    uint8_t remoteStarterSource = 0;
    std::vector<ImportNameRef> supportTools;
    uint8_t startMode = 0;
    uint8_t startCondition = 0;
    uint8_t exitMode = 0;
    std::string exitCondition;
    uint8_t notificationRecipient = 0;
    std::string notificationName;
    KvlTimeValue duration;
    uint8_t durationFromMember = 0;
    std::string durationPath;
    KvlTimeValue secondDuration;
    bool secondGiven = false;
    uint8_t secondFromMember = 0;
    std::string secondPath;
    uint8_t expirationKind = 0;
    KvlTimeValue expiration;
    std::string expirationPath;
    int32_t priority = 0;
    uint8_t prioritySource = 0;
    std::string priorityPath;
    std::vector<ImportInitialValue> inputValues;
    std::vector<ImportInitialValue> outputValues;
    std::vector<std::unique_ptr<ImportStaffAssignment>> staff;
    ImportOnOffSettings settings;
    uint8_t synchronisation = 0;
    uint8_t skip = 0;
    ImportProcess* owner = nullptr;
    ImportProcess* blockProcess = nullptr;

    // Resolved before writing.
    int32_t inputStructureId = 0;
    int32_t outputStructureId = 0;
    int32_t programId = 0;
    int32_t taskKey = 0;
    int32_t referencedProcess = 0;
    int32_t processMemberId = 0;
    int32_t priorityMemberId = 0;
    int32_t durationMemberId = 0;
    int32_t secondMemberId = 0;
    int32_t expirationMemberId = 0;
    int32_t unitId = 0;
    int32_t remoteStarterId = 0;
    int32_t notificationPersonId = 0;
    int32_t notificationMemberId = 0;
    uint8_t integrationCommand = 0;
    uint8_t hasOutgoing = 0;
    uint8_t hasIncoming = 0;
    int32_t exitConditionId = 0;
    int32_t mappingGroup = 0;  // its data-mapping group, 0 when it has no initial values
    int32_t mappingItems = 0;  // items written into that group
};

struct ImportControlConnector {
    std::string firstText;
    std::string condition;
    uint8_t otherwise = 0;
    std::string source;
    std::string target;
    std::string linkText;
    ImportProcess* owner = nullptr;
    int32_t hasCondition = 0;
    int32_t parallel = 0;
    int32_t sourceNumber = 0;
    int32_t targetNumber = 0;
    uint8_t sourceKind = 0;
    uint8_t targetKind = 0;
    int32_t decisionNumber = 0;  // the decision written for a conditional connector, 0 for none
};

struct ImportMappingPair {
    std::string source;
    std::string target;
};

struct ImportDataConnector {
    uint8_t sourceByIndex = 0;
    int32_t sourceIndex = 0;
    uint8_t targetByIndex = 0;
    int32_t targetIndex = 0;
    std::string linkText;
    std::string source;
    std::string target;
    std::vector<ImportMappingPair> mappings;
    int32_t parallel = 0;
    int32_t sourceNumber = 0;
    int32_t targetNumber = 0;
    uint8_t sourceKind = 0;
    uint8_t targetKind = 0;
    int32_t linkSuppressed = 0;
    uint8_t designation = 0;  // 2 DATA DEFAULT (input to output), 1 DATA LOOP
    ImportProcess* owner = nullptr;
    int32_t globalTarget = 0;
};

// Lookups of a process's activities by name and of its connectors by their ends, for processes of
// thousands of activities: made from the lists when first asked, caught up with the activities
// added since, and made again once a connector list has grown or a connector's ends changed.
struct InstanceGroup {
    int members = 0;
    int highest = 0;  // the highest instance number given in the group
};

struct ImportProcessIndex {
    size_t activities = 0;  // indexed so far
    std::unordered_map<std::string, ImportActivity*> activityByName;  // the first of each name
    bool connectorsMade = false;
    size_t madeActivities = 0, madeControls = 0, madeDatas = 0;
    std::unordered_set<std::string> outgoingData, incomingData, outgoingControl, incomingControl;
    std::unordered_set<std::string> programJoins;                      // EndsKey of such control connectors
    std::unordered_map<std::string, ImportDataConnector*> dataByEnds;  // EndsKey, the first
    static std::string EndsKey(const std::string& from, const std::string& to) { return from + '\0' + to; }
    // The instance numbering of the process-file writer, by group of activities.
    bool instancesMade = false;
    std::unordered_map<std::string, InstanceGroup> instanceGroups;
};

class ImportProcess {
public:
    explicit ImportProcess(int32_t number);
    ~ImportProcess();

    int32_t number;
    std::string name;
    uint8_t block = 0;
    std::string inputStructure;
    std::string outputStructure;
    std::string description;
    std::string category;
    std::string administrator;
    std::string documentation;
    std::string organisation;
    std::string role;
    uint8_t promptAtStart = 0;
    uint8_t terminateOnError = 0;
    uint8_t staffInherited = 0;
    uint8_t dataFromInput = 0;
    int32_t notificationNumber = 0;
    int32_t notificationUnit = 0;
    KvlTimeValue notificationDuration;
    std::string notificationPath;
    uint8_t notificationMember = 0;
    uint8_t noNotification = 1;
    uint8_t audit = 10;
    uint8_t auditToMessaging = 10;
    uint8_t notificationMode = 10;  // 514 / 515
    uint8_t refreshPolicy = 10;     // 516 / 517
    KvlTimeValue keepDurations[2];
    uint8_t fullAutonomy = 10;
    uint8_t autonomy[4] = {0, 0, 0, 0};
    ImportOnOffSettings settings;
    std::string globalStructure;
    uint8_t globalQueries = 1;
    std::string globalTable;
    std::vector<ImportInitialValue> inputValues;
    std::vector<ImportInitialValue> outputValues;
    std::vector<ImportInitialValue> globalValues;
    std::vector<ImportIndex> indexes;
    std::vector<std::unique_ptr<ImportActivity>> activities;
    std::vector<std::unique_ptr<ImportControlConnector>> controlConnectors;
    std::vector<std::unique_ptr<ImportDataConnector>> dataConnectors;
    int32_t sameNameCount = 0;
    ImportProcess* enclosing = nullptr;

    // Resolved ids and running counters of the process-file writer.
    int32_t inputStructureId = 0;
    int32_t outputStructureId = 0;
    int32_t globalStructureId = 0;
    int32_t categoryId = 0;
    int32_t organisationId = 0;
    int32_t roleId = 0;
    int32_t administratorId = 0;
    int32_t notificationMemberId = 0;
    int32_t settingsId = 0;
    int32_t activityCounter = 0;
    int32_t conditionCounter = 0;
    int32_t groupCounter = 0;
    int32_t rowCounter = 0;
    int32_t textCounter = 0;
    int32_t linkCounter = 0;
    int32_t decisionLinkCounter = 0;
    int32_t phiUses = 0;
    int32_t indexCounter = 0;
    std::unique_ptr<ProcessTableFile> file;

    // The stored name: the name followed by the same-name count when that is not 0.
    std::string StoredName() const { return sameNameCount ? name + std::to_string(sameNameCount) : name; }
    ImportActivity* FindActivity(const std::string& activityName) const;
    // The connector index, made again when the lists changed since it was made.
    const ImportProcessIndex& ConnectorIndex() const;
    // A connector's source or target was changed in place.
    void ConnectorEndsChanged() const { index_.connectorsMade = false; }
    // The writer's instance numbering (process_file_writer.cpp).
    ImportProcessIndex& InstanceIndex() const { return index_; }

private:
    mutable ImportProcessIndex index_;
};

// The connector tests of a process (by activity name).
bool HasOutgoingDataConnector(const ImportProcess& p, const std::string& name);
bool HasIncomingDataConnector(const ImportProcess& p, const std::string& name);
bool HasOutgoingControlConnector(const ImportProcess& p, const std::string& name);
bool HasIncomingControlConnector(const ImportProcess& p, const std::string& name);
// 0 when a control connector joins the two, both program activities; else 1.
int ConnectorJoinsPrograms(const ImportProcess& p, const std::string& from, const std::string& to);
// Marks the first data connector with these ends as paralleled; 1 when found.
int MarkDataConnector(ImportProcess& p, const std::string& from, const std::string& to);
