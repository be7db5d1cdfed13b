// The records a new organisation receives, field by field, and what the writers do on later opens.
#include "app/repository/default_records.h"
#include "app/orgdialogs/structure_tree_saves.h"
#include "app/orgdialogs/tree_display.h"
#include "app/repository/org_upgrade_sequence.h"
#include "app/repository/tests/upgrade_test_tables.h"

#include "shared/notesxml/notes_xml.h"
#include "app/documents/long_texts.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/memory.h"
#include "shared/records/org_data_records.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Checks the records that the creation steps write into a new organisation by reading the tables
// back as raw bytes and comparing single offsets. The fixture builds the organisation once per
// test, so a test that needs a gap, a duplicate or an imported record deletes or adds it first and
// then calls the writer again. Fixed keys in the expectations come from the order in which the
// writers fill empty tables: a record added or moved earlier in that order shifts the keys that
// later checks name. Further tests repeat the writers and the upgrade sequence to show that
// complete data stays as it is.
class DefaultRecordsTest : public OrganisationFixture {
protected:
    // The creation steps need the organisation that createOrganisation makes, so the order is
    // fixed. Their argument 0 is the compared data version, which is why the event tied to version
    // 43 is absent when a test starts.
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        OrganizationCreationSteps(0);
    }
    // Reads the long text under a key and reduces it to its note section. ExtractNoteSection
    // leaves its result in the buffer it is given and returns the length, so it gets a writable
    // copy with a closing zero, not the string itself. The global memory block belongs to the
    // caller and is freed once its text is copied.
    static std::string noteText(int32_t key) {
        int32_t length = 0;
        HGLOBAL block = ReadLongText(key, &length, 0);
        std::string text = BlockText(block);
        if (block) GlobalFree(block);
        std::vector<char> work(text.begin(), text.end());
        work.push_back(0);
        const int n = ExtractNoteSection(work.data(), -1);
        return std::string(work.data(), static_cast<size_t>(n));
    }
    // Maps the records of a table by the integer key found at keyOffset. Most tables here keep the
    // key at byte 0, but table 6 has its kind there and the key at byte 1. If two records shared a
    // key, the later one would replace the earlier, so the map's size counts distinct keys.
    static std::map<int32_t, std::vector<uint8_t>> byKey(int32_t table, size_t keyOffset = 0) {
        std::map<int32_t, std::vector<uint8_t>> out;
        for (auto& r : ReadTable(table)) out[IntAt(r, keyOffset)] = r;
        return out;
    }
};

TEST_F(DefaultRecordsTest, ClassificationValuesLevelsAndRedesignHaveTheirKeysNamesAndGroups) {
    struct Expected {
        int32_t key;
        int kind;
        std::string name;
        int32_t group;
    };
    // The eight values of kind 2 are listed in full, the ten levels only by their first, a middle
    // and their last one. A level's key is 9 plus its number and its group is the number itself:
    // level 4 has key 13 and group 4.
    const Expected expected[] = {
        {1, 2, "Real Value Added", 1},      {2, 2, "Business Value Added", 1}, {3, 2, "No Value Added", 1},
        {4, 2, "Quality Control", 2},       {5, 2, "Not Quality Control", 2},  {6, 2, "Potential Workflow", 3},
        {7, 2, "Not Workflow", 3},          {8, 2, "Current Workflow", 3},     {9, 7, Filled35("Level 0"), 0},
        {13, 7, Filled35("Level 4"), 4},    {18, 7, Filled35("Level 9"), 9},   {19, 13, Filled35("Redesign"), 0},
    };
    auto table = byKey(6, 1);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.key);
        // Must stop the test here: operator[] below would add an empty record for an absent key,
        // and the byte reads would then run on an empty vector.
        ASSERT_TRUE(table.count(e.key));
        const auto& r = table[e.key];
        EXPECT_EQ(ByteAt(r, 0), e.kind);
        EXPECT_EQ(TextAt(r, 5, 36), e.name);
        EXPECT_EQ(IntAt(r, 41), e.group);
    }
    // The totals cover what the sample above leaves out: a missing level 6 or a ninth value would
    // show only here. Each comparison adds 1 or 0.
    int levels = 0, values = 0;
    for (auto& [key, r] : table) {
        levels += ByteAt(r, 0) == 7;
        values += ByteAt(r, 0) == 2;
    }
    EXPECT_EQ(values, 8);
    EXPECT_EQ(levels, 10);
}

