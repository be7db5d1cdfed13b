// The register of a run's jobs: which jobs it takes, what each operation reports for a job it does
// not hold, totals kept in whole seconds, dates shortened to their field.
#include "libs/simtables/job_register.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class JobRegisterTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        JobRegister().clear();
    }
    void TearDown() override {
        JobRegister().clear();
        PlatformTest::TearDown();
    }
    void expectBox(const char* caption, const char* text) {
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].caption, caption);
        EXPECT_EQ(presenter_->boxes()[0].text, text);
        presenter_->clear();
    }
};

TEST_F(JobRegisterTest, InsertingChecksTheParent) {
    EXPECT_TRUE(InsertJob(5, 99));  // the first job, whatever its parent
    EXPECT_FALSE(InsertJob(6, 7));
    expectBox("Inserting new Node", "node number 6 cannot be child of 7 which is not found");
    EXPECT_FALSE(InsertJob(5, 5));
    expectBox("Inserting new Node", "node number 5 already exists,cannot be child of 5 ");
    EXPECT_TRUE(InsertJob(6, 5));
    EXPECT_TRUE(InsertJob(5, 0));  // parent 0: no search, a second record with id 5
    ASSERT_EQ(JobRegister().size(), 3u);
    EXPECT_EQ(JobRegister()[1].state, 3);
    EXPECT_TRUE(presenter_->boxes().empty());
    // The refused job is not there for its later messages.
    EXPECT_FALSE(CompleteJob(7, 1));
    expectBox("Job complete", "node with id 7 is not found");
    EXPECT_TRUE(CompleteJob(5, 2));
    EXPECT_EQ(JobRegister()[0].state, 2);  // the first of the two
    EXPECT_EQ(JobRegister()[2].state, 3);
}

TEST_F(JobRegisterTest, TimesAreSummedInWholeSecondsAndTheCostKeepsFractions) {
    InsertJob(1, 0);
    struct Case {
        int32_t code;
        int32_t JobRecord::*field;
    };
    const Case cases[] = {{4, &JobRecord::cycle},    {5, &JobRecord::process},      {6, &JobRecord::working},
                          {7, &JobRecord::aBlocked}, {8, &JobRecord::rBlocked},     {9, &JobRecord::transfer},
                          {10, &JobRecord::external}, {11, &JobRecord::totalBlocked}};
    for (const Case& c : cases) {
        EXPECT_TRUE(AddJobTime(c.code, 1, 1.9f));
        EXPECT_TRUE(AddJobTime(c.code, 1, 1.9f));
        EXPECT_EQ(JobRegister()[0].*c.field, 2) << c.code;
    }
    AddJobTime(12, 1, 1.9f);
    AddJobTime(12, 1, 1.9f);
    EXPECT_FLOAT_EQ(JobRegister()[0].totalCost, 3.8f);
    AddJobTime(4, 1, -5.5f);
    EXPECT_EQ(JobRegister()[0].cycle, -3);  // toward zero
    AddJobTime(5, 1, 1e30f);
    EXPECT_EQ(JobRegister()[0].process, 2147483647);
    EXPECT_TRUE(AddJobTime(13, 1, 5.0f));  // another code does nothing
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_FALSE(AddJobTime(4, 2, 1.0f));
    expectBox("Insert time", "node with id 2 is not found");
}

TEST_F(JobRegisterTest, TextsGoToTheirFieldsAndAnUnknownKindIsReportedAsAMissingJob) {
    InsertJob(8, 0);
    InsertJob(9, 8);
    EXPECT_TRUE(SetJobText(1, 9, std::string(300, 'n')));
    EXPECT_EQ(JobRegister()[1].name.size(), 235u);
    EXPECT_FALSE(SetJobText(4, 9, "x"));
    expectBox("Getting string", "node with id 9 is not found jobs 2");

    const std::string september = "Wednesday September 17, 2025 10:15:00 " + std::string(32, '.');
    ASSERT_EQ(september.size(), 70u);
    EXPECT_TRUE(SetJobText(2, 9, september));
    EXPECT_EQ(ShortenDateText(september), "Wednesday Sep, 2025 10:15:00 " + std::string(32, '.'));
    EXPECT_EQ(JobRegister()[1].startDate, "Wednesday Sep, 2025 10:15:00 " + std::string(30, '.'));  // 59 held
    const std::string noComma(70, 'd');
    EXPECT_TRUE(SetJobText(3, 9, noComma));
    EXPECT_EQ(JobRegister()[1].endDate, std::string(59, 'd'));
    EXPECT_EQ(ShortenDateText("Mon September 1, 2025"), "Mon September 1, 2025");  // short texts stay
    const std::string longMonth = "Mon " + std::string(80, 'x') + ", 9";
    EXPECT_EQ(JobRegister()[1].endDate.size(), 59u);
    EXPECT_EQ(ShortenDateText(longMonth), "Mon xxx, 9");
}

TEST_F(JobRegisterTest, StateColours) {
    EXPECT_EQ(JobStateColor(1), 0x00CCB533u);
    EXPECT_EQ(JobStateColor(2), 0x0017E8DDu);
    EXPECT_EQ(JobStateColor(3), 0x00C0C0C0u);
    EXPECT_EQ(JobStateColor(0), 0x00C0C0C0u);
}

}  // namespace
