// The process information and schedule pages over the working copies of the current process (what
// validation takes and refuses, the schedule page's refresh and decision choices, the save), the
// sub-process routines (existence, renaming closed and open processes, the current process kept),
// and the sub-process element's dialog driven headless. Numbers are stated as literals.
#include "app/objectpages/tests/collaboration_host.h"
#include "app/objectpages/tests/dialog_screenshots.h"
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/process_services.h"
#include "app/objectpages/task/staff_page.h"
#include "app/objectpages/task/task_details.h"
#include "app/objectpages/task/workflow_settings.h"
#include "app/orgdialogs/org_services.h"

#include "app/base/frame_state.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/date_time_entry.h"
#include "app/repository/list_fillers.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/profile.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/window.h"
#include "platform/testing/render_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A window procedure carries no test object, so the commands it sees are kept in this function's
// static list. SetUp empties the list before each test.
std::vector<UINT>& FrameCommands() {
    static std::vector<UINT> commands;
    return commands;
}
// Stands in for the main frame. It notes the low word of WM_COMMAND, the command id, so that a
// test can count commands such as 1310, and leaves the handling to the default procedure.
LRESULT CALLBACK RecordingFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) FrameCommands().push_back(static_cast<UINT>(LOWORD(wParam)));
    return DefWindowProcA(window, message, wParam, lParam);
}

// Process ids handed to the retitler that SetUp installs, in call order. Tests compare the whole
// list, so a repeated or extra call fails them too.
std::vector<int32_t>& Retitled() {
    static std::vector<int32_t> ids;
    return ids;
}

// Takes a fixed-width field with its padding and does not stop at a null byte. Comparisons
// therefore check the blanks as well, as in an abbreviation stored as "ABC" and seven blanks.
std::string StoredBytes(const uint8_t* record, size_t offset, size_t width) {
    return std::string(reinterpret_cast<const char*>(record + offset), width);
}

// Common shape of the small organisation records here: the key at 0 and a name at nameAt, filled
// with blanks or cut to exactly 35 characters. The other bytes are zero, and callers set the
// fields of their table afterwards.
std::vector<uint8_t> ProcessTestRecord(size_t size, int32_t key, const std::string& name, size_t nameAt = 4) {
    std::vector<uint8_t> r(size, 0);
    bytes::store_i32(r.data(), 0, key);
    std::string padded = name;
    padded.resize(35, ' ');
    std::memcpy(r.data() + nameAt, padded.data(), 35);
    return r;
}

// The typed form of a stored date and time, as the page shows it.
std::string TypedStamp(const char* stamp) {
    char text[300] = {};
    FormatTypedValueForOutput(10, stamp, text, 0);
    return text;
}

// Shared ground for the page tests. currentProcess makes a process current and fills the global
// working copies, open creates a page as a child of host_, and send drives that page with its
// messages. The frame and the retitler are replaced by recorders, so that effects outside the page
// can be checked. The working copies are one global set: pages opened in the same test share them.
class ProcessPagesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        small_ = createSmallOrganisation();
        ResetObjectDialogHostForTest();
        RegisterProcessInfoPages(GetModuleHandle(nullptr));
        RegisterProcessElementPages(GetModuleHandle(nullptr));
        WNDCLASSA c{};
        c.lpfnWndProc = RecordingFrameProc;
        c.lpszClassName = "RecordingProcessFrame";
        // The class stays registered after the first test, so later calls fail, and
        // CreateWindowExA then uses the class that is already there. The result is therefore not
        // checked.
        RegisterClassA(&c);
        frame_ = CreateWindowExA(0, "RecordingProcessFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
        Frame().frame = frame_;
        FrameCommands().clear();
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
        Retitled().clear();
        previousRetitler_ = SetProcessWindowRetitler([](int32_t id) { Retitled().push_back(id); });
    }
    // Pages get message 1176 and are destroyed while their host still exists, since destroying the
    // host would destroy its children first. Frame().frame is cleared before the window goes, so
    // that it does not hold a dead handle. editingMode is global and goes back to 0 because
    // several tests change it.
    void TearDown() override {
        SetProcessWindowRetitler(previousRetitler_);
        for (HWND page : pages_) {
            SendMessageA(page, 1176, 0, 0);
            DestroyWindow(page);
        }
        DestroyWindow(host_);
        Frame().frame = 0;
        DestroyWindow(frame_);
        ResetObjectDialogHostForTest();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }

    // A new current process of the kind, with the working copies read as the page-set builder does.
    int32_t currentProcess(const std::string& name, uint8_t kind) {
        const int32_t id = newProcess(name, kind);
        EXPECT_NE(id, 0);
        EXPECT_EQ(SelectCurrentProcess(id), 0);
        readWorkingCopies();
        return id;
    }
    // Reads the header, record and settings of the current process into the global copies; the
    // record comes before the settings, whose key stands at offset 643 of it. Unsaved edits in the
    // copies are lost, which table-driven tests use to start each case afresh. A failed read
    // leaves only this helper, not the test.
    static void readWorkingCopies() {
        ObjectDialogData& d = ObjectDialogWorkingData();
        ASSERT_EQ(ReadProcessHeader(CurrentProcessId(), d.processHeader), 0);
        ASSERT_EQ(ReadOpenProcessRecord(CurrentProcessId(), d.processRecord), 0);
        ReadOrNewWorkflowSettings(bytes::load_i32(d.processRecord, 643), 0, d.settings);
        d.headerKind = d.processHeader[240];
    }
    // Creates the page under host_, which is never shown. The handle goes into pages_, so TearDown
    // destroys it and a test may open several pages without cleaning up.
    HWND open(const char* name) {
        HWND page = CreateDialogParamA(GetModuleHandle(nullptr), name, host_, TabPatInfoDlgProc, 0);
        EXPECT_NE(page, 0u);
        pages_.push_back(page);
        return page;
    }
    // The page answers through the int that lParam points to: 0 accepts and 1 refuses. It starts
    // at -1, so a page that ignores the message is not taken for one that agreed. 1174 validates,
    // 1175 saves and 1178 is sent when the page is shown.
    static int32_t send(HWND page, UINT message) {
        int refused = -1;
        SendMessageA(page, message, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    static std::string text(HWND page, int id) {
        char buffer[400] = {};
        GetDlgItemTextA(page, id, buffer, sizeof buffer);
        return buffer;
    }
    static const uint8_t* header() { return ObjectDialogWorkingData().processHeader; }
    static const uint8_t* record() { return ObjectDialogWorkingData().processRecord; }

    SmallOrganisation small_;
    HWND frame_ = 0;
    HWND host_ = 0;
    std::vector<HWND> pages_;
    ProcessWindowRetitleFn previousRetitler_ = nullptr;
};

// Each case types a name and an abbreviation and expects a code. 25885 means a name over 235
// bytes, 4 a name already taken, 1127 an abbreviation over 10 characters and 2 a blank name. On
// refusal the focus must stand on the control at fault, 450 for the name or 451 for the
// abbreviation.
TEST_F(ProcessPagesTest, InformationPageTakesOrRefusesNameAndAbbreviation) {
    const int32_t own = currentProcess("Main", 3);
    ASSERT_NE(newProcess("Other Open", 3), 0);
    ASSERT_EQ(SelectCurrentProcess(own), 0);
    const std::string longest(235, 'n');
    struct Case {
        std::string name;
        std::string abbreviation;
        int32_t code;
        int focus;
        std::string storedAbbreviation;  // record 565, 10 bytes
    } cases[] = {
        {longest, "ABC", 0, 0, "ABC       "},
        {longest + "x", "", 25885, 450, ""},
        {"Order Handling", "", 4, 450, ""},  // a closed process of the organisation
        {"Other Open", "", 4, 450, ""},      // another open process
        {"Main", "", 0, 0, "          "},    // its own name; empty abbreviation as 10 blanks
        {"Main", "ABCDEFGHIJ", 0, 0, "ABCDEFGHIJ"},
        {"Main", "ABCDEFGHIJK", 1127, 451, ""},
        {"   ", "", 2, 450, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20) + " / " + c.abbreviation);
        presenter_->clear();
        // Fresh copies keep the accepted text of one case out of the next.
        readWorkingCopies();
        HWND page = open("TABPATINFO");
        SetDlgItemTextA(page, 450, c.name.c_str());
        SetDlgItemTextA(page, 451, c.abbreviation.c_str());
        EXPECT_EQ(ValidateProcessInfoPage(page), c.code);
        if (c.focus != 0) {
            EXPECT_EQ(GetFocus(), GetDlgItem(page, c.focus));
        }
        if (c.code == 25885) {
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            EXPECT_EQ(presenter_->boxes()[0].text, "Name should not exceed 235 bytes.");
            EXPECT_EQ(presenter_->boxes()[0].caption, "Velmora Kestrelle Error");
            EXPECT_EQ(presenter_->boxes()[0].owner, page);
        }
        // An accepted name goes to two places that have to agree, offset 4 of the header and
        // offset 141 of the record, both padded to 235 bytes. The abbreviation is checked in the
        // record, at 565.
        if (c.code == 0) {
            std::string padded = c.name;
            padded.resize(235, ' ');
            EXPECT_EQ(StoredBytes(header(), 4, 235), padded);
            EXPECT_EQ(StoredBytes(record(), 141, 235), padded);
            EXPECT_EQ(StoredBytes(record(), 565, 10), c.storedAbbreviation);
        }
    }
}

