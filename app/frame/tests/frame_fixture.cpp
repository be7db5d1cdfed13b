/*
 * Prepares the process-wide state a frame test needs, makes the frame on request and watches the
 * messages sent to windows of class "OruWClass". SetUp registers the resources and sets the stamp
 * folder before makeFrame registers the classes and creates the windows. The recorder hooks the
 * calling thread, and its static callback finds the object through active_, which holds one
 * pointer, so the lifetimes of two recorders must not overlap.
 */
#include "app/frame/tests/frame_fixture.h"

#include "app/base/frame_state.h"
#include "app/frame/font_locale_stamp.h"
#include "app/frame/frame_resources.h"
#include "app/frame/main_frame.h"
#include "app/frame/window_classes.h"
#include "libs/currency/currency_file.h"
#include "platform/testing/render_window.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <cstring>

void FrameFixture::SetUp() {
    OrganisationFixture::SetUp();
    EnsureGuiForTests();
    RegisterFrameResources(instance());
    SetFontStampFolder(settings_.path());
    ResetCurrencyFilesForTests();
}

HINSTANCE FrameFixture::instance() { return GetModuleHandle(nullptr); }

HWND FrameFixture::makeFrame() {
    EXPECT_EQ(RegisterWindowClasses(instance()), 1);
    EXPECT_TRUE(CreateFrameWindows(instance()));
    return MainFrameWindow();
}

int FrameFixture::frameWindowCount() {
    int count = 0;
    EnumWindows(
        [](HWND hwnd, LPARAM counter) {
            char name[32] = {};
            GetClassName(hwnd, name, sizeof name);
            if (std::strcmp(name, "OruWClass") == 0) ++*reinterpret_cast<int*>(counter);
            // TRUE keeps the enumeration going, so every top-level window is compared.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

FrameMessageRecorder* FrameMessageRecorder::active_ = nullptr;

FrameMessageRecorder::FrameMessageRecorder() {
    active_ = this;
    hook_ = SetWindowsHookEx(WH_CALLWNDPROC, Hook, GetModuleHandle(nullptr), GetCurrentThreadId());
}

FrameMessageRecorder::~FrameMessageRecorder() {
    UnhookWindowsHookEx(hook_);
    active_ = nullptr;
}

// A call-window-procedure hook sees a message before the window handles it, and sees sent
// messages, not posted ones taken from the queue.
LRESULT FrameMessageRecorder::Hook(int code, WPARAM wParam, LPARAM lParam) {
    FrameMessageRecorder* self = active_;
    if (code == 0 && self) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        char name[32] = {};
        GetClassName(call->hwnd, name, sizeof name);
        if (std::strcmp(name, "OruWClass") == 0) self->sent_.push_back({call->message, call->wParam});
    }
    // Passes the call on even when nothing was recorded, so other hooks on the thread still run.
    return CallNextHookEx(self ? self->hook_ : 0, code, wParam, lParam);
}

int FrameMessageRecorder::count(UINT message) const {
    int n = 0;
    for (const Sent& s : sent_) n += s.message == message;
    return n;
}

std::vector<WPARAM> FrameMessageRecorder::parameters(UINT message) const {
    std::vector<WPARAM> out;
    for (const Sent& s : sent_)
        if (s.message == message) out.push_back(s.wParam);
    return out;
}
