// The element store of the current diagram: the 53-byte record as the process file keeps it,
// compaction, growth up to the 65,536-byte limit, appending in section order, element ids, the
// bounds rules, extent and origin, flag bytes, scroll ranges, the diagram type and the
// current-diagram state that travels with the current process.
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/repo_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <array>
#include <cstring>

namespace {

// A record with every field set, written by literal offsets.
std::vector<uint8_t> FullRecord(uint8_t kind) {
    // The fields get differing values so that a shifted or dropped field shows up when the whole
    // record is compared after a reload.
    std::vector<uint8_t> e(53, 0);
    bytes::store_i32(e.data(), 0, 120);
    bytes::store_i32(e.data(), 4, 140);
    bytes::store_i32(e.data(), 8, 188);
    bytes::store_i32(e.data(), 12, 180);
    bytes::store_i32(e.data(), 16, -1);
    e[20] = kind;
    e[21] = 1;
    e[22] = 3;
    bytes::store_i32(e.data(), 23, 0);
    bytes::store_i32(e.data(), 27, 41);
    // The upper half holds 5 and the lower half 0x17. The selection test expects the lower half
    // alone as the id.
    bytes::store_u32(e.data(), 31, 0x00050017u);
    bytes::store_i32(e.data(), 35, 1);
    bytes::store_i32(e.data(), 39, 0x0102);
    bytes::store_i32(e.data(), 43, 77);
    e[47] = 2;
    // The last five bytes become 0xD0 to 0xD4. Being nonzero, they reveal a save that stops short
    // of the full 53 bytes.
    for (int i = 48; i < 53; ++i) e[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + i);
    return e;
}

LRESULT StoreTestProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// A popup without caption or border has a client area equal to the requested size, which the
// scroll test depends on. Registering the class again on a later call fails, and the result is
// ignored because the first registration still serves. The caller destroys the window.
HWND StoreTestWindow(int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = StoreTestProc;
    // The change mark is read as a long at offset 8 of the extra window bytes, so this reservation
    // must reach at least to byte 12.
    wc.cbWndExtra = 24;
    wc.lpszClassName = "ElementStoreTestWindow";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "ElementStoreTestWindow", "", WS_POPUP, 0, 0, width, height, 0, 0, 0, nullptr);
    return w;
}

// The step is stored at offset 16 of record 0, a header record. A failed assertion here leaves
// only this helper, not the test that called it.
void SetGridStep(int32_t step) {
    ElementArray array;
    ASSERT_TRUE(array.ok());
    bytes::store_i32(array.at(0), 16, step);
}

}  // namespace

TEST_F(DiagramFixture, ElementRecord_KeepsEveryFieldThroughSaveAndOpen) {
    const std::vector<uint8_t> shape = FullRecord(1);
    const int32_t index = AppendDiagramElement(shape.data());
    // Records 0 to 34 are headers, so the first drawn element of a new process gets index 35.
    ASSERT_EQ(index, 35);
    EXPECT_EQ(GetElementTextKey(index), 77);
    EXPECT_EQ(FindElementById(41), index);
    SetSelectedElementIndex(index);
    int32_t id = 0, kind = 0;
    GetSelectedElementRef(&id, &kind);
    EXPECT_EQ(id, 0x17);
    EXPECT_EQ(kind, 1);

    // Closing between save and open makes the comparison below use what was written to the process
    // file rather than the records still in memory.
    ASSERT_EQ(SaveProcess(processId_, true), 0);
    ASSERT_EQ(CloseProcess(processId_), 0);
    ASSERT_EQ(OpenProcess(processId_, nullptr, true, false), 0);
    EXPECT_EQ(elementCount(), 36);
    EXPECT_EQ(element(35), shape);
    // With no connectors the last connector index is 34, the last header record. New connectors
    // would therefore start at 35.
    EXPECT_EQ(lastConnector(), 34);
    EXPECT_EQ(SelectedElementIndex(), -1);  // a loaded diagram has nothing selected
}

