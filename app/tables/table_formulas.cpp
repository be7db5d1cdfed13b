// Formula compiling: one pass over the text with a stack of operands and pending operators, reducing
// by precedence into steps; and the steps' way back to text.
#include "app/tables/table_formulas.h"

#include "app/base/code_page_text.h"
#include "app/base/typed_value_text.h"
#include "app/base/value_parsing.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_catalogue.h"
#include "platform/win32/bytes.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

namespace vf = records::view_field_table;
namespace fs = records::formula_step_record;

constexpr char kFormulaJoin[] = "99";

bool IsNumberType(int32_t t) { return t >= 1 && t <= 3; }
bool IsMoneyType(int32_t t) { return t >= 7 && t <= 9; }

// A stack entry: an operand, or kind '3' an operator with its character as type.
struct StackEntry {
    char kind = '0';
    uint8_t type = 0;
    std::array<uint8_t, formula::kValueBytes> value = {};
};

bool IsOperator(const StackEntry& e, char op) { return e.kind == '3' && e.type == static_cast<uint8_t>(op); }

uint8_t OperationOf(char op) {
    switch (op) {
    case '+': return 0;
    case '-': return 1;
    case '*': return 2;
    default: return 3;
    }
}

struct Compiler {
    const std::vector<FormulaField>& fields;
    std::vector<FormulaStep>& steps;
    std::vector<StackEntry> stack;
    int32_t precedence = -1;
    int32_t lastType = -1;

    FormulaOperand operandOf(const StackEntry& e) const { return {e.kind, e.type, e.value}; }

    void pushStepResult(uint8_t type) {
        StackEntry r;
        r.kind = '2';
        r.type = type;
        bytes::store_text(r.value.data(), 0, 4, ThreeDigitText(static_cast<int32_t>(steps.size()) - 1));
        stack.push_back(r);
    }
    // Pops second operand, operator and first operand into a step; 13 when the types have no result.
    int32_t reduce() {
        if (stack.size() < 3) return 0;
        const StackEntry second = stack.back();
        const StackEntry op = stack[stack.size() - 2];
        const StackEntry first = stack[stack.size() - 3];
        stack.resize(stack.size() - 3);
        const uint8_t operation = OperationOf(static_cast<char>(op.type));
        const int32_t type = FormulaResultType(operation, first.type, second.type);
        if (type < 0) return 13;
        steps.push_back({operation, operandOf(first), operandOf(second)});
        lastType = type;
        pushStepResult(static_cast<uint8_t>(type));
        return 0;
    }
    bool belowTopIs(const char* ops) const {
        if (stack.size() < 2) return false;
        const StackEntry& e = stack[stack.size() - 2];
        return e.kind == '3' && std::strchr(ops, static_cast<char>(e.type)) != nullptr;
    }
    int32_t reduceWhileBelowTop(const char* ops) {
        while (stack.size() > 2 && belowTopIs(ops))
            if (int32_t r = reduce(); r != 0) return r;
        return 0;
    }
    void pushOperator(char op, int32_t newPrecedence) {
        StackEntry e;
        e.kind = '3';
        e.type = static_cast<uint8_t>(op);
        stack.push_back(e);
        precedence = newPrecedence;
    }
    int32_t closeParenthesis() {
        while (stack.size() >= 2 && !IsOperator(stack[stack.size() - 2], '('))
            if (int32_t r = reduce(); r != 0) return r;
        const StackEntry inner = stack.back();
        stack.resize(stack.size() - 2);
        FormulaStep step;
        step.operation = 4;
        step.first = operandOf(inner);
        step.second.kind = 8;
        step.second.type = 8;
        bytes::store_text(step.second.value.data(), 0, 4, "999");
        bytes::store_text(step.second.value.data(), 4, 4, "999");
        steps.push_back(step);
        pushStepResult(inner.type);
        precedence = -1;
        if (stack.size() >= 2 && stack[stack.size() - 2].kind == '3') {
            switch (static_cast<char>(stack[stack.size() - 2].type)) {
            case '+': precedence = 0; break;
            case '-': precedence = 1; break;
            case '*': precedence = 2; break;
            case '/': precedence = 3; break;
            default: break;
            }
        }
        return 0;
    }
    int32_t applyOperator(char op) {
        switch (op) {
        case '*':
            if (precedence == 3)
                if (int32_t r = reduceWhileBelowTop("/"); r != 0) return r;
            pushOperator('*', 2);
            return 0;
        case '/':
            if (int32_t r = reduceWhileBelowTop("/"); r != 0) return r;
            pushOperator('/', 3);
            return 0;
        default:
            if (precedence > 0)
                if (int32_t r = reduceWhileBelowTop("*-/"); r != 0) return r;
            pushOperator(op, op == '+' ? 0 : 1);
            return 0;
        }
    }