TEST_F(DefaultRecordsTest, WorkflowEventsCarryTheirNumberAndDescription) {
    // Table 6 also holds the classification values, levels and the redesign record, so the events
    // are picked out by their kind, 16 in byte 0.
    std::vector<std::vector<uint8_t>> events;
    for (auto& r : ReadTable(6, 1))
        if (ByteAt(r, 0) == 16) events.push_back(r);
    // Strings 21000 to 21081 that exist; 21082 only for a compared version of 43 or more.
    ASSERT_EQ(events.size(), 44u);
    struct Expected {
        size_t index;
        int32_t number;
        std::string description;
    };
    // The index is not simply the number less 21000, because the string numbers have gaps: index
    // 16 is 21016, but index 29 is 21030 and index 43 is 21081. The space at the end of "Block
    // ended " belongs to the text and must survive the way through the long text.
    const Expected expected[] = {
        {0, 21000, "Process started"},
        {16, 21016, "Block ended "},
        {29, 21030, "Work item deleted"},
        {43, 21081, "Activity expired"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.number);
        const auto& r = events[e.index];
        EXPECT_EQ(TextAt(r, 5, 36), Filled35("Event " + std::to_string(e.number)));
        EXPECT_EQ(IntAt(r, 41), e.number);
        EXPECT_EQ(noteText(IntAt(r, 50)), e.description);
    }
    // New consecutive keys above everything else of the table.
    EXPECT_EQ(IntAt(events.front(), 1), 20);
    // The 8 values, 10 levels and 1 redesign record take the keys 1 to 19, so 44 events run from
    // 20 to 20 + 44 - 1 = 63.
    EXPECT_EQ(IntAt(events.back(), 1), 63);
}

TEST_F(DefaultRecordsTest, PredefinedDataFieldsAndStructureMembers) {
    struct Expected {
        std::string name;
        int type;
        int systemKind;
    };
    // Listed in key order, since entry i must have key i + 1. Each of the two information
    // structures is followed directly by its members: _PROCESS_INFO is key 7 with fields 8 to 11,
    // _ACTIVITY_INFO is key 12 with fields 13 to 23. "Organization" and "Duration" occur twice
    // with the same type, so a name does not identify a field here.
    const Expected expected[] = {
        {"_STRUCT", 4, 5},       {"_PROCESS_MODEL", 0, 4},    {"Default Data Structure", 4, 2},
        {"_RC", 7, 3},           {"_ACTIVITY", 0, 4},         {"_PROCESS", 0, 4},
        {"_PROCESS_INFO", 4, 1}, {"Role", 0, 1},              {"Organization", 0, 1},
        {"ProcessAdministrator", 0, 1}, {"Duration", 7, 1},   {"_ACTIVITY_INFO", 4, 1},
        {"MembersOfRoles", 0, 1}, {"CoordinatorOfRole", 0, 1}, {"Organization", 0, 1},
        {"OrganizationType", 7, 1}, {"LowerLevel", 7, 1},     {"UpperLevel", 7, 1},
        {"People", 0, 1},        {"PersonToNotify", 0, 1},    {"Duration", 7, 1},
        {"Duration2", 7, 1},     {"Priority", 7, 1},
    };
    const TableRecords fields = ReadTable(58);
    // An exact count is required before the loop, which uses the same index for the table and for
    // the expected list.
    ASSERT_EQ(fields.size(), std::size(expected));
    std::map<int32_t, std::string> nameOfKey;
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const auto& r = fields[i];
        EXPECT_EQ(IntAt(r, 0), static_cast<int32_t>(i + 1));
        EXPECT_EQ(TextAt(r, 4, 36), Filled35(expected[i].name));
        EXPECT_EQ(ByteAt(r, 40), expected[i].type);
        EXPECT_EQ(ByteAt(r, 121), expected[i].systemKind);
        nameOfKey[IntAt(r, 0)] = expected[i].name;
    }
    EXPECT_EQ(TextAt(fields[0], 126, 36), "_STRUCT");
    EXPECT_EQ(TextAt(fields[1], 126, 36), "_PROCESS_MODEL");

    // Fifteen members: four of _PROCESS_INFO (key 7), eleven of _ACTIVITY_INFO (key 12), named
    // after their fields (a new organisation compares data version 0).
    const TableRecords members = ReadTable(59);
    ASSERT_EQ(members.size(), 15u);
    std::map<int32_t, std::vector<std::string>> byStructure;
    for (const auto& m : members) {
        EXPECT_EQ(ByteAt(m, 16), 1);
        // Positions count from 1 within each structure. The list's size is taken before this
        // member is appended, so the first member of structure 7 is compared with 0 + 1 and its
        // fourth with 3 + 1. This also requires the table to be read with the members of a
        // structure in position order.
        EXPECT_EQ(IntAt(m, 12), static_cast<int32_t>(byStructure[IntAt(m, 4)].size() + 1));
        EXPECT_EQ(TextAt(m, 17, 36), nameOfKey[IntAt(m, 8)]);
        byStructure[IntAt(m, 4)].push_back(nameOfKey[IntAt(m, 8)]);
    }
    EXPECT_EQ(byStructure[7], (std::vector<std::string>{"Role", "Organization", "ProcessAdministrator", "Duration"}));
    EXPECT_EQ(byStructure[12].size(), 11u);
    EXPECT_EQ(byStructure[12].back(), "Priority");
}

