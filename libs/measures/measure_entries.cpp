// The entries of the business measures library. Each keeps the host window it was given; the
// entries whose dialogs hold a host form control register the class "PFormClass" with the host's
// form-control procedure first. Only one sensors or metrics dialog runs at a time.
#include "libs/measures/measures.h"

#include "libs/measures/equation_store.h"
#include "libs/measures/measure_dialogs.h"
#include "platform/win32/cursor.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kFormControlProcedure = 1;
constexpr const char kFormClass[] = "PFormClass";

// Registers the host's form control in the library's instance once per process.
void RegisterFormControlClass() {
    // A token from the host stands for the procedure's address, and it is asked for on each call,
    // even when the class turns out to be registered already.
    void* address = ResolveAddressToken(LibraryHost().RequestGetHostCallback(kFormControlProcedure));
    const HINSTANCE instance = MetriskInstance();
    WNDCLASSA info;
    // Success here means an earlier entry has registered the class, which then keeps the procedure
    // it was given at that time.
    if (GetClassInfoA(instance, kFormClass, &info)) return;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    // Without an address from the host the class still gets registered, with default window
    // behaviour, so a dialog template naming it can be created.
    wc.lpfnWndProc = address != nullptr ? reinterpret_cast<WNDPROC>(address) : DefWindowProcA;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.lpszClassName = kFormClass;
    RegisterClassA(&wc);
}

// The host window is stored before the parent is checked, so it changes even when no dialog
// follows. The result is 0 on every path; a caller cannot tell from it whether the dialog ran.
int32_t SensorsEntry(HWND host, HWND parent, void (*run)(HWND)) {
    LibraryHost().setHostWindow(host);
    if (!IsWindow(parent)) return 0;
    RegisterFormControlClass();
    if (measures::OpenSensorsDialog() != 0) return 0;
    run(parent);
    return 0;
}

}  // namespace

// Finds the module by name among those already loaded, without adding a reference; the handle must
// not be freed.
extern "C" HINSTANCE MetriskInstance() { return GetModuleHandleA("Metrisk"); }

extern "C" int32_t _Manage_Sensors(HINSTANCE, HWND host, HWND parent) {
    return SensorsEntry(host, parent, measures::RunMetricDialog);
}
extern "C" int32_t _Old_Sensors(HINSTANCE, HWND host, HWND parent) {
    return SensorsEntry(host, parent, measures::RunSensorDialog);
}
extern "C" int32_t _Equation(HINSTANCE, HWND host, HWND parent) {
    LibraryHost().setHostWindow(host);
    RunEquationDialog(parent, 0);
    return 0;
}
extern "C" int32_t _Variable(HINSTANCE, HWND host, HWND parent) {
    LibraryHost().setHostWindow(host);
    RegisterFormControlClass();
    measures::RunMeasureDialog(parent);
    return 0;
}
extern "C" int32_t _Trigger(HINSTANCE, HWND host, HWND parent) {
    LibraryHost().setHostWindow(host);
    RegisterFormControlClass();
    // The dialog runs only if the grid could be prepared, and 0 is returned either way.
    if (measures::PrepareLocationGrid()) measures::RunLocationDialog(parent);
    return 0;
}
extern "C" int32_t _BM_validation(HINSTANCE, HWND host, HWND parent) {
    LibraryHost().setHostWindow(host);
    measures::ValidateMeasures(parent);
    return 0;
}
extern "C" int32_t _BMReport(HINSTANCE, HWND host, HWND, HWND reportParent) {
    LibraryHost().setHostWindow(host);
    measures::RunMeasureReport(reportParent);
    return 0;
}
extern "C" void _CloseSensorsDlg() {
    // SendMessageA returns after the dialog has handled the command, so the cancel is processed
    // before the caller goes on.
    if (HWND open = measures::OpenSensorsDialog()) SendMessageA(open, WM_COMMAND, IDCANCEL, 0);
}
extern "C" int32_t _Validate_Equation_Syntax(HINSTANCE, HWND host, int32_t equationKey) {
    LibraryHost().setHostWindow(host);
    return measures::ValidateStoredEquation(equationKey);
}
extern "C" int32_t _Get_Measure_Syntax(HINSTANCE, HWND host, int32_t equationKey, char* text) {
    LibraryHost().setHostWindow(host);
    // No size is passed, so the buffer must have room for the longest text the builder can write.
    if (text != nullptr) measures::BuildEquationText(equationKey, text);
    return 0;
}