TEST_F(DiagramFixture, CompactDiagramElements_RemovesMarkedRecordsInOrder) {
    // Positions count connectors first, then shapes. With two of each, {0, 2} marks ids 1 and 11,
    // which leaves 2 and 12 in their old order; the count falls from 39 to 37 and the last
    // connector from 36 to 35.
    struct Case {
        const char* what;
        int connectors, shapes;
        std::vector<int> deleted;     // positions among the drawn records
        int32_t count, lastConnector;
        std::vector<int32_t> keptIds;  // object ids from index 35 on
    } const cases[] = {
        {"nothing marked", 2, 2, {}, 39, 36, {1, 2, 11, 12}},
        {"every connector", 2, 2, {0, 1}, 37, 34, {11, 12}},
        {"every shape", 2, 2, {2, 3}, 37, 36, {1, 2}},
        {"the last record", 2, 2, {3}, 38, 36, {1, 2, 11}},
        {"the first connector and the first shape", 2, 2, {0, 2}, 37, 35, {2, 12}},
        {"everything", 2, 2, {0, 1, 2, 3}, 35, 34, {}},
        {"shapes only, one of them", 0, 3, {1}, 37, 34, {11, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new process for each row brings the array back to its 35 header records, which the
        // expected counts start from.
        ASSERT_NE(newProcess(c.what), 0);
        std::vector<Shape> connectors, shapes;
        // Connectors get object ids from 1 and shapes from 11, so the surviving ids also tell
        // which section a record came from.
        for (int i = 0; i < c.connectors; ++i) connectors.push_back({7, 0, 0, 5 + i, 5, i + 1, i + 1});
        for (int i = 0; i < c.shapes; ++i) shapes.push_back({1, 0, 0, 10, 10, 11 + i, 11 + i});
        auto at = draw(connectors, shapes);
        for (int d : c.deleted) MarkElementDeleted(at[static_cast<size_t>(d)]);
        CompactDiagramElements();
        EXPECT_EQ(elementCount(), c.count);
        EXPECT_EQ(lastConnector(), c.lastConnector);
        std::vector<int32_t> ids;
        for (int32_t i = 35; i < elementCount(); ++i) ids.push_back(field(i, 31));
        EXPECT_EQ(ids, c.keptIds);
    }
}

TEST_F(DiagramFixture, AppendDiagramElement_ConnectorMovesBeforeTheShapes) {
    // The connector is at 35 and the shapes at 36 and 37. A new connector has to take 36 to keep
    // the sections apart, so shape 11 moves from there to 38. An index held for that shape is
    // stale after the append.
    draw({{7, 0, 0, 5, 5, 1, 1}}, {{1, 0, 0, 10, 10, 11, 11}, {1, 20, 0, 30, 10, 12, 12}});
    std::vector<uint8_t> connector(53, 0);
    connector[20] = 7;
    bytes::store_i32(connector.data(), 31, 2);
    EXPECT_EQ(AppendDiagramElement(connector.data()), 36);
    EXPECT_EQ(lastConnector(), 36);
    EXPECT_EQ(elementCount(), 39);
    const int32_t expected[] = {1, 2, 12, 11};  // the first shape went to the end
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(field(35 + i, 31), expected[i]) << i;

    std::vector<uint8_t> shape(53, 0);
    shape[20] = 4;
    bytes::store_i32(shape.data(), 31, 13);
    // A shape goes to the end and moves nothing, so the last connector index stays as it was.
    EXPECT_EQ(AppendDiagramElement(shape.data()), 39);
    EXPECT_EQ(lastConnector(), 36);

    // The repository's own add still lands at the end of the array after a compaction.
    MarkElementDeleted(35);
    // Compaction brings 40 records down to 39, so the record added next gets index 39. A count
    // left at its old value would place it one too far.
    CompactDiagramElements();
    bytes::store_i32(shape.data(), 31, 14);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, shape.data()).status, 0);
    EXPECT_EQ(elementCount(), 40);
    EXPECT_EQ(field(39, 31), 14);
}

TEST_F(DiagramFixture, GrowElementArray_RefusedAt1236Records) {
    // 1,236 records of 53 bytes take 65,508 bytes and fit; one more makes 65,561. Starting one
    // below the maximum lets the test see both sides of the limit.
    std::vector<Shape> shapes(1235 - 35, Shape{1, 0, 0, 10, 10});
    draw({}, shapes);
    ASSERT_EQ(elementCount(), 1235);
    EXPECT_EQ(GrowElementArray(0), 0);
    EXPECT_EQ(GrowElementArray(1), 0);
    EXPECT_EQ(GrowElementArray(2), -1);  // 1,237 records would pass 65,536 bytes
    std::vector<uint8_t> last(53, 0);
    last[20] = 1;
    EXPECT_EQ(AppendDiagramElement(last.data()), 1235);
    EXPECT_EQ(elementCount(), 1236);
    // On a full array even a request for 0 more records is refused, so a result of 0 means there
    // is room for at least one.
    EXPECT_EQ(GrowElementArray(0), -1);
    EXPECT_EQ(GrowElementArray(1), -1);
    EXPECT_EQ(AppendDiagramElement(last.data()), -1);
    EXPECT_EQ(elementCount(), 1236);
}

