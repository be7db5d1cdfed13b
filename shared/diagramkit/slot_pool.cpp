// The slot pool and its lists. Moving slots inside the block is overlap-safe (memmove); every
// operation locks the block for its own duration only.
#include "shared/diagramkit/slot_pool.h"

#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Carves one movable global block into contiguous runs of slots, one run for each registered list.
// Widening or releasing a run shifts the slots behind it and corrects the start index of the lists
// there. Each access locks the block, works out the address from the start index and unlocks
// again, so no pointer outlasts an operation. A list without a live pool has capacity 0, which
// makes every addition fail.
constexpr size_t kSlotBytes = sizeof(CKitObject*);
// Far beyond any diagram; keeps the block's byte size inside what a 32-bit size can say.
constexpr int32_t kLargestPoolCapacity = 1 << 24;

}  // namespace

CSlotPool::CSlotPool() {
    // GHND gives a movable block filled with zeros. On failure block_ and capacity_ stay 0 and
    // makeRoom refuses every request.
    block_ = GlobalAlloc(GHND, kInitialCapacity * kSlotBytes);
    if (block_ != 0) capacity_ = kInitialCapacity;
}

CSlotPool::~CSlotPool() {
    // Lists that outlive their pool keep nothing and refuse every addition.
    for (CSlotList* list = first_; list != nullptr; list = list->next_) {
        // The items are not deleted here, so an owning list must be destroyed before its pool if
        // its items are to go with it.
        list->pool_ = nullptr;
        list->registered_ = false;
        list->count_ = 0;
        list->capacity_ = 0;
    }
    if (block_ == 0) return;
    for (UINT locks = GlobalFlags(block_) & GMEM_LOCKCOUNT; locks > 0; --locks) GlobalUnlock(block_);
    GlobalFree(block_);
}

// The block doubles until the request fits below the capacity.
bool CSlotPool::makeRoom(int32_t slots) {
    if (block_ == 0 || slots < 0) return false;
    int32_t wanted = capacity_;
    // At least one slot stays spare: 1990 used plus 10 wanted reaches 2000, so the block doubles
    // to 4000. The limit is tested before doubling, so the last step can pass it: 16384000 grows
    // to 32768000, and there growth ends.
    while (used_ + slots >= wanted) {
        if (wanted >= kLargestPoolCapacity) return false;
        wanted *= 2;
    }
    if (wanted == capacity_) return true;
    // This may move the block, so callers grow before they lock. On failure the old block stays
    // valid and block_ is left alone.
    const HGLOBAL grown = GlobalReAlloc(block_, static_cast<SIZE_T>(wanted) * kSlotBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == 0) return false;
    block_ = grown;
    capacity_ = wanted;
    return true;
}

bool CSlotPool::SlotPoolRegister(CSlotList* list) {
    if (!makeRoom(list->capacity_)) return false;
    list->start_ = used_;
    used_ += list->capacity_;
    list->previous_ = last_;
    list->next_ = nullptr;
    if (last_ != nullptr) last_->next_ = list;
    else first_ = list;
    last_ = list;
    ++listCount_;
    return true;
}

bool CSlotPool::SlotPoolWiden(CSlotList* list, int32_t slots) {
    if (slots <= 0) return true;
    if (!makeRoom(slots)) return false;
    auto* base = static_cast<CKitObject**>(GlobalLock(block_));
    if (base == nullptr) return false;
    // Example: a list at 10 with 10 slots is widened by 10 while 40 are used. Slots 20 to 39 move
    // to 30, 20 to 29 are zeroed, and a list that began at 20 now begins at 30.
    const int32_t behind = list->start_ + list->capacity_;
    std::memmove(base + behind + slots, base + behind, static_cast<size_t>(used_ - behind) * kSlotBytes);
    std::memset(base + behind, 0, static_cast<size_t>(slots) * kSlotBytes);
    GlobalUnlock(block_);
    used_ += slots;
    list->capacity_ += slots;
    // Each run has at least 10 slots, so no two lists share a start and this test finds just those
    // behind.
    for (CSlotList* later = first_; later != nullptr; later = later->next_)
        if (later->start_ > list->start_) later->start_ += slots;
    return true;
}

void CSlotPool::SlotPoolRelease(CSlotList* list) {
    if (compactOnRelease_) {
        auto* base = static_cast<CKitObject**>(GlobalLock(block_));
        if (base != nullptr) {
            // With start 10, capacity 20 and 50 used, slots 30 to 49 move down to 10 and their old
            // places are zeroed. If the lock fails, the gap stays but the list still leaves the
            // chain.
            const int32_t behind = list->start_ + list->capacity_;
            std::memmove(base + list->start_, base + behind, static_cast<size_t>(used_ - behind) * kSlotBytes);
            std::memset(base + used_ - list->capacity_, 0, static_cast<size_t>(list->capacity_) * kSlotBytes);
            GlobalUnlock(block_);
            used_ -= list->capacity_;
            for (CSlotList* later = first_; later != nullptr; later = later->next_)
                if (later->start_ > list->start_) later->start_ -= list->capacity_;
        }
    }
    if (list->previous_ != nullptr) list->previous_->next_ = list->next_;
    else first_ = list->next_;
    if (list->next_ != nullptr) list->next_->previous_ = list->previous_;
    else last_ = list->previous_;
    list->next_ = list->previous_ = nullptr;
    --listCount_;
}

