// The grid's store: headers and chains, nodes and links, moves, row and column insertion and
// deletion, selection, untangling and destruction. Painting, geometry and routing are in
// kit_grid_paint.cpp.
#include "shared/diagramkit/kit_grid.h"

#include "platform/win32/window.h"
#include "shared/diagramkit/kit_element.h"
#include "shared/diagramkit/kit_labels.h"
#include "shared/diagramkit/kit_window.h"
#include "shared/diagramkit/slot_pool.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr int32_t kColumnHeaderCapacity = 5;
constexpr int32_t kGridListCapacity = 10;
constexpr int32_t kCellLinksCapacity = 3;
constexpr int32_t kMovableRightEnd = 200;
constexpr int32_t kMovableOpenEnd = 201;
constexpr int32_t kBoundsStart = 100;

bool InGridRange(int32_t index) { return index >= 0 && index <= kKitLargestGridIndex; }

template <class T>
std::vector<T*> ItemsOf(const CSlotList* list) {
    std::vector<T*> out;
    if (list == nullptr) return out;
    out.reserve(static_cast<size_t>(list->count()));
    for (int32_t i = 0; i < list->count(); ++i) out.push_back(list->at<T>(i));
    return out;
}

// The cells of a chain from its first cell, following the row or the column links.
std::vector<CKitCell*> RowChain(const CKitGridHeader* header) {
    std::vector<CKitCell*> cells;
    for (CKitCell* c = header != nullptr ? header->firstCell : nullptr; c != nullptr; c = c->nextInRow)
        cells.push_back(c);
    return cells;
}

}  // namespace

// Rows or columns: where a node and a link's ends keep their place along it, and whether links bend
// across it.
struct KitGridAxis {
    int32_t CKitCell::*place;
    float CKitLink::*from;
    float CKitLink::*to;
    bool bends;
};

namespace {
constexpr KitGridAxis kRowAxis{&CKitCell::row, &CKitLink::fromRow, &CKitLink::toRow, false};
constexpr KitGridAxis kColumnAxis{&CKitCell::column, &CKitLink::fromColumn, &CKitLink::toColumn, true};
}  // namespace

KitCellPosition KitPagePosition(int32_t page, bool acrossFirst, int32_t pageRows, int32_t pageColumns) {
    const int32_t i = page - 1;
    KitCellPosition p;
    if (acrossFirst) {
        p.row = pageColumns > 0 ? i / pageColumns : 0;
        p.column = pageColumns > 0 ? i % pageColumns : 0;
    } else {
        p.column = pageRows > 0 ? i / pageRows : 0;
        p.row = pageRows > 0 ? i % pageRows : 0;
    }
    return p;
}

CKitCell::~CKitCell() {
    if (grid != nullptr && !grid->destroying) grid->RemoveCell(this);
    if (grid != nullptr && grid->deleteElementsWithNodes && element != nullptr) {
        CKitElement* dying = element;
        element = nullptr;
        delete dying;
    }
    destroying = true;
    if (grid != nullptr && grid->links() != nullptr)
        for (CKitLink* link : ItemsOf<CKitLink>(grid->links()))
            if (link != nullptr && (link->from == this || link->to == this)) delete link;
    if (element != nullptr && element->GetNode() == this) element->SetNode(nullptr);
}

CKitLink::CKitLink(CKitGrid* grid, CKitCell* from, CKitCell* to, CKitLinkElement* element)
    : fromRow(static_cast<float>(from->row)), fromColumn(static_cast<float>(from->column)),
      toRow(static_cast<float>(to->row)), toColumn(static_cast<float>(to->column)), from(from), to(to),
      element(element), grid(grid) {}

CKitLink::~CKitLink() {
    if (grid != nullptr && !grid->destroying) grid->RemoveLink(this);
}

CKitGrid::CKitGrid(CKitOwner* owner, const KitGridSettings& settings) : owner_(owner) {
    ApplyGridSettings(settings);
    makeLists();
}

CKitGrid::CKitGrid(const CKitGrid& other) : CKitObject(), owner_(other.owner_) {
    gridPen = other.gridPen;
    CopyGridSettings(other);
    makeLists();
}

