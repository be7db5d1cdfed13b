// The fields a condition uses, checked against the structure that the exported condition reads
// before its text is written for a workflow engine.
#include "app/calc/expressions/export_row_checks.h"

#include "app/diagram/model/flow_lookups.h"
#include "app/documents/record_getters.h"
#include "platform/win32/bytes.h"

namespace {

constexpr size_t kCheckedRowBytes = 94;
constexpr size_t kCheckedOperands[] = {8, 46};
constexpr uint8_t kFieldOperandKind = '1';
constexpr size_t kReferenceScope = 2;   // within the operand
constexpr size_t kReferencePairs = 6;   // within the operand: four (field id, index) pairs
constexpr int32_t kMissingField = -1;
constexpr int32_t kOutsideOwner = 4;
constexpr int32_t kOutsideStructure = 5;
constexpr int32_t kIndexOutOfRange = 6;

int32_t CheckFieldPath(const uint8_t* operand, int32_t ownerStructure) {
    // A scoped path reads another element's output, which the owner structure does not govern.
    const bool scoped = bytes::load_i32(operand, kReferenceScope) != 0;
    int32_t parent = scoped ? 0 : ownerStructure;
    for (size_t pair = 0; pair < 4; ++pair) {
        const int32_t field = bytes::load_i32(operand, kReferencePairs + pair * 8);
        const int32_t index = bytes::load_i32(operand, kReferencePairs + pair * 8 + 4);
        if (field == 0) break;
        char name[40];
        if (ReadDataFieldByKey(name, field) < 0) return kMissingField;
        // The member's array size in its structure, or the field's own for fields that belong to
        // no structure; -1 when the field is not a member there.
        const int32_t size = GetDataFieldOrStructLink(parent, field);
        if (size < 0) return pair == 0 ? kOutsideOwner : kOutsideStructure;
        if (index >= 0 && index >= size) return kIndexOutOfRange;
        parent = field;
    }
    return 0;
}

}  // namespace

int32_t ValidateConditionFields(int32_t count, const uint8_t* rows, int32_t ownerStructure) {
    if (rows == nullptr || count <= 0) return kMissingField;
    for (int32_t r = 0; r < count; ++r) {
        const uint8_t* row = rows + static_cast<size_t>(r) * kCheckedRowBytes;
        for (size_t at : kCheckedOperands) {
            if (row[at] != kFieldOperandKind) continue;
            if (const int32_t problem = CheckFieldPath(row + at, ownerStructure)) return problem;
        }
    }
    return 0;
}
