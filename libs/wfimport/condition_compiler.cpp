// The condition compiler of the import: one pass over the text collecting operands and operators,
// a token stack reduced into rows by operator precedence, and the classification of each operand
// (data reference, number, function call, NULL, activity state, quoted text).
#include "libs/wfimport/condition_compiler.h"

#include "libs/wfimport/condition_call_rewriter.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/import_text.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Row layout.
constexpr size_t kRowNumber = 4;
constexpr size_t kRowOperator = 7;
constexpr size_t kRowLeft = 8;
constexpr size_t kRowRight = 46;
constexpr size_t kOperandBytes = 36;
constexpr size_t kOperandText = 35;

// Token kinds.
constexpr uint8_t kLiteral = '0';
constexpr uint8_t kDataReference = '1';
constexpr uint8_t kRowReference = '2';
constexpr uint8_t kOperator = '3';
constexpr uint8_t kCallOrKeyword = '4';
constexpr uint8_t kNullOrState = '5';

// Operator codes.
enum : int {
    kAdd = 0, kSubtract = 1, kMultiply = 2, kDivide = 3, kOpen = 4, kClose = 5, kGreater = 6, kLess = 7,
    kEqual = 8, kJoin = 10, kOr = 11, kAnd = 12, kMod = 13, kGreaterEqual = 14, kLessEqual = 15,
    kNotEqual = 17, kNot = 18, kIs = 19, kUnknown = 255,
};
constexpr int kRefused = -1;

struct Token {
    uint8_t kind = 0;
    uint8_t type = 0;
    std::array<uint8_t, kOperandBytes> operand{};
};

struct FunctionSpec {
    const char* name;
    int minArgs;
    int maxArgs;
    int result;
    int args[3];
};
constexpr FunctionSpec kFunctions[] = {
    {"OTHERWISE", 0, 0, 3, {-1, -1, -1}}, {"VALUE", 1, 1, 1, {0, -1, -1}},  {"SUBSTR", 2, 3, 0, {0, 1, 1}},
    {"LOWER", 1, 1, 0, {0, -1, -1}},      {"UPPER", 1, 1, 0, {0, -1, -1}},  {"_State", 0, 1, 11, {0, -1, -1}},
};

bool IsNumeric13(int t) { return t >= 1 && t <= 3; }
bool IsComparison(int c) {
    return c == kGreater || c == kLess || c == kEqual || c == kGreaterEqual || c == kLessEqual || c == kNotEqual ||
           c == kNot || c == kIs;
}
bool IsArithmetic(int c) { return c == kAdd || c == kSubtract || c == kMultiply || c == kDivide || c == kMod; }

// The import's type table: the result type of an operator over two operand types, or kRefused.
int ResultType(int code, int a, int b) {
    if (a == -1 && b == -1) return kRefused;
    if (a == -1) a = b;
    if (b == -1) b = a;
    if (a < 0 || a > 11 || b < 0 || b > 11) return kRefused;
    const auto either = [&](auto first, auto second) { return (first(a) && second(b)) || (first(b) && second(a)); };
    const auto is = [](int t) { return [t](int x) { return x == t; }; };
    const auto isScaled = [](int x) { return x >= 7 && x <= 9; };
    switch (code) {
    case kDivide:
    case kMod:
        if (IsNumeric13(a) && IsNumeric13(b)) return std::max(a, b);
        if (either(IsNumeric13, isScaled)) return std::max(a, b);
        if (a == b && isScaled(a)) return 2;
        return kRefused;
    case kMultiply:
        if (IsNumeric13(a) && IsNumeric13(b)) return std::max(a, b);
        if (either(IsNumeric13, isScaled)) return std::max(a, b);
        if (either(is(7), is(8))) return 9;
        return kRefused;
    case kAdd:
    case kSubtract:
        if (code == kAdd && a == 0 && b == 0) return 0;
        if (IsNumeric13(a) && IsNumeric13(b)) return std::max(a, b);
        if (either(IsNumeric13, is(7)) || (a == 7 && b == 7)) return 7;
        if (a == b && (a == 8 || a == 9)) return a;
        return kRefused;
    case kAnd:
    case kOr: return a == 3 && b == 3 ? 3 : kRefused;
    case kJoin:
        if (a == 0 && b <= 10) return b;
        if (b == 0 && a <= 10) return a;
        if (IsNumeric13(a) && IsNumeric13(b)) return std::max(a, b);
        if (either([](int x) { return IsNumeric13(x) || x == 7; }, is(7))) return 7;
        if (a == b && (a == 8 || a == 9 || a == 10)) return a;
        return kRefused;
    default:
        if (!IsComparison(code)) return kRefused;
        {
            const auto numeric = [](int x) { return IsNumeric13(x) || x == 7; };
            if (numeric(a) && numeric(b)) return 3;
            static constexpr int kSame[] = {0, 4, 5, 6, 8, 9, 10, 11};
            if (a == b && std::find(std::begin(kSame), std::end(kSame), a) != std::end(kSame)) return 3;
        }
        return kRefused;
    }
}