TEST_F(ProcessPagesTest, ValidFromDateKeepsTheStoredValueWhenEmptyAndTakesOnly1971To2035) {
    // A date picture with four-digit years, so that 2036 can be typed at all.
    for (int8_t picture = 0; picture < 8 && TypedStamp("20360101101500").find("2036") == std::string::npos; ++picture)
        OrgValues().dateTimeDisplay = picture;
    // If no picture shows the full year, the cases below could not tell 2036 from an accepted
    // year, so the test stops here.
    ASSERT_NE(TypedStamp("20360101101500").find("2036"), std::string::npos);
    const std::string valid = TypedStamp("20200131101500");
    char check[15] = {};
    ASSERT_EQ(ReadDateTimeEntry(valid.c_str(), check), 0) << valid;
    // Empty and blank text keep the stored date and count as accepted. Years 1970 and 2036 are
    // refused with 702, while the last day of 2035 is still taken. A text of 51 digits is refused
    // as well. In the refused cases the old stamp stays.
    struct Case {
        std::string typed;
        int32_t code;
        std::string stored;  // header 292 and record 605, 14 digits
    } cases[] = {
        {"", 0, "20100101000000"},
        {"   ", 0, "20100101000000"},
        {valid, 0, "20200131101500"},
        {TypedStamp("19701231101500"), 702, "20100101000000"},
        {TypedStamp("20360101101500"), 702, "20100101000000"},
        {TypedStamp("20351231235900"), 0, "20351231235900"},
        {std::string(51, '1'), 702, "20100101000000"},
    };
    currentProcess("Dated", 3);
    for (int32_t mode : {1, 6}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(mode) + " " + c.typed);
            OrgValues().editingMode = mode;
            readWorkingCopies();
            // Both copies start from a known date, so a value that was kept differs from one that
            // was written, and a page that updated only one copy fails.
            std::memcpy(ObjectDialogWorkingData().processHeader + 292, "20100101000000", 14);
            std::memcpy(ObjectDialogWorkingData().processRecord + 605, "20100101000000", 14);
            HWND page = open("TABPATINFO");
            // host_ is never shown, so IsWindowVisible is false even for a control that is meant
            // to be seen. The style bit of the control itself decides then.
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 7777)) || (GetWindowLongA(GetDlgItem(page, 7777), GWL_STYLE) & WS_VISIBLE));
            SetDlgItemTextA(page, 7777, c.typed.c_str());
            EXPECT_EQ(ValidateProcessInfoPage(page), c.code);
            EXPECT_EQ(StoredBytes(header(), 292, 14), c.stored);
            EXPECT_EQ(StoredBytes(record(), 605, 14), c.stored);
        }
    }
}

// An empty text and one of 31 characters give 109, and text that is no date gives 111. Blanks
// around a date are ignored, and the result is stored as 14 digits at offset 496. The schedule
// button 1330 is then pressed with a 2022 date on the page, while the record has to keep the 2021
// date.
TEST_F(ProcessPagesTest, SchedulePageChecksTheStartDateAndTheScheduleButtonKeepsTheWorkingRecord) {
    currentProcess("Case", 2);
    HWND page = open("TABPATSCHED");
    struct Case {
        std::string typed;
        int32_t code;
    } cases[] = {
        {"", 109},
        {std::string(31, '1'), 109},
        {"  " + TypedStamp("20210301080000") + "  ", 0},
        {"not a date", 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetDlgItemTextA(page, 453, c.typed.c_str());
        EXPECT_EQ(ValidateProcessInfoPage(page), c.code);
        if (c.code == 0) {
            EXPECT_EQ(StoredBytes(record(), 496, 14), "20210301080000");
        }
    }
    // A trial schedule changes what is shown, never the working record.
    const std::vector<uint8_t> before(record(), record() + 734);
    SetDlgItemTextA(page, 453, TypedStamp("20220301080000").c_str());
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(1330, BN_CLICKED), 0);
    EXPECT_EQ(std::vector<uint8_t>(record(), record() + 734), before);
    EXPECT_EQ(text(page, 453), TypedStamp("20220301080000"));
}

// Both pages share one working record. Validation of the information page puts the edit into it,
// so the schedule page must not read the process again when it is first shown; a new read would
// bring back the stored abbreviation.
TEST_F(ProcessPagesTest, FirstShowingOfTheScheduleKeepsUnsavedInformationEdits) {
    currentProcess("Case", 2);
    HWND info = open("TABPATINFO");
    HWND schedule = open("TABPATSCHED");
    SetDlgItemTextA(info, 451, "EDITED");
    ASSERT_EQ(send(info, 1174), 0);
    ASSERT_EQ(StoredBytes(record(), 565, 10), "EDITED    ");
    ASSERT_EQ(send(schedule, 1178), 0);
    EXPECT_EQ(StoredBytes(record(), 565, 10), "EDITED    ");
}

TEST_F(ProcessPagesTest, DecisionChoicesListDropsRowsWhoseDecisionOrChoiceIsGone) {
    ASSERT_EQ(addOrgRecord(39, ProcessTestRecord(56, 5, "Approve")), 0);
    std::vector<uint8_t> yes = ProcessTestRecord(78, 8, "Yes");
    bytes::store_i32(yes.data(), 40, 5);
    ASSERT_EQ(addOrgRecord(47, yes), 0);
    currentProcess("Case", 2);
    // Each row is key, decision, choice. Row 1 has choice -1 and is shown as NONE, row 2 names a
    // missing decision, row 3 a missing choice, and row 4 is complete. Opening the page lists rows
    // 1 and 4 and deletes the other two from table 50, so the table is read again at the end.
    const int32_t rows[][3] = {{1, 5, -1}, {2, 99, 0}, {3, 5, 77}, {4, 5, 8}};
    for (const auto& row : rows) {
        std::vector<uint8_t> r(22, 0);
        for (int i = 0; i < 3; ++i) bytes::store_i32(r.data(), 4 * i, row[i]);
        ASSERT_EQ(WriteRepoRecordLocked(1, 50, r.data()), 0);
    }
    HWND page = open("TABPATSCHED");
    HWND list = GetDlgItem(page, 401);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
    char line[200] = {};
    SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, " Approve\tNONE\t");
    SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, " Approve\tYes\t");
    std::vector<std::vector<uint8_t>> left;
    ASSERT_EQ(CopyRecordsInIndexOrder(50, 0, left), 0);
    std::vector<int32_t> keys;
    for (const auto& r : left) keys.push_back(bytes::load_i32(r.data(), 0));
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 4}));
}

// The stale row goes from under the page between its reading and its delete: the delete fails and
// the page says so as its save does.
namespace {
// The list's former window procedure, kept where the replacement can reach it to pass messages on.
WNDPROC& ChoiceListProc() {
    static WNDPROC previous = nullptr;
    return previous;
}
std::vector<uint8_t>& RowToTakeAway() {
    static std::vector<uint8_t> row;
    return row;
}
// LB_RESETCONTENT is the signal: the page sends it after it has read the rows and before it
// deletes the stale one. The row is cleared after the first use, so a second reset deletes
// nothing. Messages still go on to the former procedure, or the list box would stop working.
LRESULT CALLBACK RowTakingListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LB_RESETCONTENT && !RowToTakeAway().empty()) {
        EXPECT_EQ(WriteRepoRecordLocked(repo_write::Delete, 50, RowToTakeAway().data()), 0);
        RowToTakeAway().clear();
    }
    return CallWindowProcA(ChoiceListProc(), list, message, wParam, lParam);
}
}  // namespace

// The stale row is written after the page is opened, because opening would already drop it. Then
// the list's procedure is swapped, the list is loaded again, and the page's own delete finds the
// row gone. Exactly one box must appear, and the list stays empty.
TEST_F(ProcessPagesTest, DecisionChoicesListShowsAFailedDeleteOfAStaleRow) {
    ASSERT_EQ(addOrgRecord(39, ProcessTestRecord(56, 5, "Approve")), 0);
    currentProcess("Case", 2);
    HWND page = open("TABPATSCHED");
    ASSERT_EQ(boxTexts(), std::vector<std::string>{});
    std::vector<uint8_t> stale(22, 0);
    bytes::store_i32(stale.data(), 0, 2);
    bytes::store_i32(stale.data(), 4, 99);  // no such decision
    ASSERT_EQ(WriteRepoRecordLocked(1, 50, stale.data()), 0);
    RowToTakeAway() = stale;
    HWND list = GetDlgItem(page, 401);
    ChoiceListProc() = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RowTakingListProc)));
    LoadDecisionChoiceList(page);
    // The former procedure goes back before the page is destroyed, so later messages no longer
    // pass through the test's function.
    SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChoiceListProc()));
    EXPECT_TRUE(RowToTakeAway().empty());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(0, 19)});
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
}

