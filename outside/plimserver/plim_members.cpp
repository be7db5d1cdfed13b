// The one table of the model server's members: for each object and face the export calls, its
// dispatch ids, how they are called and what the stand-in does. A dispatch id that a face does not
// list fails as the server's error and is logged. Values are kept on the element behind the face,
// under the dispatch id as given ("68" holds what was put into 68), names under "name".
#include "outside/plimserver/plim_server.h"

#include "platform/com/dispatch.h"

#include <algorithm>

namespace plimserver {

namespace {

using toolserver::MemberCall;
using toolserver::MemberSpec;
using toolserver::Value;

constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kGet = DISPATCH_PROPERTYGET;
// One table entry serves both directions; the handler tells them apart by the `how` it is given.
constexpr WORD kGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;

// Code that fills a list by hand must use this same text: NewAssociation pushes its ends to "120"
// because List(120) reads them under KeyOf(120).
std::string KeyOf(DISPID id) { return Key(static_cast<int>(id)); }

// A value kept on the element behind the face, read and written as the type says.
MemberSpec Property(DISPID id, VARTYPE type, std::string key = std::string()) {
    // A key given explicitly lets several ids share one value: 52 on a named face and 0 on the
    // base element both use "name".
    if (key.empty()) key = KeyOf(id);
    // The handler captures key and type by value, because it stays in the table long after this
    // function has returned.
    return {id, "", kGetPut, VTS_NONE, type,
            [key, type](ToolServer& t, ElementId self, WORD how, const DispatchArgs& a, VARIANT* r) -> HRESULT {
                // Reading and writing both go to the element behind the face, so a value put
                // through one face is seen through another face that uses the same key.
                const ElementId base = BaseOf(t, self);
                if (how == DISPATCH_PROPERTYPUT) {
                    switch (type) {
                    case VT_BSTR: t.Set(base, key, Value::OfText(a.Text(0))); break;
                    case VT_I2: t.Set(base, key, Value::OfShort(a.I2(0))); break;
                    case VT_I4: t.Set(base, key, Value::OfLong(a.I4(0))); break;
                    case VT_BOOL: t.Set(base, key, Value::OfBool(a.Bool(0) != FALSE)); break;
                    case VT_R8: t.Set(base, key, Value::OfDouble(a.R8(0))); break;
                    // The remaining type in the table is VT_DISPATCH. What is kept is the element
                    // behind the face that was passed, so a later read answers that element and
                    // not the face.
                    default: t.Set(base, key, Value::OfObject(BaseOf(t, t.ElementOf(a.Dispatch(0))))); break;
                    }
                    return S_OK;
                }
                switch (type) {
                case VT_BSTR: return ToolServer::AnswerText(r, t.Text(base, key));
                case VT_I2: return ToolServer::AnswerShort(r, t.Short(base, key));
                case VT_I4: return ToolServer::AnswerLong(r, t.Long(base, key));
                case VT_BOOL: return ToolServer::AnswerBool(r, t.Bool(base, key));
                case VT_R8: return ToolServer::AnswerDouble(r, t.Double(base, key));
                // Object values are turned into an interface by the server instance, which is why
                // this answer goes through `t` while the plain types use static helpers.
                default: return t.AnswerObject(r, t.Object(base, key));
                }
            }};
}

// Narrows only the kinds the entry is listed for; the handler keeps its branch for a put. Code in
// the server itself can still set the value directly, as method 7 of a transaction does with "10".
MemberSpec ReadOnly(MemberSpec spec) {
    spec.kinds = kGet;
    return spec;
}

// Fills in the method kind and an empty name, so the tables below need only the id, parameters,
// result and handler.
MemberSpec Method(DISPID id, const char* params, VARTYPE result, MemberCall call) {
    return {id, "", kMethod, params, result, std::move(call)};
}

// A method that only records that it was called (under its dispatch id) and answers nothing.
MemberSpec Mark(DISPID id, const char* params = VTS_NONE) {
    // The arguments are declared so that a call has the right form, but their values are not kept.
    return Method(id, params, VT_EMPTY, [id](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT*) {
        t.Set(BaseOf(t, self), KeyOf(id), Value::OfBool(true));
        return S_OK;
    });
}

// The element's list under the dispatch id, as a live collection of model elements.
MemberSpec List(DISPID id, const char* collectionKind = kind::Collection) {
    // Collection members find their data through two values on the collection element: "of" names
    // the owner and "list" the key. The kind passed here decides which member table applies, and
    // so what id 5 means on it.
    return Method(id, VTS_NONE, VT_DISPATCH, [id, collectionKind](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
        return t.AnswerObject(r, CollectionOf(t, BaseOf(t, self), KeyOf(id), collectionKind));
    });
}

// The same element through another face (typed faces: 0; the base face: 29).
MemberSpec FaceMember(DISPID id) {
    // Goes back to the base element first, so asking one face for another does not stack faces on
    // each other.
    return Method(id, VTS_BSTR, VT_DISPATCH, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        return AnswerFace(t, BaseOf(t, self), a.Text(0), r);
    });
}

// An element argument kept under the dispatch id (the subject of a view, the ends of a connector).
MemberSpec TakeElement(DISPID id, std::string key = std::string()) {
    if (key.empty()) key = KeyOf(id);
    return Method(id, VTS_DISPATCH, VT_EMPTY, [key](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT*) {
        // Both steps are needed: the argument may be a typed face, and what is kept has to be the
        // element behind it.
        const ElementId other = BaseOf(t, t.ElementOf(a.Dispatch(0)));
        // 0 stands for no element. The check comes before the write, so a failed call keeps the
        // earlier value.
        if (other == 0) return t.Fail("The argument is not an element of this server");
        t.Set(BaseOf(t, self), key, toolserver::Value::OfObject(other));
        return S_OK;
    });
}

// ---- Collections ----

HRESULT CollectionItem(ToolServer& t, ElementId self, int index, VARIANT* r) {
    // Looked up anew on each call, so changes made to the owner's list since the collection was
    // obtained are seen.
    const std::vector<ElementId>& items = t.List(t.Long(self, "of"), t.Text(self, "list"));
    // Positions count from 1: with three members, 1 answers the first, while 0 and 4 fail. Testing
    // the lower bound first keeps a negative index out of the cast to an unsigned size.
    if (index < 1 || static_cast<size_t>(index) > items.size()) {
        return t.Fail("Collection member " + std::to_string(index) + " is outside 1 to " + std::to_string(items.size()));
    }
    return t.AnswerObject(r, items[static_cast<size_t>(index) - 1]);
}

// Where a new member goes: a 1-based position from 1 to count + 1.
HRESULT InsertAt(ToolServer& t, ElementId self, int position, ElementId member) {
    // A reference to the owner's own list, so the insertion below changes the model and not a
    // copy.
    std::vector<ElementId>& items = t.List(t.Long(self, "of"), t.Text(self, "list"));
    // With three members the positions 1 to 4 are allowed: 1 puts the new member in front and 4
    // appends it. An empty list takes position 1 only.
    if (position < 1 || static_cast<size_t>(position) > items.size() + 1) {
        return t.Fail("Position " + std::to_string(position) + " is outside 1 to " + std::to_string(items.size() + 1));
    }
    items.insert(items.begin() + (position - 1), member);
    return S_OK;
}

// Ids 3 and 11 are common to both kinds of collection. Id 5 is not: a style list attaches an
// existing element with it, an ordinary collection makes a new one, so the two cannot share one
// table.
std::vector<MemberSpec> CollectionMembers(bool styleList) {
    std::vector<MemberSpec> m = {
        {3, "Count", kGet, VTS_NONE, VT_I2, [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
             return ToolServer::AnswerShort(r, static_cast<int32_t>(t.List(t.Long(self, "of"), t.Text(self, "list")).size()));
         }},
        Method(11, VTS_I2, VT_DISPATCH, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
            return CollectionItem(t, self, a.I2(0), r);
        }),
    };
    // Style lists end here and do not list ids 0, 1 and 6.
    if (styleList) {
        // Attaches a style entry at a position.
        m.push_back(Method(5, VTS_DISPATCH VTS_I2, VT_EMPTY, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT*) {
            // The test is only that the argument is an element of this server; its kind code is
            // not looked at.
            const ElementId style = BaseOf(t, t.ElementOf(a.Dispatch(0)));
            if (style == 0) return t.Fail("The style list takes style entries only");
            // The position is the second argument here, as it is in the creating form of id 5.
            return InsertAt(t, self, a.I2(1), style);
        }));
        return m;
    }
    // The 32-bit count and member that name look-ups use.
    m.push_back({1, "Size", kGet, VTS_NONE, VT_I4, [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return ToolServer::AnswerLong(r, static_cast<int32_t>(t.List(t.Long(self, "of"), t.Text(self, "list")).size()));
                 }});
    // The same look-up as id 11 with the same count from 1; only the width of the index differs.
    m.push_back(Method(0, VTS_I4, VT_DISPATCH, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        return CollectionItem(t, self, a.I4(0), r);
    }));
    // A new element of a kind code at a position.
    m.push_back(Method(5, VTS_I2 VTS_I2, VT_DISPATCH, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        // The first argument is the kind code and the second the position. The element starts
        // without a name, which the client sets later through a face.
        const ElementId made = NewElement(t, a.I2(0), std::string());
        // The owner by number only, so that a walk of the model never goes back up.
        t.Set(made, "owner", Value::OfLong(static_cast<int32_t>(t.Long(self, "of"))));
        // The answer is given only when the insertion succeeded; otherwise the client gets the
        // position error.
        const HRESULT hr = InsertAt(t, self, a.I2(1), made);
        return FAILED(hr) ? hr : t.AnswerObject(r, made);
    }));
    // Takes a member out again (an element its maker gave up).
    m.push_back(Method(6, VTS_DISPATCH, VT_EMPTY, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT*) {
        const ElementId member = BaseOf(t, t.ElementOf(a.Dispatch(0)));
        std::vector<ElementId>& items = t.List(t.Long(self, "of"), t.Text(self, "list"));
        const auto at = std::find(items.begin(), items.end(), member);
        // Both an argument from elsewhere, which gives 0, and an element of another list end here
        // with the list unchanged.
        if (member == 0 || at == items.end()) return t.Fail("The element is no member of this collection");
        // Only the entry in this list goes, and later members move down: after taking out 2 of 3,
        // the former third is at position 2.
        items.erase(at);
        return S_OK;
    }));
    return m;
}

