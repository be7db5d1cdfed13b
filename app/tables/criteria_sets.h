// Criteria sets of a view as the criteria and filter dialogs edit them: highlight sets ("501" to
// "999", with a style in table 43) and filters ("001" to "499"), both kept in table 38 as a header
// record "HHH" and items "001" upward. The working state holds the view's fields with their code
// lists, the sets, and the rows of the condition grid with their parsed operands.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace criteria {
constexpr int32_t kRecordBytes = 94;
constexpr int32_t kOperandBytes = 36;
constexpr int32_t kOperandTextChars = 35;
constexpr int32_t kNameChars = 30;
constexpr int32_t kGridRows = 200;
constexpr int32_t kLogFontBytes = 60;
constexpr int32_t kStyleBytes = 68;
}  // namespace criteria

// One entry of the operator table, in list order (sorted by text).
struct CriteriaOperator {
    uint8_t code;
    const char* text;
    int32_t operands;
};
const std::vector<CriteriaOperator>& CriteriaOperators();
// List index of an operator code; 0 (the first entry) for an unknown code.
int32_t CriteriaOperatorIndex(uint8_t code);

struct CriteriaField {
    std::string name;
    std::string code;  // view field code, three characters
    uint8_t kind = 0;
    std::vector<std::array<uint8_t, 32>> codes;  // table 37 records of a coded field, by code text
};

// A parsed operand pair: kind 0 none, 1 field, 2 value, 3 prompt; the area holds the other field's
// code, the stored value or the prompt text.
struct CriteriaOperands {
    uint8_t kind[2] = {0, 0};
    int32_t field[2] = {-1, -1};
    std::array<uint8_t, criteria::kOperandBytes> area[2] = {};
};

struct CriteriaRow {
    int32_t field = -1;
    int32_t op = -1;  // index into CriteriaOperators()
    uint8_t connector = 0;  // 1 "OR", 2 "AND"
    CriteriaOperands operands;
    std::string operandText;
};

struct CriteriaItem {
    int32_t field = -1;
    int32_t op = 0;
    CriteriaOperands operands;
    uint8_t connector = 0;
};

struct CriteriaSetEntry {
    std::string name;    // as stored (filters trimmed)
    std::string number;  // "%03d"
    int32_t styleId = 0;
    std::vector<CriteriaItem> items;
};

struct CriteriaContext {
    bool filters = false;  // the filter family ("001" to "499") instead of the highlight sets
    std::string view;
    std::string ownSet;  // the view's own criteria set, never listed (filters)
    std::vector<CriteriaField> fields;  // sorted by name
    std::vector<CriteriaSetEntry> sets;  // sorted by name
    std::vector<CriteriaRow> rows = std::vector<CriteriaRow>(criteria::kGridRows);
};

// Reads the view definition, its fields with their code lists, and the family's sets; 0, or 1 when
// the view or its fields cannot be read.
int32_t LoadCriteriaContext(const char* viewNumber, bool filters, CriteriaContext& context);
// Sorts the set list by name without regard to case.
void SortCriteriaSets(CriteriaContext& context);

// Commits the text of a grid cell (column 0 field, 1 operator, 2 operand, 3 connector) into the
// row; 0 or the catalogue message number (211 to 218), the row keeping what did not fail.
int32_t CommitCriteriaCell(CriteriaContext& context, int32_t row, int32_t column, const std::string& text);
// Parses an operand text of a row into its operands and converts the values to the field's kind;
// 0 or 211 to 216.
int32_t ParseOperandText(const CriteriaContext& context, const CriteriaRow& row, const std::string& text,
                         CriteriaOperands& out);
// The operand text of stored operands, as the user would type it again.
std::string OperandDisplayText(const CriteriaContext& context, int32_t field, const CriteriaOperands& operands);

// Checks the grid and the name for a set (drops rows with a field and no operator, clears the
// connector before an empty row); 0, or 202/204/205 (filters 206/204/207). `updating` is the index of
// the set being updated (-1 when adding).
int32_t ValidateCriteriaSet(CriteriaContext& context, const std::string& name, int32_t updating);
// The non-empty rows as items, in row order, the last one without connector.
std::vector<CriteriaItem> CriteriaItemsFromRows(const CriteriaContext& context);
// Puts a set's items into rows 1 to n (all other rows cleared), their operand texts rebuilt.
void LoadCriteriaRows(CriteriaContext& context, const CriteriaSetEntry& set);
void ClearCriteriaRows(CriteriaContext& context);

// The smallest free set number: 501-999 for highlight sets, 1-499 (never the own set) for filters;
// empty when all are taken.
std::string NextFreeCriteriaNumber(const CriteriaContext& context);

// Writes the family's sets of the view to table 38 and the table back to its file. The new records
// are added before the old ones are removed: when an add fails, what was added is taken out again,
// the old records stay, and the status is returned.
int32_t SaveCriteriaSets(const CriteriaContext& context);

// Styles of table 43: read one (false when missing), add one under the smallest id from 100 up that
// no record uses (0 on failure), replace one (the status), delete one (the status).
struct FontStyle {
    uint32_t colour = 0;
    std::array<uint8_t, criteria::kLogFontBytes> logfont = {};
};
bool ReadFontStyle(int32_t id, FontStyle& style);
int32_t AddFontStyleRecord(const FontStyle& style);
int32_t UpdateFontStyleRecord(int32_t id, const FontStyle& style);
int32_t DeleteFontStyleRecord(int32_t id);
// The next id after the largest in table 43 (1 when empty); layouts take their styles so.
int32_t NextFontStyleId();
int32_t AddFontStyleWithId(int32_t id, const FontStyle& style);

// Applies the grid as a set: adding (a new number, and for highlight sets a new style record) or
// updating the set at `selected` (its style record replaced, or a new one when that fails). 0 with
// `applied` the set's index in the list (sorted by name again), or the message number (20 nothing
// selected for an update, or a validation message).
int32_t ApplyCriteriaSet(CriteriaContext& context, bool adding, int32_t selected, const std::string& name, const FontStyle& style,
                         int32_t& applied);
// Deletes the set at `index`: a highlight set's style record goes at once and its header is stored
// with style 0; the entry leaves the list (table 38 follows when the sets are saved). 0, or 20 (1
// for filters) when nothing is selected.
int32_t DeleteCriteriaSet(CriteriaContext& context, int32_t index);
