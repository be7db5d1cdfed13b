// The locked element array of the current process and the current diagram's state.
#include "app/diagram/model/diagram_state.h"

#include "app/diagram/model/diagram_model.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

// Gives the diagram services a locked view of table 14's record block. The constructor locks the
// block and takes copies of the counts, the destructor unlocks it, and setCounts writes new counts
// back to the table and the slot state. Pointers from at() hold only while the object lives.
DiagramState& CurrentDiagram() { return ProcessSlots().currentDiagram; }

ElementArray::ElementArray() {
    const ProcessSlotsState& slots = ProcessSlots();
    if (!slots.allocated || slots.currentId == 0) return;
    const RepoTableEntry* table = FindRepoTable(kDiagramTable);
    // at() steps by a fixed 53 bytes, so a table with another record size is refused.
    if (!table || !table->records || table->recordSize != diagram_element::kBytes) return;
    const int32_t room = static_cast<int32_t>(GlobalSize(table->records) / diagram_element::kBytes);
    count_ = table->liveCount < room ? table->liveCount : room;
    base_ = static_cast<uint8_t*>(GlobalLock(table->records));
    if (!base_) {
        count_ = 0;
        return;
    }
    records_ = table->records;
    lastConnector_ = slots.currentDiagram.lastConnector;
    // A last connector outside the array falls back to 34: with 40 records, a stored 40 becomes
    // 34.
    if (lastConnector_ < diagram_element::kFirstElement - 1 || lastConnector_ >= count_)
        lastConnector_ = diagram_element::kFirstElement - 1;
}

ElementArray::~ElementArray() {
    // records_ is set only after a successful lock, so an object that is not ok() unlocks nothing.
    if (records_) GlobalUnlock(records_);
}

void ElementArray::setCounts(int32_t count, int32_t lastConnector) {
    count_ = count;
    lastConnector_ = lastConnector;
    if (RepoTableEntry* table = FindRepoTable(kDiagramTable); table && table->records == records_ && base_) {
        // Free-list links are 1-based, 0 ending the list: with 100 slots and count 98, freeHead is
        // 99, index 98 stores 100 and index 99 stores 0.
        const int32_t slots = static_cast<int32_t>(GlobalSize(records_) / diagram_element::kBytes);
        // The spare slots stay the repository's free list, in order: its add then lands at the count.
        for (int32_t i = count; i < slots; ++i) bytes::store_i32(at(i), 0, i + 1 < slots ? i + 2 : 0);
        table->liveCount = count;
        table->slotCount = slots > count ? slots : count;
        table->freeHead = count < slots ? count + 1 : 0;
    }
    ProcessSlots().currentDiagram.elementCount = count;
    ProcessSlots().currentDiagram.lastConnector = lastConnector;
}

int32_t ElementInt(const uint8_t* element, int32_t offset) { return bytes::load_i32(element, static_cast<size_t>(offset)); }

void SetElementInt(uint8_t* element, int32_t offset, int32_t value) {
    bytes::store_i32(element, static_cast<size_t>(offset), value);
}

bool IsElementDeleted(const uint8_t* element) { return element[diagram_element::kState] == diagram_element::kDeletedMark; }

int32_t ElementObjectId(const uint8_t* element) { return ElementInt(element, diagram_element::kObjectId) & 0xFFFF; }
