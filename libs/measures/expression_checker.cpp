// The checker works in one pass over the text: literal characters collect an operand, and each
// operator character first classifies the operand before it, then goes through the precedence
// step, which reduces the operand stack into nodes. Function arguments are checked by parsers of
// their own, whose nodes are collected beside the caller's.
#include "libs/measures/expression_checker.h"

#include "libs/measures/checker_services.h"
#include "libs/measures/measure_language.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dbcs.h"
#include "shared/exprorder/expression_order.h"
#include "shared/records/measure_records.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace measures {
namespace {

namespace op = records::equation_operand;
namespace node = records::equation_node;

using Operand = std::array<uint8_t, kOperandBytes>;

// Equals the longest accepted text of 494 characters plus the blank Check adds, so a token taken
// from an accepted text fits whole.
constexpr size_t kTokenLimit = 495;
// Calls and quoted texts longer than this are spread over several operands with joiners between
// them; element names are padded to the same width.
constexpr size_t kChunk = 35;
// Room for 35 characters of name, one separator and a two-character number.
constexpr size_t kElementPartLimit = 38;

// The kind is an operand's first byte and decides how the remaining bytes are read. kOperator
// occurs only on the stack, since Reduce and CloseParenthesis refuse such an entry as an operand
// of a node.
enum OperandKind : uint8_t { kConstant = 0, kMetric = 1, kNodeRef = 2, kOperator = 3, kCall = 4, kVariable = 5, kDummy = 8 };

using Scan = expression_order::Scan;

// Shared by every parser of one top-level check.
int16_t gArgumentCounter = 0;
// Parsers of arguments, however deeply nested, add their nodes here. ParseEquationText empties it
// before and after a check, so only one top-level check may run at a time.
NodeBlock gArgumentNodes;
int32_t gArgumentNodeCount = 0;

// Operators share the stack with operands and have the same size; the code sits in the byte where
// an operand keeps its type.
Operand OperatorEntry(int32_t code) {
    Operand e{};
    e[0] = kOperator;
    e[1] = static_cast<uint8_t>(code);
    return e;
}

bool IsOperatorEntry(const Operand& e) { return e[0] == kOperator; }

void PutText(Operand& e, std::string_view text) {
    // Keeps the last byte of the field zero, so longer text is cut and the field still ends as a
    // string.
    const size_t n = std::min(text.size(), size_t{op::text_width - 1});
    std::memset(e.data() + op::text_offset, 0, op::text_width);
    std::memcpy(e.data() + op::text_offset, text.data(), n);
}

std::string Trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return std::string(s.substr(a, b - a));
}

std::string LeadingBlanksRemoved(std::string_view s) {
    size_t a = 0;
    while (a < s.size() && s[a] == ' ') ++a;
    return std::string(s.substr(a));
}

// Tests the prefix only and not that a word ends there; callers that need a whole word have to
// look at the next character themselves.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool IsBlankOrBreak(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// Operands and operators alternate on the stack. A reduction takes left operand, operator and
// right operand off, writes them as one node and puts a reference to that node in their place, so
// the stack shrinks while the tree grows from the leaves up.
class ExpressionParser final : public expression_order::OperandStack {
public:
    ExpressionParser(const uint8_t* metrics, int32_t metricCount, std::string_view text, int32_t category, int32_t level)
        : metrics_(metrics), metricCount_(metricCount), text_(text.substr(0, kExpressionBytes)),
          category_(static_cast<int8_t>(category)), level_(static_cast<int16_t>(level)) {}

    int32_t Check();

