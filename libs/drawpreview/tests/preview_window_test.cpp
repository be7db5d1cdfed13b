// The preview window as the drawing options dialog drives it: the mouse gate of _System_to_Dll and
// messages 1147 / 1148, clicks written into the latest buffers, and the opening effects rendered.
#include "libs/drawpreview/drawpreview.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/testing/window_rule.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

int32_t Word(const std::vector<uint8_t>& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void SetWord(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class PreviewWindowTest : public PlatformTest {
protected:
    void SetUp() override {
        AllowWindowsInTests();
        PlatformTest::SetUp();
        EnsureGuiForTests();
        WNDCLASSA wc{};
        wc.lpfnWndProc = _Wnd_Proc;
        wc.lpszClassName = "PendroClass";
        RegisterClassA(&wc);
    }
    void TearDown() override {
        if (window_) DestroyWindow(window_);
        PlatformTest::TearDown();
    }
    HWND Open(int32_t w, int32_t h) {
        const int32_t size[2] = {w, h};
        window_ = CreateWindowExA(0, "PendroClass", "", WS_POPUP, 0, 0, w, h, 0, 0, 0, nullptr);
        HWND reported = 0;
        _Wnd_Coords(&reported, size);
        EXPECT_EQ(window_, reported);
        return window_;
    }
    // A click where the pointer first moved, as the mouse does it.
    void Click(int x, int y) {
        SendMessageA(window_, WM_MOUSEMOVE, 0, At(x, y));
        SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    }
    std::vector<uint8_t> record_ = std::vector<uint8_t>(1858, 0);
    std::vector<uint8_t> fonts_ = std::vector<uint8_t>(1768, 0);
    HWND window_ = 0;
};

TEST_F(PreviewWindowTest, MouseActsOnlyAfterTheSecondLoadOrUnlock_AndLockStopsIt) {
    Open(500, 300);
    SetWord(record_, 94, 2);  // status bar hidden
    _System_to_Dll(record_.data(), fonts_.data());
    Click(400, 295);
    EXPECT_EQ(2, Word(record_, 94));  // one load: the mouse does nothing yet
    _System_to_Dll(record_.data(), fonts_.data());
    Click(400, 295);
    EXPECT_EQ(1, Word(record_, 94));  // shown now
    SendMessageA(window_, 1147, 0, 0);
    Click(400, 295);
    EXPECT_EQ(1, Word(record_, 94));
    SendMessageA(window_, 1148, 0, 0);
    Click(400, 295);
    EXPECT_EQ(0, Word(record_, 94));  // hidden again: 0
}

TEST_F(PreviewWindowTest, BarClicksWriteTwoThreeOneAtOffset82) {
    Open(500, 300);
    SetWord(record_, 82, 1);
    _System_to_Dll(record_.data(), fonts_.data());
    _System_to_Dll(record_.data(), fonts_.data());
    Click(220, 10);  // the horizontal bar
    EXPECT_EQ(2, Word(record_, 82));
    Click(170, 100);  // the vertical bar
    EXPECT_EQ(3, Word(record_, 82));
    Click(160, 100);  // the pop-up bar's place at the left: back to the top
    EXPECT_EQ(1, Word(record_, 82));
}

TEST_F(PreviewWindowTest, ChangesGoToTheBuffersOfTheLatestLoad) {
    Open(500, 300);
    std::vector<uint8_t> firstRecord(1858, 0), firstFonts(1768, 0);
    _System_to_Dll(firstRecord.data(), firstFonts.data());
    _System_to_Dll(record_.data(), fonts_.data());
    SetWord(firstRecord, 94, 7);
    Click(400, 295);
    EXPECT_EQ(1, Word(record_, 94));  // 0 read as hidden, shown by the click
    EXPECT_EQ(7, Word(firstRecord, 94));
}

TEST_F(PreviewWindowTest, WithNothingSelected_ThePanelShowsTheNameUnderTheMouseAndTheInstructions) {
    Open(500, 300);
    SetWord(record_, 82, 1);  // the tool bar at the top
    _System_to_Dll(record_.data(), fonts_.data());
    _System_to_Dll(record_.data(), fonts_.data());
    RenderWindowToImage(window_);  // the opening effect
    SendMessageA(window_, WM_MOUSEMOVE, 0, At(220, 10));
    InvalidateRect(window_, nullptr, FALSE);
    const RenderedImage image = RenderWindowToImage(window_);
    // R 10, u 5, L 5: the name box from (5, 7) to (120, 40) in panel cyan with the name in it.
    const RECT nameBox{5, 7, 120, 40};
    EXPECT_GT(image.count(nameBox, RGB(81, 255, 255)), 0);
    EXPECT_GT(image.countDark(RECT{10, 10, 120, 21}), 0);
    // The first instruction on row 3 (y 40).
    EXPECT_GT(image.countDark(RECT{5, 40, 150, 51}), 0);
}

TEST_F(PreviewWindowTest, SmallAndLargePreviewsOpenAndEndEveryEffect) {
    const std::string counter = ProgramFolder() + "ft.val";
    for (const char* effect : {"", "f", "o", "x"})
        for (int32_t w : {40, 120}) {
            const int32_t h = w == 40 ? 20 : 40;
            if (*effect) {
                std::ofstream(counter) << effect;
            } else {
                std::remove(counter.c_str());
            }
            Open(w, h);
            SetWord(record_, 90, static_cast<int32_t>(RGB(255, 255, 255)));  // background colour
            _System_to_Dll(record_.data(), fonts_.data());
            const RenderedImage first = RenderWindowToImage(window_);
            ASSERT_EQ(w, first.width()) << effect;
            InvalidateRect(window_, nullptr, FALSE);
            const RenderedImage second = RenderWindowToImage(window_);
            ASSERT_EQ(w, second.width()) << effect;
            DestroyWindow(window_);
            window_ = 0;
        }
    std::ifstream in(counter);
    std::string left;
    std::getline(in, left);
    EXPECT_EQ("x", left);  // "x" stays
    std::remove(counter.c_str());
}

}  // namespace
