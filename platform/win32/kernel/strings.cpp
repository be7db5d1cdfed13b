// The system's text order (lstrcmp, lstrcmpi, CompareString), the l-string copies, and the
// character classes and case of the active code page.
//
// Order ("word sort" of the system locale). Each character becomes one or more collation elements
// of three weights, and two texts are compared level by level over their whole length:
// 1. Primary: the base character. Symbols and punctuation < digits < letters.
//    - Controls first, then white space (tab .. CR, space), then
//      ! " # $ % & ( ) * , . / : ; ? @ [ \ ] ^ _ ` { | } ~, then the other punctuation and symbols
//      of the code page by Unicode value, then the mathematical signs + < = > ± × ÷ ¬.
//    - Digits 0..9 compare as characters, not numbers ("10" < "9"). ¹ ² ³ are their digits with
//      a mark; ¼ ½ ¾ are read as "1/4", "1/2", "3/4".
//    - Letters by base letter, accents and case left out: a á A Á are one primary. Latin a..z,
//      then Greek, then Cyrillic (Russian order, with the Ukrainian, Belarusian and Serbian
//      letters placed beside their neighbours), then other scripts by Unicode value.
//    - Ligatures and special letters expand: æ = ae, œ = oe, ĳ = ij, ß = ss, þ = th; ð is d,
//      ø is o, ł is l, ª and º are a and o, µ is Greek mu, each with its own secondary mark.
//    - Hyphen (also the soft hyphen) and apostrophe have no primary weight: "co-op" sorts with
//      "coop". With SORT_STRINGSORT they are ordinary punctuation, before all other punctuation.
//    A text whose elements run out first, all primaries equal so far, is the smaller ("ab" < "abc").
// 2. Secondary (only when all primaries are equal): marks compared from the left, the unmarked
//    letter first ("resume" < "résumé"), then acute, grave, breve, circumflex, caron, ring,
//    diaeresis, double acute, tilde, dot, cedilla, ogonek, macron, stroke and the rest.
//    NORM_IGNORENONSPACE skips this level.
// 3. Tertiary: case, lowercase first ("a" < "A"). NORM_IGNORECASE (lstrcmpi) skips this level.
// 4. Last, hyphens, apostrophes and combining marks, pair by pair from the left: the one at the
//    earlier position is the smaller ("co-op" < "coo-p"), then the smaller character (apostrophe
//    before hyphen); a text that runs out of them first is the smaller ("coop" < "co-op").
// NUL has no weight at all. NORM_IGNORESYMBOLS drops punctuation, symbols, spaces, hyphens and
// apostrophes. In a single-byte code page two different texts (without NUL) never compare equal
// under lstrcmp, so sorts and binary searches over names are well defined; bytes the code page
// leaves undefined get weights of their own. Single-byte code pages compare through 256-entry
// tables built once per code page from the bytes' Unicode values; double-byte code pages and
// UTF-8 decode the texts first (slower).
#include "platform/win32/strings.h"

#include "platform/win32/dbcs.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

// ---------------------------------------------------------------------------------------------
// Unicode knowledge: case, letters, collation elements.

char32_t toLowerU(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) return 'i';
        if (c == 0x178) return 0xFF;
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    switch (c) {
    case 0x191: return 0x192;
    case 0x1A0: return 0x1A1;
    case 0x1AF: return 0x1B0;
    case 0x386: return 0x3AC;
    case 0x38C: return 0x3CC;
    default: break;
    }
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c == 0x4C0) return 0x4CF;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c & 1) ? c : c + 1;
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c + 1 : c;
    if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return (c & 1) ? c : c + 1;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}

char32_t toUpperU(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    if (c >= 0xE0 && c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x131) return 'I';
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) return c;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
        return (c & 1) ? c - 1 : c;
    }
    switch (c) {
    case 0x192: return 0x191;
    case 0x1A1: return 0x1A0;
    case 0x1B0: return 0x1AF;
    case 0x3AC: return 0x386;
    case 0x3CC: return 0x38C;
    case 0x3C2: return 0x3A3;
    default: break;
    }
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c == 0x4CF) return 0x4C0;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c & 1) ? c - 1 : c;
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c : c - 1;
    if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return (c & 1) ? c - 1 : c;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
    return c;
}

