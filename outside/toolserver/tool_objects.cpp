// The dispatch objects of the server: one per element while anyone holds it, with the members of
// its kind, and snapshot collections counted from 1. Both log every call and turn every failure
// into the server's error, so that a caller sees each one with a text.
#include "outside/toolserver/tool_server.h"

#include <cstdio>

namespace toolserver {

namespace {

std::string FailureText(HRESULT hr) {
    switch (hr) {
    case DISP_E_MEMBERNOTFOUND: return "is not a property or method of this kind of call";
    case DISP_E_BADPARAMCOUNT: return "was called with the wrong number of arguments";
    case DISP_E_TYPEMISMATCH: return "was called with an argument of the wrong type";
    case DISP_E_PARAMNOTFOUND: return "was called without its value";
    default: break;
    }
    char text[48];
    std::snprintf(text, sizeof text, "failed (0x%08X)", static_cast<unsigned>(hr));
    return text;
}

}  // namespace

class ToolServer::ElementObject final : public CDispatchObject {
public:
    ElementObject(std::shared_ptr<ToolServer> server, ElementId id) : server_(std::move(server)), id_(id) {
        auto kind = server_->kinds_.find(server_->KindOf(id));
        if (kind == server_->kinds_.end()) return;
        for (const MemberSpec& m : kind->second) {
            AddMember({m.dispid, m.name, m.kinds, m.params, m.result,
                       [this, call = m.call](WORD callKind, const DispatchArgs& args, VARIANT* result) {
                           return call ? call(*server_, id_, callKind, args, result) : E_NOTIMPL;
                       }});
            resultTypes_[m.dispid] = m.result;
        }
    }

    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result) override {
        // The server outlives this call even when the member lets go of the last reference.
        std::shared_ptr<ToolServer> server = server_;
        const Element* e = server->Find(id_);
        const std::string kind = e ? e->kind : std::string();
        auto member = resultTypes_.find(dispid);
        size_t logIndex = 0;
        HRESULT hr = S_OK;
        const VARTYPE resultType = member == resultTypes_.end() ? VARTYPE{VT_EMPTY} : member->second;
        if (server->BeginCall(kind, e ? e->uid : std::string(), dispid, flags, params, resultType, result, &logIndex,
                              &hr)) {
            if (member == resultTypes_.end()) {
                hr = server->Fail(kind + " has no member " + std::to_string(dispid));
            } else {
                hr = CDispatchObject::Invoke(dispid, flags, params, result);
                if (FAILED(hr) && hr != DISP_E_EXCEPTION) {
                    hr = server->Fail(kind + " member " + std::to_string(dispid) + " " + FailureText(hr));
                }
            }
        }
        server->EndCall(logIndex, hr);
        return hr;
    }

    ElementId id() const { return id_; }
    const ToolServer* server() const { return server_.get(); }

protected:
    ~ElementObject() override { server_->live_.erase(id_); }

private:
    std::shared_ptr<ToolServer> server_;
    ElementId id_;
    std::map<DISPID, VARTYPE> resultTypes_;
};

class ToolServer::CollectionObject final : public CDispatchObject {
public:
    CollectionObject(std::shared_ptr<ToolServer> server, std::vector<ElementId> items)
        : server_(std::move(server)), items_(std::move(items)) {
        AddMember({202, "Count", DISPATCH_PROPERTYGET, VTS_NONE, VT_I2, [this](WORD, const DispatchArgs&, VARIANT* r) {
                       return AnswerShort(r, static_cast<int32_t>(items_.size()));
                   }});
        AddMember({203, "GetAt", DISPATCH_METHOD, VTS_I2, VT_DISPATCH, [this](WORD, const DispatchArgs& a, VARIANT* r) {
                       const int index = a.I2(0);
                       if (index < 1 || static_cast<size_t>(index) > items_.size()) {
                           return server_->Fail("Collection item " + std::to_string(index) + " is outside 1 to " +
                                                std::to_string(items_.size()));
                       }
                       return server_->AnswerObject(r, items_[static_cast<size_t>(index) - 1]);
                   }});
    }

    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result) override {
        std::shared_ptr<ToolServer> server = server_;
        size_t logIndex = 0;
        HRESULT hr = S_OK;
        const VARTYPE resultType = dispid == 202 ? VARTYPE{VT_I2} : dispid == 203 ? VARTYPE{VT_DISPATCH} : VARTYPE{VT_EMPTY};
        if (server->BeginCall("Collection", std::string(), dispid, flags, params, resultType, result, &logIndex, &hr)) {
            if (resultType == VT_EMPTY) {
                hr = server->Fail("Collection has no member " + std::to_string(dispid));
            } else {
                hr = CDispatchObject::Invoke(dispid, flags, params, result);
                if (FAILED(hr) && hr != DISP_E_EXCEPTION) {
                    hr = server->Fail("Collection member " + std::to_string(dispid) + " " + FailureText(hr));
                }
            }
        }
        server->EndCall(logIndex, hr);
        return hr;
    }

private:
    std::shared_ptr<ToolServer> server_;
    std::vector<ElementId> items_;
};

IDispatch* ToolServer::Dispatch(ElementId id) {
    if (!Find(id)) return nullptr;
    auto it = live_.find(id);
    if (it != live_.end()) {
        it->second->AddRef();
        return it->second;
    }
    auto* object = new ElementObject(shared_from_this(), id);
    live_[id] = object;
    return object;
}

IDispatch* ToolServer::Collection(std::vector<ElementId> items) {
    return new CollectionObject(shared_from_this(), std::move(items));
}

ElementId ToolServer::ElementOf(IDispatch* object) const {
    auto* element = dynamic_cast<ElementObject*>(object);
    return element && element->server() == this ? element->id() : 0;
}

}  // namespace toolserver
