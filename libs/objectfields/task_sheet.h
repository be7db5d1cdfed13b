// The task sheet (dialog code 13): the tasks of the open organisation with their name, abbreviation,
// elapsed and working durations, organisation unit, role and function (chosen, or typed in as new
// ones), classes and classifications, required skills with levels, notes and document, on the
// property sheet template. Pages: General, Skills (editing modes 0 and 3) and Notes.
//
// The pages share the sheet's task record and skill buffer: the General page loads and stores both,
// the Skills page edits the buffer, the notes page keeps the task's document key.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Runs the sheet modally. `result` (may be null) receives 1 when the task of `taskKey` was
// broadcast into the processes during the sheet, else 0.
void RunTaskSheet(HWND owner, int32_t taskKey, int32_t* result);

// ---- For the sheet's pages ----

// One skill-assignment record image (table 72): key, owner, owner kind, skill, level.
constexpr size_t kTaskSkillEntryBytes = 33;
using TaskSkillEntry = std::array<uint8_t, kTaskSkillEntryBytes>;
namespace task_skill_entry {
constexpr size_t key = 0, owner = 4, owner_kind = 8, skill = 9, level = 13;
}

HWND TaskSheetWindow();
int32_t TaskSheetTaskKey();
std::string TaskSheetTaskName();
// The task's document (attachment record) key, kept in the sheet's task record.
int32_t TaskSheetDocumentKey();
void SetTaskSheetDocumentKey(int32_t key);
// The task's skills, in the order the Skills page shows them.
std::vector<TaskSkillEntry>& TaskSheetSkills();

// The Skills page (template "TABTASKSKIL"): its grid storage is made before the page (false when it
// cannot be allocated) and freed when the page or the sheet closes.
bool PrepareTaskSkillsGrid();
void FreeTaskSkillsGrid();
INT_PTR TabTaskSkilDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterTaskSkillsTemplate();
// Deletes the task's skill records (owner kind 2); a failing write is shown. Answers 0.
int32_t DeleteTaskSkillRecords();
