// The read-back must never place an element that the old grid did not hold, place one twice, or
// join a link that the old grid did not have; the auto-arrange program must refuse a file whose
// counts do not fit, and lay out every node of the others on a cell of its own.
#include "fuzz/layout_file_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "platform/win32/bytes.h"
#include "programs/autoarrange/tidyform_layout.h"
#include "platform/win32/files.h"
#include "shared/diagramkit/kit_element.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/diagramkit/slot_pool.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

namespace {

class LayoutOwner : public CKitOwner {
public:
    CSlotPool* KitSlotPool() override { return &pool; }
    CSlotPool pool;
};

class LayoutElement : public CKitElement {
public:
    LayoutElement(CKitOwner* owner, bool decision) : CKitElement(owner, nullptr), decision_(decision) {}
    int32_t TypeId() override { return 1; }
    bool IsDecision() override { return decision_; }

private:
    bool decision_;
};

// Four nodes (the third a decision) and three links, one bending next to its source.
struct LayoutGraph {
    LayoutOwner owner;
    std::vector<std::unique_ptr<LayoutElement>> elements;
    std::vector<std::unique_ptr<CKitLinkElement>> links;
    std::unique_ptr<CKitGrid> grid;

    LayoutGraph() {
        grid = std::make_unique<CKitGrid>(&owner, KitGridSettings{});
        std::vector<CKitCell*> cells;
        for (int i = 0; i < 4; ++i) {
            elements.push_back(std::make_unique<LayoutElement>(&owner, i == 2));
            cells.push_back(grid->AddCell(i, i % 2, elements.back().get()));
        }
        const int joins[3][3] = {{0, 1, 0}, {1, 2, 2}, {2, 3, 1}};
        for (const auto& j : joins) {
            links.push_back(std::make_unique<CKitLinkElement>(&owner, cells[j[0]]->element, cells[j[1]]->element, 0,
                                                              static_cast<uint8_t>(j[2])));
            grid->AddLink(links.back().get(), cells[j[0]], cells[j[1]]);
        }
    }
    ~LayoutGraph() {
        grid.reset();
        links.clear();
        elements.clear();
    }
};

}  // namespace

int RunLayoutFileInput(const std::string& folder, const uint8_t* data, size_t size) {
    LayoutGraph graph;
    const std::string path = folder + "input.lYT";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    CKitGrid fresh(*graph.grid);
    HFILE file = _lopen(path.c_str(), 0);
    FuzzRequire(file != HFILE_ERROR, "the input file opens");
    FuzzRequire(ReadLayoutFile(&fresh, file, graph.grid.get()) == 0, "the read-back answers 0");
    _lclose(file);
    std::set<const CKitElement*> placed;
    for (int32_t i = 0; i < fresh.nodes()->count(); ++i) {
        const CKitElement* element = fresh.nodes()->at<CKitCell>(i)->element;
        FuzzRequire(graph.grid->FindCellByElement(element) != nullptr, "a placed element is one of the grid's");
        FuzzRequire(placed.insert(element).second, "no element is placed twice");
    }
    for (int32_t i = 0; i < fresh.links()->count(); ++i) {
        const CKitLink* link = fresh.links()->at<CKitLink>(i);
        FuzzRequire(graph.grid->FindLinkByElements(link->from->element, link->to->element) != nullptr,
                    "a joined link is one of the grid's");
    }
    // The auto-arrange program's reading of the same file: it takes only files whose counts fit
    // their size, and lays out every node once, each on a cell of its own, with every kept link
    // written back between placed nodes.
    TidyformLayout layout;
    const std::vector<uint8_t> input(data, data + size);
    const LayoutRead read = layout.LoadLayout(input);
    if (read != LayoutRead::Read) {
        FuzzRequire(read == LayoutRead::Short || read == LayoutRead::NegativeCount, "a refusal says why");
        FuzzRequire(layout.nodeCount() == 0 && layout.linkCount() == 0, "a refused file keeps nothing");
        return 0;
    }
    const size_t nodes = static_cast<size_t>(layout.nodeCount());
    const size_t linksGiven = static_cast<size_t>(bytes::load_i32(data, 4));
    FuzzRequire(12 + nodes * 16 + linksGiven * 20 <= size, "the records read are in the file");
    FuzzRequire(static_cast<size_t>(layout.linkCount()) <= linksGiven, "cleaning keeps at most the links given");
    layout.AssignLevels();
    layout.CompactColumns();
    const std::vector<uint8_t> out = layout.LayoutBytes();
    FuzzRequire(out.size() == 12 + nodes * 16 + static_cast<size_t>(layout.linkCount()) * 20, "the rewrite has its size");
    std::multiset<int32_t> given, written;
    std::set<std::pair<int32_t, int32_t>> cells;
    for (size_t i = 0; i < nodes; ++i) {
        given.insert(bytes::load_i32(data, 12 + 16 * i));
        const uint8_t* record = out.data() + 12 + 16 * i;
        written.insert(bytes::load_i32(record, 0));
        const int32_t row = bytes::load_i32(record, 4), column = bytes::load_i32(record, 8);
        FuzzRequire(row >= 1 && column >= 1, "every node is placed");
        FuzzRequire(cells.insert({row, column}).second, "no two nodes share a cell");
    }
    FuzzRequire(given == written, "every node is written once");
    for (size_t k = 0; k < static_cast<size_t>(layout.linkCount()); ++k) {
        const uint8_t* record = out.data() + 12 + nodes * 16 + 20 * k;
        const int32_t from = bytes::load_i32(record, 0), to = bytes::load_i32(record, 4);
        FuzzRequire(from >= 0 && static_cast<size_t>(from) < nodes && to >= 0 && static_cast<size_t>(to) < nodes,
                    "a written link joins two written records");
    }
    return 0;
}

std::vector<std::pair<std::string, std::string>> LayoutFileSeeds(const std::string& folder) {
    LayoutGraph graph;
    const std::string path = folder + "seed.lYT";
    HFILE file = _lcreat(path.c_str(), 0);
    WriteLayoutFile(graph.grid.get(), file, 77);
    _lclose(file);
    std::string written = FuzzFileBytes(path);
    // As the program rewrites it: the nodes in another order, on rows from 1, the second left out.
    std::string arranged = written;
    const int32_t order[4][3] = {{4, 1, 1}, {1, 2, 1}, {3, 3, 2}, {0, 0, 0}};
    for (size_t i = 0; i < std::size(order); ++i) {
        bytes::store_i32(arranged.data(), 12 + 16 * i, order[i][0]);
        bytes::store_i32(arranged.data(), 12 + 16 * i + 4, order[i][1]);
        bytes::store_i32(arranged.data(), 12 + 16 * i + 8, order[i][2]);
    }
    // A rework loop: a link back from the last node to the second.
    std::string looped = written;
    std::string back(20, '\0');
    bytes::store_i32(back.data(), 0, 3);
    bytes::store_i32(back.data(), 4, 1);
    bytes::store_i32(back.data(), 8, 9);
    looped += back;
    bytes::store_i32(looped.data(), 4, bytes::load_i32(looped.data(), 4) + 1);
    return {{"as-written", written}, {"arranged", arranged}, {"looped", looped}};
}
