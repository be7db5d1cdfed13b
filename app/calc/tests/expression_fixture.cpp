/*
 * Fills the store with a fixed set of data fields and gives the expression tests short ways to
 * build, store, parse and print rows. SetUp adds the fields and then builds the field list, which
 * parse() later hands to the parser. Rows are 94-byte records: row() and reference() lay them out,
 * addRow() and storedRows() move them through table 69, blockOf() packs them into a memory block
 * for the code under test, and describe() turns them into text that a test can compare.
 */
#include "app/calc/tests/expression_fixture.h"

#include "app/base/org_values.h"
#include "app/calc/expressions/condition_parser.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

void ExpressionFixture::SetUp() {
    CalcFixture::SetUp();
    openProcess();
    // A to C and a to c differ only in case, so a lookup that ignores case would mix them up.
    addField(kFieldA, "A", 1);
    addField(kFieldB, "B", 1);
    addField(kFieldC, "C", 1);
    addField(kFieldLowA, "a", 1);
    addField(kFieldLowB, "b", 1);
    addField(kFieldLowC, "c", 1);
    addField(kFieldName, "Name", 0);
    addField(kFieldFlag, "Flag", 3);
    addField(kFieldList, "List", 1, 3);
    addField(kFieldOrder, "Order", 4);
    addField(kFieldTotal, "Total", 2);
    addMember(1, kFieldOrder, kFieldTotal);
    ResetExpressionStateForTests();
    // Comes after the last addField and the reset, so that the list is built from the complete set
    // of fields.
    BuildFieldList();
}

void ExpressionFixture::TearDown() {
    ResetExpressionStateForTests();
    // Puts the shared organisation values back to mode 0, since they are not local to one test.
    OrgValues().editingMode = 0;
    CalcFixture::TearDown();
}

// Builds a 348-byte record with the name padded by blanks to 35 bytes: "A" becomes one letter and
// 34 blanks. The name is copied at full length, so it must not exceed 35 characters.
void ExpressionFixture::addField(int32_t key, const std::string& name, uint8_t type, int32_t arraySize, uint8_t kind) {
    RowBytes f(348, 0);
    bytes::store_i32(f.data(), 0, key);
    std::memset(f.data() + 4, ' ', 35);
    std::memcpy(f.data() + 4, name.data(), name.size());
    f[40] = type;
    bytes::store_i32(f.data(), 113, arraySize);
    f[121] = kind;
    // A failed ASSERT leaves only this method; the calling test carries on.
    ASSERT_EQ(addOrgRecord(58, f), 0);
}

// Ties a field to a structure; both are given by their field keys. The value at 57 tells how often
// the member occurs, for example 3 for copies [0] to [2].
void ExpressionFixture::addMember(int32_t key, int32_t structure, int32_t member, int32_t arraySize) {
    RowBytes m(222, 0);
    bytes::store_i32(m.data(), 0, key);
    bytes::store_i32(m.data(), 4, structure);
    bytes::store_i32(m.data(), 8, member);
    bytes::store_i32(m.data(), 57, arraySize);
    ASSERT_EQ(addOrgRecord(59, m), 0);
}

// An operand takes 38 bytes: kind, type and 36 bytes of data, the left one from 8 and the right
// one from 46. The number must supply two characters, and operand data beyond 36 bytes is cut.
RowBytes ExpressionFixture::row(int32_t id, const char* number, uint8_t op, char leftKind, uint8_t leftType,
                                const std::string& left, char rightKind, uint8_t rightType, const std::string& right) {
    RowBytes r(94, 0);
    bytes::store_i32(r.data(), 0, id);
    std::memcpy(r.data() + 4, number, 2);
    r[7] = op;
    r[8] = static_cast<uint8_t>(leftKind);
    r[9] = leftType;
    std::memcpy(r.data() + 10, left.data(), std::min<size_t>(left.size(), 36));
    r[46] = static_cast<uint8_t>(rightKind);
    r[47] = rightType;
    std::memcpy(r.data() + 48, right.data(), std::min<size_t>(right.size(), 36));
    return r;
}

// Packs a field reference into operand data: 4 bytes of scope and 8 for each pair. Four pairs fill
// the 36 bytes exactly (4 + 4 * 8), so no more may be passed. Unused pairs stay zero, which marks
// the end for describe().
std::string ExpressionFixture::reference(int32_t scope, std::vector<std::pair<int32_t, int32_t>> pairs) {
    std::string data(36, '\0');
    bytes::store_i32(data.data(), 0, scope);
    for (size_t i = 0; i < pairs.size(); ++i) {
        bytes::store_i32(data.data(), 4 + i * 8, pairs[i].first);
        bytes::store_i32(data.data(), 8 + i * 8, pairs[i].second);
    }
    return data;
}

