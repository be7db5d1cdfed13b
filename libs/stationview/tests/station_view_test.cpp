// The station view through its entry over an organisation of the main program, and the layout
// exchange file it hands to the auto-arrange program.
#include "station_source_builder.h"

#include "libs/stationview/station_space_window.h"
#include "libs/stationview/station_view.h"
#include "libs/stationview/stationview.h"
#include "libs/tests/host_window_fixture.h"

#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Paths given to RecordLayoutStart, in call order. The function-local static outlives a single
// test, so SetUp empties it; a test can then take entry 0 as the layout of the view it opened
// itself.
std::vector<std::string>& StartedLayouts() {
    static std::vector<std::string> started;
    return started;
}

// Stands in for the start of the auto-arrange program: it notes the path and starts nothing, so
// the layout file stays as the view wrote it. Answering true tells the view that the hand-over
// took place; a later test answers false to check the other case.
bool RecordLayoutStart(const std::string& path, HWND) {
    StartedLayouts().push_back(path);
    return true;
}

// Counts the WM_CLOSE messages that reach ChildProc. It is shared by all tests for the same reason
// as StartedLayouts, and SetUp sets it back to 0.
int& ChildCloses() {
    static int closes = 0;
    return closes;
}

// Plays the main program's child window that the view is placed in. WM_CLOSE is counted and
// handled here in full, and returning 0 keeps DefWindowProcA from destroying the window a second
// time.
LRESULT CALLBACK ChildProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CLOSE) {
        ++ChildCloses();
        DestroyWindow(w);
        return 0;
    }
    // WM_NCDESTROY is the last message a window gets, after its own children are gone, so the
    // record stays readable while the view is being torn down. A child without a record has 0 in
    // its extra bytes and frees nothing. The message still goes on to DefWindowProcA.
    if (m == WM_NCDESTROY)
        if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(w, 0))) GlobalFree(record);
    return DefWindowProcA(w, m, wp, lp);
}

// Binary mode keeps line ends and control bytes untranslated, so the length of the result is the
// file's length in bytes. A file that cannot be opened reads as an empty string, the same as an
// empty file.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StationViewTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        // The recorder has to be in place before a test opens a view, because the layout is handed
        // over while the view is being created.
        SetStationArrangeStarterForTests(RecordLayoutStart);
        StartedLayouts().clear();
        ChildCloses() = 0;
        WNDCLASSA wc{};
        // The four extra bytes hold one 32-bit LONG at offset 0: the handle of the child's record,
        // which newChild stores and ChildProc frees.
        wc.lpfnWndProc = ChildProc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = "StationTestChild";
        RegisterClassA(&wc);
    }
    void TearDown() override {
        // The exit test has already destroyed its child by now, hence the IsWindow check. The
        // child goes before the base fixture is taken down, so the view inside it ends while its
        // host is still there.
        if (child_ != 0 && IsWindow(child_)) DestroyWindow(child_);
        SetStationArrangeStarterForTests(nullptr);
        HostWindowFixture::TearDown();
    }

    // Makes the child with a zeroed 74-byte record behind its extra bytes. The record is attached
    // only after CreateWindowExA returns, so messages sent during creation find 0 there. From then
    // on the window owns the record. A non-zero instance makes the child look like another
    // module's window.
    HWND newChild(HINSTANCE instance = 0) {
        HWND child = CreateWindowExA(0, "StationTestChild", "Qoris Panorel View", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480,
                                     frame_, 0, instance, nullptr);
        SetWindowLongA(child, 0, static_cast<LONG>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 74)));
        return child;
    }

    // Opens a view on the smallest useful process: one element and no docket phis. The checks are
    // EXPECT because ASSERT can only be used in functions returning void; a failure to open shows
    // as a null result, which callers assert on before using the view.
    CStationView* open() {
        const int32_t id = newProcess("Orders");
        EXPECT_GT(id, 0);
        // The process is saved before anything is added, so that it has its work files.
        EXPECT_EQ(SaveProcess(id, true), 0);
        EXPECT_EQ(addElement(1, "Scan", 1), 0);
        child_ = newChild();
        EXPECT_EQ(_Create_Timbrel(0, host_, child_, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339)), 0);
        return StationViewOf(child_);
    }

    HWND child_ = 0;
};

