// A small reader of C++ for the catalogue check: tokens without comments, strings and preprocessor
// lines; bracket pairs; brace scopes (namespaces, classes, enums, functions, lambdas, blocks); the
// integral constants; and a evaluator of number arguments that knows constants, locals, parameters,
// ?:, casts and + and -. It reads the sources as the project writes them and is not a compiler.
#include "tools/sysfiles/tests/catalogue_calls.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace catalogue_calls {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);
constexpr int kMaxDepth = 12;
constexpr int32_t kNoMessageNumber = 1000;
constexpr int32_t kStatusMessage = 0;
constexpr int32_t kOutOfMemoryMessage = 80;
constexpr int32_t kLowHelpIdLimit = 80;
constexpr int32_t kLowHelpIdRaise = 500;

enum class TokenKind : uint8_t { Ident, Number, Punct, Literal };

struct Token {
    TokenKind kind;
    std::string text;
    int line;
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Skips a quoted literal that starts at s[i] (the quote); returns the index after it.
size_t SkipQuoted(std::string_view s, size_t i, int& line) {
    const char quote = s[i++];
    while (i < s.size() && s[i] != quote) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            if (s[i + 1] == '\n') ++line;
            i += 2;
            continue;
        }
        if (s[i] == '\n') {  // unterminated: stop at the line's end
            return i;
        }
        ++i;
    }
    return std::min(i + 1, s.size());
}

// Skips a raw string literal whose R" starts at s[i]; returns the index after it.
size_t SkipRaw(std::string_view s, size_t i, int& line) {
    size_t open = s.find('(', i + 2);
    if (open == std::string_view::npos) return s.size();
    const std::string end = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
    size_t close = s.find(end, open + 1);
    size_t stop = close == std::string_view::npos ? s.size() : close + end.size();
    line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
    return stop;
}

std::vector<Token> Tokenize(std::string_view s) {
    static const char* const kLongPuncts[] = {"...", "<=>", "::", "->", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=",
                                              "*=",  "/=",  "%=", "&=", "|=", "^=", "++", "--", "<<", ">>"};
    std::vector<Token> out;
    out.reserve(s.size() / 4);  // about a token per four characters of code: no regrowth on large files
    int line = 1;
    bool lineStart = true;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '/' && next == '/') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && next == '*') {
            size_t close = s.find("*/", i + 2);
            size_t stop = close == std::string_view::npos ? s.size() : close + 2;
            line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(stop), '\n'));
            i = stop;
            continue;
        }
        if (c == '#' && lineStart) {  // a preprocessor line, with its continuations
            while (i < s.size() && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r')) {
                    i += s[i + 1] == '\r' && i + 2 < s.size() && s[i + 2] == '\n' ? 3 : 2;
                    ++line;
                    continue;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        const int at = line;
        if (IsIdentStart(c)) {
            size_t start = i;
            while (i < s.size() && IsIdentChar(s[i])) ++i;
            std::string word(s.substr(start, i - start));
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                static const char* const kPrefixes[] = {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"};
                if (std::find_if(std::begin(kPrefixes), std::end(kPrefixes), [&](const char* p) { return word == p; }) !=
                    std::end(kPrefixes)) {
                    i = word.back() == 'R' && s[i] == '"' ? SkipRaw(s, i - 1, line) : SkipQuoted(s, i, line);
                    out.push_back({TokenKind::Literal, "\"\"", at});
                    continue;
                }
            }
            out.push_back({TokenKind::Ident, std::move(word), at});
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(next))) {
            size_t start = i;
            while (i < s.size()) {
                const char d = s[i];
                if (IsIdentChar(d) || d == '.' || d == '\'') {
                    ++i;
                } else if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E' || s[i - 1] == 'p' || s[i - 1] == 'P')) {
                    ++i;
                } else {
                    break;
                }
            }
            out.push_back({TokenKind::Number, std::string(s.substr(start, i - start)), at});
            continue;
        }
        if (c == '"' || c == '\'') {
            i = SkipQuoted(s, i, line);
            out.push_back({TokenKind::Literal, "\"\"", at});
            continue;
        }
        std::string punct(1, c);
        for (const char* p : kLongPuncts) {
            if (s.substr(i, std::char_traits<char>::length(p)) == p) {
                punct = p;
                break;
            }
        }
        i += punct.size();
        out.push_back({TokenKind::Punct, std::move(punct), at});
    }
    return out;
}

