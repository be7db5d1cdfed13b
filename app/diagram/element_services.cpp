// Reading and changing the current diagram's element array in place: selection and the element
// being edited, highlighting by element id, the deletion mark and compaction, deleting an element
// with its records and connectors, zooming, and the name shown for a sub-process element.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"

#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <cmath>
#include <cstring>
#include <string>

namespace de = diagram_element;
namespace el = records::element_record;

namespace {

constexpr uint8_t kAnnotationKind = 13;
constexpr int32_t kAux1 = 35;
constexpr int32_t kHeaderZoom = 243;
// This fallback is used when slot 0 of the array is not available or holds a grid step of zero or
// less, so callers of GridStep can halve the result without testing it.
constexpr int32_t kDefaultGridStep = 136;

// Deletes the record with the key through the table's key field: 0, or the failing status.
int32_t DeleteRecordByKey(int32_t table, int32_t field, int32_t key) {
    // On status 0 the reply carries a global memory block that this function must free. The start
    // of the block is the record image that Delete needs, so the block stays locked until the
    // write has returned.
    RepoReply found = RunRepoRequest(repo_op::FindAll, table, 0, field, &key);
    if (found.status != 0) return found.status;
    int32_t status = 0;
    if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        status = WriteRepoRecord(repo_write::Delete, table, copy);
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    return status;
}

// Slot 0 is not an element: it holds values of the whole diagram, the grid step among them. That
// is why the loops in this file start at kFirstElement.
int32_t GridStep(const ElementArray& array) {
    if (!array.valid(0)) return kDefaultGridStep;
    const int32_t step = ElementInt(array.at(0), de::kGridStep);
    return step > 0 ? step : kDefaultGridStep;
}

// The caller owns the region. The first piece becomes the region itself and must not be deleted
// here; later pieces are merged into it and then deleted. A null pointer means the caller wants no
// repaint area.
void AddToRegion(HRGN* region, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!region) return;
    HRGN piece = CreateRectRgn(left, top, right, bottom);
    if (!*region) {
        *region = piece;
        return;
    }
    CombineRgn(*region, *region, piece, RGN_OR);
    DeleteObject(piece);
}

// The changed flag lives in the window's extra bytes, and its place depends on the window class:
// dialogs keep it at DWLP_USER, other windows at offset 8. A class name longer than the buffer is
// cut and so cannot equal the dialog class.
int DialogChangedOffset(HWND window) {
    char name[16] = "";
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0 ? DWLP_USER : 8;
}

}  // namespace

// Returns 0 when no process slots are allocated, no process is current or the stored handle is no
// longer a window, so callers need to test only the result.
HWND CurrentDiagramWindow() {
    const ProcessSlotsState& s = ProcessSlots();
    if (!s.allocated || s.currentId == 0) return 0;
    HWND view = s.currentDiagram.viewWindow;
    return view && IsWindow(view) ? view : 0;
}

void RepaintCurrentDiagram() {
    if (HWND view = CurrentDiagramWindow()) InvalidateRect(view, nullptr, TRUE);
}

void SetDialogChanged(HWND window) {
    if (window && IsWindow(window)) SetWindowLongA(window, DialogChangedOffset(window), 1);
}

void ClearDialogChanged(HWND window) {
    if (window && IsWindow(window)) SetWindowLongA(window, DialogChangedOffset(window), 0);
}

int32_t SelectedElementIndex() { return DiagramEditor().selectedIndex; }

void SetSelectedElementIndex(int32_t index) { DiagramEditor().selectedIndex = index; }

// Both results are 0 when nothing valid is selected. Either pointer may be null when the caller
// does not need that value.
void GetSelectedElementRef(int32_t* objectId, int32_t* kind) {
    int32_t id = 0, k = 0;
    const int32_t selected = DiagramEditor().selectedIndex;
    ElementArray array;
    if (selected >= de::kFirstElement && array.valid(selected)) {
        id = ElementObjectId(array.at(selected));
        k = array.at(selected)[de::kKind];
    }
    if (objectId) *objectId = id;
    if (kind) *kind = k;
}

