// Domains, groups, systems and servers of a KVL file as topology records (table 90), server and
// settings records (table 91) and audit-queue records (table 92), with the persons and queue
// managers that name them.
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/kvl_parser.h"
#include "libs/wfimport/organisation_builder.h"
#include "libs/wfimport/tests/organisation_tables.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class TopologyImportTest : public PlatformTest {
protected:
    std::string Import(const std::string& text, const std::string& name = "Org") {
        KvlParseTree tree;
        const KvlParseResult result = ParseKvl(text, tree);
        EXPECT_EQ(result.status, KvlParseStatus::Accepted) << result.message;
        ImportModel model;
        model.WalkDefinitions(result.root);
        EXPECT_EQ(BuildOrganisation(model, folder_.file(name + ".org"), {}), BuildResult::Written);
        return ReadFile(std::filesystem::path(folder_.file(name)) / (name + ".org"));
    }
    TempFolder folder_;
};

TEST_F(TopologyImportTest, ServersMakeTheirTopologyAndCarryTheirSettings) {
    const std::string org = Import(
        "SERVER 'PE1'\n  RELATED_GROUP 'NewGrp'\n  RELATED_SYSTEM 'S1'\n  TYPE PROGRAM_EXECUTION_SERVER\nEND 'PE1'\n"
        "SERVER 'U1'\n  DESCRIPTION 'User server'\n  RELATED_GROUP 'NewGrp'\n  RELATED_SYSTEM 'S2'\n"
        "  TYPE USER_DEFINED_PROGRAM_EXECUTION_SERVER\n    DRENNSYSTEM DRENNOR\n"
        "    PHYSICAL_QUEUE_NAME \"PQ\"\n    QUEUE_MANAGER_NAME \"QM\"\n  VERSION 3\n  RELEASE 3\n  LEVEL 1\n"
        "    MESSAGE_FORMAT JMS_XML \nEND 'U1'\n"
        "SERVER 'U2'\n  RELATED_GROUP 'NewGrp'\n  RELATED_SYSTEM 'S2'\n"
        "  TYPE USER_DEFINED_PROGRAM_EXECUTION_SERVER\n  VERSION 3\n  RELEASE 2\n  LEVEL 1\nEND 'U2'\n"
        "SERVER 'AVeryLongServerName'\n  RELATED_GROUP 'NewGrp'\n  RELATED_SYSTEM 'S1'\n  TYPE EXECUTION_SERVER\n"
        "END 'AVeryLongServerName'\n");
    const Table servers = TableOf(org, 91);
    ASSERT_EQ(servers.records.size(), 4u);
    const std::string& pe = servers.records[0];
    const std::string& u1 = servers.records[1];
    EXPECT_EQ(pe[14], 3);
    EXPECT_EQ(pe[148], 10);  // no platform clause
    EXPECT_EQ(pe[28], 10);   // no external-control clause
    EXPECT_EQ(pe[23], 10);   // no number of instances
    EXPECT_EQ(pe[149], 0);
    EXPECT_EQ(u1[14], 4);
    EXPECT_EQ(u1[250], 0);  // (3, 3, 1) has no code
    EXPECT_EQ(servers.records[2][250], 4);
    EXPECT_EQ(u1[251], 1);
    EXPECT_EQ(Text(u1, 150), "PQ");
    EXPECT_EQ(Text(u1, 200), "QM");
    EXPECT_NE(I32(u1, 19), 0);
    EXPECT_EQ(Text(servers.records[3], 4), "AVeryLong");  // nine characters and the terminator
    EXPECT_EQ(servers.records[3][14], 1);
    // One domain "DOMAIN", one group, two systems; the first system is the default one.
    const Table nodes = TableOf(org, 90);
    ASSERT_EQ(nodes.records.size(), 4u);
    const std::string* domain = Named(nodes, 4, "DOMAIN");
    const std::string* group = Named(nodes, 4, "NewGrp");
    const std::string* s1 = Named(nodes, 4, "S1");
    const std::string* s2 = Named(nodes, 4, "S2");
    ASSERT_TRUE(domain && group && s1 && s2);
    EXPECT_EQ((*domain)[14], 0);
    EXPECT_EQ((*group)[14], 1);
    EXPECT_EQ(I32(*group, 16), I32(*domain, 0));
    EXPECT_EQ(I32(*s1, 16), I32(*group, 0));
    EXPECT_EQ(I32(*s2, 16), I32(*group, 0));
    EXPECT_EQ((*s1)[15], 1);
    EXPECT_EQ((*s2)[15], 0);
    EXPECT_EQ(I32(pe, 15), I32(*s1, 0));
    EXPECT_EQ(I32(u1, 15), I32(*s2, 0));
}

