// The Communication Diagram's model: which units exchange which phis, and where they stand around
// the Response Entity.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/base/menu_state_hook.h"
#include "app/diagram/diagram_services.h"

#include "app/diagram/model/communication_model.h"
#include "app/diagram/communication_window.h"
#include "app/tables/view_services.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/profile.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Checks the Communication Diagram from stored records through to paint and print. The model tests
// put units, placed elements, phi uses and links in the store, build a model from them, and
// compare exchanges, labels, layout, zoom and page counts. The window tests open the real diagram
// in an MDI child over two units, drive it by messages and read the window's own model, painted
// pixels or logged draw calls. The print tests add a temporary output folder and count PDF pages.
// Records must be stored before the model is built or the window opened, because both expect the
// stored units to be there already.
class CommunicationModelTest : public DiagramFixture {
protected:
    // Stores one unit through organisation table 2. It returns void because ASSERT_EQ needs that,
    // and a failed assertion here leaves only this helper: a test body that called it runs on.
    static void addUnit(int32_t key, const char* name, uint32_t colour) {
        namespace ou = records::org_unit_table;
        records::RecordBuffer r(ou::size);
        r.set(ou::key, key);
        r.set(ou::name, name);
        r.set(ou::colour, static_cast<int32_t>(colour));
        ASSERT_EQ(addOrgRecord(2, std::vector<uint8_t>(r.data(), r.data() + ou::size.bytes)), 0);
    }
    // Adds an element through repository table 15. The unit key ties it to a record made by
    // addUnit. A container other than 0 puts the element on an inner level, so a link between it
    // and an element with container 0 yields no exchange.
    static void addPlacedElement(int32_t key, uint8_t kind, int32_t unit, int32_t container = 0) {
        namespace er = records::element_record;
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.set(er::kind, kind);
        r.set(er::unit, unit);
        r.set(er::container, container);
        r.set(er::name, "Step");
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status, 0);
    }
    // Adds a phi use through table 16. The number is text while the copy is a single character,
    // and both use zero to mean that nothing is shown in the label. With phiType left at 0 the phi
    // falls back to bitmap 1 and white.
    static void addUse(int32_t key, const char* name, const char* number, char copy, int32_t phiType = 0) {
        namespace pu = records::phi_use_record;
        records::RecordBuffer r(pu::size);
        r.set(pu::key, key);
        r.set(pu::name, name);
        r.set(pu::number_text, number);
        // The copy character is written by raw offset and not by a named field, so this 47 must
        // follow any change to the record's layout.
        r.data()[47] = static_cast<uint8_t>(copy);
        r.set(pu::phi_type, phiType);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 1, r.data()).status, 0);
    }
    // "sender>receiver" names of every exchange, in the order they were made.
    static std::vector<std::string> exchangeNames(const CommunicationModel& m) {
        std::vector<std::string> out;
        // Sender and receiver are indexes into m.units and not unit keys, so both must lie within
        // that vector. For example, 1 is the first stored unit, since index 0 is the organisation.
        for (const CommunicationExchange& e : m.exchanges)
            out.push_back(m.units[static_cast<size_t>(e.sender)].name + ">" + m.units[static_cast<size_t>(e.receiver)].name);
        return out;
    }
};

// Links join elements, and the exchange is found through the units of the two ends. Only element 3
// has kind 5, and each link that touches it gives a second exchange with the organisation, so six
// links make five exchanges: one from link 10 and two each from 12 and 13.
TEST_F(CommunicationModelTest, Exchanges_BetweenUnitsOnOneLevelAndWithTheOrganisation) {
    addUnit(501, "Sales", RGB(255, 0, 0));
    addUnit(502, "Stock", RGB(0, 255, 0));
    addUnit(503, "Customer", RGB(0, 0, 255));
    addPlacedElement(1, 1, 501);
    addPlacedElement(2, 1, 502);
    addPlacedElement(3, 5, 503);        // an External Entity
    addPlacedElement(4, 1, 501);
    addPlacedElement(5, 1, 502, 9);     // on an inner level
    addUse(7, "Order", "00", '0');
    ASSERT_EQ(addLinkRecord(10, 1, 2, 7), 0);  // Sales -> Stock
    ASSERT_EQ(addLinkRecord(11, 1, 4), 0);     // one unit: no exchange
    ASSERT_EQ(addLinkRecord(12, 2, 3), 0);     // Stock -> Customer, and the organisation -> Customer
    ASSERT_EQ(addLinkRecord(13, 3, 1), 0);     // Customer -> Sales, and Customer -> the organisation
    ASSERT_EQ(addLinkRecord(14, 1, 5), 0);     // another level: no exchange
    ASSERT_EQ(addLinkRecord(15, 1, 99), 0);    // a missing target: left out
    CommunicationModel m;
    BuildCommunicationModel(m);
    // The order is part of the check: each link adds the exchange between the two units first,
    // then the one with the organisation. The sent lists below depend on it, as they hold
    // positions in this list.
    const std::vector<std::string> expected = {"Sales>Stock",          "Stock>Customer", "The Organization>Customer",
                                               "Customer>Sales",       "Customer>The Organization"};
    EXPECT_EQ(exchangeNames(m), expected);
    // The organisation takes index 0 in white, and the stored units follow as 1 to 3.
    ASSERT_EQ(m.units.size(), 4u);
    EXPECT_EQ(m.units[0].colour, RGB(255, 255, 255));
    EXPECT_EQ(m.units[1].colour, RGB(255, 0, 0));
    // Links 12 and 13 name no phi, yet there are two entries: the named phis begin at index 1, so
    // Order is phis[1].
    ASSERT_EQ(m.phis.size(), 2u);
    EXPECT_EQ(m.phis[1].label, "Order");
    // Lists are newest first.
    EXPECT_EQ(m.units[1].sent, (std::vector<int32_t>{0}));
    // Customer sent exchanges 3 (to Sales) and 4 (to the organisation), so newest first gives 4,
    // 3.
    EXPECT_EQ(m.units[3].sent, (std::vector<int32_t>{4, 3}));
}

