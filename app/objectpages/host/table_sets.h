// The repository tables that the object dialogs read on indexes, opened before a page set is built
// and closed when it ends. Each opener records per table and index field what it did (nothing,
// loaded, index built); its closer undoes exactly that, so tables and indexes that were there
// before stay as they were. Openers return 0 or the first failing repository status and keep what
// they did so far recorded: the matching closer must run after a failure too. Opens nest.
#pragma once

#include <cstdint>

// The tables of the element pages (94, 15, 63, 62, 64, 60, 58, 65).
int32_t OpenElementTables();
int32_t CloseElementTables();
// Task set (1).
int32_t OpenTaskDialogTables();
int32_t CloseTaskDialogTables();
// Process element set (4).
int32_t OpenProcessElementDialogTables();
int32_t CloseProcessElementDialogTables();
// Phi (6) and partner interaction (18) sets.
int32_t OpenPhiDialogTables();
int32_t ClosePhiDialogTables();
// Process set (9), and the process-related dialogs elsewhere.
int32_t OpenProcessEditTables();
int32_t CloseProcessEditTables();

// The opener or closer of a page set code (1, 4, 6, 9, 18); 0 for any other code.
int32_t PreparePageSetTables(int32_t setCode);
int32_t ReleasePageSetTables(int32_t setCode);

// Forgets every recorded open (tests).
void ResetElementTablesForTest();
