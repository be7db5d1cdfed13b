// Finding the expressions that use a data field or an element, listing an expression's fields,
// carrying expressions over to pasted elements, and the rename of data names across chains of
// text chunks. Keys, offsets and operator codes are literals.
#include "app/calc/tests/expression_fixture.h"

#include "app/calc/expression_services.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/process_records.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ExpressionHelpersTest : public ExpressionFixture {
protected:
    // Copies the int32 keys out of the block that ListExpressionFields hands over, then frees it.
    // A negative result must come with no block and gives an empty list, so callers can't tell
    // that case from a count of zero. The count starts at -5, so a successful call that leaves it
    // unset fails the comparison with the result.
    static std::vector<int32_t> listFields(int32_t id) {
        int32_t count = -5;
        HGLOBAL block = 0;
        const int32_t result = ListExpressionFields(id, &count, &block);
        std::vector<int32_t> ids;
        if (result < 0) {
            EXPECT_EQ(block, 0u);
            return ids;
        }
        EXPECT_EQ(result, count);
        const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
        for (int32_t i = 0; i < count; ++i) ids.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(block);
        GlobalFree(block);
        return ids;
    }
    // One text operand filled to its limit of 35 characters.
    static std::string chunk(char fill) { return std::string(35, fill); }
};

TEST_F(ExpressionHelpersTest, FieldUsesInReferencesAndTexts) {
    addRow(row(1, "00", 8, '1', 1, reference(0, {{kFieldA, -1}}), '4', 0, "UPPER(Name)"));
    // "Names" only begins with the field name "Name", so this row must not count as a use of it.
    // The search for Name would answer 1 either way; the empty list for expression 2 is what
    // proves it.
    addRow(row(2, "00", 8, '4', 0, "LOWER(Names)", '0', 0, "\"x\""));
    // The explicit length 4 keeps the zero bytes of the little-endian integer 1; without it the
    // string would end after the first byte.
    addRow(row(3, "00", 8, '4', 0, "VALUE(B) + 1", '0', 1, std::string("\x01\0\0\0", 4)));
    EXPECT_EQ(FindExpressionUsingField(kFieldA), 1);
    EXPECT_EQ(FindExpressionUsingField(kFieldName), 1);
    EXPECT_EQ(FindExpressionUsingField(kFieldB), 3);
    EXPECT_EQ(FindExpressionUsingField(kFieldC), 0);
    // Only the expression's own rows count.
    EXPECT_EQ(listFields(1), (std::vector<int32_t>{kFieldA, kFieldName}));
    EXPECT_EQ(listFields(2), std::vector<int32_t>{});
    EXPECT_EQ(listFields(3), std::vector<int32_t>{kFieldB});
    EXPECT_EQ(listFields(9), std::vector<int32_t>{});
}

TEST_F(ExpressionHelpersTest, WindowedSearchAnswersTheExpressionThatHoldsTheName) {
    // Expression 1: 40 chunks of 35 characters; expression 2 names C; expression 3 fills the
    // window past 1,500 characters, so the window holding C is searched while 3 is being read.
    for (int i = 0; i < 40; ++i) {
        // Two digits and the terminator fill the buffer, so row numbers must stay below 100.
        char number[3];
        std::snprintf(number, sizeof number, "%02d", i);
        addRow(row(1, number, 10, '4', 0, chunk('p')));
    }
    addRow(row(2, "00", 8, '4', 0, "VALUE(C) = 1"));
    // The texts so far come to 40 * 35 + 12 = 1,412 characters. Two of these chunks bring them to
    // 1,482 and the third to 1,517, so the limit is crossed inside expression 3 and the answer
    // must still be 2.
    for (int i = 0; i < 5; ++i) {
        char number[3];
        std::snprintf(number, sizeof number, "%02d", i);
        addRow(row(3, number, 10, '4', 0, chunk('q')));
    }
    EXPECT_EQ(FindExpressionUsingField(kFieldC), 2);
}

