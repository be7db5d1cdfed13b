// Host settings by index: the program's working values (ApplyPreferences keeps them in
// OrgValues), the organisation's open mode, the current diagram's element array and the windows
// that libraries need. Only the changes-pending flag, the date style and the date order may be
// written by a library.
#include "app/frame/host_settings.h"

#include "app/base/form_control.h"
#include "app/base/frame_state.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/base/typed_value_operations.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repo_state.h"
#include "app/tables/view_services.h"
#include "platform/win32/window.h"

namespace {

constexpr int32_t kReservedElements = 35;
// The build number the libraries ask for (setting 13); they choose their captions and the
// organisation trees by it.
constexpr int32_t kHostBuildNumber = 4408;

}  // namespace

int32_t GetHostValue(int32_t index) {
    const OrgWorkingValues& v = OrgValues();
    const ProcessSlotsState& slots = ProcessSlots();
    bool current = slots.allocated && slots.currentId != 0;
    switch (index) {
    case 1: return Organisation().open && !Organisation().readOnly ? 1 : 0;
    case 3: return static_cast<int32_t>(CurrentFormControl());
    case 4: return v.editingMode;
    case 5: return v.durationUnit;
    case 6: return 1;
    // The no-repository setting: this program always runs with its repository, so the pages'
    // variants without repository buttons stay unused.
    case 7: return 0;
    case 9: return kReservedElements;
    case 10: return current ? slots.currentDiagram.lastConnector : kReservedElements - 1;
    case 11: return current ? slots.currentDiagram.elementCount : 0;
    case 12: {
        if (!current) return 0;
        const RepoTableEntry* table = FindRepoTable(kDiagramTable);
        return table != nullptr ? static_cast<int32_t>(table->records) : 0;
    }
    case 13: return kHostBuildNumber;
    case 14: return v.digits;
    case 15: return current ? static_cast<int32_t>(GetProcessViewWindow(slots.currentId)) : 0;
    case 16: return static_cast<int32_t>(HostFrameWindow());
    case 17: return static_cast<int8_t>(v.decimalSeparator);
    case 18: return static_cast<int8_t>(v.thousandsSeparator);
    case 18380: return v.dateStyle;
    case 18381: return v.timeFormat;
    case 18382: return v.dateTimeDisplay;
    case 18383: return static_cast<int8_t>(v.timeSeparator);
    case 18384: return v.dateOrder;
    case 18385: return static_cast<int8_t>(v.dateSeparator);
    default: return -1;
    }
}

int32_t SetHostValue(int32_t index, int32_t value) {
    switch (index) {
    case 2: SetViewChangesPending(static_cast<uint8_t>(value) != 0); break;
    case 18380: OrgValues().dateStyle = static_cast<uint8_t>(value); break;
    case 18384: OrgValues().dateOrder = static_cast<int8_t>(value); break;
    default: break;
    }
    return 0;
}

uint8_t GetDateStyleFlag() { return static_cast<uint8_t>(GetHostValue(18380)); }

HINSTANCE GetHostInstance() { return GetModuleHandle(nullptr); }

WNDPROC GetHostCallback(int32_t kind) {
    switch (kind) {
    case 2: return FieldTreeHostProc();
    case 1: return FormWndProc;
    default: return nullptr;
    }
}

int32_t CallRegisteredCallback(int32_t operation, const void* left, const void* right, void* result) {
    if (left == nullptr || right == nullptr || result == nullptr) return 0;
    OperateDurationDuration(static_cast<uint8_t>(operation), left, right, result);
    return 0;
}
