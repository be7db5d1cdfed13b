// One pass over the characters: a small state machine checks the order of operands and operators,
// an operand stack with operator precedence builds one row per operator application, and every
// operand is classified and resolved against the data fields, the process elements and the data
// structures.
#include "app/calc/expressions/condition_parser.h"

#include "app/calc/expression_services.h"
#include "app/calc/expressions/expression_rows.h"
#include "app/base/code_page_text.h"
#include "app/base/value_parsing.h"
#include "app/diagram/model/flow_lookups.h"
#include "app/diagram/model/upstream_walks.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/diagram/model/diagram_state.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "libs/currency/currency.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/exprorder/expression_order.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

namespace er = expression_row;
namespace eo = expression_operand;
namespace fe = field_entry;

using StackEntry = std::array<uint8_t, eo::kBytes>;
using BuiltRow = std::array<uint8_t, er::kBytes>;

constexpr int32_t kNoType = -1;
constexpr size_t kTokenLimit = 1495;
constexpr size_t kLongestCondition = 1494;
constexpr int32_t kPlainNumbers = 100;

// Operator codes of the rows and of the stack's operator entries.
namespace op {
constexpr int Add = 0, Subtract = 1, Multiply = 2, Divide = 3, Open = 4, Close = 5, Greater = 6, Less = 7,
              Equal = 8, Join = 10, Or = 11, And = 12, Mod = 13, GreaterEqual = 14, LessEqual = 15, NotEqual = 17,
              Not = 18, Is = 19, Unknown = 255;
}

struct FunctionSpec {
    const char* name;
    int minArgs;
    int maxArgs;  // -1: any number
    int result;
    int args[3];
};

constexpr FunctionSpec kFunctions[] = {
    {"OTHERWISE", 0, 0, 3, {-1, -1, -1}}, {"VALUE", 1, 1, 1, {0, -1, -1}},     {"SUBSTR", 2, 3, 0, {0, 1, 1}},
    {"LOWER", 1, 1, 0, {0, -1, -1}},      {"UPPER", 1, 1, 0, {0, -1, -1}},     {"_State", 0, 1, 11, {0, -1, -1}},
    {"abs", 1, 1, 1, {1, -1, -1}},        {"int", 1, 1, 1, {2, -1, -1}},       {"mod", 2, 2, 1, {2, 2, -1}},
    {"inset", 2, 2, 3, {0, 0, -1}},       {"hex", 1, 1, 0, {0, -1, -1}},       {"translate", 3, 3, 0, {0, 0, 0}},
    {"len", 1, 1, 0, {1, -1, -1}},        {"repeat", 2, 2, 0, {0, 1, -1}},     {"strloc", 2, 2, 1, {0, 0, -1}},
    {"strins", 3, 3, 0, {0, 0, 1}},       {"substitute", 3, 3, 0, {0, 0, 0}},  {"ltrim", 1, 2, 0, {0, 0, -1}},
    {"rtrim", 1, 2, 0, {0, 0, -1}},       {"trim", 1, 2, 0, {0, 0, -1}},       {"is_number", 1, 1, 3, {2, -1, -1}},
    {"min", 1, -1, 1, {1, -1, -1}},       {"max", 1, -1, 1, {1, -1, -1}},      {"substr", 2, 3, 0, {0, 1, 1}},
    {"lower", 1, 1, 0, {0, -1, -1}},      {"upper", 1, 1, 0, {0, -1, -1}},     {"is_null", 1, 1, 3, {2, -1, -1}},
};

// Editing mode 2 has its own functions; every other mode the first six.
std::pair<size_t, size_t> FunctionRange(uint8_t mode) { return mode == 2 ? std::pair<size_t, size_t>{6, 27} : std::pair<size_t, size_t>{0, 6}; }

bool EqualNoCase(const std::string& a, size_t at, const char* word) {
    const size_t n = std::strlen(word);
    if (at + n > a.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[at + i])) != std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    }
    return true;
}

std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

std::string LeadingTrimmed(const std::string& s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}

bool IsBlankChar(char c) { return c == ' ' || c == '\r' || c == '\n'; }
using expression_order::IsArithmeticOperator;
using expression_order::IsComparisonOperator;
using ScanState = expression_order::Scan;

bool OneOf(int t, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), t) != set.end(); }