    // The operand between braces: a field, a number after an operator, else a text constant.
    StackEntry operand(const std::string& text, bool afterOperator) const {
        StackEntry e;
        const std::string trimmed = TrimmedText(text);
        for (const FormulaField& f : fields) {
            std::string name = f.name;
            NormalizeFullWidthSymbols(name.data(), static_cast<int>(name.size()) + 1);
            if (name == text || TrimmedText(name) == trimmed) {
                e.kind = '1';
                e.type = f.kind == 99 ? 11 : f.kind;
                bytes::store_text(e.value.data(), 0, 4, f.code);
                return e;
            }
        }
        if (afterOperator && numberType(trimmed, e)) return e;
        e.kind = '0';
        e.type = 0;
        bytes::store_text(e.value.data(), 0, formula::kValueBytes, trimmed);
        return e;
    }
    // A number constant: digits with at most one point, 7 digits whole or 8 with a fraction; its type
    // the first one the pending operation takes with the left operand and that reads the text.
    bool numberType(const std::string& text, StackEntry& e) const {
        if (text.empty() || stack.size() < 2) return false;
        int32_t digits = 0, points = 0;
        for (char ch : text) {
            if (ch >= '0' && ch <= '9') ++digits;
            else if (ch == '.') ++points;
            else return false;
        }
        if (digits == 0 || points > 1 || digits > (points ? 8 : 7)) return false;
        const StackEntry& op = stack.back();
        const StackEntry& left = stack[stack.size() - 2];
        const uint8_t operation = OperationOf(static_cast<char>(op.type));
        for (int32_t type = 0; type <= 11; ++type) {
            if (FormulaResultType(operation, left.type, type) < 0) continue;
            char buffer[64] = {};
            std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
            uint8_t stored[64] = {};
            if (type == 0) {
                bytes::store_text(stored, 0, formula::kValueBytes, text);
            } else if (StoredValueSize(type) == 0 || ParseValueByType(type, buffer, stored, 0) != 0) {
                continue;
            }
            e.kind = '0';
            e.type = static_cast<uint8_t>(type);
            std::memcpy(e.value.data(), stored, formula::kValueBytes);
            return true;
        }
        return false;
    }
};

}  // namespace

int32_t FormulaResultType(uint8_t operation, int32_t a, int32_t b) {
    if (operation == 0 && a == 0 && b == 0) return 0;
    if (operation > 3) return -1;
    if (IsNumberType(a) && IsNumberType(b)) return std::max(a, b);
    if (operation <= 1) return IsMoneyType(a) && a == b ? a : -1;
    if (IsNumberType(a) && IsMoneyType(b)) return b;
    if (IsMoneyType(a) && IsNumberType(b)) return a;
    if (operation == 2) return (a == 7 && b == 8) || (a == 8 && b == 7) ? 9 : -1;
    return IsMoneyType(a) && a == b ? 2 : -1;
}

