// The element array of the current process as the diagram's services see it: table 14's record
// block, locked for the length of one service, with its element count (the table's live count) and
// the last-connector index.
//
// The current-diagram state (counts, selection, tool, LevelState, windows) lives in the process
// slots' DiagramState, so that the switch of the current process saves and restores it with the
// process's tables; CurrentDiagram() reaches it.
//
// Invariants of the array (hold after every service here returns):
// - records 0..34 are the header; 35..lastConnector are connectors (kind 7); lastConnector+1..
//   count-1 are shapes; lastConnector is 34 when there is no connector;
// - the element count is table 14's live count, and every slot of the record block beyond it is
//   on the table's free list, in order, so that the repository's own add lands at the count;
// - a record marked deleted (state 100) keeps its kind and level until the array is compacted.
#pragma once

#include "app/documents/process_slots.h"
#include "platform/win32/types.h"
#include "shared/records/record_fields.h"

#include <cstdint>

// The process header kind of a design flow, whose diagram is divided into role rows.
inline constexpr uint8_t kDesignFlowKind = 4;

// The current-diagram state of the current process (selection, tool, level shown, windows).
DiagramState& CurrentDiagram();

// The element array of the current process, locked while this object lives. Not ok() when no
// process is current or table 14 has no records. GrowElementArray and AppendDiagramElement may
// move the block: take a new ElementArray after them.
class ElementArray {
public:
    ElementArray();
    ~ElementArray();
    ElementArray(const ElementArray&) = delete;
    ElementArray& operator=(const ElementArray&) = delete;

    bool ok() const { return base_ != nullptr; }
    int32_t count() const { return count_; }
    int32_t lastConnector() const { return lastConnector_; }
    uint8_t* at(int32_t index) const { return base_ + static_cast<size_t>(index) * 53; }
    bool valid(int32_t index) const { return ok() && index >= 0 && index < count_; }
    // An element record (not a header record) of the array.
    bool isElement(int32_t index) const { return valid(index) && index >= 35; }
    // Takes a new element count (after compaction or an append) and last connector into the table
    // and the current-diagram state; the block's slots beyond the count become free slots.
    void setCounts(int32_t count, int32_t lastConnector);

private:
    HGLOBAL records_ = 0;
    uint8_t* base_ = nullptr;
    int32_t count_ = 0;
    int32_t lastConnector_ = 34;
};

// Element fields used by the services.
int32_t ElementInt(const uint8_t* element, int32_t offset);
void SetElementInt(uint8_t* element, int32_t offset, int32_t value);
bool IsElementDeleted(const uint8_t* element);
// The low 16 bits of the element's object reference: the record key of the object it shows.
int32_t ElementObjectId(const uint8_t* element);

// The link record (table 17) with the key, copied into `link` (137 bytes); false when there is none.
bool ReadLinkRecord(int32_t key, records::RecordBuffer& link);

// Repaints the current process's diagram window, when there is one.
void RepaintCurrentDiagram();
