// The export's loading of the organisation over records of the main program's repository: the
// authorisations of a person, the programs' structures, the members of organisation units, and the
// topology with its settings as the model and the file show them.
#include "export_test_support.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/repository_loading.h"
#include "libs/wfmodel/wfmodel.h"
#include "shared/hostclient/host_client.h"

#include "platform/win32/bytes.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Record = std::vector<uint8_t>;

// Tests fill the repository tables with addRecord, run load, and then inspect objects_ and the
// topology in model_. The static builders lay out records byte by byte, so their offsets must
// agree with the record definitions used by the loading code.
class KvlLoadingTest : public KvlExportFixture {
protected:
    void SetUp() override {
        KvlExportFixture::SetUp();
        client_.setHostWindow(host_);
    }
    // Loads the organisation as the view does, with the tables held.
    void load(uint8_t target = 13, uint8_t option = 0) {
        // The context refers to the fixture's own objects and model, so results remain there after
        // load returns. The table locks, in contrast, end with this function.
        const KvlLoadContext context{client_, objects_, model_, target, option};
        KvlLockedTables tables(client_);
        LoadOrganisationObjects(context);
    }

    static Record Unit(int32_t id, const char* name, uint8_t kind) {
        Record r = Blank(85);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_padded(r.data(), 4, 36, name);
        // Kind 0 is an organisation, 1 an external entity and 2 a category; the loading keeps the
        // first and the last.
        r[56] = kind;
        return r;
    }
    static Record Person(int32_t id, const char* name, int32_t unit) {
        Record r = Blank(483);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_text(r.data(), 52, 36, name);
        // The unit id links the person to an organisation unit. Tests pass 0 for a person without
        // one.
        bytes::store_i32(r.data(), 40, unit);
        return r;
    }
    static Record Authorisation(int32_t id, int32_t person, int32_t category, int32_t owner, uint8_t kind, uint8_t admin) {
        Record r = Blank(25);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_i32(r.data(), 4, person);
        bytes::store_i32(r.data(), 8, category);
        bytes::store_i32(r.data(), 12, owner);
        // The kind tells which id counts: with 0 the category at byte 8, with 1 the owner at byte
        // 12. The tests leave the other one at 0.
        r[16] = kind;
        r[17] = admin;
        return r;
    }
    static Record Field(int32_t id, const char* name, uint8_t type) {
        Record r = Blank(348);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_padded(r.data(), 4, 36, name);
        // Type 4 makes the field a data structure, which programs can then name by this id.
        r[40] = type;
        bytes::store_text(r.data(), 126, 36, name);
        return r;
    }
    static Record Resource(int32_t id, const char* name, uint8_t kind) {
        Record r = Blank(218);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        return r;
    }
    static Record ProgramStructure(int32_t id, int32_t program, int32_t structure, uint8_t kind) {
        Record r = Blank(27);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_i32(r.data(), 4, program);
        bytes::store_i32(r.data(), 8, structure);
        // This number is one higher than the kind at byte 16, where 0 stands for input and 1 for
        // output.
        bytes::store_i32(r.data(), 12, kind + 1);
        r[16] = kind;
        return r;
    }
    // A topology record (table 90) with every settings marker at 0 (the node defines its settings).
    static Record Node(int32_t id, const char* name, uint8_t kind, int32_t parent) {
        Record r = Blank(200);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_text(r.data(), 4, 10, name);
        // The kind is the level that BuildTopology filters on: 0 for a domain, 1 for a group, 2
        // for a system. The parent is the id of the record one level up, and 0 for a domain.
        r[14] = kind;
        bytes::store_i32(r.data(), 16, parent);
        return r;
    }
    static Record Server(int32_t id, const char* name, uint8_t kind, int32_t owner, uint8_t settings) {
        Record r = Blank(280);
        bytes::store_i32(r.data(), 0, id);
        bytes::store_text(r.data(), 4, 10, name);
        r[14] = kind;
        bytes::store_i32(r.data(), 15, owner);
        // A mark of 1 turns the record into default settings for its owner; with 0 it describes a
        // server of a system.
        r[149] = settings;
        return r;
    }

    HostServiceClient client_;
    CKvlExportObjects objects_;
    CWorkFlowModel model_;
};

TEST_F(KvlLoadingTest, Authorisations_ASecondRecordOfACategoryOnlyAddsTheAdministratorFlag) {
    currentProcess("Order Handling");
    addRecord(2, Unit(5, "Claims", 2));
    addRecord(26, Person(901, "jdoe", 0));
    addRecord(26, Person(902, "asmith", 0));
    addRecord(67, Authorisation(1, 901, 5, 0, 0, 0));
    // Person and category match the record before, so the list keeps one entry and only its
    // administrator flag goes from 0 to 1.
    addRecord(67, Authorisation(2, 901, 5, 0, 0, 1));
    // A different kind makes a second entry, this one pointing to another person instead of a
    // category.
    addRecord(67, Authorisation(3, 901, 0, 902, 1, 0));
    addRecord(67, Authorisation(4, 999, 5, 0, 0, 1));  // nobody's
    load();
    const KvlPerson* person = objects_.FindPerson(901);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->name, "'jdoe'");
    ASSERT_EQ(person->authorisations.size(), 2u);
    EXPECT_EQ(person->authorisations[0].categoryId, 5);
    EXPECT_EQ(person->authorisations[0].kind, 0);
    EXPECT_EQ(person->authorisations[0].administrator, 1);
    EXPECT_EQ(person->authorisations[1].kind, 1);
    EXPECT_EQ(person->authorisations[1].ownerId, 902);
    // Person 902 appears only as the owner in record 3, and being the subject of an authorisation
    // does not give that person one.
    EXPECT_TRUE(objects_.FindPerson(902)->authorisations.empty());
}

