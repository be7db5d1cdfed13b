// The usage search over a real organisation of two processes: repository tables and process
// elements, the merging of entries, the diagram element look-up, and the processes kept open.
#include "admin_fixture.h"

#include "libs/admin/object_list.h"
#include "libs/admin/usage_search.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>

namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

class UsageSearchTest : public AdminFixture {
protected:
    RepoObjectItem search(int32_t type, int32_t key) {
        std::unique_ptr<CObjectTypeSearch> searcher = CreateObjectTypeSearch(client_, type);
        RepoObjectItem item;
        item.key = key;
        found_ = searcher->FindUsage(key, item);
        return item;
    }
    static std::vector<const ReferenceEntry*> InGroup(const RepoObjectItem& item, const std::string& group) {
        std::vector<const ReferenceEntry*> out;
        for (const ReferenceEntry& e : item.references)
            if (e.groupName == group) out.push_back(&e);
        return out;
    }
    bool found_ = false;
};

TEST_F(UsageSearchTest, RoleUsedByThreeTasks_ThreeEntriesUnderTaskRepository) {
    const RepoObjectItem item = search(2, kClerk);
    EXPECT_TRUE(found_);
    std::vector<std::string> tasks;
    for (const ReferenceEntry* e : InGroup(item, "Task Repository")) {
        tasks.push_back(e->name);
        EXPECT_EQ(e->kindText, "Task");
        EXPECT_EQ(e->level, 1);
        EXPECT_EQ(e->groupId, 56);
    }
    EXPECT_THAT(tasks, UnorderedElementsAre("Check order", "Pack goods", "Send bill"));
    // The element of the process that names the role, found in the process's diagram.
    const std::vector<const ReferenceEntry*> process = InGroup(item, "Order Handling");
    ASSERT_EQ(process.size(), 1u);
    EXPECT_EQ(process[0]->name, "Check order");
    EXPECT_EQ(process[0]->level, 0);
    EXPECT_EQ(process[0]->groupId, orderHandling_);
    EXPECT_EQ(process[0]->elementId, 1005);
    EXPECT_THAT(process[0]->details, ElementsAre("General"));
}

TEST_F(UsageSearchTest, SkillsOfOneCodeType_AreSeparateEntries) {
    const RepoObjectItem item = search(2, kClerk);
    std::vector<std::pair<std::string, int32_t>> skills;
    for (const ReferenceEntry* e : InGroup(item, "Role Repository")) {
        EXPECT_EQ(e->kindText, "Skill");
        skills.push_back({e->name, e->key});
    }
    EXPECT_THAT(skills, UnorderedElementsAre(std::pair<std::string, int32_t>{"Typing", 31}, std::pair<std::string, int32_t>{"Filing", 32}));
}

TEST_F(UsageSearchTest, UnitInSeveralProcessFields_OneEntryWithGeneral) {
    const RepoObjectItem item = search(5, kSales);
    EXPECT_TRUE(found_);
    const std::vector<const ReferenceEntry*> entries = InGroup(item, "Order Handling");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->name, "");
    EXPECT_EQ(entries[0]->key, 0);
    EXPECT_EQ(entries[0]->level, 0);
    EXPECT_THAT(entries[0]->details, ElementsAre("General"));
}

TEST_F(UsageSearchTest, PhiUsedThreeTimesInAProcess_ThreeEntriesNamedWithTheirNumbers) {
    const RepoObjectItem item = search(8, kInvoice);
    EXPECT_TRUE(found_);
    std::vector<std::pair<std::string, int32_t>> uses;
    for (const ReferenceEntry* e : InGroup(item, "Invoice Run")) {
        EXPECT_EQ(e->kindText, "Phi");
        EXPECT_EQ(e->table, 16);
        uses.push_back({e->name, e->key});
    }
    EXPECT_THAT(uses, UnorderedElementsAre(std::pair<std::string, int32_t>{"Invoice--01", 41}, std::pair<std::string, int32_t>{"Invoice--02", 42},
                                           std::pair<std::string, int32_t>{"Invoice--03", 43}));
}

TEST_F(UsageSearchTest, SmTaskOfAnApplication_ShowsSmTask) {
    const RepoObjectItem item = search(4, kLedger);
    ASSERT_EQ(item.references.size(), 1u);
    const ReferenceEntry& e = item.references[0];
    EXPECT_EQ(e.name, "Book invoice");
    EXPECT_EQ(e.kindId, 102);
    EXPECT_EQ(e.kindText, "SM Task");
    EXPECT_EQ(e.table, 15);
    EXPECT_EQ(e.field, 42);
}

TEST_F(UsageSearchTest, UnusedObjects_NothingFound) {
    for (auto [type, key] : {std::pair{2, kSpare}, std::pair{5, kUnused}}) {
        const RepoObjectItem item = search(type, key);
        EXPECT_FALSE(found_) << key;
        EXPECT_TRUE(item.references.empty()) << key;
    }
}

TEST_F(UsageSearchTest, Fill_KeepsTheUsersProcessOpenAndClosesTheOthers) {
    std::array<uint8_t, 421> header{};
    ASSERT_EQ(OpenProcess(invoiceRun_, header.data(), false, false), 0);
    CRepoObjectList list(client_);
    list.FillList(2, fill_mode::Every);
    EXPECT_GE(FindProcessSlot(invoiceRun_), 0) << "the user's process stays open";
    EXPECT_LT(FindProcessSlot(orderHandling_), 0) << "opened for the search, closed again";
    std::vector<std::pair<std::string, bool>> objects;
    for (const auto& item : list.Items()) objects.push_back({item->name, item->unreferenced});
    EXPECT_THAT(objects, UnorderedElementsAre(std::pair<std::string, bool>{"Clerk", false}, std::pair<std::string, bool>{"Spare", true},
                                              std::pair<std::string, bool>{"Idle", true}));
    CRepoObjectList unused(client_);
    unused.FillList(2, fill_mode::Unreferenced);
    EXPECT_EQ(unused.Items().size(), 2u);
    CRepoObjectList used(client_);
    used.FillList(2, fill_mode::InUse);
    ASSERT_EQ(used.Items().size(), 1u);
    EXPECT_EQ(used.Items()[0]->name, "Clerk");
}

TEST_F(UsageSearchTest, DiagramElement_NeverMatchedByTheLowSixteenBitsOfALargerKey) {
    std::array<uint8_t, 421> header{};
    ASSERT_EQ(OpenProcess(orderHandling_, header.data(), false, false), 0);
    ASSERT_EQ(SelectCurrentProcess(orderHandling_), 0);
    std::unique_ptr<CObjectTypeSearch> searcher = CreateObjectTypeSearch(client_, 2);
    EXPECT_EQ(searcher->FindDiagramElement(4464, 1), 1000 + 4464);
    EXPECT_EQ(searcher->FindDiagramElement(70000, 1), 0);
    EXPECT_EQ(searcher->FindDiagramElement(5, 1), 1005);
    EXPECT_EQ(searcher->FindDiagramElement(5, 8), 0) << "another kind";
}

TEST_F(UsageSearchTest, DeleteObjectRecord_OnlyWhenFoundExactlyOnce) {
    EXPECT_TRUE(DeleteObjectRecord(client_, kSpare, 3, 0));
    EXPECT_FALSE(DeleteObjectRecord(client_, kSpare, 3, 0)) << "gone already";
    const auto left = records(3, 218);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const auto& r) { return r[0] == kSpare; }), 0);
    EXPECT_EQ(left.size(), 3u);
}

}  // namespace