bool isLetterU(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c < 0x100) return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    if (c <= 0x24F) return true;
    if (c >= 0x370 && c <= 0x3FF)
        return c != 0x374 && c != 0x375 && c != 0x37E && c != 0x384 && c != 0x385 && c != 0x387;
    if ((c >= 0x400 && c <= 0x481) || (c >= 0x48A && c <= 0x52F)) return true;
    if ((c >= 0x5D0 && c <= 0x5EA) || (c >= 0x5F0 && c <= 0x5F2)) return true;
    if ((c >= 0x620 && c <= 0x64A) || c == 0x66E || c == 0x66F || (c >= 0x671 && c <= 0x6D3) || c == 0x6D5)
        return true;
    if ((c >= 0xE01 && c <= 0xE30) || c == 0xE32 || c == 0xE33 || (c >= 0xE40 && c <= 0xE46)) return true;
    if (c >= 0x1E00 && c <= 0x1EFF) return true;
    if ((c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FE)) return true;
    if ((c >= 0x3131 && c <= 0x318E) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)) return true;
    if ((c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)) return true;
    if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0xFF66 && c <= 0xFF9D)) return true;
    return false;
}

bool isUpperU(char32_t c) { return isLetterU(c) && toLowerU(c) != c; }

bool isLowerU(char32_t c) {
    if (!isLetterU(c)) return false;
    if (toUpperU(c) != c) return true;
    switch (c) {
    case 0xAA: case 0xB5: case 0xBA: case 0xDF: case 0x138: case 0x149: case 0x17F: case 0x390: case 0x3B0:
        return true;
    default:
        return false;
    }
}

// Secondary marks, in their sort order.
enum Mark : uint8_t {
    kNone = 0, kAcute, kGrave, kBreve, kCircumflex, kCaron, kRing, kDiaeresis, kDoubleAcute, kTilde,
    kDot, kCedilla, kOgonek, kMacron, kStroke, kHorn, kHook, kEth, kMiddleDot, kDiaeresisAcute,
    kFinal, kVariant, kApostrophe, kLigature, kSharp, kThorn, kOrdinal, kMicro, kSuperscript,
    kFraction, kNoBreak, kWide
};

Mark markFromCode(char code) {
    switch (code) {
    case 'a': return kAcute;
    case 'g': return kGrave;
    case 'b': return kBreve;
    case 'c': return kCircumflex;
    case 'v': return kCaron;
    case 'r': return kRing;
    case 'd': return kDiaeresis;
    case 'h': return kDoubleAcute;
    case 't': return kTilde;
    case 'o': return kDot;
    case 'e': return kCedilla;
    case 'k': return kOgonek;
    case 'm': return kMacron;
    case 's': return kStroke;
    case 'f': return kEth;
    case 'p': return kMiddleDot;
    case 'x': return kVariant;
    case 'q': return kApostrophe;
    case 'l': return kLigature;
    default: return kNone;
    }
}

// Base letter and mark of U+00E0..U+00FF ('*': an expansion handled apart).
constexpr char kLatin1Base[] = "aaaaaa*ceeeeiiiidnooooo*ouuuuy*y";
constexpr char kLatin1Mark[] = "gactdr.egacdgacdftgactd.sgacda.d";
// Base letter and mark of U+0100..U+017F.
constexpr char kLatinABase[] =
    "aaaaaaccccccccdd" "ddeeeeeeeeeegggg" "gggghhhhiiiiiiii" "ii**jjkkklllllll"
    "lllnnnnnnnnnoooo" "oo**rrrrrrssssss" "ssttttttuuuuuuuu" "uuuuwwyyyzzzzzzs";
constexpr char kLatinAMark[] =
    "mmbbkkaaccoovvvv" "ssmmbbookkvvccbb" "ooeeccssttmmbbkk" "oxllcceexaaeevvp"
    "pssaaeevvqxxmmbb" "hhllaaeevvaaccee" "vveevvssttmmbbrr" "hhkkccccdaaoovvx";