void CKitGrid::makeLists() {
    CSlotPool* pool = owner_ != nullptr ? owner_->KitSlotPool() : nullptr;
    columnHeaders_ = new CSlotList(pool, kColumnHeaderCapacity, true);
    rowHeaders_ = new CSlotList(pool, kGridListCapacity, true);
    nodes_ = new CSlotList(pool, kGridListCapacity, true);
    links_ = new CSlotList(pool, kGridListCapacity, false);
}

CKitGrid::~CKitGrid() {
    destroying = true;
    CSlotList* links = links_;
    links_ = nullptr;
    for (CKitLink* link : ItemsOf<CKitLink>(links)) delete link;
    delete links;
    delete nodes_;
    nodes_ = nullptr;
    delete columnHeaders_;
    delete rowHeaders_;
}

void CKitGrid::CopyGridSettings(const CKitGrid& other) {
    cellWidth = other.cellWidth;
    cellHeight = other.cellHeight;
    originX = other.originX;
    originY = other.originY;
    zoomStepX = other.zoomStepX;
    zoomStepY = other.zoomStepY;
    maximumCellWidth = other.maximumCellWidth;
    maximumCellHeight = other.maximumCellHeight;
    minimumCellWidth = other.minimumCellWidth;
    minimumCellHeight = other.minimumCellHeight;
    flag = other.flag;
    arrows = other.arrows;
    deleteElementsWithNodes = other.deleteElementsWithNodes;
    gridLines = other.gridLines;
}

void CKitGrid::ApplyGridSettings(const KitGridSettings& settings) {
    gridPen = settings.gridPen;
    cellWidth = cellHeight = settings.cellSize;
    zoomStepX = zoomStepY = settings.zoomStep;
    arrows = settings.arrows;
}

void CKitGrid::RefreshElements() {
    for (CKitLink* link : ItemsOf<CKitLink>(links_))
        if (link != nullptr && link->element != nullptr) link->element->Refresh(link);
    for (CKitCell* node : ItemsOf<CKitCell>(nodes_))
        if (node != nullptr && node->element != nullptr) node->element->RefreshInNode(node);
}

CKitGridHeader* CKitGrid::FindHeader(CSlotList* headers, int32_t index, int32_t* position) const {
    int32_t i = 0;
    for (; i < headers->count(); ++i) {
        CKitGridHeader* header = headers->at<CKitGridHeader>(i);
        if (header->index == index) {
            if (position != nullptr) *position = i;
            return header;
        }
        if (header->index > index) break;
    }
    if (position != nullptr) *position = i;
    return nullptr;
}

CKitGridHeader* CKitGrid::GetOrAddHeader(CSlotList* headers, int32_t index) {
    int32_t position = 0;
    if (CKitGridHeader* found = FindHeader(headers, index, &position)) return found;
    auto* header = new CKitGridHeader(index);
    if (headers->SlotListInsertAt(position, header) != 0) {
        delete header;
        return nullptr;
    }
    return header;
}

void CKitGrid::linkIntoChains(CKitCell* node, CKitGridHeader* rowHeader, CKitGridHeader* columnHeader) {
    CKitCell* previous = nullptr;
    CKitCell* next = rowHeader->firstCell;
    while (next != nullptr && next->column <= node->column) {
        previous = next;
        next = next->nextInRow;
    }
    node->nextInRow = next;
    (previous != nullptr ? previous->nextInRow : rowHeader->firstCell) = node;
    previous = nullptr;
    next = columnHeader->firstCell;
    while (next != nullptr && next->row <= node->row) {
        previous = next;
        next = next->nextInColumn;
    }
    node->nextInColumn = next;
    (previous != nullptr ? previous->nextInColumn : columnHeader->firstCell) = node;
}

void CKitGrid::unlinkFromChains(CKitCell* node) {
    if (CKitGridHeader* header = FindHeader(rowHeaders_, node->row, nullptr)) {
        for (CKitCell** link = &header->firstCell; *link != nullptr; link = &(*link)->nextInRow)
            if (*link == node) {
                *link = node->nextInRow;
                break;
            }
    }
    if (CKitGridHeader* header = FindHeader(columnHeaders_, node->column, nullptr)) {
        for (CKitCell** link = &header->firstCell; *link != nullptr; link = &(*link)->nextInColumn)
            if (*link == node) {
                *link = node->nextInColumn;
                break;
            }
    }
    node->nextInRow = node->nextInColumn = nullptr;
}

