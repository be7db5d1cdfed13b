// The processes tree over open processes of a real organisation: call loops, self-calls and calls
// of missing processes marked red with the message once, tasks below their process, locking
// without a selection, and a "Fix" that asks first.
#include "libs/tests/host_window_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "libs/trees/processes_tree.h"
#include "libs/trees/trees.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testing::UnorderedElementsAre;
namespace el = records::element_record;

class ProcessesTreeTest : public HostWindowFixture {
protected:
    // A sub-process element of the process `in` that calls `called`.
    void addCall(int32_t in, int32_t key, int32_t called, const char* name) {
        ASSERT_EQ(SelectCurrentProcess(in), 0);
        records::RecordBuffer element(el::size);
        element.set(el::key, key);
        element.set(el::name, name);
        element.set(el::kind, static_cast<uint8_t>(4));
        element.set(el::process, called);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, element.data()).status, 0);
        ASSERT_EQ(drawElementShape(key, 4), 0);
    }
    void addTask(int32_t in, int32_t key, const char* name) {
        ASSERT_EQ(SelectCurrentProcess(in), 0);
        ASSERT_EQ(addElement(key, name, 1), 0);
    }
    // Saves the process so that the organisation lists it; closes it unless `keepOpen`.
    void store(int32_t id, bool keepOpen = false) {
        ASSERT_EQ(SaveProcess(id, true), 0);
        if (!keepOpen) { ASSERT_EQ(CloseProcess(id), 0); }
        presenter_->clear();
    }
    void run(const std::function<void(CProcessesTreeDlg&)>& drive, int end = IDCANCEL) {
        presenter_->onDialog("#1008", [&](HWND window) {
            auto* dialog = dynamic_cast<CProcessesTreeDlg*>(TreeDialogOf(window));
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
            if (IsWindow(window)) SendMessageA(window, WM_COMMAND, end, 0);
            if (IsWindow(window)) SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        CallProcessesTree(0, frame_, host_, 0);
    }
    static std::vector<std::string> shape(CProcessesTreeDlg& d) {
        std::vector<std::string> out;
        for (HTLITEM item : d.Tree().Descendants(TLI_ROOT)) {
            const HTLITEM parent = d.Tree().Parent(item);
            out.push_back(d.Tree().Text(item) + "<" + (parent == TLI_ROOT ? std::string() : d.Tree().Text(parent)) + ":" +
                          std::to_string(d.Tree().Image(item)));
        }
        return out;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& box : presenter_->boxes()) out.push_back(box.text);
        return out;
    }
};

TEST_F(ProcessesTreeTest, LoopsSelfCallsAndMissingProcesses_AreMarkedRed_WithOneMessage) {
    const int32_t a = newProcess("Alpha");
    const int32_t b = newProcess("Beta");
    const int32_t c = newProcess("Self");
    const int32_t d = newProcess("Caller");
    ASSERT_TRUE(a && b && c && d);
    addCall(a, 1, b, "to beta");
    addCall(b, 1, a, "to alpha");
    addCall(c, 1, c, "again");
    addCall(d, 1, 99999, "nowhere");
    addTask(d, 2, "Check");
    store(a);
    store(b, true);
    store(c);
    store(d, true);
    run([&](CProcessesTreeDlg& dlg) {
        EXPECT_THAT(shape(dlg), UnorderedElementsAre("Alpha<:3", "Beta<Alpha:9", "Self<:9", "Caller<:9", "Check<Caller:5"));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Processes have loop detected and marked by red"});
        EXPECT_TRUE(dlg.LoopFound());
    });
    EXPECT_EQ(CurrentProcessId(), d) << "the current process is the same after the graph is read";
}

TEST_F(ProcessesTreeTest, AProcessThatCannotBeOpened_IsMarked_NeverReadFromTheCurrentOne) {
    const int32_t real = newProcess("Real");
    ASSERT_TRUE(real);
    addTask(real, 2, "Check");
    store(real, true);
    // Listed by the organisation, but without a process file.
    std::vector<uint8_t> ghost(734, 0);
    bytes::store_i32(ghost.data(), 0, 4242);
    std::memset(ghost.data() + 141, ' ', 40);
    std::memcpy(ghost.data() + 141, "Ghost", 5);
    ASSERT_EQ(addOrgRecord(45, ghost), 0);
    run([&](CProcessesTreeDlg& dlg) {
        EXPECT_THAT(shape(dlg), UnorderedElementsAre("Real<:3", "Check<Real:5", "Ghost<:9"));
    });
    EXPECT_EQ(CurrentProcessId(), real);
}

TEST_F(ProcessesTreeTest, Lock_MakesTheLoopImageTen_UnlockWithoutSelectionSaysSo) {
    const int32_t a = newProcess("Alpha");
    const int32_t b = newProcess("Beta");
    addCall(a, 1, b, "to beta");
    addCall(b, 1, a, "to alpha");
    store(a);
    store(b, true);
    run([&](CProcessesTreeDlg& dlg) {
        presenter_->clear();
        dlg.Tree().ClearSelection();
        dlg.OnCopy();
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"No selected processes to lock"});
        HTLITEM beta = 0;
        for (HTLITEM item : dlg.Tree().Descendants(TLI_ROOT))
            if (dlg.Tree().Text(item) == "Beta") beta = item;
        dlg.Tree().Select(beta, true);
        dlg.OnMove();
        EXPECT_EQ(dlg.Tree().Image(beta), 10);
    });
    std::vector<uint8_t> record(800, 0);
    ASSERT_EQ(ReadOpenProcessRecord(b, record.data()), 0);
    EXPECT_EQ(record[564], 1);
}

TEST_F(ProcessesTreeTest, Fix_ListsTheDuplicatesAndAsks_CancelRemovesNothing) {
    const int32_t a = newProcess("Alpha");
    const int32_t b = newProcess("Dup");
    const int32_t c = newProcess("Dup");
    addCall(a, 1, c, "call");
    store(a);
    store(b);
    store(c);
    run([&](CProcessesTreeDlg& dlg) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg.Window(), 9008)));
        presenter_->clear();
        presenter_->answer(IDCANCEL);
        dlg.OnShiftUp();
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_NE(boxTexts()[0].find("Dup"), std::string::npos);
        EXPECT_EQ(dlg.Tree().Descendants(TLI_ROOT).size(), 3u);
    });
}

// Choosing a level keeps it chosen in the list: the buttons' update rebuilds the list for the tree's
// depth but selects the same entry again.
TEST_F(ProcessesTreeTest, ChosenLevel_StaysChosen) {
    const int32_t a = newProcess("Alpha");
    const int32_t b = newProcess("Beta");
    addCall(a, 1, b, "to beta");
    addTask(b, 2, "Check");
    store(a);
    store(b, true);
    run([&](CProcessesTreeDlg& dlg) {
        HWND levels = GetDlgItem(dlg.Window(), 1015);
        EXPECT_EQ(SendMessageA(levels, CB_GETCURSEL, 0, 0), 1);
        for (int entry : {0, 2, 3}) {
            SendMessageA(levels, CB_SETCURSEL, entry, 0);
            SendMessageA(dlg.Window(), WM_COMMAND, MAKEWPARAM(1015, CBN_SELCHANGE), static_cast<LPARAM>(levels));
            EXPECT_EQ(SendMessageA(levels, CB_GETCURSEL, 0, 0), entry);
        }
    });
}

}  // namespace
