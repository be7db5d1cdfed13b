// The view definition dialogs driven offscreen over an open view frame: the criteria and filter
// dialogs with their grid, the formula and layout dialogs, and the totals and chart dialogs.
#include "app/tables/windows/table_windows.h"

#include "app/tables/chart_definition.h"
#include "app/tables/criteria_sets.h"
#include "app/tables/tests/view_catalogue_fixture.h"
#include "app/tables/view_catalogue.h"
#include "app/tables/view_services.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each test hands presenter_->onDialog a dialog's name and a callback, then calls the function
// that opens that dialog. The callback gets the dialog's handle, plays the user by sending it
// control and command messages, and ends by cancelling or confirming it. Callbacks must therefore
// be registered before the opening call, and values needed afterwards leave through captured
// variables. Message boxes collect in presenter_->boxes(), where they are compared with catalogue
// texts by number. The fixture builds a frame, an MDI client and the view window classes for each
// test, and its static helpers work the dialogs' grids, lists and buttons.
LRESULT DialogsFrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcA(w, 0, m, wp, lp); }

class DefinitionDialogsTest : public ViewCatalogueFixture {
protected:
    // The order matters: the base fixture comes first, the classes are registered before a window
    // uses them, and the client is handed to the view code before openView can open a view in it.
    // This runs once per test, so the same class names are registered repeatedly and the results
    // are not checked.
    void SetUp() override {
        ViewCatalogueFixture::SetUp();
        EnsureGuiForTests();
        WNDCLASSA frame{};
        frame.lpfnWndProc = DialogsFrameProc;
        frame.lpszClassName = "DefinitionTestFrame";
        RegisterClassA(&frame);
        WNDCLASSA view{};
        view.lpfnWndProc = ViewFrameWndProc;
        // SetFrameKind reads a memory handle from offset 0 of these four extra bytes.
        view.cbWndExtra = 4;
        view.lpszClassName = kViewFrameClassName;
        RegisterClassA(&view);
        WNDCLASSA table{};
        table.lpfnWndProc = TableWndProc;
        table.cbWndExtra = 8;
        table.lpszClassName = kTableWindowClassName;
        RegisterClassA(&table);
        frame_ = CreateWindowExA(0, "DefinitionTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, frame_, 0, 0, &ccs);
        SetViewMdiClient(client_);
        InstallTableWindows();
        standardView();
        account(1, "One", 1, 1, 1);
        account(2, "Two", 5, 2, 2);
    }
    // View services are reset while the windows still exist. Destroying the frame also destroys
    // client_, its child, so client_ needs no call of its own.
    void TearDown() override {
        ResetViewServicesForTests();
        DestroyWindow(frame_);
        ViewCatalogueFixture::TearDown();
    }
    // The newest view is the last in the list, so its index is the count less one. It is activated
    // because OpenFiltersDialog, ShowTotalsDialog and OpenCustomChartDialog are given no view to
    // work on.
    HWND openView() {
        EXPECT_EQ(DispatchViewCommand(21010), 0);
        HWND frame = OpenViewAt(OpenViewCount() - 1);
        SendMessageA(client_, WM_MDIACTIVATE, static_cast<WPARAM>(frame), 0);
        return frame;
    }
    // A click into the grid's cell (row, column) by the columns' weights over the width less the
    // scroll bar, rows at the height of control 450 below the header.
    static void goTo(HWND dialog, const std::vector<int>& weights, int row, int column) {
        HWND grid = GetDlgItem(dialog, 9003);
        RECT place{}, reference{};
        GetWindowRect(grid, &place);
        GetWindowRect(GetDlgItem(dialog, 450), &reference);
        const int rowHeight = reference.bottom - reference.top;
        // total covers every column, while before adds up only those to the left of the wanted
        // one.
        int total = 0, before = 0;
        for (size_t i = 0; i < weights.size(); ++i) {
            total += weights[i];
            if (static_cast<int>(i) < column) before += weights[i];
        }
        // With the criteria weights (sum 52) and a grid 540 wide, factor is 520 / 52 = 10. Column
        // 2 has 15 + 8 = 23 before it, so x is 230 + 200 / 2 = 330. With rows 20 high, row 2 gives
        // y = 20 + 40 + 10 = 70. Aiming at the middle of the cell keeps rounding from reaching a
        // neighbour.
        const double factor = (place.right - place.left - 20) / static_cast<double>(total);
        const int x = static_cast<int>(factor * before) + static_cast<int>(factor * weights[static_cast<size_t>(column)]) / 2;
        const int y = rowHeight + row * rowHeight + rowHeight / 2;
        SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    // Fills the grid's editor child and asks the grid to leave the cell. The result is 0 when the
    // text is accepted and nonzero when it is refused. The text goes to whichever cell was clicked
    // last, so goTo has to come first.
    static LRESULT typeCell(HWND dialog, const std::string& text) {
        HWND grid = GetDlgItem(dialog, 9003);
        SetWindowTextA(GetDlgItem(grid, kFormEditorId), text.c_str());
        return SendMessageA(grid, kFormLeaveCellMessage, 0, 0);
    }
    // Fills a row from column 0 and expects each cell to be accepted. A list shorter than the row
    // leaves the remaining columns untouched; a cell that should be refused needs goTo and
    // typeCell directly.
    static void type(HWND dialog, const std::vector<int>& weights, int row, const std::vector<std::string>& cells) {
        for (size_t c = 0; c < cells.size(); ++c) {
            goTo(dialog, weights, row, static_cast<int>(c));
            EXPECT_EQ(typeCell(dialog, cells[c]), 0) << cells[c];
        }
    }
    // The high word of WPARAM is 0, which is BN_CLICKED. The message goes straight to the dialog,
    // so a disabled or hidden button does not stop it; tests check those states separately.
    static void press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }
    // Returns the items in list order. LB_GETTEXT is not told the buffer's size, so items must
    // stay under 128 characters.
    static std::vector<std::string> listItems(HWND dialog, int id) {
        std::vector<std::string> out;
        HWND list = GetDlgItem(dialog, id);
        const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[128] = {};
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    // Fetches the criteria records stored under a view number. The search result is not returned,
    // so a view without sets simply gives an empty vector.
    static std::vector<std::vector<uint8_t>> setRecords(const char* view) {
        std::vector<std::vector<uint8_t>> out;
        const std::vector<char> key = ViewTextKey({view});
        FindViewTableRecords(38, 0, key.data(), 4, out);
        // Orders by set number, then by row key, joined as text. "501001" sorts before "501002",
        // and "501HHH" follows both because digits precede letters, so a set's name record comes
        // after its rows.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return bytes::load_text(a.data(), 4, 4) + bytes::load_text(a.data(), 8, 4) <
                   bytes::load_text(b.data(), 4, 4) + bytes::load_text(b.data(), 8, 4);
        });
        return out;
    }
    // Both are created anew in SetUp; frame_ also serves as the parent passed to several dialogs.
    HWND frame_ = 0, client_ = 0;
};