TEST_F(CommunicationModelTest, PhiLabels_NameNumberAndCopy) {
    struct Case { int32_t key; const char* number; char copy; const char* label; };
    // The numbers "0" and "00" are both left out, and copy '0' adds nothing. So number "3" with
    // copy '2' gives "Invoice 3 C2", while "00" with '4' gives "Invoice C4". Key 6 comes last, so
    // phis sorted by key would fail the comparison.
    const Case cases[] = {{7, "0", '0', "Invoice"}, {8, "12", '0', "Invoice 12"}, {9, "3", '2', "Invoice 3 C2"}, {6, "00", '4', "Invoice C4"}};
    addUnit(501, "A", 0);
    addUnit(502, "B", 0);
    addPlacedElement(1, 1, 501);
    addPlacedElement(2, 1, 502);
    int32_t link = 10;
    for (const Case& c : cases) {
        addUse(c.key, "Invoice", c.number, c.copy);
        ASSERT_EQ(addLinkRecord(link++, 1, 2, c.key), 0);
    }
    CommunicationModel m;
    BuildCommunicationModel(m);
    // Four named phis plus the entry at index 0, which is why the loop compares phis[i + 1] with
    // cases[i].
    ASSERT_EQ(m.phis.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.phis[i + 1].label, cases[i].label);
        EXPECT_EQ(m.phis[i + 1].bitmapId, 1);  // no phi type: bitmap 1, white
        EXPECT_EQ(m.phis[i + 1].colour, RGB(255, 255, 255));
    }
}

// Units in index order go to the column whose total is smaller, the left one on a tie.
TEST_F(CommunicationModelTest, Layout_AroundTheResponseEntity) {
    // The model is filled by hand here, without the store. The units and the phi must exist before
    // the first exchange is added, because exchanges and lists refer to them by index.
    CommunicationModel m;
    m.units.resize(5);
    m.phis.resize(1);
    // Adds an exchange and enters its index at the front of both units' lists, the same
    // newest-first order that the built model has.
    auto exchange = [&](int32_t from, int32_t to) {
        const int32_t index = static_cast<int32_t>(m.exchanges.size());
        m.exchanges.push_back({0, from, to});
        m.units[static_cast<size_t>(from)].sent.insert(m.units[static_cast<size_t>(from)].sent.begin(), index);
        m.units[static_cast<size_t>(to)].received.insert(m.units[static_cast<size_t>(to)].received.begin(), index);
    };
    exchange(1, 2);  // 0: to R
    exchange(2, 1);  // 1: from R
    exchange(2, 3);  // 2: from R
    exchange(4, 2);  // 3: to R
    exchange(4, 3);  // 4: not with R: not drawn
    exchange(0, 2);  // 5: the organisation is not drawn beside another Response Entity
    LayOutCommunicationModel(m, 2);
    struct Case { int32_t unit; int32_t column; int32_t slot; int32_t height; };
    // With unit 2 in the middle, unit 1 has two exchanges with it and goes left on the 0 to 0 tie.
    // Unit 3 has one and goes right, as 2 is more than 0. Unit 4 counts only exchange 3 and goes
    // right again, as 2 is more than 1, starting at slot 1. Unit 2 is as high as the taller side,
    // 2 slots.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 2}, {2, 2, 0, 2}, {3, 4, 0, 1}, {4, 4, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(m.units[static_cast<size_t>(c.unit)].column, c.column);
        EXPECT_EQ(m.units[static_cast<size_t>(c.unit)].slot, c.slot);
        EXPECT_EQ(m.units[static_cast<size_t>(c.unit)].height, c.height);
    }
    // Unit 1: first what it receives from R, then what it sends.
    EXPECT_EQ(m.exchanges[1].slot, 0);
    EXPECT_EQ(m.exchanges[1].direction, 0);
    EXPECT_EQ(m.exchanges[0].slot, 1);
    EXPECT_EQ(m.exchanges[0].direction, 1);
    EXPECT_EQ(m.exchanges[0].arrowColumn, 1);
    // Exchange 3 is the first one of unit 4, but its slot is counted from the top of the column,
    // so it takes over the unit's slot 1. Arrows of the right side stand in column 3, between the
    // middle column 2 and the units' column 4.
    EXPECT_EQ(m.exchanges[3].slot, 1);
    EXPECT_EQ(m.exchanges[3].arrowColumn, 3);
    // The horizontal range is four cells, 4 x 200. The vertical range leaves out the first slot:
    // two slots high gives 1 x 160. That fits the half size of 100 by 80 seen at zoom 4.
    EXPECT_EQ(m.rangeX, 800);
    EXPECT_EQ(m.rangeY, 160);
}

