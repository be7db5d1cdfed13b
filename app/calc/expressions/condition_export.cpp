// Conditions written for the workflow engines: field names become the member names they have in
// the exported structures, scopes quoted identifiers, and subscripts come in two notations, "[n]"
// in the first text and "(n)" in the second. The caller's two buffers hold 1,500 bytes each.
#include "app/calc/expression_services.h"
#include "app/calc/expressions/export_row_checks.h"
#include "app/calc/expressions/expression_rows.h"

#include "app/base/typed_value_text.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kNoConditionText = -1;
constexpr WPARAM kSkipExportCheck = 2;
constexpr size_t kExportTextBytes = 1500;
constexpr int32_t kMemberTable = 59;
constexpr int32_t kMemberFieldIndex = 2;
constexpr size_t kMemberStructure = 4;
constexpr size_t kMemberName = 17;
constexpr size_t kMemberNameChars = 35;
constexpr int32_t kExportNameChars = 32;

// A blank-padded field of at most `width` bytes, without its blanks.
std::string TrimmedMemberText(const uint8_t* data, size_t width) {
    const char* s = reinterpret_cast<const char*>(data);
    return TrimmedText(std::string_view(s, strnlen(s, width)));
}

// The name the field has as a member of the structure (table 59), empty when it has none there.
std::string MemberNameInStructure(int32_t structure, int32_t field) {
    std::vector<std::vector<uint8_t>> members;
    if (!FindRecordsLocked(kMemberTable, kMemberFieldIndex, field, members)) return {};
    for (const auto& member : members) {
        if (member.size() > kMemberName + kMemberNameChars && bytes::load_i32(member.data(), kMemberStructure) == structure)
            return TrimmedMemberText(member.data() + kMemberName, kMemberNameChars);
    }
    return {};
}

std::string SanitizedName(const std::string& name, int32_t maximum) {
    std::vector<char> work(std::max<size_t>(name.size(), static_cast<size_t>(maximum)) + 8, 0);
    std::memcpy(work.data(), name.data(), name.size());
    SanitizeIdentifier(work.data(), maximum);
    return work.data();
}

// "Name_01": or "Name": for occurrence 00, the name made an identifier of 32 characters.
std::string QuotedScope(int32_t elementId) {
    std::string name, number;
    if (!ReadScopeParts(elementId, name, number)) return {};
    const std::string suffix = number + ":";
    std::vector<char> work(name.size() + suffix.size() + kExportNameChars + 8, 0);
    std::memcpy(work.data(), name.data(), name.size());
    MakeQualifiedIdentifier(work.data(), suffix.c_str(), kExportNameChars, true);
    return work.data();
}

// Appends a field reference in export form to the first text, and brings the second text along
// wherever a subscript differs between the two notations.
void AppendExportFieldReference(std::string& text, std::string& second, const uint8_t* reference, int32_t owner) {
    const int32_t scope = bytes::load_i32(reference, 0);
    if (scope == -1) text += "_BLOCK:";
    else if (scope > 0) text += QuotedScope(scope);
    int32_t parent = owner;
    for (size_t pair = 0; pair < 4; ++pair) {
        const int32_t field = bytes::load_i32(reference, 4 + pair * 8);
        const int32_t index = bytes::load_i32(reference, 8 + pair * 8);
        if (field == 0) break;
        std::string name;
        const bool listed = ListedFieldName(field, name);
        const int32_t structure = parent;
        parent = field;
        if (!listed) continue;
        const std::string member = MemberNameInStructure(structure, field);
        if (!member.empty()) name = member;
        if (pair > 0) text += ".";
        text += SanitizedName(name, kExportNameChars);
        if (index >= 0) {
            if (second.size() < text.size()) second += text.substr(second.size());
            second += "(" + std::to_string(index) + ")";
            text += "[" + std::to_string(index) + "]";
        }
    }
}

}  // namespace

int32_t BuildConditionExpression(int32_t itemCount, void* items, int32_t ownerStructure, char* text, char* secondText,
                                 WPARAM wParam) {
    if (text != nullptr) std::memset(text, 0, kExportTextBytes - 1);
    if (secondText != nullptr) std::memset(secondText, 0, kExportTextBytes - 1);
    auto* rows = static_cast<uint8_t*>(items);
    // Row numbers have two digits: a larger count cannot describe stored rows.
    if (itemCount <= 0 || itemCount > expression_row::kMaxRows || rows == nullptr || text == nullptr)
        return kNoConditionText;
    if (wParam != kSkipExportCheck && ValidateConditionFields(itemCount, rows, ownerStructure) != 0) return kNoConditionText;

    BuildFieldList();
    std::vector<std::vector<uint8_t>> sorted;
    for (int32_t i = 0; i < itemCount; ++i)
        sorted.emplace_back(rows + static_cast<size_t>(i) * expression_row::kBytes,
                            rows + static_cast<size_t>(i + 1) * expression_row::kBytes);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return RowNumberLess(a.data(), b.data()); });
    for (size_t i = 0; i < sorted.size(); ++i) std::memcpy(rows + i * expression_row::kBytes, sorted[i].data(), expression_row::kBytes);

    std::string second;
    ExpressionTextForm form;
    form.plainInnerNumbers = ConditionBuilderMode() == 0;
    form.fieldText = [&](std::string& first, const uint8_t* reference) {
        AppendExportFieldReference(first, second, reference, ownerStructure);
    };
    const std::string first = RenderSortedRows(rows, itemCount, form);
    FreeFieldList();
    // A condition whose text would outgrow the buffers is not written at all rather than cut.
    if (first.size() >= kExportTextBytes || second.size() >= kExportTextBytes) return kNoConditionText;
    std::memcpy(text, first.data(), first.size());
    if (secondText != nullptr) std::memcpy(secondText, second.data(), second.size());
    return 0;
}
