// The process exceptions dialog over a real process: picking tasks, choices and causes, the checks
// on OK, what is stored (event records and links), the failure task, the cause hierarchy with a
// loop, a store that fails halfway, and printing every filled row.
#include "libs/tests/host_window_fixture.h"

#include "libs/exceptions/exception_dialog.h"
#include "libs/exceptions/exceptions.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_lock.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using namespace deviara;
using testing::ElementsAre;

// Drives the modal exceptions dialog against host tables that are built and read back as raw byte
// records. SetUp gives each test the same catalogue and one small process; run() hooks the dialog
// by its template name, lets the test act while it is open and returns once it has ended.
// Assertions inside the callback therefore see the live dialog, and those after run() see what was
// stored. Field offsets repeat between the helpers that write records and the tests that check
// them, so a change of layout has to be made in both.
std::vector<uint8_t> Named(size_t size, int32_t key, size_t nameAt, const std::string& name) {
    std::vector<uint8_t> r(size, 0);
    bytes::store_i32(r.data(), 0, key);
    std::memset(r.data() + nameAt, ' ', 36);
    std::memcpy(r.data() + nameAt, name.data(), name.size());
    return r;
}

// Refuses the n-th add to the event link table while set, as a full table would.
struct LinkRefusal {
    // The procedure that handled the host's messages before. A non-null value also tells TearDown
    // that the host window has to be given it back.
    WNDPROC previous = nullptr;
    // Matching adds still let through. With 2, the count goes to 1, then 0, then -1, so the third
    // add is the first one refused.
    int addsLeft = 0;
};
// A window procedure gets no pointer of ours, so the state lives in a function static. It outlasts
// a single test, which is why TearDown has to reset it.
LinkRefusal& Refusal() {
    static LinkRefusal state;
    return state;
}
LRESULT RefusingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // lParam is tested before it is read as a block, since the message may come without one.
    if (message == 2077 && lParam != 0) {
        const auto* block = reinterpret_cast<const uint8_t*>(lParam);
        // The decrement stands last in the chain, so writes to other tables and other operations
        // do not use up the count. Returning 0 here keeps the record from reaching the host at
        // all.
        if (bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 106 && --Refusal().addsLeft < 0) return 0;
    }
    return CallWindowProcA(Refusal().previous, window, message, wParam, lParam);
}

