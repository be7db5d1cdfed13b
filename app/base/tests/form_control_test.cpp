// The scrolling form control driven headless: a dialog-like parent with the reference edit 450, a
// grid of three columns over ten rows of three 20-byte cells, and a cell routine that keeps the
// rows the way an owning dialog does.
#include "app/base/form_control.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/scroll.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_input.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10;
constexpr int kCells = 3;
constexpr int kCellBytes = 20;
constexpr int kRowBytes = kCells * kCellBytes;

// What the owning dialog keeps: its rows, and the answers it gives.
struct FormOwner {
    std::vector<uint8_t> definition = std::vector<uint8_t>(96);
    std::vector<uint8_t> columns = std::vector<uint8_t>(3 * 81);
    std::vector<uint8_t> rows = std::vector<uint8_t>(kRows * kRowBytes);
    int refuseLeave = 0;
    int refuseDelete = 0;
    std::vector<int> requests;
    std::vector<int> cleared;
};

FormOwner* gOwner = nullptr;
int32_t DefinitionValue(size_t offset) { return bytes::load_i32(gOwner->definition.data(), offset); }
char* CellOf(int row, int column) {
    return reinterpret_cast<char*>(gOwner->rows.data()) + row * kRowBytes + column * kCellBytes;
}

std::vector<int> gChosen;

