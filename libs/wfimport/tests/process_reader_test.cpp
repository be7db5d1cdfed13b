// Process definitions read from KVL text into the import model: numbering and listing of processes
// and blocks, activities with their clauses, staff assignments and connectors, in both dialects.
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/kvl_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Read {
    KvlParseTree tree;
    KvlParseResult result;
    ImportModel model;
    explicit Read(const std::string& text) {
        result = ParseKvl(text, tree);
        model.WalkDefinitions(result.root);
    }
};

const char kProcessWithBlock[] =
    "PROCESS 'Main' ('In','Out')\n"
    "\tDESCRIPTION 'The main one'\n"
    "\t CATEGORY 'Cat'\n"
    "\tPROCESS_ADMINISTRATOR 'Bob'\n"
    "\tFULL AUDIT_TO_DRENN\n"
    "\tNOTIFICATION_MODE HOLD\n"
    "\tSTAFF ADMINISTRATION  AUTONOMY \n"
    "\tAUDIT_FILTER_DB '  x > 1  '\n"
    "\tDO NOT PREFER_LOCAL_USERS\n"
    "BLOCK 'Loop'('In','In')\n"
    "WINDOW VIEW_REFERENCE_POINT XPOS -9108 YPOS 9490\n"
    "\tSTART WHEN ALL CONNECTORS TRUE\n"
    "\tEXIT WHEN \"_RC = 0\"\n"
    "PROGRAM_ACTIVITY 'Inner'('In','In')\n"
    "\tEND 'Inner'\n"
    "\tEND 'Loop'\n"
    "END 'Main'\n"
    "PROCESS 'Order' ('S','S')\nEND 'Order'\n"
    "PROCESS 'Order' ('S','S')\nEND 'Order'\n";

TEST(ProcessReader, ABlockIsNumberedAfterItsProcessButListedBeforeIt) {
    Read r(kProcessWithBlock);
    ASSERT_EQ(r.result.status, KvlParseStatus::Accepted) << r.result.message;
    const auto& list = r.model.processes();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->name, "Loop");
    EXPECT_EQ(list[0]->number, 2);
    EXPECT_EQ(list[0]->block, 1);
    EXPECT_EQ(list[0]->enclosing, list[1]);
    EXPECT_EQ(list[1]->name, "Main");
    EXPECT_EQ(list[1]->number, 1);
    EXPECT_EQ(list[2]->StoredName(), "Order");
    EXPECT_EQ(list[3]->StoredName(), "Order1");
    EXPECT_EQ(list[3]->number, 4);

    const ImportProcess& main = *list[1];
    EXPECT_EQ(main.inputStructure, "In");
    EXPECT_EQ(main.outputStructure, "Out");
    EXPECT_EQ(main.description, "The main one");
    EXPECT_EQ(main.category, "Cat");
    EXPECT_EQ(main.administrator, "Bob");
    EXPECT_EQ(main.auditToMessaging, 1);
    EXPECT_EQ(main.audit, 10);
    EXPECT_EQ(main.notificationMode, 1);
    EXPECT_EQ(main.refreshPolicy, 10);
    EXPECT_EQ(main.fullAutonomy, 0);
    EXPECT_EQ(main.autonomy[0], 1);
    EXPECT_EQ(main.autonomy[1], 0);
    EXPECT_EQ(main.autonomy[2], 1);
    EXPECT_EQ(main.settings.filters[0], "x > 1");
    EXPECT_EQ(main.settings.values[2], 0);
    EXPECT_EQ(main.settings.values[0], 10);
    EXPECT_EQ(main.noNotification, 1);
    ASSERT_EQ(main.activities.size(), 1u);
    const ImportActivity& block = *main.activities[0];
    EXPECT_EQ(block.kind, 3);
    EXPECT_EQ(block.startCondition, 2);
    EXPECT_EQ(block.exitCondition, "_RC = 0");
    ASSERT_EQ(list[0]->activities.size(), 1u);
    EXPECT_EQ(list[0]->activities[0]->name, "Inner");
    EXPECT_EQ(list[0]->activities[0]->number, 1);
}

