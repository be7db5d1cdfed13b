// The grid's own dialogs driven as a user would: the font, border, number format and sort dialogs
// change the selection after OK and nothing after Cancel; borders and page breaks are painted.
#include "shared/grid/form_grid.h"

#include "platform/formgrid/formgrid.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test its own 20 by 6 grid in a parent window created without WS_VISIBLE, and a
// ScriptedPresenter that plays the user. A test first selects cells and queues an answer or a
// handler, then calls the grid's dialog function. The handler acts on the dialog's controls while
// that call runs, and the call returns 0 after OK and 23 after Cancel. Results are then read back
// through the grid's getters or from pixels of a rendered image.
class GridDialogsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        presenter_ = std::make_unique<ScriptedPresenter>();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "GridDialogsTestParent";
        // The result is not checked: registering a name that is already registered fails and
        // leaves the existing class in place for the window below.
        RegisterClassA(&wc);
        parent_ = CreateWindowExA(0, "GridDialogsTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a null
        // grid handle.
        ASSERT_EQ(CreateFormGridWindow(parent_, &grid_), 0);
        GridSetMaxRow(grid_, 20);
        GridSetMaxCol(grid_, 6);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the window first, then the presenter, then
        // the base fixture.
        DestroyWindow(parent_);
        presenter_.reset();
        PlatformTest::TearDown();
    }
    // Returns the text stored in the cell, whatever its number format. Compare with shown(), which
    // returns the text as the format displays it. The zeroed buffer gives an empty string if
    // nothing is written to it.
    std::string entry(int32_t row, int32_t column) {
        char text[128] = {};
        GridGetCellText(grid_, row, column, text, sizeof text);
        return text;
    }
    std::string shown(int32_t row, int32_t column) {
        char text[128] = {};
        // EXPECT rather than ASSERT, because the fatal macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_EQ(FormGridGetShownText(grid_, row, column, text, sizeof text), 0);
        return text;
    }
    // Collects the stored texts of rows 1 to `rows`, top to bottom, so one comparison checks the
    // order of a whole column.
    std::vector<std::string> column(int32_t column, int32_t rows) {
        std::vector<std::string> texts;
        for (int32_t r = 1; r <= rows; ++r) texts.push_back(entry(r, column));
        return texts;
    }
    // The rectangle is used directly as pixel coordinates in the image that RenderWindowToImage
    // gives of the same grid.
    RECT cellRect(int32_t row, int32_t column) {
        RECT r{};
        EXPECT_EQ(GridCellRect(grid_, row, column, &r), 0);
        return r;
    }
    std::unique_ptr<ScriptedPresenter> presenter_;
    HWND parent_ = 0, grid_ = 0;
};

// SendMessage returns only after the dialog has handled the button, so a handler can look at the
// outcome on its next line, for example that a refused OK left the dialog open.
void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