static_assert(sizeof kLatin1Base == 33 && sizeof kLatin1Mark == 33);
static_assert(sizeof kLatinABase == 129 && sizeof kLatinAMark == 129);

// Cyrillic base letters in their order.
constexpr char16_t kCyrillicOrder[] = u"абвгґдђеєжзѕиіјйклљмнњопрстћуфхцчџшщъыьэюя";

// Primary weight ranges.
constexpr uint32_t kControlBase = 0x10;
constexpr uint32_t kSpaceBase = 0x200;
constexpr uint32_t kPunctBase = 0x300;
constexpr uint32_t kOtherSymbolBase = 0x10000;
constexpr uint32_t kMathBase = 0x30000;
constexpr uint32_t kDigitBase = 0x50000;
constexpr uint32_t kLatinBase = 0x60000;
constexpr uint32_t kGreekBase = 0x61000;
constexpr uint32_t kCyrillicBase = 0x62000;
constexpr uint32_t kOtherLetterBase = 0x100000;

// ASCII punctuation after the hyphen and apostrophe (which take ranks 0 and 1 in a string sort).
constexpr char kPunctOrder[] = "!\"#$%&()*,./:;?@[\\]^_`{|}~";
constexpr char kMathOrder[] = "+<=>";

// A "special" carries no primary weight and only breaks ties at the end; combining marks have
// this bit so that NORM_IGNORENONSPACE can leave them out.
constexpr uint32_t kMarkBit = 0x80000000u;

struct Element {
    uint32_t primary;
    uint8_t secondary;
    uint8_t tertiary;
};

struct CollationEntry {
    uint8_t count = 0;
    uint32_t special = 0;
    Element el[3] = {};
};

enum Variant { kWordSort = 0, kStringSort = 1, kIgnoreSymbols = 2, kVariants = 3 };

bool isHyphenLike(char32_t c) { return c == '\'' || c == '-' || c == 0xAD || c == 0x2010 || c == 0x2011; }

bool isCombiningMark(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x483 && c <= 0x489) || (c >= 0x591 && c <= 0x5BD) || c == 0x5BF ||
           c == 0x5C1 || c == 0x5C2 || c == 0x5C4 || c == 0x5C5 || c == 0x5C7 || (c >= 0x610 && c <= 0x61A) ||
           (c >= 0x64B && c <= 0x65F) || c == 0x670 || (c >= 0x6D6 && c <= 0x6DC) || (c >= 0x6DF && c <= 0x6E4) ||
           c == 0x6E7 || c == 0x6E8 || (c >= 0x6EA && c <= 0x6ED) || c == 0xE31 || (c >= 0xE34 && c <= 0xE3A) ||
           (c >= 0xE47 && c <= 0xE4E) || (c >= 0x200B && c <= 0x200F) || c == 0x3099 || c == 0x309A;
}

bool isMathSign(char32_t c) {
    return c == 0xAC || c == 0xB1 || c == 0xD7 || c == 0xF7 || (c >= 0x2200 && c <= 0x22FF);
}

void add(CollationEntry& e, uint32_t primary, Mark mark, uint8_t tertiary) {
    e.el[e.count++] = Element{primary, mark, tertiary};
}

uint32_t latin(char letter) { return kLatinBase + static_cast<uint32_t>(letter - 'a'); }

// The primary of a Cyrillic base letter, or 0 when it is not one.
uint32_t cyrillic(char16_t letter) {
    for (size_t i = 0; kCyrillicOrder[i]; ++i)
        if (kCyrillicOrder[i] == letter) return kCyrillicBase + static_cast<uint32_t>(i);
    return 0;
}

uint32_t punct(char c) { return kPunctBase + 2 + static_cast<uint32_t>(std::strchr(kPunctOrder, c) - kPunctOrder); }