TEST_F(ExpressionHelpersTest, ChoiceTextsAndImportedFieldKeys) {
    addRow(row(5, "00", 6, '1', 1, reference(0, {{kFieldA, -1}}), '0', 1, std::string("\x05\0\0\0", 4)));
    // A choice record has its key at offset 0 and the id of its expression at offset 50. Choice 31
    // points to expression 5; the same buffer then becomes choice 32 with id 0, meaning no
    // expression.
    RowBytes choice(78, 0);
    bytes::store_i32(choice.data(), 0, 31);
    bytes::store_i32(choice.data(), 50, 5);
    ASSERT_EQ(addOrgRecord(47, choice), 0);
    bytes::store_i32(choice.data(), 0, 32);
    bytes::store_i32(choice.data(), 50, 0);
    ASSERT_EQ(addOrgRecord(47, choice), 0);
    FreeFieldList();  // the routine builds its own
    // The marker text shows that a choice without an expression answers 0 and leaves the caller's
    // buffer alone.
    char text[1500] = "untouched";
    EXPECT_EQ(GetObjectExpressionText(32, text), 0);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(GetObjectExpressionText(31, text), 1);
    EXPECT_STREQ(text, "A> 5 ");
    EXPECT_EQ(ExpressionToText(5, text, nullptr, 0), 1);
    EXPECT_STREQ(text, "A> 5 ");

    // Field keys changed by an import: A becomes B in every reference; other keys stay.
    addRow(row(6, "00", 8, '1', 4, reference(-1, {{kFieldOrder, -1}, {kFieldA, 2}}), '1', 1, reference(0, {{kFieldC, -1}})));
    // Two pairs of old key and new key, 8 bytes each; the count passed below is in pairs. The pair
    // 999 to 998 matches no reference here.
    uint8_t map[16] = {};
    bytes::store_i32(map, 0, kFieldA);
    bytes::store_i32(map, 4, kFieldB);
    bytes::store_i32(map, 8, 999);
    bytes::store_i32(map, 12, 998);
    RemapFieldIdsInExpressions(map, 2);
    EXPECT_EQ(describe(storedRows(5)), std::vector<std::string>{"00 6 1/1:f0:202[-1] 0/1:5"});
    // Only the key 201 turns into 202: its index 2, the scope -1 and the keys 210 and 203 stay.
    EXPECT_EQ(describe(storedRows(6)), std::vector<std::string>{"00 8 1/4:f-1:210[-1]:202[2] 1/1:f0:203[-1]"});
}

// 0x10005 has 5 in its low 16 bits, so a comparison cut to 16 bits would wrongly find expression 4
// for element 5.
TEST_F(ExpressionHelpersTest, ElementScopesCompareAsWholeKeys) {
    addTask({0x10005, 1.0f});
    addRow(row(4, "00", 8, '1', 1, reference(0x10005, {{kFieldA, -1}}), '0', 1, std::string("\x01\0\0\0", 4)));
    EXPECT_EQ(FindExpressionUsingElement(5), 0);
    EXPECT_EQ(FindExpressionUsingElement(0x10005), 4);
}

TEST_F(ExpressionHelpersTest, PastedElementsTakeTheirExpressions) {
    // The pasted element's number text is "01" here; it was "05" where it came from.
    RowBytes e(records::element_record::size.bytes, 0);
    bytes::store_i32(e.data(), 4, 12);
    // The name is padded with blanks over offsets 12 to 246, and the number text follows at 248.
    std::memset(e.data() + 12, ' ', 235);
    std::memcpy(e.data() + 12, "Check", 5);
    std::memcpy(e.data() + 248, "01", 2);
    e[350] = 1;
    {
        // The inner block ends the table lock's lifetime before the remap runs.
        RepoTableLock lock(15, 1);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    }
    addRow(row(6, "00", 8, '1', 1, reference(40, {{kFieldA, -1}}), '4', 0, "UPPER(Check_05:Name)"));
    addRow(row(6, "01", 12, '2', 3, "000", '1', 1, reference(41, {{kFieldB, -1}})));
    // One 11-byte entry: the old element key 40, the new key 12, and the old number text "05" with
    // its terminator.
    uint8_t map[11] = {};
    bytes::store_i32(map, 0, 40);
    bytes::store_i32(map, 4, 12);
    std::memcpy(map + 8, "05", 3);
    RemapPastedExpression(6, map, 1);
    const auto rows = describe(storedRows(6));
    ASSERT_EQ(rows.size(), 2u);
    // Scope 40 becomes 12 through the map. In the text, the old number from the map is replaced by
    // the one in element 12's record, so Check_05 turns into Check_01.
    EXPECT_EQ(rows[0], "00 8 1/1:f12:201[-1] 4/0:UPPER(Check_01:Name)");
    // Scope 41 has no map entry, so it falls back to 0. The operand "000", which names row 00, is
    // unchanged.
    EXPECT_EQ(rows[1], "01 12 2/3:000 1/1:f0:202[-1]");
}

