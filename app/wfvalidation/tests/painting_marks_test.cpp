// The marks diagram painting reads from the workflow records: a Stop's start task and the texts of
// join and split values.
#include "app/wfvalidation/wfvalidation_services.h"

#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "shared/records/process_records.h"

#include <string>

// The result is 1 when the value is greater than the limit: 1 against 1 gives 0, 2 against 1 gives
// 1. A value with 0xFF in its second byte is shown as the letter in its lowest byte, so 0xFF41
// gives "A"; 300 is 0x12C and stays decimal.
TEST(PaintingMarks, FormatMarkValue_LetterOrDecimalAgainstTheLimit) {
    struct Case {
        int32_t value, limit;
        const char* text;
        int32_t result;
    } const cases[] = {
        {1, 1, "1", 0},  {2, 1, "2", 1},  {0, 0, "0", 0},        {1, 0, "1", 1},
        {0xFF41, 1, "A", 1}, {0x1FF5A, 0, "Z", 1}, {-300, 0, "-300", 0}, {300, 1, "300", 1},
    };
    for (const Case& c : cases) {
        // Twelve bytes hold the longest 32-bit text, "-2147483648", with its zero byte. The x
        // filling exposes a missing end of text.
        char text[12] = "xxxxxxxxxxx";
        EXPECT_EQ(FormatMarkValue(c.value, text, c.limit), c.result) << c.value;
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

class StopStartTaskTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        ASSERT_NE(newProcess("Orders", 3), 0);
    }
    static void addElement(int32_t key, uint8_t kind, int32_t startTask) {
        namespace er = records::element_record;
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.set(er::kind, kind);
        bytes::store_i32(r.data(), 501, startTask);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    }
};

TEST_F(StopStartTaskTest, GetStopStartTask_OnlyOfStopRecords) {
    addElement(3, 11, 17);
    addElement(4, 1, 18);
    addElement(5, 11, 0);
    // Record 4 has 18 at the same offset but is not of kind 11, and the ids 9, 0 and -3 have no
    // record: these give 0.
    struct Case {
        int32_t id, task;
    } const cases[] = {{3, 17}, {4, 0}, {5, 0}, {9, 0}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetStopStartTask(c.id), c.task) << c.id;
}
