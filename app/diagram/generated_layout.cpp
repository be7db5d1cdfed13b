// Draws the diagram of a process that a library generated: its element records (table 15) and
// connector links (table 17) become shapes and connectors of the element array. This version lays
// out the top level only, as a left-to-right flow: an element's column follows its longest path
// from the start, elements of one column stack downwards, a flow through a phi gets a phi shape in
// the column between its ends. Connectors come first in the array, then shapes, as the array's
// order requires; when the toolbox is docked on top every record moves 23 pixels down.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"
#include "app/diagram/draw_options.h"
#include "app/base/message_boxes.h"
#include "app/store/record_walks.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace de = diagram_element;
namespace dop = draw_options;

namespace {

constexpr int32_t kToolboxShift = 23;
constexpr int32_t kLayoutArrayFullMessage = 360;

struct Node {
    int32_t key = 0;
    uint8_t kind = 0;
    uint8_t aux3 = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t width = 68, height = 40;
    int32_t elementId = 0;
};

struct Flow {
    int32_t key = 0;
    int32_t phi = 0;
    int32_t from = -1;
    int32_t to = -1;
};

// Copies of every record of a process table, read through its key index.
std::vector<std::vector<uint8_t>> ReadAllByKey(int32_t table, int32_t field) {
    std::vector<std::vector<uint8_t>> out;
    CopyRecordsInIndexOrder(table, field, out);
    return out;
}

void GroupSize(const uint8_t* options, uint8_t kind, int32_t& width, int32_t& height) {
    const int32_t group = dop::GroupOfKind(kind);
    if (group < 0) return;
    const uint8_t* g = options + dop::GroupOffset(group);
    const int32_t w = bytes::load_i32(g, dop::kDefaultWidth), h = bytes::load_i32(g, dop::kDefaultHeight);
    if (w > 0) width = w;
    height = h > 0 ? h : width;
}

std::vector<uint8_t> Shape(uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t elementId,
                           int32_t objectId, uint8_t aux3) {
    std::vector<uint8_t> e(de::kBytes, 0);
    bytes::store_i32(e.data(), de::kLeft, x1);
    bytes::store_i32(e.data(), de::kTop, y1);
    bytes::store_i32(e.data(), de::kRight, x2);
    bytes::store_i32(e.data(), de::kBottom, y2);
    bytes::store_i32(e.data(), de::kElbowX, -1);
    e[de::kKind] = kind;
    bytes::store_i32(e.data(), de::kElementId, elementId);
    bytes::store_i32(e.data(), de::kObjectId, objectId);
    e[de::kAux3] = aux3;
    return e;
}

}  // namespace

