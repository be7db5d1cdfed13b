// The bridges' progress window: its five lines and bar as the exchanges drive them, the percentage
// and the bare position of a range without items, the use count of nested openings, and the two
// forms the libraries give it.
#include "shared/bridgekit/bridge_progress.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ItemText(int id) {
    char text[64] = "";
    GetDlgItemTextA(OpenProgressWindow()->m_hWnd, id, text, sizeof text);
    return text;
}

HWND g_owner = 0;
HWND TestOwner() { return g_owner; }

class BridgeProgressTest : public PlatformTest {
protected:
    void TearDown() override {
        while (OpenProgressWindow()) CloseProgress();
        BridgeProgressSettings() = ProgressSettings{};
        g_owner = 0;
        PlatformTest::TearDown();
    }
};

TEST_F(BridgeProgressTest, PhaseRangeAndSteps_ShowInTheirLines) {
    ASSERT_NE(OpenProgress(), nullptr);
    HWND window = OpenProgressWindow()->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(window));
    char caption[32] = "";
    GetWindowTextA(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Progress");

    SetProgressText("Extract Classes");
    SetProgressRange(0, 4);
    StepProgress("Root.Order");
    EXPECT_EQ(ItemText(100), "Extract Classes");
    EXPECT_EQ(ItemText(200), "Root.Order");
    EXPECT_EQ(ItemText(300), "0");
    EXPECT_EQ(ItemText(500), "4");
    EXPECT_EQ(ItemText(400), "25 %");
    EXPECT_EQ(OpenProgressWindow()->m_bar.GetPos(), 1);

    StepProgress("Root.Item");
    StepProgress("Root.Line");
    EXPECT_EQ(ItemText(400), "75 %");
    // A new range starts the bar again.
    SetProgressRange(0, 3);
    StepProgress("x");
    EXPECT_EQ(ItemText(400), "33 %");
}

TEST_F(BridgeProgressTest, RangeWithoutItems_ShowsTheBarePosition) {
    OpenProgress();
    SetProgressRange(0, 0);
    StepProgress("only");
    const std::string shown = ItemText(400);
    EXPECT_EQ(shown, std::to_string(OpenProgressWindow()->m_bar.GetPos()));
    EXPECT_EQ(shown.find('%'), std::string::npos);
}

TEST_F(BridgeProgressTest, NestedOpenings_ShareOneWindow_UntilTheLastClose) {
    CProgress* first = OpenProgress();
    CProgress* second = OpenProgress();
    EXPECT_EQ(first, second);
    const HWND window = first->m_hWnd;
    CloseProgress();
    ASSERT_EQ(OpenProgressWindow(), first) << "opened twice, closed once: open";
    EXPECT_TRUE(IsWindow(window));
    CloseProgress();
    EXPECT_EQ(OpenProgressWindow(), nullptr);
    EXPECT_FALSE(IsWindow(window));

    // Closed, the other functions do nothing.
    SetProgressText("none");
    SetProgressRange(0, 2);
    StepProgress("none");
    CloseProgress();
    EXPECT_EQ(OpenProgressWindow(), nullptr);
}

TEST_F(BridgeProgressTest, LibrariesForms_TheirNumbersCancelButtonAndOwner) {
    // The model exchange: bar 12001, no Cancel, owned by the caller's window.
    g_owner = CreateWindowExA(0, "Static", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
    BridgeProgressSettings().owner = &TestOwner;
    OpenProgress();
    HWND window = OpenProgressWindow()->m_hWnd;
    EXPECT_NE(GetDlgItem(window, 12001), 0u);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, 2)));
    EXPECT_EQ(GetWindow(window, GW_OWNER), g_owner);
    CloseProgress();

    // The structure exchange: template and bar 5000, a Cancel button that shows.
    BridgeProgressSettings() = ProgressSettings{5000, 5000, true, nullptr};
    OpenProgress();
    window = OpenProgressWindow()->m_hWnd;
    EXPECT_NE(GetDlgItem(window, 5000), 0u);
    EXPECT_EQ(GetDlgItem(window, 12001), 0u);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, 2)));
    SetProgressRange(0, 2);
    StepProgress("a");
    EXPECT_EQ(ItemText(400), "50 %");
}

}  // namespace
