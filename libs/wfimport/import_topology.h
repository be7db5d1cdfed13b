// The topology of the import model: domains, system groups and systems with their engine settings
// (list 6), and the servers of server definitions (list 5). Settings a node does not give hold 10
// (not given) so that the engine inherits them; under a domain they start at 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A time value as a record carries it: a marker (10 not given, 0 given), the folded value and unit.
struct ImportTimeField {
    uint8_t marker = 10;
    int32_t value = 0;
    uint8_t unit = 0;
};

struct ImportTimeEvent {
    int32_t periodicity = 0;  // 1 every day, 2 every week
    int32_t weekday = 0;      // 1 Monday .. 7 Sunday
    int32_t hour = 0;
    int32_t minute = 0;
};

// One block of server-type settings of a node (type 0 clean-up, 1 execution, 2 scheduling, 3 program
// execution), or the program-execution settings of a server definition.
struct ImportServerSettings {
    explicit ImportServerSettings(uint8_t start = 10)
        : externalControl(start), startMode(start), immediateCleanUp(start), value136(start), value141(start),
          supportMode(start), userSupport(start), platform(start) {}
    uint8_t type = 0;
    int32_t id = 0;
    int32_t instances = 0;
    uint8_t externalControl;
    std::string externalControlContext;
    ImportTimeField checkInterval;
    uint8_t startMode;
    ImportTimeEvent startTime, stopTime;
    uint8_t immediateCleanUp;
    int32_t navigationThreshold = 0, deleteThreshold = 0, createThreshold = 0;
    ImportTimeField notificationCheckInterval, cleanUpTime, cleanUpDelay;
    uint8_t supportGiven = 0;
    uint8_t support[3] = {0, 0, 0};  // implementation-support flags 1 (DLL), 2 (EXE), 3 (EXTERNAL)
    uint8_t value136;
    int32_t number137 = 0;
    uint8_t value141;
    int32_t maximumTasks = 0;
    uint8_t supportMode, userSupport, platform;
};

struct ImportServer {
    ImportServer() : settings(0) { settings.externalControl = 10, settings.platform = 10; }
    int32_t id = 0;
    std::string name, groupName, systemName, description, documentation;
    uint8_t type = 0;
    ImportServerSettings settings;
    std::string physicalQueue, queueManager;
    int32_t version = 0, release = 0, level = 0;
    uint8_t messageFormat = 0;
    int32_t systemId = 0;
};

struct ImportTopologyNode {
    explicit ImportTopologyNode(uint8_t nodeKind);
    uint8_t kind = 0;  // 0 domain, 1 system group, 2 system, 3 program execution agent
    int32_t id = 0;
    std::string name;
    std::string relatedDomain, parentGroup, relatedGroup, nodeName, queueManagerName, agentPerson, relatedSystem;
    std::string description, documentation;
    std::string auditQueueManager, auditQueue, auditTopic;
    int32_t auditQueueFlag = 0;
    int32_t maximumMessageSize = 0;
    uint8_t unlimited = 1;
    int32_t systemIdentifier = 0;
    uint8_t primary = 0;
    int32_t version = 3, release = 3, level = 2;
    // Operation and session.
    std::string systemQualifier;
    uint8_t operationMode = 0;
    int32_t maximumQuerySize = 0;
    ImportTimeField clientExpiration, layerRefresh, messageRetain, errorRetain, sessionExpiration, sessionCheck;
    uint8_t externalRestart, unifiedLogon, retryMarker;
    std::string externalRestartContext;
    int32_t retryLimit = 0;
    bool retryGiven = false;  // the clause was given (a domain's marker is 0 without it)
    std::vector<ImportServerSettings> servers;
    // Agent, process, activity, program and import defaults.
    uint8_t dllLoadMode;
    int32_t maximumDlls = 0, maximumTasks = 0;
    uint8_t audit, messagingAudit, notificationMode, refreshPolicy, fullAutonomy;
    uint8_t autonomy[4] = {0, 0, 0, 0};  // staff, notification, administration, control
    ImportTimeField keepWorkItems, keepProcesses;
    uint8_t activity[7];  // check-out, include assignment, local, non-absent, substitution, notification substitution, duplicate
    std::string auditFilter, messagingAuditFilter;
    uint8_t inputAccess, outputAccess, keepLoaded, fenced, dllV2, executionUser, executionMode, trusted;
    uint8_t overwrite;
    // Resolved.
    int32_t relatedDomainId = 0, relatedGroupId = 0, parentGroupId = 0, nodeId = 0, queueManagerId = 0, agentPersonId = 0,
            relatedSystemId = 0;
};

// The version code of (version, release, level) for nodes and servers alike: with version 3, (1,0) 0,
// (1,1) 1, (1,2) 2, (2,0) 3, (2,1) 4, (2,2) 5, (3,0) 6, (3,2) 7, (4,0) 8, (5,0) 9; otherwise 0.
uint8_t VersionCode(int32_t version, int32_t release, int32_t level);
