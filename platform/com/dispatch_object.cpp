// Calls by dispatch id: the argument builder of InvokeHelper and FireEvent, the typed reading of
// arguments, the member table of dispatch objects with their one connection point, and the sinks of
// the hosts.
#include "platform/com/dispatch.h"

#include <algorithm>
#include <string>
#include <utility>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr BYTE kVtsByRef = 0x40;

VARTYPE kindOfParam(BYTE code) {
    VARTYPE vt = static_cast<VARTYPE>(code & ~kVtsByRef);
    return (code & kVtsByRef) ? static_cast<VARTYPE>(vt | VT_BYREF) : vt;
}

// The positional argument at `index`, counted first first: COM lists the named arguments first,
// then the positional ones last first.
VARIANT* argumentInOrder(DISPPARAMS* params, UINT index) { return &params->rgvarg[params->cArgs - 1 - index]; }

}  // namespace

// ---- DispatchArgs ----------------------------------------------------------------------------------

SHORT DispatchArgs::I2(UINT index) const {
    const VARIANT* v = Arg(index);
    VARIANT out;
    VariantInit(&out);
    if (!v || FAILED(VariantChangeType(&out, v, 0, VT_I2))) return 0;
    return out.iVal;
}

LONG DispatchArgs::I4(UINT index) const {
    const VARIANT* v = Arg(index);
    VARIANT out;
    VariantInit(&out);
    if (!v || FAILED(VariantChangeType(&out, v, 0, VT_I4))) return 0;
    return out.lVal;
}

BOOL DispatchArgs::Bool(UINT index) const {
    const VARIANT* v = Arg(index);
    VARIANT out;
    VariantInit(&out);
    if (!v || FAILED(VariantChangeType(&out, v, 0, VT_BOOL))) return FALSE;
    return out.boolVal ? TRUE : FALSE;
}

DOUBLE DispatchArgs::R8(UINT index) const {
    const VARIANT* v = Arg(index);
    VARIANT out;
    VariantInit(&out);
    if (!v || FAILED(VariantChangeType(&out, v, 0, VT_R8))) return 0;
    return out.dblVal;
}

std::string DispatchArgs::Text(UINT index) const {
    const VARIANT* v = Arg(index);
    VARIANT out;
    VariantInit(&out);
    if (!v || FAILED(VariantChangeType(&out, v, 0, VT_BSTR))) return std::string();
    std::string text = BSTRToAnsi(out.bstrVal);
    VariantClear(&out);
    return text;
}

IDispatch* DispatchArgs::Dispatch(UINT index) const {
    const VARIANT* v = Arg(index);
    if (!v) return nullptr;
    if (v->vt == VT_DISPATCH) return v->pdispVal;
    if (v->vt == (VT_DISPATCH | VT_BYREF) && v->ppdispVal) return *v->ppdispVal;
    return nullptr;
}

// ---- DispatchCall ----------------------------------------------------------------------------------

DispatchCall::DispatchCall(const char* paramInfo, va_list args) {
    size_t count = paramInfo ? std::strlen(paramInfo) : 0;
    std::vector<VARIANT> inOrder(count);
    for (size_t i = 0; i < count; ++i) {
        VARIANT& v = inOrder[i];
        VariantInit(&v);
        BYTE code = static_cast<BYTE>(paramInfo[i]);
        VARTYPE vt = kindOfParam(code);
        v.vt = vt;
        if (vt & VT_BYREF) {
            v.byref = va_arg(args, void*);
            continue;
        }
        switch (vt) {
        case VT_I2: v.iVal = static_cast<SHORT>(va_arg(args, int)); break;
        case VT_I4: v.lVal = static_cast<LONG>(va_arg(args, int)); break;
        case VT_UI1: v.bVal = static_cast<BYTE>(va_arg(args, int)); break;
        case VT_BOOL: v.boolVal = va_arg(args, int) ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_R4: v.fltVal = static_cast<FLOAT>(va_arg(args, double)); break;
        case VT_R8: v.dblVal = va_arg(args, double); break;
        case VT_BSTR: v.bstrVal = AnsiToBSTR(va_arg(args, const char*)); break;
        case VT_DISPATCH:
            v.pdispVal = va_arg(args, IDispatch*);
            if (v.pdispVal) v.pdispVal->AddRef();
            break;
        case VT_UNKNOWN:
            v.punkVal = va_arg(args, IUnknown*);
            if (v.punkVal) v.punkVal->AddRef();
            break;
        case VT_VARIANT: {
            const VARIANT* source = va_arg(args, const VARIANT*);
            VariantInit(&v);
            if (source) VariantCopy(&v, source);
            break;
        }
        default:
            valid_ = false;
            v.vt = VT_EMPTY;
            break;
        }
    }
    args_.assign(inOrder.rbegin(), inOrder.rend());
    params_.rgvarg = args_.empty() ? nullptr : args_.data();
    params_.cArgs = static_cast<UINT>(args_.size());
}