TEST_F(CommunicationModelTest, Layout_NoExchanges_OnlyTheResponseEntityOneSlotHigh) {
    CommunicationModel m;
    m.units.resize(3);
    // The Response Entity keeps a height of 1 even with nothing to draw beside it, while units
    // without exchanges get 0 and so take no room. One slot gives a vertical range of 0.
    LayOutCommunicationModel(m, 0);
    EXPECT_EQ(m.units[0].height, 1);
    EXPECT_EQ(m.units[1].height, 0);
    EXPECT_EQ(m.units[2].height, 0);
    EXPECT_EQ(m.rangeY, 0);
}

TEST_F(CommunicationModelTest, Zoom_ScalesSizesWithinLevelsOneToNine) {
    CommunicationModel m;
    m.units.resize(1);
    ASSERT_TRUE(ZoomCommunicationModel(m, 4));  // the window opens at half size
    EXPECT_EQ(m.sizes.cellWidth, 100);
    EXPECT_EQ(m.sizes.cellHeight, 80);
    EXPECT_EQ(m.sizes.symbol, 21);
    EXPECT_EQ(m.sizes.originX, 30);
    EXPECT_EQ(m.fontHeight, 14);
    struct Step { int32_t level; bool changed; int32_t zoom; int32_t cellWidth; };
    // Each level adds 25 to the cell width, so level 5 gives 125 and level 9 gives 225. The rows
    // run on from one another: a refused level, 10 or 0, returns false and must leave the zoom and
    // sizes of the row before.
    const Step steps[] = {{5, true, 5, 125}, {9, true, 9, 225}, {10, false, 9, 225}, {1, true, 1, 25}, {0, false, 1, 25}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.level);
        EXPECT_EQ(ZoomCommunicationModel(m, s.level), s.changed);
        EXPECT_EQ(m.zoom, s.zoom);
        EXPECT_EQ(m.sizes.cellWidth, s.cellWidth);
    }
}

TEST_F(CommunicationModelTest, PhiType_GivesColourAndBitmap) {
    namespace pt = records::phi_type_table;
    records::RecordBuffer type(pt::size);
    type.set(pt::key, 31);
    type.set(pt::name, "Paper");
    type.set(pt::colour, static_cast<int32_t>(RGB(0, 128, 0)));
    // Bitmap 0 differs from having no phi type: the type's 0 is kept as the id and no bits are
    // loaded, whereas a phi without a type gets bitmap 1.
    type.set(pt::bitmap, static_cast<int16_t>(0));
    ASSERT_EQ(addOrgRecord(11, std::vector<uint8_t>(type.data(), type.data() + pt::size.bytes)), 0);
    addUnit(501, "A", 0);
    addUnit(502, "B", 0);
    addPlacedElement(1, 1, 501);
    addPlacedElement(2, 1, 502);
    addUse(7, "Form", "0", '0', 31);
    ASSERT_EQ(addLinkRecord(10, 1, 2, 7), 0);
    CommunicationModel m;
    BuildCommunicationModel(m);
    ASSERT_EQ(m.phis.size(), 2u);
    EXPECT_EQ(m.phis[1].colour, RGB(0, 128, 0));
    EXPECT_EQ(m.phis[1].bitmapId, 0);
    EXPECT_TRUE(m.phis[1].bits.empty());
    EXPECT_EQ(m.units[1].name, "A");
}

TEST_F(CommunicationModelTest, PhiSymbol_BitsFromTheBitmapLibrary) {
    namespace bt = records::bitmap_table;
    records::RecordBuffer picture(bt::size);
    picture.set(bt::key, 5);
    // The picture starts at byte 25 of the library record and is 600 bytes long. Marking its first
    // and last byte, 25 and 624, shows a copy that starts too early or ends too soon.
    picture.data()[25] = 0x9C;
    picture.data()[25 + 599] = 0x12;
    ASSERT_EQ(addOrgRecord(51, std::vector<uint8_t>(picture.data(), picture.data() + bt::size.bytes)), 0);
    namespace pt = records::phi_type_table;
    int32_t key = 31;
    // Makes phi type 31 with bitmap 5, which is stored above, and type 32 with bitmap 6.
    for (int16_t bitmap : {5, 6}) {  // 6 is not in the library
        records::RecordBuffer type(pt::size);
        type.set(pt::key, key++);
        type.set(pt::bitmap, bitmap);
        ASSERT_EQ(addOrgRecord(11, std::vector<uint8_t>(type.data(), type.data() + pt::size.bytes)), 0);
    }
    addUnit(501, "A", 0);
    addUnit(502, "B", 0);
    addPlacedElement(1, 1, 501);
    addPlacedElement(2, 1, 502);
    addUse(7, "Form", "0", '0', 31);
    addUse(8, "Card", "0", '0', 32);
    ASSERT_EQ(addLinkRecord(10, 1, 2, 7), 0);
    ASSERT_EQ(addLinkRecord(11, 1, 2, 8), 0);
    CommunicationModel m;
    BuildCommunicationModel(m);
    ASSERT_EQ(m.phis.size(), 3u);
    ASSERT_EQ(m.phis[1].bits.size(), 600u);
    EXPECT_EQ(m.phis[1].bits[0], 0x9C);
    EXPECT_EQ(m.phis[1].bits[599], 0x12);
    // A picture missing from the library still leaves its id in the phi. Code that draws the
    // symbol must therefore look at bits and not judge by bitmapId alone.
    EXPECT_EQ(m.phis[2].bitmapId, 6);
    EXPECT_TRUE(m.phis[2].bits.empty());
}

