// The condition language under the fuzzer. Data fields are records of table 58 (key, name at 4,
// type at 40, array size at 113, kind at 121), structure members of table 59 (key, structure,
// member, array size at 57); expression rows are 94 bytes.
#include "fuzz/condition_text_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "app/calc/expressions/condition_parser.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/base/typed_value_text.h"
#include "libs/currency/currency.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kRowBytes = 94;
constexpr size_t kTextBytes = 1500;
constexpr int32_t kLastResultCode = 41;

void AddRecord(int32_t table, const std::vector<uint8_t>& record, const char* what) {
    FuzzRequire(RunRepoRequest(repo_op::LoadTable, table, 0, 0, nullptr).status == 0 &&
                    RunRepoRequest(repo_op::Add, table, 1, 0, record.data()).status == 0,
                what);
}

void AddField(int32_t key, const char* name, uint8_t type, int32_t arraySize = 0) {
    std::vector<uint8_t> field(348, 0);
    bytes::store_i32(field.data(), 0, key);
    std::memset(field.data() + 4, ' ', 35);
    std::memcpy(field.data() + 4, name, std::strlen(name));
    field[40] = type;
    bytes::store_i32(field.data(), 113, arraySize);
    AddRecord(58, field, "a data field is added");
}

struct ParsedCondition {
    int32_t result = 0;
    std::vector<std::vector<uint8_t>> rows;
};

// Parses as the condition editor does, and checks what the parser hands over.
ParsedCondition ParseCondition(const std::string& text) {
    ConditionParseRequest request;
    request.fieldList = ExpressionState().fieldList;
    request.fieldCount = ExpressionState().fieldCount;
    request.text = text;
    HGLOBAL block = 0;
    int32_t count = -1;
    ParsedCondition parsed;
    parsed.result = ParseConditionToRows(&block, &count, request);
    FuzzRequire(parsed.result >= 0 && parsed.result <= kLastResultCode, "a parse gives one of the parser's codes");
    FuzzRequire(block != 0 && count >= 0, "a parse hands over a block of rows");
    FuzzRequire(GlobalSize(block) >= (static_cast<size_t>(count) + 1) * kRowBytes, "the rows lie inside their block");
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    for (int32_t i = 0; i < count; ++i) parsed.rows.emplace_back(p + i * kRowBytes, p + (i + 1) * kRowBytes);
    GlobalUnlock(block);
    GlobalFree(block);
    if (parsed.result == 0) FuzzRequire(!parsed.rows.empty(), "a valid condition has rows");
    return parsed;
}

// The text the program shows for the rows; empty when it renders none.
std::string RenderCondition(const std::vector<std::vector<uint8_t>>& rows) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (rows.size() + 1) * kRowBytes);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    for (size_t i = 0; i < rows.size(); ++i) std::memcpy(p + i * kRowBytes, rows[i].data(), kRowBytes);
    GlobalUnlock(block);
    // One byte beyond the text's room, marked, to see a write past it.
    std::vector<char> text(kTextBytes + 1, '#');
    const int32_t rendered = RenderExpression(0, text.data(), block, static_cast<int32_t>(rows.size()));
    GlobalFree(block);
    FuzzRequire(text[kTextBytes] == '#', "a rendering stays inside its text");
    if (rendered == 0) return std::string();
    FuzzRequire(std::memchr(text.data(), '\0', kTextBytes) != nullptr, "a rendering is terminated");
    return text.data();
}

// A NULL or state word (operand kind '5', at 8 or 46 of a row) keeps the first 35 characters typed:
// one that fills them may have been cut, and a cut can split a quoted text, so that its rendering
// no longer reads back.
bool HoldsAWordThatMayBeCut(const std::vector<std::vector<uint8_t>>& rows) {
    for (const std::vector<uint8_t>& row : rows) {
        for (size_t operand : {size_t{8}, size_t{46}}) {
            if (row[operand] == '5' && std::memchr(row.data() + operand + 2, '\0', 35) == nullptr) return true;
        }
    }
    return false;
}

// A number constant (operand kind '0', type 1 or 2) is shown with its thousands marks and, with a
// fraction, two decimals: "999999.9" is taken (eight characters) and shown as "999,999.90", which
// counts longer than the language takes (more than 8 characters with a fraction, 7 without), so that
// its rendering no longer reads back.
bool HoldsANumberShownLongerThanTaken(const std::vector<std::vector<uint8_t>>& rows) {
    for (const std::vector<uint8_t>& row : rows) {
        for (size_t operand : {size_t{8}, size_t{46}}) {
            const uint8_t type = row[operand + 1];
            if (row[operand] != '0' || (type != 1 && type != 2)) continue;
            char shown[128] = {};
            FormatTypedValue(type, row.data() + operand + 2, shown, sizeof shown);
            double value = 0;
            const int32_t count = _NumConvGet(&value, shown, 100, 0);
            if (count == 0 || (std::floor(value) == value ? count > 7 : count > 8)) return true;
        }
    }
    return false;
}

}  // namespace

void SetUpConditionFields() {
    AddField(201, "A", 1);
    AddField(202, "B", 1);
    AddField(203, "Amount", 2);
    AddField(207, "Name", 0);
    AddField(208, "Flag", 3);
    AddField(209, "List", 1, 3);
    AddField(210, "Order", 4);
    AddField(211, "Total", 2);
    std::vector<uint8_t> member(222, 0);
    bytes::store_i32(member.data(), 0, 1);
    bytes::store_i32(member.data(), 4, 210);
    bytes::store_i32(member.data(), 8, 211);
    AddRecord(59, member, "a structure member is added");
    ResetExpressionStateForTests();
    BuildFieldList();
    FuzzRequire(ExpressionState().fieldCount > 0, "the field list is built");
}

int RunConditionTextInput(const uint8_t* data, size_t size) {
    // The editor's text ends at its first zero byte.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const long blocksBefore = CountLiveHandles().globalBlocks;
    const ParsedCondition parsed = ParseCondition(text);
    if (parsed.result == 0) {
        const std::string shown = RenderCondition(parsed.rows);
        FuzzRequire(!shown.empty(), "a valid condition renders");
        const ParsedCondition again = ParseCondition(shown);
        if (!HoldsAWordThatMayBeCut(parsed.rows) && !HoldsANumberShownLongerThanTaken(parsed.rows)) {
            FuzzRequire(again.result == 0, "a rendered condition parses");
            FuzzRequire(again.rows == parsed.rows, "a rendered condition parses into the same rows");
        }
    }
    FuzzRequire(CountLiveHandles().globalBlocks == blocksBefore, "a parse leaves no block behind");
    return parsed.result;
}

std::vector<std::pair<std::string, std::string>> ConditionTextSeeds() {
    const char* const conditions[] = {
        "A > 5",
        "A = 1 AND B = 2 OR Flag = 1",
        "(A + B) * 2 >= Amount / 4 - 1.5",
        "Name = \"Mr. Smith\" OR UPPER(Name) <> \"X\"",
        "List[2] = 1 AND Order.Total > 1.5",
        "SUBSTR(Name, 1) = \"ab\"",
        "Name IS NULL",
        "A MOD 3 = 0",
        "OTHERWISE",
    };
    std::vector<std::pair<std::string, std::string>> seeds;
    int n = 0;
    for (const char* condition : conditions) {
        const ParsedCondition parsed = ParseCondition(condition);
        if (parsed.result != 0) continue;
        seeds.emplace_back("condition-" + std::to_string(++n), RenderCondition(parsed.rows));
    }
    return seeds;
}
