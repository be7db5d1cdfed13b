#include "app/frame/tests/frame_command_fixture.h"

#include "app/base/frame_state.h"
#include "app/documents/process_slots.h"
#include "app/frame/host_services.h"
#include "libs/integration/jy_tools_exchange.h"
#include "platform/win32/locale.h"
#include "platform/win32/mdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

namespace {

constexpr const char* kStandInClass = "StandInProcessWindow";
constexpr int kAnswerLong = 8;

LRESULT StandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return GetWindowLongA(hwnd, kAnswerLong);
    return DefMDIChildProc(hwnd, message, wParam, lParam);
}

}  // namespace

void FrameCommandFixture::SetUp() {
    FrameFixture::SetUp();
    frame_ = makeFrame();
    ASSERT_TRUE(frame_);
    Frame().hostWindow = CreateHostServicesWindow(instance(), frame_);
    ASSERT_TRUE(Frame().hostWindow);
    presenter_->clear();
    // No integration server's tools: not the stand-in beside the programs either, unless a case
    // asks for it.
    SetStandInToolsFolderForTests("/nonexistent/procyra-no-tools/");
}

void FrameCommandFixture::TearDown() {
    SetStandInToolsFolderForTests(std::string());
    SetActiveCodePage(1252);
    SetSystemLocaleForTests(0x0409);
    FrameFixture::TearDown();
}

LRESULT FrameCommandFixture::command(WORD id, WORD code) {
    return SendMessage(frame_, WM_COMMAND, MAKEWPARAM(id, code), 0);
}

std::vector<std::string> FrameCommandFixture::texts() const {
    std::vector<std::string> out;
    for (const MessageBoxRequest& box : presenter_->boxes()) out.push_back(box.text);
    return out;
}

bool FrameCommandFixture::shown(const std::string& fragment) const {
    for (const MessageBoxRequest& box : presenter_->boxes())
        if (box.text.find(fragment) != std::string::npos) return true;
    return false;
}

HWND FrameCommandFixture::makeProcessWindow(int32_t id, LRESULT answerOnClose) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = StandInProc;
    wc.cbWndExtra = 12;
    wc.lpszClassName = kStandInClass;
    RegisterClassA(&wc);
    MDICREATESTRUCT create;
    create.szClass = kStandInClass;
    create.szTitle = "Process";
    create.cx = 200;
    create.cy = 150;
    HWND window = static_cast<HWND>(SendMessage(MdiClientWindow(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    EXPECT_TRUE(window);
    SetWindowLongA(window, 4, id);
    SetWindowLongA(window, kAnswerLong, static_cast<LONG>(answerOnClose));
    CLIENTCREATESTRUCT client;
    client.hWindowMenu = 0;
    client.idFirstChild = 100;
    HWND inner = CreateWindow("MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 180, 120, window, 1, instance(),
                              &client);
    EXPECT_TRUE(inner);
    const int32_t slot = FindProcessSlot(id);
    EXPECT_GE(slot, 0);
    if (slot >= 0) ProcessSlots().slots[static_cast<size_t>(slot)].window = window;
    return window;
}

HWND FrameCommandFixture::innerClientOf(HWND processWindow) {
    return FindWindowExA(processWindow, 0, "MDIClient", nullptr);
}
