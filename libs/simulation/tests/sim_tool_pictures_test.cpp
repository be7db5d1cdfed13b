// The tool buttons' pictures: every name the tool bars use loads from the library's module as a
// 26 x 20 bitmap, the three faces of a button differ, and the faces show raised, sunken and grey.
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_tool_pictures.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/gdi.h"

#include <string>
#include <vector>

namespace {

class SimToolPicturesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        RegisterSimToolPictures(SimvexModuleInstance());
    }
    // The picture's pixels, row by row from the top.
    static std::vector<COLORREF> PixelsOf(const char* name) {
        std::vector<COLORREF> pixels;
        HBITMAP picture = LoadBitmapA(SimvexModuleInstance(), name);
        if (picture == 0) return pixels;
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, picture);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 26; ++x) pixels.push_back(GetPixel(dc, x, y));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(picture);
        return pixels;
    }
};

TEST_F(SimToolPicturesTest, EveryNameOfTheToolBars_LoadsAsA26By20Picture) {
    const std::vector<std::string> names = {
        "HAND1",    "HAND2",    "REDUCE1",  "REDUCE2",  "BLOW1",    "BLOW2",    "PRINT1",   "PRINT2",
        "CASE1",    "CASE2",    "CASE3",    "SIM1",     "SIM2",     "SIM3",     "EXPDOWN1", "EXPDOWN2",
        "EXPUP1",   "EXPUP2",   "EXIT1",    "EXIT2",    "EXIT3",    "GEN1",     "GEN2",     "GEN3",
        "EXPCASE1", "EXPCASE2", "EXPCASE3", "STEP1",    "STEP2",    "STEP3",    "SIMPLAY1", "SIMPLAY2",
        "SIMPLAY3", "SIMPAUSE1", "SIMPAUSE2", "SIMPAUSE3", "SIMSTOP1", "SIMSTOP2", "SIMSTOP3", "SIMOPT1",
        "SIMOPT2",  "SIMOPT3",  "SIMOPTNEW1", "SIMOPTNEW2", "SIMOPTNEW3"};
    EXPECT_EQ(SimToolPictureNames(), names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        HBITMAP picture = LoadBitmapA(SimvexModuleInstance(), name.c_str());
        ASSERT_NE(picture, 0u);
        BITMAP info{};
        GetObjectA(picture, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 26);
        EXPECT_EQ(info.bmHeight, 20);
        DeleteObject(picture);
    }
    EXPECT_EQ(LoadBitmapA(SimvexModuleInstance(), "HAND3"), 0u);
}

TEST_F(SimToolPicturesTest, TheFaces_AreRaisedSunkenAndGreyed) {
    const std::vector<COLORREF> normal = PixelsOf("SIMPLAY1");
    const std::vector<COLORREF> pressed = PixelsOf("SIMPLAY2");
    const std::vector<COLORREF> disabled = PixelsOf("SIMPLAY3");
    ASSERT_EQ(normal.size(), 520u);
    EXPECT_EQ(normal[0], RGB(255, 255, 255));          // lit top-left edge
    EXPECT_EQ(normal[519], RGB(0, 0, 0));              // dark bottom-right edge
    EXPECT_EQ(pressed[0], RGB(128, 128, 128));         // sunken
    EXPECT_EQ(pressed[519], RGB(255, 255, 255));
    EXPECT_EQ(normal[10 * 26 + 12], RGB(0, 128, 0));   // the green play glyph
    EXPECT_EQ(pressed[11 * 26 + 13], RGB(0, 128, 0));  // one pixel lower and to the right
    EXPECT_EQ(disabled[10 * 26 + 12], RGB(128, 128, 128));
    for (COLORREF c : disabled) EXPECT_NE(c, RGB(0, 128, 0));
    EXPECT_NE(PixelsOf("SIMSTOP1"), PixelsOf("SIMPAUSE1"));
}

}  // namespace