    NodeBlock nodes;
    int32_t nodeCount = 0;
    // Type of the operand pushed or the node reduced last, -1 before the first. After a successful
    // check it is the type of the whole expression, which ClassifyCall and ParseEquationText read.
    int32_t currentType = -1;
    // Tells ClassifyCall whether the argument got as far as one recognised operand, without which
    // its type means nothing.
    bool pushedAny = false;

private:
    int32_t Classify(const std::string& token);
    int32_t ClassifyMetricOrQualified(const std::string& token, int32_t& remembered, bool& done);
    bool ClassifyNumber(const std::string& token);
    int32_t ClassifyCall(const std::string& token, bool& isCall);
    bool ClassifyQuoted(const std::string& token);
    bool ClassifyVariable(const std::string& token);
    const MeasureFunction* CallPrefix(std::string_view token, int32_t* number) const;
    int32_t Reduce(bool final);
    // The operand stack as the shared precedence step sees it.
    size_t Depth() const override { return stack_.size(); }
    int32_t OperatorBelowTop() const override;
    int32_t ReduceTop() override { return Reduce(false); }
    int32_t CloseParenthesis() override;
    void PushOperator(int32_t code) override { stack_.push_back(OperatorEntry(code)); }
    void AddNode(uint8_t code, const Operand* left, const Operand& right, int32_t type);
    void PushReference(int32_t number, int32_t type);
    void Push(const Operand& e, int32_t type);
    bool IsOperatorAt(size_t p) const;

    const uint8_t* metrics_;
    int32_t metricCount_;
    std::string text_;
    // False for the second byte of a double-byte character, which may have the same value as an
    // operator or a quote and must not be taken for one.
    std::vector<bool> charStart_;
    int8_t category_;
    int16_t level_;
    std::vector<Operand> stack_;
    // Level of the operator now waiting on the stack, -1 for none. The shared precedence step gets
    // it by reference, and CloseParenthesis restores it after a group.
    int32_t precedence_ = -1;
};

bool ExpressionParser::IsOperatorAt(size_t p) const {
    if (p >= text_.size() || !charStart_[p]) return false;
    const char c = text_[p];
    // strchr also finds the terminating zero of its list, hence the separate test that keeps a
    // zero character from counting as an operator.
    if (std::strchr("!&()*+-/<=>|", c) != nullptr && c != '\0') return true;
    const std::string_view rest(text_.data() + p, text_.size() - p);
    // A word operator needs the text start, a blank or ")" before it and a blank, "(" or the text
    // end after it. "a OR(b)" therefore holds an operator, while "ORDERS" and "FLOOR" stay
    // operands.
    const bool before = p == 0 || text_[p - 1] == ' ' || text_[p - 1] == ')';
    if (!before) return false;
    for (std::string_view word : {std::string_view("AND"), std::string_view("OR")}) {
        if (!StartsWithNoCase(rest, word)) continue;
        const size_t after = p + word.size();
        if (after >= text_.size() || text_[after] == ' ' || text_[after] == '(') return true;
    }
    return false;
}

// Expects an operand on top and looks one entry deeper; -1 means that there is no such entry or
// that it is an operand.
int32_t ExpressionParser::OperatorBelowTop() const {
    if (stack_.size() < 2) return -1;
    const Operand& e = stack_[stack_.size() - 2];
    return IsOperatorEntry(e) ? e[1] : -1;
}

// For classified operands only. Joiners and node references go onto the stack directly, so they do
// not set pushedAny.
void ExpressionParser::Push(const Operand& e, int32_t type) {
    stack_.push_back(e);
    currentType = type;
    pushedAny = true;
}

void ExpressionParser::AddNode(uint8_t code, const Operand* left, const Operand& right, int32_t type) {
    (void)type;
    uint8_t n[kNodeBytes] = {};
    // The number is the node's index within this parser. Each argument parser starts again at 0,
    // so in a combined block the number needs the level beside it to identify a node.
    bytes::store_i32(n, node::number.offset, nodeCount);
    n[node::op.offset] = code;
    if (left) std::memcpy(n + node::left_offset, left->data(), kOperandBytes);
    std::memcpy(n + node::right_offset, right.data(), kOperandBytes);
    bytes::store_i16(n, node::level.offset, level_);
    nodes.insert(nodes.end(), n, n + kNodeBytes);
    ++nodeCount;
}

