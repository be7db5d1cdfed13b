// Stored expressions are rows of table 69 (94 bytes): the expression id at 0, the row number text
// at 4, the operator at 7, a left operand at 8 and a right operand at 46 (38 bytes each: kind
// character, type code, 36 data bytes). An operand of kind '1' references data fields through a
// field path: a scope and four (field id, index) pairs, ended by a field id of 0.
#include "app/calc/expression_services.h"

#include "app/calc/expressions/expression_rows.h"

#include "app/base/org_values.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/process.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kExpressionTable = 69;
constexpr int32_t kStructureMembers = 59;
constexpr size_t kOperandOffsets[] = {8, 46};
constexpr size_t kOperandData = 2;
constexpr size_t kFieldPathPairs = 4;
constexpr size_t kOperandText = 36;
constexpr int32_t kElementTable = 15;
constexpr int32_t kDataFieldTable = 58;
constexpr int32_t kChoiceTable = 47;
constexpr size_t kSearchWindow = 1500;
constexpr size_t kWindowOverlap = 72;
int32_t g_builderMode = 1;

// Holds table 69 open on its key index for one reader.
class ExpressionTableLock {
public:
    ExpressionTableLock() : code_(LockRepoTable(kExpressionTable, 0)) {}
    ~ExpressionTableLock() { ReleaseRepoTable(code_, kExpressionTable, 0); }
    bool ok() const { return code_ != repo_lock::Failed; }

private:
    int32_t code_;
};

// The field ids of the row's field-reference operands, in operand order.
void FieldIdsOfRow(const uint8_t* row, std::vector<int32_t>& ids) {
    for (size_t operand : kOperandOffsets) {
        if (row[operand] != '1') continue;
        const uint8_t* path = row + operand + kOperandData + 4;
        for (size_t pair = 0; pair < kFieldPathPairs; ++pair) {
            int32_t id = bytes::load_i32(path, pair * 8);
            if (id == 0) break;
            ids.push_back(id);
        }
    }
}

// Whether the word stands at the position as a word of its own: followed by a blank, "(" or the
// end, preceded by a blank, ")" or the start; case matters unless `anyCase`.
bool KeywordWordAt(const char* text, size_t position, const char* word, bool anyCase) {
    const size_t n = std::strlen(word);
    for (size_t i = 0; i < n; ++i) {
        const char c = text[position + i];
        if (c == 0) return false;
        if (anyCase ? std::toupper(static_cast<unsigned char>(c)) != word[i] : c != word[i]) return false;
    }
    const char after = text[position + n];
    const bool endOk = after == 0 || after == ' ' || after == '(';
    const bool startOk = position == 0 || text[position - 1] == ' ' || text[position - 1] == ')';
    return endOk && startOk;
}

bool IsNameSeparator(char c) { return c == ',' || c == '.' || c == ':'; }

// The first occurrence of the name in the text counts when, blanks aside, a keyword, an operator or
// a separator follows it and the start of the text, a keyword, an operator or a separator precedes.
// Its position, or npos.
size_t NameOccurrence(const std::string& text, const std::string& name) {
    if (name.empty()) return std::string::npos;
    const size_t at = text.find(name);
    if (at == std::string::npos) return at;
    size_t after = at + name.size();
    while (after < text.size() && text[after] == ' ') ++after;
    if (after >= text.size()) return std::string::npos;
    if (!IsNameSeparator(text[after]) && IsKeywordAt(text.c_str(), static_cast<int32_t>(after)) == 0)
        return std::string::npos;
    size_t before = at;
    while (before > 0 && text[before - 1] == ' ') --before;
    if (before == 0 || IsNameSeparator(text[before - 1])) return at;
    // A keyword ends just before: try each place a keyword of up to three letters may start.
    for (size_t len = 1; len <= 3 && len <= before; ++len) {
        if (IsKeywordAt(text.c_str(), static_cast<int32_t>(before - len)) != 0) return at;
    }
    return std::string::npos;
}

