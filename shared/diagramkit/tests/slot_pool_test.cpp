// Slot lists on one pool: growth by steps of 10 that moves the later lists, the pool doubling,
// answers for indexes out of range, releases that compact the block, and ownership of items.
#include "shared/diagramkit/slot_pool.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/memory.h"

#include <memory>
#include <vector>

namespace {

// Checks that lists sharing one pool keep their own items while other lists grow, are released or
// run out of memory. Lists take adjoining ranges of the pool's block in the order they are
// registered, so when one grows or goes, those after it move. Items carry a number by which they
// are recognised after a move, and can count their own deletion in a counter outside them. Most
// items belong to the fixture and outlive the lists; the ownership test makes its own.
class Item : public CKitObject {
public:
    explicit Item(int value, int* deaths = nullptr) : value(value), deaths_(deaths) {}
    ~Item() override {
        if (deaths_ != nullptr) ++*deaths_;
    }
    int value;

private:
    int* deaths_;
};

// -1 stands for an empty slot or an index outside the list. Items read through it therefore carry
// values from 0 up.
int ValueAt(const CSlotList& list, int32_t index) {
    const Item* item = list.at<Item>(index);
    return item != nullptr ? item->value : -1;
}

std::vector<int> Values(const CSlotList& list) {
    std::vector<int> out;
    for (int32_t i = 0; i < list.count(); ++i) out.push_back(ValueAt(list, i));
    return out;
}

// Only the lock count bits of the flags. 0 means that each lock taken on the block was released
// again.
UINT LockCount(const CSlotPool& pool) { return GlobalFlags(pool.block()) & GMEM_LOCKCOUNT; }

class SlotPoolTest : public PlatformTest {
protected:
    std::vector<std::unique_ptr<Item>> items_;
    Item* item(int value) {
        // The vector may move its pointers as it grows, but the items stay where they are, so the
        // addresses given to the lists remain valid.
        items_.push_back(std::make_unique<Item>(value));
        return items_.back().get();
    }
    void fill(CSlotList& list, int first, int count) {
        // A failed ASSERT leaves only this helper; the test itself goes on with a list that is not
        // full.
        for (int i = 0; i < count; ++i) ASSERT_EQ(list.SlotListAdd(item(first + i)), 0);
    }
};

TEST_F(SlotPoolTest, ANewPool_Holds2000SlotsInOneZeroedBlock) {
    CSlotPool pool;
    EXPECT_EQ(pool.capacity(), 2000);
    EXPECT_EQ(pool.used(), 0);
    EXPECT_EQ(GlobalSize(pool.block()), 2000u * sizeof(void*));
    CSlotList small(&pool, 3);
    CSlotList larger(&pool, 25);
    // A request below 10 is raised to 10, while 25 is kept as asked and not rounded up to 30. The
    // second list starts where the first one's 10 slots end.
    EXPECT_EQ(small.capacity(), 10);
    EXPECT_EQ(larger.capacity(), 25);
    EXPECT_EQ(small.start(), 0);
    EXPECT_EQ(larger.start(), 10);
    EXPECT_EQ(pool.used(), 35);
    EXPECT_EQ(pool.listCount(), 2);
}

TEST_F(SlotPoolTest, GrowingAList_MovesEveryLaterListAndKeepsItsItemsReadable) {
    struct Case {
        int added;         // items put into the first list
        int capacity;      // its capacity then
        int laterStart;    // where the list registered after it starts
    };
    // Growth comes with the item that no longer fits: 10 items leave the capacity at 10, the 11th
    // makes it 20. For 35 items the list grows three times, to 40, and the next list starts at 40.
    const Case cases[] = {{10, 10, 10}, {11, 20, 20}, {20, 20, 20}, {21, 30, 30}, {35, 40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        CSlotPool pool;
        CSlotList first(&pool, 10);
        CSlotList later(&pool, 10);
        CSlotList last(&pool, 10);
        // The later lists are filled before the first one grows, so that there are items to be
        // moved.
        fill(later, 100, 4);
        fill(last, 200, 10);
        fill(first, 0, c.added);
        EXPECT_EQ(first.capacity(), c.capacity);
        EXPECT_EQ(later.start(), c.laterStart);
        EXPECT_EQ(last.start(), c.laterStart + 10);
        EXPECT_EQ(Values(later), (std::vector<int>{100, 101, 102, 103}));
        EXPECT_EQ(ValueAt(last, 9), 209);
        EXPECT_EQ(ValueAt(first, c.added - 1), c.added - 1);
        EXPECT_EQ(LockCount(pool), 0u);
    }
}

TEST_F(SlotPoolTest, IndexesOutsideTheList_AreAnsweredAndChangeNothing) {
    CSlotPool pool;
    CSlotList list(&pool, 10);
    fill(list, 1, 3);
    // A negative index is refused, whereas one past the end appends: further down, 99 puts the
    // item at index 4.
    EXPECT_EQ(list.SlotListInsertAt(-1, item(9)), -1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.SlotListGetAt(3), nullptr);
    EXPECT_EQ(list.SlotListGetAt(-1), nullptr);
    // Removing answers 1 when there is nothing to remove and 0 when it worked; a refused insertion
    // answers -1.
    EXPECT_EQ(list.SlotListRemoveAt(3), 1);
    EXPECT_EQ(list.SlotListRemoveAt(-1), 1);
    Item stranger(7);
    EXPECT_EQ(list.SlotListRemove(&stranger), 1);
    EXPECT_EQ(list.SlotListFind(&stranger), -1);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));