// The reference carries the type of its node, so later reductions can check types without looking
// the node up.
void ExpressionParser::PushReference(int32_t number, int32_t type) {
    Operand ref{};
    ref[0] = kNodeRef;
    ref[1] = static_cast<uint8_t>(type);
    bytes::store_i32(ref.data(), op::value.offset, number);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    PutText(ref, digits);
    stack_.push_back(ref);
    // A text split into chunks takes the type of what its last chunk became part of.
    if (stack_.size() >= 3 && IsOperatorEntry(stack_[stack_.size() - 2]) && stack_[stack_.size() - 2][1] == kOpJoiner)
        stack_[stack_.size() - 3][1] = static_cast<uint8_t>(type);
}

// Builds one node from the top of the stack. With final set, as Check does at the end of the text,
// the node that empties the stack is the root and gets no reference; otherwise the reference takes
// the place of what was consumed. After a failure the stack is already partly popped, so the
// caller must give up the check.
int32_t ExpressionParser::Reduce(bool final) {
    if (stack_.empty()) return 14;
    // A lone reference already stands for a finished node. "(a)" ends this way, because its
    // parenthesis node was built when ")" was met.
    if (final && stack_.size() == 1 && stack_.back()[0] == kNodeRef) {
        stack_.pop_back();
        return 0;
    }
    const Operand right = stack_.back();
    stack_.pop_back();
    if (IsOperatorEntry(right)) return 14;
    int32_t code = kNoOperator;
    Operand left{};
    bool hasLeft = false;
    if (!stack_.empty()) {
        // Two operands side by side have no operator between them: nothing sound can be built.
        if (!IsOperatorEntry(stack_.back())) return 14;
        code = stack_.back()[1];
        stack_.pop_back();
        // An operator needs an operand on its left too; a text that gives none ends with 14 and
        // builds no node.
        if (stack_.empty() || IsOperatorEntry(stack_.back())) return 14;
        left = stack_.back();
        stack_.pop_back();
        hasLeft = true;
    }
    int32_t type;
    // A single operand, as in the text "a", becomes a node with an empty left side and takes its
    // own type.
    if (code == kNoOperator) {
        type = right[1];
    } else if (code == kOpJoiner) {
        // Chunks of one text normally share their type and keep it; if they differ, the pair is
        // typed as an addition would be.
        type = left[1] == right[1] ? left[1] : OperatorResultType(kOpPlus, left[1], right[1]);
    } else {
        type = OperatorResultType(code, left[1], right[1]);
    }
    if (type < 0) return 13;
    // Taken before AddNode raises the count, so that the reference names the new node.
    const int32_t number = nodeCount;
    AddNode(static_cast<uint8_t>(code), hasLeft ? &left : nullptr, right, type);
    // With a + b * c on the stack, the first final call writes b * c as node 0 and pushes its
    // reference; the second writes a + reference 0 as node 1 and leaves the stack empty.
    if (!final || !stack_.empty()) PushReference(number, type);
    currentType = type;
    return 0;
}

// Reduces everything back to the matching "(" and wraps the result in a node of its own. That node
// does not change the value, but it is what lets the text be rebuilt with its parentheses. For (a
// + b), node 0 is the sum, node 1 holds reference 0, and reference 1 stays on the stack.
int32_t ExpressionParser::CloseParenthesis() {
    while (OperatorBelowTop() != kOpOpen) {
        // Fewer than three entries cannot form another operation, so without this test a missing
        // "(" would not be noticed here.
        if (stack_.size() < 3) return 14;
        const int32_t code = Reduce(false);
        if (code != 0) return code;
    }
    const Operand inner = stack_.back();
    if (IsOperatorEntry(inner)) return 14;
    // Removes the operand and then the "(" below it.
    stack_.pop_back();
    stack_.pop_back();
    Operand dummy{};
    dummy[0] = kDummy;
    dummy[1] = 8;
    PutText(dummy, "999");
    const int32_t number = nodeCount;
    AddNode(kOpOpen, &inner, dummy, inner[1]);
    PushReference(number, inner[1]);
    currentType = inner[1];
    // The operator in front of the group is in force again: after a * (b) that is the
    // multiplication. With nothing in front the level returns to -1.
    precedence_ = stack_.size() >= 3 ? expression_order::PrecedenceLevel(OperatorBelowTop()) : -1;
    return 0;
}

