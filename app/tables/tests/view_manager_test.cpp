// The view manager: its command codes, the general-purpose child and the list of open views, and
// the change notice.
#include "app/tables/view_services.h"

#include "app/base/frame_state.h"
#include "app/documents/process_slots.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <vector>

namespace {

LRESULT FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

class ViewManagerTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        WNDCLASSA frame{};
        frame.lpfnWndProc = FrameProc;
        frame.lpszClassName = "ViewTestFrame";
        RegisterClassA(&frame);
        WNDCLASSA child{};
        child.lpfnWndProc = GeneralPurposeWndProc;
        child.cbWndExtra = 4;
        child.lpszClassName = kGeneralPurposeClassName;
        RegisterClassA(&child);
        frame_ = CreateWindowExA(0, "ViewTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
    }
    void TearDown() override {
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        OrganisationFixture::TearDown();
    }
    HWND frame_ = 0;
    HWND client_ = 0;
};

TEST_F(ViewManagerTest, DispatchViewCommand_AnswersByCode) {
    struct Case {
        int32_t code;
        int32_t result;
    } const cases[] = {{0, 0}, {2, 0}, {3, 0}, {12, 0}, {13, 0}, {4, 0}, {23001, 0}, {24999, 0}, {99, 0}, {7, 7}, {30000, 30000}};
    for (const Case& c : cases) EXPECT_EQ(DispatchViewCommand(c.code), c.result) << c.code;
}

TEST_F(ViewManagerTest, ViewCommandZero_CreatesDefaultsAndNinetyNineReleasesThem) {
    EXPECT_FALSE(CurrentViewDefaults().ready);
    DispatchViewCommand(view_command::SetDefaults);
    EXPECT_TRUE(CurrentViewDefaults().ready);
    EXPECT_NE(CurrentViewDefaults().gridPen, 0u);
    DispatchViewCommand(view_command::Release);
    EXPECT_FALSE(CurrentViewDefaults().ready);
    EXPECT_EQ(CurrentViewDefaults().gridPen, 0u);
}

TEST_F(ViewManagerTest, OpenTableView_NotAvailable_AnswersOneWithAMessage) {
    EXPECT_EQ(DispatchViewCommand(view_command::GanttChart), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("not available"), std::string::npos);
}

TEST_F(ViewManagerTest, GeneralPurposeChild_KeepsItsKindAndLeavesTheListWhenClosed) {
    HWND first = CreateGeneralPurposeChild(client_, 20);
    HWND second = CreateGeneralPurposeChild(client_, 13);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(OpenViewCount(), 2);
    EXPECT_EQ(OpenViewAt(0), first);
    EXPECT_EQ(IsViewKindOpen(20), 1);
    EXPECT_EQ(IsViewKindOpen(14), 0);
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(first, 0));
    EXPECT_EQ(GlobalSize(record), static_cast<SIZE_T>(view_window_record::kBytes));
    // Closing the first view as the organisation's close does, until the list is empty.
    int guard = 0;
    while (OpenViewCount() > 0 && guard++ < 5) SendMessageA(OpenViewAt(0), WM_CLOSE, 0, 0);
    EXPECT_EQ(OpenViewCount(), 0);
    EXPECT_EQ(IsViewKindOpen(20), 0);
}

// Views loaded from a library build their windows with the instance of the child they sit in.
TEST_F(ViewManagerTest, GeneralPurposeChild_BelongsToTheProgramInstance) {
    const HINSTANCE saved = Frame().instance;
    Frame().instance = static_cast<HINSTANCE>(0x4000);
    HWND child = CreateGeneralPurposeChild(client_, 20);
    Frame().instance = saved;
    ASSERT_NE(child, 0u);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_HINSTANCE), 0x4000);
    SendMessageA(child, WM_CLOSE, 0, 0);
}

std::vector<UINT>& ContentMessages() {
    static std::vector<UINT> messages;
    return messages;
}
LRESULT RecordingContentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m >= WM_USER || m == WM_KEYDOWN || m == WM_KEYUP) ContentMessages().push_back(m);
    return DefWindowProcA(w, m, wp, lp);
}

TEST_F(ViewManagerTest, GeneralPurposeChild_PassesItsContentTheViewMessagesOnly) {
    WNDCLASSA content{};
    content.lpfnWndProc = RecordingContentProc;
    content.lpszClassName = "ViewTestContent";
    RegisterClassA(&content);
    HWND child = CreateGeneralPurposeChild(client_, 13);
    ASSERT_NE(child, 0u);
    HWND inside = CreateWindowExA(0, "ViewTestContent", "", WS_CHILD, 0, 0, 10, 10, child, 0, 0, nullptr);
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0));
    auto* r = static_cast<uint8_t*>(GlobalLock(record));
    bytes::store_i32(r, 5, static_cast<int32_t>(inside));
    GlobalUnlock(record);
    ContentMessages().clear();
    const UINT sent[] = {WM_KEYDOWN, WM_KEYUP, 1142, 1143, 1237, 1238, 1241, 1242, 1824, 1825, 1828, 1829, 1513};
    for (UINT m : sent) EXPECT_EQ(SendMessageA(child, m, 0, 0), 0) << m;
    EXPECT_EQ(ContentMessages(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, 1142, 1143, 1238, 1241, 1825, 1828}));
}

TEST_F(ViewManagerTest, ClosingASimulationChild_ClearsItsProcessReference) {
    createOrganisation();
    const int32_t id = newProcess("Orders");
    HWND child = CreateGeneralPurposeChild(client_, 13);
    SetProcessDialogRef(id, child);
    SendMessageA(child, WM_CLOSE, 0, 0);
    EXPECT_EQ(GetProcessDialogRef(id), 0u);
}

TEST_F(ViewManagerTest, CreateGeneralPurposeChild_NoClient_GivesNone) {
    EXPECT_EQ(CreateGeneralPurposeChild(0, 20), 0u);
    EXPECT_EQ(OpenViewCount(), 0);
}

TEST_F(ViewManagerTest, BroadcastChangeNotice_OnlyWhilePending) {
    CreateGeneralPurposeChild(client_, 20);
    EXPECT_EQ(BroadcastChangeNotice('O'), 1);
    SetViewChangesPending(true);
    EXPECT_EQ(BroadcastChangeNotice('P'), 0);
    EXPECT_TRUE(ViewChangesPending());  // the caller clears the flag
}

}  // namespace
