// The model checks as lines of text, for a caller without the validation window: each finding's
// text and the name of the element it concerns.
#include "app/diagram/model/model_validation.h"

#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/model/element_display_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <cstring>

namespace mc = model_check;

namespace {

// The text of finding kind k is string 100 + k of the program's resources, so kind 7 reads string
// 107.
constexpr UINT kFindingTextBase = 100;
// Includes the terminator LoadStringA writes, so a text has at most 99 characters.
constexpr int kFindingTextChars = 100;

// The name the element with the element id shows: its phi use's for phis, its record's otherwise.
std::string ElementNameOf(int32_t elementId) {
    const int32_t index = FindElementById(elementId);
    const ElementArray elements;
    if (index < 0 || !elements.valid(index)) return {};
    const uint8_t* element = elements.at(index);
    const int32_t objectId = ElementObjectId(element);
    // A phi shape's object id belongs to a phi use, so its name comes from another lookup than
    // that of the other shapes.
    const char* name = IsPhiLikeKind(element[diagram_element::kKind]) ? GetPhiNameText(objectId) : GetElementNameText(objectId);
    std::string text = name ? name : "";
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

std::string ModelFindingText(int32_t findingKind) {
    std::string text(kFindingTextChars, '\0');
    const int n = LoadStringA(GetModuleHandleA(nullptr), kFindingTextBase + static_cast<UINT>(findingKind), text.data(),
                              kFindingTextChars);
    // A missing string loads as length 0 and gives an empty text.
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

int32_t ModelCheckReport(std::vector<std::string>* lines) {
    lines->clear();
    std::array<char, mc::kOptionBytes> options{};
    // 'Y' in every position switches on the checks that depend on an option.
    options.fill('Y');
    int32_t count = 0;
    HGLOBAL findings = RunModelChecks(options.data(), &count);
    // Covers a run without findings and one that could not be made; the result lets the caller
    // tell them apart, and `lines` stays empty in both.
    if (count <= 0 || findings == 0) {
        if (findings) GlobalFree(findings);
        return count;
    }
    std::vector<uint8_t> entries(static_cast<size_t>(count) * mc::kEntryBytes);
    if (const void* p = GlobalLock(findings)) {
        std::memcpy(entries.data(), p, entries.size());
        GlobalUnlock(findings);
    }
    // RunModelChecks hands the block over, so it is freed here once its entries are copied.
    GlobalFree(findings);
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i) * mc::kEntryBytes;
        // Trailing blanks go first, so that a single blank separates text and name.
        std::string line = ModelFindingText(bytes::load_i32(entries.data(), at + mc::kKindAt));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        const std::string name = ElementNameOf(bytes::load_u16(entries.data(), at + mc::kElementIdAt));
        if (!name.empty()) line += " " + name;
        lines->push_back(line);
    }
    return count;
}