// The collation elements of a letter (lowercase form l, tertiary from the case of the original).
void letterEntry(char32_t c, CollationEntry& e) {
    char32_t l = toLowerU(c);
    uint8_t t = isUpperU(c) ? 1 : 0;
    if (l >= 'a' && l <= 'z') return add(e, latin(static_cast<char>(l)), kNone, t);
    if (l == 0xDF) {
        add(e, latin('s'), kSharp, t);
        return add(e, latin('s'), kSharp, t);
    }
    if (l == 0xE6) {
        add(e, latin('a'), kLigature, t);
        return add(e, latin('e'), kLigature, t);
    }
    if (l == 0xFE) {
        add(e, latin('t'), kThorn, t);
        return add(e, latin('h'), kThorn, t);
    }
    if (l >= 0xE0 && l <= 0xFF) return add(e, latin(kLatin1Base[l - 0xE0]), markFromCode(kLatin1Mark[l - 0xE0]), t);
    if (c == 0x132 || c == 0x133) {
        add(e, latin('i'), kLigature, t);
        return add(e, latin('j'), kLigature, t);
    }
    if (c == 0x152 || c == 0x153) {
        add(e, latin('o'), kLigature, t);
        return add(e, latin('e'), kLigature, t);
    }
    if (c >= 0x100 && c <= 0x17F) return add(e, latin(kLatinABase[c - 0x100]), markFromCode(kLatinAMark[c - 0x100]), t);
    switch (l) {
    case 0xAA: return add(e, latin('a'), kOrdinal, t);
    case 0xBA: return add(e, latin('o'), kOrdinal, t);
    case 0xB5: return add(e, kGreekBase + (0x3BC - 0x3B1), kMicro, t);
    case 0x192: return add(e, latin('f'), kHook, t);
    case 0x1A1: return add(e, latin('o'), kHorn, t);
    case 0x1B0: return add(e, latin('u'), kHorn, t);
    // Greek letters with tonos or dialytika, and the final sigma.
    case 0x3AC: return add(e, kGreekBase + (0x3B1 - 0x3B1), kAcute, t);
    case 0x3AD: return add(e, kGreekBase + (0x3B5 - 0x3B1), kAcute, t);
    case 0x3AE: return add(e, kGreekBase + (0x3B7 - 0x3B1), kAcute, t);
    case 0x3AF: return add(e, kGreekBase + (0x3B9 - 0x3B1), kAcute, t);
    case 0x390: return add(e, kGreekBase + (0x3B9 - 0x3B1), kDiaeresisAcute, t);
    case 0x3CA: return add(e, kGreekBase + (0x3B9 - 0x3B1), kDiaeresis, t);
    case 0x3B0: return add(e, kGreekBase + (0x3C5 - 0x3B1), kDiaeresisAcute, t);
    case 0x3CB: return add(e, kGreekBase + (0x3C5 - 0x3B1), kDiaeresis, t);
    case 0x3CD: return add(e, kGreekBase + (0x3C5 - 0x3B1), kAcute, t);
    case 0x3CC: return add(e, kGreekBase + (0x3BF - 0x3B1), kAcute, t);
    case 0x3CE: return add(e, kGreekBase + (0x3C9 - 0x3B1), kAcute, t);
    case 0x3C2: return add(e, kGreekBase + (0x3C3 - 0x3B1), kFinal, t);
    // Cyrillic letters read as a base letter with a mark.
    case 0x450: return add(e, cyrillic(u'е'), kGrave, t);
    case 0x451: return add(e, cyrillic(u'е'), kDiaeresis, t);
    case 0x453: return add(e, cyrillic(u'г'), kAcute, t);
    case 0x457: return add(e, cyrillic(u'і'), kDiaeresis, t);
    case 0x45C: return add(e, cyrillic(u'к'), kAcute, t);
    case 0x45D: return add(e, cyrillic(u'и'), kGrave, t);
    case 0x45E: return add(e, cyrillic(u'у'), kBreve, t);
    // Hebrew final forms sort with their letters.
    case 0x5DA: return add(e, kOtherLetterBase + 0x5DB, kFinal, t);
    case 0x5DD: return add(e, kOtherLetterBase + 0x5DE, kFinal, t);
    case 0x5DF: return add(e, kOtherLetterBase + 0x5E0, kFinal, t);
    case 0x5E3: return add(e, kOtherLetterBase + 0x5E4, kFinal, t);
    case 0x5E5: return add(e, kOtherLetterBase + 0x5E6, kFinal, t);
    default: break;
    }
    if (l >= 0x3B1 && l <= 0x3C9) return add(e, kGreekBase + (l - 0x3B1), kNone, t);
    if (l >= 0x430 && l <= 0x491) {
        uint32_t rank = cyrillic(static_cast<char16_t>(l));
        if (rank) return add(e, rank, kNone, t);
    }
    add(e, kOtherLetterBase + l, kNone, t);
}