// ---- Server, application, transaction, model ----

HRESULT AnswerDefinition(ToolServer& t, const DispatchArgs& a, VARIANT* r) {
    // The server knows a single definition name, and another text is an error rather than an empty
    // answer.
    if (a.Text(0) != kDefinitionName) return t.Fail("Unknown definition \"" + a.Text(0) + "\"");
    // Made on first request and then remembered by number on the server element, so repeated calls
    // answer the same definition. 0 means that it has not been made yet.
    ElementId definition = t.Long(kServerElement, "definition");
    if (definition == 0) {
        definition = t.Create(kind::Definition);
        t.Set(definition, "name", Value::OfText(kDefinitionName));
        t.Set(kServerElement, "definition", Value::OfLong(definition));
    }
    return t.AnswerObject(r, definition);
}

// Ids 2 and 3 are two ways to ask for the definition and end in the same function, so both give
// the same element.
std::vector<MemberSpec> ServerMembers() {
    return {
        ReadOnly(Property(12, VT_DISPATCH, "holder")),
        Method(1, VTS_NONE, VT_DISPATCH, [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
            return t.AnswerObject(r, t.Object(self, "application"));
        }),
        Method(2, VTS_BSTR, VT_DISPATCH, [](ToolServer& t, ElementId, WORD, const DispatchArgs& a, VARIANT* r) {
            return AnswerDefinition(t, a, r);
        }),
        Method(3, VTS_BSTR, VT_DISPATCH, [](ToolServer& t, ElementId, WORD, const DispatchArgs& a, VARIANT* r) {
            return AnswerDefinition(t, a, r);
        }),
        {0, "Name", kGet, VTS_NONE, VT_BSTR, [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
             // The last part is read from the version holder under "11", the key that the holder's
             // own property 11 writes, so a version put there shows up in the name.
             return ToolServer::AnswerText(r, "Plim ModelServer " + t.Text(t.Object(self, "holder"), "11"));
         }},
    };
}

