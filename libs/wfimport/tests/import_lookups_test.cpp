// The import model's look-ups by name where names repeat: the first of equal names wins (of its
// kind, and for staff the first that is no update merged into another), names differing in case
// are different names, and entries appended through the lists' accessors are found as well.
#include "libs/wfimport/import_model.h"
#include "libs/wfimport/import_process.h"
#include "libs/wfimport/kvl_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ReadForLookups {
    KvlParseTree tree;
    KvlParseResult result;
    ImportModel model;
    explicit ReadForLookups(const std::string& text) {
        result = ParseKvl(text, tree);
        model.WalkDefinitions(result.root);
    }
};

TEST(ImportLookups, ProcessesOfEqualNames) {
    ReadForLookups r("PROCESS 'Main' ('S','S')\n"
           "BLOCK 'Order'('S','S')\n\tEND 'Order'\n"
           "END 'Main'\n"
           "PROCESS 'Order' ('S','S')\nEND 'Order'\n"
           "PROCESS 'order' ('S','S')\nEND 'order'\n"
           "PROCESS 'Order' ('S','S')\nEND 'Order'\n");
    ASSERT_EQ(r.result.status, KvlParseStatus::Accepted) << r.result.message;
    const auto& list = r.model.processes();
    ASSERT_EQ(list.size(), 5u);  // the block, Main, Order, order, Order
    EXPECT_EQ(list[0]->block, 1);
    EXPECT_EQ(r.model.CountProcessesNamed("Order"), 3);
    EXPECT_EQ(r.model.CountProcessesNamed("order"), 1);
    EXPECT_EQ(r.model.CountProcessesNamed("ORDER"), 0);
    EXPECT_EQ(list[2]->StoredName(), "Order1");
    EXPECT_EQ(list[3]->StoredName(), "order");
    EXPECT_EQ(list[4]->StoredName(), "Order2");
    EXPECT_EQ(r.model.FindProcess("Order"), list[0]) << "the block, listed first";
    EXPECT_EQ(r.model.FindUnflaggedProcess("Order"), list[2]) << "the first that is no block";
    EXPECT_EQ(r.model.FindUnflaggedProcess("order"), list[3]);
    EXPECT_EQ(r.model.FindProcess("Nowhere"), nullptr);

    // A referenced process is listed behind them and counts among its name's processes.
    ReadForLookups referenced("PROCESS 'P' ('S','S')\nPROCESS_ACTIVITY 'Call'('S','S')\n\tPROCESS 'Sub'\n\tEND 'Call'\nEND 'P'\n");
    ASSERT_EQ(referenced.result.status, KvlParseStatus::Accepted) << referenced.result.message;
    referenced.model.AddReferencedProcesses();
    ASSERT_EQ(referenced.model.processes().size(), 2u);
    EXPECT_EQ(referenced.model.FindUnflaggedProcess("Sub"), referenced.model.processes()[1]);
    EXPECT_EQ(referenced.model.processes()[1]->sameNameCount, 0);
    EXPECT_EQ(referenced.model.CountProcessesNamed("Sub"), 1);
}