CollationEntry unicodeEntry(char32_t c, Variant variant) {
    CollationEntry e;
    if (c == 0) return e;  // no weight at all
    if (c >= 0xFF01 && c <= 0xFF5E) {  // full-width forms: their ASCII character, marked
        e = unicodeEntry(c - 0xFEE0, variant);
        for (int i = 0; i < e.count; ++i) e.el[i].secondary = kWide;
        return e;
    }
    if (isHyphenLike(c)) {
        if (variant == kWordSort) e.special = c;
        else if (variant == kStringSort) add(e, kPunctBase + (c == '\'' ? 0 : 1), c == '\'' || c == '-' ? kNone : kVariant, 0);
        return e;
    }
    if (isCombiningMark(c)) {
        e.special = c | kMarkBit;
        return e;
    }
    if (isLetterU(c)) {
        letterEntry(c, e);
        return e;
    }
    // Digits.
    if (c >= '0' && c <= '9') {
        add(e, kDigitBase + (c - '0'), kNone, 0);
        return e;
    }
    uint32_t digit = 10;
    Mark mark = kVariant;
    if (c == 0xB9 || c == 0xB2 || c == 0xB3) {
        digit = c == 0xB9 ? 1 : c - 0xB0;
        mark = kSuperscript;
    } else if (c >= 0x660 && c <= 0x669) digit = c - 0x660;
    else if (c >= 0x6F0 && c <= 0x6F9) digit = c - 0x6F0;
    else if (c >= 0xE50 && c <= 0xE59) digit = c - 0xE50;
    if (digit < 10) {
        add(e, kDigitBase + digit, mark, 0);
        return e;
    }
    if (c == 0xBC || c == 0xBD || c == 0xBE) {
        add(e, kDigitBase + (c == 0xBE ? 3 : 1), kFraction, 0);
        if (variant != kIgnoreSymbols) add(e, punct('/'), kFraction, 0);
        add(e, kDigitBase + (c == 0xBD ? 2 : 4), kFraction, 0);
        return e;
    }
    if (variant == kIgnoreSymbols) return e;
    // Symbols, punctuation and spaces.
    if (c < 0x20 && (c < 0x09 || c > 0x0D)) add(e, kControlBase + c, kNone, 0);
    else if (c >= 0x7F && c <= 0x9F) add(e, kControlBase + c, kNone, 0);
    else if (c >= 0x09 && c <= 0x0D) add(e, kSpaceBase + (c - 0x09), kNone, 0);
    else if (c == ' ') add(e, kSpaceBase + 5, kNone, 0);
    else if (c == 0xA0) add(e, kSpaceBase + 5, kNoBreak, 0);
    else if (c == 0x3000) add(e, kSpaceBase + 5, kWide, 0);
    else if (c < 0x80 && std::strchr(kMathOrder, static_cast<int>(c)))
        add(e, kMathBase + static_cast<uint32_t>(std::strchr(kMathOrder, static_cast<int>(c)) - kMathOrder), kNone, 0);
    else if (c < 0x80) add(e, punct(static_cast<char>(c)), kNone, 0);
    else if (isMathSign(c)) add(e, kMathBase + 0x10 + c, kNone, 0);
    else add(e, kOtherSymbolBase + c, kNone, 0);
    return e;
}

// ---------------------------------------------------------------------------------------------
// Per-code-page tables.

enum CharFlag : uint8_t { kAlpha = 1, kUpper = 2, kLower = 4, kDigit = 8, kLead = 16 };

struct CodePageTables {
    UINT codePage = 0;
    bool singleByte = true;
    bool utf8 = false;
    CollationEntry entries[kVariants][256];
    uint8_t flags[256] = {};
    char upper[256] = {};
    char lower[256] = {};
};