TEST_F(GridDialogsTest, FontDialog_OkGivesTheSelectionTheChosenFont_CancelKeepsIt) {
    GridSelectRange(grid_, 2, 2, 3, 3);
    FontChoice chosen;
    chosen.face = "DejaVu Serif";
    // Tenths of a point here, but twentieths when read back below: 14 points is 140 going in and
    // 280 coming out.
    chosen.pointSizeTenths = 140;
    chosen.weight = 700;
    chosen.italic = true;
    chosen.color = RGB(200, 0, 0);
    // The answer has to be queued before the dialog is opened, because GridFontDialog returns only
    // once it has been answered.
    presenter_->answerFont(chosen);
    ASSERT_EQ(GridFontDialog(grid_), 0);
    ASSERT_EQ(presenter_->fontRequests().size(), 1u);
    // The dialog opens on the font the sheet had: 10 points, regular, black.
    EXPECT_NEAR(presenter_->fontRequests()[0].initial.pointSizeTenths, 100, 5) << "as near as whole pixels come";
    EXPECT_EQ(presenter_->fontRequests()[0].initial.weight, 400);
    EXPECT_EQ(presenter_->fontRequests()[0].initial.color, RGB(0, 0, 0));
    char name[40] = {};
    int32_t size = 0, bold = 0, italic = 0, underline = 0, unused = 0;
    COLORREF colour = 0;
    // Narrows the selection to the far corner of the range, so that the font read back shows the
    // change went beyond the first cell.
    GridSelectRange(grid_, 3, 3, 3, 3);
    GridGetFont(grid_, name, sizeof name, &size, &bold, &italic, &underline, &unused, &colour, &unused, &unused);
    EXPECT_STREQ(name, "DejaVu Serif");
    EXPECT_EQ(size, 280);  // twentieths of a point
    EXPECT_EQ((std::vector<int32_t>{bold, italic, underline}), (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(colour, RGB(200, 0, 0));

    // The second round is cancelled, so the same cell must still report the font from the first
    // round.
    presenter_->cancelFont();
    EXPECT_EQ(GridFontDialog(grid_), 23);
    GridGetFont(grid_, name, sizeof name, &size, &bold, &italic, &underline, &unused, &colour, &unused, &unused);
    EXPECT_STREQ(name, "DejaVu Serif");
    EXPECT_EQ(size, 280);
    EXPECT_EQ(colour, RGB(200, 0, 0));
}

TEST_F(GridDialogsTest, BorderDialog_OkDrawsTheChosenSidesOnEveryCell_CancelAddsNone) {
    // Rows 2 to 4 by columns 2 to 3, six cells in all.
    GridSelectRange(grid_, 2, 2, 4, 3);
    presenter_->onDialog("GRIDBORDER", [](HWND dialog) {
        char caption[32] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Border");
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1110), static_cast<UINT>(BST_CHECKED)) << "thin is offered first";
        CheckDlgButton(dialog, 1102, BST_CHECKED);  // left
        CheckDlgButton(dialog, 1105, BST_CHECKED);  // bottom
        // Checks 1112 and clears the other buttons from 1110 to 1112, so the thin choice seen
        // above no longer applies.
        CheckRadioButton(dialog, 1110, 1112, 1112);  // thick
        Press(dialog, IDOK);
    });
    ASSERT_EQ(GridBorderDialog(grid_), 0);
    int32_t count = 0;
    GridGetBorderCount(grid_, &count);
    // One OK adds one border for the whole range, not one for each side or each cell.
    EXPECT_EQ(count, 1);

    // Moves the selection to a cell that is not measured, so that its marking cannot add dark
    // pixels to the cells counted below.
    GridSelectRange(grid_, 8, 1, 8, 1);
    const RenderedImage image = RenderWindowToImage(grid_);
    ASSERT_FALSE(image.empty());
    // Each cell of the range has a thick line down its left side and along its bottom: three
    // dark columns of pixels over the cell's height, three dark rows over its width.
    for (int32_t r = 2; r <= 4; ++r)
        for (int32_t c = 2; c <= 3; ++c) {
            const RECT cell = cellRect(r, c);
            const int height = cell.bottom - cell.top, width = cell.right - cell.left;
            // The strip is three pixels wide, from left - 1 to left + 1, and leaves out three
            // pixels at each end where other lines meet. Two full columns of the three are enough:
            // a cell 20 pixels high has a strip of 42 pixels, of which 28 must be dark.
            EXPECT_GE(image.countDark(RECT{cell.left - 1, cell.top + 3, cell.left + 2, cell.bottom - 3}), 2 * (height - 6))
                << "left of " << r << "," << c;
            // This strip is four rows high, from bottom - 3 to bottom, and again two full rows of
            // dark pixels are enough, so the line may sit a pixel higher or lower.
            EXPECT_GE(image.countDark(RECT{cell.left + 3, cell.bottom - 3, cell.right - 3, cell.bottom + 1}), 2 * (width - 6))
                << "bottom of " << r << "," << c;
        }
    // Cells beside the range have none.
    for (const auto& [r, c] : std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {5, 5}, {3, 5}}) {
        const RECT cell = cellRect(r, c);
        // The three pixel inset keeps lines on shared edges out of the count, so only something
        // drawn inside the cell could make it differ from 0.
        EXPECT_EQ(image.countDark(RECT{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3}), 0) << r << "," << c;
    }

    presenter_->onDialog("GRIDBORDER", [](HWND dialog) {
        CheckDlgButton(dialog, 1101, BST_CHECKED);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(GridBorderDialog(grid_), 23);
    GridGetBorderCount(grid_, &count);
    // The box ticked before Cancel must not have become a second border.
    EXPECT_EQ(count, 1);
}

TEST_F(GridDialogsTest, NumberFormats_ShowNumbersInTheFormat_AndKeepTheEntries) {
    struct Case {
        const char* format;
        const char* shown;
    };
    // The formats are applied one after another to the same cell, so each must replace the one
    // before. Percent formats multiply by 100 before rounding: -1234.5678 becomes -123456.78,
    // shown with two decimals under "0.00%" and rounded to -123457 under "0%".
    const Case cases[] = {
        {"General", "-1234.5678"}, {"0", "-1235"},        {"0.00", "-1234.57"},        {"#,##0", "-1,235"},
        {"#,##0.00", "-1,234.57"}, {"0%", "-123457%"},   {"0.00%", "-123456.78%"},    {"0.00E+00", "-1.23E+03"},
    };
    GridSetCellText(grid_, 1, 1, "-1234.5678");
    GridSetCellText(grid_, 1, 2, "Invoice");
    // The selection takes in a number and a text, so that each format is tried on both.
    GridSelectRange(grid_, 1, 1, 1, 2);
    for (const Case& c : cases) {
        ASSERT_EQ(FormGridSetNumberFormat(grid_, c.format), 0) << c.format;
        EXPECT_EQ(shown(1, 1), c.shown) << c.format;
        EXPECT_EQ(shown(1, 2), "Invoice") << c.format;
        EXPECT_EQ(entry(1, 1), "-1234.5678") << c.format;
    }
    // A format that is not among the eight is refused with 1. The last check of this test shows
    // that cell (1, 1) still has the final format of the loop afterwards.
    EXPECT_EQ(FormGridSetNumberFormat(grid_, "0.000"), 1);
    GridSetCellText(grid_, 2, 1, "1234567.5");
    GridSelectRange(grid_, 2, 1, 2, 1);
    FormGridSetNumberFormat(grid_, "#,##0");
    // The half is rounded up: 1234567.5 is shown as 1,234,568.
    EXPECT_EQ(shown(2, 1), "1,234,568");
    EXPECT_EQ(shown(1, 1), "-1.23E+03") << "a cell outside the range keeps its format";
}

TEST_F(GridDialogsTest, NumberFormatDialog_OkSetsTheChosenFormat_ItIsOfferedAgain_CancelKeepsIt) {
    GridSetCellText(grid_, 1, 1, "0.256");
    GridSetCellText(grid_, 2, 1, "3");
    GridSelectRange(grid_, 1, 1, 2, 1);
    // The list holds the eight formats, with General at index 0 and "0.00%" at index 6.
    presenter_->onDialog("GRIDFORMAT", [](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1201, LB_GETCOUNT, 0, 0), 8);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1201, LB_GETCURSEL, 0, 0), 0) << "General";
        // LB_SETCURSEL sends the dialog no selection notification, so the dialog must read the
        // chosen row when OK arrives.
        SendDlgItemMessageA(dialog, 1201, LB_SETCURSEL, 6, 0);  // "0.00%"
        Press(dialog, IDOK);
    });
    ASSERT_EQ(GridNumberFormatDialog(grid_), 0);
    EXPECT_EQ(shown(1, 1), "25.60%");
    // The second cell of the selection has the format too: 3 times 100 is 300.00%.
    EXPECT_EQ(shown(2, 1), "300.00%");
    EXPECT_EQ(entry(1, 1), "0.256");

    presenter_->onDialog("GRIDFORMAT", [](HWND dialog) {
        // The selection is unchanged since the first round, so the dialog must open on the format
        // that round set.
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1201, LB_GETCURSEL, 0, 0), 6);
        SendDlgItemMessageA(dialog, 1201, LB_SETCURSEL, 1, 0);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(GridNumberFormatDialog(grid_), 23);
    EXPECT_EQ(shown(1, 1), "25.60%");
}