void ExpressionFixture::addRow(const RowBytes& r) {
    RepoTableLock lock(69, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 69, 1, 0, r.data()).status, 0);
}

std::vector<RowBytes> ExpressionFixture::storedRows(int32_t id) {
    std::vector<RowBytes> rows;
    RepoTableLock lock(69, 0);
    FindRecords(69, 0, &id, rows);
    // Sorts by the three bytes from the row number on, so that tests do not depend on the order in
    // which the records are found.
    std::sort(rows.begin(), rows.end(), [](const RowBytes& a, const RowBytes& b) { return std::memcmp(a.data() + 4, b.data() + 4, 3) < 0; });
    return rows;
}

// Writes a row as number, operator, left and right operand. A row "01" with operator 6, a type 0
// reference to field 200 in scope 0 and the whole number 5 gives "01 6 1/0:f0:200[0] 0/1:5".
std::vector<std::string> ExpressionFixture::describe(const std::vector<RowBytes>& rows) {
    std::vector<std::string> out;
    for (const RowBytes& r : rows) {
        auto operand = [&](size_t at) {
            const uint8_t kind = r[at];
            // The byte 0 means no operand; the character '0' is a kind of its own, handled below.
            if (kind == 0) return std::string("-");
            // Kind 8 is the raw byte, a control character, so the digit is printed in its place.
            std::string s = std::string(1, kind == 8 ? '8' : static_cast<char>(kind)) + "/" + std::to_string(r[at + 1]) + ":";
            const uint8_t* d = r.data() + at + 2;
            if (kind == '1') {
                s += "f" + std::to_string(bytes::load_i32(d, 0));
                // Stops at the first pair with key 0. The limit of four is tested first, so a full
                // reference is not read past its end.
                for (size_t p = 0; p < 4 && bytes::load_i32(d, 4 + p * 8) != 0; ++p)
                    s += ":" + std::to_string(bytes::load_i32(d, 4 + p * 8)) + "[" + std::to_string(bytes::load_i32(d, 8 + p * 8)) + "]";
            } else if (kind == '0' && r[at + 1] == 1) {
                s += std::to_string(bytes::load_i32(d, 0));
            } else if (kind == '0' && r[at + 1] == 2) {
                s += std::to_string(bytes::load_f32(d, 0));
            } else {
                // A text may fill all 36 bytes without a closing zero, hence the bounded length.
                s += std::string(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 36));
            }
            return s;
        };
        out.push_back(std::string(reinterpret_cast<const char*>(r.data() + 4), 2) + " " + std::to_string(r[7]) + " " +
                      operand(8) + " " + operand(46));
    }
    return out;
}

// Returns the parser's result and copies the rows out, so the caller has no block to free. If no
// block comes back, GlobalLock yields null and the rows stay empty.
int32_t ExpressionFixture::parse(const std::string& text, std::vector<RowBytes>& rows, uint8_t mode,
                                 int32_t currentElement) {
    ConditionParseRequest request;
    request.currentElementId = currentElement;
    request.fieldList = ExpressionState().fieldList;
    request.fieldCount = ExpressionState().fieldCount;
    request.text = text;
    request.editingMode = mode;
    HGLOBAL block = 0;
    int32_t count = -1;
    const int32_t result = ParseConditionToRows(&block, &count, request);
    rows.clear();
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(block))) {
        for (int32_t i = 0; i < count; ++i) rows.emplace_back(p + i * 94, p + (i + 1) * 94);
        GlobalUnlock(block);
    }
    if (block != 0) GlobalFree(block);
    return result;
}

std::string ExpressionFixture::render(int32_t id, HGLOBAL rows, int32_t count) {
    char text[1500];
    // The filler makes bytes the renderer failed to write or terminate show up as '#', and the
    // zero at the end keeps the string bounded. A return of 0 is reported as "<nothing>", distinct
    // from an empty text.
    std::memset(text, '#', sizeof text);
    text[sizeof text - 1] = 0;
    if (RenderExpression(id, text, rows, count) == 0) return "<nothing>";
    return text;
}

HGLOBAL ExpressionFixture::blockOf(const std::vector<RowBytes>& rows) {
    // Room for one zeroed row more than needed, so an empty list still gives a real block of 94
    // bytes. The caller owns the block.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (rows.size() + 1) * 94);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    for (size_t i = 0; i < rows.size(); ++i) std::memcpy(p + i * 94, rows[i].data(), 94);
    GlobalUnlock(block);
    return block;
}
