// Copy of a part of a process diagram: the top-level elements strictly inside the selection band,
// with their element and phi-use records and the links between them, go into a hidden process
// (kind 10) that paste reads from. The system clipboard only gets a picture of the band.
//
// The hidden process: none -> made by a copy (the previous one closed first) -> closed by the
// next copy or when the organisation closes; forgotten (not closed) when a new table of open
// processes is set up.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_state.h"

#include "app/base/message_boxes.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace de = diagram_element;
namespace cl = records::connector_link_table;
namespace er = records::element_record;
namespace pu = records::phi_use_record;
namespace ph = records::process_header;

namespace {

using CopyBytes = std::vector<uint8_t>;

constexpr uint8_t kClipboardProcessKind = 10;
constexpr int32_t kSourceKindAt = 242;
constexpr int32_t kTooManyProcessesMessage = 488;
constexpr uint8_t kAnnotationKind = 13;
constexpr uint8_t kPhiUseOfPhi = 6;
constexpr int32_t kNormaliseCells = 300;

// What a copy carries from the source process into the hidden one.
struct CopiedBlock {
    std::vector<CopyBytes> header;
    std::vector<CopyBytes> connectors;
    std::vector<CopyBytes> shapes;
    std::map<int32_t, CopyBytes> elements;   // element records by key
    std::map<int32_t, CopyBytes> phiUses;    // phi-use records by key
    std::map<int32_t, CopyBytes> links;      // connector links by key
    std::map<int32_t, CopyBytes> longTexts;  // texts of elements and phi uses by their source key
};

int32_t CopyInt(const CopyBytes& r, int32_t offset) { return bytes::load_i32(r.data(), static_cast<size_t>(offset)); }
void SetCopyInt(CopyBytes& r, int32_t offset, int32_t v) { bytes::store_i32(r.data(), static_cast<size_t>(offset), v); }

bool StrictlyInsideBand(const uint8_t* e, const RECT& band) {
    return ElementInt(e, de::kLeft) > band.left && ElementInt(e, de::kRight) < band.right &&
           ElementInt(e, de::kTop) > band.top && ElementInt(e, de::kBottom) < band.bottom;
}

bool ReadOneRecord(int32_t table, int32_t field, int32_t key, CopyBytes& out) {
    std::vector<CopyBytes> found;
    if (FindRecords(table, field, &key, found) != 0 || found.empty()) return false;
    out = found.front();
    return true;
}

void ReadSourceText(int32_t key, CopiedBlock& block) {
    if (key == 0 || block.longTexts.count(key)) return;
    int32_t length = 0;
    HGLOBAL text = ReadLongText(key, &length, 1);
    if (!text) return;
    CopyBytes bytesOfText;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(text))) {
        bytesOfText.assign(p, p + length);
        GlobalUnlock(text);
    }
    GlobalFree(text);
    block.longTexts[key] = std::move(bytesOfText);
}

// The records a copied shape brings; a record already taken is not taken again, except that each
// further shape of a phi raises its use count.
void CollectShapeRecords(const uint8_t* shape, CopiedBlock& block) {
    const int32_t key = ElementObjectId(shape);
    if (key == 0) return;
    const uint8_t kind = shape[de::kKind];
    if (IsPhiLikeKind(kind)) {
        auto taken = block.phiUses.find(key);
        if (taken != block.phiUses.end()) {
            if (taken->second[pu::kind.offset] == kPhiUseOfPhi)
                SetCopyInt(taken->second, pu::use_count.offset, CopyInt(taken->second, pu::use_count.offset) + 1);
            return;
        }
        CopyBytes use;
        if (!ReadOneRecord(pu::table.number, pu::key_index, key, use)) return;
        SetCopyInt(use, pu::use_count.offset, 1);
        ReadSourceText(CopyInt(use, pu::long_text.offset), block);
        block.phiUses[key] = std::move(use);
        return;
    }
    if (block.elements.count(key)) return;
    CopyBytes element;
    if (!ReadOneRecord(er::table.number, er::key_index, key, element)) return;
    if (element[er::kind.offset] == kAnnotationKind) ReadSourceText(CopyInt(element, 454), block);
    block.elements[key] = std::move(element);
}

bool PointInShapeOfLevel(const CopiedBlock& block, int32_t level, int32_t x, int32_t y) {
    for (const CopyBytes& s : block.shapes) {
        if (ElementInt(s.data(), de::kLevelId) != level) continue;
        if (ElementInt(s.data(), de::kLeft) <= x && x <= ElementInt(s.data(), de::kRight) &&
            ElementInt(s.data(), de::kTop) <= y && y <= ElementInt(s.data(), de::kBottom))
            return true;
    }
    return false;
}

void DropConnectorsOfKey(CopiedBlock& block, int32_t key) {
    auto& c = block.connectors;
    c.erase(std::remove_if(c.begin(), c.end(), [key](const CopyBytes& e) { return ElementObjectId(e.data()) == key; }),
            c.end());
}