// An id of 0 changes nothing and just reads the current reference. Any other id is stored in the
// editor state and, when the edited index is still valid, in the element itself, so that the two
// stay equal.
int32_t SetCurrentElementObjectId(int32_t id) {
    DiagramEditorState& s = DiagramEditor();
    if (id != 0) {
        s.editObjectRef = static_cast<uint32_t>(id);
        ElementArray array;
        if (s.editIndex >= de::kFirstElement && array.valid(s.editIndex)) SetElementInt(array.at(s.editIndex), de::kObjectId, id);
    }
    return static_cast<int32_t>(s.editObjectRef);
}

void HighlightElementsById(int32_t identifier) {
    bool any = false;
    {
        // The inner scope ends the life of the ElementArray before the repaint is requested.
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            const bool match = ElementInt(e, de::kElementId) == identifier;
            e[de::kHighlight] = match ? 1 : 0;
            any = any || match;
        }
    }
    if (any) RepaintCurrentDiagram();
}

// The slot stays in place, so indexes held by a caller remain usable until CompactDiagramElements
// runs. Clearing the ids and the rectangle keeps lookups by a nonzero id from finding the dead
// element.
void MarkElementDeleted(int32_t slot) {
    ElementArray array;
    if (slot < de::kFirstElement || !array.valid(slot)) return;
    uint8_t* e = array.at(slot);
    e[de::kDeleted] = de::kDeletedMark;
    for (int32_t offset : {de::kLeft, de::kTop, de::kRight, de::kBottom, 16, de::kElementId, de::kObjectId})
        SetElementInt(e, offset, 0);
}

// Closes the gaps left by MarkElementDeleted. Element indexes held from before this call may point
// at other elements afterwards; element ids do not change.
void CompactDiagramElements() {
    ElementArray array;
    if (!array.ok() || array.count() <= de::kFirstElement) return;
    int32_t count = array.count();
    int32_t last = array.lastConnector();
    int32_t i = de::kFirstElement;
    while (i < count) {
        uint8_t* e = array.at(i);
        if (!IsElementDeleted(e)) {
            ++i;
            continue;
        }
        // Connectors lie before the other elements, up to the index of the last connector.
        // Removing one moves that boundary down; without this, the first shape after it would be
        // taken for a connector.
        if (e[de::kKind] == de::kConnectorKind && last >= de::kFirstElement) --last;
        // With count 6 and slot 3 deleted, 6 - 3 - 1 = 2 elements move down, slot 5 is cleared and
        // count becomes 5. The index stays at 3 because an unchecked element now lies there.
        std::memmove(e, e + de::kBytes, static_cast<size_t>(count - i - 1) * de::kBytes);
        std::memset(array.at(count - 1), 0, de::kBytes);
        --count;
    }
    array.setCounts(count, last);
}