// Validation (1174) moves the typed name into the working copies and the save (1175) writes them,
// so both messages are needed in this order. A process of kind 2 then sends command 1310 to the
// frame once, one of kind 3 not at all. The window is retitled once in both cases.
TEST_F(ProcessPagesTest, SaveWritesTheProcessAndTracesOnlyAGeneratedCase) {
    struct Case {
        uint8_t kind;
        bool traced;
    } cases[] = {{2, true}, {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.kind});
        FrameCommands().clear();
        Retitled().clear();
        const int32_t id = currentProcess("Saved " + std::to_string(c.kind), c.kind);
        HWND page = open("TABPATINFO");
        const std::string renamed = "Renamed " + std::to_string(c.kind);
        SetDlgItemTextA(page, 450, renamed.c_str());
        ASSERT_EQ(send(page, 1174), 0);
        ASSERT_EQ(send(page, 1175), 0);
        EXPECT_TRUE(ProcessInfoPagesSaved());
        uint8_t stored[421] = {};
        ASSERT_EQ(ReadProcessHeader(id, stored), 0);
        EXPECT_EQ(StoredBytes(stored, 4, 9), renamed);
        // The workflow name defaults from the name; the settings record is added and linked.
        EXPECT_STREQ(reinterpret_cast<const char*>(stored + 356), renamed.c_str());
        uint8_t saved[734] = {};
        ASSERT_EQ(ReadOpenProcessRecord(id, saved), 0);
        EXPECT_NE(bytes::load_i32(saved, 643), 0);
        EXPECT_EQ(std::count(FrameCommands().begin(), FrameCommands().end(), 1310u), c.traced ? 1 : 0);
        EXPECT_EQ(Retitled(), std::vector<int32_t>{id});
    }
}

// Validation passes first, so the refusal comes from the write alone. Id 999 in the working record
// names no process; the save must answer 1, show one box and leave ProcessInfoPagesSaved false,
// with no command sent to the frame.
TEST_F(ProcessPagesTest, AFailedWriteIsReportedAndRefusesTheSave) {
    currentProcess("Failing", 3);
    HWND page = open("TABPATINFO");
    ASSERT_EQ(send(page, 1174), 0);
    // The process went away under the dialog: its header cannot be written.
    bytes::store_i32(ObjectDialogWorkingData().processRecord, 0, 999);
    presenter_->clear();
    EXPECT_EQ(send(page, 1175), 1);
    EXPECT_FALSE(ProcessInfoPagesSaved());
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("Data Server Error No:"), std::string::npos) << presenter_->boxes()[0].text;
    EXPECT_TRUE(FrameCommands().empty());
}

// ---- Sub-processes ----

std::vector<uint8_t> SubProcessElement(int32_t key, int32_t processId, const std::string& name) {
    std::vector<uint8_t> e(667, 0);
    bytes::store_i32(e.data(), 4, key);
    std::string padded = name;
    padded.resize(235, ' ');
    std::memcpy(e.data() + 12, padded.data(), 235);
    bytes::store_i32(e.data(), 273, processId);
    bytes::store_i32(e.data(), 251, 2);
    e[350] = 4;
    return e;
}

// One open and one closed process both count as existing, while id 0 and an unknown id do not.
// Asking must not change which process is current.
TEST_F(ProcessPagesTest, ProcessExistsWhenOpenOrStored) {
    const int32_t open = currentProcess("Open One", 3);
    const int32_t closed = small_.processes[0].id;
    struct Case {
        int32_t id;
        int32_t exists;
    } cases[] = {{0, 0}, {open, 1}, {closed, 1}, {999, 0}};
    for (const Case& c : cases) EXPECT_EQ(ProcessExists(c.id), c.exists) << c.id;
    EXPECT_EQ(CurrentProcessId(), open);
}

// A closed process has its name in two places, the table 45 record and the header in its own file,
// and the rename has to reach both. To read the header the test opens the process, then closes it
// and selects the container again. The 2 at 456 of the record comes from offset 251 of the
// element.
TEST_F(ProcessPagesTest, RenamingAClosedSubProcessChangesTable45AndItsFileHeader) {
    const int32_t container = currentProcess("Container", 3);
    const int32_t closed = small_.processes[1].id;
    const std::vector<uint8_t> element = SubProcessElement(1, closed, "Invoice Run Renamed");
    EXPECT_EQ(StoreProcessHeader(element.data(), 0), 0);
    EXPECT_EQ(CurrentProcessId(), container);
    uint8_t stored[734] = {};
    ASSERT_EQ(ReadProcessRecord(closed, stored), 0);
    EXPECT_EQ(StoredBytes(stored, 141, 19), "Invoice Run Renamed");
    EXPECT_EQ(bytes::load_i32(stored, 456), 2);
    uint8_t header[421] = {};
    ASSERT_EQ(OpenProcess(closed, header, false, false), 0);
    EXPECT_EQ(StoredBytes(header, 4, 19), "Invoice Run Renamed");
    CloseProcess(closed);
    SelectCurrentProcess(container);
}

// An open process is changed in its open copy, and its window title is refreshed: the retitler is
// called once, with the id of the sub-process and not of the container.
TEST_F(ProcessPagesTest, RenamingAnOpenSubProcessRetitlesItAndKeepsTheCurrentProcess) {
    const int32_t sub = newProcess("Sub Open", 3);
    const int32_t container = currentProcess("Container", 3);
    const std::vector<uint8_t> element = SubProcessElement(1, sub, "Sub Retitled");
    EXPECT_EQ(StoreProcessHeader(element.data(), 0), 0);
    EXPECT_EQ(CurrentProcessId(), container);
    EXPECT_EQ(Retitled(), std::vector<int32_t>{sub});
    uint8_t header[421] = {};
    ASSERT_EQ(ReadProcessHeader(sub, header), 0);
    EXPECT_EQ(StoredBytes(header, 4, 12), "Sub Retitled");
}

// Inside a process of kind 4 the name and the value at 379 still go to the sub-process, the latter
// to offset 448. The element's 2 at 251 and 255 must not replace the 9 and 8 at 456 and 460. In
// the other direction CopySubProcessHeaderToElement leaves the element byte for byte as it was.
TEST_F(ProcessPagesTest, InsideADesignFlowTheSubProcessKeepsItsStaffAndTheElementItsValues) {
    const int32_t sub = newProcess("Sub Staffed", 3);
    uint8_t subRecord[734] = {};
    ASSERT_EQ(ReadOpenProcessRecord(sub, subRecord), 0);
    bytes::store_i32(subRecord, 456, 9);
    bytes::store_i32(subRecord, 460, 8);
    ASSERT_EQ(WriteOpenProcessRecord(sub, subRecord), 0);
    const int32_t flow = currentProcess("Flow", 4);
    std::vector<uint8_t> element = SubProcessElement(1, sub, "Sub Staffed Renamed");
    bytes::store_i32(element.data(), 379, 31);
    bytes::store_i32(element.data(), 255, 2);
    EXPECT_EQ(StoreProcessHeader(element.data(), 0), 0);
    ASSERT_EQ(ReadOpenProcessRecord(sub, subRecord), 0);
    EXPECT_EQ(StoredBytes(subRecord, 141, 19), "Sub Staffed Renamed");
    EXPECT_EQ(bytes::load_i32(subRecord, 448), 31);
    EXPECT_EQ(bytes::load_i32(subRecord, 456), 9);
    EXPECT_EQ(bytes::load_i32(subRecord, 460), 8);
    // The element keeps its own values.
    const std::vector<uint8_t> before = element;
    CopySubProcessHeaderToElement(element.data(), flow);
    EXPECT_EQ(element, before);
    EXPECT_EQ(CurrentProcessId(), flow);
}

// Creation is tried in modes 0, 3 and 6; mode 3 gives kind 4 and the other two give 3. The new
// process is open but not current. After SaveAndCloseProcess it still exists, now through its
// stored record.
TEST_F(ProcessPagesTest, NewSubProcessIsOfKindFourOnlyInModeThreeAndLeavesTheCurrentProcess) {
    const int32_t container = currentProcess("Container", 3);
    for (const auto& [mode, kind] : {std::pair{0, 3}, std::pair{3, 4}, std::pair{6, 3}}) {
        OrgValues().editingMode = mode;
        const std::vector<uint8_t> element = SubProcessElement(1, 0, "Made " + std::to_string(mode));
        const int32_t id = CreateSubProcessForElement(element.data());
        ASSERT_NE(id, 0);
        EXPECT_EQ(CurrentProcessId(), container);
        uint8_t header[421] = {};
        ASSERT_EQ(ReadProcessHeader(id, header), 0);
        EXPECT_EQ(header[240], kind) << mode;
        EXPECT_EQ(SaveAndCloseProcess(id), 0);
        EXPECT_EQ(CurrentProcessId(), container);
        EXPECT_EQ(ProcessExists(id), 1);
    }
}

// ---- The sub-process element's dialog ----

int32_t OpenProcessCount() {
    // The count comes with a memory handle that the caller has to free and that may be 0.
    HGLOBAL ids = 0;
    const int32_t count = ListOpenProcessIds(&ids);
    if (ids) GlobalFree(ids);
    return count;
}