// Where each row's texts begin in a search window, with the row's expression id.
struct WindowRow {
    size_t start;
    int32_t id;
};

// The literal texts (operands of kind '4') of the rows, in their order, searched as windows of at
// most 1,500 characters; each new window keeps the last 72 characters of the one before, so that a
// name cut by the window's end is still found. `search` answers true to stop.
void SearchLiteralWindows(const std::vector<const uint8_t*>& rows,
                          const std::function<bool(const std::string&, const std::vector<WindowRow>&)>& search) {
    std::string window;
    std::vector<WindowRow> starts;
    for (const uint8_t* row : rows) {
        std::string texts;
        for (size_t operand : kOperandOffsets) {
            if (row[operand] != '4') continue;
            const char* data = reinterpret_cast<const char*>(row + operand + kOperandData);
            texts.append(data, strnlen(data, kOperandText));
        }
        if (window.size() + texts.size() >= kSearchWindow) {
            if (search(window, starts)) return;
            const size_t cut = window.size() > kWindowOverlap ? window.size() - kWindowOverlap : 0;
            std::vector<WindowRow> kept;
            for (size_t i = 0; i < starts.size(); ++i) {
                const size_t end = i + 1 < starts.size() ? starts[i + 1].start : window.size();
                if (end > cut) kept.push_back({starts[i].start > cut ? starts[i].start - cut : 0, starts[i].id});
            }
            window.erase(0, cut);
            starts = std::move(kept);
        }
        starts.push_back({window.size(), bytes::load_i32(row, 0)});
        window += texts;
    }
    search(window, starts);
}

// The id of the expression whose literal texts hold the name (in index order of table 69), 0 when
// none does.
int32_t FindNameInLiteralTexts(const std::string& name) {
    std::vector<std::vector<uint8_t>> copies;
    WalkIndex(kExpressionTable, 0, [&](const uint8_t* row) { copies.emplace_back(row, row + 94); });
    std::vector<const uint8_t*> rows;
    for (const auto& c : copies) rows.push_back(c.data());
    int32_t found = 0;
    SearchLiteralWindows(rows, [&](const std::string& window, const std::vector<WindowRow>& starts) {
        const size_t at = NameOccurrence(window, name);
        if (at == std::string::npos) return false;
        for (const WindowRow& r : starts) {
            if (r.start <= at) found = r.id;
        }
        return found != 0;
    });
    return found;
}

// The scope text of an element: its name without trailing blanks, "_" and its number text.
bool ElementScopeText(int32_t elementId, std::string& scope) {
    std::string name, number;
    if (!ReadScopeParts(elementId, name, number)) return false;
    scope = name + "_" + number;
    return true;
}

}  // namespace

int32_t IsKeywordAt(const char* text, int32_t position) {
    if (position < 0 || static_cast<size_t>(position) >= std::strlen(text)) return 0;
    const size_t at = static_cast<size_t>(position);
    if (std::strchr("!()*+-/<=>", text[at]) != nullptr) return 1;
    if (KeywordWordAt(text, at, "IS", false) || KeywordWordAt(text, at, "NOT", false) ||
        KeywordWordAt(text, at, "MOD", true))
        return 1;
    // The imaging workflow writes AND and OR in lower case: there the upper-case words are names.
    const bool upperCounts = OrgValues().editingMode != 2;
    for (const char* word : {"AND", "OR"}) {
        if (!KeywordWordAt(text, at, word, true)) continue;
        const bool upper = std::isupper(static_cast<unsigned char>(text[at])) != 0 &&
                           std::isupper(static_cast<unsigned char>(text[at + 1])) != 0;
        if (upperCounts || !upper) return 1;
    }
    return 0;
}