const MeasureFunction* ExpressionParser::CallPrefix(std::string_view token, int32_t* number) const {
    const ExpressionCategory* category = CategoryAt(category_);
    // Without a valid category no function name is recognised, so a text with a call falls through
    // to the other operand kinds.
    if (category == nullptr) return nullptr;
    const std::string stripped = LeadingBlanksRemoved(token);
    for (int32_t f = category->first; f <= category->last; ++f) {
        // The first match in table order wins, so a function whose name begins with another
        // function's name has to stand before it to be found.
        if (StartsWithNoCase(stripped, FunctionAt(f).name)) {
            if (number) *number = f;
            return &FunctionAt(f);
        }
    }
    return nullptr;
}

// Codes returned directly end the check at once. Those put in remembered are only reported when
// the token turns out to be no number, call, quoted text or variable either, because a colon may
// also occur inside a call or quotes.
int32_t ExpressionParser::ClassifyMetricOrQualified(const std::string& token, int32_t& remembered, bool& done) {
    done = false;
    // This comes before the number test, so "5." is answered with 26 and never tried as a number.
    if (!token.empty() && token.back() == '.') return 26;
    if (token.find("..") != std::string::npos) return 27;
    const size_t colon = token.find(':');
    if (colon != std::string::npos) {
        const std::string elementPart = LeadingBlanksRemoved(std::string_view(token).substr(0, colon));
        if (elementPart.size() > kElementPartLimit) {
            remembered = 28;
            return 0;
        }
        std::string name = elementPart;
        std::string number;
        // The last two characters are the number and the one before them is a separator that is
        // dropped: "PUMP 01" gives the name "PUMP" and the number "01". A part of one or two
        // characters is all name.
        if (elementPart.size() > 2) {
            number = elementPart.substr(elementPart.size() - 2);
            name = elementPart.substr(0, elementPart.size() >= 3 ? elementPart.size() - 3 : 0);
        }
        name = Trimmed(name);
        name.resize(kChunk, ' ');
        int32_t element = 0, task = 0;
        if (CurrentCheckerServices().findElement(name.c_str(), number.c_str(), &element, &task) != 0) {
            remembered = 29;
            return 0;
        }
        std::string variable = LeadingBlanksRemoved(std::string_view(token).substr(colon + 1));
        if (variable.size() > kChunk) variable.resize(kChunk);
        variable = Trimmed(variable);
        const PredefinedVariable* v = variable.empty() ? nullptr : FindVariable(variable.c_str());
        // The element is known at this point, so a bad variable is a definite fault and not just a
        // remembered one.
        if (v == nullptr || !v->qualifiable) return 30;
        Operand e{};
        e[0] = kVariable;
        e[1] = static_cast<uint8_t>(v->type);
        bytes::store_i32(e.data(), op::number.offset, element);
        bytes::store_i32(e.data(), op::value.offset, v->number);
        uint8_t* q = e.data() + op::text_offset;
        namespace vq = records::variable_qualifier;
        bytes::store_i32(q, vq::process.offset, CurrentCheckerServices().activeProcess());
        bytes::store_i32(q, vq::element.offset, element);
        bytes::store_i32(q, vq::task.offset, task);
        bytes::store_i32(q, vq::variable.offset, v->number);
        std::memcpy(q + vq::element_number.offset, number.data(), std::min<size_t>(number.size(), 2));
        Push(e, v->type);
        done = true;
        return 0;
    }
    for (int32_t i = 0; i < metricCount_; ++i) {
        const uint8_t* entry = metrics_ + static_cast<size_t>(i) * kMetricEntryBytes;
        namespace me = records::metric_name_entry;
        char stored[37] = {};
        std::memcpy(stored, entry + me::name.offset, 36);
        FoldFullWidthText(stored, 36);
        const std::string asStored(stored);
        // The stored name may be padded with blanks while the token is trimmed, so both forms are
        // compared. Case matters here, unlike for function names and word operators.
        if (token != asStored && token != Trimmed(asStored)) continue;
        Operand e{};
        e[0] = kMetric;
        e[1] = entry[me::data_type.offset];
        bytes::store_i32(e.data(), op::value.offset, bytes::load_i32(entry, me::key.offset));
        PutText(e, asStored);
        Push(e, e[1]);
        done = true;
        return 0;
    }
    remembered = 32;
    return 0;
}