// The type of an operator's result for its operand types, kNoType when they do not combine.
int ResultType(int code, int left, int right) {
    if (left == 99) left = 11;
    if (right == 99) right = 11;
    if (left == 255 && right == 255) return kNoType;
    if (left == 255) left = right;
    if (right == 255) right = left;
    const auto numeric = [](int a, int b) -> int {
        if (a == 1 && b == 1) return 1;
        if (OneOf(a, {1, 2}) && OneOf(b, {1, 2})) return 2;
        return kNoType;
    };
    const auto additive = [&](bool texts) -> int {
        if (texts && left == 0 && right == 0) return 0;
        if (const int n = numeric(left, right); n != kNoType) return n;
        if ((OneOf(left, {1, 2, 3}) && right == 7) || (left == 7 && OneOf(right, {1, 2, 3, 7}))) return 7;
        if (left == right && OneOf(left, {8, 9, 10})) return left;
        return kNoType;
    };
    const auto multiplicative = [&](bool dividing) -> int {
        if (const int n = numeric(left, right); n != kNoType) return n;
        if (OneOf(left, {1, 2, 3}) && OneOf(right, {7, 8, 9})) return right;
        if (OneOf(left, {7, 8, 9}) && OneOf(right, {1, 2, 3})) return left;
        if (!dividing && ((left == 7 && right == 8) || (left == 8 && right == 7))) return 9;
        if (dividing && left == right && OneOf(left, {7, 8, 9})) return 2;
        if (dividing && left == 10 && right == 10) return 7;
        return kNoType;
    };
    switch (code) {
    case op::Add: return additive(true);
    case op::Subtract: return additive(false);
    case op::Multiply: return multiplicative(false);
    case op::Divide:
    case op::Mod: return multiplicative(true);
    case op::Greater: case op::Less: case op::Equal: case op::GreaterEqual: case op::LessEqual: case op::NotEqual:
    case op::Not: case op::Is:
        if (left == 0 && right == 0) return 3;
        if (OneOf(left, {1, 2, 3, 7}) && OneOf(right, {1, 2, 3, 7})) return 3;
        if ((OneOf(left, {1, 2, 7, 10}) && right == 10) || (left == 10 && OneOf(right, {1, 2, 7}))) return 3;
        if (left == right && OneOf(left, {4, 5, 6, 8, 9, 11})) return 3;
        return kNoType;
    case op::Or:
    case op::And: return left == 3 && right == 3 ? 3 : kNoType;
    case op::Join:
        if (left == 0 && right >= 0 && right <= 10) return right;
        if (right == 0 && left >= 1 && left <= 10) return left;
        if (const int n = numeric(left, right); n != kNoType) return n;
        if (OneOf(left, {1, 2, 3}) && OneOf(right, {1, 2, 3})) return 3;
        if ((OneOf(left, {1, 2, 3}) && right == 7) || (left == 7 && OneOf(right, {1, 2, 3, 7}))) return 7;
        if (left == right && OneOf(left, {8, 9, 10})) return left;
        return kNoType;
    default: return kNoType;
    }
}

StackEntry MakeEntry(uint8_t kind, uint8_t type) {
    StackEntry e{};
    e[eo::kKind] = kind;
    e[eo::kType] = type;
    return e;
}

StackEntry OperatorEntry(int code) { return MakeEntry(eo::kOperatorEntry, static_cast<uint8_t>(code)); }

StackEntry TextEntry(uint8_t kind, uint8_t type, const std::string& text) {
    StackEntry e = MakeEntry(kind, type);
    std::memcpy(e.data() + eo::kData, text.data(), std::min(text.size(), eo::kTextChars));
    return e;
}

// A subscript "[n]" that ends the component; -1 for any other form.
int32_t ParseSubscript(const std::string& component) {
    const size_t open = component.find('[');
    if (open == std::string::npos || component.empty() || component.back() != ']') return -1;
    const std::string digits = component.substr(open + 1, component.size() - open - 2);
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return -1;
    return std::atoi(digits.c_str());
}

struct ListedField {
    int32_t id = 0;
    int type = 0;
    std::string name;
    int32_t arraySize = 0;
    uint8_t kind = 0;
};

// Whether the data field is a member of the structure (table 59).
bool IsMemberOf(int32_t structure, int32_t field) { return structure != 0 && IsDataItemFree(structure, field) == 0; }

// The array size of the field as a member of the structure (table 59 bytes 57-60), -1 when it is
// not a member.
int32_t MemberArraySize(int32_t structure, int32_t field) {
    RepoTableLock lock(59, 2);
    std::vector<std::vector<uint8_t>> members;
    if (lock.failed() || FindRecords(59, 2, &field, members) != repo_status::Ok) return -1;
    for (const auto& m : members) {
        if (m.size() >= 61 && bytes::load_i32(m.data(), 4) == structure) return bytes::load_i32(m.data(), 57);
    }
    return -1;
}

