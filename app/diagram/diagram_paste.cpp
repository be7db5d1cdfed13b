// Paste of the block held by the hidden clipboard process into the diagram at a clicked grid point:
// the drawing only, scaled to the destination's grid, with new element ids; Stop elements get new
// Stop records, every other pasted element has no object.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"

#include "app/base/message_boxes.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace de = diagram_element;
namespace er = records::element_record;
namespace ph = records::process_header;

namespace {

using PasteBytes = std::vector<uint8_t>;

constexpr int32_t kInnerLevelMessage = 174;
constexpr int32_t kIncompatibleMessage = 177;
constexpr int32_t kNoRoomMessage = 188;
constexpr int32_t kPasteArrayFullMessage = 361;
constexpr int32_t kDesignColumnMessage = 707;
constexpr int32_t kPastedFromKindAt = 242;
constexpr int32_t kPasteDrawingCells = 150;
constexpr uint8_t kTaskKind = 1;
constexpr uint8_t kPasteDesignFlowKind = 4;
constexpr uint8_t kStopKind = 11;
constexpr uint8_t kNoteKind = 13;
constexpr uint8_t kRoleKind = 14;
constexpr uint8_t kMultipleInstanceKind = 16;
constexpr int32_t kStopElementAt = 501;

int32_t PasteInt(const PasteBytes& e, int32_t offset) { return bytes::load_i32(e.data(), static_cast<size_t>(offset)); }
void SetPasteInt(PasteBytes& e, int32_t offset, int32_t v) { bytes::store_i32(e.data(), static_cast<size_t>(offset), v); }

bool KindsCompatible(uint8_t copied, uint8_t destination) {
    if (copied == destination) return true;
    return (copied == 3 && destination == 4) || (copied == 4 && destination == 3);
}

int32_t ScaledHalfUp(int32_t v, float s) { return static_cast<int32_t>(std::floor(static_cast<double>(v) * s + 0.5)); }

struct ClipboardBlock {
    int32_t grid = 0;
    int32_t lastConnector = 34;
    std::vector<PasteBytes> elements;  // records 35 on, connectors first
    std::vector<PasteBytes> stops;     // Stop element records
};

// Reads the block with the clipboard process current, scaled to the destination grid; the scaling
// stays in the clipboard process for later pastes.
bool ReadClipboardBlock(int32_t clipboard, int32_t destinationGrid, ClipboardBlock& block) {
    if (SelectCurrentProcess(clipboard) != 0) return false;
    ElementArray array;
    if (!array.ok()) return false;
    block.grid = ElementInt(array.at(0), de::kGridStep);
    const float s = block.grid > 0 && destinationGrid > 0 ? static_cast<float>(destinationGrid) / static_cast<float>(block.grid) : 1.0f;
    if (s != 1.0f) {
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            for (int32_t offset : {de::kLeft, de::kTop, de::kRight, de::kBottom})
                SetElementInt(e, offset, ScaledHalfUp(ElementInt(e, offset), s));
            if (i <= array.lastConnector() && ElementInt(e, de::kElbowX) != -1)
                SetElementInt(e, de::kElbowX, ScaledHalfUp(ElementInt(e, de::kElbowX), s));
        }
        SetElementInt(array.at(0), de::kGridStep, destinationGrid);
        block.grid = destinationGrid;
    }
    block.lastConnector = array.lastConnector();
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) block.elements.emplace_back(array.at(i), array.at(i) + de::kBytes);
    std::vector<PasteBytes> records;
    CopyRecordsInIndexOrder(er::table.number, er::key_index, records);
    for (PasteBytes& r : records)
        if (r[er::kind.offset] == kStopKind) block.stops.push_back(std::move(r));
    return true;
}

// The block's place at the click: its rectangle, or an empty optional when it does not fit in the
// drawing or touches a top-level shape (188), or breaks the design-flow column rule (707).
int32_t PlaceBlock(const ClipboardBlock& block, int32_t x, int32_t y, int32_t grid, uint8_t destinationKind, RECT& place) {
    int32_t right = 0, bottom = 0;
    bool roles = false;
    for (const PasteBytes& e : block.elements) {
        if (e[de::kKind] == kRoleKind) roles = true;
        if (PasteInt(e, de::kLevelId) != 0) continue;
        right = std::max(right, PasteInt(e, de::kRight));
        bottom = std::max(bottom, PasteInt(e, de::kBottom));
    }
    place = {x, y, x + right, y + bottom};
    if (destinationKind == kPasteDesignFlowKind && (roles ? x >= grid : x < grid)) return kDesignColumnMessage;
    if (grid > 0 && (place.right > kPasteDrawingCells * grid || place.bottom > kPasteDrawingCells * grid)) return kNoRoomMessage;
    ElementArray array;
    for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
        const uint8_t* s = array.at(i);
        if (IsElementDeleted(s) || ElementInt(s, de::kLevelId) != 0) continue;
        if (ElementInt(s, de::kLeft) < place.right && place.left < ElementInt(s, de::kRight) &&
            ElementInt(s, de::kTop) < place.bottom && place.top < ElementInt(s, de::kBottom))
            return kNoRoomMessage;
    }
    return 0;
}