// Relative widths of the criteria grid's four columns. They must keep the proportions the dialog
// uses, or goTo clicks into the wrong column.
const std::vector<int> kCriteriaWeights = {15, 8, 20, 9};

TEST_F(DefinitionDialogsTest, Criteria_NextAddsSet501AndCancelKeepsIt) {
    openView();
    presenter_->onDialog("DefCriteria", [&](HWND dialog) {
        RenderWindowToImage(dialog);
        char caption[64] = {};
        GetWindowTextA(GetDlgItem(dialog, 402), caption, sizeof caption);
        EXPECT_STREQ(caption, "&Add");
        // The list is still empty, so there is nothing for the delete command to act on.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 404)));
        SetDlgItemTextA(dialog, 450, "Large");
        type(dialog, kCriteriaWeights, 0, {"Amount", ">", "2", "AND"});
        // Row 1 is skipped on purpose. The stored rows are still numbered 001 and 002 without a
        // gap, and the AND typed in row 0 is dropped because the row after it is blank.
        type(dialog, kCriteriaWeights, 2, {"Whole", "=", "2"});
        goTo(dialog, kCriteriaWeights, 0, 0);
        press(dialog, 402);
        EXPECT_EQ(listItems(dialog, 401), std::vector<std::string>{"Large"});
        // A quote left open stays in its cell with message 213.
        SetDlgItemTextA(dialog, 450, "Named");
        type(dialog, kCriteriaWeights, 0, {"Name", "="});
        // The third cell is handled outside type(), which would report the expected refusal as a
        // failure.
        goTo(dialog, kCriteriaWeights, 0, 2);
        EXPECT_NE(typeCell(dialog, "\"open"), 0);
        press(dialog, IDCANCEL);
    });
    EXPECT_EQ(OpenCriteriaDialog(frame_), 0);
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes().back().text, catalogueText(213));
    const auto records = setRecords("010");
    // Two rows plus the HHH record that carries the name. The unfinished "Named" set adds nothing,
    // while "Large" outlives the cancel because command 402 had already stored it.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(bytes::load_text(records[0].data(), 4, 4), "501");
    EXPECT_EQ(bytes::load_text(records[0].data(), 8, 4), "001");
    EXPECT_EQ(records[0][91], 0) << "row 1's connector is cleared before the empty row";
    EXPECT_EQ(bytes::load_text(records[1].data(), 8, 4), "002");
    EXPECT_EQ(bytes::load_text(records[2].data(), 8, 4), "HHH");
    EXPECT_EQ(bytes::load_text(records[2].data(), 12, 36), "Large");
    EXPECT_EQ(bytes::load_i32(records[2].data(), 52), 100);
}

