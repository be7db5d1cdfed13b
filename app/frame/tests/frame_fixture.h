// Test support for the frame: the repository started on a copy of the system data file, the
// frame's resources registered, the font stamp kept in the test's settings folder, and a recorder
// of the messages that reach the frame.
#pragma once

#include "app/testing/organisation_fixture.h"
#include "platform/win32/types.h"

#include <vector>

class FrameFixture : public OrganisationFixture {
protected:
    void SetUp() override;

    static HINSTANCE instance();
    // Registers the window classes and makes the frame, its menu and MDI client only (no hooks,
    // help bar or start-up choice). Asserts success.
    HWND makeFrame();
    // Counts the windows of the frame's class.
    static int frameWindowCount();
};

// Records, through a call-window-procedure hook, every message sent to a window of class
// "OruWClass" while it lives.
class FrameMessageRecorder {
public:
    struct Sent {
        UINT message;
        WPARAM wParam;
    };
    FrameMessageRecorder();
    ~FrameMessageRecorder();
    FrameMessageRecorder(const FrameMessageRecorder&) = delete;
    FrameMessageRecorder& operator=(const FrameMessageRecorder&) = delete;

    int count(UINT message) const;
    std::vector<WPARAM> parameters(UINT message) const;

private:
    static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam);
    static FrameMessageRecorder* active_;
    HHOOK hook_ = 0;
    std::vector<Sent> sent_;
};
