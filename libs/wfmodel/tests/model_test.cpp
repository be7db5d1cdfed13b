// The workflow-definition model: named lists (exact names, no duplicates, owners destroy what they
// hold), programs with one platform per kind, group nodes with their settings, and the topology's
// qualified names.
#include "libs/wfmodel/wfmodel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises the model through its public calls: elements are made by their owner, found by name or
// kind, changed, copied and deleted. Adding returns a pointer to the new element, or null when the
// name or kind is refused, and the tests use these pointers to build the next level. The owner
// keeps the element, so a pointer is not used again once its element or an owner above it has been
// deleted. Each test starts from a model of its own.
TEST(WorkflowModel, NewModel_IsEmptyWithATopologyManager) {
    CWorkFlowModel model;
    EXPECT_EQ(model.getCodePage(), "");
    EXPECT_EQ(model.getVersion(), "");
    // ASSERT rather than EXPECT, because the next lines go through this pointer.
    ASSERT_NE(model.getTopologyMgr(), nullptr);
    EXPECT_EQ(model.getTopologyMgr()->getDomainCount(), 0);
    EXPECT_EQ(model.getTopologyMgr()->findAgent("A"), nullptr);
    EXPECT_EQ(model.findProcessDef("P"), nullptr);
}

// Names are whole byte strings: case and blanks count. A taken name is refused with null and the
// list keeps its first element.
TEST(WorkflowModel, NamedLists_ExactNamesAndNoDuplicates) {
    CWorkFlowModel model;
    CTopologyMgr& topology = *model.getTopologyMgr();
    CDomain* first = topology.addDomain("Dom1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(topology.addDomain("Dom1"), nullptr);
    EXPECT_NE(topology.addDomain("dom1"), nullptr);
    EXPECT_NE(topology.addDomain("Dom1 "), nullptr);
    // "Dom1", "dom1" and "Dom1 " make three; the refused second "Dom1" is not counted.
    EXPECT_EQ(topology.getDomainCount(), 3);
    EXPECT_EQ(topology.findDomain("Dom1"), first);
    // Index 2 holds the third name added, so positions follow the order of adding.
    EXPECT_EQ(topology.getDomainAt(2)->getName(), "Dom1 ");

    // The same name under other owners, or in another list, is free.
    EXPECT_NE(first->addSystemGroup("Dom1"), nullptr);
    EXPECT_NE(topology.addAgent("Dom1"), nullptr);
    EXPECT_NE(model.addProcessDef("Dom1"), nullptr);
    EXPECT_EQ(model.addProcessDef("Dom1"), nullptr);
    EXPECT_NE(model.addStaff("Dom1"), nullptr);
    EXPECT_NE(model.addProgram("Dom1"), nullptr);
    CStructure* structure = model.addStructure("S");
    ASSERT_NE(structure, nullptr);
    EXPECT_NE(structure->addMember("Dom1"), nullptr);
    EXPECT_EQ(structure->addMember("Dom1"), nullptr);

    // Deleting by a name that is not there changes nothing; by element, the element goes.
    EXPECT_FALSE(topology.deleteDomain("DOM1"));
    EXPECT_EQ(topology.getDomainCount(), 3);
    // After this, first points to a destroyed domain, so the checks below go by name and index
    // only.
    EXPECT_TRUE(topology.deleteDomain(first));
    EXPECT_EQ(topology.findDomain("Dom1"), nullptr);
    // The remaining domains move up: "dom1" was at index 1 and is now at 0.
    EXPECT_EQ(topology.getDomainAt(0)->getName(), "dom1");
    EXPECT_TRUE(model.deleteStaff("Dom1"));
    EXPECT_FALSE(model.deleteStaff("Dom1"));
}

TEST(WorkflowModel, Elements_CopyEveryField) {
    CWorkFlowModel model;
    CStructure* structure = model.addStructure("Order");
    CStructureMember* member = structure->addMember("Lines");
    member->setType('I');
    member->setArrayFlag(true);
    member->setArraySize(12);
    member->setDescription("the order's lines");
    // The copy is a local object outside the structure's list, so having the same name as the
    // member is no conflict.
    CStructureMember copy(*member);
    EXPECT_EQ(copy.getName(), "Lines");
    EXPECT_EQ(copy.getType(), 'I');
    EXPECT_TRUE(copy.getArrayFlag());
    EXPECT_EQ(copy.getArraySize(), 12);
    EXPECT_EQ(copy.getDescription(), "the order's lines");
    copy.setDocumentation("changed");
    EXPECT_EQ(member->getDocumentation(), "") << "a copy has texts of its own";
}

// Kinds 0 to 5 can be made, and the values just outside on both sides, 6 and -1, are refused with
// null.
TEST(WorkflowModel, Programs_OnePlatformPerKind) {
    CWorkFlowModel model;
    CProgram* program = model.addProgram("Billing");
    ASSERT_NE(program, nullptr);
    struct Case {
        int32_t type;
        bool made;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CPlatform* platform = program->addPlatform(static_cast<PLATFORM_TYPE>(c.type));
        EXPECT_EQ(platform != nullptr, c.made);
        // The refused kinds return null, so the checks that use the platform have to be skipped
        // for them.
        if (platform) {
            EXPECT_EQ(platform->getPFType(), c.type);
            EXPECT_EQ(platform->getProgram(), program);
            EXPECT_EQ(program->addPlatform(static_cast<PLATFORM_TYPE>(c.type)), nullptr) << "a second of a kind";
        }
    }
    EXPECT_EQ(program->getPlatform(static_cast<PLATFORM_TYPE>(1))->getPFType(), 1);
    // The cast fits kind 5 only; static_cast would not notice another kind.
    auto* external = static_cast<CPFExernal*>(program->getPlatform(static_cast<PLATFORM_TYPE>(5)));
    external->setService("svc");
    external->setCodePage(1252);
    CPFExernal copy(*external);
    EXPECT_EQ(copy.getService(), "svc");
    EXPECT_EQ(copy.getCodePage(), 1252);
    // The copy names the same program as its source, although addPlatform did not make it and the
    // program does not list it.
    EXPECT_EQ(copy.getProgram(), program);

    // Destroys the platform behind external, which must not be used from here on. The second call
    // finds nothing and returns false.
    EXPECT_TRUE(program->removePlatform(static_cast<PLATFORM_TYPE>(5)));
    EXPECT_FALSE(program->removePlatform(static_cast<PLATFORM_TYPE>(5)));
    EXPECT_EQ(program->getPlatform(static_cast<PLATFORM_TYPE>(5)), nullptr);
    EXPECT_NE(program->addPlatform(static_cast<PLATFORM_TYPE>(5)), nullptr) << "made again after removal";
}

// A group node comes with all its settings; kind 4 has none. A removed server setting can be added
// again and then comes last.
TEST(WorkflowModel, GroupNode_ServerSettingsByKind) {
    CWorkFlowModel model;
    CDomain* domain = model.getTopologyMgr()->addDomain("D");
    for (int32_t type = 0; type <= 3; ++type) {
        CGNSServer* setting = domain->getGNServerSetting(static_cast<SERVER_TYPE>(type));
        ASSERT_NE(setting, nullptr) << type;
        EXPECT_EQ(setting->getType(), type);
    }
    EXPECT_EQ(domain->getGNServerSetting(static_cast<SERVER_TYPE>(4)), nullptr);
    // Kind 1 is refused because the node already has it, kind 4 because there is no setting of
    // that kind. Both answers are the same null.
    EXPECT_EQ(domain->addGNServerSetting(static_cast<SERVER_TYPE>(1)), nullptr);
    EXPECT_EQ(domain->addGNServerSetting(static_cast<SERVER_TYPE>(4)), nullptr);
    EXPECT_TRUE(domain->removeGNServerSetting(static_cast<SERVER_TYPE>(1)));
    EXPECT_FALSE(domain->removeGNServerSetting(static_cast<SERVER_TYPE>(1)));
    EXPECT_EQ(domain->getGNServerSetting(static_cast<SERVER_TYPE>(1)), nullptr);
    CGNSServer* again = domain->addGNServerSetting(static_cast<SERVER_TYPE>(1));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getType(), 1);

    // A new node starts with the flag cleared, which is why the KVL tests have to mark each
    // settings object inherited before they look at one.
    EXPECT_EQ(domain->getGNSOperation()->getInhertedFlag(), 0);
    // 300 does not fit into one byte, so this also shows that the retry count is not cut to 8
    // bits.
    domain->getGNSOperation()->setRetry(300);
    EXPECT_EQ(domain->getGNSOperation()->getRetry(), 300);
    domain->getGNSOperation()->setInhertedFlag();
    EXPECT_EQ(domain->getGNSOperation()->getInhertedFlag(), 1);
    domain->getGNSOperation()->reSetInhertedFlag();
    EXPECT_EQ(domain->getGNSOperation()->getInhertedFlag(), 0);
}

