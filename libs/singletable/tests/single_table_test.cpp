// The single-table window over a cell file written here: whole rows only, titles with a blank,
// the record and its names freed, the parent told the height (1835) and the clicked row (1836), the
// cells drawn in their own colours.
#include "libs/singletable/singletable.h"
#include "libs/singletable/single_table_window.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::pair<UINT, LPARAM>>& ParentMessages() {
    static std::vector<std::pair<UINT, LPARAM>> messages;
    return messages;
}
std::vector<WPARAM>& SplitHeights() {
    static std::vector<WPARAM> heights;
    return heights;
}

LRESULT CALLBACK ParentProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 1835) SplitHeights().push_back(wp);
    if (m == 1835 || m == 1836) ParentMessages().push_back({m, lp});
    return DefWindowProcA(w, m, wp, lp);
}

// Scrolls the table so that its last two rows are shown at the top.
void ShowLastRows(HWND table, int32_t rows) {
    SendMessageA(UnitabTableOf(table)->gridBody, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, rows - 2), 0);
}

class SingleTableTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        ParentMessages().clear();
        SplitHeights().clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "UnitabTestParent";
        RegisterClassA(&wc);
        parent_ = CreateWindowExA(0, "UnitabTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        if (file_ != HFILE_ERROR) _lclose(file_);
        DestroyWindow(parent_);
        PlatformTest::TearDown();
    }

    // A cell file of `cells` cells "r<row>c<column>" in blue on silver, and its record.
    HGLOBAL record(const std::vector<std::string>& names, int32_t cells, const std::vector<std::string>& texts = {}) {
        const int32_t columns = static_cast<int32_t>(names.size());
        file_ = _lcreat(folder_.file("cells").c_str(), 0);
        for (int32_t i = 0; i < cells; ++i) {
            std::vector<uint8_t> cell(272, 0);
            const std::string text = static_cast<size_t>(i) < texts.size()
                                         ? texts[static_cast<size_t>(i)]
                                         : "r" + std::to_string(i / columns + 1) + "c" + std::to_string(i % columns + 1) + " ";
            bytes::store_text(cell.data(), 0, 264, text);
            bytes::store_u32(cell.data(), 264, RGB(0, 0, 255));
            bytes::store_u32(cell.data(), 268, RGB(192, 192, 192));
            _lwrite(file_, cell.data(), 272);
        }
        names_ = GlobalAlloc(GHND, 37 * names.size());
        auto* n = static_cast<uint8_t*>(GlobalLock(names_));
        for (size_t i = 0; i < names.size(); ++i) bytes::store_text(n, 37 * i, 37, names[i]);
        GlobalUnlock(names_);
        HGLOBAL r = GlobalAlloc(GHND, 276);
        auto* p = static_cast<uint8_t*>(GlobalLock(r));
        bytes::store_i32(p, 0, columns);
        bytes::store_i32(p, 4, cells);
        bytes::store_u32(p, 8, names_);
        bytes::store_i32(p, 12, file_);
        bytes::store_text(p, 16, 260, folder_.file("cells"));
        GlobalUnlock(r);
        return r;
    }

    TempFolder folder_;
    HWND parent_ = 0;
    HFILE file_ = HFILE_ERROR;
    HGLOBAL names_ = 0;
};

TEST_F(SingleTableTest, TheRecord_GivesWholeRowsAndTitlesEndingWithABlank_AndIsFreed) {
    struct Case {
        int32_t cells;
        int32_t rows;
    } cases[] = {{12, 3}, {13, 3}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        HGLOBAL r = record({"From", "To", "Control Exp", "Four"}, c.cells);
        const int32_t rect[4] = {-5, 100, 400, 120};
        HWND table = _CreateUNITABTable(parent_, rect, r);
        ASSERT_NE(table, 0u);
        EXPECT_EQ(GetParent(table), parent_);
        const UnitabTable* t = UnitabTableOf(table);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->columns, 4);
        EXPECT_EQ(t->rows, c.rows);
        EXPECT_EQ(t->titles, (std::vector<std::string>{"From ", "To ", "Control Exp ", "Four "}));
        EXPECT_EQ(t->cellFile, file_);
        EXPECT_EQ(GlobalSize(r), 0u);  // freed
        EXPECT_EQ(GlobalSize(names_), 0u);
        DestroyWindow(table);
        _lclose(file_);
        file_ = HFILE_ERROR;
    }
}

