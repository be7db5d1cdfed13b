// Calculate Averages over a fake case list in the simulation library's block shapes: where the
// loop stops, what the info boxes say, and the records of the report file it leaves.
#include "app/tables/windows/case_averages.h"
#include "app/tables/windows/sim_report_file.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/tables/view_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The blocks are movable, so the handle is not an address: each user locks it to write and unlocks
// it afterwards. Zero filling gives the text fields and unset numbers a known start.
HGLOBAL Block(size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size); }

// One decision "In stock?" whose branches are the cases; case i takes branch i.
class FakeCases : public CaseAveragingSource {
public:
    // The number of cases follows from the percentages, one case to each. The generated count, 900
    // unless given, is written unchanged into the first field of each case.
    explicit FakeCases(std::vector<float> percents, int32_t generated = 900) : percents_(std::move(percents)), generated_(generated) {}
    // Assigns and returns in one step: the start always succeeds, and the flag lets a test show
    // that a refused run never came this far.
    bool Start(int32_t) override { return started_ = true; }
    // Builds from the inside out, since each outer block stores the handle of the one within it:
    // branches, then the decision, then the list. The fake keeps none of the handles, so the
    // blocks are left to the caller. With no percentages the loop writes nothing, but a list still
    // comes back, with a count of 0.
    HGLOBAL CaseList(int32_t) override {
        const int32_t n = static_cast<int32_t>(percents_.size());
        HGLOBAL branches = Block(40 * percents_.size());
        auto* b = static_cast<uint8_t*>(GlobalLock(branches));
        for (int32_t i = 0; i < n; ++i) {
            // A branch takes 40 bytes: its percentage, then 36 bytes of name. Branch 2 therefore
            // starts at offset 40, with its name at 44.
            bytes::store_f32(b, 40 * i, percents_[i]);
            bytes::store_text(b, 40 * i + 4, 36, "Branch " + std::to_string(i + 1));
        }
        GlobalUnlock(branches);
        HGLOBAL decisions = Block(44);
        auto* d = static_cast<uint8_t*>(GlobalLock(decisions));
        // The decision takes 44 bytes: the number of branches, 36 bytes of name and the handle of
        // the branches.
        bytes::store_i32(d, 0, n);
        bytes::store_text(d, 4, 36, "In stock?");
        bytes::store_u32(d, 40, static_cast<uint32_t>(branches));
        GlobalUnlock(decisions);
        HGLOBAL list = Block(12);
        auto* l = static_cast<uint8_t*>(GlobalLock(list));
        // The list header is the number of cases, the number of decisions, here 1, and the handle
        // of the decisions.
        bytes::store_i32(l, 0, n);
        bytes::store_i32(l, 4, 1);
        bytes::store_u32(l, 8, static_cast<uint32_t>(decisions));
        GlobalUnlock(list);
        return list;
    }
    // The index counts from 0 and the branch names from 1, so index 1 answers "Branch 2". The
    // decision and branch texts must be spelled as in CaseList, because text is all that ties a
    // case to its condition.
    HGLOBAL CaseOf(int32_t index) override {
        // Keeps the order of the requests, so a test can see which cases the loop reached and not
        // only how many it wrote.
        asked.push_back(index);
        HGLOBAL entries = Block(72);
        auto* e = static_cast<uint8_t*>(GlobalLock(entries));
        bytes::store_text(e, 0, 36, "In stock?");
        bytes::store_text(e, 36, 36, "Branch " + std::to_string(index + 1));
        GlobalUnlock(entries);
        HGLOBAL c = Block(16);
        auto* p = static_cast<uint8_t*>(GlobalLock(c));
        // A case is 16 bytes: the generated count, its percentage, the number of entries and their
        // handle. Its one entry is 72 bytes, the decision's name and the name of the branch taken,
        // 36 each.
        bytes::store_i32(p, 0, generated_);
        bytes::store_f32(p, 4, percents_[static_cast<size_t>(index)]);
        bytes::store_i32(p, 8, 1);
        bytes::store_u32(p, 12, static_cast<uint32_t>(entries));
        GlobalUnlock(c);
        return c;
    }
    void Finish() override { finished = true; }

    std::vector<int32_t> asked;
    bool started_ = false, finished = false;

private:
    std::vector<float> percents_;
    int32_t generated_;
};

LRESULT AveragesFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

class CaseAveragesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        // The processes and their report files live in the organisation's folder, so one has to be
        // open before a test makes a process.
        createOrganisation();
        WNDCLASSA frame{};
        frame.lpfnWndProc = AveragesFrameProc;
        frame.lpszClassName = "AveragesTestFrame";
        RegisterClassA(&frame);
        frame_ = CreateWindowExA(0, "AveragesTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
    }
    void TearDown() override {
        // The tests install the address of a local FakeCases, which is gone by now. The pointer is
        // cleared before anything else can use it.
        SetCaseAveragingSourceForTests(nullptr);
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        OrganisationFixture::TearDown();
    }

    // A process of the kind whose file name starts "BPD"; its report file's path.
    int32_t process(uint8_t kind, std::string* reportPath) {
        const int32_t id = newProcess("Orders", kind);
        // The whole 734-byte record is read and written back with only the file name at offset 4
        // changed. The report takes that name with "BPD" replaced by "REP", so BPDWF000123 gives
        // REPWF000123. Each process made here has the same name and the same report path.
        uint8_t record[734] = {};
        ReadOpenProcessRecord(id, record);
        bytes::store_text(record, 4, 128, "BPDWF000123");
        WriteOpenProcessRecord(id, record);
        *reportPath = orgFile("REPWF000123");
        return id;
    }

    // Records count from 0 and are 10892 bytes each: 0 is the stamp and 1 the summary. Record n
    // needs n + 1 whole records in the file; a shorter or missing file gives an empty vector.
    std::vector<uint8_t> record(const std::string& path, int32_t n) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (all.size() < static_cast<size_t>((n + 1) * 10892)) return {};
        return std::vector<uint8_t>(all.begin() + n * 10892, all.begin() + (n + 1) * 10892);
    }
    size_t fileSize(const std::string& path) {
        // Opened at its end, so the read position is the size. A file that cannot be opened counts
        // as 0 bytes.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        return in ? static_cast<size_t>(in.tellg()) : 0;
    }
    std::vector<std::string> boxTexts() {
        std::vector<std::string> t;
        for (const auto& b : presenter_->boxes()) t.push_back(b.text);
        return t;
    }

    HWND frame_ = 0, client_ = 0;
};

TEST_F(CaseAveragesTest, StopsOnceTheCasesWrittenExceedThePercentage) {
    std::string path;
    const int32_t id = process(3, &path);
    FakeCases cases({40, 30, 30});
    SetCaseAveragingSourceForTests(&cases);
    // Case 1 brings the sum to 40, not above 50, so the loop goes on; case 2 brings it to 70 and
    // ends it. Case 3 is never asked for, and a run that stops early answers -1.
    EXPECT_EQ(RunCaseAveragesForProcess(0, id, true, 3, 50.0f, 0, ""), -1);
    EXPECT_EQ(cases.asked, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(cases.finished);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "Calculation of Averages Complete:\n2 Cases Calculated to represent 70 Percent\nThe averages of Orders are in " +
                                 path + ".");

    // Stamp, summary, three condition records, no resource, two cases.
    EXPECT_EQ(fileSize(path), 7u * 10892);
    EXPECT_EQ(IsReportFile(path.c_str()), 1);
    // The summary holds the percentage reached at 274, then counts: decisions at 290, conditions
    // at 294, cases written at 298 and resources at 302. The decision's name follows at 326.
    const std::vector<uint8_t> summary = record(path, 1);
    EXPECT_EQ(bytes::load_trimmed(summary.data(), 0, 235), "Orders");
    EXPECT_FLOAT_EQ(bytes::load_f32(summary.data(), 274), 70.0f);
    EXPECT_EQ(bytes::load_i32(summary.data(), 290), 1);
    EXPECT_EQ(bytes::load_i32(summary.data(), 294), 3);
    EXPECT_EQ(bytes::load_i32(summary.data(), 298), 2);
    EXPECT_EQ(bytes::load_i32(summary.data(), 302), 0);
    EXPECT_EQ(bytes::load_i32(summary.data(), 306), 3);
    EXPECT_EQ(bytes::load_text(summary.data(), 326, 36), "In stock?");
    // The conditions are records 2 to 4, so record 3 is the second branch. Its decision and branch
    // names stand in the first two classification slots, 620 bytes apart: 7610 + 620 = 8230.
    const std::vector<uint8_t> condition = record(path, 3);
    EXPECT_EQ(bytes::load_text(condition.data(), 7610, 36), "In stock?");
    EXPECT_EQ(bytes::load_text(condition.data(), 8230, 36), "Branch 2");
    EXPECT_FLOAT_EQ(bytes::load_f32(condition.data(), 274), 30.0f);
    // The cases follow the conditions as records 5 and 6. At 326, where the summary has the
    // decision's name, a case has the branch it took.
    const std::vector<uint8_t> second = record(path, 6);
    EXPECT_EQ(bytes::load_text(second.data(), 0, 36), "Case 2");
    EXPECT_FLOAT_EQ(bytes::load_f32(second.data(), 274), 30.0f);
    EXPECT_EQ(bytes::load_text(second.data(), 326, 36), "Branch 2");
    // The default classification values: classification 1 value 1, classification 3 value 8.
    EXPECT_EQ(bytes::load_i32(second.data(), 7606), 1);
    EXPECT_EQ(bytes::load_text(second.data(), 7606 + 4, 36), "Real Value Added");
    // The classifications start at 7606, with 620 bytes to each and 62 to each value in them. This
    // is the third value of the third one: 7606 + 1240 + 124 = 8970. The number comes first and
    // its text 4 bytes later.
    EXPECT_EQ(bytes::load_i32(second.data(), 7606 + 2 * 620 + 2 * 62), 8);
    EXPECT_EQ(bytes::load_text(second.data(), 7606 + 2 * 620 + 2 * 62 + 4, 36), "Current Workflow");
}

