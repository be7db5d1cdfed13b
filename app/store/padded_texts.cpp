// Trimming and padding of fixed-width record texts, aware of the double-byte code pages in which a
// blank may be a two-byte character and a name may end in half a character.
#include "app/store/padded_texts.h"

#include "platform/win32/strings.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Trims, pads and clears texts in place, mostly in fixed-width buffers. The trimming functions ask
// for the system's ANSI code page on each call, split the text into characters from its start and
// compare whole characters with the one-byte or two-byte blank. The padding and clearing functions
// work on bytes alone. Several functions write a terminator or zero at the index given as width or
// length, so such a buffer needs one byte more than that number.
struct DoubleByteRules {
    unsigned char blankLead;
    unsigned char blankTrail;
};

// The lead-byte ranges and the wide blank of the double-byte code pages; null for single-byte ones.
const DoubleByteRules* RulesFor(UINT codePage) {
    static const DoubleByteRules kShiftJis{0x81, 0x40};
    static const DoubleByteRules kGbk{0xA1, 0xA1};
    static const DoubleByteRules kKorean{0xA1, 0xA1};
    static const DoubleByteRules kBig5{0xA1, 0x40};
    switch (codePage) {
    case 932: return &kShiftJis;
    case 936: return &kGbk;
    case 949: return &kKorean;
    case 950: return &kBig5;
    default: return nullptr;
    }
}

bool IsLeadByte(UINT codePage, unsigned char b) {
    if (codePage == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (codePage == 936 || codePage == 949 || codePage == 950) return b >= 0x81 && b <= 0xFE;
    return false;
}

bool IsTrailByte(UINT codePage, unsigned char b) {
    switch (codePage) {
    case 932: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    case 936: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
    case 949: return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
    case 950: return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
    default: return false;
    }
}

// One character of a text: its start and its width in bytes (1 or 2).
struct Char {
    size_t start;
    size_t width;
};

// Splits text[0, n) into characters; a lead byte without a trail byte inside n stands alone.
std::vector<Char> SplitChars(const char* text, size_t n, UINT codePage) {
    std::vector<Char> chars;
    chars.reserve(n);
    size_t i = 0;
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The second byte is not tested against the trail ranges here; only TrimName does that.
        // Splitting from the front keeps pairs aligned: in code page 936 the bytes B0 A1 A1 A1 are
        // one character and one wide blank, though A1 A1 also occurs across the two.
        size_t w = (IsLeadByte(codePage, b) && i + 1 < n) ? 2 : 1;
        chars.push_back({i, w});
        i += w;
    }
    return chars;
}

bool IsBlankChar(const char* text, const Char& c, const DoubleByteRules* rules) {
    if (c.width == 1) return text[c.start] == ' ';
    return rules && static_cast<unsigned char>(text[c.start]) == rules->blankLead &&
           static_cast<unsigned char>(text[c.start + 1]) == rules->blankTrail;
}

void PadWith(char* text, int width, char filler) {
    if (width < 0) return;
    size_t w = static_cast<size_t>(width);
    // A text longer than the width is cut to it, since the count stops at w and the terminator is
    // then written there.
    size_t len = strnlen(text, w);
    std::memset(text + len, filler, w - len);
    text[w] = '\0';
}

}  // namespace

int TrimBlanks(char* text, int length) {
    if (length <= 0) return 0;
    UINT cp = GetACP();
    const DoubleByteRules* rules = RulesFor(cp);
    size_t n = strnlen(text, static_cast<size_t>(length));
    std::vector<Char> chars = SplitChars(text, n, cp);
    size_t first = 0;
    while (first < chars.size() && IsBlankChar(text, chars[first], rules)) ++first;
    size_t last = chars.size();
    while (last > first && IsBlankChar(text, chars[last - 1], rules)) --last;
    // For "  AB " n is 5, from is 2 and to is 4, so two bytes move to the front and the terminator
    // goes to index 2. A text of blanks only gives from = to = n and becomes empty.
    size_t from = first < chars.size() ? chars[first].start : n;
    size_t to = last > first ? chars[last - 1].start + chars[last - 1].width : from;
    std::memmove(text, text + from, to - from);
    text[to - from] = '\0';
    return 1;
}

// Returns the length of the remaining text, unlike TrimBlanks, which returns 1 for any positive
// length.
int TrimName(char* text, int length) {
    if (length <= 0) return 0;
    TrimBlanks(text, length);
    UINT cp = GetACP();
    size_t n = std::strlen(text);
    size_t i = 0;
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(cp, b)) {
            bool trailInside = i + 1 < n && i + 1 < static_cast<size_t>(length);
            if (!trailInside || !IsTrailByte(cp, static_cast<unsigned char>(text[i + 1]))) {
                // Everything from the broken character on is dropped. In code page 932, "AB"
                // followed by a lone 81 becomes "AB" and the result is 2.
                text[i] = '\0';
                return static_cast<int>(i);
            }
            i += 2;
        } else {
            ++i;
        }
    }
    return static_cast<int>(n);
}

// Here n is the index of the last character to look at, not a length, so up to n + 1 bytes are
// read.
void TrimTrailingBlanks(char* text, int n) {
    if (n < 0) return;
    size_t limit = static_cast<size_t>(n);
    size_t len = strnlen(text, limit + 1);
    // The character at n counts only when the text reaches past it.
    size_t end = len > limit ? limit + 1 : len;
    UINT cp = GetACP();
    const DoubleByteRules* rules = RulesFor(cp);
    std::vector<Char> chars = SplitChars(text, end, cp);
    while (!chars.empty() && IsBlankChar(text, chars.back(), rules)) {
        // Both bytes of a wide blank are zeroed, so no half of it stays behind the new end. "AB  "
        // with n = 3 has its indexes 3 and 2 cleared.
        std::memset(text + chars.back().start, 0, chars.back().width);
        chars.pop_back();
    }
}

void PadWithBlanks(char* text, int width) { PadWith(text, width, ' '); }

void PadWithZeroDigits(char* text, int width) { PadWith(text, width, '0'); }

// "42" with width 5 moves to index 3 and gets three zeros before it, giving "00042". A text
// already longer than the width, or a width outside 0 to 270, leaves the buffer unchanged.
void PadLeftWithZeros(char* text, int width) {
    if (width < 0 || width > 270) return;
    size_t w = static_cast<size_t>(width);
    size_t len = std::strlen(text);
    if (len > w) return;
    // Source and destination can overlap, which memmove allows; the move must come before the
    // zeros overwrite the start.
    std::memmove(text + (w - len), text, len);
    std::memset(text, '0', w - len);
    text[w] = '\0';
}

// Zeroes from the terminator through index size: a length of 3 and a size of 10 clear the 8 bytes
// 3 to 10. A longer text is left alone and its length returned.
int ClearTextTailBytes(char* buffer, int size) {
    if (size < 0) return 0;
    size_t len = std::strlen(buffer);
    if (len > static_cast<size_t>(size)) return static_cast<int>(len);
    std::memset(buffer + len, 0, static_cast<size_t>(size) - len + 1);
    return 0;
}

std::string TrimmedText(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    // Without this return, substr would throw for a text that is empty or all blanks. Wide blanks
    // are not trimmed here.
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The destination must have room for the whole text and its terminator, as no size is passed to
// check against.
void CopyWithTerminator(char* destination, const std::string& text) {
    std::memcpy(destination, text.c_str(), text.size() + 1);
}