char32_t firstCodePoint(const std::string& utf8) {
    if (utf8.empty()) return 0xFFFD;
    auto b = static_cast<unsigned char>(utf8[0]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || utf8.size() < static_cast<size_t>(extra) + 1) return 0xFFFD;
    char32_t c = b & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    return c;
}

std::string toUtf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The lead-byte ranges live in dbcs.cpp.
bool isLeadByte(UINT cp, unsigned char b) { return IsDBCSLeadByteEx(cp, b) != FALSE; }

std::unique_ptr<CodePageTables> buildTables(UINT cp) {
    auto t = std::make_unique<CodePageTables>();
    t->codePage = cp;
    t->utf8 = cp == CP_UTF8;
    t->singleByte = !t->utf8 && cp != 932 && cp != 936 && cp != 949 && cp != 950;
    for (int i = 0; i < 256; ++i) {
        auto b = static_cast<unsigned char>(i);
        char byte = static_cast<char>(b);
        t->upper[b] = t->lower[b] = byte;
        if (isLeadByte(cp, b)) t->flags[b] |= kLead;
        char32_t c = b < 0x80 ? b : firstCodePoint(CodePageToUtf8(std::string_view(&byte, 1), cp));
        // A byte the code page leaves undefined still needs a weight of its own.
        if (b >= 0x80 && (c == '?' || c == 0xFFFD)) c = 0xF000 + b;
        for (int v = 0; v < kVariants; ++v) t->entries[v][b] = unicodeEntry(c, static_cast<Variant>(v));
        if (isLetterU(c)) t->flags[b] |= kAlpha;
        if (isUpperU(c)) t->flags[b] |= kUpper;
        if (isLowerU(c)) t->flags[b] |= kLower;
        if (c >= '0' && c <= '9') t->flags[b] |= kDigit;
        auto mapTo = [&](char32_t target, char& slot) {
            if (target == c) return;
            std::string bytes = b < 0x80 && target < 0x80 ? std::string(1, static_cast<char>(target))
                                                          : Utf8ToCodePage(toUtf8(target), cp);
            if (bytes.size() == 1 && bytes[0] != '?') slot = bytes[0];
        };
        mapTo(toUpperU(c), t->upper[b]);
        mapTo(toLowerU(c), t->lower[b]);
    }
    return t;
}

const CodePageTables& tablesFor(UINT cp) {
    static std::atomic<const CodePageTables*> last{nullptr};
    const CodePageTables* t = last.load(std::memory_order_acquire);
    if (t && t->codePage == cp) return *t;
    static std::mutex mutex;
    static std::map<UINT, std::unique_ptr<CodePageTables>> all;
    std::lock_guard lock(mutex);
    auto& slot = all[cp];
    if (!slot) slot = buildTables(cp);
    last.store(slot.get(), std::memory_order_release);
    return *slot;
}

const CodePageTables& activeTables() { return tablesFor(GetACP()); }

// ---------------------------------------------------------------------------------------------
// Comparison.

// Bytes of a single-byte code page, weighed through the table.
struct ByteSource {
    const CollationEntry* table;
    const unsigned char* s;
    size_t n;
    size_t size() const { return n; }
    const CollationEntry& at(size_t i) const { return table[s[i]]; }
};

// Decoded characters of a multi-byte code page, weighed one by one.
struct WideSource {
    Variant variant;
    const std::u32string& s;
    size_t size() const { return s.size(); }
    CollationEntry at(size_t i) const { return unicodeEntry(s[i], variant); }
};

template <class Source>
bool nextElement(const Source& src, size_t& i, int& k, Element& out) {
    while (i < src.size()) {
        const auto& e = src.at(i);
        if (k < e.count) {
            out = e.el[k];
            if (++k == e.count) {
                k = 0;
                ++i;
            }
            return true;
        }
        ++i;
        k = 0;
    }
    return false;
}

template <class Source>
bool nextSpecial(const Source& src, size_t& i, bool ignoreMarks, size_t& position, uint32_t& weight) {
    for (; i < src.size(); ++i) {
        uint32_t w = src.at(i).special;
        if (w && !(ignoreMarks && (w & kMarkBit))) {
            position = i++;
            weight = w & ~kMarkBit;
            return true;
        }
    }
    return false;
}

