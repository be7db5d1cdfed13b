// The schedule page of a process with a task over working-time calendars: what its first showing
// calculates stays shown when the Schedule button recalculates only the lead time of one mode.
#include "app/calc/tests/calc_fixture.h"

#include "app/calc/process_calculation.h"
#include "app/base/org_values.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/workflow_settings.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SchedulePageTest : public CalcFixture {
protected:
    void SetUp() override {
        CalcFixture::SetUp();
        ResetObjectDialogHostForTest();
        RegisterProcessInfoPages(GetModuleHandle(nullptr));
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        if (page_ != 0) {
            int flag = -1;
            SendMessageA(page_, 1176, 0, reinterpret_cast<LPARAM>(&flag));
            DestroyWindow(page_);
        }
        DestroyWindow(host_);
        ResetObjectDialogHostForTest();
        OrgValues().durationUnit = 0;
        CalcFixture::TearDown();
    }
    // The current process with one task of 8 hours (16 working), its working copies read as the
    // page-set builder reads them, and its schedule page shown for the first time.
    void showSchedule(uint8_t mode) {
        if (processId_ == 0) {
            openProcess("20240108080000", mode);
            OrgValues().durationUnit = 2;  // lead times in hours
            addTask({1, 8});
        }
        ASSERT_EQ(SelectCurrentProcess(processId_), 0);
        ObjectDialogData& d = ObjectDialogWorkingData();
        ASSERT_EQ(ReadOpenProcessRecord(CurrentProcessId(), d.processRecord), 0);
        d.processRecord[541] = mode;
        // No lead time stored yet: the first showing calculates both.
        for (size_t at : {381, 386}) {
            bytes::store_f32(d.processRecord, at, 0.0f);
            d.processRecord[at + 4] = 0;
        }
        ASSERT_EQ(WriteOpenProcessRecord(CurrentProcessId(), d.processRecord), 0);
        ASSERT_EQ(ReadProcessHeader(CurrentProcessId(), d.processHeader), 0);
        ReadOrNewWorkflowSettings(bytes::load_i32(d.processRecord, 643), 0, d.settings);
        d.processHeader[240] = 2;  // a generated case
        d.headerKind = 2;
        page_ = CreateDialogParamA(GetModuleHandle(nullptr), "TABPATSCHED", host_, TabPatInfoDlgProc, 0);
        ASSERT_NE(page_, 0u);
        int flag = -1;
        SendMessageA(page_, 1178, 0, reinterpret_cast<LPARAM>(&flag));
        ASSERT_EQ(flag, 0);
    }
    std::string text(int id) const {
        char buffer[300] = {};
        GetDlgItemTextA(page_, id, buffer, sizeof buffer);
        return buffer;
    }

    HWND host_ = 0;
    HWND page_ = 0;
};

TEST_F(SchedulePageTest, TheScheduleButtonKeepsTheLeadTimeOfTheOtherModeThatTheFirstShowingCalculated) {
    const struct {
        uint8_t mode;  // 0 elapsed, 1 working
    } cases[] = {{0}, {1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        showSchedule(c.mode);
        // Monday 08:00 to 16:00 elapsed; 16 working hours end Tuesday 16:00.
        EXPECT_EQ(text(771), "8.00h");
        EXPECT_EQ(text(772), "32.00h");
        SendMessageA(page_, WM_COMMAND, MAKEWPARAM(1330, BN_CLICKED), 0);
        EXPECT_EQ(text(771), "8.00h");
        EXPECT_EQ(text(772), "32.00h");
        int flag = -1;
        SendMessageA(page_, 1176, 0, reinterpret_cast<LPARAM>(&flag));
        DestroyWindow(page_);
        page_ = 0;
    }
}

}  // namespace
