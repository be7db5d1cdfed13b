// The progress window (both templates, the name shown, the cancel flag), the autosave of the open
// processes through the frame's timer, and a long walk over the processes cancelled from its
// progress window.
#include "app/base/disk_space.h"
#include "app/base/frame_state.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/frame/frame_autosave.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/autosave.h"
#include "app/repository/process_scans.h"
#include "app/repository/progress_window.h"
#include "app/repository/tests/recovery_fixture.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Records every text a progress window is given (message 1124) and, when armed, posts a command
// to the window after the first one, as a click would.
class ProgressWatcher {
public:
    // Windows hands the hook callback no user data, so the watcher publishes itself in active_
    // before hooking. One watcher at a time can therefore be live, and the hook covers the calling
    // thread's windows only.
    explicit ProgressWatcher(bool cancelAfterFirst) : cancel_(cancelAfterFirst) {
        active_ = this;
        hook_ = SetWindowsHookEx(WH_CALLWNDPROC, Hook, GetModuleHandle(nullptr), GetCurrentThreadId());
    }
    ~ProgressWatcher() {
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }
    // A copy would remove the same hook a second time and clear active_ while the first watcher
    // still needs it.
    ProgressWatcher(const ProgressWatcher&) = delete;
    ProgressWatcher& operator=(const ProgressWatcher&) = delete;

    const std::vector<std::string>& texts() const { return texts_; }
    const std::vector<std::string>& captions() const { return captions_; }

private:
    // A WH_CALLWNDPROC hook sees a sent message before the window procedure does, so the text is
    // recorded before the window has handled it.
    static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam) {
        ProgressWatcher* self = active_;
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == 0 && self && call->message == kProgressShowText) {
            // The pointer in lParam belongs to the sender, so the text is copied while the call is
            // still running.
            self->texts_.push_back(reinterpret_cast<const char*>(call->lParam));
            char caption[64] = {};
            GetWindowTextA(call->hwnd, caption, sizeof caption);
            self->captions_.push_back(caption);
            // The size is taken after the push, so it is 1 for the first text alone and one cancel
            // is posted per watcher. Because it is posted, not sent, it waits in the queue until
            // the running work pumps messages; the work on the first process goes on meanwhile.
            if (self->cancel_ && self->texts_.size() == 1)
                PostMessageA(call->hwnd, WM_COMMAND, progress_control::Cancel, 0);
        }
        return CallNextHookEx(self ? self->hook_ : 0, code, wParam, lParam);
    }
    static ProgressWatcher* active_;
    bool cancel_;
    HHOOK hook_ = 0;
    std::vector<std::string> texts_;
    std::vector<std::string> captions_;
};
ProgressWatcher* ProgressWatcher::active_ = nullptr;

