// The "PREFERENCE" dialog driven as a user would: the item grid it draws (rows measured on the widest
// label, dotted separators, the selected value framed, grey below the last row), clicks and scrolling
// by whole rows; each item's editor, opened by a double click on its row, learning the row from the
// dialog and showing that row's caption and value; what each editor stores or refuses; how stored
// sets show; the name checks; adding and updating sets; Delete, Apply, OK and Cancel with their
// refusals and failures.
#include "app/orgdialogs/option_dialogs.h"
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/organisation_files.h"
#include "app/documents/view_tables.h"
#include "app/store/record_walks.h"
#include "app/store/repo_locks.h"
#include "app/store/repository.h"
#include "app/orgdialogs/tests/list_box_texts.h"
#include "app/orgdialogs/tests/preference_grid_driver.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The repository with the chosen operation on table 53 failing with status 13.
int32_t g_failingPreferenceOperation = 0;
void FailingPreferenceStore(const RepoRequest& request, RepoReply& reply) {
    if (g_failingPreferenceOperation != 0 && request.operation == g_failingPreferenceOperation && request.table == 53) {
        reply = RepoReply{};
        reply.status = 13;
        return;
    }
    DispatchRepoRequest(request, reply);
}

void PrefClick(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }


std::string PrefText(HWND window, int id = 0) {
    char text[256] = "";
    if (id) GetDlgItemTextA(window, id, text, sizeof text);
    else GetWindowTextA(window, text, sizeof text);
    return text;
}

void PrefChooseSet(HWND dialog, const std::string& name) {
    const LRESULT count = SendDlgItemMessageA(dialog, 401, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[64] = "";
        SendDlgItemMessageA(dialog, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (name == text) {
            SendDlgItemMessageA(dialog, 401, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(401, LBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(dialog, 401)));
            return;
        }
    }
    ADD_FAILURE() << "no set " << name;
}

// The preference sets stored in table 53 (kind 1): id, set number, name and the record.
struct StoredSet {
    int32_t id;
    int32_t number;
    std::string name;
    std::vector<uint8_t> record;
};
std::vector<StoredSet> StoredPreferenceSets() {
    std::vector<StoredSet> sets;
    const uint8_t kind = 1;
    RepoTableLock lock(53, 1);
    RepoReply reply = RunRepoRequest(repo_op::FindAll, 53, 0, 1, &kind);
    if (reply.status != 0 || !reply.block) return sets;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block));
    for (int32_t i = 0; i < reply.count; ++i) {
        const uint8_t* r = p + static_cast<size_t>(i) * 109;
        std::string name(reinterpret_cast<const char*>(r + 9), 35);
        name.erase(name.find_last_not_of(' ') + 1);
        sets.push_back({bytes::load_i32(r, 0), bytes::load_u16(r, 5), name, std::vector<uint8_t>(r, r + 109)});
    }
    GlobalUnlock(reply.block);
    GlobalFree(reply.block);
    return sets;
}

class PreferenceDialogTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        SetSystemLocaleForTests(0x0409);
        createOrganisation();
        const std::string views = orgFolder() + "viewfils.dat";
        std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
        SetViewFilePath(views);
        ASSERT_EQ(LoadViewTables(), 0);
        previous_ = SetRepoServerEntry(FailingPreferenceStore);
        g_failingPreferenceOperation = 0;
    }
    void TearDown() override {
        g_failingPreferenceOperation = 0;
        SetRepoServerEntry(previous_);
        CloseViewTables();
        SetViewFilePath("");
        OrganisationFixture::TearDown();
    }
    // A stored preference set: its id, number and name, the items of a new set otherwise, and the
    // bytes the test gives (offset, value).
    static void AddPreferenceSet(int32_t id, uint16_t number, const char* name, const std::vector<std::pair<int, int32_t>>& bytesAt = {}) {
        std::vector<uint8_t> r(109, 0);
        bytes::store_i32(r.data(), 0, id);
        r[4] = 1;
        bytes::store_u16(r.data(), 5, number);
        std::memset(r.data() + 9, ' ', 35);
        std::memcpy(r.data() + 9, name, std::strlen(name));
        const std::pair<int, int32_t> defaults[] = {{45, 1}, {46, '/'}, {48, 1}, {50, 1}, {51, 1}, {64, 6}, {68, 4}, {72, 1}, {89, 5}, {93, 8}};
        for (const auto& [at, value] : defaults) r[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
        bytes::store_i32(r.data(), 64, 6);
        bytes::store_i32(r.data(), 68, 4);
        bytes::store_i32(r.data(), 89, 5);
        for (const auto& [at, value] : bytesAt) {
            if (at == 64 || at == 68 || at == 76 || at == 85 || at == 89) bytes::store_i32(r.data(), static_cast<size_t>(at), value);
            else r[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
        }
        ASSERT_EQ(addOrgRecord(53, r), 0);
    }
    static void SetCurrentPreferenceSet(int32_t number) {
        uint8_t settings[kOrgSettingsBytes];
        ASSERT_EQ(ReadOrgSettings(settings), 0);
        bytes::store_i32(settings, 394, number);
        ASSERT_EQ(WriteOrgSettings(settings), 0);
    }
    RepoServerEntryFn previous_ = nullptr;
};

// The dialog as the screen shows it once its pending painting is done.
RenderedImage PrefScreen(HWND dialog) {
    UpdateWindow(dialog);
    return GrabWindowToImage(dialog);
}

bool PrefDark(COLORREF c) { return c != 0xFFFFFFFFu && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; }

// The labels drawn in the grid's label column, top down.
std::vector<std::string> PrefShownLabels(HWND dialog) {
    const PrefGrid g = PrefGridOf(dialog);
    std::vector<std::string> labels;
    for (const DrawCall& c : PrefDrawnTexts(dialog))
        if (c.args[0] == g.area.left && c.args[1] >= g.area.top && c.args[1] < g.area.bottom) labels.push_back(c.text);
    return labels;
}

// The first row the grid shows, as its scroll bar says it.
int PrefTopRow(HWND dialog) { return GetScrollPos(GetDlgItem(dialog, 150), SB_CTL) / std::max(1, PrefGridOf(dialog).rowHeight); }

// The row whose value cell shows the double inverted frame (the cell's two outer columns at its
// right edge dark, the third light), -1 when no row shown has it.
int PrefFramedRow(HWND dialog) {
    const PrefGrid g = PrefGridOf(dialog);
    const RenderedImage image = PrefScreen(dialog);
    const int shown = (g.area.bottom - g.area.top) / std::max(1, g.rowHeight);
    int framed = -1;
    for (int i = 0; i < shown; ++i) {
        const int y = g.area.top + i * g.rowHeight + g.rowHeight / 2;
        if (PrefDark(image.pixel(g.area.right - 1, y)) && PrefDark(image.pixel(g.area.right - 2, y)) &&
            !PrefDark(image.pixel(g.area.right - 3, y)))
            framed = framed == -1 ? PrefTopRow(dialog) + i : -2;  // -2: more than one
    }
    return framed;
}

// The grid's rows are the text height of the widest label in the default GUI font plus 4 pixels, the
// label column as wide as that label; the grid static is a whole number of rows high right under the
// header static, with the scroll bar at its right ranging over 18 rows. The header says "Item "
// centred over the labels and " Value" after the divider; each row its label and, 6 pixels into the
// value column, its value, both centred in the row.
TEST_F(PreferenceDialogTest, TheGridIsMeasuredOnTheWidestLabel_AndShowsTheHeaderLabelsAndValues) {
    // Checked apart, so that a check that gives up still closes the dialog.
    const auto check = [&](HWND d) {
        const PrefGrid g = PrefGridOf(d);
        ASSERT_GT(g.rowHeight, 0) << "no scroll range";
        EXPECT_EQ(g.textHeight + 4, g.rowHeight);
        EXPECT_EQ(0, g.rangeMin);
        EXPECT_EQ(18 * g.rowHeight, g.rangeMax);
        const int height = g.area.bottom - g.area.top;
        ASSERT_GE(height, 3 * g.rowHeight);
        EXPECT_EQ(0, height % g.rowHeight);
        EXPECT_EQ(g.header.bottom, g.area.top);
        EXPECT_EQ(g.header.left, g.area.left);
        EXPECT_EQ((std::vector<LONG>{g.area.right, g.area.top, g.area.bottom}), (std::vector<LONG>{g.bar.left, g.bar.top, g.bar.bottom}));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 150)));
        EXPECT_EQ(std::vector<std::string>{}, DialogLayoutFaults(d));

        const SIZE item = PrefGuiTextSize(d, "Item ");
        std::vector<std::string> headers;
        for (const DrawCall& c : PrefDrawnTexts(d)) {
            if (c.args[1] >= g.area.top) continue;
            headers.push_back(c.text);
            if (c.text == "Item ") { EXPECT_EQ(g.header.left + (g.labelWidth - item.cx) / 2, c.args[0]); }
            if (c.text == " Value") {
                EXPECT_GT(c.args[0], g.header.left + g.labelWidth);
                EXPECT_LE(c.args[0], g.header.left + g.labelWidth + 2);
            }
        }
        EXPECT_EQ((std::vector<std::string>{"Item ", " Value"}), headers);

        const int centred = (g.rowHeight - g.textHeight) / 2;
        const std::vector<std::string> labels = {" 1.Calendar Type", " 2.Display Date Format", " 3.Input Date Format"};
        int row = 0;
        for (const DrawCall& c : PrefDrawnTexts(d)) {
            if (c.args[1] < g.area.top || row >= 3) continue;
            const int top = g.area.top + row * g.rowHeight + centred;
            if (c.args[0] == g.area.left) {
                EXPECT_EQ(labels[static_cast<size_t>(row)], c.text);
                EXPECT_EQ(top, c.args[1]) << c.text;
            } else {
                EXPECT_EQ(g.area.left + g.labelWidth + 6, c.args[0]) << c.text;
                EXPECT_EQ(top, c.args[1]) << c.text;
                ++row;
            }
        }
        EXPECT_EQ(3, row);
        EXPECT_EQ(static_cast<size_t>(height / g.rowHeight), PrefShownLabels(d).size());
    };
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        check(d);
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
}

