// What the kit's tests (and the kit's trial window) share: an owner with its pool, elements whose
// extent, type, drawing and fill the test chooses, and a grid of named nodes.
#pragma once

#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_element.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/slot_pool.h"

#include <memory>
#include <vector>

class TestOwner : public CKitOwner {
public:
    CSlotPool* KitSlotPool() override { return &pool; }
    void KitProgressStep(int32_t kind) override { steps.push_back(kind); }
    CSlotPool pool;
    std::vector<int32_t> steps;
};

class TestElement : public CKitElement {
public:
    TestElement(CKitOwner* owner, const char* name, CKitShape* shape = nullptr, int32_t typeId = 0)
        : CKitElement(owner, shape), typeId_(typeId) {
        InitialiseWithPointer(nullptr, name, 0);
    }
    ~TestElement() override {
        if (deaths != nullptr) ++*deaths;
    }
    int32_t TypeId() override { return typeId_; }
    KitExtent Extent() override { return extent; }
    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override {
        drawnAt.push_back({row, column, grid->originX, grid->originY});
        CKitElement::DrawInCell(dc, grid, row, column);
    }

    struct Drawn {
        float row, column;
        int32_t originX, originY;
    };
    KitExtent extent{0.25f, 0.25f, 0.5f, 0.5f};
    std::vector<Drawn> drawnAt;
    int* deaths = nullptr;

private:
    int32_t typeId_;
};

// An element that paints its shape in a brush of its own colour.
class FilledElement : public TestElement {
public:
    FilledElement(CKitOwner* owner, CKitShape* shape, COLORREF colour, const char* name = "filled")
        : TestElement(owner, name, shape), colour_(colour) {}
    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override {
        HBRUSH brush = CreateSolidBrush(colour_);
        HGDIOBJ old = SelectObject(dc, brush);
        TestElement::DrawInCell(dc, grid, row, column);
        SelectObject(dc, old);
        DeleteObject(brush);
    }

private:
    COLORREF colour_;
};

// A grid over a test owner whose elements and link elements the fixture keeps and frees.
class GridFixture {
public:
    explicit GridFixture(int32_t cellSize = 40) {
        KitGridSettings settings;
        settings.cellSize = cellSize;
        settings.zoomStep = 20;
        grid = std::make_unique<CKitGrid>(&owner, settings);
    }
    ~GridFixture() {
        grid.reset();
        linkElements.clear();
        elements.clear();
    }
    TestElement* element(const char* name, int32_t typeId = 0) {
        elements.push_back(std::make_unique<TestElement>(&owner, name, nullptr, typeId));
        return elements.back().get();
    }
    CKitCell* node(int32_t row, int32_t column, const char* name = "node", int32_t typeId = 0) {
        return grid->AddCell(row, column, element(name, typeId));
    }
    CKitLink* link(CKitCell* from, CKitCell* to, uint8_t linkType = 0, COLORREF colour = 0) {
        linkElements.push_back(std::make_unique<CKitLinkElement>(&owner, from->element, to->element, colour, linkType));
        return grid->AddLink(linkElements.back().get(), from, to);
    }

    TestOwner owner;
    std::vector<std::unique_ptr<TestElement>> elements;
    std::vector<std::unique_ptr<CKitLinkElement>> linkElements;
    std::unique_ptr<CKitGrid> grid;
};