// Runs the modal element dialog without a user. The handler given to presenter_ is called when the
// dialog opens, finds the general page, lets the test's function act on it and then ends the
// dialog; only after that does the opening call return. Values on the page must therefore be read
// inside the function, while the windows exist.
class ProcessElementDialogTest : public ProcessPagesTest {
protected:
    // Runs the dialog on the element key; `drive` gets the general page, then the dialog is ended
    // with `command` (OK 1 or Cancel 2) unless `drive` ended it.
    int32_t run(int32_t key, const std::function<void(HWND host, HWND general)>& drive, int command = 1) {
        // The handler has to be in place before the dialog opens, because the opening call does
        // not return until the dialog has ended.
        onGeneralPage(drive, command);
        int32_t k = key;
        OpenProcessElementDialog(0, &k);
        // The dialog writes the key of a newly stored element into k; when a new element is
        // cancelled it stays 0.
        return k;
    }
    // What `run` does when the dialog opens, for a test that opens it another way.
    void onGeneralPage(const std::function<void(HWND host, HWND general)>& drive, int command = 1) {
        presenter_->onDialog("SAMPLESpat", [drive, command](HWND host) {
            HWND general = 0;
            const std::vector<HWND> pages = ObjectDialogPages();
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            for (size_t i = 0; i < pages.size(); ++i) {
                if (names[i] == "PROCESS") general = pages[i];
            }
            ASSERT_NE(general, 0u);
            drive(host, general);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            // A refused OK leaves the dialog open. Cancel then closes it, so a failing test does
            // not hang in the dialog.
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
    }
    static void type(HWND general, const std::string& name) { SetDlgItemTextA(general, 1013, name.c_str()); }
    // The combo box may show names padded with blanks; they are cut off for comparing.
    static std::string TrimmedComboText(HWND general) {
        std::string t = text(general, 1013);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
    static int32_t validate(HWND general) { return ValidateProcessElementPage(general); }
    // Looks the element up by key in table 15 of the current process. An unknown key gives an
    // empty vector, which tests check before they read offsets.
    static std::vector<uint8_t> storedElement(int32_t key) {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(15, 1, key, found);
        return found.empty() ? std::vector<uint8_t>() : found[0];
    }
};

// Code 166 refuses the process that holds the element, 317 a process of another kind than the
// element needs, and 112 a new name while the organisation is read-only. An existing process of
// the right kind gives 0. Each run ends with Cancel, so no element is stored and the container
// stays current.
TEST_F(ProcessElementDialogTest, RefusalsOfTheNameByCatalogueNumber) {
    const int32_t container = currentProcess("Container", 3);
    ASSERT_NE(newProcess("Flow", 4), 0);
    ASSERT_EQ(SelectCurrentProcess(container), 0);
    struct Case {
        std::string name;
        bool readOnly;
        int32_t code;
    } cases[] = {
        {"Container", false, 166},
        {"Flow", false, 317},
        {"Brand New", true, 112},
        {"Order Handling", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Organisation().readOnly = c.readOnly;
        int32_t got = -1;
        run(0, [&](HWND, HWND general) {
            type(general, c.name);
            got = validate(general);
        }, 2);
        Organisation().readOnly = false;
        EXPECT_EQ(got, c.code);
        EXPECT_EQ(CurrentProcessId(), container);
    }
}

// The limit is 235 bytes, so 236 is the shortest name refused. Validation shows the box itself,
// and exactly one may appear.
TEST_F(ProcessElementDialogTest, ANameLongerThan235BytesIsRefusedWithTheErrorBoxAlone) {
    currentProcess("Container", 3);
    int32_t got = -1;
    presenter_->clear();
    run(0, [&](HWND, HWND general) {
        type(general, std::string(236, 'n'));
        got = validate(general);
    }, 2);
    EXPECT_EQ(got, 25885);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Name should not exceed 235 bytes.");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Velmora Kestrelle Error");
    EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

// The first run makes a process; the second finds it by name and takes it instead of making
// another, so both elements hold the same id at 273. Control 666 is given "00", which the first
// element already uses, and the second element is therefore stored with "01".
TEST_F(ProcessElementDialogTest, NewNameMakesAProcessSavedAndClosedOnOkAndTwoElementsAreNumbered) {
    const int32_t container = currentProcess("Container", 3);
    const int32_t first = run(0, [&](HWND, HWND general) { type(general, "Fresh Process"); });
    ASSERT_NE(first, 0);
    EXPECT_EQ(CurrentProcessId(), container);
    const std::vector<uint8_t> e1 = storedElement(first);
    ASSERT_FALSE(e1.empty());
    const int32_t made = bytes::load_i32(e1.data(), 273);
    ASSERT_NE(made, 0);
    uint8_t record[734] = {};
    EXPECT_EQ(ReadOpenProcessRecord(made, record), 1);  // saved and closed
    ASSERT_EQ(ReadProcessRecord(made, record), 0);
    EXPECT_EQ(StoredBytes(record, 141, 13), "Fresh Process");
    // The element links the settings record its save added (outside modes 1 and 6 too).
    EXPECT_NE(bytes::load_i32(e1.data(), 611), 0);
    EXPECT_EQ(StoredBytes(e1.data(), 248, 2), "00");
    // A second element of the same process takes the next number; the first keeps its own.
    const int32_t second = run(0, [&](HWND, HWND general) {
        type(general, "Fresh Process");
        SetDlgItemTextA(general, 666, "00");
    });
    const std::vector<uint8_t> e2 = storedElement(second);
    ASSERT_FALSE(e2.empty());
    EXPECT_EQ(bytes::load_i32(e2.data(), 273), made);
    EXPECT_EQ(StoredBytes(e2.data(), 248, 2), "01");
}

// Answer 6 stands for Update: the process keeps its id and gets the name "Typed 1". Answer 7
// stands for Add: "Typed 2" becomes a process of its own and the element's id at 273 changes. The
// second question therefore names "Typed 1" as the process chosen before.
TEST_F(ProcessElementDialogTest, QuestionFortyTwoUpdateRenamesAddCreates) {
    const int32_t container = currentProcess("Container", 3);
    const int32_t oldProcess = small_.processes[1].id;
    std::vector<uint8_t> element = SubProcessElement(40, oldProcess, "Invoice Run");
    ASSERT_EQ(WriteRepoRecordLocked(1, 15, element.data()), 0);
    struct Case {
        int answer;
        bool renamed;
    } cases[] = {{6, true}, {7, false}};
    int round = 0;
    // The process chosen before: the first round renames "Invoice Run" to "Typed 1".
    std::string chosen = "Invoice Run";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string name = "Typed " + std::to_string(++round);
        std::string question;
        // The question opens while the element dialog handles OK, so its handler is set before
        // run. The text is copied out before EndDialog ends the question.
        presenter_->onDialog("MESS1", [&](HWND dialog) {
            char text[400] = "";
            GetDlgItemTextA(dialog, 286, text, sizeof text);
            question = text;
            EndDialog(dialog, c.answer);
        });
        run(40, [&](HWND, HWND general) { type(general, name); });
        EXPECT_EQ(question, "The name \"" + name + "\" differs from the process \"" + chosen +
                                "\" chosen before. Update renames \"" + chosen + "\"; Add makes or takes a process named \"" +
                                name + "\".");
        chosen = "Typed 1";
        EXPECT_EQ(CurrentProcessId(), container);
        const std::vector<uint8_t> stored = storedElement(40);
        ASSERT_FALSE(stored.empty());
        uint8_t record[734] = {};
        ASSERT_EQ(ReadProcessRecord(bytes::load_i32(stored.data(), 273), record), 0);
        EXPECT_EQ(StoredBytes(record, 141, name.size()), name);
        EXPECT_EQ(bytes::load_i32(stored.data(), 273) == oldProcess, c.renamed);
    }
}

// Validation already makes the process for a new name and notes its id in the working element. A
// second validation drops that process and makes another, hence the equal counts, and the id is
// read again. Cancel then closes the last one, which was never saved, so it exists neither open
// nor stored.
TEST_F(ProcessElementDialogTest, CancelClosesTheProcessAValidationCreated) {
    const int32_t container = currentProcess("Container", 3);
    int32_t made = 0;
    run(0, [&](HWND, HWND general) {
        type(general, "Never Saved");
        ASSERT_EQ(validate(general), 0);
        made = bytes::load_i32(ObjectDialogWorkingData().element, 273);
        // A second attempt first drops the first new process: one new process stays open.
        const int32_t openBefore = OpenProcessCount();
        ASSERT_EQ(validate(general), 0);
        EXPECT_EQ(OpenProcessCount(), openBefore);
        made = bytes::load_i32(ObjectDialogWorkingData().element, 273);
    }, 2);
    ASSERT_NE(made, 0);
    EXPECT_EQ(ProcessExists(made), 0);
    EXPECT_EQ(CurrentProcessId(), container);
}

// A sub-process element in a process of kind 0 (one made elsewhere) opens the same dialog as in
// any other process: a new name makes a process of kind 3, and OK stores the element.
TEST_F(ProcessElementDialogTest, InAProcessOfKindZeroTheLauncherOpensTheElementDialogAndOkStoresIt) {
    const int32_t container = currentProcess("Made Elsewhere", 0);
    int32_t ownName = -1;
    // The container's own name is validated first and its refusal recorded; then a new name is
    // typed, which the OK sent by the handler stores.
    onGeneralPage([&](HWND, HWND general) {
        type(general, "Made Elsewhere");
        ownName = validate(general);
        type(general, "Fresh Sub");
    });
    int32_t state = 1, key = 0, high = 0;
    EXPECT_EQ(OpenObjectPropertyDialog(0, 4, &state, &key, &high, -1), 0);
    EXPECT_EQ(presenter_->dialogsShown(), std::vector<std::string>{"SAMPLESpat"});
    // The direct validation returned its refusal as a code only, so no box may have been shown.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    // Its own name is refused: the process of kind 0 is of another kind than the element's (3).
    EXPECT_EQ(ownName, 317);
    EXPECT_EQ(CurrentProcessId(), container);
    ASSERT_NE(key, 0);
    const std::vector<uint8_t> e = storedElement(key);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(e[350], 4);
    EXPECT_EQ(StoredBytes(e.data(), 12, 9), "Fresh Sub");
    const int32_t made = bytes::load_i32(e.data(), 273);
    ASSERT_NE(made, 0);
    uint8_t record[734] = {};
    EXPECT_EQ(ReadOpenProcessRecord(made, record), 1);  // saved and closed
    ASSERT_EQ(ReadProcessRecord(made, record), 0);
    EXPECT_EQ(StoredBytes(record, 141, 9), "Fresh Sub");
    EXPECT_EQ(record[132], 3);
}

// ---- A sub-process of an e-commerce process ----

class PartnerProcessElementTest : public ProcessElementDialogTest {
protected:
    // Trade is a process of kind 5, and in such a container the element opens in the PIPPROCESS
    // dialog instead of SAMPLESpat. The fillers provide the list entries that choose looks for, so
    // they are installed before a dialog opens.
    void SetUp() override {
        ProcessElementDialogTest::SetUp();
        InstallObjectDialogFillers();
        // "Order Handling" belongs to the partner type "Carrier" (unit 9); role 31 "Seller".
        std::vector<uint8_t> carrier(85, 0);
        bytes::store_i32(carrier.data(), 0, 9);
        bytes::store_padded(carrier.data(), 4, 36, "Carrier");
        carrier[56] = 1;
        ASSERT_EQ(addOrgRecord(2, carrier), 0);
        std::vector<uint8_t> seller(69, 0);
        seller[0] = 15;
        bytes::store_i32(seller.data(), 1, 31);
        bytes::store_padded(seller.data(), 5, 36, "Seller");
        ASSERT_EQ(addOrgRecord(6, seller), 0);
        orderHandling_ = small_.processes[0].id;
        std::vector<std::vector<uint8_t>> found;
        ASSERT_TRUE(FindRecordsLocked(45, 0, orderHandling_, found) && !found.empty());
        bytes::store_i32(found[0].data(), 634, 9);
        ASSERT_EQ(WriteRepoRecordLocked(2, 45, found[0].data()), 0);
        trade_ = currentProcess("Trade", 5);
    }
    // Opens the element's dialog as a diagram shape does; `drive` fills it, OK is clicked, then
    // Cancel when it stayed open.
    int32_t open(int32_t key, const std::function<void(HWND)>& drive) {
        // This open hides the base class function of the same name. OK is sent after drive; when
        // it is refused the dialog is still a window and Cancel ends it, so k keeps the key it was
        // given.
        presenter_->onDialog("PIPPROCESS", [&](HWND dialog) {
            drive(dialog);
            SendMessageA(dialog, WM_COMMAND, IDOK, 0);
            if (IsWindow(dialog)) SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        int32_t k = key;
        OpenProcessElementDialog(0, &k);
        return k;
    }
    // Selects by item data, where the lists keep the id of each entry. CB_SETCURSEL does not
    // notify the dialog, so CBN_SELCHANGE is sent by hand. When no entry carries the id, nothing
    // is selected and nothing is reported.
    static void choose(HWND dialog, int id, int32_t data) {
        const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != data) continue;
            SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
        }
    }
    int32_t orderHandling_ = 0;
    int32_t trade_ = 0;
};

// Choosing Order Handling fills control 1005 with the partner type that process belongs to, and OK
// stores role 31 at 551 and type 9 at 555. The dialog is opened again on the stored element to
// show that process and type come back from the record.
TEST_F(PartnerProcessElementTest, APickedProcessIsNamedWithItsRoleAndPartnerType) {
    std::string partnerType;
    const int32_t key = open(0, [&](HWND dialog) {
        choose(dialog, 1013, orderHandling_);
        choose(dialog, 611, 31);
        partnerType = text(dialog, 1005);
    });
    EXPECT_EQ(presenter_->dialogsShown(), std::vector<std::string>{"PIPPROCESS"});
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_EQ(partnerType, "Carrier");
    ASSERT_NE(key, 0);
    const std::vector<uint8_t> e = storedElement(key);
    ASSERT_EQ(e.size(), 667u);
    EXPECT_EQ(e[350], 4);
    EXPECT_EQ(bytes::load_i32(e.data(), 273), orderHandling_);
    EXPECT_EQ(bytes::load_i32(e.data(), 551), 31);
    EXPECT_EQ(bytes::load_i32(e.data(), 555), 9);
    EXPECT_EQ(bytes::load_trimmed(e.data(), 12, 236), "Order Handling");
    EXPECT_EQ(CurrentProcessId(), trade_);
    // Reopened, it shows what it names.
    std::string shownProcess, shownType;
    open(key, [&](HWND dialog) {
        shownProcess = TrimmedComboText(dialog);
        shownType = text(dialog, 1005);
    });
    EXPECT_EQ(shownProcess, "Order Handling");
    EXPECT_EQ(shownType, "Carrier");
}

// The container has kind 5, but the process made for a typed name has kind 3.
TEST_F(PartnerProcessElementTest, ATypedNewNameMakesAStandardProcessSavedWithTheElement) {
    const int32_t key = open(0, [](HWND dialog) { SetDlgItemTextA(dialog, 1013, "Fresh Partner"); });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    const std::vector<uint8_t> e = storedElement(key);
    ASSERT_EQ(e.size(), 667u);
    const int32_t made = bytes::load_i32(e.data(), 273);
    ASSERT_NE(made, 0);
    uint8_t record[734] = {};
    EXPECT_EQ(ReadOpenProcessRecord(made, record), 1);  // saved and closed
    ASSERT_EQ(ReadProcessRecord(made, record), 0);
    EXPECT_EQ(record[132], 3);
    EXPECT_EQ(StoredBytes(record, 141, 13), "Fresh Partner");
    EXPECT_EQ(CurrentProcessId(), trade_);
}

// An element's partner-role records (table 87) follow it: a new role reaches the side it stands
// on (50/54 as first element, 58/62 as second); another process drops them.
TEST_F(PartnerProcessElementTest, PartnerRoleRecordsTakeTheNewRoleOrGoWithTheOldProcess) {
    addElement(70, "Order Handling", 4);
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(15, 1, 70, found) && !found.empty());
    bytes::store_i32(found[0].data(), 273, orderHandling_);
    ASSERT_EQ(WriteRepoRecordLocked(2, 15, found[0].data()), 0);
    // A pair holds its first element at 4 and its second at 13. Element 70 is the first in record
    // 1 and the second in record 2, so both sides are covered.
    const auto addRole = [](int32_t key, int32_t first, int32_t second) {
        std::vector<uint8_t> r(96, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, first);
        bytes::store_i32(r.data(), 13, second);
        ASSERT_EQ(WriteRepoRecordLocked(1, 87, r.data()), 0);
    };
    addRole(1, 70, 71);
    addRole(2, 72, 70);
    const auto roleRecords = [] {
        std::vector<std::vector<uint8_t>> rows;
        CopyRecordsInIndexOrder(87, 0, rows);
        return rows;
    };
    // Only the role changes here, so both pairs stay and element 70's side of each takes role 31
    // and partner type 9; the role of the other side stays 0.
    open(70, [&](HWND dialog) { choose(dialog, 611, 31); });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    auto rows = roleRecords();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(bytes::load_i32(rows[0].data(), 50), 31);
    EXPECT_EQ(bytes::load_i32(rows[0].data(), 54), 9);
    EXPECT_EQ(bytes::load_i32(rows[0].data(), 58), 0);
    EXPECT_EQ(bytes::load_i32(rows[1].data(), 58), 31);
    EXPECT_EQ(bytes::load_i32(rows[1].data(), 62), 9);
    EXPECT_EQ(bytes::load_i32(rows[1].data(), 50), 0);
    // Another process: the pairs made for the old one go.
    open(70, [&](HWND dialog) { choose(dialog, 1013, small_.processes[1].id); });
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_EQ(bytes::load_i32(storedElement(70).data(), 273), small_.processes[1].id);
    EXPECT_TRUE(roleRecords().empty());
}

// The name limit here is 35 characters, so a text of 36 gives 3. An empty name gives 91, a process
// of another kind 317, the process already named by element 70 gives 4 and the holding process
// 166. OK is refused in each case and open then cancels, so the key stays 0.
TEST_F(PartnerProcessElementTest, RefusalsKeepTheDialogOpenWithTheirCatalogueNumber) {
    ASSERT_NE(newProcess("Flow", 4), 0);
    ASSERT_EQ(SelectCurrentProcess(trade_), 0);
    addElement(70, "Order Handling", 4);
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(15, 1, 70, found) && !found.empty());
    bytes::store_i32(found[0].data(), 273, orderHandling_);
    ASSERT_EQ(WriteRepoRecordLocked(2, 15, found[0].data()), 0);
    struct Case {
        const char* typed;
        int32_t pick;  // a process chosen in the list instead, 0 none
        int32_t code;
    } cases[] = {
        {"", 0, 91},
        {"A name of thirty-six characters, too", 0, 3},
        {"Flow", 0, 317},
        {nullptr, 1, 4},
        {nullptr, 2, 166},  // the process that holds the element
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        presenter_->clear();
        const int32_t key = open(0, [&](HWND dialog) {
            if (c.pick == 1) choose(dialog, 1013, orderHandling_);
            else if (c.pick == 2) {
                // The holding process as the list would offer it.
                const LRESULT at = SendDlgItemMessageA(dialog, 1013, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Trade"));
                SendDlgItemMessageA(dialog, 1013, CB_SETITEMDATA, static_cast<WPARAM>(at), trade_);
                choose(dialog, 1013, trade_);
            }
            else SetDlgItemTextA(dialog, 1013, c.typed);
        });
        EXPECT_EQ(key, 0);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(c.code)});
        EXPECT_EQ(CurrentProcessId(), trade_);
    }
}

