// The tables and charts opened inside a process window, with the real process windows (each with
// its inner frame holding its own MDI client): a view keeps showing the process it was opened for,
// and the journey's process shows its decision, stops and annotation with the durations they carry.
#include "app/frame/tests/organisation_command_fixture.h"

#include "app/base/frame_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/view_tables.h"
#include "app/frame/command_windows.h"
#include "app/frame/library_binding.h"
#include "app/frame/main_frame.h"
#include "app/frame/thread_hooks.h"
#include "app/repository/process_windows.h"
#include "app/printing/table_pages.h"
#include "app/tables/view_services.h"
#include "app/testing/journey_process.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/files.h"
#include "platform/win32/mdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr WORD kActivitiesView = 21047;

class ProcessViewsTest : public OrganisationCommandFixture {
protected:
    void SetUp() override {
        OrganisationCommandFixture::SetUp();
        InstallStartupServices();
        BindLibraries(Frame().hostWindow);
        createOrganisation();
        const std::string views = orgFile("viewfils.dat");
        ASSERT_TRUE(CopyFileA(BesideTestProgram("viewfils.dat").c_str(), views.c_str(), FALSE));
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
        presenter_->clear();
    }
    void TearDown() override {
        CloseViewTables();
        RemoveThreadHooks();
        OrganisationCommandFixture::TearDown();
    }
    // The process window with its diagram, made as the program makes it for an open process.
    static HWND showProcess(int32_t id) {
        SetWindowProcessId(id);
        HWND window = CreateProcessWindow("");
        EXPECT_TRUE(window);
        EXPECT_EQ(CreateProcessView(), 1);
        return window;
    }
    // A second process with one task of its own ("Test decision").
    static int32_t addOtherProcess() {
        const int32_t id = newProcess("Test decision");
        EXPECT_NE(id, 0);
        EXPECT_EQ(addElement(1, "Verifier stock", 1), 0);
        EXPECT_EQ(addElement(2, "Relancer fournisseur", 1), 0);
        return id;
    }
    // The view frame the command opened, the newest of the list.
    static HWND newestView() { return OpenViewCount() > 0 ? OpenViewAt(OpenViewCount() - 1) : HWND{}; }
    // The first column of every row as the table shows it.
    static std::vector<std::string> firstColumn(HWND frame) {
        TableWindowText text;
        EXPECT_TRUE(ReadTableWindowText(frame, &text));
        std::vector<std::string> names;
        for (const auto& row : text.rows) names.push_back(row.empty() ? std::string() : row[0]);
        return names;
    }
};

// The Activities table opened inside the first process window lists that process's tasks, and
// keeps listing them after a change notice walks every open process (as adding a task in the other
// one sends): the notice made each process current in turn while it refreshed the views of the
// window activated last, so the table ended with the other process's tasks.
TEST_F(ProcessViewsTest, ActivitiesTableOfAProcess_KeepsItsProcessThroughChangeNoticesOfTheOthers) {
    const JourneyProcess journey = FillJourneyProcess(newProcess("Traitement commande"));
    HWND journeyWindow = showProcess(journey.id);
    const int32_t other = addOtherProcess();
    HWND otherWindow = showProcess(other);
    SendMessage(MdiClientWindow(), WM_MDIACTIVATE, journeyWindow, 0);
    ASSERT_EQ(CurrentProcessId(), journey.id);

    command(kActivitiesView);
    HWND table = newestView();
    ASSERT_TRUE(table);
    EXPECT_EQ(GetParent(table), InnerMdiClientOf(journeyWindow)) << "opened inside the active process window";
    const std::vector<std::string> shown = firstColumn(table);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Saisir commande");

    // The other process made current without its window being activated, as the notices and the
    // libraries' requests do, then every open process's views refreshed.
    ASSERT_EQ(SelectCurrentProcess(other), 0);
    SetViewChangesPending(true);
    EXPECT_EQ(BroadcastChangeNotice('O'), 0);
    EXPECT_EQ(firstColumn(table), shown);
    SetViewChangesPending(true);
    EXPECT_EQ(BroadcastChangeNotice('P'), 0);
    EXPECT_EQ(firstColumn(table), shown) << "a notice for the other process leaves this table alone";
    EXPECT_EQ(CurrentProcessId(), other) << "the notices put the current process back";
    DestroyWindow(otherWindow);
}