TEST_F(GridDialogsTest, SortDialog_SortsTheSelectedRowsByTheKeys_RefusesAKeyOutsideTheSelection) {
    // Pick and Ship tie on 12 in column 2, so the second key decides their order. 100, 12 and 3
    // also tell numbers from text: compared as text, a descending sort would put 3 first.
    const char* rows[][3] = {{"Pick", "12", "x"}, {"Pack", "3", "y"}, {"Ship", "12", "z"}, {"Bill", "100", "w"}};
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 3; ++c) GridSetCellText(grid_, r + 1, c + 1, rows[r][c]);
    // Row 5 is filled but not selected, so it must stay where it is.
    GridSetCellText(grid_, 5, 1, "Below");
    GridSelectRange(grid_, 1, 1, 4, 3);
    // Key 2 descending, then key 1 ascending; first a key outside the selection is refused.
    presenter_->onDialog("GRIDSORT", [](HWND dialog) {
        char key[8] = {};
        GetDlgItemTextA(dialog, 1311, key, sizeof key);
        EXPECT_STREQ(key, "1") << "key 1 starts at the selection's first column";
        // The selection covers columns 1 to 3, so 4 is the first column past it.
        SetDlgItemTextA(dialog, 1311, "4");
        Press(dialog, IDOK);
        EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays after a refused key";
        SetDlgItemTextA(dialog, 1311, "2");
        // Makes the first key descending; the second key keeps its ascending default.
        CheckDlgButton(dialog, 1321, BST_CHECKED);
        SetDlgItemTextA(dialog, 1312, "1");
        Press(dialog, IDOK);
    });
    ASSERT_EQ(GridSortDialog(grid_), 0);
    // Exactly one message box: the refused key raised it, and the valid second OK raised none.
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "A key must be a column of the selection.");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Sort");
    // Column 2 descending gives 100, 12, 12, 3, which is Bill, then Pick and Ship in name order,
    // then Pack.
    EXPECT_EQ(column(1, 5), (std::vector<std::string>{"Bill", "Pick", "Ship", "Pack", "Below"}));
    // Column 3 is not a key; its texts show that whole rows moved, not just the key columns.
    EXPECT_EQ(column(3, 4), (std::vector<std::string>{"w", "x", "z", "y"}));

    presenter_->onDialog("GRIDSORT", [](HWND dialog) {
        // Ascending order on column 3 would put Pack before Ship, so an unchanged column 1 shows
        // that Cancel sorted nothing.
        SetDlgItemTextA(dialog, 1311, "3");
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(GridSortDialog(grid_), 23);
    EXPECT_EQ(column(1, 5), (std::vector<std::string>{"Bill", "Pick", "Ship", "Pack", "Below"}));
}

TEST_F(GridDialogsTest, PrintAreaAndPageBreaks_AreKeptAndTheBreaksPaintedDashed) {
    for (int32_t r = 1; r <= 12; ++r) GridSetCellText(grid_, r, 1, ("Row " + std::to_string(r)).c_str());
    // Starting from -1 shows that the call itself wrote the zeros that stand for no print area.
    int32_t r1 = -1, c1 = -1, r2 = -1, c2 = -1;
    FormGridGetPrintArea(grid_, &r1, &c1, &r2, &c2);
    EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{0, 0, 0, 0}));
    GridSelectRange(grid_, 3, 1, 10, 2);
    EXPECT_EQ(GridSetPrintArea(grid_), 0);
    FormGridGetPrintArea(grid_, &r1, &c1, &r2, &c2);
    EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{3, 1, 10, 2}));

    // A break at (6, 1) begins a page at row 6 only; one at (1, 3) a page at column 3 only.
    GridSelectRange(grid_, 6, 1, 6, 1);
    EXPECT_EQ(GridAddPageBreak(grid_), 0);
    GridSelectRange(grid_, 1, 3, 1, 3);
    EXPECT_EQ(GridAddPageBreak(grid_), 0);
    // Adding a break at the first cell succeeds but leaves none behind, which the entry for 1 in
    // the loop below checks.
    GridSelectRange(grid_, 1, 1, 1, 1);
    EXPECT_EQ(GridAddPageBreak(grid_), 0) << "nothing to break before row 1 and column 1";
    struct Break {
        int32_t at;
        bool row, column;
    };
    // Each index is asked both as a row and as a column, so a break that wrongly cut both ways at
    // 6 or 3 would be noticed.
    for (const Break& b : {Break{6, true, false}, Break{3, false, true}, Break{1, false, false}, Break{2, false, false}}) {
        EXPECT_EQ(FormGridRowBreakBefore(grid_, b.at), b.row) << b.at;
        EXPECT_EQ(FormGridColumnBreakBefore(grid_, b.at), b.column) << b.at;
    }

    // The selection goes to a far corner so that its marking stays off the strips measured below.
    GridSelectRange(grid_, 15, 6, 15, 6);
    const RenderedImage image = RenderWindowToImage(grid_);
    ASSERT_FALSE(image.empty());
    // Dashed: along the top of row 6 some pixels are dark and some are not; along row 5's top none.
    const RECT row6 = cellRect(6, 2), row5 = cellRect(5, 2), column3 = cellRect(10, 3);
    // A strip 60 pixels long and one high. No line would give 0 dark pixels and a solid one 60; a
    // dashed one must lie between, above a quarter of the length. Row 5 shows that an ordinary
    // cell edge does not count as dark.
    const int breakDark = image.countDark(RECT{row6.left, row6.top, row6.left + 60, row6.top + 1});
    EXPECT_GT(breakDark, 15);
    EXPECT_LT(breakDark, 60);
    EXPECT_EQ(image.countDark(RECT{row5.left, row5.top, row5.left + 60, row5.top + 1}), 0);
    const RECT lastColumn = cellRect(6, 6);
    // The break runs on across the window, past the sheet's last column, as a sheet shows it.
    const int beyond = image.width() - lastColumn.right - 1;
    EXPECT_GT(image.countDark(RECT{lastColumn.right + 1, row6.top, image.width(), row6.top + 1}), beyond / 4)
        << "the break ends with the sheet's last column";
    // The same test turned upright: 54 pixels down the left edge of column 3, with a quarter, 13,
    // as the lower limit and a solid line's 54 as the upper.
    const int columnDark = image.countDark(RECT{column3.left, column3.top, column3.left + 1, column3.top + 54});
    EXPECT_GT(columnDark, 13);
    EXPECT_LT(columnDark, 54);
}

