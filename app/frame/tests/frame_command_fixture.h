// Test support for the frame's commands: a frame with its menu, MDI client and host-services
// window, commands sent as the menus send them, and stand-in process windows (an MDI child with
// the process id in window long 4 and an inner MDI client of its own) registered in the process
// slot table as a process window is.
#pragma once

#include "app/frame/tests/frame_fixture.h"
#include "platform/win32/types.h"

#include <string>
#include <vector>

class FrameCommandFixture : public FrameFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sends the command to the frame with the notification code; its result.
    LRESULT command(WORD id, WORD code = 0);
    // The texts of the boxes shown since the last clear.
    std::vector<std::string> texts() const;
    // True when some box's text holds the fragment.
    bool shown(const std::string& fragment) const;

    // A stand-in window for the open process `id` in the frame's MDI client, with an inner MDI
    // client; the slot of the process records it. `answerOnClose` is what WM_CLOSE answers.
    HWND makeProcessWindow(int32_t id, LRESULT answerOnClose = 0);
    static HWND innerClientOf(HWND processWindow);

    HWND frame_ = 0;
};