TEST_F(DefaultRecordsTest, WorkPerformerObjectIsWrittenAndCompletedAtTheNextOpen) {
    TableRecords performers = ReadTable(88);
    ASSERT_EQ(performers.size(), 1u);
    EXPECT_EQ(TextAt(performers[0], 4, 36), Filled35("WorkPerformerObject"));
    EXPECT_EQ(ByteAt(performers[0], 62), 1);
    EXPECT_EQ(ByteAt(performers[0], 57), 0);
    // The performer record holds only the key of its long text, at byte 48; the text itself is
    // looked up in table 44.
    auto texts = byKey(44);
    ASSERT_TRUE(texts.count(IntAt(performers[0], 48)));
    EXPECT_EQ(TextAt(texts[IntAt(performers[0], 48)], 4, 36), "00000000000000000000000000000000");

    const size_t textsBefore = texts.size();
    // The second call completes the existing record instead of adding another: bytes 56 and 57
    // change and exactly one more long text appears. The third call must find nothing left to do,
    // or every opening would add a text.
    EnsureWorkPerformerObject();
    performers = ReadTable(88);
    ASSERT_EQ(performers.size(), 1u);
    EXPECT_EQ(ByteAt(performers[0], 56), 11);
    EXPECT_EQ(ByteAt(performers[0], 57), 1);
    EXPECT_EQ(ReadTable(44).size(), textsBefore + 1);
    EnsureWorkPerformerObject();
    EXPECT_EQ(ReadTable(44).size(), textsBefore + 1);
}