TEST_F(StationViewTest, AChildOfAnotherInstanceMakesNoWindowAndAnswersThatInstance) {
    const auto other = reinterpret_cast<HINSTANCE>(GetModuleHandleA("SomeOtherModule"));
    child_ = newChild(other);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339);
    // The entry's answer is 0 when it makes a view, as open() expects; for a foreign child the
    // answer is that child's instance instead. The two checks after it make sure that no window
    // was left in the child and no view was attached to it.
    EXPECT_EQ(_Create_Timbrel(0, host_, child_, block), static_cast<int32_t>(other));
    EXPECT_EQ(GetWindow(child_, GW_CHILD), 0u);
    EXPECT_EQ(StationViewOf(child_), nullptr);
}

TEST_F(StationViewTest, TheViewFillsTheChildWithToolBarDiagramAndTable) {
    CStationView* view = open();
    ASSERT_NE(view, nullptr);
    // The view's handle at byte 5 of the child's record.
    auto* record = static_cast<uint8_t*>(GlobalLock(static_cast<HGLOBAL>(GetWindowLongA(child_, 0))));
    // The handle sits at an odd offset in the packed record, so it is loaded byte-wise and not
    // through a pointer to a 32-bit type.
    EXPECT_EQ(static_cast<HWND>(bytes::load_u32(record, 5)), view->window);
    GlobalUnlock(static_cast<HGLOBAL>(GetWindowLongA(child_, 0)));
    char name[64] = "";
    GetClassNameA(view->space->window, name, sizeof name);
    EXPECT_STREQ(name, "OruTimbrelSpace");
    EXPECT_NE(view->table, 0u);
    // The diagram window shows the model's own grid and not a copy, so a change of grid in the
    // model has to reach the window too.
    EXPECT_EQ(view->space->grid(), view->model->derivedGrid.get());
    // No docket phis: an empty routing table, a layout file without routes.
    ASSERT_EQ(StartedLayouts().size(), 1u);
    EXPECT_EQ(StartedLayouts()[0], LayoutPathOf(view->workPath));
    EXPECT_EQ(ReadFileBytes(view->workPath).size(), 0u);
    const std::string layout = ReadFileBytes(StartedLayouts()[0]);
    // Twelve bytes are the header alone: node count, link count and the view's window, four bytes
    // each. The single element has no docket, so no station or route is written after it.
    ASSERT_EQ(layout.size(), 12u);
    EXPECT_EQ(bytes::load_i32(layout.data(), 0), 0);
    EXPECT_EQ(bytes::load_i32(layout.data(), 4), 0);
    EXPECT_EQ(static_cast<HWND>(bytes::load_u32(layout.data(), 8)), view->window);
}

TEST_F(StationViewTest, ReduceThenBlowUpRestoresTheCellSize) {
    CStationView* view = open();
    ASSERT_NE(view, nullptr);
    const int32_t size = view->space->grid()->cellWidth;
    // Command 11 reduces and command 10 enlarges. The width is a whole number and must come back
    // exactly, so the step up may not lose a pixel to rounding against the step down.
    SendMessageA(view->window, 1224, 11, 0);
    EXPECT_LT(view->space->grid()->cellWidth, size);
    SendMessageA(view->window, 1224, 10, 0);
    EXPECT_EQ(view->space->grid()->cellWidth, size);
}

