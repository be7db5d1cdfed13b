// Table 69 holds a condition as rows; a row's operands are constants, field references, literal
// texts, words, or references to lower rows of the same expression. The text of a condition is
// always rebuilt from its rows, never kept.
#include "app/calc/expressions/expression_rows.h"

#include "app/calc/expression_services.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace er = expression_row;
namespace eo = expression_operand;
namespace fe = field_entry;
namespace fr = field_reference;

constexpr int32_t kStoredRowTable = 69;
constexpr int32_t kListedFieldTable = 58;
constexpr int32_t kScopeElementTable = 15;
// A result value of WriteExpressionRows, unrelated to the table number 15 above.
constexpr int32_t kRowsNotWritten = 15;

// The two blocks are held differently: the field list is allocated and freed in this module, while
// pendingRows is just the handle that StoreExpression was given, neither copied nor freed here.
ExpressionModuleState g_expressionState;

using RowImages = std::vector<std::vector<uint8_t>>;

// Rows in a block of `count` 94-byte rows, copied out.
RowImages RowsOfBlock(HGLOBAL block, int32_t count) {
    RowImages rows;
    if (block == 0 || count <= 0) return rows;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    if (p == nullptr) return rows;
    // The block's real size limits the count, so a count of 5 on a block of 300 bytes yields 3
    // rows instead of reading past its end.
    const size_t fits = GlobalSize(block) / er::kBytes;
    const size_t n = std::min(static_cast<size_t>(count), fits);
    for (size_t i = 0; i < n; ++i) rows.emplace_back(p + i * er::kBytes, p + (i + 1) * er::kBytes);
    GlobalUnlock(block);
    return rows;
}

// The stored rows of the id sorted by row number; the find's status.
int32_t ReadSortedRows(int32_t id, RowImages& rows) {
    RepoTableLock lock(kStoredRowTable, 0);
    if (lock.failed()) return repo_status::NotLoaded;
    const int32_t status = FindRecords(kStoredRowTable, 0, &id, rows);
    if (status != repo_status::Ok) return status;
    // Rendering takes the last row as the root and resolves row references by position, so the
    // order must come from the row numbers and not from the order of the find.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return RowNumberLess(a.data(), b.data()); });
    return status;
}

std::string ZeroEndedText(const uint8_t* data, size_t width) {
    // Fixed-width fields need not end in a zero: strnlen stops at the width, so a completely
    // filled field is taken whole.
    const char* s = reinterpret_cast<const char*>(data);
    return std::string(s, strnlen(s, width));
}

std::string TrimRenderedBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t start = 0;
    while (start < s.size() && s[start] == ' ') ++start;
    return s.substr(start);
}

// "Name_01:" of a process element, empty when it is not found.
std::string ReadScopeText(int32_t elementId) {
    std::string name, number;
    if (!ReadScopeParts(elementId, name, number)) return {};
    return name + "_" + number + ":";
}

// The name of a field-list entry, or null when the id is not listed.
const uint8_t* FindListedField(const uint8_t* list, int32_t count, int32_t id) {
    if (list == nullptr) return nullptr;
    // The published count is one more than the number of entries, so the loop also visits a zero
    // entry at the end. The test for a nonzero id keeps an id of 0 from matching that one.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = list + static_cast<size_t>(i) * fe::kBytes;
        if (bytes::load_i32(entry, fe::kId) == id && id != 0) return entry;
    }
    return nullptr;
}

// Writes the scope prefix and then the path of up to four fields. With scope -1 and the pairs (7,
// -1) and (9, 2), where 7 is listed as "Order" and 9 as "Line", the result is
// "_BLOCK:Order.Line[2]".
void AppendFieldReferenceText(std::string& text, const uint8_t* reference, const uint8_t* list, int32_t count) {
    const int32_t scope = bytes::load_i32(reference, fr::kScope);
    if (scope == fr::kBlockScope) text += "_BLOCK:";
    else if (scope > 0) text += ReadScopeText(scope);
    for (size_t pair = 0; pair < fr::kPairs; ++pair) {
        // Pairs start behind the 4-byte scope: pair 0 has its id at 4 and its index at 8, pair 3
        // at 28 and 32, which ends exactly at byte 36. The first zero id ends the path.
        const int32_t id = bytes::load_i32(reference, 4 + pair * fr::kPairBytes);
        const int32_t index = bytes::load_i32(reference, 8 + pair * fr::kPairBytes);
        if (id == 0) break;
        const uint8_t* entry = FindListedField(list, count, id);
        if (entry == nullptr) continue;
        if (pair > 0) text += ".";
        text += ZeroEndedText(entry + fe::kName, fe::kNameBytes);
        // A negative index means that none was given; 0 is a real index and is written as "[0]".
        if (index >= 0) text += "[" + std::to_string(index) + "]";
    }
}