CKitCell* CKitGrid::AddCell(int32_t row, int32_t column, CKitElement* element) {
    if (!InGridRange(row) || !InGridRange(column)) return nullptr;
    CKitGridHeader* rowHeader = GetOrAddHeader(rowHeaders_, row);
    CKitGridHeader* columnHeader = GetOrAddHeader(columnHeaders_, column);
    if (rowHeader == nullptr || columnHeader == nullptr) return nullptr;
    auto* node = new CKitCell(row, column, this);
    linkIntoChains(node, rowHeader, columnHeader);
    if (nodes_->SlotListAdd(node) != 0) {
        unlinkFromChains(node);
        node->grid = nullptr;
        delete node;
        return nullptr;
    }
    AttachElement(node, element);
    return node;
}

void CKitGrid::AttachElement(CKitCell* node, CKitElement* element) {
    node->element = element;
    if (element != nullptr) element->SetNode(node);
}

CKitCell* CKitGrid::GetCellAt(int32_t row, int32_t column) const {
    for (CKitCell* c : RowChain(FindHeader(rowHeaders_, row, nullptr))) {
        if (c->column == column) return c;
        if (c->column > column) break;
    }
    return nullptr;
}

CKitCell* CKitGrid::FindCellByElement(const CKitElement* element) const {
    if (element == nullptr) return nullptr;
    for (CKitCell* node : ItemsOf<CKitCell>(nodes_))
        if (node->element == element) return node;
    return nullptr;
}

CKitLink* CKitGrid::AddLink(CKitLinkElement* element, CKitCell* from, CKitCell* to, int32_t) {
    if (from == nullptr || to == nullptr || from->element == nullptr || to->element == nullptr) return nullptr;
    if (CKitLink* existing = FindLinkByCells(from, to)) return existing;
    auto* link = new CKitLink(this, from, to, element);
    if (links_->SlotListAdd(link) != 0) {
        link->grid = nullptr;
        delete link;
        return nullptr;
    }
    return link;
}

CKitLink* CKitGrid::FindLinkByElements(const CKitElement* source, const CKitElement* target) const {
    if (source == nullptr || target == nullptr) return nullptr;
    for (CKitLink* link : ItemsOf<CKitLink>(links_))
        if (link->from->element == source && link->to->element == target) return link;
    return nullptr;
}

CKitLink* CKitGrid::FindNthLinkOfElement(const CKitLinkElement* element, int32_t n) const {
    for (CKitLink* link : ItemsOf<CKitLink>(links_))
        if (link->element == element && n-- == 0) return link;
    return nullptr;
}

CKitLink* CKitGrid::FindLinkByCells(const CKitCell* from, const CKitCell* to) const {
    for (CKitLink* link : ItemsOf<CKitLink>(links_))
        if (link->from == from && link->to == to) return link;
    return nullptr;
}

void CKitGrid::RemoveCell(CKitCell* node) {
    if (destroying || node == nullptr) return;
    unlinkFromChains(node);
    nodes_->SlotListRemove(node);
    if (selectedNode_ == node) selectedNode_ = nullptr;
}

void CKitGrid::RemoveLink(CKitLink* link) {
    if (destroying || link == nullptr || links_ == nullptr) return;
    links_->SlotListRemove(link);
    if (selectedLink_ == link) selectedLink_ = nullptr;
}

std::unique_ptr<CSlotList> CKitGrid::CollectCellLinks(const CKitCell* node, int32_t direction) const {
    auto list = std::make_unique<CSlotList>(owner_ != nullptr ? owner_->KitSlotPool() : nullptr, kCellLinksCapacity);
    for (CKitLink* link : ItemsOf<CKitLink>(links_))
        if ((direction == 1 ? link->to : link->from) == node) list->SlotListAdd(link);
    return list;
}

