// The upgrade of a process file of an older release when it is opened, and what every new process
// gets.
#include "app/repository/process_upgrade.h"
#include "app/repository/record_writers.h"
#include "app/repository/tests/upgrade_test_tables.h"

#include "app/diagram/model/diagram_state.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/testing/organisation_fixture.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_link_records.h"
#include "shared/records/process_records.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// The entry at index step - 1 is the header byte that tells whether that step is done: 0 means it
// still has to run, 1 that it has run. The offsets do not follow the order of the steps; step 5,
// for example, uses byte 318.
constexpr size_t kFlagOffsets[] = {319, 317, 320, 321, 318, 402, 403};  // steps 1 to 7

// Most tests here build a process, save it with some header bytes set back, and open it again so
// that the upgrade steps run on it. The results are read from the tables of the current process,
// so the process must still be open when they are checked.
class ProcessUpgradeTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        // The steps have to be installed before a process is opened, since the tests expect
        // OpenProcess to run them.
        InstallProcessUpgradeSteps();
    }
    // The header comes from the current process as a copy of 421 bytes. Changing the copy has no
    // effect until WriteCurrentProcessHeader stores it.
    static std::vector<uint8_t> header() {
        std::vector<uint8_t> h(421, 0);
        EXPECT_EQ(ReadCurrentProcessHeader(h.data()), 0);
        return h;
    }
    // A process saved as an older release wrote it: `build` fills it, `age` changes its header
    // (the converted flags, for instance) through an open that runs no upgrade step.
    static int32_t oldProcess(const std::function<void()>& build, const std::function<void(std::vector<uint8_t>&)>& age) {
        const int32_t id = newProcess("Old Process");
        // A caller gets 0 when no process could be made, and neither build nor age has run then.
        if (id == 0) return 0;
        build();
        EXPECT_EQ(SaveProcess(id, true), 0);
        EXPECT_EQ(CloseProcess(id), 0);
        // The header is changed in a second open because the flags are to be cleared in a process
        // that is already complete. An ordinary open at this point would run the steps and set the
        // flags again.
        EXPECT_EQ(OpenProcessForUpdate(id, nullptr, true, false), 0);
        std::vector<uint8_t> h = header();
        age(h);
        EXPECT_EQ(WriteCurrentProcessHeader(h.data()), 0);
        // The changed header has to be saved before the close, so that the test's own OpenProcess
        // reads it back from the file.
        EXPECT_EQ(SaveProcess(id, true), 0);
        EXPECT_EQ(CloseProcess(id), 0);
        return id;
    }
    // Steps count from 1 and the array from 0, so step 7 clears byte 403.
    static void clearFlag(std::vector<uint8_t>& h, int step) { h[kFlagOffsets[step - 1]] = 0; }
    // A connector from the shape at x1 = 100 to the one at x1 = 200 carrying `linkKey`.
    static void addConnector(int32_t linkKey) {
        records::RecordBuffer c(records::diagram_element_array::size);
        c.set(records::diagram_element_array::element_kind, 7);
        c.set(records::diagram_element_array::object_ref, linkKey);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, c.data()).status, 0);
    }
    static void addLink(int32_t key, int32_t source, int32_t target) {
        records::RecordBuffer l(records::connector_link_table::size);
        l.set(records::connector_link_table::key, key);
        l.set(records::connector_link_table::source, source);
        l.set(records::connector_link_table::target, target);
        // The mark 7 and the value 99 are leftovers for the repair to clear; the tests look for 0
        // in their place at bytes 120 and 125.
        l.set(records::connector_link_table::mark, 7);
        l.set(records::connector_link_table::cleared_value(1), 99);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, l.data()).status, 0);
    }
    // The live elements of that kind in the current process's element array.
    static std::vector<std::vector<uint8_t>> shapes(int kind) {
        std::vector<std::vector<uint8_t>> out;
        ElementArray array;
        // The scan starts at index 35 of the array. Byte 20 of an element is its kind, and 100 in
        // byte 21 marks one that no longer counts. The 53 bytes are copied out because the array
        // object goes away when the function returns, and an array that is not ok gives an empty
        // list.
        for (int32_t i = 35; array.ok() && i < array.count(); ++i)
            if (array.at(i)[20] == kind && array.at(i)[21] != 100) out.emplace_back(array.at(i), array.at(i) + 53);
        return out;
    }
};