std::vector<MemberSpec> ApplicationMembers() {
    return {
        Method(23, VTS_DISPATCH, VT_DISPATCH, [](ToolServer& t, ElementId, WORD, const DispatchArgs& a, VARIANT* r) {
            // A client therefore has to get the definition from the server through id 2 or 3
            // before it can make a model.
            if (t.KindOf(t.ElementOf(a.Dispatch(0))) != kind::Definition) return t.Fail("A model needs the UML definition");
            return t.AnswerObject(r, NewModel(t));
        }),
        Method(4, VTS_BSTR VTS_BSTR VTS_BSTR VTS_I4, VT_DISPATCH,
               [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
                   const ElementId transaction = t.Create(kind::Transaction);
                   t.Set(transaction, "name", Value::OfText(a.Text(0)));
                   t.Set(transaction, "description", Value::OfText(a.Text(1)));
                   // "10" is the open flag: a transaction is open from its creation, and its
                   // read-only property 10 answers this value.
                   t.Set(transaction, "10", Value::OfBool(true));
                   // The transaction is also listed on the application, in the order of creation.
                   t.List(self, "transactions").push_back(transaction);
                   return t.AnswerObject(r, transaction);
               }),
        Mark(5),
    };
}

std::vector<MemberSpec> TransactionMembers() {
    return {
        Method(6, VTS_BSTR VTS_BSTR VTS_I4, VT_EMPTY, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT*) {
            // Works only between the creation of the transaction and method 7 or 4, both of which
            // clear the flag.
            if (!t.Bool(self, "10")) return t.Fail("The transaction is not open");
            t.Set(self, "undoInterval", Value::OfText(a.Text(1)));
            return S_OK;
        }),
        Mark(13, VTS_I4 VTS_BSTR VTS_I4),
        Mark(15),
        Method(7, VTS_NONE, VT_EMPTY, [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT*) {
            // Closes the transaction without the "ended" mark that method 4 adds, so the two
            // endings can be told apart afterwards.
            t.Set(self, "10", Value::OfBool(false));
            return S_OK;
        }),
        ReadOnly(Property(10, VT_BOOL)),
        Method(4, VTS_NONE, VT_EMPTY, [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT*) {
            // Does not ask whether the transaction is still open, so it may follow method 7; the
            // flag is then simply false again.
            t.Set(self, "10", Value::OfBool(false));
            t.Set(self, "ended", Value::OfBool(true));
            return S_OK;
        }),
    };
}