// The question is answered with Cancel, so OK does not go through: the dialog is then cancelled
// too, and the element still points to Order Handling.
TEST_F(PartnerProcessElementTest, ANameTypedOverTheBoundProcessNamesBothInTheQuestion) {
    std::vector<uint8_t> element = SubProcessElement(40, orderHandling_, "Order Handling");
    ASSERT_EQ(WriteRepoRecordLocked(1, 15, element.data()), 0);
    std::string question;
    presenter_->onDialog("MESS1", [&question](HWND dialog) {
        question = text(dialog, 286);
        EndDialog(dialog, IDCANCEL);
    });
    open(40, [](HWND dialog) { SetDlgItemTextA(dialog, 1013, "Partner Run"); });
    EXPECT_EQ(question, "The name \"Partner Run\" differs from the process \"Order Handling\" chosen before. Update renames "
                        "\"Order Handling\"; Add makes or takes a process named \"Partner Run\".");
    EXPECT_EQ(bytes::load_i32(storedElement(40).data(), 273), orderHandling_);
}

// An OK that made a process for a typed name and was then refused leaves that process to the next
// attempt; Cancel closes it unsaved, and the holding process stays current.
TEST_F(PartnerProcessElementTest, CancelAfterARefusedOkClosesTheProcessThatOkMade) {
    // Learns the id of a newly made process. The test counts on the next process getting first +
    // 1, so that element 80 can name it in advance. The vector returned by storedElement lives
    // until the end of this statement, long enough to read from it.
    const int32_t first = bytes::load_i32(storedElement(open(0, [](HWND d) { SetDlgItemTextA(d, 1013, "First Partner"); })).data(), 273);
    ASSERT_NE(first, 0);
    // An element of the same kind already names the process the next attempt will make: refusal 4.
    addElement(80, "Holder", 4);
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(15, 1, 80, found) && !found.empty());
    bytes::store_i32(found[0].data(), 273, first + 1);
    ASSERT_EQ(WriteRepoRecordLocked(2, 15, found[0].data()), 0);
    presenter_->clear();
    bool openWhileRefused = false;
    presenter_->onDialog("PIPPROCESS", [&](HWND dialog) {
        SetDlgItemTextA(dialog, 1013, "Second Partner");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        uint8_t record[734] = {};
        openWhileRefused = IsWindow(dialog) && ReadOpenProcessRecord(first + 1, record) == 0;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    int32_t key = 0;
    OpenProcessElementDialog(0, &key);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{catalogueText(4)});
    EXPECT_TRUE(openWhileRefused);
    uint8_t record[734] = {};
    EXPECT_NE(ReadOpenProcessRecord(first + 1, record), 0);  // closed
    EXPECT_NE(ReadProcessRecord(first + 1, record), 0);      // and never saved
    EXPECT_EQ(FindOpenProcessByName(bytes::pad_text("Second Partner", 235).c_str(), 0), 0);
    EXPECT_EQ(CurrentProcessId(), trade_);
    EXPECT_EQ(key, 0);
}

