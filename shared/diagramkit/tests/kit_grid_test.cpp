// The grid's store: cells in sorted chains under their headers, links between nodes, rows and
// columns inserted and deleted, moves that carry links along, selection notices, untangling, bounds
// and the lifetimes of nodes, links and elements.
#include "kit_grid_fixture.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/window.h"

#include <string>

namespace {

class KitGridTest : public KitGridTestBase {
protected:
    std::vector<int32_t> headerIndexes(CSlotList* headers) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < headers->count(); ++i) out.push_back(headers->at<CKitGridHeader>(i)->index);
        return out;
    }
    std::vector<int32_t> rowChainColumns(int32_t row) {
        std::vector<int32_t> out;
        CKitGridHeader* h = grid().FindHeader(grid().rowHeaders(), row, nullptr);
        for (CKitCell* c = h != nullptr ? h->firstCell : nullptr; c != nullptr; c = c->nextInRow) out.push_back(c->column);
        return out;
    }
    std::vector<int32_t> columnChainRows(int32_t column) {
        std::vector<int32_t> out;
        CKitGridHeader* h = grid().FindHeader(grid().columnHeaders(), column, nullptr);
        for (CKitCell* c = h != nullptr ? h->firstCell : nullptr; c != nullptr; c = c->nextInColumn) out.push_back(c->row);
        return out;
    }
};

TEST_F(KitGridTest, AddCell_MakesBothHeadersAndIsFoundOnlyAtItsPlace) {
    CKitCell* node = fx().node(2, 5, "Order entry");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(headerIndexes(grid().rowHeaders()), (std::vector<int32_t>{2}));
    EXPECT_EQ(headerIndexes(grid().columnHeaders()), (std::vector<int32_t>{5}));
    struct Case {
        int32_t row, column;
        bool found;
    };
    for (const Case& c : {Case{2, 5, true}, Case{2, 4, false}, Case{2, 6, false}, Case{3, 5, false}}) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(grid().GetCellAt(c.row, c.column), c.found ? node : nullptr);
    }
    EXPECT_EQ(node->element->GetNode(), node);
    EXPECT_EQ(grid().FindCellByElement(node->element), node);
    EXPECT_EQ(grid().FindCellByElement(nullptr), nullptr);
}

TEST_F(KitGridTest, Chains_StaySortedWhateverTheOrderOfAdding) {
    for (auto [row, column] : {std::pair{1, 7}, {1, 2}, {4, 2}, {1, 5}, {0, 2}, {9, 9}}) fx().node(row, column);
    EXPECT_EQ(rowChainColumns(1), (std::vector<int32_t>{2, 5, 7}));
    EXPECT_EQ(columnChainRows(2), (std::vector<int32_t>{0, 1, 4}));
    EXPECT_EQ(headerIndexes(grid().rowHeaders()), (std::vector<int32_t>{0, 1, 4, 9}));
    EXPECT_EQ(headerIndexes(grid().columnHeaders()), (std::vector<int32_t>{2, 5, 7, 9}));
    EXPECT_EQ(grid().FindFreeColumn(1, 5), 6);
    EXPECT_EQ(grid().FindFreeColumn(1, 3), 3);
    EXPECT_EQ(grid().FindFreeColumn(1, 2), 3);
}

TEST_F(KitGridTest, AddCell_RefusesPlacesOutsideTheGrid) {
    struct Case {
        int32_t row, column;
        bool made;
    };
    for (const Case& c : {Case{0, 32000, true}, Case{32000, 0, true}, Case{0, 32001, false}, Case{-1, 0, false},
                          Case{3, -2, false}}) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(fx().node(c.row, c.column) != nullptr, c.made);
    }
    EXPECT_EQ(grid().nodes()->count(), 2);
}

TEST_F(KitGridTest, InsertColumns_MovesLinkEndsBendsNodesAndHeadersAtOrAfterTheFirst) {
    CKitCell* a = fx().node(1, 3);
    CKitCell* b = fx().node(2, 6);
    CKitLink* link = fx().link(a, b);
    link->fromColumn = 3.5f;
    link->toColumn = 6;
    link->bendColumn = 5;
    CKitLink* straight = fx().link(b, a);
    grid().InsertColumns(4, 2);
    EXPECT_FLOAT_EQ(link->fromColumn, 3.5f);
    EXPECT_FLOAT_EQ(link->toColumn, 8);
    EXPECT_FLOAT_EQ(link->bendColumn, 7);
    EXPECT_FLOAT_EQ(straight->bendColumn, -1);
    EXPECT_EQ(a->column, 3);
    EXPECT_EQ(b->column, 8);
    EXPECT_EQ(headerIndexes(grid().columnHeaders()), (std::vector<int32_t>{3, 8}));
    EXPECT_EQ(grid().GetCellAt(2, 8), b);
}

