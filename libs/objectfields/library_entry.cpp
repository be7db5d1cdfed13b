// The exports of the object-fields library. Each _Call_fields keeps the caller's host window for the
// whole call, registers the three control classes that the dialog templates name (unless an
// enclosing call already has), runs the dialog of the code and removes again only the classes that
// it registered itself.
#include "libs/objectfields/objectfields.h"

#include "libs/objectfields/dialog_dispatch.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/job_references.h"
#include "libs/objectfields/notes_form.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/calendar/settings_host.h"
#include "shared/hostclient/library_host.h"

namespace {

constexpr int32_t kGridProcedure = 1;
constexpr int32_t kFieldTreeProcedure = 2;

// The host's window procedure of the kind. A host that has none yet (its grid is not part of every
// build) gets the classes a plain window procedure, so that the templates can still be created.
WNDPROC HostProcedure(int32_t kind) {
    void* address = ResolveAddressToken(LibraryHost().RequestGetHostCallback(kind));
    return address != nullptr ? reinterpret_cast<WNDPROC>(address) : DefWindowProcA;
}

bool RegisterFieldsClass(const char* name, WNDPROC procedure) {
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = 4;
    wc.hInstance = FieldsModule().instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

bool IsFieldsClassRegistered(const char* name) {
    WNDCLASSA info;
    return GetClassInfoA(FieldsModule().instance, name, &info) != FALSE;
}

}  // namespace

extern "C" HWND SetCommWndFields(HWND window) {
    CalendarSettingsHost().setHostWindow(window);
    return window;
}

extern "C" HWND FieldsHostWindow() { return CalendarSettingsHost().hostWindow(); }

extern "C" int32_t _Call_fields(HWND owner, HWND host, int32_t code, int32_t objectId, int32_t kind, int32_t extra,
                                int32_t* inOut, int32_t reserved, void* pointer1, void* pointer2, int32_t* out) {
    LibraryHost().setHostWindow(host);
    const WNDPROC grid = HostProcedure(kGridProcedure);
    const WNDPROC fieldTree = HostProcedure(kFieldTreeProcedure);

    // The classes this call registers, in the order they are removed again.
    const char* registered[3] = {};
    int count = 0;
    if (!IsFieldsClassRegistered(kFieldsFormClass)) {
        if (!RegisterFieldsClass(kFieldsFormClass, grid)) return 0;
        registered[count++] = kFieldsFormClass;
        if (!RegisterFieldsClass(kFieldsNFormClass, NFormWndProc)) return 0;
        registered[count++] = kFieldsNFormClass;
        if (!IsFieldsClassRegistered(kFieldsTreeClass)) {
            if (!RegisterFieldsClass(kFieldsTreeClass, fieldTree)) return 0;
            registered[count++] = kFieldsTreeClass;
        }
    }

    RunFieldsDialog(FieldsCall{owner, host, code, objectId, kind, extra, inOut, reserved, pointer1, pointer2, out});

    BOOL removed = TRUE;
    for (int i = 0; i < count; ++i) removed = UnregisterClassA(registered[i], FieldsModule().instance);
    return removed;
}

extern "C" int32_t _Call_Check_job_related(HWND host, int32_t key) {
    LibraryHost().setHostWindow(host);
    return FindJobReference(key);
}
