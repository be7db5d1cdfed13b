// The task's procedure page ("PROCED"): the worksteps of a task element, an ordered list of task
// definitions kept in the task set's working blocks. The general page loads the list when the
// dialog opens; the page, on the set's last tab, shows it in a grid and stores it with the set.
#pragma once

#include "app/objectpages/task/task_resources_page.h"
#include "platform/win32/types.h"

#include <cstdint>

constexpr int32_t kResourceBlockBytes = 470;

void RegisterTaskProcedureTemplate(HINSTANCE instance);
INT_PTR ProcedDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The page's preparation: its rows, grid state, columns and pick lists. 0, or 1 when a block cannot
// be had (the set is not built).
int32_t InitProcedPage(HWND host);

// Frees the resource blocks of the loaded worksteps and empties the list, so a second load leaks
// nothing. The loader is LoadTaskWorksteps (task_resources_page.h).
void ReleaseTaskWorkstepBlocks();
int32_t TaskWorkstepCount();
// The workstep list and its entries (the task set's working blocks 3 and 4).
HGLOBAL TaskWorkstepList();
HGLOBAL TaskWorkstepEntries();
// Writes the workstep list against table 18 for the working element: stored worksteps no longer
// listed deleted, listed ones updated, new ones added with their keys written back into the list.
// 0 or the first failing status.
int32_t StoreTaskWorksteps();

// The page's pick list of worksteps: task definitions in key order whose kind is neither 3 nor 10,
// {whole key, name}.
struct WorkstepChoice {
    int32_t key;
    char name[36];
};
int32_t WorkstepChoiceCount();
// The page's grid definition and its three column records (null before the preparation).
uint8_t* ProcedPageGridState();
uint8_t* ProcedPageGridColumns();
const WorkstepChoice* WorkstepChoices();
