// The result-table grid's cell file: growth by as many rows as there are columns after a 64-bit
// free-space check, cells refused outside the table, texts cut to their field (also when read), cells
// read past 2 GB, and the grid's windows: selection of rows and zoom limits.
#include "shared/sheetgrid/sheet_grid.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace {

uint64_t g_freeBytes = 0;
bool g_freeKnown = true;
bool FakeFreeSpace(const std::string&, uint64_t* freeBytes) {
    *freeBytes = g_freeBytes;
    return g_freeKnown;
}

class SheetGridTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_freeBytes = uint64_t{1} << 40;
        g_freeKnown = true;
        SetSheetGridFreeSpaceForTests(FakeFreeSpace);
        path_ = settings_.file("1.tmp");
        grid_.cellFile = _lcreat(path_.c_str(), 0);
        grid_.cellFileName = path_;
    }
    void TearDown() override {
        _lclose(grid_.cellFile);
        SetSheetGridFreeSpaceForTests(nullptr);
        PlatformTest::TearDown();
    }
    // A table of `rows` blank rows of `columns` cells, as the host writes it.
    void makeTable(int32_t rows, int32_t columns) {
        grid_.rows = rows;
        grid_.AllocateColumns(columns);
        ASSERT_TRUE(AppendSheetCells(grid_.cellFile, int64_t{rows} * columns, BlankSheetCell()));
    }
    int64_t fileBytes() const { return FileSize64(grid_.cellFile); }
    // The raw record at cell index `index`.
    std::vector<uint8_t> record(int64_t index) {
        std::vector<uint8_t> bytes(272);
        EXPECT_EQ(FileSeek64(grid_.cellFile, index * 272, FILE_BEGIN), index * 272);
        EXPECT_EQ(_lread(grid_.cellFile, bytes.data(), 272), 272u);
        return bytes;
    }

    std::string path_;
    CSheetGrid grid_;
};

TEST_F(SheetGridTest, WritingTheRowAfterTheLastGrowsTheFileByAsManyRowsAsColumns) {
    makeTable(2, 3);
    ASSERT_EQ(fileBytes(), 6 * 272);
    EXPECT_TRUE(grid_.SetCellText(3, 2, "7", true));
    EXPECT_EQ(grid_.rows, 5);
    EXPECT_EQ(fileBytes(), 15 * 272);
    EXPECT_EQ(grid_.GetCellText(3, 2), "7 ");
    for (int64_t index : {6, 8, 14}) {
        const auto r = record(index);
        EXPECT_EQ(bytes::load_text(r.data(), 0, 264), "  ") << index;
        EXPECT_EQ(bytes::load_u32(r.data(), 264), 0x00FF0000u) << index;
        EXPECT_EQ(bytes::load_u32(r.data(), 268), 0x00C0C0C0u) << index;
    }
    // Inside the grown rows no further growth; one step per write only.
    EXPECT_TRUE(grid_.SetCellText(5, 3, "x ", true));
    EXPECT_EQ(fileBytes(), 15 * 272);
    EXPECT_FALSE(grid_.SetCellText(9, 1, "far", true));
    EXPECT_EQ(grid_.rows, 8);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(SheetGridTest, RowZeroAndColumnsOutsideTheTableAreRefused) {
    makeTable(2, 3);
    struct Case {
        int32_t row, column;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{1, 4}, Case{-1, 2}, Case{2, -3}}) {
        EXPECT_FALSE(grid_.SetCellText(c.row, c.column, "x", true)) << c.row << "," << c.column;
        EXPECT_FALSE(grid_.SetCellTextColor(c.row, c.column, 1));
        EXPECT_EQ(grid_.GetCellText(c.row, c.column), "");
    }
    EXPECT_EQ(fileBytes(), 6 * 272);
    for (int64_t index = 0; index < 6; ++index) EXPECT_EQ(bytes::load_text(record(index).data(), 0, 264), "  ");
}

TEST_F(SheetGridTest, TextsAreCutToTheCellsFieldWithTheirBlank) {
    makeTable(1, 1);
    ASSERT_TRUE(grid_.SetCellText(1, 1, std::string(300, 'a'), true));
    const std::string text = grid_.GetCellText(1, 1);
    EXPECT_EQ(text.size(), 263u);
    EXPECT_EQ(text.back(), ' ');
    EXPECT_EQ(record(0)[263], 0);  // the terminator stays inside the field
    EXPECT_EQ(bytes::load_u32(record(0).data(), 264), 0x00FF0000u);  // colours untouched
    ASSERT_TRUE(grid_.SetCellText(1, 1, "1,234.50000 ", true));
    EXPECT_EQ(grid_.GetCellText(1, 1), "1,234.50000 ");
    EXPECT_FLOAT_EQ(grid_.GetCellNumber(1, 1), 1234.5f);
    ASSERT_TRUE(grid_.SetCellText(1, 1, "Average", true));
    EXPECT_FLOAT_EQ(grid_.GetCellNumber(1, 1), 0.0f);
}

