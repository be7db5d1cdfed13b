#include "shared/diagramkit/kit_editing_pane.h"

#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_element.h"
#include "shared/diagramkit/kit_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kMovedPixels = 4;
enum PaneCursor { kCursorBoth = 0, kCursorRow = 1, kCursorColumn = 2, kCursorDraw = 3 };

int32_t LowX(LPARAM lp) { return static_cast<int16_t>(LOWORD(static_cast<DWORD>(lp))); }
int32_t HighY(LPARAM lp) { return static_cast<int16_t>(HIWORD(static_cast<DWORD>(lp))); }

}  // namespace

CKitEditingPane::CKitEditingPane(CKitWindow* ownerView, CKitWindow* parent, int32_t left, int32_t top, int32_t w,
                                 int32_t h)
    : CKitScrollPane(ownerView, parent, left, top, w, h) {}

void CKitEditingPane::LoadGestureCursors(HINSTANCE module) {
    const char* const names[4] = {"INSVH", "INSHORZ", "INSVERT", "DrawCursor"};
    for (int i = 0; i < 4; ++i) cursors_[i] = LoadCursorA(module, names[i]);
}

void CKitEditingPane::ZoomCommand(int32_t command) {
    if ((command == 10 || command == 11) && content != nullptr) {
        content->Zoom(command == 10 ? 1 : -1);
        if (scroller != nullptr) scroller->SetUnitSizes(content->cellWidth, content->cellHeight);
    }
    repaint();
}


void CKitEditingPane::repaint() {
    if (window != 0) InvalidateRect(window, nullptr, TRUE);
}


LRESULT CKitEditingPane::OnLButtonDown(HWND w, UINT, WPARAM, LPARAM lp) {
    SetFocus(w);
    if (content == nullptr) return 0;
    const int32_t x = LowX(lp), y = HighY(lp);
    if (CKitLink* link = content->HitLink(x, y)) {
        beginLinkDrag(link, x, y);
        return 0;
    }
    const KitGridLineHit hit = content->HitGridLine(x, y);
    if (hit.flags != 0) {
        if (hit.flags & 1) content->InsertRows(hit.row, 1);
        if (hit.flags & 2) content->InsertColumns(hit.column, 1);
        repaint();
        return 0;
    }
    const KitCellPosition cell = content->PixelToCell(x, y);
    CKitCell* node = content->GetCellAt(cell.row, cell.column);
    if (node == nullptr || node->element == nullptr) return 0;
    press = last = POINT{x, y};
    if (dragMode == 0 || dragMode == 1) BeginNodeDrag(node);
    return 0;
}

void CKitEditingPane::BeginNodeDrag(CKitCell* node) {
    if (node == nullptr || node->element == nullptr || content == nullptr) return;
    dragMode = static_cast<uint8_t>(node->element->TypeId());
    if (dragMode == 0 || dragMode == kLinkDrag) dragMode = 1;  // never taken for a link drag
    draggedElement = node->element;
    draggedNode = node;
    dragDc = GetDC(window);
    oldDrawMode = SetROP2(dragDc, R2_NOT);
    const auto range = content->GetMovableColumnRange(0, 0, node);
    lowest = range ? static_cast<float>(range->lowest) : static_cast<float>(node->column);
    highest = range ? static_cast<float>(range->highest) : static_cast<float>(node->column);
    SetCapture(window);
    moved = false;
}

void CKitEditingPane::beginLinkDrag(CKitLink* link, int32_t x, int32_t y) {
    dragMode = kLinkDrag;
    draggedLink = link;
    dragDc = GetDC(window);
    oldDrawMode = SetROP2(dragDc, R2_NOT);
    press = last = POINT{x, y};
    lowest = link->fromColumn;
    highest = link->toColumn;
    if (link->from != nullptr && link->from->element != nullptr)
        lowest = static_cast<float>(link->from->column) + link->from->element->SidePosition(link->element, true);
    if (link->to != nullptr && link->to->element != nullptr)
        highest = static_cast<float>(link->to->column) + link->to->element->SidePosition(link->element, false);
    linkEnds[0] = content->CellToPixel(link->fromRow, link->fromColumn);
    linkEnds[1] = content->CellToPixel(link->toRow, link->toColumn);
    SetCapture(window);
    moved = false;
}

void CKitEditingPane::drawDragged(int32_t x, int32_t y) {
    if (dragDc == 0) return;
    if (dragMode == kLinkDrag) {
        for (const POINT& end : linkEnds) {
            MoveToEx(dragDc, end.x, end.y, nullptr);
            LineTo(dragDc, x, y);
        }
    } else if (draggedElement != nullptr) {
        draggedElement->DrawCentred(dragDc, content, x, y);
    }
}

void CKitEditingPane::scrollWhileDragging(int32_t x, int32_t y) {
    if (scroller == nullptr || content == nullptr || window == 0) return;
    RECT client{};
    GetClientRect(window, &client);
    const int32_t oldH = scroller->horizontalPosition, oldV = scroller->verticalPosition;
    int32_t h = oldH, v = oldV;
    if (x > client.right - content->cellWidth / 10) ++h;
    else if (x < content->cellWidth / 10 && h > 0) --h;
    if (y > client.bottom - content->cellHeight / 10) ++v;
    else if (y < content->cellHeight / 10 && v > 0) --v;
    h = std::clamp(h, 0, scroller->horizontalMaximum);
    v = std::clamp(v, 0, scroller->verticalMaximum);
    if (h == oldH && v == oldV) return;
    scroller->ScrollTo(h, v);
    const int32_t dx = (oldH - h) * scroller->horizontalUnit, dy = (oldV - v) * scroller->verticalUnit;
    for (POINT* p : {&press, &last, &linkEnds[0], &linkEnds[1]}) {
        p->x += dx;
        p->y += dy;
    }
}

