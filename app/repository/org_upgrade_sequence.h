// The data-version upgrade of an organisation: a fixed series of steps run after its tables are
// loaded and its preferences read, each comparing the organisation's data version with its own
// threshold, and the subset of them that writes a new organisation's default records. The steps
// show no messages; a table that cannot be locked ends that step and the others still run.
// States of an upgrade after a conversion: the organisation is open on the converted copy
// (Organisation().workingPath), held in memory while the steps run -> every step succeeded: the
// copy is written once and replaces the file by one rename ->
// a step's write failed: the organisation is closed and the copy and the new process files are
// deleted, so the file on disk is always the old one or the upgraded one, whole.
#pragma once

#include <cstdint>

// Runs the steps and stops at the first whose writes into a file failed: 0, or that step's number
// (1 to 10 in the order below).
int32_t OrganizationUpgradeSequence(int32_t dataVersion);
// The sequence on the opened organisation, then the copy put in place; on a failure the user is told
// which step failed and the file stays as it was. 0, the failed step's number, or 13 when the copy
// could not be written or could not replace the file.
int32_t RunOrganisationUpgrade(int32_t dataVersion);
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
