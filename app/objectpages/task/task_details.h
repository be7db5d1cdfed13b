// The task's details page ("TASKDET3_0"): inputs, borders, delay, repetition, type and the links to
// business rules and procedures (table 83), with the link list the task and process element
// dialogs share: loaded once when the dialog opens, written back by the page's save.
#pragma once

#include "app/objectpages/task/page_grid.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kProcedureLinkBytes = 26;
constexpr int32_t kProcedureRowBytes = 8;
constexpr int32_t kProcedureRows = 200;

// A link grid over a procedure link list: the list block and its count, the kind the rows show and
// the rows (200 of {link key, linked key}) the page's form grid edits, one read-only column picked
// from the records of the kind. The task details page and the process element details page each
// keep one.
struct ProcedureLinkGrid : PageGrid {
    ProcedureLinkGrid();
    ProcedureLinkGrid(ProcedureLinkGrid&&) = default;
    ProcedureLinkGrid& operator=(ProcedureLinkGrid&&) = default;
    ProcedureLinkGrid(const ProcedureLinkGrid&) = delete;
    ProcedureLinkGrid& operator=(const ProcedureLinkGrid&) = delete;

    HGLOBAL list = 0;
    int32_t count = 0;
    int32_t kind = 1;
    // The rows' bytes; a move takes them along, so `rows` stays on them.
    std::vector<uint8_t> rowStore;
};

// Binds the page's grid control 9002 to the grid's rows (the page's thin answers name its grid),
// offers the records of the grid's kind and shows the rows of that kind.
void SetUpProcedureLinkGrid(ProcedureLinkGrid& grid, HWND page, std::string (*text)(int32_t row, int32_t column),
                            void (*pick)(int32_t row, int32_t column, int32_t key));
// The linked record's name shown in the row.
std::string ProcedureLinkText(const ProcedureLinkGrid& grid, int32_t row);
// The picked record becomes the row's linked record.
void PickProcedureLink(ProcedureLinkGrid& grid, int32_t row, int32_t key);
// The records of table 78 whose kind byte is the grid's kind, in key order, into the pick list; the
// control keeps its current cell.
void LoadProcedurePicks(ProcedureLinkGrid& grid);
// Commits the rows of the current kind (ignoring a refusal), then shows those of `kind`.
void SwitchProcedureLinkKind(ProcedureLinkGrid& grid, HWND page, int32_t kind);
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

// Combo 1011 of a page: a blank entry (item data 0), then the process variables (table 64) whose
// data field is of type Int, by name, the data field's key as item data. The task details page and
// the process element page offer them as the repetition.
void LoadRepetitionCombo(HWND page);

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
