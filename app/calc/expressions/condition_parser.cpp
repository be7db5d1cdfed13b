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
#include "shared/exprorder/condition_scan.h"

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

using StackEntry = condition_scan::Entry;
using BuiltRow = condition_scan::Row;
using condition_scan::FunctionSpec;
using condition_scan::MakeEntry;
using condition_scan::TextEntry;
using condition_scan::TrimBlanks;

// Marks a constant for which no type has been chosen yet, and a type pairing that ResultType does
// not allow.
constexpr int32_t kNoType = condition_scan::kNoType;
constexpr int32_t kPlainNumbers = 100;

namespace op = expression_order::op;

bool OneOf(int t, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), t) != set.end(); }

// A subscript "[n]" that ends the component; -1 for any other form.
int32_t ParseSubscript(const std::string& component) {
    const size_t open = component.find('[');
    if (open == std::string::npos || component.empty() || component.back() != ']') return -1;
    const std::string digits = component.substr(open + 1, component.size() - open - 2);
    // At most nine digits are accepted, so the largest subscript is 999999999 and atoi stays
    // within 32 bits. For "Amount[12]" the bracket is at 6 and the size is 10, so two characters,
    // "12", are taken. "A[1][2]" yields "1][2", fails the digit test and counts as having no
    // subscript.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return -1;
    return std::atoi(digits.c_str());
}

// One entry of the request's field list, copied out so that the global block need not stay locked
// during the parse. The kind decides in TryFieldReference whether the field may stand alone and
// whether its structure is checked.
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
    // A failed lock or read also ends in -1, so callers cannot tell it from a field that is not a
    // member and fall back to the size in the field list.
    RepoTableLock lock(59, 2);
    std::vector<std::vector<uint8_t>> members;
    if (lock.failed() || FindRecords(59, 2, &field, members) != repo_status::Ok) return -1;
    for (const auto& m : members) {
        // The size is a 32-bit value at offset 57, so a record needs 61 bytes before it may be
        // read.
        if (m.size() >= 61 && bytes::load_i32(m.data(), 4) == structure) return bytes::load_i32(m.data(), 57);
    }
    return -1;
}