// Holds the client and the key of the process under test. The helpers write records straight into
// the tables, so a test can set up states that the dialog itself would not produce.
class ExceptionsTest : public HostWindowFixture {
protected:
    // The base class goes first because host_ has to exist before the client is pointed at it. The
    // process is selected before the elements are added, since addElement passes no process key.
    void SetUp() override {
        HostWindowFixture::SetUp();
        client_.setHostWindow(host_);
        // Causes (table 6, code type 18): Late, Lost; Broken under Late.
        for (auto [key, name] : {std::pair{201, "Late"}, std::pair{202, "Lost"}, std::pair{203, "Broken"}}) addCause(key, name);
        addCauseLink(1, 201, 203);
        // A multiple-choice decision's choices (table 47) and the decision (table 39).
        ASSERT_EQ(addOrgRecord(39, Named(56, 501, 4, "Approved?")), 0);
        // The integer at byte 40 ties each choice to decision 501. Key 71 is Yes and 72 is No; the
        // elements 11 and 12 below refer to the same two keys.
        for (auto [key, name] : {std::pair{71, "Yes"}, std::pair{72, "No"}}) {
            std::vector<uint8_t> choice = Named(78, key, 4, name);
            bytes::store_i32(choice.data(), 40, 501);
            ASSERT_EQ(addOrgRecord(47, choice), 0);
        }
        process_ = newProcess("Order Handling");
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        // The last argument is the number shown after the name: "02" gives "Check order--02",
        // while "00" gives plain "Ship goods". Kinds 1 and 4 turn up in the task list; 8 is the
        // decision and 12 its choices.
        addElement(1, "Check order", 1, "02");
        addElement(2, "Ship goods", 1, "00");
        addElement(3, "Send bill", 1, "03");
        addElement(4, "Collect", 4, "05");
        addElement(10, "Approve", 8, "01");
        // Definition 71 names the catalogue's choice, and 10 the decision element it belongs to.
        addElement(11, "Yes", 12, "", 71, 10);
        addElement(12, "No", 12, "", 72, 10);
    }
    // The host gets its own procedure back before the base class tears down, and previous is
    // cleared so that the next test does not restore a stale one.
    void TearDown() override {
        if (Refusal().previous) {
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Refusal().previous));
            Refusal().previous = nullptr;
        }
        HostWindowFixture::TearDown();
    }
    // One type byte comes first, so the key sits unaligned at byte 1 and the blank-padded 36-byte
    // name at 5. A failed ASSERT leaves just this helper; the caller runs on with the failure
    // recorded.
    void addCause(int32_t key, const char* name) {
        std::vector<uint8_t> r(69, 0);
        r[0] = 18;
        bytes::store_i32(r.data(), 1, key);
        std::memset(r.data() + 5, ' ', 36);
        std::memcpy(r.data() + 5, name, std::strlen(name));
        ASSERT_EQ(addOrgRecord(6, r), 0);
    }
    // Parent key at byte 4, child key at byte 9. The byte between them and the child is set to 3
    // for each link made here.
    void addCauseLink(int32_t key, int32_t parent, int32_t child) {
        std::vector<uint8_t> r(33, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, parent);
        r[8] = 3;
        bytes::store_i32(r.data(), 9, child);
        ASSERT_EQ(addOrgRecord(72, r), 0);
    }
    // Bytes not set here stay zero, among them the decision class at 259, so a decision added this
    // way counts as a multiple one until a test changes it. The name has to fit the 236 bytes
    // before the number.
    void addElement(int32_t key, const std::string& name, uint8_t kind, const std::string& number, int32_t definition = 0,
                    int32_t decision = 0) {
        std::vector<uint8_t> e(667, 0);
        bytes::store_i32(e.data(), 4, key);
        bytes::store_i32(e.data(), 8, definition);
        std::memset(e.data() + 12, ' ', 236);
        std::memcpy(e.data() + 12, name.data(), name.size());
        std::memcpy(e.data() + 248, number.data(), number.size());
        e[350] = kind;
        bytes::store_i32(e.data(), 384, decision);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    }
    // Runs the dialog, drives it, and presses OK (or Cancel) unless it ended meanwhile.
    void run(const std::function<void(CProcessExceptionsDlg&)>& drive, int end = IDOK) {
        // The handler has to be registered before the call below, which does not return until the
        // dialog has ended.
        presenter_->onDialog("#113", [&](HWND window) {
            CProcessExceptionsDlg* dialog = ExceptionsDialogOf(window);
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
            // drive may already have ended the dialog through OnOK, so the window is tested before
            // anything is sent to it.
            if (IsWindow(window)) SendMessageA(window, WM_COMMAND, end, 0);
            // If OK was refused the dialog is still open, and without this Cancel the modal call
            // would never return.
            if (IsWindow(window)) SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        // Blocks until the dialog closes; the handler above runs inside this call.
        CallExceptionDlg(frame_, host_);
    }
    // The row is looked up afresh on each call, so an index stays usable after a row was deleted.
    // There is no bounds check: i has to be below the number of rows.
    static HTLITEM Row(CProcessExceptionsDlg& d, size_t i) { return d.Table().tree.Children(TLI_ROOT)[i]; }
    // Returns the first item in tree order with exactly this text, so "Yes" means the one under
    // the first decision that has it. No match gives 0.
    static HTLITEM Item(ExceptionTreeList& list, const std::string& text) {
        for (HTLITEM item : list.tree.Descendants(TLI_ROOT))
            if (list.tree.Text(item) == text) return item;
        return 0;
    }
    // EndTaskEdit takes a position in the task list and not an element key, so the key is turned
    // into its index; -1 when the task is not offered.
    static int TaskIndex(CProcessExceptionsDlg& d, int32_t key) {
        for (size_t i = 0; i < d.TaskChoices().size(); ++i)
            if (d.TaskChoices()[i].key == key) return static_cast<int>(i);
        return -1;
    }
    // Fills row i with the task, the choice and the cause as the user picks them.
    static void fill(CProcessExceptionsDlg& d, size_t i, int32_t task, const char* choice, const char* cause) {
        // PickChoice and PickCause are given no row, so the click comes first to make row i the
        // one they fill.
        d.ClickRow(Row(d, i));
        // A zero task or a null choice or cause leaves that column alone, which is how the tests
        // make incomplete rows.
        if (task) d.EndTaskEdit(Row(d, i), TaskIndex(d, task));
        if (choice) d.PickChoice(Item(d.Choices(), choice));
        if (cause) d.PickCause(Item(d.Causes(), cause));
    }
public:
    // CB_SELECTSTRING matches by prefix, starting at the top because of the -1. Selecting by
    // message does not notify the parent, so CBN_SELCHANGE is sent by hand; without it the dialog
    // would not learn of the choice.
    static void selectFailure(CProcessExceptionsDlg& d, const std::string& text) {
        HWND combo = GetDlgItem(d.Window(), exceptions_id::Failure);
        SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        // The blank entry is chosen by its position, index 0, rather than by text.
        if (text.empty()) SendMessageA(combo, CB_SETCURSEL, 0, 0);
        SendMessageA(d.Window(), WM_COMMAND, MAKEWPARAM(exceptions_id::Failure, CBN_SELCHANGE), static_cast<LPARAM>(combo));
    }
protected:
    // The lock is a temporary, gone at the end of the statement, so it is not held while a later
    // dialog runs.
    std::vector<std::vector<uint8_t>> table(int32_t number) { return HostTableLock(client_, number, 0).records(100); }
    // Reads up to the first zero byte, so it suits just those fields that are zero-terminated.
    static std::string Text(const std::vector<uint8_t>& r, size_t at) { return std::string(reinterpret_cast<const char*>(r.data()) + at); }

    HostServiceClient client_;
    int32_t process_ = 0;
};

// The trees are compared in walking order, parent before child: Broken follows Late because of the
// cause link, not by its key. The decision and its choices must be missing from the task list. It
// ends with Cancel, so nothing is stored.
TEST_F(ExceptionsTest, Open_ListsTheDecisionsCausesTasksAndFiftyEmptyRows) {
    run([&](CProcessExceptionsDlg& d) {
        std::vector<std::string> choices, causes, tasks;
        for (HTLITEM item : d.Choices().tree.Descendants(TLI_ROOT)) choices.push_back(d.Choices().tree.Text(item));
        for (HTLITEM item : d.Causes().tree.Descendants(TLI_ROOT)) causes.push_back(d.Causes().tree.Text(item));
        for (const ElementEntry& e : d.TaskChoices()) tasks.push_back(e.name);
        EXPECT_THAT(choices, ElementsAre("Approve--01", "Yes", "No"));
        EXPECT_THAT(causes, ElementsAre("Late", "Broken", "Lost"));
        EXPECT_THAT(tasks, ElementsAre("Check order--02", "Ship goods", "Send bill--03", "Collect--05"));
        EXPECT_EQ(d.Table().tree.Children(TLI_ROOT).size(), 50u);
        EXPECT_FALSE(d.ExceptionProcess());
    }, IDCANCEL);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// A decision's kind of branching is its 32-bit class at element byte 259 (0 multiple, 2 two-way),
// not its Exclusive/Inclusive/Complex type at byte 510: a multiple decision typed Complex still
// lists its choice elements, and a two-way one typed Exclusive lists the choices of its links.
TEST_F(ExceptionsTest, Open_BranchesByTheDecisionClassAt259_NotTheTypeAt510) {
    std::vector<uint8_t> approve;
    {
        // The lock has a scope of its own so that it is gone before the update below writes to the
        // same table.
        HostTableLock elements(client_, 15, 1);
        for (const auto& e : elements.records(667))
            if (bytes::load_i32(e.data(), 4) == 10) approve = e;
    }
    ASSERT_EQ(approve.size(), 667u);
    // Just the type at 510 changes. The class at 259 is still 0, so the choices must go on coming
    // from elements 11 and 12.
    approve[510] = 2;
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 1, 1, approve.data()).status, 0);
    addElement(20, "Paid", 8, "04");
    std::vector<uint8_t> paid;
    {
        HostTableLock elements(client_, 15, 1);
        for (const auto& e : elements.records(667))
            if (bytes::load_i32(e.data(), 4) == 20) paid = e;
    }
    ASSERT_EQ(paid.size(), 667u);
    bytes::store_i32(paid.data(), 259, 2);
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 1, 1, paid.data()).status, 0);
    // The links name the choices in reverse, 72 before 71. "No" before "Yes" under Paid therefore
    // shows that the links were followed and not the choice table, which would give Yes first.
    for (auto [key, choice] : {std::pair{31, 72}, std::pair{32, 71}}) {
        std::vector<uint8_t> link(137, 0);
        bytes::store_i32(link.data(), 0, key);
        bytes::store_i32(link.data(), 12, 20);
        bytes::store_i32(link.data(), 20, 2);
        bytes::store_i32(link.data(), 64, choice);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, link.data()).status, 0);
    }
    run([&](CProcessExceptionsDlg& d) {
        std::vector<std::string> choices;
        for (HTLITEM item : d.Choices().tree.Descendants(TLI_ROOT)) choices.push_back(d.Choices().tree.Text(item));
        EXPECT_THAT(choices, ElementsAre("Approve--01", "Yes", "No", "Paid--04", "No", "Yes"));
    }, IDCANCEL);
}