TEST_F(DefaultRecordsTest, DomainGroupAndSystemWithTheirSettings) {
    TableRecords levels = ReadTable(90);
    ASSERT_EQ(levels.size(), 3u);
    struct Expected {
        std::string name;
        int level;
        int32_t parent;
    };
    // Each level names the key of the level above it: the domain has parent 0, the group parent 1
    // and the system parent 2. The keys are 1 to 3 in the same order, so the level number is
    // always one less than the key.
    const Expected expected[] = {{"DOMAIN", 0, 0}, {"TWCGRP", 1, 1}, {"TWCSYS", 2, 2}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(IntAt(levels[i], 0), static_cast<int32_t>(i + 1));
        EXPECT_EQ(TextAt(levels[i], 4, 10), expected[i].name);
        EXPECT_EQ(ByteAt(levels[i], 14), expected[i].level);
        EXPECT_EQ(IntAt(levels[i], 16), expected[i].parent);
        EXPECT_EQ(ByteAt(levels[i], 140), 1);
        EXPECT_EQ(ByteAt(levels[i], 15), i == 0 ? 0 : 1);
        EXPECT_EQ(TextAt(levels[i], 64, 10), "TWC");
        EXPECT_EQ(ByteAt(levels[i], 126), 12);
        EXPECT_EQ(IntAt(levels[i], 112), 15);
    }
    const auto& domain = levels[0];
    EXPECT_EQ(IntAt(domain, 41), 1000000);
    EXPECT_EQ(IntAt(domain, 160), 5);
    EXPECT_EQ(ByteAt(domain, 46), 2);  // not inherited
    const auto& system = levels[2];
    // Settings that groups and systems inherit, and the system's own.
    for (size_t at : {46, 56, 63, 74, 117, 121, 133, 139, 145, 157, 159, 164, 169}) EXPECT_EQ(ByteAt(system, at), 10) << at;
    EXPECT_EQ(IntAt(system, 170), -1);
    EXPECT_EQ(IntAt(system, 174), -1);
    EXPECT_EQ(ByteAt(system, 158), 10);
    // Bytes 20 and 24 refer to table 92: key 1 is the default node and key 2 the default queue
    // manager there.
    EXPECT_EQ(IntAt(system, 20), 1);
    EXPECT_EQ(IntAt(system, 24), 2);
    EXPECT_EQ(IntAt(system, 36), 1);
    EXPECT_EQ(ByteAt(system, 40), 4);
    EXPECT_EQ(ByteAt(system, 44), 7);

    const TableRecords servers = ReadTable(91);
    ASSERT_EQ(servers.size(), 12u);
    const char* names[] = {"CLEANSVR", "EXECSVR", "SCHEDSVR", "PESERVER"};
    // Four servers for each of the three levels, written level by level, so the index gives both
    // values: kind is i % 4 and the owner's key is i / 4 + 1. For i = 9 that is kind 1, EXECSVR,
    // of owner 3, the system.
    for (size_t i = 0; i < servers.size(); ++i) {
        const auto& s = servers[i];
        const int kind = static_cast<int>(i % 4);
        SCOPED_TRACE(i);
        EXPECT_EQ(TextAt(s, 4, 10), names[kind]);
        EXPECT_EQ(ByteAt(s, 14), kind);
        EXPECT_EQ(IntAt(s, 15), static_cast<int32_t>(i / 4 + 1));
        EXPECT_EQ(ByteAt(s, 149), 1);
        EXPECT_EQ(IntAt(s, 24), kind == 1 ? 2 : 5);
        EXPECT_EQ(ByteAt(s, 71), kind == 0 ? 1 : 2);
        // The first four servers belong to the domain and have 10 here; those of the group and the
        // system have 100.
        EXPECT_EQ(IntAt(s, 104), i < 4 ? 10 : 100);
        EXPECT_EQ(TextAt(s, 87, 7), "0600");
        EXPECT_EQ(IntAt(s, 94), 1999999999);
    }
}

TEST_F(DefaultRecordsTest, NodeAndQueueManager) {
    const TableRecords nodes = ReadTable(92);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(IntAt(nodes[0], 0), 1);  // the system's node (byte 20)
    EXPECT_EQ(IntAt(nodes[1], 0), 2);  // the system's queue manager (byte 24)
    EXPECT_EQ(TextAt(nodes[0], 4, 36), "Default Node");
    EXPECT_EQ(ByteAt(nodes[0], 40), 0);
    EXPECT_EQ(ByteAt(nodes[0], 86), 1);
    EXPECT_EQ(TextAt(nodes[1], 4, 36), "TWCQM");
    EXPECT_EQ(TextAt(nodes[1], 46, 36), "TWCQM");
    EXPECT_EQ(ByteAt(nodes[1], 40), 1);
    // A queue manager is tied to its node by the node's key in byte 82, so the node has to have
    // its key before the manager is stored.
    EXPECT_EQ(IntAt(nodes[1], 82), IntAt(nodes[0], 0));
    EXPECT_EQ(noteText(IntAt(nodes[1], 41)), "Default Queue Manager");
}

// What every later open of the organisation leaves: the event of string 21082 arrives at the first
// open of a current file, the work performer object is completed, and then nothing changes.
TEST_F(DefaultRecordsTest, OpeningAgainAddsNothingOnceComplete) {
    // This first run is allowed to change data; the snapshot must be taken after it. The second
    // run is then compared record by record and byte by byte, so a record rewritten with other
    // contents fails as well as an added one.
    OrganizationUpgradeSequence(47);
    const TableRecords events = ReadTable(6, 1);
    EXPECT_EQ(TextAt(events.back(), 5, 36), Filled35("Event 21082"));
    std::map<int32_t, TableRecords> before;
    for (int32_t t : {6, 44, 58, 59, 88, 90, 91, 92}) before[t] = ReadTable(t);
    OrganizationUpgradeSequence(47);
    for (int32_t t : {6, 44, 58, 59, 88, 90, 91, 92}) EXPECT_EQ(ReadTable(t), before[t]) << "table " << t;
}