TEST_F(SheetGridTest, AFieldWithoutItsTerminatorReadsAsItsFirst263Characters) {
    // A damaged file: all 264 bytes of the text field written (found by the fuzzer).
    makeTable(1, 1);
    std::vector<uint8_t> bytes(272, 'b');
    bytes::store_u32(bytes.data(), 264, 0x00FF0000u);
    bytes::store_u32(bytes.data(), 268, 0x00C0C0C0u);
    ASSERT_EQ(FileSeek64(grid_.cellFile, 0, FILE_BEGIN), 0);
    ASSERT_EQ(_lwrite(grid_.cellFile, bytes.data(), 272), 272u);
    EXPECT_EQ(grid_.GetCellText(1, 1), std::string(263, 'b'));
}

TEST_F(SheetGridTest, FreeSpaceIsComparedInSixtyFourBitsWithTheGrowthsBytes) {
    // Free bytes just above 4 GB: a 32-bit count would wrap to 16 and refuse.
    makeTable(1, 2);
    g_freeBytes = (uint64_t{1} << 32) + 16;
    EXPECT_TRUE(grid_.SetCellText(2, 1, "a", true));
    EXPECT_EQ(grid_.rows, 3);
    // Exactly the growth (2 x 2 cells of 272 bytes) is not enough.
    g_freeBytes = 2 * 2 * 272;
    EXPECT_FALSE(grid_.SetCellText(4, 1, "b", true));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Severe!");
    EXPECT_EQ(presenter_->boxes()[0].text, "Disk Full.. Cannot proceed task");
    // Once full, later growth is dropped silently, writes inside the file still succeed.
    g_freeBytes = uint64_t{1} << 40;
    EXPECT_FALSE(grid_.SetCellText(4, 1, "b", true));
    EXPECT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_TRUE(grid_.SetCellText(3, 2, "c", true));
    EXPECT_EQ(fileBytes(), 6 * 272);
}

TEST_F(SheetGridTest, UnreadableFreeSpaceIsReportedOnce) {
    makeTable(1, 2);
    g_freeKnown = false;
    EXPECT_FALSE(grid_.SetCellText(2, 1, "a", true));
    EXPECT_FALSE(grid_.SetCellText(2, 1, "a", true));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Message");
    EXPECT_EQ(presenter_->boxes()[0].text, "Error in _dos_getdiskfree() call");
}

TEST_F(SheetGridTest, CellsBeyondTwoGigabytesAreReadAndWrittenAtTheirPlace) {
    // Row 3,000,000 of 4 columns lies at 3.26 GB: written into a sparse file.
    grid_.AllocateColumns(4);
    grid_.rows = 3000000;
    const int64_t index = grid_.CellIndex(3000000, 4);
    ASSERT_EQ(index, 11999999);
    SheetCell far{"far away ", RGB(1, 2, 3), RGB(4, 5, 6)};
    ASSERT_TRUE(WriteSheetCell(grid_.cellFile, index, far));
    EXPECT_EQ(fileBytes(), 12000000LL * 272);
    EXPECT_EQ(grid_.GetCellText(3000000, 4), "far away ");
    SheetCell read;
    ASSERT_TRUE(grid_.GetCell(3000000, 4, &read));
    EXPECT_EQ(read.textColour, RGB(1, 2, 3));
    EXPECT_EQ(read.background, RGB(4, 5, 6));
    // Nothing landed at the wrapped 32-bit offset.
    EXPECT_EQ(grid_.GetCellText(1, 1), "");
}

