// Stored condition expressions: ids, row numbers, replacing and deleting rows, and rendering rows
// back to text. Offsets and codes are literals.
#include "app/calc/tests/expression_fixture.h"

#include "app/base/org_values.h"
#include "app/calc/expression_services.h"
#include "app/calc/expressions/expression_rows.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ExpressionRowsTest : public ExpressionFixture {
protected:
    // Parses and stores the text under the id; the id StoreExpression answers.
    int32_t store(int32_t id, const std::string& text) {
        std::vector<RowBytes> rows;
        EXPECT_EQ(parse(text, rows), 0) << text;
        const HGLOBAL block = blockOf(rows);
        const int32_t stored = StoreExpression(id, static_cast<int32_t>(rows.size()), block);
        GlobalFree(block);
        return stored;
    }
};

TEST_F(ExpressionRowsTest, IdsRowNumbersAndReplacing) {
    EXPECT_EQ(store(0, "A > 5"), 1);
    EXPECT_EQ(store(0, "A = 1 AND B = 2"), 2);
    const auto rows = storedRows(2);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows[i].data() + 4), 3), std::string("0") + char('0' + i) + '\0');
        EXPECT_EQ(rows[i][84], 0);
    }
    // The next id is the highest plus one, also after lower ids lost their rows.
    EXPECT_EQ(DeleteExpressionRows(1), 0);
    EXPECT_EQ(NextExpressionId(), 3);
    EXPECT_EQ(DeleteExpressionRows(1), 23);
    // An id that has no rows yet gets them.
    EXPECT_EQ(store(7, "A > 5"), 7);
    EXPECT_EQ(storedRows(7).size(), 1u);
    // Replacing: the old rows go.
    EXPECT_EQ(store(2, "B < 3"), 2);
    EXPECT_EQ(describe(storedRows(2)), std::vector<std::string>{"00 7 1/1:f0:202[-1] 0/1:3"});
    // Nothing to store under an existing id deletes its rows and answers 0.
    EXPECT_EQ(StoreExpression(2, 0, 0), 0);
    EXPECT_TRUE(storedRows(2).empty());
    EXPECT_EQ(NextExpressionId(), 8);
}

TEST_F(ExpressionRowsTest, RowsAreNumberedInBlockOrderAndListedSorted) {
    std::vector<RowBytes> rows = {row(0, "05", 8, '1', 1, reference(0, {{kFieldB, -1}}), '0', 1, std::string("\x02\0\0\0", 4)),
                                  row(0, "03", 12, '2', 3, "000", '0', 3, "1")};
    const HGLOBAL block = blockOf(rows);
    EXPECT_EQ(StoreExpression(0, 2, block), 1);
    GlobalFree(block);
    int32_t count = 0;
    const HGLOBAL listed = ListExpressionRows(1, &count);
    ASSERT_EQ(count, 2);
    ASSERT_NE(listed, 0u);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(listed));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 4)), "00");
    EXPECT_EQ(p[7], 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 94 + 4)), "01");
    EXPECT_EQ(p[94 + 84], 0);  // bytes 84-93 are not handed out
    for (size_t i = 0; i < 94; ++i) EXPECT_EQ(p[2 * 94 + i], 0) << i;  // the closing zero row
    GlobalUnlock(listed);
    GlobalFree(listed);
    EXPECT_EQ(ListExpressionRows(9, &count), 0u);
    EXPECT_EQ(count, 0);
}

TEST_F(ExpressionRowsTest, Rendering) {
    EXPECT_EQ(store(0, "A > 5"), 1);
    EXPECT_EQ(render(1), "A> 5 ");
    EXPECT_EQ(store(0, "A = 1 AND B = 2 OR C = 3"), 2);
    EXPECT_EQ(render(2), "A= 1  AND B= 2  OR C= 3 ");
    EXPECT_EQ(store(0, "OTHERWISE"), 3);
    EXPECT_EQ(render(3), " OTHERWISE");
    const std::string quoted78 = "\"" + std::string(78, 'y') + "\"";
    EXPECT_EQ(store(0, "Name = " + quoted78), 4);
    EXPECT_EQ(render(4), "Name= " + quoted78 + " ");
    EXPECT_EQ(store(0, "Order.Total > 1.5 AND List[2] = 1"), 5);
    EXPECT_EQ(render(5), "Order.Total> 1.50  AND List[2]= 1 ");

    // Rows added out of order render the same.
    addRow(row(20, "01", 6, '1', 1, reference(0, {{kFieldA, -1}}), '0', 1, std::string("\x05\0\0\0", 4)));
    addRow(row(20, "00", 8, '1', 1, reference(-1, {{kFieldB, -1}}), '0', 3, "1"));
    EXPECT_EQ(render(20), "A> 5 ");
    // A field reference to a deleted data field renders without it; an unknown operator renders nothing.
    addRow(row(21, "00", 99, '1', 1, reference(-1, {{999, -1}, {kFieldTotal, -1}}), '0', 3, "1"));
    EXPECT_EQ(render(21), "_BLOCK:.Total 1 ");

    // Rows stored in editing mode 0 are not shown in mode 2; mode-2 rows show in mode 0.
    OrgValues().editingMode = 2;
    EXPECT_EQ(render(1), "<nothing>");
    EXPECT_EQ(store(0, "A = 1 and B = 2"), 22);
    EXPECT_EQ(render(22), "A= 1  and B= 2 ");
    OrgValues().editingMode = 0;
    EXPECT_EQ(render(22), "A= 1  AND B= 2 ");
    EXPECT_EQ(render(0), "<nothing>");
    EXPECT_EQ(render(99), "<nothing>");
}

TEST_F(ExpressionRowsTest, CallersRowsAreSortedAndLongTextsRefused) {
    std::vector<RowBytes> rows = {row(0, "01", 6, '2', 1, "000", '0', 1, std::string("\x05\0\0\0", 4)),
                                  row(0, "00", 0, '1', 1, reference(0, {{kFieldA, -1}}), '1', 1, reference(0, {{kFieldB, -1}}))};
    HGLOBAL block = blockOf(rows);
    EXPECT_EQ(render(-1, block, 2), "A+B> 5 ");
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 4)), "00");
    GlobalUnlock(block);
    GlobalFree(block);

    // 50 literal chunks of 35 characters joined by operator 10 make more than 1,499 characters.
    rows.clear();
    for (int i = 0; i < 50; ++i) {
        char number[3];
        std::snprintf(number, sizeof number, "%02d", i);
        char previous[4];
        std::snprintf(previous, sizeof previous, "%03d", i - 1);
        rows.push_back(i == 0 ? row(0, number, 10, '4', 0, std::string(35, 'z'))
                              : row(0, number, 10, '4', 0, std::string(35, 'z'), '2', 0, previous));
    }
    block = blockOf(rows);
    EXPECT_EQ(render(-1, block, 50), "<nothing>");
    EXPECT_EQ(render(-1, block, 42), " " + std::string(35 * 42, 'z'));  // 1,471 characters fit
    GlobalFree(block);
}

}  // namespace
