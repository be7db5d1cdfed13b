// What the repository, the frame and the libraries (through host services) use of the process
// calculation and expressions: the stored condition expressions of a process (table 69 rows),
// membership of data fields in structures, and two small text helpers.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// 1 when none of the structure's members (table 59, index field 1) has the data field as member,
// 0 when one has, -1 when the members cannot be read (also when there are none).
int32_t IsDataItemFree(int32_t structureKey, int32_t dataFieldKey);
// Removes leading blanks in place.
void TrimLeadingBlanks(char* text);
// Deletes every row of the expression (table 69); the status of the last request.
int32_t DeleteExpressionRows(int32_t expressionId);
// Replaces old data-field keys by new ones ({old, new} pairs, `count` of them) in the field-reference
// operands of every stored expression row of the current process, in place in the table's memory;
// each operand's keys are read up to the first 0.
void RemapDataFieldKeysInTable69(const int32_t* pairs, int32_t count);
// The id of the first stored expression with an operand that references the data field, else of the
// first whose function-call texts name it; 0 none.
int32_t FindExpressionUsingField(int32_t dataFieldKey);
// The id of the first stored expression that names the process element: a field reference scoped
// to it, else its name and number ("Name_01") as a name in a function-call text. 0 none, -1 when
// the expressions cannot be read.
int32_t FindExpressionUsingElement(int32_t elementId);
// 1 when an operator, a bracket or a keyword of the condition language (IS, NOT, MOD, AND, OR)
// stands at the position of the text, else 0.
int32_t IsKeywordAt(const char* text, int32_t position);
// Rewrites the old data name as the new one in the function-call texts of every stored expression
// of the current process (field references name fields by id and need nothing). 1, or 0 when the
// expressions cannot be read.
int32_t RenameDataNameInExpressions(const char* oldName, const char* newName);
// The same for one expression; its chunks of 35 characters are rebalanced, and one new row takes
// what outgrows the last chunk of a text. 0, or -1 for an id that is not positive or rows that
// could not be stored again.
int32_t RenameDataNameInExpression(int32_t expressionId, const char* oldName, const char* newName);
// The field ids the expression uses: those of its field references in row order, then the data
// fields its function-call texts name (once per searched window), into a new block of 32-bit ids
// the caller owns (`count` and `list` written); -1 and both 0 when there is none.
int32_t ListExpressionFields(int32_t expressionId, int32_t* count, HGLOBAL* list);
// The text of the stored expression (id > 0), or of `rowCount` rows at `rows`, into a buffer of
// 1,500 bytes; 1 when a text was written, 0 otherwise.
int32_t ExpressionToText(int32_t expressionId, char* text, const void* rows, int32_t rowCount);
// The text of a choice's condition (table 47); 1 when a text was written.
int32_t GetObjectExpressionText(int32_t choiceKey, char* text);
// Replaces old field ids by new ones (8-byte entries: old, new) in every field reference of the
// current process's expressions.
void RemapFieldIdsInExpressions(const uint8_t* map, int32_t count);
// Fits one expression to elements pasted into the current process. `map` holds 11-byte entries:
// id in the source process, id here, former number text (two characters and a zero).
void RemapPastedExpression(int32_t expressionId, const uint8_t* map, int32_t count);
// The condition-expression builder's mode flag, set by host service 1337 for one call.
void SetConditionBuilderMode(int32_t mode);
int32_t ConditionBuilderMode();
// Writes the condition of `itemCount` expression rows (sorted in place by row number) for a
// workflow engine into `text` and, where subscripts differ, `secondText` (1,500 bytes each, both
// cleared first): field names as members of the owner structure (a data-field id), scopes as quoted
// identifiers, subscripts "[n]" in the first text and "(n)" in the second. Unless wParam is 2 the
// fields must pass the export check. 0 when a text was built; -1 with both texts empty otherwise,
// also for more than 100 rows or a text that would not fit.
int32_t BuildConditionExpression(int32_t itemCount, void* items, int32_t ownerStructure, char* text,
                                 char* secondText, WPARAM wParam);
