// The upgrade steps of an old organisation: on its own tables, and in the passes that open, change,
// save and close every process.
#include "app/repository/org_upgrade_sequence.h"
#include "app/repository/tests/upgrade_test_tables.h"

#include "shared/notesxml/notes_xml.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/text_records.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/memory.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <map>
#include <set>

namespace {

class OrgUpgradeStepsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        small_ = createSmallOrganisation();
    }
    static int32_t add(int32_t table, const std::vector<uint8_t>& image) { return addOrgRecord(table, image); }
    static std::vector<uint8_t> record(size_t size, std::initializer_list<std::pair<size_t, int32_t>> ints,
                                       std::initializer_list<std::pair<size_t, std::string>> texts = {}) {
        std::vector<uint8_t> r(size, 0);
        for (auto [at, v] : ints) bytes::store_i32(r.data(), at, v);
        for (auto& [at, t] : texts) std::memcpy(r.data() + at, t.data(), t.size());
        return r;
    }
    static std::string storedText(int32_t key) {
        int32_t length = 0;
        HGLOBAL block = ReadLongText(key, &length, 0);
        std::string text = BlockText(block);
        if (block) GlobalFree(block);
        return text;
    }
    SmallOrganisation small_;
};

TEST_F(OrgUpgradeStepsTest, ChoiceNamesAreFilledAndTasksOfKind4BecomeKind1) {
    ASSERT_EQ(add(47, record(80, {{0, 1}}, {{4, "Yes"}})), 0);
    ASSERT_EQ(add(10, record(384, {{0, 1}})), 0);
    std::vector<uint8_t> kind4 = record(384, {{0, 2}});
    kind4[4] = 4;
    ASSERT_EQ(add(10, kind4), 0);
    PadChoiceNames();
    ResetTaskKind4();
    EXPECT_EQ(TextAt(ReadTable(47)[0], 4, 36), Filled35("Yes"));
    const TableRecords tasks = ReadTable(10);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(ByteAt(tasks[0], 4), 0);
    EXPECT_EQ(ByteAt(tasks[1], 4), 1);
}

TEST_F(OrgUpgradeStepsTest, PhiStateDecisionsKeepTheFirstOfEachExistingPhi) {
    ASSERT_EQ(add(12, record(122, {{0, 5}})), 0);
    struct Decision {
        int32_t key, phi;
    };
    for (Decision d : {Decision{1, 5}, Decision{2, 5}, Decision{3, 9}, Decision{4, 0}})
        ASSERT_EQ(add(39, record(56, {{0, d.key}, {44, d.phi}}, {{4, "Old name"}})), 0);
    CleanPhiStateDecisions();
    std::map<int32_t, std::string> left;
    for (const auto& r : ReadTable(39)) left[IntAt(r, 0)] = TextAt(r, 4, 36);
    EXPECT_EQ(left, (std::map<int32_t, std::string>{{1, Filled35("Phi State")}, {4, "Old name"}}));
}

TEST_F(OrgUpgradeStepsTest, DuplicateLinkedFilesGoUntilOneOfEachPathIsLeft) {
    for (int32_t key : {1, 2, 3, 4}) {
        std::vector<uint8_t> r = record(369, {{0, key}}, {{262, key == 4 ? "C:\\b.doc" : "C:\\a.doc"}});
        r[260] = 12;
        ASSERT_EQ(add(44, r), 0);
    }
    RemoveDuplicateTable44Records();
    const TableRecords left = ReadTable(44);
    std::set<std::string> paths;
    for (const auto& r : left)
        if (ByteAt(r, 260) == 12) paths.insert(TextAt(r, 262, 78));
    EXPECT_EQ(paths, (std::set<std::string>{"C:\\a.doc", "C:\\b.doc"}));
    EXPECT_EQ(left.size(), 2u);
}

TEST_F(OrgUpgradeStepsTest, TaskNotesGetSection4FromTheirGeneralText) {
    HGLOBAL a = NewTextBlock("Check the stock.");
    const int32_t first = StoreNewLongText(&a, 16, 0);
    GlobalFree(a);
    HGLOBAL b = NewTextBlock("<Notes><Note-1>General</Note-1><Note4>Own</Note4></Notes>");
    const int32_t second = StoreNewLongText(&b, 56, 0);
    GlobalFree(b);
    ASSERT_EQ(add(10, record(384, {{0, 1}, {284, first}})), 0);
    ASSERT_EQ(add(10, record(384, {{0, 2}, {284, second}})), 0);
    AddTaskNoteSection4();
    auto section = [](const std::string& text, int n) {
        std::vector<char> w(text.begin(), text.end());
        w.push_back(0);
        return std::string(w.data(), static_cast<size_t>(ExtractNoteSection(w.data(), n)));
    };
    const std::string changed = storedText(first);
    EXPECT_EQ(section(changed, 4), "Check the stock.");
    EXPECT_EQ(section(changed, -1), "Check the stock.");
    EXPECT_EQ(changed.substr(changed.size() - 8), "</Notes>");
    EXPECT_EQ(section(storedText(second), 4), "Own");
}

