// The main program's condition language over the names of an imported document: data references
// resolve against the document's data fields (list 8) and structures (list 9, members in list 10),
// a scope "<shape>_<number>:" against the shapes of the process, "_BLOCK:" to the process's own
// container; numbers, texts, NULL, activity states and function calls as the condition editor reads
// them.
#include "libs/processxml/xml_conditions.h"

#include "libs/processxml/xml_diagram_objects.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "platform/win32/bytes.h"
#include "shared/exprorder/condition_scan.h"
#include "shared/recordfiles/process_table_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

namespace cs = condition_scan;
namespace op = expression_order::op;

// Table 69 of the process file takes the expression rows. Data type 4 marks a field that is a
// structure, the one type whose members may follow after a dot.
constexpr uint32_t kCondExpressionTable = 69;
constexpr int kCondFieldList = 8, kCondStructureList = 9, kCondMemberList = 10;
constexpr int kCondStructureType = 4;

// A subscript "[n]" ending the component: n; -1 without one; -2 when it is malformed.
int32_t CondSubscript(const std::string& component) {
    // For "Items[12]" the bracket is at 5 and the size is 9, so the two characters from 6 on are
    // the digits and the result is 12. "Items" gives -1, which keeps a missing subscript apart
    // from subscript 0. The component must not be empty, which TryField checks before it calls.
    const size_t open = component.find('[');
    if (open == std::string::npos) return -1;
    if (component.back() != ']') return -2;
    const std::string digits = component.substr(open + 1, component.size() - open - 2);
    // Nine digits at most keep the value within 32 bits, so the conversion below cannot overflow.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return -2;
    return std::atoi(digits.c_str());
}

// Scan in the base class splits the text and hands each operand to Classify, which pushes an entry
// or returns a fault code. Types, structure comparison and functions come from the editor's own
// rules; only the lookup of names differs. The process may be null, and then "_BLOCK" is the one
// scope that resolves.
class DocumentConditionReader final : public cs::ConditionScanner {
public:
    DocumentConditionReader(XMLOrg& root, XMLObj* process) : root_(root), process_(process) {}

private:
    int32_t Classify(const std::string& operand) override;
    int32_t ResultType(int32_t code, int32_t left, int32_t right) const override { return cs::EditorResultType(code, left, right); }
    bool StructuresDiffer(const cs::Entry& left, const cs::Entry& right) const override { return cs::EditorStructuresDiffer(left, right); }
    const cs::FunctionSpec* Functions(size_t* count) const override { return cs::EditorFunctions(0, count); }

    int32_t TryField(const std::string& operand);
    int32_t ResolveScope(const std::string& scope, int32_t& value) const;
    bool TryNumber(const std::string& operand);
    int32_t TryFunction(const std::string& operand);

    XMLOrg& root_;
    XMLObj* process_;
};

// The element id of the shape "<name>_<number>" of the process, -1 for "_BLOCK"; 0 or a fault.
int32_t DocumentConditionReader::ResolveScope(const std::string& scope, int32_t& value) const {
    if (scope == "_BLOCK") {
        value = -1;
        return 0;
    }
    // The number is the last two characters, after an underscore: "Ship_02" gives the name "Ship"
    // and the number "02". Four characters are the least that leave a name of one.
    if (scope.size() < 4 || scope[scope.size() - 3] != '_' || !process_) return 29;
    const std::string name = scope.substr(0, scope.size() - 3), number = scope.substr(scope.size() - 2);
    // The scope does not say what kind of shape it means, so the lists are tried in their order
    // and the first match wins. The cast passes over objects that have no element id.
    for (const auto& list : process_->Lists())
        if (const auto* shape = dynamic_cast<const XMLPElement*>(process_->FindChildByNameAndNumber(list->GetKind(), name, number))) {
            value = shape->ElementId();
            return 0;
        }
    return 29;
}