// The value of an integer literal; nothing for a floating literal.
std::optional<int64_t> IntegerValue(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
    while (!text.empty() && (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L'))
        text.pop_back();
    if (text.empty()) return std::nullopt;
    int base = 10;
    size_t start = 0;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        base = 2;
        start = 2;
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        start = 1;
    }
    int64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        int digit = IsDigit(d) ? d - '0' : (d >= 'a' && d <= 'f') ? d - 'a' + 10 : 99;
        if (digit >= base) return std::nullopt;
        value = value * base + digit;
        if (value > INT64_MAX / 64) return std::nullopt;
    }
    return value;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

bool IsIntegralTypeName(const std::string& word) {
    return IsOneOf(word, {"int", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
                          "unsigned", "signed", "long", "short", "size_t", "auto", "UINT", "INT", "WORD", "DWORD", "LONG",
                          "BYTE", "LPARAM", "WPARAM", "INT_PTR", "UINT_PTR", "LRESULT"});
}

// Words that may stand right before a call (so the name before "(" is not declared there).
bool IsExpressionKeyword(const std::string& word) {
    return IsOneOf(word, {"return", "case", "else", "throw", "co_return", "co_yield", "co_await", "do", "new", "delete",
                          "not", "and", "or", "sizeof"});
}

bool IsControlKeyword(const std::string& word) {
    return IsOneOf(word, {"if", "for", "while", "switch", "catch", "return", "sizeof", "alignof", "decltype", "noexcept",
                          "requires", "static_assert", "alignas", "throw", "constexpr", "consteval"});
}

enum class FrameType : uint8_t { File, Namespace, Class, Enum, Function, Block };

struct Frame {
    FrameType type = FrameType::Block;
    std::string name;  // namespace, class, enum, function or the variable a lambda is stored in
    size_t open = kNone, close = kNone;
    int parent = -1;
    std::vector<std::string> params;
    bool fileLocal = false;
    bool declaredStatic = false;
};

struct Constant {
    std::string name;
    std::vector<std::string> scope;  // enclosing namespaces, classes and enums, outer first
    bool lastScopeIsEnum = false;
    size_t file = 0;
    std::optional<int64_t> value;  // known directly (an enumerator without initialiser)
    size_t begin = 0, end = 0;     // else the initialiser's tokens
};

struct ParsedFile {
    std::string path;
    std::vector<Token> tokens;
    std::vector<size_t> match;
    std::vector<Frame> frames;
    std::vector<int> frameAt;  // innermost frame of each token
    std::map<std::string, std::string> aliases;
};

enum class SinkKind : uint8_t { Message, HelpId };

struct Sink {
    std::string name;
    size_t index;
    SinkKind kind;
    int file;  // -1: called from any file
};

struct Forward {
    std::string routine;
    size_t index;
    int file;
};

struct Values {
    std::set<int64_t> numbers;
    std::vector<Forward> forwards;
    bool runTime = false;

    void merge(const Values& o) {
        numbers.insert(o.numbers.begin(), o.numbers.end());
        forwards.insert(forwards.end(), o.forwards.begin(), o.forwards.end());
        runTime = runTime || o.runTime;
    }
    bool fixed() const { return !runTime && forwards.empty() && !numbers.empty(); }
};

Values RunTime() {
    Values v;
    v.runTime = true;
    return v;
}

void MatchBrackets(ParsedFile& f) {
    f.match.assign(f.tokens.size(), kNone);
    std::vector<size_t> stack;
    auto opener = [](const std::string& t) { return t == "(" ? ")" : t == "[" ? "]" : t == "{" ? "}" : ""; };
    for (size_t i = 0; i < f.tokens.size(); ++i) {
        const Token& t = f.tokens[i];
        if (t.kind != TokenKind::Punct) continue;
        if (t.text == "(" || t.text == "[" || t.text == "{") {
            stack.push_back(i);
        } else if (t.text == ")" || t.text == "]" || t.text == "}") {
            auto it = std::find_if(stack.rbegin(), stack.rend(), [&](size_t o) { return opener(f.tokens[o].text) == t.text; });
            if (it == stack.rend()) continue;
            size_t o = *it;
            stack.erase(std::next(it).base(), stack.end());
            f.match[o] = i;
            f.match[i] = o;
        }
    }
}

bool Is(const ParsedFile& f, size_t i, const char* text) {
    return i < f.tokens.size() && f.tokens[i].text == text && f.tokens[i].kind != TokenKind::Literal;
}
bool IsIdent(const ParsedFile& f, size_t i) { return i < f.tokens.size() && f.tokens[i].kind == TokenKind::Ident; }

// The parameter names of the list between the brackets at open and close ("" for an unnamed one).
std::vector<std::string> ParameterNames(const ParsedFile& f, size_t open, size_t close) {
    std::vector<std::string> names;
    if (close == open + 1 || (close == open + 2 && Is(f, open + 1, "void"))) return names;
    size_t start = open + 1;
    int angle = 0;
    for (size_t i = open + 1; i <= close; ++i) {
        if (i < close && (Is(f, i, "(") || Is(f, i, "[") || Is(f, i, "{")) && f.match[i] != kNone && f.match[i] < close) {
            i = f.match[i];
            continue;
        }
        if (Is(f, i, "<")) ++angle;
        if (Is(f, i, ">") && angle > 0) --angle;
        if (i == close || (Is(f, i, ",") && angle == 0)) {
            size_t end = i;
            for (size_t k = start; k < i; ++k) {
                if (Is(f, k, "=")) {
                    end = k;
                    break;
                }
            }
            std::string name;
            if (end > start + 1) {
                size_t last = end - 1;
                if (Is(f, last, "]") && f.match[last] != kNone) last = f.match[last] - 1;
                if (IsIdent(f, last) && last > start && !IsOneOf(f.tokens[last].text, {"const", "volatile"}))
                    name = f.tokens[last].text;
            }
            names.push_back(name);
            start = i + 1;
        }
    }
    return names;
}

bool IsSpecifier(const ParsedFile& f, size_t i) {
    return i < f.tokens.size() && IsOneOf(f.tokens[i].text, {"const", "noexcept", "override", "final", "mutable", "volatile",
                                                              "constexpr", "consteval", "&", "&&"});
}

// Classifies the brace at i and fills the frame.
void ClassifyBrace(const ParsedFile& f, size_t i, Frame& frame) {
    // namespace / class / struct / union / enum: the statement before the brace names it.
    size_t k = i;
    while (k > 0) {
        const Token& t = f.tokens[k - 1];
        if (t.kind == TokenKind::Punct && (t.text == ";" || t.text == "{" || t.text == "}" || t.text == ")" || t.text == "=" ||
                                           t.text == "(" || t.text == ","))
            break;
        --k;
    }
    for (size_t j = k; j < i; ++j) {
        const std::string& w = f.tokens[j].text;
        if (f.tokens[j].kind != TokenKind::Ident) continue;
        if (w == "namespace" || w == "struct" || w == "class" || w == "union" || w == "enum") {
            frame.type = w == "namespace" ? FrameType::Namespace : w == "enum" ? FrameType::Enum : FrameType::Class;
            size_t n = j + 1;
            if (frame.type == FrameType::Enum && (Is(f, n, "class") || Is(f, n, "struct"))) ++n;
            while (Is(f, n, "[") && f.match[n] != kNone) n = f.match[n] + 1;  // attributes
            if (IsIdent(f, n) && n < i) {
                frame.name = f.tokens[n].text;
                while (Is(f, n + 1, "::") && IsIdent(f, n + 2) && n + 2 < i) {  // namespace a::b
                    n += 2;
                    frame.name = f.tokens[n].text;
                }
            }
            return;
        }
    }

    // Function-like: ") specifiers {" or ") -> type {" or "[...] {" (a lambda).
    if (i == 0) return;
    size_t j = i - 1;
    while (j > 0 && IsSpecifier(f, j)) --j;
    if (Is(f, j, ")") && f.match[j] != kNone && f.match[j] > 0 && IsOneOf(f.tokens[f.match[j] - 1].text, {"noexcept", "throw"})) {
        j = f.match[j] - 2;
        while (j > 0 && IsSpecifier(f, j)) --j;
    }
    if (!Is(f, j, ")") && !Is(f, j, "]")) {  // a trailing return type
        size_t arrow = kNone;
        for (size_t m = j, steps = 0; m > 0 && steps < 30; --m, ++steps) {
            if (Is(f, m, "->")) {
                arrow = m;
                break;
            }
            if (Is(f, m, ";") || Is(f, m, "{") || Is(f, m, "}") || Is(f, m, "=") || Is(f, m, "(")) break;
        }
        if (arrow == kNone || arrow == 0) return;
        j = arrow - 1;
        while (j > 0 && IsSpecifier(f, j)) --j;
    }
    if (Is(f, j, "]") && f.match[j] != kNone) {  // [captures] { ... }
        frame.type = FrameType::Function;
        frame.fileLocal = true;
        size_t q = f.match[j];
        if (q >= 2 && Is(f, q - 1, "=") && IsIdent(f, q - 2)) frame.name = f.tokens[q - 2].text;
        return;
    }
    if (!Is(f, j, ")") || f.match[j] == kNone || f.match[j] == 0) return;
    const size_t open = f.match[j];
    size_t before = open - 1;
    if (Is(f, before, "]") && f.match[before] != kNone) {  // [captures](params) { ... }
        frame.type = FrameType::Function;
        frame.fileLocal = true;
        frame.params = ParameterNames(f, open, j);
        size_t q = f.match[before];
        if (q >= 2 && Is(f, q - 1, "=") && IsIdent(f, q - 2)) frame.name = f.tokens[q - 2].text;
        return;
    }
    if (!IsIdent(f, before) || IsControlKeyword(f.tokens[before].text)) return;
    size_t paramsOpen = open, paramsClose = j;
    // A constructor's member initialisers: "Name(params) : a_(x), b_{y} {".
    size_t pos = before;
    while (pos >= 2 && Is(f, pos - 1, ",") && (Is(f, pos - 2, ")") || Is(f, pos - 2, "}")) && f.match[pos - 2] != kNone &&
           f.match[pos - 2] > 0 && IsIdent(f, f.match[pos - 2] - 1))
        pos = f.match[pos - 2] - 1;
    if (pos >= 2 && Is(f, pos - 1, ":") && Is(f, pos - 2, ")") && f.match[pos - 2] != kNone && f.match[pos - 2] > 0 &&
        IsIdent(f, f.match[pos - 2] - 1)) {
        paramsClose = pos - 2;
        paramsOpen = f.match[paramsClose];
        before = paramsOpen - 1;
    }
    frame.type = FrameType::Function;
    frame.name = f.tokens[before].text;
    frame.params = ParameterNames(f, paramsOpen, paramsClose);
    for (size_t m = before; m > 0; --m) {
        const Token& t = f.tokens[m - 1];
        if (t.kind == TokenKind::Punct && (t.text == ";" || t.text == "{" || t.text == "}")) break;
        if (t.kind == TokenKind::Ident && t.text == "static") frame.declaredStatic = true;
    }
}

void BuildFrames(ParsedFile& f) {
    f.frames.clear();
    Frame file;
    file.type = FrameType::File;
    f.frames.push_back(file);
    f.frameAt.assign(f.tokens.size(), 0);
    std::vector<int> stack{0};
    for (size_t i = 0; i < f.tokens.size(); ++i) {
        if (Is(f, i, "{")) {
            Frame frame;
            frame.open = i;
            frame.close = f.match[i];
            frame.parent = stack.back();
            ClassifyBrace(f, i, frame);
            const Frame& parent = f.frames[static_cast<size_t>(frame.parent)];
            // File-local: what an anonymous namespace holds, lambdas, and free functions declared static.
            if (parent.fileLocal) frame.fileLocal = true;
            if (frame.type == FrameType::Namespace && frame.name.empty()) frame.fileLocal = true;
            if (frame.declaredStatic && (parent.type == FrameType::File || parent.type == FrameType::Namespace))
                frame.fileLocal = true;
            f.frames.push_back(std::move(frame));
            stack.push_back(static_cast<int>(f.frames.size() - 1));
            f.frameAt[i] = stack.back();
            continue;
        }
        f.frameAt[i] = stack.back();
        if (Is(f, i, "}") && stack.size() > 1 && f.frames[static_cast<size_t>(stack.back())].close == i) stack.pop_back();
    }
}

// The names of the namespaces, classes and enums around token i, outer first.
std::vector<std::string> ScopePath(const ParsedFile& f, size_t i, bool& lastIsEnum) {
    std::vector<std::string> path;
    lastIsEnum = false;
    bool first = true;
    for (int fr = f.frameAt[i]; fr > 0; fr = f.frames[static_cast<size_t>(fr)].parent) {
        const Frame& frame = f.frames[static_cast<size_t>(fr)];
        if (frame.type == FrameType::Namespace || frame.type == FrameType::Class || frame.type == FrameType::Enum) {
            if (frame.name.empty()) continue;
            if (first) lastIsEnum = frame.type == FrameType::Enum;
            first = false;
            path.insert(path.begin(), frame.name);
        }
    }
    return path;
}

// The end of an initialiser that starts at i: the first ";" or "," (or the closing bracket of an
// enclosing list) outside brackets.
size_t InitialiserEnd(const ParsedFile& f, size_t i) {
    while (i < f.tokens.size()) {
        if ((Is(f, i, "(") || Is(f, i, "[") || Is(f, i, "{")) && f.match[i] != kNone && f.match[i] > i) {
            i = f.match[i] + 1;
            continue;
        }
        if (Is(f, i, ";") || Is(f, i, ",") || Is(f, i, "}") || Is(f, i, ")") || Is(f, i, "]")) return i;
        ++i;
    }
    return i;
}

// Constants of a function are its locals (see Scanner::assignments), not names of the tree.
bool InsideFunction(const ParsedFile& f, size_t i) {
    for (int fr = f.frameAt[i]; fr > 0; fr = f.frames[static_cast<size_t>(fr)].parent) {
        if (f.frames[static_cast<size_t>(fr)].type == FrameType::Function) return true;
    }
    return false;
}

void CollectConstants(const ParsedFile& f, size_t fileIndex, std::vector<Constant>& out) {
    // Enumerators.
    for (const Frame& frame : f.frames) {
        if (frame.type != FrameType::Enum || frame.close == kNone) continue;
        std::optional<int64_t> previous = -1;
        size_t i = frame.open + 1;
        while (i < frame.close) {
            if (!IsIdent(f, i)) {
                ++i;
                continue;
            }
            Constant c;
            c.name = f.tokens[i].text;
            c.file = fileIndex;
            c.scope = ScopePath(f, i, c.lastScopeIsEnum);
            size_t end;
            if (Is(f, i + 1, "=")) {
                c.begin = i + 2;
                end = InitialiserEnd(f, i + 2);
                c.end = end;
                std::optional<int64_t> literal;
                if (end == c.begin + 1 && f.tokens[c.begin].kind == TokenKind::Number) literal = IntegerValue(f.tokens[c.begin].text);
                previous = literal;
            } else {
                end = InitialiserEnd(f, i + 1);
                if (previous) {
                    c.value = *previous + 1;
                    previous = c.value;
                }
            }
            if (c.value || c.end > c.begin) out.push_back(std::move(c));
            i = end + 1;
        }
    }
    // "const" and "constexpr" variables of an integral type.
    for (size_t i = 1; i + 1 < f.tokens.size(); ++i) {
        if (!IsIdent(f, i) || !(Is(f, i + 1, "=") || Is(f, i + 1, "{"))) continue;
        if (f.frames[static_cast<size_t>(f.frameAt[i])].type == FrameType::Enum || InsideFunction(f, i)) continue;
        bool constant = false, integral = false, plain = true;
        size_t k = i;
        while (k > 0) {
            const Token& t = f.tokens[k - 1];
            if (t.kind == TokenKind::Punct && (t.text == ";" || t.text == "{" || t.text == "}" || t.text == ":")) break;
            if (t.kind == TokenKind::Punct && t.text != "::") {
                plain = false;
                break;
            }
            if (t.text == "const" || t.text == "constexpr") constant = true;
            if (IsIntegralTypeName(t.text)) integral = true;
            --k;
        }
        if (!plain || !constant || !integral || k == i) continue;
        Constant c;
        c.name = f.tokens[i].text;
        c.file = fileIndex;
        c.scope = ScopePath(f, i, c.lastScopeIsEnum);
        if (Is(f, i + 1, "=")) {
            c.begin = i + 2;
            c.end = InitialiserEnd(f, i + 2);
        } else {
            if (f.match[i + 1] == kNone) continue;
            c.begin = i + 2;
            c.end = f.match[i + 1];
        }
        if (c.end > c.begin) out.push_back(std::move(c));
    }
}

class Scanner {
public:
    explicit Scanner(const std::vector<SourceFile>& sources) {
        files_.reserve(sources.size());
        for (const SourceFile& s : sources) {
            ParsedFile f;
            f.path = s.path;
            f.tokens = Tokenize(s.text);
            MatchBrackets(f);
            BuildFrames(f);
            for (size_t i = 0; i + 4 < f.tokens.size(); ++i) {  // namespace a = b::c;
                if (Is(f, i, "namespace") && IsIdent(f, i + 1) && Is(f, i + 2, "=")) {
                    size_t k = i + 3;
                    while (IsIdent(f, k + 2) && Is(f, k + 1, "::")) k += 2;
                    if (IsIdent(f, k)) f.aliases[f.tokens[i + 1].text] = f.tokens[k].text;
                }
            }
            files_.push_back(std::move(f));
        }
        for (size_t i = 0; i < files_.size(); ++i) CollectConstants(files_[i], i, constants_);
        for (size_t i = 0; i < constants_.size(); ++i) byName_.emplace(constants_[i].name, i);
    }

    CallScan run() {
        static const Sink kRoutines[] = {
            {"ShowCatalogError", 1, SinkKind::Message, -1},
            {"ShowCatalogWarning", 1, SinkKind::Message, -1},
            {"AskCatalogOkCancel", 1, SinkKind::Message, -1},
            {"AskCatalogYesNoCancel", 1, SinkKind::Message, -1},
            {"ShowCatalogMessageDialog", 1, SinkKind::Message, -1},
            {"FormatCatalogMessage", 0, SinkKind::Message, -1},
            // The libraries' requests to the host (the host client and the names libraries give them).
            {"showError", 1, SinkKind::Message, -1},
            {"showWarning", 1, SinkKind::Message, -1},
            {"askOkCancel", 1, SinkKind::Message, -1},
            {"RequestShowCatalogError", 1, SinkKind::Message, -1},
            {"RequestShowCatalogWarning", 1, SinkKind::Message, -1},
            {"RequestAskCatalogOkCancel", 1, SinkKind::Message, -1},
            // The help bar and the hover tips.
            {"ShowHelpBarText", 0, SinkKind::HelpId, -1},
            {"ShowHoverTip", 1, SinkKind::HelpId, -1},
            {"AddHoverTip", 1, SinkKind::HelpId, -1},
        };
        std::vector<Sink> work(std::begin(kRoutines), std::end(kRoutines));
        std::vector<Sink> seen;
        CallScan scan;
        while (!work.empty()) {
            Sink sink = work.back();
            work.pop_back();
            const bool known = std::any_of(seen.begin(), seen.end(), [&](const Sink& s) {
                return s.name == sink.name && s.index == sink.index && s.kind == sink.kind && (s.file == -1 || s.file == sink.file);
            });
            if (known) continue;
            seen.push_back(sink);
            scan.routines.push_back(sink.name);
            for (const Forward& fw : scanCalls(sink, scan)) work.push_back({fw.routine, fw.index, sink.kind, fw.file});
        }
        std::sort(scan.routines.begin(), scan.routines.end());
        scan.routines.erase(std::unique(scan.routines.begin(), scan.routines.end()), scan.routines.end());
        return scan;
    }

private:
    // Every call of the sink: its numbers go to the scan, the routines it passes through come back.
    std::vector<Forward> scanCalls(const Sink& sink, CallScan& scan) {
        std::vector<Forward> forwards;
        for (size_t fi = 0; fi < files_.size(); ++fi) {
            if (sink.file != -1 && static_cast<size_t>(sink.file) != fi) continue;
            const ParsedFile& f = files_[fi];
            for (size_t i = 0; i + 1 < f.tokens.size(); ++i) {
                if (!IsIdent(f, i) || f.tokens[i].text != sink.name || !Is(f, i + 1, "(") || f.match[i + 1] == kNone) continue;
                if (isDeclaration(f, i)) continue;
                std::vector<std::pair<size_t, size_t>> args = arguments(f, i + 1);
                if (sink.index >= args.size()) continue;
                if (std::any_of(args.begin(), args.end(), [&](const auto& a) { return hasTwoNamesInARow(f, a.first, a.second); }))
                    continue;  // a declaration with parameter names
                const auto [b, e] = args[sink.index];
                Values v = evaluate(fi, b, e, f.frameAt[i], 0);
                const int line = f.tokens[i].line;
                for (int64_t n : v.numbers) {
                    auto number = static_cast<int32_t>(n);
                    if (sink.kind == SinkKind::HelpId) {
                        if (number == 0) continue;
                        if (number > 0 && number < kLowHelpIdLimit) number += kLowHelpIdRaise;
                    }
                    scan.uses.push_back({number, f.path, line, sink.name});
                }
                for (const Forward& fw : v.forwards) forwards.push_back(fw);
                if (v.runTime) scan.runTime.push_back({f.path, line, sink.name, text(f, b, e)});
            }
        }
        return forwards;
    }

    static bool isDeclaration(const ParsedFile& f, size_t i) {
        size_t j = i;
        while (j >= 2 && Is(f, j - 1, "::") && IsIdent(f, j - 2)) j -= 2;
        if (j == 0) return false;
        const Token& prev = f.tokens[j - 1];
        if (prev.kind == TokenKind::Ident) return !IsExpressionKeyword(prev.text);
        return prev.text == "~";
    }

    static bool hasTwoNamesInARow(const ParsedFile& f, size_t b, size_t e) {
        for (size_t i = b; i + 1 < e; ++i) {
            if (IsIdent(f, i) && IsIdent(f, i + 1) && !IsExpressionKeyword(f.tokens[i].text)) return true;
        }
        return false;
    }

    static std::vector<std::pair<size_t, size_t>> arguments(const ParsedFile& f, size_t open) {
        std::vector<std::pair<size_t, size_t>> args;
        const size_t close = f.match[open];
        if (close == open + 1) return args;
        size_t start = open + 1;
        for (size_t i = open + 1; i <= close; ++i) {
            if (i < close && (Is(f, i, "(") || Is(f, i, "[") || Is(f, i, "{")) && f.match[i] != kNone && f.match[i] < close) {
                i = f.match[i];
                continue;
            }
            if (i == close || Is(f, i, ",")) {
                args.emplace_back(start, i);
                start = i + 1;
            }
        }
        return args;
    }

    static std::string text(const ParsedFile& f, size_t b, size_t e) {
        std::string out;
        for (size_t i = b; i < e; ++i) {
            const bool word = f.tokens[i].kind == TokenKind::Ident || f.tokens[i].kind == TokenKind::Number;
            if (word && i > b && (IsIdent(f, i - 1) || f.tokens[i - 1].kind == TokenKind::Number)) out += ' ';
            out += f.tokens[i].text;
        }
        return out;
    }

    // Index of the first token at bracket depth 0 in [b, e) with the text, else kNone.
    static size_t topLevel(const ParsedFile& f, size_t b, size_t e, const char* text) {
        for (size_t i = b; i < e; ++i) {
            if ((Is(f, i, "(") || Is(f, i, "[") || Is(f, i, "{")) && f.match[i] != kNone && f.match[i] < e) {
                i = f.match[i];
                continue;
            }
            if (Is(f, i, text)) return i;
        }
        return kNone;
    }

    Values evaluate(size_t fi, size_t b, size_t e, int frame, int depth) {
        const ParsedFile& f = files_[fi];
        if (depth > kMaxDepth) return RunTime();
        while (e > b + 1 && Is(f, b, "(") && f.match[b] == e - 1) {
            ++b;
            --e;
        }
        if (e <= b) return RunTime();
        // A C-style cast to an integral type.
        if (Is(f, b, "(") && f.match[b] != kNone && f.match[b] + 1 < e && f.match[b] == b + 2 && IsIntegralTypeName(f.tokens[b + 1].text))
            return evaluate(fi, b + 3, e, frame, depth + 1);
        // c ? x : y
        if (size_t q = topLevel(f, b, e, "?"); q != kNone) {
            int nested = 0;
            for (size_t i = q + 1; i < e; ++i) {
                if ((Is(f, i, "(") || Is(f, i, "[") || Is(f, i, "{")) && f.match[i] != kNone && f.match[i] < e) {
                    i = f.match[i];
                    continue;
                }
                if (Is(f, i, "?")) ++nested;
                if (Is(f, i, ":")) {
                    if (nested-- > 0) continue;
                    Values v = evaluate(fi, q + 1, i, frame, depth + 1);
                    v.merge(evaluate(fi, i + 1, e, frame, depth + 1));
                    return v;
                }
            }
            return RunTime();
        }
        // a + b, a - b (the last binary one splits, so that a - b - c is (a - b) - c).
        for (size_t i = e - 1; i > b; --i) {
            if ((Is(f, i, ")") || Is(f, i, "]") || Is(f, i, "}")) && f.match[i] != kNone && f.match[i] >= b) {
                i = f.match[i];
                if (i == b) break;
                continue;
            }
            if (!Is(f, i, "+") && !Is(f, i, "-")) continue;
            const Token& left = f.tokens[i - 1];
            const bool binary = left.kind == TokenKind::Ident || left.kind == TokenKind::Number || left.text == ")" || left.text == "]";
            if (!binary) continue;
            Values l = evaluate(fi, b, i, frame, depth + 1), r = evaluate(fi, i + 1, e, frame, depth + 1);
            if (!l.fixed() || !r.fixed()) return RunTime();
            Values v;
            for (int64_t x : l.numbers)
                for (int64_t y : r.numbers) v.numbers.insert(Is(f, i, "+") ? x + y : x - y);
            return v;
        }
        if (Is(f, b, "-") || Is(f, b, "+")) {
            Values inner = evaluate(fi, b + 1, e, frame, depth + 1);
            if (!inner.fixed()) return RunTime();
            Values v;
            for (int64_t x : inner.numbers) v.numbers.insert(Is(f, b, "-") ? -x : x);
            return v;
        }
        // static_cast<T>(x) and T(x) for an integral T.
        if (Is(f, b, "static_cast") && Is(f, b + 1, "<")) {
            size_t open = b + 2;
            while (open < e && !Is(f, open, "(")) ++open;
            if (open < e && f.match[open] == e - 1) return evaluate(fi, open + 1, e - 1, frame, depth + 1);
            return RunTime();
        }
        if (IsIdent(f, b) && IsIntegralTypeName(f.tokens[b].text) && Is(f, b + 1, "(") && f.match[b + 1] == e - 1)
            return evaluate(fi, b + 2, e - 1, frame, depth + 1);
        if (e == b + 1 && f.tokens[b].kind == TokenKind::Number) {
            if (auto value = IntegerValue(f.tokens[b].text)) {
                Values v;
                v.numbers.insert(*value);
                return v;
            }
            return RunTime();
        }
        // A (qualified) name.
        std::vector<std::string> parts;
        size_t i = b;
        if (Is(f, i, "::")) ++i;
        while (i < e && IsIdent(f, i)) {
            parts.push_back(f.tokens[i].text);
            if (i + 1 == e) break;
            if (!Is(f, i + 1, "::")) return RunTime();
            i += 2;
        }
        if (parts.empty() || i + 1 != e) return RunTime();
        return resolve(fi, parts, frame, depth);
    }

    Values resolve(size_t fi, std::vector<std::string> parts, int frame, int depth) {
        const ParsedFile& f = files_[fi];
        const std::string name = parts.back();
        parts.pop_back();
        if (parts.empty()) {
            for (int fr = frame; fr > 0; fr = f.frames[static_cast<size_t>(fr)].parent) {
                const Frame& scope = f.frames[static_cast<size_t>(fr)];
                if (scope.type != FrameType::Function) continue;
                auto p = std::find(scope.params.begin(), scope.params.end(), name);
                if (p != scope.params.end()) {
                    if (scope.name.empty()) return RunTime();
                    Values v;
                    v.forwards.push_back({scope.name, static_cast<size_t>(p - scope.params.begin()),
                                          scope.fileLocal ? static_cast<int>(fi) : -1});
                    return v;
                }
                if (std::optional<Values> local = assignments(fi, scope, name, depth)) return *local;
            }
        }
        if (!parts.empty()) {
            auto alias = f.aliases.find(parts.front());
            if (alias != f.aliases.end()) parts.front() = alias->second;
        }
        // Candidates: the same file first, then the whole tree; they must agree.
        for (int pass = 0; pass < 2; ++pass) {
            std::set<int64_t> values;
            bool unknown = false, any = false;
            auto range = byName_.equal_range(name);
            for (auto it = range.first; it != range.second; ++it) {
                const Constant& c = constants_[it->second];
                if (pass == 0 && c.file != fi) continue;
                if (!scopeMatches(c, parts)) continue;
                any = true;
                Values v = constantValue(it->second, depth + 1);
                if (!v.fixed()) unknown = true;
                values.insert(v.numbers.begin(), v.numbers.end());
            }
            if (!any) continue;
            if (unknown || values.size() != 1) return RunTime();
            Values v;
            v.numbers = values;
            return v;
        }
        return RunTime();
    }

    static bool scopeMatches(const Constant& c, const std::vector<std::string>& qualifiers) {
        if (qualifiers.empty()) return true;
        auto endsWith = [&](const std::vector<std::string>& path) {
            return path.size() >= qualifiers.size() && std::equal(qualifiers.rbegin(), qualifiers.rend(), path.rbegin());
        };
        if (endsWith(c.scope)) return true;
        if (c.lastScopeIsEnum && !c.scope.empty()) {  // an unscoped enumerator is also named without its enum
            std::vector<std::string> outer(c.scope.begin(), c.scope.end() - 1);
            return endsWith(outer);
        }
        return false;
    }

    Values constantValue(size_t index, int depth) {
        const Constant& c = constants_[index];
        if (c.value) {
            Values v;
            v.numbers.insert(*c.value);
            return v;
        }
        const ParsedFile& f = files_[c.file];
        return evaluate(c.file, c.begin, c.end, f.frameAt[c.begin], depth);
    }

    // The values a local variable of the function takes: each "name = x", "T name{x}", "T name(x)".
    std::optional<Values> assignments(size_t fi, const Frame& scope, const std::string& name, int depth) {
        const ParsedFile& f = files_[fi];
        if (scope.open == kNone || scope.close == kNone) return std::nullopt;
        Values v;
        bool found = false;
        for (size_t i = scope.open + 1; i < scope.close; ++i) {
            if (!IsIdent(f, i) || f.tokens[i].text != name) continue;
            const Token& prev = f.tokens[i - 1];
            if (prev.text == "." || prev.text == "->" || prev.text == "::") continue;
            size_t b = kNone, e = kNone;
            if (Is(f, i + 1, "=")) {
                b = i + 2;
                e = InitialiserEnd(f, i + 2);
            } else if ((Is(f, i + 1, "{") || Is(f, i + 1, "(")) && f.match[i + 1] != kNone &&
                       (prev.kind == TokenKind::Ident && !IsExpressionKeyword(prev.text))) {
                b = i + 2;
                e = f.match[i + 1];
            }
            if (b == kNone) continue;
            found = true;
            v.merge(evaluate(fi, b, e, f.frameAt[i], depth + 1));
        }
        if (!found) return std::nullopt;
        return v;
    }

    std::vector<ParsedFile> files_;
    std::vector<Constant> constants_;
    std::multimap<std::string, size_t> byName_;
};

bool IsSourceFile(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".cc" || ext == ".cxx" || ext == ".h" || ext == ".hpp" || ext == ".hh";
}

}  // namespace

CallScan ScanCatalogueCalls(const std::vector<SourceFile>& files) { return Scanner(files).run(); }

std::vector<SourceFile> ReadSourceTree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<SourceFile> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end; it != end;
         it.increment(ec)) {
        if (ec) break;
        const fs::path& p = it->path();
        const std::string name = p.filename().string();
        if (it->is_directory(ec)) {
            if (name.empty() || name[0] == '.' || name == "tests" || fs::exists(p / "CMakeCache.txt")) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec) || !IsSourceFile(p)) continue;
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files.push_back({fs::relative(p, root).generic_string(), text.str()});
    }
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

std::set<int32_t> RequiredNumbers(const CallScan& scan) {
    std::set<int32_t> numbers;
    for (const NumberUse& use : scan.uses) {
        if (use.number == kNoMessageNumber) continue;
        numbers.insert(use.number);
        if (use.number == kStatusMessage) numbers.insert(kOutOfMemoryMessage);
    }
    return numbers;
}

}  // namespace catalogue_calls