TEST_F(KvlLoadingTest, Units_OnlyOrganisationsAndCategoriesAndOnlyTheirOwnMembers) {
    currentProcess("Order Handling");
    addRecord(2, Unit(1, "Sales", 0));
    addRecord(2, Unit(2, "Customer", 1));  // an external entity
    addRecord(2, Unit(3, "Claims", 2));
    addRecord(26, Person(901, "jdoe", 1));
    // No unit 999 exists, so this person must not turn up in any member list; the loop at the end
    // checks every loaded unit for it.
    addRecord(26, Person(902, "lost", 999));
    load();
    ASSERT_EQ(objects_.units.size(), 2u);
    EXPECT_EQ(objects_.FindOrganisationUnit(2), nullptr);
    const KvlOrganisationUnit* sales = objects_.FindOrganisationUnit(1);
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->name, "'Sales'");
    ASSERT_EQ(sales->members.size(), 1u);
    EXPECT_EQ(sales->members[0]->id(), 901);
    for (const auto& u : objects_.units)
        for (const KvlPerson* p : u->members) EXPECT_NE(p->id(), 902) << "a person of no loaded unit is nobody's member";
}

TEST_F(KvlLoadingTest, ProgramStructures_TheSecondOfTwoInputsAndNothingAfterIt) {
    currentProcess("Order Handling");
    addRecord(58, Field(701, "Order", 4));
    addRecord(58, Field(702, "Invoice", 4));
    addRecord(58, Field(703, "Receipt", 4));
    addRecord(3, Resource(801, "Billing", 3));
    addRecord(3, Resource(802, "Unused", 3));
    addRecord(60, ProgramStructure(1, 801, 701, 0));
    // Both records are inputs of program 801. The second replaces the first, so the input ends as
    // 702, and with two records used up the output in the third is never reached.
    addRecord(60, ProgramStructure(2, 801, 702, 0));
    addRecord(60, ProgramStructure(3, 801, 703, 1));  // a third record is not looked at
    addRecord(60, ProgramStructure(4, 802, 701, 1));
    load();
    KvlProgram* billing = objects_.FindProgram(801);
    ASSERT_NE(billing, nullptr);
    EXPECT_EQ(billing->name, "'Billing'");
    // Linking passes over programs whose flag is not set, so it has to be set between the loading
    // and the linking. Program 802 keeps the flag off and shows the difference.
    billing->exported = true;  // an exported activity runs it
    const KvlLoadContext context{client_, objects_, model_, 13, 0};
    LinkProgramStructures(context);
    ASSERT_NE(billing->input, nullptr);
    EXPECT_EQ(billing->input->id, 702);
    EXPECT_EQ(billing->output, nullptr);
    // Structure 701 was marked when the first record was handled, and being replaced as input does
    // not take the mark away. 703 was never reached and stays unmarked.
    EXPECT_TRUE(objects_.FindStructure(701)->usedByProgram);
    EXPECT_FALSE(objects_.FindStructure(703)->usedByProgram);
    EXPECT_EQ(objects_.FindProgram(802)->output, nullptr) << "a program no activity runs gets none";
    ASSERT_NE(objects_.defaultStructure, nullptr);
    EXPECT_EQ(objects_.defaultStructure->name, "'Default Data Structure'");
}

TEST_F(KvlLoadingTest, NoopProgram_AddedForTheLateReleasesWithTheOption) {
    currentProcess("Order Handling");
    addRecord(3, Resource(801, "Billing", 3));
    struct Case {
        uint8_t target, option;
        // Both conditions are needed: release 14 with the option gets no program, and neither does
        // release 15 without it.
        bool added;
    } cases[] = {{15, 1, true}, {17, 1, true}, {14, 1, false}, {15, 0, false}};
    for (const Case& c : cases) {
        // The trace number joins both values, for example 151 for release 15 with option 1.
        SCOPED_TRACE(c.target * 10 + c.option);
        // The objects outlive each round, so a program added in the first one would still be found
        // in the round for release 14 if the list were not emptied.
        objects_.programs.clear();
        load(c.target, c.option);
        KvlProgram* noop = objects_.FindProgramByName("TWCINTERNALNOOP");
        ASSERT_EQ(noop != nullptr, c.added);
        if (noop == nullptr) continue;
        // The new id is one above 801, the only program id in the table.
        EXPECT_EQ(noop->id, 802);
        EXPECT_EQ(noop->unattended, 1);
        EXPECT_TRUE(noop->exported);
    }
}

