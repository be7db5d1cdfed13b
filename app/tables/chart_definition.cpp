// Chart definition defaults and the checks and labels of the chart dialogs.
#include "app/tables/chart_definition.h"

#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"

#include <cstdlib>
#include <cstring>

namespace {

namespace cd = chart_definition;

// Zeroes the whole block first, so each field not stored below, such as the texts, italic, the
// legend sizes and the button handles, starts at 0. ResetChartSelection has to come after the
// memset, which would wipe the -1 marks it sets.
void ResetChartDefinition(uint8_t* d, int32_t height, int32_t width) {
    std::memset(d, 0, cd::kBytes);
    bytes::store_i32(d, cd::kItemCount, 10);
    bytes::store_i32(d, cd::kDimension, 3);
    bytes::store_i32(d, cd::kLabelOption, 4);
    for (int32_t at : {cd::kEmbedLegend, cd::kShowLegend, cd::kShowTitle, cd::kShowVerticalLabel, cd::kShowHorizontalLabel,
                       cd::kShowUnitLabel, cd::kTotalValue})
        bytes::store_i32(d, at, 1);
    bytes::store_i32(d, cd::kHorizontalLines, 0);
    bytes::store_i32(d, cd::kChartKind, 1);
    bytes::store_i32(d, cd::kFontHeight, height);
    bytes::store_i32(d, cd::kFontWidth, width);
    ResetChartSelection(d);
}

std::string LoadChartText(const uint8_t* d, int32_t at) { return TrimmedText(bytes::load_text(d, at, cd::kTextBytes)); }

// A whole number from at most two characters; -1 when they are not digits.
int32_t TwoDigitNumber(const std::string& text) {
    // The cut comes before the trim, so "123" is read as 12 and not refused. A sign or a point, as
    // in "-5", gives -1.
    const std::string t = TrimmedText(text.substr(0, 2));
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atoi(t.c_str());
}

}  // namespace

void ResetQuickChartDefinition(uint8_t* d) { ResetChartDefinition(d, 16, 4); }
void ResetCustomChartDefinition(uint8_t* d) { ResetChartDefinition(d, 18, 6); }

void ResetChartSelection(uint8_t* d) {
    bytes::store_i32(d, cd::kSelectedItem, -1);
    bytes::store_i32(d, cd::kTitleHeight, 0);
    // Sixteen 32-bit values, four for each of the four rectangles, fill bytes 256 to 319.
    for (int32_t i = 0; i < 16; ++i) bytes::store_i32(d, static_cast<size_t>(cd::kRectangles + 4 * i), -1);
}

// Both outputs are set before the first check, so they are filled on failure too. Heights 0 to 18
// and widths 0 to 6 pass; when both are wrong, the height's 401 is answered.
int32_t ValidateChartFontSize(const std::string& height, const std::string& width, int32_t& heightOut, int32_t& widthOut) {
    heightOut = TwoDigitNumber(height);
    widthOut = TwoDigitNumber(width);
    if (heightOut < 0 || heightOut >= 19) return 401;
    if (widthOut < 0 || widthOut >= 7) return 402;
    return 0;
}

// The caller's three texts are rewritten only after all checks have passed, so on 2 or 3 they stay
// as typed.
int32_t ValidateChartOptionTexts(std::string& title, std::string& horizontal, std::string& vertical, int32_t& field) {
    const std::string t = TrimmedText(title);
    field = 0;
    if (t.empty()) return 2;
    if (t.size() >= 36) return 3;
    const std::string h = TrimmedText(horizontal), v = TrimmedText(vertical);
    if (h.size() > 35) {
        field = 1;
        return 3;
    }
    if (v.size() >= 36) {
        field = 2;
        return 3;
    }
    title = bytes::pad_text(title.substr(0, 35), 35);
    horizontal = h;
    vertical = v;
    return 0;
}

void ApplyCustomChartChoice(uint8_t* d, const std::string& dataText, const std::string& categoryText) {
    std::string tail;
    if (LoadChartText(d, cd::kHorizontalLabel).empty()) {
        const std::string category = TrimmedText(categoryText).substr(0, 35);
        bytes::store_text(d, cd::kHorizontalLabel, cd::kTextBytes, category);
        tail = " Vs " + category;
    }
    // The title is written only along with a vertical label that was still empty. When the
    // horizontal label was set before, `tail` is empty and the title is the data text alone.
    if (LoadChartText(d, cd::kVerticalLabel).empty()) {
        const std::string data = TrimmedText(dataText);
        bytes::store_text(d, cd::kVerticalLabel, cd::kTextBytes, data.substr(0, 35));
        bytes::store_text(d, cd::kTitle, cd::kTextBytes, TrimmedText((data + " " + tail).substr(0, 35)));
    }
}