// Word operators bring their own blanks on both sides. Code 10 is a lone blank, which RenderRows
// takes as a sign to join two texts and not as text to write. Code 4, the bracket, gives null here
// because ExpandRow writes it itself.
const char* OperatorText(uint8_t code, bool lowerWords) {
    switch (code) {
    case 0: return "+";
    case 1: return "-";
    case 2: return "*";
    case 3: return "/";
    case 6: return ">";
    case 7: return "<";
    case 8: return "=";
    case 10: return " ";
    case 11: return lowerWords ? " or " : " OR ";
    case 12: return lowerWords ? " and " : " AND ";
    case 13: return " MOD ";
    case 14: return ">=";
    case 15: return "<=";
    case 17: return "<>";
    case 18: return " NOT ";
    case 19: return " IS ";
    default: return nullptr;
    }
}

enum class SlotKind { Empty, Operator, Literal, Field };
struct RenderSlot {
    SlotKind kind = SlotKind::Empty;
    std::string text;
    // Points into the row image and is not a copy, so the rows must stay alive and unmoved until
    // the slots have been turned into text.
    const uint8_t* reference = nullptr;
};

// Type 1 is read as a 32-bit integer and type 2 as a float; the data of other types is taken as
// text already. In the plain form a float of 2.5 becomes "2.500000", otherwise FormatTypedValue
// decides how it looks.
std::string ConstantText(const uint8_t* operand, bool plainNumber) {
    const uint8_t type = operand[eo::kType];
    if (plainNumber && type == 1) return std::to_string(bytes::load_i32(operand, eo::kData));
    if (plainNumber && type == 2) {
        char buffer[64] = {};
        std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(bytes::load_f32(operand, eo::kData)));
        return buffer;
    }
    if (type == 1 || type == 2) {
        char buffer[128] = {};
        FormatTypedValue(type, operand + eo::kData, buffer, sizeof buffer);
        return buffer;
    }
    return ZeroEndedText(operand + eo::kData, eo::kDataBytes);
}

// Expands a row into its slots in reading order; a row reference expands that row in place. A row
// already being expanded is not entered again, so a damaged expression cannot loop. The right-hand
// constants of rows below the root are written plainly when the form asks for it.
void ExpandRow(const RowImages& rows, size_t r, const ExpressionTextForm& form, std::vector<RenderSlot>& out,
               std::vector<bool>& active) {
    const uint8_t* row = rows[r].data();
    // The root is the last row, so each row before it counts as inner.
    const bool inner = r + 1 != rows.size();
    const bool lowerWords = form.lowerCaseWords;
    active[r] = true;
    auto operand = [&](size_t at) {
        const uint8_t* o = row + at;
        RenderSlot slot;
        switch (o[eo::kKind]) {
        case eo::kLiteral:
        case eo::kWord:
            slot.kind = SlotKind::Literal;
            slot.text = ZeroEndedText(o + eo::kData, eo::kDataBytes);
            break;
        case eo::kConstant:
            slot.kind = SlotKind::Literal;
            slot.text = ConstantText(o, form.plainInnerNumbers && inner && at == er::kRight);
            break;
        case eo::kField:
            slot.kind = SlotKind::Field;
            slot.reference = o + eo::kData;
            break;
        case eo::kRowReference: {
            // The reference is digits, "03" for row 3, and is used as a position in the sorted
            // rows. That agrees with the row numbers as long as they run from 00 without gaps,
            // which is how WriteExpressionRows numbers them.
            const int target = std::atoi(ZeroEndedText(o + eo::kData, 4).c_str());
            if (target >= 0 && static_cast<size_t>(target) < rows.size() && !active[static_cast<size_t>(target)])
                ExpandRow(rows, static_cast<size_t>(target), form, out, active);
            return;
        }
        default:
            break;
        }
        // An operand of an unknown or empty kind adds no slot, so an operator with one operand
        // renders without a placeholder for the other.
        if (slot.kind != SlotKind::Empty) out.push_back(slot);
    };
    const uint8_t code = row[er::kOperator];
    // A bracket row encloses its left operand; its right operand is not looked at. If row 00
    // compares field Status with the word Open by code 8 and row 01 is a bracket around "00", the
    // text becomes "(Status= Open )".
    if (code == 4) {
        out.push_back({SlotKind::Operator, "(", nullptr});
        operand(er::kLeft);
        out.push_back({SlotKind::Operator, ")", nullptr});
    } else {
        operand(er::kLeft);
        if (const char* op = OperatorText(code, lowerWords)) out.push_back({SlotKind::Operator, op, nullptr});
        operand(er::kRight);
    }
    // Cleared on the way out so that a row referenced from two places is expanded at both; just a
    // reference back into the chain being expanded is dropped.
    active[r] = false;
}

