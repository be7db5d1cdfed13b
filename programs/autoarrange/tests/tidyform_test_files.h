// Layout exchange files for the tests of the auto-arrange program.
#pragma once

#include "programs/autoarrange/tidyform_layout.h"

#include "platform/win32/bytes.h"
#include "platform/win32/types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A layout file: nodes (element value, kind), their rows and columns left at 7 and 9 (the program
// ignores them), and links (from, to, type, connector).
struct FileNode {
    int32_t element;
    int32_t kind = 1;
};
struct FileLink {
    int32_t from, to, type = 0, connector = 0;
};
inline std::vector<uint8_t> LayoutFile(const std::vector<FileNode>& nodes, const std::vector<FileLink>& links, uint32_t window) {
    std::vector<uint8_t> b(12 + nodes.size() * 16 + links.size() * 20, 0);
    bytes::store_i32(b.data(), 0, static_cast<int32_t>(nodes.size()));
    bytes::store_i32(b.data(), 4, static_cast<int32_t>(links.size()));
    bytes::store_u32(b.data(), 8, window);
    for (size_t i = 0; i < nodes.size(); ++i) {
        uint8_t* node = b.data() + 12 + i * 16;
        bytes::store_i32(node, 0, nodes[i].element);
        bytes::store_i32(node, 4, 7);
        bytes::store_i32(node, 8, 9);
        bytes::store_i32(node, 12, nodes[i].kind);
    }
    for (size_t k = 0; k < links.size(); ++k) {
        uint8_t* link = b.data() + 12 + nodes.size() * 16 + k * 20;
        bytes::store_i32(link, 0, links[k].from);
        bytes::store_i32(link, 4, links[k].to);
        bytes::store_i32(link, 8, links[k].connector);
        bytes::store_i32(link, 12, 55);  // the caller's extra value, written back as 0
        bytes::store_i32(link, 16, links[k].type);
    }
    return b;
}

// Three tasks in a chain, telling the window.
inline std::vector<uint8_t> ChainFile(HWND window) {
    return LayoutFile({{'A'}, {'B'}, {'C'}}, {{0, 1, 0, 501}, {1, 2, 0, 502}}, window);
}

// The whole run on the bytes: read, level, compact, the rewritten bytes.
inline std::vector<uint8_t> Arranged(const std::vector<uint8_t>& in, TidyformLayout* layout = nullptr) {
    TidyformLayout own;
    TidyformLayout& l = layout != nullptr ? *layout : own;
    EXPECT_EQ(l.LoadLayout(in), LayoutRead::Read);
    l.AssignLevels();
    l.CompactColumns();
    return l.LayoutBytes();
}

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void WriteAll(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