std::vector<MemberSpec> ModelMembers() {
    return {
        ReadOnly(Property(4, VT_DISPATCH, "root")),
        ReadOnly(Property(8, VT_BOOL)),
        Method(11, VTS_BSTR VTS_I4, VT_BOOL, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
            // Reads the same value as property 8, which clients can only read. A client can ask
            // first and so avoid the error.
            if (!t.Bool(self, "8")) return t.Fail("The model cannot be saved");
            // Recorded before the save, so the flags are known whatever the save answers.
            t.Set(self, "saveFlags", Value::OfLong(a.I4(1)));
            // The outcome of the save is the boolean answer, unlike a model that may not be saved,
            // which is a server error.
            return ToolServer::AnswerBool(r, t.Save(a.Text(0), self));
        }),
        Mark(12),
        Method(24, VTS_BSTR, VT_DISPATCH, [](ToolServer& t, ElementId, WORD, const DispatchArgs& a, VARIANT* r) {
            const ElementId found = t.FindByUid(a.Text(0));
            // The id may belong to an object of another kind, so the kind is checked too; only
            // plain model elements are answered.
            if (found == 0 || t.KindOf(found) != kind::Element) return t.Fail("No element has the id \"" + a.Text(0) + "\"");
            return t.AnswerObject(r, found);
        }),
    };
}

