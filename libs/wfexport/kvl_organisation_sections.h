// The organisation's sections of a KVL file that the export writes itself: the structures, the
// programs with their platforms, the levels, persons and their updates, roles, organisations and
// their updates, process categories, queue managers and nodes, and the program execution agents.
// Each writer reads only the export's loaded objects and the host's texts.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

class CKvlExportObjects;
class HostServiceClient;

struct KvlSectionContext {
    HFILE file;
    const HostServiceClient& host;
    const CKvlExportObjects& objects;
    int32_t release;          // the release code; above 30000 the messaging dialect
    bool serverFlag = false;  // the options' server flag
};

void WriteStructuresSection(const KvlSectionContext& c);
void WriteProgramsSection(const KvlSectionContext& c);
// The messaging form "UPDATE LEVEL", right after the header.
void WriteMessagingLevels(const KvlSectionContext& c);
// The earlier form's levels (below 30000) and then the persons.
void WriteLevelsAndPersons(const KvlSectionContext& c);
void WritePersonUpdates(const KvlSectionContext& c);
void WriteRolesSection(const KvlSectionContext& c);
void WriteOrganizationsSection(const KvlSectionContext& c);
void WriteOrganizationUpdates(const KvlSectionContext& c);
void WriteProcessCategories(const KvlSectionContext& c);
void WriteQueueManagersAndNodes(const KvlSectionContext& c);
void WriteProgramExecutionAgents(const KvlSectionContext& c);

// The persons the messaging releases write with the default password of new employees (the
// setting of the employee sheet), by name: the export says so.
std::vector<std::string> PersonsWithDefaultPassword(const CKvlExportObjects& objects);
// "%" and two upper-case hexadecimal digits per byte of the first 35 bytes of the 36-byte password
// field, without its trailing zero bytes but at least one byte.
std::string EncodedPassword(const uint8_t* field36);
// A node's name as KVL takes it: at most 32 bytes, never half a double-byte character.
std::string NodeName(const std::string& name);