int32_t LayoutGeneratedProcess() {
    namespace er = records::element_record;
    namespace cl = records::connector_link_table;
    uint8_t options[dop::kBytes] = {};
    {
        ElementArray array;
        if (!array.ok() || array.count() < de::kFirstElement) return 0;
        std::memcpy(options, array.at(0), dop::kBytes);
    }
    int32_t nextId = NextElementId();
    const auto elements = ReadAllByKey(er::table.number, er::key_index);
    const auto links = ReadAllByKey(cl::table.number, cl::key_index);

    std::vector<Node> nodes;
    std::map<int32_t, int32_t> byKey;
    for (const auto& r : elements) {
        records::RecordView v(r.data(), er::size);
        if (v.get(er::container) != 0) continue;
        Node n;
        n.key = v.get(er::key);
        n.kind = v.get(er::kind);
        n.aux3 = v.get(er::integration_application);
        GroupSize(options, n.kind, n.width, n.height);
        byKey[n.key] = static_cast<int32_t>(nodes.size());
        nodes.push_back(n);
    }
    std::vector<Flow> flows;
    for (const auto& r : links) {
        records::RecordView v(r.data(), cl::size);
        auto from = byKey.find(v.get(cl::source)), to = byKey.find(v.get(cl::target));
        if (from == byKey.end() || to == byKey.end()) continue;
        flows.push_back({v.get(cl::key), v.get(cl::passes_through), from->second, to->second});
    }
    // Longest path from the start, bounded by the node count so that loops end.
    for (size_t pass = 0; pass < nodes.size(); ++pass) {
        bool changed = false;
        for (const Flow& f : flows) {
            if (nodes[static_cast<size_t>(f.to)].column < nodes[static_cast<size_t>(f.from)].column + 1 &&
                nodes[static_cast<size_t>(f.from)].column + 1 < static_cast<int32_t>(nodes.size())) {
                nodes[static_cast<size_t>(f.to)].column = nodes[static_cast<size_t>(f.from)].column + 1;
                changed = true;
            }
        }
        if (!changed) break;
    }
    std::map<int32_t, int32_t> rowsUsed;
    for (Node& n : nodes) {
        n.row = rowsUsed[n.column]++;
        n.elementId = nextId++;
    }
    int32_t step = bytes::load_i32(options, dop::kGridStep);
    if (step <= 0) step = 136;
    auto cellLeft = [&](int32_t column) { return column * step; };
    auto cellTop = [&](int32_t row) { return row * step; };
    auto place = [&](const Node& n, int32_t& x1, int32_t& y1) {
        x1 = cellLeft(2 * n.column) + (step - n.width) / 2;
        y1 = cellTop(n.row) + (step - n.height) / 2;
    };

    std::vector<std::vector<uint8_t>> connectors, shapes;
    int32_t phiWidth = 28, phiHeight = 28;
    GroupSize(options, de::kPhiKind, phiWidth, phiHeight);
    phiHeight = phiWidth;
    for (const Flow& f : flows) {
        const Node& a = nodes[static_cast<size_t>(f.from)];
        const Node& b = nodes[static_cast<size_t>(f.to)];
        int32_t ax, ay, bx, by;
        place(a, ax, ay);
        place(b, bx, by);
        const int32_t startX = ax + a.width, startY = ay + a.height / 2;
        const int32_t endX = bx, endY = by + b.height / 2;
        if (f.phi == 0) {
            connectors.push_back(Shape(de::kConnectorKind, startX, startY, endX, endY, nextId++, f.key, 0));
            continue;
        }
        const int32_t px = cellLeft(2 * a.column + 1) + (step - phiWidth) / 2;
        const int32_t py = startY - phiHeight / 2;
        shapes.push_back(Shape(de::kPhiKind, px, py, px + phiWidth, py + phiHeight, nextId++, f.phi, 0));
        connectors.push_back(Shape(de::kConnectorKind, startX, startY, px + 1, startY, nextId++, f.key, 0));
        connectors.push_back(Shape(de::kConnectorKind, px + phiWidth, startY, endX, endY, nextId++, f.key, 0));
    }
    for (const Node& n : nodes) {
        int32_t x, y;
        place(n, x, y);
        shapes.push_back(Shape(n.kind, x, y, x + n.width, y + n.height, n.elementId, n.key, n.aux3));
    }
    // Room for every new record first: a layout that does not fit leaves the diagram as it was.
    const int32_t added = static_cast<int32_t>(connectors.size() + shapes.size());
    if (added > 0 && GrowElementArray(added) != 0) {
        ShowCatalogError(CurrentDiagramWindow(), kLayoutArrayFullMessage, 0);
        return 1;
    }
    // The array keeps its header and whatever it held; new connectors go before its shapes.
    std::vector<std::vector<uint8_t>> kept;
    int32_t lastConnector;
    {
        ElementArray array;
        lastConnector = array.lastConnector();
        for (int32_t i = lastConnector + 1; i < array.count(); ++i) kept.emplace_back(array.at(i), array.at(i) + de::kBytes);
        array.setCounts(lastConnector + 1, lastConnector);
    }
    const bool shift = options[dop::kToolboxPlacement] == 1;
    auto append = [&](std::vector<uint8_t>& e) {
        if (shift) {
            bytes::store_i32(e.data(), de::kTop, bytes::load_i32(e.data(), de::kTop) + kToolboxShift);
            bytes::store_i32(e.data(), de::kBottom, bytes::load_i32(e.data(), de::kBottom) + kToolboxShift);
        }
        return RunRepoRequest(repo_op::Add, 14, 1, 0, e.data()).status;
    };
    for (auto& c : connectors) {
        if (append(c) == 0) ++lastConnector;
    }
    for (auto& s : kept) RunRepoRequest(repo_op::Add, 14, 1, 0, s.data());
    for (auto& s : shapes) append(s);
    ElementArray array;
    array.setCounts(array.count(), lastConnector);
    return 0;
}
