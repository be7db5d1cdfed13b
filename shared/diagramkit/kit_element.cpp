// The element base's drawing through its shape, its link lists, and the link element's label.
#include "shared/diagramkit/kit_element.h"

#include "platform/win32/gdi.h"
#include "platform/win32/strings.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_shapes.h"
#include "shared/diagramkit/slot_pool.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kElementListCapacity = 10;
constexpr float kSideGap = 0.18f;

char* LinkLabelBuffer() {
    static char buffer[CKitLinkElement::kLabelBytes] = "";
    return buffer;
}

// The link elements of a list, taken out before any of them is told anything.
template <class Visit>
void EachLinkElement(CSlotList* list, Visit visit) {
    if (list == nullptr) return;
    for (int32_t i = 0; i < list->count(); ++i) visit(list->at<CKitLinkElement>(i));
}

void CopyElementName(char* target, const char* name) {
    std::strncpy(target, name != nullptr ? name : "", CKitElement::kNameBytes - 1);
    target[CKitElement::kNameBytes - 1] = 0;
}

}  // namespace

CKitElement::CKitElement(CKitOwner* owner, CKitShape* shape)
    : shape_(shape), owner_(owner),
      incoming_(new CSlotList(owner != nullptr ? owner->KitSlotPool() : nullptr, kElementListCapacity, true)),
      outgoing_(new CSlotList(owner != nullptr ? owner->KitSlotPool() : nullptr, kElementListCapacity, true)) {}

// The link elements stay alive; they forget this end so that nothing reaches it later.
CKitElement::~CKitElement() {
    destroying_ = true;
    EachLinkElement(incoming_, [this](CKitLinkElement* link) {
        if (link != nullptr) link->forgetEnd(this);
    });
    EachLinkElement(outgoing_, [this](CKitLinkElement* link) {
        if (link != nullptr) link->forgetEnd(this);
    });
    incoming_->setOwnsItems(false);
    outgoing_->setOwnsItems(false);
    delete incoming_;
    delete outgoing_;
    if (node_ != nullptr && node_->element == this) node_->element = nullptr;
}

void CKitElement::NotifyLinks() {
    EachLinkElement(incoming_, [](CKitLinkElement* link) {
        if (link != nullptr) link->EndsChanged();
    });
    EachLinkElement(outgoing_, [](CKitLinkElement* link) {
        if (link != nullptr) link->EndsChanged();
    });
}

void CKitElement::ForgetLink(bool incoming, CKitLinkElement* link) {
    if (destroying_) return;
    (incoming ? incoming_ : outgoing_)->SlotListRemove(link);
}

RECT CKitElement::rectInCell(CKitGrid* grid, float row, float column) {
    const KitExtent e = Extent();
    const POINT topLeft = grid->CellToPixel(row + e.row, column + e.column);
    const POINT size = grid->CellToPixel(e.height, e.width);
    const POINT zero = grid->CellToPixel(0, 0);
    return RECT{topLeft.x, topLeft.y, topLeft.x + size.x - zero.x, topLeft.y + size.y - zero.y};
}

void CKitElement::DrawInCell(HDC dc, CKitGrid* grid, float row, float column) {
    if (shape_ == nullptr || grid == nullptr) return;
    const RECT r = rectInCell(grid, row, column);
    shape_->Draw(dc, r);
    if (selected_) shape_->DrawHandles(dc, r);
}

void CKitElement::DrawOutlineInCell(HDC dc, CKitGrid* grid, float row, float column) {
    if (shape_ == nullptr || grid == nullptr) return;
    const RECT r = rectInCell(grid, row, column);
    shape_->DrawOutline(dc, r);
    if (selected_) shape_->DrawHandles(dc, r);
}

void CKitElement::DrawCentred(HDC dc, CKitGrid* grid, int x, int y) {
    if (shape_ == nullptr || grid == nullptr) return;
    const KitExtent e = Extent();
    // Measured away from the origin, so the size does not depend on where the grid is scrolled.
    const POINT a = grid->CellToPixel(e.row + 10, e.column + 10);
    const POINT b = grid->CellToPixel(e.row + 10 + e.height, e.column + 10 + e.width);
    shape_->DrawCentred(dc, x, y, b.x - a.x, b.y - a.y);
}

void CKitElement::DrawHandles(HDC dc, CKitGrid* grid, float row, float column, bool on) {
    if (shape_ == nullptr || grid == nullptr) return;
    const KitExtent e = Extent();
    const POINT topLeft = grid->CellToPixel(row + e.row, column + e.column);
    const POINT bottomRight = grid->CellToPixel(row + e.row + e.height, column + e.column + e.width);
    HGDIOBJ oldPen = 0, oldBrush = 0;
    if (!on) {
        oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
        oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    }
    shape_->DrawHandles(dc, RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    if (!on) {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
    }
}

KitExtent CKitElement::PortExtent(CKitLinkElement*, int32_t) { return Extent(); }

float CKitElement::SidePosition(CKitLinkElement* link, bool after) {
    const KitExtent e = PortExtent(link, after ? 1 : 0);
    return after ? e.column + e.width + kSideGap : e.column - kSideGap;
}

void CKitElement::InitialiseWithValues(CKitObject* parent, const char* name, int32_t data, int32_t second) {
    parent_ = parent;
    CopyElementName(name_, name);
    data_ = data;
    secondValue_ = second;
}

void CKitElement::InitialiseWithPointer(CKitObject* parent, const char* name, int32_t data) {
    parent_ = parent;
    CopyElementName(name_, name);
    data_ = data;
}

CKitLinkElement::CKitLinkElement(CKitOwner* owner, CKitElement* source, CKitElement* target, COLORREF colour,
                                 uint8_t linkType)
    : colour(colour), linkType(linkType), owner_(owner), source_(source), target_(target) {
    if (source_ != nullptr) source_->OutgoingLinks()->SlotListAdd(this);
    if (target_ != nullptr) target_->IncomingLinks()->SlotListAdd(this);
}

CKitLinkElement::~CKitLinkElement() {
    if (source_ != nullptr) source_->ForgetLink(false, this);
    if (target_ != nullptr) target_->ForgetLink(true, this);
}

void CKitLinkElement::forgetEnd(CKitElement* element) {
    if (source_ == element) source_ = nullptr;
    if (target_ == element) target_ = nullptr;
}

const char* CKitLinkElement::Label(int32_t mode) {
    char* buffer = LinkLabelBuffer();
    const auto nameOf = [](CKitElement* e) -> std::string { return e != nullptr ? e->Name() : ""; };
    // A long name is cut to the label's room.
    if (mode == 0) lstrcpynA(buffer, ("Source : " + nameOf(source_)).c_str(), kLabelBytes);
    else if (mode == 1) lstrcpynA(buffer, ("Target : " + nameOf(target_)).c_str(), kLabelBytes);
    else if (mode == 2) buffer[0] = 0;
    return buffer;
}