TEST_F(CaseAveragesTest, EndsAtTheLastCaseOrAtAZeroCase) {
    struct Row {
        std::vector<float> percents;
        float asked;
        int32_t result;
        std::string box;
        size_t caseRecords;
    };
    // In the first row the sum reaches exactly 100, which does not exceed the 100 asked for, so
    // the run ends with its last case and answers 0. In the other rows the cases of zero percent
    // are counted in the note and get no record.
    const Row rows[] = {
        {{50, 25, 25}, 100.0f, 0, "Calculation of Averages Complete", 3},
        {{0, 0}, 100.0f, 0, "Calculation of Averages Complete:\n2 Cases Skipped with Zero Percentage", 0},
        {{60, 40, 0}, 100.0f, 0, "Calculation of Averages Complete:\n1 Cases Skipped with Zero Percentage", 2},
    };
    for (const Row& row : rows) {
        std::string path;
        const int32_t id = process(4, &path);
        FakeCases cases(row.percents);
        SetCaseAveragingSourceForTests(&cases);
        presenter_->clear();
        EXPECT_EQ(RunCaseAveragesForProcess(0, id, true, 4, row.asked, 0, ""), row.result);
        ASSERT_EQ(boxTexts().size(), 1u);
        EXPECT_EQ(boxTexts()[0], row.box + "\nThe averages of Orders are in " + path + ".");
        // Stamp and summary, one record for each condition and one for each case written: 8, 4 and
        // 7 records for the three rows. The path is the same each time, so the drop from 8 to 4
        // also shows that an earlier report is replaced and not written over in part.
        EXPECT_EQ(fileSize(path), (2 + row.percents.size() + row.caseRecords) * 10892);
        EXPECT_EQ(bytes::load_i32(record(path, 1).data(), 298), static_cast<int32_t>(row.caseRecords));
        CloseProcess(id);
    }
}

TEST_F(CaseAveragesTest, KindsOtherThanThreeAndFourMakeNoFile) {
    // The kinds on either side of the two that are averaged. The run answers 0 as after a full
    // success, so the unstarted source and the absent file are what show that nothing was done.
    for (uint8_t kind : {2, 5}) {
        std::string path;
        const int32_t id = process(kind, &path);
        FakeCases cases({100});
        SetCaseAveragingSourceForTests(&cases);
        EXPECT_EQ(RunCaseAveragesForProcess(0, id, true, kind, 100.0f, 0, ""), 0);
        EXPECT_FALSE(cases.started_);
        EXPECT_FALSE(FileExists(path));
        CloseProcess(id);
    }
}

