// The validation driver: the codes of the export check (host message 4215), the menu runs with and
// without a current process, and the quick run that shows "Check Decisions" without running it.
#include "validation_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/wfvalidation/validation_driver.h"
#include "app/wfvalidation/validation_findings.h"
#include "app/wfvalidation/wfvalidation_services.h"

#include <string>
#include <vector>

namespace {

enum class Fixture { Clean, NoQueue, NoQueueNewer, NewerOnly, ThreeMappings, RepeatedConnection };

struct ExportCase {
    Fixture setup;
    int32_t code;
};

class ExportCheckTest : public ValidationFixture, public testing::WithParamInterface<ExportCase> {
protected:
    void server(int32_t key, const std::string& queue, int8_t release) {
        std::vector<uint8_t> s(280, 0);
        PutInt(s, 0, key);
        PutText(s, 4, "PRX" + std::to_string(key));
        PutByte(s, 14, 4);
        PutText(s, 150, queue);
        PutByte(s, 250, static_cast<uint8_t>(release));
        addOrg(91, s);
    }
    void invalidMapping(int32_t key, int32_t fieldKey) {
        std::vector<uint8_t> m(75, 0);
        PutInt(m, 0, key);
        addProcessRecord(70, m);
        std::vector<uint8_t> row(79, 0);
        PutInt(row, 0, key);
        PutInt(row, 4, key);
        PutInt(row, 8, 1);
        PutInt(row, 17, fieldKey);
        PutInt(row, 57, -1);
        addProcessRecord(71, row);
    }
    void prepare(Fixture setup) {
        switch (setup) {
        case Fixture::Clean: server(1, "Q1", 3); break;
        case Fixture::NoQueue: server(1, "", 3); break;
        case Fixture::NoQueueNewer: server(1, "", 6); break;
        case Fixture::NewerOnly: server(1, "Q1", 6); break;
        case Fixture::ThreeMappings: {
            std::vector<uint8_t> f = orgRecord(348, 7, "Amount");
            addOrg(58, f);
            for (int32_t k = 1; k <= 3; ++k) invalidMapping(k, 7);
            break;
        }
        case Fixture::RepeatedConnection:
            addElementRecord(elementRecord(1, 1, "Receive Order", "01"));
            addElementRecord(elementRecord(2, 1, "Ship Order", "02"));
            addElementRecord(elementRecord(5, 8, "Credit OK", "05"));
            draw({{7, 160, 120, 300, 120, 11}, {7, 360, 110, 500, 110, 12}, {7, 360, 130, 500, 130, 13}},
                 {{1, 100, 100, 160, 140, 1}, {8, 300, 100, 360, 140, 5}, {1, 500, 100, 560, 140, 2}});
            addLink(11, 0, 0);
            addLink(12, 1, 1);
            addLink(13, 1, 2);
            break;
        }
    }
};

TEST_P(ExportCheckTest, CodeOfTheExportCheck) {
    prepare(GetParam().setup);
    EXPECT_EQ(CheckProcessForExport(3), GetParam().code);
    // Host message 4215 answers the same through the frame's service.
    EXPECT_EQ(RunEngineValidation(3), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportCheckTest,
                         testing::Values(ExportCase{Fixture::Clean, 0}, ExportCase{Fixture::NoQueue, -1},
                                         ExportCase{Fixture::NoQueueNewer, -3}, ExportCase{Fixture::NewerOnly, -2},
                                         ExportCase{Fixture::ThreeMappings, 3},
                                         ExportCase{Fixture::RepeatedConnection, 2}));

class ValidationDriverTest : public ValidationFixture {
protected:
    static void capture(const ValidationResults& results) {
        Shown().clear();
        for (int32_t s = 0; s < validation_step::kCount; ++s) Shown().push_back(results.count(s));
        NotRun() = results.incomplete();
    }
    static std::vector<int32_t>& Shown() {
        static std::vector<int32_t> counts;
        return counts;
    }
    static bool& NotRun() {
        static bool notRun = false;
        return notRun;
    }
    void TearDown() override {
        SetValidationReportOpener(nullptr);
        ValidationFixture::TearDown();
    }
};

TEST_F(ValidationDriverTest, NoCurrentProcess_BothRunsZero) {
    ASSERT_EQ(CloseProcess(processId_), 0);
    ASSERT_EQ(CurrentProcessId(), 0);
    EXPECT_EQ(ValidateWorkflowProcess(0, 0), 0);
    EXPECT_EQ(CheckProcessForExport(3), 0);
}

TEST_F(ValidationDriverTest, QuickRunLeavesConnectionsEmpty_ExtensiveFillsThem) {
    addElementRecord(elementRecord(1, 1, "Receive Order", "01"));
    addElementRecord(elementRecord(2, 1, "Ship Order", "02"));
    addElementRecord(elementRecord(5, 8, "Credit OK", "05"));
    draw({{7, 160, 120, 300, 120, 11}, {7, 360, 110, 500, 110, 12}, {7, 360, 130, 500, 130, 13}},
         {{1, 100, 100, 160, 140, 1}, {8, 300, 100, 360, 140, 5}, {1, 500, 100, 560, 140, 2}});
    addLink(11, 0, 0);
    addLink(12, 1, 1);
    addLink(13, 1, 2);
    SetValidationReportOpener(capture);
    // Both tasks lack an application (warning step 12): two findings in every run.
    EXPECT_EQ(ValidateWorkflowProcess(1, 1), 2);
    ASSERT_EQ(Shown().size(), 23u);
    EXPECT_EQ(Shown()[17], 0);
    EXPECT_EQ(Shown()[21], 2);
    EXPECT_FALSE(NotRun());
    EXPECT_EQ(ValidateWorkflowProcess(0, 1), 3);
    EXPECT_EQ(Shown()[17], 1);
    // Without show the report is not opened.
    Shown().clear();
    EXPECT_EQ(ValidateWorkflowProcess(0, 0), 3);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ValidationDriverTest, HasNewerEngineRelease_PrexilServersAndLevels) {
    std::vector<uint8_t> s(280, 0);
    PutInt(s, 0, 1);
    PutByte(s, 14, 4);
    PutByte(s, 250, 4);
    addOrg(91, s);
    struct Case {
        int32_t release, result;
    } const cases[] = {{3, 1}, {4, 0}, {1000, 0}, {-1, 1}};
    for (const Case& c : cases) EXPECT_EQ(HasNewerEngineRelease(c.release), c.result) << c.release;
}

}  // namespace