bool StartsNoCase(const std::string& text, size_t at, const char* word) {
    const size_t n = std::strlen(word);
    if (at + n > text.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}


Token TextToken(uint8_t kind, uint8_t type, const std::string& text) {
    Token t;
    t.kind = kind;
    t.type = type;
    std::memcpy(t.operand.data(), text.data(), std::min(text.size(), kOperandText));
    return t;
}

Token OperatorToken(int code) {
    Token t;
    t.kind = kOperator;
    t.type = static_cast<uint8_t>(code);
    return t;
}

class ConditionCompiler {
public:
    ConditionCompiler(const ImportModel& model, const ImportProcess* process, const ConditionSource& source)
        : model_(model), process_(process), source_(source) {
        if (const ImportActivity* a = process ? process->FindActivity(source.activity) : nullptr)
            structure_ = a->outputStructure;
    }

    int32_t CheckOtherwise() {
        const std::string text = source_.text + " ";
        if (Upper(text).find("OTHERWISE") == std::string::npos) return -1;
        const std::string t = TrimmedText(text);
        if (t.size() != 9 || !StartsNoCase(t, 0, "OTHERWISE")) return 15;
        return AddRow(kJoin, TextToken(kCallOrKeyword, 3, "OTHERWISE"), Token{});
    }

    int32_t Compile();
    const std::vector<ExpressionRowBytes>& rows() const { return rows_; }
    int lastType() const { return lastType_; }

private:
    size_t OperatorAt(const std::string& text, size_t i) const;
    int32_t Classify(const std::string& operand);
    int32_t TryDataReference(const std::string& operand);
    bool TryNumber(const std::string& operand);
    int32_t TryFunction(const std::string& operand);
    int32_t Precedence(int code);
    int32_t BuildRow(bool final);
    int32_t FlushParenthesis();
    int32_t AddRow(int code, const Token& left, const Token& right);
    void PushPieces(uint8_t kind, uint8_t type, const std::string& text);
    int BelowTop() const {
        if (stack_.size() < 2) return -1;
        const Token& t = stack_[stack_.size() - 2];
        return t.kind == kOperator ? t.type : -1;
    }

    const ImportModel& model_;
    const ImportProcess* process_;
    ConditionSource source_;
    std::string structure_;
    std::vector<Token> stack_;
    std::vector<ExpressionRowBytes> rows_;
    int lastType_ = -1;
    int level_ = -1;
};

size_t ConditionCompiler::OperatorAt(const std::string& text, size_t i) const {
    if (std::strchr("!()*+-/<=>", text[i]) != nullptr && text[i] != 0) return 1;
    if (i > 0 && text[i - 1] != ' ' && text[i - 1] != ')') return 0;
    for (const char* word : {"NOT", "MOD", "AND", "IS", "OR"}) {
        const size_t n = std::strlen(word);
        if (!StartsNoCase(text, i, word)) continue;
        const char after = i + n < text.size() ? text[i + n] : 0;
        if (after != 0 && after != ' ' && after != '(') continue;
        return n;
    }
    return 0;
}

int32_t ConditionCompiler::AddRow(int code, const Token& left, const Token& right) {
    if (rows_.size() >= 100) return 41;  // two-digit row numbers
    ExpressionRowBytes row(kExpressionRowBytes, 0);
    char number[4] = {};
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(rows_.size()));
    std::memcpy(row.data() + kRowNumber, number, 3);
    row[kRowOperator] = static_cast<uint8_t>(code);
    row[kRowLeft] = left.kind;
    row[kRowLeft + 1] = left.type;
    std::memcpy(row.data() + kRowLeft + 2, left.operand.data(), kOperandBytes);
    row[kRowRight] = right.kind;
    row[kRowRight + 1] = right.type;
    std::memcpy(row.data() + kRowRight + 2, right.operand.data(), kOperandBytes);
    rows_.push_back(std::move(row));
    return 0;
}