// ---- The window ----

namespace {
// The frame hands 0 as its MDI client to DefFrameProcA, so the tests that activate a child send
// WM_MDIACTIVATE straight to client_.
LRESULT CommunicationTestFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }
}  // namespace

// Every test starts with a frame, an MDI client and stored data for two units. Opening the diagram
// is left to the test through openDiagram, so a test can still set something up before that.
class CommunicationWindowTest : public CommunicationModelTest {
protected:
    // The order matters: the base fixture first, then the window classes, the frame and its
    // client, and the records last. A fatal failure anywhere in SetUp makes the test framework
    // skip the test body.
    void SetUp() override {
        CommunicationModelTest::SetUp();
        WNDCLASSA frame{};
        frame.lpfnWndProc = CommunicationTestFrameProc;
        frame.lpszClassName = "CommunicationTestFrame";
        // The result is ignored here and for the other two classes. If the name is already
        // registered in this process the call fails, and the earlier registration serves just as
        // well.
        RegisterClassA(&frame);
        WNDCLASSA child{};
        child.lpfnWndProc = GeneralPurposeWndProc;
        // These four bytes hold the handle of the child's record, which openDiagram reads back
        // with GetWindowLongA at offset 0.
        child.cbWndExtra = 4;
        child.lpszClassName = "GeneralPurposeClass";
        RegisterClassA(&child);
        WNDCLASSA diagram{};
        diagram.style = CS_DBLCLKS;
        diagram.lpfnWndProc = CommunicationDiagramWndProc;
        diagram.cbWndExtra = 12;
        diagram.lpszClassName = "EntityDClass";
        RegisterClassA(&diagram);
        frame_ = CreateWindowExA(0, "CommunicationTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, frame_, 0, 0, &ccs);
        // The views are opened under this client, so it has to be set before any test calls
        // OpenCommunicationDiagram.
        SetViewMdiClient(client_);
        // Sales and Stock exchange phi 7 both ways; Sales also sends a direct flow to Stock.
        addUnit(501, "Sales", RGB(255, 0, 0));
        addUnit(502, "Stock", RGB(0, 255, 0));
        addPlacedElement(1, 1, 501);
        addPlacedElement(2, 1, 502);
        addUse(7, "Order", "0", '0');
        ASSERT_EQ(addLinkRecord(10, 1, 2, 7), 0);
        ASSERT_EQ(addLinkRecord(11, 2, 1, 7), 0);
    }
    // Destroying the frame also destroys the MDI client and its children. The client handle is
    // cleared afterwards so that no later test opens a view under a destroyed window, and the base
    // fixture goes last.
    void TearDown() override {
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        SetViewMdiClient(0);
        CommunicationModelTest::TearDown();
    }
    // The diagram window inside the open general-purpose child, and that child.
    HWND openDiagram(HWND* child = nullptr) {
        EXPECT_EQ(OpenCommunicationDiagram(), 0);
        EXPECT_EQ(OpenViewCount(), 1);
        if (OpenViewCount() != 1) return 0;
        HWND view = OpenViewAt(0);
        if (child) *child = view;
        // The child's window word holds a memory handle. The record behind it starts with the
        // kind, 5 for this diagram, and has the diagram window's handle at byte 5. That offset is
        // unaligned, so it is read through load_u32, and the value is taken before the record is
        // unlocked.
        HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(view, 0));
        const auto* r = static_cast<const uint8_t*>(GlobalLock(record));
        EXPECT_EQ(r[0], 5);
        HWND diagram = static_cast<HWND>(bytes::load_u32(r, 5));
        GlobalUnlock(record);
        return diagram;
    }
    HWND frame_ = 0;
    HWND client_ = 0;
};

TEST_F(CommunicationWindowTest, Open_KindFiveChildTitledWithTheDiagramAtHalfSize) {
    HWND child = 0;
    HWND diagram = openDiagram(&child);
    ASSERT_NE(diagram, 0u);
    char title[64] = {};
    GetWindowTextA(child, title, sizeof title);
    EXPECT_STREQ(title, "Communication Diagram");
    const CommunicationModel* m = CommunicationModelOf(diagram);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->zoom, 4);
    EXPECT_EQ(m->sizes.cellWidth, 100);
    // Index 0, the organisation, is the Response Entity until the user picks another one.
    EXPECT_EQ(m->response, 0);
    ASSERT_EQ(m->units.size(), 3u);
    EXPECT_EQ(m->units[1].name, "Sales");
    EXPECT_EQ(m->exchanges.size(), 2u);
}

TEST_F(CommunicationWindowTest, Messages_ZoomStopsAtNineAndOneAndResponseEntityRelaysOut) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    // The pointer leads to the model the window itself works on, so the same pointer shows the
    // effect of each later message.
    const CommunicationModel* m = CommunicationModelOf(diagram);
    // Message 1124 zooms in by one level. Five of the seven reach 9 from 4, and the last two must
    // change nothing. Message 1224 zooms out, where eight of ten are enough to get from 9 to 1.
    for (int i = 0; i < 7; ++i) SendMessageA(diagram, 1124, 0, 0);
    EXPECT_EQ(m->zoom, 9);
    EXPECT_EQ(m->sizes.cellWidth, 225);
    for (int i = 0; i < 10; ++i) SendMessageA(diagram, 1224, 0, 0);
    EXPECT_EQ(m->zoom, 1);
    EXPECT_EQ(m->sizes.cellWidth, 25);
    // Message 1324 takes the index of the new Response Entity in wParam. The two links between the
    // units make Stock two slots high. The organisation has no exchange with Sales, so its height
    // is 0.
    SendMessageA(diagram, 1324, 1, 0);  // Sales in the middle, Stock on the left two slots high
    EXPECT_EQ(m->response, 1);
    EXPECT_EQ(m->units[1].column, 2);
    EXPECT_EQ(m->units[2].column, 0);
    EXPECT_EQ(m->units[2].height, 2);
    EXPECT_EQ(m->units[0].height, 0);
    SendMessageA(diagram, 1324, 9, 0);  // no such unit: nothing changes
    EXPECT_EQ(m->response, 1);
}