TEST(ImportLookups, StaffOfEqualNames) {
    ReadForLookups r("PERSON 'Ann'\n\tPASSWORD ''\nEND 'Ann'\n"
           "PERSON 'ann'\n\tPASSWORD ''\nEND 'ann'\n"
           "PERSON 'Ann'\n\tPASSWORD ''\nEND 'Ann'\n"
           "ROLE 'Ann'\nEND 'Ann'\n"
           "ORGANIZATION 'Sales'\nEND 'Sales'\n"
           "UPDATE PERSON 'Ann'\n\tFIRST_NAME 'Anna'\nEND 'Ann'\n");
    ASSERT_EQ(r.result.status, KvlParseStatus::Accepted) << r.result.message;
    const auto& staff = r.model.staff();
    ASSERT_EQ(staff.size(), 6u);
    EXPECT_EQ(r.model.FindStaff(1, "Ann"), &staff[0]);
    EXPECT_EQ(r.model.FindStaff(1, "ann"), &staff[1]);
    EXPECT_EQ(r.model.FindStaff(2, "Ann"), &staff[3]);
    EXPECT_EQ(r.model.FindStaff(3, "Ann"), nullptr);
    EXPECT_EQ(r.model.FindStaff(1, "ANN"), nullptr);
    // The update is merged into the first definition (both of the name take it) and found no more.
    r.model.ResolveStaff();
    EXPECT_EQ(staff[5].merged, 1);
    EXPECT_EQ(staff[0].firstName, "Anna");
    EXPECT_EQ(staff[2].firstName, "Anna");
    EXPECT_EQ(staff[1].firstName, "");
    EXPECT_EQ(r.model.FindStaff(1, "Ann"), &staff[0]);

    // Units (organisations and categories) share their ids, roles theirs with the programs; an
    // entry appended through the accessor counts.
    EXPECT_EQ(r.model.NextStaffId(3), 2);
    EXPECT_EQ(r.model.NextStaffId(5), 2);
    ImportStaff category;
    category.kind = 5;
    category.id = 7;
    category.name = "Cat";
    r.model.staff().push_back(category);
    EXPECT_EQ(r.model.NextStaffId(3), 8);
    EXPECT_EQ(r.model.FindStaff(5, "Cat"), &r.model.staff().back());
    EXPECT_EQ(r.model.NextStaffId(2), 2);
    ImportProgram program;
    program.id = 40;
    program.name = "Calc";
    r.model.programs().push_back(program);
    EXPECT_EQ(r.model.NextStaffId(2), 41);
    EXPECT_EQ(r.model.NextProgramId(), 41);
    EXPECT_EQ(r.model.FindProgram("Calc"), &r.model.programs().back());
    EXPECT_EQ(r.model.FindProgram("calc"), nullptr);
}

TEST(ImportLookups, StructuresAndDataItemsOfEqualNames) {
    ReadForLookups r("STRUCTURE 'T'\n 'X' :\tLONG    ;\nEND 'T'\n"
           "STRUCTURE 'U'\n 'Amount' :\tLONG    ;\n 'amount' :\tLONG    ;\n 'Amount' :\tSTRING  ;\n"
           " 'First' :\tT;\n 'Second' :\tT;\n 'Third' :\tT;\nEND 'U'\n"
           "STRUCTURE 'T'\n 'Y' :\tLONG    ;\nEND 'T'\n");
    ASSERT_EQ(r.result.status, KvlParseStatus::Accepted) << r.result.message;
    const auto& structures = r.model.structures();
    ASSERT_EQ(structures.size(), 3u);
    EXPECT_EQ(r.model.FindStructure("T"), &structures[0]) << "the first declared";
    EXPECT_EQ(r.model.FindStructure("t"), nullptr);
    EXPECT_EQ(structures[2].ownItemId, structures[0].ownItemId) << "the second T is the first one's data field";

    const ImportDataItem* amount = r.model.FindTypeByName("Amount", 7);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->occurrence, 0);
    const ImportDataItem* lower = r.model.FindTypeByName("amount", 7);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(lower, amount);
    EXPECT_EQ(lower->occurrence, 0);
    const ImportDataItem* text = r.model.FindTypeByName("Amount", 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->occurrence, 1);
    EXPECT_EQ(r.model.FindMember("Amount", 0, 1), text);
    EXPECT_EQ(r.model.FindMember("Amount", 0, 0), nullptr);

    // Each further member of type T in one structure stands for a copy of T of its own.
    const ImportStructure& u = structures[1];
    ASSERT_EQ(u.members.size(), 6u);
    EXPECT_EQ(u.members[3].occurrence, 0);
    EXPECT_EQ(u.members[4].occurrence, 1);
    EXPECT_EQ(u.members[5].occurrence, 2);
    r.model.ResolveStructureMembers();
    ASSERT_EQ(r.model.structures().size(), 5u);
    EXPECT_EQ(r.model.FindStructureWithId("T", 0), &r.model.structures()[0]);
    const ImportStructure* second = r.model.FindStructureWithId("T", 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, &r.model.structures()[4]);
    EXPECT_EQ(r.model.structures()[1].members[5].itemId, second->ownItemId);
    EXPECT_EQ(r.model.FindMember("T", 4, 2)->id, second->ownItemId);
    EXPECT_EQ(r.model.FindStructureWithId("T", 3), nullptr);
}

}  // namespace
