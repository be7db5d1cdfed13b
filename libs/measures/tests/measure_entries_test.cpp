// The entries of the measures library: the form-control class, the report's parent and the
// sensors slot.
#include "libs/measures/measures.h"
#include "libs/tests/host_window_fixture.h"
#include "libs/tests/recording_host.h"

#include "platform/testing/scripted_presenter.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr const char kFormClass[] = "PFormClass";

class MeasureEntries : public HostWindowFixture {};

// A class is looked up by instance and name together. The structure is filled only when the lookup
// succeeds, so callers assert the result before they read the procedure or the extra bytes.
bool FormClassRegistered(WNDCLASSA* info) { return GetClassInfoA(MetriskInstance(), kFormClass, info) != FALSE; }

TEST_F(MeasureEntries, FormControlClassIsRegisteredOnceAndNotForExpressions) {
    ScriptedPresenter presenter;
    WNDCLASSA info;
    // A class registration outlives the test that made it, so one left by an earlier test in the
    // same process would spoil the first check. The result is ignored because the class may not
    // exist yet.
    UnregisterClassA(kFormClass, MetriskInstance());
    _Equation(0, host_, frame_);
    EXPECT_FALSE(FormClassRegistered(&info));
    _Variable(0, host_, frame_);
    ASSERT_TRUE(FormClassRegistered(&info));
    // The next query overwrites info, so the procedure is kept apart to show that the second
    // _Variable call left the registration as it was.
    const WNDPROC first = info.lpfnWndProc;
    EXPECT_EQ(info.cbWndExtra, 4);
    _Variable(0, host_, frame_);
    ASSERT_TRUE(FormClassRegistered(&info));
    EXPECT_EQ(info.lpfnWndProc, first);
    EXPECT_EQ(MetriskHostWindow(), host_);
}

TEST_F(MeasureEntries, ReportTakesItsFourthArgumentAsParent) {
    ScriptedPresenter presenter;
    // A child of frame_ that is neither host_ nor frame_ itself, so the owner of the box tells
    // which argument the report used.
    const HWND other = CreateWindowExA(0, "LibraryTestFrame", "mdi", 0, 0, 0, 10, 10, frame_, 0, 0, nullptr);
    _BMReport(0, host_, frame_, other);
    ASSERT_EQ(presenter.boxes().size(), 1u);
    EXPECT_EQ(presenter.boxes()[0].owner, other);
}

TEST_F(MeasureEntries, SensorsEntriesWithoutAParentShowNothing) {
    ScriptedPresenter presenter;
    // Once destroyed, the handle is not zero but names no window, so both entries must return 0
    // without a message box, not merely reject a null parent.
    const HWND gone = CreateWindowExA(0, "LibraryTestFrame", "gone", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(_Manage_Sensors(0, host_, gone), 0);
    EXPECT_EQ(_Old_Sensors(0, host_, gone), 0);
    EXPECT_TRUE(presenter.boxes().empty());
}

// Both sensors entries have the host register its tree display class in the library's instance
// before their dialog opens: the metrics dialog shows expressions through it as well.
TEST_F(MeasureEntries, BothSensorsEntriesHaveTheExpressionTreeClassRegistered) {
    ScriptedPresenter presenter;
    RecordingHost host;
    std::vector<LPARAM> instances;
    // Keeps the lParam of each message 1936, which is compared with the library's instance below,
    // and answers 0 to everything.
    host.onMessage = [&](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == 1936) instances.push_back(lParam);
        return 0;
    };
    EXPECT_EQ(_Manage_Sensors(0, host.window(), frame_), 0);
    EXPECT_EQ(_Old_Sensors(0, host.window(), frame_), 0);
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_EQ(instances[0], static_cast<LPARAM>(MetriskInstance()));
    EXPECT_EQ(instances[1], static_cast<LPARAM>(MetriskInstance()));
}

TEST(MeasureEntriesAlone, CloseSensorsWithoutADialogSendsNothing) {
    RecordingHost host;
    char text[500] = {};
    _Get_Measure_Syntax(0, host.window(), 1, text);
    // The count is taken after the syntax call, so whatever that call sends to the host is already
    // included and only traffic caused by the close could change the sum.
    const size_t before = host.services.size() + host.requests.size();
    _CloseSensorsDlg();
    EXPECT_EQ(host.services.size() + host.requests.size(), before);
}

}  // namespace