int32_t FindExpressionUsingElement(int32_t elementId) {
    std::string scope;
    const bool haveScope = ElementScopeText(elementId, scope);
    ExpressionTableLock lock;
    if (!lock.ok()) return -1;
    int32_t found = 0;
    const int32_t walked = WalkIndex(kExpressionTable, 0, [&](const uint8_t* row) {
        if (found != 0) return;
        for (size_t operand : kOperandOffsets) {
            if (row[operand] != '1') continue;
            const int32_t scopeId = bytes::load_i32(row, operand + kOperandData);
            if (scopeId > 0 && scopeId == elementId) found = bytes::load_i32(row, 0);
        }
    });
    if (walked != repo_status::Ok) return -1;
    if (found == 0 && haveScope) found = FindNameInLiteralTexts(scope);
    return found;
}

namespace {

constexpr size_t kChunkText = 35;
constexpr uint8_t kJoinOperator = 10;

// One literal text operand of an expression while a name in it is renamed.
struct RenameChunk {
    size_t row = 0;
    size_t operand = 0;     // offset of the operand in the row: 8 left, 46 right
    std::string work;       // its text, with what it borrowed from the next chunk of its chain
    size_t lent = 0;        // leading characters lent to the previous chunk
    size_t borrowed = 0;    // characters borrowed from the next chunk
    bool joined = false;    // its row joins it to the next chunk (operator 10)
    bool changed = false;
    int next = -1;
    int prev = -1;
};

bool RenameBoundaryAfter(char c) { return c == ')' || c == ',' || c == '.'; }
bool RenameBoundaryBefore(char c) { return c == '(' || c == ',' || c == '.'; }

// Replaces the name where it stands as an argument: not at the very start, and, blanks aside,
// after "(", "," or "." and before ")", "," or "." or the end of the text.
bool ReplaceArgumentName(std::string& text, const std::string& oldName, const std::string& newName) {
    bool changed = false;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(oldName, from);
        if (at == std::string::npos) break;
        size_t after = at + oldName.size();
        while (after < text.size() && text[after] == ' ') ++after;
        size_t before = at;
        while (before > 0 && text[before - 1] == ' ') --before;
        const bool endOk = at + oldName.size() == text.size() || (after < text.size() && RenameBoundaryAfter(text[after]));
        const bool startOk = at != 0 && before > 0 && RenameBoundaryBefore(text[before - 1]);
        if (endOk && startOk) {
            text.replace(at, oldName.size(), newName);
            from = at + newName.size();
            changed = true;
        } else {
            from = at + 1;
        }
    }
    return changed;
}

std::string OperandText(const std::vector<uint8_t>& row, size_t operand) {
    const char* data = reinterpret_cast<const char*>(row.data() + operand + kOperandData);
    return std::string(data, strnlen(data, kOperandText));
}

void SetOperandText(std::vector<uint8_t>& row, size_t operand, const std::string& text) {
    uint8_t* data = row.data() + operand + kOperandData;
    std::memset(data, 0, kOperandText);
    std::memcpy(data, text.data(), std::min(text.size(), kChunkText));
}

// Stores the row images under the id through StoreExpression; its answer (0 when not written).
int32_t StoreRowImages(int32_t id, const std::vector<std::vector<uint8_t>>& rows) {
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (rows.size() + 1) * expression_row::kBytes);
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    if (p == nullptr) {
        if (block != 0) GlobalFree(block);
        return 0;
    }
    for (size_t i = 0; i < rows.size(); ++i) std::memcpy(p + i * expression_row::kBytes, rows[i].data(), expression_row::kBytes);
    GlobalUnlock(block);
    const int32_t stored = StoreExpression(id, static_cast<int32_t>(rows.size()), block);
    ExpressionState().pendingRows = 0;
    ExpressionState().pendingCount = 0;
    GlobalFree(block);
    return stored;
}

}  // namespace