TEST_F(KitGridTest, InsertRows_MovesLinkEndsNodesAndHeadersDown) {
    CKitCell* a = fx().node(1, 1);
    CKitCell* b = fx().node(4, 2);
    CKitLink* link = fx().link(a, b);
    link->fromRow = 1.5f;
    link->toRow = 4.4f;
    grid().InsertRows(2, 3);
    EXPECT_FLOAT_EQ(link->fromRow, 1.5f);
    EXPECT_FLOAT_EQ(link->toRow, 7.4f);
    EXPECT_EQ(b->row, 7);
    EXPECT_EQ(headerIndexes(grid().rowHeaders()), (std::vector<int32_t>{1, 7}));
}

TEST_F(KitGridTest, Insertions_ThatWouldPushANodeOutOfTheGrid_ChangeNothing) {
    CKitCell* far = fx().node(0, 31999);
    grid().InsertColumns(10, 2);
    EXPECT_EQ(far->column, 31999);
    grid().InsertColumns(10, 1);
    EXPECT_EQ(far->column, 32000);
    grid().InsertRows(0, -1);
    EXPECT_EQ(far->row, 0);
}

TEST_F(KitGridTest, DeleteRow_OfAnOccupiedRowChangesNothing_OfAnEmptyOneMovesEverythingBelowUp) {
    CKitCell* top = fx().node(1, 1);
    CKitCell* low = fx().node(4, 2);
    CKitCell* lower = fx().node(6, 2);
    CKitLink* link = fx().link(top, low);
    link->fromRow = 1.6f;
    link->toRow = 4.4f;
    grid().DeleteRow(4);
    EXPECT_EQ(low->row, 4);
    EXPECT_FLOAT_EQ(link->toRow, 4.4f);
    EXPECT_EQ(headerIndexes(grid().rowHeaders()), (std::vector<int32_t>{1, 4, 6}));

    grid().InsertRows(3, 1);  // an empty row 3, with a header for the row that was there
    EXPECT_EQ(low->row, 5);
    grid().DeleteRow(3);
    EXPECT_EQ(top->row, 1);
    EXPECT_EQ(low->row, 4);
    EXPECT_EQ(lower->row, 6);
    EXPECT_FLOAT_EQ(link->fromRow, 1.6f);
    EXPECT_FLOAT_EQ(link->toRow, 4.4f);
    EXPECT_EQ(headerIndexes(grid().rowHeaders()), (std::vector<int32_t>{1, 4, 6}));
    EXPECT_EQ(grid().GetCellAt(4, 2), low);
}

TEST_F(KitGridTest, DeleteColumn_OfAnEmptyColumnMovesEverythingRightOfItLeft) {
    CKitCell* a = fx().node(0, 1);
    CKitCell* b = fx().node(0, 5);
    CKitLink* link = fx().link(a, b);
    link->fromColumn = 1.75f;
    link->bendColumn = 4.5f;
    link->toColumn = 5.25f;
    grid().DeleteColumn(5);  // occupied
    EXPECT_EQ(b->column, 5);
    grid().DeleteColumn(3);
    EXPECT_EQ(a->column, 1);
    EXPECT_EQ(b->column, 4);
    EXPECT_FLOAT_EQ(link->fromColumn, 1.75f);
    EXPECT_FLOAT_EQ(link->bendColumn, 3.5f);
    EXPECT_FLOAT_EQ(link->toColumn, 4.25f);
    EXPECT_EQ(headerIndexes(grid().columnHeaders()), (std::vector<int32_t>{1, 4}));
}

