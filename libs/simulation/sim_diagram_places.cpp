#include "libs/simulation/sim_diagram_places.h"

#include "libs/simulation/sim_diagrams.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

namespace {

constexpr UINT kDiagramRecordsRequest = 1724;
// The reply block: the records handle (the host's own, never freed here), their count, and the
// index after the last connector record.
constexpr size_t kReplyBytes = 12, kReplyRecords = 0, kReplyCount = 4, kReplyShapesFrom = 8;
// A diagram record (53 bytes): left and top edge, the grid unit (in the first record), kind, state
// and the object id of the element it shows. The first 35 records are the diagram's settings.
constexpr size_t kDiagramRecordBytes = 53, kShapeLeft = 0, kShapeTop = 4, kShapeRight = 8, kShapeBottom = 12,
                 kDiagramUnit = 16, kShapeKind = 20, kShapeState = 21, kShapeHighlight = 22, kShapeObject = 31;
constexpr uint8_t kPhiShape = 6, kConnectorShape = 7;
constexpr int32_t kFirstDiagramShape = 35;
constexpr uint8_t kDeletedShape = 100;

// Shapes of kinds 6, 7 and 18 stand for no element of the simulation.
bool PlacesNoElement(uint8_t kind) { return kind == 6 || kind == 7 || kind == 18; }

// Shapes never named have no element record: the kinds a run would take part in, with their names.
struct UnnamedKind {
    uint8_t kind;
    const char* one;
    const char* many;
};
constexpr UnnamedKind kUnnamedKinds[] = {{1, "task", "tasks"},         {3, "external process", "external processes"},
                                         {4, "sub-process", "sub-processes"}, {8, "decision", "decisions"},
                                         {10, "go to", "go tos"},        {12, "choice", "choices"}};

// "These shapes of the process have no name, ...: 2 tasks, 1 decision. ..." of the counts by kind;
// empty when all are 0.
std::string LeftOutText(const int32_t (&counts)[std::size(kUnnamedKinds)]) {
    std::string list;
    for (size_t k = 0; k < std::size(kUnnamedKinds); ++k) {
        if (counts[k] == 0) continue;
        if (!list.empty()) list += ", ";
        list += std::to_string(counts[k]) + " " + (counts[k] == 1 ? kUnnamedKinds[k].one : kUnnamedKinds[k].many);
    }
    if (list.empty()) return list;
    return "These shapes of the process have no name, so the simulation leaves them out: " + list +
           ". Name them (Model Validation lists them as undefined items) to simulate them.";
}

// The phi shape among the diagram's shapes whose rectangle holds the point, or null.
const uint8_t* PhiShapeAt(const uint8_t* diagram, int32_t from, int32_t to, int32_t x, int32_t y) {
    for (int32_t i = from; i < to; ++i) {
        const uint8_t* shape = diagram + static_cast<size_t>(i) * kDiagramRecordBytes;
        if (shape[kShapeKind] != kPhiShape || shape[kShapeState] == kDeletedShape) continue;
        const int32_t left = bytes::load_i32(shape, kShapeLeft), top = bytes::load_i32(shape, kShapeTop);
        const int32_t right = bytes::load_i32(shape, kShapeRight), bottom = bytes::load_i32(shape, kShapeBottom);
        if (x >= std::min(left, right) && x <= std::max(left, right) && y >= std::min(top, bottom) &&
            y <= std::max(top, bottom))
            return shape;
    }
    return nullptr;
}

// A connector with a phi gives the phi a node of its own where the phi shape at an end of its
// drawn connectors lies (a node there that shows the phi already is kept).
void PlacePhiNodes(CSimProcess* top, CKitGrid* grid, const uint8_t* diagram, int32_t shapesFrom, int32_t count,
                   int32_t unit) {
    for (CSimLink* link : top->connectors) {
        if (link == nullptr || link->phi == nullptr || link->addedByExpansion) continue;
        if (grid->FindCellByElement(link->phi) != nullptr) continue;
        for (int32_t i = kFirstDiagramShape; i < shapesFrom; ++i) {
            const uint8_t* drawn = diagram + static_cast<size_t>(i) * kDiagramRecordBytes;
            if (drawn[kShapeKind] != kConnectorShape || drawn[kShapeState] == kDeletedShape ||
                bytes::load_u16(drawn, kShapeObject) != (link->value & 0xFFFF))
                continue;
            const uint8_t* phi = PhiShapeAt(diagram, shapesFrom, count, bytes::load_i32(drawn, kShapeLeft),
                                            bytes::load_i32(drawn, kShapeTop));
            if (phi == nullptr)
                phi = PhiShapeAt(diagram, shapesFrom, count, bytes::load_i32(drawn, kShapeRight),
                                 bytes::load_i32(drawn, kShapeBottom));
            if (phi == nullptr) continue;
            const int32_t row = std::max(0, bytes::load_i32(phi, kShapeTop) / unit);
            const int32_t column = std::max(0, bytes::load_i32(phi, kShapeLeft) / unit);
            AddCellAtFreeRow(grid, row, column, link->phi);
            break;
        }
    }
}

// A connector takes the highlight colour when its drawn connector is highlighted, the normal one
// otherwise.
void ColourConnectors(CSimProcess* top, const uint8_t* diagram, int32_t shapesFrom) {
    CSimulationView* view = top->view();
    for (CSimLink* link : top->connectors) {
        if (link == nullptr || link->addedByExpansion) continue;
        for (int32_t i = kFirstDiagramShape; i < shapesFrom; ++i) {
            const uint8_t* drawn = diagram + static_cast<size_t>(i) * kDiagramRecordBytes;
            if (drawn[kShapeKind] != kConnectorShape || drawn[kShapeState] == kDeletedShape ||
                bytes::load_u16(drawn, kShapeObject) != (link->value & 0xFFFF))
                continue;
            link->colour = SimPenColour(drawn[kShapeHighlight] != 0 ? view->markedPen : view->unmarkedPen, link->colour);
            break;
        }
    }
}

CSimElement* ChildShownBy(const CSimProcess* top, int32_t objectId) {
    for (CSimElement* child : top->children)
        if (child != top->initialTask && child != top->finalTask && (child->key() & 0xFFFF) == objectId) return child;
    return nullptr;
}

}  // namespace