// A host window for the grid's three windows.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static std::vector<std::pair<UINT, LPARAM>>* log = nullptr;
    if (message == WM_USER && lParam != 0) log = reinterpret_cast<std::vector<std::pair<UINT, LPARAM>>*>(lParam);
    if (log && (message == 1345 || message == 1836 || message == 1025)) log->push_back({message, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(SheetGridTest, TheWindowsSelectRowsResizeColumnsAndSlideCellsIn) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "SheetGridTestHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "SheetGridTestHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
    std::vector<std::pair<UINT, LPARAM>> log;
    SendMessageA(host, WM_USER, 0, reinterpret_cast<LPARAM>(&log));
    auto* grid = new CSheetGrid;
    grid->cellFile = grid_.cellFile;
    grid->cellFileName = path_;
    ASSERT_TRUE(grid->CreateGrid(host, 0, 3, 2, 30));
    grid->AllocateColumns(2);
    AppendSheetCells(grid->cellFile, 6, BlankSheetCell());
    grid->selectionMode = sheet_grid_selection::rows;
    EXPECT_EQ(SheetGridOfWindow(grid->body), grid);
    char name[32]{};
    GetClassNameA(grid->margin, name, sizeof name);
    EXPECT_STREQ(name, "MARGIN 0");
    GetClassNameA(grid->body, name, sizeof name);
    EXPECT_STREQ(name, "BODY 8");
    const int pitch = grid->RowPitch();
    log.clear();
    // Row 2 from the margin (y below the 26-pixel corner), then the same row again: cleared.
    SendMessageA(grid->margin, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 26 + pitch + 2));
    EXPECT_EQ(grid->selectedRow, 2);
    SendMessageA(grid->body, WM_LBUTTONDOWN, 0, MAKELPARAM(3, pitch + 2));
    EXPECT_EQ(grid->selectedRow, 0);
    // Below the last row: nothing selected, the host still hears of the click.
    SendMessageA(grid->body, WM_LBUTTONDOWN, 0, MAKELPARAM(3, 10 * pitch));
    EXPECT_EQ(grid->selectedRow, 0);
    const std::vector<std::pair<UINT, LPARAM>> expected{{1836, 2}, {1345, 0}, {1836, 0}, {1345, 0}, {1345, 0}};
    EXPECT_EQ(log, expected);
    // Zoom stops at a character height of 23 and a width of 3.
    grid->charHeight = 23;
    const int32_t width = grid->charWidth;
    grid->EnlargeFont();
    EXPECT_EQ(grid->charHeight, 23);
    grid->charWidth = 3;
    grid->ShrinkFont();
    EXPECT_EQ(grid->charWidth, 3);
    grid->charWidth = width;
    grid->EnlargeFont();
    EXPECT_EQ(grid->charHeight, 23);

    // Dragging the right border of column 1 in the title bar: by whole characters, at least 2.
    grid->widths = {10, 10};
    const int cw = grid->charWidth;
    struct Drag {
        int from, to;
        int32_t width;
    };
    for (const Drag d : {Drag{10 * cw, 13 * cw + 1, 13}, Drag{13 * cw, 13 * cw + cw - 1, 13},
                         Drag{13 * cw + 1, 0, 2}, Drag{5 * cw, 9 * cw, 2}}) {
        SendMessageA(grid->titleBar, WM_LBUTTONDOWN, 0, MAKELPARAM(d.from, 5));
        SendMessageA(grid->titleBar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((d.from + d.to) / 2, 5));
        SendMessageA(grid->titleBar, WM_LBUTTONUP, 0, MAKELPARAM(d.to, 5));
        EXPECT_EQ(grid->widths[0], d.width) << d.from << " to " << d.to;
        EXPECT_EQ(grid->widths[1], 10);
    }

    // A cell written with the slide-in comes from the nearest edge: the first cell from the right.
    ShowWindow(host, SW_SHOW);
    grid->Relayout();
    grid->widths = {10, 10};
    const SheetCell face{"new ", RGB(0, 0, 255), RGB(192, 192, 192)};
    EXPECT_EQ(grid->SlideCellIn(1, 1, face), (grid->bodyWidth + 1) / 2);
    // Row 3 (lower than it is far from the left) comes from the bottom.
    RECT place{};
    ASSERT_TRUE(grid->GetCellRect(3, 2, &place));
    EXPECT_EQ(grid->SlideCellIn(3, 2, face), (grid->bodyHeight - place.top + 1) / 2);
    EXPECT_TRUE(grid->SetCellText(2, 2, "slid", false));
    EXPECT_EQ(grid->GetCellText(2, 2), "slid ");
    ShowWindow(grid->body, SW_HIDE);
    EXPECT_EQ(grid->SlideCellIn(1, 1, face), 0);
    DestroyWindow(host);  // the margin deletes the grid; the file stays the host's
    EXPECT_EQ(FileSize64(grid_.cellFile), 6 * 272);
}

