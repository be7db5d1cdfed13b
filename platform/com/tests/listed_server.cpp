// A class that this library files as it loads, for the tests of the class list beside the programs.
// Its one member answers the library's file name, so a test sees which copy served it.
#include "platform/com/comutil.h"
#include "platform/com/dispatch.h"

#include <dlfcn.h>

namespace {

const CLSID kListedClass{0x0A0A0A0A, 0x1, 0x2, {9, 9, 9, 9, 9, 9, 9, 7}};

class ListedObject : public CDispatchObject {
public:
    ListedObject() {
        AddMember({1, "Library", DISPATCH_PROPERTYGET, VTS_NONE, VT_BSTR, [](WORD, const DispatchArgs&, VARIANT* r) {
                       Dl_info info{};
                       dladdr(static_cast<const void*>(&kListedClass), &info);
                       r->vt = VT_BSTR;
                       r->bstrVal = AnsiToBSTR(info.dli_fname ? info.dli_fname : "");
                       return S_OK;
                   }});
    }
};

IUnknown* makeListed() { return static_cast<IDispatch*>(new ListedObject); }

const bool kListedFiled = [] {
    RegisterInProcClass(kListedClass, "Test.Listed.1", &makeListed);
    return true;
}();

}  // namespace