// A new process's array starts within the 65,536-byte block limit and stays within it while it
// is filled to 1,236 records.
TEST_F(DiagramFixture, NewProcess_ElementBlockStaysWithinTheLimitWhenFilled) {
    RepoTableEntry* table = FindRepoTable(14);
    ASSERT_NE(table, nullptr);
    EXPECT_LE(GlobalSize(table->records), static_cast<SIZE_T>(65536));
    // Filler of kind 1 belongs to the shape section, so each append goes to the end. The loop
    // stops at the first refused append, and the assertion inside it ends the test if the count
    // passes the maximum.
    std::vector<uint8_t> filler(53, 0);
    filler[20] = 1;
    while (AppendDiagramElement(filler.data()) >= 0) ASSERT_LE(elementCount(), 1236);
    EXPECT_EQ(elementCount(), 1236);
    EXPECT_LE(GlobalSize(table->records), static_cast<SIZE_T>(65536));
    EXPECT_LE(table->slotCount, 1236);
}

TEST_F(DiagramFixture, GrowElementArray_TightBlockNearTheLimit_GrowsByWhatIsLeft) {
    // 800 records in a block of 801: the room left below 65,536 bytes is 435 records and 28 bytes.
    std::vector<Shape> shapes(800 - 35, Shape{1, 0, 0, 10, 10});
    draw({}, shapes);
    RepoTableEntry* table = FindRepoTable(14);
    // 801 records take 42,453 bytes, which leaves 23,083 below the limit: 435 records are 23,055
    // bytes, with 28 over. A fixed larger growth step would overshoot, so the growth must shrink
    // to what is left.
    ASSERT_NE(GlobalReAlloc(table->records, 801 * 53, GMEM_MOVEABLE), 0u);
    {
        // The inner block ends the life of this array object before GrowElementArray works on the
        // same memory.
        ElementArray array;
        array.setCounts(array.count(), array.lastConnector());
    }
    EXPECT_EQ(GrowElementArray(0), 0);
    // Grown to the limit itself, whose bytes past the last whole record let it fill to 1,236.
    EXPECT_EQ(GlobalSize(table->records), static_cast<SIZE_T>(65536));
    EXPECT_EQ(GrowElementArray(0), 0);  // now room enough
    std::vector<uint8_t> filler(53, 0);
    filler[20] = 1;
    while (AppendDiagramElement(filler.data()) >= 0) ASSERT_LE(elementCount(), 1236);
    EXPECT_EQ(elementCount(), 1236);
    EXPECT_EQ(GlobalSize(table->records), static_cast<SIZE_T>(65536));
}

TEST_F(DiagramFixture, NextElementId_AndFindElementById) {
    EXPECT_EQ(NextElementId(), 1);  // an empty diagram
    EXPECT_EQ(FindElementById(1), -1);
    // The last value of a shape is its element id. With -5 and 0 as the only ids, the next one is
    // still 1.
    draw({}, {{1, 0, 0, 10, 10, 0, -5}, {1, 0, 0, 10, 10, 0, 0}});
    EXPECT_EQ(NextElementId(), 1);  // ids 0 and below do not count
    // This adds to the two shapes already drawn. The next id is the highest plus one, 9 + 1 = 10,
    // and does not depend on the number of elements or on gaps.
    auto at = draw({}, {{1, 0, 0, 10, 10, 0, 9}, {1, 0, 0, 10, 10, 0, 4}, {1, 0, 0, 10, 10, 0, 9}});
    EXPECT_EQ(NextElementId(), 10);
    EXPECT_EQ(FindElementById(9), at[0]);  // the first of two
    EXPECT_EQ(FindElementById(4), at[1]);
}