TEST_F(SheetGridTest, CellSelectionMarksTheCellYellowAndThePreviousOneSilver) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SheetGridCellHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "SheetGridCellHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
    auto* grid = new CSheetGrid;
    grid->cellFile = grid_.cellFile;
    grid->cellFileName = path_;
    ASSERT_TRUE(grid->CreateGrid(host, 0, 2, 3, 0));
    grid->AllocateColumns(3);
    grid->widths = {4, 4, 4};
    grid->selectionMode = sheet_grid_selection::cells;
    AppendSheetCells(grid->cellFile, 6, BlankSheetCell());
    ASSERT_TRUE(grid->SetCellBackColor(2, 2, RGB(255, 0, 0)));  // another background before
    const int cw = grid->charWidth * 4, pitch = grid->RowPitch();
    const auto background = [grid](int32_t row, int32_t column) {
        SheetCell cell;
        grid->GetCell(row, column, &cell);
        return cell.background;
    };
    SendMessageA(grid->body, WM_LBUTTONDOWN, 0, MAKELPARAM(cw + 3, pitch + 3));  // row 2, column 2
    EXPECT_EQ(background(2, 2), RGB(255, 255, 0));
    SendMessageA(grid->body, WM_LBUTTONDOWN, 0, MAKELPARAM(20 * cw, 2));  // right of the last column: column 3
    EXPECT_EQ(grid->selectedColumn, 3);
    EXPECT_EQ(background(1, 3), RGB(255, 255, 0));
    EXPECT_EQ(background(2, 2), RGB(192, 192, 192));
    SendMessageA(grid->body, WM_LBUTTONDOWN, 0, MAKELPARAM(20 * cw, 2));  // the same cell again
    EXPECT_EQ(grid->selectedColumn, 0);
    EXPECT_EQ(background(1, 3), RGB(192, 192, 192));
    DestroyWindow(host);
}

// A grid of no rows paints its body silver.
TEST_F(SheetGridTest, AnEmptyTablePaintsSilver) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SheetGridEmptyHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "SheetGridEmptyHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
    auto* grid = new CSheetGrid;
    grid->cellFile = grid_.cellFile;
    ASSERT_TRUE(grid->CreateGrid(host, 0, 0, 2, 0));
    grid->AllocateColumns(2);
    const RenderedImage image = RenderWindowToImage(grid->body);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image.count(RECT{0, 0, image.width(), image.height()}, RGB(192, 192, 192)), image.width() * image.height());
    DestroyWindow(host);
}

// A grid of the events kind (cell selection with editing): a click opens the editor (child 15 of
// the body) over the cell with its text; the next click, a horizontal scroll or a right click writes
// what was typed into that cell and hides the editor.
TEST_F(SheetGridTest, TheEditorOpensOverTheClickedCellAndCommitsOnTheNextClickScrollOrRightClick) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SheetGridEditHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "SheetGridEditHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
    ShowWindow(host, SW_SHOW);
    auto* grid = new CSheetGrid;
    grid->cellFile = grid_.cellFile;
    grid->cellFileName = path_;
    ASSERT_TRUE(grid->CreateGrid(host, 0, 3, 3, 0));
    grid->AllocateColumns(3);
    grid->widths = {6, 6, 6};
    grid->selectionMode = sheet_grid_selection::cells;
    grid->editingEnabled = true;
    AppendSheetCells(grid->cellFile, 9, BlankSheetCell());
    ASSERT_TRUE(grid->SetCellText(2, 2, "old", true));
    const int cw = grid->charWidth * 6, pitch = grid->RowPitch();
    const auto click = [&](int32_t row, int32_t column) {
        SendMessageA(grid->body, WM_LBUTTONDOWN, 0, MAKELPARAM((column - 1) * cw + 4, (row - 1) * pitch + 4));
    };
    const auto editorText = [&] {
        char text[300] = {};
        GetWindowTextA(grid->editor, text, sizeof text);
        return std::string(text);
    };
    const auto shown = [&] { return (GetWindowLongA(grid->editor, GWL_STYLE) & WS_VISIBLE) != 0; };

    click(2, 2);
    ASSERT_NE(grid->editor, HWND{0});
    EXPECT_EQ(GetParent(grid->editor), grid->body);
    EXPECT_EQ(GetDlgCtrlID(grid->editor), 15);
    EXPECT_EQ(GetFocus(), grid->editor);
    RECT cell{}, placed{};
    ASSERT_TRUE(grid->GetCellRect(2, 2, &cell));
    GetWindowRect(grid->editor, &placed);
    MapWindowPoints(0, grid->body, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, cell.left);
    EXPECT_EQ(placed.top, cell.top);
    EXPECT_EQ(placed.right - placed.left, cell.right - cell.left);
    EXPECT_EQ(editorText(), "old ");
    EXPECT_TRUE(shown());

    // Each way of leaving the cell writes the typed text into it (with its blank) and hides the editor.
    struct Leave {
        const char* how;
        int32_t row, column;
        std::function<void()> leave;
    };
    const Leave leaves[] = {
        {"click", 2, 2, [&] { click(1, 3); }},
        {"scroll right", 1, 3, [&] { SendMessageA(grid->body, WM_HSCROLL, SB_LINERIGHT, 0); }},
        {"right click", 3, 1, [&] { SendMessageA(grid->body, WM_RBUTTONDOWN, 0, MAKELPARAM(4, 4)); }},
    };
    for (const Leave& l : leaves) {
        SCOPED_TRACE(l.how);
        if (std::string(l.how) == "right click") {
            SendMessageA(grid->body, WM_HSCROLL, SB_LINELEFT, 0);
            click(3, 1);
        }
        ASSERT_TRUE(shown());
        EXPECT_EQ(grid->editedRow, l.row);
        EXPECT_EQ(grid->editedColumn, l.column);
        SendMessageA(grid->editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(l.how));
        l.leave();
        EXPECT_EQ(grid->GetCellText(l.row, l.column), std::string(l.how) + " ");
    }
    EXPECT_FALSE(shown());
    // The click that left the first cell opened the editor on the next one with that cell's text.
    EXPECT_EQ(grid->GetCellText(2, 2), "click ");

    // A committed text keeps at most 261 characters.
    click(1, 1);
    SendMessageA(grid->editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::string(300, 'w').c_str()));
    click(3, 3);
    EXPECT_EQ(grid->GetCellText(1, 1), std::string(261, 'w') + " ");
    EXPECT_EQ(grid->editedRow, 3);
    EXPECT_EQ(editorText(), "  ");
    DestroyWindow(host);
}

