// The root of every class of the diagram window kit, and the owner that a diagram's lists and
// progress steps come from (the window object that shows the diagram).
#pragma once

#include <cstdint>

class CSlotPool;

class CKitObject {
public:
    virtual ~CKitObject() = default;
    // The one query every kit class answers with 0; a link element answers its label here.
    virtual int32_t Query(int32_t) { return 0; }
};

// The window object behind a diagram: every list of the diagram lives in its pool, and long work on
// the diagram reports progress steps to it (kind 2 loading elements, 3 saving them).
class CKitOwner {
public:
    virtual ~CKitOwner() = default;
    virtual CSlotPool* KitSlotPool() = 0;
    virtual void KitProgressStep(int32_t /*kind*/) {}
};
