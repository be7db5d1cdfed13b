/*
 * Fills two workbooks with sheet names, labels and formulas, sheet by sheet. The small helpers
 * write to whichever sheet is current, so each section must call setCurrentSheet before its first
 * entry. The section comments number the sheets from 0, while setCurrentSheet counts from 1.
 * Formulas refer to other sheets by name and to fixed cells, so a renamed sheet or a moved row
 * must be followed through both the helpers and the references.
 */
#include "tools/workbook_templates/workbook_templates.h"

#include "platform/formgrid/workbook.h"

#include <string>
#include <utility>
#include <vector>

namespace templates {
namespace {

// Takes the column first, unlike Put, which takes the row first. Columns count from 1, so Cell(4,
// 6) is "D6".
std::string Cell(int32_t column, int32_t row) { return WorkbookColumnLetters(column) + std::to_string(row); }

// Names the sheets (from 1) and leaves the first current.
void NameSheets(Workbook& book, const std::vector<const char*>& names) {
    // The sheet count comes from the list, so a name inserted in the middle adds a sheet and
    // shifts the setCurrentSheet number of those after it.
    book.clear();
    book.setSheetCount(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) book.setSheetName(static_cast<int32_t>(i + 1), names[i]);
}

void Put(Workbook& book, int32_t row, int32_t column, const std::string& entry) { book.setEntry(row, column, entry); }

// Header texts of row 3 by column.
void Headers(Workbook& book, std::initializer_list<std::pair<int32_t, const char*>> headers, int32_t row = 3) {
    for (auto [column, text] : headers) Put(book, row, column, text);
}

// A case table: template rows 4 and 5 with `formulas` (column, first-row formula with {r} for the
// row), the average row 6 with "Average" and the average of each formula column.
void CaseTable(Workbook& book, std::initializer_list<std::pair<int32_t, const char*>> formulas) {
    // The formulas are written out for both rows. A reference with a fixed row, such as D$6, has
    // no placeholder and stays the same: "=D{r}-D$6" becomes =D4-D$6 and =D5-D$6.
    for (int32_t row = 4; row <= 5; ++row) {
        for (auto [column, formula] : formulas) {
            std::string text = formula;
            // A formula may hold the placeholder several times, as "=SUM(K{r}:O{r})" does. The
            // search can restart at the beginning because the row number put in never contains
            // "{r}" itself, so the loop ends.
            for (size_t at = text.find("{r}"); at != std::string::npos; at = text.find("{r}")) {
                text.replace(at, 3, std::to_string(row));
            }
            Put(book, row, column, text);
        }
    }
    Put(book, 6, 1, "Average");
    // Only the columns listed in `formulas` get an average. Column 3 gets =AVERAGE(C4:C5); the
    // value columns that the formulas read get no entry in row 6 from here.
    for (auto formula : formulas) {
        Put(book, 6, formula.first, "=AVERAGE(" + Cell(formula.first, 4) + ":" + Cell(formula.first, 5) + ")");
    }
}

// A list table of two template rows from `first`, with its total row below: "Total" in column 2
// and the sum of each of `sumColumns`.
void ListTotal(Workbook& book, int32_t first, std::initializer_list<int32_t> sumColumns) {
    // The total row is always first + 2: a list from row 11 has its total in row 13, and other
    // formulas count on that position.
    Put(book, first + 2, 2, "Total");
    for (int32_t column : sumColumns) {
        Put(book, first + 2, column, "=SUM(" + Cell(column, first) + ":" + Cell(column, first + 1) + ")");
    }
}

}  // namespace

// NameSheets creates all the sheets first, so a formula may name a sheet that is filled further
// down, as the Summary does with the two cost sheets.
void BuildAnalysisTemplate(Workbook& book) {
    NameSheets(book, {"Summary", "Process Cases", "Condition Probabilities", "Activity Statistics", "Times",
                      "Case Times", "Process Costs", "Case Costs", "Classifications", "Case Classifications",
                      "Indices", "Case Indices", "Resources", "Functions", "General Info"});
    // 0: the overview of the simulation.
    book.setCurrentSheet(1);
    Put(book, 1, 1, "Summary");
    Headers(book, {{7, "Start"}, {8, "End"}, {9, "Process Cases"}, {10, "Average Case Cost"}, {11, "Process Costs"}});
    // J4 and K4 sit under "Average Case Cost" and "Process Costs". O4 is the grand total that the
    // process costs section builds.
    Put(book, 4, 10, "='Case Costs'!D6");
    Put(book, 4, 11, "='Process Costs'!O4");

    // 1: the share of every process case. The cases report sums the shares in its last row (100 %),
    // so the table ends in their total, its percent worked out as in the case rows.
    book.setCurrentSheet(2);
    Put(book, 1, 1, "Process Cases");
    Headers(book, {{2, "Case"}, {3, "Percent"}, {4, "Share"}});
    CaseTable(book, {{3, "=D{r}*100"}});
    // These two entries must come after CaseTable, which has put "Average" and =AVERAGE(C4:C5) in
    // the same cells. A total share of 1 in D6 then shows as 100.
    Put(book, 6, 1, "Total");
    Put(book, 6, 3, "=D6*100");

    // 2: condition probabilities, a list from row 4.
    book.setCurrentSheet(3);
    Put(book, 1, 1, "Condition Probabilities");
    Headers(book, {{2, "Decision"}, {3, "Condition"}, {4, "Probability"}});

    // 3: activity statistics per case.
    book.setCurrentSheet(4);
    Put(book, 1, 1, "Activity Statistics");
    Headers(book, {{2, "Total"}, {3, "Difference"}, {4, "Activities"}, {5, "Repeated"}});
    CaseTable(book, {{2, "=D{r}+E{r}"}, {3, "=D{r}-E{r}"}});

    // 4: the average times, computed from the case times' average row.
    book.setCurrentSheet(5);
    Put(book, 1, 1, "Times");
    // Pairs of the column here and the source column in Case Times. {7, 11} puts ='Case Times'!K6
    // into G4. The source columns are the ones the case formulas of the next sheet read, so both
    // must move together.
    const std::pair<int32_t, int32_t> times[] = {{3, 4},   {4, 5},   {7, 11},  {8, 12},  {9, 13},  {10, 14}, {11, 15},
                                                 {14, 19}, {15, 20}, {16, 21}, {17, 22}, {18, 23}, {21, 27}, {22, 28}};
    for (auto [column, from] : times) Put(book, 4, column, "='Case Times'!" + Cell(from, 6));
    Headers(book, {{3, "Cycle"}, {4, "Work"}, {7, "Processing"}, {14, "Transfer"}, {21, "Lead"}});

    // 5: the times of every case.
    book.setCurrentSheet(6);
    Put(book, 1, 1, "Case by case Times");
    Headers(book, {{2, "Total"}, {3, "Wait"}, {4, "Cycle"}, {5, "Work"}, {6, "Start"}, {7, "End"}, {9, "Processing"},
                   {10, "Average"}, {17, "Transfer"}, {18, "Average"}, {25, "Lead"}, {26, "Wait"}});
    CaseTable(book, {{2, "=D{r}+E{r}"},
                     {3, "=D{r}-E{r}"},
                     {9, "=SUM(K{r}:O{r})"},
                     {10, "=AVERAGE(K{r}:O{r})"},
                     {17, "=SUM(S{r}:W{r})"},
                     {18, "=AVERAGE(S{r}:W{r})"},
                     {25, "=AA{r}+AB{r}"},
                     {26, "=AA{r}-AB{r}"}});

    // 6: process costs, four two-column tables from row 4 and the totals left of them.
    book.setCurrentSheet(7);
    Put(book, 1, 1, "Process Costs");
    Headers(book, {{2, "Costs"}, {8, "Indirect Costs"}, {9, "Cost"}, {11, "One Time Costs"}, {12, "Cost"},
                   {17, "Resources"}, {18, "Cost"}, {20, "Indirect Costs"}, {21, "Cost"}});
    Put(book, 4, 2, "Indirect");
    Put(book, 5, 2, "One time");
    Put(book, 6, 2, "Total");
    Put(book, 4, 3, "=SUM(I4:I5)");
    Put(book, 5, 3, "=SUM(L4:L5)");
    Put(book, 6, 3, "=C4+C5");
    Put(book, 4, 6, "=SUM(R4:R5)");
    Put(book, 5, 6, "=SUM(U4:U5)");
    Put(book, 6, 6, "=F4+F5");
    Put(book, 4, 15, "=C6+F6");
    Put(book, 5, 15, "=C6");
    Put(book, 6, 15, "=F6");

    // 7: the costs of every case.
    book.setCurrentSheet(8);
    Put(book, 1, 1, "Case by case Costs");
    Headers(book, {{2, "Cost"}, {3, "Deviation"}, {4, "Total Cost"}, {5, "Cumulative"}, {6, "Square"}});
    // The fixed D$4 makes column 5 a running sum: costs of 10 and 30 give 10 and 40. With 20 in D6
    // the deviations are -10 and 10 and the squares 100 each, so the average row of column 6 holds
    // the mean squared deviation.
    CaseTable(book, {{2, "=D{r}"}, {3, "=D{r}-D$6"}, {5, "=SUM(D$4:D{r})"}, {6, "=C{r}*C{r}"}});

    // 8: classifications: the figures above, two lists from rows 11 and 17.
    book.setCurrentSheet(9);
    Put(book, 1, 1, "Classifications");
    Headers(book, {{3, "Time"}, {4, "Cost"}, {7, "Entries"}, {8, "Cost"}, {11, "Largest time"}, {12, "Largest cost"}});
    Put(book, 4, 2, "Value-added 4");
    Put(book, 5, 2, "Value-added 5");
    Put(book, 6, 2, "Total");
    // The figures depend on where the two lists below lie: rows 11 and 12 with their total in row
    // 13, rows 17 and 18 with theirs in row 19. Moving a list means changing these formulas as
    // well as its ListTotal call.
    Put(book, 4, 3, "=SUM(C11:C12)");
    Put(book, 4, 4, "=D13");
    Put(book, 5, 3, "=SUM(C17:C18)");
    Put(book, 5, 4, "=D19");
    Put(book, 6, 3, "=C4+C5");
    Put(book, 6, 4, "=D4+D5");
    // COUNT takes in numeric cells only, so a list row without a time is not counted as an entry.
    Put(book, 4, 7, "=COUNT(C11:C12)");
    Put(book, 4, 8, "=D13");
    Put(book, 5, 7, "=COUNT(C17:C18)");
    Put(book, 5, 8, "=D19");
    Put(book, 4, 11, "=MAX(C11:C12)");
    Put(book, 4, 12, "=MAX(D11:D12)");
    Put(book, 5, 11, "=MIN(C11:C12)");
    Put(book, 5, 12, "=MIN(D11:D12)");
    Put(book, 6, 11, "=MAX(C17:C18)");
    Put(book, 6, 12, "=MAX(D17:D18)");
    Headers(book, {{2, "Classification 4"}, {3, "Time"}, {4, "Cost"}}, 10);
    ListTotal(book, 11, {4});
    Headers(book, {{2, "Classification 5"}, {3, "Time"}, {4, "Cost"}}, 16);
    ListTotal(book, 17, {4});

    // 9: the classifications of every case.
    book.setCurrentSheet(10);
    Put(book, 1, 1, "Case by case Classifications");
    // Six groups, each a sum and a difference beside their values. In the groups of three values
    // the difference is the first less the last, leaving out the middle one: 5, 3 and 2 give 10
    // and 3.
    CaseTable(book, {{2, "=SUM(D{r}:F{r})"},
                     {3, "=D{r}-F{r}"},
                     {8, "=J{r}+K{r}"},
                     {9, "=J{r}-K{r}"},
                     {13, "=SUM(O{r}:Q{r})"},
                     {14, "=O{r}-Q{r}"},
                     {19, "=SUM(U{r}:W{r})"},
                     {20, "=U{r}-W{r}"},
                     {25, "=AA{r}+AB{r}"},
                     {26, "=AA{r}-AB{r}"},
                     {30, "=SUM(AF{r}:AH{r})"},
                     {31, "=AF{r}-AH{r}"}});

    // 10: the average indices, computed from the case indices' average row (rows 3 to 8).
    book.setCurrentSheet(11);
    Put(book, 1, 1, "Indices");
    const char* indexNames[] = {"Idle time", "Cost", "Lead time", "Effort", "Revenue", "Activity"};
    for (int32_t i = 0; i < 6; ++i) {
        Put(book, 3 + i, 2, indexNames[i]);
        // The step of 4 follows the column groups of Case Indices: D, H, L, P, T and X. For i = 2,
        // "Lead time" in row 5 reads L6. A change to the group width there must be made here too.
        Put(book, 3 + i, 3, "='Case Indices'!" + Cell(4 + 4 * i, 6));
    }

    // 11: the indices of every case.
    book.setCurrentSheet(12);
    Put(book, 1, 1, "Case by case Indices");
    // Each index has a percentage and a deviation from row 6 to the left of its value. A value of
    // 0.6 with 0.5 in row 6 gives 60 and 0.1.
    CaseTable(book, {{2, "=D{r}*100"},  {3, "=D{r}-D$6"},  {6, "=H{r}*100"},  {7, "=H{r}-H$6"},
                     {10, "=L{r}*100"}, {11, "=L{r}-L$6"}, {14, "=P{r}*100"}, {15, "=P{r}-P$6"},
                     {18, "=T{r}*100"}, {19, "=T{r}-T$6"}, {22, "=X{r}*100"}, {23, "=X{r}-X$6"}});

    // 12: resources, a list from row 4 and its total row.
    book.setCurrentSheet(13);
    Put(book, 1, 1, "Resources");
    Headers(book, {{2, "Resource"}, {3, "Time"}, {4, "Cost"}, {5, "Number"}, {6, "Utilisation"}, {7, "Idle cost"},
                   {8, "Available"}, {9, "Total time"}, {10, "Total cost"}, {11, "Spare"}});
    // CaseTable would not fit here, since it puts averages into row 6, where ListTotal writes the
    // sums.
    for (int32_t row = 4; row <= 5; ++row) {
        const std::string r = std::to_string(row);
        Put(book, row, 7, "=D" + r + "*F" + r);
        Put(book, row, 9, "=C" + r + "*E" + r);
        Put(book, row, 10, "=D" + r + "+G" + r);
        Put(book, row, 11, "=H" + r + "-C" + r);
    }
    // Utilisation (6) and Available (8) get no sum in the total row.
    ListTotal(book, 4, {3, 4, 5, 7, 9, 10, 11});

    // 13: functions, a list from row 4 and its total row.
    book.setCurrentSheet(14);
    Put(book, 1, 1, "Functions");
    Headers(book, {{2, "Function"}, {3, "Time"}, {4, "Cost"}});
    ListTotal(book, 4, {3, 4});

    // 14: general information; the unit name and its hours in rows 16 and 17.
    book.setCurrentSheet(15);
    Put(book, 1, 1, "General Info");
    const std::pair<int32_t, const char*> labels[] = {
        {4, "Process"}, {5, "Number of processes"}, {6, "Number of processes x hours per unit"}, {8, "Indirect costs"},
        {9, "One time costs"}, {13, "Total costs"}, {14, "Costs per case"}, {15, "Average case cost"},
        {16, "Time unit"}, {17, "Hours per unit"}};
    for (auto [row, text] : labels) Put(book, row, 1, text);
    // Rows 5 and 17 feed this product: 10 processes at 8 hours per unit give 80.
    Put(book, 6, 2, "=B5*B17");
    Put(book, 8, 2, "='Process Costs'!C4");
    Put(book, 9, 2, "='Process Costs'!C5");
    Put(book, 13, 2, "=B8+B9");
    // MAX keeps the divisor at 1 or more, so an empty or zero case count gives no division by
    // zero. Total costs of 500 give 20 per case for 25 cases, and 500 for none.
    Put(book, 14, 2, "=B13/MAX(Summary!I4,1)");
    Put(book, 15, 2, "='Case Costs'!D6");
    Put(book, 16, 2, "Days");
    Put(book, 17, 2, "8");
    book.setCurrentSheet(1);
}

void BuildCompareTemplate(Workbook& book) {
    NameSheets(book, {"Overview", "Overview Costs", "Time", "Cost", "Resources", "Functions", "Value-added",
                      "Quality control", "Workflow", "Classification 4", "Classification 5", "Indices",
                      "General Info"});
    auto compareHeaders = [&](int32_t row) {
        Headers(book, {{3, "Process 1"}, {4, "Process 2"}, {5, "Difference"}, {6, "Together"}}, row);
    };
    // Expects process 1 in column 3 and process 2 in column 4. The difference is the second less
    // the first, so 100 and 80 give -20, and 180 together.
    auto difference = [&](int32_t row) {
        const std::string r = std::to_string(row);
        Put(book, row, 5, "=D" + r + "-C" + r);
        Put(book, row, 6, "=C" + r + "+D" + r);
    };

    // 0, 1: overviews over the other sheets.
    book.setCurrentSheet(1);
    Put(book, 1, 1, "Comparison");
    Put(book, 3, 6, "Costs");
    // Both overview rows take their figures straight from the Cost sheet, whose rows 4 and 5 must
    // therefore stay the indirect and the one time costs.
    Put(book, 3, 7, "=Cost!C4");
    Put(book, 3, 8, "=Cost!D4");
    Put(book, 10, 7, "One time");
    Put(book, 10, 8, "=Cost!C5");
    Put(book, 10, 9, "=Cost!D5");
    // Odd columns get process 1 and even ones process 2, which makes three pairs across columns 3
    // to 8.
    for (int32_t c = 3; c <= 8; ++c) Put(book, 21, c, c % 2 ? "Process 1" : "Process 2");
    book.setCurrentSheet(2);
    Put(book, 1, 1, "Comparison of Costs");
    Put(book, 3, 3, "Costs");

    // 2: times, fixed rows.
    book.setCurrentSheet(3);
    Put(book, 1, 1, "Time");
    compareHeaders(3);
    const std::pair<int32_t, const char*> timeRows[] = {
        {4, "Cycle time"}, {5, "Work time"}, {10, "Processing 1"}, {11, "Processing 2"}, {12, "Processing 3"},
        {13, "Processing 4"}, {14, "Processing 5"}, {19, "Transfer 1"}, {20, "Transfer 2"}, {21, "Transfer 3"},
        {22, "Transfer 4"}, {23, "Transfer 5"}, {28, "Lead time"}, {29, "Lead wait"}};
    for (auto [row, label] : timeRows) {
        Put(book, row, 2, label);
        difference(row);
    }

    // 3: costs.
    book.setCurrentSheet(4);
    Put(book, 1, 1, "Cost");
    compareHeaders(3);
    Put(book, 4, 2, "Indirect costs");
    Put(book, 5, 2, "One time costs");
    difference(4);
    difference(5);
    Put(book, 6, 2, "Total");
    Put(book, 6, 3, "=C4+C5");
    Put(book, 6, 4, "=D4+D5");
    // Subtracting the totals gives the same as adding the two differences: 50 and 45 give -5.
    Put(book, 6, 5, "=D6-C6");

    // List tables: two template rows from `first`, total row below; the gap rows keep column 2 empty.
    auto listTable = [&](int32_t first, const char* title, bool processColumnsFilled) {
        Put(book, first - 2, 3, title);
        compareHeaders(first - 1);
        for (int32_t row = first; row <= first + 1; ++row) {
            difference(row);
            // With `processColumnsFilled` both process columns start as the formula =0 instead of
            // empty cells; only the total cost table of the resources asks for it.
            if (processColumnsFilled) {
                Put(book, row, 3, "=0");
                Put(book, row, 4, "=0");
            }
        }
        ListTotal(book, first, {3, 4, 5, 6});
    };
    // 4: resources, three tables; 5: functions, two.
    book.setCurrentSheet(5);
    Put(book, 1, 1, "Resources");
    listTable(4, "Time", false);
    listTable(11, "Cost", false);
    listTable(18, "Total cost", true);
    book.setCurrentSheet(6);
    Put(book, 1, 1, "Functions");
    listTable(4, "Time", false);
    listTable(11, "Cost", false);

    // 6 to 8: two fixed tables each.
    auto fixedTables = [&](int32_t sheet, const char* title, int32_t rows, int32_t second) {
        book.setCurrentSheet(sheet);
        Put(book, 1, 1, title);
        compareHeaders(3);
        compareHeaders(second - 1);
        for (int32_t i = 0; i < rows; ++i) {
            Put(book, 4 + i, 2, "Entry " + std::to_string(i + 1));
            difference(4 + i);
            Put(book, second + i, 2, "Entry " + std::to_string(i + 1));
            difference(second + i);
        }
        Put(book, second + rows, 2, "Total");
        for (int32_t c = 3; c <= 5; ++c) {
            Put(book, second + rows, c, "=SUM(" + Cell(c, second) + ":" + Cell(c, second + rows - 1) + ")");
        }
    };
    fixedTables(7, "Value-added", 3, 12);
    fixedTables(8, "Quality control", 2, 11);
    fixedTables(9, "Workflow", 3, 12);

    // 9, 10: the classification lists.
    book.setCurrentSheet(10);
    Put(book, 1, 1, "Classification 4");
    listTable(4, "Time", false);
    listTable(11, "Cost", false);
    book.setCurrentSheet(11);
    Put(book, 1, 1, "Classification 5");
    listTable(4, "Time", false);
    listTable(11, "Cost", false);

    // 11: indices.
    book.setCurrentSheet(12);
    Put(book, 1, 1, "Indices");
    compareHeaders(3);
    const char* indexNames[] = {"Idle time", "Cost", "Lead time", "Effort", "Revenue", "Activity"};
    // The order of the names matches the Indices sheet of the analysis workbook, but the rows
    // start at 4 because row 3 holds the headers: "Lead time" is in row 6 here and in row 5 there.
    for (int32_t i = 0; i < 6; ++i) {
        Put(book, 4 + i, 2, indexNames[i]);
        difference(4 + i);
    }

    // 12: general information, process 1 in column 2 and process 2 in column 3.
    book.setCurrentSheet(13);
    Put(book, 1, 1, "General Info");
    Headers(book, {{2, "Process 1"}, {3, "Process 2"}});
    const std::pair<int32_t, const char*> labels[] = {
        {4, "Process"}, {5, "Number of processes"}, {6, "Number of processes x hours per unit"}, {8, "Indirect costs"},
        {9, "One time costs"}, {13, "Total costs"}, {14, "Costs per case"}, {15, "Average case cost"},
        {16, "Time unit"}, {17, "Hours per unit"}, {22, "Summary"}, {23, "Folder"}};
    for (auto [row, text] : labels) Put(book, row, 1, text);
    // The processes stand one column further left than on the comparison tables, so `difference`
    // cannot be used here. Row 13 is the only computed row; the other labels get no values beside
    // them.
    Put(book, 13, 2, "=B8+B9");
    Put(book, 13, 3, "=C8+C9");
    book.setCurrentSheet(1);
}

}  // namespace templates