TEST_F(DefaultRecordsTest, AnOldFileWithEventsGetsTheContainerEventOnlyFrom43) {
    // The table starts with 19 classification records and 44 events, 63 in all. Version 42 leaves
    // that number, and 43 is the first that adds event 21082, making 64.
    OrganizationUpgradeSequence(42);
    EXPECT_EQ(ReadTable(6, 1).size(), 63u);
    OrganizationUpgradeSequence(43);
    EXPECT_EQ(ReadTable(6, 1).size(), 64u);
}

TEST_F(DefaultRecordsTest, PredefinedMembersAreRenamedButUserFieldsAreLeftAlone) {
    // Keys from 100 up stay clear of the predefined fields, which take 1 to 23. The system kind is
    // the only difference between fields 100 and 101, so it alone must decide which of the two is
    // renamed.
    auto addField = [](int32_t key, const std::string& name, int systemKind) {
        records::RecordBuffer f(records::data_field_record::size);
        f.set(records::data_field_record::key, key);
        f.set(records::data_field_record::name, name);
        f.set(records::data_field_record::system_kind, static_cast<uint8_t>(systemKind));
        return addOrgRecord(58, f.bytes());
    };
    ASSERT_EQ(addField(100, "MemberOfRoles", 1), 0);
    ASSERT_EQ(addField(101, "MemberOfRoles", 0), 0);
    ASSERT_EQ(addField(102, "2ndDuration", 1), 0);
    EnsureDefaultDataStructures();
    auto fields = byKey(58);
    // The rename goes ahead although predefined field 13 already has this name, so it does not
    // depend on the new name being free.
    EXPECT_EQ(TextAt(fields[100], 4, 36), Filled35("MembersOfRoles"));
    EXPECT_EQ(TextAt(fields[101], 4, 36), Filled35("MemberOfRoles"));
    EXPECT_EQ(TextAt(fields[102], 4, 36), Filled35("Duration2"));
}

TEST_F(DefaultRecordsTest, AMissingGroupIsAddedUnderTheDomainAndTheSystemFollowsIt) {
    ASSERT_NE(LockRepoTable(90, 0), repo_lock::Failed);
    // A copy of the whole record is kept because the delete request is given the record's bytes,
    // not just its key.
    const std::vector<uint8_t> group = ReadTable(90).at(1);
    ASSERT_EQ(TextAt(group, 4, 10), "TWCGRP");
    ASSERT_EQ(RunRepoRequest(repo_op::Delete, 90, 1, 0, group.data()).status, 0);
    EnsureDefaultWorkflowSystem();
    auto levels = byKey(90);
    // The new group gets the key after the highest one left, 3 + 1 = 4, and not the freed key 2.
    // The system, key 3, still pointed to 2 and has to be moved to 4, or it would hang under a
    // group that no longer exists.
    ASSERT_TRUE(levels.count(4));
    EXPECT_EQ(TextAt(levels[4], 4, 10), "TWCGRP");
    EXPECT_EQ(IntAt(levels[4], 16), 1);
    EXPECT_EQ(IntAt(levels[3], 16), 4);
    int newGroupServers = 0;
    // Counts only servers owned by the new group 4, so records still naming the deleted group 2
    // cannot make up the number.
    for (auto& s : ReadTable(91)) newGroupServers += IntAt(s, 15) == 4;
    EXPECT_EQ(newGroupServers, 4);
}