DispatchCall::~DispatchCall() {
    for (VARIANT& v : args_) VariantClear(&v);
}

void DispatchCall::MakePropertyPut() {
    if (args_.empty()) return;
    params_.rgdispidNamedArgs = &putId_;
    params_.cNamedArgs = 1;
}

// ---- Dispatch exceptions -----------------------------------------------------------------------------

namespace {

struct PendingDispatchException {
    bool pending = false;
    DispatchExceptionInfo info;
};

PendingDispatchException& Pending() {
    thread_local PendingDispatchException pending;
    return pending;
}

}  // namespace

HRESULT RaiseDispatchException(std::string source, std::string description, WORD code, HRESULT scode) {
    PendingDispatchException& p = Pending();
    p.pending = true;
    p.info = DispatchExceptionInfo{code, std::move(source), std::move(description), scode};
    return DISP_E_EXCEPTION;
}

bool TakeDispatchException(DispatchExceptionInfo* info) {
    PendingDispatchException& p = Pending();
    if (!p.pending) return false;
    if (info) *info = std::move(p.info);
    p = PendingDispatchException{};
    return true;
}

void ClearDispatchException() { Pending() = PendingDispatchException{}; }

HRESULT InvokeHelperV(IDispatch* target, DISPID dispid, WORD flags, VARIANT* result, const char* paramInfo,
                      va_list args) {
    ClearDispatchException();
    if (!target) return E_POINTER;
    DispatchCall call(paramInfo, args);
    if (!call.Valid()) return DISP_E_BADVARTYPE;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) call.MakePropertyPut();
    return target->Invoke(dispid, flags, call.Params(), result);
}

HRESULT InvokeHelper(IDispatch* target, DISPID dispid, WORD flags, VARIANT* result, const char* paramInfo, ...) {
    va_list args;
    va_start(args, paramInfo);
    HRESULT hr = InvokeHelperV(target, dispid, flags, result, paramInfo, args);
    va_end(args);
    return hr;
}

// ---- CDispatchObject -------------------------------------------------------------------------------

// The connection point of a dispatch object; it lives and is counted with its object.
class CDispatchObject::Point final : public IConnectionPoint {
public:
    Point(CDispatchObject* owner, const IID& iid) : owner_(owner), iid_(iid) {}
    ~Point() {
        for (auto& [cookie, sink] : sinks_) sink->Release();
    }
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
            *object = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return owner_->AddRef(); }
    ULONG Release() override { return owner_->Release(); }
    HRESULT GetConnectionInterface(IID* iid) override {
        if (!iid) return E_POINTER;
        *iid = iid_;
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie) return E_POINTER;
        void* dispatch = nullptr;
        if (FAILED(sink->QueryInterface(IID_IDispatch, &dispatch))) return CONNECT_E_CANNOTCONNECT;
        *cookie = nextCookie_++;
        sinks_.emplace_back(*cookie, static_cast<IDispatch*>(dispatch));
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override {
        auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.first == cookie; });
        if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
        IDispatch* sink = it->second;
        sinks_.erase(it);
        sink->Release();
        return S_OK;
    }
    // The sinks at the moment of a call, each held for its duration, so that a sink may disconnect.
    std::vector<IDispatch*> snapshot() const {
        std::vector<IDispatch*> out;
        for (const auto& s : sinks_) {
            s.second->AddRef();
            out.push_back(s.second);
        }
        return out;
    }
    size_t count() const { return sinks_.size(); }