// The size dialogs show the first selected column's width in characters and the first selected
// row's height in points; OK gives every selected column or row the size typed, Cancel nothing, and
// a size that is no number above 0 within the largest is refused with a message.
TEST_F(GridDialogsTest, ColumnWidthAndRowHeightDialogs_SizeEverySelectedColumnOrRow) {
    // Widths are stored in 256ths of a character, so 10 * 256 appears in the dialog as "10", and
    // 12.5 typed there is stored as 3200.
    GridSetColWidth(grid_, 2, 2, 10 * 256, 0);
    // Heights are stored in twentieths of a point: 300 appears as "15", and 18 typed is stored as
    // 360.
    GridSetRowHeight(grid_, 2, 2, 300, 0);
    GridSelectRange(grid_, 2, 2, 3, 3);
    struct Case {
        const char* name;
        // With the dialog and its getter held as function pointers, columns and rows go through
        // the same steps.
        int32_t (*open)(HWND);
        const char* shown;
        const char* typed;
        int32_t (*get)(HWND, int32_t, int32_t*);
        int32_t expected;
    };
    const Case cases[] = {
        {"GRIDCOLWIDTH", GridColWidthDialog, "10", "12.5", GridGetColWidth, 3200},
        {"GRIDROWHEIGHT", GridRowHeightDialog, "15", "18", GridGetRowHeight, 360},
    };
    for (const Case& c : cases) {
        int32_t before = 0;
        c.get(grid_, 1, &before);
        // The handler captures by reference, which works because it runs inside the c.open call of
        // the same pass, while c is still alive.
        presenter_->onDialog(c.name, [&](HWND dialog) {
            char text[32] = {};
            GetDlgItemTextA(dialog, 1401, text, sizeof text);
            EXPECT_STREQ(text, c.shown) << c.name;
            // Zero, no number at all, and a number above the largest for either dialog. Each
            // refusal must leave the dialog open, or the next text could not be entered.
            for (const char* bad : {"0", "abc", "1000"}) {
                SetDlgItemTextA(dialog, 1401, bad);
                Press(dialog, IDOK);
            }
            SetDlgItemTextA(dialog, 1401, c.typed);
            Press(dialog, IDOK);
        });
        // The presenter keeps the boxes of earlier cases, so the check compares with the count
        // before this dialog opened.
        const size_t boxes = presenter_->boxes().size();
        ASSERT_EQ(c.open(grid_), 0) << c.name;
        EXPECT_EQ(presenter_->boxes().size(), boxes + 3) << c.name << ": each bad size refused";
        for (int32_t at : {2, 3}) {
            int32_t size = 0;
            c.get(grid_, at, &size);
            EXPECT_EQ(size, c.expected) << c.name << " " << at;
        }
        int32_t first = 0;
        c.get(grid_, 1, &first);
        EXPECT_EQ(first, before) << c.name << ": outside the selection";
        // 3 is a valid size, so only Cancel keeps it from being applied.
        presenter_->onDialog(c.name, [](HWND dialog) {
            SetDlgItemTextA(dialog, 1401, "3");
            Press(dialog, IDCANCEL);
        });
        EXPECT_EQ(c.open(grid_), 23) << c.name;
        int32_t kept = 0;
        c.get(grid_, 2, &kept);
        EXPECT_EQ(kept, c.expected) << c.name;
    }
}