// What the grid looks like: the line under a row and the divider dotted (every second pixel), the
// selected row's value cell in a double inverted frame and no other, the area below the last row grey,
// the two header texts over their columns.
TEST_F(PreferenceDialogTest, ThePaintedGridHasDottedLines_AFramedSelection_AndGreyBelowTheLastRow) {
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        const PrefGrid g = PrefGridOf(d);
        const int divider = g.area.left + g.labelWidth;
        PrefClickAt(d, PrefCellPoint(d, 1));
        const RenderedImage image = PrefScreen(d);

        const int lineY = g.area.top + g.rowHeight - 1;
        int alternations = 0, darkPixels = 0;
        for (int x = divider + 2; x + 1 < g.area.right; ++x) {
            if (PrefDark(image.pixel(x, lineY)) != PrefDark(image.pixel(x + 1, lineY))) ++alternations;
            if (PrefDark(image.pixel(x, lineY))) ++darkPixels;
        }
        EXPECT_EQ(g.area.right - divider - 3, alternations) << "the line under a row is dotted";
        EXPECT_GE(darkPixels, (g.area.right - divider) / 2 - 3);
        const int rowTwo = g.area.top + 2 * g.rowHeight;
        int dividerAlternations = 0;
        for (int y = rowTwo; y + 1 < rowTwo + g.rowHeight - 1; ++y)
            if (PrefDark(image.pixel(divider, y)) != PrefDark(image.pixel(divider, y + 1))) ++dividerAlternations;
        EXPECT_EQ(g.rowHeight - 2, dividerAlternations) << "the divider is dotted";

        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const int mid = g.area.top + i * g.rowHeight + g.rowHeight / 2;
            const std::vector<bool> rightEdge = {PrefDark(image.pixel(g.area.right - 1, mid)), PrefDark(image.pixel(g.area.right - 2, mid)),
                                                 PrefDark(image.pixel(g.area.right - 3, mid))};
            const std::vector<bool> expected = i == 1 ? std::vector<bool>{true, true, false} : std::vector<bool>{false, false, false};
            EXPECT_EQ(expected, rightEdge);
        }
        const int cellTop = g.area.top + g.rowHeight;
        const int midX = (divider + g.area.right) / 2;
        EXPECT_EQ((std::vector<bool>{true, true}), (std::vector<bool>{PrefDark(image.pixel(midX, cellTop)), PrefDark(image.pixel(midX, cellTop + 1))}));
        // The frame's two left columns are dark all the way down the cell, its corners included.
        int lightOnTheLeft = 0;
        for (int y = cellTop; y < cellTop + g.rowHeight - 1; ++y)
            for (int x = divider + 1; x <= divider + 2; ++x) lightOnTheLeft += !PrefDark(image.pixel(x, y));
        EXPECT_EQ(0, lightOnTheLeft);

        EXPECT_GT(image.countDark(RECT{g.header.left, g.header.top, divider, g.header.bottom}), 10) << "Item ";
        EXPECT_GT(image.countDark(RECT{divider + 1, g.header.top, g.area.right, g.header.bottom}), 10) << " Value";

        PrefScroll(d, SB_THUMBPOSITION, 18 * g.rowHeight);
        const RenderedImage bottom = PrefScreen(d);
        int headerChanges = 0;
        for (int y = g.header.top; y < g.header.bottom; ++y)
            for (int x = g.header.left; x < g.area.right; ++x) headerChanges += image.pixel(x, y) != bottom.pixel(x, y);
        EXPECT_EQ(0, headerChanges) << "the header looks the same after the rows were painted anew";
        const COLORREF last = bottom.pixel(g.area.right - 4, g.area.top + g.rowHeight / 2);
        const COLORREF below = bottom.pixel(midX, g.area.top + g.rowHeight + g.rowHeight / 2);
        EXPECT_EQ(RGB(255, 255, 255), last) << "the last row";
        EXPECT_TRUE(GetRValue(below) == GetGValue(below) && GetGValue(below) == GetBValue(below) && GetRValue(below) > 100 &&
                    GetRValue(below) < 230)
            << std::hex << below;
        EXPECT_EQ(bottom.count(RECT{g.area.left, g.area.top + g.rowHeight, g.area.right, g.area.bottom}, below),
                  (g.area.right - g.area.left) * (g.area.bottom - g.area.top - g.rowHeight))
            << "all grey below the last row";
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
}