private:
    CDispatchObject* owner_;
    IID iid_;
    DWORD nextCookie_ = 1;
    std::vector<std::pair<DWORD, IDispatch*>> sinks_;
};

CDispatchObject::CDispatchObject(const IID& eventInterface) {
    if (eventInterface != GUID_NULL) point_ = new Point(this, eventInterface);
}

CDispatchObject::~CDispatchObject() { delete point_; }

HRESULT CDispatchObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else {
        *object = QueryOtherInterface(iid);
    }
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CDispatchObject::AddRef() { return ++references_; }

ULONG CDispatchObject::Release() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT CDispatchObject::GetIDsOfNames(const char* name, DISPID* dispid) {
    if (!name || !dispid) return E_POINTER;
    for (const auto& [id, member] : members_) {
        if (strcasecmp(member.name, name) == 0) {
            *dispid = id;
            return S_OK;
        }
    }
    *dispid = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

void CDispatchObject::AddMember(DispatchMember member) { members_[member.dispid] = std::move(member); }

HRESULT CDispatchObject::Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result) {
    auto it = members_.find(dispid);
    if (it == members_.end()) return DISP_E_MEMBERNOTFOUND;
    const DispatchMember& member = it->second;
    DISPPARAMS none;
    if (!params) params = &none;

    // Which kind of call: a method call may also read a property (as automation allows).
    WORD kind = 0;
    if ((flags & DISPATCH_PROPERTYPUT) && (member.kinds & DISPATCH_PROPERTYPUT)) {
        kind = DISPATCH_PROPERTYPUT;
    } else if ((flags & DISPATCH_METHOD) && (member.kinds & DISPATCH_METHOD)) {
        kind = DISPATCH_METHOD;
    } else if ((flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) && (member.kinds & DISPATCH_PROPERTYGET)) {
        kind = DISPATCH_PROPERTYGET;
    }
    if (kind == 0) return DISP_E_MEMBERNOTFOUND;

    std::string paramKinds = member.params ? member.params : "";
    UINT named = params->cNamedArgs;
    if (kind == DISPATCH_PROPERTYPUT) {
        if (named != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
            return DISP_E_PARAMNOTFOUND;
        }
    } else if (named != 0) {
        return DISP_E_PARAMNOTFOUND;
    }
    UINT positional = params->cArgs - named;
    if (params->cArgs < named || positional != paramKinds.size()) return DISP_E_BADPARAMCOUNT;

    // The arguments first first, converted to their declared kinds; the put value last.
    std::vector<VARIANT> converted(params->cArgs);
    for (VARIANT& v : converted) VariantInit(&v);
    HRESULT hr = S_OK;
    UINT total = params->cArgs;
    for (UINT i = 0; i < total && SUCCEEDED(hr); ++i) {
        const VARIANT* source = i < positional ? argumentInOrder(params, i) : &params->rgvarg[0];
        VARTYPE wanted = i < positional ? kindOfParam(static_cast<BYTE>(paramKinds[i])) : member.result;
        if (wanted & VT_BYREF) {
            if (source->vt != wanted) hr = DISP_E_TYPEMISMATCH;
            else converted[i] = *source;
        } else if (wanted == VT_VARIANT) {
            hr = VariantCopyInd(&converted[i], source);
        } else {
            hr = VariantChangeType(&converted[i], source, 0, wanted);
        }
    }
    if (SUCCEEDED(hr)) {
        std::vector<VARIANT*> pointers;
        for (VARIANT& v : converted) pointers.push_back(&v);
        VARIANT value;
        VariantInit(&value);
        // Held for the call, so that the object outlives a member that releases its host's reference.
        AddRef();
        hr = member.call ? member.call(kind, DispatchArgs(std::move(pointers)), &value) : E_NOTIMPL;
        if (SUCCEEDED(hr) && result && kind != DISPATCH_PROPERTYPUT && member.result != VT_EMPTY) {
            VariantInit(result);
            if (member.result == VT_VARIANT || value.vt == member.result) {
                *result = value;
                VariantInit(&value);
            } else {
                hr = VariantChangeType(result, &value, 0, member.result);
            }
        }
        VariantClear(&value);
        Release();
    }
    for (UINT i = 0; i < total; ++i) {
        if (!(converted[i].vt & VT_BYREF)) VariantClear(&converted[i]);
    }
    return hr;
}