int32_t RenameDataNameInExpression(int32_t expressionId, const char* oldNameIn, const char* newNameIn) {
    if (expressionId <= 0) return -1;
    const std::string oldName = TrimmedText(oldNameIn);
    const std::string newName = TrimmedText(newNameIn);
    if (oldName.empty()) return 0;
    std::vector<std::vector<uint8_t>> rows;
    {
        ExpressionTableLock lock;
        if (!lock.ok() || FindRecords(kExpressionTable, 0, &expressionId, rows) != repo_status::Ok) return 0;
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return std::memcmp(a.data() + 4, b.data() + 4, 3) < 0; });
    // Rows must be numbered 00, 01, ... in order; otherwise the expression is left as it is.
    for (size_t i = 0; i < rows.size(); ++i) {
        char number[4] = {};
        std::memcpy(number, rows[i].data() + 4, 3);
        if (std::atoi(number) != static_cast<int>(i) || !std::isdigit(static_cast<unsigned char>(number[0]))) return 0;
    }
    if (rows.empty()) return 0;

    // The literal chunks in pre-order from the root row (the last).
    std::vector<RenameChunk> chunks;
    std::vector<bool> seen(rows.size(), false);
    std::function<void(size_t)> collect = [&](size_t r) {
        if (r >= rows.size() || seen[r]) return;
        seen[r] = true;
        const auto& row = rows[r];
        for (size_t operand : kOperandOffsets) {
            if (row[operand] != '4') continue;
            RenameChunk chunk;
            chunk.row = r;
            chunk.operand = operand;
            chunk.work = OperandText(row, operand);
            chunk.joined = row[7] == kJoinOperator;
            if (!chunks.empty() && chunks.back().joined) {
                // A name cut by the chunk boundary is looked for in the chunk before.
                const size_t stop = chunk.work.find_first_of("(),.:");
                chunk.lent = stop == std::string::npos ? chunk.work.size() : stop;
                chunks.back().work += chunk.work.substr(0, chunk.lent);
                chunks.back().borrowed = chunk.lent;
                chunks.back().next = static_cast<int>(chunks.size());
                chunk.prev = static_cast<int>(chunks.size()) - 1;
            }
            chunks.push_back(chunk);
        }
        for (size_t operand : kOperandOffsets) {
            if (row[operand] != '2') continue;
            char number[4] = {};
            std::memcpy(number, row.data() + operand + kOperandData, 3);
            collect(static_cast<size_t>(std::atoi(number)));
        }
    };
    collect(rows.size() - 1);

    std::string all;
    for (const auto& c : chunks) all += c.work.substr(0, c.work.size() - c.borrowed);
    if (all.find(oldName) == std::string::npos) return 0;
    bool any = false;
    for (auto& c : chunks) {
        c.changed = ReplaceArgumentName(c.work, oldName, newName);
        any = any || c.changed;
    }
    if (!any) return 0;

    // Rebalance: what outgrows 35 characters moves into the next chunk, or into a new chunk that
    // gets a row of its own (one per chain that outgrows its last chunk).
    std::vector<std::pair<size_t, std::string>> overflows;  // chunk, text of its new row
    for (size_t i = 0; i < chunks.size(); ++i) {
        RenameChunk& c = chunks[i];
        if (!c.changed) continue;
        RenameChunk* next = c.next >= 0 ? &chunks[static_cast<size_t>(c.next)] : nullptr;
        if (next != nullptr) {
            next->work.erase(0, next->lent);
            next->lent = 0;
            c.borrowed = 0;
        }
        if (c.work.size() <= kChunkText) continue;
        const std::string rest = c.work.substr(kChunkText);
        c.work.resize(kChunkText);
        if (next != nullptr) {
            next->work = rest + next->work;
            next->changed = true;
        } else {
            // A right operand has no place for a join, and a text that would still be too long
            // in its new row would be cut: the expression is left as it was.
            if (c.operand != kOperandOffsets[0] || rest.size() > kChunkText) return 0;
            overflows.push_back({i, rest});
        }
    }
    const std::vector<std::vector<uint8_t>> before = rows;
    for (auto& c : chunks) {
        std::string text = c.work.substr(0, c.work.size() - c.borrowed);
        SetOperandText(rows[c.row], c.operand, text);
    }
    // New rows go just before the root row, which keeps the last number.
    const size_t root = rows.size() - 1;
    std::vector<std::vector<uint8_t>> added;
    for (const auto& [chunkIndex, text] : overflows) {
        std::vector<uint8_t>& from = rows[chunks[chunkIndex].row];
        std::vector<uint8_t> row = from;
        const size_t number = root + added.size();
        char digits[8] = {};
        std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(number));
        std::memcpy(row.data() + 4, digits, 3);
        SetOperandText(row, kOperandOffsets[0], text);
        from[7] = kJoinOperator;
        const size_t right = kOperandOffsets[1];
        std::memset(from.data() + right, 0, 38);
        from[right] = '2';
        from[right + 1] = from[kOperandOffsets[0] + 1];
        std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(number));
        std::memcpy(from.data() + right + kOperandData, digits, 4);
        added.push_back(std::move(row));
    }
    if (!added.empty()) {
        char digits[8] = {};
        std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(root + added.size()));
        std::memcpy(rows[root].data() + 4, digits, 3);
        rows.insert(rows.begin() + static_cast<long>(root), added.begin(), added.end());
    }
    if (StoreRowImages(expressionId, rows) == expressionId) return 0;
    // The new rows could not be stored: the old ones are put back as they were.
    DeleteExpressionRows(expressionId);
    {
        ExpressionTableLock lock;
        for (const auto& row : before) RunRepoRequest(repo_op::Add, kExpressionTable, 1, 0, row.data());
    }
    return -1;
}