bool HasConnectorAt(const PasteBytes& c) {
    ElementArray array;
    for (int32_t i = de::kFirstElement; array.ok() && i <= array.lastConnector() && i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        if (ElementInt(e, de::kLeft) == PasteInt(c, de::kLeft) && ElementInt(e, de::kTop) == PasteInt(c, de::kTop) &&
            ElementInt(e, de::kRight) == PasteInt(c, de::kRight) && ElementInt(e, de::kBottom) == PasteInt(c, de::kBottom))
            return true;
    }
    return false;
}

// Places the elements; returns the element ids of the placed shapes and connectors by kind.
std::vector<int32_t> PlaceElements(ClipboardBlock& block, const RECT& place, std::map<int32_t, int32_t>& stopShapes) {
    std::vector<int32_t> placedIds;
    std::map<int32_t, int32_t> connectorIds;
    int32_t index = de::kFirstElement;
    for (PasteBytes& e : block.elements) {
        const bool connector = index++ <= block.lastConnector;
        if (PasteInt(e, de::kLevelId) == 0) {
            SetPasteInt(e, de::kLeft, PasteInt(e, de::kLeft) + place.left);
            SetPasteInt(e, de::kRight, PasteInt(e, de::kRight) + place.left);
            SetPasteInt(e, de::kTop, PasteInt(e, de::kTop) + place.top);
            SetPasteInt(e, de::kBottom, PasteInt(e, de::kBottom) + place.top);
            if (connector && PasteInt(e, de::kElbowX) != -1) SetPasteInt(e, de::kElbowX, PasteInt(e, de::kElbowX) + place.left);
        }
        if (connector && HasConnectorAt(e)) continue;
        if (e[de::kKind] != kStopKind) SetPasteInt(e, de::kObjectId, 0);
        if (e[de::kKind] == kTaskKind && e[de::kState] == 1) e[de::kState] = 0;
        if (e[de::kKind] == kNoteKind) SetPasteInt(e, de::kAux1, 0);
        const int32_t oldId = PasteInt(e, de::kElementId);
        int32_t newId = 0;
        if (connector) {
            auto same = connectorIds.find(oldId);
            newId = same != connectorIds.end() ? same->second : std::max(NextElementId(), oldId + 1);
            connectorIds[oldId] = newId;
        } else {
            newId = NextElementId();
        }
        SetPasteInt(e, de::kElementId, newId);
        if (AppendDiagramElement(e.data()) < 0) break;
        placedIds.push_back(newId);
        if (e[de::kKind] == kStopKind && (PasteInt(e, de::kObjectId) & 0xFFFF) != 0)
            stopShapes[newId] = PasteInt(e, de::kObjectId);
    }
    return placedIds;
}

// New Stop records for the pasted Stops; the shapes take the new keys.
void InsertStopRecords(const ClipboardBlock& block, const std::map<int32_t, int32_t>& stopShapes) {
    std::map<int32_t, int32_t> keys;
    for (PasteBytes stop : block.stops) {
        const int32_t oldKey = PasteInt(stop, er::key.offset);
        const int32_t newKey = NextRepoKey(er::table.number);
        SetPasteInt(stop, er::key.offset, newKey);
        SetPasteInt(stop, kStopElementAt, 0);
        if (RunRepoRequest(repo_op::Add, er::table.number, 1, 1, stop.data()).status == 0) keys[oldKey] = newKey;
    }
    ElementArray array;
    for (int32_t i = de::kFirstElement; array.ok() && i < array.count(); ++i) {
        uint8_t* e = array.at(i);
        auto pasted = stopShapes.find(ElementInt(e, de::kElementId));
        if (pasted == stopShapes.end() || e[de::kKind] != kStopKind) continue;
        const auto ref = static_cast<uint32_t>(pasted->second);
        auto low = keys.find(static_cast<int32_t>(ref & 0xFFFF));
        auto high = keys.find(static_cast<int32_t>(ref >> 16));
        const uint32_t lowKey = low != keys.end() ? static_cast<uint32_t>(low->second) : 0;
        const uint32_t highKey = (ref >> 16) != 0 && high != keys.end() ? static_cast<uint32_t>(high->second) : 0;
        SetElementInt(e, de::kObjectId, static_cast<int32_t>((highKey << 16) | (lowKey & 0xFFFF)));
    }
}