// The alignment dialog shows the sheet's alignment and OK sets the one chosen, which the dialog then
// shows again; Cancel keeps it.
TEST_F(GridDialogsTest, AlignmentDialog_SetsTheChosenAlignment_CancelKeepsIt) {
    // Returns the first checked button from `first` to `last`, or 0 when none is checked, so a
    // group without a choice fails the comparison with an id.
    auto checked = [](HWND dialog, int first, int last) {
        for (int id = first; id <= last; ++id)
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
        return 0;
    };
    presenter_->onDialog("GRIDALIGNMENT", [&](HWND dialog) {
        EXPECT_EQ(checked(dialog, 1501, 1504), 1501) << "General";
        EXPECT_EQ(checked(dialog, 1511, 1513), 1513) << "Bottom";
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1520), BST_UNCHECKED);
        CheckRadioButton(dialog, 1501, 1504, 1504);
        CheckRadioButton(dialog, 1511, 1513, 1511);
        CheckDlgButton(dialog, 1520, BST_CHECKED);
        Press(dialog, IDOK);
    });
    ASSERT_EQ(GridAlignmentDialog(grid_), 0);
    // The alignment is read back through the dialog itself, so this opening both checks the first
    // OK and tries a change that is cancelled.
    presenter_->onDialog("GRIDALIGNMENT", [&](HWND dialog) {
        EXPECT_EQ(checked(dialog, 1501, 1504), 1504) << "Right";
        EXPECT_EQ(checked(dialog, 1511, 1513), 1511) << "Top";
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1520), BST_CHECKED);
        CheckRadioButton(dialog, 1501, 1504, 1503);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(GridAlignmentDialog(grid_), 23);
    // A third opening is needed to see the effect of that Cancel: 1504 from the first OK, not the
    // 1503 chosen before cancelling.
    presenter_->onDialog("GRIDALIGNMENT", [&](HWND dialog) {
        EXPECT_EQ(checked(dialog, 1501, 1504), 1504) << "kept after Cancel";
        Press(dialog, IDCANCEL);
    });
    GridAlignmentDialog(grid_);
}

