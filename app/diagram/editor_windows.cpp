// The editor's windows and dialogs that the frame's commands open, and the selection commands (the
// bitmap library, model validation, find-and-replace and insert-objects windows have their own files).
#include "app/base/message_boxes.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/diagram_state.h"

#include "app/store/repository.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

namespace de = diagram_element;

void SelectAllDiagramElements() {
    {
        ElementArray array;
        if (!array.ok()) return;
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            if (!IsElementDeleted(e)) e[de::kHighlight] = 1;
        }
    }
    if (HWND view = CurrentDiagramWindow()) InvalidateRect(view, nullptr, TRUE);
}

void SelectDiagramRow() {
    const int32_t selected = CurrentDiagram().selectedIndex;
    {
        ElementArray array;
        if (selected < de::kFirstElement || !array.valid(selected)) return;
        const uint8_t* s = array.at(selected);
        const int32_t top = ElementInt(s, de::kTop), bottom = ElementInt(s, de::kBottom);
        for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
            uint8_t* e = array.at(i);
            if (IsElementDeleted(e) || ElementInt(e, de::kLevelId) != ElementInt(s, de::kLevelId)) continue;
            const int32_t centre = (ElementInt(e, de::kTop) + ElementInt(e, de::kBottom)) / 2;
            if (centre >= top && centre <= bottom) e[de::kHighlight] = 1;
        }
    }
    if (HWND view = CurrentDiagramWindow()) InvalidateRect(view, nullptr, TRUE);
}