// The set is written straight to the tables before the view opens, and the list shows it as "Set
// 002".
TEST_F(DefinitionDialogsTest, Filters_DeleteThenCancelRemovesTheFilter) {
    criteriaSet("010", "002", 0, {{"003", 1, I32(1), {}, 0}});
    openView();
    presenter_->onDialog("DefFilter", [&](HWND dialog) {
        EXPECT_EQ(listItems(dialog, 401), std::vector<std::string>{"Set 002"});
        SendDlgItemMessageA(dialog, 401, LB_SETCURSEL, 0, 0);
        // LB_SETCURSEL does not notify the parent, so the selection change a real click would
        // cause is sent by hand.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(401, LBN_SELCHANGE), 0);
        // The answer must be in place beforehand, because press returns only after the dialog has
        // handled the command, including its confirmation.
        presenter_->answer(IDOK);
        press(dialog, 404);
        press(dialog, IDCANCEL);
    });
    EXPECT_EQ(OpenFiltersDialog(), 0);
    // Deletion takes effect at once; closing with Cancel does not bring the set back.
    EXPECT_TRUE(setRecords("010").empty());
}

}  // namespace

namespace {

// No view is opened here: the dialog receives the view number "010" directly. Double-clicking a
// field appends its name in braces, and button 308 appends the operator between the two.
TEST_F(DefinitionDialogsTest, Formula_ButtonsBuildTheTextAndAddStoresIt) {
    std::string checked;
    presenter_->onDialog("FORMULA", [&](HWND dialog) {
        RenderWindowToImage(dialog);
        SetDlgItemTextA(dialog, 114, "Total");
        SendDlgItemMessageA(dialog, 102, LB_SETCURSEL, 0, 0);  // "Amount"
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(102, LBN_DBLCLK), 0);
        press(dialog, 308);
        SendDlgItemMessageA(dialog, 102, LB_SETCURSEL, 3, 0);  // "Whole"
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(102, LBN_DBLCLK), 0);
        char text[128] = {};
        GetDlgItemTextA(dialog, 104, text, sizeof text);
        // Kept apart because text is reused below, and compared once the dialog has closed.
        checked = text;
        press(dialog, 111);
        press(dialog, 402);
        EXPECT_EQ(listItems(dialog, 115), std::vector<std::string>{"Total"});
        // Selecting the stored formula again must reload its text and put its name in the caption.
        SendDlgItemMessageA(dialog, 115, LB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(115, LBN_SELCHANGE), 0);
        GetDlgItemTextA(dialog, 104, text, sizeof text);
        EXPECT_STREQ(text, "{Amount}*{Whole}");
        GetWindowTextA(dialog, text, sizeof text);
        EXPECT_STREQ(text, "Edit Formula : Total");
        press(dialog, IDCANCEL);
    });
    ShowFormulaDialog(frame_, "010");
    EXPECT_EQ(checked, "{Amount}*{Whole}");
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(408));
    uint8_t field[51] = {};
    // The formula is stored as a field of the view under number 006, with "@" put before its name.
    // The name takes bytes 20 to 50, the end of the 51-byte record.
    ASSERT_EQ(ReadViewField("010", "006", field), 0);
    EXPECT_EQ(bytes::load_text(field, 20, 31), "@Total");
}

}  // namespace