// A click selects the row under the cursor, in either column and whatever the grid is scrolled to;
// clicks below the last row or outside the grid change nothing.
TEST_F(PreferenceDialogTest, AClickSelectsTheRowUnderTheCursor) {
    struct Step {
        int top;       // the grid scrolled to this row first
        int shownRow;  // the click's row in the grid as shown; -1 on the header
        bool value;    // in the value column, else the label column
        int framed;    // the row framed afterwards
    };
    const Step steps[] = {
        {0, -1, true, -1}, {0, 0, true, 0}, {0, 2, false, 2}, {5, 1, true, 6},
        {5, 0, false, 5},  {18, 0, true, 18}, {18, 1, true, 18}, {18, -1, true, 18},
    };
    std::vector<int> framed;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        const PrefGrid g = PrefGridOf(d);
        for (const Step& s : steps) {
            PrefShowRow(d, s.top);
            POINT at = PrefCellPoint(d, std::max(0, s.shownRow), s.value);
            if (s.shownRow < 0) at.y = g.header.top + 1;
            PrefClickAt(d, at);
            framed.push_back(PrefFramedRow(d));
        }
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    std::vector<int> expected;
    for (const Step& s : steps) expected.push_back(s.framed);
    EXPECT_EQ(expected, framed);
}

// The scroll bar moves the grid by whole rows: a line one row, a page the rows shown, the thumb to the
// row it stands on; never before the first row or past the last one at the top.
TEST_F(PreferenceDialogTest, TheGridScrollsByWholeRows) {
    const std::vector<std::string> labels = {" 1.Calendar Type", " 2.Display Date Format", " 3.Input Date Format", " 4.Date Separator",
                                             " 5.Time Format", " 6.Time Separator", " 7.Currency Sign", " 8.Duration Unit",
                                             " 9.Units Of Output", "10.Thousand Sign", "11.Decimal Sign", "12.Precision",
                                             "13.Main Account", "14.Sub Account", "15.Helpbar", "16.Filter",
                                             "17.Autosave(mm)", "18.Startup Editing", "19.Default Scale"};
    // Checked apart, so that a check that gives up still closes the dialog.
    const auto check = [&](HWND d) {
        const PrefGrid g = PrefGridOf(d);
        const int rh = g.rowHeight;
        ASSERT_GT(rh, 0) << "no scroll range";
        const int page = (g.area.bottom - g.area.top) / rh;
        ASSERT_GE(page, 2);
        ASSERT_LT(page, 18);
        const int twoPages = std::min(2 * page, 18);
        struct Step {
            int code, thumb, top;
        };
        const Step steps[] = {
            {SB_LINEDOWN, 0, 1},
            {SB_LINEDOWN, 0, 2},
            {SB_LINEUP, 0, 1},
            {SB_LINEUP, 0, 0},
            {SB_LINEUP, 0, 0},
            {SB_PAGEDOWN, 0, page},
            {SB_PAGEDOWN, 0, twoPages},
            {SB_PAGEUP, 0, twoPages - page},
            {SB_THUMBPOSITION, 7 * rh + rh / 2, 7},
            {SB_THUMBTRACK, 3 * rh + 1, 3},
            {SB_THUMBPOSITION, 40 * rh, 18},
            {SB_LINEDOWN, 0, 18},
            {SB_PAGEDOWN, 0, 18},
            {SB_PAGEUP, 0, 18 - page},
            {SB_PAGEUP, 0, std::max(0, 18 - 2 * page)},
            {SB_THUMBTRACK, 0, 0},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(std::to_string(s.code) + " " + std::to_string(s.thumb));
            PrefScroll(d, s.code, s.thumb);
            EXPECT_EQ(s.top * rh, GetScrollPos(GetDlgItem(d, 150), SB_CTL));
            const std::vector<std::string> shown = PrefShownLabels(d);
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(labels[static_cast<size_t>(s.top)], shown.front());
            EXPECT_EQ(static_cast<size_t>(std::min(page, 19 - s.top)), shown.size());
        }
    };
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        check(d);
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
}

