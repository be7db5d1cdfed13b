// The workflow monitor's data: the monitor data file read by the Monteve stand-in, the import into
// "-Act" copies, and the export through the Java exporter. Names, units and texts are literals.
#include "app/testing/organisation_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "outside/monteve/monteve.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps "\r\n" and zero bytes exactly as the cases give them. The temporary stream is
// closed at the end of the statement, so the text is in the file before the caller reads it.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(MonteveTest, MonitorDataFileIsCheckedLineByLine) {
    TempFolder folder;
    const struct {
        const char* what;
        std::string text;
        // What Initialize must return: 0 for an accepted file, 2 for content it refuses. A file
        // that does not exist gives 1, checked at the end of the test.
        int32_t result;
    } cases[] = {
        {"a file with two processes", "WFMONITOR 1\r\n# measured\r\nPROCESS Order\r\nACTIVITY TAKE\t7200\t90\r\n\r\nPROCESS Invoice\n", 0},
        {"another first line", "WFMONITOR 2\nPROCESS Order\n", 2},
        {"an activity before any process", "WFMONITOR 1\nACTIVITY TAKE\t1\t1\n", 2},
        {"a negative duration", "WFMONITOR 1\nPROCESS Order\nACTIVITY TAKE\t-5\t1\n", 2},
        {"a duration beyond 32 bits", "WFMONITOR 1\nPROCESS Order\nACTIVITY TAKE\t2147483648\t1\n", 2},
        {"a missing duration", "WFMONITOR 1\nPROCESS Order\nACTIVITY TAKE\t5\n", 2},
        {"an unknown line", "WFMONITOR 1\nPROCESS Order\nSTEP x\n", 2},
        {"an empty file", "", 2},
        // No call can name a process or an activity whose name holds a zero byte (found by the fuzzer).
        {"a process name with a zero byte", std::string("WFMONITOR 1\nPROCESS Order\nPROCESS A") + '\0' + "B\n", 2},
        {"an activity name with a zero byte", std::string("WFMONITOR 1\nPROCESS Order\nACTIVITY T") + '\0' + "K\t1\t1\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.file("m.wfd");
        WriteText(path, c.text);
        EXPECT_EQ(Initialize(path.c_str()), c.result);
        // The first case loads "Order" and the second is refused, so a 2 here also shows that a
        // refused file does not leave the data of the earlier one behind.
        EXPECT_EQ(LoadProcess("Order"), c.result == 0 ? 0 : 2);
    }
    WriteText(folder.file("m.wfd"), cases[0].text);
    ASSERT_EQ(Initialize(folder.file("m.wfd").c_str()), 0);
    EXPECT_EQ(LoadProcess("Order   "), 0);
    EXPECT_EQ(GetTaskElapsedDuration("TAKE"), 7200);
    EXPECT_EQ(GetTaskWorkingDuration("TAKE"), 90);
    // An activity without a line under the loaded process reads as 0 seconds, not as an error
    // code.
    EXPECT_EQ(GetTaskElapsedDuration("SHIP"), 0);
    EXPECT_EQ(LoadProcess("Shipping"), 2);
    // The failed load of "Shipping" also gives up Order: TAKE, which gave 7200 before, now gives
    // 0.
    EXPECT_EQ(GetTaskElapsedDuration("TAKE"), 0);
    Finalize();
    EXPECT_EQ(LoadProcess("Order"), 2);
    EXPECT_EQ(Initialize(folder.file("missing.wfd").c_str()), 1);
}

// The chooser's signature has no room for test data, so the ids travel through this static list.
// It outlives each test, which is why TearDown clears it.
std::vector<int32_t>& ChosenIds() {
    static std::vector<int32_t> ids;
    return ids;
}
void ChooseScripted(HWND, std::vector<int32_t>& ids) { ids = ChosenIds(); }