namespace {

// Relative widths of the layout grid's columns: field, title and alignment.
const std::vector<int> kLayoutWeights = {20, 20, 9};

// Looks through the layouts of view 010 and returns the number of the first with this name, or an
// empty string if there is none. Stored names are padded, hence the trimmed comparison. The number
// is the key to the layout's column records in table 36.
std::string LayoutNumberNamed(const std::string& name) {
    std::vector<std::vector<uint8_t>> all;
    const std::vector<char> key = ViewTextKey({"010"});
    FindViewTableRecords(35, 1, key.data(), 4, all);
    for (const auto& r : all)
        if (bytes::load_trimmed(r.data(), 8, 36) == name) return bytes::load_text(r.data(), 0, 4);
    return {};
}

TEST_F(DefinitionDialogsTest, Layout_NextWritesTheRowsSaveAsNeedsANewNameOwnLayoutStays) {
    openView();
    presenter_->onDialog("DEFTABLE", [&](HWND dialog) {
        RenderWindowToImage(dialog);
        // Save As stays hidden until a stored layout is selected.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 102)));
        SetDlgItemTextA(dialog, 450, "Short");
        // Rows 0 and 2 stay blank. Only the filled rows are stored, and they are numbered in
        // sequence, so this one becomes column 01.
        type(dialog, kLayoutWeights, 1, {"Name", "Who", "Left"});
        // The lower-case name still finds the Amount field, which is stored below as code 002.
        type(dialog, kLayoutWeights, 3, {"amount", "How much", "Right"});
        goTo(dialog, kLayoutWeights, 0, 0);
        press(dialog, 402);
        EXPECT_NE(LayoutNumberNamed("Short"), "");
        // Selected again: Save As under the same name is refused with 429.
        const LRESULT at = SendDlgItemMessageA(dialog, 401, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(bytes::pad_text("Short", 35).c_str()));
        // The search text is padded to 35 characters to match the list items exactly. A missing
        // item gives LB_ERR, which is -1. A failed ASSERT inside a callback leaves only the
        // callback, not the test.
        ASSERT_GE(at, 0);
        SendDlgItemMessageA(dialog, 401, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(401, LBN_SELCHANGE), 0);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 102)));
        // Clearing first makes the count of one below refer to this command alone.
        presenter_->clear();
        press(dialog, 102);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(429));
        // The view's own layout cannot be deleted.
        const LRESULT own = SendDlgItemMessageA(dialog, 401, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(bytes::pad_text("Accounts Layout", 35).c_str()));
        SendDlgItemMessageA(dialog, 401, LB_SETCURSEL, static_cast<WPARAM>(own), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(401, LBN_SELCHANGE), 0);
        presenter_->clear();
        press(dialog, 404);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(432));
        press(dialog, IDCANCEL);
    });
    ShowDefineTableDialog("010", frame_);
    // Looked up again after the cancel, which shows that the layout written by 402 was kept.
    const std::string number = LayoutNumberNamed("Short");
    std::vector<std::vector<uint8_t>> columns;
    const std::vector<char> key = ViewTextKey({number});
    ASSERT_EQ(FindViewTableRecords(36, 0, key.data(), 4, columns), 0);
    ASSERT_EQ(columns.size(), 2u);
    // Sorted by column number so the checks do not depend on the order of the search results.
    std::sort(columns.begin(), columns.end(),
              [](const auto& a, const auto& b) { return bytes::load_text(a.data(), 4, 3) < bytes::load_text(b.data(), 4, 3); });
    EXPECT_EQ(bytes::load_text(columns[0].data(), 4, 3), "01");
    EXPECT_EQ(bytes::load_text(columns[0].data(), 7, 38), "Who");
    EXPECT_EQ(bytes::load_text(columns[1].data(), 45, 4), "002");
    EXPECT_EQ(bytes::load_i32(columns[1].data(), 65), 2);
    EXPECT_NE(LayoutNumberNamed("Accounts Layout"), "");
}

}  // namespace

