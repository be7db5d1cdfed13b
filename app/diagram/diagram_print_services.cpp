// What the diagram print job asks of the editor: how far the shapes of the current level reach, and
// the level painted (grid when the page settings ask for it, then the elements) for a printer page.
#include "app/diagram/diagram_painting.h"

#include "app/diagram/mini_view.h"
#include "app/diagram/model/diagram_model.h"
#include "app/diagram/model/diagram_state.h"
#include "app/printing/diagram_print.h"

#include <algorithm>

namespace {

void CurrentLevelExtent(int32_t* maxX, int32_t* maxY) {
    *maxX = *maxY = 0;
    ElementArray array;
    if (!array.ok()) return;
    const int32_t level = CurrentDiagram().level.currentLevel;
    for (int32_t i = array.lastConnector() + 1; i < array.count(); ++i) {
        const uint8_t* e = array.at(i);
        if (IsElementDeleted(e) || ElementInt(e, diagram_element::kLevelId) != level) continue;
        *maxX = std::max(*maxX, ElementInt(e, diagram_element::kRight));
        *maxY = std::max(*maxY, ElementInt(e, diagram_element::kBottom));
    }
}

void PaintCurrentLevelForPrint(HDC dc, int32_t printGrid) {
    constexpr int32_t kWholeLevel = 32000;
    DrawDiagramGrid(dc, 0, 0, kWholeLevel, kWholeLevel, 0, 0, printGrid);
    ElementArray array;
    if (!array.ok()) return;
    const RECT everything{0, 0, kWholeLevel, kWholeLevel};
    PaintDiagramElements(dc, &everything, array.at(0), CurrentDiagram().level.currentLevel, 1);
}

}  // namespace

void InstallDiagramPrintServices() { SetDiagramPrintServices({CurrentLevelExtent, PaintCurrentLevelForPrint}); }
