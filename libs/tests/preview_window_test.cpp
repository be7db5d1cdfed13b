// The preview control as the drawing options dialog drives it: sized by _Wnd_Coords, loaded by
// _System_to_Dll, its mouse gated by the number of loads and by messages 1147 and 1148, and every
// click written straight into the dialog's record.
#include "libs/tests/host_window_fixture.h"

#include "libs/drawpreview/drawpreview.h"
#include "platform/testing/render_window.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>
#include <vector>

namespace {

struct PreviewWindowTest : HostWindowFixture {
    HWND preview = 0;
    // The control writes clicks into the buffers of the latest load, not into a copy, so they are
    // members that live as long as the window.
    std::vector<uint8_t> record = std::vector<uint8_t>(1858, 0);
    std::vector<uint8_t> fonts = std::vector<uint8_t>(1768, 0);

    void SetUp() override {
        HostWindowFixture::SetUp();
        EnsureGuiForTests();
        WNDCLASSA info;
        // The class outlives a test, so it is registered only when it is not there yet.
        if (!GetClassInfoA(0, kPreviewClassName, &info)) {
            WNDCLASSA wc{};
            wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
            wc.lpfnWndProc = _Wnd_Proc;
            wc.cbWndExtra = 4;
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
            wc.lpszClassName = kPreviewClassName;
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
        preview = CreateWindowExA(0, kPreviewClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 300, frame_, 0, 0, nullptr);
        ASSERT_NE(preview, 0u);
        const int32_t size[2] = {500, 300};
        HWND handle = 0;
        // No window is passed in: the call reports the handle of the preview just created and
        // returns the address it was given.
        EXPECT_EQ(_Wnd_Coords(&handle, size), &handle);
        EXPECT_EQ(handle, preview);
        Put(82, 1);
        Put(94, 1);
    }
    void TearDown() override {
        DestroyWindow(preview);
        HostWindowFixture::TearDown();
    }
    // Offsets such as 82 and 94 are not multiples of 4, so values are copied bytewise instead of
    // through an int32_t pointer.
    void Put(size_t at, int32_t v) { std::memcpy(record.data() + at, &v, 4); }
    int32_t Get(size_t at) const {
        int32_t v = 0;
        std::memcpy(&v, record.data() + at, 4);
        return v;
    }
    void Load() { _System_to_Dll(record.data(), fonts.data()); }
    // SendMessageA returns after the control has handled the message, so the record can be checked
    // right after. No button release is sent: the press alone acts.
    void Click(int x, int y) {
        SendMessageA(preview, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    }
};

TEST_F(PreviewWindowTest, MouseActsOnlyAfterTwoLoadsOrUnlock) {
    Load();
    Click(210, 10);  // the horizontal tool bar
    EXPECT_EQ(1, Get(82));
    Load();
    Click(210, 10);
    EXPECT_EQ(2, Get(82));
    SendMessageA(preview, kPreviewLockInput, 0, 0);
    // At position 2 the tool bar answers at this point instead of at 210, 10. The value stays 2
    // because of the lock, and the same click gives 3 after the unlock.
    Click(170, 100);
    EXPECT_EQ(2, Get(82));
    SendMessageA(preview, kPreviewUnlockInput, 0, 0);
    Click(170, 100);
    EXPECT_EQ(3, Get(82));
}

TEST_F(PreviewWindowTest, ToolBarCyclesAndStatusBarToggles) {
    Put(94, 2);  // any value but 1 is hidden
    Load();
    Load();
    // From here the tool bar goes from 1 to 2 to 3 and back to 1, and the status bar field from 2
    // to 1 to 0.
    Click(210, 10);
    EXPECT_EQ(2, Get(82));
    Click(170, 100);
    EXPECT_EQ(3, Get(82));
    Click(170, 100);
    EXPECT_EQ(1, Get(82));
    Click(400, 280);
    EXPECT_EQ(1, Get(94));
    Click(400, 280);
    EXPECT_EQ(0, Get(94));
    // The marked arrowhead of the entity-to-phi connector.
    Click(267, 117);
    EXPECT_EQ(1, Get(106));
}

TEST_F(PreviewWindowTest, WritesGoToTheLatestBuffers) {
    Load();
    std::vector<uint8_t> moved(1858, 0), movedFonts(1768, 0);
    int32_t one = 1;
    std::memcpy(moved.data() + 82, &one, 4);
    std::memcpy(moved.data() + 94, &one, 4);
    // This is the second load, so the click below is accepted although the buffers are new.
    _System_to_Dll(moved.data(), movedFonts.data());
    Click(210, 10);
    int32_t position = 0;
    std::memcpy(&position, moved.data() + 82, 4);
    EXPECT_EQ(2, position);
    EXPECT_EQ(1, Get(82));  // the first buffers are no longer written
}

TEST_F(PreviewWindowTest, PaintsTheLoadedColours) {
    Put(150, static_cast<int32_t>(RGB(0, 128, 128)));  // task fill
    Put(154, 10);                                      // solid
    Put(90, static_cast<int32_t>(RGB(255, 255, 224)));  // background
    // One load is enough here, since the two-load rule holds for the mouse and not for painting.
    Load();
    const RenderedImage image = RenderWindowToImage(preview);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.pixel(324, 120), RGB(0, 128, 128));  // inside the task, x 312-337, y 112-127
    EXPECT_EQ(image.pixel(230, 60), RGB(255, 255, 224));
}

}  // namespace
