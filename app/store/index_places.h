// The 16 index places of every table: finding, creating, reusing, dropping and rebuilding the
// in-memory and file indexes, and keeping the in-memory ones current when a record is written.
// An index is known by field offset, field length and kind; two fields with the same offset and
// length share one index.
#pragma once

#include "app/store/repo_index.h"

#include <cstdint>

// The index of that kind on the table's field, or null.
RepoIndex* FindIndexOnField(int32_t table, int32_t field, RepoIndexKind kind);
// The table's first file index on any field, or null.
RepoIndex* FirstFileIndex(int32_t table);
// The first in-memory index of the table, or null.
RepoIndex* FirstMemoryIndex(int32_t table);

// Builds (or reuses) the in-memory index on the field (102): 0, 1 (table not loaded, tested after
// the places), 13 or 17 (no such field, or every place taken).
int OpenMemoryIndex(int32_t table, int32_t field, RepoIndex*& index);
// Opens (or reuses) the file index on the field over a copy of the table as its file holds it
// (1101): 0, 13, 17 or 30 (the file does not hold the table's live records).
int OpenFileIndex(int32_t table, int32_t field, RepoIndex*& index);

void DropIndexOnField(int32_t table, int32_t field, RepoIndexKind kind);
// Drops every index of the table of the given kind.
void DropIndexesOfKind(int32_t table, RepoIndexKind kind);
void DropAllIndexes(int32_t table);

// Replaces every index of a loaded table by an in-memory index on the same field (107). 0 or 13.
int RebuildAllIndexes(int32_t table);
// Rebuilds every file index of a loaded table over a new image of its records in memory. 0 or 13.
int RefreshFileIndexes(int32_t table);

// Applies a record write to every in-memory index of the table.
int InsertIntoMemoryIndexes(int32_t table, const uint8_t* records, int32_t slot);
void RemoveFromMemoryIndexes(int32_t table, const uint8_t* records, int32_t slot);
