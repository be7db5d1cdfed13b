#include "platform/testing/platform_test.h"
#include "platform/testing/window_rule.h"

#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstdlib>

namespace {

bool g_windowsForbidden = false;
int g_windowsCreated = 0;
HHOOK g_creationHook = 0;

// Every window's creation sends it WM_NCCREATE first.
LRESULT CALLBACK CountCreations(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_NCCREATE) ++g_windowsCreated;
    return CallNextHookEx(g_creationHook, code, wParam, lParam);
}

}  // namespace

bool PlatformTest::ForbidWindows() {
    g_windowsForbidden = true;
    return true;
}

void AllowWindowsInTests() { g_windowsForbidden = false; }

void PlatformTest::SetUp() {
    PlatformResetForTests();
    SetSettingsFolder(settings_.path());
    // A program started by a test registers its document types here, never in the user's folder.
    setenv("XDG_DATA_HOME", desktopData_.path().c_str(), 1);
    presenter_ = std::make_unique<ScriptedPresenter>();
    g_windowsCreated = 0;
    if (g_windowsForbidden) g_creationHook = SetWindowsHookExA(WH_CALLWNDPROC, CountCreations, 0, GetCurrentThreadId());
}

void PlatformTest::TearDown() {
    if (g_windowsForbidden) {
        UnhookWindowsHookEx(g_creationHook);
        g_creationHook = 0;
        EXPECT_EQ(g_windowsCreated, 0) << "this program's code must make no window";
    }
    presenter_.reset();
    PlatformResetForTests();
}