Token RowReferenceToken(size_t index, int type) {
    char number[8] = {};
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(index));
    return TextToken(kRowReference, static_cast<uint8_t>(type), number);
}

// Structure-typed operands must name the same last member.
int32_t LastMemberId(const Token& t) {
    int32_t id = 0;
    for (size_t i = 0; i < 4; ++i) {
        const int32_t v = bytes::load_i32(t.operand.data(), 4 + i * 8);
        if (v == 0) break;
        id = v;
    }
    return id;
}

int32_t ConditionCompiler::BuildRow(bool final) {
    if (stack_.size() < 3) return 14;
    const Token right = stack_[stack_.size() - 1];
    const Token oper = stack_[stack_.size() - 2];
    const Token left = stack_[stack_.size() - 3];
    if (oper.kind != kOperator || left.kind == kOperator || right.kind == kOperator) return 14;
    const int code = oper.type;
    const int type = ResultType(code, left.type, right.type);
    if (type == kRefused) return 13;
    if ((left.type == 4 || right.type == 4) && left.kind == kDataReference && right.kind == kDataReference &&
        LastMemberId(left) != LastMemberId(right))
        return 13;
    if (const int32_t r = AddRow(code, left, right); r != 0) return r;
    stack_.resize(stack_.size() - 3);
    if (!(final && stack_.empty())) stack_.push_back(RowReferenceToken(rows_.size() - 1, type));
    lastType_ = type;
    return 0;
}

int32_t ConditionCompiler::FlushParenthesis() {
    while (stack_.size() >= 3 && BelowTop() != kOpen)
        if (const int32_t r = BuildRow(false); r != 0) return r;
    if (stack_.size() < 2 || BelowTop() != kOpen) return 14;
    const Token inner = stack_.back();
    Token close;
    close.kind = 8;
    close.type = 8;
    std::memcpy(close.operand.data(), "999\0" "999", 8);
    if (const int32_t r = AddRow(kOpen, inner, close); r != 0) return r;
    stack_.resize(stack_.size() - 2);
    stack_.push_back(RowReferenceToken(rows_.size() - 1, inner.type));
    lastType_ = inner.type;
    const int below = stack_.size() >= 3 ? BelowTop() : -1;
    if (below == kAdd) level_ = 3;
    else if (below == kSubtract) level_ = 4;
    else if (below == kMultiply) level_ = 5;
    else if (below == kDivide || below == kMod) level_ = 6;
    else if (IsComparison(below)) level_ = 2;
    else if (below == kOr) level_ = 0;
    else if (below == kAnd) level_ = 1;
    else level_ = -1;
    return 0;
}