const char kActivities[] =
    "PROCESS 'P' ('S','S')\n"
    "PROGRAM_ACTIVITY 'A'('S','T')\n"
    "\tLAYOUT   XPOS -9835   YPOS 9524\n"
    "\tSTART AUTOMATIC WHEN AT_LEAST_ONE CONNECTOR TRUE\n"
    "\tEXIT AUTOMATIC WHEN \"Amount > 100\"\n"
    "\tPRIORITY 12\n"
    "\tDONE_BY  MEMBER OF ROLE 'R1'\n"
    "\tDONE_BY ORGANIZATION 'Sales' INCLUDE_CHILD_ORGANIZATIONS\n"
    "\tDONE_BY LEVEL 2 .. 7\n"
    "\tDONE_BY PERSON 'Ann'\n"
    "\t\t 'Bob'\n"
    "\tNOTIFICATION TO MANAGER AFTER 1 DAYS 12 HOURS\n"
    "\tSECOND_NOTIFICATION AFTER 90 MINUTES\n"
    "\tEXPIRATION AFTER TAKEN_FROM Deadline.Days[2]\n"
    "\tSUPPORT_TOOL 'T1'\n\t'T2'\n\t'T3'\n"
    "\tPROGRAM 'Calc'\n"
    "\tSYNCHRONIZATION CHAINED\n"
    "\tNO CHECKOUT_POSSIBLE\n"
    "\tEND 'A'\n"
    "PROCESS_ACTIVITY 'Sub'('S','S')\n"
    "\tPROCESS 'Elsewhere'\n"
    "\tEND 'Sub'\n"
    "PROCESS_ACTIVITY 'Sub2'('S','S')\n"
    "\tPROCESS 'Elsewhere'\n"
    "\tEND 'Sub2'\n"
    "PROGRAM_ACTIVITY 'TWCINTERNALNOOP'('S','S')\n"
    "\tPROGRAM 'TWCINTERNALNOOP'\n"
    "\tEND 'TWCINTERNALNOOP'\n"
    "CONTROL FROM 'A' TO 'Sub'\n"
    "\t WHEN \"(Amount > 100)\"\n"
    "\tLAYOUT  XPOS -10101   YPOS 9674\n"
    "\t        XPOS -10101   YPOS 9374\n"
    "CONTROL FROM 'A' TO 'Sub2'\n"
    "\t  OTHERWISE\n"
    "DATA FROM 'A' TO 'Sub'\n"
    "\tMAP 'x' TO 'y'\n"
    "\tMAP 'a.b' TO 'c'\n"
    "DATA DEFAULT 'A'\n"
    "END 'P'\n";

TEST(ProcessReader, ActivitiesStaffAndConnectorsOfTheMessagingDialect) {
    Read r(kActivities);
    ASSERT_EQ(r.result.status, KvlParseStatus::Accepted) << r.result.message;
    ASSERT_EQ(r.model.processes().size(), 1u);
    const ImportProcess& p = *r.model.processes()[0];
    ASSERT_EQ(p.activities.size(), 4u);
    const ImportActivity& a = *p.activities[0];
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.inputStructure, "S");
    EXPECT_EQ(a.outputStructure, "T");
    EXPECT_EQ(a.startMode, 1);
    EXPECT_EQ(a.startCondition, 1);
    EXPECT_EQ(a.exitMode, 1);
    EXPECT_EQ(a.exitCondition, "Amount > 100");
    EXPECT_EQ(a.priority, 12);
    EXPECT_EQ(a.notificationRecipient, 2);
    EXPECT_EQ(a.duration.value, 36);
    EXPECT_EQ(a.duration.unit, 2);
    EXPECT_TRUE(a.secondGiven);
    EXPECT_EQ(a.secondDuration.value, 90);
    EXPECT_EQ(a.expirationKind, 1);
    EXPECT_EQ(a.expirationPath, "Deadline.Days[2]");
    ASSERT_EQ(a.supportTools.size(), 3u);
    EXPECT_EQ(a.supportTools[2].name, "T3");
    EXPECT_EQ(a.programName, "Calc");
    EXPECT_EQ(a.synchronisation, 1);
    EXPECT_EQ(a.settings.values[0], 0);
    ASSERT_EQ(a.staff.size(), 5u);
    EXPECT_EQ(a.staff[0]->kind, 2);
    EXPECT_EQ(a.staff[0]->mode, 2);
    ASSERT_EQ(a.staff[0]->roles.size(), 1u);
    EXPECT_EQ(a.staff[0]->roles[0].name, "R1");
    EXPECT_EQ(a.staff[1]->kind, 3);
    EXPECT_EQ(a.staff[1]->organisationScope, 1);
    EXPECT_EQ(a.staff[1]->name, "Sales");
    EXPECT_EQ(a.staff[2]->kind, 4);
    EXPECT_EQ(a.staff[2]->lowestLevel, 2);
    EXPECT_EQ(a.staff[2]->highestLevel, 7);
    EXPECT_EQ(a.staff[3]->name, "Ann");
    EXPECT_EQ(a.staff[4]->name, "Bob");

    EXPECT_EQ(p.activities[1]->processName, "Elsewhere");
    ASSERT_EQ(r.model.processReferences().size(), 1u);  // the second activity naming it adds none
    EXPECT_EQ(p.activities[3]->skip, 1);

    ASSERT_EQ(p.controlConnectors.size(), 2u);
    EXPECT_EQ(p.controlConnectors[0]->source, "A");
    EXPECT_EQ(p.controlConnectors[0]->target, "Sub");
    EXPECT_EQ(p.controlConnectors[0]->condition, "(Amount > 100)");
    EXPECT_EQ(p.controlConnectors[0]->hasCondition, 1);
    EXPECT_EQ(p.controlConnectors[1]->otherwise, 1);
    ASSERT_EQ(p.dataConnectors.size(), 2u);
    ASSERT_EQ(p.dataConnectors[0]->mappings.size(), 2u);
    EXPECT_EQ(p.dataConnectors[0]->mappings[1].source, "a.b");
    EXPECT_EQ(p.dataConnectors[0]->mappings[1].target, "c");
    EXPECT_EQ(p.dataConnectors[1]->designation, 2);
    EXPECT_EQ(p.dataConnectors[1]->source, "A");
}

