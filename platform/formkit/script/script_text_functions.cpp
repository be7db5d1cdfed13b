// The text functions: lengths and parts, case and blanks, searching and replacing, repeating,
// comparing, characters, and splitting into and joining from arrays. A Null text gives Null where
// the language says so; a position or length out of range is an invalid argument.
#include "platform/formkit/script/script_builtins.h"

#include "platform/formkit/script/script_fault.h"
#include "platform/formkit/script/script_values.h"

#include <algorithm>
#include <cctype>

namespace formscript::engine {
namespace {

// Implements the script's text functions as plain functions that take a call and return a Value; a
// table ties the script's names to them. Arguments are read through TextArg, CountArg and
// TextCompareArg, which convert and check. Where Null is a valid answer it is tested first,
// because the conversion to text fails on it. Positions count from 1 in scripts and from 0 in
// std::string, so they are shifted on the way in and out.
bool IsNull(const Value& v) { return v.kind == Value::Kind::null; }

std::string TextArg(BuiltinCall& c, size_t i) { return ToText(c.args[i], c.line); }

// A position or length argument: a whole number from `least` up.
int64_t CountArg(BuiltinCall& c, size_t i, int64_t least) {
    // ToLong rounds before the bound is tested, a half going to the even neighbour under the
    // default rounding mode: 2.5 counts as 2, and -0.4 passes as 0.
    const int64_t n = ToLong(c.args[i], c.line);
    if (n < least) c.Invalid();
    return n;
}

// The compare argument: 0 binary, 1 text.
bool TextCompareArg(BuiltinCall& c, size_t i) {
    if (!c.Has(i)) return false;
    const int32_t mode = ToLong(c.args[i], c.line);
    if (mode != 0 && mode != 1) c.Invalid();
    return mode == 1;
}

// Matches found in a folded copy are used to cut the unfolded text, so Lower has to keep every
// byte at its place.
std::string Folded(std::string s, bool fold) { return fold ? Lower(std::move(s)) : s; }

Value Len(BuiltinCall& c) {
    if (IsNull(c.args[0])) return Value::Null();
    return Value::Long(static_cast<int32_t>(TextArg(c, 0).size()));
}

Value LeftOrRight(BuiltinCall& c, bool left) {
    if (IsNull(c.args[0])) return Value::Null();
    const std::string s = TextArg(c, 0);
    // CountArg refuses negatives before the cast, which would turn -1 into a huge count and give
    // the whole text. A count past the end is cut down: Left("abc", 5) gives "abc".
    const size_t n = std::min(static_cast<size_t>(CountArg(c, 1, 0)), s.size());
    return Value::Text(left ? s.substr(0, n) : s.substr(s.size() - n));
}
Value Left(BuiltinCall& c) { return LeftOrRight(c, true); }
Value Right(BuiltinCall& c) { return LeftOrRight(c, false); }

Value Mid(BuiltinCall& c) {
    if (IsNull(c.args[0])) return Value::Null();
    const std::string s = TextArg(c, 0);
    const size_t start = static_cast<size_t>(CountArg(c, 1, 1));
    const size_t length = c.Has(2) ? static_cast<size_t>(CountArg(c, 2, 0)) : std::string::npos;
    // substr throws when its position lies past the end, so a start beyond the text gives an empty
    // text instead. Mid("abcd", 2, 2) reads two bytes from index 1, "bc".
    return Value::Text(start > s.size() ? std::string() : s.substr(start - 1, length));
}

Value CaseOf(BuiltinCall& c, bool upper) {
    if (IsNull(c.args[0])) return Value::Null();
    std::string s = TextArg(c, 0);
    for (char& ch : s) ch = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(ch)) : std::tolower(static_cast<unsigned char>(ch)));
    return Value::Text(s);
}
Value UCase(BuiltinCall& c) { return CaseOf(c, true); }
Value LCase(BuiltinCall& c) { return CaseOf(c, false); }

Value Trimmed(BuiltinCall& c, bool front, bool back) {
    if (IsNull(c.args[0])) return Value::Null();
    std::string s = TextArg(c, 0);
    // On a text of blanks alone npos + 1 wraps to 0 and everything is erased; the front step then
    // sees an empty text, where the minimum turns npos into 0. Tabs stay.
    if (back) s.erase(s.find_last_not_of(' ') + 1);
    if (front) s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
    return Value::Text(s);
}
Value Trim(BuiltinCall& c) { return Trimmed(c, true, true); }
Value LTrim(BuiltinCall& c) { return Trimmed(c, true, false); }
Value RTrim(BuiltinCall& c) { return Trimmed(c, false, true); }