// The pattern dialog fills the selected cells with the chosen pattern in the chosen palette colours
// (the sheet's sixteen colours, black first); Cancel changes nothing. Cells outside stay white.
TEST_F(GridDialogsTest, PatternDialog_FillsTheSelectionWithThePatternAndColoursChosen_CancelKeepsIt) {
    // CB_GETCURSEL gives -1 when nothing is selected, which matches none of the indexes expected
    // below.
    auto selected = [](HWND dialog, int id) {
        return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
    };
    GridSelectRange(grid_, 2, 2, 3, 3);
    presenter_->onDialog("GRIDPATTERN", [&](HWND dialog) {
        char caption[32] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "Pattern");
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1601, CB_GETCOUNT, 0, 0), 8) << "none, solid and six hatches";
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1602, CB_GETCOUNT, 0, 0), 16);
        EXPECT_EQ(selected(dialog, 1601), 0) << "a cell without a pattern shows None";
        EXPECT_EQ(selected(dialog, 1602), 0) << "black foreground";
        EXPECT_EQ(selected(dialog, 1603), 15) << "white background";
        SendDlgItemMessageA(dialog, 1601, CB_SETCURSEL, 1, 0);   // solid
        // Combo indexes count from 0, so index 9 is the tenth palette colour.
        SendDlgItemMessageA(dialog, 1602, CB_SETCURSEL, 9, 0);   // red
        Press(dialog, IDOK);
    });
    ASSERT_EQ(GridPatternDialog(grid_), 0);
    GridSelectRange(grid_, 8, 1, 8, 1);
    RenderedImage image = RenderWindowToImage(grid_);
    ASSERT_FALSE(image.empty());
    // Leaves out three pixels on each side, so grid lines and the edges of neighbouring cells do
    // not enter the colour counts.
    auto inner = [&](int32_t r, int32_t c) {
        const RECT cell = cellRect(r, c);
        return RECT{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
    };
    // The right and bottom edges are exclusive, so this is the exact number of pixels in the
    // rectangle; a colour count equal to it means the area is filled completely.
    auto area = [](const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); };
    for (const auto& [r, c] : std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {2, 3}, {3, 2}, {3, 3}})
        EXPECT_EQ(image.count(inner(r, c), RGB(255, 0, 0)), area(inner(r, c))) << r << "," << c << " filled red";
    for (const auto& [r, c] : std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {4, 3}, {2, 4}})
        EXPECT_EQ(image.count(inner(r, c), RGB(255, 0, 0)), 0) << r << "," << c << " outside the selection";

    // The dialog opens on the cell's pattern; a hatch chosen and cancelled changes nothing.
    GridSelectRange(grid_, 2, 2, 2, 2);
    presenter_->onDialog("GRIDPATTERN", [&](HWND dialog) {
        EXPECT_EQ(selected(dialog, 1601), 1);
        EXPECT_EQ(selected(dialog, 1602), 9);
        SendDlgItemMessageA(dialog, 1601, CB_SETCURSEL, 6, 0);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(GridPatternDialog(grid_), 23);
    GridSelectRange(grid_, 8, 1, 8, 1);
    // The image is a snapshot, so the window has to be rendered again after the dialog to see
    // whether anything changed.
    image = RenderWindowToImage(grid_);
    EXPECT_EQ(image.count(inner(2, 2), RGB(255, 0, 0)), area(inner(2, 2)));

    // A cross hatch in blue on yellow: both colours in the cell, neither fills it alone.
    GridSelectRange(grid_, 5, 2, 5, 2);
    presenter_->onDialog("GRIDPATTERN", [&](HWND dialog) {
        SendDlgItemMessageA(dialog, 1601, CB_SETCURSEL, 6, 0);
        SendDlgItemMessageA(dialog, 1602, CB_SETCURSEL, 12, 0);
        SendDlgItemMessageA(dialog, 1603, CB_SETCURSEL, 11, 0);
        Press(dialog, IDOK);
    });
    ASSERT_EQ(GridPatternDialog(grid_), 0);
    GridSelectRange(grid_, 8, 1, 8, 1);
    image = RenderWindowToImage(grid_);
    const int blue = image.count(inner(5, 2), RGB(0, 0, 255)), yellow = image.count(inner(5, 2), RGB(255, 255, 0));
    EXPECT_GT(blue, 0);
    EXPECT_GT(yellow, blue) << "a hatch is mostly background";
    // The two counts add up to the whole area, so no third colour, such as a blended edge, appears
    // in the cell.
    EXPECT_EQ(blue + yellow, area(inner(5, 2)));
}

// The colour palette dialog lists the sixteen colours; an entry edited through the colour dialog
// recolours what the sheet paints in it after OK, and Cancel puts the palette back as it was.
TEST_F(GridDialogsTest, ColorPaletteDialog_AnEditedEntryRecoloursItsFills_CancelKeepsThePalette) {
    // Gives cell (2, 2) a solid fill in palette entry 9, red, which the cases below recolour
    // without setting the pattern again.
    GridSelectRange(grid_, 2, 2, 2, 2);
    presenter_->onDialog("GRIDPATTERN", [&](HWND dialog) {
        SendDlgItemMessageA(dialog, 1601, CB_SETCURSEL, 1, 0);
        SendDlgItemMessageA(dialog, 1602, CB_SETCURSEL, 9, 0);
        Press(dialog, IDOK);
    });
    ASSERT_EQ(GridPatternDialog(grid_), 0);
    GridSelectRange(grid_, 8, 1, 8, 1);
    const RECT cell = cellRect(2, 2);
    const RECT inner{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
    const int whole = (inner.right - inner.left) * (inner.bottom - inner.top);
    struct Case {
        const char* what;
        int closeWith;
        int32_t status;
        COLORREF painted;
    };
    // Cancel comes first because OK changes the palette for good. The second case is also offered
    // red, which holds only if the cancelled edit was undone.
    const Case cases[] = {
        {"cancelled", IDCANCEL, 23, RGB(255, 0, 0)},
        {"kept", IDOK, 0, RGB(0, 128, 0)},
    };
    for (const Case& c : cases) {
        // Queued in advance because the press of 1702 opens the colour dialog from within the
        // palette dialog's handler and needs the answer at once.
        presenter_->answerColor(RGB(0, 128, 0));
        presenter_->onDialog("GRIDPALETTE", [&](HWND dialog) {
            char caption[32] = {};
            GetWindowTextA(dialog, caption, sizeof caption);
            EXPECT_STREQ(caption, "Color Palette");
            EXPECT_EQ(SendDlgItemMessageA(dialog, 1701, LB_GETCOUNT, 0, 0), 16) << c.what;
            SendDlgItemMessageA(dialog, 1701, LB_SETCURSEL, 9, 0);
            Press(dialog, 1702);
            Press(dialog, c.closeWith);
        });
        EXPECT_EQ(GridColorPaletteDialog(grid_), c.status) << c.what;
        ASSERT_FALSE(presenter_->colorRequests().empty());
        // Requests add up over both cases, so the last one belongs to this pass.
        EXPECT_EQ(presenter_->colorRequests().back().initial, RGB(255, 0, 0)) << c.what << ": the entry's colour offered";
        const RenderedImage image = RenderWindowToImage(grid_);
        // The fill follows its palette entry: the cell is repainted in the new colour although its
        // pattern was not touched.
        EXPECT_EQ(image.count(inner, c.painted), whole) << c.what;
    }
    // The pattern dialog names the edited entry's colour as it is now.
    presenter_->onDialog("GRIDPATTERN", [&](HWND dialog) {
        char text[40] = {};
        // The combo box copies the text into the buffer passed as the last parameter. Index 9 is
        // labelled 10, since the labels count from 1.
        SendDlgItemMessageA(dialog, 1602, CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "10 (0, 128, 0)");
        Press(dialog, IDCANCEL);
    });
    GridPatternDialog(grid_);
}

TEST_F(GridDialogsTest, EveryDialogShowsItsTextsWholeAndNoControlOverAnother) {
    struct Case {
        const char* name;
        int32_t (*open)(HWND);
        const char* caption;
    };
    const Case cases[] = {
        {"GRIDBORDER", GridBorderDialog, "Border"},
        {"GRIDFORMAT", GridNumberFormatDialog, "Number Format"},
        {"GRIDSORT", GridSortDialog, "Sort"},
        {"GRIDCOLWIDTH", GridColWidthDialog, "Column Width"},
        {"GRIDROWHEIGHT", GridRowHeightDialog, "Row Height"},
        {"GRIDALIGNMENT", GridAlignmentDialog, "Alignment"},
        {"GRIDPATTERN", GridPatternDialog, "Pattern"},
        {"GRIDPALETTE", GridColorPaletteDialog, "Color Palette"},
    };
    for (const Case& c : cases) {
        // Shows that the handler really ran; without it, a dialog function that returned 23
        // without opening anything would pass.
        bool opened = false;
        presenter_->onDialog(c.name, [&](HWND dialog) {
            opened = true;
            char caption[40] = {};
            GetWindowTextA(dialog, caption, sizeof caption);
            EXPECT_STREQ(caption, c.caption);
            // ADD_FAILURE does not stop the handler, so every fault is reported and the press of
            // Cancel below still closes the dialog.
            for (const std::string& fault : DialogLayoutFaults(dialog)) ADD_FAILURE() << c.name << ": " << fault;
            Press(dialog, IDCANCEL);
        });
        EXPECT_EQ(c.open(grid_), 23) << c.name;
        EXPECT_TRUE(opened) << c.name;
    }
}

TEST_F(GridDialogsTest, ClearingFormatsTakesTheSelectionsBordersAndNumberFormats_ANewDocumentAllOfItsLayout) {
    GridSetCellText(grid_, 2, 2, "0.5");
    GridSelectRange(grid_, 2, 2, 3, 3);
    GridSetBorder(grid_, 1, 1, 1, 1, 1, 0, 0);
    FormGridSetNumberFormat(grid_, "0%");
    // The second border lies in row 5, outside the rows 1 to 4 cleared below, while the first lies
    // wholly inside them.
    GridSelectRange(grid_, 5, 1, 5, 1);
    GridSetBorder(grid_, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(shown(2, 2), "50%");
    GridSelectRange(grid_, 1, 1, 4, 4);
    // Mode 2 clears the formats and leaves the entries: the cell goes from 50% back to 0.5.
    ASSERT_EQ(GridEditClear(grid_, 2), 0);
    int32_t count = 0;
    GridGetBorderCount(grid_, &count);
    EXPECT_EQ(count, 1) << "the border outside the selection stays";
    EXPECT_EQ(shown(2, 2), "0.5");
    EXPECT_EQ(entry(2, 2), "0.5");

    // A new document keeps nothing of the sheet's layout: borders, formats, breaks, print area.
    GridSetCellText(grid_, 4, 3, "0.25");
    GridSelectRange(grid_, 4, 3, 6, 4);
    FormGridSetNumberFormat(grid_, "0%");
    GridSetPrintArea(grid_);
    // The break is taken from the first selected cell, (4, 3), so it lies before row 4 and before
    // column 3, the two places checked after the new document.
    GridAddPageBreak(grid_);
    ASSERT_EQ(GridNewDocument(grid_), 0);
    GridSetMaxRow(grid_, 20);
    GridSetMaxCol(grid_, 6);
    // The same cell gets the same number again, so a format that survived would show 25% instead
    // of 0.25.
    GridSetCellText(grid_, 4, 3, "0.25");
    EXPECT_EQ(shown(4, 3), "0.25");
    GridGetBorderCount(grid_, &count);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(FormGridRowBreakBefore(grid_, 4));
    EXPECT_FALSE(FormGridColumnBreakBefore(grid_, 3));
    int32_t r1 = -1, c1 = -1, r2 = -1, c2 = -1;
    FormGridGetPrintArea(grid_, &r1, &c1, &r2, &c2);
    EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{0, 0, 0, 0}));
}

}  // namespace