constexpr char kTopology[] =
    "UPDATE DOMAIN 'Dom'\nMAXIMUM_MESSAGE_SIZE 5 KB\nEND 'Dom'\n"
    "UPDATE DOMAIN 'Big'\nMAXIMUM_MESSAGE_SIZE UNLIMITED\nPROCESS\n  FULL AUDIT\n  STAFF  CONTROL  AUTONOMY \nEND 'Big'\n"
    "UPDATE GROUP 'Grp'\nRELATED_DOMAIN 'Dom'\nEND 'Grp'\n"
    "UPDATE GROUP 'Orphan'\nRELATED_DOMAIN 'Nowhere'\nAUDIT_QUEUE_MANAGER_NAME 'AQM'\nAUDIT_QUEUE_NAME 'AQ'\n"
    "PROCESS\n  FULL AUDIT_TO_DB\n FULL AUTONOMY \nEND 'Orphan'\n"
    "UPDATE SYSTEM 'Sys'\n  RELATED_GROUP 'Grp'\n  SYSTEM_IDENTIFIER 12\n"
    "SERVER TYPE EXECUTION_SERVER\n  CHECK_INTERVAL 2 MINUTES \n  NUMBER_OF_INSTANCES 4\n  EXTERNAL_CONTROL NO\n"
    "  NO IMMEDIATE_CLEANUP\n  NAVIGATION_TRANSACTION_THRESHOLD 9\n"
    "SERVER TYPE SCHEDULING_SERVER\n  START_MODE DEFERRED\n  START_TIME EVERY WEEK ON TUESDAY AT 8:30\n"
    "  STOP_TIME EVERY DAY AT 17:5\n"
    "SERVER TYPE PROGRAM_EXECUTION_SERVER\n  IMPLEMENTATION_SUPPORT DLL EXTERNAL \n  PLATFORM WINNT\n  USER_SUPPORT PROGRAM\n"
    "OPERATION\n  SYSTEM_QUALIFIER 'Q'\n  OPERATION_MODE ROBUST\n  EXTERNAL_RESTART PELD EXTERNAL_RESTART_CONTEXT 'ctx'\n"
    "  MESSAGE_RETRY_LIMIT 3\n  ERROR_RETAIN_PERIOD 3 DAYS \n"
    "SESSION\n  NO UNIFIED_LOGON\n"
    "ACTIVITY\n  AUDIT_FILTER_DB \"21001 21002\"\n  CHECKOUT_POSSIBLE\n  DO NOT PREFER_LOCAL_USERS\n"
    "PROGRAM\n  NOT TRUSTED\n  DO NOT KEEP_LOADED\n"
    "IMPORT\n  OVERWRITE\nEND 'Sys'\n"
    "UPDATE SERVER 'Exec'\n  RELATED_GROUP 'Grp'\n  RELATED_SYSTEM 'Sys'\n  TYPE EXECUTION_SERVER\nEND 'Exec'\n"
    "PERSON 'Ann'\n\tGROUP 'Grp'\n\tSYSTEM 'Sys'\nEND 'Ann'\n"
    "PERSON 'Bob'\nEND 'Bob'\n";

