// The diagram editor's program-wide state and the element array of the current process as the
// editor's services see it: table 14's record block, locked for the length of one service, with its
// element count (the table's live count) and the last-connector index.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// States: no paste mode <-> paste mode (BeginPasteMode with a loaded clipboard process,
// EndPasteMode). Invariant: paste mode is on only while a clipboard process is loaded.
struct DiagramEditorState {
    int32_t selectedIndex = -1;     // -1 when nothing is selected
    int32_t editIndex = -1;         // the element being edited
    uint32_t editObjectRef = 0;
    bool pasteMode = false;
    int32_t pasteKind = 0;          // 0 paste, 1 paste special
    bool clipboardLoaded = false;   // the hidden clipboard process holds something
    int32_t showSensors = 0;        // menu check states: 0 or 8
    int32_t printerGrid = 0;
    int32_t verticalGrid = 0;
    uint8_t toolboxDiagramKind = 0;
    bool cursorsLoaded = false;
    HPEN dottedPen = 0;
};

DiagramEditorState& DiagramEditor();

// The element array of the current process, locked while this object lives. Not ok() when no
// process is current or table 14 has no records.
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
    // Takes a new element count (after compaction) and last connector into the table and the
    // current-diagram state.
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
// The low 16 bits of the element's object id field: the record key of the object it shows.
int32_t ElementObjectId(const uint8_t* element);

// Repaints the current process's diagram window, when there is one.
void RepaintCurrentDiagram();
