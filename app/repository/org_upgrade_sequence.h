// The data-version upgrade of an organisation: a fixed series of steps run after its tables are
// loaded and its preferences read, each comparing the organisation's data version with its own
// threshold, and the subset of them that writes a new organisation's default records. The steps
// show no messages; a table that cannot be locked ends that step and the others still run.
#pragma once

#include <cstdint>

void OrganizationUpgradeSequence(int32_t dataVersion);
// Run when an organisation has been created, comparing `dataVersion` as the sequence does.
void OrganizationCreationSteps(int32_t dataVersion);

// The steps, in the order of the sequence.
void UpgradeProcessesBefore14(int32_t dataVersion);
void AdjustDecisions(int32_t dataVersion);
void AdjustNotesStructures();
void UpgradeOrgTablesTo15(int32_t dataVersion);
void UpgradeOrgTablesTo32(int32_t dataVersion);
void UpgradeTable79(int32_t dataVersion);
void UpgradeEventNames(int32_t dataVersion);
void UpgradeOrgTablesTo44(int32_t dataVersion);

// The work of the steps on organisation tables.
void PadChoiceNames();
void CopyFieldNotesToMembers();
void AddTaskNoteSection4();
void UpgradeProcessDataStructures();
void FillDataFieldIdentifiers();
void FillMemberNames();
void ResetTaskKind4();
void MoveLinkTextsToLongTexts();
void AddNoteSection6(int32_t table);
void RemoveDuplicateTable44Records();
void CleanPhiStateDecisions();
void DeleteOrphanProcedureLinks();

// The work of the per-process passes, on the current process.
void MarkMainRoleAssignments();
void ResetDataMappingTargets();
void FillProcessIdentifiers();
void ClearIdentifierTails();
void MoveMappingTextsToTextRecords();
void WriteJyFieldNames();
void WriteJyMemberNames();
void MarkJyTasks();
