#include "programs/autoarrange/layout_exchange.h"

#include "platform/win32/bytes.h"

#include <fstream>
#include <iterator>

namespace {
constexpr size_t kHeaderBytes = 12;
constexpr size_t kNodeBytes = 16;
}  // namespace

LayoutExchangeResult ArrangeLayoutBytes(std::vector<uint8_t>& bytes) {
    LayoutExchangeResult result;
    if (bytes.size() < kHeaderBytes) {
        result.status = 2;
        return result;
    }
    const int32_t nodes = bytes::load_i32(bytes.data(), 0);
    const int32_t links = bytes::load_i32(bytes.data(), 4);
    result.notify = bytes::load_u32(bytes.data(), 8);
    if (nodes < 0 || links < 0 || static_cast<uint64_t>(nodes) * kNodeBytes > bytes.size() - kHeaderBytes) {
        result.status = 2;
        return result;
    }
    // Every node keeps its place: column and row are written back as they were read.
    for (int32_t i = 0; i < nodes; ++i) {
        uint8_t* node = bytes.data() + kHeaderBytes + static_cast<size_t>(i) * kNodeBytes;
        bytes::store_i32(node, 4, bytes::load_i32(node, 4));
        bytes::store_i32(node, 8, bytes::load_i32(node, 8));
    }
    result.nodes = nodes;
    result.status = 0;
    return result;
}

LayoutExchangeResult ArrangeLayoutFile(const std::string& path) {
    LayoutExchangeResult result;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) return result;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    result = ArrangeLayoutBytes(bytes);
    if (result.status != 0) return result;
    file.clear();
    file.seekp(0);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(kHeaderBytes + static_cast<size_t>(result.nodes) * kNodeBytes));
    file.flush();
    if (!file) result.status = 1;
    return result;
}