// A process activity whose process a member names: its own name is its process's name, the process
// is made at once, and the reference to it is kept with the activity's structures like any other
// process activity's; a second such activity of the name adds no second reference.
TEST(ProcessReader, AProcessTakenFromAMember_IsAProcessReference) {
    Read r("PROCESS 'P' ('S','S')\n"
           "PROCESS_ACTIVITY 'Dispatch'('In','Out')\n"
           "\tPROCESS TAKEN_FROM Route.Name\n"
           "\tEND 'Dispatch'\n"
           "PROCESS_ACTIVITY 'Dispatch'('In','Out')\n"
           "\tPROCESS TAKEN_FROM Route.Other\n"
           "\tEND 'Dispatch'\n"
           "END 'P'\n");
    ASSERT_EQ(r.result.status, KvlParseStatus::Accepted) << r.result.message;
    const auto& refs = r.model.processReferences();
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].name, "Dispatch");
    EXPECT_EQ(refs[0].inputStructure, "In");
    EXPECT_EQ(refs[0].outputStructure, "Out");
    const ImportProcess* p = nullptr;
    for (const ImportProcess* candidate : r.model.processes())
        if (candidate->name == "P") p = candidate;
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->activities.size(), 2u);
    const ImportActivity& a = *p->activities[0];
    EXPECT_EQ(a.processFromMember, 1);
    EXPECT_EQ(a.processMemberPath, "Route.Name");
    EXPECT_EQ(a.processName, "Dispatch");
}

TEST(ProcessReader, TheEarlierDialectsLinesAreRead) {
    Read r("PROCESS 'Order' ('D','D')\n"
           "LAYOUT  GIVEN\n"
           "WINDOW  '4111 20 78 497 320 4119 0 0 0 0 100 -9108 9490 12 1 0'\n"
           "\tPROMPT_AT_PROCESS_START\n"
           "\tDURATION 2 DAYS THEN NOTIFY\n"
           "SOURCE XPOS = -1 YPOS = 2\n"
           "PROGRAM_ACTIVITY 'Take'('D','D')\n"
           "\tPROGRAM 'Calc'\n"
           "\tDURATION 3 HOURS THEN\n"
           "\tNOTIFY MANAGER  DURATION_FOR_DECISION 2 DAYS\n"
           "\tLAYOUT   XPOS=-9835   YPOS=9524\n"
           "END 'Take'\n"
           "CONTROL FROM 'Take' TO 'Take'\n"
           "\tLAYOUT BEND_AT  XPOS=-10101   YPOS=9374\n"
           "\t       BEND_AT  XPOS=-10101   YPOS=9674\n"
           "END 'Order'\n");
    ASSERT_EQ(r.result.status, KvlParseStatus::Accepted) << r.result.message;
    const ImportProcess& p = *r.model.processes()[0];
    EXPECT_EQ(p.promptAtStart, 1);
    EXPECT_EQ(p.noNotification, 0);
    EXPECT_EQ(p.notificationDuration.value, 2);
    EXPECT_EQ(p.notificationDuration.unit, 1);
    const ImportActivity& a = *p.activities[0];
    EXPECT_EQ(a.duration.value, 3);
    EXPECT_EQ(a.notificationRecipient, 2);
    EXPECT_EQ(a.secondDuration.value, 2);
    EXPECT_EQ(p.controlConnectors.size(), 1u);
}

TEST(ProcessReader, BlocksNestedTooDeeplyAreRefusedWithOneMessage) {
    std::string text = "PROCESS 'P' ('S','S')\n";
    for (int i = 0; i < 100000; ++i) text += "BLOCK 'B'('S','S')\n";
    Read r(text);
    EXPECT_EQ(r.result.status, KvlParseStatus::TooLarge);
    EXPECT_EQ(r.result.message, "The blocks in line (202) of the KVL file are nested too deeply");
    EXPECT_EQ(r.result.root, nullptr);
    EXPECT_TRUE(r.model.processes().empty());

    std::string fits = "PROCESS 'P' ('S','S')\n";
    for (int i = 0; i < 200; ++i) fits += "BLOCK 'B'('S','S')\n";
    for (int i = 0; i < 200; ++i) fits += "END 'B'\n";
    fits += "END 'P'\n";
    Read deep(fits);
    ASSERT_EQ(deep.result.status, KvlParseStatus::Accepted) << deep.result.message;
    EXPECT_EQ(deep.model.processes().size(), 201u);
}

}  // namespace