// A double click opens the editor only on the selected row's value: not in the label column, not on
// another row (the first press of a double click selects the row under it), and the value cell is
// painted anew when the editor closes.
TEST_F(PreferenceDialogTest, ADoubleClickEditsTheSelectedRowsValue_AndItsCellIsPaintedAnew) {
    std::vector<std::string> opened;
    presenter_->onDialog("RADIODLG35", [&](HWND e) {
        opened.push_back(PrefText(e));
        CheckRadioButton(e, 101, 108, 103);  // "Hours"
        PrefClick(e, IDOK);
    });
    bool repainted = false, labelsKept = false;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        const PrefGrid g = PrefGridOf(d);
        PrefShowRow(d, 7);  // " 8.Duration Unit" first
        PrefClickAt(d, PrefCellPoint(d, 0));
        const POINT label = PrefCellPoint(d, 0, false), other = PrefCellPoint(d, 1);
        SendMessageA(d, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(label.x, label.y));
        SendMessageA(d, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(other.x, other.y));
        opened.push_back("-");
        const RenderedImage before = PrefScreen(d);
        const POINT value = PrefCellPoint(d, 0);
        SendMessageA(d, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(value.x, value.y));
        const RenderedImage after = PrefScreen(d);
        const RECT cell{g.area.left + g.labelWidth + 3, g.area.top + 2, g.area.right - 3, g.area.top + g.rowHeight - 3};
        const RECT labels{g.area.left, g.area.top, g.area.left + g.labelWidth, g.area.bottom};
        int changed = 0, labelChanges = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x) changed += before.pixel(x, y) != after.pixel(x, y);
        for (int y = labels.top; y < labels.bottom; ++y)
            for (int x = labels.left; x < labels.right; ++x) labelChanges += before.pixel(x, y) != after.pixel(x, y);
        repainted = changed > 0;
        labelsKept = labelChanges == 0;
        EXPECT_EQ("Hours", PrefRowValue(d, 7));
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_EQ((std::vector<std::string>{"-", "Duration Unit"}), opened);
    EXPECT_TRUE(repainted) << "\"Days\" became \"Hours\" on the screen";
    EXPECT_TRUE(labelsKept);
}

