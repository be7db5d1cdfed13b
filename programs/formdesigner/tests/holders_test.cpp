// View holders: objects of another form read in while the form runs, their codes, their slots, and
// their removal when the form leaves run mode.
#include "programs/formdesigner/tests/panelcraft_fixture.h"

#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using HoldersTest = PanelcraftTest;

CXViewContOb* AddHolder(CPanelcraftView* view, const std::string& path, RECT r) {
    auto* holder = static_cast<CXViewContOb*>(view->CreateFormObject(32779, r));
    holder->m_path = path.c_str();
    return holder;
}

TEST_F(HoldersTest, SlotThreeAndButton1_GiveVC03Button1) {
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    for (int i = 0; i < 3; ++i) view->InsertHolderObjects(new CHyperObArray, 0, 0, 0, FALSE);
    auto* button = new CXBtnRte;
    button->SetCode("Button1");
    button->SetRect(RECT{1, 2, 31, 22});
    auto* array = new CHyperObArray{button};
    EXPECT_EQ(3, view->InsertHolderObjects(array, 7, 100, 50, FALSE));
    EXPECT_EQ(CString("VC03Button1"), button->GetCode());
    EXPECT_EQ(101, button->GetRect().left);
    EXPECT_EQ(52, button->GetRect().top);
    EXPECT_EQ(7, button->m_placement);
    EXPECT_EQ(0, view->IndexOf(button));
}

TEST_F(HoldersTest, RunModeLoadsHolders_EditModeRemovesThem_AndTheyAreNeverSaved) {
    const std::string inner = SavedForm("inner.pnq");  // Button1 and Text1
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CXViewContOb* first = AddHolder(view, inner, RECT{200, 100, 400, 300});
    CXViewContOb* second = AddHolder(view, inner, RECT{0, 300, 100, 400});
    AddHolder(view, file("missing.pnq"), RECT{0, 0, 10, 10});
    ASSERT_EQ(3u, view->Objects().size());
    view->DoSetupMode(1);
    EXPECT_EQ(0, first->m_slot);
    EXPECT_EQ(1, second->m_slot);
    ASSERT_EQ(7u, view->Objects().size());
    EXPECT_NE(nullptr, view->FindByCode("VC00Button1"));
    EXPECT_NE(nullptr, view->FindByCode("VC01Text1"));
    EXPECT_EQ(210, view->FindByCode("VC00Button1")->GetRect().left);
    // The controls go in front; other objects after the controls at the head of the list.
    EXPECT_TRUE(view->Objects()[0]->IsControl());
    // A save while running keeps the holders' objects out of the file.
    const std::string outer = file("outer.pnq");
    ASSERT_TRUE(ActiveDocument()->DoSave(outer.c_str()));
    view->DoSetupMode(0);
    EXPECT_EQ(3u, view->Objects().size());
    EXPECT_EQ(-1, first->m_slot);
    EXPECT_EQ(nullptr, view->FindByCode("VC00Button1"));
    Restart();
    ASSERT_TRUE(Start("\"" + outer + "\""));
    EXPECT_EQ(3u, ViewOf(ActiveDocument())->Objects().size());
}

// Counts the readers that wait on a pipe: a writer that opens the pipe finds one waiting, and lets it
// go on (it reads the pipe's end at once).
class PipeReaderWatch {
public:
    explicit PipeReaderWatch(const std::string& pipe)
        : thread_([this, pipe] {
              while (!stop_) {
                  const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      ++readers_;
                      close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~PipeReaderWatch() { stop(); }
    int stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return readers_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> readers_{0};
    std::thread thread_;
};

// A holder naming something that is no plain file (a pipe here) is a holder whose file is missing:
// run mode and a script's Open go on at once, without waiting for someone to write to the pipe.
TEST_F(HoldersTest, AHolderNamingAPipe_IsAHolderWithoutItsFile) {
    const std::string pipe = file("pipe.pnq");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CXViewContOb* held = AddHolder(view, pipe, RECT{0, 0, 50, 50});
    CXViewContOb* opened = AddHolder(view, "", RECT{60, 0, 110, 50});
    view->GetViewOb()->m_script = ("ViewHolder2.Open \"" + pipe + "\"\n").c_str();
    PipeReaderWatch watch(pipe);
    view->DoSetupMode(1);
    MSG message;
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);  // the Open's reload
    EXPECT_EQ(CString(pipe.c_str()), opened->m_path);
    EXPECT_EQ(0, watch.stop());
    EXPECT_EQ(-1, held->m_slot);
    EXPECT_EQ(-1, opened->m_slot);
    EXPECT_EQ(2u, view->Objects().size());
    view->DoSetupMode(0);
}

TEST_F(HoldersTest, CloseFreesTheSlot_TheNextLoadTakesTheLowest) {
    const std::string inner = SavedForm("inner.pnq");
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CXViewContOb* first = AddHolder(view, inner, RECT{0, 0, 50, 50});
    CXViewContOb* second = AddHolder(view, inner, RECT{60, 0, 110, 50});
    view->DoSetupMode(1);
    ASSERT_EQ(0, first->m_slot);
    first->Close();
    EXPECT_EQ(-1, first->m_slot);
    view->SendMessage(kMsgReloadHolder, 0, 0);  // what the posted message does
    EXPECT_EQ(nullptr, view->FindByCode("VC00Button1"));
    EXPECT_NE(nullptr, second->GetObByCode("Button1"));
    first->m_path = inner.c_str();
    view->SendMessage(kMsgReloadHolder, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(0, first->m_slot);
    EXPECT_EQ(CString("VC00Button1"), first->GetObByCode("Button1")->GetCode());
    view->DoSetupMode(0);
}

TEST_F(HoldersTest, SavingAFormRefreshesTheHoldersThatNameIt) {
    const std::string inner = SavedForm("inner.pnq");
    ASSERT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    CXViewContOb* holder = AddHolder(view, inner, RECT{0, 0, 50, 50});
    holder->m_appliedPath = "stale";
    view->RefreshHoldersOfFile("/elsewhere/INNER.PNQ");
    EXPECT_EQ(CString(inner.c_str()), holder->m_appliedPath);
}

}  // namespace