template <class Source>
int compareSources(const Source& a, const Source& b, DWORD flags) {
    size_t ia = 0, ib = 0;
    int ka = 0, kb = 0;
    int secondary = 0, tertiary = 0;
    Element ea{}, eb{};
    for (;;) {
        bool ha = nextElement(a, ia, ka, ea);
        bool hb = nextElement(b, ib, kb, eb);
        if (!ha || !hb) {
            if (ha) return 1;
            if (hb) return -1;
            break;
        }
        if (ea.primary != eb.primary) return ea.primary < eb.primary ? -1 : 1;
        if (!secondary && ea.secondary != eb.secondary) secondary = ea.secondary < eb.secondary ? -1 : 1;
        if (!tertiary && ea.tertiary != eb.tertiary) tertiary = ea.tertiary < eb.tertiary ? -1 : 1;
    }
    if (secondary && !(flags & NORM_IGNORENONSPACE)) return secondary;
    if (tertiary && !(flags & NORM_IGNORECASE)) return tertiary;
    bool ignoreMarks = (flags & NORM_IGNORENONSPACE) != 0;
    ia = ib = 0;
    for (;;) {
        size_t pa = 0, pb = 0;
        uint32_t wa = 0, wb = 0;
        bool ha = nextSpecial(a, ia, ignoreMarks, pa, wa);
        bool hb = nextSpecial(b, ib, ignoreMarks, pb, wb);
        if (!ha || !hb) return ha ? 1 : hb ? -1 : 0;
        if (pa != pb) return pa < pb ? -1 : 1;
        if (wa != wb) return wa < wb ? -1 : 1;
    }
}

