// The progress dialog of long tasks: the caption and bounds on opening, the percentage of each step,
// a step with no dialog open, and the upper bound 0.
#include "app/wfvalidation/validation_progress.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace {

class ValidationProgressTest : public PlatformTest {
protected:
    void TearDown() override {
        CloseValidationProgressDialog();
        PlatformTest::TearDown();
    }
    static std::string item(int id) {
        char text[200] = {};
        GetDlgItemTextA(ValidationProgressDialog(), id, text, sizeof text);
        return text;
    }
};

TEST_F(ValidationProgressTest, TenSteps_ShowTenToOneHundredPercentAndTheStepText) {
    OpenValidationProgressDialog("Print Multiple", 10);
    ASSERT_NE(ValidationProgressDialog(), 0u);
    EXPECT_TRUE(IsWindowVisible(ValidationProgressDialog()));
    EXPECT_EQ(item(100), "Print Multiple");
    EXPECT_EQ(item(300), "0");
    EXPECT_EQ(item(500), "10");
    std::vector<std::string> shown;
    for (int i = 1; i <= 10; ++i) {
        const std::string step = "Process " + std::to_string(i);
        SetValidationProgressText(step.c_str());
        EXPECT_EQ(item(200), step);
        shown.push_back(item(400));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"10 %", "20 %", "30 %", "40 %", "50 %", "60 %", "70 %", "80 %", "90 %",
                                               "100 %"}));
    EXPECT_EQ(SendDlgItemMessageA(ValidationProgressDialog(), 5000, PBM_GETPOS, 0, 0), 10);
}

TEST_F(ValidationProgressTest, ThreeSteps_CutThePercentageToAWholeNumber) {
    OpenValidationProgressDialog("Checks", 3);
    SetValidationProgressText("a");
    EXPECT_EQ(item(400), "33 %");
    SetValidationProgressText("b");
    EXPECT_EQ(item(400), "66 %");
}

TEST_F(ValidationProgressTest, UpperBoundZero_ShowsTheBarePosition) {
    OpenValidationProgressDialog("Nothing", 0);
    EXPECT_EQ(item(500), "0");
    SetValidationProgressText("step");
    EXPECT_EQ(item(400), "0 %");
}

TEST_F(ValidationProgressTest, NoDialogOpen_StepAndCloseDoNothing) {
    SetValidationProgressText("nobody sees this");
    CloseValidationProgressDialog();
    EXPECT_EQ(ValidationProgressDialog(), 0u);
    OpenValidationProgressDialog("Once", 2);
    HWND first = ValidationProgressDialog();
    CloseValidationProgressDialog();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(ValidationProgressDialog(), 0u);
}

TEST_F(ValidationProgressTest, Cancel_HidesTheDialogAndTheTaskGoesOn) {
    OpenValidationProgressDialog("Print Multiple", 2);
    HWND dialog = ValidationProgressDialog();
    SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindowVisible(dialog));
    SetValidationProgressText("next");
    EXPECT_EQ(item(400), "50 %");
    CloseValidationProgressDialog();
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