TEST_F(KitGridTest, AddLink_ReturnsTheExistingLinkAndRefusesMissingEnds) {
    CKitCell* a = fx().node(0, 0, "a");
    CKitCell* b = fx().node(0, 2, "b");
    CKitCell* empty = grid().AddCell(3, 3, nullptr);
    CKitLink* first = fx().link(a, b);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->bendColumn, -1);
    EXPECT_FLOAT_EQ(first->toColumn, 2);
    CKitLinkElement other(&fx().owner, a->element, b->element, 0, 0);
    EXPECT_EQ(grid().AddLink(&other, a, b), first);
    EXPECT_EQ(grid().links()->count(), 1);
    EXPECT_EQ(grid().AddLink(&other, a, nullptr), nullptr);
    EXPECT_EQ(grid().AddLink(&other, empty, b), nullptr);
    CKitLink* back = grid().AddLink(&other, b, a);
    EXPECT_NE(back, first);
    EXPECT_EQ(grid().FindLinkByElements(a->element, b->element), first);
    EXPECT_EQ(grid().FindLinkByElements(b->element, a->element), back);
    EXPECT_EQ(grid().FindLinkByElements(nullptr, a->element), nullptr);
    EXPECT_EQ(grid().FindNthLinkOfElement(&other, 0), back);
    EXPECT_EQ(grid().FindNthLinkOfElement(&other, 1), nullptr);
    EXPECT_EQ(grid().FindLinkByCells(b, a), back);
}

TEST_F(KitGridTest, MoveCellKeepLinks_CarriesTheLinksAndPutsOutgoingEndsAtColumnPlus0_9) {
    CKitCell* source = fx().node(0, 0);
    CKitCell* moving = fx().node(0, 3);
    CKitCell* target = fx().node(1, 6);
    CKitLink* in = fx().link(source, moving);
    CKitLink* out = fx().link(moving, target);
    CKitElement* element = moving->element;
    moving->linksReset = 1;
    grid().SelectCell(0, moving);
    CKitCell* moved = grid().MoveCellKeepLinks(moving, 2, 8);
    EXPECT_EQ(moved->row, 2);
    EXPECT_EQ(moved->column, 8);
    EXPECT_EQ(moved->element, element);
    EXPECT_EQ(element->GetNode(), moved);
    EXPECT_EQ(moved->linksReset, 1);
    EXPECT_EQ(in->to, moved);
    EXPECT_FLOAT_EQ(in->toColumn, 8);
    EXPECT_EQ(out->from, moved);
    EXPECT_FLOAT_EQ(out->fromColumn, 8.9f);
    EXPECT_EQ(grid().selectedNode(), moved);
    EXPECT_EQ(grid().GetCellAt(0, 3), nullptr);
    EXPECT_EQ(grid().nodes()->count(), 3);
    EXPECT_EQ(grid().links()->count(), 2);
    EXPECT_EQ(grid().MoveCellKeepLinks(nullptr, 1, 1), nullptr);
}

TEST_F(KitGridTest, MoveCell_OntoANodeWithAnElementLeavesBothInPlace) {
    CKitCell* a = fx().node(0, 0);
    CKitCell* b = fx().node(0, 1);
    EXPECT_EQ(grid().MoveCell(0, a, 0, 1), a);
    EXPECT_EQ(grid().GetCellAt(0, 0), a);
    EXPECT_EQ(grid().GetCellAt(0, 1), b);
    EXPECT_EQ(grid().MoveCell(0, nullptr, 0, 1), nullptr);
}

TEST_F(KitGridTest, MoveCell_ToAFreeOrEmptyCellTakesTheElementLinksAndOwnerValues) {
    CKitCell* a = fx().node(0, 0);
    CKitCell* b = fx().node(0, 4);
    CKitLink* link = fx().link(a, b);
    b->ownerWords[0] = 7;
    b->ownerWords[1] = 8;
    b->ownerByte = 9;
    CKitElement* element = b->element;
    CKitCell* moved = grid().MoveCell(0, b, 2, 2);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->element, element);
    EXPECT_EQ(link->to, moved);
    EXPECT_EQ(moved->ownerWords[0], 7);
    EXPECT_EQ(moved->ownerWords[1], 8);
    EXPECT_EQ(moved->ownerByte, 9);
    EXPECT_EQ(grid().GetCellAt(0, 4), nullptr);

    CKitCell* placeholder = grid().AddCell(5, 5, nullptr);
    CKitCell* again = grid().MoveCell(0, moved, 5, 5);
    EXPECT_EQ(again, placeholder);
    EXPECT_EQ(placeholder->element, element);
    EXPECT_EQ(element->GetNode(), placeholder);
    EXPECT_EQ(link->to, placeholder);
    EXPECT_EQ(grid().nodes()->count(), 2);
}