// These entries use the base element itself. Name and kind are read-only here, and a client that
// wants to change the name goes through id 29 to a typed face.
std::vector<MemberSpec> ElementMembers() {
    return {
        {3, "Id", kGet, VTS_NONE, VT_BSTR, [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
             const toolserver::Element* e = t.Find(self);
             // The Id is the element's uid text, the same text that method 24 of the model looks
             // up, not its internal number. An element that is not found gives an empty text.
             return ToolServer::AnswerText(r, e ? e->uid : std::string());
         }},
        ReadOnly(Property(6, VT_I2, "kind")),
        ReadOnly(Property(0, VT_BSTR, "name")),
        FaceMember(29),
    };
}

// ---- Faces ----

std::vector<MemberSpec> Face(std::vector<MemberSpec> members) {
    // Id 0 is taken by the face switch on every typed face, so the lists passed in start from
    // other ids.
    members.insert(members.begin(), FaceMember(0));
    return members;
}

// Name, documentation and stereotypes of a typed model element: its stereotype collection holds
// the stereotypes of the model's "Default" profile, and applying one keeps it on the element.
std::vector<MemberSpec> Named(std::vector<MemberSpec> more) {
    std::vector<MemberSpec> m = {
        Property(52, VT_BSTR, "name"), Property(50, VT_BSTR),
        Method(17, VTS_NONE, VT_DISPATCH, [](ToolServer& t, ElementId, WORD, const DispatchArgs&, VARIANT* r) {
            // The profile is looked up at each call in the current model, so the collection does
            // not depend on the element that was asked.
            const ElementId profile = ProfileNamed(t, CurrentModel(t), "Default");
            // Without a "Default" profile the client still gets a collection: the server element's
            // list "none". With one it gets the list "18", which the profile's own face shows
            // through List(18).
            const ElementId owner = profile != 0 ? profile : kServerElement;
            return t.AnswerObject(r, CollectionOf(t, owner, profile != 0 ? "18" : "none", kind::Collection));
        }),
        Method(41, VTS_DISPATCH, VT_EMPTY, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT*) {
            const ElementId stereotype = BaseOf(t, t.ElementOf(a.Dispatch(0)));
            // The zero test comes first, so the kind is read only from an existing element.
            if (stereotype == 0 || t.Short(stereotype, "kind") != kStereotypeKind) return t.Fail("Not a stereotype");
            // There is one key for it, so applying a second stereotype replaces the first.
            t.Set(BaseOf(t, self), "stereotype", Value::OfObject(stereotype));
            return S_OK;
        })};
    m.insert(m.end(), more.begin(), more.end());
    return Face(std::move(m));
}

// Shared by classes, actors and use cases. Lists such as 84 and 90 are not here: they are on the
// "UMLClassifier" face, which a client reaches through id 0.
std::vector<MemberSpec> Classifier() { return Named({Property(74, VT_BOOL), Property(78, VT_I4)}); }

// On these faces 52 takes the subject, while on a named face it is the name; an id has a meaning
// only together with its face.
std::vector<MemberSpec> Compartment(std::vector<MemberSpec> more) {
    std::vector<MemberSpec> m = {TakeElement(52, "subject"), Property(58, VT_BOOL), Property(68, VT_BOOL),
                                 Property(67, VT_I4), Property(49, VT_BSTR)};
    m.insert(m.end(), more.begin(), more.end());
    return Face(std::move(m));
}

