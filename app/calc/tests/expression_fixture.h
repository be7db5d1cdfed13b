// A current process with data fields (table 58), structure members (table 59) and helpers that
// write, read and describe expression rows (table 69) byte by byte.
#pragma once

#include "app/calc/tests/calc_fixture.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

using RowBytes = std::vector<uint8_t>;

// Data field keys of the fixture.
constexpr int32_t kFieldA = 201, kFieldB = 202, kFieldC = 203, kFieldLowA = 204, kFieldLowB = 205,
                  kFieldLowC = 206, kFieldName = 207, kFieldFlag = 208, kFieldList = 209, kFieldOrder = 210,
                  kFieldTotal = 211;

class ExpressionFixture : public CalcFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    static void addField(int32_t key, const std::string& name, uint8_t type, int32_t arraySize = 0, uint8_t kind = 0);
    static void addMember(int32_t key, int32_t structure, int32_t member, int32_t arraySize = 0);
    // A row: id, number text, operator, and two operands given as (kind, type, text data).
    static RowBytes row(int32_t id, const char* number, uint8_t op, char leftKind, uint8_t leftType,
                        const std::string& left, char rightKind = 0, uint8_t rightType = 0,
                        const std::string& right = "");
    // A field-reference operand's data: scope and up to four (id, index) pairs.
    static std::string reference(int32_t scope, std::vector<std::pair<int32_t, int32_t>> pairs);
    static void addRow(const RowBytes& r);
    // Stored rows of the id sorted by row number.
    static std::vector<RowBytes> storedRows(int32_t id);
    // "number op kind/type:text kind/type:text" of each row; field references as "f<scope>:<id>[index]..."
    static std::vector<std::string> describe(const std::vector<RowBytes>& rows);
    // Parses with the field list of the organisation for the current element (table-15 key); the
    // rows into `rows`.
    int32_t parse(const std::string& text, std::vector<RowBytes>& rows, uint8_t mode = 0, int32_t currentElement = 0);
    static std::string render(int32_t id, HGLOBAL rows = 0, int32_t count = 0);
    static HGLOBAL blockOf(const std::vector<RowBytes>& rows);
};
