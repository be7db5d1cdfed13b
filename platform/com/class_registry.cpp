// The in-process classes by class id and program id, creation by class id, and the hosting of a
// control's window under a host window.
#include "platform/com/dispatch.h"

#include <map>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct InProcClass {
    CLSID clsid;
    std::string progId;
    ClassFactoryFunction factory;
};

// Filed while the libraries load; lives for the process.
std::vector<InProcClass>& inProcClasses() {
    static std::vector<InProcClass> classes;
    return classes;
}

const InProcClass* findInProcClass(REFCLSID clsid) {
    for (const InProcClass& c : inProcClasses()) {
        if (c.clsid == clsid) return &c;
    }
    return nullptr;
}

}  // namespace

void RegisterInProcClass(REFCLSID clsid, const char* progId, ClassFactoryFunction factory) {
    if (!factory || findInProcClass(clsid)) return;
    inProcClasses().push_back(InProcClass{clsid, progId ? progId : "", factory});
}

void UnregisterInProcClass(REFCLSID clsid) {
    auto& classes = inProcClasses();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->clsid == clsid) {
            classes.erase(it);
            return;
        }
    }
}

HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = GUID_NULL;
    if (!progId) return E_INVALIDARG;
    for (const InProcClass& c : inProcClasses()) {
        if (!c.progId.empty() && strcasecmp(c.progId.c_str(), progId) == 0) {
            *clsid = c.clsid;
            return S_OK;
        }
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    const InProcClass* c = findInProcClass(clsid);
    if (!c) return REGDB_E_CLASSNOTREG;
    IUnknown* created = c->factory();
    if (!created) return E_OUTOFMEMORY;
    HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

HWND CreateControlWindow(REFCLSID clsid, HWND parent, const RECT& rect, UINT id, DWORD style, IDispatch** control,
                         HRESULT* hr) {
    HRESULT result = S_OK;
    HWND window = 0;
    if (control) *control = nullptr;
    void* dispatch = nullptr;
    if (!control) {
        result = E_POINTER;
    } else if (SUCCEEDED(result = CoCreateInstance(clsid, IID_IDispatch, &dispatch))) {
        auto* object = static_cast<IDispatch*>(dispatch);
        void* hosted = nullptr;
        result = object->QueryInterface(IID_IControlWindow, &hosted);
        if (SUCCEEDED(result)) {
            window = static_cast<IControlWindow*>(hosted)->CreateControlWindow(parent, rect, id, style);
            static_cast<IControlWindow*>(hosted)->Release();
            if (!window) result = E_FAIL;
        }
        if (window) {
            *control = object;
        } else {
            object->Release();
        }
    }
    if (hr) *hr = result;
    return window;
}