class ConditionParser final : public expression_order::OperandStack {
public:
    explicit ConditionParser(const ConditionParseRequest& request) : request_(request) {
        const auto* list = static_cast<const uint8_t*>(GlobalLock(request.fieldList));
        if (list != nullptr) {
            const size_t n = request.fieldCount > 1 ? static_cast<size_t>(request.fieldCount - 1) : 0;
            const size_t fits = GlobalSize(request.fieldList) / fe::kBytes;
            for (size_t i = 0; i < std::min(n, fits); ++i) {
                const uint8_t* e = list + i * fe::kBytes;
                ListedField f;
                f.id = bytes::load_i32(e, fe::kId);
                f.type = e[fe::kType];
                char name[fe::kNameBytes + 1] = {};
                std::memcpy(name, e + fe::kName, fe::kNameBytes);
                f.name = name;
                f.arraySize = bytes::load_i32(e, fe::kArraySize);
                f.kind = e[fe::kKind];
                fields_.push_back(f);
            }
            GlobalUnlock(request.fieldList);
        }
        if (const auto* pairs = static_cast<const uint8_t*>(GlobalLock(request.structures))) {
            const size_t fits = GlobalSize(request.structures) / 8;
            for (size_t i = 0; i < std::min(static_cast<size_t>(std::max(request.structureCount, 0)), fits); ++i)
                structures_.push_back(bytes::load_i32(pairs, i * 8 + 4));
            GlobalUnlock(request.structures);
        }
    }

    int32_t CheckOtherwise();
    int32_t ParseConditionText();
    const std::vector<BuiltRow>& rows() const { return rows_; }
    int lastType() const { return lastType_; }

private:
    int32_t Classify(const std::string& token);
    int32_t TryFieldReference(const std::string& token);
    int32_t TryPlainFieldName(const std::string& token);
    bool TryConstantOperand(const std::string& token);
    int32_t TryFunctionOperand(const std::string& token);
    int32_t ApplyPrecedence(int code);
    int32_t ReduceTopRow(bool final);
    int32_t ReduceParenthesis();
    int32_t AddRow(int code, const StackEntry& left, const StackEntry& right);
    void PushChunks(uint8_t kind, uint8_t type, const std::string& text);
    size_t DelimiterAt(const std::string& text, size_t i) const;
    int32_t ResolveScope(const std::string& scope, int32_t& scopeValue, int32_t& structure);
    int BelowTop() const {
        if (stack_.size() < 2) return -1;
        const StackEntry& e = stack_[stack_.size() - 2];
        return e[eo::kKind] == eo::kOperatorEntry ? e[eo::kType] : -1;
    }
    // The operand stack as the shared precedence step sees it.
    size_t Depth() const override { return stack_.size(); }
    int32_t OperatorBelowTop() const override { return BelowTop(); }
    int32_t ReduceTop() override { return ReduceTopRow(false); }
    int32_t CloseParenthesis() override { return ReduceParenthesis(); }
    void PushOperator(int32_t code) override { stack_.push_back(OperatorEntry(code)); }

    const ConditionParseRequest& request_;
    std::vector<ListedField> fields_;
    std::vector<int32_t> structures_;
    std::vector<StackEntry> stack_;
    std::vector<BuiltRow> rows_;
    int lastType_ = kNoType;
    int level_ = -1;
};

// The length of the operator that starts at i, 0 when none does. Words count as operators where a
// blank, "(" or the end follows and a blank, ")" or the start precedes; editing mode 2 writes and/or
// in lower case, so there the upper-case words are names.
size_t ConditionParser::DelimiterAt(const std::string& text, size_t i) const {
    if (std::strchr("!()*+-/<=>", text[i]) != nullptr && text[i] != 0) return 1;
    if (i > 0 && text[i - 1] != ' ' && text[i - 1] != ')') return 0;
    for (const char* word : {"NOT", "MOD", "AND", "IS", "OR"}) {
        const size_t n = std::strlen(word);
        if (!EqualNoCase(text, i, word)) continue;
        const char after = i + n < text.size() ? text[i + n] : 0;
        if (after != 0 && after != ' ' && after != '(') continue;
        if (request_.editingMode == 2 && (std::strcmp(word, "AND") == 0 || std::strcmp(word, "OR") == 0) &&
            text.compare(i, n, word) == 0)
            continue;
        return n;
    }
    return 0;
}

int32_t ConditionParser::CheckOtherwise() {
    std::string upper = request_.text + " ";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("OTHERWISE") == std::string::npos) return -1;
    const std::string t = Trimmed(request_.text);
    if (t.size() != 9 || !EqualNoCase(t, 0, "OTHERWISE")) return 15;
    StackEntry left = TextEntry(eo::kLiteral, 3, "OTHERWISE");
    return AddRow(op::Join, left, StackEntry{});
}