// A double click on each row's value opens its editor; the editor asks the dialog for its row and
// shows that row's caption and value: the radio buttons of the row's choices with the current one
// checked, the combo box of its pictures or separators with the current one selected, or the number
// with its hint. Items 5, 6, 9, 10 and 11 (rows " 6." to "12.") have no editor.
TEST_F(PreferenceDialogTest, EachEditorLearnsItsRowFromTheDialogAndShowsIt) {
    struct Case {
        int row;
        const char* editor;  // the template, "" none
        const char* caption;
        std::vector<std::string> choices;  // radio buttons shown, combo entries; empty: not looked at
        const char* current;               // checked, selected or typed; null: the row's value
        const char* hint;
    };
    const Case cases[] = {
        {0, "RADIODLG35", "Calendar Type", {}, nullptr, ""},
        {7, "RADIODLG35", "Duration Unit", {"Weeks", "Days", "Hours", "Minutes"}, "Days", ""},
        {8, "RADIODLG35", "Units Of Output", {"Unify", "As Inputs"}, "Unify", ""},
        {14, "RADIODLG35", "Helpbar", {"No Helpbar", "Helpbar"}, "Helpbar", ""},
        {15, "RADIODLG35", "Filter", {"Single", "Multiple"}, "Single", ""},
        {17, "RADIODLG35", "Startup Editing",
         {"Basic Mode", "Component Assembly Mode", "Integration Mode", "E-Commerce Mode", "Line of Visibility Mode", "Advanced Mode"},
         "Basic Mode", ""},
        {1, "COMBODLG", "Display Date Format", {}, nullptr, ""},
        {2, "COMBODLG", "Input Date Format", {}, nullptr, ""},
        {3, "COMBODLG", "Date Separator", {"-", "/", "."}, "/", ""},
        {4, "COMBODLG", "Time Format", {}, nullptr, ""},
        {12, "EDITDLG", "Main Account", {}, "6", ""},
        {13, "EDITDLG", "Sub Account", {}, "4", ""},
        {16, "EDITDLG", "Autosave(mm)", {}, "0", "(0=no)"},
        {18, "EDITDLG", "Default Scale", {}, "8", ""},
        {5, "", "", {}, nullptr, ""},
        {6, "", "", {}, nullptr, ""},
        {9, "", "", {}, nullptr, ""},
        {10, "", "", {}, nullptr, ""},
        {11, "", "", {}, nullptr, ""},
    };
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.row);
            const std::string rowValue = PrefRowValue(d, c.row);
            std::string shownEditor, caption, current, hint;
            std::vector<std::string> choices;
            presenter_->onDialog("RADIODLG35", [&](HWND e) {
                shownEditor = "RADIODLG35";
                caption = PrefText(e);
                for (int id = 101; id <= 108; ++id) {
                    if (!IsWindowVisible(GetDlgItem(e, id))) continue;
                    choices.push_back(PrefText(e, id));
                    if (IsDlgButtonChecked(e, id) == BST_CHECKED) current = PrefText(e, id);
                }
                PrefClick(e, IDCANCEL);
            });
            presenter_->onDialog("COMBODLG", [&](HWND e) {
                shownEditor = "COMBODLG";
                caption = PrefText(e);
                const LRESULT count = SendDlgItemMessageA(e, 95, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count; ++i) {
                    char text[80] = "";
                    SendDlgItemMessageA(e, 95, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    choices.push_back(text);
                }
                const LRESULT at = SendDlgItemMessageA(e, 95, CB_GETCURSEL, 0, 0);
                if (at >= 0) current = choices[static_cast<size_t>(at)];
                PrefClick(e, IDCANCEL);
            });
            presenter_->onDialog("EDITDLG", [&](HWND e) {
                shownEditor = "EDITDLG";
                caption = PrefText(e);
                current = PrefText(e, 450);
                hint = PrefText(e, 286);
                PrefClick(e, IDCANCEL);
            });
            PrefOpenRow(d, c.row);
            EXPECT_EQ(c.editor, shownEditor);
            EXPECT_EQ(c.caption, caption);
            if (!c.choices.empty()) {
                EXPECT_EQ(c.choices, choices);
            }
            if (std::string(c.editor).empty()) continue;
            EXPECT_FALSE(choices.empty() && std::string(c.editor) != "EDITDLG");
            EXPECT_EQ(c.current ? std::string(c.current) : rowValue, current);
            EXPECT_EQ(c.hint, hint);
            EXPECT_EQ(rowValue, PrefRowValue(d, c.row)) << "Cancel keeps the value";
        }
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// What each editor stores on OK: the button's or entry's value into its row (a new separator shows
// in the date pictures at once); numbers out of their range are refused with 1139 and keep the row;
// the set added then holds every value at its place.
TEST_F(PreferenceDialogTest, EachEditorStoresItsChoice_AndTheAddedSetHoldsThem) {
    const auto radio = [this](int button) {
        presenter_->onDialog("RADIODLG35", [button](HWND e) {
            CheckRadioButton(e, 101, 108, 101 + button);
            PrefClick(e, IDOK);
        });
    };
    const auto combo = [this](int entry) {
        presenter_->onDialog("COMBODLG", [entry](HWND e) {
            SendDlgItemMessageA(e, 95, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
            PrefClick(e, IDOK);
        });
    };
    const auto number = [this](const char* text) {
        presenter_->onDialog("EDITDLG", [this, text](HWND e) {
            SetDlgItemTextA(e, 450, text);
            const size_t before = presenter_->boxes().size();
            PrefClick(e, IDOK);
            if (presenter_->boxes().size() > before) PrefClick(e, IDCANCEL);  // refused: given up
        });
    };
    struct Step {
        int row;
        std::function<void()> answer;
        const char* shown;  // the row's value afterwards
        bool refused;
    };
    const Step steps[] = {
        {7, [&] { radio(2); }, "Hours", false},
        {8, [&] { radio(1); }, "As Inputs", false},
        {14, [&] { radio(0); }, "No Helpbar", false},
        {15, [&] { radio(1); }, "Multiple", false},
        {17, [&] { radio(1); }, "Component Assembly Mode", false},
        {3, [&] { combo(2); }, ".", false},
        {16, [&] { number("15"); }, "15", false},
        {13, [&] { number("5"); }, "5", false},
        {12, [&] { number("11"); }, "6", true},  // 11 + 5 is more than 15
        {12, [&] { number("0"); }, "6", true},
        {18, [&] { number("13"); }, "8", true},
        {18, [&] { number("abc"); }, "8", true},
        {18, [&] { number(""); }, "8", true},
        {18, [&] { number("12"); }, "12", false},
    };
    std::string inputPicture;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.row);
            const size_t before = presenter_->boxes().size();
            s.answer();
            PrefOpenRow(d, s.row);
            EXPECT_EQ(s.shown, PrefRowValue(d, s.row));
            EXPECT_EQ(before + (s.refused ? 1 : 0), presenter_->boxes().size());
            if (s.refused && !presenter_->boxes().empty()) {
                EXPECT_EQ(FormatCatalogMessage(1139, 0), presenter_->boxes().back().text);
            }
        }
        inputPicture = PrefRowValue(d, 2);
        SetDlgItemTextA(d, 450, "Mine");
        PrefClick(d, 402);
        EXPECT_EQ((std::vector<std::string>{"Mine"}), ListBoxTexts(d, 401));
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_NE(std::string::npos, inputPicture.find('.')) << inputPicture;
    const std::vector<StoredSet> sets = StoredPreferenceSets();
    ASSERT_EQ(1u, sets.size());
    const std::vector<uint8_t>& r = sets[0].record;
    EXPECT_EQ("Mine", sets[0].name);
    EXPECT_EQ(1, sets[0].number);
    EXPECT_EQ(1, r[4]);
    EXPECT_EQ(0, r[44]) << "the name's closing zero";
    EXPECT_EQ(2, r[72]);
    EXPECT_EQ(1, r[80]);
    EXPECT_EQ(0, r[51]);
    EXPECT_EQ(1, r[63]);
    EXPECT_EQ(7, bytes::load_i32(r.data(), 89));
    EXPECT_EQ('.', r[46]);
    EXPECT_EQ(15, bytes::load_i32(r.data(), 85));
    EXPECT_EQ(5, bytes::load_i32(r.data(), 68));
    EXPECT_EQ(6, bytes::load_i32(r.data(), 64));
    EXPECT_EQ(12, r[93]);
    EXPECT_EQ(1, bytes::load_i32(r.data(), 52));
    EXPECT_EQ(1, bytes::load_i32(r.data(), 56));
    EXPECT_EQ(1, r[73]);
    EXPECT_EQ(1, r[74]);
}

