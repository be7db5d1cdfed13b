// The frame's command table: the parts by theme are searched in turn for the entry whose ids hold
// the command; its answer is the command's result, else the default frame processing follows.
// The helpers the parts share live here too.
#include "app/frame/frame_command_parts.h"
#include "app/frame/frame_commands.h"

#include "app/base/code_page_support.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/frame/frame_services.h"
#include "platform/win32/cursor.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <algorithm>

namespace {

constexpr UINT kParserMissingString = 30201;
constexpr size_t kNameCut = 236;
constexpr size_t kLongRightToLeftName = 132;
constexpr size_t kRightToLeftKeep = 127;

}  // namespace

const FrameCommandEntry* FindFrameCommand(WORD id) {
    const FrameCommandGroup groups[] = {FileCommands(), EditCommands(), RepositoryCommands(), ProcessCommands(),
                                        ReportCommands()};
    for (const FrameCommandGroup& group : groups)
        for (size_t i = 0; i < group.count; ++i)
            if (id >= group.entries[i].first && id <= group.entries[i].last) return &group.entries[i];
    return nullptr;
}

LRESULT RouteFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
    const FrameCommand command{frame, LOWORD(wParam), HIWORD(wParam), wParam, lParam};
    if (const FrameCommandEntry* entry = FindFrameCommand(command.id)) {
        if (CommandResult result = entry->run(command)) return *result;
    }
    return DefaultFrameCommand(frame, wParam, lParam);
}

bool OrganisationIsOpen() { return Organisation().open; }
int32_t CurrentProcess() { return CurrentProcessId(); }
HINSTANCE CommandInstance() { return ProgramInstance(); }
HWND CommandHost() { return HostServicesWindow(); }

WaitCursor::WaitCursor() : previous_(SetCursor(LoadCursor(0, IDC_WAIT))) {}
WaitCursor::~WaitCursor() { SetCursor(previous_); }

int32_t ToggleMenuCheck(HWND frame, UINT item, int32_t current) {
    HMENU menu = GetMenu(frame);
    const UINT state = menu ? GetMenuState(menu, item, MF_BYCOMMAND) : 0xFFFFFFFFu;
    const bool checked = state != 0xFFFFFFFFu ? (state & MF_CHECKED) != 0 : current != 0;
    const int32_t next = checked ? 0 : static_cast<int32_t>(MF_CHECKED);
    if (menu) CheckMenuItem(menu, item, MF_BYCOMMAND | static_cast<UINT>(next));
    return next;
}

bool PassesCodePageTest(HWND frame) {
    if (IsSupportedCodePage()) return true;
    ShowErrorBox(frame, kUnsupportedLocaleText, 0, MB_OK | MB_ICONSTOP);
    return false;
}

bool PassesParserTest() {
    if (IsXmlDom4Installed()) return true;
    char text[128] = "";
    LoadStringA(GetModuleHandle(nullptr), kParserMissingString, text, sizeof text);
    ShowInfoBox(GetFocus(), text, 0, MB_OK | MB_ICONINFORMATION);
    return false;
}

std::string SavedProcessTitle(const std::string& name, bool rightToLeft) {
    std::string title = name.substr(0, std::min(name.size(), kNameCut));
    const size_t end = title.find('\0');
    if (end != std::string::npos) title.resize(end);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    if (rightToLeft && title.size() > kLongRightToLeftName) {
        title.resize(kRightToLeftKeep);
        title += "...";
        title += kRightToLeftMark;
    }
    return title;
}
