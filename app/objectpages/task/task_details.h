// The task's details page ("TASKDET3_0"): inputs, borders, delay, repetition, type and the links to
// business rules and procedures (table 83), with the link list the task and process element
// dialogs share: loaded once when the dialog opens, written back by the page's save.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kProcedureLinkBytes = 26;
constexpr int32_t kProcedureRowBytes = 8;
constexpr int32_t kProcedureRows = 200;

// A record offered in a link grid's pick list: table 78's key and name.
struct ProcedurePick {
    int32_t key = 0;
    std::string name;
};

// A link grid over a procedure link list: the list block and its count, the kind the rows show and
// the rows (200 of {link key, linked key}), with the blocks of the form control that edits them
// (one read-only column picked from the records of the kind). The task details page and the
// process element details page each keep one over the same routines.
struct ProcedureLinkGrid {
    HGLOBAL list = 0;
    int32_t count = 0;
    int32_t kind = 1;
    uint8_t rows[kProcedureRows * kProcedureRowBytes] = {};
    HWND control = 0;  // the bound grid, 0 before its page binds it
    uint8_t definition[96] = {};
    uint8_t column[81] = {};
    std::vector<ProcedurePick> picks;
    uint32_t routineToken = 0, fillToken = 0, choiceToken = 0;
};
using ProcedureLinkCellRoutine = int (*)(HWND grid, int32_t request, int32_t row, char* text);

// Binds the page's grid control 9002 to the grid's rows (the page's thin callbacks name its grid),
// offers the records of the grid's kind and shows the rows of that kind.
void BindProcedureLinkGrid(ProcedureLinkGrid& grid, HWND page, ProcedureLinkCellRoutine routine, void (*fill)(),
                           void (*choose)(int32_t index));
// The records of table 78 whose kind byte is the grid's kind, in key order, into the pick list; the
// control keeps its current cell.
void LoadProcedurePicks(ProcedureLinkGrid& grid);
// The grid control's requests: leaving a cell accepts, a cleared row loses both keys, the texts are
// the linked records' names.
int AnswerProcedureLinkCell(ProcedureLinkGrid& grid, int32_t request, int32_t row, char* text);
void FillProcedureLinkList(const ProcedureLinkGrid& grid);
// The picked record becomes the current row's linked record.
void ChooseProcedureLink(ProcedureLinkGrid& grid, int32_t index);
// Commits the rows of the current kind (ignoring a refusal), then shows those of `kind`.
void SwitchProcedureLinkKind(ProcedureLinkGrid& grid, HWND page, int32_t kind);
// Hands 141/142 (and Enter) to the grid that last had the focus, when that grid is on the page.
void PassToFocusedGrid(HWND page, WPARAM command);
// Lets go of the pick list, the cell texts and the routines' tokens; the list stays.
void ReleaseProcedureLinkGrid(ProcedureLinkGrid& grid);
// The list entries of the grid's kind into its rows, in list order.
void LoadProcedureRowsOfKind(ProcedureLinkGrid& grid);
// The filled rows (those before the first empty one) become the list's entries of `kind`: 117 when
// a row is filled after an empty one, 60 when a record is linked twice (the list unchanged); 1 when
// the list cannot grow. 0.
int32_t CommitProcedureRows(ProcedureLinkGrid& grid, int32_t kind);
// Writes the grid's list against table 83 for the working element: links no longer listed deleted
// (each noting a change of kind 31), listed ones updated, new ones added with their new keys
// written back into the list. 0 or the first failing status.
int32_t StoreProcedureLinks(ProcedureLinkGrid& grid);

void RegisterTaskDetailsTemplate(HINSTANCE instance);
INT_PTR TaskDet30DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The element's links (table 83 on field 1) copied whole into the list block, grown to (count + 10)
// entries when 10 or more are found; their count (0 when none or the search fails).
int32_t LoadTaskProcedureLinks(HGLOBAL list);
// The dialog's link list (the task set's working block 2) and its count.
HGLOBAL TaskProcedureLinkList();
int32_t& TaskProcedureLinkCount();
// Moves the entries behind `n` one place down and clears the last; the caller lowers the count.
void RemoveTaskProcedureLink(uint8_t* list, int32_t count, int32_t n);
// The rows the page's grid edits: 200 of {link key, linked key}.
uint8_t* TaskDetailsRows();
ProcedureLinkGrid& TaskDetailsLinks();
// The task grid's commit (above).
int32_t CommitProcedureRows(int32_t kind);
// Primary (222) and secondary (223) inputs into bytes 371 and 375: a whole number, or one character
// c as 0xFF00 + c; 727 with the focus on the edit for anything else, also for a number that would
// read back as a character. Then the instance count (612, 123; 706). 0.
int32_t StoreInputsAndInstanceCount(HWND page);
// The task grid's save (above).
int32_t StoreTaskProcedureLinks();
// Records of the table whose field 2 equals the value; 0 when the search fails.
int32_t CountRecordsOfKind(int32_t table, int32_t value);