// 0 pushed; positive when the operand is no data reference; negative: the fault.
int32_t DocumentConditionReader::TryField(const std::string& operand) {
    const std::string t = cs::TrimBlanks(operand);
    if (t.empty() || t.front() == '"') return 32;
    // This comes before any number is tried, so "5." ends with fault 26 and is not read as 5.
    if (t.back() == '.') return -26;
    if (t.find("..") != std::string::npos) return -27;
    int32_t scope = 0;
    std::string rest = t;
    if (const size_t colon = t.find(':'); colon != std::string::npos) {
        // An unknown scope gives 29, which is positive: a text with a colon in it, such as
        // "12:30", can still be taken as something else.
        if (const int32_t r = ResolveScope(t.substr(0, colon), scope); r != 0) return r;
        rest = t.substr(colon + 1);
        if (cs::TrimBlanks(rest).empty()) return -30;
    }
    // The entry holds the scope first, then a pair of field id and subscript for each component.
    // "Order.Item[2]" stores the id of Order with -1, then the id of Item with 2.
    cs::Entry entry = cs::MakeEntry(cs::kField, 0);
    bytes::store_i32(entry.data(), cs::kData, scope);
    const XMLObj* previous = nullptr;
    size_t k = 0;
    for (size_t from = 0;; ++k) {
        const size_t dot = rest.find('.', from);
        const std::string component = rest.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        // The entry takes four pairs, at offsets 4, 12, 20 and 28 after the scope; a fifth
        // component is refused before it could be written.
        if (k == 4) return -36;
        if (component.empty() || component.front() == ' ' || component.back() == ' ') return 32;
        const std::string name = cs::TrimBlanks(component.substr(0, component.find('[')));
        const XMLObj* field = root_.FindChildByName(kCondFieldList, name);
        // A component that names no field makes the whole operand something else. So "3.5" leaves
        // here with 32, unless a field is called "3", and is then read as a number.
        if (!field) return 32;
        if (previous) {
            if (previous->GetDataType() != kCondStructureType) return -34;
            // A structure is found under the name of the field before the dot, and the member must
            // be in its list 10 as well as among the data fields.
            const XMLObj* structure = root_.FindChildByName(kCondStructureList, previous->GetName());
            if (!structure || !structure->FindChildByName(kCondMemberList, name)) return -35;
        }
        const int32_t subscript = CondSubscript(component);
        if (subscript == -2) return -31;
        bytes::store_i32(entry.data(), cs::kData + 4 + k * 8, field->GetId());
        bytes::store_i32(entry.data(), cs::kData + 8 + k * 8, subscript);
        // Each component overwrites the type, so the last one decides: a member of a structure
        // counts with its own type, not with that of the structure.
        entry[cs::kType] = static_cast<uint8_t>(field->GetDataType());
        previous = field;
        if (dot == std::string::npos) break;
        from = dot + 1;
    }
    Push(entry, entry[cs::kType]);
    return 0;
}

// A number as the editor writes it (group separators allowed), typed as the editor types it: an
// integer, a decimal, or the truth value 0 or 1 beside a condition.
bool DocumentConditionReader::TryNumber(const std::string& operand) {
    std::string t = cs::TrimBlanks(operand.substr(0, cs::kTextChars));
    t.erase(std::remove(t.begin(), t.end(), ','), t.end());
    if (t.empty() || t.find_first_not_of("0123456789.") != std::string::npos || std::count(t.begin(), t.end(), '.') > 1 || t == ".")
        return false;
    const bool integral = t.find('.') == std::string::npos;
    // Whole numbers have at most seven digits, and decimals at most eight characters with the
    // point. The separators are already gone, so "1,250,000" counts as seven.
    if (integral ? t.size() >= 8 : t.size() > 8) return false;
    int type = cs::kNoType;
    // With fewer than two entries there is no operand and operator to fit, and the spelling alone
    // decides. Otherwise the top entry is the pending operator and the one below it the left
    // operand.
    if (stack_.size() < 2) {
        type = integral ? 1 : 2;
    } else {
        const int pending = stack_.back()[cs::kKind] == cs::kOperatorEntry ? stack_.back()[cs::kType] : -1;
        const cs::Entry& left = stack_[stack_.size() - 2];
        // Beside a truth value only "0" and "1" will do, and only if the operator takes two truth
        // values; any other number is left for the later readings.
        if (left[cs::kType] == 3 && left[cs::kKind] != cs::kOperatorEntry) {
            if (ResultType(pending, 3, 3) != cs::kNoType && (t == "0" || t == "1")) type = 3;
        } else if (pending == op::Open) {
            if (integral) type = 1;
        } else {
            // The first type the operator accepts beside the left operand wins, tried as integer,
            // decimal, truth value. A number with a point skips the integer.
            for (int candidate : {1, 2, 3})
                if ((candidate != 1 || integral) && ResultType(pending, left[cs::kType], candidate) != cs::kNoType) {
                    type = candidate;
                    break;
                }
        }
    }
    if (type == cs::kNoType) return false;
    // A truth value is kept as text, while integers and decimals are stored in binary form.
    if (type == 3) {
        Push(cs::TextEntry(cs::kConstant, 3, t), 3);
        return true;
    }
    cs::Entry entry = cs::MakeEntry(cs::kConstant, static_cast<uint8_t>(type));
    if (type == 1) bytes::store_i32(entry.data(), cs::kData, static_cast<int32_t>(std::strtol(t.c_str(), nullptr, 10)));
    else bytes::store_f32(entry.data(), cs::kData, static_cast<float>(std::strtod(t.c_str(), nullptr)));
    Push(entry, type);
    return true;
}