TEST_F(StationViewTest, ExitClosesTheChildAndTheClassesGo) {
    CStationView* view = open();
    ASSERT_NE(view, nullptr);
    // The handle is copied out first, because the view object may not be touched after the exit
    // command.
    HGLOBAL block = view->headerBlock;
    ASSERT_NE(block, 0u);
    SendMessageA(view->window, 1224, 19, 0);
    EXPECT_EQ(ChildCloses(), 1);
    EXPECT_FALSE(IsWindow(child_));
    EXPECT_EQ(GlobalSize(block), 0u);  // freed, and only once: nothing else holds it
    WNDCLASSA info{};
    EXPECT_FALSE(GetClassInfoA(static_cast<HINSTANCE>(0), "OruTimbrelSpace", &info));
    // The view's own class goes once its window is gone.
    bool viewClassGone = false;
    // Up to 500 turns of 10 ms give the 5 s named in the message below. Each turn dispatches the
    // waiting messages first, so clean-up that depends on them can go on, and the wait ends as
    // soon as the class is gone.
    for (int i = 0; i < 500 && !viewClassGone; ++i) {
        MSG msg{};
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        viewClassGone = !GetClassInfoA(static_cast<HINSTANCE>(0), "OruTimbrelDiag", &info);
        if (!viewClassGone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(viewClassGone) << "waited 5 s for the class \"OruTimbrelDiag\" to be unregistered";
}

TEST_F(StationViewTest, TheArrangedLayoutIsTakenOnceFromTheProgramThisViewStarted) {
    CStationView* view = open();
    ASSERT_NE(view, nullptr);
    CKitGrid* derived = view->model->derivedGrid.get();
    // Message 1746 reports that the arranged layout is ready. The recorder left the file alone, so
    // the view reads back its own layout, yet still builds a new grid from it. The old grid may be
    // gone afterwards: its address is compared but never followed.
    SendMessageA(view->window, 1746, 0, 0);
    CKitGrid* arranged = view->model->derivedGrid.get();
    EXPECT_NE(arranged, derived);
    EXPECT_EQ(view->space->grid(), arranged);
    // The first answer used up the hand-over, so a second one must not replace the grid again.
    SendMessageA(view->window, 1746, 0, 0);
    EXPECT_EQ(view->model->derivedGrid.get(), arranged);
}

TEST_F(StationViewTest, AnAnswerWithoutAHandOverChangesNothing) {
    // Replaces the recorder that SetUp installed, and must come before open() because the start is
    // tried during creation. TearDown resets the starter.
    SetStationArrangeStarterForTests([](const std::string&, HWND) { return false; });
    CStationView* view = open();
    ASSERT_NE(view, nullptr);
    CKitGrid* derived = view->model->derivedGrid.get();
    SendMessageA(view->window, 1746, 0, 0);
    EXPECT_EQ(view->model->derivedGrid.get(), derived);
}

// The kit's editing gestures: a click on the line between two rows inserts a row there and a
// right-click removes it while it is empty; a drag that comes near the right edge scrolls by one
// position.
TEST_F(StationViewTest, TheDiagramInsertsAndRemovesRowsAndScrollsWhileDragging) {
    CStationView* view = open();
    ASSERT_NE(view, nullptr);
    CStationModel& model = *view->model;
    const ElementRecordBytes task = MadeUpElementRecord(9, "Scan", 1);
    CProcessElement scan(&model, nullptr, task, nullptr);
    // The model owns the station; the raw pointer taken below stays valid until the pop_back at
    // the end of the test.
    model.stations.push_back(std::make_unique<CStationElement>(&model, model.StationShape(), scan));
    CKitElement* station = model.stations.back().get();
    CKitGrid* grid = view->space->grid();
    grid->AddCell(1, 1, station);
    const HWND w = view->space->window;
    // Cell 1 spans 1.0 to 2.0 in both directions, so row 1.0 is the line above the station and
    // column 1.5 the middle of its column. Inserting a row there pushes the station from row 1 to
    // row 2, and removing it brings the station back.
    const POINT onRowLine = grid->CellToPixel(1.0f, 1.5f);
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onRowLine.x, onRowLine.y));
    EXPECT_EQ(grid->FindCellByElement(station)->row, 2);
    SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(onRowLine.x, onRowLine.y));
    EXPECT_EQ(grid->FindCellByElement(station)->row, 1);

    ASSERT_NE(view->space->scroller, nullptr);
    const int32_t before = view->space->scroller->horizontalPosition;
    RECT client{};
    GetClientRect(w, &client);
    const POINT centre = grid->CellToPixel(1.5f, 1.5f);
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    // Two pixels from the right edge is near enough to scroll. The button is still down, so the
    // move counts as part of the drag begun on the station.
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right - 2, centre.y));
    EXPECT_EQ(view->space->scroller->horizontalPosition, before + 1);
    SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(client.right - 2, centre.y));
    // The cell goes before its station, since it refers to it; the other order would leave the
    // grid with a cell whose element is already freed. It is looked up afresh because the drag may
    // have changed where the station sits.
    delete grid->FindCellByElement(station);  // leaves the grid
    model.stations.pop_back();
}