    EXPECT_EQ(list.SlotListInsertAt(3, item(4)), 0);  // at the count: appended
    EXPECT_EQ(list.SlotListInsertAt(99, item(5)), 0);
    EXPECT_EQ(list.SlotListInsertAt(0, item(0)), 0);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list.SlotListRemoveAt(2), 0);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 3, 4, 5}));
    // The removal closed the gap, so the item with value 4 moved from index 4 to 3, and is found
    // there.
    EXPECT_EQ(list.SlotListFind(list.SlotListGetAt(3)), 3);
}

TEST_F(SlotPoolTest, RegistrationsReachingTheCapacity_DoubleThePoolAndKeepTheContents) {
    CSlotPool pool;
    std::vector<std::unique_ptr<CSlotList>> lists;
    // 199 lists of 10 slots use 1990, the last total below the capacity. The next list would fill
    // the pool exactly, and that already doubles it.
    for (int i = 0; i < 199; ++i) {
        lists.push_back(std::make_unique<CSlotList>(&pool, 10));
        ASSERT_EQ(lists.back()->SlotListAdd(item(i)), 0);
    }
    EXPECT_EQ(pool.used(), 1990);
    EXPECT_EQ(pool.capacity(), 2000);
    lists.push_back(std::make_unique<CSlotList>(&pool, 10));  // 1990 + 10 reaches 2000
    EXPECT_EQ(pool.capacity(), 4000);
    EXPECT_EQ(GlobalSize(pool.block()), 4000u * sizeof(void*));
    for (int i = 0; i < 199; ++i) ASSERT_EQ(ValueAt(*lists[i], 0), i);
    // A request larger than one doubling still gets its room.
    CSlotList huge(&pool, 9000);
    EXPECT_EQ(huge.capacity(), 9000);
    // 2000 slots used and 9000 more make 11000, so 4000 has to double twice: 8000 is still too
    // small, 16000 is enough.
    EXPECT_EQ(pool.capacity(), 16000);
    EXPECT_EQ(ValueAt(*lists[198], 0), 198);
}

TEST_F(SlotPoolTest, ReleasingAListInTheMiddle_MovesTheLaterListsDown) {
    CSlotPool pool;
    CSlotList first(&pool, 10);
    auto middle = std::make_unique<CSlotList>(&pool, 20);
    CSlotList last(&pool, 10);
    fill(first, 0, 2);
    fill(*middle, 10, 2);
    fill(last, 20, 3);
    EXPECT_EQ(last.start(), 30);
    middle.reset();
    // The 20 slots of the middle list are closed up, so the last list moves from 30 to 10 and its
    // items have to move with it.
    EXPECT_EQ(last.start(), 10);
    EXPECT_EQ(pool.used(), 20);
    EXPECT_EQ(pool.listCount(), 2);
    EXPECT_EQ(pool.firstList(), &first);
    EXPECT_EQ(pool.lastList(), &last);
    EXPECT_EQ(Values(last), (std::vector<int>{20, 21, 22}));
    EXPECT_EQ(Values(first), (std::vector<int>{0, 1}));

    pool.setCompactOnRelease(false);  // slots then stay reserved
    {
        CSlotList temporary(&pool, 10);
    }
    EXPECT_EQ(pool.used(), 30);
}

TEST_F(SlotPoolTest, OwnedItems_DieWithTheListOthersSurvive) {
    CSlotPool pool;
    int deaths = 0;
    {
        CSlotList owning(&pool, 10, true);
        owning.SlotListAdd(new Item(1, &deaths));
        // A null entry is allowed in an owning list and is passed over when the items are deleted.
        owning.SlotListAdd(nullptr);
        owning.SlotListAdd(new Item(2, &deaths));
    }
    EXPECT_EQ(deaths, 2);
    Item kept(3, &deaths);
    {
        CSlotList borrowing(&pool, 10);
        borrowing.SlotListAdd(&kept);
        // Clearing forgets the items without deleting them, unlike SlotListDeleteAll below, which
        // deletes them even in a list that was not made as their owner.
        borrowing.SlotListClear();
        EXPECT_EQ(borrowing.count(), 0);
    }
    EXPECT_EQ(deaths, 2);
    CSlotList list(&pool, 10);
    list.SlotListAdd(new Item(4, &deaths));
    EXPECT_EQ(list.SlotListDeleteAll(), 0);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(SlotPoolTest, APoolThatCannotGrow_RefusesTheAdditionAndKeepsTheList) {
    CSlotPool pool;
    CSlotList list(&pool, 10);
    // 10 and 1985 slots leave only 5 below the capacity, so ten more for the first list force the
    // pool to allocate a larger block.
    CSlotList filler(&pool, 1985);
    fill(list, 0, 10);
    // Makes just one allocation fail. The refused addition uses it up, so the same addition
    // succeeds later, and in between the list and pool must be unchanged.
    FailNextGlobalAllocationsForTests(1);
    EXPECT_EQ(list.SlotListAdd(item(10)), -1);
    EXPECT_EQ(list.count(), 10);
    EXPECT_EQ(list.capacity(), 10);
    EXPECT_EQ(pool.capacity(), 2000);
    EXPECT_EQ(ValueAt(list, 9), 9);
    EXPECT_EQ(list.SlotListAdd(item(10)), 0);  // room again once memory is there
    EXPECT_EQ(ValueAt(list, 10), 10);
}

TEST_F(SlotPoolTest, AListThatOutlivesItsPool_HoldsNothing) {
    auto pool = std::make_unique<CSlotPool>();
    CSlotList list(pool.get(), 10);
    fill(list, 0, 2);
    // The pool goes while a list is still registered. From then on the list has to answer as empty
    // and refuse additions, and its own destructor runs later without a pool.
    pool.reset();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.SlotListGetAt(0), nullptr);
    EXPECT_EQ(list.SlotListAdd(item(5)), -1);
}

}  // namespace