TEST_F(CommunicationWindowTest, Scrolling_StepsWithinTheRanges) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    // Without this the organisation is in the middle with no exchanges, the diagram is one slot
    // high and there is nothing to scroll vertically.
    SendMessageA(diagram, 1324, 1, 0);
    const CommunicationModel* m = CommunicationModelOf(diagram);
    ASSERT_EQ(m->rangeX, 400);
    ASSERT_EQ(m->rangeY, 80);
    struct Step { UINT message; WORD code; int32_t x; int32_t y; };
    // Each row starts where the last one ended, so their order matters. Horizontally a line is 20
    // and a page 40: 0, 20, 60, and later 400 back to 360. Vertically a line is 4, and a page down
    // from 4 ends at 80, the end of the range. A line down at 400 stays at 400.
    const Step steps[] = {
        {WM_HSCROLL, SB_LINEDOWN, 20, 0}, {WM_HSCROLL, SB_PAGEDOWN, 60, 0}, {WM_HSCROLL, SB_BOTTOM, 400, 0},
        {WM_HSCROLL, SB_LINEDOWN, 400, 0}, {WM_VSCROLL, SB_LINEDOWN, 400, 4}, {WM_VSCROLL, SB_PAGEDOWN, 400, 80},
        {WM_VSCROLL, SB_TOP, 400, 0}, {WM_HSCROLL, SB_PAGEUP, 360, 0}, {WM_HSCROLL, SB_TOP, 0, 0},
    };
    for (const Step& s : steps) {
        SendMessageA(diagram, s.message, s.code, 0);
        EXPECT_EQ(m->scrollX, s.x) << s.code;
        EXPECT_EQ(m->scrollY, s.y) << s.code;
    }
}