// The list of column 1: three roles, filled into the open list named in the definition.
void FillRoleList() {
    HWND list = static_cast<HWND>(bytes::load_u32(gOwner->definition.data(), 60));
    for (const char* role : {"Clerk", "Auditor", "Buyer"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(role));
}
void ChooseRole(int32_t index) {
    gChosen.push_back(index);
    HWND list = static_cast<HWND>(bytes::load_u32(gOwner->definition.data(), 60));
    char text[40] = {};
    SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    std::snprintf(CellOf(bytes::load_i32(gOwner->definition.data(), 44), 1), kCellBytes, "%.19s", text);
}

int OwnerCellRoutine(HWND, int32_t request, int32_t argument, char* text) {
    gOwner->requests.push_back(request);
    const int row = DefinitionValue(44);
    const int column = DefinitionValue(48);
    switch (request) {
    case 1: {
        if (gOwner->refuseLeave) return 1;
        char typed[250] = {};
        GetWindowText(static_cast<HWND>(DefinitionValue(56)), typed, sizeof typed);
        std::snprintf(CellOf(row, column), kCellBytes, "%.19s", typed);
        return 0;
    }
    case 2: std::memset(CellOf(argument, 0), 0, kRowBytes); gOwner->cleared.push_back(argument); return 0;
    case 3: {
        HGLOBAL block = static_cast<HGLOBAL>(DefinitionValue(64));
        auto* texts = static_cast<char*>(GlobalLock(block));
        const int first = DefinitionValue(32);
        for (int r = 0; r < DefinitionValue(0) && first + r < kRows; ++r) {
            for (int c = 0; c < kCells; ++c) std::strcpy(texts + (r * (kCells + 1) + c) * 250, CellOf(first + r, c));
        }
        GlobalUnlock(block);
        return 0;
    }
    case 4: std::strcpy(text, CellOf(row, column)); return 0;
    case 5: return gOwner->refuseDelete;
    default: return 0;
    }
}

class FormControlTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        ResetFormControlForTests();
        gOwner = &owner_;
        WNDCLASS grid{};
        grid.lpfnWndProc = FormWndProc;
        grid.cbWndExtra = 4;
        grid.lpszClassName = "FormClass";
        RegisterClass(&grid);
        WNDCLASS readOnly{};
        readOnly.lpfnWndProc = SFormWndProc;
        readOnly.cbWndExtra = 4;
        readOnly.lpszClassName = "SFormClass";
        RegisterClass(&readOnly);
        WNDCLASS button{};  // the frame's drop-down button; any window does here
        button.lpfnWndProc = DefWindowProc;
        button.lpszClassName = "BitMapPuttonClass";
        RegisterClass(&button);
        WNDCLASS parent{};
        parent.lpfnWndProc = DefWindowProc;
        parent.lpszClassName = "FormTestDialog";
        RegisterClass(&parent);
        dialog_ = CreateWindow("FormTestDialog", "Rows", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
        CreateWindow("edit", "", WS_CHILD | WS_VISIBLE, 10, 5, 100, 20, dialog_, static_cast<HMENU>(450), 0, nullptr);
        previous_ = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE, 120, 5, 100, 20, dialog_, static_cast<HMENU>(451), 0,
                                 nullptr);
        grid_ = CreateWindow("FormClass", "", WS_CHILD | WS_VISIBLE, 10, 40, 420, 400, dialog_, static_cast<HMENU>(300), 0,
                             nullptr);
        for (int i = 0; i < kRows; ++i) {
            for (int c = 0; c < kCells; ++c) std::snprintf(CellOf(i, c), kCellBytes, "R%dC%d", i, c);
        }
    }
    void TearDown() override {
        if (dialog_) DestroyWindow(dialog_);
        UnregisterClass("FormClass", 0);
        UnregisterClass("SFormClass", 0);
        UnregisterClass("BitMapPuttonClass", 0);
        UnregisterClass("FormTestDialog", 0);
        ResetFormControlForTests();
        gOwner = nullptr;
        PlatformTest::TearDown();
    }

    // Three columns of relative widths 1, 2, 1 with captions, a header, ten rows.
    void layOut() { layOut(grid_); }
    void layOut(HWND grid) { layOut(grid, owner_); }
    void layOut(HWND grid, FormOwner& owner) {
        const int relative[] = {1, 2, 1};
        const char* captions[] = {"Name", "Role", "Share"};
        for (int c = 0; c < 3; ++c) {
            bytes::store_i32(owner.columns.data(), c * 81 + 48, relative[c]);
            std::strcpy(reinterpret_cast<char*>(owner.columns.data()) + c * 81 + 8, captions[c]);
        }
        bytes::store_i32(owner.definition.data(), 4, 3);
        bytes::store_i32(owner.definition.data(), 76, kRows);
        owner.definition[81] = 1;
        bytes::store_u32(owner.definition.data(), 72, MakeAddressToken(reinterpret_cast<const void*>(&OwnerCellRoutine)));
        InitFormControlLayout(grid, owner.definition.data(), owner.rows.data(), owner.columns.data(), kRowBytes);
        bytes::store_i32(owner.definition.data(), 68, static_cast<int32_t>(previous_));
    }
    // A user's click: the press and the release on the grid.
    void click(HWND grid, int x, int y) {
        SendMessage(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    HWND editor() const { return static_cast<HWND>(DefinitionValue(56)); }
    std::string editorText() const {
        char text[250] = {};
        GetWindowText(editor(), text, sizeof text);
        return text;
    }
    // A key released in the editor, with the left Shift key held through the message queue.
    void key(int code, bool shift = false) {
        if (shift) pressShift(WM_KEYDOWN);
        SendMessage(editor(), WM_KEYUP, code, 0);
        if (shift) pressShift(WM_KEYUP);
    }
    void pressShift(UINT message) {
        PostMessage(previous_, message, VK_LSHIFT, 0);
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    int row() const { return DefinitionValue(44); }
    int column() const { return DefinitionValue(48); }

    FormOwner owner_;
    HWND dialog_ = 0;
    HWND previous_ = 0;
    HWND grid_ = 0;
};

TEST_F(FormControlTest, Layout_ColumnsRowsAndDefaults) {
    layOut();
    struct Case {
        size_t offset;
        int32_t value;
    };
    const Case definition[] = {
        {0, 10}, {4, 3}, {8, 20}, {12, 20}, {16, 10}, {20, 40}, {24, 239}, {28, 420}, {76, 10},
    };
    for (const Case& c : definition) EXPECT_EQ(DefinitionValue(c.offset), c.value) << c.offset;
    const int widths[] = {100, 200, 100};
    const int lefts[] = {1, 101, 301};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(bytes::load_i32(owner_.columns.data(), c * 81), widths[c]) << c;
        EXPECT_EQ(bytes::load_i32(owner_.columns.data(), c * 81 + 4), lefts[c]) << c;
    }
    RECT place;
    GetClientRect(grid_, &place);
    EXPECT_EQ(place.bottom, 240);  // (10 + 2) rows of 20
    EXPECT_NE(GetDlgItem(grid_, 500), static_cast<HWND>(0));
    EXPECT_EQ(GetDlgItem(grid_, 100), editor());
    EXPECT_NE(DefinitionValue(64), 0);

    // No row count and no column count: 200 rows of one column.
    std::vector<uint8_t> bare(96);
    std::vector<uint8_t> one(81);
    bytes::store_i32(one.data(), 48, 1);
    HWND other = CreateWindow("FormClass", "", WS_CHILD, 10, 300, 200, 100, dialog_, static_cast<HMENU>(301), 0, nullptr);
    InitFormControlLayout(other, bare.data(), nullptr, one.data(), 0);
    EXPECT_EQ(bytes::load_i32(bare.data(), 76), 200);
    EXPECT_EQ(bytes::load_i32(bare.data(), 4), 1);
    EXPECT_EQ(bytes::load_i32(bare.data(), 8), 0);
    EXPECT_EQ(bytes::load_i32(one.data(), 0), 180);
}

// Every heading is shown whole: a column whose share of the width is narrower than its caption is
// widened to it and the columns with room give the pixels; the columns still fill the grid less its
// scroll bar as before. A grid too narrow for every caption keeps its width and no column below one pixel.
TEST_F(FormControlTest, Layout_EveryCaptionIsShownWhole) {
    struct Column {
        const char* caption;
        int32_t weight;
    };
    struct Case {
        int width;
        std::vector<Column> columns;
        bool roomForAll;
    };
    const Case cases[] = {
        {420, {{"Order", 5}, {"Data field", 25}, {"Type", 7}, {"Arr", 5}, {"Alias", 36}}, true},
        {300, {{"Order", 5}, {"Data field", 25}, {"Type", 7}, {"Arr", 5}, {"Alias", 36}}, true},
        {320, {{"Order", 5}, {"Data field", 25}, {"type", 10}}, true},
        {420, {{"Name", 1}, {"Role", 2}, {"Share", 1}}, true},
        {60, {{"Order", 5}, {"Data field", 25}, {"Type", 7}, {"Arr", 5}, {"Alias", 36}}, false},
    };
    HDC dc = GetDC(dialog_);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(dialog_, WM_GETFONT, 0, 0)));
    int id = 310;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.width) + " pixels, " + k.columns[0].caption + " of " + std::to_string(k.columns.size()));
        const int count = static_cast<int>(k.columns.size());
        std::vector<uint8_t> definition(96), columns(static_cast<size_t>(count) * 81);
        bytes::store_i32(definition.data(), 4, count);
        bytes::store_i32(definition.data(), 76, kRows);
        definition[81] = 1;
        for (int c = 0; c < count; ++c) {
            bytes::store_i32(columns.data(), static_cast<size_t>(c) * 81 + 48, k.columns[c].weight);
            std::strcpy(reinterpret_cast<char*>(columns.data()) + c * 81 + 8, k.columns[c].caption);
        }
        HWND grid = CreateWindow("FormClass", "", WS_CHILD, 10, 40, k.width, 300, dialog_,
                                 static_cast<HMENU>(id++), 0, nullptr);
        InitFormControlLayout(grid, definition.data(), owner_.rows.data(), columns.data(), kRowBytes);
        int left = 1, total = 0;
        for (int c = 0; c < count; ++c) {
            const int width = bytes::load_i32(columns.data(), static_cast<size_t>(c) * 81);
            EXPECT_EQ(bytes::load_i32(columns.data(), static_cast<size_t>(c) * 81 + 4), left) << c;
            EXPECT_GE(width, 1) << c;
            SIZE extent{};
            GetTextExtentPoint32(dc, k.columns[c].caption, static_cast<int>(std::strlen(k.columns[c].caption)), &extent);
            // Centred in the cell between the column's line and the next: a pixel free on either side.
            if (k.roomForAll) { EXPECT_GE(width, extent.cx + 3) << k.columns[c].caption; }
            left += width;
            total += width;
        }
        // The shares are truncated: a pixel a column at most is left over, none taken from the scroll bar.
        EXPECT_LE(total, k.width - 20);
        EXPECT_GE(total, k.width - 20 - count);
        DestroyWindow(grid);
    }
    SelectObject(dc, old);
    ReleaseDC(dialog_, dc);
}

