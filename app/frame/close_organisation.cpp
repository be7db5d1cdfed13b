// CloseOrganisation and CloseProcessWindows. Both loops that close windows by sending them the
// close message stop when a window stays where it was, so a window that ignores the message cannot
// keep the frame in an endless loop.
#include "app/frame/close_organisation.h"

#include "app/base/file_texts.h"
#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/frame/frame_services.h"
#include "app/orgdialogs/org_services.h"
#include "app/tables/view_services.h"
#include "libs/admin/admin.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kTitleChars = 50;

std::vector<HWND> OpenProcessWindows() {
    std::vector<HWND> windows;
    HGLOBAL list = 0;
    int32_t count = ListOpenProcessWindows(&list);
    if (count <= 0 || !list) return windows;
    if (const auto* p = static_cast<const int32_t*>(GlobalLock(list))) {
        windows.assign(p, p + count);
        GlobalUnlock(list);
    }
    GlobalFree(list);
    return windows;
}

void CloseOpenViews() {
    while (OpenViewCount() > 0) {
        HWND first = OpenViewAt(0);
        SendMessage(first, WM_CLOSE, 0, 0);
        if (OpenViewCount() > 0 && OpenViewAt(0) == first) break;
    }
}

}  // namespace

void SetProductTitle() {
    char title[kTitleChars + 1] = {};
    LoadString(GetModuleHandle(nullptr), file_string::kProductName, title, sizeof title);
    if (HWND frame = MainFrameWindow()) SetWindowText(frame, title);
}

bool CloseProcessWindows() {
    const std::vector<HWND> windows = OpenProcessWindows();
    if (windows.empty()) return false;
    HWND lastView = 0;
    for (size_t pass = 0; pass < windows.size();) {
        HWND active = static_cast<HWND>(SendMessage(MdiClientWindow(), WM_MDIGETACTIVE, 0, 0));
        if (active && IsOpenView(active) && active != lastView) {
            lastView = active;
            SendMessage(active, WM_CLOSE, 0, 0);
            continue;
        }
        lastView = 0;
        if (active && std::find(windows.begin(), windows.end(), active) != windows.end() &&
            SendMessage(active, frame_msg::CloseRequest, 0, 0) != 0)
            return true;
        ++pass;
    }
    return false;
}

int CloseOrganisation() {
    CallStewardyDialog(ProgramInstance(), MainFrameWindow(), HostServicesWindow(), stewardy_mode::CloseSearch);
    if (CloseProcessWindows()) return 0;
    ReleaseClipboardProcess();
    CloseOrganisationTables();
    CloseOpenViews();
    CloseOrganization();
    LoadOrganizationPreferences();
    SetProductTitle();
    return 1;
}