namespace {

// The window's extra bytes hold a handle to a memory record whose first byte is the frame's kind.
// The record is locked only for the write, and the frame must still be open.
void SetFrameKind(HWND frame, uint8_t kind) {
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(frame, 0));
    auto* r = static_cast<uint8_t*>(GlobalLock(record));
    r[0] = kind;
    GlobalUnlock(record);
}

TEST_F(DefinitionDialogsTest, Totals_OnlyForATableFrame_RepeatsAndGapsRefused) {
    HWND frame = openView();
    ASSERT_EQ(ViewFrameKind(frame), 'T');
    // Expectations inside a callback prove nothing if the dialog never opens, so this flag records
    // whether it ran.
    bool shown = false;
    presenter_->onDialog("TOTALDLG", [&](HWND dialog) {
        shown = true;
        RenderWindowToImage(dialog);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 90)));
        HWND data = GetDlgItem(dialog, 9003);
        // Like goTo followed by typeCell, but for a grid clicked without a header offset: with
        // rows 20 high, row 2 is clicked at y = 50 rather than 70. The fixed x of 20 is enough for
        // its first column.
        auto typeData = [&](int row, const char* text) {
            RECT place{};
            GetWindowRect(data, &place);
            RECT reference{};
            GetWindowRect(GetDlgItem(dialog, 450), &reference);
            const int h = reference.bottom - reference.top;
            SendMessageA(data, WM_LBUTTONUP, 0, MAKELPARAM(20, static_cast<WORD>(row * h + h / 2)));
            SetWindowTextA(GetDlgItem(data, kFormEditorId), text);
            return SendMessageA(data, kFormLeaveCellMessage, 0, 0);
        };
        // The fixture's layout titles its columns by field code: 005, 001, 002 (amount), 003 (whole).
        EXPECT_NE(typeData(0, "001"), 0);  // a text column is not a data choice
        EXPECT_EQ(typeData(0, "002"), 0);
        // The repeat is accepted in the cell; it is refused only when command 93 checks all the
        // rows together.
        EXPECT_EQ(typeData(1, "002"), 0);
        presenter_->clear();
        press(dialog, 93);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(124));
        // Emptying row 1 removes the repeat but, with row 2 filled next, leaves a gap between rows
        // 0 and 2, which has its own message.
        EXPECT_EQ(typeData(1, ""), 0);
        EXPECT_EQ(typeData(2, "003"), 0);
        presenter_->clear();
        press(dialog, 93);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(123));
        press(dialog, IDCANCEL);
    });
    ShowTotalsDialog();
    EXPECT_TRUE(shown);
    shown = false;
    // The same frame is turned into another kind, so the kind alone decides whether the dialog
    // appears.
    SetFrameKind(frame, 'B');
    ShowTotalsDialog();
    EXPECT_FALSE(shown) << "a table and chart frame gets no dialog";
}

}  // namespace