// The element views over the journey's process (Response Entities, Activity Schedule with its Gantt
// chart, Activities): the decision "En stock ?" takes no time (it showed its 70/30 split as 350 d
// elapsed and 150 d working, weeks turned into days), the stops show the durations they store, and
// the annotation, no step of the flow, has no row.
TEST_F(ProcessViewsTest, ElementViews_ADecisionTakesNoTimeAndAnAnnotationHasNoRow) {
    const JourneyProcess journey = FillJourneyProcess(newProcess("Traitement commande"));
    showProcess(journey.id);
    for (const WORD view : {WORD{21004}, WORD{21005}, kActivitiesView}) {
        SCOPED_TRACE(view);
        command(view);
        HWND table = newestView();
        ASSERT_TRUE(table);
        TableWindowText text;
        ASSERT_TRUE(ReadTableWindowText(table, &text));
        std::vector<std::string> names;
        for (const auto& row : text.rows) {
            ASSERT_FALSE(row.empty());
            names.push_back(row[0]);
            for (size_t c = 0; c < text.headings.size() && c < row.size(); ++c) {
                if (row[0] == "En stock ?" && (text.headings[c].find("Time") != std::string::npos ||
                                               text.headings[c].find("Duration") != std::string::npos)) {
                    EXPECT_EQ(row[c], "0.00d") << text.headings[c];
                }
                // A task's durations in the organisation's days of eight working hours, the working
                // duration as the elapsed one: 2 h and 1 h, 4 h and 2 h.
                const bool elapsed = text.headings[c] == "Elapsed Time";
                const bool working = text.headings[c] == "Working Time" || text.headings[c] == "Time Required" ||
                                     text.headings[c] == "standard Duration";
                if (row[0] == "Saisir commande" && elapsed) { EXPECT_EQ(row[c], "0.25d"); }
                if (row[0] == "Saisir commande" && working) { EXPECT_EQ(row[c], "0.13d") << text.headings[c]; }
                if (row[0] == "Preparer envoi" && elapsed) { EXPECT_EQ(row[c], "0.50d"); }
                if (row[0] == "Preparer envoi" && working) { EXPECT_EQ(row[c], "0.25d") << text.headings[c]; }
            }
        }
        EXPECT_NE(std::find(names.begin(), names.end(), "En stock ?"), names.end()) << testing::PrintToString(text.rows);
        EXPECT_EQ(std::count(names.begin(), names.end(), "Stop"), 2) << testing::PrintToString(text.rows);
        EXPECT_EQ(std::find(names.begin(), names.end(), "Livraison sous 48 h"), names.end()) << testing::PrintToString(text.rows);
        DestroyWindow(table);
    }
}

// Process > Calculate gives both lead times of the journey's process, each saying which durations
// it counts: the elapsed ones (2 h and 4 h), which the simulation times a task without a role by,
// and the working ones (1 h and 2 h), which it times a task with a role by; both are elapsed time,
// as a simulated job's cycle is. It gave "Lead time: 0.25d" alone, which the simulation's three
// hours seemed to contradict, and then said the simulation times every task by its working one;
// then "1.00d (24.00h)" for a day the Gantt chart counts as 8 hours.
TEST_F(ProcessViewsTest, Calculate_BothLeadTimesSayWhichDurationsTheyCount) {
    const JourneyProcess journey = FillJourneyProcess(newProcess("Traitement commande"));
    showProcess(journey.id);
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(journey.id, record.data()), 0);
    std::memcpy(record.data() + 496, "20260112080000", 15);  // a Monday, 08:00
    ASSERT_EQ(WriteOpenProcessRecord(journey.id, record.data()), 0);
    presenter_->clear();
    command(1316);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    const std::string& text = presenter_->boxes()[0].text;
    // Elapsed: 2 h and 4 h from 08:00 across the office calendar's lunch hour, done at 15:00.
    EXPECT_NE(text.find("\nLead time (elapsed durations, as the simulation times a task without a role): 0.29 calendar days (7.00h)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nLead time (working durations, as the simulation times a task with a role): 0.13 calendar days (3.00h)\n"),
              std::string::npos)
        << text;
    // Its "d" is a calendar day, the tables' "d" a working day of the office calendar (0.25d for 2 h):
    // each named, one figure not read as the other.
    EXPECT_NE(text.find("\nEach lead time is elapsed time from the process's start to its finish, as a simulated job's cycle "
                        "duration is. A calendar day has 24 hours; a day (d) in the tables and the Gantt chart is a working "
                        "day of 8 hours."),
              std::string::npos)
        << text;
}

}  // namespace
