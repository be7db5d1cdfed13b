// The server's elements, its answers, its call log and the calls it is told to fail or refuse.
#include "outside/toolserver/tool_server.h"

#include "platform/com/comutil.h"
#include "platform/win32/files.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <utility>

namespace toolserver {

// Keeps a model of elements addressed by number and records the calls made on them. Typed values
// go in through Set and come back through getters that fall back to a default on a missing key or
// another kind. A call passes BeginCall, which logs it and may answer it from an injected rule;
// otherwise the member runs and replies through the Answer helpers or Fail, and EndCall writes the
// outcome into the same log entry. Both ends share the log and find the entry by its index.
// Reachable fixes the walk order on which Describe bases its numbering.
Value Value::OfText(std::string text) {
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(text);
    return v;
}

// Each factory fills only the field its kind uses and leaves the others at their defaults, so the
// defaulted comparison finds two values made from the same input equal.
Value Value::OfShort(int16_t number) {
    Value v;
    v.kind = Kind::Short;
    v.number = number;
    return v;
}

Value Value::OfLong(int32_t number) {
    Value v;
    v.kind = Kind::Long;
    v.number = number;
    return v;
}

Value Value::OfDouble(double number) {
    Value v;
    v.kind = Kind::Double;
    v.real = number;
    return v;
}

Value Value::OfBool(bool value) {
    Value v;
    v.kind = Kind::Bool;
    // Booleans share the number field with shorts and longs, so a reader must check the kind
    // before trusting the number.
    v.number = value ? 1 : 0;
    return v;
}

Value Value::OfObject(ElementId element) {
    Value v;
    v.kind = Kind::Object;
    v.object = element;
    return v;
}

ToolServer::ToolServer(std::string source) : source_(std::move(source)) {}

// The calls of the ended server stay for whoever tries the suite against it by hand: the last
// server of each source leaves them in the settings folder.
ToolServer::~ToolServer() {
    // A server that logged nothing leaves an earlier log file of the same source as it was;
    // otherwise the file is replaced whole.
    if (calls_.empty()) return;
    std::ofstream log(CallLogPath(source_), std::ios::trunc);
    for (const CallRecord& call : calls_) log << CallLine(call) << '\n';
}

std::string ToolServer::CallLogPath(const std::string& source) { return SettingsFolder() + "/" + source + " calls.log"; }

std::string ToolServer::CallLine(const CallRecord& call) {
    // Plain equality is enough for a logged record because BeginCall reduces the flags to exactly
    // one of the three kinds.
    const char* kind = call.kind == DISPATCH_PROPERTYGET   ? "get"
                       : call.kind == DISPATCH_PROPERTYPUT ? "put"
                                                           : "call";
    std::string line = call.object + (call.uid.empty() ? "" : " " + call.uid) + " " + kind + " " +
                       std::to_string(call.dispid) + " (";
    for (size_t i = 0; i < call.arguments.size(); ++i) line += (i ? ", " : "") + call.arguments[i];
    char result[16];
    std::snprintf(result, sizeof result, "%08X", static_cast<unsigned>(call.result));
    // Only a result other than S_OK is written out, so a failed put reads like "Class 0000000000A3
    // put 5 (TRUE) failed 80020009: message".
    line += std::string(")") + (call.result == S_OK ? "" : std::string(" failed ") + result);
    if (!call.failure.empty()) line += ": " + call.failure;
    return line;
}

void ToolServer::DefineKind(const std::string& kind, std::vector<MemberSpec> members) {
    kinds_[kind] = std::move(members);
}

std::string ToolServer::NewUid() {
    for (;;) {
        char text[16];
        std::snprintf(text, sizeof text, "%012llX", static_cast<unsigned long long>(nextUid_++));
        // The insert both tests and reserves the text. With the counter at 42 the text is
        // 00000000002A; if that is already in the set, the loop goes on to 00000000002B.
        if (uids_.insert(text).second) return text;
    }
}

ElementId ToolServer::Create(const std::string& kind) {
    // Numbering starts at 1, which keeps 0 free to mean no element.
    const ElementId id = nextId_++;
    Element& e = elements_[id];
    e.kind = kind;
    e.uid = NewUid();
    return id;
}

// The pointer stays good when Create adds more elements, since an unordered_map does not move its
// entries as it grows.
Element* ToolServer::Find(ElementId id) {
    auto it = elements_.find(id);
    return it == elements_.end() ? nullptr : &it->second;
}

const Element* ToolServer::Find(ElementId id) const {
    auto it = elements_.find(id);
    return it == elements_.end() ? nullptr : &it->second;
}

ElementId ToolServer::FindByUid(const std::string& uid) const {
    // The set turns away unknown identifiers cheaply; only a known one costs the scan over all
    // elements.
    if (uid.empty() || uids_.count(uid) == 0) return 0;
    for (const auto& [id, element] : elements_) {
        if (element.uid == uid) return id;
    }
    return 0;
}

std::string ToolServer::KindOf(ElementId id) const {
    const Element* e = Find(id);
    return e ? e->kind : std::string();
}

namespace {

const Value* PropertyOf(const Element* e, const std::string& key) {
    if (!e) return nullptr;
    auto it = e->properties.find(key);
    return it == e->properties.end() ? nullptr : &it->second;
}

}  // namespace

std::string ToolServer::Text(ElementId id, const std::string& key) const {
    const Value* v = PropertyOf(Find(id), key);
    // A value of another kind is not converted: a number stored under the key reads as the empty
    // text.
    return v && v->kind == Value::Kind::Text ? v->text : std::string();
}

int16_t ToolServer::Short(ElementId id, const std::string& key) const {
    const Value* v = PropertyOf(Find(id), key);
    // A Long is not narrowed here but reads as 0, even when it would fit; Long, in contrast,
    // accepts both widths.
    return v && v->kind == Value::Kind::Short ? static_cast<int16_t>(v->number) : 0;
}

int32_t ToolServer::Long(ElementId id, const std::string& key) const {
    const Value* v = PropertyOf(Find(id), key);
    return v && (v->kind == Value::Kind::Long || v->kind == Value::Kind::Short) ? v->number : 0;
}

double ToolServer::Double(ElementId id, const std::string& key) const {
    const Value* v = PropertyOf(Find(id), key);
    return v && v->kind == Value::Kind::Double ? v->real : 0.0;
}

bool ToolServer::Bool(ElementId id, const std::string& key) const {
    const Value* v = PropertyOf(Find(id), key);
    return v && v->kind == Value::Kind::Bool && v->number != 0;
}

ElementId ToolServer::Object(ElementId id, const std::string& key) const {
    const Value* v = PropertyOf(Find(id), key);
    // The target is looked up again on each read, so a stored id that matches no element reads as
    // 0.
    return v && v->kind == Value::Kind::Object && Find(v->object) ? v->object : 0;
}

void ToolServer::Set(ElementId id, const std::string& key, Value value) {
    // Setting a property on an unknown id does nothing and reports nothing.
    if (Element* e = Find(id)) e->properties[key] = std::move(value);
}

std::vector<ElementId>& ToolServer::List(ElementId id, const std::string& key) {
    Element* e = Find(id);
    if (!e) {
        // Clearing first keeps whatever a caller added through an earlier reference from showing
        // up in the next answer.
        noList_.clear();
        return noList_;
    }
    // Merely asking creates the list, and Describe then prints it as "key []". Use the const
    // overload to look without changing the model.
    return e->lists[key];
}

const std::vector<ElementId>& ToolServer::List(ElementId id, const std::string& key) const {
    static const std::vector<ElementId> none;
    const Element* e = Find(id);
    if (!e) return none;
    auto it = e->lists.find(key);
    return it == e->lists.end() ? none : it->second;
}

// ---- Answers ----

HRESULT ToolServer::AnswerObject(VARIANT* result, ElementId id) {
    result->vt = VT_DISPATCH;
    // The reference that Dispatch adds passes to the result, whose holder must release it. The old
    // content of the result is overwritten without being cleared, so it must own nothing on entry.
    result->pdispVal = Dispatch(id);
    return S_OK;
}

HRESULT ToolServer::AnswerCollection(VARIANT* result, std::vector<ElementId> items) {
    result->vt = VT_DISPATCH;
    result->pdispVal = Collection(std::move(items));
    return S_OK;
}

HRESULT ToolServer::AnswerText(VARIANT* result, const std::string& text) {
    result->vt = VT_BSTR;
    // The string is newly allocated and belongs to the result, to be freed with it.
    result->bstrVal = AnsiToBSTR(text.c_str());
    return S_OK;
}

HRESULT ToolServer::AnswerShort(VARIANT* result, int32_t number) {
    result->vt = VT_I2;
    // Only the low 16 bits survive: 40000 is answered as -25536.
    result->iVal = static_cast<SHORT>(number);
    return S_OK;
}

HRESULT ToolServer::AnswerLong(VARIANT* result, int32_t number) {
    result->vt = VT_I4;
    result->lVal = number;
    return S_OK;
}

HRESULT ToolServer::AnswerDouble(VARIANT* result, double number) {
    result->vt = VT_R8;
    result->dblVal = number;
    return S_OK;
}

HRESULT ToolServer::AnswerBool(VARIANT* result, bool value) {
    result->vt = VT_BOOL;
    // Automation's true is -1, with all bits set, so the C++ value must not be copied straight in.
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ToolServer::Fail(const std::string& message) const { return RaiseDispatchException(source_, message); }

// ---- Call log and injected failures ----

void ToolServer::FailOn(DISPID dispid, std::string message, std::string kind, int nth) {
    // The count of seen calls starts at 0 here, so calls made before the rule was added do not
    // count towards nth.
    injections_.push_back(Injection{dispid, std::move(kind), nth, false, std::move(message), 0});
}

void ToolServer::RefuseOn(DISPID dispid, std::string kind, int nth) {
    injections_.push_back(Injection{dispid, std::move(kind), nth, true, std::string(), 0});
}

std::string ToolServer::DescribeArgument(const VARIANT& value) const {
    const VARIANT* v = &value;
    // Only a reference to a whole VARIANT is followed, and by one level; references to other types
    // end up as "?".
    if ((v->vt & VT_BYREF) && v->vt == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    switch (v->vt) {
    case VT_EMPTY: return std::string();
    case VT_BSTR: return BSTRToAnsi(v->bstrVal);
    case VT_I2: return std::to_string(v->iVal);
    case VT_I4: return std::to_string(v->lVal);
    case VT_R8: {
        char text[32];
        // Six significant digits are kept, so 1234567.0 is logged as 1.23457e+06.
        std::snprintf(text, sizeof text, "%g", v->dblVal);
        return text;
    }
    case VT_BOOL: return v->boolVal ? "TRUE" : "FALSE";
    case VT_DISPATCH: {
        if (!v->pdispVal) return "none";
        // An object that is not an element of this server gives 0, finds nothing and is logged as
        // "?", apart from the null pointer's "none".
        const ElementId id = ElementOf(v->pdispVal);
        const Element* e = Find(id);
        return e ? e->kind + " " + e->uid : "?";
    }
    default: return "?";
    }
}

bool ToolServer::BeginCall(const std::string& kind, const std::string& uid, DISPID dispid, WORD flags,
                           const DISPPARAMS* params, VARTYPE resultType, VARIANT* result, size_t* logIndex,
                           HRESULT* answer) {
    CallRecord record;
    record.object = kind;
    record.uid = uid;
    record.dispid = dispid;
    // Callers may combine flags; put wins over method and method over get, so a call asking for
    // method and get together is logged as a method.
    record.kind = (flags & DISPATCH_PROPERTYPUT) ? DISPATCH_PROPERTYPUT
                  : (flags & DISPATCH_METHOD)    ? DISPATCH_METHOD
                                                 : DISPATCH_PROPERTYGET;
    if (params && params->rgvarg) {
        const UINT named = params->cNamedArgs;
        // Both counts are unsigned, so the comparison prevents a wrap to a huge number when more
        // names than arguments are given.
        const UINT positional = params->cArgs >= named ? params->cArgs - named : 0;
        // Automation passes arguments last first. With three arguments, one of them named,
        // positions 2 and 1 are logged in that order, and then the put value from position 0.
        for (UINT i = 0; i < positional; ++i) record.arguments.push_back(DescribeArgument(params->rgvarg[params->cArgs - 1 - i]));
        if (named == 1 && params->cArgs >= 1) record.arguments.push_back(DescribeArgument(params->rgvarg[0]));
    }
    // Logging comes before the member runs, so calls made from inside it get later places. The
    // index is handed back rather than a pointer because the vector may move its records as it
    // grows.
    calls_.push_back(std::move(record));
    *logIndex = calls_.size() - 1;
    // The observer sees the record with its result still S_OK and no failure text, as EndCall
    // fills those in later.
    if (observer_) observer_(calls_.back());

    for (Injection& injection : injections_) {
        if (injection.dispid != dispid || (!injection.kind.empty() && injection.kind != kind)) continue;
        // Each rule fires once, when its own count reaches nth. A firing rule ends the loop, so
        // later rules do not count that call: two rules for the same id, both with nth 1, hit the
        // first and the second call.
        if (++injection.seen != injection.nth) continue;
        if (!injection.refuse) {
            *answer = Fail(injection.message);
            return false;
        }
        // A refusal reports success, so the result must still hold a value of the declared type
        // for a caller that reads it.
        if (result && resultType != VT_EMPTY) {
            VariantInit(result);
            switch (resultType) {
            case VT_DISPATCH: result->vt = VT_DISPATCH; result->pdispVal = nullptr; break;
            case VT_BOOL: AnswerBool(result, false); break;
            case VT_I2: AnswerShort(result, 0); break;
            case VT_I4: AnswerLong(result, 0); break;
            case VT_BSTR: AnswerText(result, std::string()); break;
            // Zeroing the eight-byte member also clears the narrower ones and gives 0.0 for a
            // double.
            default: result->vt = resultType; result->llVal = 0; break;
            }
        }
        *answer = S_OK;
        return false;
    }
    return true;
}

void ToolServer::EndCall(size_t logIndex, HRESULT result) {
    // ClearCalls during a running call can leave its index past the end; the outcome is then
    // dropped.
    if (logIndex >= calls_.size()) return;
    CallRecord& record = calls_[logIndex];
    record.result = result;
    if (result == DISP_E_EXCEPTION) {
        // The message stays pending for the caller: read it without taking it.
        DispatchExceptionInfo info;
        // Taking the exception removes it, so it is raised again with the same source, text and
        // codes; otherwise the caller would find no message behind DISP_E_EXCEPTION.
        if (TakeDispatchException(&info)) {
            record.failure = info.description;
            RaiseDispatchException(info.source, info.description, info.code, info.scode);
        }
    }
}

// ---- Walks over a model ----

std::vector<ElementId> ToolServer::Reachable(ElementId root) const {
    std::vector<ElementId> order;
    if (!Find(root)) return order;
    // Elements are marked when queued, not when visited, so cycles end and an element reached by
    // several ways is listed once.
    std::set<ElementId> seen{root};
    std::deque<ElementId> next{root};
    while (!next.empty()) {
        const ElementId id = next.front();
        next.pop_front();
        order.push_back(id);
        const Element* e = Find(id);
        auto visit = [&](ElementId other) {
            if (other != 0 && Find(other) && seen.insert(other).second) next.push_back(other);
        };
        // The maps are sorted by key, and properties go before lists, so the walk order does not
        // depend on the order in which keys were set.
        for (const auto& [key, value] : e->properties) {
            if (value.kind == Value::Kind::Object) visit(value.object);
        }
        for (const auto& [key, list] : e->lists) {
            for (ElementId other : list) visit(other);
        }
    }
    return order;
}

std::string ToolServer::Describe(ElementId root) const {
    const std::vector<ElementId> order = Reachable(root);
    std::map<ElementId, size_t> place;
    // Places stand in for ids, which differ between copies of a model. Root 7 with a list of 9 and
    // 8 gives places 0, 1 and 2, and the list prints as "[#1 #2]".
    for (size_t i = 0; i < order.size(); ++i) place[order[i]] = i;
    auto placeOf = [&](ElementId id) {
        auto it = place.find(id);
        return it == place.end() ? std::string("none") : "#" + std::to_string(it->second);
    };
    std::string out;
    for (size_t i = 0; i < order.size(); ++i) {
        const Element* e = Find(order[i]);
        out += "#" + std::to_string(i) + " " + e->kind + " " + e->uid + "\n";
        for (const auto& [key, value] : e->properties) {
            out += "  " + key + " = ";
            switch (value.kind) {
            case Value::Kind::None: out += "(none)"; break;
            case Value::Kind::Text: out += "\"" + value.text + "\""; break;
            case Value::Kind::Short: out += std::to_string(value.number); break;
            // The suffix keeps a long 5 apart from a short 5, which would otherwise print alike.
            case Value::Kind::Long: out += std::to_string(value.number) + "L"; break;
            case Value::Kind::Double: {
                char text[32];
                std::snprintf(text, sizeof text, "%g", value.real);
                out += text;
                break;
            }
            case Value::Kind::Bool: out += value.number ? "TRUE" : "FALSE"; break;
            case Value::Kind::Object: out += placeOf(value.object); break;
            }
            out += "\n";
        }
        for (const auto& [key, list] : e->lists) {
            out += "  " + key + " [";
            for (size_t k = 0; k < list.size(); ++k) out += (k ? " " : "") + placeOf(list[k]);
            out += "]\n";
        }
    }
    return out;
}

}  // namespace toolserver