bool ExpressionParser::ClassifyNumber(const std::string& token) {
    const std::string text = Trimmed(token.substr(0, kChunk));
    if (text.empty()) return false;
    std::vector<int32_t> candidates;
    // At the start or right after "(" there is no left operand to fit, so integer is tried before
    // float.
    if (stack_.size() < 2 || (IsOperatorEntry(stack_.back()) && stack_.back()[1] == kOpOpen)) {
        candidates = {records::kMeasureInt, records::kMeasureFloat};
    } else if (IsOperatorEntry(stack_.back()) && !IsOperatorEntry(stack_[stack_.size() - 2])) {
        // After an operator, only the types it accepts beside the left operand are tried, in
        // ascending order; the first one that can read the text becomes the constant's type.
        const int32_t code = stack_.back()[1];
        const int32_t left = stack_[stack_.size() - 2][1];
        for (int32_t t = 1; t <= 9; ++t)
            if (OperatorResultType(code, left, t) >= 0) candidates.push_back(t);
    }
    for (int32_t t : candidates) {
        if (CurrentCheckerServices().parseValue(t, text.c_str()) != 0) continue;
        Operand e{};
        e[0] = kConstant;
        e[1] = static_cast<uint8_t>(t);
        // Holds only the leading whole number: "2.5" stores 2 here, and the full value stays in
        // the operand's text.
        bytes::store_i32(e.data(), op::value.offset, static_cast<int32_t>(std::strtol(token.c_str(), nullptr, 10)));
        PutText(e, text);
        Push(e, t);
        return true;
    }
    return false;
}

int32_t ExpressionParser::ClassifyCall(const std::string& token, bool& isCall) {
    isCall = false;
    int32_t number = 0;
    const MeasureFunction* f = CallPrefix(token, &number);
    if (f == nullptr) return 0;
    const std::string stripped = LeadingBlanksRemoved(token);
    const size_t nameLength = std::strlen(f->name);
    // A function name with nothing after it is a fault of its own, and this is decided before
    // variables are looked up.
    if (stripped.size() <= nameLength) return 24;
    size_t p = nameLength;
    while (p < stripped.size() && stripped[p] == ' ') ++p;
    // Something other than "(" follows, so the token merely begins like a function; with isCall
    // still false the remaining kinds are tried.
    if (p >= stripped.size() || stripped[p] != '(') return 0;
    // The arguments between the call's parentheses, split at commas of depth 1.
    std::vector<std::string> arguments;
    // The call's own "(" makes the depth 1, so commas of inner calls are passed over: F(a, G(b,c))
    // splits into "a" and " G(b,c)".
    int depth = 0;
    size_t argStart = p + 1;
    bool closed = false;
    size_t q = p;
    for (; q < stripped.size(); ++q) {
        const char c = stripped[q];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                arguments.push_back(stripped.substr(argStart, q - argStart));
                closed = true;
                break;
            }
        } else if (c == ',' && depth == 1) {
            arguments.push_back(stripped.substr(argStart, q - argStart));
            argStart = q + 1;
        }
    }
    if (closed) {
        // Text after the closing parenthesis means the token is more than a call, so it is left to
        // the other kinds.
        for (size_t r = q + 1; r < stripped.size(); ++r)
            if (stripped[r] != ' ') return 0;
    }
    int32_t counted = 0;
    // With resultArgument 0 the type is fixed by the function; otherwise it is set below, when the
    // argument of that number has been mapped.
    int32_t resultType = f->resultArgument == 0 ? f->fixedType : records::kMeasureInvalid;
    int32_t levels[3] = {0, 0, 0};
    for (const std::string& argument : arguments) {
        const int32_t argumentLevel = gArgumentCounter + 1;
        ExpressionParser inner(metrics_, metricCount_, argument, category_, argumentLevel);
        const int32_t code = inner.Check();
        ++gArgumentCounter;
        gArgumentNodes.insert(gArgumentNodes.end(), inner.nodes.begin(), inner.nodes.end());
        gArgumentNodeCount += inner.nodeCount;
        // An argument of blanks only is parsed but not counted, so it cannot help to reach the
        // minimum.
        const bool counts = argument.find_first_not_of(' ') != std::string::npos;
        if (counts) ++counted;
        if (f->maxArguments > 0 && counted > f->maxArguments) return 20;
        if (counts) {
            // A maximum of 0 means no upper limit, and then the first map row serves every
            // argument; otherwise each position has its own row.
            const int32_t mapIndex = f->maxArguments == 0 ? 0 : counted - 1;
            if (inner.pushedAny) {
                const int32_t t = inner.currentType;
                const int32_t mapped = t >= 0 && t < kTypeCount && mapIndex < 3 ? f->map[mapIndex][t] : -1;
                // The type is judged before the argument's own code, so an argument with both
                // faults answers 21.
                if (mapped < 0) return 21;
                if (f->resultArgument == counted) resultType = mapped;
            }
            // The call operand carries the levels of its first three arguments, the same values
            // that are stamped on their nodes, which links the call to the trees of its arguments.
            if (counted <= 3) levels[counted - 1] = argumentLevel;
        }
        if (code == 37) return f->minArguments > 0 ? 22 : 0;
        if (code != 0) return code;
    }
    if (counted < f->minArguments) return 23;
    // The call's text in chunks, joined.
    const std::string text = stripped;
    // A call of 80 characters gives chunks of 35, 35 and 10 with two joiners between them. Each
    // chunk repeats the function number, levels and type, so any of them identifies the call.
    for (size_t at = 0; at < text.size() || at == 0; at += kChunk) {
        if (at > 0) stack_.push_back(OperatorEntry(kOpJoiner));
        Operand e{};
        e[0] = kCall;
        e[1] = static_cast<uint8_t>(resultType);
        bytes::store_i32(e.data(), op::number.offset, number);
        bytes::store_i32(e.data(), op::value.offset, levels[0]);
        bytes::store_i16(e.data(), op::level_2.offset, static_cast<int16_t>(levels[1]));
        bytes::store_i16(e.data(), op::level_3.offset, static_cast<int16_t>(levels[2]));
        PutText(e, std::string_view(text).substr(at, kChunk));
        Push(e, resultType);
        if (text.empty()) break;
    }
    isCall = true;
    return 0;
}