// Tells the word operators from the lone blank of code 10, since both start with a blank.
// Upper-casing first lets the lower-case " or " and " and " match as well.
bool IsWordOperator(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* word : {" OR ", " AND ", " MOD ", " NOT ", " IS "}) {
        if (upper.rfind(word, 0) == 0) return true;
    }
    return false;
}

// Works in two passes: ExpandRow flattens the tree from the root into slots, then the loop writes
// them from left to right. Field names are looked up in the second pass, so the field list stays
// locked until the loop is done.
std::string RenderRows(const RowImages& rows, const ExpressionTextForm& form) {
    if (rows.empty()) return {};
    std::vector<RenderSlot> slots;
    std::vector<bool> active(rows.size(), false);
    ExpandRow(rows, rows.size() - 1, form, slots, active);
    const auto* list = static_cast<const uint8_t*>(GlobalLock(g_expressionState.fieldList));
    std::string text;
    bool join = false;
    for (const RenderSlot& slot : slots) {
        switch (slot.kind) {
        case SlotKind::Operator:
            if (!slot.text.empty() && slot.text[0] == ' ' && !IsWordOperator(slot.text)) {
                // Literals are written with a blank on each side, so a join takes back the last
                // one and the next literal leaves out its leading one: "A", code 10, "B" goes from
                // " A " to " A" to " AB ".
                if (!text.empty()) text.pop_back();
                join = true;
            } else {
                text += slot.text;
            }
            break;
        case SlotKind::Literal:
            if (join) join = false;
            else text += " ";
            text += slot.text + " ";
            break;
        case SlotKind::Field:
            // A given callback replaces the whole field text, scope prefix included. Without a
            // callback and without a built field list, just the scope prefix would appear.
            if (form.fieldText) form.fieldText(text, slot.reference);
            else AppendFieldReferenceText(text, slot.reference, list, g_expressionState.fieldCount);
            break;
        case SlotKind::Empty:
            break;
        }
    }
    if (list != nullptr) GlobalUnlock(g_expressionState.fieldList);
    return text;
}

}  // namespace

ExpressionModuleState& ExpressionState() { return g_expressionState; }

void ResetExpressionStateForTests() {
    // Must come before the assignment, which would otherwise lose the handle of the field list.
    FreeFieldList();
    g_expressionState = {};
}

bool RowNumberLess(const uint8_t* a, const uint8_t* b) {
    // A text comparison gives number order because the numbers are zero-padded to two digits: "02"
    // sorts before "10". A three-digit "100" would sort before "11".
    return std::strncmp(reinterpret_cast<const char*>(a + er::kNumber), reinterpret_cast<const char*>(b + er::kNumber),
                        3) < 0;
}

int32_t DeleteExpressionRows(int32_t expressionId) {
    RepoTableLock lock(kStoredRowTable, 0);
    RowImages rows;
    const int32_t found = FindRecords(kStoredRowTable, 0, &expressionId, rows);
    // An id without rows ends here with the status of the find; StoreExpression accepts NoRecord
    // from this as "nothing to replace".
    if (found != repo_status::Ok) return found;
    // Every row is tried; the first failure is what the caller hears.
    int32_t result = repo_status::Ok;
    for (auto& row : rows) {
        const int32_t status = RunRepoRequest(repo_op::Delete, kStoredRowTable, 1, 0, row.data()).status;
        if (result == repo_status::Ok) result = status;
    }
    return result;
}

int32_t NextExpressionId() {
    RepoTableLock lock(kStoredRowTable, 0);
    if (lock.failed()) return 0;
    int32_t last = 0;
    // Each visited row overwrites the last id, so the result relies on index 0 running in
    // ascending order of id. An empty table leaves 0 and yields 1, which keeps 0 free to mean
    // failure.
    if (WalkIndex(kStoredRowTable, 0, [&](const uint8_t* row) { last = bytes::load_i32(row, er::kId); }) != repo_status::Ok)
        return 0;
    return last + 1;
}