// A typed name of 35 characters or fewer is shown padded with blanks to 35 as the dialog takes it.
TEST_F(PartnerProcessElementTest, ATypedShorterNameIsPaddedToThirtyFive) {
    std::string shown;
    open(0, [&](HWND dialog) {
        SetDlgItemTextA(dialog, 1013, "Short");
        // The text is read after OK but inside the handler, while the control can still be asked.
        // Five characters and 30 blanks make the 35.
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
        char text[64] = "";
        GetDlgItemTextA(dialog, 1013, text, sizeof text);
        shown = text;
    });
    EXPECT_EQ(shown, std::string("Short") + std::string(30, ' '));
}

// Returns the window of the page made from the named template, or 0 if the dialog has none. The
// position is its index among the pages, which the tests use as the tab number.
HWND PageOfTemplate(const char* name, int* position = nullptr) {
    const std::vector<HWND> pages = ObjectDialogPages();
    const std::vector<std::string> names = ObjectDialogPageTemplates();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (names[i] != name) continue;
        if (position) *position = static_cast<int>(i);
        return pages[i];
    }
    return 0;
}

// Types an end condition in the editor, stores the element and opens it again. Both times the page
// shows text put together from stored rows, "Amount> 5 " and not the typed "Amount > 5", so the
// comparison is against that form.
TEST_F(ProcessElementDialogTest, EndConditionWrittenInTheEditorIsStoredAndShownOnReopening) {
    std::vector<uint8_t> amount = ProcessTestRecord(348, 101, "Amount");
    amount[40] = 1;  // Int
    ASSERT_EQ(addOrgRecord(58, amount), 0);
    if (std::getenv("PROCYRA_SCREENSHOTS")) EnsureGuiForTests();
    currentProcess("Container", 3);
    std::string shown;
    const int32_t key = run(0, [&](HWND host, HWND general) {
        type(general, "Approval");
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(1013, CBN_EDITUPDATE), 0);
        SaveDialogScreenshot(host, "c4_01_new_process_name");
        int position = -1;
        HWND expression = PageOfTemplate("PROCESSEXP", &position);
        ASSERT_NE(expression, 0u);
        // TCM_SETCURFOCUS selects the tab and notifies the dialog as a click would; TCM_SETCURSEL
        // would change the tab without a notice.
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(position), 0);
        // The editor opens inside the click on button 630 further down, so its handler is set
        // first.
        presenter_->onDialog("EXPNET", [&](HWND editor) {
            SetDlgItemTextA(editor, 102, "Amount > 5");
            SaveDialogScreenshot(editor, "c4_02_end_condition_typed");
            SendMessageA(editor, WM_COMMAND, IDOK, 0);
        });
        SendMessageA(expression, WM_COMMAND, MAKEWPARAM(630, BN_CLICKED), 0);
        shown = text(expression, 102);
        SaveDialogScreenshot(host, "c4_03_end_condition_shown");
    });
    EXPECT_EQ(shown, "Amount> 5 ");  // as the stored rows render
    const std::vector<uint8_t> element = storedElement(key);
    ASSERT_FALSE(element.empty());
    EXPECT_NE(bytes::load_i32(element.data(), 400), 0);
    std::string reopened;
    run(key, [&](HWND host, HWND general) {
        EXPECT_EQ(TrimmedComboText(general), "Approval");
        int position = -1;
        HWND expression = PageOfTemplate("PROCESSEXP", &position);
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(position), 0);
        reopened = text(expression, 102);
        SaveDialogScreenshot(host, "c4_04_reopened");
    }, 2);
    EXPECT_EQ(reopened, shown);
}

// Application 5 has a collaboration and application 6 has none, which the lookup reports with 1
// and an empty text. For an element with 1 at 650, no application gives 20, application 6 gives
// 824, and application 5 passes that step and gives 20 for the missing server.
TEST_F(ProcessElementDialogTest, IntegrationServerTaskNeedsAnApplicationWithACollaboration) {
    currentProcess("Container", 3);
    // Kept as a named object until the test ends, since both the lookups and the dialogs below
    // depend on it.
    const CollaborationHost collaborationHost;
    char collaboration[100] = {};
    char verb[100] = {};
    EXPECT_EQ(GetCollabAndVerbFromApp(5, collaboration, verb, 0), 0);
    EXPECT_STREQ(collaboration, "OrderCollab");
    EXPECT_STREQ(verb, "Submit");
    EXPECT_EQ(GetCollabAndVerbFromApp(6, collaboration, verb, 0), 1);
    EXPECT_STREQ(collaboration, "");
    // With a collaboration the server is asked for next: 20 again, now on the server combo (611).
    struct Case {
        int32_t application;
        int32_t code;
        int focus;
    } cases[] = {{0, 20, 0}, {6, 824, 0}, {5, 20, 611}};
    int32_t key = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.application);
        std::vector<uint8_t> element = SubProcessElement(++key, small_.processes[0].id, "Order Handling");
        element[650] = 1;
        bytes::store_i32(element.data(), 412, c.application);
        ASSERT_EQ(WriteRepoRecordLocked(1, 15, element.data()), 0);
        ObjectDialogWorkingData().element[650] = 1;
        int32_t got = -1;
        bool focused = false;
        run(key, [&](HWND, HWND general) {
            got = validate(general);
            focused = c.focus == 0 || GetFocus() == GetDlgItem(general, c.focus);
        }, 2);
        EXPECT_EQ(got, c.code);
        EXPECT_TRUE(focused);
    }
}

// ---- Sheets, activities, priority, design rows and the process list by group ----

std::vector<std::string>& SheetCallLog() {
    static std::vector<std::string> log;
    return log;
}

std::vector<uint8_t> IntDataField(int32_t key, const std::string& name, uint8_t type = 1) {
    std::vector<uint8_t> r = ProcessTestRecord(348, key, name);
    r[40] = type;
    return r;
}

// The current process gives the data field a value (table 64): a process variable.
void AddProcessVariable(int32_t field) {
    // Field and key are the same number, so a second call for a field in one process would repeat
    // the key. The result of the write is not passed on.
    std::vector<uint8_t> v(56, 0);
    bytes::store_i32(v.data(), 0, field);
    bytes::store_i32(v.data(), 4, field);
    WriteRepoRecordLocked(1, 64, v.data());
}