TEST_F(SingleTableTest, ColumnsAreAsWideAsTheirTitlesOrTheirLongestCells) {
    const int32_t rect[4] = {0, 0, 400, 120};
    HWND table = _CreateUNITABTable(parent_, rect,
                                    record({"curstn", "state", "dckcls", "nxtstn"}, 8,
                                           {"Mail room ", "0 ", "Scan letter ", "Desk ", "Desk ", "State3 ", "A1 ", "0 "}));
    ASSERT_NE(table, 0u);
    // Titles of 6 and 5 characters with their blank give 9 and 8; the names widen their columns.
    const std::vector<int32_t> widths = UnitabTableOf(table)->widths;
    ASSERT_EQ(widths.size(), 4u);
    EXPECT_GT(widths[0], 9) << "Mail room";
    EXPECT_GT(widths[2], widths[0]) << "Scan letter is longer still";
    EXPECT_GE(widths[1], 8);
    EXPECT_EQ(widths[3], 9) << "Desk and 0 fit under the title";
    DestroyWindow(table);
}

TEST_F(SingleTableTest, TheParent_IsToldTheHeightWhenSizedAndTheRowClicked) {
    const int32_t rect[4] = {0, 0, 300, 120};
    HWND table = _CreateUNITABTable(parent_, rect, record({"From", "To", "Control Exp"}, 9));
    ASSERT_NE(table, 0u);
    SplitHeights().clear();
    SetWindowPos(table, 0, 0, 0, 300, 150, SWP_NOZORDER);
    RECT client{};
    GetClientRect(table, &client);
    ASSERT_FALSE(SplitHeights().empty());
    EXPECT_EQ(SplitHeights().back(), static_cast<WPARAM>(client.bottom));
    ParentMessages().clear();
    const UnitabTable* t = UnitabTableOf(table);
    // A click in the body's second row selects the whole row and tells the parent its number.
    SendMessageA(t->gridBody, WM_LBUTTONDOWN, 0, MAKELPARAM(10, t->rowPitch + 5));
    ASSERT_EQ(ParentMessages().size(), 1u);
    EXPECT_EQ(ParentMessages()[0], (std::pair<UINT, LPARAM>{1836, 2}));
    EXPECT_EQ(UnitabTableOf(table)->selectedRow, 2);
    // Below the last row nothing is chosen.
    SendMessageA(t->gridBody, WM_LBUTTONDOWN, 0, MAKELPARAM(10, t->rowPitch * 5));
    EXPECT_EQ(ParentMessages().size(), 1u);
    DestroyWindow(table);
}

TEST_F(SingleTableTest, TheCells_AreDrawnOnTheirBackgroundUnderSilverTitles) {
    const int32_t rect[4] = {0, 0, 360, 120};
    HWND table = _CreateUNITABTable(parent_, rect, record({"From", "To", "Control Exp"}, 3));
    const UnitabTable* t = UnitabTableOf(table);
    RECT body{};
    GetWindowRect(t->gridBody, &body);
    POINT origin{body.left, body.top};
    ScreenToClient(table, &origin);
    const int pitch = t->rowPitch;
    const RenderedImage image = RenderWindowToImage(table);
    ASSERT_FALSE(image.empty());
    EXPECT_GT(image.count(RECT{origin.x, 0, origin.x + 60, 26}, RGB(192, 192, 192)), 300);  // title bar
    const RECT firstRow{origin.x, origin.y, origin.x + 60, origin.y + pitch};
    EXPECT_GT(image.count(firstRow, RGB(192, 192, 192)), 100);  // the row's face
    EXPECT_GT(image.count(firstRow, RGB(0, 0, 255)), 5);        // its blue text
    const RECT secondRow{origin.x, origin.y + pitch, origin.x + 60, origin.y + 2 * pitch};
    EXPECT_EQ(image.count(secondRow, RGB(0, 0, 255)), 0);       // no second row
    DestroyWindow(table);
}