int32_t ConditionParser::AddRow(int code, const StackEntry& left, const StackEntry& right) {
    if (rows_.size() >= static_cast<size_t>(er::kMaxRows)) return parse_result::TooManyRows;
    BuiltRow row{};
    char number[4] = {};
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(rows_.size()));
    std::memcpy(row.data() + er::kNumber, number, 3);
    row[er::kOperator] = static_cast<uint8_t>(code);
    std::memcpy(row.data() + er::kLeft, left.data(), eo::kBytes);
    std::memcpy(row.data() + er::kRight, right.data(), eo::kBytes);
    row[er::kMode] = request_.editingMode;
    rows_.push_back(row);
    return 0;
}

StackEntry RowReference(size_t rowIndex, int type) {
    StackEntry e = MakeEntry(eo::kRowReference, static_cast<uint8_t>(type));
    char number[8] = {};
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(rowIndex));
    std::memcpy(e.data() + eo::kData, number, 4);
    return e;
}

// Compares the first four values after the scope of two structure references (field id,
// subscript, field id, subscript), each taken up to its first zero.
bool StructPathsDiffer(const StackEntry& a, const StackEntry& b) {
    const auto key = [](const StackEntry& e) {
        int32_t value = 0;
        for (size_t i = 0; i < 4; ++i) {
            const int32_t v = bytes::load_i32(e.data(), eo::kData + 4 + i * 4);
            if (v == 0) break;
            value = v;
        }
        return value;
    };
    return key(a) != key(b);
}

int32_t ConditionParser::ReduceTopRow(bool final) {
    if (stack_.size() < 3) return 14;
    const StackEntry right = stack_[stack_.size() - 1];
    const StackEntry oper = stack_[stack_.size() - 2];
    const StackEntry left = stack_[stack_.size() - 3];
    // A condition that ends with an operator leaves one where an operand belongs.
    if (oper[eo::kKind] != eo::kOperatorEntry || left[eo::kKind] == eo::kOperatorEntry ||
        right[eo::kKind] == eo::kOperatorEntry)
        return 14;
    const int code = oper[eo::kType];
    const int type = ResultType(code, left[eo::kType], right[eo::kType]);
    if (type == kNoType) return 13;
    if ((left[eo::kType] == 4 || right[eo::kType] == 4) && left[eo::kKind] == eo::kField &&
        right[eo::kKind] == eo::kField && StructPathsDiffer(left, right))
        return 13;
    if (const int32_t r = AddRow(code, left, right); r != 0) return r;
    stack_.resize(stack_.size() - 3);
    if (!(final && stack_.empty())) stack_.push_back(RowReference(rows_.size() - 1, type));
    lastType_ = type;
    return 0;
}

int32_t ConditionParser::ReduceParenthesis() {
    while (stack_.size() >= 3 && BelowTop() != op::Open) {
        if (const int32_t r = ReduceTopRow(false); r != 0) return r;
    }
    if (stack_.size() < 2 || BelowTop() != op::Open) return 14;
    const StackEntry inner = stack_.back();
    StackEntry close = MakeEntry(eo::kParenthesisClose, 8);
    std::memcpy(close.data() + eo::kData, "999\0" "999", 8);
    if (const int32_t r = AddRow(op::Open, inner, close); r != 0) return r;
    stack_.resize(stack_.size() - 2);
    stack_.push_back(RowReference(rows_.size() - 1, inner[eo::kType]));
    lastType_ = inner[eo::kType];
    level_ = stack_.size() >= 3 ? expression_order::PrecedenceLevel(BelowTop()) : -1;
    return 0;
}

int32_t ConditionParser::ApplyPrecedence(int code) { return expression_order::ApplyPrecedence(*this, code, level_); }

void ConditionParser::PushChunks(uint8_t kind, uint8_t type, const std::string& text) {
    for (size_t at = 0; at < text.size() || at == 0; at += eo::kTextChars) {
        if (at > 0) stack_.push_back(OperatorEntry(op::Join));
        stack_.push_back(TextEntry(kind, type, text.substr(at, eo::kTextChars)));
        if (text.empty()) break;
    }
    lastType_ = type;
}