// Sheets that open nothing: each logs its name and arguments and returns 0. The data field sheet
// also adds field 202 and gives it a value in the process, so a test can see whether the page
// fills its lists again when the sheet closes.
ProcessPageSheets RecordingPageSheets() {
    ProcessPageSheets sheets;
    sheets.showOrgObjectByType = [](int32_t kind, HWND) {
        SheetCallLog().push_back("org " + std::to_string(kind));
        return 0;
    };
    sheets.showRolesSheet = [](uint8_t kind, HWND) {
        SheetCallLog().push_back("roles " + std::to_string(kind));
        return 0;
    };
    sheets.showEmployeeSheet = [](HWND, int32_t mode) {
        SheetCallLog().push_back("employees " + std::to_string(mode));
        return 0;
    };
    // The list adds a field, as a user adding one there would.
    sheets.showDataFieldsDialog = [](HWND, int32_t kind, int32_t id) {
        SheetCallLog().push_back("fields " + std::to_string(kind) + " " + std::to_string(id));
        WriteRepoRecordLocked(1, 58, IntDataField(202, "Loops").data());
        AddProcessVariable(202);
        return 0;
    };
    sheets.showServerDialog = [](HWND, int32_t a) {
        SheetCallLog().push_back("servers " + std::to_string(a));
        return 0;
    };
    return sheets;
}

std::string SelectedEntryText(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    if (at < 0) return "<none>";
    char text[300] = {};
    SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

// Sends the page the notice of a click, not the button the click itself. A check box does not
// change state by this, so tests set it with CheckDlgButton first.
void Click(HWND page, int id) { SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Six buttons give six log entries in the order they are clicked, and the choice Amount in list
// 1011 must survive the refill after the data field sheet. With no sheets installed a button shows
// a message instead. The information page is then checked with five of the buttons, where 1332 is
// clicked before 825 and the log follows.
TEST_F(ProcessElementDialogTest, SheetButtonsOpenTheInstalledSheetsAndTheListsKeepTheirChoice) {
    ASSERT_EQ(addOrgRecord(58, IntDataField(101, "Amount")), 0);
    currentProcess("Container", 3);
    AddProcessVariable(101);
    const ProcessPageSheets before = SetProcessPageSheets(RecordingPageSheets());
    SheetCallLog().clear();
    std::string repetition;
    LRESULT entries = 0;
    int frameTabs = 0;
    std::vector<std::string> boxes;
    run(0, [&](HWND, HWND general) {
        SendDlgItemMessageA(general, 1011, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Amount"));
        for (int id : {824, 825, 1332, 1030, 10301, 1330}) Click(general, id);
        repetition = SelectedEntryText(general, 1011);
        entries = SendDlgItemMessageA(general, 1011, CB_GETCOUNT, 0, 0);
        // Button 610 opens a dialog of the same template name as the one already running, so a new
        // handler is set for it while the outer one is still at work.
        presenter_->onDialog("SAMPLESpat", [&](HWND frame) {
            frameTabs = static_cast<int>(SendDlgItemMessageA(frame, 109, TCM_GETITEMCOUNT, 0, 0));
            SendMessageA(frame, WM_COMMAND, IDCANCEL, 0);
        });
        Click(general, 610);
        SetProcessPageSheets({});
        Click(general, 824);
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
    }, 2);
    EXPECT_EQ(SheetCallLog(), (std::vector<std::string>{"org 0", "roles 2", "org 2", "employees 1", "fields 1 -1", "servers 0"}));
    EXPECT_EQ(repetition, "Amount");
    EXPECT_EQ(entries, 3);  // the blank, Amount, and the variable added in the list at once
    EXPECT_EQ(frameTabs, 5);  // the process data dialog, over this one
    EXPECT_EQ(boxes, (std::vector<std::string>{"The organisation sheet is not available in this version."}));
    // The information page opens the same sheets.
    SetProcessPageSheets(RecordingPageSheets());
    SheetCallLog().clear();
    readWorkingCopies();
    HWND info = open("TABPATINFO");
    for (int id : {824, 1332, 825, 1030, 10301}) Click(info, id);
    EXPECT_EQ(SheetCallLog(), (std::vector<std::string>{"org 0", "org 2", "roles 2", "employees 1", "fields 1 -1"}));
    SetProcessPageSheets(before);
}

// The application carries an input field, role 1, and an output field, role 2, through two table
// 60 entries. The stored process, made an activity, has its own containers 55 and 56. In mode 0
// the element takes 901 and 902 from the application; in mode 2 it takes 55 and 56 from the
// process.
TEST_F(ProcessElementDialogTest, ActivityProcessShowsItsApplicationAndTakesItsContainers) {
    std::vector<uint8_t> application = ProcessTestRecord(218, 900, "Billing App");
    application[84] = 1;
    ASSERT_EQ(addOrgRecord(3, application), 0);
    ASSERT_EQ(addOrgRecord(58, IntDataField(901, "Bill In", 4)), 0);
    ASSERT_EQ(addOrgRecord(58, IntDataField(902, "Bill Out", 4)), 0);
    for (int32_t role : {1, 2}) {
        std::vector<uint8_t> entry(27, 0);
        bytes::store_i32(entry.data(), 0, role);
        bytes::store_i32(entry.data(), 4, 900);
        bytes::store_i32(entry.data(), 8, 900 + role);
        bytes::store_i32(entry.data(), 12, role);
        ASSERT_EQ(addOrgRecord(60, entry), 0);
    }
    currentProcess("Container", 3);
    // The stored process "Order Handling" becomes an activity of the application.
    uint8_t record[734] = {};
    ASSERT_EQ(ReadProcessRecord(small_.processes[0].id, record), 0);
    record[628] = 2;  // Activity
    bytes::store_i32(record, 580, 900);
    bytes::store_i32(record, 448, 55);
    bytes::store_i32(record, 452, 56);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 45, record), 0);
    struct Case {
        int32_t mode;
        int32_t input, output;
    } const cases[] = {{0, 901, 902}, {2, 55, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        OrgValues().editingMode = c.mode;
        std::string label, exportType;
        bool shown = false;
        int32_t input = 0, output = 0;
        run(0, [&](HWND, HWND general) {
            // CB_SELECTSTRING selects without notifying, so the change notice follows by hand. It
            // compares the start of an entry only, so it also finds a name padded with blanks.
            SendDlgItemMessageA(general, 1013, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Order Handling"));
            SendMessageA(general, WM_COMMAND, MAKEWPARAM(1013, CBN_SELCHANGE), 0);
            label = text(general, 240);
            exportType = text(general, 219);
            shown = (GetWindowLongA(GetDlgItem(general, 240), GWL_STYLE) & WS_VISIBLE) != 0;
            input = bytes::load_i32(ObjectDialogWorkingData().element, 379);
            output = bytes::load_i32(ObjectDialogWorkingData().element, 404);
        }, 2);
        EXPECT_EQ(label, "Billing App");
        EXPECT_EQ(exportType, "Export Type: Activity");
        EXPECT_TRUE(shown);
        EXPECT_EQ(input, c.input);
        EXPECT_EQ(output, c.output);
    }
}

// The priority controls of the page (a template that carries them, as the staff pages do).
const DialogItem kPriorityElementItems[] = {
    {1013, "ComboBox", "", CBS_DROPDOWN | WS_VSCROLL, -1, -1, 0, 80},
    {733, "Edit", ""},
    {1004, "Button", "From Input Container", BS_AUTOCHECKBOX},
    {1036, "Button", "From Predefined Members", BS_AUTOCHECKBOX},
    {1060, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 0, 80},
};

// Byte 442 says where the priority comes from: 0 the typed number, 1 a data field, 2 the
// predefined members. Controls that do not belong to the source are empty and disabled, even
// though the element names field 101 in each case.
TEST_F(ProcessElementDialogTest, PriorityChoiceIsShownAndATypedNumberIsChecked) {
    ASSERT_EQ(addOrgRecord(58, IntDataField(101, "Amount")), 0);
    currentProcess("Container", 3);
    DialogTemplate t;
    t.style = WS_CHILD | DS_CONTROL;
    t.items = kPriorityElementItems;
    t.count = std::size(kPriorityElementItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "PRIORITYELEMENT", t);
    struct Case {
        uint8_t source;
        int32_t number;
        std::string shown, field;
        bool fromField, predefined, editOn, fieldOn;
    } const cases[] = {
        {0, 7, "7", "<none>", false, false, true, false},
        {1, 0, "", "Amount", true, false, false, true},
        {2, 0, "", "<none>", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.source));
        // The page reads the working element while it is created, so the fields are set before.
        uint8_t* e = ObjectDialogWorkingData().element;
        e[442] = c.source;
        bytes::store_i32(e, 408, c.number);
        bytes::store_i32(e, 607, 101);
        HWND page = CreateDialogParamA(GetModuleHandle(nullptr), "PRIORITYELEMENT", host_, ProcessDlgProc, 0);
        ASSERT_NE(page, 0u);
        pages_.push_back(page);
        EXPECT_EQ(text(page, 733), c.shown);
        EXPECT_EQ(SelectedEntryText(page, 1060), c.field);
        EXPECT_EQ(IsDlgButtonChecked(page, 1004) == BST_CHECKED, c.fromField);
        EXPECT_EQ(IsDlgButtonChecked(page, 1036) == BST_CHECKED, c.predefined);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, 733)) != 0, c.editOn);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, 1060)) != 0, c.fieldOn);
    }
    // A typed number that is no whole number is refused before anything else is read.
    HWND page = pages_.back();
    // The last page has the predefined members checked, which turns the typed number off.
    // Unchecking the box makes validation look at "7.5", which is no whole number.
    CheckDlgButton(page, 1036, BST_UNCHECKED);
    SetDlgItemTextA(page, 733, "7.5");
    presenter_->clear();
    EXPECT_EQ(send(page, 1174), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The priority must be a whole number from 0 to 2147483647.");
}