std::string TextOf(HWND dialog, int id) {
    // The zeroed buffer makes a missing control read as an empty text; longer texts are cut at 299
    // characters.
    char text[300] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// A control that does not exist counts as not visible, so the same check serves the template
// without a Cancel button. IsWindowVisible also needs the parents to be visible.
bool Visible(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowVisible(control);
}

// ---- The progress window ----

class ProgressWindowTest : public RecoveryFixture {};

TEST_F(ProgressWindowTest, Templates_ShowTheirTextsAndHideTheCancelButton) {
    HWND frame = makeFrame();
    struct Case {
        const char* templateName;
        std::string caption;
        std::string heading;
        bool hasCancel;
    } cases[] = {{kWaitTemplate, "Wait", "Scanning Processes,", true}, {kAutosaveTemplate, "", "Saving ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        HWND progress = OpenProgressWindow(frame, c.templateName);
        ASSERT_TRUE(progress);
        char caption[64] = {};
        GetWindowTextA(progress, caption, sizeof caption);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(TextOf(progress, progress_control::Heading), c.heading);
        EXPECT_EQ(TextOf(progress, progress_control::ProcessName), "Process:");
        // The button must exist in the wait template and be absent from the autosave one; where it
        // exists, the next check wants it hidden at first.
        EXPECT_EQ(GetDlgItem(progress, progress_control::Cancel) != 0, c.hasCancel);
        EXPECT_FALSE(Visible(progress, progress_control::Cancel));
        EXPECT_FALSE(Visible(progress, progress_control::Hint));
        if (c.hasCancel) {
            EXPECT_EQ(TextOf(progress, progress_control::Hint), "If you want to stop Press Cancel ");
        }
        // The name goes into the control that held the placeholder "Process:", so the same id is
        // read before and after.
        ShowProgressText(progress, "Order Handling");
        EXPECT_EQ(TextOf(progress, progress_control::ProcessName), "Order Handling");
        CloseProgressWindow(progress);
        EXPECT_FALSE(IsWindow(progress));
    }
}

TEST_F(ProgressWindowTest, AnyCommand_SetsTheCancelFlagAndEnablesTheOwner) {
    HWND frame = makeFrame();
    // The flag is set beforehand so that finding it 0 after opening proves that opening cleared
    // it.
    CancelFlag() = 1;
    // The owner is disabled by hand; it must still be disabled once the window is open, so that
    // enabling it later can be put down to the command.
    EnableWindow(frame, FALSE);
    HWND progress = OpenProgressWindow(frame, kWaitTemplate);
    ASSERT_TRUE(progress);
    EXPECT_EQ(CancelFlag(), 0) << "a new window starts with the flag clear";
    EXPECT_FALSE(IsWindowEnabled(frame));
    // The id is an arbitrary one instead of progress_control::Cancel, since any command is
    // expected to cancel. Nothing happens until the queue is pumped on the next line.
    PostMessageA(progress, WM_COMMAND, 4711, 0);
    PumpPendingMessages();
    EXPECT_EQ(CancelFlag(), 1);
    EXPECT_TRUE(IsWindowEnabled(frame));
    CloseProgressWindow(progress);
}

// ---- The long walks ----

struct WalkCase {
    const char* label;
    bool cancel;
};

// GoogleTest finds this overload by argument type and prints the label in place of the raw bytes
// of the parameter.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.label; }

class WalkTest : public RecoveryFixture, public testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, ScanAndList_ShowEachProcessAndStopAtTheNextWhenCancelled) {
    const WalkCase& c = GetParam();
    HWND frame = makeFrame();
    // One process open and current, one closed, one new.
    ASSERT_EQ(OpenProcess(small_.processes[1].id, nullptr, true, false), 0);
    const int32_t fresh = newProcess("Fresh");
    ASSERT_EQ(SelectCurrentProcess(small_.processes[1].id), 0);
    // "Fresh" is left out on purpose: the walks are expected to show the two processes of the
    // small organisation and not the new one.
    const std::vector<std::string> names = {small_.processes[0].name, small_.processes[1].name};
    using Walker = int32_t (*)(HWND);
    const Walker walkers[] = {
        [](HWND owner) { return ScanProcessesForObject(owner, 3, 999); },
        [](HWND owner) {
            // Starting at -1 tells a count that was never written from a true count of 0, which is
            // what the uncancelled walk must give.
            int32_t count = -1;
            const HGLOBAL list = ListProcessesUsingObject(owner, 3, 999, &count);
            // A cancelled listing returns the number 9999 in place of a memory handle, so that
            // value must not be passed to GlobalFree. Both walkers thus answer 9999 when cancelled
            // and the number of uses otherwise.
            const int32_t result = list == 9999 ? 9999 : count;
            if (list != 9999) GlobalFree(list);
            return result;
        },
    };
    // The second walk starts from the state the first one left, so it also depends on the first
    // restoring everything. Each pass makes a new watcher, which starts with no texts and a fresh
    // cancel.
    for (Walker walk : walkers) {
        ProgressWatcher watcher(c.cancel);
        EXPECT_EQ(walk(frame), c.cancel ? 9999 : 0);
        if (c.cancel) {
            // The cancel is posted while the first name is being shown, so the second name must
            // never appear.
            EXPECT_THAT(watcher.texts(), testing::ElementsAre(names[0])) << "stopped at the next process";
        } else {
            EXPECT_THAT(watcher.texts(), testing::ElementsAreArray(names));
        }
        EXPECT_THAT(watcher.captions(), testing::Each(std::string("Wait")));
        // The organisation as it was: the same processes open, the same one current, the owner usable.
        EXPECT_EQ(GetProcessSlotState(small_.processes[0].id), ' ') << "the process the walk opened is closed";
        EXPECT_EQ(GetProcessSlotState(small_.processes[1].id), 'O');
        EXPECT_EQ(GetProcessSlotState(fresh), 'N');
        EXPECT_EQ(CurrentProcessId(), small_.processes[1].id);
        EXPECT_TRUE(IsWindowEnabled(frame));
        EXPECT_EQ(FindWindowA(nullptr, "Wait"), 0u) << "the progress window is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, WalkTest, testing::Values(WalkCase{"ToTheEnd", false}, WalkCase{"Cancelled", true}),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.label); });

// ---- The autosave ----

// Three open processes, each with a view and more elements than its file holds: the two of the
// small organisation and a new one. The second is current.
class AutosaveTest : public RecoveryFixture {
protected:
    // The order matters: the frame must exist before the views are made on it, and the file bytes
    // and folder names are taken last, after the processes have grown in memory but before
    // anything is saved.
    void SetUp() override {
        RecoveryFixture::SetUp();
        frame_ = makeFrame();
        for (const SmallProcess& p : small_.processes) {
            openAndGrow(p.id, 3);
            views_.push_back(giveView(p.id, frame_));
        }
        fresh_ = newProcess("Fresh");
        ASSERT_EQ(addElement(1, "Only step", 1), 0);
        views_.push_back(giveView(fresh_, frame_));
        ids_ = {small_.processes[0].id, small_.processes[1].id, fresh_};
        ASSERT_EQ(SelectCurrentProcess(small_.processes[1].id), 0);
        for (const SmallProcess& p : small_.processes) before_.push_back(FileBytes(path(p.fileName)));
        namesBefore_ = FolderNames(orgFolder_.path());
    }
    // Whether the process's file now holds its grown version.
    bool saved(size_t i) {
        // The new process has no earlier file to compare with, and before_ holds two entries only.
        // Its slot state tells instead: 'N' until it is saved, then 'O'.
        if (i == 2) return GetProcessSlotState(fresh_) == 'O';
        return FileBytes(path(small_.processes[i].fileName)) != before_[i];
    }

    HWND frame_ = 0;
    int32_t fresh_ = 0;
    // Indexed like ids_: 0 and 1 are the processes of the small organisation, 2 is the new one.
    std::vector<HWND> views_;
    std::vector<int32_t> ids_;
    std::vector<std::string> before_;
    std::vector<std::string> namesBefore_;
};

struct ChangedCase {
    const char* label;
    std::vector<bool> changed;   // the changed mark of each of the three processes' views
};

void PrintTo(const ChangedCase& c, std::ostream* os) { *os << c.label; }

class AutosaveChangedTest : public AutosaveTest, public testing::WithParamInterface<ChangedCase> {};

TEST_P(AutosaveChangedTest, ChangedProcessesOnly_AreSavedAndTheCurrentOneStaysCurrent) {
    const ChangedCase& c = GetParam();
    // The marks are set both ways, so a view that was already marked by the set-up cannot disturb
    // a case that expects no save.
    for (size_t i = 0; i < 3; ++i) markChanged(views_[i], c.changed[i]);
    ProgressWatcher watcher(false);
    AutosaveOpenProcesses();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(saved(i), c.changed[i]) << i;
        // This holds for all three: a saved process loses its mark, and the others had none.
        EXPECT_FALSE(isChanged(views_[i])) << i;
    }
    EXPECT_EQ(CurrentProcessId(), small_.processes[1].id);
    // Unchanged processes are shown too, so the three names appear even in the case where nothing
    // is saved.
    EXPECT_THAT(watcher.texts(), testing::ElementsAre(small_.processes[0].name, small_.processes[1].name, "Fresh"));
    EXPECT_THAT(watcher.captions(), testing::Each(std::string()));
    EXPECT_TRUE(IsWindowEnabled(frame_));
    EXPECT_TRUE(boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Marks, AutosaveChangedTest,
    testing::Values(ChangedCase{"FirstNotCurrent", {true, false, false}}, ChangedCase{"Current", {false, true, false}},
                    ChangedCase{"NewProcess", {false, false, true}}, ChangedCase{"None", {false, false, false}}),
    [](const testing::TestParamInfo<ChangedCase>& info) { return std::string(info.param.label); });

TEST_F(AutosaveTest, ReadOnlyOrganisation_IsNeverAutosaved) {
    // With every view marked, only the state of the organisation can hold the autosave back.
    for (HWND view : views_) markChanged(view, true);
    Organisation().writable = false;
    Organisation().readOnly = true;
    AutosaveOpenProcesses();
    // The new process has no file whose bytes could be compared; an unchanged list of names shows
    // that none was made for it.
    EXPECT_EQ(FolderNames(orgFolder_.path()), namesBefore_);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(FileBytes(path(small_.processes[i].fileName)), before_[i]);
    for (HWND view : views_) EXPECT_TRUE(isChanged(view));
    EXPECT_TRUE(boxTexts().empty()) << "no save was even tried";
}

TEST_F(AutosaveTest, FailedSave_KeepsTheChangedMark) {
    // Reporting 100 free bytes makes the save fail for lack of space without filling a disk.
    SetFreeDiskBytesQuery([](const std::string&) -> int64_t { return 100; });
    markChanged(views_[0], true);
    AutosaveOpenProcesses();
    // The replaced query is shared state that would outlast this test, so it is reset before the
    // checks.
    SetFreeDiskBytesQuery(nullptr);
    EXPECT_FALSE(saved(0));
    EXPECT_TRUE(isChanged(views_[0])) << "the process still counts as unsaved";
    // One process is marked, so exactly one message is expected.
    EXPECT_THAT(boxTexts(), testing::ElementsAre("There is insufficient space \n Can't Save"));
    EXPECT_EQ(CurrentProcessId(), small_.processes[1].id);
}

TEST_F(AutosaveTest, Cancelled_StopsAtTheNextProcess) {
    for (HWND view : views_) markChanged(view, true);
    ProgressWatcher watcher(true);
    AutosaveOpenProcesses();
    // The cancel arrives during the first process, whose save is still completed; the other two
    // keep their old state although they are marked.
    EXPECT_TRUE(saved(0));
    EXPECT_FALSE(saved(1));
    EXPECT_FALSE(saved(2));
    EXPECT_EQ(CurrentProcessId(), small_.processes[1].id);
    EXPECT_TRUE(IsWindowEnabled(frame_));
}

// A process the simulation generated and showed, marked changed, stays the user's to save: the
// autosave neither saves nor registers it, so closing it unsaved leaves nothing in the process list.
TEST_F(AutosaveTest, AGeneratedProcessNeverSaved_IsNeitherSavedNorRegistered) {
    namespace ph = records::process_header;
    records::RecordBuffer header(ph::size);
    header.set(ph::name, "(Generated) " + small_.processes[0].name);
    header.set(ph::process_kind, uint8_t{2});
    header.set(ph::generated_from, small_.processes[0].id);
    ASSERT_EQ(AddProcessSlot(header.data()), 0);
    // No id was put into the header, so it is read back after AddProcessSlot has filled it in.
    const int32_t generated = header.get(ph::id);
    ASSERT_EQ(addElement(1, "Take order", 1), 0);
    HWND view = giveView(generated, frame_);
    markChanged(view, true);
    // A second, ordinary changed process proves that the autosave really ran; without it the
    // checks on the generated one would also pass if nothing had happened.
    markChanged(views_[0], true);
    ASSERT_EQ(SelectCurrentProcess(small_.processes[1].id), 0);
    AutosaveOpenProcesses();
    EXPECT_TRUE(saved(0)) << "the other changed process is saved";
    EXPECT_EQ(GetProcessSlotState(generated), 'N');
    EXPECT_TRUE(isChanged(view)) << "it still counts as unsaved";
    std::vector<uint8_t> record(records::process_record::size.bytes, 0);
    // A status other than 0 means that no record was found for the generated process.
    EXPECT_NE(ReadProcessRecord(generated, record.data()), 0) << "registered in the process list";
    EXPECT_EQ(FolderNames(orgFolder_.path()), namesBefore_) << "no process file written";
    EXPECT_EQ(CurrentProcessId(), small_.processes[1].id);
}

// The frame's one-minute timer reaches the autosave when the interval is up.
TEST_F(AutosaveTest, FrameTimer_RunsTheAutosaveOfTheOpenProcesses) {
    markChanged(views_[0], true);
    OrgValues().autosaveMinutes = 2;
    // The frame's window long at offset 0 is cleared so that the ticks start from zero: with an
    // interval of 2, the first tick saves nothing and the second one saves.
    SetWindowLongA(frame_, 0, 0);
    AutosaveTick(frame_);
    EXPECT_FALSE(saved(0)) << "one minute of two";
    AutosaveTick(frame_);
    EXPECT_TRUE(saved(0));
    EXPECT_FALSE(saved(1));
}

}  // namespace