// Roles and multiple-instance shapes have no place outside a design flow: those this paste placed go
// again. The destination's own shapes stay.
void DropPastedRoles(const std::vector<int32_t>& placedIds) {
    const std::set<int32_t> pasted(placedIds.begin(), placedIds.end());
    std::set<int32_t> refused;
    for (bool again = true; again;) {
        again = false;
        int32_t slot = -1;
        {
            ElementArray array;
            for (int32_t i = array.lastConnector() + 1; array.ok() && i < array.count(); ++i) {
                const uint8_t* e = array.at(i);
                const int32_t id = ElementInt(e, de::kElementId);
                if ((e[de::kKind] == kRoleKind || e[de::kKind] == kMultipleInstanceKind) && pasted.count(id) && !refused.count(id)) {
                    slot = i;
                    break;
                }
            }
        }
        if (slot < 0) break;
        int32_t id = 0;
        {
            ElementArray array;
            id = ElementInt(array.at(slot), de::kElementId);
        }
        if (DeleteDiagramElement(slot, nullptr, 1, 1) != 0) refused.insert(id);
        again = true;
    }
}

int32_t EndPaste(int32_t destination, int32_t result) {
    SelectCurrentProcess(destination);
    DiagramEditorState& s = DiagramEditor();
    if (result == 0) {
        s.pasteMode = false;
        s.pasteKind = 0;
    }
    SetCursor(LoadCursor(0, IDC_ARROW));
    return result;
}

}  // namespace

int32_t PasteDiagramSelection(HWND window, int32_t x, int32_t y, const LevelState& level) {
    DiagramEditorState& s = DiagramEditor();
    const int32_t destination = CurrentProcessId();
    if (!s.pasteMode || s.clipboardProcessId == 0 || destination == 0) return 1;
    if (level.levelDepth != 1) {
        ShowCatalogError(window, kInnerLevelMessage, 0);
        return 1;
    }
    // Paste Special (new records under new keys for everything the copy holds) is not built: the
    // block is not placed.
    if (s.pasteKind != 0) return 1;
    uint8_t copiedHeader[ph::size.bytes] = {};
    uint8_t destinationHeader[ph::size.bytes] = {};
    if (ReadProcessHeader(s.clipboardProcessId, copiedHeader) != 0 || ReadCurrentProcessHeader(destinationHeader) != 0)
        return 1;
    const uint8_t destinationKind = destinationHeader[ph::process_kind.offset];
    if (!KindsCompatible(copiedHeader[kPastedFromKindAt], destinationKind)) {
        ShowCatalogError(window, kIncompatibleMessage, 0);
        return 1;
    }
    int32_t grid = 0;
    {
        ElementArray array;
        if (array.ok()) grid = ElementInt(array.at(0), de::kGridStep);
    }
    if (grid > 0) {
        x = grid * (x / grid);
        y = grid * (y / grid);
    }
    ClipboardBlock block;
    const bool read = ReadClipboardBlock(s.clipboardProcessId, grid, block);
    SelectCurrentProcess(destination);
    if (!read) return EndPaste(destination, 1);
    RECT place{};
    if (const int32_t refusal = PlaceBlock(block, x, y, grid, destinationKind, place); refusal != 0) {
        ShowCatalogError(window, refusal, 0);
        return 1;
    }
    HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
    if (!block.elements.empty() && GrowElementArray(static_cast<int32_t>(block.elements.size())) != 0) {
        SetCursor(before);
        ShowCatalogError(window, kPasteArrayFullMessage, 0);
        return 1;
    }
    std::map<int32_t, int32_t> stopShapes;
    const std::vector<int32_t> placedIds = PlaceElements(block, place, stopShapes);
    InsertStopRecords(block, stopShapes);
    if (window) InvalidateRect(window, nullptr, TRUE);
    if (destinationKind != kPasteDesignFlowKind) DropPastedRoles(placedIds);
    SetDialogChanged(window);
    return EndPaste(destination, 0);
}