// Kept apart because sub-shape views and name compartments have these four ids in common, while
// list compartments do not.
std::vector<MemberSpec> Margins() {
    return {Property(55, VT_I4), Property(57, VT_I4), Property(59, VT_I4), Property(60, VT_I4)};
}

// Takes `a` by value, so it can be extended and handed back without touching the caller's list.
// Ids that occur in both lists are not merged.
std::vector<MemberSpec> Join(std::vector<MemberSpec> a, std::vector<MemberSpec> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A new association (kind 12) from this classifier to the one given: it is kept in the list "65" of
// the first; its end list (120) holds its two ends, each with its classifier under "participant";
// the answer is its "UMLAssociation" face.
MemberSpec NewAssociation() {
    return Method(65, VTS_DISPATCH, VT_DISPATCH, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId first = BaseOf(t, self);
        const ElementId second = BaseOf(t, t.ElementOf(a.Dispatch(0)));
        // Checked before anything is made, so a failed call leaves no half-built association
        // behind.
        if (second == 0) return t.Fail("The argument is not an element of this server");
        const ElementId made = NewElement(t, 12, std::string());
        // The order is fixed: the first end belongs to the classifier that was called, the second
        // to the argument. An association of a class with itself passes the same element twice and
        // still gets two separate ends.
        for (const ElementId participant : {first, second}) {
            const ElementId end = NewElement(t, kAssociationEndKind, std::string());
            t.Set(end, "participant", Value::OfObject(participant));
            // The "120" here has to match List(120) of the "UMLAssociation" face, which is how the
            // client gets at the ends.
            t.List(made, "120").push_back(end);
        }
        // The second classifier's lists are not touched; from that side the association is found
        // only through the participant of its end.
        t.List(first, "65").push_back(made);
        return AnswerFace(t, made, "UMLAssociation", r);
    });
}

// A new element of the kind code given, kept under the dispatch id; the answer is its named face.
MemberSpec NewPart(DISPID id, const char* face) {
    return Method(id, VTS_I2, VT_DISPATCH, [id, face](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId made = NewElement(t, a.I2(0), std::string());
        // A second call replaces the reference to the earlier part. The two message ends of a
        // stimulus have the same face but stay apart, one under "84" and one under "80".
        t.Set(BaseOf(t, self), KeyOf(id), Value::OfObject(made));
        return AnswerFace(t, made, face, r);
    });
}

// A behaviour's top state: a new element of the 32-bit kind code given, kept as "top"; the answer is
// the element itself.
MemberSpec TopState() {
    return Method(75, VTS_I4, VT_DISPATCH, [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        // The code arrives in 32 bits but kind codes are 16-bit here, so only values that fit a
        // short come through unchanged.
        const ElementId made = NewElement(t, static_cast<int16_t>(a.I4(0)), std::string());
        // Property 74 of state machines and activity graphs reads this same key, so it answers the
        // state made here.
        t.Set(BaseOf(t, self), "top", Value::OfObject(made));
        return t.AnswerObject(r, made);
    });
}

}  // namespace

