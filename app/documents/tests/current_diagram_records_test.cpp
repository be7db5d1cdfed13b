// The current process's element array as the drawing options and the element trace lock it: the
// settings records from record 0, the elements from record 35 on, nothing without a current
// process or a block too small for the settings records, and no lock left behind.
#include "app/documents/current_diagram_records.h"

#include "app/documents/process_slots.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace dea = records::diagram_element_array;

class CurrentDiagramRecordsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        ASSERT_NE(newProcess("Orders"), 0);
        for (int32_t key : {1, 2}) ASSERT_EQ(addElement(key, "Task", 1), 0);
    }
    static RepoTableEntry& diagram() { return *FindRepoTable(14); }
    static uint32_t locks() { return GlobalFlags(diagram().records) & GMEM_LOCKCOUNT; }
};

TEST_F(CurrentDiagramRecordsTest, TheSettingsFromRecordZero_TheElementsFrom35_AndNoLockLeft) {
    const auto* first = static_cast<const uint8_t*>(GlobalLock(diagram().records));
    GlobalUnlock(diagram().records);
    const int32_t live = diagram().liveCount;
    ASSERT_GE(live, 37);
    {
        CurrentDiagramRecords d;
        EXPECT_EQ(d.header(), first);
        EXPECT_EQ(d.count(), live);
        EXPECT_EQ(locks(), 1u);
        for (const auto& [index, element] : std::vector<std::pair<int32_t, bool>>{
                 {-1, false}, {0, false}, {34, false}, {35, true}, {live - 1, true}, {live, false}})
            EXPECT_EQ(d.isElement(index), element) << index;
        EXPECT_EQ(d.element(36).data(), first + 36 * 53);
        // Named fields land where the array keeps them: the kind at byte 20, the highlight at 22.
        d.element(36).set(dea::highlight, 7);
        EXPECT_EQ(first[36 * 53 + 22], 7);
        EXPECT_EQ(d.element(36).get(dea::element_kind), first[36 * 53 + 20]);
        std::vector<const uint8_t*> visited;
        d.forEachElement([&](records::RecordSpan e) { visited.push_back(e.data()); });
        ASSERT_EQ(visited.size(), static_cast<size_t>(live - 35));
        EXPECT_EQ(visited.front(), first + 35 * 53);
        EXPECT_EQ(visited.back(), first + (live - 1) * 53);
    }
    EXPECT_EQ(locks(), 0u);
}

// A live count beyond the block counts what the block holds; a block without room for the 35
// settings records is not locked at all, so neither the options nor the trace write into it.
TEST_F(CurrentDiagramRecordsTest, ACountBeyondTheBlockIsCut_ABlockWithoutTheSettingsIsLeftAlone) {
    RepoTableEntry& t = diagram();
    const HGLOBAL kept = t.records;
    const int32_t keptLive = t.liveCount;
    struct Case {
        size_t records;
        int32_t live;
        bool locked;
        int32_t count;
    };
    for (const Case& c : {Case{40, 45, true, 40}, Case{40, 38, true, 38}, Case{35, 35, true, 35}, Case{34, 34, false, 0},
                          Case{20, 50, false, 0}}) {
        t.records = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, c.records * 53);
        t.liveCount = c.live;
        {
            CurrentDiagramRecords d;
            EXPECT_EQ(d.header() != nullptr, c.locked) << c.records;
            EXPECT_EQ(d.count(), c.count) << c.records;
            int visits = 0;
            d.forEachElement([&](records::RecordSpan) { ++visits; });
            EXPECT_EQ(visits, c.count > 35 ? c.count - 35 : 0) << c.records;
        }
        EXPECT_EQ(GlobalFlags(t.records) & GMEM_LOCKCOUNT, 0u) << c.records;
        GlobalFree(t.records);
    }
    t.records = kept;
    t.liveCount = keptLive;
}

TEST_F(CurrentDiagramRecordsTest, NoCurrentProcess_NothingLocked) {
    const int32_t current = ProcessSlots().currentId;
    ProcessSlots().currentId = 0;
    {
        CurrentDiagramRecords d;
        EXPECT_EQ(d.header(), nullptr);
        EXPECT_EQ(d.count(), 0);
        EXPECT_FALSE(d.isElement(35));
    }
    ProcessSlots().currentId = current;
    EXPECT_EQ(locks(), 0u);
}

}  // namespace