// An organisation opened through a path in Windows form (as the file dialogs give it): both closing
// notes name the report file as this machine writes paths, as every other note does.
TEST_F(CaseAveragesTest, TheClosingNoteNamesTheReportFileInThisMachinesForm) {
    // The fixture's own organisation has to close first; the same folder is then opened again
    // under a path with backslashes.
    ASSERT_EQ(CloseOrganization(), 0);
    std::string windowsFolder = orgFolder();
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    ASSERT_EQ(CreateOrganization(windowsFolder, "WIN.ORG"), 0);
    struct Row {
        std::vector<float> percents;
        float asked;
        std::string box;
    };
    // The first row stops early, 40 + 30 = 70 being above 50, and the second runs to its end. That
    // reaches both forms of the closing note.
    const Row rows[] = {
        {{40, 30, 30}, 50.0f, "Calculation of Averages Complete:\n2 Cases Calculated to represent 70 Percent"},
        {{100}, 100.0f, "Calculation of Averages Complete"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.box);
        std::string path;
        const int32_t id = process(3, &path);
        FakeCases cases(row.percents);
        SetCaseAveragingSourceForTests(&cases);
        presenter_->clear();
        RunCaseAveragesForProcess(0, id, true, 3, row.asked, 0, "");
        ASSERT_EQ(boxTexts().size(), 1u);
        EXPECT_EQ(boxTexts()[0], row.box + "\nThe averages of Orders are in " + orgFolder() + "REPWF000123.");
        CloseProcess(id);
    }
}

// Refused while an expanded view is open: no report file is made, and one made earlier stays as it was.
TEST_F(CaseAveragesTest, RefusedWhileAnExpandedViewIsOpen_LeavesTheReportFileAsItWas) {
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier report" : "no earlier report");
        std::string path;
        const int32_t id = process(3, &path);
        if (earlier) {
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the run looks at the file.
            std::ofstream(path, std::ios::binary) << "earlier report";
        }
        // Any window will do as the expanded view: what refuses the run is the reference that
        // SetProcessDialogRef records for the process.
        HWND expanded = CreateWindowExA(0, "STATIC", "Expanded Process", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
        SetProcessDialogRef(id, expanded);
        FakeCases cases({100});
        SetCaseAveragingSourceForTests(&cases);
        presenter_->clear();
        EXPECT_EQ(RunCaseAveragesForProcess(0, id, true, 3, 100.0f, 0, ""), -1);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Please close all expanded views and try again."});
        // The refusal comes before the source is started, and before the report file is created or
        // emptied.
        EXPECT_FALSE(cases.started_);
        if (earlier) {
            std::ifstream in(path, std::ios::binary);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "earlier report");
        } else {
            EXPECT_FALSE(FileExists(path));
        }
        // The reference is cleared while the window still exists, so the process never points to a
        // destroyed one when it is closed.
        ClearProcessDialogRef(expanded);
        DestroyWindow(expanded);
        CloseProcess(id);
        std::remove(path.c_str());
    }
}

// A run that ends before its first case says why (it ended without a word): the simulation did not
// start, or listed no case.
TEST_F(CaseAveragesTest, NoSimulationViewLeavesTheStampAndAnEmptySummary) {
    std::string path;
    const int32_t id = process(3, &path);
    // The library's source without the library installed: no view comes.
    EXPECT_EQ(RunCaseAveragesForProcess(0, id, true, 3, 100.0f, 0, ""), -1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"No averages of Orders were calculated: its simulation could not be started."});
    // The stamp and the summary are written before the simulation is started, so the failed start
    // leaves these two records, which still pass as a report file.
    EXPECT_EQ(fileSize(path), 2u * 10892);
    EXPECT_EQ(IsReportFile(path.c_str()), 1);
    EXPECT_EQ(ReportPercentIsZero(path.c_str()), -1);
    EXPECT_EQ(GetProcessDialogRef(id), static_cast<HWND>(0));
}

TEST_F(CaseAveragesTest, NoConditionCaseListed_SaysSoAndWritesNoCase) {
    std::string path;
    const int32_t id = process(3, &path);
    // Unlike the run without a simulation view, this source starts and hands over a list, but the
    // list counts no case. The loop never asks for one, and the note gives a different reason.
    FakeCases cases({});
    SetCaseAveragingSourceForTests(&cases);
    EXPECT_EQ(RunCaseAveragesForProcess(0, id, true, 3, 100.0f, 0, ""), -1);
    EXPECT_TRUE(cases.asked.empty());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"No averages of Orders were calculated: the simulation listed no condition case of it."});
    EXPECT_EQ(bytes::load_i32(record(path, 1).data(), 298), 0);
}