// A two-way decision drawn without connectors has no connector links (none are kept for it in the
// saved process): its choices are its decision's own, Yes and No.
TEST_F(ExceptionsTest, Open_ATwoWayDecisionWithoutConnectorLinks_ListsItsDecisionsChoices) {
    // Definition 501 is what leads to the choices here: the records with 501 at byte 40 are 71 and
    // 72, giving Yes, then No.
    addElement(20, "Paid", 8, "04", 501);
    std::vector<uint8_t> paid;
    {
        HostTableLock elements(client_, 15, 1);
        for (const auto& e : elements.records(667))
            if (bytes::load_i32(e.data(), 4) == 20) paid = e;
    }
    ASSERT_EQ(paid.size(), 667u);
    bytes::store_i32(paid.data(), 259, 2);
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 1, 1, paid.data()).status, 0);
    run([&](CProcessExceptionsDlg& d) {
        std::vector<std::string> choices;
        for (HTLITEM item : d.Choices().tree.Descendants(TLI_ROOT)) choices.push_back(d.Choices().tree.Text(item));
        EXPECT_THAT(choices, ElementsAre("Approve--01", "Yes", "No", "Paid--04", "Yes", "No"));
    }, IDCANCEL);
}

// Each case opens a new dialog, breaks one rule and calls OnOK directly so that its result can be
// checked. The dialog must stay open, tell exactly one message and store nothing.
TEST_F(ExceptionsTest, OK_ChecksTheRowsAndStaysOpen) {
    struct Case {
        const char* name;
        std::function<void(ExceptionsTest&, CProcessExceptionsDlg&)> fillRows;
        const char* message;
    };
    const Case cases[] = {
        {"the same task twice",
         [](ExceptionsTest&, CProcessExceptionsDlg& d) {
             fill(d, 0, 1, "Yes", "Late");
             fill(d, 1, 1, "No", "Lost");
         },
         "Duplicated Task"},
        {"row 2 empty, row 3 filled",
         [](ExceptionsTest&, CProcessExceptionsDlg& d) {
             // Rows 0 and 2 are complete, so the gap at index 1 is the one thing wrong.
             fill(d, 0, 1, "Yes", "Late");
             fill(d, 2, 3, "No", "Lost");
         },
         "Can't leave an empty row"},
        {"task and choice, no cause", [](ExceptionsTest&, CProcessExceptionsDlg& d) { fill(d, 0, 1, "Yes", nullptr); },
         "Incomplete Entry."},
        {"a cause without a choice", [](ExceptionsTest&, CProcessExceptionsDlg& d) { fill(d, 0, 2, nullptr, "Late"); },
         "Incomplete Entry."},
        {"failure task also in a row",
         [](ExceptionsTest& t, CProcessExceptionsDlg& d) {
             // Element 1 is shown as "Check order--02", so the failure box names the task that row
             // 0 already holds.
             fill(d, 0, 1, "Yes", "Late");
             t.selectFailure(d, "Check order--02");
         },
         "Failure Task is Duplicated Task"},
    };
    for (const Case& c : cases) {
        // Boxes of the previous case would otherwise count towards the single one expected below.
        presenter_->clear();
        run([&](CProcessExceptionsDlg& d) {
            c.fillRows(*this, d);
            EXPECT_FALSE(d.OnOK()) << c.name;
            // For a duplicate, both rows concerned must be selected, not just the later one.
            if (std::string(c.message) == "Duplicated Task") {
                EXPECT_TRUE(d.Table().tree.IsSelected(Row(d, 0)));
                EXPECT_TRUE(d.Table().tree.IsSelected(Row(d, 1)));
            }
        }, IDCANCEL);
        ASSERT_EQ(presenter_->boxes().size(), 1u) << c.name;
        EXPECT_EQ(presenter_->boxes()[0].text, c.message) << c.name;
        EXPECT_EQ(presenter_->boxes()[0].caption, "Deviara");
        EXPECT_TRUE(table(106).empty()) << c.name << ": nothing stored";
    }
}

