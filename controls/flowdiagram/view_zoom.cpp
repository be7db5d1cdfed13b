// The zoom: one grid width that is at once the zoom in percent and the pixel size of a grid cell.
// Zooming rescales every stored coordinate (rounded by ScaleCoordinate), so undoing a zoom may leave
// an object a pixel from where it was. The view's zoom commands record each change for undo.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/edit_box.h"
#include "controls/flowdiagram/flow_control.h"
#include "platform/win32/scroll.h"

#include <algorithm>
#include <iterator>

void CMainView::SetZoom(int g, BOOL centre) {
    CQz_FlowCtrl* control = Control();
    const int old = m_gridWidth;
    if (!control || g < 1 || old < 1) return;  // a width of 0 (a damaged template) is never divided by
    // An open editor would stay at the old size and place over the rescaled diagram: the edit ends
    // first (its text is taken) and the text is then rescaled with its object.
    if (m_editor && m_editor->m_hWnd) {
        m_editor->DestroyWindow();
        m_editor = nullptr;
    }
    const float f = static_cast<float>(g) / static_cast<float>(old);
    control->SetModifiedFlag();
    m_gridWidth = g;
    control->m_template.gridWidth = g;

    for (const auto& [id, node] : control->m_nodes) {
        RECT bounds;
        if (ScaleNodeGeometry(*node, f, &bounds)) SetNodeRect(node, bounds);
    }
    for (const auto& [id, node] : control->m_nodes) {
        if (!node->IsPlainNode()) continue;
        MoveNode(node, 0, 0, FALSE);
        UpdateNode(id, FALSE);
    }
    for (const auto& [id, node] : control->m_nodes) {
        if (!node->IsLink()) continue;
        node->FollowEnds(control->m_nodes.Find(node->m_fromId), control->m_nodes.Find(node->m_toId));
        for (int i = 0; i < node->m_textCount && i < kNodeTextCount; ++i) node->LayoutText(i, g, nullptr);
    }

    Invalidate(TRUE);
    records::RecordSpan bands = control->m_template.Bands();
    if (bands.get(band_settings::enabled)) {
        int32_t width = bands.get(band_settings::titleWidth);
        ScaleCoordinate(width, f);
        bands.set(band_settings::titleWidth, static_cast<int16_t>(width));
    }
    if (CFrame* frame = Frame()) {
        frame->RecalcLayout(FALSE);
        frame->Invalidate(TRUE);
    }
    if (centre && m_selectedNode && m_hWnd) {
        const RECT shown = CRect(m_selectionRect).IsRectEmpty() ? m_selectedNode->m_rect : m_selectionRect;
        CRect client;
        GetClientRect(&client);
        auto position = [g](int rectCentre, int clientCentre) {
            return rectCentre > clientCentre ? std::min((rectCentre - clientCentre) / g * g, 32000) : 0;
        };
        m_scrollX = position((shown.left + shown.right) / 2, client.Width() / 2);
        m_scrollY = position((shown.top + shown.bottom) / 2, client.Height() / 2);
        SetScrollPos(m_hWnd, SB_HORZ, m_scrollX, TRUE);
        SetScrollPos(m_hWnd, SB_VERT, m_scrollY, TRUE);
    }
    control->EqualiseLifelines();
    RefreshZoomWindow();
    if (CFrame* frame = Frame()) frame->ShowZoom(g);
}

void CMainView::RefreshZoomWindow() {
    if (CFrame* frame = Frame(); frame && frame->m_birdsEye) frame->m_birdsEye->UpdateZoom();
}

// Reduce and Enlarge take the zoom list's previous and next value; a choice in the list takes it.
void CMainView::ZoomCommand(UINT command) {
    CFrame* frame = Frame();
    if (!frame) return;
    const int before = m_gridWidth;
    int after = before;
    const int* first = std::begin(kZoomValues);
    const int* last = std::end(kZoomValues);
    if (command == frame_command::kZoomList) {
        if (!frame->GetChosenZoom(&after)) return;
    } else if (command == frame_command::kEnlarge) {
        const int* next = std::upper_bound(first, last, before);
        if (next == last) return;
        after = *next;
    } else {
        const int* next = std::lower_bound(first, last, before);
        if (next == first) return;
        after = *(next - 1);
    }
    SetZoom(after, TRUE);
    frame->ShowZoom(m_gridWidth);
    if (m_gridWidth != before) m_history.RecordZoom(before, m_gridWidth, this);
}
