// The commands the frame runs itself: the organisation commands, Exit, the about and hello boxes,
// and closing processes. Everything else goes to the command table (RouteFrameCommand).
#include "app/frame/frame_commands.h"

#include "app/frame/about_box.h"
#include "app/frame/close_organisation.h"
#include "app/frame/frame_state.h"
#include "app/frame/organisation_commands.h"
#include "app/repository/process_slots.h"
#include "platform/win32/mdi.h"
#include "platform/win32/window.h"

LRESULT DefaultFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
    return DefFrameProc(frame, MdiClientWindow(), WM_COMMAND, wParam, lParam);
}

LRESULT DispatchFrameCommand(HWND frame, WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    switch (id) {
    case frame_command::NewOrganisation:
    case frame_command::OpenOrganisation: {
        LRESULT status = 0;
        if (RunOrganisationCommand(frame, id, HIWORD(wParam), &status)) return status;
        break;
    }
    case frame_command::Exit:
        SendMessage(frame, WM_CLOSE, 0, 0);
        return 1;
    case frame_command::About: ShowAboutBox(frame); break;
    case frame_command::Hello: ShowHelloBox(frame); break;
    case frame_command::CloseProcess:
        return SendMessage(GetProcessWindow(CurrentProcessId()), WM_CLOSE, 0, 0);
    case frame_command::CloseProcessWindows: CloseProcessWindows(); break;
    default: return RouteFrameCommand(frame, wParam, lParam);
    }
    return DefaultFrameCommand(frame, wParam, lParam);
}