std::u32string decode(const CodePageTables& t, const char* s, size_t n) {
    std::string utf8 = t.utf8 ? std::string(s, n) : CodePageToUtf8(std::string_view(s, n), t.codePage);
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) {
            out += U'\xFFFD';
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += c;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// <0, 0 or >0 in the order described at the top of this file.
int compareText(DWORD flags, const char* a, size_t na, const char* b, size_t nb) {
    const CodePageTables& t = activeTables();
    Variant variant = (flags & NORM_IGNORESYMBOLS) ? kIgnoreSymbols : (flags & SORT_STRINGSORT) ? kStringSort : kWordSort;
    if (!t.singleByte) {
        std::u32string wa = decode(t, a, na), wb = decode(t, b, nb);
        return compareSources(WideSource{variant, wa}, WideSource{variant, wb}, flags);
    }
    // An identical start weighs the same on every level, so only the rest needs comparing.
    size_t common = 0;
    size_t shorter = na < nb ? na : nb;
    while (common < shorter && a[common] == b[common]) ++common;
    const auto* ua = reinterpret_cast<const unsigned char*>(a) + common;
    const auto* ub = reinterpret_cast<const unsigned char*>(b) + common;
    const CollationEntry* table = t.entries[variant];
    return compareSources(ByteSource{table, ua, na - common}, ByteSource{table, ub, nb - common}, flags);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Comparison calls.

int lstrcmpA(LPCSTR a, LPCSTR b) {
    if (!a) a = "";
    if (!b) b = "";
    return compareText(0, a, std::strlen(a), b, std::strlen(b));
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
    if (!a) a = "";
    if (!b) b = "";
    return compareText(NORM_IGNORECASE, a, std::strlen(a), b, std::strlen(b));
}

int CompareStringA(LCID /*locale*/, DWORD flags, LPCSTR a, int lenA, LPCSTR b, int lenB) {
    if (!a || !b || lenA < -1 || lenB < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t na = lenA == -1 ? std::strlen(a) : static_cast<size_t>(lenA);
    size_t nb = lenB == -1 ? std::strlen(b) : static_cast<size_t>(lenB);
    int r = compareText(flags, a, na, b, nb);
    return r < 0 ? CSTR_LESS_THAN : r > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

// ---------------------------------------------------------------------------------------------
// l-string copies. Null pointers read as empty texts and are never written through.

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPSTR lstrcpyA(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    if (!src) src = "";
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max) {
    if (!dst) return nullptr;
    if (max <= 0) return dst;
    if (!src) src = "";
    size_t n = strnlen(src, static_cast<size_t>(max - 1));
    std::memmove(dst, src, n);
    dst[n] = 0;
    return dst;
}

LPSTR lstrcatA(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    if (!src) return dst;
    std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
    return dst;
}

// ---------------------------------------------------------------------------------------------
// Character classes and case of the active code page.

BOOL IsCharAlphaA(char c) { return (activeTables().flags[static_cast<unsigned char>(c)] & kAlpha) ? TRUE : FALSE; }

BOOL IsCharAlphaNumericA(char c) {
    return (activeTables().flags[static_cast<unsigned char>(c)] & (kAlpha | kDigit)) ? TRUE : FALSE;
}

BOOL IsCharUpperA(char c) { return (activeTables().flags[static_cast<unsigned char>(c)] & kUpper) ? TRUE : FALSE; }

BOOL IsCharLowerA(char c) { return (activeTables().flags[static_cast<unsigned char>(c)] & kLower) ? TRUE : FALSE; }

namespace {

// Maps length bytes (or up to the NUL when length is SIZE_MAX), stepping over double-byte
// characters whole so that their trail bytes are never changed.
DWORD mapCase(LPSTR s, size_t length, const char* map, const CodePageTables& t) {
    size_t i = 0;
    for (; i < length && (length != SIZE_MAX || s[i] != 0); ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        if (t.flags[b] & kLead) {
            if (i + 1 < length && (length != SIZE_MAX || s[i + 1] != 0)) ++i;
            continue;
        }
        s[i] = map[b];
    }
    return static_cast<DWORD>(i);
}

// A pointer below 64 KiB is a single character in its low byte, as the Windows calls allow.
bool isCharacterArgument(LPCSTR s) { return (reinterpret_cast<uintptr_t>(s) >> 16) == 0; }

}  // namespace

LPSTR CharUpperA(LPSTR s) {
    const CodePageTables& t = activeTables();
    if (isCharacterArgument(s)) {
        auto b = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(s) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(t.upper[b])));
    }
    mapCase(s, SIZE_MAX, t.upper, t);
    return s;
}

LPSTR CharLowerA(LPSTR s) {
    const CodePageTables& t = activeTables();
    if (isCharacterArgument(s)) {
        auto b = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(s) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(t.lower[b])));
    }
    mapCase(s, SIZE_MAX, t.lower, t);
    return s;
}

DWORD CharUpperBuffA(LPSTR s, DWORD length) {
    if (!s) return 0;
    const CodePageTables& t = activeTables();
    return mapCase(s, length, t.upper, t);
}

DWORD CharLowerBuffA(LPSTR s, DWORD length) {
    if (!s) return 0;
    const CodePageTables& t = activeTables();
    return mapCase(s, length, t.lower, t);
}

LPSTR CharNextA(LPCSTR s) {
    if (!s) return nullptr;
    LPSTR p = const_cast<LPSTR>(s);
    if (*p == 0) return p;
    const CodePageTables& t = activeTables();
    auto b = static_cast<unsigned char>(*p);
    if (t.utf8) {
        ++p;
        if (b >= 0xC0)
            while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
        return p;
    }
    if ((t.flags[b] & kLead) && p[1] != 0) return p + 2;
    return p + 1;
}

LPSTR CharPrevA(LPCSTR start, LPCSTR s) {
    if (!start || !s) return const_cast<LPSTR>(start ? start : s);
    if (s <= start) return const_cast<LPSTR>(start);
    const CodePageTables& t = activeTables();
    if (t.utf8) {
        LPCSTR p = s - 1;
        while (p > start && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) --p;
        return const_cast<LPSTR>(p);
    }
    if (t.singleByte) return const_cast<LPSTR>(s - 1);
    // Double-byte text can only be read forwards.
    LPCSTR p = start;
    for (;;) {
        LPCSTR next = CharNextA(p);
        if (next >= s || next == p) return const_cast<LPSTR>(p);
        p = next;
    }
}