bool ExpressionParser::ClassifyQuoted(const std::string& token) {
    if (token.size() < 2 || token.front() != '"' || token.back() != '"') return false;
    // Only the opening quote is removed here; the closing one goes with its chunk in the loop. For
    // "" this leaves one chunk that becomes an empty text, so an empty constant still yields an
    // operand.
    const std::string inside = token.substr(1);
    for (size_t at = 0; at < inside.size(); at += kChunk) {
        if (at > 0) stack_.push_back(OperatorEntry(kOpJoiner));
        std::string chunk = inside.substr(at, kChunk);
        if (!chunk.empty() && chunk.back() == '"') chunk.pop_back();
        Operand e{};
        e[0] = kConstant;
        e[1] = records::kMeasureChar;
        PutText(e, chunk);
        Push(e, records::kMeasureChar);
    }
    return true;
}

// Handles the variable without an element before it; the element and task fields of the qualifier
// stay 0.
bool ExpressionParser::ClassifyVariable(const std::string& token) {
    const PredefinedVariable* v = FindVariable(token.c_str());
    if (v == nullptr) return false;
    Operand e{};
    e[0] = kVariable;
    e[1] = static_cast<uint8_t>(v->type);
    bytes::store_i32(e.data(), op::value.offset, v->number);
    namespace vq = records::variable_qualifier;
    bytes::store_i32(e.data() + op::text_offset, vq::process.offset, CurrentCheckerServices().activeProcess());
    bytes::store_i32(e.data() + op::text_offset, vq::variable.offset, v->number);
    Push(e, v->type);
    return true;
}