TEST_F(SingleTableTest, TheRoutingScript_IsWrittenWithTheProcessNameToTheChosenFile) {
    const int32_t rect[4] = {0, 0, 360, 120};
    HWND table = _CreateUNITABTable(parent_, rect, record({"curstn", "state", "dckcls", "nxtstn"}, 4));
    const std::string process = "O'Hara";
    SendMessageA(table, 1149, 0, reinterpret_cast<LPARAM>(process.c_str()));
    presenter_->answerFile(folder_.file("route.txt"));
    SendMessageA(table, 1147, 0, 0);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    const FileDialogRequest& asked = presenter_->fileRequests()[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.fileName, "*.txt");
    EXPECT_EQ(asked.defaultExtension, "txt");
    EXPECT_NE(asked.flags & 0x2u, 0u);  // overwrite prompt
    const std::string script = folder_.read("route.txt");
    EXPECT_EQ(script.rfind("/****", 0), 0u);
    EXPECT_NE(script.find("VALUES        ('O''Hara' , 0, 0, 0, 0)\r\n"), std::string::npos);
    EXPECT_NE(script.find("VALUES        ('O''Hara','r1c1', 'r1c2', 1, 'O''Hara' ,'r1c4')\r\n"), std::string::npos);
    EXPECT_NE(script.find("VALUES        (1, 'r1c3' , 0, 0, 0, 0)"), std::string::npos);

    // A process name is kept to 199 characters.
    const std::string longName(300, 'p');
    SendMessageA(table, 1149, 0, reinterpret_cast<LPARAM>(longName.c_str()));
    EXPECT_EQ(UnitabTableOf(table)->processName, std::string(199, 'p'));

    // Cancelled: nothing written.
    presenter_->cancelFile();
    SendMessageA(table, 1147, 0, 0);
    EXPECT_EQ(folder_.read("route.txt"), script);
    DestroyWindow(table);
}

TEST_F(SingleTableTest, CellsPastTwoGigabytesOfTheFile_AreReadAtTheirPlace) {
    // 1000 columns by 8000 rows: row 7999 starts at 7,998,000 x 272 bytes, past 2 GB (a sparse file).
    constexpr int32_t kColumns = 1000, kRows = 8000;
    HGLOBAL r = record(std::vector<std::string>(kColumns, "c"), 0);
    auto* p = static_cast<uint8_t*>(GlobalLock(r));
    bytes::store_i32(p, 4, kColumns * kRows);
    GlobalUnlock(r);
    for (int64_t row : {kRows - 1, kRows}) {
        std::vector<uint8_t> cell(272, 0);
        bytes::store_text(cell.data(), 0, 264, "far ");
        bytes::store_u32(cell.data(), 264, RGB(0, 0, 255));
        bytes::store_u32(cell.data(), 268, RGB(0, 128, 0));
        const int64_t at = (row - 1) * kColumns * 272;
        ASSERT_EQ(FileSeek64(file_, at, 0), at);
        ASSERT_EQ(_lwrite(file_, cell.data(), 272), 272u);
    }
    const int32_t rect[4] = {0, 0, 360, 120};
    HWND table = _CreateUNITABTable(parent_, rect, r);
    ASSERT_NE(table, 0u);
    ShowLastRows(table, kRows);
    const RenderedImage image = RenderWindowToImage(table);
    EXPECT_GT(image.count(RECT{0, 0, 360, 120}, RGB(0, 128, 0)), 100);
    DestroyWindow(table);
}

TEST_F(SingleTableTest, TheTable_IsExportedToASpreadsheetFileOn1121) {
    const int32_t rect[4] = {0, 0, 360, 120};
    HWND table = _CreateUNITABTable(parent_, rect, record({"Percent", "Decision"}, 4));
    presenter_->answerFile(folder_.file("cases.txt"), 0);  // tab-separated text
    SendMessageA(table, 1121, 0, 0);
    EXPECT_EQ(folder_.read("cases.txt"), "Percent \tDecision \r\nr1c1\tr1c2\r\nr2c1\tr2c2\r\n");
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Export");
    DestroyWindow(table);
}

TEST_F(SingleTableTest, NoParent_NoWindowAndTheRecordIsFreed) {
    HGLOBAL r = record({"From"}, 1);
    const int32_t rect[4] = {0, 0, 10, 10};
    EXPECT_EQ(_CreateUNITABTable(0, rect, r), 0u);
    EXPECT_EQ(GlobalSize(r), 0u);
}

}  // namespace
