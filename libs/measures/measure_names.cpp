// The name rule of metrics and measures and the folding of full-width characters typed with an
// East Asian input method.
#include "libs/measures/expression_checker.h"

#include "platform/win32/dbcs.h"
#include "platform/win32/strings.h"

#include <cstring>
#include <string>

namespace measures {
namespace {

// The blanks around each word make IsValidMeasureName match whole words: "AND" is refused, "BRAND"
// is not.
constexpr const char* kReservedWords[] = {" AND ", " DIV ",    " LOWER ", " MOD ", " MUL ",
                                          " OR ",  " SUBSTR ", " UPPER ", " VALUE "};

// Refuses the blank and ASCII punctuation except the underscore, 0x5F, which lies between two of
// the ranges.
bool RefusedByte(unsigned char b) {
    return (b >= 0x20 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x5E) || b == 0x60 ||
           (b >= 0x7B && b <= 0x7E);
}

// Full-width forms lie 0xFEE0 above their ASCII characters, so U+FF21 becomes 0x41, "A". Units not
// listed, such as U+FF1B, stay as they are.
char16_t FoldedUnit(char16_t u) {
    if (u == 0x3000) return u' ';
    if (u == 0xFF0D) return u'-';
    const bool folds = u == 0xFF01 || u == 0xFF02 || u == 0xFF06 || (u >= 0xFF08 && u <= 0xFF0C) ||
                       (u >= 0xFF0E && u <= 0xFF1A) || (u >= 0xFF1C && u <= 0xFF1E) || (u >= 0xFF21 && u <= 0xFF3B) ||
                       u == 0xFF3D || (u >= 0xFF41 && u <= 0xFF5A) || u == 0xFF5C;
    return folds ? static_cast<char16_t>(u - 0xFEE0) : u;
}

}  // namespace

int32_t MeasureNameCharacterCode(const char* name) {
    if (name == nullptr) return 14;
    // Looks at no more than 35 bytes, so the name needs no terminator when it fills that length.
    const size_t length = strnlen(name, 35);
    for (size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (IsDBCSLeadByte(b)) {
            ++i;  // the lead byte and the byte after it are one character
            continue;
        }
        if (RefusedByte(b)) return 14;
    }
    return 0;
}

// The first rule broken decides the code: "1-A" gives 13 for its leading digit, not 14 for the
// hyphen. An empty name breaks none of the rules and gives 0.
int32_t IsValidMeasureName(const char* name) {
    if (name == nullptr) return 14;
    if (name[0] >= '0' && name[0] <= '9') return 13;
    if (const int32_t code = MeasureNameCharacterCode(name); code != 0) return code;
    const size_t length = strnlen(name, 35);
    const std::string spaced = " " + std::string(name, length) + " ";
    for (const char* word : kReservedWords)
        if (spaced.find(word) != std::string::npos) return 15;
    return 0;
}

void FoldFullWidthText(char* text, int32_t size) {
    if (text == nullptr || size <= 0) return;
    const int inLength = static_cast<int>(strnlen(text, static_cast<size_t>(size)));
    if (inLength == 0) return;
    // A character takes at least one byte in the text, so the byte count is enough room for the
    // units.
    std::u16string wide(static_cast<size_t>(inLength) + 1, u'\0');
    const int units = MultiByteToWideChar(CP_ACP, 0, text, inLength, wide.data(), static_cast<int>(wide.size()));
    if (units <= 0) return;
    bool changed = false;
    for (int i = 0; i < units; ++i) {
        const char16_t folded = FoldedUnit(wide[static_cast<size_t>(i)]);
        changed = changed || folded != wide[static_cast<size_t>(i)];
        wide[static_cast<size_t>(i)] = folded;
    }
    // Text without folded characters is left untouched, which spares it a conversion back that
    // could replace characters.
    if (!changed) return;
    std::string out(static_cast<size_t>(size) + 1, '\0');
    const int written =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), units, out.data(), size, nullptr, nullptr);
    if (written <= 0) return;
    std::memcpy(text, out.data(), static_cast<size_t>(written));
    // The terminator is added only if there is room; text that fills all size bytes ends without
    // one.
    if (written < size) text[written] = '\0';
}

}  // namespace measures