// An imported organisation has no default workflow levels, and its own node and queue manager may
// hold the keys 1 and 2 the other way round: the added system names the default node and queue
// manager that table 92 actually holds (bytes 20 and 24), whichever keys they have.
TEST_F(DefaultRecordsTest, TheAddedSystemNamesTheDefaultNodeAndQueueManagerOfTheTable) {
    struct Case {
        const char* what;
        uint8_t importedDefault;  // default flag of the imported node and queue manager
        const char* nodeName;     // the default node the system must name
        const char* managerName;  // the default queue manager the system must name
    };
    // With the flag 0 the imported records do not count as defaults, so the standard pair must be
    // added beside them under other keys. With the flag 1 they are the defaults, and the system
    // must have node 2, "Machine", and queue manager 1, "QM1". Writing the usual keys 1 and 2
    // would swap them.
    const Case cases[] = {{"imported records are not defaults", 0, "Default Node", "TWCQM"},
                          {"imported records are the defaults", 1, "Machine", "QM1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the three tables removes the fixture's defaults and, in the second round,
        // everything the first case left. The loop walks over a copy of the table, so deleting
        // does not disturb it.
        for (int32_t table : {90, 91, 92}) {
            ASSERT_NE(LockRepoTable(table, 0), repo_lock::Failed);
            for (auto& r : ReadTable(table)) ASSERT_EQ(RunRepoRequest(repo_op::Delete, table, 1, 0, r.data()).status, 0);
            ASSERT_TRUE(ReadTable(table).empty());
        }
        auto addQueueRecord = [&](int32_t key, const char* name, uint8_t type) {
            records::RecordBuffer q(records::queue_node_record::size);
            q.set(records::queue_node_record::key, key);
            q.set(records::queue_node_record::name, name);
            q.set(records::queue_node_record::node_type, type);
            q.set(records::queue_node_record::default_flag, c.importedDefault);
            return addOrgRecord(92, q.bytes());
        };
        ASSERT_EQ(addQueueRecord(1, "QM1", 1), 0);
        ASSERT_EQ(addQueueRecord(2, "Machine", 0), 0);

        EnsureDefaultWorkflowSystem();
        EnsureDefaultQueueManager();

        // The keys are looked up by name after both writers have run, so the test does not rely on
        // which keys the added records receive. The checks below make sure both names are there
        // before operator[] could add a 0 for a missing one.
        std::map<std::string, int32_t> keyOfName;
        for (auto& q : ReadTable(92)) keyOfName[TextAt(q, 4, 36)] = IntAt(q, 0);
        ASSERT_TRUE(keyOfName.count(c.nodeName));
        ASSERT_TRUE(keyOfName.count(c.managerName));
        std::vector<std::vector<uint8_t>> systems;
        for (auto& l : ReadTable(90))
            if (ByteAt(l, 14) == 2) systems.push_back(l);
        ASSERT_EQ(systems.size(), 1u);
        EXPECT_EQ(TextAt(systems[0], 4, 10), "TWCSYS");
        EXPECT_EQ(IntAt(systems[0], 20), keyOfName[c.nodeName]);
        EXPECT_EQ(IntAt(systems[0], 24), keyOfName[c.managerName]);
    }
}

TEST_F(DefaultRecordsTest, CleanServerRecordsKeepsTheLastDefaultServerOfAKindAndDropsOrphans) {
    auto addServer = [](int32_t key, int kind, int32_t owner) {
        records::RecordBuffer s(records::domain_server_table::size);
        s.set(records::domain_server_table::key, key);
        s.set(records::domain_server_table::server_kind, static_cast<uint8_t>(kind));
        s.set(records::domain_server_table::owner, owner);
        s.set(records::domain_server_table::default_server, 1);
        return addOrgRecord(91, s.bytes());
    };
    // The system's own EXECSVR has key 10: eight servers of the domain and the group come first,
    // then CLEANSVR as 9. Server 50 has the same kind and owner and a higher key, so it is the one
    // that stays.
    ASSERT_EQ(addServer(50, 1, 3), 0);  // a second EXECSVR of the system
    ASSERT_EQ(addServer(51, 0, 77), 0);  // an owner that does not exist
    CleanServerRecords();
    auto servers = byKey(91);
    // 12 servers and the 2 added make 14; one duplicate and one orphan go, which leaves 12 again.
    // The count alone would not show which were removed, hence the checks by key.
    EXPECT_EQ(servers.size(), 12u);
    EXPECT_FALSE(servers.count(10));  // the system's first EXECSVR
    EXPECT_TRUE(servers.count(50));
    EXPECT_FALSE(servers.count(51));
}

TEST_F(DefaultRecordsTest, ProcessEventsAreWrittenOnceWithConsecutiveKeys) {
    ASSERT_NE(newProcess("Order Handling"), 0);
    EnsureProcessEvents();
    // Repeated on purpose: a second call that wrote the events again would give eight records.
    EnsureProcessEvents();
    const TableRecords events = ReadTable(105);
    ASSERT_EQ(events.size(), 4u);
    struct Expected {
        std::string name;
        int role;
        int definitionIndex;
    };
    // The definition index is the place in this list of the record that byte 47 must name. The two
    // records with role 255 name themselves, and the record after each names the one before it.
    // With a first key of 1, byte 47 would read 1, 1, 3, 3.
    const Expected expected[] = {{"PROCESS_START", 255, 0}, {"PROCESS_START", 0, 0}, {"PROCESS_END", 255, 2}, {"PROCESS_END", 1, 2}};
    // The first key is taken from the table, so only the sequence and the references between the
    // four records are fixed, not where the keys start.
    const int32_t first = IntAt(events[0], 0);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(IntAt(events[i], 0), first + static_cast<int32_t>(i));
        EXPECT_EQ(TextAt(events[i], 4, 36), expected[i].name);
        EXPECT_EQ(ByteAt(events[i], 40), expected[i].role);
        EXPECT_EQ(IntAt(events[i], 43), -1);
        EXPECT_EQ(IntAt(events[i], 47), first + expected[i].definitionIndex);
        EXPECT_EQ(ByteAt(events[i], 51), 1);
    }
}

