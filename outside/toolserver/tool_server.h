// A recording automation server: the stand-in that takes the place of an outside tool which the
// suite drives by dispatch id. It keeps typed elements (a kind, a unique identifier text,
// properties and ordered lists of other elements), hands each element out as a dispatch object
// whose members its kind defines, answers collections counted from 1, writes every call into a
// log (object, dispatch id, kind of call, arguments), fails or refuses chosen calls on request, and
// saves and opens a model (the elements reachable from one root) as a JSON file of its own.
//
// The server lives as long as its owner or any object it handed out holds it. A call that its
// kind does not list fails with the server's error (DISP_E_EXCEPTION) and is logged like any other.
#pragma once

#include "platform/com/dispatch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace toolserver {

using ElementId = int32_t;  // 0: none

// A property value: a text, a 16-bit or 32-bit number, a boolean, a double or another element.
struct Value {
    enum class Kind : uint8_t { None, Text, Short, Bool, Object, Long, Double };
    Kind kind = Kind::None;
    std::string text;
    int32_t number = 0;    // the short, the long, or 0 / 1
    ElementId object = 0;  // 0: none
    double real = 0;

    static Value OfText(std::string text);
    static Value OfShort(int16_t number);
    static Value OfLong(int32_t number);
    static Value OfDouble(double number);
    static Value OfBool(bool value);
    static Value OfObject(ElementId element);
    friend bool operator==(const Value& a, const Value& b) = default;
};

struct Element {
    std::string kind;
    std::string uid;
    std::map<std::string, Value> properties;
    std::map<std::string, std::vector<ElementId>> lists;
};

// One call as the server received it. Arguments are written first first, the value of a property
// put last: texts as they are, numbers in decimal, booleans "TRUE" / "FALSE", elements as their
// kind and unique identifier ("Class 0000000000A3"), anything else "?".
struct CallRecord {
    std::string object;  // the kind of the object called ("Collection" for collections)
    std::string uid;     // its unique identifier; empty for collections
    DISPID dispid = 0;
    WORD kind = 0;       // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT as asked
    std::vector<std::string> arguments;
    HRESULT result = S_OK;
    std::string failure;  // the server's message when the call failed
};

class ToolServer;

// What a member does for the element it was called on: reads its arguments (a property put's
// value last), changes the elements and answers in *result (of the member's result type). `kind`
// is DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT. A failure answers Fail.
using MemberCall =
    std::function<HRESULT(ToolServer& server, ElementId self, WORD kind, const DispatchArgs& args, VARIANT* result)>;

struct MemberSpec {
    DISPID dispid = 0;
    const char* name = "";
    WORD kinds = DISPATCH_METHOD;  // DISPATCH_METHOD, or DISPATCH_PROPERTYGET and / or DISPATCH_PROPERTYPUT
    const char* params = VTS_NONE;
    VARTYPE result = VT_EMPTY;
    MemberCall call;
};

class ToolServer : public std::enable_shared_from_this<ToolServer> {
public:
    // `source` names the server in its errors and its files ("Mirrow.Application").
    explicit ToolServer(std::string source);
    ~ToolServer();
    ToolServer(const ToolServer&) = delete;
    ToolServer& operator=(const ToolServer&) = delete;

    const std::string& Source() const { return source_; }

    // ---- Kinds and elements ----
    // The members of a kind's objects (a kind defined again gets the new members).
    void DefineKind(const std::string& kind, std::vector<MemberSpec> members);
    bool HasKind(const std::string& kind) const { return kinds_.count(kind) != 0; }
    // A new element of the kind with a unique identifier of its own.
    ElementId Create(const std::string& kind);
    Element* Find(ElementId id);
    const Element* Find(ElementId id) const;
    // The element's kind; empty for none.
    std::string KindOf(ElementId id) const;
    size_t ElementCount() const { return elements_.size(); }
    // The element with that unique identifier; 0 for none.
    ElementId FindByUid(const std::string& uid) const;

    // Properties; a missing one reads as the empty text, 0, false or none.
    std::string Text(ElementId id, const std::string& key) const;
    int16_t Short(ElementId id, const std::string& key) const;
    int32_t Long(ElementId id, const std::string& key) const;  // a short reads as its value too
    double Double(ElementId id, const std::string& key) const;
    bool Bool(ElementId id, const std::string& key) const;
    ElementId Object(ElementId id, const std::string& key) const;
    void Set(ElementId id, const std::string& key, Value value);
    // An ordered list of other elements (created empty on first use); empty for none.
    std::vector<ElementId>& List(ElementId id, const std::string& key);
    const std::vector<ElementId>& List(ElementId id, const std::string& key) const;