TEST_F(FormControlTest, Moves_KeysAndLeavingTheCell) {
    layOut();
    SendMessage(grid_, WM_PAINT, 0, 0);
    EXPECT_EQ(editorText(), "R0C0");
    key(VK_RIGHT, true);
    EXPECT_EQ(column(), 1);
    EXPECT_EQ(editorText(), "R0C1");
    key(VK_RIGHT);  // without Shift the caret moves inside the editor
    EXPECT_EQ(column(), 1);

    // From the last column of row 4 to column 0 of row 5, and back.
    SendMessage(grid_, 1125, 0, 0);
    for (int i = 0; i < 4; ++i) key(VK_DOWN, true);
    key(VK_RIGHT, true);
    key(VK_RIGHT, true);
    EXPECT_EQ(row(), 4);
    EXPECT_EQ(column(), 2);
    key(VK_RIGHT, true);
    EXPECT_EQ(row(), 5);
    EXPECT_EQ(column(), 0);
    key(VK_LEFT, true);
    EXPECT_EQ(row(), 4);
    EXPECT_EQ(column(), 2);
    key(VK_UP);
    EXPECT_EQ(row(), 3);

    // The owner refusing request 1 keeps the user in the cell.
    owner_.refuseLeave = 1;
    key(VK_UP);
    EXPECT_EQ(row(), 3);
    EXPECT_EQ(SendMessage(grid_, 1124, 0, 0), 1);
    owner_.refuseLeave = 0;

    // Left from the very first cell focuses the previous control.
    SendMessage(grid_, 1125, 0, 0);
    SetFocus(editor());
    key(VK_LEFT, true);
    EXPECT_EQ(GetFocus(), previous_);
    EXPECT_EQ(row(), 0);
    EXPECT_EQ(column(), 0);
}

