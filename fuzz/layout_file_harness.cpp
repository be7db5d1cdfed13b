// The read-back must never place an element that the old grid did not hold, place one twice, or
// join a link that the old grid did not have.
#include "fuzz/layout_file_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "platform/win32/bytes.h"
#include "programs/autoarrange/layout_exchange.h"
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
    // The auto-arrange program's reading of the same file: it arranges only what the file holds, and
    // (placing nothing yet) changes no byte.
    std::vector<uint8_t> arranged(data, data + size);
    const LayoutExchangeResult result = ArrangeLayoutBytes(arranged);
    FuzzRequire(result.status == 0 || result.status == 2, "the program answers arranged or broken");
    if (result.status == 0)
        FuzzRequire(12 + static_cast<size_t>(result.nodes) * 16 <= size, "the program arranges only the records there");
    FuzzRequire(std::equal(arranged.begin(), arranged.end(), data), "the program moves no node yet");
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
    return {{"as-written", written}, {"arranged", arranged}};
}