    // ---- Automation ----
    // The element as a dispatch object with one reference for the caller; while anyone holds it,
    // every request for the element gives the same object. Null for none.
    IDispatch* Dispatch(ElementId id);
    // A collection of the elements as they stand now (count 202, item 203 from 1), one reference
    // for the caller.
    IDispatch* Collection(std::vector<ElementId> items);
    // The element behind a dispatch object of this server; 0 for none, collections and others.
    ElementId ElementOf(IDispatch* object) const;

    // Answers for members: an element (or none), a text, a short, a boolean.
    HRESULT AnswerObject(VARIANT* result, ElementId id);
    HRESULT AnswerCollection(VARIANT* result, std::vector<ElementId> items);
    static HRESULT AnswerText(VARIANT* result, const std::string& text);
    static HRESULT AnswerShort(VARIANT* result, int32_t number);
    static HRESULT AnswerLong(VARIANT* result, int32_t number);
    static HRESULT AnswerDouble(VARIANT* result, double number);
    static HRESULT AnswerBool(VARIANT* result, bool value);
    // The server's error: records the message and answers DISP_E_EXCEPTION.
    HRESULT Fail(const std::string& message) const;

    // ---- Call log and failures ----
    const std::vector<CallRecord>& Calls() const { return calls_; }
    // The file where a server leaves its calls as it ends, one line each ("Category 00000000002A
    // call 213 (Orders)"): "<source> calls.log" in the settings folder, the last server's only.
    static std::string CallLogPath(const std::string& source);
    static std::string CallLine(const CallRecord& call);
    void ClearCalls() { calls_.clear(); }
    // The nth call (from 1) with that dispatch id on an object of that kind (any kind when empty)
    // fails with the message, or is refused: answered as none, FALSE, 0 or the empty text without
    // running the member.
    void FailOn(DISPID dispid, std::string message, std::string kind = std::string(), int nth = 1);
    void RefuseOn(DISPID dispid, std::string kind = std::string(), int nth = 1);
    // Called with each call before it runs (trials watch an export with it).
    void SetCallObserver(std::function<void(const CallRecord&)> observer) { observer_ = std::move(observer); }

    // ---- Files ----
    // Writes the elements reachable from root (through object properties and lists) to the file:
    // a temporary file beside it replaces it when complete. False when it cannot be written.
    bool Save(const std::string& path, ElementId root) const;
    // The JSON text that Save writes.
    std::string Serialize(ElementId root) const;
    // Reads a file that Save wrote into new elements of this server: the root, or 0 with `error`
    // saying why (nothing is added then). Unique identifiers are kept unless this server uses them.
    ElementId Open(const std::string& path, std::string* error);
    ElementId Read(std::string_view json, std::string* error);
    // Every element reachable from root, in the order of a walk from it, with its kind, unique
    // identifier, properties and lists (elements by their place in the walk): equal texts mean
    // equal models.
    std::string Describe(ElementId root) const;
    // The elements reachable from root, in walk order.
    std::vector<ElementId> Reachable(ElementId root) const;

private:
    class ElementObject;
    class CollectionObject;
    friend class ElementObject;
    friend class CollectionObject;

    struct Injection {
        DISPID dispid = 0;
        std::string kind;
        int nth = 1;
        bool refuse = false;
        std::string message;
        int seen = 0;
    };

    std::string NewUid();
    // Logs the call and applies an injection: true to run the member, else false with the answer
    // already given in *answer (and *result).
    bool BeginCall(const std::string& kind, const std::string& uid, DISPID dispid, WORD flags,
                   const DISPPARAMS* params, VARTYPE resultType, VARIANT* result, size_t* logIndex,
                   HRESULT* answer);
    void EndCall(size_t logIndex, HRESULT result);
    std::string DescribeArgument(const VARIANT& value) const;

    std::string source_;
    std::map<std::string, std::vector<MemberSpec>> kinds_;
    std::unordered_map<ElementId, Element> elements_;
    ElementId nextId_ = 1;
    uint64_t nextUid_ = 1;
    std::set<std::string> uids_;
    std::unordered_map<ElementId, ElementObject*> live_;
    std::vector<CallRecord> calls_;
    // What List gives for an element that does not exist, emptied at each such call. A member,
    // not thread-local storage: this library is loaded on demand, and the sanitizers' leak check
    // misreads a dynamically loaded library's thread-local block (it scanned a made-up range and
    // crashed at the end of the programs' runs).
    std::vector<ElementId> noList_;
    std::vector<Injection> injections_;
    std::function<void(const CallRecord&)> observer_;
};

}  // namespace toolserver