// The links of the connectors that stay: ends that were not copied are cleared; a link whose target
// was cleared while its source was already empty goes, with its connectors.
void CollectLinks(CopiedBlock& block) {
    std::vector<int32_t> keys;
    for (const CopyBytes& c : block.connectors)
        if (const int32_t k = ElementObjectId(c.data()); k != 0) keys.push_back(k);
    for (int32_t key : keys) {
        if (block.links.count(key)) continue;
        CopyBytes link;
        if (!ReadOneRecord(cl::table.number, cl::key_index, key, link)) continue;
        if (!block.phiUses.count(CopyInt(link, cl::passes_through.offset))) SetCopyInt(link, cl::passes_through.offset, 0);
        if (!block.elements.count(CopyInt(link, cl::source.offset))) {
            SetCopyInt(link, cl::source.offset, 0);
            SetCopyInt(link, cl::source_outer.offset, 0);
        }
        if (!block.elements.count(CopyInt(link, cl::target.offset))) {
            const bool hadTargetOuter = CopyInt(link, cl::target_outer.offset) != 0;
            SetCopyInt(link, cl::target.offset, 0);
            SetCopyInt(link, cl::target_outer.offset, 0);
            if (hadTargetOuter && CopyInt(link, cl::source_outer.offset) == 0) {
                DropConnectorsOfKey(block, key);
                continue;
            }
        }
        block.links[key] = std::move(link);
    }
    // Of several links without a target that leave the same source for the same phi, one stays.
    for (auto it = block.links.begin(); it != block.links.end();) {
        const CopyBytes& l = it->second;
        bool duplicate = false;
        if (CopyInt(l, cl::target.offset) == 0) {
            const int32_t source = CopyInt(l, cl::source.offset);
            auto sourceRecord = block.elements.find(source);
            const bool fromDecision = sourceRecord != block.elements.end() && sourceRecord->second[er::kind.offset] == 8;
            for (const auto& [otherKey, o] : block.links) {
                if (otherKey == it->first) continue;
                if (CopyInt(o, cl::passes_through.offset) == CopyInt(l, cl::passes_through.offset) &&
                    CopyInt(o, cl::source_outer.offset) == CopyInt(l, cl::source_outer.offset) &&
                    CopyInt(o, cl::source.offset) == source &&
                    (!fromDecision || CopyInt(o, cl::choice.offset) == CopyInt(l, cl::choice.offset))) {
                    duplicate = true;
                    break;
                }
            }
        }
        if (duplicate) {
            DropConnectorsOfKey(block, it->first);
            it = block.links.erase(it);
        } else {
            ++it;
        }
    }
}

// Moves the block so that its top-left shape lies in the first grid cell, its offset inside the
// cell kept.
void NormaliseBlock(CopiedBlock& block) {
    const int32_t g = block.header.empty() ? 0 : CopyInt(block.header[0], de::kGridStep);
    if (g <= 0) return;
    int32_t mx = kNormaliseCells * g, my = kNormaliseCells * g;
    for (const CopyBytes& s : block.shapes) {
        mx = std::min(mx, ElementInt(s.data(), de::kLeft));
        my = std::min(my, ElementInt(s.data(), de::kTop));
    }
    const int32_t dx = g * (mx / g), dy = g * (my / g);
    auto move = [dx, dy](CopyBytes& e, bool connector) {
        SetCopyInt(e, de::kLeft, CopyInt(e, de::kLeft) - dx);
        SetCopyInt(e, de::kRight, CopyInt(e, de::kRight) - dx);
        SetCopyInt(e, de::kTop, CopyInt(e, de::kTop) - dy);
        SetCopyInt(e, de::kBottom, CopyInt(e, de::kBottom) - dy);
        if (connector && CopyInt(e, de::kElbowX) != -1) SetCopyInt(e, de::kElbowX, CopyInt(e, de::kElbowX) - dx);
    };
    for (CopyBytes& c : block.connectors) move(c, true);
    for (CopyBytes& s : block.shapes) move(s, false);
}

CopiedBlock ReadSelection(const RECT& band) {
    CopiedBlock block;
    {
        ElementArray array;
        if (!array.ok()) return block;
        for (int32_t i = 0; i < de::kFirstElement && i < array.count(); ++i)
            block.header.emplace_back(array.at(i), array.at(i) + de::kBytes);
        for (int32_t i = de::kFirstElement; i < array.count(); ++i) {
            const uint8_t* e = array.at(i);
            const bool connector = i <= array.lastConnector();
            if (IsElementDeleted(e) || ElementInt(e, de::kLevelId) != 0) continue;
            if ((e[de::kKind] == de::kConnectorKind) != connector || !StrictlyInsideBand(e, band)) continue;
            (connector ? block.connectors : block.shapes).emplace_back(e, e + de::kBytes);
        }
    }
    for (const CopyBytes& s : block.shapes) CollectShapeRecords(s.data(), block);
    // Connectors not attached at both ends to a copied shape of their level stay behind.
    auto& c = block.connectors;
    c.erase(std::remove_if(c.begin(), c.end(),
                           [&block](const CopyBytes& e) {
                               const int32_t level = ElementInt(e.data(), de::kLevelId);
                               return !PointInShapeOfLevel(block, level, ElementInt(e.data(), de::kLeft), ElementInt(e.data(), de::kTop)) ||
                                      !PointInShapeOfLevel(block, level, ElementInt(e.data(), de::kRight), ElementInt(e.data(), de::kBottom));
                           }),
            c.end());
    CollectLinks(block);
    NormaliseBlock(block);
    return block;
}

