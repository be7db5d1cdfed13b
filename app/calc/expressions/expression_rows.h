// Stored condition expressions: the rows of table 69 (one per operator application, the last the
// root), their storing, listing, deleting and rendering back to text, and the data-field list that
// resolves field references by id. The working blocks of the module live in one state struct.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// `ExpressionRow`, 94 bytes: id, row number text "%02d", operator, two operands, editing mode.
namespace expression_row {
constexpr size_t kBytes = 94;
constexpr size_t kId = 0;
constexpr size_t kNumber = 4;
constexpr size_t kOperator = 7;
constexpr size_t kLeft = 8;
constexpr size_t kRight = 46;
constexpr size_t kMode = 84;
constexpr size_t kCopied = 84;       // bytes 0-83 are what readers keep
constexpr int32_t kMaxRows = 100;    // two-digit row numbers
}  // namespace expression_row

// `ExpressionOperand`, 38 bytes: kind character, type code, 36 data bytes.
namespace expression_operand {
constexpr size_t kBytes = 38;
constexpr size_t kKind = 0;
constexpr size_t kType = 1;
constexpr size_t kData = 2;
constexpr size_t kDataBytes = 36;
constexpr size_t kTextChars = 35;
constexpr uint8_t kConstant = '0';
constexpr uint8_t kField = '1';
constexpr uint8_t kRowReference = '2';
constexpr uint8_t kOperatorEntry = '3';  // only on the parser's stack
constexpr uint8_t kLiteral = '4';
constexpr uint8_t kWord = '5';           // NULL or a state name
constexpr uint8_t kParenthesisClose = 8;
}  // namespace expression_operand

// `FieldReference`, 36 bytes: scope (-1 block, element id, 0 none), four (field id, index) pairs.
namespace field_reference {
constexpr size_t kBytes = 36;
constexpr size_t kScope = 0;
constexpr size_t kPairs = 4;
constexpr size_t kPairBytes = 8;
constexpr int32_t kBlockScope = -1;
}  // namespace field_reference

// `FieldListEntry`, 50 bytes, built from table 58.
namespace field_entry {
constexpr size_t kBytes = 50;
constexpr size_t kId = 0;
constexpr size_t kType = 4;
constexpr size_t kName = 5;
constexpr size_t kNameBytes = 36;
constexpr size_t kArraySize = 41;
constexpr size_t kKind = 45;
constexpr size_t kCarried = 46;
}  // namespace field_entry

// The module's working blocks: the pending rows (the last stored or edited ones) and the field list
// with its published count (entries + 1, or 0).
struct ExpressionModuleState {
    HGLOBAL pendingRows = 0;
    int32_t pendingCount = 0;
    HGLOBAL fieldList = 0;
    int32_t fieldCount = 0;
};
ExpressionModuleState& ExpressionState();
// Frees the field list and forgets the pending rows (tests).
void ResetExpressionStateForTests();

// Stores `rowCount` rows of the block under the id (0: a new id), replacing rows stored before.
// The id when rows were written, 0 when nothing was written.
int32_t StoreExpression(int32_t id, int32_t rowCount, HGLOBAL rows);
// Adds the pending rows under the id, numbered in block order; 0, or 15 when nothing or not all
// could be written.
int32_t WriteExpressionRows(int32_t id);
// The highest id stored plus one (1 for an empty table), 0 when the table cannot be read.
int32_t NextExpressionId();
// A new block of the id's rows sorted by row number (bytes 0-83 each) and one zero row; 0 and a
// count of 0 when the id has none.
HGLOBAL ListExpressionRows(int32_t id, int32_t* count);
// Renders the stored rows of the id (id > 0) or the given rows into `text` (1,500 bytes); 1 when a
// text was produced, 0 otherwise (text untouched). The field list must be built.
int32_t RenderExpression(int32_t id, char* text, HGLOBAL rows, int32_t rowCount);
constexpr size_t kExpressionTextBytes = 1500;
// Builds the field list from table 58 (types 5, 6, 9 and 99 left out) and publishes it.
void BuildFieldList();
void FreeFieldList();
// Orders two rows by their row-number texts.
bool RowNumberLess(const uint8_t* a, const uint8_t* b);

// How RenderSortedRows writes a condition: the words of the imaging workflow in lower case; the
// right-hand numbers of the rows below the root as "%d" and "%f" instead of the organisation's
// number format; field references through `fieldText` (appending to the text so far) instead of
// the field list's names.
struct ExpressionTextForm {
    bool lowerCaseWords = false;
    bool plainInnerNumbers = false;
    std::function<void(std::string& text, const uint8_t* reference)> fieldText;
};
// The text of `count` rows (94 bytes each) already sorted by row number, the last one the root;
// unbounded (callers limit it to their buffers). The field list must be built.
std::string RenderSortedRows(const uint8_t* rows, int32_t count, const ExpressionTextForm& form);
// The name (trimmed) and two-character number text of a process element; false when not found.
bool ReadScopeParts(int32_t elementId, std::string& name, std::string& number);
// The field-list name of the id; false when the id is not listed.
bool ListedFieldName(int32_t id, std::string& name);