// Covers the stored bytes and then a round trip: three rows and a failure entry must give four
// events with four links, come back in a second dialog, and be replaced when saved again.
TEST_F(ExceptionsTest, OK_StoresEventsAndLinksAndTheBlankFailure) {
    run([&](CProcessExceptionsDlg& d) {
        fill(d, 0, 1, "Yes", "Late");
        fill(d, 1, 3, "No", "Broken");
        fill(d, 2, 4, "Yes", "Lost");
        // Choosing the blank entry is itself a choice and stores a fourth record pair. Leaving the
        // box alone stores none, as the next test shows with one row and one link.
        selectFailure(d, "");
        EXPECT_TRUE(d.ExceptionProcess());
        EXPECT_TRUE(d.OnOK());
    });
    EXPECT_TRUE(presenter_->boxes().empty());
    const auto events = table(105);
    const auto links = table(106);
    ASSERT_EQ(events.size(), 4u);
    ASSERT_EQ(links.size(), 4u);
    std::vector<std::string> linkNames;
    // Just the three row records; the failure entry comes last and differs in kind, so it is
    // checked on its own below.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i][40], 3) << "category";
        EXPECT_EQ(links[i][44], 2) << "link kind";
        EXPECT_EQ(bytes::load_i32(links[i].data(), 4), bytes::load_i32(events[i].data(), 0));
        linkNames.push_back(Text(links[i], 8));
    }
    // Each name ends in its own record's key. With link key 7 the link would be "Check
    // order--02_7X"; the event has the same form with the event's key and no X.
    const std::string k0 = std::to_string(bytes::load_i32(links[0].data(), 0));
    EXPECT_EQ(linkNames[0], "Check order--02_" + k0 + "X");
    EXPECT_EQ(Text(events[0], 4), "Check order--02_" + std::to_string(bytes::load_i32(events[0].data(), 0)));
    // Byte 43 holds the element key, 3 for "Send bill"; byte 42 holds the element's kind, 4 for
    // "Collect".
    EXPECT_EQ(bytes::load_i32(events[1].data(), 43), 3);
    EXPECT_EQ(events[2][42], 4) << "a sub-process";
    // The link stores the catalogue's keys, choice 72 and cause 203, and not the key of choice
    // element 12.
    EXPECT_EQ(bytes::load_i32(links[1].data(), 82), 72);
    EXPECT_EQ(bytes::load_i32(links[1].data(), 86), 203);
    // The blank failure entry: element key -1, kind 0xFF, a link of kind 3.
    EXPECT_EQ(links[3][44], 3);
    EXPECT_EQ(events[3][42], 0xFF);
    EXPECT_EQ(bytes::load_i32(events[3].data(), 43), -1);
    std::array<uint8_t, 734> record{};
    ASSERT_EQ(ReadOpenProcessRecord(process_, record.data()), 0);
    EXPECT_EQ(record[694], 1) << "an exception process";

    // Reopened: the rows come back complete and the blank failure entry is selected.
    run([&](CProcessExceptionsDlg& d) {
        EXPECT_EQ(d.Table().tree.Text(Row(d, 0), 1), "Check order--02");
        // The row shows the decision's catalogue name, "Approved?", joined by a dot to the choice,
        // while the tree shows the element's name "Approve--01".
        EXPECT_EQ(d.Table().tree.Text(Row(d, 1), 3), "Approved?.No");
        EXPECT_EQ(d.Table().tree.Text(Row(d, 1), 4), "Broken");
        EXPECT_EQ(d.Table().tree.Text(Row(d, 2), 2), "Sub-Process");
        // An empty first column means the row is good; a bad one carries an "X" there.
        EXPECT_EQ(d.Table().tree.Text(Row(d, 0), 0), "");
        HWND combo = GetDlgItem(d.Window(), exceptions_id::Failure);
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0) << "the blank entry";
        // Saved again: the earlier records are replaced, not added to.
        EXPECT_TRUE(d.OnOK());
    });
    EXPECT_EQ(table(105).size(), 4u);
    EXPECT_EQ(table(106).size(), 4u);
}