// -1 no call of a function of the language; 0 pushed; else the fault.
int32_t DocumentConditionReader::TryFunction(const std::string& operand) {
    const std::string t = cs::TrimBlanks(operand);
    const cs::FunctionSpec* fn = FunctionAt(t);
    if (!fn) return -1;
    const size_t nameEnd = std::strlen(fn->name);
    // A function name with nothing after it is a fault, but one followed by something other than a
    // bracket may be the start of a plain text.
    if (cs::TrimBlanks(t.substr(nameEnd)).empty()) return 24;
    size_t open = nameEnd;
    while (open < t.size() && t[open] == ' ') ++open;
    if (open >= t.size() || t[open] != '(') return -1;
    const cs::CallArguments call = cs::SplitCallArguments(t, open);
    if (!call.closed) return 39;
    if (!cs::TrimBlanks(t.substr(call.end + 1)).empty()) return -1;
    // Blank arguments are not counted, so a call with only blanks between its brackets has none. A
    // negative maximum means no upper limit.
    const int count = static_cast<int>(std::count_if(call.texts.begin(), call.texts.end(), [](const std::string& a) { return !cs::TrimBlanks(a).empty(); }));
    if (fn->maxArgs >= 0 && count > fn->maxArgs) return 20;
    if (count < fn->minArgs) return 23;
    PushChunks(cs::kCall, static_cast<uint8_t>(fn->result), t);
    return 0;
}

// The order matters: a data field whose name looks like a number or a function is taken as the
// field. When nothing fits, the positive code from TryField is the fault reported.
int32_t DocumentConditionReader::Classify(const std::string& operand) {
    if (cs::TrimBlanks(operand).empty()) return 1;
    const int32_t field = TryField(operand);
    if (field <= 0) return -field;
    if (TryNumber(operand)) return 0;
    if (const int32_t function = TryFunction(operand); function >= 0) return function;
    if (PushWordOrText(cs::TrimBlanks(operand), 3)) return 0;
    return field;
}

}  // namespace

// The rows are cleared first and filled only on success, so after any fault the caller holds none.
// A -1 from CheckOtherwise means that it has not settled the text and the scan must run.
int32_t ReadDocumentCondition(XMLObj& shape, const std::string& text, std::vector<ConditionRow>& rows) {
    rows.clear();
    XMLOrg* root = XMLObj::FindOrg(&shape);
    if (!root) return cs::kEmpty;
    DocumentConditionReader reader(*root, XMLObj::FindProcess(&shape));
    int32_t result = reader.CheckOtherwise(text);
    if (result == -1) result = reader.Scan(text);
    if (result == 0) rows.assign(reader.rows().begin(), reader.rows().end());
    return result;
}

int32_t StoreDocumentCondition(XMLObj& shape, const std::string& text) {
    if (cs::TrimBlanks(text).empty()) return 0;
    auto* process = dynamic_cast<XMLProcess*>(XMLObj::FindProcess(&shape));
    TableFileDesc* table = process && process->GetProcessTables() ? process->GetProcessTables()->FindTable(kCondExpressionTable) : nullptr;
    std::vector<ConditionRow> rows;
    // A missing process or table is treated like an unreadable text. Either way no expression id
    // has been taken yet, so ids are used up only by conditions that were read.
    if (!table || ReadDocumentCondition(shape, text, rows) != 0 || rows.empty()) {
        // Rows of a text not read whole would be a broken condition: none is kept, and the user hears of it.
        if (XMLOrg* root = XMLObj::FindOrg(&shape))
            root->UnreadConditions().push_back((process ? process->GetName() + ", " : std::string()) + shape.GetName() + ": " + text);
        return 0;
    }
    const int32_t id = process->NextExpressionId();
    // Each row gets the same id in its first four bytes, which ties the rows of one condition
    // together. A row is cut or filled with zeros to the table's own record size.
    for (ConditionRow& row : rows) {
        std::vector<uint8_t> record(static_cast<size_t>(std::max(table->recordSize(), 0)), 0);
        bytes::store_i32(row.data(), 0, id);
        std::copy_n(row.begin(), std::min(record.size(), row.size()), record.begin());
        if (table->AppendRecord(record.data()) != 0) return 0;
    }
    return id;
}