// Every version the server sheet offers comes back with its code, 3.5 (9) among them.
TEST_F(TopologyImportTest, AUserDefinedServerKeepsItsVersionCode) {
    const struct {
        int release, level;
        int code;
    } cases[] = {{1, 0, 0}, {2, 2, 5}, {3, 0, 6}, {3, 2, 7}, {4, 0, 8}, {5, 0, 9}, {5, 1, 0}};
    std::string text;
    for (const auto& c : cases) {
        const std::string name = "'V" + std::to_string(c.release) + std::to_string(c.level) + "'";
        text += "SERVER " + name + "\n  RELATED_GROUP 'G'\n  RELATED_SYSTEM 'S'\n  TYPE USER_DEFINED_PROGRAM_EXECUTION_SERVER\n"
                "  VERSION 3\n  RELEASE " + std::to_string(c.release) + "\n  LEVEL " + std::to_string(c.level) + "\nEND " + name + "\n";
    }
    const Table servers = TableOf(Import(text), 91);
    ASSERT_EQ(servers.records.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(servers.records[i][250], cases[i].code) << "3." << cases[i].release << "." << cases[i].level;
}

TEST_F(TopologyImportTest, DomainsGroupsAndSystemsWithTheirSettings) {
    const std::string org = Import(kTopology);
    const Table nodes = TableOf(org, 90);
    ASSERT_EQ(nodes.records.size(), 5u);  // the server's system is defined: nothing is created
    const std::string& dom = *Named(nodes, 4, "Dom");
    const std::string& big = *Named(nodes, 4, "Big");
    const std::string& grp = *Named(nodes, 4, "Grp");
    const std::string& orphan = *Named(nodes, 4, "Orphan");
    const std::string& sys = *Named(nodes, 4, "Sys");
    EXPECT_EQ(I32(dom, 41), 5000);
    EXPECT_EQ(dom[45], 0);
    EXPECT_EQ(big[45], 1);
    EXPECT_EQ(I32(grp, 16), I32(dom, 0));
    EXPECT_EQ(I32(orphan, 16), 0);
    EXPECT_EQ(I32(sys, 16), I32(grp, 0));
    EXPECT_EQ(I32(sys, 36), 12);
    EXPECT_EQ(sys[40], 7);  // no VERSION, RELEASE, LEVEL: (3, 3, 2)

    // A domain without settings: settings bytes and the retry marker 0; markers of time values (74),
    // of the qualifier (63) and of numbers (51, 100) 10; blocks 145 to 149 and 151 10, 150, 152 to 157 0.
    for (size_t at : {46, 56, 57, 58, 59, 60, 61, 62, 92, 93, 117, 118, 119, 120, 133, 139, 158, 159, 164, 169})
        EXPECT_EQ(dom[at], 0) << "domain at " << at;
    for (size_t at : {51, 63, 74, 80, 86, 94, 100, 105, 111, 121, 127, 145, 146, 147, 148, 149, 151})
        EXPECT_EQ(dom[at], 10) << "domain at " << at;
    for (size_t at : {150, 152, 153, 154, 155, 156, 157}) EXPECT_EQ(dom[at], 0) << "domain at " << at;
    EXPECT_EQ(I32(dom, 170), 0);
    EXPECT_EQ(I32(dom, 174), 0);
    EXPECT_EQ(dom[140], 1);
    // A group without settings: 10 everywhere except the autonomy parts; its numbers 0.
    for (size_t at : {46, 51, 56, 62, 63, 74, 92, 93, 117, 118, 133, 139, 158, 159, 164, 169})
        EXPECT_EQ(grp[at], 10) << "group at " << at;
    for (size_t at = 145; at <= 157; ++at) EXPECT_EQ(grp[at], 10) << "group at " << at;
    for (size_t at = 141; at <= 144; ++at) EXPECT_EQ(grp[at], 0) << "group at " << at;
    EXPECT_EQ(I32(grp, 160), 0);
    EXPECT_EQ(I32(grp, 170), -1);
    // FULL AUDIT with or without "_TO_DB"; full autonomy, and the parts STAFF and CONTROL alone.
    EXPECT_EQ(big[118], 1);
    EXPECT_EQ(orphan[118], 1);
    EXPECT_EQ(orphan[117], 1);
    for (size_t at = 141; at <= 144; ++at) EXPECT_EQ(orphan[at], 1);
    EXPECT_EQ(big[117], 0);
    EXPECT_EQ(big[141], 1);
    EXPECT_EQ(big[142], 0);
    EXPECT_EQ(big[143], 0);
    EXPECT_EQ(big[144], 1);
    EXPECT_EQ(big[153], 0);
    // The group's audit queue: a table-92 record of kind 2.
    const Table queues = TableOf(org, 92);
    ASSERT_EQ(queues.records.size(), 1u);
    EXPECT_EQ(I32(orphan, 178), I32(queues.records[0], 0));
    EXPECT_EQ(queues.records[0][40], 2);
    EXPECT_EQ(Text(queues.records[0], 4), "AQ");
    EXPECT_EQ(Text(queues.records[0], 46), "AQM");

    // The system's own settings.
    EXPECT_EQ(sys[63], 0);
    EXPECT_EQ(Text(sys, 64), "Q");
    EXPECT_EQ(sys[74], 0);
    EXPECT_EQ(I32(sys, 75), 3);
    EXPECT_EQ(sys[79], 1);  // days
    EXPECT_EQ(sys[92], 0);
    EXPECT_EQ(sys[93], 1);
    EXPECT_EQ(sys[133], 1);
    EXPECT_EQ(sys[135], 0);
    EXPECT_EQ(sys[134], 10);
    EXPECT_EQ(sys[58], 0);
    EXPECT_EQ(sys[158], 0);  // not trusted
    EXPECT_EQ(sys[159], 0);
    EXPECT_EQ(I32(sys, 160), 3);
    EXPECT_EQ(sys[164], 1);
    EXPECT_NE(I32(sys, 165), 0);
    EXPECT_GT(I32(sys, 174), 0);
    EXPECT_EQ(I32(sys, 170), -1);
    EXPECT_EQ(sys[145], 0);  // execution
    EXPECT_EQ(sys[146], 0);  // scheduling
    EXPECT_EQ(sys[147], 10);  // no clean-up block
    EXPECT_EQ(sys[148], 0);  // program execution
    EXPECT_EQ(sys[151], 0);
    EXPECT_EQ(sys[150], 0);
    EXPECT_EQ(sys[149], 0);

    // Settings blocks in table 91 after the server record, owned by the system.
    const Table t91 = TableOf(org, 91);
    ASSERT_EQ(t91.records.size(), 4u);
    EXPECT_EQ(Text(t91.records[0], 4), "Exec");
    EXPECT_EQ(I32(t91.records[0], 15), I32(sys, 0));
    const std::string& exec = t91.records[1];
    const std::string& sched = t91.records[2];
    const std::string& pes = t91.records[3];
    EXPECT_EQ(Text(exec, 4), "EXECSRV");
    EXPECT_EQ(exec[149], 1);
    EXPECT_EQ(I32(exec, 15), I32(sys, 0));
    EXPECT_EQ(exec[23], 0);
    EXPECT_EQ(I32(exec, 24), 4);
    EXPECT_EQ(exec[28], 0);
    EXPECT_EQ(exec[65], 0);
    EXPECT_EQ(I32(exec, 66), 2);
    EXPECT_EQ(exec[70], 3);  // minutes
    EXPECT_EQ(exec[92], 0);
    EXPECT_EQ(I32(exec, 94), 9);
    EXPECT_EQ(Text(sched, 4), "SCHEDSVR");
    EXPECT_EQ(sched[71], 1);
    EXPECT_EQ(sched[72], 2);
    EXPECT_EQ(I32(sched, 73), 2);
    EXPECT_EQ(Text(sched, 77), "0830");
    EXPECT_EQ(sched[82], 1);
    EXPECT_EQ(Text(sched, 87), "1705");
    EXPECT_EQ(Text(pes, 4), "PESERVER");
    EXPECT_EQ(pes[132], 0);
    EXPECT_EQ(pes[134], 1);  // DLL
    EXPECT_EQ(pes[133], 0);
    EXPECT_EQ(pes[135], 1);  // EXTERNAL
    EXPECT_EQ(pes[148], 5);
    EXPECT_EQ(pes[146], 1);
    EXPECT_EQ(pes[147], 10);

    // Persons: Ann's group and system; Bob without a system gets the default one (none is primary
    // here, so the id a new system would get).
    const Table employees = TableOf(org, 26);
    ASSERT_EQ(employees.records.size(), 2u);
    EXPECT_EQ(I32(employees.records[0], 457), I32(sys, 0));
    EXPECT_EQ(I32(employees.records[1], 457), 6);
}

// The operation block is one block to the export: a group that gives only a retry limit or a message
// retain period defines the block (marker 149 0) and keeps what it gives.
TEST_F(TopologyImportTest, AnOperationBlockWithoutQualifierOrErrorRetainIsStillGiven) {
    const std::string org = Import("UPDATE GROUP 'G'\nOPERATION\n  MESSAGE_RETRY_LIMIT 4\nEND 'G'\n"
                                   "UPDATE GROUP 'H'\nOPERATION\n  MESSAGE_RETAIN_PERIOD 5 MINUTES \nEND 'H'\n"
                                   "UPDATE GROUP 'K'\nEND 'K'\n");
    const Table nodes = TableOf(org, 90);
    ASSERT_EQ(nodes.records.size(), 3u);
    EXPECT_EQ(nodes.records[0][149], 0);
    EXPECT_EQ(I32(nodes.records[0], 160), 4);
    EXPECT_EQ(nodes.records[1][149], 0);
    EXPECT_EQ(nodes.records[1][105], 0);
    EXPECT_EQ(nodes.records[2][149], 10);
}

TEST_F(TopologyImportTest, QueueManagersAndNodesMarkTheirSystems) {
    const std::string org = Import(
        "UPDATE SYSTEM 'A'\nEND 'A'\nUPDATE SYSTEM 'B'\nEND 'B'\nUPDATE SYSTEM 'C'\nEND 'C'\n"
        "QUEUE_MANAGER 'Q1'\n\tRELATED_SYSTEM 'A'\n\tRELATED_SYSTEM 'B'\n\tRELATED_SYSTEM 'C'\nEND 'Q1'\n"
        "QUEUE_MANAGER 'Q2'\n\tRELATED_SYSTEM 'C'\nEND 'Q2'\n"
        "NODE 'N'\n\tRELATED_SYSTEM 'B'\nEND 'N'\n");
    const Table nodes = TableOf(org, 90);
    const Table queues = TableOf(org, 92);
    ASSERT_EQ(queues.records.size(), 3u);
    const int32_t q1 = I32(*Named(queues, 4, "Q1"), 0), q2 = I32(*Named(queues, 4, "Q2"), 0);
    EXPECT_EQ(I32(*Named(nodes, 4, "A"), 24), q1);
    EXPECT_EQ(I32(*Named(nodes, 4, "B"), 24), q1);
    EXPECT_EQ(I32(*Named(nodes, 4, "C"), 24), q2);  // the later one wins
    EXPECT_EQ(I32(*Named(nodes, 4, "B"), 20), I32(*Named(queues, 4, "N"), 0));
    EXPECT_EQ(I32(*Named(nodes, 4, "A"), 20), 0);
}

// Two queue managers or two nodes of one name: a system naming it, and a node listing the queue
// manager, take the first of them.
TEST_F(TopologyImportTest, ANameGivenTwiceFindsTheFirstQueueManagerAndNode) {
    const std::string org = Import(
        "QUEUE_MANAGER 'Q'\nEND 'Q'\nQUEUE_MANAGER 'Q'\nEND 'Q'\n"
        "NODE 'N'\nEND 'N'\nNODE 'N'\nEND 'N'\nNODE 'M'\n\tQUEUE_MANAGER 'Q'\nEND 'M'\n"
        "UPDATE SYSTEM 'S'\n\tRELATED_NODE 'N'\n\tQUEUE_MANAGER 'Q'\nEND 'S'\n");
    const Table queues = TableOf(org, 92);
    ASSERT_EQ(queues.records.size(), 5u);
    // Table 92 in file order: Q 1, Q 2, N 3, N 4, M 5.
    const Table systems = TableOf(org, 90);
    const std::string& system = *Named(systems, 4, "S");
    EXPECT_EQ(I32(system, 20), 3);
    EXPECT_EQ(I32(system, 24), 1);
    EXPECT_EQ(I32(queues.records[0], 82), 5);
    EXPECT_EQ(I32(queues.records[1], 82), 0);
}

// An update of a node read before changes only the clauses it gives (description and documentation
// in the long text at 41, the operating system at 45, more systems at 90:20 and queue managers at
// 92:82) and writes no second record; an update of a node the file never defined is its definition.
TEST_F(TopologyImportTest, NodeUpdatesChangeOnlyTheirClauses) {
    const std::string before = "UPDATE SYSTEM 'A'\nEND 'A'\nUPDATE SYSTEM 'B'\nEND 'B'\n"
                               "QUEUE_MANAGER 'Q1'\nEND 'Q1'\nQUEUE_MANAGER 'Q2'\nEND 'Q2'\n"
                               "NODE 'N'\n\tDESCRIPTION 'Old'\n\tDOCUMENTATION 'Doc'\n\tOPERATING_SYSTEM HPUX\n\tRELATED_SYSTEM 'A'\n"
                               "\tQUEUE_MANAGER 'Q1'\nEND 'N'\n";
    struct Case {
        const char* what;
        std::string text;
        size_t records;  // of table 92
        const char* name;        // the node looked at
        const char* notes;        // its long text, "" for none
        uint8_t os;               // byte 45
        int32_t nodeOfA, nodeOfB;  // 90:20 of the systems: 1 the node's id, 0 none
        int32_t nodeOfQ1, nodeOfQ2;  // 92:82 of the queue managers
    };
    const char* old = "<Notes><Note-1>Old</Note-1><Note6>Doc</Note6></Notes>";
    const Case cases[] = {
        {"a definition alone", before, 3, "N", old, 4, 1, 0, 1, 0},
        {"only a description", before + "UPDATE NODE 'N'\n\tDESCRIPTION 'New'\nEND 'N'\n", 3, "N", "<Notes><Note-1>New</Note-1><Note6>Doc</Note6></Notes>", 4, 1, 0, 1, 0},
        {"only an operating system", before + "UPDATE NODE 'N'\n\tOPERATING_SYSTEM WINNT\nEND 'N'\n", 3, "N", old, 5,
         1, 0, 1, 0},
        {"a further system and queue manager",
         before + "UPDATE NODE 'N'\n\tRELATED_SYSTEM 'B'\n\tQUEUE_MANAGER 'Q2'\nEND 'N'\n", 3, "N", old, 4, 1, 1, 1, 1},
        {"no clause", before + "UPDATE NODE 'N'\nEND 'N'\n", 3, "N", old, 4, 1, 0, 1, 0},
        {"a node never defined", "UPDATE SYSTEM 'A'\nEND 'A'\nUPDATE SYSTEM 'B'\nEND 'B'\nQUEUE_MANAGER 'Q1'\nEND 'Q1'\n"
                                 "QUEUE_MANAGER 'Q2'\nEND 'Q2'\nUPDATE NODE 'M'\n\tRELATED_SYSTEM 'B'\nEND 'M'\n",
         3, "M", "", 1, 0, 1, 0, 0},
        {"an update naming another node", before + "UPDATE NODE 'M'\n\tDESCRIPTION 'Else'\nEND 'M'\n", 4, "N", old, 4,
         1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string org = Import(c.text, "Nodes");
        std::filesystem::remove_all(folder_.file("Nodes"));
        const Table queues = TableOf(org, 92);
        const Table systems = TableOf(org, 90);
        ASSERT_EQ(queues.records.size(), c.records);
        const std::string* node = Named(queues, 4, c.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ((*node)[40], 0);
        EXPECT_EQ((*node)[45], c.os);
        EXPECT_EQ((*node)[86], 1);
        const std::map<int32_t, std::string> texts = LongTexts(org);
        const auto text = texts.find(I32(*node, 41));
        EXPECT_EQ(text == texts.end() ? std::string() : text->second, c.notes);
        const int32_t id = I32(*node, 0);
        EXPECT_EQ(I32(*Named(systems, 4, "A"), 20), c.nodeOfA * id);
        EXPECT_EQ(I32(*Named(systems, 4, "B"), 20), c.nodeOfB * id);
        EXPECT_EQ(I32(*Named(queues, 4, "Q1"), 82), c.nodeOfQ1 * id);
        EXPECT_EQ(I32(*Named(queues, 4, "Q2"), 82), c.nodeOfQ2 * id);
    }
}

// A program execution agent is a topology record of kind 3: its person (32), its group as parent (16)
// and its DLL defaults (46, 47, 51/52 and the block marker 152); a system is no parent of it.
TEST_F(TopologyImportTest, ProgramExecutionAgentsAreTopologyRecordsOfTheirPerson) {
    const std::string staff = "GROUP 'Grp'\nEND 'Grp'\nSYSTEM 'Sys'\n  RELATED_GROUP 'Grp'\nEND 'Sys'\n"
                              "PERSON 'Ann'\nEND 'Ann'\n";
    struct Case {
        const char* what;
        const char* agent;
        bool person, group, text;
        int dllMode, maximumDlls, tasksMode, maximumTasks, marker;
    };
    const Case cases[] = {
        {"every clause", "PROGRAM_EXECUTION_AGENT 'Agt'\n  RELATED_PERSON 'Ann'\n  DESCRIPTION 'Runs'\n"
                         "  DOCUMENTATION 'More'\n  RELATED_GROUP 'Grp'\n  RELATED_SYSTEM 'Sys'\n"
                         "  DLL_LOAD_MODE LIMITED\n  MAXIMUM_DLLS_LOADED 8\n  MAXIMUM_TASKS_STARTED 5\nEND 'Agt'\n",
         true, true, true, 1, 8, 0, 5, 0},
        {"only its person", "PROGRAM_EXECUTION_AGENT 'Agt'\n  RELATED_PERSON 'Ann'\nEND 'Agt'\n", true, false, false,
         10, 0, 10, 0, 10},
        {"person the file does not define", "PROGRAM_EXECUTION_AGENT Agt\n  RELATED_PERSON 'Nobody'\n"
                                            "  DLL_LOAD_MODE UNLIMITED\nEND Agt\n",
         false, false, false, 2, 0, 10, 0, 0},
        {"update", "UPDATE PROGRAM_EXECUTION_AGENT 'Agt'\n  RELATED_PERSON 'Ann'\n  DLL_LOAD_MODE NO\nEND 'Agt'\n", true,
         false, false, 0, 0, 10, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string org = Import(staff + c.agent, "Org" + std::to_string(++n));
        const Table nodes = TableOf(org, 90);
        ASSERT_EQ(nodes.records.size(), 3u) << c.what;
        const std::string* agent = Named(nodes, 4, "Agt");
        const std::string* group = Named(nodes, 4, "Grp");
        const Table employees = TableOf(org, 26);
        const std::string* ann = Named(employees, 52, "Ann");
        ASSERT_TRUE(agent && group && ann) << c.what;
        const std::string& a = *agent;
        EXPECT_EQ(a[14], 3) << c.what;
        EXPECT_EQ(a[15], 0) << c.what;
        EXPECT_EQ(a[140], 0) << c.what;  // neither domain, group nor primary system
        EXPECT_EQ(I32(a, 32), c.person ? I32(*ann, 0) : 0) << c.what;
        EXPECT_EQ(I32(a, 16), c.group ? I32(*group, 0) : 0) << c.what;
        EXPECT_EQ(I32(a, 28) != 0, c.text) << c.what;
        EXPECT_EQ(a[46], c.dllMode) << c.what;
        EXPECT_EQ(I32(a, 47), c.maximumDlls) << c.what;
        EXPECT_EQ(a[51], c.tasksMode) << c.what;
        EXPECT_EQ(I32(a, 52), c.maximumTasks) << c.what;
        EXPECT_EQ(a[152], c.marker) << c.what;
        EXPECT_EQ(a[155], 10) << c.what;  // no program defaults
        if (c.text) {
            EXPECT_EQ(LongTexts(org)[I32(a, 28)], "<Notes><Note-1>Runs</Note-1><Note6>More</Note6></Notes>") << c.what;
        }
    }
}

TEST_F(TopologyImportTest, TopologyClausesOutOfPlaceAreSyntaxErrors) {
    for (const char* text : {"UPDATE DOMAIN 'D'\n  RELATED_GROUP 'G'\nEND 'D'\n", "UPDATE SYSTEM 'S'\nSERVER TYPE NOTHING\nEND 'S'\n",
                             "UPDATE GROUP 'G'\nPROCESS\n  STAFF\nEND 'G'\n",
                             "UPDATE SYSTEM 'S'\nSERVER TYPE SCHEDULING_SERVER\n  START_TIME EVERY WEEK AT 8:30\nEND 'S'\n",
                             "SERVER 'X'\n  TYPE\nEND 'X'\n", "UPDATE DOMAIN 'D'\nMAXIMUM_MESSAGE_SIZE\nEND 'D'\n",
                             "PROGRAM_EXECUTION_AGENT 'A'\nPROGRAM_EXECUTION_AGENT\n  DLL_LOAD_MODE NO\nEND 'A'\n",
                             "PROGRAM_EXECUTION_AGENT 'A'\n  PRIMARY_SYSTEM\nEND 'A'\n",
                             "PROGRAM_EXECUTION_AGENT 'A'\n  RELATED_PERSON\nEND 'A'\n",
                             "PROGRAM_EXECUTION_AGENT\n  RELATED_PERSON 'Ann'\nEND\n"}) {
        KvlParseTree tree;
        EXPECT_EQ(ParseKvl(text, tree).status, KvlParseStatus::SyntaxError) << text;
    }
}

// The export writes each program execution agent as three comment lines, its name after the keyword
// and after END (an older export wrote none): they are read as the agent of that person under that
// name; other comment lines stay comments.
TEST_F(TopologyImportTest, AnAgentWrittenAsCommentLines_IsReadAsTheAgentOfItsPerson) {
    const std::string org = Import("PERSON 'Ann'\nEND 'Ann'\nPERSON 'Bob'\nEND 'Bob'\n"
                                   "//\n// PROGRAM EXECUTION AGENTs\n//\n"
                                   "//PROGRAM_EXECUTION_AGENT \n//\tRELATED_PERSON 'Ann'\n//END \n"
                                   "//PROGRAM_EXECUTION_AGENT 'PEA'\n//\tRELATED_PERSON 'Bob'\n//END 'PEA'\n"
                                   "// END of the agents\n");
    const Table nodes = TableOf(org, 90);
    ASSERT_EQ(nodes.records.size(), 2u);
    const Table employees = TableOf(org, 26);
    const std::string* ann = Named(employees, 52, "Ann");
    const std::string* bob = Named(employees, 52, "Bob");
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(nodes.records[0][14], 3);
    EXPECT_EQ(I32(nodes.records[0], 32), I32(*ann, 0));
    EXPECT_EQ(nodes.records[0].substr(4, 10).find_first_not_of(std::string(" \0", 2)), std::string::npos) << "no name";
    EXPECT_EQ(nodes.records[1][14], 3);
    EXPECT_EQ(I32(nodes.records[1], 32), I32(*bob, 0));
    EXPECT_EQ(nodes.records[1].substr(4, 3), "PEA");
}

}  // namespace