int32_t WriteExpressionRows(int32_t id) {
    // The rows come from the module state and not from a parameter, so the pending block and its
    // count must be set before the call, as StoreExpression does.
    const RowImages rows = RowsOfBlock(g_expressionState.pendingRows, g_expressionState.pendingCount);
    if (rows.empty() || g_expressionState.pendingCount > er::kMaxRows) return kRowsNotWritten;
    RepoTableLock lock(kStoredRowTable, 0);
    const uint8_t mode = static_cast<uint8_t>(OrgValues().editingMode);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<uint8_t> record(er::kBytes, 0);
        bytes::store_i32(record.data(), er::kId, id);
        char number[4] = {};
        // Numbers are given afresh from the block order, and any number already in the block is
        // ignored. Row references inside the operands are not adjusted, so the block must already
        // be in the order they count by.
        std::snprintf(number, sizeof number, "%02d", static_cast<int>(i));
        std::memcpy(record.data() + er::kNumber, number, 3);
        // Copies bytes 7 to 83, the operator and both operands. The id, number and mode around
        // them are set here and not taken from the caller's row.
        std::memcpy(record.data() + er::kOperator, rows[i].data() + er::kOperator, er::kMode - er::kOperator);
        record[er::kMode] = mode;
        if (RunRepoRequest(repo_op::Add, kStoredRowTable, 1, 0, record.data()).status != repo_status::Ok) return kRowsNotWritten;
    }
    return 0;
}

int32_t StoreExpression(int32_t id, int32_t rowCount, HGLOBAL rows) {
    // Set first because WriteExpressionRows reads the rows from here. The handle stays in the
    // state after the return, so it remains the caller's block that later users of the pending
    // rows see.
    g_expressionState.pendingRows = rows;
    g_expressionState.pendingCount = rowCount;
    if (id == 0) {
        id = NextExpressionId();
        if (id == 0) return 0;
    } else {
        // An id that has no rows yet is simply written; a delete that fails keeps the old rows,
        // and the caller hears that nothing was written.
        const int32_t deleted = DeleteExpressionRows(id);
        if (deleted != repo_status::Ok && deleted != repo_status::NoRecord) return 0;
    }
    // Tested after the delete, so storing zero rows under an existing id removes its old rows and
    // still returns 0.
    if (rowCount <= 0) return 0;
    return WriteExpressionRows(id) == 0 ? id : 0;
}

HGLOBAL ListExpressionRows(int32_t id, int32_t* count) {
    *count = 0;
    RowImages rows;
    if (ReadSortedRows(id, rows) != repo_status::Ok || rows.empty()) return 0;
    // The extra row stays zero from the allocation: 3 rows take 4 * 94 = 376 bytes while the count
    // says 3. The handle is not kept here, so the caller has to free it.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (rows.size() + 1) * er::kBytes);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    if (p == nullptr) {
        if (block != 0) GlobalFree(block);
        return 0;
    }
    // The mode byte at 84 and what follows are not copied and stay zero.
    for (size_t i = 0; i < rows.size(); ++i) std::memcpy(p + i * er::kBytes, rows[i].data(), er::kCopied);
    GlobalUnlock(block);
    *count = static_cast<int32_t>(rows.size());
    return block;
}

int32_t RenderExpression(int32_t id, char* text, HGLOBAL rowsHandle, int32_t rowCount) {
    RowImages rows;
    if (id > 0) {
        if (ReadSortedRows(id, rows) != repo_status::Ok || rows.empty()) return 0;
        // Conditions written in another editing mode are not shown in the imaging workflow's.
        if (OrgValues().editingMode == 2 && rows.front()[er::kMode] != 2) return 0;
        // Has to follow the mode test above, because it clears the mode byte too. The rows then
        // look the same as those from ListExpressionRows.
        for (auto& row : rows) std::fill(row.begin() + er::kCopied, row.end(), 0);
    } else {
        rows = RowsOfBlock(rowsHandle, rowCount);
        if (rows.empty()) return 0;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return RowNumberLess(a.data(), b.data()); });
        // The caller's block is left sorted, as the editor and the dialogs expect.
        if (auto* p = static_cast<uint8_t*>(GlobalLock(rowsHandle))) {
            for (size_t i = 0; i < rows.size(); ++i) std::memcpy(p + i * er::kBytes, rows[i].data(), er::kBytes);
            GlobalUnlock(rowsHandle);
        }
    }
    ExpressionTextForm form;
    form.lowerCaseWords = OrgValues().editingMode == 2;
    const std::string rendered = RenderRows(rows, form);
    // The caller's buffer holds 1,499 characters: a longer text is refused rather than cut.
    if (rendered.size() >= kExpressionTextBytes) return 0;
    // Clears the full 1,500 bytes, so the buffer must really be that large; the text is then
    // zero-ended wherever it stops. The failing returns all come earlier and leave the buffer
    // alone.
    std::memset(text, 0, kExpressionTextBytes);
    std::memcpy(text, rendered.data(), rendered.size());
    return 1;
}

