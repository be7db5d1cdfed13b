/*
 * Sets up a plain top-level frame and a host-services window over it on top of the organisation
 * fixture, and destroys the frame before that fixture is torn down.
 */
#include "libs/tests/host_window_fixture.h"

#include "app/frame/host_services.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {
LRESULT FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
}  // namespace

void HostWindowFixture::SetUp() {
    OrganisationFixture::SetUp();
    createOrganisation();
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "LibraryTestFrame";
    // The result goes unchecked: the class is never unregistered here, so a later test's SetUp
    // meets it again.
    RegisterClassA(&wc);
    frame_ = CreateWindowExA(0, "LibraryTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    ASSERT_NE(RegisterHostServicesClass(0), 0);
    host_ = CreateHostServicesWindow(0, frame_);
    ASSERT_NE(host_, 0u);
}

void HostWindowFixture::TearDown() {
    if (frame_) DestroyWindow(frame_);
    OrganisationFixture::TearDown();
}