// Without editing a cell click makes no editor.
TEST_F(SheetGridTest, ACellGridWithoutEditingMakesNoEditor) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SheetGridNoEditHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "SheetGridNoEditHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
    auto* grid = new CSheetGrid;
    grid->cellFile = grid_.cellFile;
    ASSERT_TRUE(grid->CreateGrid(host, 0, 2, 2, 0));
    grid->AllocateColumns(2);
    AppendSheetCells(grid->cellFile, 4, BlankSheetCell());
    for (int32_t mode : {sheet_grid_selection::rows, sheet_grid_selection::cells}) {
        grid->selectionMode = mode;
        SendMessageA(grid->body, WM_LBUTTONDOWN, 0, MAKELPARAM(4, 4));
        SendMessageA(grid->body, WM_RBUTTONDOWN, 0, MAKELPARAM(4, 4));
        EXPECT_EQ(grid->editor, HWND{0}) << mode;
        EXPECT_EQ(GetDlgItem(grid->body, 15), HWND{0}) << mode;
    }
    DestroyWindow(host);
}

// The thumb carries rows past 32,767 (a 16-bit word, and the bar's track position beyond): the view
// then starts at the thumb's row, also after a move of more than 32,760 rows.
TEST_F(SheetGridTest, TheThumbTakesTheViewToItsRowPast32760Rows) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SheetGridThumbHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "SheetGridThumbHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
    auto* grid = new CSheetGrid;
    grid->cellFile = grid_.cellFile;
    ASSERT_TRUE(grid->CreateGrid(host, 0, 60000, 2, 0));
    grid->AllocateColumns(2);
    grid->Relayout();
    int lowest = 0, highest = 0;
    GetScrollRange(grid->body, SB_VERT, &lowest, &highest);
    EXPECT_EQ(highest, 60000);
    struct Move {
        int32_t thumb;
    };
    // Down by more than 32,760, back up as far, a move of just over the limit, and short ones.
    for (const Move m : {Move{40000}, Move{5}, Move{32766}, Move{32767}, Move{59999}, Move{32768}, Move{0}}) {
        SendMessageA(grid->body, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m.thumb)), 0);
        EXPECT_EQ(grid->firstRow, m.thumb);
        EXPECT_EQ(grid->firstCell, int64_t{m.thumb} * 2);
        EXPECT_EQ(GetScrollPos(grid->body, SB_VERT), m.thumb);
    }
    DestroyWindow(host);
}

}  // namespace