int32_t CompileFormula(const std::string& text, const std::vector<FormulaField>& fields, std::vector<FormulaStep>& steps,
                       int32_t& resultType) {
    steps.clear();
    resultType = -1;
    if (text.size() > static_cast<size_t>(formula::kMaxTextChars)) return 16;
    if (text.empty()) return 15;
    enum class State { Start, Operand, Operator, Open } state = State::Start;
    Compiler c{fields, steps, {}, -1, -1};
    int32_t operands = 0, open = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == ' ') continue;
        if (state == State::Start && ch != '{' && ch != '(') return 2;
        if (ch == '{' && IsDbcsBoundary(text.c_str(), static_cast<int>(i))) {
            if (state == State::Operand) return 1;
            size_t close = i + 1;
            while (close < text.size() && !(text[close] == '}' && IsDbcsBoundary(text.c_str(), static_cast<int>(close)))) ++close;
            if (close >= text.size()) return 8;
            std::string inside = text.substr(i + 1, close - i - 1);
            inside.erase(0, std::min(inside.find_first_not_of(' '), inside.size()));
            inside = inside.substr(0, formula::kMaxOperandChars);
            c.stack.push_back(c.operand(inside, state == State::Operator));
            ++operands;
            state = State::Operand;
            i = close;
            continue;
        }
        switch (ch) {
        case '+': case '-': case '*': case '/':
            if (state == State::Operator || state == State::Open) return 4;
            if (int32_t r = c.applyOperator(ch); r != 0) return r;
            state = State::Operator;
            break;
        case '(':
            if (state == State::Operand) return 7;
            c.pushOperator('(', -1);
            ++open;
            state = State::Open;
            break;
        case ')':
            if (state == State::Operator || state == State::Open) return 6;
            if (open == 0) return 11;
            if (int32_t r = c.closeParenthesis(); r != 0) return r;
            --open;
            state = State::Operand;
            break;
        default: return 3;
        }
    }
    if (open > 0) return 9;
    if (state == State::Operator || state == State::Open) return 10;
    if (operands < 2) return 15;
    while (c.stack.size() > 2)
        if (int32_t r = c.reduce(); r != 0) return r;
    resultType = c.stack.size() == 1 ? c.stack.back().type : c.lastType;
    return 0;
}

std::string RebuildFormulaText(const std::vector<FormulaStep>& steps, const std::vector<FormulaField>& fields) {
    if (steps.empty()) return {};
    static const char kOperators[] = "+-*/";
    std::function<std::string(const FormulaOperand&, int)> operandText;
    std::function<std::string(size_t, int)> stepText = [&](size_t index, int depth) -> std::string {
        if (index >= steps.size() || depth > static_cast<int>(steps.size())) return {};
        const FormulaStep& s = steps[index];
        if (s.operation == 4) return "(" + operandText(s.first, depth + 1) + ")";
        return operandText(s.first, depth + 1) + kOperators[s.operation & 3] + operandText(s.second, depth + 1);
    };
    operandText = [&](const FormulaOperand& o, int depth) -> std::string {
        const std::string value = bytes::load_text(o.value.data(), 0, formula::kValueBytes);
        if (o.kind == '2') return stepText(static_cast<size_t>(std::atoi(value.c_str())), depth);
        if (o.kind == '1') {
            for (const FormulaField& f : fields)
                if (f.code == value) return "{" + f.name + "}";
            return "{}";
        }
        if (o.type == 0) return "{" + value + "}";
        char text[128] = {};
        FormatTypedValue(o.type, o.value.data(), text, formula::kValueBytes);
        return "{" + TrimmedText(text) + "}";
    };
    return stepText(steps.size() - 1, 0);
}

// ---- Stored formulas ----

namespace {

std::vector<std::vector<uint8_t>> ViewFieldRecords(const char* view) {
    std::vector<std::vector<uint8_t>> out;
    const std::vector<char> key = ViewTextKey({view});
    FindViewTableRecords(vf::table.number, vf::view_number_index, key.data(), 4, out);
    return out;
}

bool IsFormulaField(const std::vector<uint8_t>& r) { return bytes::load_text(r.data(), vf::join_position.offset, 3) == kFormulaJoin; }

const std::vector<uint8_t>* FormulaFieldNamed(const std::vector<std::vector<uint8_t>>& all, const std::string& name) {
    const std::string wanted = bytes::pad_text("@" + TrimmedText(name), 30);
    for (const auto& r : all)
        if (IsFormulaField(r) && bytes::pad_text(bytes::load_trimmed(r.data(), vf::display_name.offset, 31), 30) == wanted)
            return &r;
    return nullptr;
}

std::vector<uint8_t> StepRecord(const char* view, const std::string& code, size_t index, const FormulaStep& s) {
    std::vector<uint8_t> r(formula::kStepBytes, 0);
    bytes::store_text(r.data(), 0, 4, view);
    bytes::store_text(r.data(), 4, 4, code);
    char number[8];
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(index % 100));
    bytes::store_text(r.data(), 8, 3, number);
    r[11] = s.operation;
    r[12] = static_cast<uint8_t>(s.first.kind);
    r[13] = s.first.type;
    std::memcpy(r.data() + 14, s.first.value.data(), formula::kValueBytes);
    r[50] = static_cast<uint8_t>(s.second.kind);
    r[51] = s.second.type;
    std::memcpy(r.data() + 52, s.second.value.data(), formula::kValueBytes);
    return r;
}