TEST_F(KvlLoadingTest, Topology_DefaultsServersAndSettings) {
    currentProcess("Order Handling");
    Record domain = Node(1, "Dom", 0, 0);
    domain[141] = 1;  // staff
    domain[144] = 1;  // control
    addRecord(90, domain);
    Record quiet = Node(2, "Quiet", 0, 0);
    // Byte 153 is the marker of the process settings: 0 means that the node defines them, 10 that
    // it inherits them. The model shows this as an inherited flag of 1 for this domain and 0 for
    // the other.
    quiet[153] = 10;  // the process settings are inherited
    addRecord(90, quiet);
    Record first = Node(3, "GrpA", 1, 1);
    first[140] = 1;
    addRecord(90, first);
    Record second = Node(4, "GrpB", 1, 1);
    // Both groups carry the default mark. AddGroup overwrites the name each time, so the last one
    // in record order remains.
    second[140] = 1;
    addRecord(90, second);
    Record system = Node(5, "SysA", 2, 3);
    system[140] = 1;
    addRecord(90, system);
    addRecord(91, Server(10, "Clean", 0, 5, 0));
    addRecord(91, Server(11, "Odd", 7, 5, 0));  // a kind that adds nothing
    // The owner is record 1, the domain, and the settings mark is 1, so this record adds no server
    // and fills the domain's program execution settings instead.
    Record support = Server(12, "PESERVER", 3, 1, 1);
    support[135] = 3;
    addRecord(91, support);
    load();

    EXPECT_EQ(objects_.defaultGroupName, "GrpB") << "the later of two default groups";
    EXPECT_EQ(objects_.defaultSystemName, "SysA");
    CTopologyMgr* topology = model_.getTopologyMgr();
    ASSERT_EQ(topology->getDomainCount(), 2);
    CDomain* dom = topology->getDomainAt(0);
    EXPECT_EQ(dom->getGNSDefProcess()->getInhertedFlag(), 0);
    EXPECT_EQ(dom->getGNSDefProcess()->getAutonomy(), 9);
    auto* pe = static_cast<CGNSProgExecSerContext*>(dom->getGNServerSetting(PROG_EXEC_SERVER));
    // The record stores 3 at byte 135 and the model answers 12, so the value is translated on the
    // way and must not be compared with the raw byte.
    EXPECT_EQ(pe->getImplementationSupport(), 12);
    EXPECT_EQ(topology->getDomainAt(1)->getGNSDefProcess()->getInhertedFlag(), 1);
    CSystem* sys = dom->findSystemGroup("GrpA")->findSystem("SysA");
    ASSERT_NE(sys, nullptr);
    // Of the three server records only number 10 becomes a server of this system: 11 has a kind
    // without a server type and 12 belongs to the domain.
    ASSERT_EQ(sys->getServersCount(), 1);
    EXPECT_EQ(static_cast<int32_t>(sys->getServerAt(0)->getType()), 1) << "kind 0, the clean-up server, is type 1";
    // The map gets an entry only for a server that was really added, with the key of its record.
    ASSERT_EQ(objects_.serverMap.size(), 1u);
    EXPECT_EQ(objects_.serverMap[0].recordId, 10);
}

TEST_F(KvlLoadingTest, Topology_AnInheritedProcessMarkerWritesNoProcessBlock) {
    currentProcess("Order Handling");
    addRecord(90, Node(1, "Dom", 0, 0));
    Record quiet = Node(2, "Quiet", 0, 0);
    quiet[153] = 10;
    addRecord(90, quiet);
    options = {1, 0, 3, 1};
    CKvlExportView* view = openExport(14);
    ASSERT_NE(view, nullptr);
    // SendMessageA returns after the window has handled the message, so the file can be read
    // straight away.
    SendMessageA(view->window, 1224, 18, 0);
    const std::vector<std::string> lines = KvlFileLines(workFile("KVL"));
    // Cuts out one domain's statement, from its UPDATE line up to but not including its END line.
    // If either line is missing, the second search ends at lines.end() and the check below reports
    // the domain's name.
    const auto block = [&](const std::string& name) {
        const auto from = std::find(lines.begin(), lines.end(), "UPDATE DOMAIN '" + name + "'");
        const auto to = std::find(from, lines.end(), "END '" + name + "'");
        EXPECT_NE(to, lines.end()) << name;
        return std::vector<std::string>(from, to);
    };
    const std::vector<std::string> dom = block("Dom"), inherited = block("Quiet");
    // The domain with its own settings is the control: without it, an export that never writes a
    // PROCESS block would pass the check on the inherited one.
    EXPECT_NE(std::find(dom.begin(), dom.end(), "PROCESS"), dom.end());
    EXPECT_EQ(std::find(inherited.begin(), inherited.end(), "PROCESS"), inherited.end());
}

}  // namespace