TEST_F(StationViewTest, APressOnAStationMovedThreePixelsLeavesItInPlace) {
    CStationView* view = open();
    ASSERT_NE(view, nullptr);
    CStationModel& model = *view->model;
    const ElementRecordBytes task = MadeUpElementRecord(9, "Scan", 1);
    CProcessElement scan(&model, nullptr, task, nullptr);
    model.stations.push_back(std::make_unique<CStationElement>(&model, model.StationShape(), scan));
    CKitGrid* grid = view->space->grid();
    CKitCell* node = grid->AddCell(1, 1, model.stations.back().get());
    const POINT centre = grid->CellToPixel(1.5f, 1.5f);
    SendMessageA(view->space->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    // Three pixels in each direction are too little to count as a drag, so the release must leave
    // the very same cell object at row 1, column 1.
    SendMessageA(view->space->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(centre.x + 3, centre.y + 3));
    SendMessageA(view->space->window, WM_LBUTTONUP, 0, MAKELPARAM(centre.x + 3, centre.y + 3));
    EXPECT_EQ(grid->FindCellByElement(model.stations.back().get()), node);
    EXPECT_EQ(node->row, 1);
    EXPECT_EQ(node->column, 1);
    // A real drag two cells to the right moves it.
    const int32_t cell = grid->cellWidth;
    SendMessageA(view->space->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    // The press is at column 1.5, and two cell widths further is 3.5, the middle of column 3.
    SendMessageA(view->space->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(centre.x + 2 * cell, centre.y));
    SendMessageA(view->space->window, WM_LBUTTONUP, 0, MAKELPARAM(centre.x + 2 * cell, centre.y));
    const CKitCell* moved = grid->FindCellByElement(model.stations.back().get());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->column, 3);
    delete moved;  // leaves the grid
    model.stations.pop_back();
}

// The route bends the diagram gives a bend dropped at a column: held to the whole columns of the
// route's ends (one past the lower one at least), then inside the ends by 0.2.
class BendProbe : public CStationSpaceWindow {
public:
    // The using declaration below opens the calculation to the test. It depends on the route's two
    // ends and the dropped column, so the pane can do without a real view.
    BendProbe() : CStationSpaceWindow(nullptr, 0, 0, 10, 10) {}
    using CStationSpaceWindow::DroppedBendColumn;
};

TEST(StationBendTest, ADroppedBendKeepsOffTheRoutesFirstColumnAndInsideItsEnds) {
    // For ends 2.7 and 5.3 the whole columns are 2 and 5, so a bend may lie from 3 to 5: 7.5
    // becomes 5.0 and 2.8 becomes 3.0. For 2.3 and 2.7 both whole columns are 2, the lower limit
    // of 3 wins, and keeping 0.2 inside the ends brings it to 2.7 - 0.2 = 2.5.
    const struct {
        float from, to, dropped, bend;
    } cases[] = {
        {2.7f, 5.3f, 3.6f, 3.6f},  // inside
        {2.7f, 5.3f, 7.5f, 5.0f},  // right of the ends: the upper whole column
        {2.7f, 5.3f, 2.8f, 3.0f},  // less than one past the lower whole column
        {2.7f, 5.3f, 1.0f, 3.0f},
        {2.3f, 2.7f, 6.0f, 2.5f},  // within one column: 0.2 below the upper end
        {5.3f, 2.7f, 7.5f, 5.0f},  // a route running right to left
    };
    BendProbe pane;
    for (const auto& c : cases) {
        CKitCell from(1, 0, nullptr), to(4, 0, nullptr);
        CKitLink route(nullptr, &from, &to, nullptr);
        // The ends are set by hand after construction, so the columns of the two cells above play
        // no part in the result.
        route.fromColumn = c.from;
        route.toColumn = c.to;
        EXPECT_NEAR(pane.DroppedBendColumn(&route, c.dropped), c.bend, 0.001) << c.from << " .. " << c.to << " at " << c.dropped;
    }
}

TEST_F(StationViewTest, TheTablesHeightMovesTheDiagramOnlyWhenItChanges) {
    CStationView* view = open();
    ASSERT_NE(view, nullptr);
    RECT before{};
    GetWindowRect(view->space->window, &before);
    // Message 1835 carries the table's height in wParam. In a view 480 high, a table of 100 leaves
    // the diagram 480 - 100 - 19 = 361 and puts the table's top at 480 - 100 + 8 = 388.
    SendMessageA(view->window, 1835, 100, 0);
    RECT first{};
    GetWindowRect(view->space->window, &first);
    EXPECT_EQ(first.bottom - first.top, view->height - 100 - 19);
    EXPECT_EQ(view->tableRect.top, view->height - 100 + 8);
    // The same height again: nothing moves, even after the diagram was moved by hand.
    MoveWindow(view->space->window, 0, 22, view->width, 50, TRUE);
    SendMessageA(view->window, 1835, 100, 0);
    RECT again{};
    GetWindowRect(view->space->window, &again);
    EXPECT_EQ(again.bottom - again.top, 50);
}

TEST_F(StationViewTest, ASubProcessThatCannotBeOpenedIsNamedAndLeftOut) {
    const int32_t id = newProcess("Orders");
    ASSERT_GT(id, 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    ASSERT_EQ(addElement(1, "Scan", 1), 0);
    ASSERT_EQ(addElement(2, "Billing", 4), 0);  // calls process 0, which no one can open
    child_ = newChild();
    // Emptied just before the view is created, so that the search below sees only boxes shown
    // while it opens.
    presenter_->clear();
    ASSERT_EQ(_Create_Timbrel(0, host_, child_, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339)), 0);
    CStationView* view = StationViewOf(child_);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model->skippedProcesses, std::vector<std::string>{"Billing"});
    bool named = false;
    for (const auto& box : presenter_->boxes())
        named = named || box.text == "The sub-process \"Billing\" could not be opened. It is left out of the station view.";
    EXPECT_TRUE(named);
    // The current process stays the one shown.
    EXPECT_EQ(CurrentProcessId(), id);
}