TEST_F(FormControlTest, Editing_StoresTheTypedTextThroughTheOwner) {
    layOut();
    SendMessage(grid_, 1125, 0, 0);
    key(VK_DOWN, true);
    SetWindowText(editor(), "Clerk");
    key(VK_RIGHT, true);
    EXPECT_STREQ(CellOf(1, 0), "Clerk");
    EXPECT_EQ(editorText(), "R1C1");
    SetWindowText(editor(), "Lead");
    EXPECT_EQ(SendMessage(grid_, 1124, 0, 0), 0);
    EXPECT_STREQ(CellOf(1, 1), "Lead");
}

TEST_F(FormControlTest, ScrollingAndClicks) {
    owner_.definition[84] = 0;
    layOut();
    // Shrink the view to 4 visible rows to see the first visible row follow.
    bytes::store_i32(owner_.definition.data(), 0, 4);
    struct Case {
        int code;
        int row, first;
    };
    const Case cases[] = {
        {SB_LINEDOWN, 1, 0}, {SB_PAGEDOWN, 5, 2}, {SB_PAGEDOWN, 9, 6}, {SB_BOTTOM, 9, 6},
        {SB_LINEUP, 8, 6},   {SB_PAGEUP, 4, 4},   {SB_TOP, 0, 0},      {SB_THUMBTRACK, 0, 0},
    };
    for (const Case& c : cases) {
        SendMessage(grid_, WM_VSCROLL, c.code, 0);
        EXPECT_EQ(row(), c.row) << c.code;
        EXPECT_EQ(DefinitionValue(32), c.first) << c.code;
    }
    EXPECT_EQ(GetScrollPos(GetDlgItem(grid_, 500), SB_CTL), 0);

    // A click at column 2 (x 301..401), visible row 2 (y 20 header + 40..60).
    SendMessage(grid_, WM_LBUTTONUP, 0, MAKELPARAM(320, 65));
    EXPECT_EQ(row(), 2);
    EXPECT_EQ(column(), 2);
    EXPECT_EQ(editorText(), "R2C2");
    SendMessage(grid_, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));  // the header
    EXPECT_EQ(row(), 2);
    EXPECT_EQ(column(), 2);
}