bool PlaceFromProcessDiagram(CSimProcess* top) {
    CSimulationView* view = top != nullptr ? top->view() : nullptr;
    if (view == nullptr || view->host.hostWindow() == 0 || view->expandedDiagram == nullptr) return false;
    std::array<uint8_t, kReplyBytes> reply{};
    SendMessageA(view->host.hostWindow(), kDiagramRecordsRequest, 0, reinterpret_cast<LPARAM>(reply.data()));
    const auto records = static_cast<HGLOBAL>(bytes::load_u32(reply.data(), kReplyRecords));
    const int32_t count = bytes::load_i32(reply.data(), kReplyCount);
    if (records == 0 || count <= 0) return false;
    const auto* diagram = static_cast<const uint8_t*>(GlobalLock(records));
    if (diagram == nullptr) return false;
    // A count beyond the block is not read past its end.
    const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(count), GlobalSize(records) / kDiagramRecordBytes));
    const int32_t unit = n > 0 ? bytes::load_i32(diagram, kDiagramUnit) : 0;
    if (unit <= 0) {
        GlobalUnlock(records);
        return false;
    }
    top->ownGrid = std::make_unique<CKitGrid>(*view->expandedDiagram);
    CKitGrid* grid = top->ownGrid.get();
    const int32_t shapesFrom = std::clamp(bytes::load_i32(reply.data(), kReplyShapesFrom), kFirstDiagramShape, n);
    int32_t unnamed[std::size(kUnnamedKinds)] = {};
    for (int32_t i = shapesFrom; i < n; ++i) {
        const uint8_t* shape = diagram + static_cast<size_t>(i) * kDiagramRecordBytes;
        if (PlacesNoElement(shape[kShapeKind]) || shape[kShapeState] == kDeletedShape) continue;
        if (bytes::load_u16(shape, kShapeObject) == 0) {
            for (size_t k = 0; k < std::size(kUnnamedKinds); ++k)
                if (kUnnamedKinds[k].kind == shape[kShapeKind]) ++unnamed[k];
            continue;
        }
        CSimElement* child = ChildShownBy(top, bytes::load_u16(shape, kShapeObject));
        if (child == nullptr || grid->FindCellByElement(child) != nullptr) continue;
        child->highlighted = shape[kShapeHighlight] != 0 ? 1 : 0;
        const int32_t row = std::max(0, bytes::load_i32(shape, kShapeTop) / unit);
        const int32_t column = std::max(0, bytes::load_i32(shape, kShapeLeft) / unit);
        AddCellAtFreeRow(grid, row, column, child);
    }
    PlacePhiNodes(top, grid, diagram, shapesFrom, n, unit);
    ColourConnectors(top, diagram, shapesFrom);
    GlobalUnlock(records);
    view->leftOutText = LeftOutText(unnamed);
    // The connectors of records join the placed elements.
    JobStateRecord context(sim_kind::DrawConnectors);
    SimMessage draw{nullptr, &context, sim_kind::DrawConnectors, 0, SimMessageData{}};
    top->HandleMessage(draw);
    return true;
}