class MonitorImportTest : public OrganisationFixture {
protected:
    // Leaves the plan on disk and the process closed, because the import refuses to run while a
    // process is current. The task is therefore changed in the open process, saved and then
    // closed, in this order.
    void SetUp() override {
        OrganisationFixture::SetUp();
        org_ = createSmallOrganisation();
        previous_ = SetMonitorProcessChooser(ChooseScripted);
        order_ = org_.processes[0].id;
        // "Take order" runs as engine activity TAKE and is planned at 5 hours.
        ASSERT_EQ(OpenProcess(order_, nullptr, true, false), 0);
        ASSERT_EQ(SelectCurrentProcess(order_), 0);
        std::vector<uint8_t> take = element(1);
        // Offset 515 holds the engine activity name, which ties the record to the ACTIVITY TAKE
        // line of the data file.
        std::memcpy(take.data() + 515, "TAKE", 4);
        setDuration(take, 263, 5.0f, 2);
        ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 1, 1, take.data()).status, 0);
        ASSERT_EQ(SaveProcess(order_, true), 0);
        ASSERT_EQ(CloseProcess(order_), 0);
        wfd_ = orgFile("orders.wfd");
        WriteText(wfd_, "WFMONITOR 1\nPROCESS Order Handling\nACTIVITY TAKE\t7200\t90\n");
    }
    void TearDown() override {
        SetMonitorProcessChooser(previous_);
        ChosenIds().clear();
        OrganisationFixture::TearDown();
    }
    static std::vector<uint8_t> element(int32_t key) {
        std::vector<std::vector<uint8_t>> found;
        EXPECT_TRUE(FindRecordsLocked(15, 1, key, found));
        // A missing record comes back as 667 zero bytes, so that callers can still read at offsets
        // such as 364 after the failed check.
        return found.empty() ? std::vector<uint8_t>(667, 0) : found.front();
    }
    // memcpy is used because an offset such as 263 is not aligned for a float. The record must
    // reach at least to at + 4, where the unit goes.
    static void setDuration(std::vector<uint8_t>& r, size_t at, float value, uint8_t unit) {
        std::memcpy(r.data() + at, &value, 4);
        r[at + 4] = unit;
    }
    static float floatAt(const std::vector<uint8_t>& r, size_t at) {
        float v = 0;
        std::memcpy(&v, r.data() + at, 4);
        return v;
    }
    // The id of the process of the organisation with the name, 0 when none.
    static int32_t processNamed(const std::string& name) {
        // The name field is compared whole: 235 characters filled up with blanks and a closing
        // zero byte make the 236 bytes. "Order Handling-Act 0" has 20 characters and gets 215
        // blanks, so a longer name that begins the same does not match.
        std::string padded = name;
        padded.resize(235, ' ');
        padded.push_back('\0');
        int32_t id = 0;
        RepoTableLock lock(45, 0);
        WalkIndex(45, 0, [&](const uint8_t* r) {
            if (std::memcmp(r + 141, padded.data(), 236) == 0) id = bytes::load_i32(r, 0);
        });
        return id;
    }
    void runImport() {
        // The answer is queued first because the import asks for the file while it runs. Each call
        // queues its own, so a test can import several times.
        presenter_->answerFile(wfd_);
        ImportMonitorData(0, 0);
    }

    SmallOrganisation org_;
    MonitorProcessChooser previous_ = nullptr;
    int32_t order_ = 0;
    std::string wfd_;
};

TEST_F(MonitorImportTest, ImportingTwiceMakesTwoCopiesWithTheMeasuredDurations) {
    ChosenIds() = {order_};
    runImport();
    runImport();
    // The text after << is built only when the check fails, and then there is a box, so front() is
    // valid.
    EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes().front().text;
    const int32_t first = processNamed("Order Handling-Act 0"), second = processNamed("Order Handling-Act 1");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_EQ(processNamed("Order Handling-Act 2"), 0);
    EXPECT_EQ(CurrentProcessId(), 0);

    ASSERT_EQ(OpenProcess(first, nullptr, false, false), 0);
    ASSERT_EQ(SelectCurrentProcess(first), 0);
    const std::vector<uint8_t> measured = element(1);
    // 7200 / 3600 = 2.0 in unit 2, hours, which replaces the planned 5.0. The second figure of the
    // line is the working time and goes to 360: 90 / 60 = 1.5 in unit 3, minutes.
    EXPECT_FLOAT_EQ(floatAt(measured, 263), 2.0f);  // 7200 s
    EXPECT_EQ(measured[267], 2);
    EXPECT_FLOAT_EQ(floatAt(measured, 360), 1.5f);  // 90 s
    EXPECT_EQ(measured[364], 3);
    EXPECT_EQ(element(2)[267], 4);  // not in the file: 0 seconds
    CloseProcess(first);

    // The process itself keeps its plan on disk.
    ASSERT_EQ(OpenProcess(order_, nullptr, false, false), 0);
    ASSERT_EQ(SelectCurrentProcess(order_), 0);
    const std::vector<uint8_t> planned = element(1);
    EXPECT_FLOAT_EQ(floatAt(planned, 263), 5.0f);
    EXPECT_EQ(planned[267], 2);
    CloseProcess(order_);
}

// Trailing blanks go before the suffix is added. Of forty N, 27 stay, and the 6 characters of
// "-Act 0" bring the name to 33. Nothing has been imported here, so the digit is 0.
TEST_F(MonitorImportTest, CopyNamesTakeTheFirst27CharactersAndTheFirstFreeDigit) {
    EXPECT_EQ(MakeActualProcessName("Order Handling   "), "Order Handling-Act 0");
    const std::string forty(40, 'N');
    EXPECT_EQ(MakeActualProcessName(forty), std::string(27, 'N') + "-Act 0");
}

