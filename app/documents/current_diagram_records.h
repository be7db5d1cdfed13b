// The element array (table 14) of the current process, locked while the object lives: records 0 to
// 34 are the diagram's settings (where its drawing options are kept), the elements follow. Nothing
// is locked when no process is current or the block cannot hold the settings records.
#pragma once

#include "platform/win32/types.h"
#include "shared/records/record_fields.h"

#include <cstdint>

class CurrentDiagramRecords {
public:
    CurrentDiagramRecords();
    ~CurrentDiagramRecords();
    CurrentDiagramRecords(const CurrentDiagramRecords&) = delete;
    CurrentDiagramRecords& operator=(const CurrentDiagramRecords&) = delete;

    // The settings records from the start of record 0; null when nothing is locked.
    uint8_t* header() const { return base_; }
    // The records held: the table's live count, at most what the block holds; 0 when nothing is locked.
    int32_t count() const { return count_; }
    // An element record: from 35 to count() - 1.
    bool isElement(int32_t index) const;
    // Element record `index`; isElement(index) must hold.
    records::RecordSpan element(int32_t index) const;
    // Each element record in turn, from record 35.
    template <class Visit>
    void forEachElement(Visit visit) const {
        for (int32_t i = kFirstElement; i < count_; ++i) visit(element(i));
    }

private:
    static constexpr int32_t kFirstElement = 35;
    HGLOBAL handle_ = 0;
    uint8_t* base_ = nullptr;
    int32_t count_ = 0;
};