int32_t ConditionParser::ResolveScope(const std::string& scope, int32_t& scopeValue, int32_t& structure) {
    if (scope == "_BLOCK") {
        std::vector<uint8_t> record(734, 0);
        if (ReadOpenProcessRecord(CurrentProcessId(), record.data()) != 0) return 29;
        structure = bytes::load_i32(record.data(), 448);
        scopeValue = -1;
        return 0;
    }
    if (scope.size() < 4 || scope[scope.size() - 3] != '_') return 29;
    std::string name = scope.substr(0, scope.size() - 3);
    const std::string number = scope.substr(scope.size() - 2);
    name.resize(235, ' ');
    std::vector<std::vector<uint8_t>> elements;
    {
        RepoTableLock lock(15, 3);
        if (lock.failed() || FindRecords(15, 3, name.data(), elements) != repo_status::Ok || elements.empty()) return 29;
    }
    for (const auto& e : elements) {
        if (e.size() <= 404 + 4) continue;
        if (e[350] != 1 || std::memcmp(e.data() + 248, number.data(), 2) == 0) {
            const int32_t id = bytes::load_i32(e.data(), 4);
            // The current element's kind comes from its shape in the diagram.
            uint8_t currentKind = 0;
            {
                ElementArray array;
                if (array.valid(request_.currentElementIndex)) currentKind = array.at(request_.currentElementIndex)[20];
            }
            if (!IsActivityUpstream(request_.currentElementId, currentKind, id)) return -25;
            structure = bytes::load_i32(e.data(), 404);
            scopeValue = id;
            return 0;
        }
    }
    // Elements of that name exist, but none with that number: no such element either.
    return 29;
}