// A new process starts with all seven flags at 1, so no flagged step is due at its next open. The
// six limits are compared exactly, which works because both sides are the same float constant, and
// table 105 starts with four events.
TEST_F(ProcessUpgradeTest, ANewProcessHasEveryFlagItsEventsAndItsLimits) {
    ASSERT_NE(newProcess("Fresh"), 0);
    const std::vector<uint8_t> h = header();
    for (size_t at : kFlagOffsets) EXPECT_EQ(ByteAt(h, at), 1) << at;
    for (size_t at : {326, 335, 339, 343, 347, 351}) EXPECT_EQ(FloatAt(h, at), 1e-10f) << at;
    EXPECT_EQ(ReadTable(105).size(), 4u);
}

// An element holds its own copy of the task's name, so a rename in the organisation leaves a
// closed process with the old text. The open has to replace it without any flag being cleared.
TEST_F(ProcessUpgradeTest, OpeningRefreshesTheElementNamesFromTheOrganisation) {
    std::vector<uint8_t> task(384, 0);
    bytes::store_i32(task.data(), 0, 5);
    std::memcpy(task.data() + 5, "Check order", 11);
    ASSERT_EQ(addOrgRecord(10, task), 0);
    const int32_t id = newProcess("Orders");
    const int32_t element = AddElementForRepoObject(1, 5);
    ASSERT_NE(element, 0);
    ASSERT_EQ(drawElementShape(element, 1), 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(CloseProcess(id), 0);
    // Renamed while the process was closed.
    std::memset(task.data() + 5, 0, 236);
    std::memcpy(task.data() + 5, "Verify order", 12);
    const int32_t code = LockRepoTable(10, 0);
    ASSERT_EQ(WriteRepoRecord(repo_write::Update, 10, task.data()), 0);
    ReleaseRepoTable(code, 10, 0);

    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    std::vector<uint8_t> e;
    // The element is looked up by its key, which is index field 1 of table 15, so the table is
    // locked on that field around the search.
    const int32_t elements = LockRepoTable(15, 1);
    ASSERT_EQ(FindFirstRecord(15, 1, &element, e), 0);
    ReleaseRepoTable(elements, 15, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(e.data() + 12), "Verify order");
}

TEST_F(ProcessUpgradeTest, LimitsOfAnOldHeaderAreRaisedAtTheNextOpen) {
    struct Case {
        size_t offset;
        float stored, expected;
    };
    // A limit below 1e-10 is raised to it, whether it is zero, negative or just too small like
    // 1e-12, while 2.5 is large enough and stays. The integer at 331 has a lower bound of 0, so -3
    // becomes 0. No flag is cleared here, so the correction does not depend on the seven flags.
    const Case cases[] = {{326, 0.0f, 1e-10f}, {335, -5.0f, 1e-10f}, {339, 1e-12f, 1e-10f}, {343, 2.5f, 2.5f}};
    const int32_t id = oldProcess([] {}, [&](std::vector<uint8_t>& h) {
        for (const Case& c : cases) bytes::store_f32(h.data(), c.offset, c.stored);
        bytes::store_i32(h.data(), 331, -3);
    });
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    const std::vector<uint8_t> h = header();
    for (const Case& c : cases) EXPECT_EQ(FloatAt(h, c.offset), c.expected) << c.offset;
    EXPECT_EQ(IntAt(h, 331), 0);
}

// The cleaning goes both ways. Connector 5 and record 5 match and stay; records 6 and 7 have no
// connector and go; connector 9 has no record and goes. One record and one connector are left,
// both with key 5.
TEST_F(ProcessUpgradeTest, LinkRecordsThatNoConnectorCarriesGoAndConnectorsWithoutRecordsToo) {
    const int32_t id = oldProcess(
        [] {
            addConnector(5);
            addConnector(9);  // no record carries 9
            ASSERT_EQ(addElement(1, "Take order", 1), 0);
            ASSERT_EQ(addElement(2, "Ship goods", 1), 0);
            addLink(5, 1, 2);
            addLink(6, 1, 2);
            addLink(7, 2, 1);
        },
        [](std::vector<uint8_t>& h) {
            clearFlag(h, 1);
            clearFlag(h, 2);
        });
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    const TableRecords links = ReadTable(17);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(IntAt(links[0], 0), 5);
    EXPECT_EQ(ByteAt(links[0], 120), 0) << "a mark other than 0 or 1 is cleared";
    EXPECT_EQ(IntAt(links[0], 125), 0);
    const auto connectors = shapes(7);
    ASSERT_EQ(connectors.size(), 1u);
    // Offset 31 of a shape is its object reference, which for a connector is the key of its link
    // record.
    EXPECT_EQ(IntAt(connectors[0], 31), 5);
    const std::vector<uint8_t> h = header();
    EXPECT_EQ(ByteAt(h, 319), 1);
    EXPECT_EQ(ByteAt(h, 317), 1);
}

// While `operation` is set, the server answers every such request on `table` with "no memory".
struct FailingRequest {
    int32_t operation = 0;
    int32_t table = 0;
};
// Setting this to {} makes the operation 0, which turns the failure off while
// ServerFailingRequests stays installed.
FailingRequest g_failing;
// Requests that are not to fail are passed on to this entry. It is null until SetRepoServerEntry
// has returned the previous one, so no request may be made between installing the function and
// storing its result.
RepoServerEntryFn g_realServer = nullptr;
void ServerFailingRequests(const RepoRequest& request, RepoReply& reply) {
    if (g_failing.operation != 0 && request.operation == g_failing.operation && request.table == g_failing.table) {
        // The reply is reset first, so the caller finds no data from earlier use beside the error
        // status.
        reply = RepoReply{};
        reply.status = repo_status::NoMemory;
        return;
    }
    g_realServer(request, reply);
}

// A step may set its flag only after its writes have succeeded. If the flag were set after a
// failed write, the old mark would stay in the link record for good, because no later open would
// try again.
TEST_F(ProcessUpgradeTest, ALinkRepairThatCouldNotBeWrittenRunsAgainAtTheNextOpen) {
    const int32_t id = oldProcess(
        [] {
            addConnector(5);
            ASSERT_EQ(addElement(1, "Take order", 1), 0);
            ASSERT_EQ(addElement(2, "Ship goods", 1), 0);
            addLink(5, 1, 2);
        },
        [](std::vector<uint8_t>& h) { clearFlag(h, 1); });
    g_realServer = SetRepoServerEntry(ServerFailingRequests);
    g_failing = {202, 17};
    // The open itself still succeeds: a repair that fails does not keep the user out of the
    // process.
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    g_failing = {};
    EXPECT_EQ(ByteAt(header(), 319), 0);
    // Saving stores the flag as it is, still 0, so the next open, now with a working server, runs
    // the step again.
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(CloseProcess(id), 0);
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    // Passing null takes the failing function out again; the checks below already read through the
    // ordinary server.
    SetRepoServerEntry(nullptr);
    EXPECT_EQ(ByteAt(header(), 319), 1);
    EXPECT_EQ(ByteAt(ReadTable(17).at(0), 120), 0);
}

TEST_F(ProcessUpgradeTest, ARepeatedStopShapeIsRemovedOnceAndItsRecordStays) {
    const int32_t id = oldProcess(
        [] {
            ASSERT_EQ(addElement(3, "End", 11), 0);
            records::RecordBuffer twin(records::diagram_element_array::size);
            // The twin has the kind and the object reference of the End shape but no element
            // record of its own. Removing it must therefore leave record 3 in table 15, since the
            // remaining shape still uses it.
            twin.set(records::diagram_element_array::element_kind, 11);
            twin.set(records::diagram_element_array::object_ref, 3);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, twin.data()).status, 0);
        },
        [](std::vector<uint8_t>& h) { clearFlag(h, 7); });
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    EXPECT_EQ(shapes(11).size(), 1u);
    std::set<int32_t> elements;
    for (auto& e : ReadTable(15)) elements.insert(IntAt(e, 4));
    EXPECT_EQ(elements, std::set<int32_t>{3});
    // The step reports the removal in one message box. The number of boxes is still 1 after the
    // second open, which shows that the flag kept the step from running again.
    EXPECT_THAT(boxTexts(), testing::ElementsAre(catalogueText(620)));
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(CloseProcess(id), 0);
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    EXPECT_EQ(boxTexts().size(), 1u) << "the step ran once";
}