TEST_F(CommunicationWindowTest, CtrlF4_ClosesTheChild) {
    HWND child = 0;
    HWND diagram = openDiagram(&child);
    ASSERT_NE(diagram, 0u);
    SendMessageA(diagram, WM_KEYDOWN, VK_F4, 0);  // without Ctrl: nothing
    EXPECT_TRUE(IsWindow(child));
    // The window learns of Ctrl from this message, so it has to arrive before the F4.
    SendMessageA(diagram, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(diagram, WM_KEYDOWN, VK_F4, 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(OpenViewCount(), 0);
}

// Painting at zoom 4 with Sales as the Response Entity: Sales in the middle column, Stock on the
// left two slots high, one arrow per slot between them, 30 pixels left free for the tool bar.
TEST_F(CommunicationWindowTest, Paint_BoxesArrowsAndSymbols) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    SendMessageA(diagram, 1324, 1, 0);
    const CommunicationModel* m = CommunicationModelOf(diagram);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen's DC because a new memory DC holds a one-pixel monochrome
    // bitmap, and one compatible with that would have no colours to probe.
    HBITMAP canvas = CreateCompatibleBitmap(screen, 500, 300);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT all{0, 0, 500, 300};
    // A new bitmap has no defined background, so the probes that expect white need this fill.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PaintCommunicationDiagram(dc, *m);
    struct Probe { int x; int y; COLORREF colour; const char* what; };
    // Sales's left edge is the origin 30 plus two columns of 100 plus a margin of 15, which makes
    // 245. Stock in column 0 starts at 45. The two arrow lines lie 80 apart, one slot. Stock lists
    // what it receives first, so the upper arrow points left to its box and the lower one points
    // right to Sales.
    const Probe probes[] = {
        {280, 120, RGB(255, 0, 0), "Sales box (245..315, 75..195)"},
        {80, 120, RGB(0, 255, 0), "Stock box (45..115, 75..195)"},
        {80, 60, RGB(255, 255, 255), "above the boxes"},
        {130, 100, RGB(0, 0, 0), "first arrow's line at y 100"},
        {230, 180, RGB(0, 0, 0), "second arrow's line at y 180"},
        {118, 100, RGB(0, 0, 0), "head of the arrow from Sales, at Stock's box"},
        {118, 96, RGB(255, 255, 255), "beside that head's tip"},
        {242, 180, RGB(0, 0, 0), "head of the arrow to Sales"},
        {380, 120, RGB(255, 255, 255), "the empty right column"},
    };
    for (const Probe& p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.what;
    // The bitmap must be taken out of the DC before it is deleted, since a selected one cannot be
    // deleted properly.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}

// At zoom 4 with Sales in the middle: Sales's box spans x 245..315 and the first slot's y 15..55
// below the 30-pixel strip, so client point (280, 80) is on it; (400, 80) is on no box.
TEST_F(CommunicationWindowTest, DoubleClick_OnAUnitChangesItsColour_ElsewhereAsksForTheResponseEntity) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    SendMessageA(diagram, 1324, 1, 0);
    const CommunicationModel* m = CommunicationModelOf(diagram);
    // Answers must be queued before the double click, as the colour dialog is asked and answered
    // inside the SendMessageA call.
    presenter_->answerColor(RGB(1, 2, 3));
    SendMessageA(diagram, WM_LBUTTONDBLCLK, 0, MAKELPARAM(280, 80));
    ASSERT_EQ(presenter_->colorRequests().size(), 1u);
    EXPECT_EQ(presenter_->colorRequests()[0].initial, RGB(255, 0, 0));
    EXPECT_TRUE(presenter_->colorRequests()[0].flags & CC_PREVENTFULLOPEN);
    EXPECT_EQ(m->units[1].colour, RGB(1, 2, 3));

    std::string caption;
    std::vector<std::string> names;
    bool hidden = false;
    // The handler runs while the modal dialog is open, within the double click's SendMessageA, so
    // capturing locals by reference works. It has to end the dialog itself with IDOK or IDCANCEL.
    presenter_->onDialog("COMBODLG", [&](HWND dialog) {
        char text[64] = {};
        GetWindowTextA(dialog, text, sizeof text);
        caption = text;
        HWND combo = GetDlgItem(dialog, 95);
        const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char name[64] = {};
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
            names.push_back(name);
        }
        // The entries follow the unit indexes, so the preselected entry 1 is the current Response
        // Entity, Sales, and choosing entry 2 makes it Stock.
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
        hidden = !IsWindowVisible(GetDlgItem(dialog, 1010)) && !IsWindowVisible(GetDlgItem(dialog, 631));
        SendMessageA(combo, CB_SETCURSEL, 2, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(diagram, WM_LBUTTONDBLCLK, 0, MAKELPARAM(400, 80));
    EXPECT_EQ(caption, "Response Entity");
    EXPECT_EQ(names, (std::vector<std::string>{"The Organization", "Sales", "Stock"}));
    EXPECT_TRUE(hidden);
    EXPECT_EQ(m->response, 2);
    EXPECT_EQ(m->units[2].column, 2);

    presenter_->onDialog("COMBODLG", [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    // The point still hits no box with Stock in the middle: Sales, the only other unit drawn, goes
    // to the left column on the tie and the right one stays empty.
    SendMessageA(diagram, WM_LBUTTONDBLCLK, 0, MAKELPARAM(400, 80));
    EXPECT_EQ(m->response, 2);
}

// Holds the recorded states outside the test because the updater lambda captures nothing. The
// vector lives as long as the process, so it is cleared before each recording.
static std::vector<int32_t>& CommunicationMenuStates() {
    static std::vector<int32_t> states;
    return states;
}

TEST_F(CommunicationWindowTest, Activation_OfTheChildFocusesTheDiagramAndRefreshesTheMenus) {
    HWND child = 0;
    HWND diagram = openDiagram(&child);
    ASSERT_NE(diagram, 0u);
    // A second child is made active and the focus moved to the frame first. Otherwise the
    // diagram's child would be active already, and the focus check would prove nothing.
    HWND other = CreateGeneralPurposeChild(client_, 7);
    ASSERT_NE(other, 0u);
    SendMessageA(client_, WM_MDIACTIVATE, other, 0);
    SetFocus(frame_);
    CommunicationMenuStates().clear();
    // The earlier updater is put back at the end. Only EXPECT checks follow from here, so a failed
    // one does not return early and leave the recorder installed.
    const MenuStateUpdater previous = SetMenuStateUpdater([](int32_t state) { CommunicationMenuStates().push_back(state); });

    // The other child is left (204), the diagram refreshes the menus (203) and its child says a
    // general-purpose window is active (104).
    SendMessageA(client_, WM_MDIACTIVATE, child, 0);
    EXPECT_EQ(GetFocus(), diagram);
    EXPECT_EQ(CommunicationMenuStates(), (std::vector<int32_t>{204, 203, 104}));

    // Losing the activation to another child the diagram neither takes the focus nor touches the
    // menus; only the two children tell theirs.
    CommunicationMenuStates().clear();
    SetFocus(frame_);
    SendMessageA(client_, WM_MDIACTIVATE, other, 0);
    EXPECT_NE(GetFocus(), diagram);
    EXPECT_EQ(CommunicationMenuStates(), (std::vector<int32_t>{204, 104}));
    SetMenuStateUpdater(previous);
}

TEST_F(CommunicationWindowTest, ResponseEntityDialog_PaintsWithTheInstalledBackground) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    HBRUSH pattern = CreateSolidBrush(RGB(9, 8, 7));
    struct Case { HBRUSH installed; HBRUSH expected; };
    for (const Case& c : {Case{pattern, pattern}, Case{0, 0}}) {
        SetResponseEntityBackground(c.installed);
        // Handles are integers here, and 1 stands for no answer. Starting from 0 would let the
        // second case pass even if the dialog never opened.
        HBRUSH answered = 1;
        presenter_->onDialog("COMBODLG", [&](HWND dialog) {
            answered = static_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, 0, static_cast<LPARAM>(dialog)));
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        SendMessageA(diagram, WM_LBUTTONDBLCLK, 0, MAKELPARAM(400, 80));
        EXPECT_EQ(answered, c.expected);
    }
    // The background is reset before the brush is deleted, so no later dialog is given a deleted
    // brush.
    SetResponseEntityBackground(0);
    DeleteObject(pattern);
}

TEST_F(CommunicationWindowTest, ToolBar_StripAcrossTheTopSendsItsButtonsCommands) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    HWND strip = FindWindowExA(diagram, 0, "EDToolBarWClass", nullptr);
    ASSERT_NE(strip, 0u);
    // Resizing makes the strip adapt. Its outer width is compared with the client width, which is
    // smaller than 640 when the window has a border.
    MoveWindow(diagram, 0, 0, 640, 400, TRUE);
    RECT client{};
    GetClientRect(diagram, &client);  // inside the diagram window's border
    RECT outer{};
    GetWindowRect(strip, &outer);
    EXPECT_EQ(outer.bottom - outer.top, 30);
    EXPECT_EQ(outer.right - outer.left, client.right);
    const CommunicationModel* m = CommunicationModelOf(diagram);
    struct Case { WORD id; int32_t zoom; };
    // Button 100 zooms in and 200 zooms out, and each row builds on the last: 4 to 5, 6, then back
    // to 5. Button 700, used below, opens the Response Entity dialog.
    const Case cases[] = {{100, 5}, {100, 6}, {200, 5}};
    for (const Case& c : cases) {
        SendMessageA(strip, WM_COMMAND, c.id, 0);
        EXPECT_EQ(m->zoom, c.zoom) << c.id;
    }
    presenter_->onDialog("COMBODLG", [](HWND dialog) {
        SendDlgItemMessageA(dialog, 95, CB_SETCURSEL, 1, 0);
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(strip, WM_COMMAND, 700, 0);
    EXPECT_EQ(m->response, 1);
}

TEST_F(CommunicationModelTest, PrintPages_ScreenTurnedOnItsSide) {
    struct Case { int32_t rangeX, rangeY, screenW, screenH, pageW, pageH, across, down; };
    // A page is as wide as the screen is high, and the other way round. The count is the range
    // divided by the page size, rounded up and at least 1: 800 over 300 gives 3, 900 over 300
    // gives exactly 3 and not 4, and a range of 0 still gives one page.
    const Case cases[] = {
        {400, 80, 1024, 768, 768, 1024, 1, 1},
        {800, 0, 1024, 300, 300, 1024, 3, 1},
        {900, 2048, 1024, 300, 300, 1024, 3, 2},
        {0, 0, 1024, 768, 768, 1024, 1, 1},
    };
    for (const Case& c : cases) {
        CommunicationModel m;
        m.rangeX = c.rangeX;
        m.rangeY = c.rangeY;
        const CommunicationPages p = CommunicationPrintPages(m, c.screenW, c.screenH);
        EXPECT_EQ(p.pageWidth, c.pageW);
        EXPECT_EQ(p.pageHeight, c.pageH);
        EXPECT_EQ(p.across, c.across) << c.rangeX;
        EXPECT_EQ(p.down, c.down) << c.rangeY;
    }
}

// Pages of 200 by 100 pixels, two across and two down: page 2 is the second across when counted
// along rows, the second down when counted down columns.
TEST_F(CommunicationWindowTest, PrintPage_ShiftsTheOriginByPage) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    SendMessageA(diagram, 1324, 1, 0);  // Sales box at x 245..315, y 75..195 on the screen
    const CommunicationModel* m = CommunicationModelOf(diagram);
    CommunicationPages pages;
    pages.pageWidth = 200;
    pages.pageHeight = 100;
    pages.across = 2;
    pages.down = 2;
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 300, 300);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT all{0, 0, 300, 300};
    struct Case { bool acrossFirst; int x; int y; };
    // Page numbers start at 1. Along rows, page 2 shifts the drawing 200 left, so screen point
    // (280, 120) lands at (80, 120). Down columns it shifts 100 up, to (280, 20). That point lies
    // beyond the 200-pixel page width, so the check relies on painting not being clipped to the
    // page.
    const Case cases[] = {{true, 80, 120}, {false, 280, 20}};
    for (const Case& c : cases) {
        // Filling again for each case keeps the red box of the first page from showing up in the
        // second.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PaintCommunicationPage(dc, *m, pages, 2, c.acrossFirst);
        EXPECT_EQ(GetPixel(dc, c.x, c.y), RGB(255, 0, 0)) << c.acrossFirst;
    }
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}

// Printing from the window: 1142 prints the pages of the screen turned on its side through the print
// engine (one PDF page each), 1143 previews them, and without a printer the user is told once.
class CommunicationPrintTest : public CommunicationWindowTest {
protected:
    // PrintFolder is where files go when the print dialog's answer names none. Each test has its
    // own fixture object and so its own folder, which means outputFiles sees only what that test
    // printed.
    void SetUp() override {
        CommunicationWindowTest::SetUp();
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
    }
    // Directory entries come in no fixed order, so comparing the result with a list works only for
    // at most one file.
    std::vector<std::string> outputFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(output_.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // Asks the pdfinfo tool for the page count. It returns -1 when the pipe cannot be opened, the
    // tool or the file is missing, or no "Pages:" line comes, so a failure never looks like a real
    // count. The blank in the scan format matches any run of spaces before the number.
    static int pdfPages(const std::string& pdf) {
        const std::string command = "pdfinfo '" + pdf + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        char line[256];
        int pages = -1;
        while (std::fgets(line, sizeof line, pipe))
            if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
        pclose(pipe);
        return pages;
    }
    TempFolder output_;
};

// At zoom 9 the diagram is 900 pixels wide and fits the height: pages are as wide as the screen is
// high (450 to 900 pixels on the test screens), so two across and one down.
TEST_F(CommunicationPrintTest, PrintAndPreview_TwoPagesAcross) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    for (int i = 0; i < 5; ++i) SendMessageA(diagram, 1124, 0, 0);  // zoom in to the limit
    ASSERT_EQ(CommunicationModelOf(diagram)->rangeX, 900);
    // These bounds make two pages certain: 900 divided by any height between them rounds up to 2.
    ASSERT_GT(GetSystemMetrics(SM_CYSCREEN), 450);
    ASSERT_LT(GetSystemMetrics(SM_CYSCREEN), 900);

    SendMessageA(diagram, 1143, 0, 0);
    HWND preview = PrintPreviewWindow();
    ASSERT_NE(preview, 0u);
    char title[80] = "";
    GetWindowTextA(preview, title, sizeof title);
    EXPECT_STREQ(title, "Print Preview - Page 1 of 2");
    // The preview must not write a file, and this is checked before the print that does.
    EXPECT_TRUE(outputFiles().empty());
    DestroyWindow(preview);

    PrintDialogAnswer toPdf;
    toPdf.choice.printer = "PDF";
    toPdf.choice.orientation = 2;
    presenter_->answerPrint(toPdf);
    SendMessageA(diagram, 1142, 0, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    ASSERT_EQ(presenter_->printRequests().size(), 1u);
    EXPECT_EQ(presenter_->printRequests()[0].maxPage, 2);
    ASSERT_EQ(outputFiles(), std::vector<std::string>{"Procyra.pdf"});
    EXPECT_EQ(pdfPages(output_.file("Procyra.pdf")), 2);
}

// Print asks where to print as every print of the program does: the file chosen in the dialog gets
// the pages, and a cancelled dialog prints nothing. It wrote the documents folder's Procyra.pdf
// without a dialog.
TEST_F(CommunicationPrintTest, Print_AsksWhereToPrint_TheChosenFileGetsThePages_CancelPrintsNothing) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    // No answer is queued, so the presenter treats the dialog as cancelled. The request is still
    // recorded, which is why the count after the second print is 2.
    SendMessageA(diagram, 1142, 0, 0);
    EXPECT_EQ(presenter_->printRequests().size(), 1u);
    EXPECT_TRUE(outputFiles().empty()) << "cancelled";

    TempFolder chosen;
    PrintDialogAnswer answer;
    answer.choice.printer = "PDF";
    answer.choice.orientation = 2;
    answer.outputFile = chosen.file("Communication.pdf");
    presenter_->answerPrint(answer);
    SendMessageA(diagram, 1142, 0, 0);
    EXPECT_EQ(presenter_->printRequests().size(), 2u);
    EXPECT_TRUE(outputFiles().empty()) << "nothing in the folder of automatically named files";
    // At zoom 4 the diagram is only 400 wide, less than the page width on the test screens, so it
    // takes one page and not the two seen at zoom 9.
    EXPECT_EQ(pdfPages(chosen.file("Communication.pdf")), 1);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(CommunicationPrintTest, NoPrinter_ToldOnceAndNothingPrinted) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    // A device entry consists of printer, driver and port. This one has no port, and the program
    // is expected to report that no printer is installed.
    WriteProfileStringA("windows", "device", "Office,winspool");
    for (UINT command : {1142u, 1143u}) {
        // Clearing for each command makes the count of one box apply to that command alone.
        presenter_->clear();
        SendMessageA(diagram, command, 0, 0);
        ASSERT_EQ(presenter_->boxes().size(), 1u) << command;
        EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
        // The print engine's box, under the program's error caption.
        EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error ");
    }
    EXPECT_TRUE(outputFiles().empty());
    EXPECT_EQ(PrintPreviewWindow(), 0u);
}


// A unit's name is written across its whole column, not only under its box: at zoom 4 a word as
// long as "Organization" is wider than the 70-pixel box and was cut off at both ends.
TEST_F(CommunicationWindowTest, Paint_AUnitsNameHasItsWholeColumnWhereALongWordShowsWhole) {
    HWND diagram = openDiagram();
    ASSERT_NE(diagram, 0u);
    SendMessageA(diagram, 1324, 1, 0);
    const CommunicationModel* m = CommunicationModelOf(diagram);
    // The expected width of 100 holds only at this zoom, so a different opening level should stop
    // the test here.
    ASSERT_EQ(m->zoom, 4);
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 500, 300);
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, canvas);
    // Recording has to start before the painting. The log gives the rectangle passed to DrawText,
    // which pixels could not show, and for the same reason the canvas needs no white fill.
    ASSERT_TRUE(StartDrawingLog(dc));
    PaintCommunicationDiagram(dc, *m);
    std::vector<std::string> names;
    for (const DrawCall& call : StopDrawingLog(dc)) {
        if (call.name != "DrawText" || (call.text != "Sales" && call.text != "Stock")) continue;
        names.push_back(call.text);
        ASSERT_EQ(call.args.size(), 4u);
        // The first and third arguments are the rectangle's left and right edges, so their
        // difference is the width given to the name.
        EXPECT_EQ(call.args[2] - call.args[0], 100) << call.text << ": the column's width at zoom 4";
    }
    // Without this the loop would pass when no name was drawn at all. The organisation is not
    // counted, as it has no exchange with Sales.
    EXPECT_EQ(names.size(), 2u);
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}