std::vector<std::vector<int32_t>>& ByKindCalls() {
    static std::vector<std::vector<int32_t>> calls;
    return calls;
}

// Without "All" the page asks the filler for the container's group, 77, once for kind 3 with keep
// 0 and once for kind 4 with keep 1. With "All" checked again the list is filled another way and
// the log does not grow. The second half uses the repository's filler, which leaves just the one
// process put into group 77.
TEST_F(ProcessElementDialogTest, InModeFourWithoutAllOnlyTheGroupsProcessesAreListed) {
    const int32_t container = currentProcess("Container", 3);
    uint8_t record[734] = {};
    ASSERT_EQ(ReadOpenProcessRecord(container, record), 0);
    bytes::store_i32(record, 634, 77);
    ASSERT_EQ(WriteOpenProcessRecord(container, record), 0);
    SetProcessComboByKindFiller([](HWND, int32_t kind, int32_t keep, int32_t control, int32_t includeActive, int32_t extras, int32_t group) {
        ByKindCalls().push_back({kind, keep, control, includeActive, extras, group});
    });
    ByKindCalls().clear();
    OrgValues().editingMode = 4;
    LRESULT all = 0;
    run(0, [&](HWND, HWND general) {
        EXPECT_TRUE(ByKindCalls().empty());  // "All" is checked at first
        CheckDlgButton(general, 222, BST_UNCHECKED);
        Click(general, 222);
        CheckDlgButton(general, 222, BST_CHECKED);
        Click(general, 222);
        all = SendDlgItemMessageA(general, 1013, CB_GETCOUNT, 0, 0);
    }, 2);
    SetProcessComboByKindFiller(nullptr);
    EXPECT_EQ(ByKindCalls(), (std::vector<std::vector<int32_t>>{{3, 0, 1013, 0, 0, 77}, {4, 1, 1013, 0, 0, 77}}));
    EXPECT_GT(all, 0);

    // The repository's filler: only the stored processes of group 77 are listed.
    ASSERT_GE(small_.processes.size(), 2u);
    ASSERT_EQ(ReadProcessRecord(small_.processes[0].id, record), 0);
    bytes::store_i32(record, 634, 77);
    ASSERT_EQ(WriteRepoRecordLocked(repo_write::Update, 45, record), 0);
    InstallObjectDialogFillers();
    std::vector<std::string> listed;
    run(0, [&](HWND, HWND general) {
        CheckDlgButton(general, 222, BST_UNCHECKED);
        Click(general, 222);
        const LRESULT count = SendDlgItemMessageA(general, 1013, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char name[300] = {};
            SendDlgItemMessageA(general, 1013, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            std::string trimmed = name;
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
            listed.push_back(trimmed);
        }
    }, 2);
    SetProcessComboByKindFiller(nullptr);
    EXPECT_EQ(listed, (std::vector<std::string>{"Order Handling"}));
}

int32_t g_rowRole = 0;

// The row of the design flow is given role 1, which the page places in combo 239, and validation
// accepts it as it stands. Once the selection is cleared, the record carries a role that is
// neither 1 nor negative, the row check returns -1, and validation refuses with 720.
TEST_F(ProcessElementDialogTest, DesignFlowRowPlacesItsRoleAndRefusesAnotherWith720) {
    currentProcess("Flow", 4);
    g_rowRole = 1;  // "Clerk"
    DesignRuleChecks rules;
    rules.getRowAssignment = [](int32_t, int32_t* assigned) {
        assigned[0] = g_rowRole;
        assigned[1] = assigned[2] = assigned[3] = 0;
        return 0;
    };
    rules.checkRowConsistency = [](int32_t, const uint8_t* record) {
        const int32_t role = bytes::load_i32(record, 255);
        return role >= 0 && role != g_rowRole ? -1 : 0;
    };
    const DesignRuleChecks before = SetDesignRuleChecks(rules);
    std::string placed;
    int32_t kept = -1, refused = -1;
    std::vector<std::string> boxes;
    run(0, [&](HWND, HWND general) {
        placed = SelectedEntryText(general, 239);
        type(general, "Order Handling");
        kept = validate(general);
        SendDlgItemMessageA(general, 239, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        refused = validate(general);
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
    }, 2);
    SetDesignRuleChecks(before);
    EXPECT_EQ(placed, "Clerk");
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(refused, 720);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("The element does not agree with the row it is drawn in.", 0), 0u) << boxes[0];
}


// The lists are read while the dialog is open, from global memory that is locked for reading and
// unlocked again. Staff rows are 28 bytes and links 26, with the compared value at 8 in both. The
// last run opens a new element and expects 0 for both counts, so the rows of the run before must
// be gone.
TEST_F(ProcessElementDialogTest, TheGeneralPageLoadsTheStaffListAndTheProcedureLinksOnce) {
    const int32_t container = currentProcess("Container", 3);
    const int32_t key = run(0, [&](HWND, HWND general) { type(general, "Staffed Process"); });
    ASSERT_NE(key, 0);
    ASSERT_EQ(CurrentProcessId(), container);
    // Twelve staff records (more than ten: the list grows) and two links of the element, one of
    // another element.
    int32_t next = NextRepoKey(66);
    for (int i = 0; i < 12; ++i) {
        uint8_t r[28] = {};
        bytes::store_i32(r, 0, next + i);
        bytes::store_i32(r, 4, key);
        bytes::store_i32(r, 8, 700 + i);
        ASSERT_EQ(WriteRepoRecordLocked(1, 66, r), 0);
    }
    next = NextRepoKey(83);
    const int32_t owners[] = {key, key, key + 1};
    for (int i = 0; i < 3; ++i) {
        uint8_t r[26] = {};
        bytes::store_i32(r, 0, next + i);
        bytes::store_i32(r, 4, owners[i]);
        bytes::store_i32(r, 8, 900 + i);
        r[12] = 3;
        ASSERT_EQ(WriteRepoRecordLocked(1, 83, r), 0);
    }
    std::vector<int32_t> roles, targets;
    int32_t staffCount = -1, linkCount = -1;
    run(key, [&](HWND, HWND) {
        staffCount = StaffAssignmentCount();
        linkCount = TaskProcedureLinkCount();
        auto* staff = static_cast<uint8_t*>(GlobalLock(StaffAssignmentList()));
        ASSERT_NE(staff, nullptr);
        for (int i = 0; i < staffCount; ++i) roles.push_back(bytes::load_i32(staff, 28 * i + 8));
        GlobalUnlock(StaffAssignmentList());
        auto* links = static_cast<uint8_t*>(GlobalLock(TaskProcedureLinkList()));
        ASSERT_NE(links, nullptr);
        for (int i = 0; i < linkCount; ++i) targets.push_back(bytes::load_i32(links, 26 * i + 8));
        GlobalUnlock(TaskProcedureLinkList());
    }, 2);
    EXPECT_EQ(staffCount, 12);
    EXPECT_EQ(linkCount, 2);
    std::sort(roles.begin(), roles.end());
    std::sort(targets.begin(), targets.end());
    ASSERT_EQ(roles.size(), 12u);
    EXPECT_EQ(roles.front(), 700);
    EXPECT_EQ(roles.back(), 711);
    EXPECT_EQ(targets, (std::vector<int32_t>{900, 901}));
    // A new element loads nothing.
    run(0, [&](HWND, HWND) {
        EXPECT_EQ(StaffAssignmentCount(), 0);
        EXPECT_EQ(TaskProcedureLinkCount(), 0);
    }, 2);
}

// Both element pages carry their own OK and Cancel: OK stores the element and closes, Cancel only
// closes. The dialog is then ended with the other command, so a button that did nothing fails.
TEST_F(ProcessElementDialogTest, EachPagesOwnOkAndCancelButtonsCloseTheDialog) {
    currentProcess("Container", 3);
    struct Case {
        const char* page;
        int button;
        const char* caption;
        bool stored;
    } cases[] = {
        {"PROCESS", 407, "&OK", true},
        {"PROCESS", 2, "&Cancel", false},
        {"PROCESSEXP", 407, "&OK", true},
        {"PROCESSEXP", 2, "&Cancel", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.caption);
        const int32_t key = run(0, [&](HWND, HWND general) {
            type(general, "Page Button " + std::to_string(++n));
            HWND page = PageOfTemplate(c.page);
            ASSERT_NE(page, 0u);
            HWND button = GetDlgItem(page, c.button);
            ASSERT_NE(button, 0u);
            EXPECT_EQ(text(page, c.button), c.caption);
            // BM_CLICK goes to the button itself, so the notice reaches the page that holds it and
            // not the dialog around it. The page has to pass the command on for the dialog to
            // close.
            SendMessageA(button, BM_CLICK, 0, 0);
        }, c.stored ? 2 : 1);
        EXPECT_EQ(key != 0 && !storedElement(key).empty(), c.stored);
    }
}

}  // namespace
