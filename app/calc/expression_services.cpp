// Stored expressions are rows of table 69 (94 bytes): the expression id at 0, the row number text
// at 4, the operator at 7, a left operand at 8 and a right operand at 46 (38 bytes each: kind
// character, type code, 36 data bytes). An operand of kind '1' references data fields through a
// field path: a scope and four (field id, index) pairs, ended by a field id of 0.
#include "app/calc/expression_services.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/process.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kExpressionTable = 69;
constexpr int32_t kStructureMembers = 59;
constexpr size_t kOperandOffsets[] = {8, 46};
constexpr size_t kOperandData = 2;
constexpr size_t kFieldPathPairs = 4;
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

}  // namespace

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
