// Stored expressions are rows of table 69 (94 bytes): the expression id at 0, the row number text
// at 4, the operator at 7, a left operand at 8 and a right operand at 46 (38 bytes each: kind
// character, type code, 36 data bytes). An operand of kind '1' references data fields through a
// field path: a scope and four (field id, index) pairs, ended by a field id of 0.
#include "app/calc/expression_services.h"

#include "app/base/org_values.h"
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

// The literal texts (operands of kind '4') of every row in index order, searched in windows of
// 1500 characters that keep the last 72 characters of the window before; the id of the row whose
// text holds the name, 0 when no window did.
int32_t FindNameInLiteralTexts(const std::string& name) {
    std::string window;
    std::vector<std::pair<size_t, int32_t>> rowStarts;  // where each row's texts begin in the window
    int32_t found = 0;
    auto search = [&]() {
        const size_t at = NameOccurrence(window, name);
        if (at == std::string::npos) return;
        found = rowStarts.empty() ? 0 : rowStarts.front().second;
        for (const auto& [start, id] : rowStarts) {
            if (start <= at) found = id;
        }
    };
    WalkIndex(kExpressionTable, 0, [&](const uint8_t* row) {
        if (found != 0) return;
        std::string texts;
        for (size_t operand : kOperandOffsets) {
            if (row[operand] != '4') continue;
            const char* data = reinterpret_cast<const char*>(row + operand + kOperandData);
            texts.append(data, strnlen(data, kOperandText));
        }
        if (window.size() + texts.size() >= kSearchWindow) {
            search();
            if (found != 0) return;
            const size_t cut = window.size() > kWindowOverlap ? window.size() - kWindowOverlap : 0;
            window.erase(0, cut);
            std::vector<std::pair<size_t, int32_t>> kept;
            for (size_t i = 0; i < rowStarts.size(); ++i) {
                const size_t end = i + 1 < rowStarts.size() ? rowStarts[i + 1].first : cut + window.size();
                if (end > cut) kept.push_back({rowStarts[i].first > cut ? rowStarts[i].first - cut : 0, rowStarts[i].second});
            }
            rowStarts = std::move(kept);
        }
        rowStarts.push_back({window.size(), bytes::load_i32(row, 0)});
        window += texts;
    });
    if (found == 0) search();
    return found;
}

// The scope text of an element: its name without trailing blanks, "_" and its number text.
bool ElementScopeText(int32_t elementId, std::string& scope) {
    std::vector<uint8_t> element;
    const int32_t code = LockRepoTable(kElementTable, 1);
    if (code == repo_lock::Failed) return false;
    const int32_t status = FindFirstRecord(kElementTable, 1, &elementId, element);
    ReleaseRepoTable(code, kElementTable, 1);
    if (status != repo_status::Ok || element.size() < 251) return false;
    const char* name = reinterpret_cast<const char*>(element.data() + 12);
    std::string text(name, strnlen(name, 236));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    const char* number = reinterpret_cast<const char*>(element.data() + 248);
    scope = text + "_" + std::string(number, strnlen(number, 3));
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
            if (scopeId > 0 && (scopeId & 0xFFFF) == (elementId & 0xFFFF)) found = bytes::load_i32(row, 0);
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

std::string TrimmedText(const char* text) {
    std::string s(text);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t start = 0;
    while (start < s.size() && s[start] == ' ') ++start;
    return s.substr(start);
}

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

    // Rebalance: what outgrows 35 characters moves into the next chunk, or into one new chunk.
    int overflowChunk = -1;
    std::string overflow;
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
            // One new row per expression; a second one, or an overflowing right operand, is left.
            if (overflowChunk >= 0 || c.operand != kOperandOffsets[0]) return 0;
            overflowChunk = static_cast<int>(i);
            overflow = rest;
        }
    }
    // A text still too long after the one new row takes a share would be cut: leave it as it was.
    if (overflow.size() > kChunkText) return 0;
    for (auto& c : chunks) {
        std::string text = c.work.substr(0, c.work.size() - c.borrowed);
        SetOperandText(rows[c.row], c.operand, text);
    }
    if (overflowChunk >= 0) {
        std::vector<uint8_t>& from = rows[chunks[static_cast<size_t>(overflowChunk)].row];
        std::vector<uint8_t> added = from;
        const size_t last = rows.size() - 1;
        char number[8] = {};
        std::snprintf(number, sizeof number, "%02d", static_cast<int>(last) % 100);
        std::memcpy(added.data() + 4, number, 3);
        SetOperandText(added, kOperandOffsets[0], overflow);
        // The row it overflows from now joins it.
        from[7] = kJoinOperator;
        const size_t right = kOperandOffsets[1];
        std::memset(from.data() + right, 0, 38);
        from[right] = '2';
        from[right + 1] = from[kOperandOffsets[0] + 1];
        std::snprintf(number, sizeof number, "%03d", static_cast<int>(last) % 1000);
        std::memcpy(from.data() + right + kOperandData, number, 4);
        std::snprintf(number, sizeof number, "%02d", static_cast<int>(last + 1) % 100);
        std::memcpy(rows[last].data() + 4, number, 3);
        rows.insert(rows.begin() + static_cast<long>(last), added);
    }
    if (DeleteExpressionRows(expressionId) != repo_status::Ok) return -1;
    ExpressionTableLock lock;
    for (const auto& row : rows) {
        if (RunRepoRequest(repo_op::Add, kExpressionTable, 1, 0, row.data()).status != repo_status::Ok) return -1;
    }
    return 0;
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

int32_t DeleteExpressionRows(int32_t expressionId) {
    ExpressionTableLock lock;
    std::vector<std::vector<uint8_t>> rows;
    int32_t status = FindRecords(kExpressionTable, 0, &expressionId, rows);
    if (status != repo_status::Ok) return status;
    for (auto& row : rows) {
        status = RunRepoRequest(repo_op::Delete, kExpressionTable, 1, 0, row.data()).status;
        if (status != repo_status::Ok) break;
    }
    return status;
}

int32_t FindExpressionUsingField(int32_t dataFieldKey) {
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

int32_t CollectExpressionReferences(int32_t expressionId, int32_t* count, HGLOBAL* list) {
    *count = 0;
    *list = 0;
    ExpressionTableLock lock;
    std::vector<std::vector<uint8_t>> rows;
    if (FindRecords(kExpressionTable, 0, &expressionId, rows) != repo_status::Ok) return -1;
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::memcmp(a.data() + 4, b.data() + 4, 3) < 0;
    });
    std::vector<int32_t> ids;
    for (const auto& row : rows) FieldIdsOfRow(row.data(), ids);
    if (ids.empty()) return -1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ids.size() * 4);
    void* p = GlobalLock(block);
    if (p == nullptr) {
        GlobalFree(block);
        return -1;
    }
    for (size_t i = 0; i < ids.size(); ++i) bytes::store_i32(p, i * 4, ids[i]);
    GlobalUnlock(block);
    *count = static_cast<int32_t>(ids.size());
    *list = block;
    return *count;
}

int32_t ExpressionToText(int32_t, char* text, const void*, int32_t) {
    // Rendering rows into text belongs to the expression engine, which is not part of this build.
    if (text != nullptr) text[0] = 0;
    return 1;
}

void SetConditionBuilderMode(int32_t mode) { g_builderMode = mode; }
int32_t ConditionBuilderMode() { return g_builderMode; }

int32_t BuildConditionExpression(int32_t, const void*, const void*, char*, char*, WPARAM) {
    // The condition builder belongs to the expression engine, which is not part of this build:
    // the texts stay as the caller passed them.
    return 1;
}