int32_t StoreCopiedText(const CopiedBlock& block, int32_t sourceKey) {
    auto found = block.longTexts.find(sourceKey);
    if (found == block.longTexts.end() || found->second.empty()) return 0;
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, found->second.size());
    if (!text) return 0;
    if (auto* p = static_cast<uint8_t*>(GlobalLock(text))) {
        std::memcpy(p, found->second.data(), found->second.size());
        GlobalUnlock(text);
    }
    const int32_t key = StoreNewLongText(&text, static_cast<int32_t>(found->second.size()), 1);
    GlobalFree(text);
    return key;
}

// Writes the block into the current (hidden) process.
void WriteBlock(CopiedBlock& block) {
    std::map<int32_t, int32_t> annotationTexts;
    for (auto& [key, use] : block.phiUses) {
        SetCopyInt(use, pu::long_text.offset, StoreCopiedText(block, CopyInt(use, pu::long_text.offset)));
        RunRepoRequest(repo_op::Add, pu::table.number, 1, 0, use.data());
    }
    for (auto& [key, element] : block.elements) {
        if (element[er::kind.offset] == kAnnotationKind) {
            const int32_t text = StoreCopiedText(block, CopyInt(element, 454));
            SetCopyInt(element, 454, text);
            annotationTexts[key] = text;
        }
        RunRepoRequest(repo_op::Add, er::table.number, 1, 1, element.data());
    }
    for (auto& [key, link] : block.links) RunRepoRequest(repo_op::Add, cl::table.number, 1, 0, link.data());
    {
        ElementArray array;
        for (int32_t i = 0; array.ok() && i < de::kFirstElement && i < array.count() && i < static_cast<int32_t>(block.header.size()); ++i)
            std::memcpy(array.at(i), block.header[static_cast<size_t>(i)].data(), de::kBytes);
    }
    const int32_t total = static_cast<int32_t>(block.connectors.size() + block.shapes.size());
    if (total > 0 && GrowElementArray(total) != 0) return;
    for (const CopyBytes& c : block.connectors) AppendDiagramElement(c.data());
    for (CopyBytes& s : block.shapes) {
        auto text = annotationTexts.find(ElementObjectId(s.data()));
        if (s[de::kKind] == kAnnotationKind && text != annotationTexts.end()) SetCopyInt(s, de::kAux1, text->second);
        AppendDiagramElement(s.data());
    }
}

}  // namespace

void CopyDiagramSelection(const RECT& band) {
    DiagramEditorState& s = DiagramEditor();
    const int32_t source = CurrentProcessId();
    if (source == 0 || band.left == -1) return;
    s.pasteMode = false;
    s.pasteKind = 0;
    s.copySource = source;
    HWND window = CurrentDiagramWindow();
    CopyBytes header(ph::size.bytes, 0);
    CopyBytes sourceHeader(ph::size.bytes, 0);
    bytes::store_padded(header.data(), ph::name.offset, ph::name.width, " ");
    header[ph::process_kind.offset] = kClipboardProcessKind;
    if (ReadCurrentProcessHeader(sourceHeader.data()) == 0) header[kSourceKindAt] = sourceHeader[ph::process_kind.offset];
    CopiedBlock block = ReadSelection(band);
    if (s.clipboardProcessId != 0) CloseProcess(s.clipboardProcessId);
    s.clipboardProcessId = 0;
    s.clipboardLoaded = false;
    if (AddProcessSlot(header.data()) != 0) {
        // Every process slot is taken: no hidden process can hold the copy.
        SelectCurrentProcess(source);
        ShowCatalogError(window, kTooManyProcessesMessage, 0);
        return;
    }
    s.clipboardProcessId = bytes::load_i32(header.data(), ph::id.offset);
    s.clipboardLoaded = true;
    HCURSOR before = SetCursor(LoadCursor(0, IDC_WAIT));
    if (SelectCurrentProcess(s.clipboardProcessId) == 0) WriteBlock(block);
    SelectCurrentProcess(source);
    SetCursor(before);
}

void ForgetClipboardProcess() {
    DiagramEditorState& s = DiagramEditor();
    s.clipboardProcessId = 0;
    s.clipboardLoaded = false;
    SetCursor(LoadCursor(0, IDC_ARROW));
}

void ReleaseClipboardProcess() {
    DiagramEditorState& s = DiagramEditor();
    if (s.clipboardProcessId != 0) CloseProcess(s.clipboardProcessId);
    s.clipboardProcessId = 0;
    s.clipboardLoaded = false;
    s.pasteMode = false;
}

int32_t ClipboardProcessId() { return DiagramEditor().clipboardProcessId; }