int32_t ConditionCompiler::Precedence(int code) {
    const auto buildWhile = [&](auto belongs) -> int32_t {
        while (stack_.size() >= 3 && belongs(BelowTop()))
            if (const int32_t r = BuildRow(false); r != 0) return r;
        return 0;
    };
    int32_t r = 0;
    switch (code) {
    case kAdd:
        if (level_ >= 3) r = buildWhile([](int b) { return IsArithmetic(b); });
        level_ = 3;
        break;
    case kSubtract:
        if (level_ >= 4) r = buildWhile([](int b) { return b == kSubtract || b == kMultiply || b == kDivide || b == kMod; });
        level_ = 4;
        break;
    case kMultiply:
        if (level_ > 5) r = buildWhile([](int b) { return b == kDivide || b == kMod; });
        level_ = 5;
        break;
    case kDivide:
    case kMod: level_ = 6; break;
    case kOpen: level_ = -1; break;
    case kClose: return FlushParenthesis();
    case kOr:
        if (level_ >= 0) r = buildWhile([](int b) { return IsArithmetic(b) || IsComparison(b) || b == kAnd || b == kOr; });
        level_ = 0;
        break;
    case kAnd:
        if (level_ > 0) r = buildWhile([](int b) { return IsArithmetic(b) || IsComparison(b) || b == kAnd; });
        level_ = 1;
        break;
    default:
        if (!IsComparison(code)) return 0;  // a small-letter mod: no code, nothing pushed
        if (level_ > 1) r = buildWhile([](int b) { return IsArithmetic(b) || IsComparison(b); });
        level_ = 2;
        break;
    }
    if (r != 0) return r;
    stack_.push_back(OperatorToken(code));
    return 0;
}

void ConditionCompiler::PushPieces(uint8_t kind, uint8_t type, const std::string& text) {
    for (size_t at = 0; at < text.size() || at == 0; at += kOperandText) {
        if (at > 0) stack_.push_back(OperatorToken(kJoin));
        stack_.push_back(TextToken(kind, type, text.substr(at, kOperandText)));
        if (text.empty()) break;
    }
    lastType_ = type;
}