TEST_F(DiagramFixture, CheckDiagramBounds_FollowsTheBoundsRules) {
    // A result of 0 means the diagram keeps the rules and 1 that an element breaks one.
    // Coordinates may reach 65535, and the kinds 1 to 20 include both ends tested here. Only a
    // connector may have its first y below its second; its x values must still run left to right.
    // Read as unsigned, -1 becomes 4294967295, which lies above a right edge of 10.
    struct Case {
        const char* what;
        Shape element;
        bool connector;
        int32_t expected;
    } const cases[] = {
        {"a plain shape", {1, 0, 0, 10, 10}, false, 0},
        {"x1 above 65535", {1, 70000, 0, 70010, 10}, false, 1},
        {"x2 of 65535 is fine", {1, 0, 0, 65535, 10}, false, 0},
        {"y2 of 65536", {1, 0, 0, 10, 65536}, false, 1},
        {"a shape upside down", {1, 0, 20, 10, 10}, false, 1},
        {"a connector running upwards", {7, 0, 20, 10, 10}, true, 0},
        {"a connector running leftwards", {7, 20, 0, 10, 10}, true, 1},
        {"a negative left edge is above the right one unsigned", {1, -1, 0, 10, 10}, false, 1},
        {"kind 0", {0, 0, 0, 10, 10}, false, 1},
        {"kind 9", {9, 0, 0, 10, 10}, false, 0},
        {"kind 20", {20, 0, 0, 10, 10}, false, 0},
        {"kind 21", {21, 0, 0, 10, 10}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check covers the whole diagram, so a bad element left from an earlier row would make
        // the following rows return 1 as well.
        ASSERT_NE(newProcess(c.what), 0);
        if (c.connector)
            draw({c.element}, {});
        else
            draw({}, {c.element});
        EXPECT_EQ(CheckDiagramBounds(), c.expected);
    }
}

TEST_F(DiagramFixture, DiagramExtentAndOrigin) {
    int32_t x = -1, y = -1;
    GetDiagramExtent(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    GetDiagramOrigin(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    SetGridStep(100);  // origin search starts at 150 x 100 = 15000
    // The extent combines the connector's right edge, 900, with the first shape's bottom, 440. The
    // origin likewise takes x and y from different shapes: 200 from the first and 90 from the
    // second.
    draw({{7, 300, 250, 900, 260}}, {{1, 200, 400, 268, 440}, {1, 600, 90, 668, 130}});
    GetDiagramExtent(&x, &y);
    EXPECT_EQ(x, 900);
    EXPECT_EQ(y, 440);
    GetDiagramOrigin(&x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 90);
    ASSERT_NE(newProcess("Far"), 0);
    SetGridStep(10);  // start 1500: nothing lies below it in x
    // The left edge 2000 is not below the starting value 1500, so x falls back to 0, while the top
    // edge 100 is below it and is used.
    draw({}, {{1, 2000, 100, 2068, 140}});
    GetDiagramOrigin(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 100);
}

TEST(FlagBits, PackAndUnpack) {
    // The second and third arguments trade places in the packed byte: the first is worth 1, the
    // third 2, the second 4 and the fourth 8. Any nonzero argument counts as one, so {7, 0, 9, 0}
    // packs to 1 + 2 = 3.
    struct Case {
        uint8_t a, b, c, d, packed;
    } const cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}, {0, 1, 0, 0, 4}, {0, 0, 1, 0, 2}, {0, 0, 0, 1, 8}, {7, 0, 9, 0, 3}, {1, 1, 1, 1, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackFlagBits(c.a, c.b, c.c, c.d), c.packed);
        // Starting from 9 shows that each output is written even when its bit is clear.
        uint8_t a = 9, b = 9, cc = 9, d = 9;
        UnpackFlagBits(c.packed, &a, &b, &cc, &d);
        EXPECT_EQ(a, c.a ? 1 : 0);
        EXPECT_EQ(b, c.b ? 1 : 0);
        EXPECT_EQ(cc, c.c ? 1 : 0);
        EXPECT_EQ(d, c.d ? 1 : 0);
    }
}

TEST_F(DiagramFixture, SetDiagramScrollRanges_TheDrawingIs150CellsAndWideViewsDoNotScroll) {
    // The range is 150 times the step less the client size. Step 136 gives 20400 - 680 = 19720, or
    // 145 cells, across. Step 300 gives 44700, which is cut to 32767. Step 1 gives 150 - 200 = -50
    // across, which becomes 0.
    struct Case {
        int32_t step;
        int width, height;
        int horizontal, vertical;
    } const cases[] = {
        {136, 680, 272, 145 * 136, 148 * 136},
        {300, 300, 600, 32767, 32767},  // capped
        {1, 200, 100, 0, 50},           // wider than the drawing: nothing to scroll, no wrap to 32767
        {2, 300, 302, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        SetGridStep(c.step);
        HWND view = StoreTestWindow(c.width, c.height);
        RECT client{};
        GetClientRect(view, &client);
        // The expected ranges are worked out from these sizes, so a window of another size has to
        // stop the test here.
        ASSERT_EQ(client.right, c.width);
        ASSERT_EQ(client.bottom, c.height);
        SetDiagramScrollRanges(view);
        int low = -1, high = -1;
        GetScrollRange(view, SB_HORZ, &low, &high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, c.horizontal);
        GetScrollRange(view, SB_VERT, &low, &high);
        EXPECT_EQ(high, c.vertical);
        DestroyWindow(view);
    }
}

TEST_F(DiagramFixture, GetProcessDiagramType_ReadsTheOpenProcessRecord) {
    uint8_t record[734] = {};
    // Reading the record first and changing only byte 132 keeps its other fields when it is
    // written back.
    ASSERT_EQ(ReadOpenProcessRecord(processId_, record), 0);
    record[132] = 4;
    ASSERT_EQ(WriteOpenProcessRecord(processId_, record), 0);
    EXPECT_EQ(GetProcessDiagramType(processId_), 4);
    // A process that is not open gives type 2 instead of an error.
    EXPECT_EQ(GetProcessDiagramType(processId_ + 100), 2);  // not open
}

TEST_F(DiagramFixture, CurrentDiagramState_TravelsWithTheCurrentProcess) {
    // The two shapes land at 35 and 36, so the selection below refers to the one with object id 6.
    draw({}, {{1, 0, 0, 10, 10, 5}, {1, 20, 0, 30, 10, 6}});
    SetSelectedElementIndex(36);
    CurrentDiagram().level.levelDepth = 2;
    CurrentDiagram().tool = 7;
    EXPECT_EQ(IsEditStateNotNew(), 1);
    // The new process becomes the current one, so the state read next is its own: nothing selected
    // and an edit state that counts as new.
    const int32_t other = newProcess("Other");
    ASSERT_NE(other, 0);
    EXPECT_EQ(SelectedElementIndex(), -1);
    EXPECT_EQ(IsEditStateNotNew(), 0);
    int32_t id = -1, kind = -1;
    GetSelectedElementRef(&id, &kind);
    EXPECT_EQ(id, 0);
    // Switching back must restore the first process's selection and tool; otherwise the index 36
    // would be lost or applied to another diagram.
    ASSERT_EQ(SelectCurrentProcess(processId_), 0);
    EXPECT_EQ(SelectedElementIndex(), 36);
    EXPECT_EQ(CurrentDiagram().tool, 7);
    GetSelectedElementRef(&id, &kind);
    EXPECT_EQ(id, 6);
}

TEST_F(DiagramFixture, ElementTextKey_SetAndGet) {
    auto at = draw({}, {{12, 0, 0, 10, 10}});
    EXPECT_EQ(SetElementTextKey(at[0], 31), 0);
    EXPECT_EQ(GetElementTextKey(at[0]), 31);
    // Reading offset 43 directly shows that the key is stored in the record itself, where it takes
    // part in saving.
    EXPECT_EQ(field(at[0], 43), 31);
    EXPECT_EQ(GetElementTextKey(3), 0);  // a header record is no element
}

TEST_F(DiagramFixture, IsDialogChanged_FollowsTheMark) {
    HWND view = StoreTestWindow(100, 100);
    EXPECT_EQ(IsDialogChanged(view), 0);
    SetDialogChanged(view);
    EXPECT_EQ(IsDialogChanged(view), 1);
    // The mark lives in the window's own extra bytes, so it is kept separately for each window.
    EXPECT_EQ(GetWindowLongA(view, 8), 1);
    ClearDialogChanged(view);
    EXPECT_EQ(IsDialogChanged(view), 0);
    DestroyWindow(view);
}