int32_t CKitGrid::FindFreeColumn(int32_t row, int32_t column) const {
    for (CKitCell* c : RowChain(FindHeader(rowHeaders_, row, nullptr))) {
        if (c->column == column) ++column;
        else if (c->column > column) break;
    }
    return column;
}

void CKitGrid::insertLines(const KitGridAxis& axis, CSlotList* headers, int32_t first, int32_t count) {
    if (count <= 0) return;
    for (CKitCell* node : ItemsOf<CKitCell>(nodes_))
        if (node->*axis.place >= first && node->*axis.place > kKitLargestGridIndex - count) return;  // off the grid
    for (CKitLink* link : ItemsOf<CKitLink>(links_)) {
        if (link->*axis.from >= first) link->*axis.from += count;
        if (axis.bends && link->bendColumn >= 0 && link->bendColumn >= first) link->bendColumn += count;
        if (link->*axis.to >= first) link->*axis.to += count;
    }
    for (CKitCell* node : ItemsOf<CKitCell>(nodes_))
        if (node->*axis.place >= first) node->*axis.place += count;
    for (CKitGridHeader* header : ItemsOf<CKitGridHeader>(headers))
        if (header->index >= first) header->index += count;
}

void CKitGrid::InsertRows(int32_t firstRow, int32_t count) { insertLines(kRowAxis, rowHeaders_, firstRow, count); }

void CKitGrid::InsertColumns(int32_t firstColumn, int32_t count) {
    insertLines(kColumnAxis, columnHeaders_, firstColumn, count);
}

void CKitGrid::ShiftBandRight(int32_t firstRow, int32_t firstColumn, int32_t rowCount, int32_t distance) {
    for (int32_t row = firstRow; row < firstRow + rowCount; ++row) {
        std::vector<CKitCell*> moving;
        for (CKitCell* c : RowChain(FindHeader(rowHeaders_, row, nullptr)))
            if (c->column >= firstColumn) moving.push_back(c);
        // The rightmost first, so that no node lands on one that has yet to move.
        for (auto it = moving.rbegin(); it != moving.rend(); ++it) MoveCell(0, *it, row, (*it)->column + distance);
    }
}

void CKitGrid::ShiftRowRight(int32_t row, int32_t firstColumn) {
    std::vector<CKitCell*> moving;
    for (CKitCell* c : RowChain(FindHeader(rowHeaders_, row, nullptr)))
        if (c->column >= firstColumn && c->element != nullptr) moving.push_back(c);
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) MoveCell(0, *it, row, (*it)->column + 1);
}

void CKitGrid::MakeRoomAt(int32_t row, int32_t column) {
    CKitCell* taken = GetCellAt(row, column);
    if (taken == nullptr) return;
    MoveCellKeepLinks(taken, row, FindFreeColumn(row, column + 1));
}

void CKitGrid::MakeRoomForBlock(int32_t row, int32_t column, int32_t rows, int32_t columns) {
    if (rows > 1) InsertRows(row + 1, rows - 1);
    if (columns > 1) InsertColumns(column + 1, columns - 1);
}

void CKitGrid::Compact() {
    const RECT bounds = GetBounds();
    if (bounds.right < bounds.left || bounds.bottom < bounds.top) return;
    const auto used = [](CSlotList* headers, int32_t index) {
        for (CKitGridHeader* h : ItemsOf<CKitGridHeader>(headers))
            if (h->index == index) return h->firstCell != nullptr;
        return false;
    };
    for (int32_t row = bounds.bottom; row >= 0; --row)
        if (!used(rowHeaders_, row)) DeleteRow(row);
    for (int32_t column = bounds.right; column >= 0; --column)
        if (!used(columnHeaders_, column)) DeleteColumn(column);
}

