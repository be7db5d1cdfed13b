// The view's clipboard and printing in their first form. Copy puts the selected objects (the nodes
// inside the rubber band, or the selected node) on the clipboard as "Node Object": a count, then
// each object in its stored form. Paste makes a node of the same shape one grid cell further on
// for each node it finds there, with its texts and colours, after asking the host. Printing draws
// the diagram on one page of the printer chosen in the set-up (else the default one); the print preview and the
// template dialog are not in this version and say so.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/flow_module.h"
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

namespace {

constexpr const char* kPreviewNotAvailable = "Print preview is not available in this version.";
constexpr const char* kTemplatesNotAvailable = "The template editor is not available in this version.";
constexpr const char* kDiagramDocument = "Diagram";

BOOL continuePrinting(HDC, int) { return TRUE; }

}  // namespace

void CMainView::CopySelection() {
    const CQz_FlowCtrl* control = Control();
    if (!control) return;
    std::vector<const CNode*> chosen;
    if (!CRect(m_rubberBand).IsRectEmpty()) {
        for (const auto& [id, node] : control->m_nodes) {
            const POINT c = node->Centre();
            if (!node->IsLink() && PtInRect(&m_rubberBand, c)) chosen.push_back(node);
        }
    } else if (m_selectedNode && !m_selectedNode->IsLink()) {
        chosen.push_back(m_selectedNode);
    }
    if (chosen.empty()) return;
    // The links between the chosen nodes go with them.
    auto isChosen = [&](uint16_t id) {
        for (const CNode* n : chosen)
            if (n->m_id == id) return true;
        return false;
    };
    for (const auto& [id, link] : control->m_nodes)
        if (link->IsLink() && isChosen(link->m_fromId) && isChosen(link->m_toId)) chosen.push_back(link);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteCount(chosen.size());
        for (const CNode* node : chosen) ar.WriteObject(node);
        ar.Close();
    }
    const UINT size = static_cast<UINT>(file.GetLength());
    std::unique_ptr<BYTE, decltype(&free)> bytes(file.Detach(), &free);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return;
    if (void* data = GlobalLock(block)) {
        std::memcpy(data, bytes.get(), size);
        GlobalUnlock(block);
    }
    if (!OpenClipboard(m_hWnd)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(FlowModule().NodeObjectFormat(), block)) GlobalFree(block);
    CloseClipboard();
}

void CMainView::CutSelection() {
    CQz_FlowCtrl* control = Control();
    if (!control || !m_selectedNode) return;
    CopySelection();
    if (control->FireAskToDeleteNode(m_selectedNode)) DeleteNode(m_selectedId, TRUE);
}

void CMainView::PasteNodes() {
    CQz_FlowCtrl* control = Control();
    if (!control || !OpenClipboard(m_hWnd)) return;
    std::vector<BYTE> bytes;
    if (HGLOBAL block = static_cast<HGLOBAL>(GetClipboardData(FlowModule().NodeObjectFormat()))) {
        if (const void* data = GlobalLock(block)) {
            bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + GlobalSize(block));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    if (bytes.empty()) return;
    std::vector<std::unique_ptr<CNode>> pasted;
    {
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        const DWORD_PTR count = ar.ReadCount();
        for (DWORD_PTR i = 0; i < count && !ar.HasFailed(); ++i) {
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CNode));
            if (!object) break;
            bool seen = false;
            for (const auto& p : pasted) seen = seen || p.get() == object;
            if (!seen) pasted.emplace_back(static_cast<CNode*>(object));
        }
        if (ar.HasFailed()) return;
    }
    const int g = m_gridWidth;
    for (const auto& source : pasted) {
        if (source->IsLink() || !control->FireAskToPasteNode(source.get())) continue;
        const uint16_t command = control->FindShapeCommand(source->m_kind);
        const POINT c = source->Centre();
        CNode* made = command ? CreateNode(command, c.x + g, c.y + g, 0, 0) : nullptr;
        if (!made) continue;
        made->m_textCount = std::min<uint16_t>(source->m_textCount, kNodeTextCount);
        for (int i = 0; i < made->m_textCount; ++i) {
            const RECT rect = made->m_texts[i].rect;
            made->m_texts[i] = source->m_texts[i];
            made->m_texts[i].rect = rect;
            made->LayoutText(i, g, nullptr);
        }
        made->m_lineColor = source->m_lineColor;
        made->m_fillColor = source->m_fillColor;
        made->m_fillBackColor = source->m_fillBackColor;
        made->m_pattern = source->m_pattern;
        made->m_shadow = source->m_shadow;
        InvalidateNode(made);
        m_history.RecordCreate(*made, this);
    }
}

void CMainView::PrintDiagramView() {
    const CQz_FlowCtrl* control = Control();
    if (!control) return;
    char printer[256] = {};
    DWORD size = sizeof printer;
    if (m_printer.IsEmpty() && !GetDefaultPrinterA(printer, &size)) return;
    HDC dc = CreateDCA(nullptr, m_printer.IsEmpty() ? printer : static_cast<const char*>(m_printer), nullptr, nullptr);
    if (!dc) return;
    SetAbortProc(dc, &continuePrinting);
    DOCINFOA info;
    info.lpszDocName = kDiagramDocument;
    if (StartDocA(dc, &info) > 0) {
        StartPage(dc);
        for (bool links : {false, true})
            for (const auto& [id, node] : control->m_nodes)
                if (node->IsLink() == links) node->Draw(dc, 0, m_gridWidth);
        EndPage(dc);
        EndDoc(dc);
    }
    DeleteDC(dc);
}

void CMainView::ShowPrintPreview() { MessageBoxA(m_hWnd, kPreviewNotAvailable, nullptr, MB_OK | MB_ICONINFORMATION); }

void CMainView::ShowPrintSetup() {
    PRINTDLGA setup;
    setup.hwndOwner = m_hWnd;
    setup.Flags = PD_PRINTSETUP;
    if (!PrintDlgA(&setup)) return;
    // The printer chosen becomes the one the diagram prints on.
    if (setup.hDevNames) {
        if (const auto* names = static_cast<const DEVNAMES*>(GlobalLock(setup.hDevNames))) {
            const char* device = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
            m_printer = device;
            GlobalUnlock(setup.hDevNames);
        }
        GlobalFree(setup.hDevNames);
    }
    if (setup.hDevMode) GlobalFree(setup.hDevMode);
}

void CMainView::OpenTemplateEditor(int, const DiagramTemplate&, DiagramTemplate&) {
    MessageBoxA(m_hWnd, kTemplatesNotAvailable, nullptr, MB_OK | MB_ICONINFORMATION);
}
