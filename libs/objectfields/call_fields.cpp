// The one entry of the object-fields library that runs an object list dialog or property sheet by
// code. For the length of the call it keeps the caller's host window, asks the host for its module
// instance (2048) and its two window procedures (2046), and registers the form and field-tree
// classes with them; the classes are removed again before it returns. The dialogs and sheets come
// with the object list dialogs and property sheets; this version tells the user so and writes no
// result, as a cancelled dialog does.
#include "libs/objectfields/objectfields.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <cstring>

namespace {

constexpr UINT kHostCallbackMessage = 2046;
constexpr int32_t kFormProcedure = 1;
constexpr int32_t kFieldTreeProcedure = 2;

// The host window of the running call; dialogs of the call make their requests through it.
HostServiceClient& CallHost() {
    static HostServiceClient client;
    return client;
}

WNDPROC AskHostProcedure(HWND host, int32_t kind) {
    uint8_t block[8] = {};
    bytes::store_i32(block, 4, kind);
    SendMessageA(host, kHostCallbackMessage, 0, reinterpret_cast<LPARAM>(block));
    void* address = ResolveAddressToken(bytes::load_u32(block, 0));
    return address ? reinterpret_cast<WNDPROC>(address) : DefWindowProcA;
}

void RegisterCallClass(HINSTANCE instance, const char* name, WNDPROC procedure) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

// The plural names of the code lists by list kind, as their menu items name them.
const char* CodeListName(int32_t kind) {
    switch (kind) {
    case 0: return "Categories";
    case 1: return "Databases";
    case 2: return "Classifications";
    case 3: return "Media";
    case 4: return "Variables";
    case 5: return "Delay Reasons";
    case 6: return "Organization Roles";
    case 7: return "Levels";
    case 8: return "Operating Systems";
    case 9: return "Skill Types";
    case 10: return "Skills";
    case 11: return "Programs";
    case 12: return "Groups";
    case 13: return "Documentation Types";
    case 14: return "Partner Types";
    case 15: return "Partner Roles";
    case 17: return "Templates";
    case 18: return "Exception Causes";
    default: return "Code List";
    }
}

// The objects of the procedure table by kind: the goal sheet and the policy list show one kind each.
const char* ProcedureKindName(int32_t kind) {
    switch (kind) {
    case 0: return "Policies";
    case 1: return "Business Rules";
    case 2: return "Functions";
    case 3: return "Procedures";
    case 4: return "Goals";
    case 6: return "Issues";
    default: return "Policies";
    }
}

// The name under which the user chose the dialog of the code: the menu's name for it.
const char* DialogName(int32_t code, int32_t a, int32_t second) {
    switch (code) {
    case 1: return "Data Fields";
    case 5: return "Structure Fields";
    case 6: return "Employees";
    case 7: return "Server";
    case 10: return "Resources";
    case 11: return CodeListName(a);
    case 12: return "Roles";
    case 13: return "Tasks";
    case 14: return "Phis";
    case 15: return "External Processes";
    case 16: return "Phi Types";
    case 17: return "Applications";
    case 18: return ProcedureKindName(second);
    case 19: return "Procedures";
    case 20: return "Object Query";
    case 21: return "Organization Units";
    case 24: return a == 0 ? "Partner Interactions" : "Partner Interfaces";
    case 25: return "Resource Organization Units";
    case 26: return "Authorizations";
    case 27: return "Choices";
    case 28: return "Decisions";
    case 29: return "Phi States";
    case 31: return "Locations";
    case 32: return "Time Zones";
    case 36: return "Work Performer Classes";
    case 37: return second == 1 ? "System Group" : second == 2 ? "System" : "Domain";
    case 39: return second == 1 ? "Queue" : "Node";
    case 40: return a == 0 ? "User Forms" : "UML Models";
    case 41: return "Procedure Report";
    case 42: return "Events";
    case 43: return "Event Notes";
    default: return nullptr;
    }
}

}  // namespace

extern "C" int16_t _Call_fields(HWND owner, HWND host, int32_t code, int32_t a, int32_t second, int32_t,
                                int32_t*, int32_t, int32_t, int32_t, int32_t*) {
    const HWND saved = CallHost().hostWindow();
    CallHost().setHostWindow(host);

    HINSTANCE instance = host ? CallHost().hostInstance() : 0;
    WNDPROC form = host ? AskHostProcedure(host, kFormProcedure) : DefWindowProcA;
    WNDPROC tree = host ? AskHostProcedure(host, kFieldTreeProcedure) : DefWindowProcA;
    RegisterCallClass(instance, kFieldsFormClass, form);
    RegisterCallClass(instance, kFieldsNFormClass, form);
    RegisterCallClass(instance, kFieldsTreeClass, tree);

    if (const char* name = DialogName(code, a, second)) {
        char caption[64] = "";
        LoadStringA(0, 11895, caption, sizeof caption);
        char text[160];
        wsprintfA(text, "The dialog \"%s\" is not available in this version.", name);
        MessageBoxA(owner, text, caption, MB_OK | MB_ICONINFORMATION);
    }

    UnregisterClassA(kFieldsFormClass, instance);
    UnregisterClassA(kFieldsNFormClass, instance);
    const BOOL last = UnregisterClassA(kFieldsTreeClass, instance);
    CallHost().setHostWindow(saved);
    return static_cast<int16_t>(last);
}
