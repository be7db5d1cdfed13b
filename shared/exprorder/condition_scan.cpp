/*
 * Turns the text of a condition into rows, each an operator code with a left and a right operand.
 * Scan walks the text once, passes finished operands to Classify and operators to the precedence
 * step, while both gather on stack_. A reduction takes three entries off the stack, appends their
 * row and pushes a reference to it, so later rows can build on earlier results. A nonzero code
 * ends the scan at once and leaves the rows added so far in place. The functions at the end supply
 * one language's function table and type rules.
 */
#include "shared/exprorder/condition_scan.h"

#include "platform/win32/bytes.h"

#include <algorithm>
#include <initializer_list>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace condition_scan {

namespace op = expression_order::op;
using ScanState = expression_order::Scan;

Entry MakeEntry(uint8_t kind, uint8_t type) {
    Entry e{};
    e[kKind] = kind;
    e[kType] = type;
    return e;
}

// Text beyond kTextChars is dropped here; PushChunks cuts longer texts up beforehand. Shorter text
// is followed by the zeros MakeEntry left.
Entry TextEntry(uint8_t kind, uint8_t type, const std::string& text) {
    Entry e = MakeEntry(kind, type);
    std::memcpy(e.data() + kData, text.data(), std::min(text.size(), kTextChars));
    return e;
}

