// The record query engine: a view's records of its primary table in index order, completed with
// their joined records and computed fields, kept when they pass the view's criteria set and an
// optional second set (a filter), styled by the first highlight set ("500" and up) they satisfy,
// cut to the displayed columns and sorted by up to three keys.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

namespace query_flag {
constexpr uint8_t Sort = 0x01;
constexpr uint8_t Columns = 0x02;
constexpr uint8_t SecondSet = 0x04;
constexpr uint8_t SortKeysGiven = 0x10;
constexpr uint8_t ColumnsGiven = 0x20;
constexpr uint8_t LoadSecondSet = 0x40;
constexpr uint8_t Requery = 0x80;
}  // namespace query_flag

constexpr int32_t kMaxQueryColumns = 100;
constexpr int32_t kQueryColumnCodeBytes = 4;
constexpr int32_t kQuerySortKeyBytes = 5;  // code of three characters and a zero, direction (1 descending)
constexpr int32_t kQueryRowKeyBytes = 4;

// One displayed column of a result: its field kind, stored length and bytes in a row.
struct QueryColumn {
    uint8_t kind = 0;
    int32_t length = 0;
    int32_t offset = 0;
    int32_t bytes = 0;
};

// A request and its result. The caller owns the five handles and frees them (FreeTableQuery); a run
// replaces rows, row keys and row styles, and the column codes and sort keys it takes from the view.
struct TableQuery {
    uint8_t flags = 0;
    char viewNumber[4] = {};
    int32_t columnCount = 0;
    HGLOBAL columnCodes = 0;   // 4 bytes a column
    char secondSet[4] = {};
    int32_t sortKeyCount = 0;
    HGLOBAL sortKeys = 0;      // 5 bytes a key
    int32_t rowCount = 0;
    HGLOBAL rows = 0;          // rowCount + 1 rows of rowLength bytes, the last zero
    HGLOBAL rowKeys = 0;       // rowCount + 1 32-bit keys, the last zero
    HGLOBAL rowStyles = 0;     // rowCount + 1 32-bit style ids (table 43), 0 none
    // Of the last successful run: the displayed columns and the bytes of one row.
    std::vector<QueryColumn> columns;
    int32_t rowLength = 0;
};

// Runs the query: 0 and the result stored, or 1 with the previous result kept.
int32_t RunTableQuery(TableQuery& query);
// Frees the five handles and forgets the result.
void FreeTableQuery(TableQuery& query);

// The bytes a value of the kind and stored length takes in a result row (texts their length and a
// zero, coded values their 27-byte text, others their stored size).
int32_t QueryColumnBytes(int32_t kind, int32_t length);

// The answer to criteria whose operands are asked when the query runs: fills the operand areas (one
// or two prompts, 36 bytes each) with the values in the field kind's stored form; false when the
// user cancels. A coded field's values come from its code list (the three-character key, empty for
// other kinds). Installed by the organisation dialogs; without it such a query fails.
using FilterValuesPrompt = bool (*)(int32_t kind, const char* codeList, const char* prompts[2], uint8_t* values[2],
                                    int32_t count);
void SetFilterValuesPrompt(FilterValuesPrompt prompt);
bool IsFilterValuesPromptInstalled();
