// Deleting a procedure-table object (code 20) with what hangs on it: a procedure's detail record and
// links both ways, a function's organisation unit, the goal and rule links; unrelated records stay.
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_structure_records.h"

#include <string>
#include <vector>

namespace {

// Deletes an object of table 78 with callFields(20, key) and checks which keys are left in the
// tables that refer to it. Each test writes raw records, calls deleteObject and reads the tables
// back with keys(). Where links are involved, a second object with rows of its own shows that only
// what hangs on the deleted one disappears.
class ProcedureDeleteTest : public FieldsFixture {
protected:
    // A procedure-table object: key at 0, name at 4, kind at 40, unit at 72.
    void addObject(int32_t key, const std::string& name, uint8_t kind, int32_t unit = 0) {
        std::vector<uint8_t> r(102);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        bytes::store_i32(r.data(), 72, unit);
        ASSERT_EQ(addOrgRecord(78, r), 0);
    }
    // A link of tables 79 and 81 (38 bytes): key, the two objects at 4 and 8.
    void addLink(int32_t table, int32_t key, int32_t from, int32_t to) {
        std::vector<uint8_t> r(38);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, from);
        bytes::store_i32(r.data(), 8, to);
        ASSERT_EQ(addOrgRecord(table, r), 0);
    }
    // A detail record has no key of its own: offset 0 holds the key of its procedure, so keys(80)
    // lists procedures.
    void addDetail(int32_t procedure) {
        std::vector<uint8_t> r(86);
        bytes::store_i32(r.data(), 0, procedure);
        ASSERT_EQ(addOrgRecord(80, r), 0);
    }
    // Returns the first four bytes of each record in index order, so the expected lists depend on
    // order as well as content.
    std::vector<int32_t> keys(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> rows;
        CopyRecordsInIndexOrder(table, 0, rows);
        host.RequestReleaseRepoTable(code, table, 0);
        std::vector<int32_t> out;
        for (const auto& r : rows) out.push_back(bytes::load_i32(r.data(), 0));
        return out;
    }
    int32_t deleteObject(int32_t key) {
        // Starts from -1, so a call that never sets result_ cannot pass for a success with 0.
        result_ = -1;
        callFields(20, key);
        return result_;
    }
};

TEST_F(ProcedureDeleteTest, Procedure_TakesItsDetailLinksAndRuleLinks) {
    addObject(5, "Ordering", 3);
    addObject(6, "Billing", 3);
    addDetail(5);
    addDetail(6);
    // Link 1 leads away from procedure 5, link 2 leads to it and link 3 does not touch it. Only
    // key 3 may survive, and the same pattern is repeated in table 79.
    addLink(81, 1, 5, 6);
    addLink(81, 2, 6, 5);
    addLink(81, 3, 6, 6);
    addLink(79, 1, 5, 6);
    addLink(79, 2, 6, 5);
    addLink(79, 3, 6, 6);
    EXPECT_EQ(deleteObject(5), 0);
    EXPECT_EQ(keys(78), (std::vector<int32_t>{6}));
    EXPECT_EQ(keys(80), (std::vector<int32_t>{6}));
    EXPECT_EQ(keys(81), (std::vector<int32_t>{3}));
    EXPECT_EQ(keys(79), (std::vector<int32_t>{3}));
}

TEST_F(ProcedureDeleteTest, ProcedureWithoutDetail_KeepsItsProcedureLinks) {
    addObject(5, "Ordering", 3);
    addObject(6, "Billing", 3);
    addLink(81, 1, 5, 6);
    addLink(79, 1, 5, 6);
    EXPECT_EQ(deleteObject(5), 0);
    EXPECT_EQ(keys(78), (std::vector<int32_t>{6}));
    // Without a detail record the links of table 81 stay, even the one that names the deleted
    // procedure 5. The links of table 79 go in either case.
    EXPECT_EQ(keys(81), (std::vector<int32_t>{1}));
    EXPECT_TRUE(keys(79).empty());
}

TEST_F(ProcedureDeleteTest, Function_TakesItsOrganisationUnit) {
    records::RecordBuffer unit(records::org_unit_table::size);
    unit.set(records::org_unit_table::key, 9);
    unit.set(records::org_unit_table::name, "Purchasing");
    unit.set(records::org_unit_table::kind, uint8_t{2});
    addRecord(2, unit);
    // The 9 in the unit field ties the function to the unit above. Deleting object 7 must remove
    // unit 9 too, which leaves only the head office in table 2.
    addObject(7, "Purchasing", 2, 9);
    EXPECT_EQ(deleteObject(7), 0);
    EXPECT_TRUE(keys(78).empty());
    EXPECT_EQ(keys(2), (std::vector<int32_t>{small_org::head_office}));
}

TEST_F(ProcedureDeleteTest, KeyZeroOrMissing) {
    addObject(5, "Ordering", 0);
    // Key 0 counts as nothing to delete and gives 0, whereas the unknown key 12 gives 1. Neither
    // may touch object 5.
    EXPECT_EQ(deleteObject(0), 0);
    EXPECT_EQ(deleteObject(12), 1);
    EXPECT_EQ(keys(78), (std::vector<int32_t>{5}));
}

}  // namespace
