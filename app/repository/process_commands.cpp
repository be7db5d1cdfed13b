// The process commands. IsNewProcessOpen reads the slot table; the process file commands, Save
// Process As, the exchange with other organisations and the memory status come with their parts
// of the repository, and until then tell the user so and answer that nothing ran.
#include "app/repository/process_commands.h"

#include "app/frame/frame_state.h"
#include "app/frame/message_boxes.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/process_slots.h"

namespace {

constexpr int32_t kNewProcessMessage = 1069;

}  // namespace

int32_t ProcessFileCommand(HWND owner, int32_t request, int32_t) {
    switch (request) {
    case process_request::New: ShowNotAvailable(owner, "Creating a process"); break;
    case process_request::Open: ShowNotAvailable(owner, "Opening processes"); break;
    case process_request::Delete: ShowNotAvailable(owner, "Deleting process files"); break;
    default: break;
    }
    return 0;
}

int32_t ProcessFileManagerCommand(int32_t) {
    ShowNotAvailable(0, "Save Process As");
    return 0;
}

int32_t ExportProcessesCommand(HWND owner) {
    ShowNotAvailable(owner, "The export of processes");
    return 0;
}

int32_t ImportProcessesCommand(HWND owner) {
    ShowNotAvailable(owner, "The import of processes");
    return 0;
}

int32_t IsNewProcessOpen(int32_t id) {
    const ProcessSlotsState& s = ProcessSlots();
    if (!s.allocated || id == 0) return 0;
    for (const ProcessSlot& slot : s.slots) {
        if (slot.state == slot_state::New && slot.id == id) {
            ShowCatalogError(MainFrameWindow(), kNewProcessMessage, 0);
            return 1;
        }
    }
    return 0;
}

int32_t ShowMemoryStatus() {
    ShowNotAvailable(0, "The memory status");
    return 0;
}
