// The drawing check that runs before a process is saved or validated: records marked deleted are
// removed, and records that break the bounds rules (coordinates above 65535, a shape whose left or
// top edge lies beyond its right or bottom edge, a kind outside 1..20) make the drawing faulty,
// which is reported at once unless the caller asks for silence. The save of a process reaches it
// through the hook installed here.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"

#include "app/base/message_boxes.h"
#include "app/documents/process_save.h"
#include "platform/win32/presenter.h"

namespace de = diagram_element;

namespace {

bool BreaksBounds(const uint8_t* e) {
    for (int32_t offset : {de::kLeft, de::kTop, de::kRight, de::kBottom}) {
        if (ElementInt(e, offset) > 65535) return true;
    }
    if (static_cast<uint32_t>(ElementInt(e, de::kLeft)) > static_cast<uint32_t>(ElementInt(e, de::kRight))) return true;
    if (e[de::kKind] != de::kConnectorKind &&
        static_cast<uint32_t>(ElementInt(e, de::kTop)) > static_cast<uint32_t>(ElementInt(e, de::kBottom)))
        return true;
    return e[de::kKind] == 0 || e[de::kKind] > 20;
}

// Every save of a process examines its drawing first, wherever the save is asked for.
[[maybe_unused]] const bool kDrawingCheckedBeforeEverySave =
    (SetProcessDrawingCheckHook(CheckDrawingConsistency), true);

}  // namespace

int32_t CheckDiagramBounds() {
    ElementArray array;
    if (!array.ok()) return 0;
    for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
        if (BreaksBounds(array.at(i))) return 1;
    }
    return 0;
}

int32_t CheckDrawingConsistency(HWND owner, int32_t flag) {
    CompactDiagramElements();
    if (CheckDiagramBounds() == 0) return 0;
    if (flag == 0) ShowErrorBox(owner, "Error in Drawing", 0, MB_OK | MB_ICONSTOP);
    return 1;
}
