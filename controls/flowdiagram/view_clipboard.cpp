// The view's clipboard and printing. Copy puts the shapes inside the multi-selection (or the one
// selected shape) on the clipboard as "Node Object" with the first one's texts as plain text; cut
// then deletes what the host allows, but only after a good write. Paste adds the objects of a block
// under new ids above the largest, the first one's top-left corner on the paste point and the rest
// kept in their arrangement, each after asking the host and each one undo step. The template
// dialog opens over the diagram's template.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/node_clipboard.h"
#include "controls/flowdiagram/template_dialog.h"
#include "platform/win32/cursor.h"
#include "platform/win32/window.h"
#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"

#include <cstring>
#include <memory>
#include <vector>

std::vector<const CNode*> CMainView::CollectForClipboard(bool* cancelled) const {
    std::vector<const CNode*> chosen;
    *cancelled = false;
    const CQz_FlowCtrl* control = Control();
    if (!control) return chosen;
    if (!CRect(m_selectionRect).IsRectEmpty()) {
        // Shapes only, never a link, not even one between two shapes taken: the copy is unconnected.
        for (const auto& [id, node] : control->m_nodes)
            if (!node->IsLink() && PtInRect(&m_selectionRect, node->Centre())) chosen.push_back(node);
    } else if (m_selectedId && m_selectedNode) {
        if (m_selectedNode->IsLink()) *cancelled = true;
        else chosen.push_back(m_selectedNode);
    }
    return chosen;
}

BOOL CMainView::WriteNodesToClipboard(const std::vector<const CNode*>& nodes) {
    if (nodes.empty() || !OpenClipboard(m_hWnd)) return FALSE;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return FALSE;
    }
    const std::vector<BYTE> bytes = WriteNodeObjectBlock(nodes);
    BOOL written = FALSE;
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size())) {
        if (void* data = GlobalLock(block)) {
            std::memcpy(data, bytes.data(), bytes.size());
            GlobalUnlock(block);
        }
        written = SetClipboardData(FlowModule().NodeObjectFormat(), block) != 0;
        if (!written) GlobalFree(block);
    }
    // The first object's name and texts for other programs; left out when there is no room.
    const std::string text = NodeObjectText(*nodes.front());
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 10)) {
        if (char* data = static_cast<char*>(GlobalLock(block))) {
            std::memset(data, 0, text.size() + 10);
            std::memcpy(data, text.data(), text.size());
            GlobalUnlock(block);
        }
        if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    }
    CloseClipboard();
    return written;
}

void CMainView::CopySelection() {
    bool cancelled = false;
    const std::vector<const CNode*> chosen = CollectForClipboard(&cancelled);
    if (!cancelled && !chosen.empty()) WriteNodesToClipboard(chosen);
}

void CMainView::CutSelection() {
    CQz_FlowCtrl* control = Control();
    bool cancelled = false;
    const std::vector<const CNode*> chosen = CollectForClipboard(&cancelled);
    if (!control || cancelled || chosen.empty()) return;
    // Nothing is deleted unless it is safe on the clipboard.
    if (!WriteNodesToClipboard(chosen)) return;
    std::vector<uint16_t> ids;
    for (const CNode* node : chosen) ids.push_back(node->m_id);
    for (uint16_t id : ids) {
        CNode* node = FindNode(id);  // an earlier deletion may have taken it with its links
        if (node && control->FireAskToDeleteNode(node) && FindNode(id)) DeleteNode(id, TRUE);
    }
    m_selectedId = 0;
    m_selectedNode = nullptr;
    m_handles.clear();
    m_handleCodes.clear();
}

void CMainView::PasteNodes() {
    CQz_FlowCtrl* control = Control();
    const UINT format = FlowModule().NodeObjectFormat();
    if (!control || !IsClipboardFormatAvailable(format)) return;
    POINT at{0, 0};
    if (!CRect(m_selectionRect).IsRectEmpty()) {
        at = POINT{m_selectionRect.left, m_selectionRect.top};
    } else {
        GetCursorPos(&at);
        ::ScreenToClient(m_hWnd, &at);
        if (at.x < 1 || at.y < 1) return;  // the mouse is left of or above the window
        at.x += m_scrollX;
        at.y += m_scrollY;
    }
    if (!OpenClipboard(m_hWnd)) return;
    std::vector<std::unique_ptr<CNode>> pasted;
    BOOL read = FALSE;
    if (HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(format))) {
        if (const void* data = GlobalLock(block)) {
            read = ReadNodeObjectBlock(static_cast<const BYTE*>(data), GlobalSize(block), &pasted);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    if (!read) return;  // a damaged block adds nothing
    bool first = true;
    POINT offset{0, 0};
    for (std::unique_ptr<CNode>& object : pasted) {
        if (!control->FireAskToPasteNode(object.get())) continue;
        const uint16_t id = static_cast<uint16_t>(control->m_nodes.LargestId() + 1);
        if (id == 0) continue;  // no id left above the largest
        CNode* node = object.release();
        control->m_nodes.SetAt(id, node);
        node->m_id = id;
        node->SetView(this);
        if (first) {
            offset = POINT{at.x - node->m_rect.left, at.y - node->m_rect.top};
            first = false;
        }
        MoveNode(node, offset.x, offset.y, TRUE);
        m_history.RecordCreate(*node, this);
    }
}

void CMainView::OpenTemplateEditor(int kind, const DiagramTemplate& defaults, DiagramTemplate& current) {
    COptionTemplates dialog(kind, defaults, &current, this, this);
    dialog.DoModal();
}