TEST_F(KitGridTest, ShiftRowRight_AndShiftBandRight_MoveTheRightmostFirst) {
    CKitElement* a = fx().node(0, 1)->element;
    CKitElement* b = fx().node(0, 2)->element;
    CKitElement* c = fx().node(0, 3)->element;
    grid().ShiftRowRight(0, 2);
    EXPECT_EQ(rowChainColumns(0), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(grid().GetCellAt(0, 1)->element, a);
    EXPECT_EQ(grid().GetCellAt(0, 3)->element, b);
    EXPECT_EQ(grid().GetCellAt(0, 4)->element, c);
    fx().node(1, 0);
    fx().node(1, 5);
    fx().node(2, 5);
    grid().ShiftBandRight(0, 3, 2, 2);
    EXPECT_EQ(rowChainColumns(0), (std::vector<int32_t>{1, 5, 6}));
    EXPECT_EQ(grid().GetCellAt(0, 6)->element, c);
    EXPECT_EQ(rowChainColumns(1), (std::vector<int32_t>{0, 7}));
    EXPECT_EQ(rowChainColumns(2), (std::vector<int32_t>{5}));
}

TEST_F(KitGridTest, MakeRoomAt_MovesOnlyTheNodeThereToTheFirstFreeCellRightOfIt) {
    CKitCell* a = fx().node(0, 1);
    CKitElement* b = fx().node(0, 2)->element;
    CKitElement* c = fx().node(0, 4)->element;
    CKitCell* below = fx().node(1, 2);
    fx().link(a, grid().GetCellAt(0, 2));
    grid().MakeRoomAt(0, 2);
    EXPECT_EQ(rowChainColumns(0), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(grid().GetCellAt(0, 3)->element, b);
    EXPECT_EQ(grid().GetCellAt(0, 4)->element, c);
    EXPECT_EQ(grid().GetCellAt(1, 2), below);
    ASSERT_EQ(grid().links()->count(), 1);
    EXPECT_EQ(grid().FindLinkByElements(a->element, b)->to, grid().GetCellAt(0, 3)) << "the link follows the node";
    grid().MakeRoomAt(0, 3);  // the next free cell lies past the node at 4, which stays
    EXPECT_EQ(rowChainColumns(0), (std::vector<int32_t>{1, 4, 5}));
    EXPECT_EQ(grid().GetCellAt(0, 4)->element, c);
    EXPECT_EQ(grid().GetCellAt(0, 5)->element, b);
    grid().MakeRoomAt(0, 0);  // a free cell: nothing moves
    EXPECT_EQ(rowChainColumns(0), (std::vector<int32_t>{1, 4, 5}));
}

TEST_F(KitGridTest, MakeRoomForBlock_FreesAllButItsTopLeftCellAndCompactClosesTheGapsAgain) {
    CKitElement* origin = fx().node(1, 1)->element;
    CKitElement* right = fx().node(1, 2)->element;
    CKitElement* below = fx().node(2, 1)->element;
    CKitElement* corner = fx().node(0, 0)->element;
    grid().MakeRoomForBlock(1, 1, 3, 4);
    EXPECT_EQ(grid().GetCellAt(1, 1)->element, origin);
    EXPECT_EQ(grid().GetCellAt(1, 5)->element, right);
    EXPECT_EQ(grid().GetCellAt(4, 1)->element, below);
    EXPECT_EQ(grid().GetCellAt(0, 0)->element, corner);
    for (int32_t row = 1; row < 4; ++row)
        for (int32_t column = 1; column < 5; ++column)
            if (row != 1 || column != 1) {
                EXPECT_EQ(grid().GetCellAt(row, column), nullptr) << row << "," << column;
            }
    grid().MakeRoomForBlock(0, 0, 1, 1);  // a block of one cell moves nothing
    EXPECT_EQ(grid().GetCellAt(1, 5)->element, right);
    fx().node(7, 9);
    grid().Compact();
    EXPECT_EQ(grid().GetCellAt(0, 0)->element, corner);
    EXPECT_EQ(grid().GetCellAt(1, 1)->element, origin);
    EXPECT_EQ(grid().GetCellAt(1, 2)->element, right);
    EXPECT_EQ(grid().GetCellAt(2, 1)->element, below);
    ASSERT_NE(grid().GetCellAt(3, 3), nullptr) << "the far node closes up too";
    EXPECT_EQ(grid().nodes()->count(), 5);
}

TEST_F(KitGridTest, Selection_NotifiesTheWindowsParentAndKeepsOneThingSelected) {
    struct Notice {
        WPARAM kind;
        LPARAM element;
    };
    static std::vector<Notice> notices;
    notices.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == 1290) notices.push_back({wp, lp});
        return DefWindowProcA(w, m, wp, lp);
    };
    wc.lpszClassName = "SelectionParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "SelectionParent", "", 0, 0, 0, 300, 300, 0, 0, 0, nullptr);
    HWND pane = CreateWindowExA(0, "SelectionParent", "", WS_CHILD, 0, 0, 300, 300, parent, 0, 0, nullptr);
    CKitCell* a = fx().node(0, 0);
    CKitCell* b = fx().node(0, 2);
    CKitLink* link = fx().link(a, b);

    grid().SelectLink(pane, link);
    EXPECT_TRUE(link->selected);
    EXPECT_EQ(grid().GetSelectedLinkElement(), link->element);
    grid().SelectCell(pane, b);
    EXPECT_FALSE(link->selected);
    EXPECT_EQ(grid().selectedLink(), nullptr);
    EXPECT_TRUE(static_cast<TestElement*>(b->element)->selected());
    EXPECT_EQ(grid().GetSelectedElement(), b->element);
    grid().SelectCell(pane, a);
    EXPECT_FALSE(static_cast<TestElement*>(b->element)->selected());
    grid().ClearSelection(pane);
    EXPECT_EQ(grid().GetSelectedElement(), nullptr);
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0].kind, 0u);
    EXPECT_EQ(notices[0].element, reinterpret_cast<LPARAM>(link->element));
    EXPECT_EQ(notices[1].kind, 1u);
    EXPECT_EQ(notices[1].element, reinterpret_cast<LPARAM>(b->element));
    EXPECT_EQ(notices[3].kind, 2u);
    EXPECT_EQ(notices[3].element, 0);
    grid().SelectCell(0, b);  // without a window nobody hears of it
    EXPECT_EQ(notices.size(), 4u);
    DestroyWindow(parent);
}