// Supplies the scanner with what is specific to the editor: operand classification, result types,
// the function list and the operator words. The constructor copies the field list and the
// structure ids out of the request's global blocks; the operand methods then look names up in
// those copies and push finished entries on the scanner's stack. Function arguments are checked by
// further instances of this class, each with its own stack. An instance keeps only a reference to
// the request, which must outlive it.
class ConditionParser final : public condition_scan::ConditionScanner {
public:
    explicit ConditionParser(const ConditionParseRequest& request) : ConditionScanner(request.editingMode), request_(request) {
        const auto* list = static_cast<const uint8_t*>(GlobalLock(request.fieldList));
        if (list != nullptr) {
            // The count is one higher than the number of entries read, so 0 and 1 both mean an
            // empty list. The block's real size limits the loop as well, in case the count
            // promises more than it holds.
            const size_t n = request.fieldCount > 1 ? static_cast<size_t>(request.fieldCount - 1) : 0;
            const size_t fits = GlobalSize(request.fieldList) / fe::kBytes;
            for (size_t i = 0; i < std::min(n, fits); ++i) {
                const uint8_t* e = list + i * fe::kBytes;
                ListedField f;
                f.id = bytes::load_i32(e, fe::kId);
                f.type = e[fe::kType];
                // One byte more than the stored name, so a name that fills its whole field still
                // ends in a zero.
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
            // A negative count becomes 0 before the cast to size_t, which would otherwise turn it
            // into a huge number. Of each 8-byte pair only the second id, at offset 4, is kept.
            for (size_t i = 0; i < std::min(static_cast<size_t>(std::max(request.structureCount, 0)), fits); ++i)
                structures_.push_back(bytes::load_i32(pairs, i * 8 + 4));
            GlobalUnlock(request.structures);
        }
    }

    // Text beyond kExpressionTextBytes is cut off before the scan. Function arguments pass through
    // here too, each as a text of its own.
    int32_t ParseConditionText() { return Scan(request_.text.substr(0, kExpressionTextBytes)); }

private:
    int32_t Classify(const std::string& token) override;
    int32_t ResultType(int32_t code, int32_t left, int32_t right) const override { return condition_scan::EditorResultType(code, left, right); }
    bool StructuresDiffer(const StackEntry& left, const StackEntry& right) const override {
        return condition_scan::EditorStructuresDiffer(left, right);
    }
    const FunctionSpec* Functions(size_t* count) const override {
        return condition_scan::EditorFunctions(request_.editingMode, count);
    }
    bool IsBoundary(const std::string& text, size_t i) const override {
        return IsDbcsBoundary(text.c_str(), static_cast<int>(i)) != 0;
    }
    // Editing mode 2 writes and/or in lower case, so there the upper-case words are names.
    bool IsOperatorWord(const std::string& text, size_t i, const char* word) const override {
        // The comparison is case-sensitive: in mode 2 "AND" at this position is refused as an
        // operator while "and" is still accepted. Other words and other modes are not restricted
        // here.
        return !(request_.editingMode == 2 && (std::strcmp(word, "AND") == 0 || std::strcmp(word, "OR") == 0) &&
                 text.compare(i, std::strlen(word), word) == 0);
    }
    int32_t TryFieldReference(const std::string& token);
    int32_t TryPlainFieldName(const std::string& token);
    bool TryConstantOperand(const std::string& token);
    int32_t TryFunctionOperand(const std::string& token);
    int32_t ResolveScope(const std::string& scope, int32_t& scopeValue, int32_t& structure);

    // Held by reference, so the request passed to the constructor must stay alive and unchanged
    // until parsing ends.
    const ConditionParseRequest& request_;
    std::vector<ListedField> fields_;
    // The structures one of which must contain the first component of an unscoped reference. When
    // the list is empty, that membership check is skipped.
    std::vector<int32_t> structures_;
};

// Turns the text before the colon into a scope value and the structure its fields belong to. 29
// means no such element and is positive, so the token may still be tried as another kind of
// operand; -25 means the element exists but does not lie upstream of the current one, which ends
// the classification.
int32_t ConditionParser::ResolveScope(const std::string& scope, int32_t& scopeValue, int32_t& structure) {
    if (scope == "_BLOCK") {
        std::vector<uint8_t> record(734, 0);
        if (ReadOpenProcessRecord(CurrentProcessId(), record.data()) != 0) return 29;
        structure = bytes::load_i32(record.data(), 448);
        // -1 is the stored mark for the process itself; the export writes it back as "_BLOCK:".
        // Element ids are positive and 0 means no scope.
        scopeValue = -1;
        return 0;
    }
    // The shortest form is one name character, an underscore and two number characters. "Name_01"
    // has size 7, so the underscore is expected at 4, leaving "Name" and "01".
    if (scope.size() < 4 || scope[scope.size() - 3] != '_') return 29;
    std::string name = scope.substr(0, scope.size() - 3);
    const std::string number = scope.substr(scope.size() - 2);
    // The index is searched with a blank-padded name of 235 bytes. The caller refuses scopes
    // longer than 238, which is 235 plus "_01", so resize only pads and never cuts a name.
    name.resize(235, ' ');
    std::vector<std::vector<uint8_t>> elements;
    {
        RepoTableLock lock(15, 3);
        if (lock.failed() || FindRecords(15, 3, name.data(), elements) != repo_status::Ok || elements.empty()) return 29;
    }
    for (const auto& e : elements) {
        // Shorter records are skipped because the number at 248, the kind at 350 and the structure
        // id at 404 to 407 are read below.
        if (e.size() <= 404 + 4) continue;
        // The number counts only for elements whose byte 350 is 1. For other kinds the name alone
        // decides, so the first such record is taken whatever number was written.
        if (e[350] != 1 || std::memcmp(e.data() + 248, number.data(), 2) == 0) {
            const int32_t id = bytes::load_i32(e.data(), 4);
            // The current element's kind comes from its shape in the diagram.
            uint8_t currentKind = 0;
            {
                ElementArray array;
                if (array.valid(request_.currentElementIndex)) currentKind = array.at(request_.currentElementIndex)[20];
            }
            // The first matching element settles the answer: when it is not upstream, later
            // records of the same name are not tried.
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
    const std::string t = TrimBlanks(token);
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
        // Both kinds of failure pass through unchanged: 29 lets Classify go on to constants and
        // functions, -25 stops it.
        if (r != 0) return r;
        hasScope = true;
        rest = t.substr(colon + 1);
        // Refuses a scope with nothing after it, and one whose first component repeats the scope
        // text, as in "Order_01:Order_01.Total".
        if (TrimBlanks(rest).empty() || rest.substr(0, rest.find('.')) == scope) return -30;
    }
    std::vector<std::string> components;
    // Splits at every point; "A.B[2].C" gives "A", "B[2]" and "C". At least one component always
    // results, even if empty, and empty ones are refused below, so chosen is not empty once the
    // next loop is through.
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
        // The outer blanks of the token are already gone, so this catches blanks next to a point
        // or right after the colon, as in "Name_01: Total".
        if (c.empty() || c.front() == ' ' || c.back() == ' ') return 32;
        // The name is limited to 35 bytes before the bracket is looked for, so a name of full
        // length followed by "[3]" still matches. The subscript is parsed from the uncut component
        // further down.
        std::string name = TrimBlanks(c.substr(0, 35));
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
        // Names may occur twice in the list. Behind a point, the second field of that name is
        // taken when the first has a non-zero kind and does not belong to the component before it;
        // whether the choice really is a member is checked later.
        if (k > 0 && field->kind != 0 && !IsMemberOf(chosen[k - 1]->id, field->id) && second != nullptr) field = second;
        const int32_t subscript = ParseSubscript(c);
        int32_t size = -1;
        if (k == 0) {
            // The first component may belong to several of the structures, and the largest array
            // size among them counts.
            for (int32_t s : structures_) size = std::max(size, MemberArraySize(s, field->id));
        } else {
            size = MemberArraySize(chosen[k - 1]->id, field->id);
        }
        if (size < 0) size = field->arraySize;
        // An array needs a subscript within its size and any other field must have none. With size
        // 5, "[0]" to "[4]" pass, while "[5]" or a missing subscript gives -31; with size 0, any
        // valid subscript gives -31.
        if (size > 0 ? (subscript < 0 || subscript >= size) : subscript >= 0) return -31;
        chosen.push_back(field);
        subscripts.push_back(subscript);
    }
    const ListedField* head = chosen.front();
    if (head->kind == 0 || head->kind == 2) {
        std::vector<int32_t> reference;
        if (hasScope) reference.push_back(scopeStructure);
        else reference = structures_;
        // A scope always puts one id in the list, so an element or process with structure 0 fails
        // here, since IsMemberOf is false for structure 0. Only an unscoped reference can have an
        // empty list and skip the check.
        if (!reference.empty() &&
            std::none_of(reference.begin(), reference.end(), [&](int32_t s) { return IsMemberOf(s, head->id); }))
            return -33;
    }
    // A field of non-zero kind may stand alone only when its kind is 3; the others need at least
    // one further component.
    if (head->kind != 0 && chosen.size() == 1 && head->kind != 3) return -33;
    // Each component but the last must have type 4 and contain the next one. A chain that is also
    // longer than four components reports -36 instead of the more specific code.
    for (size_t k = 0; k + 1 < chosen.size(); ++k) {
        if (chosen[k]->type != 4) return chosen.size() > 4 ? -36 : -34;
        if (!IsMemberOf(chosen[k]->id, chosen[k + 1]->id)) return chosen.size() > 4 ? -36 : -35;
    }
    if (chosen.size() > 4) return -36;
    // The operand data starts with the scope, followed by up to four pairs of field id and
    // subscript, 8 bytes each: the first pair at offsets 4 and 8, the second at 12 and 16. A
    // subscript of -1 means none. The entry takes the type of the last component, because that is
    // the value being compared.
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

// The variant for editing mode 2, without scopes or components. Returns 0 when pushed, 1 when no
// field fits and -6 when an array field was named without a valid subscript.
int32_t ConditionParser::TryPlainFieldName(const std::string& token) {
    const std::string t = TrimBlanks(token.substr(0, 35));
    int32_t value = 1;
    for (const ListedField& f : fields_) {
        // Only the common length is compared, because the token may carry a subscript: "Tab[2]"
        // matches an array field "Tab" on three characters. Fields that are not arrays must also
        // agree in length, checked below.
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

// Chooses the constant's type from what is already on the stack, so that it suits the left operand
// and the waiting operator. Returns false without pushing anything when the token is no number or
// no type fits.
bool ConditionParser::TryConstantOperand(const std::string& token) {
    const std::string t = TrimBlanks(token.substr(0, 35));
    if (t.empty()) return false;
    char text[64] = {};
    std::snprintf(text, sizeof text, "%s", t.c_str());
    double value = 0;
    const int32_t count = _NumConvGet(&value, text, kPlainNumbers, 0);
    if (count == 0) return false;
    const bool whole = std::floor(value) == value;
    // The limit depends on the value: a count of 8 is refused for a whole number but accepted for
    // one with a fraction.
    if (whole ? count >= 8 : count > 8) return false;
    const auto accepts = [&](int type, uint8_t* out) {
        // Every attempt parses a fresh copy, so one type's attempt cannot change the text the next
        // one sees. Without an output pointer the result goes to scratch and only the verdict is
        // used.
        char copy[64] = {};
        std::snprintf(copy, sizeof copy, "%s", t.c_str());
        uint8_t scratch[16] = {};
        return ParseValueByType(type, copy, out != nullptr ? out : scratch, 0) == 0;
    };
    StackEntry e{};
    int chosen = kNoType;
    // With fewer than two entries there is no left operand and operator to adapt to, so type 1 is
    // preferred and type 2 is the fallback.
    if (stack_.size() < 2) {
        if (accepts(1, nullptr)) chosen = 1;
        else if (accepts(2, nullptr)) chosen = 2;
    } else {
        // The operator waiting for its right side is on top of the stack and the left operand
        // directly below it.
        const int pending = stack_.back()[eo::kKind] == eo::kOperatorEntry ? stack_.back()[eo::kType] : -1;
        const int leftType = stack_[stack_.size() - 2][eo::kType];
        // Next to a left operand of type 3 only the texts "0" and "1" are taken, and only if the
        // operator allows two operands of that type.
        if (leftType == 3 && stack_[stack_.size() - 2][eo::kKind] != eo::kOperatorEntry) {
            if (ResultType(pending, 3, 3) != kNoType && (t == "0" || t == "1")) chosen = 3;
        } else if (pending == op::Open) {
            if (accepts(1, nullptr)) chosen = 1;
        } else {
            // The order matters: the first type that both suits the operator and can parse the
            // text wins, so type 2 is used only when type 1 fails.
            for (int candidate : {1, 2, 3}) {
                if (ResultType(pending, leftType, candidate) != kNoType && accepts(candidate, nullptr)) {
                    chosen = candidate;
                    break;
                }
            }
        }
    }
    if (chosen == kNoType) return false;
    // Type 3 keeps its text, while types 1 and 2 keep the first four bytes of the parsed value.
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

// Types 1, 2 and 7 are interchangeable as arguments, so 1 against 7 passes while 1 against 3 does
// not. Any other type must match exactly.
bool SameArgumentType(int a, int b) {
    const auto group = [](int t) { return OneOf(t, {1, 2, 7}) ? 1 : t; };
    return group(a) == group(b);
}

// -1 not a function call, 0 pushed, else the parse result.
int32_t ConditionParser::TryFunctionOperand(const std::string& token) {
    const std::string t = TrimBlanks(token);
    const FunctionSpec* fn = FunctionAt(t);
    if (fn == nullptr) return -1;
    const size_t nameEnd = std::strlen(fn->name);
    if (TrimBlanks(t.substr(nameEnd)).empty()) return 24;
    size_t open = nameEnd;
    while (open < t.size() && t[open] == ' ') ++open;
    if (open >= t.size() || t[open] != '(') return -1;
    const condition_scan::CallArguments call = condition_scan::SplitCallArguments(t, open);
    const std::vector<std::string>& args = call.texts;
    const bool closed = call.closed;
    // Text behind the closing bracket means the token is more than a call, so it is left to the
    // other operand kinds.
    if (closed && !TrimBlanks(t.substr(call.end + 1)).empty()) return -1;
    int count = 0;
    for (size_t a = 0; a < args.size(); ++a) {
        const bool blank = TrimBlanks(args[a]).empty();
        if (!blank) ++count;
        // Only arguments that are not blank count. A negative maxArgs means no upper limit, and
        // then every argument is checked against the first declared type.
        if (fn->maxArgs >= 0 && count > fn->maxArgs) return 20;
        // The copy keeps the fields, structures, current element and editing mode, so names in
        // arguments resolve as they do outside the call.
        ConditionParseRequest nested = request_;
        nested.text = args[a];
        ConditionParser inner(nested);
        const int32_t r = inner.ParseConditionText();
        const int declared = fn->maxArgs < 0 ? fn->args[0] : (a < 3 ? fn->args[a] : -1);
        // The type is checked before the nested result, so an argument of the wrong type reports
        // 21 even when its own parse failed with another code.
        if (!blank && !SameArgumentType(inner.lastType(), declared)) return 21;
        if (r == 1) return -1;
        if (r == parse_result::Empty) {
            // Results 6 and 15 are let through like 0; any other code ends the check and becomes
            // the result of the whole call.
            if (fn->minArgs != 0) return 22;
        } else if (r != 0 && r != 6 && r != 15) {
            return r;
        }
        // The argument must name an element, quoted or not, that precedes the current one. Several
        // elements can share the name, and one that qualifies is enough; otherwise the result is
        // 38. A current element that is no activity gives 40 before any lookup.
        if (std::strcmp(fn->name, "_State") == 0 && !blank) {
            if (IsActivityElement(request_.currentElementId) == 0) return 40;
            std::string name = TrimBlanks(args[a]);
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
    // Checked after the arguments, so an error inside one takes precedence over the missing
    // bracket.
    if (!closed) return 39;
    if (count < fn->minArgs) return 23;
    PushChunks(eo::kLiteral, static_cast<uint8_t>(fn->result), t);
    return 0;
}

// Tries field, constant, function and finally word or text, and stops at the first that fits. A
// negative field result ends the search with its sign removed: "A..B" gives 27. A positive one is
// kept and returned only if nothing else fits: "1.5" is first split into "1" and "5", gets 32 when
// no field is called "1", and then goes on to the constants.
int32_t ConditionParser::Classify(const std::string& token) {
    if (TrimBlanks(token).empty()) return 1;
    const int32_t field = request_.editingMode == 2 ? TryPlainFieldName(token) : TryFieldReference(token);
    if (field < 0) return -field;
    if (field == 0) return 0;
    if (TryConstantOperand(token)) return 0;
    const int32_t function = TryFunctionOperand(token);
    if (function >= 0) return function;
    if (PushWordOrText(TrimBlanks(token), 3)) return 0;
    return field;
}

}  // namespace

// The caller owns the block in *rows and may pass one from an earlier call for reuse, or 0 for a
// new one. Rows built before an error are handed over as well, so the returned result, not the row
// count, tells whether the condition is valid.
int32_t ParseConditionToRows(HGLOBAL* rows, int32_t* rowCount, const ConditionParseRequest& request) {
    ConditionParser parser(request);
    int32_t result = parser.CheckOtherwise(request.text);
    // -1 from CheckOtherwise means it has not settled the text, which then goes through the normal
    // parse.
    if (result == -1) result = parser.ParseConditionText();
    const auto& built = parser.rows();
    // One extra row, left zero, follows the built ones, so the requested size is never 0 even for
    // an empty condition.
    const size_t bytesNeeded = (built.size() + 1) * er::kBytes;
    HGLOBAL block = *rows != 0 ? GlobalReAlloc(*rows, bytesNeeded, GMEM_MOVEABLE | GMEM_ZEROINIT)
                               : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytesNeeded);
    // If no memory is available, *rows keeps its old handle, which GlobalReAlloc leaves valid on
    // failure, and the caller must still free it. The count of 0 marks its contents as not
    // belonging to this condition.
    if (block == 0) {
        *rowCount = 0;
        return result;
    }
    *rows = block;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(block))) {
        // GMEM_ZEROINIT clears only the part by which a block grows, so without this the spare row
        // of a reused block could hold data from an earlier condition.
        std::memset(p, 0, bytesNeeded);
        for (size_t i = 0; i < built.size(); ++i) std::memcpy(p + i * er::kBytes, built[i].data(), er::kBytes);
        GlobalUnlock(block);
    }
    *rowCount = static_cast<int32_t>(built.size());
    return result;
}