int32_t RenameDataNameInExpressions(const char* oldName, const char* newName) {
    std::vector<int32_t> ids;
    {
        ExpressionTableLock lock;
        if (!lock.ok()) return 0;
        if (WalkIndex(kExpressionTable, 0, [&](const uint8_t* row) {
                const int32_t id = bytes::load_i32(row, 0);
                if (ids.empty() || ids.back() != id) ids.push_back(id);
            }) != repo_status::Ok)
            return 0;
    }
    for (int32_t id : ids) RenameDataNameInExpression(id, oldName, newName);
    return 1;
}

int32_t IsDataItemFree(int32_t structureKey, int32_t dataFieldKey) {
    int32_t code = LockRepoTable(kStructureMembers, 1);
    if (code == repo_lock::Failed) return -1;
    std::vector<std::vector<uint8_t>> members;
    int32_t result = -1;
    if (FindRecords(kStructureMembers, 1, &structureKey, members) == repo_status::Ok) {
        result = 1;
        for (const auto& m : members) {
            if (bytes::load_i32(m.data(), 8) == dataFieldKey) result = 0;
        }
    }
    ReleaseRepoTable(code, kStructureMembers, 1);
    return result;
}

void TrimLeadingBlanks(char* text) {
    size_t n = 0;
    while (text[n] == ' ') ++n;
    if (n > 0) std::memmove(text, text + n, std::strlen(text + n) + 1);
}

int32_t FindExpressionUsingField(int32_t dataFieldKey) {
    std::string name;
    {
        RepoTableLock fields(kDataFieldTable, 0);
        std::vector<uint8_t> field;
        if (!fields.failed() && FindFirstRecord(kDataFieldTable, 0, &dataFieldKey, field) == repo_status::Ok &&
            field.size() >= 40)
            name = TrimmedText(std::string(reinterpret_cast<const char*>(field.data() + 4), strnlen(reinterpret_cast<const char*>(field.data() + 4), 35)).c_str());
    }
    ExpressionTableLock lock;
    if (!lock.ok()) return 0;
    int32_t found = 0;
    WalkIndex(kExpressionTable, 0, [&](const uint8_t* row) {
        if (found != 0) return;
        std::vector<int32_t> ids;
        FieldIdsOfRow(row, ids);
        for (int32_t id : ids) {
            if (id == dataFieldKey) found = bytes::load_i32(row, 0);
        }
    });
    if (found == 0 && !name.empty()) found = FindNameInLiteralTexts(name);
    return found;
}

