// Table layouts of a view: which fields show as columns, in which order, under which titles and with
// which alignment, with a heading font (a table 43 style) and heading and table backgrounds. Layout
// records live in table 35, their columns in table 36.
#pragma once

#include "app/tables/criteria_sets.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace table_layout {
constexpr int32_t kLayoutBytes = 61;
constexpr int32_t kColumnBytes = 69;
constexpr int32_t kNameChars = 35;
constexpr int32_t kNameBoxChars = 34;
constexpr int32_t kTitleChars = 35;
constexpr int32_t kGridRows = 200;
}  // namespace table_layout

struct LayoutField {
    std::string code;  // view field code
    std::string name;
};

// A grid row: an empty row has the code "   ".
struct LayoutRow {
    std::string code = "   ";
    std::string name;
    std::string title;
    int32_t alignment = -1;  // 0 left, 1 centre, 2 right
    bool hasField() const { return !code.empty() && code != "   "; }
};

struct LayoutLook {
    FontStyle heading;  // heading font and text colour
    COLORREF headingBackground = RGB(255, 255, 255);
    COLORREF tableBackground = RGB(255, 255, 255);
};

// The view's fields by name, formula fields included.
std::vector<LayoutField> ReadLayoutFieldList(const char* viewNumber);
// The names (35 characters, blank-padded) of the view's layouts, in the order found.
std::vector<std::string> ReadLayoutNames(const char* viewNumber);

// Grid cell commits: column 0 a field name (433 when unknown), 1 the title, 2 the alignment (434);
// 0 when accepted.
int32_t CommitLayoutCell(const std::vector<LayoutField>& fields, LayoutRow& row, int32_t column, const std::string& text);
const char* AlignmentText(int32_t alignment);

// The layout number a new layout gets: the largest in table 35 plus one, "001" when empty.
std::string NextLayoutNumber();
// The layout number of a name (35 characters padded) in any view; "" when none.
std::string FindLayoutByName(const std::string& paddedName);

// Checks before a write: 0, 1 no name (or no current layout when updating), 2 name used by another
// layout, 3 no row with a field. `paddedName` gets the trimmed name padded to 35.
int32_t ValidateLayout(bool adding, const std::string& nameBox, const std::string& currentName, const std::string& currentNumber,
                       const std::vector<LayoutRow>& rows, std::string& paddedName);
// Writes the rows with a field as columns "01" upward, a new heading style, and the layout record;
// 0, or 1 when a request fails.
int32_t WriteLayout(const std::string& number, const char* viewNumber, const std::string& paddedName,
                    const std::vector<LayoutRow>& rows, const LayoutLook& look);
// Replaces a layout under its number: the new columns, style and record are added first, then the
// old ones removed; when an add fails, what was added is taken out again and the old layout stays.
// 0, or 1 on failure.
int32_t UpdateLayout(const std::string& number, const char* viewNumber, const std::string& paddedName,
                     const std::vector<LayoutRow>& rows, const LayoutLook& look);
// Reads a layout by name into rows (by column number) and its look; its number, "" when none.
std::string LoadLayout(const std::vector<LayoutField>& fields, const std::string& paddedName, std::vector<LayoutRow>& rows,
                       LayoutLook& look);
// Removes a layout's columns, record and heading style; 0 or the status of the search.
int32_t DeleteLayoutRecords(const std::string& number);
// Delete as the dialog does: 432 for the view's own layout (nothing removed), the status of a
// failed view read, else DeleteLayoutRecords.
int32_t DeleteLayout(const char* viewNumber, const std::string& number);
// Writes tables 43, 35 and 36 back to the view file.
void WriteLayoutTablesBack();

// The colour a swatch shows: black (0) shows as white.
COLORREF SwatchColour(COLORREF colour);
void PaintColourSwatch(HDC dc, HWND dialog, int32_t controlId, COLORREF colour);