void BuildFieldList() {
    // The old list goes first, so if the table cannot be locked or the allocation fails, the
    // module is left with no list and a count of 0 and not with outdated names.
    FreeFieldList();
    RepoTableLock lock(kListedFieldTable, 1);
    if (lock.failed()) return;
    std::vector<std::vector<uint8_t>> entries;
    WalkIndex(kListedFieldTable, 1, [&](const uint8_t* record) {
        const uint8_t type = record[40];
        if (type == 5 || type == 6 || type == 9 || type == 99) return;
        std::vector<uint8_t> entry(fe::kBytes, 0);
        bytes::store_i32(entry.data(), fe::kId, bytes::load_i32(record, 0));
        entry[fe::kType] = type;
        const std::string name = TrimRenderedBlanks(ZeroEndedText(record + 4, 35));
        // At most 35 characters go into the 36-byte name, so the zeroed entry keeps its closing
        // zero.
        std::memcpy(entry.data() + fe::kName, name.data(), std::min(name.size(), fe::kNameBytes - 1));
        bytes::store_i32(entry.data(), fe::kArraySize, bytes::load_i32(record, 113));
        entry[fe::kKind] = record[121];
        bytes::store_i32(entry.data(), fe::kCarried, bytes::load_i32(record, 162));
        entries.push_back(std::move(entry));
    });
    // The spare zero entries cover the extra one in the published count: 10 fields take 15 * 50 =
    // 750 bytes and are published as 11, so a loop up to the count stays inside the block.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (entries.size() + 5) * fe::kBytes);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    if (p == nullptr) {
        if (block != 0) GlobalFree(block);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) std::memcpy(p + i * fe::kBytes, entries[i].data(), fe::kBytes);
    GlobalUnlock(block);
    g_expressionState.fieldList = block;
    g_expressionState.fieldCount = entries.empty() ? 0 : static_cast<int32_t>(entries.size()) + 1;
}

void FreeFieldList() {
    if (g_expressionState.fieldList != 0) GlobalFree(g_expressionState.fieldList);
    // Handle and count are cleared together, so a repeated call does nothing and lookups find no
    // entries. Pointers from an earlier lock of the list must no longer be in use.
    g_expressionState.fieldList = 0;
    g_expressionState.fieldCount = 0;
}

bool ReadScopeParts(int32_t elementId, std::string& name, std::string& number) {
    RepoTableLock lock(kScopeElementTable, 1);
    std::vector<uint8_t> element;
    if (lock.failed() || FindFirstRecord(kScopeElementTable, 1, &elementId, element) != repo_status::Ok ||
        element.size() < 250)
        return false;
    name = TrimRenderedBlanks(ZeroEndedText(element.data() + 12, 235));
    number = ZeroEndedText(element.data() + 248, 2);
    return true;
}

bool ListedFieldName(int32_t id, std::string& name) {
    const auto* list = static_cast<const uint8_t*>(GlobalLock(g_expressionState.fieldList));
    const uint8_t* entry = FindListedField(list, g_expressionState.fieldCount, id);
    // Copied while the block is still locked, since the entry points into it; an id that is not
    // listed leaves the name as it was.
    if (entry != nullptr) name = ZeroEndedText(entry + fe::kName, fe::kNameBytes);
    if (list != nullptr) GlobalUnlock(g_expressionState.fieldList);
    return entry != nullptr;
}

// Unlike RenderExpression it neither sorts nor checks the size of the memory: count * 94 bytes
// must be readable behind the pointer. A null pointer or a count of 0 gives an empty text.
std::string RenderSortedRows(const uint8_t* rows, int32_t count, const ExpressionTextForm& form) {
    RowImages images;
    for (int32_t i = 0; rows != nullptr && i < count; ++i)
        images.emplace_back(rows + static_cast<size_t>(i) * er::kBytes, rows + static_cast<size_t>(i + 1) * er::kBytes);
    return RenderRows(images, form);
}