// Maps a kind or face name to its members. The server's own objects use the kind constants, typed
// faces the names that clients pass to id 0 or 29, so a new face needs its entry under exactly the
// name used with AnswerFace.
const std::map<std::string, std::vector<MemberSpec>>& Kinds() {
    // Built at the first call and never changed afterwards. The handlers hold no element, only ids
    // and keys, so one table serves each server instance that is passed in.
    static const std::map<std::string, std::vector<MemberSpec>> kinds = {
        {kind::Server, ServerMembers()},
        {kind::VersionHolder, {Property(11, VT_BSTR)}},
        {kind::Application, ApplicationMembers()},
        {kind::Definition, {}},
        {kind::Transaction, TransactionMembers()},
        {kind::Model, ModelMembers()},
        {kind::Element, ElementMembers()},
        {kind::Collection, CollectionMembers(false)},
        {kind::StyleList, CollectionMembers(true)},
        // Model elements.
        {"UMLPackage", Named({ReadOnly(Property(3, VT_DISPATCH, "model")), List(86), List(80), List(60), List(82),
                              List(92)})},
        {"UMLModel", Face({ReadOnly(Property(3, VT_DISPATCH, "model")), Property(52, VT_BSTR, "name"), Mark(118), List(105)})},
        {"UMLProfile", Face({List(18)})},
        {"UMLStyle", Face({Property(35, VT_BSTR, "name")})},
        {"UMLStereotype", Face({Property(11, VT_BSTR), Property(12, VT_BOOL), Property(13, VT_BSTR, "name")})},
        {"UMLClass", Classifier()},
        {"UMLActor", Classifier()},
        {"UMLUseCase", Classifier()},
        {"UMLComponent", Named({List(62)})},
        {"UMLClassifier", Face({List(84), List(90), List(62), List(94), NewAssociation()})},
        {"UMLNamedModelElement", Face({List(62)})},
        {"UMLAttribute", Named({Property(88, VT_BSTR), Property(106, VT_I4), Property(104, VT_I4)})},
        {"UMLOperation", Named({Property(87, VT_I4), List(91)})},
        {"UMLParameter", Named({Property(88, VT_BSTR), Property(97, VT_I4)})},
        {"UMLElementResidence", Face({Property(83, VT_DISPATCH), Property(84, VT_DISPATCH)})},
        {"UMLAssociation", Named({Property(96, VT_BSTR), Property(94, VT_BOOL), Property(95, VT_BSTR),
                                  Property(92, VT_I4), Property(83, VT_BSTR), Property(81, VT_BOOL),
                                  Property(82, VT_BSTR), Property(79, VT_I4), Property(105, VT_I4), List(120)})},
        {"UMLDependency", Named({Property(83, VT_DISPATCH), Property(84, VT_DISPATCH)})},
        {"UMLGeneralization", Named({Property(83, VT_DISPATCH), Property(84, VT_DISPATCH)})},
        {"UMLStimulus", Named({NewPart(76, "UMLCallAction"), NewPart(84, "UMLMessageEnd"), NewPart(80, "UMLMessageEnd")})},
        {"UMLCallAction", Face({TakeElement(85, "operation"), Property(74, VT_BOOL)})},
        {"UMLMessageEnd", Face({TakeElement(75, "lifeline")})},
        {"UMLCollaborationInstance",
         Face({List(80), List(78),
               Method(1, VTS_NONE, VT_DISPATCH, [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                   // "owner" was stored as a plain number by id 5 of the collection in which the
                   // element was made, so it is read with Long and not with Object.
                   return AnswerFace(t, t.Long(BaseOf(t, self), "owner"), "UMLPackage", r);
               })})},
        {"UMLInteractionInstance", Face({List(60), List(77), List(82), TakeElement(55, "diagram")})},
        {"UMLObject", Named({Property(76, VT_BSTR), TakeElement(82, "classifier")})},
        {"UMLLifeline", Named({TakeElement(80, "object"), List(78, kind::StyleList)})},
        {"UMLTransition", Named({TakeElement(86, "source"), TakeElement(89, "target"), List(92)})},
        {"UMLCallEvent", Named({List(75)})},
        // Behaviours: their diagrams, partitions and the top state made by code (75) and read (74).
        {"UMLStateMachine", Named({List(60), TopState(), ReadOnly(Property(74, VT_DISPATCH, "top"))})},
        {"UMLActivityGraph", Named({List(60), List(79), TopState(), ReadOnly(Property(74, VT_DISPATCH, "top"))})},
        {"UMLCompositeState", Named({List(91)})},
        // Vertices: outgoing transitions (62); a state's do, entry and exit actions (80, 82, 84).
        {"UMLStateVertex", Named({List(62)})},
        {"UMLState", Face({List(80), List(82), List(84)})},
        {"UMLActivity", Named({})},
        {"UMLDecision", Named({})},
        {"UMLSynchronization", Named({})},
        {"UMLObjectFlowState", Named({TakeElement(89, "type"), TakeElement(92, "inState")})},
        {"UMLPartition", Named({List(75, kind::StyleList)})},
        {"UMLUninterpretedAction", Named({})},
        {"UMLDiagram", Face({Property(52, VT_BSTR, "name"), Property(50, VT_BSTR), Property(75, VT_I4), List(78),
                             List(12, kind::StyleList), TakeElement(80, "package")})},
        // Views.
        {"UMLView", Face({})},
        {"UMLPositionalGeneralView",
         Face({TakeElement(52, "subject"), Property(50, VT_BOOL), Property(68, VT_I4), Property(69, VT_I4),
               Property(64, VT_I4), Property(65, VT_I4), Property(49, VT_BSTR), List(12, kind::StyleList), List(62),
               Method(42, VTS_BSTR VTS_VARIANT, VT_EMPTY,
                      [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT*) {
                          // Looked at directly, because the type of the value is the client's
                          // choice and decides how it is kept.
                          const VARIANT* v = a.Arg(1);
                          // Stays "?" when the value is missing or of a type other than the three
                          // below, so the call is still recorded under its name.
                          Value value = Value::OfText("?");
                          if (v && v->vt == VT_BOOL) value = Value::OfBool(v->boolVal != VARIANT_FALSE);
                          else if (v && v->vt == VT_I4) value = Value::OfLong(v->lVal);
                          else if (v && v->vt == VT_BSTR) value = Value::OfText(a.Text(1));
                          // The name is part of the key: a setting called "x" is kept under
                          // "42:x", so settings do not overwrite each other, and setting one again
                          // replaces its value.
                          t.Set(BaseOf(t, self), "42:" + a.Text(0), value);
                          return S_OK;
                      })})},
        {"UMLSubShapeView", Face(Join({TakeElement(52, "subject"), Property(58, VT_BOOL), Property(49, VT_BSTR),
                                       Property(67, VT_I4), Property(68, VT_BOOL), Property(70, VT_BOOL), List(62)},
                                      Margins()))},
        {"UMLNameCompartmentView", Compartment(Join(Margins(), {Property(69, VT_I4)}))},
        {"UMLListCompartmentView", Compartment({Property(69, VT_I4), Property(71, VT_R8), Property(72, VT_I4)})},
        {"UMLConnectorView",
         Face({TakeElement(52, "subject"), Property(50, VT_BOOL), TakeElement(70), TakeElement(75),
               Method(64, VTS_I4 VTS_I4 VTS_I4, VT_EMPTY,
                      [](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT*) {
                          // The first argument numbers the point: (2, 10, 20) keeps 10 under
                          // "64:2.x" and 20 under "64:2.y". The number is not checked, and the
                          // same number given again moves that point.
                          const std::string point = "64:" + std::to_string(a.I4(0));
                          t.Set(BaseOf(t, self), point + ".x", Value::OfLong(a.I4(1)));
                          t.Set(BaseOf(t, self), point + ".y", Value::OfLong(a.I4(2)));
                          return S_OK;
                      }),
               List(73), List(62), List(12, kind::StyleList)})},
        {"UMLOnLineView", Face({TakeElement(52, "subject"), Property(50, VT_BOOL), Property(49, VT_BSTR),
                                Property(63, VT_I4), Property(64, VT_I4), Property(65, VT_BOOL)})},
    };
    // A reference to the static table, valid until the program ends; callers share it and do not
    // get a copy.
    return kinds;
}

}  // namespace plimserver
