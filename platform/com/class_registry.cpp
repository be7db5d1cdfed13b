// The in-process classes by class id and program id, creation by class id, and the hosting of a
// control's window under a host window.
//
// A class that no loaded library filed is looked up in the class list beside the programs,
// "classes.ini" in the program's folder: a section per program id with the class id and the file
// name of the shared library that serves it,
//
//   [Mirrow.Application]
//   CLSID={6C1E0A57-3B2D-4F08-9E61-2A7D41C50B93}
//   Library=libmirrowtool.so
//
// and the library, loaded from that same folder, files its class as it loads. The list is read from
// nowhere else and a library named with a folder is never loaded, so no document or working folder
// can bring code into the process.
#include "platform/com/dispatch.h"
#include "platform/com/oleauto.h"

#include "platform/win32/files.h"
#include "platform/win32/profile.h"

#include <dlfcn.h>
#include <map>
#include <mutex>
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

constexpr char kClassListName[] = "classes.ini";

std::string& classListFolderOverride() {
    static std::string folder;
    return folder;
}

std::string classListFolder() {
    std::string folder = classListFolderOverride().empty() ? ProgramFolder() : classListFolderOverride();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string listedValue(const std::string& list, const char* section, const char* key) {
    char value[512] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof value, list.c_str());
    return value;
}

// The class id that the list gives the program id; GUID_NULL when it names none.
CLSID listedClassOf(const char* progId) {
    CLSID clsid = GUID_NULL;
    if (!progId || !*progId) return clsid;
    const std::string list = classListFolder() + kClassListName;
    if (FAILED(CLSIDFromString(listedValue(list, progId, "CLSID").c_str(), &clsid))) clsid = GUID_NULL;
    return clsid;
}

// A plain file name of a shared library: no folder, no parent, nothing hidden.
bool plainLibraryName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.find_first_of("/\\:") != std::string::npos) return false;
    return name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
}

// Loads the library that the list names for the class from the program's folder (it files its class
// as it loads); false when the list names none or it does not load. Libraries stay loaded.
bool loadListedLibrary(REFCLSID clsid) {
    static std::mutex loading;
    const std::lock_guard<std::mutex> lock(loading);
    const std::string folder = classListFolder();
    const std::string list = folder + kClassListName;
    std::vector<char> names(16384);
    const DWORD length =
        GetPrivateProfileStringA(nullptr, nullptr, "", names.data(), static_cast<DWORD>(names.size()), list.c_str());
    for (size_t at = 0; at < length && names[at]; ) {
        const std::string section = names.data() + at;
        at += section.size() + 1;
        CLSID listed = GUID_NULL;
        if (FAILED(CLSIDFromString(listedValue(list, section.c_str(), "CLSID").c_str(), &listed)) || listed != clsid)
            continue;
        const std::string library = listedValue(list, section.c_str(), "Library");
        if (!plainLibraryName(library)) return false;
        return dlopen((folder + library).c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr;
    }
    return false;
}

}  // namespace

void SetClassListFolder(std::string_view folder) { classListFolderOverride() = std::string(folder); }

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
    const CLSID listed = listedClassOf(progId);
    if (listed == GUID_NULL) return REGDB_E_CLASSNOTREG;
    *clsid = listed;
    return S_OK;
}

HRESULT CoCreateInstance(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    const InProcClass* c = findInProcClass(clsid);
    if (!c && loadListedLibrary(clsid)) c = findInProcClass(clsid);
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