// The units that elements name are read from the organisation (table 2): name and colour; a key
// that names no unit leaves the element without one (no name, white).
TEST_F(StationViewTest, ElementsTakeTheNameAndColourOfTheirOrganisationUnit) {
    namespace unit = records::org_unit_table;
    namespace el = records::element_record;
    const int32_t id = newProcess("Orders");
    ASSERT_GT(id, 0);
    ASSERT_EQ(SaveProcess(id, true), 0);
    records::RecordBuffer mailRoom(unit::size);
    // Only unit 5 is stored. Element 1 names it, while element 2 names unit 9, which has no
    // record.
    mailRoom.set(unit::key, 5);
    mailRoom.set(unit::name, "Mail room");
    mailRoom.set(unit::colour, static_cast<int32_t>(RGB(10, 20, 30)));
    ASSERT_EQ(addOrgRecord(2, std::vector<uint8_t>(mailRoom.data(), mailRoom.data() + unit::size.bytes)), 0);
    for (const auto& [key, name, unitKey] : {std::make_tuple(1, "Scan", 5), std::make_tuple(2, "File", 9)}) {
        records::RecordBuffer element(el::size);
        element.set(el::key, key);
        element.set(el::name, name);
        element.set(el::kind, 1);
        element.set(el::unit, unitKey);
        // The record is added directly because addElement takes no unit. The shape is drawn as a
        // separate step, and both must be in place before the view is created, since the model is
        // built from them at that point.
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, element.data()).status, 0);
        ASSERT_EQ(drawElementShape(key, 1), 0);
    }
    child_ = newChild();
    ASSERT_EQ(_Create_Timbrel(0, host_, child_, GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339)), 0);
    CStationView* view = StationViewOf(child_);
    ASSERT_NE(view, nullptr);
    const CProcessElement* scan = view->model->mainModel->ElementNumbered(1);
    const CProcessElement* file = view->model->mainModel->ElementNumbered(2);
    ASSERT_NE(scan, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(scan->unitName, "Mail room");
    EXPECT_EQ(scan->unitColour, RGB(10, 20, 30));
    EXPECT_EQ(file->unitName, "");
    EXPECT_EQ(file->unitColour, RGB(255, 255, 255));
}