void CKitGrid::deleteLine(const KitGridAxis& axis, CSlotList* headers, int32_t line) {
    int32_t position = 0;
    CKitGridHeader* header = FindHeader(headers, line, &position);
    if (header != nullptr && header->firstCell != nullptr) return;
    if (header != nullptr) {
        headers->SlotListRemoveAt(position);
        delete header;
    }
    for (CKitLink* link : ItemsOf<CKitLink>(links_)) {
        if (link->*axis.from >= line + 1) link->*axis.from -= 1;
        if (axis.bends && link->bendColumn >= line + 1) link->bendColumn -= 1;
        if (link->*axis.to >= line + 1) link->*axis.to -= 1;
    }
    for (CKitCell* node : ItemsOf<CKitCell>(nodes_))
        if (node->*axis.place > line) node->*axis.place -= 1;
    for (CKitGridHeader* h : ItemsOf<CKitGridHeader>(headers))
        if (h->index > line) h->index -= 1;
}

void CKitGrid::DeleteRow(int32_t row) { deleteLine(kRowAxis, rowHeaders_, row); }

void CKitGrid::DeleteColumn(int32_t column) { deleteLine(kColumnAxis, columnHeaders_, column); }

CKitCell* CKitGrid::MoveCell(HWND window, CKitCell* node, int32_t row, int32_t column) {
    if (node == nullptr) return nullptr;
    CKitCell* target = GetCellAt(row, column);
    if (target == node && node->element == nullptr) return node;
    if (target != nullptr && target->element != nullptr) {
        if (window != 0) {
            RouteCellLinks(node, 0, window);
            RouteCellLinks(node, 1, window);
            InvalidateCell(node, window);
        }
        return node;
    }
    if (target != nullptr) AttachElement(target, node->element);
    else target = AddCell(row, column, node->element);
    if (target == nullptr) return node;
    target->ownerWords[0] = node->ownerWords[0];
    target->ownerWords[1] = node->ownerWords[1];
    target->ownerByte = node->ownerByte;
    target->linksReset = node->linksReset;
    if (node->element == nullptr) {
        delete target;
        return node;
    }
    for (CKitLink* link : ItemsOf<CKitLink>(links_)) {
        if (link->to == node) {
            InvalidateLink(link, window);
            link->to = target;
        }
        if (link->from == node) {
            InvalidateLink(link, window);
            link->from = target;
        }
    }
    RouteCellLinks(target, 0, window);
    RouteCellLinks(target, 1, window);
    InvalidateCell(node, window);
    InvalidateCell(target, window);
    node->element = nullptr;
    if (selectedNode_ == node) selectedNode_ = target;
    delete node;
    return target;
}

CKitCell* CKitGrid::MoveCellKeepLinks(CKitCell* node, int32_t row, int32_t column) {
    if (node == nullptr) return nullptr;
    CKitCell* moved = AddCell(row, column, node->element);
    if (moved == nullptr) return node;
    moved->linksReset = node->linksReset;
    for (CKitLink* link : ItemsOf<CKitLink>(links_)) {
        if (link->to == node) {
            link->to = moved;
            link->toColumn = static_cast<float>(column);
        }
        if (link->from == node) {
            link->from = moved;
            link->fromColumn = static_cast<float>(column) + 0.9f;
        }
    }
    node->element = nullptr;
    if (selectedNode_ == node) selectedNode_ = moved;
    delete node;
    return moved;
}

std::optional<KitColumnRange> CKitGrid::GetMovableColumnRange(int32_t, int32_t mode, const CKitCell* node) const {
    if (node == nullptr || node->element == nullptr) return std::nullopt;
    if (mode == 1) return KitColumnRange{node->column + 1, kMovableRightEnd};
    if (mode == 2) return KitColumnRange{0, node->column - 1};
    float largestFrom = 0;
    float smallestTo = 0;
    bool anyOutgoing = false;
    for (CKitLink* link : ItemsOf<CKitLink>(links_)) {
        if (link->to == node) largestFrom = std::max(largestFrom, link->fromColumn);
        if (link->from == node) {
            smallestTo = anyOutgoing ? std::min(smallestTo, link->toColumn) : link->toColumn;
            anyOutgoing = true;
        }
    }
    const float lowest = largestFrom + (largestFrom != 0 ? 1.0f : 0.0f);
    const float highest = anyOutgoing ? smallestTo - 1.0f : static_cast<float>(kMovableOpenEnd);
    return KitColumnRange{static_cast<int32_t>(lowest), static_cast<int32_t>(highest)};
}