TEST_F(ExceptionsTest, StoredRowWithAVanishedChoice_IsMarkedAndMustBeDeleted) {
    run([&](CProcessExceptionsDlg& d) {
        fill(d, 0, 1, "Yes", "Late");
        EXPECT_TRUE(d.OnOK());
    });
    auto links = table(106);
    ASSERT_EQ(links.size(), 1u);
    // No choice has key 999, so the stored link now points at nothing.
    bytes::store_i32(links[0].data(), 82, 999);
    {
        const HostTableLock keyed(client_, 106, 0);
        ASSERT_EQ(client_.RequestWriteRepoRecord(2, 106, links[0].data()), 0);
    }
    run([&](CProcessExceptionsDlg& d) {
        EXPECT_EQ(d.Table().tree.Text(Row(d, 0), 0), "X");
        // Just the dot between decision and choice is left, as neither name could be found.
        EXPECT_EQ(d.Table().tree.Text(Row(d, 0), 3), ".");
        EXPECT_FALSE(d.OnOK());
        d.ClickRow(Row(d, 0));
        // The list stays at 50 rows after the delete, so an empty row must take the place of the
        // removed one. OK then succeeds with no rows and leaves no links behind.
        d.DeleteSelectedRow();
        EXPECT_EQ(d.Table().tree.Children(TLI_ROOT).size(), 50u);
        EXPECT_TRUE(d.OnOK());
    });
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Please delete bad rows first.");
    EXPECT_TRUE(table(106).empty());
}