TEST_F(ProcessUpgradeTest, EventsWithoutDefinitionsGetThemOnceWithTheirSuccessorLinks) {
    const int32_t id = oldProcess(
        [] {
            // Events of an older release: no definition records.
            for (auto& e : ReadTable(105)) ASSERT_EQ(RunRepoRequest(repo_op::Delete, 105, 1, 0, e.data()).status, 0);
            for (int32_t key : {1, 2}) {
                records::RecordBuffer e(records::event_record::size);
                e.set(records::event_record::key, key);
                e.set(records::event_record::name, key == 1 ? "Arrived" : "Left");
                ASSERT_EQ(RunRepoRequest(repo_op::Add, 105, 1, 0, e.data()).status, 0);
            }
            // The old link holds 1 at offset 0 and event 2 at offset 4.
            std::vector<uint8_t> link(100, 0);
            bytes::store_i32(link.data(), 0, 1);
            bytes::store_i32(link.data(), 4, 2);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 106, 1, 0, link.data()).status, 0);
        },
        [](std::vector<uint8_t>&) {});
    // No flag was cleared for this process, so it is the missing definitions that start the work,
    // not one of the seven flags.
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    std::map<int32_t, std::vector<uint8_t>> events;
    for (auto& e : ReadTable(105)) events[IntAt(e, 0)] = e;
    // Definitions 3 and 4 for events 1 and 2, then the four process events from 5.
    ASSERT_EQ(events.size(), 8u);
    // A definition has 255 in byte 40 and its own key at 47. An ordinary event holds the key of
    // its definition there, so event 1 points to 3 and event 2 to 4.
    EXPECT_EQ(ByteAt(events[3], 40), 255);
    EXPECT_EQ(IntAt(events[3], 47), 3);
    EXPECT_EQ(IntAt(events[1], 47), 3);
    EXPECT_EQ(IntAt(events[2], 47), 4);
    EXPECT_EQ(TextAt(events[4], 4, 36), Filled35("Left"));
    const TableRecords links = ReadTable(106);
    ASSERT_EQ(links.size(), 2u);
    // The old link now holds 2 at offset 65, the number that the new link has at offset 0. The new
    // link names definition 4 where the old one names event 2, so the definitions are linked like
    // their events.
    EXPECT_EQ(IntAt(links[0], 65), 2);
    EXPECT_EQ(IntAt(links[1], 0), 2);
    EXPECT_EQ(IntAt(links[1], 4), 4);
    ASSERT_EQ(CloseProcess(id), 0);
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    // The second open finds the definitions in place and adds nothing, so the count stays at 8.
    EXPECT_EQ(ReadTable(105).size(), 8u);
}