// InStr([start, ]text, sought[, compare]).
Value InStr(BuiltinCall& c) {
    // Three arguments always mean that a start comes first, so a compare mode can only be given
    // together with a start.
    const bool withStart = c.args.size() >= 3;
    const size_t first = withStart ? 1 : 0;
    const int64_t start = withStart ? CountArg(c, 0, 1) : 1;
    if (IsNull(c.args[first]) || IsNull(c.args[first + 1])) return Value::Null();
    const bool fold = TextCompareArg(c, first + 2);
    const std::string s = Folded(TextArg(c, first), fold), sought = Folded(TextArg(c, first + 1), fold);
    // This test comes before the one for an empty sought text, so InStr("", "") is 0 and not 1.
    if (static_cast<size_t>(start) > s.size()) return Value::Long(0);
    if (sought.empty()) return Value::Long(static_cast<int32_t>(start));
    const size_t at = s.find(sought, static_cast<size_t>(start - 1));
    return Value::Long(at == std::string::npos ? 0 : static_cast<int32_t>(at + 1));
}

// InStrRev(text, sought[, start[, compare]]): the last match that ends at or before start.
Value InStrRev(BuiltinCall& c) {
    if (IsNull(c.args[0]) || IsNull(c.args[1])) return Value::Null();
    int64_t start = -1;
    if (c.Has(2)) {
        start = ToLong(c.args[2], c.line);
        if (start == 0 || start < -1) c.Invalid();
    }
    const bool fold = TextCompareArg(c, 3);
    const std::string s = Folded(TextArg(c, 0), fold), sought = Folded(TextArg(c, 1), fold);
    if (start == -1) start = static_cast<int64_t>(s.size());
    if (static_cast<size_t>(start) > s.size()) return Value::Long(0);
    if (sought.empty()) return Value::Long(static_cast<int32_t>(start));
    if (sought.size() > static_cast<size_t>(start)) return Value::Long(0);
    // rfind bounds where a match begins, so the sought length is taken off to bound where it ends.
    // In InStrRev("abcabc", "bc", 5) the search begins at index 3, passes over the match at 4 and
    // returns 2.
    const size_t at = s.rfind(sought, static_cast<size_t>(start) - sought.size());
    return Value::Long(at == std::string::npos ? 0 : static_cast<int32_t>(at + 1));
}

// Replace(text, find, with[, start[, count[, compare]]]): the text from start on, with at most
// count matches replaced (-1: all).
Value Replace(BuiltinCall& c) {
    if (IsNull(c.args[0])) return Value::Null();
    // Only a Null text gives Null; a Null find or with fails in the conversion.
    const std::string text = TextArg(c, 0), find = TextArg(c, 1), with = TextArg(c, 2);
    const int64_t start = c.Has(3) ? CountArg(c, 3, 1) : 1;
    const int64_t count = c.Has(4) ? CountArg(c, 4, -1) : -1;
    const bool fold = TextCompareArg(c, 5);
    if (static_cast<size_t>(start) > text.size()) return Value::Text("");
    // What stands before start is dropped from the result: Replace("abcabc", "a", "x", 4) gives
    // "xbc".
    const std::string rest = text.substr(static_cast<size_t>(start - 1));
    // An empty needle would match again and again without moving from.
    if (find.empty() || count == 0) return Value::Text(rest);
    const std::string haystack = Folded(rest, fold), needle = Folded(find, fold);
    std::string out;
    size_t from = 0;
    for (int64_t done = 0; count < 0 || done < count; ++done) {
        const size_t at = haystack.find(needle, from);
        if (at == std::string::npos) break;
        out.append(rest, from, at - from);
        out += with;
        if (out.size() > kLongestText) Fail(c.line, error_number::kOutOfMemory);
        // The search goes on behind the match in the source and never looks at inserted text, so
        // replacing "a" with "aa" ends.
        from = at + find.size();
    }
    out.append(rest, from, std::string::npos);
    return Value::Text(out);
}

Value Space(BuiltinCall& c) {
    const size_t n = static_cast<size_t>(CountArg(c, 0, 0));
    if (n > kLongestText) Fail(c.line, error_number::kOutOfMemory);
    return Value::Text(std::string(n, ' '));
}

// String(number, character): the character a text starts with, or the character of a code.
Value Repeated(BuiltinCall& c) {
    if (IsNull(c.args[1])) return Value::Null();
    const size_t n = static_cast<size_t>(CountArg(c, 0, 0));
    if (n > kLongestText) Fail(c.line, error_number::kOutOfMemory);
    char ch = 0;
    // A text gives its first character even when it looks like a number: "65" repeats "6", while
    // the number 65 repeats "A".
    if (c.args[1].kind == Value::Kind::text) {
        if (c.args[1].text.empty()) c.Invalid();
        ch = c.args[1].text[0];
    } else {
        const int32_t code = ToLong(c.args[1], c.line);
        if (code < 0) c.Invalid();
        ch = static_cast<char>(code % 256);
    }
    return Value::Text(std::string(n, ch));
}

