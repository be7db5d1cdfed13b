// The autosave tick and the runner seam.
#include "app/frame/frame_autosave.h"

#include "app/base/frame_state.h"
#include "app/documents/organisation_files.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/autosave.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

namespace {

AutosaveRunner& Runner() {
    static AutosaveRunner runner = AutosaveOpenProcesses;
    return runner;
}

const win32::ResetRegistration kResetFrameAutosave([] { Runner() = AutosaveOpenProcesses; });

}  // namespace

AutosaveRunner SetAutosaveRunner(AutosaveRunner runner) {
    AutosaveRunner previous = Runner();
    Runner() = runner;
    return previous;
}

void RunAutosave() {
    if (AutosaveRunner runner = Runner()) runner();
}

void AutosaveTick(HWND frame) {
    if (!Organisation().open) {
        SetWindowLong(frame, kAutosaveMinutesLong, 0);
        return;
    }
    const LONG minutes = GetWindowLong(frame, kAutosaveMinutesLong) + 1;
    const int32_t interval = OrgValues().autosaveMinutes;
    if (interval != 0 && minutes >= interval) {
        // A tick during an idle menu or dialog restarts the count without saving.
        SetWindowLong(frame, kAutosaveMinutesLong, 0);
        if (!Frame().idle && !Frame().autosaveHeld) RunAutosave();
    } else {
        SetWindowLong(frame, kAutosaveMinutesLong, minutes);
    }
}
