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
// The id of the first stored expression with an operand that references the data field; 0 none.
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
// The field ids referenced by the expression's rows, in row order, into a new block the caller
// owns (`count` and `list` written); -1 and both 0 when there is none.
int32_t CollectExpressionReferences(int32_t expressionId, int32_t* count, HGLOBAL* list);
// The text of a stored expression (buffer of 1500 bytes); 0 when a text was written.
int32_t ExpressionToText(int32_t expressionId, char* text, const void* rows, int32_t rowCount);
// The condition-expression builder's mode flag, set by host service 1337 for one call.
void SetConditionBuilderMode(int32_t mode);
int32_t ConditionBuilderMode();
// Builds the text of a condition expression from sorted field items; 0 when a text was built.
int32_t BuildConditionExpression(int32_t itemCount, const void* items, const void* third, char* text,
                                 char* secondText, WPARAM wParam);