void RemapDataFieldKeysInTable69(const int32_t* pairs, int32_t count) {
    if (count <= 0 || pairs == nullptr) return;
    UpdateRecordsInIndexOrder(kExpressionTable, 0, [pairs, count](uint8_t* row) {
        for (size_t operand : kOperandOffsets) {
            if (row[operand] != '1') continue;
            uint8_t* path = row + operand + kOperandData + 4;
            for (size_t pair = 0; pair < kFieldPathPairs; ++pair) {
                const int32_t id = bytes::load_i32(path, pair * 8);
                if (id == 0) break;
                for (int32_t i = 0; i < count; ++i) {
                    if (pairs[2 * i] == id) {
                        bytes::store_i32(path, pair * 8, pairs[2 * i + 1]);
                        break;
                    }
                }
            }
        }
    });
}

int32_t ListExpressionFields(int32_t expressionId, int32_t* count, HGLOBAL* list) {
    *count = 0;
    *list = 0;
    std::vector<std::vector<uint8_t>> rows;
    {
        ExpressionTableLock lock;
        if (!lock.ok() || FindRecords(kExpressionTable, 0, &expressionId, rows) != repo_status::Ok) return -1;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return RowNumberLess(a.data(), b.data()); });
    std::vector<int32_t> ids;
    for (const auto& row : rows) FieldIdsOfRow(row.data(), ids);
    // Data fields named in the function-call texts of this expression's rows, once per window.
    std::vector<std::pair<int32_t, std::string>> fields;
    WalkTableInIndexOrder(kDataFieldTable, 1, [&](const uint8_t* record) {
        const std::string name = TrimmedText(std::string(reinterpret_cast<const char*>(record + 4), strnlen(reinterpret_cast<const char*>(record + 4), 35)).c_str());
        if (!name.empty()) fields.push_back({bytes::load_i32(record, 0), name});
    });
    std::vector<const uint8_t*> images;
    for (const auto& row : rows) images.push_back(row.data());
    SearchLiteralWindows(images, [&](const std::string& window, const std::vector<WindowRow>&) {
        for (const auto& [id, name] : fields) {
            if (NameOccurrence(window, name) != std::string::npos) ids.push_back(id);
        }
        return false;
    });
    if (ids.empty()) return -1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ids.size() * 4);
    void* p = GlobalLock(block);
    if (p == nullptr) {
        if (block != 0) GlobalFree(block);
        return -1;
    }
    for (size_t i = 0; i < ids.size(); ++i) bytes::store_i32(p, i * 4, ids[i]);
    GlobalUnlock(block);
    *count = static_cast<int32_t>(ids.size());
    *list = block;
    return *count;
}

int32_t ExpressionToText(int32_t expressionId, char* text, const void* rows, int32_t rowCount) {
    if (text == nullptr) return 0;
    BuildFieldList();
    int32_t rendered = 0;
    if (expressionId > 0 || rows == nullptr || rowCount <= 0) {
        rendered = RenderExpression(expressionId, text, 0, 0);
    } else {
        const size_t bytesOfRows = static_cast<size_t>(rowCount) * expression_row::kBytes;
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytesOfRows + expression_row::kBytes);
        if (void* p = GlobalLock(block)) {
            std::memcpy(p, rows, bytesOfRows);
            GlobalUnlock(block);
            rendered = RenderExpression(expressionId, text, block, rowCount);
        }
        if (block != 0) GlobalFree(block);
    }
    FreeFieldList();
    return rendered;
}

int32_t GetObjectExpressionText(int32_t choiceKey, char* text) {
    std::vector<uint8_t> choice;
    {
        RepoTableLock lock(kChoiceTable, 0);
        if (lock.failed() || FindFirstRecord(kChoiceTable, 0, &choiceKey, choice) != repo_status::Ok || choice.size() < 54)
            return 0;
    }
    const int32_t id = bytes::load_i32(choice.data(), 50);
    if (id <= 0) return 0;
    BuildFieldList();
    const int32_t rendered = RenderExpression(id, text, 0, 0);
    FreeFieldList();
    return rendered;
}