TEST_F(KitGridTest, UntangleLinks_MovesBackwardTargetsRightAndEndsOnCycles) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> nodes;  // row, column
        std::vector<std::pair<int, int>> links;          // node indexes
        std::vector<int32_t> columnsAfter;
    };
    const Case cases[] = {
        {"forward links stay", {{0, 0}, {0, 1}, {0, 2}}, {{0, 1}, {1, 2}}, {0, 1, 2}},
        {"one backward link", {{0, 3}, {0, 1}}, {{0, 1}}, {3, 4}},
        {"a rework loop of three", {{0, 0}, {0, 1}, {0, 2}}, {{0, 1}, {1, 2}, {2, 0}}, {3, 4, 5}},
        {"a self-link", {{0, 2}}, {{0, 0}}, {2}},
        {"a target in another row goes to that row's first free column", {{0, 4}, {1, 2}, {1, 5}}, {{0, 1}},
         {4, 6, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridFixture g;
        std::vector<CKitElement*> elements;
        for (auto [row, column] : c.nodes) elements.push_back(g.node(row, column)->element);
        for (auto [from, to] : c.links)
            g.link(g.grid->FindCellByElement(elements[from]), g.grid->FindCellByElement(elements[to]));
        EXPECT_EQ(g.grid->UntangleLinks(), 0);
        std::vector<int32_t> columns;
        for (CKitElement* e : elements) columns.push_back(e->GetNode()->column);
        EXPECT_EQ(columns, c.columnsAfter);
        EXPECT_EQ(g.grid->links()->count(), static_cast<int32_t>(c.links.size()));
    }
}

TEST_F(KitGridTest, GetMovableColumnRange_ByMode) {
    CKitCell* left = fx().node(0, 1);
    CKitCell* node = fx().node(0, 4);
    CKitCell* right = fx().node(1, 9);
    CKitLink* in = fx().link(left, node);
    CKitLink* out = fx().link(node, right);
    in->fromColumn = 1.75f;
    out->toColumn = 9.25f;
    struct Case {
        int32_t mode, lowest, highest;
    };
    for (const Case& c : {Case{1, 5, 200}, Case{2, 0, 3}, Case{0, 2, 8}}) {
        SCOPED_TRACE(c.mode);
        const auto range = grid().GetMovableColumnRange(0, c.mode, node);
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->lowest, c.lowest);
        EXPECT_EQ(range->highest, c.highest);
    }
    const auto alone = grid().GetMovableColumnRange(0, 0, fx().node(5, 5));
    EXPECT_EQ(alone->lowest, 0);
    EXPECT_EQ(alone->highest, 201);
    EXPECT_FALSE(grid().GetMovableColumnRange(0, 0, grid().AddCell(6, 6, nullptr)).has_value());
    EXPECT_FALSE(grid().GetMovableColumnRange(0, 1, nullptr).has_value());
}

