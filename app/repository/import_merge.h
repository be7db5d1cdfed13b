// The merge of a source organisation's repository tables into the open organisation: each source
// record is paired with a record of the same table that the table's rule accepts as the same thing,
// or added under a fresh key; the pairings go into the import's key map, and the references of
// added records are translated through it. Long texts, attachments and expression rows that added
// records carry are copied with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using SourceRecords = std::vector<std::vector<uint8_t>>;

// The live records of a source table of the running import (empty when the table cannot be read).
// The first call reads every table of the source organisation file from one open of it.
const SourceRecords& SourceTable(int32_t table);
// Whether the source organisation file gave table `table` (its records may be none); reads the
// source as SourceTable does.
bool SourceTableRead(int32_t table);
// The source organisation file of the running import.
std::string SourceOrganisationPath();

// The new key of a copy of the source long text `oldKey` (table 57 chunks); 0 when the source has no
// chunk of that key or a chunk cannot be written.
int32_t CopyLongText(int32_t oldKey);
// Copies the first source attachment with that key under `*counter` (a fresh key when it holds 0 or
// when `counter` is null); the key used, 0 when none was copied.
int32_t CopyAttachmentRecord(int32_t oldKey, int32_t* counter);
// Copies every source attachment of the owner to the new owner; the next free key, 0 when none.
int32_t CopyAttachmentsOfOwner(int32_t oldOwner, int32_t newOwner);
// Copies the source table-61 record of the key under a fresh key, data-field keys translated; the
// new key or 0.
int32_t CopyTable61Record(int32_t oldKey);

// Every merge step in its order; the steps that only an import of the whole repository runs run
// when the import-all flag is set. 0, or the status of the step that failed; `failedTable` (may be
// null) receives the table that step merges.
int32_t MergeRepositoryTables(int32_t* failedTable = nullptr);
// What the merge step of the table does, for a message: "merging table 2 (organization units) of
// the source organization".
std::string MergeStepText(int32_t table);

// The merges that the adjustment of copied processes also runs for single records (key 0: all).
int32_t MergeTaskTable(int32_t onlyKey);
int32_t MergeBitmapLibraryTable(int32_t onlyKey);
int32_t MergePhiTypeTable(int32_t onlyKey);
int32_t MergePhiTable(int32_t onlyKey);
int32_t MergeTable65(int32_t phiKey);
// One decision (`onlyKey`), the decisions of one source phi (`phiKey`), or all.
int32_t MergeDecisionTable(int32_t onlyKey, int32_t phiKey);
// The choices of one source decision, or all.
int32_t MergeChoiceTable(int32_t decisionKey);
// Tables 39, 47, 57 and 61 held around the decision and choice merges; released with write-back.
class DecisionTablesLock {
public:
    DecisionTablesLock();
    ~DecisionTablesLock();
    DecisionTablesLock(const DecisionTablesLock&) = delete;
    DecisionTablesLock& operator=(const DecisionTablesLock&) = delete;
    bool failed() const { return failed_; }

private:
    int32_t codes_[5] = {};
    bool failed_ = false;
};
