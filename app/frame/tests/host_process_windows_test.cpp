// The host services that show processes for a library: 1334 (a process the library generated),
// 1725 (open and show without making it current) and 2196 (a list of processes) give each process
// its window and view, as every caller of the process windows does, so no process is open without
// a window; a process that is open already is brought forward through the frame's window list.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/base/frame_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/frame/host_services.h"
#include "app/repository/process_windows.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<HWND> ProcessWindowsOfTheFrame() {
    std::vector<HWND> out;
    for (HWND w = GetWindow(MdiClientWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassName(w, name, sizeof name);
        if (std::string(name) == "PatWClass") out.push_back(w);
    }
    return out;
}

class HostProcessWindowsTest : public OrganisationCommandFixture {
protected:
    void SetUp() override {
        OrganisationCommandFixture::SetUp();
        small_ = createSmallOrganisation();
        host_ = CreateHostServicesWindow(instance(), frame_);
        ASSERT_TRUE(host_);
        // The first process open and shown, as the user left it.
        ASSERT_EQ(OpenProcess(first().id, nullptr, true, false), 0);
        ASSERT_TRUE(ShowProcessInWindow(first().id, ""));
        presenter_->clear();
    }
    const SmallProcess& first() const { return small_.processes[0]; }
    const SmallProcess& second() const { return small_.processes[1]; }
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessage(host_, message, wParam, lParam); }
    static bool Shown(int32_t id) {
        HWND window = GetProcessWindow(id);
        return window && IsWindow(window) && GetProcessViewWindow(id) && IsWindow(GetProcessViewWindow(id));
    }

    SmallOrganisation small_;
    HWND host_ = 0;
};

TEST_F(HostProcessWindowsTest, Service1725_ShowsTheProcessInItsWindowAndKeepsTheCallersProcessCurrent) {
    ASSERT_EQ(SelectCurrentProcess(first().id), 0);
    EXPECT_EQ(send(1725, static_cast<WPARAM>(second().id), 0), 0);
    EXPECT_TRUE(Shown(second().id));
    EXPECT_EQ(WindowText(GetProcessWindow(second().id)), "Standard Process : Invoice Run");
    EXPECT_EQ(CurrentProcessId(), first().id);
    EXPECT_EQ(ProcessWindowsOfTheFrame().size(), 2u);

    // Open already: brought forward through the window list, no second window.
    FrameMessageRecorder recorder;
    EXPECT_EQ(send(1725, static_cast<WPARAM>(second().id), 0), 0);
    EXPECT_THAT(recorder.parameters(WM_COMMAND), testing::Contains(static_cast<WPARAM>(10000 + second().id)));
    EXPECT_EQ(ProcessWindowsOfTheFrame().size(), 2u);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(HostProcessWindowsTest, Service1334_ShowsTheGeneratedProcessInItsWindowMarkedChanged) {
    ASSERT_EQ(SelectCurrentProcess(first().id), 0);
    const int32_t generated = static_cast<int32_t>(send(1332, 2, 0));
    ASSERT_GT(generated, 0);
    EXPECT_FALSE(Shown(generated));
    char title[] = "Generated";
    EXPECT_EQ(send(1334, static_cast<WPARAM>(generated), reinterpret_cast<LPARAM>(title)), 0);
    ASSERT_TRUE(Shown(generated));
    EXPECT_EQ(WindowText(GetProcessWindow(generated)), "Generated Case : (Generated) Order Handling");
    EXPECT_EQ(GetWindowLong(GetProcessViewWindow(generated), 8), 1) << "the view is marked changed";

    // Shown again: the process keeps its one window.
    EXPECT_EQ(send(1334, static_cast<WPARAM>(generated), reinterpret_cast<LPARAM>(title)), 0);
    EXPECT_EQ(ProcessWindowsOfTheFrame().size(), 2u);
}

TEST_F(HostProcessWindowsTest, Service2196_OpensEachProcessOfTheListInItsWindow) {
    const int32_t missing = 999;
    HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 12);
    uint8_t* ids = static_cast<uint8_t*>(GlobalLock(list));
    bytes::store_i32(ids, 0, second().id);
    bytes::store_i32(ids, 4, first().id);
    bytes::store_i32(ids, 8, missing);
    GlobalUnlock(list);
    std::vector<uint8_t> block(8, 0);
    bytes::store_u32(block.data(), 0, static_cast<uint32_t>(list));  // +0 h32 list of process ids
    bytes::store_i32(block.data(), 4, 3);                             // +4 i32 count

    FrameMessageRecorder recorder;
    EXPECT_EQ(send(2196, 0, reinterpret_cast<LPARAM>(block.data())), 0);
    EXPECT_TRUE(Shown(second().id));
    EXPECT_EQ(FindProcessSlot(missing), -1);
    EXPECT_EQ(ProcessWindowsOfTheFrame().size(), 2u) << "the open process is not shown twice";
    EXPECT_THAT(recorder.parameters(WM_COMMAND),
                testing::IsSupersetOf({static_cast<WPARAM>(10000 + first().id), static_cast<WPARAM>(10000 + missing)}));
    EXPECT_TRUE(presenter_->boxes().empty()) << "the processes open without messages";
    GlobalFree(list);
}

}  // namespace
