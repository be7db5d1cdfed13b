// The records every organisation carries that the program writes itself: classification values
// and levels, the workflow event catalogue, the predefined data structures, the work performer
// object, the default workflow domain, group and system with their servers, the default node and
// queue manager, and the two system events of each process. Each writer looks for its marker
// before it adds, so running it on every open adds nothing once the records exist; a table that
// cannot be locked ends the writer without a message, and a failed add is tried again next time.
#pragma once

#include <cstdint>

// Names "filled to 35": blanks up to 35 characters, then the terminator.
constexpr int kFilledNameChars = 35;
// The data type of a data structure (table 58, byte 40).
constexpr uint8_t kStructDataType = 4;

// Classifications and levels (table 6).
void AddDefaultClassifications();
void RefreshClassificationNames();
void AddDefaultLevels();
void RenumberLevels();
void EnsureRedesignClassification();
// The workflow event catalogue (table 6, kind 16) with a note text per event.
void AddEventDefinitions();
void AddContainerChangedEvent();

// Data fields and structures (tables 58 and 59).
void EnsureDefaultDataStructures();
bool HasDefaultDataStructure();
void EnsureProcessModelField();
// Gives every member with a blank name the trimmed name of its data field, made unique within the
// structure by "_" and its position.
void FillBlankDataNames();
void DefaultMemberName(uint8_t* member);
bool IsMemberNameTaken(const uint8_t* member);

// Work performer object (tables 88 and 44).
void EnsureWorkPerformerObject();

// Workflow domain, group and system (table 90) with four servers each (table 91).
void EnsureDefaultWorkflowSystem();
void InitWorkflowLevelRecord(uint8_t* level, int32_t levelNumber);
void SetInheritedSettings(uint8_t* level);
void EnsureDefaultServers(int32_t level, int32_t owner);
bool HasServerOfKind(int32_t owner, int32_t kind);
void InitServerRecord(uint8_t* server, int32_t kind, int32_t ownerLevel);
void CleanServerRecords();

// Default node and queue manager (table 92).
void EnsureDefaultQueueManager();

// The PROCESS_START and PROCESS_END events of the current process (table 105).
void EnsureProcessEvents();