// The cut is by length and not at the dot: "abcxyz" keeps its "abc". A path shorter than three
// characters is replaced as a whole.
TEST(StationLayoutFileTest, PathHasItsLastThreeCharactersReplaced) {
    EXPECT_EQ(LayoutPathOf("C:\\ORG\\CS2ORDAB.TMP"), "C:\\ORG\\CS2ORDAB.lYT");
    EXPECT_EQ(LayoutPathOf("/org/work.abcxyz"), "/org/work.abclYT");
    EXPECT_EQ(LayoutPathOf("ab"), "lYT");
}

// The layout file of a derived grid: header, a node record per station (kind 1) and docket (6),
// a link record per route segment.
TEST(StationLayoutFileTest, StationsAndDocketsWithTheirRouteSegments) {
    StationSourceBuilder b;
    b.element(1, "Scan", 1, 0, 0)
        .element(2, "File", 1, 0, 4)
        .element(3, "Sort", 1, 2, 4)
        .phiUse(10, 100, "Invoice", "", true)
        .phiUse(11, 101, "Letter", "", true)
        .connector(1, 1, 2, 10, 0, 0, 2)
        // a docket drawn left of its source station: the route gets no grid link
        .connector(2, 3, 1, 11, 0, 2, 1);
    CStationModel model;
    // The stations are derived from the main model, so it has to be built first.
    model.BuildMainModel(7, b.build());
    model.DeriveStations();
    // Both routes exist in the model; the one drawn backwards is missing only from the grid's
    // links. Its docket "Letter" still counts as a node below.
    ASSERT_EQ(model.routes.size(), 2u);
    TempFolder folder;
    const std::string path = folder.file("CS2ORDAB.lYT");
    const HFILE file = _lcreat(path.c_str(), 0);
    ASSERT_EQ(WriteLayoutFile(model.derivedGrid.get(), file, static_cast<HWND>(0x1234)), 0);
    // Closed before it is read back, so that the whole file can be seen through the second handle.
    _lclose(file);
    const std::string bytesRead = ReadFileBytes(path);
    const int32_t nodes = bytes::load_i32(bytesRead.data(), 0), links = bytes::load_i32(bytesRead.data(), 4);
    EXPECT_EQ(nodes, 5);  // three stations, two dockets
    EXPECT_EQ(links, 2);  // Scan -> Invoice -> File only
    EXPECT_EQ(bytes::load_u32(bytesRead.data(), 8), 0x1234u);
    // 12 bytes of header, five nodes of 16 and two links of 20 make 132.
    ASSERT_EQ(bytesRead.size(), 12u + 16u * 5u + 20u * 2u);
    int32_t stations = 0, dockets = 0;
    for (int32_t i = 0; i < nodes; ++i) {
        // A node's kind is the last of its four 32-bit fields, so the first is read at byte 24 and
        // the next at 40.
        const int32_t kind = bytes::load_i32(bytesRead.data(), 12 + 16 * i + 12);
        stations += kind == 1;
        dockets += kind == 6;
    }
    EXPECT_EQ(stations, 3);
    EXPECT_EQ(dockets, 2);
}

}  // namespace