// A stored set shows its values as the rows say them; a calendar the system does not list shows as
// calendar 1; values outside their lists show nothing.
TEST_F(PreferenceDialogTest, AStoredSetShowsItsValues) {
    AddPreferenceSet(7, 2, "Odd", {{45, 99}, {72, 4}, {80, 2}, {51, 0}, {63, 1}, {89, 3}, {62, 0}, {93, 3}});
    AddPreferenceSet(8, 3, "Out", {{72, 7}, {80, 5}, {89, 9}});
    std::vector<std::string> odd, out, first;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        first = {PrefRowValue(d, 0)};
        PrefChooseSet(d, "Odd");
        for (int row : {0, 7, 8, 14, 15, 17, 18}) odd.push_back(PrefRowValue(d, row));
        PrefChooseSet(d, "Out");
        for (int row : {7, 8, 17}) out.push_back(PrefRowValue(d, row));
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_EQ((std::vector<std::string>{first[0], "Seconds", "None", "No Helpbar", "Multiple", "Line of Visibility Mode", "3"}), odd);
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), out);
}

// The name: empty (2), 36 characters or more (3) and another set's (4) are refused;
// Add gives the set the highest record id of table 53 + 1 and the smallest number no set uses;
// Update keeps both; saving the organisation's current set puts it into effect at once.
TEST_F(PreferenceDialogTest, NamesAreCheckedAndSetsNumberedAsTheyAreStored) {
    AddPreferenceSet(40, 1, "Standard");
    AddPreferenceSet(41, 3, "Third");
    SetCurrentPreferenceSet(3);
    int32_t highest = 0;
    {
        RepoTableLock lock(53, 0);
        WalkTableInIndexOrder(53, 0, [&](const uint8_t* r) { highest = std::max(highest, bytes::load_i32(r, 0)); });
    }
    ASSERT_GE(highest, 41);
    struct Step {
        const char* select;  // "" none: New, then Add
        std::string name;
        int message;  // 0: stored
    };
    const Step steps[] = {
        {"", "", 2},
        {"", "   ", 2},
        {"", std::string(36, 'x'), 3},
        {"", "Standard", 4},
        {"Third", "Standard", 4},
        {"", "Second", 0},
        {"", std::string(35, 'y'), 0},
    };
    std::vector<std::string> listed;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            presenter_->clear();
            if (*s.select) PrefChooseSet(d, s.select);
            else PrefClick(d, 1);
            SetDlgItemTextA(d, 450, s.name.c_str());
            PrefClick(d, 402);
            if (s.message) {
                EXPECT_EQ(1u, presenter_->boxes().size());
                if (!presenter_->boxes().empty()) {
                    EXPECT_EQ(FormatCatalogMessage(s.message, 0), presenter_->boxes()[0].text);
                }
            } else {
                EXPECT_TRUE(presenter_->boxes().empty());
            }
        }
        // Update of the current set: its new values are in effect at once.
        PrefChooseSet(d, "Third");
        presenter_->onDialog("EDITDLG", [](HWND e) {
            SetDlgItemTextA(e, 450, "25");
            PrefClick(e, IDOK);
        });
        PrefOpenRow(d, 16);
        PrefClick(d, 402);
        listed = ListBoxTexts(d, 401);
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_EQ(25, OrgValues().autosaveMinutes);
    EXPECT_EQ((std::vector<std::string>{"Second", "Standard", "Third", std::string(35, 'y')}), listed);
    std::vector<std::vector<int32_t>> stored;
    for (const StoredSet& s : StoredPreferenceSets()) stored.push_back({s.id, s.number});
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{40, 1}, {41, 3}, {highest + 1, 2}, {highest + 2, 4}}), stored);
}