TEST_F(FormControlTest, Rows_InsertDeleteAndClear) {
    layOut();
    SendMessage(grid_, 1125, 0, 0);
    key(VK_DOWN, true);
    key(VK_DOWN, true);  // row 2
    SendMessage(grid_, WM_COMMAND, 141, 0);
    EXPECT_STREQ(CellOf(2, 0), "");
    EXPECT_STREQ(CellOf(3, 0), "R2C0");
    EXPECT_STREQ(CellOf(9, 0), "R8C0");  // the last row's content is lost
    SendMessage(grid_, WM_COMMAND, 142, 0);
    EXPECT_STREQ(CellOf(2, 0), "R2C0");
    EXPECT_STREQ(CellOf(8, 0), "R8C0");
    EXPECT_STREQ(CellOf(9, 0), "");

    owner_.definition[85] = 1;
    owner_.refuseDelete = 1;
    SendMessage(grid_, WM_COMMAND, 8243, 0);
    EXPECT_STREQ(CellOf(0, 0), "R0C0");
    owner_.refuseDelete = 0;
    owner_.cleared.clear();
    SendMessage(grid_, WM_COMMAND, 8243, 0);
    EXPECT_EQ(owner_.cleared, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_STREQ(CellOf(0, 0), "");
}

// A text still in the editor goes to its row before a row is inserted there, and moves down with
// it, whether the dialog's button or Shift+Insert inserts; a text the owner refuses keeps the rows
// as they are. Delete asks nothing of the editor: the row goes even when its text is refused.
TEST_F(FormControlTest, Rows_ATextTypedThenInsertRowMovesDownWithItsRow) {
    layOut();
    struct Case {
        const char* name;
        bool byKeys;
        int refuse;
        const char* row2;
        const char* row3;
    } const cases[] = {
        {"Insert row button", false, 0, "", "Typed"},
        {"Shift+Insert", true, 0, "", "Typed"},
        {"refused", false, 1, "R2C1", "R3C1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < kRows; ++i) {
            for (int col = 0; col < kCells; ++col) std::snprintf(CellOf(i, col), kCellBytes, "R%dC%d", i, col);
        }
        SendMessage(grid_, 1125, 0, 0);
        key(VK_DOWN, true);
        key(VK_DOWN, true);
        key(VK_RIGHT, true);  // row 2, column 1
        SetWindowText(editor(), "Typed");
        owner_.refuseLeave = c.refuse;
        if (c.byKeys) key(VK_INSERT, true);
        else SendMessage(grid_, WM_COMMAND, 141, 0);
        owner_.refuseLeave = 0;
        EXPECT_STREQ(CellOf(2, 1), c.row2);
        EXPECT_STREQ(CellOf(3, 1), c.row3);
        EXPECT_STREQ(CellOf(9, 0), c.refuse ? "R9C0" : "R8C0");
    }

    owner_.refuseLeave = 1;
    owner_.requests.clear();
    SetWindowText(editor(), "Refused");
    SendMessage(grid_, WM_COMMAND, 142, 0);
    owner_.refuseLeave = 0;
    EXPECT_STREQ(CellOf(2, 1), "R3C1");
    EXPECT_EQ(std::count(owner_.requests.begin(), owner_.requests.end(), 1), 0);
}

TEST_F(FormControlTest, Painting_CaptionsCellsAndLines) {
    layOut();
    RenderedImage image = RenderWindowToImage(grid_);
    ASSERT_FALSE(image.empty());
    // Captions in the header, texts in the cells, none in an empty row.
    EXPECT_GT(image.countDark(RECT{110, 2, 290, 19}), 10);
    EXPECT_GT(image.countDark(RECT{105, 45, 290, 59}), 10);  // R1C1
    EXPECT_GT(image.countDark(RECT{305, 185, 398, 199}), 10);  // R8C2
    std::memset(CellOf(8, 2), 0, kCellBytes);
    SendMessage(grid_, 1224, 0, 0);
    RenderedImage cleared = RenderWindowToImage(grid_);
    EXPECT_EQ(cleared.countDark(RECT{305, 185, 398, 199}), 0);
    // The column line at x 101 runs from the top.
    EXPECT_GT(image.countDark(RECT{101, 2, 102, 230}), 200);
    image.savePng(settings_.file("form.png"));
}

// A first column the cursor skips (a row number) is shown in every row, the current one too: the
// editor starts in the next column and leaves nothing unpainted.
TEST_F(FormControlTest, Painting_ASkippedFirstColumnShowsItsTextInTheCurrentRow) {
    owner_.columns[77] = 1;  // column 0 skipped
    layOut();
    RenderedImage image = RenderWindowToImage(grid_);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(column(), 1) << "the editor is in the first column it may enter";
    EXPECT_EQ(row(), 0);
    EXPECT_GT(image.countDark(RECT{3, 25, 98, 39}), 10) << "R0C0 drawn";
    EXPECT_GT(image.countDark(RECT{3, 45, 98, 59}), 10) << "R1C0 drawn";
}

// The grid paints no text under its editor: when the editor moves on, the cell it left is drawn.
TEST_F(FormControlTest, Painting_TheCellTheEditorLeftIsDrawnAgain) {
    owner_.definition[84] = 0;
    layOut();
    ValidateRect(grid_, nullptr);
    RECT pending{};
    ASSERT_FALSE(GetUpdateRect(grid_, &pending, FALSE));
    SendMessage(grid_, WM_LBUTTONUP, 0, MAKELPARAM(320, 65));  // row 2, column 2
    ASSERT_EQ(row(), 2);
    EXPECT_TRUE(GetUpdateRect(grid_, &pending, FALSE));
}

TEST_F(FormControlTest, ReadOnlyGrid_PaintsEveryCellAndScrollsItsFirstRow) {
    DestroyWindow(grid_);
    grid_ = CreateWindow("SFormClass", "", WS_CHILD | WS_VISIBLE, 10, 40, 420, 400, dialog_, static_cast<HMENU>(302), 0,
                         nullptr);
    // Left-aligned captions and lines below the header asked for; a read-only grid ignores both.
    owner_.columns[79] = 1;
    owner_.columns[81 + 79] = 1;
    layOut();
    // The same layout numbers, no editor, no button; the scroll bar comes with the first painting.
    EXPECT_EQ(DefinitionValue(0), 10);
    EXPECT_EQ(bytes::load_i32(owner_.columns.data(), 81), 200);
    EXPECT_EQ(DefinitionValue(56), 0);
    EXPECT_EQ(GetDlgItem(grid_, 100), static_cast<HWND>(0));
    EXPECT_EQ(GetDlgItem(grid_, 900), static_cast<HWND>(0));
    EXPECT_EQ(GetDlgItem(grid_, 500), static_cast<HWND>(0));

    RenderedImage image = RenderWindowToImage(grid_);
    ASSERT_FALSE(image.empty());
    EXPECT_NE(GetDlgItem(grid_, 500), static_cast<HWND>(0));
    // The current cell (row 0, column 0) is drawn too: nothing edits it.
    EXPECT_GT(image.countDark(RECT{4, 24, 98, 39}), 10);
    // Column 0's caption is centred (x about 40..60), not at the left edge.
    EXPECT_EQ(image.countDark(RECT{3, 2, 25, 19}), 0);
    EXPECT_GT(image.countDark(RECT{25, 2, 80, 19}), 10);
    // Column 1's line starts at the top, inside the header.
    EXPECT_GT(image.countDark(RECT{101, 3, 102, 19}), 12);
    image.savePng(settings_.file("sform.png"));

    // Scrolling: the row moved to becomes the current and the first visible row; no cell routine
    // request 1 (there is no cell to leave).
    owner_.requests.clear();
    struct Case {
        int code;
        int row;
    };
    const Case cases[] = {
        {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 9}, {SB_LINEDOWN, 9}, {SB_LINEUP, 8},
        {SB_PAGEUP, 0},   {SB_PAGEDOWN, 9}, {SB_TOP, 0},      {SB_THUMBTRACK, 0},
    };
    for (const Case& c : cases) {
        SendMessage(grid_, WM_VSCROLL, c.code, 0);
        EXPECT_EQ(row(), c.row) << c.code;
        EXPECT_EQ(DefinitionValue(32), c.row) << c.code;
    }
    for (int request : owner_.requests) EXPECT_NE(request, 1);
    SendMessage(grid_, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessage(grid_, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetScrollPos(GetDlgItem(grid_, 500), SB_CTL), 2);
    // Row 2 is now the top row: its texts are drawn where row 0's were.
    std::strcpy(CellOf(2, 0), "WWWWWWWW");
    std::strcpy(CellOf(0, 0), "");
    RenderedImage scrolled = RenderWindowToImage(grid_);
    EXPECT_GT(scrolled.countDark(RECT{4, 24, 98, 39}), image.countDark(RECT{4, 24, 98, 39}));
}

TEST_F(FormControlTest, DropDownList_OpensChoosesAndMovesOn) {
    gChosen.clear();
    uint8_t* role = owner_.columns.data() + 81;
    bytes::store_u32(role, 68, MakeAddressToken(reinterpret_cast<const void*>(&FillRoleList)));
    bytes::store_u32(role, 72, MakeAddressToken(reinterpret_cast<const void*>(&ChooseRole)));
    role[76] = 1;  // after a choice, one row down
    role[80] = 1;  // sorted
    ShowWindow(dialog_, SW_SHOW);
    layOut();
    HWND button = GetDlgItem(grid_, 900);
    ASSERT_NE(button, static_cast<HWND>(0));
    SendMessage(grid_, 1125, 0, 0);
    EXPECT_FALSE(IsWindowVisible(button));  // column 0 has no list
    key(VK_DOWN);  // Down without Shift in a column without a list: nothing
    EXPECT_EQ(DefinitionValue(60), 0);
    key(VK_RIGHT, true);
    EXPECT_TRUE(IsWindowVisible(button));

    key(VK_RETURN);
    HWND list = static_cast<HWND>(DefinitionValue(60));
    ASSERT_NE(list, static_cast<HWND>(0));
    EXPECT_EQ(GetDlgItem(grid_, 111), list);
    EXPECT_FALSE(IsWindowVisible(editor()));
    EXPECT_EQ(GetFocus(), list);
    // At the column's left + 5 below the header + 5; column width 200 less 5 less the button's 20;
    // as high as the grid allows (239 - 20 - 5).
    RECT gridPlace, listPlace;
    GetWindowRect(grid_, &gridPlace);
    GetWindowRect(list, &listPlace);
    EXPECT_EQ(listPlace.left - gridPlace.left, 106);
    EXPECT_EQ(listPlace.top - gridPlace.top, 25);
    EXPECT_EQ(listPlace.right - listPlace.left, 175);
    EXPECT_EQ(listPlace.bottom - listPlace.top, 214);
    ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
    char first[20] = {};
    SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "Auditor");

    // Enter in the list chooses the selected entry: the column's routine gets its index, the list
    // closes, the editor comes back and the grid moves one row down.
    SendMessage(list, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessage(grid_, WM_VKEYTOITEM, MAKEWPARAM(VK_RETURN, 2), static_cast<LPARAM>(list)), -2);
    EXPECT_EQ(gChosen, (std::vector<int>{2}));
    EXPECT_STREQ(CellOf(0, 1), "Clerk");
    EXPECT_EQ(DefinitionValue(60), 0);
    EXPECT_EQ(GetDlgItem(grid_, 111), static_cast<HWND>(0));
    EXPECT_TRUE(IsWindowVisible(editor()));
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(column(), 1);
    // Other keys in the list get the list's own handling.
    EXPECT_EQ(SendMessage(grid_, WM_VKEYTOITEM, MAKEWPARAM(VK_DOWN, 0), 0), -1);

    // No press chose that entry: the first click after it moves.
    click(grid_, 320, 65);
    EXPECT_EQ(row(), 2);
    EXPECT_EQ(column(), 2);

    // The button opens the list; a selection change chooses; a click closes an open list.
    SendMessage(grid_, 1125, 0, 0);
    key(VK_RIGHT, true);
    SendMessage(grid_, WM_COMMAND, MAKEWPARAM(900, BN_CLICKED), static_cast<LPARAM>(button));
    list = static_cast<HWND>(DefinitionValue(60));
    ASSERT_NE(list, static_cast<HWND>(0));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(grid_, WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
    EXPECT_EQ(gChosen, (std::vector<int>{2, 1}));
    EXPECT_STREQ(CellOf(0, 1), "Buyer");
    // The release of the press that chose lands on the grid and is passed over.
    SendMessage(grid_, WM_LBUTTONUP, 0, MAKELPARAM(320, 65));
    EXPECT_EQ(row(), 1);
    EXPECT_EQ(column(), 1);
    SendMessage(grid_, 1125, 0, 0);
    key(VK_RIGHT, true);
    SendMessage(editor(), WM_LBUTTONDBLCLK, 0, 0);
    ASSERT_NE(DefinitionValue(60), 0);
    SendMessage(grid_, WM_LBUTTONUP, 0, MAKELPARAM(320, 65));
    EXPECT_EQ(DefinitionValue(60), 0);
    EXPECT_TRUE(IsWindowVisible(editor()));
    EXPECT_EQ(gChosen.size(), 2u);
}

TEST_F(FormControlTest, InputMethod_ComposedCharactersGoInAtTheCaretAndAreStored) {
    layOut();
    SendMessage(grid_, 1125, 0, 0);
    struct Case {
        DWORD from, to;
        std::vector<std::pair<UINT, WPARAM>> typed;
        const char* text;
    };
    const Case cases[] = {
        // Two double-byte characters at the caret after "R0".
        {2, 2, {{WM_IME_CHAR, 0x93FA}, {WM_IME_CHAR, 0x967B}}, "R0\x93\xFA\x96\x7B" "C0"},
        // Single bytes from the input method arrive as characters.
        {0, 0, {{WM_CHAR, 'x'}, {WM_IME_CHAR, 'y'}}, "xyR0C0"},
        // Over a selection the composed text replaces it.
        {1, 3, {{WM_IME_CHAR, 0x82A0}}, "R\x82\xA0" "0"},
    };
    for (const Case& c : cases) {
        std::strcpy(CellOf(0, 0), "R0C0");
        SetWindowText(editor(), "R0C0");
        SendMessage(editor(), EM_SETSEL, c.from, c.to);
        owner_.requests.clear();
        SendMessage(editor(), WM_IME_STARTCOMPOSITION, 0, 0);
        for (const auto& [message, code] : c.typed) SendMessage(editor(), message, code, 0);
        EXPECT_EQ(editorText(), "R0C0") << c.text;  // nothing goes in while composing
        SendMessage(editor(), WM_IME_ENDCOMPOSITION, 0, 0);
        EXPECT_EQ(editorText(), c.text);
        EXPECT_STREQ(CellOf(0, 0), c.text);  // message 1124 stored the cell
        EXPECT_EQ(owner_.requests, (std::vector<int>{1}));
    }
    // A composition that gives nothing changes nothing; characters after it are typed as usual.
    SetWindowText(editor(), "abc");
    SendMessage(editor(), WM_IME_STARTCOMPOSITION, 0, 0);
    SendMessage(editor(), WM_IME_ENDCOMPOSITION, 0, 0);
    EXPECT_EQ(editorText(), "abc");
    SendMessage(editor(), EM_SETSEL, 3, 3);
    SendMessage(editor(), WM_CHAR, 'd', 0);
    EXPECT_EQ(editorText(), "abcd");
}

// The input method writing into the shown editor: its text reaches the cell through the composition
// messages the platform makes of it.
TEST_F(FormControlTest, InputMethod_TextComposedInTheShownEditorIsStoredInTheCell) {
    SetActiveCodePage(932);
    layOut();
    ShowWindow(dialog_, SW_SHOW);
    SendMessage(grid_, 1125, 0, 0);
    SetFocus(editor());
    SetWindowText(editor(), "R0C0");
    SendMessage(editor(), EM_SETSEL, 2, 2);
    owner_.requests.clear();
    ASSERT_TRUE(SendInputMethodTextForTests(editor(), "\xE3\x81\xAB", nullptr));  // composing "ni"
    EXPECT_EQ(editorText(), "R0C0");
    EXPECT_TRUE(owner_.requests.empty());
    ASSERT_TRUE(SendInputMethodTextForTests(editor(), "", "\xE6\x97\xA5\xE6\x9C\xAC"));  // two kanji committed
    EXPECT_EQ(editorText(), "R0\x93\xFA\x96\x7B" "C0");
    EXPECT_STREQ(CellOf(0, 0), "R0\x93\xFA\x96\x7B" "C0");
    EXPECT_EQ(owner_.requests, (std::vector<int>{1}));
    // Cancelled: the cell keeps what it had.
    ASSERT_TRUE(SendInputMethodTextForTests(editor(), "\xE3\x81\xAB", nullptr));
    ASSERT_TRUE(SendInputMethodTextForTests(editor(), "", nullptr));
    EXPECT_STREQ(CellOf(0, 0), "R0\x93\xFA\x96\x7B" "C0");
    EXPECT_EQ(owner_.requests, (std::vector<int>{1}));
}

// A choice made by a press in a list leaves the release of that press to be passed over by its own
// grid only; another grid, or a grid opened after that one is closed, acts on its first click.
TEST_F(FormControlTest, DropDownList_ChoiceByPressCostsNoOtherGridItsClick) {
    FormOwner second;
    for (FormOwner* owner : {&owner_, &second}) {
        uint8_t* role = owner->columns.data() + 81;
        bytes::store_u32(role, 68, MakeAddressToken(reinterpret_cast<const void*>(&FillRoleList)));
        bytes::store_u32(role, 72, MakeAddressToken(reinterpret_cast<const void*>(&ChooseRole)));
    }
    ShowWindow(dialog_, SW_SHOW);
    layOut();
    auto chooseByPress = [&] {
        gOwner = &owner_;
        SendMessage(grid_, 1125, 0, 0);
        key(VK_RIGHT, true);
        SendMessage(grid_, WM_COMMAND, MAKEWPARAM(900, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(grid_, 900)));
        HWND list = static_cast<HWND>(DefinitionValue(60));
        ASSERT_NE(list, static_cast<HWND>(0));
        SendMessage(list, LB_SETCURSEL, 0, 0);
        SendMessage(grid_, WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
        ASSERT_EQ(DefinitionValue(60), 0);
        EXPECT_STREQ(CellOf(0, 1), "Clerk");
    };

    // Another grid of the same dialog, clicked right after the choice.
    chooseByPress();
    HWND other = CreateWindow("FormClass", "", WS_CHILD | WS_VISIBLE, 10, 40, 420, 400, dialog_, static_cast<HMENU>(301), 0,
                              nullptr);
    gOwner = &second;
    layOut(other, second);
    click(other, 320, 65);
    EXPECT_EQ(bytes::load_i32(second.definition.data(), 44), 2);
    EXPECT_EQ(bytes::load_i32(second.definition.data(), 48), 2);
    // The grid that chose still passes over the release of its press, and only that.
    gOwner = &owner_;
    SendMessage(grid_, WM_LBUTTONUP, 0, MAKELPARAM(320, 65));
    EXPECT_EQ(row(), 0);
    click(grid_, 320, 65);
    EXPECT_EQ(row(), 2);
    EXPECT_EQ(column(), 2);

    // A press that starts on the grid is a click of its own, even when the release never came.
    chooseByPress();
    click(grid_, 320, 85);
    EXPECT_EQ(row(), 3);

    // The grid closed before the release came; the grid of a dialog opened next acts at once.
    chooseByPress();
    DestroyWindow(grid_);
    DestroyWindow(other);
    grid_ = CreateWindow("FormClass", "", WS_CHILD | WS_VISIBLE, 10, 40, 420, 400, dialog_, static_cast<HMENU>(300), 0,
                         nullptr);
    layOut();
    SendMessage(grid_, WM_LBUTTONUP, 0, MAKELPARAM(320, 65));
    EXPECT_EQ(row(), 2);
    EXPECT_EQ(column(), 2);
}

}  // namespace
