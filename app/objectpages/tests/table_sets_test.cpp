// The openers and closers of the object dialogs' tables leave every table and index as they found
// it, loaded or not, and after a failed open; the text records of table 108. Tables, fields and
// set codes are stated as numbers.
#include "app/objectpages/host/table_sets.h"
#include "app/objectpages/text_records.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TableField {
    int32_t table, field;
};
// Every table and index field that some set treats.
const TableField kTreated[] = {{18, 0}, {18, 1}, {18, 2}, {21, 0}, {21, 1}, {21, 2}, {66, 0}, {66, 1}, {23, 0},
                               {23, 1}, {23, 2}, {24, 0}, {24, 1}, {3, 0},  {6, 0},  {6, 1},  {7, 0},  {7, 1},
                               {8, 1},  {83, 0}, {83, 1}, {45, 5}, {39, 3}, {50, 0}, {94, 0}, {15, 20}, {63, 0},
                               {63, 1}, {63, 3}, {62, 0}, {62, 1}, {62, 2}, {64, 0}, {64, 1}, {60, 1}, {58, 0},
                               {65, 1}};

// The access status (311) of every treated table and field.
std::vector<int32_t> AccessStates() {
    std::vector<int32_t> states;
    for (const TableField& t : kTreated) states.push_back(RunRepoRequest(311, t.table, 0, t.field, nullptr).status);
    return states;
}

RepoServerEntryFn g_realServer = nullptr;
int32_t g_refusedTable = 0;
// Refuses to load or index the chosen table.
void RefuseOneTable(const RepoRequest& request, RepoReply& reply) {
    if (request.table == g_refusedTable && (request.operation == 101 || request.operation == 102 || request.operation == 103)) {
        reply = RepoReply{};
        reply.status = 13;
        return;
    }
    g_realServer(request, reply);
}

class TableSetsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        const int32_t process = newProcess("Dialog tables");
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        ResetElementTablesForTest();
    }
    void TearDown() override {
        ResetElementTablesForTest();
        OrganisationFixture::TearDown();
    }
};

TEST_F(TableSetsTest, EachSetLeavesTablesAndIndexesAsTheyWere) {
    for (const bool preloaded : {false, true}) {
        std::vector<int32_t> locks;
        if (preloaded) {
            for (const TableField& t : kTreated) locks.push_back(LockRepoTable(t.table, t.field));
        }
        const std::vector<int32_t> before = AccessStates();
        if (preloaded) {
            EXPECT_EQ(before, std::vector<int32_t>(std::size(kTreated), 0));
        }
        for (const int32_t set : {1, 4, 6, 9, 18}) {
            SCOPED_TRACE(testing::Message() << "set " << set << (preloaded ? " preloaded" : " unloaded"));
            EXPECT_EQ(PreparePageSetTables(set), 0);
            // The element tables are open in every set; each set's own ones too.
            EXPECT_EQ(RunRepoRequest(311, 15, 0, 20, nullptr).status, 0);
            EXPECT_EQ(RunRepoRequest(311, 94, 0, 0, nullptr).status, 0);
            const int32_t own = set == 1 ? 18 : set == 4 ? 45 : set == 9 ? 50 : 39;
            const int32_t ownField = set == 1 ? 2 : set == 4 ? 5 : set == 9 ? 0 : 3;
            EXPECT_EQ(RunRepoRequest(311, own, 0, ownField, nullptr).status, 0);
            EXPECT_EQ(ReleasePageSetTables(set), 0);
            EXPECT_EQ(AccessStates(), before);
        }
        for (size_t i = locks.size(); i-- > 0;) ReleaseRepoTable(locks[i], kTreated[i].table, kTreated[i].field);
    }
}

TEST_F(TableSetsTest, AFailedOpenIsUndoneByItsCloser) {
    const std::vector<int32_t> before = AccessStates();
    // Table 7 fails after 18, 21, 66, 23, 24, 3 and 6 were loaded; table 50 after 45, 6 and 3.
    const struct {
        int32_t set, refused;
    } cases[] = {{1, 7}, {1, 83}, {9, 50}, {4, 60}, {6, 39}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " table " << c.refused);
        g_refusedTable = c.refused;
        g_realServer = SetRepoServerEntry(RefuseOneTable);
        const int32_t status = PreparePageSetTables(c.set);
        SetRepoServerEntry(g_realServer);
        EXPECT_EQ(status, 13);
        EXPECT_EQ(ReleasePageSetTables(c.set), 0);
        EXPECT_EQ(AccessStates(), before);
    }
}

TEST_F(TableSetsTest, NestedOpensCloseInnermostFirst) {
    const std::vector<int32_t> before = AccessStates();
    ASSERT_EQ(OpenTaskDialogTables(), 0);
    const std::vector<int32_t> open = AccessStates();
    ASSERT_EQ(OpenElementTables(), 0);
    ASSERT_EQ(OpenTaskDialogTables(), 0);
    EXPECT_EQ(CloseTaskDialogTables(), 0);
    EXPECT_EQ(CloseElementTables(), 0);
    EXPECT_EQ(AccessStates(), open);
    EXPECT_EQ(CloseTaskDialogTables(), 0);
    EXPECT_EQ(AccessStates(), before);
    // A closer without an open changes nothing.
    EXPECT_EQ(CloseTaskDialogTables(), 0);
    EXPECT_EQ(AccessStates(), before);
}

TEST_F(TableSetsTest, TextRecordsStoreReadReplaceAndDelete) {
    const int32_t tableState = RunRepoRequest(311, 108, 0, 0, nullptr).status;
    std::string text;
    EXPECT_EQ(ReadTextRecord(5, text), 1);
    EXPECT_EQ(StoreTextRecord("", 0), 0);
    const int32_t first = StoreTextRecord("Initial value", 0);
    EXPECT_EQ(first, 1);
    const int32_t second = StoreTextRecord("Second", 0);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(ReadTextRecord(first, text), 0);
    EXPECT_EQ(text, "Initial value");
    // A new text for an existing id replaces it under the same id.
    EXPECT_EQ(StoreTextRecord("Changed", first), first);
    EXPECT_EQ(ReadTextRecord(first, text), 0);
    EXPECT_EQ(text, "Changed");
    // An empty text deletes the record and gives 0.
    EXPECT_EQ(StoreTextRecord("", first), 0);
    EXPECT_EQ(ReadTextRecord(first, text), 1);
    // A text for a vanished id makes a new id, the next free key.
    EXPECT_EQ(StoreTextRecord("Again", first), 3);
    EXPECT_EQ(ReadTextRecord(3, text), 0);
    EXPECT_EQ(text, "Again");
    // A text of 354 characters is kept whole.
    const std::string longest(354, 'x');
    const int32_t third = StoreTextRecord(longest.c_str(), 0);
    EXPECT_EQ(ReadTextRecord(third, text), 0);
    EXPECT_EQ(text, longest);
    EXPECT_EQ(DeleteTextRecord(second), 0);
    EXPECT_EQ(ReadTextRecord(second, text), 1);
    EXPECT_EQ(DeleteTextRecord(second), 0);
    // The table is left as it was found.
    EXPECT_EQ(RunRepoRequest(311, 108, 0, 0, nullptr).status, tableState);
}

}  // namespace