TEST_F(DefaultRecordsTest, ABlankMemberNameTakenInItsStructureGetsItsPosition) {
    // Structure 12 (_ACTIVITY_INFO) has "Priority" (field 23) at position 11; a second member of
    // that field at position 3 with a blank name.
    records::RecordBuffer m(records::data_structure_table::size);
    // Key 90 is free, since the predefined members use 1 to 15. Position 3 is already held by the
    // structure's "Organization" member; that does not matter, because the clash tested here is
    // one of names.
    m.set(records::data_structure_table::key, 90);
    m.set(records::data_structure_table::structure, 12);
    m.set(records::data_structure_table::member_field, 23);
    m.set(records::data_structure_table::position, 3);
    m.set(records::data_structure_table::member_name, " ");
    ASSERT_EQ(addOrgRecord(59, m.bytes()), 0);
    FillBlankDataNames();
    auto members = byKey(59);
    // The default name would be the field's name, "Priority", but member 15 of the same structure
    // has it. The new member's own position is appended, giving "Priority" + "_" + 3, and the
    // older member keeps its name.
    EXPECT_EQ(TextAt(members[90], 17, 36), "Priority_3");
    EXPECT_EQ(TextAt(members[15], 17, 36), "Priority");
}

// A member added in the data-structure tree is stored with a blank name; storing the tree then
// gives it its default name, the name of its data field.
TEST_F(DefaultRecordsTest, AMemberAddedInTheStructureTreeIsStoredWithItsDefaultName) {
    namespace df = records::data_field_record;
    // Both data fields must be in table 58 before the tree is stored, because the member's default
    // name is read from its field. "Invoice" has type 4, as the predefined structures do, so it
    // can hold "Amount Due".
    for (const auto& [key, name, type] : std::vector<std::tuple<int32_t, const char*, uint8_t>>{{500, "Invoice", 4}, {501, "Amount Due", 2}}) {
        records::RecordBuffer f(df::size);
        f.set(df::key, key);
        f.set(df::name, name);
        f.set(df::data_type, type);
        ASSERT_EQ(addOrgRecord(58, f.bytes()), 0);
    }
    CTreeDisplay display;
    // The first argument is the parent: Invoice is placed at the top under 0, then Amount Due
    // under Invoice. Only the second link becomes a member record.
    display.LinkTreeNodes(0, 500, 0);
    display.LinkTreeNodes(500, 501, 0);
    ASSERT_EQ(SaveStructureTree(display), 0);
    int found = 0;
    for (const auto& [key, r] : byKey(59)) {
        // Passes over the predefined members, which belong to structures 7 and 12.
        if (IntAt(r, 4) != 500) continue;
        ++found;
        EXPECT_EQ(IntAt(r, 8), 501);
        EXPECT_EQ(TextAt(r, 17, 36), "Amount Due");
    }
    // Without this count the test would also succeed if nothing had been stored, as the checks in
    // the loop would never run.
    EXPECT_EQ(found, 1);
}

}  // namespace