TEST(WorkflowModel, Topology_QualifiedNamesAndQueueNames) {
    CWorkFlowModel model;
    CDomain* domain = model.getTopologyMgr()->addDomain("Dom1");
    CSystemGroup* group = domain->addSystemGroup("Grp1");
    CSystemGroup* other = domain->addSystemGroup("Grp2");
    CSystem* system = group->addSystem("SysA");
    CSystem* twin = other->addSystem("SysA");
    ASSERT_NE(twin, nullptr) << "two groups may hold systems of one name";
    // Type 4 is valid for a server even though a group node has no setting of that kind.
    CServer* server = system->addServer(static_cast<SERVER_TYPE>(4), "Srv1");
    CServer* twinServer = twin->addServer(static_cast<SERVER_TYPE>(0), "Srv1");
    // Names run from the inside out, system before group. A server's full name is also put in
    // single quotes, a system's is not.
    EXPECT_EQ(system->getFullName(), "SysA.Grp1");
    EXPECT_EQ(server->getFullName(), "'Srv1.SysA.Grp1'");
    EXPECT_EQ(twinServer->getFullName(), "'Srv1.SysA.Grp2'");
    // Ten bytes hold nine characters and the terminating zero: 'Srv1.SysA.Grp1' ends after "Sys",
    // and the closing quote is lost with the rest.
    char buffer[10];
    server->getFullName(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "'Srv1.Sys") << "cut to the buffer";

    // Only the system's own group takes part.
    CSystemGroup* nested = group->addSystemGroup("Inner");
    // A nested group reports the domain at the top, not just its parent group, yet the full name
    // below is SysB.Inner without Grp1.
    EXPECT_EQ(nested->getDomain(), domain);
    EXPECT_EQ(nested->getParentSystemGroup(), group);
    EXPECT_EQ(nested->addSystem("SysB")->getFullName(), "SysB.Inner");

    // The server's queue and queue manager names lose the blanks around them, so "  Q1  " is kept
    // as "Q1". The group's audit queue name is stored as given, blanks included.
    server->setPhysicalQueue("  Q1  ");
    server->setQueueManager(" QM1");
    group->setAuditQueueName("  AQ  ");
    EXPECT_EQ(server->getPhysicalQueue(), "Q1");
    EXPECT_EQ(server->getQueueManager(), "QM1");
    EXPECT_EQ(group->getAuditQueueName(), "  AQ  ");

    // Deleting a domain deletes everything below it (the sanitizer sees any leak).
    EXPECT_TRUE(model.getTopologyMgr()->deleteDomain("Dom1"));
    EXPECT_EQ(model.getTopologyMgr()->getDomainCount(), 0);
}

}  // namespace