void RemapFieldIdsInExpressions(const uint8_t* map, int32_t count) {
    if (map == nullptr || count <= 0) return;
    UpdateEachRecord(kExpressionTable, 0, false, [&](uint8_t* row) {
        bool changed = false;
        for (size_t operand : kOperandOffsets) {
            if (row[operand] != '1') continue;
            for (size_t pair = 0; pair < kFieldPathPairs; ++pair) {
                const size_t at = operand + kOperandData + 4 + pair * 8;
                const int32_t id = bytes::load_i32(row, at);
                if (id == 0) break;
                for (int32_t i = 0; i < count; ++i) {
                    if (bytes::load_i32(map, static_cast<size_t>(i) * 8) != id) continue;
                    bytes::store_i32(row, at, bytes::load_i32(map, static_cast<size_t>(i) * 8 + 4));
                    changed = true;
                    break;
                }
            }
        }
        return changed;
    });
}

void RemapPastedExpression(int32_t expressionId, const uint8_t* map, int32_t count) {
    std::vector<std::vector<uint8_t>> rows;
    {
        ExpressionTableLock lock;
        if (!lock.ok() || FindRecords(kExpressionTable, 0, &expressionId, rows) != repo_status::Ok || rows.empty()) return;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return RowNumberLess(a.data(), b.data()); });
    constexpr size_t kEntry = 11;
    auto newIdOf = [&](int32_t oldId) {
        for (int32_t i = 0; i < count; ++i) {
            if (bytes::load_i32(map, static_cast<size_t>(i) * kEntry) == oldId) return bytes::load_i32(map, static_cast<size_t>(i) * kEntry + 4);
        }
        return 0;
    };
    // Field references follow their element; a scope whose element was not pasted is dropped.
    for (auto& row : rows) {
        for (size_t operand : kOperandOffsets) {
            if (row[operand] != '1') continue;
            const int32_t scope = bytes::load_i32(row.data(), operand + kOperandData);
            if (scope > 0) bytes::store_i32(row.data(), operand + kOperandData, newIdOf(scope));
        }
    }
    // Names in literal texts: "Name_05" becomes "Name_01", the same length.
    std::string all;
    std::vector<std::pair<size_t, size_t>> pieces;  // row, operand, in text order
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t operand : kOperandOffsets) {
            if (rows[r][operand] != '4') continue;
            pieces.push_back({r, operand});
            all += OperandText(rows[r], operand);
        }
    }
    bool replaced = false;
    for (int32_t i = 0; i < count && !all.empty(); ++i) {
        const uint8_t* entry = map + static_cast<size_t>(i) * kEntry;
        std::string current;
        if (!ElementScopeText(bytes::load_i32(entry, 4), current) || current.size() < 3) continue;
        const std::string former = current.substr(0, current.size() - 3) + "_" +
                                   std::string(reinterpret_cast<const char*>(entry + 8), strnlen(reinterpret_cast<const char*>(entry + 8), 2));
        if (former == current || former.size() != current.size()) continue;
        for (size_t at = NameOccurrence(all, former); at != std::string::npos; at = NameOccurrence(all, former)) {
            all.replace(at, former.size(), current);
            replaced = true;
        }
    }
    if (replaced) {
        size_t at = 0;
        for (const auto& [r, operand] : pieces) {
            const size_t n = OperandText(rows[r], operand).size();
            SetOperandText(rows[r], operand, all.substr(at, n));
            at += n;
        }
    }
    // The rows go back as they were read, row numbers and mode bytes included.
    DeleteExpressionRows(expressionId);
    ExpressionTableLock lock;
    for (const auto& row : rows) RunRepoRequest(repo_op::Add, kExpressionTable, 1, 0, row.data());
}

void SetConditionBuilderMode(int32_t mode) { g_builderMode = mode; }
int32_t ConditionBuilderMode() { return g_builderMode; }
