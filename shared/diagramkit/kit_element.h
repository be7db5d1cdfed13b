// CKitElement: the first part of every element a kit grid shows (its node, shape, name, owner and
// the lists of the link elements that leave and enter it), with the operations that draw it through
// its shape. CKitLinkElement: the kit's connector element, which joins itself to the lists of its
// two ends and names them in its label. Element classes of the libraries extend both.
//
// Invariant: an element's link lists hold only live link elements: a link element takes itself out
// of both lists when it dies, and an element's death leaves its link elements alive.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"
#include "shared/diagramkit/kit_object.h"

#include <cstdint>

class CKitCell;
class CKitGrid;
class CKitLabelLayer;
class CKitLink;
class CKitShape;
class CSlotList;
class CKitLinkElement;

// Where an element (or one of its link ports) sits in its cell, in cell units.
struct KitExtent {
    float column = 0;  // offset from the cell's left edge
    float row = 0;     // offset from the cell's top edge
    float width = 0;
    float height = 0;
};

class CKitElement : public CKitObject {
public:
    static constexpr int32_t kNameBytes = 250;

    CKitElement(CKitOwner* owner, CKitShape* shape);
    ~CKitElement() override;
    CKitElement(const CKitElement&) = delete;
    CKitElement& operator=(const CKitElement&) = delete;

    virtual char* Name() { return name_; }
    virtual CKitShape* GetShape() { return shape_; }
    virtual void SetShape(CKitShape* shape) { shape_ = shape; }
    virtual void SetNode(CKitCell* node) { node_ = node; }
    // Tells every link element of the element (incoming first) that its ends changed.
    virtual void NotifyLinks();
    // Takes the link element out of the incoming list (incoming true) or the outgoing one.
    virtual void ForgetLink(bool incoming, CKitLinkElement* link);
    virtual void DrawInCell(HDC dc, CKitGrid* grid, float row, float column);
    // What the element shows over its neighbours (a box beside it), drawn after every node; nothing.
    virtual void DrawOverCells(HDC, CKitGrid*, float /*row*/, float /*column*/) {}
    // Its labels, and the marks it draws beside its shape, for the grid to place the labels clear of
    // everything drawn; none.
    virtual void CollectLabels(CKitGrid*, float /*row*/, float /*column*/, CKitLabelLayer&) {}
    virtual void DrawOutlineInCell(HDC dc, CKitGrid* grid, float row, float column);
    // The shape's outline centred on the pixel point, in the element's pixel size.
    virtual void DrawCentred(HDC dc, CKitGrid* grid, int x, int y);
    virtual void Select() { selected_ = true; }
    virtual void Deselect() { selected_ = false; }
    // The handles around the element's rectangle; `on` false erases them (drawn in white).
    virtual void DrawHandles(HDC dc, CKitGrid* grid, float row, float column, bool on = true);
    virtual int32_t TypeId() { return 0; }
    // The middle half of the cell.
    virtual KitExtent Extent() { return KitExtent{0.25f, 0.25f, 0.5f, 0.5f}; }
    // The extent that link ends and labels use for a link on that side; the element's extent.
    virtual KitExtent PortExtent(CKitLinkElement* link, int32_t side);
    // The column just after the shape (after true) or just before it, relative to the node's column.
    virtual float SidePosition(CKitLinkElement* link, bool after);
    virtual void InitialiseWithValues(CKitObject* parent, const char* name, int32_t data, int32_t second);
    virtual void InitialiseWithPointer(CKitObject* parent, const char* name, int32_t data);
    virtual CKitObject* GetParent() { return parent_; }
    virtual CKitObject* OwningProcessElement() { return nullptr; }
    // Asked by the grid's refresh, with the element's node.
    virtual void RefreshInNode(CKitCell*) {}
    virtual CKitCell* GetNode() { return node_; }
    virtual CSlotList* OutgoingLinks() { return outgoing_; }
    virtual CSlotList* IncomingLinks() { return incoming_; }
    // Only decisions answer true.
    virtual bool IsDecision() { return false; }
    // which 0 sets the link's second mark, 1 its first, 2 clears both; the kit keeps no marks.
    virtual void MarkLinkExpansion(CKitLinkElement*, CKitObject* /*mark*/, int32_t /*which*/) {}

    bool selected() const { return selected_; }
    CKitOwner* owner() const { return owner_; }
    int32_t data() const { return data_; }
    int32_t secondValue() const { return secondValue_; }

protected:
    // The element's rectangle in pixels at (row, column) of the grid.
    RECT rectInCell(CKitGrid* grid, float row, float column);

private:
    bool destroying_ = false;
    CKitCell* node_ = nullptr;
    CKitShape* shape_;
    CKitOwner* owner_;
    bool selected_ = false;
    CKitObject* parent_ = nullptr;
    char name_[kNameBytes] = {};
    int32_t data_ = 0;
    int32_t secondValue_ = 0;
    CSlotList* incoming_;
    CSlotList* outgoing_;
};

class CKitLinkElement : public CKitObject {
public:
    static constexpr size_t kLabelBytes = 84;

    // Joins the source element's outgoing list and the target element's incoming list.
    CKitLinkElement(CKitOwner* owner, CKitElement* source, CKitElement* target, COLORREF colour, uint8_t linkType);
    ~CKitLinkElement() override;
    CKitLinkElement(const CKitLinkElement&) = delete;
    CKitLinkElement& operator=(const CKitLinkElement&) = delete;

    // Mode 0 "Source : <name>", 1 "Target : <name>", 2 empty, any other the text as last made; in one
    // buffer of the library, at most 83 characters.
    virtual const char* Label(int32_t mode);
    // Told by an end element that its links changed.
    virtual void EndsChanged() {}
    // Asked by the grid's refresh, with the grid link that shows the element.
    virtual void Refresh(CKitLink*) {}
    // A link element that draws itself is drawn by Draw alone; else the kit draws it when asked to.
    virtual bool DrawsItself() { return false; }
    virtual void Draw(CKitGrid*, HDC, CKitCell* /*from*/, CKitCell* /*to*/) {}
    virtual int32_t KitDrawsIt(CKitLink*) { return 1; }
    // The pen to draw with; 0: a solid 2-pixel pen of the colour.
    virtual HPEN Pen() { return 0; }
    virtual bool ArrowWanted(CKitLink*) { return true; }
    // 2 for links whose route bends next to their source.
    virtual int32_t LinkType() { return linkType; }

    CKitElement* source() const { return source_; }
    CKitElement* target() const { return target_; }
    CKitOwner* owner() const { return owner_; }
    // An end element that dies first lets its links know.
    void forgetEnd(CKitElement* element);

    COLORREF colour;
    uint8_t visible = 1;
    uint8_t linkType;
    int32_t value = 0;

private:
    CKitOwner* owner_;
    CKitElement* source_;
    CKitElement* target_;
};