// The kinds are tried in a fixed order: metric or qualified variable, number, call, quoted text,
// plain variable. A metric so wins over a variable of the same name. The classifier that succeeds
// has already pushed the operand.
int32_t ExpressionParser::Classify(const std::string& raw) {
    const std::string token = Trimmed(raw);
    int32_t remembered = 32;
    bool done = false;
    int32_t code = ClassifyMetricOrQualified(token, remembered, done);
    if (code != 0 || done) return code;
    if (ClassifyNumber(token)) return 0;
    bool isCall = false;
    code = ClassifyCall(token, isCall);
    if (code != 0 || isCall) return code;
    if (ClassifyQuoted(token)) return 0;
    if (ClassifyVariable(token)) return 0;
    return remembered;
}

int32_t ExpressionParser::Check() {
    if (text_.empty() || text_[0] == '\0') return 37;
    // Cuts the text at its first zero byte, so the length test sees the real text and not what
    // follows it in the 500 bytes.
    text_ = text_.substr(0, std::strlen(text_.c_str()));
    if (text_.empty()) return 37;
    if (text_.size() > kLongestExpression) return 16;
    // The added blank gives the loop one more position, at which the last operand is classified
    // just as if an operator had followed.
    text_ += ' ';
    charStart_.assign(text_.size(), false);
    for (size_t p = 0; p < text_.size();) {
        charStart_[p] = true;
        p += IsDBCSLeadByte(static_cast<BYTE>(text_[p])) && p + 1 < text_.size() ? 2 : 1;
    }
    const size_t last = text_.size() - 1;
    Scan state = Scan::start;
    bool inQuotes = false;
    int depth = 0;
    std::string token;
    auto append = [&](char c) {
        if (token.size() < kTokenLimit) token += c;
    };
    for (size_t p = 0; p < text_.size(); ++p) {
        const bool operatorChar = !inQuotes && IsOperatorAt(p);
        if ((!operatorChar || inQuotes) && p != last) {
            const char c = text_[p];
            // After a lone "!" only "=" could have made an operator, and that pair is consumed
            // together further down, so an operand here is a fault.
            if (!inQuotes && state == Scan::bang) return 19;
            // Quotes are kept in the token, because ClassifyQuoted recognises a text by them.
            // Between them operators and blanks are plain characters.
            if (c == '"' && charStart_[p]) {
                inQuotes = !inQuotes;
                append(c);
                state = Scan::operand;
                continue;
            }
            // Blanks and line breaks before an operand are dropped, but those inside it are kept,
            // since names such as "PUMP 01" contain them.
            if (!inQuotes && IsBlankOrBreak(c) && state != Scan::operand) continue;
            append(c);
            state = Scan::operand;
            continue;
        }
        char c = text_[p];
        bool extracted = false;
        // Without this step the "(" of a call would be taken as a grouping parenthesis and its
        // arguments would land on this parser's stack.
        if (c == '(' && !token.empty() && CallPrefix(token, nullptr) != nullptr) {
            // The whole call becomes the operand.
            int callDepth = 0;
            size_t q = p;
            for (; q < text_.size(); ++q) {
                append(text_[q]);
                if (text_[q] == '(') ++callDepth;
                else if (text_[q] == ')' && --callDepth == 0) break;
            }
            if (q >= text_.size()) {
                p = text_.size();
            } else {
                ++q;
                // Whatever stands between the call's ")" and the next operator joins the token, so
                // F(a) b becomes "F(a)b" and is not accepted as a call.
                while (q < last && !IsOperatorAt(q)) {
                    if (text_[q] != ' ') append(text_[q]);
                    ++q;
                }
                p = q;
            }
            extracted = true;
            state = Scan::operand;
        }
        c = p < text_.size() ? text_[p] : '\0';
        if (!extracted && p == last && c != ')') append(c);
        // The operand must be on the stack before its operator is handled, because the precedence
        // step may reduce it.
        if (state == Scan::operand) {
            const int32_t code = Classify(token);
            if (code != 0) return code;
            token.clear();
            // At the end of the text there is no operator left to handle; the state stays at
            // operand, which the closing test accepts.
            if (p >= last && c != ')') break;
        }
        if (p >= text_.size()) break;
        if (IsBlankOrBreak(c)) continue;
        if (const int32_t order = expression_order::OperatorOrderCode(state, c); order != 0) return order;
        if (c == '(' && (state == Scan::operand || state == Scan::close)) return 7;
        // After a lone "!" the operand before it would stand beside the one that follows.
        if (c == '(' && state == Scan::bang) return 19;
        const std::string_view rest(text_.data() + p, text_.size() - p);
        const bool orWord = StartsWithNoCase(rest, "OR") && std::isalpha(static_cast<unsigned char>(c));
        const bool andWord = StartsWithNoCase(rest, "AND") && std::isalpha(static_cast<unsigned char>(c));
        state = std::isalpha(static_cast<unsigned char>(c)) ? (andWord ? Scan::andWord : Scan::orWord)
                                                            : expression_order::StateAfterOperator(c, state);
        if (c == '(') ++depth;
        // A surplus ")" is answered at once with 11, while a missing one can only be known after
        // the loop and gives 9.
        if (c == ')' && --depth < 0) return 11;
        int32_t code = -1;
        const char next = p + 1 < text_.size() ? text_[p + 1] : '\0';
        if (andWord) {
            code = kOpAnd;
            // Together with the loop's own step this passes the three letters of AND; OR needs one
            // less.
            p += 2;
        } else if (orWord) {
            code = kOpOr;
            p += 1;
        } else if ((c == '<' && next == '>') || (c == '!' && next == '=')) {
            // Two-character operators are matched before the single ones, or "<>" would be read as
            // "<" followed by ">". Both spellings of "not equal" get the same code.
            code = kOpNotEqual;
            state = Scan::comparison;
            ++p;
        } else if ((c == '>' || c == '<') && next == '=') {
            code = c == '>' ? kOpGreaterEqual : kOpLessEqual;
            state = Scan::comparison;
            ++p;
        } else {
            switch (c) {
            case '+': code = kOpPlus; break;
            case '-': code = kOpMinus; break;
            case '*': code = kOpTimes; break;
            case '/': code = kOpDivide; break;
            case '(': code = kOpOpen; break;
            case ')': code = kOpClose; break;
            case '>': code = kOpGreater; break;
            case '<': code = kOpLess; break;
            case '=': code = kOpEqual; break;
            case '|': code = kOpOr; break;
            case '&': code = kOpAnd; break;
            default: break;
            }
        }
        if (code < 0) continue;  // a lone "!": no operator
        // The parser hands itself over as the operand stack, so reductions ordered by the shared
        // step come back through ReduceTop and CloseParenthesis and add nodes here.
        const int32_t result = expression_order::ApplyPrecedence(*this, code, precedence_);
        if (result != 0) return result;
    }
    if (depth > 0) return 9;
    // Only an operand or ")" may end the text.
    if (state != Scan::start && state != Scan::operand && state != Scan::close) return 10;
    // Reduces from the right end of the stack. Each call removes an operator and its operands or
    // the last operand, so the loop ends, and the root is the last node of the expression's own
    // part.
    while (!stack_.empty()) {
        const int32_t code = Reduce(true);
        if (code != 0) return code;
    }
    return 0;
}

}  // namespace

int32_t ParseEquationText(NodeBlock& nodes, int32_t& nodeCount, ParseRequest& request) {
    gArgumentCounter = 0;
    gArgumentNodes.clear();
    gArgumentNodeCount = 0;
    // The caller's level is raised by one, so a top-level expression with -1 stamps its nodes with
    // level 0.
    ExpressionParser parser(request.metrics, request.metricCount, request.text, request.category, request.level + 1);
    const int32_t code = parser.Check();
    nodes = std::move(parser.nodes);
    // Set even when the check failed; it is then the type reached before the fault, or -1, and
    // only counts together with code 0.
    request.resultType = parser.currentType;
    // Argument nodes go behind the expression's own, so the root is found by the parser's own node
    // count and not at the end of the block.
    nodes.insert(nodes.end(), gArgumentNodes.begin(), gArgumentNodes.end());
    nodeCount = parser.nodeCount + gArgumentNodeCount;
    gArgumentNodes.clear();
    gArgumentNodeCount = 0;
    return code;
}

}  // namespace measures