CKitObject** CSlotPool::SlotPoolLock(const CSlotList* list) {
    auto* base = block_ != 0 ? static_cast<CKitObject**>(GlobalLock(block_)) : nullptr;
    list->items_ = base != nullptr ? base + list->start_ : nullptr;
    return list->items_;
}

void CSlotPool::SlotPoolUnlock(const CSlotList* list) {
    // A failed lock left items_ null, and then there is nothing to unlock. Locks of one list must
    // not nest: the first unlock clears items_, so a second would do nothing.
    if (list->items_ != nullptr) GlobalUnlock(block_);
    list->items_ = nullptr;
}

CSlotList::CSlotList(CSlotPool* pool, int32_t initialCapacity, bool ownsItems)
    : pool_(pool), capacity_(std::max(initialCapacity, kMinimumCapacity)), ownsItems_(ownsItems) {
    registered_ = pool_ != nullptr && pool_->SlotPoolRegister(this);
    if (!registered_) capacity_ = 0;
}

CSlotList::~CSlotList() {
    if (ownsItems_) SlotListDeleteAll();
    if (registered_ && pool_ != nullptr) pool_->SlotPoolRelease(this);
}

int32_t CSlotList::SlotListReserve(int32_t wanted) {
    if (wanted <= capacity_) return 0;
    if (!registered_ || pool_ == nullptr || !pool_->SlotPoolWiden(this, wanted - capacity_)) return -1;
    return 0;
}

bool CSlotList::growFor(int32_t newCount) {
    // Callers ask for one more than count_, so a single step of 10 is enough.
    return newCount <= capacity_ || SlotListReserve(capacity_ + step_) == 0;
}

int32_t CSlotList::SlotListAdd(CKitObject* item) {
    if (!growFor(count_ + 1)) return -1;
    CKitObject** items = pool_->SlotPoolLock(this);
    if (items == nullptr) return -1;
    items[count_] = item;
    pool_->SlotPoolUnlock(this);
    ++count_;
    return 0;
}

int32_t CSlotList::SlotListInsertAt(int32_t index, CKitObject* item) {
    if (index < 0) return -1;
    if (index >= count_) return SlotListAdd(item);
    if (!growFor(count_ + 1)) return -1;
    CKitObject** items = pool_->SlotPoolLock(this);
    if (items == nullptr) return -1;
    std::memmove(items + index + 1, items + index, static_cast<size_t>(count_ - index) * kSlotBytes);
    items[index] = item;
    pool_->SlotPoolUnlock(this);
    ++count_;
    return 0;
}

CKitObject* CSlotList::SlotListGetAt(int32_t index) const {
    if (index < 0 || index >= count_ || pool_ == nullptr) return nullptr;
    CKitObject** items = pool_->SlotPoolLock(this);
    CKitObject* item = items != nullptr ? items[index] : nullptr;
    pool_->SlotPoolUnlock(this);
    return item;
}

// Compares addresses only, so item may already be destroyed. The first match wins, and null finds
// a stored null.
int32_t CSlotList::SlotListFind(const CKitObject* item) const {
    if (count_ == 0 || pool_ == nullptr) return -1;
    CKitObject** items = pool_->SlotPoolLock(this);
    int32_t found = -1;
    for (int32_t i = 0; items != nullptr && i < count_; ++i)
        if (items[i] == item) {
            found = i;
            break;
        }
    pool_->SlotPoolUnlock(this);
    return found;
}

int32_t CSlotList::SlotListRemoveAt(int32_t index) {
    if (index < 0 || index >= count_ || pool_ == nullptr) return 1;
    CKitObject** items = pool_->SlotPoolLock(this);
    if (items == nullptr) return 1;
    // With 5 items and index 1, three move down and slot 4 is cleared. The item itself is not
    // deleted, even from an owning list.
    std::memmove(items + index, items + index + 1, static_cast<size_t>(count_ - index - 1) * kSlotBytes);
    items[count_ - 1] = nullptr;
    pool_->SlotPoolUnlock(this);
    --count_;
    return 0;
}

int32_t CSlotList::SlotListRemove(const CKitObject* item) {
    const int32_t index = SlotListFind(item);
    return index < 0 ? 1 : SlotListRemoveAt(index);
}

int32_t CSlotList::SlotListClear() {
    // The slots keep their old pointers and the list its capacity; reads stop at count_.
    count_ = 0;
    return 0;
}

// The items are taken out before any of them is destroyed, so a destructor that looks at this list
// (or removes itself from it) finds it already empty.
int32_t CSlotList::SlotListDeleteAll() {
    std::vector<CKitObject*> items;
    if (count_ > 0 && pool_ != nullptr) {
        if (CKitObject** slots = pool_->SlotPoolLock(this)) items.assign(slots, slots + count_);
        pool_->SlotPoolUnlock(this);
    }
    SlotListClear();
    // The block is unlocked by now, so a destructor may use or even grow other lists of the pool.
    // An item must not be listed twice, since each entry is deleted.
    for (CKitObject* item : items) delete item;
    return 0;
}