namespace {

// The dialog edits the caller's 324-byte definition in place, so no view is needed.
TEST_F(DefinitionDialogsTest, ChartOptions_FontLimitsAndThePaddedTitle) {
    uint8_t definition[324];
    ResetCustomChartDefinition(definition);
    bytes::store_text(definition, 0, 36, "Old");
    // The longest title that fits: 35 characters and a terminator fill the 36-byte field.
    const std::string title35(35, 'T');
    presenter_->onDialog("Chart_Options", [&](HWND dialog) {
        RenderWindowToImage(dialog);
        char text[64] = {};
        GetDlgItemTextA(dialog, 112, text, sizeof text);
        EXPECT_STREQ(text, "18");
        // One above the largest size accepted. The refusal leaves the dialog open, so the test can
        // correct the value and go on.
        SetDlgItemTextA(dialog, 112, "19");
        presenter_->clear();
        press(dialog, IDOK);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(401));
        SetDlgItemTextA(dialog, 112, "18");
        // With 112 back at 18, this second size is the only one out of range, so message 402 must
        // come from it; 6 is then accepted.
        SetDlgItemTextA(dialog, 113, "7");
        presenter_->clear();
        press(dialog, IDOK);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(402));
        SetDlgItemTextA(dialog, 113, "6");
        SetDlgItemTextA(dialog, 450, title35.c_str());
        press(dialog, 117);  // pie
        press(dialog, IDOK);
    });
    EXPECT_EQ(EditChartOptions(frame_, definition), 1);
    EXPECT_EQ(bytes::load_text(definition, 0, 36), title35);
    EXPECT_EQ(bytes::load_i32(definition, 80), 0);

    // The second run puts a shorter title over the 35 characters left by the first. Padding
    // "Short" with 30 spaces overwrites every old character.
    presenter_->onDialog("Chart_Options", [&](HWND dialog) {
        SetDlgItemTextA(dialog, 450, "Short");
        press(dialog, IDOK);
    });
    EXPECT_EQ(EditChartOptions(frame_, definition), 1);
    EXPECT_EQ(bytes::load_text(definition, 0, 36), "Short" + std::string(30, ' '));
}

TEST_F(DefinitionDialogsTest, CustomChart_PerCountOfTitlesTheChart) {
    openView();
    std::string title;
    presenter_->onDialog("CHARTDLG", [&](HWND dialog) {
        RenderWindowToImage(dialog);
        char text[128] = {};
        SendDlgItemMessageA(dialog, 92, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "Per Count Of");
        presenter_->clear();
        // Confirming before anything is chosen must give message 30 and leave the dialog open for
        // the steps below.
        press(dialog, IDOK);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, catalogueText(30));
        // No selection change is sent for either box, so the dialog has to read both choices when
        // command 1332 arrives.
        SendDlgItemMessageA(dialog, 92, CB_SETCURSEL, 0, 0);
        SendDlgItemMessageA(dialog, 93, CB_SETCURSEL, 0, 0);
        // Registered inside the outer callback and before 1332 is pressed, because the options
        // dialog opens while that command is being handled. It copies the proposed title out and
        // cancels.
        presenter_->onDialog("Chart_Options", [&](HWND options) {
            char shown[64] = {};
            GetDlgItemTextA(options, 450, shown, sizeof shown);
            title = shown;
            press(options, IDCANCEL);
        });
        press(dialog, 1332);
        press(dialog, IDCANCEL);
    });
    OpenCustomChartDialog();
    EXPECT_EQ(title, "Per Count Of  Vs 001");  // the fixture's columns are titled by field code
}

}  // namespace
