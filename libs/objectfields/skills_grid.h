// A skills grid: the host's form control listing skills (code kind 10) in column 0, picked from a
// drop list, with a level in column 1. The roles sheet, the task sheet's Skills page and the employee
// sheet's Details page hold one (the Details page also lists roles the same way); what differs between
// them (rows, captions, the records offered, messages, how the control may change rows) is data in the
// grid. The control calls back without context, so each holder passes thin callbacks naming its grid.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A row: the record it was loaded from (0: new), the skill's (or role's) key (0: an empty row), the level.
namespace skills_grid_row {
constexpr size_t record = 0, skill = 4, level = 8;
}

// A movable block kept locked while the grid exists.
struct SkillsGridBlock {
    HGLOBAL handle = 0;
    uint8_t* bytes = nullptr;
    bool allocate(size_t size);
    void free();
};

// The routine's answer when the control asks before it inserts or deletes a row.
enum class SkillsGridRowChanges { Allowed, Refused, NotOnFirstRow };

struct SkillsGrid {
    int control = 0;                        // the form control's id on its page
    int32_t capacity = 200;                 // rows
    size_t rowBytes = 12;
    int32_t columnCount = 2;                // 1: the level column is left out
    const char* skillTitle = "Skill";       // caption of column 0
    // What column 0 offers: the records of `itemTable` in the order of its index `itemIndex` whose byte
    // at `itemKindOffset` is `itemKind`, by their key and name. Names are shown trimmed when asked.
    int32_t itemTable = 6, itemIndex = 1;
    size_t itemKindOffset = 0, itemKeyOffset = 1, itemNameOffset = 5;
    uint8_t itemKind = 10;
    bool lockItemTable = false;             // the walk takes its own lock on the index
    bool spareItem = true;                  // the item block has room for one entry more than counted
    bool trimNames = false;
    bool askBeforeRowChanges = false;       // the control asks the routine before it inserts or deletes
    SkillsGridRowChanges rowChanges = SkillsGridRowChanges::Allowed;
    int32_t firstRowMessage = 0;            // shown when a change on the first row is refused
    bool emptyLevelKept = false;            // an emptied level cell leaves the row's level as it was
    bool allItems = false;                  // column 0 offers every record of `itemTable` (no kind byte)
    const char* levelTitle = "Level";       // caption of column 1
    // A level column whose cell is chosen from a drop list, not typed: the text of a level of a row
    // with an item, and the holder's routines that fill the drop list and take the chosen entry.
    std::string (*levelText)(int32_t level) = nullptr;
    void (*levelFill)() = nullptr;
    void (*levelChoose)(int32_t index) = nullptr;
    HWND (*sheet)() = nullptr;              // owner of the grid's messages (else the grid's parent)
    int32_t itemColumn = 0;                 // 1: the level column comes first
    int32_t itemTextLimit = 36, itemWeight = 25, levelTextLimit = 10, levelWeight = 10;
    int32_t emptyLevel = 0;                 // the level of an empty row
    bool levelWithoutItem = false;          // a drop-list level is shown on a row without an item too
    // A third, read-only column (`columnCount` 3): a text of the row's item.
    const char* extraTitle = "";
    int32_t extraTextLimit = 15, extraWeight = 10;
    std::string (*extraText)(int32_t item) = nullptr;

    SkillsGridBlock rows, header, columns, items;
    int32_t itemCount = 0;
    uint32_t routineToken = 0, fillToken = 0, choiceToken = 0, levelFillToken = 0, levelChoiceToken = 0;

    uint8_t* row(int32_t r) const;
    int32_t get(size_t offset) const;  // a field of the definition block (0 before it exists)
    void set(size_t offset, int32_t value) const;
    uint8_t* column(int32_t c) const;
};

using SkillsGridCellRoutine = int (*)(HWND grid, int32_t kind, int32_t row, char* text);

// The blocks (`capacity` rows), the columns and the items offered; false (nothing kept) when a block
// is refused.
bool PrepareSkillsGrid(SkillsGrid& g, SkillsGridCellRoutine routine, void (*fill)(), void (*choose)(int32_t index));
void FreeSkillsGrid(SkillsGrid& g);
// The grid's answer to a request of the control.
int SkillsGridRequest(SkillsGrid& g, HWND grid, int32_t kind, int32_t row, char* text);
// The name of an item of column 0 ("" for key 0 or an unknown key).
std::string SkillsGridItemName(const SkillsGrid& g, int32_t key);
void FillSkillsGridDropList(const SkillsGrid& g);
void ChooseSkillsGridItem(const SkillsGrid& g, int32_t index);
// Reads the items offered again.
void RebuildSkillsGridItems(SkillsGrid& g);
// Rebuilds the skills offered and hands the blocks to the control again, keeping its current cell.
void RefreshSkillsGridItems(SkillsGrid& g, HWND page);
// Gives the control `rows` rows (when it has fewer), keeping what the rows hold and its current cell.
void EnsureSkillsGridRows(SkillsGrid& g, HWND page, int32_t rows);
// Hands the blocks to the control again, keeping its current cell.
void HandSkillsGridRows(const SkillsGrid& g, HWND page);
// Empties every row and puts the control back at its first cell.
void ClearSkillsGridRows(const SkillsGrid& g);
void StoreSkillsGridRow(const SkillsGrid& g, int32_t r, int32_t record, int32_t skill, int32_t level);
// The rows before the first row without a skill; 117 when a row after those holds anything.
int32_t UsedSkillsGridRows(const SkillsGrid& g, int32_t* used);
// Whether a skill stands twice in the first `used` rows.
bool SkillsGridRepeats(const SkillsGrid& g, int32_t used);