TEST_F(KitGridTest, GetBounds_StartsFrom100And0) {
    EXPECT_EQ(grid().GetBounds().left, 100);
    EXPECT_EQ(grid().GetBounds().top, 100);
    EXPECT_EQ(grid().GetBounds().right, 0);
    EXPECT_EQ(grid().GetBounds().bottom, 0);
    fx().node(3, 7);
    fx().node(12, 2);
    const RECT r = grid().GetBounds();
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right, 7);
    EXPECT_EQ(r.bottom, 12);
}

TEST_F(KitGridTest, GetBounds_OfCellsPastColumnAndRow100_AreTheirOwn) {
    fx().node(120, 150);
    fx().node(130, 160);
    const RECT r = grid().GetBounds();
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right, 160);
    EXPECT_EQ(r.bottom, 130);
}

TEST_F(KitGridTest, DeletingANode_DeletesItsLinksButNotItsElement) {
    int deaths = 0;
    CKitCell* a = fx().node(0, 0);
    CKitCell* b = fx().node(0, 1);
    CKitCell* c = fx().node(0, 2);
    fx().link(a, b);
    CKitLink* kept = fx().link(b, c);
    static_cast<TestElement*>(a->element)->deaths = &deaths;
    CKitElement* element = a->element;
    grid().SelectCell(0, a);
    delete a;
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(element->GetNode(), nullptr);
    EXPECT_EQ(grid().selectedNode(), nullptr);
    EXPECT_EQ(grid().links()->count(), 1);
    EXPECT_EQ(grid().links()->at<CKitLink>(0), kept);
    EXPECT_EQ(grid().GetCellAt(0, 0), nullptr);
    delete kept;
    EXPECT_EQ(grid().links()->count(), 0);
}

TEST_F(KitGridTest, AGridThatDeletesElementsWithNodes_DeletesThemWhenItGoes) {
    TestOwner owner;
    int deaths = 0;
    auto grid = std::make_unique<CKitGrid>(&owner, KitGridSettings{});
    grid->deleteElementsWithNodes = 1;
    for (int i = 0; i < 3; ++i) {
        auto* element = new TestElement(&owner, "owned");
        element->deaths = &deaths;
        grid->AddCell(0, i, element);
    }
    grid->AddLink(nullptr, grid->GetCellAt(0, 0), grid->GetCellAt(0, 1));
    delete grid->GetCellAt(0, 2);
    EXPECT_EQ(deaths, 1);
    grid.reset();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(owner.pool.listCount(), 0);
}

TEST_F(KitGridTest, ACopy_TakesTheSettingsAndNothingElse) {
    fx().node(0, 0);
    grid().Zoom(2);
    grid().SetOrigin(-80, -40);
    grid().arrows = 0;
    CKitGrid twin(grid());
    EXPECT_EQ(twin.cellWidth, 80);
    EXPECT_EQ(twin.originX, -80);
    EXPECT_EQ(twin.originY, -40);
    EXPECT_EQ(twin.arrows, 0);
    EXPECT_EQ(twin.nodes()->count(), 0);
    EXPECT_EQ(twin.owner(), &fx().owner);
}

}  // namespace
