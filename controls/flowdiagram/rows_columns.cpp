// Opening and closing rows and columns of grid cells: every object beyond a line (links never; they
// follow their nodes) moves by whole cells, or by the host's pixels, the farthest first so that no
// object is moved onto one that has yet to move. Rows also change the height of the band at the
// line, counted in rows, and a band never falls below 0 rows.
#include "controls/flowdiagram/main_view.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/flow_control.h"

#include <algorithm>
#include <utility>

std::vector<uint16_t> CMainView::ObjectsBeyond(bool columns, int at, uint16_t leaveOut) const {
    std::vector<uint16_t> ids;
    const CQz_FlowCtrl* control = Control();
    if (!control) return ids;
    for (const auto& [id, node] : control->m_nodes) {
        if (node->IsLink() || (leaveOut && id == leaveOut)) continue;
        const POINT c = node->Centre();
        if ((columns ? c.x : c.y) > at) ids.push_back(id);
    }
    return ids;
}

bool CMainView::CellLineHoldsNode(bool columns, int at) const {
    const CQz_FlowCtrl* control = Control();
    if (!control) return false;
    for (const auto& [id, node] : control->m_nodes) {
        if (!node->IsPlainNode()) continue;
        const POINT c = node->Centre();
        const int v = columns ? c.x : c.y;
        if (v > at && v < at + m_gridWidth) return true;
    }
    return false;
}

namespace {

// A selection sort in place on one edge of the objects' rectangles.
void sortByEdge(const CNodeMap& nodes, std::vector<uint16_t>& ids, bool descending, LONG RECT::*edge) {
    auto value = [&](uint16_t id) {
        const CNode* node = nodes.Find(id);
        return node ? node->m_rect.*edge : 0;
    };
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            if (descending ? value(ids[j]) > value(ids[i]) : value(ids[j]) < value(ids[i])) std::swap(ids[i], ids[j]);
}

}  // namespace

void CMainView::SortByRightEdge(std::vector<uint16_t>& ids, BOOL descending) const {
    if (const CQz_FlowCtrl* control = Control()) sortByEdge(control->m_nodes, ids, descending, &RECT::right);
}

void CMainView::SortByBottomEdge(std::vector<uint16_t>& ids, BOOL descending) const {
    if (const CQz_FlowCtrl* control = Control()) sortByEdge(control->m_nodes, ids, descending, &RECT::bottom);
}

void CMainView::ChangeBandAt(int y, int rows) {
    CQz_FlowCtrl* control = Control();
    if (!control || rows == 0) return;
    records::RecordSpan bands = control->m_template.Bands();
    if (!bands.get(band_settings::enabled)) return;
    const int count = std::clamp<int>(bands.get(band_settings::count), 0, band_settings::maxBands);
    int bottom = 0;
    for (int i = 0; i < count; ++i) {
        bottom += bands.get(band_settings::EntryRows(i)) * m_gridWidth;
        if (bottom < y - 2) continue;
        const int now = bands.get(band_settings::EntryRows(i)) + rows;
        bands.set(band_settings::EntryRows(i), static_cast<int16_t>(std::clamp(now, 0, 0x7FFF)));
        break;
    }
    if (CFrame* frame = Frame()) frame->Invalidate(TRUE);
}

void CMainView::ShiftColumns(int x, int, int cells, BOOL redraw) {
    if (!m_snap || m_gridWidth < 1) return;
    const int d = m_gridWidth * cells;
    if (cells < 0 && CellLineHoldsNode(true, x)) return;  // the column is not empty
    std::vector<uint16_t> ids = ObjectsBeyond(true, x, 0);
    SortByRightEdge(ids, d > 0);
    for (uint16_t id : ids) MoveNodeById(id, d, 0, redraw);
}

void CMainView::ShiftRows(int, int y, int cells, BOOL redraw) {
    if (!m_snap || m_gridWidth < 1) return;
    const int d = m_gridWidth * cells;
    if (cells < 0 && CellLineHoldsNode(false, y)) return;  // the row is not empty
    std::vector<uint16_t> ids = ObjectsBeyond(false, y, 0);
    SortByBottomEdge(ids, d > 0);
    for (uint16_t id : ids) MoveNodeById(id, 0, d, redraw);
    ChangeBandAt(y, cells);
}

void CMainView::InsertColumnAt(int x, int, int dx, BOOL invalidate, uint16_t leaveOut) {
    std::vector<uint16_t> ids = ObjectsBeyond(true, x, leaveOut);
    SortByRightEdge(ids, dx >= 1);
    for (uint16_t id : ids) MoveNodeById(id, dx, 0, FALSE);
    if (invalidate) Invalidate(TRUE);
}

void CMainView::InsertRowAt(int, int y, int dy, BOOL invalidate) {
    if (m_gridWidth < 1) return;
    if (dy < 0 && CellLineHoldsNode(false, y)) return;
    std::vector<uint16_t> ids = ObjectsBeyond(false, y, 0);
    SortByBottomEdge(ids, dy > 0);
    for (uint16_t id : ids) MoveNodeById(id, 0, dy, FALSE);
    ChangeBandAt(y, dy / m_gridWidth);
    if (invalidate) Invalidate(TRUE);
}