TEST_F(ExpressionHelpersTest, RenameGivesEachOverflowingChainItsRow) {
    // Two separate texts, each the last chunk of its chain, both outgrow 35 characters.
    const std::string first = "UPPER(Name) = UPPER(Name) + \"abcd\"";   // 34 characters
    // With "Surname" the first text grows from 34 to 40 characters and this one from 33 to 36,
    // leaving tails of 5 characters and 1 character.
    const std::string second = "LOWER(Name) <> \"0123456789012345\"";  // 33 characters
    addRow(row(8, "00", 8, '4', 0, first, '0', 0, "\"v\""));
    addRow(row(8, "01", 8, '4', 0, second, '0', 0, "\"w\""));
    addRow(row(8, "02", 12, '2', 3, "000", '2', 3, "001"));
    EXPECT_EQ(RenameDataNameInExpression(8, "Name", "Surname"), 0);
    // Each head keeps 35 characters, takes operator 10 and points to its tail row, 002 or 003. The
    // tail inherits operator 8 and the right operand. The joining row moves from 02 to 04, yet its
    // operands 000 and 001 still name the heads.
    EXPECT_EQ(describe(storedRows(8)),
              (std::vector<std::string>{"00 10 4/0:UPPER(Surname) = UPPER(Surname) + \" 2/0:002",
                                        "01 10 4/0:LOWER(Surname) <> \"0123456789012345 2/0:003",
                                        "02 8 4/0:abcd\" 0/0:\"v\"", "03 8 4/0:\" 0/0:\"w\"", "04 12 2/3:000 2/3:001"}));
    // Rendering follows those links, so both texts read as whole again.
    EXPECT_EQ(render(8), " UPPER(Surname) = UPPER(Surname) + \"abcd\" = \"v\"  AND  LOWER(Surname) <> \"0123456789012345\" = \"w\" ");
}

TEST_F(ExpressionHelpersTest, FailedRenameStoreKeepsTheOldRows) {
    // 100 rows: the new row the rename needs cannot be numbered, so the rows cannot be stored.
    addRow(row(9, "00", 8, '4', 0, "UPPER(Name) = \"0123456789012345\"", '0', 0, "\"v\""));
    // Rows 01 to 98 are filler that doesn't contain the name; with 00 and 99 they use up every
    // two-digit number.
    for (int i = 1; i < 99; ++i) {
        char number[3];
        std::snprintf(number, sizeof number, "%02d", i);
        addRow(row(9, number, 8, '1', 1, reference(0, {{kFieldA, -1}}), '0', 1, std::string("\x01\0\0\0", 4)));
    }
    addRow(row(9, "99", 12, '2', 3, "000", '2', 3, "001"));
    const auto before = describe(storedRows(9));
    ASSERT_EQ(before.size(), 100u);
    // The new name is 8 characters longer, so the text in row 00 grows from 32 to 40 and would
    // need a 101st row.
    EXPECT_EQ(RenameDataNameInExpression(9, "Name", "NameOfPerson"), -1);
    EXPECT_EQ(describe(storedRows(9)), before);
}

}  // namespace
