// The library's entry point: the module instance is kept from the moment the library is loaded,
// whatever the caller does later.
#include "libs/objectfields/fields_module.h"

#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/calendar/settings_host.h"
#include "shared/hostclient/library_host.h"

namespace {

struct FieldsLibraryLoad {
    FieldsLibraryLoad() { FieldsModule().instance = GetModuleHandleA("Fields"); }
};
const FieldsLibraryLoad kFieldsLibraryLoad;

const win32::ResetRegistration kResetFieldsWindows([] {
    LibraryHost().setHostWindow(0);
    CalendarSettingsHost().setHostWindow(0);
});

}  // namespace

FieldsModuleState& FieldsModule() {
    static FieldsModuleState state;
    return state;
}