void CKitGrid::notifySelection(HWND window, WPARAM kind, LPARAM element) const {
    if (window == 0) return;
    if (HWND parent = GetParent(window)) SendMessageA(parent, kit_msg::Selection, kind, element);
}

void CKitGrid::clearSelections(HWND window) {
    if (CKitCell* node = selectedNode_) {
        if (node->element != nullptr) node->element->Deselect();
        DrawCellHandles(node, window, false);
        InvalidateCell(node, window);
        selectedNode_ = nullptr;
    }
    if (CKitLink* link = selectedLink_) {
        link->selected = false;
        InvalidateLink(link, window);
        selectedLink_ = nullptr;
    }
}

void CKitGrid::SelectCell(HWND window, CKitCell* node) {
    clearSelections(window);
    selectedNode_ = node;
    CKitElement* element = node != nullptr ? node->element : nullptr;
    if (element != nullptr) {
        element->Select();
        DrawCellHandles(node, window, true);
    }
    notifySelection(window, 1, reinterpret_cast<LPARAM>(element));
}

void CKitGrid::SelectLink(HWND window, CKitLink* link) {
    clearSelections(window);
    if (link != nullptr) {
        link->selected = true;
        InvalidateLink(link, window);
    }
    selectedLink_ = link;
    notifySelection(window, 0, reinterpret_cast<LPARAM>(link != nullptr ? link->element : nullptr));
}

void CKitGrid::ClearSelection(HWND window) {
    clearSelections(window);
    notifySelection(window, 2, 0);
}

CKitElement* CKitGrid::GetSelectedElement() const {
    return selectedNode_ != nullptr ? selectedNode_->element : nullptr;
}

CKitLinkElement* CKitGrid::GetSelectedLinkElement() const {
    return selectedLink_ != nullptr ? selectedLink_->element : nullptr;
}

// Each backward link (its source at or right of its target's column) has its target moved to the
// first free column right of the source. A link is moved once at most, so cycles, whose last link
// can never point forward, end after one round.
int32_t CKitGrid::UntangleLinks() {
    std::set<const CKitLink*> moved;
    for (bool again = true; again;) {
        again = false;
        for (CKitLink* link : ItemsOf<CKitLink>(links_)) {
            if (link->from == link->to || moved.count(link) != 0) continue;
            if (link->from->column < link->to->column) continue;
            moved.insert(link);
            const int32_t row = link->to->row;
            MoveCellKeepLinks(link->to, row, FindFreeColumn(row, link->from->column + 1));
            again = true;
            break;
        }
    }
    return 0;
}

void CKitGrid::ToggleLinkBend(CKitLink* link, float column) {
    constexpr float kBendInset = 0.17f;
    if (link == nullptr || link->fromRow == link->toRow) return;
    if (link->bendColumn >= 0) {
        link->bendColumn = -1;
        return;
    }
    const float a = std::min(link->fromColumn, link->toColumn), b = std::max(link->fromColumn, link->toColumn);
    link->bendColumn = b - a >= 2 * kBendInset ? std::clamp(column, a + kBendInset, b - kBendInset) : (a + b) / 2;
}

RECT CKitGrid::GetBounds() const {
    // An empty grid answers left and top 100; a grid with cells answers its own smallest column and
    // row, also past 100, so a model laid in from its bounds keeps its place.
    RECT bounds{kBoundsStart, kBoundsStart, 0, 0};
    bool anyColumn = false, anyRow = false;
    for (CKitGridHeader* h : ItemsOf<CKitGridHeader>(columnHeaders_)) {
        if (h->firstCell == nullptr) continue;
        bounds.left = anyColumn ? std::min(bounds.left, h->firstCell->column) : h->firstCell->column;
        bounds.right = std::max(bounds.right, h->firstCell->column);
        anyColumn = true;
    }
    for (CKitGridHeader* h : ItemsOf<CKitGridHeader>(rowHeaders_)) {
        if (h->firstCell == nullptr) continue;
        bounds.top = anyRow ? std::min(bounds.top, h->firstCell->row) : h->firstCell->row;
        bounds.bottom = std::max(bounds.bottom, h->firstCell->row);
        anyRow = true;
    }
    return bounds;
}