LRESULT CKitEditingPane::OnMouseMove(HWND, UINT, WPARAM, LPARAM lp) {
    const int32_t x = LowX(lp), y = HighY(lp);
    if (dragMode == 0) {
        if (content == nullptr) return 0;
        const int32_t flags = content->HitGridLine(x, y).flags;
        int which = flags == 1 ? kCursorRow : flags == 2 ? kCursorColumn : flags == 3 ? kCursorBoth : kCursorDraw;
        if (content->flag != 1 && (which == kCursorRow || which == kCursorColumn))
            which = which == kCursorRow ? kCursorColumn : kCursorRow;
        if (cursors_[which] != 0) SetCursor(cursors_[which]);
        return 0;
    }
    if (moved) {
        drawDragged(last.x, last.y);  // the inverted drawing again: erased
    } else if (std::abs(x - last.x) < kMovedPixels && std::abs(y - last.y) < kMovedPixels) {
        return 0;
    }
    moved = true;
    scrollWhileDragging(x, y);
    drawDragged(x, y);
    last = POINT{x, y};
    return 0;
}

void CKitEditingPane::CancelDrag() {
    if (dragMode != 0) endDrag();
    dragMode = 0;
    moved = false;
    draggedElement = nullptr;
    draggedNode = nullptr;
    draggedLink = nullptr;
}

void CKitEditingPane::endDrag() {
    if (dragDc != 0) {
        SetROP2(dragDc, oldDrawMode);
        ReleaseDC(window, dragDc);
        dragDc = 0;
    }
    ReleaseCapture();
}

LRESULT CKitEditingPane::OnLButtonUp(HWND w, UINT, WPARAM, LPARAM lp) {
    if (dragMode == 0 || content == nullptr) return 0;
    const int32_t x = LowX(lp), y = HighY(lp);
    const KitCellPosition cell = content->PixelToCell(x, y);
    if (moved) drawDragged(last.x, last.y);
    if (dragMode == kLinkDrag) {
        CKitLink* link = draggedLink;
        dragMode = 0;
        draggedLink = nullptr;
        endDrag();
        if (link == nullptr) return 0;
        if (moved) {
            content->InvalidateLink(link, w);
            link->bendColumn = DroppedBendColumn(link, content->PixelToCellF(x, y).column);
        }
        content->SelectLink(w, link);
        content->InvalidateLink(link, w);
        return 0;
    }
    CKitCell* node = draggedNode;
    endDrag();
    if (cell.row < 0 || cell.column < 0) {
        if (node != nullptr) content->InvalidateCell(node, w);
    } else if (moved && node != nullptr && AcceptsDrop(node, cell.row, cell.column)) {
        content->InvalidateCell(node, w);
        if (CKitCell* placed = content->MoveCell(w, node, cell.row, cell.column)) {
            content->InvalidateCell(placed, w);
            content->SelectCell(w, placed);
        }
    }
    dragMode = 0;
    draggedNode = nullptr;
    draggedElement = nullptr;
    moved = false;
    if (cell.row >= 0 && cell.column >= 0)
        if (CKitCell* at = content->GetCellAt(cell.row, cell.column)) content->SelectCell(w, at);
    return 0;
}

bool CKitEditingPane::AcceptsDrop(const CKitCell*, int32_t, int32_t column) const {
    return static_cast<float>(column) >= lowest && static_cast<float>(column) <= highest;
}

float KitWholeColumnBend(const CKitLink* link, float column) {
    const float lower = std::min(link->fromColumn, link->toColumn), upper = std::max(link->fromColumn, link->toColumn);
    float bend = std::max(std::min(column, std::floor(upper)), std::floor(lower) + 1);
    if (bend < lower) bend = lower + 0.2f;
    else if (bend > upper) bend = upper - 0.2f;
    return bend;
}

float CKitEditingPane::DroppedBendColumn(const CKitLink* link, float column) const {
    // A link running right to left has its allowed range the other way round.
    const float a = std::min(link->fromColumn, link->toColumn), b = std::max(link->fromColumn, link->toColumn);
    return std::clamp(std::clamp(column, std::min(lowest, highest), std::max(lowest, highest)), a, b);
}

HCURSOR CKitEditingPane::GestureCursor(int32_t lineHit) const {
    switch (lineHit) {
    case 1: return cursors_[content != nullptr && content->flag != 1 ? kCursorColumn : kCursorRow];
    case 2: return cursors_[content != nullptr && content->flag != 1 ? kCursorRow : kCursorColumn];
    case 3: return cursors_[kCursorBoth];
    default: return 0;
    }
}

LRESULT CKitEditingPane::OnRButtonDown(HWND w, UINT, WPARAM, LPARAM lp) {
    if (content == nullptr) return 0;
    const int32_t x = LowX(lp), y = HighY(lp);
    if (CKitLink* link = content->HitLink(x, y)) {
        if (link->fromRow == link->toRow) return 0;
        content->InvalidateLink(link, w);
        content->ToggleLinkBend(link, content->PixelToCellF(x, y).column);
        content->InvalidateLink(link, w);
        return 0;
    }
    const KitGridLineHit hit = content->HitGridLine(x, y);
    if (hit.flags == 0) return 0;
    if (hit.flags & 1) content->DeleteRow(hit.row);
    if (hit.flags & 2) content->DeleteColumn(hit.column);
    repaint();
    return 0;
}
