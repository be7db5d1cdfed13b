// The forms of members that the stand-in's kinds share.
#include "outside/mirrowtool/member_forms.h"

#include "outside/mirrowtool/mirrow_model.h"

#include <algorithm>

namespace mirrowtool::forms {

MemberSpec TextProperty(DISPID id, const char* name, std::string key, WORD kinds) {
    return {id, name, kinds, VTS_NONE, VT_BSTR, [key](ToolServer& t, ElementId self, WORD how, const DispatchArgs& a, VARIANT* r) {
                if (how == DISPATCH_PROPERTYPUT) {
                    t.Set(self, key, Value::OfText(a.Text(0)));
                    return S_OK;
                }
                return ToolServer::AnswerText(r, t.Text(self, key));
            }};
}

MemberSpec ShortProperty(DISPID id, const char* name, std::string key) {
    return {id, name, kGetPut, VTS_NONE, VT_I2, [key](ToolServer& t, ElementId self, WORD how, const DispatchArgs& a, VARIANT* r) {
                if (how == DISPATCH_PROPERTYPUT) {
                    t.Set(self, key, Value::OfShort(a.I2(0)));
                    return S_OK;
                }
                return ToolServer::AnswerShort(r, t.Short(self, key));
            }};
}

MemberSpec BoolProperty(DISPID id, const char* name, std::string key) {
    return {id, name, kGetPut, VTS_NONE, VT_BOOL, [key](ToolServer& t, ElementId self, WORD how, const DispatchArgs& a, VARIANT* r) {
                if (how == DISPATCH_PROPERTYPUT) {
                    t.Set(self, key, Value::OfBool(a.Bool(0) != FALSE));
                    return S_OK;
                }
                return ToolServer::AnswerBool(r, t.Bool(self, key));
            }};
}

MemberSpec ObjectProperty(DISPID id, const char* name, std::string key) {
    return {id, name, kGet, VTS_NONE, VT_DISPATCH, [key](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                return t.AnswerObject(r, t.Object(self, key));
            }};
}

// A list of the element answered as a collection, as a property or as a method.
MemberSpec ListMember(DISPID id, const char* name, std::string list, WORD kinds) {
    return {id, name, kinds, VTS_NONE, VT_DISPATCH, [list](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                return t.AnswerCollection(r, t.List(self, list));
            }};
}

MemberSpec Computed(DISPID id, const char* name, WORD kinds, const char* params, VARTYPE result, MemberCall call) {
    return {id, name, kinds, params, result, std::move(call)};
}

MemberSpec UniqueId() {
    return {102, "GetUniqueID", kMethod, VTS_NONE, VT_BSTR, [](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                const toolserver::Element* e = t.Find(self);
                return ToolServer::AnswerText(r, e ? e->uid : std::string());
            }};
}

// An element of a dispatch argument of this tool, of one of the kinds; 0 otherwise.
ElementId ArgumentElement(const ToolServer& t, const DispatchArgs& a, UINT index, std::vector<std::string> kinds) {
    const ElementId id = t.ElementOf(a.Dispatch(index));
    return std::find(kinds.begin(), kinds.end(), t.KindOf(id)) != kinds.end() ? id : 0;
}

// A new named element appended to a list of `self`, with the owner noted under `ownerKey`.
MemberCall AddNamed(const char* kindName, std::string list, std::string ownerKey) {
    return [=](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId made = NewNamed(t, kindName, a.Text(0));
        if (!ownerKey.empty()) t.Set(made, ownerKey, Value::OfObject(self));
        t.List(self, list).push_back(made);
        return t.AnswerObject(r, made);
    };
}

MemberCall ViewCollection(std::vector<std::string> kinds) {
    return [kinds](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
        return t.AnswerCollection(r, ViewsOfKinds(t, self, kinds));
    };
}

// A relation drawn on a diagram (a view without a shape of its own); FALSE when drawn already.
MemberCall ShowRelation(std::vector<std::string> kinds) {
    return [kinds](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId relation = ArgumentElement(t, a, 0, kinds);
        if (relation == 0 || ViewOf(t, self, relation) != 0) return ToolServer::AnswerBool(r, false);
        AddView(t, self, relation, 0, 0);
        return ToolServer::AnswerBool(r, true);
    };
}

// Name, documentation, stereotype and unique identifier of every model element.
void AddElementMembers(std::vector<Member>& table, const char* kindName) {
    table.push_back({kindName, TextProperty(100, "Name", "name"), kEvery});
    table.push_back({kindName, TextProperty(203, "Documentation", "documentation"), kEvery});
    table.push_back({kindName, TextProperty(212, "Stereotype", "stereotype"), kEvery});
    table.push_back({kindName, UniqueId(), kEvery});
}

}  // namespace mirrowtool::forms