Value StrComp(BuiltinCall& c) {
    if (IsNull(c.args[0]) || IsNull(c.args[1])) return Value::Null();
    const bool fold = TextCompareArg(c, 2);
    // Both sides go in as texts, so numbers compare by their digits and 10 comes before 9. With
    // Null handled above, the order is -1, 0 or 1.
    const int order = CompareValues(Value::Text(TextArg(c, 0)), false, Value::Text(TextArg(c, 1)), false, c.line, fold);
    return Value::Integer(static_cast<int16_t>(order));
}

Value Chr(BuiltinCall& c) {
    const int32_t code = ToLong(c.args[0], c.line);
    if (code < 0 || code > 255) c.Invalid();
    return Value::Text(std::string(1, static_cast<char>(code)));
}

Value Asc(BuiltinCall& c) {
    const std::string s = TextArg(c, 0);
    if (s.empty()) c.Invalid();
    // Without the unsigned step, codes from 128 up could come out negative.
    return Value::Integer(static_cast<int16_t>(static_cast<unsigned char>(s[0])));
}

// Split(text[, delimiter[, count[, compare]]]): an empty text gives an array of no items.
Value Split(BuiltinCall& c) {
    if (IsNull(c.args[0])) Fail(c.line, error_number::kNullUse);
    const std::string text = TextArg(c, 0);
    const std::string delimiter = c.Has(1) ? TextArg(c, 1) : " ";
    const int64_t count = c.Has(2) ? CountArg(c, 2, -1) : -1;
    const bool fold = TextCompareArg(c, 3);
    std::vector<std::string> pieces;
    if (!text.empty() && count != 0) {
        if (delimiter.empty()) {
            pieces.push_back(text);
        } else {
            const std::string haystack = Folded(text, fold), needle = Folded(delimiter, fold);
            size_t from = 0;
            for (;;) {
                // The last allowed piece takes the rest unsplit: with a count of 2, "a,b,c" gives
                // "a" and "b,c".
                const bool last = count > 0 && static_cast<int64_t>(pieces.size()) == count - 1;
                const size_t at = last ? std::string::npos : haystack.find(needle, from);
                if (at == std::string::npos) {
                    pieces.push_back(text.substr(from));
                    break;
                }
                pieces.push_back(text.substr(from, at - from));
                from = at + delimiter.size();
                if (pieces.size() > kMostArrayItems) Fail(c.line, error_number::kOutOfMemory);
            }
        }
    }
    auto array = NewItems(pieces.size(), c.line);
    for (size_t i = 0; i < pieces.size(); ++i) array->items[i] = Value::Text(std::move(pieces[i]));
    // One bound means one dimension, which Join requires; no pieces give an upper bound of -1.
    array->upper = {static_cast<int32_t>(pieces.size()) - 1};
    return Value::Of(array);
}

// Join(array[, delimiter]): the items of a one-dimensional array as texts.
Value Join(BuiltinCall& c) {
    const Value& list = c.args[0];
    if (list.kind != Value::Kind::array || !list.array || list.array->upper.size() != 1)
        FailWith(c.line, error_number::kTypeMismatch, "Type mismatch: 'Join' takes an array of one dimension");
    const std::string delimiter = c.Has(1) ? TextArg(c, 1) : " ";
    std::string out;
    for (size_t i = 0; i < list.array->items.size(); ++i) {
        const Value& item = list.array->items[i];
        // A Null item adds nothing but keeps its delimiter: "a", Null and "b" joined by "," give
        // "a,,b".
        if (i > 0) out += delimiter;
        if (item.kind != Value::Kind::null) out += ToText(item, c.line);
        if (out.size() > kLongestText) Fail(c.line, error_number::kOutOfMemory);
    }
    return Value::Text(out);
}

// Each row holds the lower-case name, the spelling, the fewest and most arguments and the
// function. The functions index their required arguments without asking Has, so these counts must
// match what they read.
const Builtin kTextBuiltins[] = {
    {"len", "Len", 1, 1, Len},
    {"left", "Left", 2, 2, Left},
    {"right", "Right", 2, 2, Right},
    {"mid", "Mid", 2, 3, Mid},
    {"ucase", "UCase", 1, 1, UCase},
    {"lcase", "LCase", 1, 1, LCase},
    {"trim", "Trim", 1, 1, Trim},
    {"ltrim", "LTrim", 1, 1, LTrim},
    {"rtrim", "RTrim", 1, 1, RTrim},
    {"instr", "InStr", 2, 4, InStr},
    {"instrrev", "InStrRev", 2, 4, InStrRev},
    {"replace", "Replace", 3, 6, Replace},
    {"space", "Space", 1, 1, Space},
    {"string", "String", 2, 2, Repeated},
    {"strcomp", "StrComp", 2, 3, StrComp},
    {"chr", "Chr", 1, 1, Chr},
    {"asc", "Asc", 1, 1, Asc},
    {"split", "Split", 1, 4, Split},
    {"join", "Join", 1, 2, Join},
};

}  // namespace

std::span<const Builtin> TextBuiltins() { return kTextBuiltins; }

}  // namespace formscript::engine
