// Double-byte boundaries and full-width normalisation. The lead-byte ranges are those of the four
// double-byte code pages the program supports (932, 936, 949, 950); every other page is single-byte.
#include "app/base/code_page_text.h"

#include "platform/win32/locale.h"
#include "platform/win32/strings.h"

#include <cstring>
#include <vector>

namespace {

constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kFullWidthOffset = 0xFEE0;
// Full-width symbols turned into ASCII; digits and Latin letters are ranges below.
constexpr char16_t kFullWidthSymbols[] = {0xFF01, 0xFF02, 0xFF06, 0xFF08, 0xFF09, 0xFF0A, 0xFF0B, 0xFF0C, 0xFF0E,
                                          0xFF0F, 0xFF1A, 0xFF1C, 0xFF1D, 0xFF1E, 0xFF3B, 0xFF3D, 0xFF5C};

bool InCharRange(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

char16_t Normalised(char16_t c) {
    if (c == kIdeographicSpace) return u' ';
    bool convert = InCharRange(c, 0xFF10, 0xFF19) || InCharRange(c, 0xFF21, 0xFF3A) || InCharRange(c, 0xFF41, 0xFF5A);
    for (char16_t s : kFullWidthSymbols) convert = convert || c == s;
    return convert ? static_cast<char16_t>(c - kFullWidthOffset) : c;
}

}  // namespace

bool IsLeadByteOfActivePage(unsigned char b) {
    switch (GetACP()) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

int IsDbcsBoundary(const char* text, int n) {
    if (!text || n < 0) return 0;
    int i = 0;
    while (i < n) {
        if (text[i] == '\0') return 0;
        // A lead byte whose trail byte is the terminator stands alone, so the walk never passes the end.
        bool pair = IsLeadByteOfActivePage(static_cast<unsigned char>(text[i])) && text[i + 1] != '\0';
        i += pair ? 2 : 1;
    }
    return i == n && !IsLeadByteOfActivePage(static_cast<unsigned char>(text[n])) ? 1 : 0;
}

void NormalizeFullWidthSymbols(char* text, int size) {
    if (!text || size <= 1) return;
    const int length = static_cast<int>(strnlen(text, static_cast<size_t>(size)));
    if (length == 0) return;
    std::vector<char16_t> wide(static_cast<size_t>(size), 0);
    int units = MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), size);
    if (units <= 0) return;
    for (int i = 0; i < units; ++i) wide[static_cast<size_t>(i)] = Normalised(wide[static_cast<size_t>(i)]);
    std::vector<char> narrow(static_cast<size_t>(size), 0);
    // One byte stays free for the terminator; a failed conversion leaves the text as it was.
    if (WideCharToMultiByte(CP_ACP, 0, wide.data(), units, narrow.data(), size - 1, nullptr, nullptr) <= 0) return;
    std::memcpy(text, narrow.data(), static_cast<size_t>(size));
}

bool IsRightToLeftInput(HWND) {
    const auto rightToLeft = [](LANGID language) {
        const LANGID primary = language & 0x3FF;
        return primary == 0x01 || primary == 0x0D;  // Arabic, Hebrew
    };
    return rightToLeft(GetSystemDefaultLangID()) && rightToLeft(static_cast<LANGID>(GetKeyboardLayout(0) & 0xFFFF));
}