// 0 pushed; a positive code when the operand is no data reference.
int32_t ConditionCompiler::TryDataReference(const std::string& operand) {
    std::string t = TrimmedText(operand);
    if (t == "\"") return 32;
    if (!t.empty() && t.back() == '.') return 26;
    if (t.find("..") != std::string::npos) return 27;
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    std::string structure = structure_;
    int32_t prefixNumber = 0;
    const size_t colon = t.find(':');
    if (colon != std::string::npos) {
        std::string prefix = t.substr(0, colon);
        if (prefix.size() > 38) return 28;
        prefix.erase(std::remove_if(prefix.begin(), prefix.end(), [](char c) { return c == '"' || c == '\''; }), prefix.end());
        while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
        t = t.substr(colon + 1);
        if (TrimmedText(t).empty()) return 30;
        if (prefix == "_BLOCK") {
            const ImportProcess* enclosing = process_ ? process_->enclosing : nullptr;
            structure = enclosing ? enclosing->inputStructure : (process_ ? process_->inputStructure : std::string());
            prefixNumber = -1;
        } else {
            const ImportActivity* a = process_ ? process_->FindActivity(prefix) : nullptr;
            if (!a) return 25;  // a prefix naming no activity builds no reference
            structure = a->outputStructure;
            prefixNumber = a->number;
        }
    }
    // Path elements, each with an optional index.
    std::vector<std::string> elements;
    for (size_t at = 0;;) {
        const size_t dot = t.find('.', at);
        elements.push_back(t.substr(at, dot == std::string::npos ? std::string::npos : dot - at));
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    if (elements.size() > 4) return 36;
    Token token;
    token.kind = kDataReference;
    bytes::store_i32(token.operand.data(), 0, prefixNumber);
    for (size_t e = 0; e < elements.size(); ++e) {
        const std::string& element = elements[e];
        if (element.empty() || element.front() == ' ' || element.back() == ' ') return 32;
        char name[36] = {};
        const int32_t index = ParsePathComponent(element, name);
        const ImportStructureMember* member = nullptr;
        int32_t id = 0;
        uint8_t type = 0;
        int32_t arraySize = 0;
        if (const ImportDataItem* p = model_.FindPredefinedItem(name); p && e == 0) {
            id = p->id;
            type = p->type;
            structure = name;
        } else if ((member = model_.FindStructureMember(structure, name, &id)) != nullptr) {
            type = member->type;
            arraySize = member->arraySize;
            structure = member->type == 4 ? member->typeName : std::string(name);
        } else {
            return 32;
        }
        if (e + 1 < elements.size() && type != 4) return 34;
        if ((arraySize == 0 && index >= 0) || (arraySize > 0 && (index < 0 || index >= arraySize))) return 31;
        bytes::store_i32(token.operand.data(), 4 + e * 8, id);
        bytes::store_i32(token.operand.data(), 8 + e * 8, index);
        token.type = type;
    }
    stack_.push_back(token);
    lastType_ = token.type;
    return 0;
}

bool ConditionCompiler::TryNumber(const std::string& operand) {
    std::string t = TrimmedText(operand.substr(0, kOperandText));
    t.erase(std::remove(t.begin(), t.end(), ','), t.end());
    if (t.empty() || t.find_first_not_of("0123456789.") != std::string::npos) return false;
    const bool point = t.find('.') != std::string::npos;
    if (t.size() >= (point ? 9u : 8u)) return false;
    const bool integral = !point;
    int type = -1;
    if (stack_.size() < 2) {
        type = integral ? 1 : 2;
    } else if (BelowTop() == -1 && stack_.back().kind == kOperator && stack_.back().type == kOpen) {
        if (integral) type = 1;
    } else if (stack_.back().kind == kOperator && stack_.back().type == kOpen) {
        if (integral) type = 1;
    } else {
        const int pending = stack_.back().kind == kOperator ? stack_.back().type : -1;
        const int left = stack_[stack_.size() - 2].type;
        for (int candidate : {1, 2, 3}) {
            if (candidate == 1 && !integral) continue;
            if (ResultType(pending, left, candidate) != kRefused) {
                type = candidate;
                break;
            }
        }
    }
    if (type < 0) return false;
    Token token = TextToken(kLiteral, static_cast<uint8_t>(type), std::string(4, '\0') + t);
    if (type == 1) bytes::store_i32(token.operand.data(), 0, static_cast<int32_t>(std::strtol(t.c_str(), nullptr, 10)));
    else bytes::store_f32(token.operand.data(), 0, static_cast<float>(std::strtod(t.c_str(), nullptr)));
    stack_.push_back(token);
    lastType_ = type;
    return true;
}

// -1 no function call, 0 pushed, else the result.
int32_t ConditionCompiler::TryFunction(const std::string& operand) {
    const std::string t = TrimmedText(operand);
    const FunctionSpec* fn = nullptr;
    for (const FunctionSpec& f : kFunctions)
        if (StartsNoCase(Upper(t), 0, Upper(f.name).c_str())) fn = &f;
    if (!fn) return -1;
    size_t open = std::strlen(fn->name);
    while (open < t.size() && t[open] == ' ') ++open;
    if (open >= t.size() || t[open] != '(') return 30 - 6;
    std::vector<std::string> args;
    std::string current;
    int depth = 0;
    bool quoted = false;
    size_t at = open;
    for (; at < t.size(); ++at) {
        const char c = t[at];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(' && ++depth == 1) continue;
        if (!quoted && c == ')' && --depth == 0) break;
        if (!quoted && c == ',' && depth == 1) {
            args.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    args.push_back(current);
    int count = 0;
    for (size_t a = 0; a < args.size(); ++a) {
        const bool blank = TrimmedText(args[a]).empty();
        if (!blank) ++count;
        if (count > fn->maxArgs) return 26 - 6;
        ConditionSource nested = source_;
        nested.text = args[a];
        ConditionCompiler inner(model_, process_, nested);
        const int32_t r = inner.Compile();
        if (r == 37) {
            if (fn->minArgs != 0) return 28 - 6;
            continue;
        }
        if (r != 0 && r != 6 && r != 15) return r;
        const int declared = a < 3 ? fn->args[a] : -1;
        const auto group = [](int x) { return (x == 1 || x == 2 || x == 7) ? 1 : x; };
        if (group(inner.lastType()) != group(declared)) return 27 - 6;
        if (std::strcmp(fn->name, "_State") == 0) {
            const ImportActivity* own = process_ ? process_->FindActivity(source_.activity) : nullptr;
            if (!own || own->kind != 1) return 46 - 6;
            std::string target = TrimmedText(args[a]);
            target.erase(std::remove_if(target.begin(), target.end(), [](char c) { return c == '"' || c == '\''; }),
                         target.end());
            if (ConnectorJoinsPrograms(*process_, source_.activity, TrimmedText(target)) != 0) return 44 - 6;
        }
    }
    if (count < fn->minArgs) return 29 - 6;
    std::string call = t;
    RewriteConditionCall(source_.activity, call);
    PushPieces(kCallOrKeyword, static_cast<uint8_t>(fn->result), call);
    return 0;
}

int32_t ConditionCompiler::Classify(const std::string& operand) {
    const int32_t reference = TryDataReference(operand);
    if (reference == 0) return 0;
    if (TryNumber(operand)) return 0;
    const int32_t function = TryFunction(operand);
    if (function >= 0) return function;
    const std::string t = TrimmedText(operand);
    if (StartsNoCase(t, 0, "NULL")) {
        stack_.push_back(TextToken(kNullOrState, 255, t));
        lastType_ = 255;
        return 0;
    }
    for (const char* state : {"_Finished", "_ForceFinished", "_Expired", "_Skipped"}) {
        if (t.rfind(state, 0) == 0) {
            stack_.push_back(TextToken(kNullOrState, 11, t));
            lastType_ = 11;
            return 0;
        }
    }
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        PushPieces(kLiteral, 0, t);
        return 0;
    }
    return reference > 0 ? reference : 12;
}

int32_t ConditionCompiler::Compile() {
    std::string text = source_.text;
    if (TrimmedText(text).empty()) return 37;
    if (text.size() > kLongestConditionText) return 16;
    text += ' ';
    std::string operand;
    int state = 99, depth = 0, comparisons = 0, operands = 0;
    bool quoted = false;
    const size_t last = text.size() - 1;
    for (size_t i = 0; i < text.size();) {
        const size_t opLength = quoted ? 0 : OperatorAt(text, i);
        const char c = text[i];
        if (opLength == 0 && i != last) {
            if (!quoted && state == 7) return 19;
            if (c == '"') quoted = !quoted;
            else if (!quoted && (c == ' ' || c == '\r' || c == '\n') && state != 0) {
                ++i;
                continue;
            }
            if (operand.size() < kLongestConditionText) operand += c;
            state = 0;
            ++i;
            continue;
        }
        // "(" after a function name: the whole argument list belongs to the operand.
        if (c == '(' && !TrimmedText(operand).empty()) {
            const std::string name = Upper(TrimmedText(operand));
            bool isCall = false;
            for (const FunctionSpec& f : kFunctions) isCall = isCall || StartsNoCase(name, 0, Upper(f.name).c_str());
            if (isCall) {
                int callDepth = 0;
                bool inQuotes = false;
                size_t j = i;
                for (; j < last; ++j) {
                    const char d = text[j];
                    if (d == '"') inQuotes = !inQuotes;
                    if (!inQuotes && d == '(') ++callDepth;
                    if (!inQuotes && d == ')' && --callDepth < 0) return 11;
                    operand += d;
                    if (callDepth == 0) break;
                }
                i = std::min(j + 1, last);
                state = 0;
                continue;
            }
        }
        if (state == 0) {
            if (const int32_t r = Classify(operand); r != 0) return r;
            ++operands;
            operand.clear();
        }
        if (i == last) break;
        const int before = state;
        std::string word = text.substr(i, opLength);
        if (opLength == 1 && i + 1 < text.size() &&
            ((c == '<' && (text[i + 1] == '>' || text[i + 1] == '=')) || ((c == '!' || c == '>') && text[i + 1] == '=')))
            word = text.substr(i, 2);
        if (before == 99 && c != '(') return 2;
        if ((before == 1 || (before >= 4 && before <= 9)) && c != '(') return 4;
        if ((before == 1 || before == 2 || before == 6) && c == '=') return 4;
        if (before == 2 && c != '(') return 5;
        const std::string upper = Upper(word);
        switch (c) {
        case '+': case '-': case '*': case '/': state = 1; break;
        case '(': state = 2; break;
        case ')': state = 3; break;
        case '!': ++comparisons; state = 7; break;
        case '<': ++comparisons; state = 5; break;
        case '=': ++comparisons; state = 6; break;
        case '>': ++comparisons; state = 4; break;
        default:
            if (upper == "OR" || upper == "AND") {
                state = upper == "OR" ? 8 : 9;
                if (comparisons == 1) comparisons = 0;
            }
            break;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return 11;
        if (word == "<>" || word == "!=" || word == "<=" || word == ">=") state = 6;
        int code = kUnknown;
        if (word == "+") code = kAdd;
        else if (word == "-") code = kSubtract;
        else if (word == "*") code = kMultiply;
        else if (word == "/") code = kDivide;
        else if (word == "MOD") code = kMod;  // capitals only
        else if (word == ">") code = kGreater;
        else if (word == ">=") code = kGreaterEqual;
        else if (word == "<") code = kLess;
        else if (word == "<=") code = kLessEqual;
        else if (word == "=") code = kEqual;
        else if (word == "<>" || word == "!=") code = kNotEqual;
        else if (word == "(") code = kOpen;
        else if (word == ")") code = kClose;
        else if (upper == "OR") code = kOr;
        else if (upper == "AND") code = kAnd;
        else if (upper == "NOT") code = kNot;
        else if (upper == "IS") code = kIs;
        if (const int32_t r = Precedence(code); r != 0) return r;
        i += word.size();
    }
    if (comparisons > 1) return 18;
    if (depth > 0) return 9;
    if (state == 1 || state == 2) return 10;
    if (operands < 2) return 15;
    if (stack_.size() > 1)
        while (!stack_.empty())
            if (const int32_t r = BuildRow(true); r != 0) return r;
    return 0;
}

}  // namespace

int32_t ConvertCondition(const ImportModel& model, const ImportProcess* process, const ConditionSource& source,
                         std::vector<ExpressionRowBytes>& rows) {
    ConditionCompiler compiler(model, process, source);
    int32_t result = compiler.CheckOtherwise();
    if (result == -1) result = compiler.Compile();
    rows = compiler.rows();
    return result;
}

int FlattenNewlines(std::string& text) {
    int replaced = 0;
    for (char& c : text)
        if (c == '\n') {
            c = ' ';
            replaced = 1;
        }
    return replaced;
}

void SingleToDoubleQuotes(std::string& text) { std::replace(text.begin(), text.end(), '\'', '"'); }

void CollapseDoubledQuotes(std::string& text) {
    if (text.size() > kConditionBufferBytes) text.resize(kConditionBufferBytes);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
    }
    text = out;
}

void StripEnclosingParentheses(std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos || text[first] != '(' || text[last] != ')' || last == first) return;
    int32_t depth = 0;
    bool quoted = false;
    for (size_t i = first; i <= last; ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (quoted) continue;
        if (text[i] == '(') ++depth;
        else if (text[i] == ')' && --depth == 0 && i != last) return;  // the first pair closes early
    }
    if (depth != 0 || quoted) return;
    text = text.substr(first + 1, last - first - 1);
}