// Returns 1 with the array unchanged when the slot is invalid or the element's own record cannot
// be deleted, else 0. The region, when wanted, receives the areas to repaint.
int32_t DeleteDiagramElement(int32_t slot, HRGN* repaint, int32_t compact, int32_t) {
    uint8_t element[de::kBytes];
    int32_t step;
    {
        ElementArray array;
        if (slot < de::kFirstElement || !array.valid(slot)) return 1;
        // The element is copied because its array scope closes here, while its kind, ids and
        // rectangle are needed until the end of the function.
        std::memcpy(element, array.at(slot), de::kBytes);
        step = GridStep(array);
    }
    const uint8_t kind = element[de::kKind];
    const int32_t objectId = ElementObjectId(element);
    if (kind == de::kConnectorKind) {
        if (objectId != 0) DeleteRecordByKey(records::connector_link_table::table.number, 0, objectId);
    } else if (objectId != 0 && kind != 0 && kind != 2 && kind != 9 && kind < 19) {
        const bool phiLike = kind == de::kPhiKind || kind == 17 || kind == 18;
        const int32_t status = phiLike ? DeleteRecordByKey(records::phi_use_record::table.number, 0, objectId)
                                       : DeleteRecordByKey(el::table.number, el::key_index, objectId);
        // A failing record stops the deletion before any shape is marked. An annotation is the
        // exception: its shape goes even if its record could not be deleted.
        if (status != 0 && kind != kAnnotationKind) return 1;
    }
    const int32_t cx = (ElementInt(element, de::kLeft) + ElementInt(element, de::kRight)) / 2;
    const int32_t cy = (ElementInt(element, de::kTop) + ElementInt(element, de::kBottom)) / 2;
    // One grid cell around the centre is repainted, whatever the size of the shape. With a step of
    // 136 and the centre at 200, 300 the cell runs from 132, 232 to 268, 368.
    AddToRegion(repaint, cx - step / 2, cy - step / 2, cx + step / 2, cy + step / 2);
    if (kind != de::kConnectorKind) {
        // The connectors are listed before any is marked, since marking clears ids and rectangles.
        // The buffer has room for the incoming and the outgoing list together.
        int32_t attached[2 * kMaxIncomingConnectors];
        int32_t n = ListIncomingConnectors(element, attached, 2);
        n += ListOutgoingConnectors(element, attached + n, 2);
        for (int32_t k = 0; k < n; ++k) {
            int32_t linkId = 0;
            {
                ElementArray array;
                if (!array.valid(attached[k])) continue;
                const uint8_t* c = array.at(attached[k]);
                linkId = ElementObjectId(c);
                AddToRegion(repaint, ElementInt(c, de::kLeft), ElementInt(c, de::kTop), ElementInt(c, de::kRight) + 1,
                            ElementInt(c, de::kBottom) + 1);
            }
            if (linkId != 0) DeleteRecordByKey(records::connector_link_table::table.number, 0, linkId);
            // Marking without compacting keeps the remaining indexes in the list right. A
            // connector listed twice has lost its object id by the second pass, so its link record
            // is not deleted again.
            MarkElementDeleted(attached[k]);
        }
    }
    MarkElementDeleted(slot);
    if (DiagramEditor().selectedIndex == slot) DiagramEditor().selectedIndex = -1;
    if (compact) CompactDiagramElements();
    return 0;
}

void ZoomDiagram(int32_t direction) {
    // The two factors nearly cancel: 100 grows to 110 and shrinks back to 100. Each step rounds
    // the coordinates to whole units, so many steps can leave small differences.
    const double factor = direction == 1 ? 1.1 : 0.91;
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            if (IsElementDeleted(e)) continue;
            for (int32_t offset : {de::kLeft, de::kTop, de::kRight, de::kBottom})
                SetElementInt(e, offset, static_cast<int32_t>(std::lround(ElementInt(e, offset) * factor)));
        }
    }
    // The header counts the zoom steps in one byte. When it cannot be read, the shapes keep their
    // new size and the count is left alone.
    uint8_t header[kProcessHeaderSize] = {};
    if (ReadCurrentProcessHeader(header) == 0) {
        const int step = direction == 1 ? 1 : -1;
        header[kHeaderZoom] = static_cast<uint8_t>(header[kHeaderZoom] + step);
        WriteCurrentProcessHeader(header);
    }
    RepaintCurrentDiagram();
}

// The buffer must hold 100 bytes. It gets a single blank first, so that an early return still
// leaves a text to show.
void GetSubprocessName(int32_t elementKey, char* text) {
    if (!text) return;
    namespace er = records::element_record;
    namespace pr = records::process_record;
    std::strcpy(text, " ");
    RepoReply found = RunRepoRequest(repo_op::FindAll, el::table.number, 0, el::key_index, &elementKey);
    if (found.status != 0) return;
    std::string own, suffix;
    int32_t processId = 0;
    if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        records::RecordView element(copy, er::size);
        own = element.get(er::name);
        suffix = element.get(er::number_text);
        processId = element.get(er::process);
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    // The element's own name is the last choice. An open process gives its name cut to 35
    // characters; otherwise the stored process record gives the name, followed by the element's
    // number text unless that is empty or "00".
    std::string name = own;
    uint8_t record[kProcessRecordSize] = {};
    if (processId != 0 && ReadOpenProcessRecord(processId, record) == 0) {
        name = records::RecordView(record, pr::size).get(pr::name).substr(0, 35);
    } else if (processId != 0 && ReadProcessRecord(processId, record) == 0) {
        name = records::RecordView(record, pr::size).get(pr::name);
        if (!suffix.empty() && suffix != "00") name += " " + suffix;
    }
    lstrcpynA(text, name.empty() ? " " : name.c_str(), 100);
}
