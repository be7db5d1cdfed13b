// The "Node Object" harness. Properties: a refused block gives no object; a block read well has
// every count of every object within its array, and written again reads back to the same bytes.
#include "fuzz/node_object_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "controls/flowdiagram/node_clipboard.h"

#include <cstring>
#include <memory>

namespace {

std::string asText(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The rectangle follows from the id, so shapes of different ids stand apart: id 1 spans x 100 to
// 180, id 2 spans 200 to 280. m_lastPort is an index, not a count: 0 means one port, here on the
// right edge at half height.
std::unique_ptr<CNode> shape(uint16_t id, ShapeKindFlags kind, const char* name) {
    auto node = std::make_unique<CNode>();
    node->m_id = id;
    node->m_kind = kind;
    node->m_name = name;
    node->m_rect = RECT{100 * id, 100, 100 * id + 80, 160};
    node->m_textCount = 2;
    node->m_texts[0].text = name;
    node->m_texts[1].text = "attribute";
    node->m_partCount = 1;
    node->m_parts[0] = NodePart{node->m_rect, 0, 1};
    node->m_lastPort = 0;
    node->m_ports[0] = POINT{node->m_rect.right, 130};
    return node;
}

std::string blockOf(const std::vector<const CNode*>& nodes) { return asText(WriteNodeObjectBlock(nodes)); }

// The two pointers own the nodes while blockOf reads them through plain pointers, so both must
// live until the block is made.
std::string twoClasses() {
    auto a = shape(1, 0x02000000, "Order");
    auto b = shape(2, 0x02000000, "Line");
    return blockOf({a.get(), b.get()});
}

}  // namespace

int RunNodeObject(const uint8_t* data, size_t size) {
    std::vector<std::unique_ptr<CNode>> read;
    if (!ReadNodeObjectBlock(data, size, &read)) {
        FuzzRequire(read.empty(), "a refused block gives no object");
        return 1;
    }
    // Borrowed pointers: the objects stay owned by `read`, which must outlive the writing below.
    std::vector<const CNode*> nodes;
    for (const auto& node : read) {
        FuzzRequire(node->m_textCount <= kNodeTextCount && node->m_partCount <= kNodePartCount &&
                        node->m_lastPort >= -1 && node->m_lastPort < kConnectionPointCount,
                    "every count of an object read lies within its array");
        // The route count is held to its range for links alone; another object may carry what the
        // reader left there.
        FuzzRequire(!node->IsLink() || (node->m_routeCount >= 2 && node->m_routeCount <= kRoutePointCount),
                    "a link read has 2 to 10 route points");
        nodes.push_back(node.get());
    }
    // The input is not what the bytes are compared with. It is written once, read back and written
    // again, and the two written blocks must agree byte for byte.
    const std::vector<BYTE> first = WriteNodeObjectBlock(nodes);
    std::vector<std::unique_ptr<CNode>> again;
    FuzzRequire(ReadNodeObjectBlock(first.data(), first.size(), &again), "a block written reads back");
    FuzzRequire(again.size() == read.size(), "a block read back has as many objects");
    std::vector<const CNode*> second;
    for (const auto& node : again) second.push_back(node.get());
    FuzzRequire(WriteNodeObjectBlock(second) == first, "a block read back is written as it was");
    return 0;
}

std::vector<std::pair<std::string, std::string>> NodeObjectSeeds() {
    std::vector<std::pair<std::string, std::string>> seeds;
    auto one = shape(1, 0x02000000, "Order");
    seeds.emplace_back("one-class", blockOf({one.get()}));
    seeds.emplace_back("two-classes", twoClasses());
    auto link = std::make_unique<CNode>();
    link->m_id = 3;
    link->m_kind = 0x0080000000000000ull;
    link->m_fromId = 1;
    link->m_toId = 2;
    link->m_routeCount = 3;
    // The route runs at y 130 from the right edge of shape 1 (x 180) to the left edge of shape 2
    // (x 200). Neither shape is in this block, so the link's two ids name objects the reader does
    // not meet.
    link->m_route[0] = POINT{180, 130};
    link->m_route[1] = POINT{190, 130};
    link->m_route[2] = POINT{200, 130};
    seeds.emplace_back("a-link", blockOf({link.get()}));
    auto full = shape(4, 0x1000, "Package");
    full->m_textCount = kNodeTextCount;
    for (int i = 0; i < kNodeTextCount; ++i) full->m_texts[i].text = "t";
    full->m_partCount = kNodePartCount;
    // An index again, so the last valid value is one below the array's size, while the text and
    // part counts may equal theirs.
    full->m_lastPort = kConnectionPointCount - 1;
    seeds.emplace_back("every-array-full", blockOf({full.get()}));
    return seeds;
}

std::vector<std::pair<std::string, std::string>> NodeObjectReproducers() {
    const std::string good = twoClasses();
    std::vector<std::pair<std::string, std::string>> found;
    // The first record's text count lies 26 bytes into it, after the 4-byte count.
    std::string nine = good;
    // Low byte first: bytes 30 and 31 of the block now give 9 where shape() had set 2.
    nine[4 + 26] = 9;
    nine[4 + 27] = 0;
    found.emplace_back("text-count-9", nine);
    std::string large = good;
    // 1073741824 still fits a signed 32-bit count, so the number is positive and is wrong only
    // against the block's size, which holds two objects.
    const int32_t count = 1 << 30;
    std::memcpy(large.data(), &count, 4);
    found.emplace_back("count-larger-than-the-block", large);
    // The count still promises two objects, but the bytes end seven short of the second one's end.
    found.emplace_back("cut-short", good.substr(0, good.size() - 7));
    return found;
}
