// The condition language of the import on the one condition parser: the classification of each
// operand against the model of the file (data reference, number, function call, NULL, activity
// state, quoted text) and the import's table of operand types.
#include "libs/wfimport/condition_compiler.h"

#include "libs/wfimport/condition_call_rewriter.h"
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/import_text.h"
#include "platform/win32/bytes.h"
#include "shared/exprorder/condition_scan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

using condition_scan::FunctionSpec;
using condition_scan::TextEntry;
using Token = condition_scan::Entry;
using condition_scan::kData;
using condition_scan::kKind;
using condition_scan::kType;

constexpr size_t kOperandText = condition_scan::kTextChars;
constexpr uint8_t kLiteral = condition_scan::kConstant;
constexpr uint8_t kDataReference = condition_scan::kField;
constexpr uint8_t kOperator = condition_scan::kOperatorEntry;
constexpr uint8_t kCallOrKeyword = condition_scan::kCall;
constexpr uint8_t kNullOrState = condition_scan::kWord;

// Operator codes.
enum : int {
    kAdd = 0, kSubtract = 1, kMultiply = 2, kDivide = 3, kOpen = 4, kClose = 5, kGreater = 6, kLess = 7,
    kEqual = 8, kJoin = 10, kOr = 11, kAnd = 12, kMod = 13, kGreaterEqual = 14, kLessEqual = 15,
    kNotEqual = 17, kNot = 18, kIs = 19,
};
constexpr int kRefused = -1;

constexpr FunctionSpec kFunctions[] = {
    {"OTHERWISE", 0, 0, 3, {-1, -1, -1}}, {"VALUE", 1, 1, 1, {0, -1, -1}},  {"SUBSTR", 2, 3, 0, {0, 1, 1}},
    {"LOWER", 1, 1, 0, {0, -1, -1}},      {"UPPER", 1, 1, 0, {0, -1, -1}},  {"_State", 0, 1, 11, {0, -1, -1}},
};

bool IsNumeric13(int t) { return t >= 1 && t <= 3; }
using expression_order::IsComparisonOperator;

// The import's type table: the result type of an operator over two operand types, or kRefused.
int ImportResultType(int code, int a, int b) {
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
        if (!IsComparisonOperator(code)) return kRefused;
        {
            const auto numeric = [](int x) { return IsNumeric13(x) || x == 7; };
            if (numeric(a) && numeric(b)) return 3;
            static constexpr int kSame[] = {0, 4, 5, 6, 8, 9, 10, 11};
            if (a == b && std::find(std::begin(kSame), std::end(kSame), a) != std::end(kSame)) return 3;
        }
        return kRefused;
    }
}


class ConditionCompiler final : public condition_scan::ConditionScanner {
public:
    ConditionCompiler(const ImportModel& model, const ImportProcess* process, const ConditionSource& source)
        : model_(model), process_(process), source_(source) {
        if (const ImportActivity* a = process ? process->FindActivity(source.activity) : nullptr)
            structure_ = a->outputStructure;
    }

    int32_t Compile() { return Scan(source_.text); }

private:
    int32_t Classify(const std::string& operand) override;
    int32_t ResultType(int32_t code, int32_t left, int32_t right) const override { return ImportResultType(code, left, right); }
    // Structure-typed operands must name the same last member.
    bool StructuresDiffer(const Token& left, const Token& right) const override { return LastMemberId(left) != LastMemberId(right); }
    const FunctionSpec* Functions(size_t* count) const override {
        *count = std::size(kFunctions);
        return kFunctions;
    }
    static int32_t LastMemberId(const Token& t) {
        int32_t id = 0;
        for (size_t i = 0; i < 4; ++i) {
            const int32_t v = bytes::load_i32(t.data(), condition_scan::kData + 4 + i * 8);
            if (v == 0) break;
            id = v;
        }
        return id;
    }
    int32_t TryDataReference(const std::string& operand);
    bool TryNumber(const std::string& operand);
    int32_t TryFunction(const std::string& operand);

    const ImportModel& model_;
    const ImportProcess* process_;
    ConditionSource source_;
    std::string structure_;
};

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
    Token token = condition_scan::MakeEntry(kDataReference, 0);
    bytes::store_i32(token.data() + kData, 0, prefixNumber);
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
        bytes::store_i32(token.data() + kData, 4 + e * 8, id);
        bytes::store_i32(token.data() + kData, 8 + e * 8, index);
        token[kType] = type;
    }
    stack_.push_back(token);
    lastType_ = token[kType];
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
    } else if (BelowTop() == -1 && stack_.back()[kKind] == kOperator && stack_.back()[kType] == kOpen) {
        if (integral) type = 1;
    } else if (stack_.back()[kKind] == kOperator && stack_.back()[kType] == kOpen) {
        if (integral) type = 1;
    } else {
        const int pending = stack_.back()[kKind] == kOperator ? stack_.back()[kType] : -1;
        const int left = stack_[stack_.size() - 2][kType];
        for (int candidate : {1, 2, 3}) {
            if (candidate == 1 && !integral) continue;
            if (ResultType(pending, left, candidate) != kRefused) {
                type = candidate;
                break;
            }
        }
    }
    if (type < 0) return false;
    Token token = TextEntry(kLiteral, static_cast<uint8_t>(type), std::string(4, '\0') + t);
    if (type == 1) bytes::store_i32(token.data() + kData, 0, static_cast<int32_t>(std::strtol(t.c_str(), nullptr, 10)));
    else bytes::store_f32(token.data() + kData, 0, static_cast<float>(std::strtod(t.c_str(), nullptr)));
    stack_.push_back(token);
    lastType_ = type;
    return true;
}

// -1 no function call, 0 pushed, else the result.
int32_t ConditionCompiler::TryFunction(const std::string& operand) {
    const std::string t = TrimmedText(operand);
    const FunctionSpec* fn = FunctionAt(t);
    if (!fn) return -1;
    size_t open = std::strlen(fn->name);
    while (open < t.size() && t[open] == ' ') ++open;
    if (open >= t.size() || t[open] != '(') return 30 - 6;
    const std::vector<std::string> args = condition_scan::SplitCallArguments(t, open).texts;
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
    PushChunks(kCallOrKeyword, static_cast<uint8_t>(fn->result), call);
    return 0;
}

int32_t ConditionCompiler::Classify(const std::string& operand) {
    const int32_t reference = TryDataReference(operand);
    if (reference == 0) return 0;
    if (TryNumber(operand)) return 0;
    const int32_t function = TryFunction(operand);
    if (function >= 0) return function;
    if (PushWordOrText(TrimmedText(operand), 255)) return 0;
    return reference > 0 ? reference : 12;
}

}  // namespace

int32_t ConvertCondition(const ImportModel& model, const ImportProcess* process, const ConditionSource& source,
                         std::vector<ExpressionRowBytes>& rows) {
    ConditionCompiler compiler(model, process, source);
    int32_t result = compiler.CheckOtherwise(source.text);
    if (result == -1) result = compiler.Compile();
    rows.clear();
    for (const condition_scan::Row& row : compiler.rows()) rows.emplace_back(row.begin(), row.end());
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