std::vector<std::vector<uint8_t>> StepRecords(const char* view, const std::string& code) {
    std::vector<std::vector<uint8_t>> out;
    const std::vector<char> key = ViewTextKey({view, code});
    FindViewTableRecords(fs::table.number, fs::view_and_field_index, key.data(), 8, out);
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return bytes::load_text(a.data(), 8, 3) < bytes::load_text(b.data(), 8, 3); });
    return out;
}

int32_t DeleteSteps(const char* view, const std::string& code) {
    RepoTableLock lock(fs::table.number, fs::view_and_field_index);
    int32_t status = 0;
    for (const auto& r : StepRecords(view, code))
        if (int32_t s = DeleteRepoRecord(fs::table.number, r.data(), fs::view_and_field_index); s != 0 && status == 0) status = s;
    return status;
}

int32_t AddSteps(const char* view, const std::string& code, const std::vector<FormulaStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto r = StepRecord(view, code, i, steps[i]);
        if (int32_t s = WriteRepoRecordLocked(repo_write::Add, fs::table.number, r.data()); s != 0) return s;
    }
    return 0;
}

int32_t DeleteViewFieldRecord(const std::vector<uint8_t>& r) {
    RepoTableLock lock(vf::table.number, vf::view_and_field_index);
    return DeleteRepoRecord(vf::table.number, r.data(), vf::view_and_field_index);
}

}  // namespace

std::vector<FormulaField> ReadFormulaFieldList(const char* view) {
    std::vector<FormulaField> out;
    for (const auto& r : ViewFieldRecords(view)) {
        const uint8_t kind = r[vf::field_kind.offset];
        if (IsFormulaField(r) || kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 99) continue;
        out.push_back({bytes::load_text(r.data(), vf::display_name.offset, 31), kind,
                       bytes::load_text(r.data(), vf::catalogue_code.offset, 4), bytes::load_text(r.data(), vf::join_position.offset, 3),
                       bytes::load_text(r.data(), vf::field_code.offset, 4)});
    }
    std::stable_sort(out.begin(), out.end(), [](const FormulaField& a, const FormulaField& b) {
        return CompareComparableTexts(a.name.c_str(), b.name.c_str(), 31) < 0;
    });
    if (out.size() > static_cast<size_t>(formula::kMaxFields)) out.resize(formula::kMaxFields);
    return out;
}

std::vector<std::string> ReadFormulaNames(const char* view) {
    std::vector<std::string> out;
    for (const auto& r : ViewFieldRecords(view))
        if (IsFormulaField(r)) out.push_back(bytes::load_trimmed(r.data(), vf::display_name.offset + 1, 30));
    return out;
}

std::string FindFormulaCode(const char* view, const std::string& name) {
    const auto all = ViewFieldRecords(view);
    const auto* r = FormulaFieldNamed(all, name);
    return r ? bytes::load_text(r->data(), vf::catalogue_code.offset, 4) : std::string();
}

std::vector<FormulaStep> ReadFormulaSteps(const char* view, const std::string& code) {
    std::vector<FormulaStep> out;
    for (const auto& r : StepRecords(view, code)) {
        FormulaStep s;
        s.operation = r[11];
        s.first.kind = static_cast<char>(r[12]);
        s.first.type = r[13];
        std::memcpy(s.first.value.data(), r.data() + 14, formula::kValueBytes);
        s.second.kind = static_cast<char>(r[50]);
        s.second.type = r[51];
        std::memcpy(s.second.value.data(), r.data() + 52, formula::kValueBytes);
        out.push_back(s);
    }
    return out;
}