// 0 pushed; a positive code means the token is not a field reference (it may still be another
// operand); a negative one is the parse result.
int32_t ConditionParser::TryFieldReference(const std::string& token) {
    const std::string t = Trimmed(token);
    // A quoted text is never a field reference, whatever points it holds.
    if (!t.empty() && t.front() == '"') return 32;
    if (!t.empty() && t.back() == '.') return -26;
    if (t.find("..") != std::string::npos) return -27;
    int32_t scopeValue = 0, scopeStructure = 0;
    bool hasScope = false;
    std::string rest = t;
    const size_t colon = t.find(':');
    if (colon != std::string::npos) {
        const std::string scope = t.substr(0, colon);
        if (scope.size() > 238) return 28;
        const int32_t r = ResolveScope(scope, scopeValue, scopeStructure);
        if (r != 0) return r;
        hasScope = true;
        rest = t.substr(colon + 1);
        if (Trimmed(rest).empty() || rest.substr(0, rest.find('.')) == scope) return -30;
    }
    std::vector<std::string> components;
    for (size_t from = 0;;) {
        const size_t dot = rest.find('.', from);
        components.push_back(rest.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    std::vector<const ListedField*> chosen;
    std::vector<int32_t> subscripts;
    for (size_t k = 0; k < components.size(); ++k) {
        const std::string& c = components[k];
        if (c.empty() || c.front() == ' ' || c.back() == ' ') return 32;
        std::string name = Trimmed(c.substr(0, 35));
        name = name.substr(0, name.find('['));
        const ListedField* first = nullptr;
        const ListedField* second = nullptr;
        for (const ListedField& f : fields_) {
            char normalized[64] = {};
            std::snprintf(normalized, sizeof normalized, "%s", f.name.c_str());
            NormalizeFullWidthSymbols(normalized, sizeof normalized);
            if (name != normalized) continue;
            if (first == nullptr) first = &f;
            else if (second == nullptr) second = &f;
        }
        if (first == nullptr) return 32;
        const ListedField* field = first;
        if (k > 0 && field->kind != 0 && !IsMemberOf(chosen[k - 1]->id, field->id) && second != nullptr) field = second;
        const int32_t subscript = ParseSubscript(c);
        int32_t size = -1;
        if (k == 0) {
            for (int32_t s : structures_) size = std::max(size, MemberArraySize(s, field->id));
        } else {
            size = MemberArraySize(chosen[k - 1]->id, field->id);
        }
        if (size < 0) size = field->arraySize;
        if (size > 0 ? (subscript < 0 || subscript >= size) : subscript >= 0) return -31;
        chosen.push_back(field);
        subscripts.push_back(subscript);
    }
    const ListedField* head = chosen.front();
    if (head->kind == 0 || head->kind == 2) {
        std::vector<int32_t> reference;
        if (hasScope) reference.push_back(scopeStructure);
        else reference = structures_;
        if (!reference.empty() &&
            std::none_of(reference.begin(), reference.end(), [&](int32_t s) { return IsMemberOf(s, head->id); }))
            return -33;
    }
    if (head->kind != 0 && chosen.size() == 1 && head->kind != 3) return -33;
    for (size_t k = 0; k + 1 < chosen.size(); ++k) {
        if (chosen[k]->type != 4) return chosen.size() > 4 ? -36 : -34;
        if (!IsMemberOf(chosen[k]->id, chosen[k + 1]->id)) return chosen.size() > 4 ? -36 : -35;
    }
    if (chosen.size() > 4) return -36;
    StackEntry e = MakeEntry(eo::kField, static_cast<uint8_t>(chosen.back()->type));
    bytes::store_i32(e.data(), eo::kData, scopeValue);
    for (size_t k = 0; k < chosen.size(); ++k) {
        bytes::store_i32(e.data(), eo::kData + 4 + k * 8, chosen[k]->id);
        bytes::store_i32(e.data(), eo::kData + 8 + k * 8, subscripts[k]);
    }
    stack_.push_back(e);
    lastType_ = chosen.back()->type;
    return 0;
}

int32_t ConditionParser::TryPlainFieldName(const std::string& token) {
    const std::string t = Trimmed(token.substr(0, 35));
    int32_t value = 1;
    for (const ListedField& f : fields_) {
        const size_t n = std::min(f.name.size(), t.size());
        if (f.name.compare(0, n, t, 0, n) != 0) {
            // An array field met before keeps its answer: it lacked a valid subscript.
            if (value != -6) value = 1;
            continue;
        }
        int32_t subscript = -1;
        if (f.arraySize != 0) {
            subscript = ParseSubscript(t);
            if (subscript < 0 || subscript >= f.arraySize) {
                value = -6;
                continue;
            }
        } else if (f.name.size() != t.size()) {
            continue;
        }
        StackEntry e = MakeEntry(eo::kField, static_cast<uint8_t>(f.type));
        bytes::store_i32(e.data(), eo::kData + 4, f.id);
        bytes::store_i32(e.data(), eo::kData + 8, subscript);
        stack_.push_back(e);
        lastType_ = f.type;
        return 0;
    }
    return value;
}

bool ConditionParser::TryConstantOperand(const std::string& token) {
    const std::string t = Trimmed(token.substr(0, 35));
    if (t.empty()) return false;
    char text[64] = {};
    std::snprintf(text, sizeof text, "%s", t.c_str());
    double value = 0;
    const int32_t count = _NumConvGet(&value, text, kPlainNumbers, 0);
    if (count == 0) return false;
    const bool whole = std::floor(value) == value;
    if (whole ? count >= 8 : count > 8) return false;
    const auto accepts = [&](int type, uint8_t* out) {
        char copy[64] = {};
        std::snprintf(copy, sizeof copy, "%s", t.c_str());
        uint8_t scratch[16] = {};
        return ParseValueByType(type, copy, out != nullptr ? out : scratch, 0) == 0;
    };
    StackEntry e{};
    int chosen = kNoType;
    if (stack_.size() < 2) {
        if (accepts(1, nullptr)) chosen = 1;
        else if (accepts(2, nullptr)) chosen = 2;
    } else {
        const int pending = stack_.back()[eo::kKind] == eo::kOperatorEntry ? stack_.back()[eo::kType] : -1;
        const int leftType = stack_[stack_.size() - 2][eo::kType];
        if (leftType == 3 && stack_[stack_.size() - 2][eo::kKind] != eo::kOperatorEntry) {
            if (ResultType(pending, 3, 3) != kNoType && (t == "0" || t == "1")) chosen = 3;
        } else if (pending == op::Open) {
            if (accepts(1, nullptr)) chosen = 1;
        } else {
            for (int candidate : {1, 2, 3}) {
                if (ResultType(pending, leftType, candidate) != kNoType && accepts(candidate, nullptr)) {
                    chosen = candidate;
                    break;
                }
            }
        }
    }
    if (chosen == kNoType) return false;
    if (chosen == 3) {
        e = TextEntry(eo::kConstant, 3, t);
    } else {
        e = MakeEntry(eo::kConstant, static_cast<uint8_t>(chosen));
        uint8_t stored[16] = {};
        accepts(chosen, stored);
        std::memcpy(e.data() + eo::kData, stored, 4);
    }
    stack_.push_back(e);
    lastType_ = chosen;
    return true;
}

bool SameArgumentType(int a, int b) {
    const auto group = [](int t) { return OneOf(t, {1, 2, 7}) ? 1 : t; };
    return group(a) == group(b);
}

// -1 not a function call, 0 pushed, else the parse result.
int32_t ConditionParser::TryFunctionOperand(const std::string& token) {
    const std::string t = Trimmed(token);
    const auto [first, end] = FunctionRange(request_.editingMode);
    const FunctionSpec* fn = nullptr;
    for (size_t i = first; i < end; ++i) {
        if (EqualNoCase(t, 0, kFunctions[i].name)) {
            fn = &kFunctions[i];
            break;
        }
    }
    if (fn == nullptr) return -1;
    const size_t nameEnd = std::strlen(fn->name);
    if (Trimmed(t.substr(nameEnd)).empty()) return 24;
    size_t open = nameEnd;
    while (open < t.size() && t[open] == ' ') ++open;
    if (open >= t.size() || t[open] != '(') return -1;
    // The arguments: texts between "(" and "," at depth 1, and before the closing ")".
    std::vector<std::string> args;
    std::string current;
    int depth = 0;
    bool quoted = false, closed = false;
    size_t at = open;
    for (; at < t.size(); ++at) {
        const char c = t[at];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(') {
            if (++depth == 1) continue;
        } else if (!quoted && c == ')') {
            if (--depth == 0) {
                closed = true;
                break;
            }
        } else if (!quoted && c == ',' && depth == 1) {
            args.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    args.push_back(current);
    if (closed && !Trimmed(t.substr(at + 1)).empty()) return -1;
    int count = 0;
    for (size_t a = 0; a < args.size(); ++a) {
        const bool blank = Trimmed(args[a]).empty();
        if (!blank) ++count;
        if (fn->maxArgs >= 0 && count > fn->maxArgs) return 20;
        ConditionParseRequest nested = request_;
        nested.text = args[a];
        ConditionParser inner(nested);
        const int32_t r = inner.ParseConditionText();
        const int declared = fn->maxArgs < 0 ? fn->args[0] : (a < 3 ? fn->args[a] : -1);
        if (!blank && !SameArgumentType(inner.lastType(), declared)) return 21;
        if (r == 1) return -1;
        if (r == parse_result::Empty) {
            if (fn->minArgs != 0) return 22;
        } else if (r != 0 && r != 6 && r != 15) {
            return r;
        }
        if (std::strcmp(fn->name, "_State") == 0 && !blank) {
            if (IsActivityElement(request_.currentElementId) == 0) return 40;
            std::string name = Trimmed(args[a]);
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
            name.resize(35, ' ');
            std::vector<std::vector<uint8_t>> elements;
            bool ok = false;
            {
                RepoTableLock lock(15, 81);
                if (!lock.failed()) FindRecords(15, 81, name.data(), elements);
            }
            for (const auto& e : elements) {
                if (e.size() > 350 && (e[350] == 1 || IsActivitySubProcess(e)) &&
                    IsPrecedingActivity(request_.currentElementId, 0, bytes::load_i32(e.data(), 4)))
                    ok = true;
            }
            if (!ok) return 38;
        }
    }
    if (!closed) return 39;
    if (count < fn->minArgs) return 23;
    PushChunks(eo::kLiteral, static_cast<uint8_t>(fn->result), t);
    return 0;
}

int32_t ConditionParser::Classify(const std::string& token) {
    if (Trimmed(token).empty()) return 1;
    const int32_t field = request_.editingMode == 2 ? TryPlainFieldName(token) : TryFieldReference(token);
    if (field < 0) return -field;
    if (field == 0) return 0;
    if (TryConstantOperand(token)) return 0;
    const int32_t function = TryFunctionOperand(token);
    if (function >= 0) return function;
    const std::string t = Trimmed(token);
    if (EqualNoCase(t, 0, "NULL")) {
        stack_.push_back(TextEntry(eo::kWord, 255, t));
        lastType_ = 3;
        return 0;
    }
    for (const char* state : {"_Finished", "_ForceFinished", "_Expired", "_Skipped"}) {
        if (t.rfind(state, 0) == 0) {
            stack_.push_back(TextEntry(eo::kWord, 11, t));
            lastType_ = 11;
            return 0;
        }
    }
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        PushChunks(eo::kConstant, 0, t);
        return 0;
    }
    return field;
}

int32_t ConditionParser::ParseConditionText() {
    std::string text = request_.text.substr(0, kExpressionTextBytes);
    if (Trimmed(text).empty()) return parse_result::Empty;
    if (text.size() > kLongestCondition) return 16;
    text += ' ';
    std::string token;
    int state = 99, depth = 0, comparisons = 0, operands = 0;
    bool quoted = false;
    const size_t last = text.size() - 1;
    for (size_t i = 0; i < text.size();) {
        const bool boundary = IsDbcsBoundary(text.c_str(), static_cast<int>(i)) != 0;
        const size_t opLength = !quoted && boundary ? DelimiterAt(text, i) : 0;
        const char c = text[i];
        if (opLength == 0 && i != last) {
            if (!quoted && state == 7) return 19;
            if (boundary && c == '"') quoted = !quoted;
            else if (!quoted && IsBlankChar(c) && state != 0) {
                ++i;
                continue;
            }
            if (token.size() < kTokenLimit) token += c;
            state = 0;
            ++i;
            continue;
        }
        // A "(" after a name of the mode's functions opens a call: the call goes into the token.
        if (c == '(' && !Trimmed(token).empty()) {
            const std::string name = LeadingTrimmed(token);
            const auto [first, end] = FunctionRange(request_.editingMode);
            bool isCall = false;
            for (size_t f = first; f < end && !isCall; ++f) isCall = EqualNoCase(name, 0, kFunctions[f].name);
            if (isCall) {
                int callDepth = 0;
                bool inQuotes = false;
                size_t j = i;
                for (; j < last; ++j) {
                    const char d = text[j];
                    if (d == '"') inQuotes = !inQuotes;
                    if (!inQuotes && d == '(') ++callDepth;
                    if (!inQuotes && d == ')') --callDepth;
                    if (token.size() < kTokenLimit) token += d;
                    if (callDepth == 0) break;
                }
                size_t k = j + 1;
                while (k < last && DelimiterAt(text, k) == 0) {
                    if (text[k] != ' ' && token.size() < kTokenLimit) token += text[k];
                    ++k;
                }
                i = std::min(k, last);
                state = 0;
                continue;
            }
        }
        if (state == 0) {
            if (const int32_t r = Classify(token); r != 0) return r;
            ++operands;
            token.clear();
        }
        if (i == last) break;
        const int before = state;
        std::string word = text.substr(i, opLength);
        if (opLength == 1 && i + 1 < text.size() &&
            ((c == '<' && (text[i + 1] == '>' || text[i + 1] == '=')) || ((c == '!' || c == '>') && text[i + 1] == '=')))
            word = text.substr(i, 2);
        if (const int32_t r = expression_order::OperatorOrderCode(static_cast<ScanState>(before), c); r != 0) return r;
        std::string upper = word;
        for (char& u : upper) u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
        state = static_cast<int>(expression_order::StateAfterOperator(c, static_cast<ScanState>(state)));
        if (c == '!' || c == '<' || c == '=' || c == '>') ++comparisons;
        if (upper == "OR" || upper == "AND") {
            state = static_cast<int>(upper == "OR" ? ScanState::orWord : ScanState::andWord);
            if (comparisons == 1) comparisons = 0;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return 11;
        if (word.size() == 2 && (word == "<>" || word == "!=" || word == "<=" || word == ">=")) state = 6;
        int code = op::Unknown;
        if (word == "+") code = op::Add;
        else if (word == "-") code = op::Subtract;
        else if (word == "*") code = op::Multiply;
        else if (word == "/") code = op::Divide;
        else if (word == "MOD") code = op::Mod;
        else if (word == ">") code = op::Greater;
        else if (word == ">=") code = op::GreaterEqual;
        else if (word == "<") code = op::Less;
        else if (word == "<=") code = op::LessEqual;
        else if (word == "=") code = op::Equal;
        else if (word == "<>" || word == "!=") code = op::NotEqual;
        else if (word == "(") code = op::Open;
        else if (word == ")") code = op::Close;
        else if (upper == "OR") code = op::Or;
        else if (upper == "AND") code = op::And;
        else if (upper == "NOT") code = op::Not;
        else if (upper == "IS") code = op::Is;
        if (const int32_t r = ApplyPrecedence(code); r != 0) return r;
        i += word.size();
    }
    if (comparisons > 1) return 18;
    if (depth > 0) return 9;
    if (state == 1 || state == 2) return 10;
    if (operands < 2) return 15;
    if (stack_.size() > 1) {
        while (!stack_.empty()) {
            if (const int32_t r = ReduceTopRow(true); r != 0) return r;
        }
    }
    return 0;
}

}  // namespace

int32_t ParseConditionToRows(HGLOBAL* rows, int32_t* rowCount, const ConditionParseRequest& request) {
    ConditionParser parser(request);
    int32_t result = parser.CheckOtherwise();
    if (result == -1) result = parser.ParseConditionText();
    const auto& built = parser.rows();
    const size_t bytesNeeded = (built.size() + 1) * er::kBytes;
    HGLOBAL block = *rows != 0 ? GlobalReAlloc(*rows, bytesNeeded, GMEM_MOVEABLE | GMEM_ZEROINIT)
                               : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytesNeeded);
    if (block == 0) {
        *rowCount = 0;
        return result;
    }
    *rows = block;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(block))) {
        std::memset(p, 0, bytesNeeded);
        for (size_t i = 0; i < built.size(); ++i) std::memcpy(p + i * er::kBytes, built[i].data(), er::kBytes);
        GlobalUnlock(block);
    }
    *rowCount = static_cast<int32_t>(built.size());
    return result;
}