// A version-13 organisation: every process is opened, its main role assignments marked and its
// mapping targets reset, saved and closed; the process open before stays open and untouched.
TEST_F(OrgUpgradeStepsTest, ProcessesOfAnOldOrganisationAreConvertedInTheirFiles) {
    const SmallProcess& order = small_.processes[0];
    ASSERT_EQ(OpenProcess(order.id, nullptr, true, false), 0);
    std::vector<uint8_t> element;
    {
        TableRecords elements = ReadTable(15);
        ASSERT_FALSE(elements.empty());
        element = elements[0];
    }
    bytes::store_i32(element.data(), 255, 7);  // the element's role
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 1, 1, element.data()).status, 0);
    const int32_t elementKey = IntAt(element, 4);
    struct Assignment {
        int32_t key, role;
        float share;
    };
    for (Assignment a : {Assignment{1, 7, 0.5f}, Assignment{2, 7, 1.0f}, Assignment{3, 7, 1.0f}}) {
        std::vector<uint8_t> r = record(47, {{0, a.key}, {4, elementKey}, {12, a.role}});
        bytes::store_f32(r.data(), 17, a.share);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 21, 1, 0, r.data()).status, 0);
    }
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 71, 1, 0, record(79, {{0, 1}, {57, 4}}).data()).status, 0);
    ASSERT_EQ(SaveProcess(order.id, true), 0);
    ASSERT_EQ(CloseProcess(order.id), 0);

    const SmallProcess& invoices = small_.processes[1];
    ASSERT_EQ(OpenProcess(invoices.id, nullptr, true, false), 0);
    UpgradeProcessesBefore14(13);
    EXPECT_EQ(CurrentProcessId(), invoices.id);
    EXPECT_GE(FindProcessSlot(invoices.id), 0);
    EXPECT_LT(FindProcessSlot(order.id), 0);

    ASSERT_EQ(OpenProcess(order.id, nullptr, true, false), 0);
    std::map<int32_t, int> marks;
    for (const auto& r : ReadTable(21)) marks[IntAt(r, 0)] = ByteAt(r, 27);
    EXPECT_EQ(marks, (std::map<int32_t, int>{{1, 0}, {2, 1}, {3, 0}}));
    EXPECT_EQ(IntAt(ReadTable(71)[0], 57), -1);
}

TEST_F(OrgUpgradeStepsTest, ProcessIdentifiersAreMadeFromTheirNames) {
    UpgradeProcessDataStructures();
    const SmallProcess& order = small_.processes[0];
    ASSERT_EQ(OpenProcess(order.id, nullptr, true, false), 0);
    std::vector<uint8_t> header(421, 0);
    ASSERT_EQ(ReadCurrentProcessHeader(header.data()), 0);
    EXPECT_EQ(TextAt(header, 356, 36), "Order Handling");
    for (const auto& e : ReadTable(15)) EXPECT_NE(TextAt(e, 515, 36), "") << IntAt(e, 4);
}

}  // namespace

namespace {

TEST_F(OrgUpgradeStepsTest, ProcedureLinksWhoseTwoEndsAreGoneAreDeleted) {
    std::vector<uint8_t> procedure = record(102, {{0, 1}});
    procedure[40] = 3;
    ASSERT_EQ(add(78, procedure), 0);
    struct Link {
        int32_t key, procedure, rule;
    };
    for (Link l : {Link{1, 1, 2}, Link{2, 5, 6}, Link{3, 0, 1}})
        ASSERT_EQ(add(79, record(38, {{0, l.key}, {4, l.procedure}, {8, l.rule}})), 0);
    DeleteOrphanProcedureLinks();
    std::set<int32_t> left;
    for (const auto& r : ReadTable(79)) left.insert(IntAt(r, 0));
    EXPECT_EQ(left, (std::set<int32_t>{1, 3}));
}

TEST_F(OrgUpgradeStepsTest, TextRecordsAreAddedReplacedAndDeletedByTheirText) {
    ASSERT_EQ(OpenProcess(small_.processes[0].id, nullptr, true, false), 0);
    ASSERT_NE(LockRepoTable(108, 0), repo_lock::Failed);
    struct Step {
        const char* text;
        int32_t id;
        int32_t result;
        size_t recordsAfter;
    };
    const Step steps[] = {
        {"", 0, 0, 0},            // nothing to keep
        {"first", 0, 1, 1},       // a new record under the next key
        {"second", 1, 1, 1},      // replaced in place
        {"third", 40, 2, 2},      // an id that does not exist: a new record
        {"", 1, 0, 1},            // an empty text deletes
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(StoreTextRecord(s.text, s.id), s.result);
        EXPECT_EQ(ReadTable(108).size(), s.recordsAfter);
    }
    EXPECT_EQ(TextAt(ReadTable(108)[0], 5, 355), "third");
}

// A version-40 organisation: the mapping texts of every process move into text records.
TEST_F(OrgUpgradeStepsTest, MappingTextsMoveToTextRecords) {
    const int32_t id = small_.processes[1].id;
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 71, 1, 0, record(79, {{0, 1}}, {{21, "Order.Total"}}).data()).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 71, 1, 0, record(79, {{0, 2}}).data()).status, 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(CloseProcess(id), 0);
    UpgradeTable79(40);
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    const TableRecords rows = ReadTable(71);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(IntAt(rows[0], 61), 1);
    EXPECT_EQ(IntAt(rows[1], 61), 0);
    ASSERT_NE(LockRepoTable(108, 0), repo_lock::Failed);
    ASSERT_EQ(ReadTable(108).size(), 1u);
    EXPECT_EQ(TextAt(ReadTable(108)[0], 5, 355), "Order.Total");
}

}  // namespace
