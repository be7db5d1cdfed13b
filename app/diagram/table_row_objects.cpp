// A click on a row of a table view selects the row's object in the current process's diagram: the
// element is found by the primary table of the view and the row's key, and the diagram window is
// asked to show it.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_window.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"

#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <vector>

namespace {

namespace de = diagram_element;

enum class RowElement { Shape, Phi, Connector };

bool IsRowShapeKind(uint8_t kind) {
    return (kind >= 1 && kind <= 5) || kind == 8 || (kind >= 10 && kind <= 12) || kind == 14 || kind == 15;
}

// The object id kept in the `word`-th 32-bit field of the record of `table` whose field `field`
// holds the key; 0 when the record cannot be read.
int32_t ObjectIdOfRecord(int32_t table, int32_t field, int32_t key, int32_t word) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(table, field, key, found) || found.empty()) return 0;
    const std::vector<uint8_t>& r = found.front();
    const size_t at = static_cast<size_t>(word) * 4;
    return r.size() >= at + 4 ? bytes::load_i32(r.data(), at) : 0;
}

// The element id of the element that shows the object; 0 when none does.
int32_t ElementIdOfObject(int32_t objectId, RowElement wanted) {
    ElementArray array;
    if (!array.ok()) return 0;
    int32_t lastConnector = 0;
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        if (IsElementDeleted(e) || ElementObjectId(e) != objectId) continue;
        const uint8_t kind = e[de::kKind];
        const int32_t id = ElementInt(e, de::kElementId);
        if (wanted == RowElement::Shape && IsRowShapeKind(kind)) return id;
        if (wanted == RowElement::Phi && kind == de::kPhiKind) return id;
        if (wanted == RowElement::Connector && kind == de::kConnectorKind) {
            // A connector that carries its linked object is the one the row stands for.
            if (ElementInt(e, de::kAux1) != 0) return id;
            lastConnector = id;
        }
    }
    return lastConnector;
}

}  // namespace

void SelectElementOfTableRow(int32_t table, int32_t key) {
    HWND view = CurrentDiagramWindow();
    if (!view) return;
    int32_t elementId = 0;
    switch (table) {
    case 14: elementId = key; break;
    case 15: elementId = ElementIdOfObject(key, RowElement::Shape); break;
    case 16: elementId = ElementIdOfObject(key, RowElement::Phi); break;
    case 17: elementId = ElementIdOfObject(key, RowElement::Connector); break;
    case 18:
    case 21:
    case 63:
        if (const int32_t objectId = ObjectIdOfRecord(table, 0, key, 1)) elementId = ElementIdOfObject(objectId, RowElement::Shape);
        break;
    case 62:
        if (const int32_t objectId = ObjectIdOfRecord(table, 0, key, 1)) elementId = ElementIdOfObject(objectId, RowElement::Phi);
        break;
    case 41:
        if (const int32_t objectId = ObjectIdOfRecord(table, 5, key, 3)) elementId = ElementIdOfObject(objectId, RowElement::Shape);
        break;
    default: return;
    }
    if (elementId != 0) SendMessageA(view, diagram_window_msg::ShowElement, static_cast<WPARAM>(elementId), 0);
}