TEST_F(ExceptionsTest, CauseLoop_ToldOnceAndCutBelowItsRoot) {
    addCause(301, "Root");
    addCause(302, "Alpha");
    addCause(303, "Beta");
    // The links run Root to Alpha, Alpha to Beta and Beta back to Alpha, so only the last one
    // closes the loop.
    addCauseLink(11, 301, 302);
    addCauseLink(12, 302, 303);
    addCauseLink(13, 303, 302);
    run([&](CProcessExceptionsDlg& d) {
        std::vector<std::string> shape;
        // A top-level item has depth 1, so taking one away leaves it without dots; Beta at depth 3
        // gets two.
        for (HTLITEM item : d.Causes().tree.Descendants(TLI_ROOT))
            shape.push_back(std::string(static_cast<size_t>(d.Causes().tree.Depth(item) - 1), '.') + d.Causes().tree.Text(item));
        EXPECT_THAT(shape, ElementsAre("Late", ".Broken", "Lost", "Root", ".Alpha", "..Beta"));
    }, IDCANCEL);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Recursive loop has been detected and adjusted");
}

TEST_F(ExceptionsTest, AStoreThatFailsHalfway_KeepsTheStoredExceptionsAndTheDialogOpen) {
    run([&](CProcessExceptionsDlg& d) {
        fill(d, 0, 1, "Yes", "Late");
        fill(d, 1, 2, "No", "Lost");
        EXPECT_TRUE(d.OnOK());
    });
    // Whole records are kept, so the comparison at the end would notice a single changed byte or a
    // new key.
    const auto eventsBefore = table(105);
    const auto linksBefore = table(106);
    ASSERT_EQ(linksBefore.size(), 2u);
    Refusal().addsLeft = 2;  // the third new link finds the table full
    // The host is hooked only after the first save, so that save's links do not use up the count.
    Refusal().previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefusingHostProc)));
    run([&](CProcessExceptionsDlg& d) {
        d.ClickRow(Row(d, 0));
        // The second stored row moves up to index 0, which leaves 1 and 2 free for the fills
        // below. That makes three links to write: two go in and the third is refused.
        d.DeleteSelectedRow();
        fill(d, 1, 3, "Yes", "Broken");
        fill(d, 2, 4, "No", "Late");
        EXPECT_FALSE(d.OnOK());
        EXPECT_TRUE(IsWindow(d.Window())) << "the dialog stays open";
    }, IDCANCEL);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("could not be saved"), std::string::npos);
    // Equal tables prove that the new records written before the refusal were taken out again and
    // the earlier ones kept.
    EXPECT_EQ(table(105), eventsBefore);
    EXPECT_EQ(table(106), linksBefore);
}

