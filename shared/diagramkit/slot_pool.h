// CSlotPool and CSlotList: every pointer list of one diagram window lives in one movable block, the
// pool, as a contiguous run of slots. The pool locks its block only for one list operation, so the
// block may move between operations; a list finds its slots again by its start index. Slots hold
// native pointers: the block never leaves the process.
//
// Invariants: the slots of one list are contiguous; lists lie in the block in registration order;
// the used count stays below the capacity (the pool grows first); an item is an object or null.
// No address into the block survives from one operation to the next.
#pragma once

#include "platform/win32/types.h"
#include "shared/diagramkit/kit_object.h"

#include <cstdint>

class CSlotList;

class CSlotPool {
public:
    static constexpr int32_t kInitialCapacity = 2000;

    CSlotPool();
    ~CSlotPool();
    CSlotPool(const CSlotPool&) = delete;
    CSlotPool& operator=(const CSlotPool&) = delete;

    int32_t listCount() const { return listCount_; }
    int32_t capacity() const { return capacity_; }
    int32_t used() const { return used_; }
    HGLOBAL block() const { return block_; }
    CSlotList* firstList() const { return first_; }
    CSlotList* lastList() const { return last_; }
    // 1 at creation: a released list gives its slots back and the later lists move down.
    void setCompactOnRelease(bool on) { compactOnRelease_ = on; }

    // The list operations' side (CSlotList calls them). Register and Widen answer false, changing
    // nothing, when the block cannot grow.
    bool SlotPoolRegister(CSlotList* list);
    bool SlotPoolWiden(CSlotList* list, int32_t slots);
    void SlotPoolRelease(CSlotList* list);
    // The list's first slot while the block is locked; null when it cannot be locked.
    CKitObject** SlotPoolLock(const CSlotList* list);
    void SlotPoolUnlock(const CSlotList* list);

private:
    bool makeRoom(int32_t slots);

    int32_t listCount_ = 0;
    int32_t capacity_ = 0;
    int32_t used_ = 0;
    HGLOBAL block_ = 0;
    bool compactOnRelease_ = true;
    CSlotList* first_ = nullptr;
    CSlotList* last_ = nullptr;
};

class CSlotList {
public:
    static constexpr int32_t kMinimumCapacity = 10;
    static constexpr int32_t kStep = 10;

    // Registers with the pool (a null pool, or one that cannot grow, leaves a list that holds
    // nothing and refuses every addition).
    CSlotList(CSlotPool* pool, int32_t initialCapacity, bool ownsItems = false);
    ~CSlotList();
    CSlotList(const CSlotList&) = delete;
    CSlotList& operator=(const CSlotList&) = delete;

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t start() const { return start_; }
    CSlotPool* pool() const { return pool_; }
    bool ownsItems() const { return ownsItems_; }
    void setOwnsItems(bool owns) { ownsItems_ = owns; }

    // Results as the kit's callers test them: 0 done; -1 refused (a negative index, or no room);
    // 1 nothing there.
    int32_t SlotListReserve(int32_t wanted);
    int32_t SlotListAdd(CKitObject* item);
    int32_t SlotListInsertAt(int32_t index, CKitObject* item);
    CKitObject* SlotListGetAt(int32_t index) const;
    int32_t SlotListFind(const CKitObject* item) const;
    int32_t SlotListRemoveAt(int32_t index);
    int32_t SlotListRemove(const CKitObject* item);
    int32_t SlotListClear();
    int32_t SlotListDeleteAll();

    template <class T>
    T* at(int32_t index) const {
        return static_cast<T*>(SlotListGetAt(index));
    }

private:
    friend class CSlotPool;

    bool growFor(int32_t newCount);

    CSlotPool* pool_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t start_ = 0;
    int32_t step_ = kStep;
    mutable CKitObject** items_ = nullptr;  // valid only while the pool's block is locked
    CSlotList* next_ = nullptr;
    CSlotList* previous_ = nullptr;
    bool ownsItems_ = false;
    bool registered_ = false;
};