// Steps 5 to 7 whose read or write failed: the flag stays clear and the next open repairs.
struct LaterRepairCase {
    const char* name;
    int step;
    FailingRequest failing;
    void (*build)();
    void (*checkRepaired)();
};
// GoogleTest finds this overload by argument lookup and prints the case's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const LaterRepairCase& c, std::ostream* os) { *os << c.name; }

// The builder leaves the text's key here for the check to compare with. Both are plain function
// pointers, so they cannot share it through a capture or a fixture member.
int32_t g_noteText = 0;

// The builders and checks are public and static because the case table outside the class stores
// their addresses. Each builder prepares the damage that one step repairs, and its check looks at
// the repaired data once the flag is set.
class LaterRepairTest : public ProcessUpgradeTest, public testing::WithParamInterface<LaterRepairCase> {
public:
    // An annotation (element 4) whose shape and record hold the key of a process text.
    static void BuildAnnotation() {
        ASSERT_EQ(addElement(4, "Cut-off", 13), 0);
        HGLOBAL text = NewTextBlock("Orders after four ship tomorrow");
        g_noteText = StoreNewLongText(&text, 31, 1);
        // The block still belongs to the caller after the text has been stored, so it is freed
        // here.
        GlobalFree(text);
        ASSERT_NE(g_noteText, 0);
        ElementArray array;
        for (int32_t i = 35; array.ok() && i < array.count(); ++i)
            if (array.at(i)[20] == 13) bytes::store_i32(array.at(i), 35, g_noteText);
        std::vector<uint8_t> element = ReadTable(15).at(0);
        // The same text key goes into the shape at 35 and into the element record at 454. The
        // repair has to change both, or they would name different texts.
        bytes::store_i32(element.data(), 454, g_noteText);
        ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 1, 1, element.data()).status, 0);
    }
    // After the repair the annotation has a text of its own: the key is neither 0 nor the one it
    // started with, and record and shape agree on it.
    static void CheckAnnotationCopied() {
        const int32_t copied = IntAt(ReadTable(15).at(0), 454);
        EXPECT_NE(copied, 0);
        EXPECT_NE(copied, g_noteText);
        ElementArray array;
        for (int32_t i = 35; array.ok() && i < array.count(); ++i) {
            if (array.at(i)[20] != 13) continue;
            EXPECT_EQ(bytes::load_i32(array.at(i), 35), copied);
        }
    }

    // A connector without object id from phi 1 to multiple-instance element 2; the connector into
    // the phi, from task 3, carries link 9 whose target is element 2.
    static void BuildMultipleInstance() {
        const auto connector = [](int32_t x1, int32_t x2, int32_t ref) {
            records::RecordBuffer c(records::diagram_element_array::size);
            c.set(records::diagram_element_array::x1, x1);
            bytes::store_i32(c.data(), 4, 40);
            bytes::store_i32(c.data(), 8, x2);
            bytes::store_i32(c.data(), 12, 40);
            c.set(records::diagram_element_array::element_kind, 7);
            c.set(records::diagram_element_array::object_ref, ref);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, c.data()).status, 0);
        };
        // The two connectors meet at x = 130, where the second one ends and the first, which has
        // no link, begins. The repair follows that meeting point to find link 9 for the first
        // connector, so the check expects both to carry it.
        connector(130, 230, 0);
        connector(330, 130, 9);
        ASSERT_EQ(addElement(1, "Order", 6), 0);
        ASSERT_EQ(addElement(2, "Each line", 16), 0);
        ASSERT_EQ(addElement(3, "Take order", 1), 0);
        records::RecordBuffer l(records::connector_link_table::size);
        l.set(records::connector_link_table::key, 9);
        l.set(records::connector_link_table::source, 3);
        l.set(records::connector_link_table::target, 2);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, l.data()).status, 0);
    }
    static void CheckMultipleInstanceLinked() {
        int carrying = 0;
        ElementArray array;
        for (int32_t i = 35; array.ok() && i < array.count(); ++i)
            if (array.at(i)[20] == 7 && bytes::load_i32(array.at(i), 31) == 9) ++carrying;
        EXPECT_EQ(carrying, 2);
    }

    // Link 6 is carried by no connector.
    static void BuildStrayLink() {
        ASSERT_EQ(addElement(1, "Take order", 1), 0);
        ASSERT_EQ(addElement(2, "Ship goods", 1), 0);
        records::RecordBuffer l(records::connector_link_table::size);
        l.set(records::connector_link_table::key, 6);
        l.set(records::connector_link_table::source, 1);
        l.set(records::connector_link_table::target, 2);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, l.data()).status, 0);
    }
    static void CheckStrayLinkGone() { EXPECT_TRUE(ReadTable(17).empty()); }

