// The "Node Object" block written and read through an archive over a memory file, and the plain
// text beside it.
#include "controls/flowdiagram/node_clipboard.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kClipboardGrowth = 4096;

}  // namespace

std::vector<BYTE> WriteNodeObjectBlock(const std::vector<const CNode*>& nodes) {
    CMemFile file(kClipboardGrowth);
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<int>(nodes.size());
        for (const CNode* node : nodes) const_cast<CNode*>(node)->Serialize(ar);
        ar.Close();
    }
    const size_t size = static_cast<size_t>(file.GetLength());
    BYTE* data = file.Detach();
    std::vector<BYTE> bytes(data, data + size);
    std::free(data);
    return bytes;
}

BOOL ReadNodeObjectBlock(const BYTE* data, size_t size, std::vector<std::unique_ptr<CNode>>* out) {
    if (!out) return FALSE;
    out->clear();
    if (!data || size < 4) return FALSE;
    std::vector<BYTE> copy(data, data + size);
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    int count = 0;
    ar >> count;
    if (ar.HasFailed()) return FALSE;
    // Every record takes more than one byte: a count past the block's end is a damaged block.
    if (count > 0 && static_cast<size_t>(count) > size - 4) return FALSE;
    std::vector<std::unique_ptr<CNode>> read;
    for (int i = 0; i < count; ++i) {
        auto node = std::make_unique<CNode>();
        node->Serialize(ar);
        if (ar.HasFailed()) return FALSE;
        read.push_back(std::move(node));
    }
    out->swap(read);
    return TRUE;
}

std::string NodeObjectText(const CNode& node) {
    std::string text = node.m_name.str();
    for (int i = 0; i < node.m_textCount && i < kNodeTextCount; ++i) {
        text += "\r\n";
        text += node.m_texts[i].text.str();
    }
    return text;
}