// Tests a prefix only: what follows the word is left to the caller, as OperatorAt does with its
// check of the next character.
bool StartsWithNoCase(const std::string& text, size_t at, const char* word) {
    const size_t n = std::strlen(word);
    if (at + n > text.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != std::toupper(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

// Only spaces count as blanks; tabs and line ends stay. A text of nothing but spaces gives an
// empty string.
std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Commas split only at depth 1 and outside quotes. For "substr(a,len(b),2)" with `open` at 6 the
// texts are "a", "len(b)" and "2", and `end` is 17, the closing parenthesis. Without one, `closed`
// keeps its initial value and `end` is the length of the call. Empty parentheses still give one
// empty text.
CallArguments SplitCallArguments(const std::string& call, size_t open) {
    CallArguments out;
    std::string current;
    int depth = 0;
    bool quoted = false;
    size_t at = open;
    for (; at < call.size(); ++at) {
        const char c = call[at];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(') {
            if (++depth == 1) continue;
        } else if (!quoted && c == ')') {
            if (--depth == 0) {
                out.closed = true;
                break;
            }
        } else if (!quoted && c == ',' && depth == 1) {
            out.texts.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    out.texts.push_back(current);
    out.end = at;
    return out;
}

// The first entry whose name begins the operand wins, whatever the case. A name that is the start
// of another would therefore hide the longer one if it stood earlier in the table.
const FunctionSpec* ConditionScanner::FunctionAt(const std::string& operand) const {
    const size_t from = std::min(operand.find_first_not_of(' '), operand.size());
    size_t count = 0;
    const FunctionSpec* functions = Functions(&count);
    for (size_t i = 0; i < count; ++i)
        if (StartsWithNoCase(operand, from, functions[i].name)) return &functions[i];
    return nullptr;
}

// With an operand on top, this is the operator waiting to its left; -1 means there is none or the
// entry there is an operand.
int ConditionScanner::BelowTop() const {
    if (stack_.size() < 2) return -1;
    const Entry& e = stack_[stack_.size() - 2];
    return e[kKind] == kOperatorEntry ? e[kType] : -1;
}

// The length of the operator that starts at i, 0 when none does. Words count as operators where a
// blank, "(" or the end follows and a blank, ")" or the start precedes.
size_t ConditionScanner::OperatorAt(const std::string& text, size_t i) const {
    // strchr also finds the closing zero of its set, so a zero character has to be ruled out
    // first. Two-character operators such as "<=" count as 1 here; Scan joins them.
    if (text[i] != 0 && std::strchr("!()*+-/<=>", text[i]) != nullptr) return 1;
    if (i > 0 && text[i - 1] != ' ' && text[i - 1] != ')') return 0;
    for (const char* word : {"NOT", "MOD", "AND", "IS", "OR"}) {
        const size_t n = std::strlen(word);
        if (!StartsWithNoCase(text, i, word)) continue;
        const char after = i + n < text.size() ? text[i + n] : 0;
        if (after != 0 && after != ' ' && after != '(') continue;
        if (!IsOperatorWord(text, i, word)) continue;
        return n;
    }
    return 0;
}

// Returns -1 when the word does not occur, so an ordinary condition can go on to be scanned, and
// 15 when it stands beside other text. Alone, in any case and with spaces around it, it becomes a
// single row with an empty right operand.
int32_t ConditionScanner::CheckOtherwise(const std::string& text) {
    std::string upper = text + " ";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("OTHERWISE") == std::string::npos) return -1;
    const std::string t = TrimBlanks(text);
    if (t.size() != 9 || !StartsWithNoCase(t, 0, "OTHERWISE")) return 15;
    return AddRow(op::Join, TextEntry(kCall, 3, "OTHERWISE"), Entry{});
}

// The row's number is its index before it is added, so the first row is "00" and the eighth "07";
// the three bytes copied are the two digits and their zero. rowMode_ is stamped on the row as it
// stands at this moment.
int32_t ConditionScanner::AddRow(int code, const Entry& left, const Entry& right) {
    if (rows_.size() >= kMostRows) return kTooManyRows;
    Row row{};
    char number[4] = {};
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(rows_.size()));
    std::memcpy(row.data() + kRowNumber, number, 3);
    row[kRowOperator] = static_cast<uint8_t>(code);
    std::memcpy(row.data() + kRowLeft, left.data(), kOperandBytes);
    std::memcpy(row.data() + kRowRight, right.data(), kOperandBytes);
    row[kRowMode] = rowMode_;
    rows_.push_back(row);
    return 0;
}

namespace {
// References write the index with three digits where the row itself has two: the eighth row is
// "07" in its own number field and "007" here.
Entry RowReferenceEntry(size_t rowIndex, int type) {
    Entry e = MakeEntry(kRowReference, static_cast<uint8_t>(type));
    char number[8] = {};
    std::snprintf(number, sizeof number, "%03d", static_cast<int>(rowIndex));
    std::memcpy(e.data() + kData, number, 4);
    return e;
}
}  // namespace

// Turns the top left operand, operator and right operand into a row. From a stack of a + b * c the
// first call writes b * c as row 0 and leaves a + 000; the second writes a + 000 as row 1.
// Failures return before the stack is changed.
int32_t ConditionScanner::ReduceTopRow(bool final) {
    if (stack_.size() < 3) return 14;
    const Entry right = stack_[stack_.size() - 1];
    const Entry oper = stack_[stack_.size() - 2];
    const Entry left = stack_[stack_.size() - 3];
    // A condition that ends with an operator leaves one where an operand belongs.
    if (oper[kKind] != kOperatorEntry || left[kKind] == kOperatorEntry || right[kKind] == kOperatorEntry) return 14;
    const int code = oper[kType];
    const int type = ResultType(code, left[kType], right[kType]);
    if (type == kNoType) return 13;
    // Two fields of type 4 pass the type table as equals, so a difference in their structures has
    // to be caught separately.
    if ((left[kType] == 4 || right[kType] == 4) && left[kKind] == kField && right[kKind] == kField &&
        StructuresDiffer(left, right))
        return 13;
    if (const int32_t r = AddRow(code, left, right); r != 0) return r;
    stack_.resize(stack_.size() - 3);
    // In the final pass the last result is not pushed, and the empty stack is what ends the loop
    // in Scan.
    if (!(final && stack_.empty())) stack_.push_back(RowReferenceEntry(rows_.size() - 1, type));
    lastType_ = type;
    return 0;
}

// Reduces down to the nearest open parenthesis, then gives the parenthesis a row of its own. With
// ( a + b on the stack, a + b becomes row 0, the parenthesis around 000 becomes row 1, and 001
// remains as an operand of the inner type.
int32_t ConditionScanner::ReduceParenthesis() {
    while (stack_.size() >= 3 && BelowTop() != op::Open)
        if (const int32_t r = ReduceTopRow(false); r != 0) return r;
    if (stack_.size() < 2 || BelowTop() != op::Open) return 14;
    const Entry inner = stack_.back();
    Entry close = MakeEntry(kParenthesisClose, 8);
    // Eight bytes are copied: the two texts and a zero after each, the second being the literal's
    // own.
    std::memcpy(close.data() + kData, "999\0" "999", 8);
    if (const int32_t r = AddRow(op::Open, inner, close); r != 0) return r;
    stack_.resize(stack_.size() - 2);
    stack_.push_back(RowReferenceEntry(rows_.size() - 1, inner[kType]));
    lastType_ = inner[kType];
    // The level has to match the operator now exposed under the new operand, or -1 when none is
    // left, because the next operator is weighed against it.
    level_ = stack_.size() >= 3 ? expression_order::PrecedenceLevel(BelowTop()) : -1;
    return 0;
}

// A text of two and a half times kTextChars becomes three entries with two Join operators between
// them, which later reduce like written operators. The `at == 0` test lets an empty text still
// push its one entry.
void ConditionScanner::PushChunks(uint8_t kind, uint8_t type, const std::string& text) {
    for (size_t at = 0; at < text.size() || at == 0; at += kTextChars) {
        if (at > 0) stack_.push_back(MakeEntry(kOperatorEntry, static_cast<uint8_t>(op::Join)));
        stack_.push_back(TextEntry(kind, type, text.substr(at, kTextChars)));
        if (text.empty()) break;
    }
    lastType_ = type;
}

// False means the operand is none of these kinds and nothing was pushed. NULL is matched in any
// case, the state names only as spelled, and the quotes stay part of a quoted text.
bool ConditionScanner::PushWordOrText(const std::string& t, int nullType) {
    if (StartsWithNoCase(t, 0, "NULL")) {
        Push(TextEntry(kWord, 255, t), nullType);
        return true;
    }
    for (const char* state : {"_Finished", "_ForceFinished", "_Expired", "_Skipped"})
        if (t.rfind(state, 0) == 0) {
            Push(TextEntry(kWord, 11, t), 11);
            return true;
        }
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
        PushChunks(kConstant, 0, t);
        return true;
    }
    return false;
}

// Returns 0 when the rows are complete. State 0 means an operand is being gathered; other values
// tell which kind of operator came last. stack_, rows_ and level_ are not cleared here, so the
// scan builds on whatever they already hold.
int32_t ConditionScanner::Scan(const std::string& source) {
    if (TrimBlanks(source).empty()) return kEmpty;
    if (source.size() > kLongestCondition) return 16;
    // The added blank gives the loop a last position at which the final operand is handed over: in
    // "a = b" the b is classified there.
    const std::string text = source + ' ';
    std::string token;
    int state = static_cast<int>(ScanState::start), depth = 0, comparisons = 0, operands = 0;
    bool quoted = false;
    const size_t last = text.size() - 1;
    for (size_t i = 0; i < text.size();) {
        const bool boundary = IsBoundary(text, i);
        const size_t opLength = !quoted && boundary ? OperatorAt(text, i) : 0;
        const char c = text[i];
        if (opLength == 0 && i != last) {
            // Only an operator may follow a lone "!"; even a blank gives 19.
            if (!quoted && state == static_cast<int>(ScanState::bang)) return 19;
            if (boundary && c == '"') quoted = !quoted;
            else if (!quoted && (c == ' ' || c == '\r' || c == '\n') && state != 0) {
                ++i;
                continue;
            }
            if (token.size() <= kLongestCondition) token += c;
            state = 0;
            ++i;
            continue;
        }
        // A "(" after the name of a function opens a call: the whole call goes into the operand, and
        // what follows it up to the next operator.
        if (c == '(' && !TrimBlanks(token).empty() && FunctionAt(token) != nullptr) {
            // Commas, operators and parentheses inside the call must not reach the operator code
            // below. The call's own parentheses are therefore counted here and do not enter
            // `depth`.
            int callDepth = 0;
            bool inQuotes = false;
            size_t j = i;
            for (; j < last; ++j) {
                const char d = text[j];
                if (d == '"') inQuotes = !inQuotes;
                if (!inQuotes && d == '(') ++callDepth;
                if (!inQuotes && d == ')') --callDepth;
                if (token.size() <= kLongestCondition) token += d;
                if (callDepth == 0) break;
            }
            size_t k = j + 1;
            while (k < last && OperatorAt(text, k) == 0) {
                if (text[k] != ' ' && token.size() <= kLongestCondition) token += text[k];
                ++k;
            }
            // An unclosed call runs j up to `last`, and k would then lie past it; the limit brings
            // the loop back to the final blank so the operand is still classified.
            i = std::min(k, last);
            state = 0;
            continue;
        }
        if (state == 0) {
            if (const int32_t r = Classify(token); r != 0) return r;
            ++operands;
            token.clear();
        }
        if (i == last) break;
        const int before = state;
        std::string word = text.substr(i, opLength);
        // Without this "<=" would be read as "<" and then "=", two operators and two comparisons.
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
            // The count restarts at AND or OR only after exactly one comparison. "a = b AND c = d"
            // ends with 1, while in "a = b = c AND d = e" it stays at 2 and goes on to 3, which
            // gives 18 at the end.
            if (comparisons == 1) comparisons = 0;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return 11;
        // StateAfterOperator sees only the first character, so the two-character comparisons get
        // their state here.
        if (word == "<>" || word == "!=" || word == "<=" || word == ">=") state = static_cast<int>(ScanState::comparison);
        int code = 255;  // no operator of the language
        if (word == "+") code = op::Add;
        else if (word == "-") code = op::Subtract;
        else if (word == "*") code = op::Multiply;
        else if (word == "/") code = op::Divide;
        else if (word == "MOD") code = op::Mod;  // capitals only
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
        if (const int32_t r = expression_order::ApplyPrecedence(*this, code, level_); r != 0) return r;
        i += word.size();
    }
    if (comparisons > 1) return 18;
    if (depth > 0) return 9;
    if (state == static_cast<int>(ScanState::arithmetic) || state == static_cast<int>(ScanState::open)) return 10;
    // A lone operand is no condition. A long text cut into several entries still counts as one
    // operand.
    if (operands < 2) return 15;
    // A single entry left over is already a result, as when the whole condition stands in
    // parentheses. Otherwise the rest is reduced from the top, and a remainder of fewer than three
    // entries ends with 14.
    if (stack_.size() > 1)
        while (!stack_.empty())
            if (const int32_t r = ReduceTopRow(true); r != 0) return r;
    return 0;
}

// ---- The main program's condition language ----------------------------------------------------

namespace {

// EditorFunctions picks its part by position: the first 6 entries, or the 21 after them. An entry
// added or moved needs those numbers changed too.
constexpr FunctionSpec kEditorFunctions[] = {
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

bool IsOneOf(int t, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), t) != set.end(); }

}  // namespace

const FunctionSpec* EditorFunctions(uint8_t editingMode, size_t* count) {
    // Editing mode 2 has its own functions; every other mode the first six.
    *count = editingMode == 2 ? 21 : 6;
    return kEditorFunctions + (editingMode == 2 ? 6 : 0);
}

// Gives the type of `left` code `right`, or kNoType when the two do not go together, which
// ReduceTopRow turns into 13. Comparisons yield 3, and that is the only type AND and OR accept on
// both sides.
int32_t EditorResultType(int32_t code, int32_t left, int32_t right) {
    if (left == 99) left = 11;
    if (right == 99) right = 11;
    // 255, the type PushWordOrText gives NULL, takes on the other side's type, so NULL against
    // type 8 is judged as 8 against 8. Two of them leave nothing to go by.
    if (left == 255 && right == 255) return kNoType;
    if (left == 255) left = right;
    if (right == 255) right = left;
    const auto numeric = [](int a, int b) -> int {
        if (a == 1 && b == 1) return 1;
        if (IsOneOf(a, {1, 2}) && IsOneOf(b, {1, 2})) return 2;
        return kNoType;
    };
    // Only Add passes true, so two operands of type 0 can be added but not subtracted.
    const auto additive = [&](bool texts) -> int {
        if (texts && left == 0 && right == 0) return 0;
        if (const int n = numeric(left, right); n != kNoType) return n;
        if ((IsOneOf(left, {1, 2, 3}) && right == 7) || (left == 7 && IsOneOf(right, {1, 2, 3, 7}))) return 7;
        if (left == right && IsOneOf(left, {8, 9, 10})) return left;
        return kNoType;
    };
    // A factor of type 1, 2 or 3 leaves a 7, 8 or 9 as it is, so 1 with 8 gives 8. Multiplying 7
    // by 8 gives 9, and dividing two equal types out of 7 to 9 gives the plain number type 2.
    const auto multiplicative = [&](bool dividing) -> int {
        if (const int n = numeric(left, right); n != kNoType) return n;
        if (IsOneOf(left, {1, 2, 3}) && IsOneOf(right, {7, 8, 9})) return right;
        if (IsOneOf(left, {7, 8, 9}) && IsOneOf(right, {1, 2, 3})) return left;
        if (!dividing && ((left == 7 && right == 8) || (left == 8 && right == 7))) return 9;
        if (dividing && left == right && IsOneOf(left, {7, 8, 9})) return 2;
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
        if (IsOneOf(left, {1, 2, 3, 7}) && IsOneOf(right, {1, 2, 3, 7})) return 3;
        if ((IsOneOf(left, {1, 2, 7, 10}) && right == 10) || (left == 10 && IsOneOf(right, {1, 2, 7}))) return 3;
        if (left == right && IsOneOf(left, {4, 5, 6, 8, 9, 11})) return 3;
        return kNoType;
    case op::Or:
    case op::And: return left == 3 && right == 3 ? 3 : kNoType;
    case op::Join:
        // Type 0 gives way to the other side: 0 joined with 8 gives 8, and 0 with 0 stays 0.
        if (left == 0 && right >= 0 && right <= 10) return right;
        if (right == 0 && left >= 1 && left <= 10) return left;
        if (const int n = numeric(left, right); n != kNoType) return n;
        // Pairs made only of 1 and 2 have already returned above, so at least one side is 3 here.
        if (IsOneOf(left, {1, 2, 3}) && IsOneOf(right, {1, 2, 3})) return 3;
        if ((IsOneOf(left, {1, 2, 3}) && right == 7) || (left == 7 && IsOneOf(right, {1, 2, 3, 7}))) return 7;
        if (left == right && IsOneOf(left, {8, 9, 10})) return left;
        return kNoType;
    default: return kNoType;
    }
}


bool EditorStructuresDiffer(const Entry& a, const Entry& b) {
    // The last of the first four values after the scope (field id, subscript, field id, subscript),
    // each taken up to its first zero.
    const auto key = [](const Entry& e) {
        int32_t value = 0;
        for (size_t i = 0; i < 4; ++i) {
            const int32_t v = bytes::load_i32(e.data(), kData + 4 + i * 4);
            if (v == 0) break;
            value = v;
        }
        return value;
    };
    return key(a) != key(b);
}

}  // namespace condition_scan