protected:
    // The failure and the server entry are globals, so they are reset here even when an ASSERT has
    // ended the test early. This comes before the base TearDown, so that its requests reach the
    // ordinary server.
    void TearDown() override {
        g_failing = {};
        SetRepoServerEntry(nullptr);
        ProcessUpgradeTest::TearDown();
    }
};

// Two opens are compared. The first meets the failing request and must leave the flag at 0; the
// second runs without the failure and must set the flag and complete the repair. Saving in between
// shows that an incomplete repair can be stored and taken up again.
TEST_P(LaterRepairTest, AFailedReadOrWriteLeavesTheFlagClearAndTheNextOpenRepairs) {
    const LaterRepairCase& c = GetParam();
    const size_t flag = kFlagOffsets[c.step - 1];
    const int32_t id = oldProcess(c.build, [&](std::vector<uint8_t>& h) { clearFlag(h, c.step); });
    g_realServer = SetRepoServerEntry(ServerFailingRequests);
    g_failing = c.failing;
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    g_failing = {};
    EXPECT_EQ(ByteAt(header(), flag), 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(CloseProcess(id), 0);
    ASSERT_EQ(OpenProcess(id, nullptr, true, false), 0);
    EXPECT_EQ(ByteAt(header(), flag), 1);
    c.checkRepaired();
}

// The pair in braces is the operation and the table that fail. Step 5 appears twice because both
// storing the copied text and updating the element can fail, and either has to leave the flag
// clear.
const LaterRepairCase kLaterRepairCases[] = {
    {"TextNotStored", 5, {201, 77}, LaterRepairTest::BuildAnnotation, LaterRepairTest::CheckAnnotationCopied},
    {"ElementNotUpdated", 5, {202, 15}, LaterRepairTest::BuildAnnotation, LaterRepairTest::CheckAnnotationCopied},
    {"LinkNotRead", 6, {301, 17}, LaterRepairTest::BuildMultipleInstance, LaterRepairTest::CheckMultipleInstanceLinked},
    {"LinkNotDeleted", 7, {203, 17}, LaterRepairTest::BuildStrayLink, LaterRepairTest::CheckStrayLinkGone},
};
INSTANTIATE_TEST_SUITE_P(Steps, LaterRepairTest, testing::ValuesIn(kLaterRepairCases),
                         [](const testing::TestParamInfo<LaterRepairCase>& info) { return std::string(info.param.name); });

}  // namespace