// What the library's simulation entry saw of the window it was given.
struct GivenWindow {
    HWND window = 0;
    std::string className;
    HWND parent = 0;
    LONG style = 0, exStyle = 0;
    bool visible = false, listed = false;
    int width = -1;
    HWND activeDocument = 0;
};
// The creator is a plain function and cannot carry a pointer to the test, so it leaves its
// findings here. The test resets them before its run.
GivenWindow g_given;

// DefWindowProcA answers 0 to messages it does not know, so the request for a case list gets
// nothing back.
LRESULT NoCasesViewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

int FakeCreateSim(HINSTANCE, HWND, HWND child, HGLOBAL header) {
    // The header block is the creator's to free once it has been handed over.
    if (header) GlobalFree(header);
    GivenWindow& g = g_given;
    g.window = child;
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    g.className = name;
    g.parent = GetParent(child);
    g.style = GetWindowLongA(child, GWL_STYLE);
    g.exStyle = GetWindowLongA(child, GWL_EXSTYLE);
    g.visible = IsWindowVisible(child) != FALSE;
    g.listed = IsOpenView(child);
    RECT rect{};
    GetWindowRect(child, &rect);
    g.width = rect.right - rect.left;
    g.activeDocument = static_cast<HWND>(SendMessageA(g.parent, WM_MDIGETACTIVE, 0, 0));
    // The view answers no case list: the run ends at once.
    HWND view = CreateWindowExA(0, "AveragesNoCasesView", "", WS_CHILD, 0, 0, 0, 0, child, 0, 0, nullptr);
    // The window's extra bytes at index 0 hold the handle of its record, and the simulation's view
    // is entered there at offset 5. The run finds the view through this field; without it the
    // simulation would seem not to have started.
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0));
    if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
        bytes::store_i32(r, 5, static_cast<int32_t>(view));
        GlobalUnlock(record);
    }
    return 0;
}

// The simulation runs in a plain hidden window of kind 13 under the MDI client, not in a document
// window: not an MDI child, not listed, never the active document; it goes when the run ends.
TEST_F(CaseAveragesTest, TheLibrarysSimulationRunsInAPlainHiddenWindowThatGoesAtTheEnd) {
    WNDCLASSA general{};
    general.lpfnWndProc = GeneralPurposeWndProc;
    // Room for the record handle that FakeCreateSim reads back from index 0.
    general.cbWndExtra = 4;
    general.lpszClassName = kGeneralPurposeClassName;
    RegisterClassA(&general);
    WNDCLASSA view{};
    view.lpfnWndProc = NoCasesViewProc;
    view.lpszClassName = "AveragesNoCasesView";
    RegisterClassA(&view);
    std::string path;
    const int32_t id = process(3, &path);
    g_given = GivenWindow{};
    SetSimulationCreator(FakeCreateSim, nullptr, 0, frame_);
    EXPECT_EQ(RunCaseAveragesForProcess(0, id, true, 3, 100.0f, 0, ""), -1);
    // Taken out again before the first check: an assertion that ends the test early would
    // otherwise leave the fake creator in place for the tests after it.
    SetSimulationCreator(nullptr, nullptr, 0, 0);
    ASSERT_NE(g_given.window, HWND{0});
    EXPECT_EQ(g_given.className, "GeneralPurposeClass");
    EXPECT_EQ(g_given.parent, client_);
    EXPECT_NE(g_given.style & WS_CHILD, 0);
    EXPECT_EQ(g_given.exStyle & WS_EX_MDICHILD, 0);
    EXPECT_FALSE(g_given.visible);
    EXPECT_FALSE(g_given.listed);
    EXPECT_EQ(g_given.width, 0);
    EXPECT_EQ(g_given.activeDocument, HWND{0});
    // The handle noted during the run no longer names a window, and the process has no dialog
    // reference left, so a later run is not refused because of this one.
    EXPECT_FALSE(IsWindow(g_given.window));
    EXPECT_EQ(GetProcessDialogRef(id), static_cast<HWND>(0));
    // Stamp and summary only, the same file as when no simulation view comes at all.
    EXPECT_EQ(fileSize(path), 2u * 10892);
}

}  // namespace
