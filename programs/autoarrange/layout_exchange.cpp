// The layout exchange file: reading and cleaning the graph the caller wrote, and writing the laid
// out graph back to the same path.
#include "programs/autoarrange/tidyform_layout.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

namespace {

namespace layout_header {
constexpr size_t size = 12;
constexpr size_t node_count = 0;
constexpr size_t link_count = 4;
constexpr size_t notify = 8;
}  // namespace layout_header

namespace layout_node {
constexpr size_t size = 16;
constexpr size_t element = 0;
constexpr size_t row = 4;
constexpr size_t column = 8;
constexpr size_t kind = 12;
}  // namespace layout_node

namespace layout_link {
constexpr size_t size = 20;
constexpr size_t from = 0;
constexpr size_t to = 4;
constexpr size_t connector = 8;
constexpr size_t extra = 12;
constexpr size_t type = 16;
}  // namespace layout_link

bool IsBranchType(int32_t type) { return type == 1 || type == 2; }

}  // namespace

LayoutRead TidyformLayout::ReadLayoutBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) return LayoutRead::NotOpened;
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) return LayoutRead::NotOpened;
    return LayoutRead::Read;
}

LayoutRead TidyformLayout::LoadLayout(const std::vector<uint8_t>& bytes) {
    FreeLayout();
    if (bytes.size() < layout_header::size) return LayoutRead::Short;
    const int32_t nodes = bytes::load_i32(bytes.data(), layout_header::node_count);
    const int32_t links = bytes::load_i32(bytes.data(), layout_header::link_count);
    if (nodes < 0 || links < 0) return LayoutRead::NegativeCount;
    const uint64_t linkStart = layout_header::size + static_cast<uint64_t>(nodes) * layout_node::size;
    if (linkStart + static_cast<uint64_t>(links) * layout_link::size > bytes.size()) return LayoutRead::Short;

    notify_ = bytes::load_u32(bytes.data(), layout_header::notify);
    inputEntries_.resize(static_cast<size_t>(nodes));
    for (int32_t k = 0; k < nodes; ++k) {
        const uint8_t* record = bytes.data() + layout_header::size + static_cast<size_t>(k) * layout_node::size;
        LayoutEntry& entry = inputEntries_[static_cast<size_t>(k)];
        entry.element = bytes::load_i32(record, layout_node::element);
        entry.level = bytes::load_i32(record, layout_node::row);
        entry.position = bytes::load_i32(record, layout_node::column);
        entry.kind = bytes::load_i32(record, layout_node::kind);
        entry.id = k + 10;
    }
    std::set<std::pair<int32_t, int32_t>> joined;
    for (int32_t k = 0; k < links; ++k) {
        const uint8_t* record = bytes.data() + linkStart + static_cast<size_t>(k) * layout_link::size;
        LayoutLink link;
        link.from = bytes::load_i32(record, layout_link::from);
        link.to = bytes::load_i32(record, layout_link::to);
        link.connector = bytes::load_i32(record, layout_link::connector);
        link.extra = bytes::load_i32(record, layout_link::extra);
        link.type = bytes::load_i32(record, layout_link::type);
        if (link.from < 0 || link.from >= nodes || link.to < 0 || link.to >= nodes) continue;
        if (!joined.insert({link.from, link.to}).second) continue;  // the first of repeats stays
        keptLinks_.push_back(link);
    }
    for (LayoutLink& link : keptLinks_)
        if (inputEntries_[static_cast<size_t>(link.from)].kind == kLayoutDecisionKind && !IsBranchType(link.type))
            link.type = 1;
    return LayoutRead::Read;
}

LayoutRead TidyformLayout::ReadLayoutFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    const LayoutRead read = ReadLayoutBytes(path, &bytes);
    if (read != LayoutRead::Read) {
        FreeLayout();
        return read;
    }
    return LoadLayout(bytes);
}

std::vector<uint8_t> TidyformLayout::LayoutBytes() const {
    const size_t nodes = inputEntries_.size();
    const size_t links = keptLinks_.size();
    std::vector<uint8_t> bytes(layout_header::size + nodes * layout_node::size + links * layout_link::size, 0);
    bytes::store_i32(bytes.data(), layout_header::node_count, static_cast<int32_t>(nodes));
    bytes::store_i32(bytes.data(), layout_header::link_count, static_cast<int32_t>(links));
    bytes::store_u32(bytes.data(), layout_header::notify, static_cast<uint32_t>(notify_));
    for (size_t i = 0; i < nodes && i < outputEntries_.size(); ++i) {
        uint8_t* record = bytes.data() + layout_header::size + i * layout_node::size;
        const LayoutEntry& entry = outputEntries_[i];
        bytes::store_i32(record, layout_node::element, entry.element);
        bytes::store_i32(record, layout_node::row, entry.level);
        bytes::store_i32(record, layout_node::column, entry.position);
        bytes::store_i32(record, layout_node::kind, entry.kind);
    }
    // The links between placed nodes, by the placing of their targets and, for one target, in the
    // order of the kept links; the links that closed a cycle are among them.
    std::vector<int32_t> outputIndex(nodes, -1);
    for (size_t i = 0; i < outputToInput_.size(); ++i) outputIndex[static_cast<size_t>(outputToInput_[i])] = static_cast<int32_t>(i);
    uint8_t* record = bytes.data() + layout_header::size + nodes * layout_node::size;
    for (size_t i = 0; i < outputToInput_.size(); ++i) {
        for (const LayoutLink& link : keptLinks_) {
            if (link.to != outputToInput_[i]) continue;
            const int32_t from = outputIndex[static_cast<size_t>(link.from)];
            if (from < 0) continue;
            bytes::store_i32(record, layout_link::from, from);
            bytes::store_i32(record, layout_link::to, static_cast<int32_t>(i));
            bytes::store_i32(record, layout_link::connector, link.connector);
            bytes::store_i32(record, layout_link::extra, 0);
            bytes::store_i32(record, layout_link::type, link.type);
            record += layout_link::size;
        }
    }
    return bytes;
}

BOOL TidyformLayout::WriteLayoutFile(const std::string& path) const {
    // Written under a fresh name beside it and then put in the file's place, so that a failed write
    // leaves the file as the caller wrote it, and no name planted beside it (a link) is written
    // through.
    const std::vector<uint8_t> bytes = LayoutBytes();
    return WriteNativeFileAtomically(path, bytes.data(), bytes.size());
}

void TidyformLayout::FreeLayout() {
    inputEntries_.clear();
    keptLinks_.clear();
    levelLinks_.clear();
    outputEntries_.clear();
    outputLinks_.clear();
    outputToInput_.clear();
    currentLevel_.clear();
    nextLevel_.clear();
    notify_ = 0;
    levelDone_ = false;
    placedCount_ = 0;
}