TEST_F(ExceptionsTest, NothingChosen_StoresNoRowsAndClearsTheExceptionProcessByte) {
    std::array<uint8_t, 734> record{};
    ASSERT_EQ(ReadOpenProcessRecord(process_, record.data()), 0);
    // The byte is set by hand first, so finding 0 afterwards shows that OK cleared it and that it
    // was not merely never set.
    record[694] = 1;
    ASSERT_EQ(WriteOpenProcessRecord(process_, record.data()), 0);
    run([&](CProcessExceptionsDlg& d) { EXPECT_TRUE(d.OnOK()); });
    ASSERT_EQ(ReadOpenProcessRecord(process_, record.data()), 0);
    EXPECT_EQ(record[694], 0);
    EXPECT_TRUE(table(106).empty());
    run([&](CProcessExceptionsDlg& d) {
        selectFailure(d, "Ship goods");
        EXPECT_TRUE(d.ExceptionProcess()) << "a failure task alone makes an exception process";
        EXPECT_EQ(d.Table().tree.Children(TLI_ROOT).size(), 50u);
    }, IDCANCEL);
}

TEST_F(ExceptionsTest, Print_EveryFilledRow) {
    EnsureGuiForTests();
    TempFolder output;
    // The printed PDF goes to the temporary folder, where the test then looks for it.
    WriteProfileStringA("procyra", "PrintFolder", output.path().c_str());
    PrintDialogAnswer toPdf;
    toPdf.choice.printer = "PDF";
    presenter_->answerPrint(toPdf);
    run([&](CProcessExceptionsDlg& d) {
        // Twelve rows, beyond the ten the print once stopped at.
        for (size_t i = 0; i < 12; ++i) {
            // The fixture has four tasks, too few for twelve rows, so the row data and the visible
            // text are set directly and the print is called without OK's checks.
            auto* row = static_cast<TableRowData*>(d.Table().tree.Data(Row(d, i)));
            row->elementKey = static_cast<int32_t>(100 + i);
            d.Table().tree.SetText(Row(d, i), 1, "Row " + std::to_string(i + 1));
        }
        d.PrintRows();
    }, IDCANCEL);
    const std::string pdf = output.file("Tree Contents.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::string text;
    // The text is taken from the PDF by the pdftotext command. If the pipe cannot be opened, the
    // text stays empty and the expectations below fail.
    FILE* pipe = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
    char line[512];
    while (pipe && std::fgets(line, sizeof line, pipe)) text += line;
    if (pipe) pclose(pipe);
    for (const char* expected : {"Process Exceptions", "Page 1 of 1", "Task", "Cause", "Row 1", "Row 12"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find("Row 13"), std::string::npos);
}

}  // namespace