TEST_F(MonitorImportTest, MessagesOfTheImport) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<int32_t> chosen;
        std::string text;
    } const cases[] = {
        {"a file that is not monitor data", "NOT MONITOR DATA\n", {order_}, "Incorrect File - Press Enter to Cancel"},
        {"a process the file does not hold", "WFMONITOR 1\nPROCESS Invoice Run\n", {order_},
         "Process Not Found - Press Enter to Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(wfd_, c.file);
        ChosenIds() = c.chosen;
        presenter_->clear();
        runImport();
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.text);
        EXPECT_EQ(presenter_->boxes()[0].caption, "Create Actual Process");
        EXPECT_EQ(processNamed("Order Handling-Act 0"), 0);
    }
}

// With a process current nothing is imported (message 65, naming the process to close): its
// planned values stay in memory.
TEST_F(MonitorImportTest, AProcessCurrentAtTheStartStopsTheImport) {
    ASSERT_EQ(OpenProcess(order_, nullptr, true, false), 0);
    ASSERT_EQ(SelectCurrentProcess(order_), 0);
    ChosenIds() = {order_};
    runImport();
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(65) + "\r\nStill open: Order Handling.");
    EXPECT_EQ(processNamed("Order Handling-Act 0"), 0);
    // Read from the current process in memory: 5.0 in unit 2 is the plan, where the measured time
    // would have been 2.0.
    EXPECT_FLOAT_EQ(floatAt(element(1), 263), 5.0f);
    EXPECT_EQ(element(1)[267], 2);
}

// One argument list for each start of the exporter, so an empty list means that nothing was
// started.
std::vector<std::vector<std::string>>& Runs() {
    static std::vector<std::vector<std::string>> runs;
    return runs;
}
void RecordRun(const std::vector<std::string>& argv, const std::string&) { Runs().push_back(argv); }

class MonitorExportTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        previous_ = SetMonitorExporterRunner(RecordRun);
        const char* path = std::getenv("PATH");
        // getenv gives null when PATH is not set, and a later setenv may invalidate its pointer,
        // so the text is copied here.
        path_ = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", path_.c_str(), 1);
        SetMonitorExporterRunner(previous_);
        Runs().clear();
        OrganisationFixture::TearDown();
    }
    MonitorExporterRunner previous_ = nullptr;
    std::string path_;
};

TEST_F(MonitorExportTest, WithoutJavaAndTheFolderBrowserCancelled_NothingStarts) {
    // With an empty folder as the only entry of PATH, the search finds no Java whatever the
    // machine has installed, and the folder browser is the next step.
    TempFolder empty;
    setenv("PATH", empty.path().c_str(), 1);
    presenter_->answerFile(orgFile("monitor.xml"));
    presenter_->cancelFolder();
    ExportToMonitor(0, 0);
    EXPECT_TRUE(Runs().empty());
    ASSERT_EQ(presenter_->folderRequests().size(), 1u);
    EXPECT_EQ(presenter_->folderRequests()[0].title, "Locate the Javaw.exe");
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes().back().text,
              "Javaw.exe does not exist or could not be located. You may need to install Java JDK.");
}

// Paths with blanks, quotes and separators stay single arguments.
TEST_F(MonitorExportTest, TheExporterGetsAnArgumentListThatNoPathCanWiden) {
    TempFolder bin;
    const std::string java = bin.file("java");
    // An executable file of the right name is enough for the search in PATH. Its content is not
    // run, since RecordRun only notes the arguments.
    WriteText(java, "#!/bin/sh\n");
    chmod(java.c_str(), 0755);
    setenv("PATH", bin.path().c_str(), 1);
    const std::string target = orgFile("a \"b\" & c; rm -rf x.xml");
    presenter_->answerFile(target);
    ExportToMonitor(0, 0);
    ASSERT_EQ(Runs().size(), 1u);
    const std::vector<std::string>& argv = Runs()[0];
    ASSERT_EQ(argv.size(), 6u);
    EXPECT_EQ(argv[0], java);
    EXPECT_EQ(argv[1], "-jar");
    // "xmlexport.jar" has 13 characters. The folder before it is left out of the comparison; an
    // argument shorter than 13 characters would make substr throw.
    EXPECT_EQ(argv[2].substr(argv[2].size() - 13), "xmlexport.jar");
    EXPECT_EQ(argv[3], "-zelt");
    EXPECT_EQ(argv[4].substr(argv[4].size() - 8), "TEST.ORG");
    EXPECT_EQ(argv[5], target);
    // An empty target is not opened afterwards; nothing else is said.
    EXPECT_TRUE(presenter_->boxes().empty());
}

}  // namespace