HRESULT CDispatchObject::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    IID own;
    if (!point_ || FAILED(point_->GetConnectionInterface(&own)) || own != iid) return CONNECT_E_NOCONNECTION;
    *point = point_;
    point_->AddRef();
    return S_OK;
}

void CDispatchObject::FireEvent(DISPID dispid, const char* paramInfo, ...) {
    if (!point_ || point_->count() == 0) return;
    std::vector<IDispatch*> sinks = point_->snapshot();
    AddRef();
    for (IDispatch* sink : sinks) {
        va_list args;
        va_start(args, paramInfo);
        DispatchCall call(paramInfo, args);
        va_end(args);
        if (call.Valid()) sink->Invoke(dispid, DISPATCH_METHOD, call.Params(), nullptr);
        sink->Release();
    }
    Release();
}

size_t CDispatchObject::SinkCount() const { return point_ ? point_->count() : 0; }

// ---- CEventSink ------------------------------------------------------------------------------------

HRESULT CEventSink::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CEventSink::AddRef() { return ++references_; }

ULONG CEventSink::Release() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT CEventSink::GetIDsOfNames(const char*, DISPID* dispid) {
    if (dispid) *dispid = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT CEventSink::Invoke(DISPID dispid, WORD, DISPPARAMS* params, VARIANT*) {
    auto it = handlers_.find(dispid);
    if (it == handlers_.end()) return DISP_E_MEMBERNOTFOUND;
    std::vector<VARIANT*> args;
    if (params) {
        UINT positional = params->cArgs - params->cNamedArgs;
        for (UINT i = 0; i < positional; ++i) args.push_back(argumentInOrder(params, i));
    }
    // The handler may drop the host's reference to this sink.
    AddRef();
    std::function<void(const DispatchArgs&)> handler = it->second;
    handler(DispatchArgs(std::move(args)));
    Release();
    return S_OK;
}

void CEventSink::On(DISPID dispid, std::function<void(const DispatchArgs&)> handler) {
    handlers_[dispid] = std::move(handler);
}

// ---- Connections -----------------------------------------------------------------------------------

namespace {

HRESULT findPoint(IUnknown* source, REFIID iid, IConnectionPoint** point) {
    if (!source) return E_POINTER;
    void* container = nullptr;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, &container);
    if (FAILED(hr)) return hr;
    auto* c = static_cast<IConnectionPointContainer*>(container);
    hr = c->FindConnectionPoint(iid, point);
    c->Release();
    return hr;
}

}  // namespace

HRESULT ConnectionAdvise(IUnknown* source, REFIID iid, IUnknown* sink, DWORD* cookie) {
    IConnectionPoint* point = nullptr;
    HRESULT hr = findPoint(source, iid, &point);
    if (FAILED(hr)) return hr;
    hr = point->Advise(sink, cookie);
    point->Release();
    return hr;
}

HRESULT ConnectionUnadvise(IUnknown* source, REFIID iid, DWORD cookie) {
    IConnectionPoint* point = nullptr;
    HRESULT hr = findPoint(source, iid, &point);
    if (FAILED(hr)) return hr;
    hr = point->Unadvise(cookie);
    point->Release();
    return hr;
}
