/*
 * Pins the current process's element block for the object's lifetime and hands out views straight
 * into it. The constructor either sets handle, base pointer and count together or leaves all three
 * empty, which the other methods rely on.
 */
#include "app/documents/current_diagram_records.h"

#include "app/documents/process_slots.h"
#include "platform/win32/memory.h"
#include "shared/records/process_records.h"

#include <cassert>

static_assert(records::diagram_element_array::reserved_records == 35);

namespace dea = records::diagram_element_array;

CurrentDiagramRecords::CurrentDiagramRecords() {
    const RepoTableEntry* table = FindRepoTable(kDiagramTable);
    if (!ProcessSlots().allocated || CurrentProcessId() == 0 || !table || !table->records) return;
    // Integer division drops a partial record: 1900 bytes at 53 each give 35.
    const auto room = static_cast<int32_t>(GlobalSize(table->records) / dea::size.bytes);
    if (room < kFirstElement) return;
    base_ = static_cast<uint8_t*>(GlobalLock(table->records));
    if (!base_) return;
    handle_ = table->records;
    count_ = table->liveCount < room ? table->liveCount : room;
}

CurrentDiagramRecords::~CurrentDiagramRecords() {
    // Set only after a successful lock, so each unlock has its lock.
    if (handle_) GlobalUnlock(handle_);
}

bool CurrentDiagramRecords::isElement(int32_t index) const {
    return base_ && index >= kFirstElement && index < count_;
}

records::RecordSpan CurrentDiagramRecords::element(int32_t index) const {
    assert(isElement(index));
    return records::RecordSpan(base_ + static_cast<size_t>(index) * dea::size.bytes, dea::size);
}