int32_t StoreFormula(const char* view, const std::string& oldName, const std::string& name, const std::vector<FormulaStep>& steps,
                     int32_t resultType) {
    const auto all = ViewFieldRecords(view);
    const std::string fieldName = "@" + TrimmedText(name).substr(0, formula::kMaxNameChars);
    const uint8_t kind = static_cast<uint8_t>(resultType);
    const int32_t length = resultType == 0 ? 72 : StoredValueSize(resultType);
    if (!oldName.empty()) {
        const auto* existing = FormulaFieldNamed(all, oldName);
        if (!existing) return repo_status::NoRecord;
        std::vector<uint8_t> field = *existing;
        const std::string code = bytes::load_text(field.data(), vf::catalogue_code.offset, 4);
        DeleteSteps(view, code);
        if (int32_t s = AddSteps(view, code, steps); s != 0) return s;
        if (int32_t s = DeleteViewFieldRecord(field); s != 0) return s;
        field[vf::field_kind.offset] = kind;
        bytes::store_text(field.data(), vf::display_name.offset, 31, fieldName);
        return WriteRepoRecordLocked(repo_write::Add, vf::table.number, field.data());
    }
    // A new formula: the next formula code after the computed fields' codes, the first free field code.
    int32_t largest = -1;
    std::vector<std::string> used;
    for (const auto& r : all) {
        used.push_back(bytes::load_text(r.data(), vf::field_code.offset, 4));
        if (bytes::load_text(r.data(), vf::join_position.offset, 3) > "11")
            largest = std::max(largest, std::atoi(bytes::load_text(r.data(), vf::catalogue_code.offset, 4).c_str()));
    }
    const std::string code = ThreeDigitText(largest + 1);
    std::string fieldCode;
    for (int32_t n = 1; n <= 999 && fieldCode.empty(); ++n)
        if (std::find(used.begin(), used.end(), ThreeDigitText(n)) == used.end()) fieldCode = ThreeDigitText(n);
    if (fieldCode.empty()) return repo_status::NoMemory;
    if (int32_t s = AddSteps(view, code, steps); s != 0) return s;
    std::vector<uint8_t> field(view_catalogue::kViewFieldBytes, 0);
    bytes::store_text(field.data(), vf::view_number.offset, 4, view);
    bytes::store_text(field.data(), vf::field_code.offset, 4, fieldCode);
    bytes::store_text(field.data(), vf::join_position.offset, 3, kFormulaJoin);
    bytes::store_text(field.data(), vf::catalogue_code.offset, 4, code);
    field[vf::field_kind.offset] = kind;
    bytes::store_i32(field.data(), vf::length.offset, length);
    bytes::store_text(field.data(), vf::display_name.offset, 31, fieldName);
    return WriteRepoRecordLocked(repo_write::Add, vf::table.number, field.data());
}

int32_t DeleteFormula(const char* view, const std::string& name) {
    const auto all = ViewFieldRecords(view);
    const auto* found = FormulaFieldNamed(all, name);
    if (!found) return repo_status::NoRecord;
    const std::vector<uint8_t> field = *found;
    const std::string code = bytes::load_text(field.data(), vf::catalogue_code.offset, 4);
    const std::string fieldCode = bytes::load_text(field.data(), vf::field_code.offset, 4);
    int32_t status = DeleteSteps(view, code);
    if (int32_t s = DeleteViewFieldRecord(field); s != 0 && status == 0) status = s;
    // Every layout of the view loses the formula's columns.
    namespace lr = records::layout_record;
    namespace lc = records::layout_column_record;
    std::vector<std::vector<uint8_t>> layouts;
    const std::vector<char> viewKey = ViewTextKey({view});
    FindViewTableRecords(lr::table.number, lr::view_number_index, viewKey.data(), 4, layouts);
    for (const auto& layout : layouts) {
        std::vector<std::vector<uint8_t>> columns;
        const std::vector<char> key = ViewTextKey({bytes::load_text(layout.data(), 0, 4)});
        FindViewTableRecords(lc::table.number, lc::layout_number_index, key.data(), 4, columns);
        RepoTableLock lock(lc::table.number, lc::layout_number_index);
        for (const auto& column : columns)
            if (bytes::load_text(column.data(), lc::view_field_code.offset, 4) == fieldCode)
                if (int32_t s = DeleteRepoRecord(lc::table.number, column.data(), lc::layout_number_index); s != 0 && status == 0)
                    status = s;
    }
    return status;
}

ParenthesisCaptions FormulaParenthesisCaptions(bool rightToLeft) {
    return rightToLeft ? ParenthesisCaptions{")", "("} : ParenthesisCaptions{"(", ")"};
}