// Delete: nothing loaded (20); set 1 and the current set are kept (156); the question cancelled
// keeps the set; confirmed, the set goes and the dialog starts a new one; a failed delete says why.
// Apply without a loaded set is refused (20).
TEST_F(PreferenceDialogTest, DeleteAndApplyAreRefusedWhereTheyMustBe) {
    AddPreferenceSet(40, 1, "Standard");
    AddPreferenceSet(41, 2, "Current");
    AddPreferenceSet(42, 3, "Spare");
    SetCurrentPreferenceSet(2);
    struct Step {
        const char* select;
        int button;
        int answer;
        int failing;  // operation that fails, 0 none
        std::vector<std::string> listed;
        std::string said;
    };
    const Step steps[] = {
        {"", 404, 0, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(20, 0)},
        {"", 406, 0, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(20, 0)},
        {"Standard", 404, 0, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(156, 0)},
        {"Current", 404, 0, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(156, 0)},
        {"Spare", 404, IDCANCEL, 0, {"Current", "Spare", "Standard"}, FormatCatalogMessage(173, 0)},
        {"Spare", 404, IDOK, repo_op::Delete, {"Current", "Spare", "Standard"}, FormatCatalogMessage(0, 13)},
        {"Spare", 404, IDOK, 0, {"Current", "Standard"}, FormatCatalogMessage(173, 0)},
    };
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.select) + " " + std::to_string(s.button));
            presenter_->clear();
            if (*s.select) PrefChooseSet(d, s.select);
            if (s.answer) presenter_->answer(s.answer);
            g_failingPreferenceOperation = s.failing;
            PrefClick(d, s.button);
            g_failingPreferenceOperation = 0;
            EXPECT_EQ(s.listed, ListBoxTexts(d, 401));
            EXPECT_FALSE(presenter_->boxes().empty());
            if (!presenter_->boxes().empty()) {
                EXPECT_EQ(s.said, presenter_->boxes().back().text);
            }
        }
        EXPECT_EQ("", PrefText(d, 450)) << "after the delete a new set";
        EXPECT_EQ("&Add", PrefText(d, 402));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 406)));
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
}

// OK stores and closes; a store that fails says why and keeps the dialog open. Cancel writes table
// 53 back; when that fails the dialog says why and stays. Without an organisation the dialog says
// why it cannot open.
TEST_F(PreferenceDialogTest, OkAndCancelCloseOnlyWhatWasStored) {
    bool openAfterFailedOk = false, openAfterFailedCancel = false;
    std::vector<std::string> said;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        SetDlgItemTextA(d, 450, "Kept");
        g_failingPreferenceOperation = repo_op::Add;
        PrefClick(d, 407);
        g_failingPreferenceOperation = 0;
        openAfterFailedOk = IsWindowVisible(d) != FALSE;
        g_failingPreferenceOperation = repo_op::WriteBack;
        PrefClick(d, 2);
        g_failingPreferenceOperation = 0;
        openAfterFailedCancel = IsWindowVisible(d) != FALSE;
        for (const MessageBoxRequest& box : presenter_->boxes()) said.push_back(box.text);
        PrefClick(d, 407);
    });
    EXPECT_EQ(IDCANCEL, ShowPreferenceDialog(0));
    EXPECT_TRUE(openAfterFailedOk);
    EXPECT_TRUE(openAfterFailedCancel);
    ASSERT_EQ(2u, said.size());
    for (const std::string& text : said) EXPECT_EQ(FormatCatalogMessage(0, 13), text);
    ASSERT_EQ(1u, StoredPreferenceSets().size());
    EXPECT_EQ("Kept", StoredPreferenceSets()[0].name);

    presenter_->clear();
    CloseViewTables();
    ASSERT_EQ(CloseOrganization(), 0);
    EXPECT_EQ(IDCANCEL, ShowPreferenceDialog(0));
    EXPECT_EQ(1u, presenter_->boxes().size());
}

// Typing a name selects the first row when none is selected, so that a double click has a row.
TEST_F(PreferenceDialogTest, TypingANameSelectsTheFirstRow) {
    std::vector<std::string> shown;
    presenter_->onDialog("RADIODLG35", [&](HWND e) {
        shown.push_back(PrefText(e));
        PrefClick(e, IDCANCEL);
    });
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        const POINT first = PrefCellPoint(d, 0);
        SendMessageA(d, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(first.x, first.y));
        shown.push_back("typed");
        SetDlgItemTextA(d, 450, "N");
        SendMessageA(d, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(first.x, first.y));
        PrefClick(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_EQ((std::vector<std::string>{"typed", "Calendar Type"}), shown);
}

}  // namespace
