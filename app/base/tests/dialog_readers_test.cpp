// The dialog readers of numbers, durations, percentages and required texts on a small window with
// an edit (10) and a unit combo (20) whose entries carry the units 0 to 4 as item data (and a blank
// entry -1), and the month-day and block-boundary helpers.
#include "app/base/catalogue_names.h"
#include "app/base/combo_selection.h"
#include "app/base/dialog_painting.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/testing/organisation_fixture.h"

#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using DurationReader = int32_t (*)(HWND, int, int, uint8_t*);

// Each test gets a fresh window with default working values. The window class uses DefWindowProc,
// so whatever happens to focus, texts or message boxes comes from the helpers under test.
class DialogReadersTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        ResetOrgValues();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ReaderTestDialog";
        RegisterClass(&wc);
        dialog_ = CreateWindow("ReaderTestDialog", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
        edit_ = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, dialog_, static_cast<HMENU>(10), 0, nullptr);
        combo_ = CreateWindow("combobox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 5, 30, 100, 100, dialog_,
                              static_cast<HMENU>(20), 0, nullptr);
        // Listed seconds first, so index and item data differ; last a blank entry (item data -1).
        for (int unit = 4; unit >= -1; --unit) {
            // The combo is not sorted, so entries keep the order of adding: index 0 carries 4,
            // index 1 carries 3, and so on to index 4 with 0 and index 5 with -1. Index and data
            // agree only at 2.
            auto index = SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit < 0 ? "" : "unit"));
            SendMessage(combo_, CB_SETITEMDATA, static_cast<WPARAM>(index), unit);
        }
    }
    void TearDown() override {
        // Destroys the edit and combo with it, and must come before UnregisterClass, which fails
        // while a window of the class exists.
        DestroyWindow(dialog_);
        UnregisterClass("ReaderTestDialog", 0);
        // The working values are shared by the whole program, so they are put back for the tests
        // that follow.
        ResetOrgValues();
        OrganisationFixture::TearDown();
    }
    // A unitIndex of -1 clears the selection, which is how the cases express a missing unit.
    void type(const char* text, int unitIndex) {
        SetWindowText(edit_, text);
        SendMessage(combo_, CB_SETCURSEL, static_cast<WPARAM>(unitIndex), 0);
    }

    HWND dialog_ = 0;
    HWND edit_ = 0;
    HWND combo_ = 0;
};

TEST_F(DialogReadersTest, Durations_ValidEmptyOutOfRangeAndMessages) {
    // A result of 0 means accepted. The amount and unit are what the buffer must hold afterwards,
    // also on failure, and box is the expected message text or null for none.
    struct Case {
        const char* what;
        DurationReader reader;
        const char* text;
        int unitIndex;
        int32_t result;
        float amount;
        int unit;
        const char* box;
        bool focusOnCombo;
    };
    // The first reader takes the unit from the entry's index, the other two from its item data.
    // With index 4, the plain reader sees seconds and refuses 1.5; the second one does so at index
    // 0, whose data is 4.
    const DurationReader plain = ReadDurationControls, below = ReadDurationControlsBelowLimit,
                         whole = ReadIntegerDurationControls;
    // Across the readers, 5 stands for an amount out of range, 7 for a bad number, 8 for a missing
    // unit and 9 for seconds with a fraction; the whole-number reader answers 25885 with a message
    // box instead. The plain reader still accepts 1000000, the other two do not. An empty edit is
    // accepted even without a unit and leaves 255 in the unit byte, while the failing cases leave
    // 32. For 12.5 the whole-number reader fails, yet leaves 12 in the buffer.
    const Case cases[] = {
        {"hours by index", plain, " 2.5 ", 2, 0, 2.5f, 2, nullptr, false},
        {"hours by item data", below, "2.5", 2, 0, 2.5f, 2, nullptr, false},
        {"empty", plain, "", -1, 0, 0.0f, 255, nullptr, false},
        {"bad number", plain, "x1", 1, 7, 0.0f, 32, nullptr, false},
        {"above a million", plain, "1000001", 1, 5, 0.0f, 32, nullptr, false},
        {"a million", plain, "1000000", 1, 0, 1000000.0f, 1, nullptr, false},
        {"a million below the limit", below, "1000000", 1, 5, 0.0f, 32, nullptr, false},
        {"no unit", plain, "3", -1, 8, 0.0f, 32, nullptr, true},
        {"seconds with a fraction", plain, "1.5", 4, 9, 0.0f, 32, nullptr, false},
        {"seconds by item data", below, "1.5", 0, 9, 0.0f, 32, nullptr, false},
        {"the blank entry is no unit", below, "3", 5, 8, 0.0f, 32, nullptr, true},
        {"whole: the blank entry is no unit", whole, "3", 5, 8, 0.0f, 32, nullptr, true},
        {"whole days", whole, "12", 3, 0, 12.0f, 1, nullptr, false},
        {"whole: bad number", whole, "abc", 3, 25885, 0.0f, 32,
         "The duration should be Integer and shouldnot exceed 1,000,000.", false},
        {"whole: a fraction keeps its whole part", whole, "12.5", 3, 25885, 12.0f, 32,
         "The duration should be Integer and shouldnot exceed 999,999.", false},
        {"whole: a million", whole, "1000000", 3, 5, 0.0f, 32, nullptr, false},
        {"below zero", plain, "-3", 1, 5, 0.0f, 32, nullptr, false},
        {"a fraction below zero", plain, "-0.5", 2, 5, 0.0f, 32, nullptr, false},
        {"below zero, below the limit", below, "-5", 1, 5, 0.0f, 32, nullptr, false},
        {"whole: below zero", whole, "-2", 3, 5, 0.0f, 32, nullptr, false},
        {"zero", plain, "0", 1, 0, 0.0f, 1, nullptr, false},
    };
    for (const Case& c : cases) {
        presenter_->clear();
        // Moves the focus away from both controls, so that finding it on one of them later proves
        // the reader put it there.
        SetFocus(dialog_);
        type(c.text, c.unitIndex);
        // The amount is a float in bytes 0 to 3 and the unit stands in byte 4.
        uint8_t duration[9] = {};
        EXPECT_EQ(c.reader(dialog_, 10, 20, duration), c.result) << c.what;
        EXPECT_FLOAT_EQ(bytes::load_f32(duration, 0), c.amount) << c.what;
        EXPECT_EQ(duration[4], c.unit) << c.what;
        if (c.box) {
            ASSERT_EQ(presenter_->boxes().size(), 1u) << c.what;
            EXPECT_EQ(presenter_->boxes()[0].text, c.box) << c.what;
            EXPECT_EQ(presenter_->boxes()[0].caption, "Zelt Kestrelle Error") << c.what;
        } else {
            EXPECT_TRUE(presenter_->boxes().empty()) << c.what;
        }
        // A refused entry puts the focus on the control to correct: the combo when the unit is
        // missing, otherwise the edit.
        if (c.result != 0) {
            EXPECT_EQ(GetFocus(), c.focusOnCombo ? combo_ : edit_) << c.what;
        }
    }
}

// The selected entry's item data is read whole: a key above 65535 and the blank entry's -1 keep
// their values; with nothing selected the caller's "none" comes back.
TEST_F(DialogReadersTest, SelectedItemData_WholeDataOrNone) {
    // Becomes entry 6, after the six of SetUp. Cut to 16 bits, 70000 would read as 4464.
    const auto index = SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("wide key"));
    SendMessage(combo_, CB_SETITEMDATA, static_cast<WPARAM>(index), 70000);
    struct Case {
        int entry;
        int32_t none;
        int32_t data;
    };
    // The blank entry 5 returns its own -1 even when the caller's "none" is 0, so a selected blank
    // can be told from no selection.
    const Case cases[] = {{0, -1, 4}, {3, 0, 1}, {5, 0, -1}, {6, 0, 70000}, {-1, -1, -1}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SendMessage(combo_, CB_SETCURSEL, static_cast<WPARAM>(c.entry), 0);
        EXPECT_EQ(SelectedItemData(dialog_, 20, c.none), c.data) << c.entry << " " << c.none;
    }
    SendMessage(combo_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Without a third argument, "none" is -1.
    EXPECT_EQ(SelectedItemData(dialog_, 20), -1);
}

TEST_F(DialogReadersTest, PercentAndRequiredText) {
    struct Case {
        const char* text;
        int32_t result;
        float value;
        bool box;
    };
    // An empty edit counts as 0 percent, and 100 itself is still accepted. Both kinds of bad input
    // give 148, one message box and a value of 0.
    const Case cases[] = {
        {"", 0, 0.0f, false}, {"  40 ", 0, 40.0f, false}, {"100", 0, 100.0f, false},
        {"100.5", 148, 0.0f, true}, {"ten", 148, 0.0f, true},
    };
    for (const Case& c : cases) {
        presenter_->clear();
        SetWindowText(edit_, c.text);
        // Starts at -1, so that a 0 written by the reader can be told from a value left untouched.
        float value = -1.0f;
        EXPECT_EQ(ReadPercentControl(dialog_, 10, &value), c.result) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
        ASSERT_EQ(presenter_->boxes().size(), c.box ? 1u : 0u) << c.text;
        if (c.box) {
            EXPECT_EQ(presenter_->boxes()[0].text, "Invalid value");
            EXPECT_EQ(presenter_->boxes()[0].caption, "Zelt Kestrelle Error");
        }
    }
    // Blanks alone count as no text: the check answers 2 and moves the focus to the edit.
    SetWindowText(edit_, "   ");
    SetFocus(dialog_);
    EXPECT_EQ(CheckRequiredText(dialog_, 10), 2);
    EXPECT_EQ(GetFocus(), edit_);
    SetWindowText(edit_, " Order ");
    EXPECT_EQ(CheckRequiredText(dialog_, 10), 0);
}

// Needs no window, so it does not use the fixture and must reset the shared values itself before
// and after.
TEST(MonthDayTextTest, OrdersRangesAndDisplay) {
    ResetOrgValues();
    OrgValues().dateSeparator = '/';
    struct Case {
        int8_t order;
        const char* in;
        int32_t result;
        const char* stored;
        const char* shown;
    };
    // The stored form is four characters, month before day whatever the input order, with a blank
    // in front of a one-digit month and a zero in front of a one-digit day: "3/7" becomes " 307"
    // and is shown as " 3/07". With order 2 the day comes first, so "31/12" is stored as "1231".
    // There is no year, so 2/29 is accepted while 2/30 and 4/31 are not.
    const Case cases[] = {
        {1, "3/7", 0, " 307", " 3/07"},   {1, " 12/31 ", 0, "1231", "12/31"}, {2, "31/12", 0, "1231", "31/12"},
        {1, "4/31", 1, nullptr, nullptr}, {1, "2/30", 1, nullptr, nullptr},   {1, "2/29", 0, " 229", " 2/29"},
        {1, "13/1", 1, nullptr, nullptr}, {1, "12", 1, nullptr, nullptr},     {1, "", 1, nullptr, nullptr},
        {0, "1/0", 1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        OrgValues().dateOrder = c.order;
        // The parser writes its result over the input, and that can be longer than what was typed:
        // "3/7" has three characters, " 307" four. The buffer therefore leaves room.
        char text[16] = {};
        std::strcpy(text, c.in);
        EXPECT_EQ(ParseMonthDayText(text, static_cast<int32_t>(std::strlen(c.in))), c.result) << c.in;
        // Rejected input has no stored form to compare or display.
        if (!c.stored) continue;
        EXPECT_STREQ(text, c.stored) << c.in;
        char shown[8] = {};
        FormatMonthDayText(text, shown);
        EXPECT_STREQ(shown, c.shown) << c.in;
    }
    ResetOrgValues();
}

TEST(RecordBlockTest, ProgressTicksAndFloatRange) {
    struct Tick {
        int32_t i, n, result;
    };
    // The expected values agree with one rule: a tick falls where the low 16 bits of i * n, plus
    // n, exceed 65536. For 655 and 100 that is 65500 + 100, a tick; for 656 the product 65600
    // leaves 64, and 164 is none. With n at 65536 the sum only reaches the limit, with 65537 it
    // passes it even at i = 0.
    const Tick ticks[] = {{0, 100, 0}, {655, 100, 1}, {656, 100, 0}, {1, 65536, 0}, {0, 65537, 1}, {2, 30000, 1}};
    for (const Tick& t : ticks) EXPECT_EQ(IsProgressTick(t.i, t.n), t.result) << t.i << " " << t.n;
    struct Range {
        float value;
        int32_t result;
    };
    // Too small and negative values count as out of range like too large ones. NaN needs its own
    // case because every ordering comparison with it is false, so a check made only of "too small"
    // and "too large" would let it through.
    const Range ranges[] = {{1.0f, 0},  {4e-10f, 1}, {-1.0f, 1}, {2e9f, 0}, {3e9f, 1},
                            {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const Range& r : ranges) EXPECT_EQ(IsOutOfFloatRange(r.value), r.result) << r.value;
}

}  // namespace

namespace {

TEST_F(DialogReadersTest, OrgPickerLabelsAndButtons) {
    struct Case {
        int picker;
        const char* label;
        const char* button;
    };
    // The label control has the picker's own id, while the button's id is passed separately. 419
    // and 820 have labels of their own but share the button texts of 400 and 300. 301 is no known
    // picker, so both texts must stay.
    const Case cases[] = {
        {300, "Resource", "&Resource"},  {400, "Organization Unit", "Or&g.Unit"}, {419, "Head Unit", "Or&g.Unit"},
        {500, "Location", "&Location"},  {820, "Manager", "&Resource"},          {301, "unchanged", "unchanged"},
    };
    for (const Case& c : cases) {
        HWND label = CreateWindow("static", "unchanged", WS_CHILD, 0, 0, 10, 10, dialog_,
                                  static_cast<HMENU>(c.picker), 0, nullptr);
        HWND button = CreateWindow("button", "unchanged", WS_CHILD, 0, 0, 10, 10, dialog_, static_cast<HMENU>(901), 0,
                                   nullptr);
        catalogue_names::SetOrgPickerLabels(dialog_, c.picker, 901);
        char text[64] = {};
        GetWindowText(label, text, sizeof text);
        EXPECT_STREQ(text, c.label) << c.picker;
        GetWindowText(button, text, sizeof text);
        EXPECT_STREQ(text, c.button) << c.picker;
        // Both go before the next round, which creates another button with id 901; a lookup by id
        // could otherwise find the old one.
        DestroyWindow(label);
        DestroyWindow(button);
    }
}

}  // namespace

namespace {

TEST(SystemCharsetTest, ByDefaultLocale) {
    struct Case {
        LCID locale;
        int32_t charset;
    };
    // Six locales have a character set of their own; the others listed get 1.
    const Case cases[] = {{1041, 128}, {1042, 129}, {2052, 134}, {1028, 136}, {1037, 177},
                          {1025, 178}, {1033, 1},   {1031, 1},   {3076, 1}};
    for (const Case& c : cases) {
        SetSystemDefaultLCIDForTests(c.locale);
        EXPECT_EQ(GetSystemCharset(), c.charset) << c.locale;
    }
    // The default locale outlasts this test, so it is set back to 1033.
    SetSystemDefaultLCIDForTests(1033);
}

TEST_F(DialogReadersTest, DialogHeightFollowsTheChosenControl) {
    MoveWindow(dialog_, 40, 50, 300, 400, FALSE);
    RECT before{};
    GetWindowRect(dialog_, &before);
    RECT edit{}, combo{};
    // Read after the move, because these are screen coordinates. The later resize keeps the
    // dialog's top left corner, so the controls stay where they are and the values remain good for
    // the comparisons.
    GetWindowRect(edit_, &edit);
    GetWindowRect(combo_, &combo);
    // The second argument picks the control that sets the height: with 5 the dialog ends 10 pixels
    // below the combo, with 1 below the edit. Position and width must not change.
    FitDialogHeight(dialog_, 5, 10, 20);
    RECT after{};
    GetWindowRect(dialog_, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, 300);
    EXPECT_EQ(after.bottom, combo.bottom + 10);
    FitDialogHeight(dialog_, 1, 10, 20);
    GetWindowRect(dialog_, &after);
    EXPECT_EQ(after.bottom, edit.bottom + 10);
    EXPECT_GT(GetFontCharSize(edit_, 1), 0);
    EXPECT_GT(GetFontCharSize(edit_, 0), GetFontCharSize(edit_, 1));
}

// A property page that frames the controls 10, (none) and 30 of its list, with the inner frame.
LRESULT FramedPageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        static const int32_t ids[] = {10, 0, 30};
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The range 0 to 2 includes both ends, so the 0 in the middle of the list is passed over
        // and 30 is still reached. The last argument asks for the inner frame.
        DrawPageControlFrames(dc, hwnd, ids, 0, 2, 1);
        EndPaint(hwnd, &ps);
        // BeginPaint has already cleared the update region, so the message ends here and does not
        // go on to DefWindowProc.
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DialogReadersTest, PageFramesAroundVisibleListedControls) {
    EnsureGuiForTests();
    WNDCLASS wc{};
    wc.lpfnWndProc = FramedPageProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "FramedTestPage";
    RegisterClass(&wc);
    HWND page = CreateWindow("FramedTestPage", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
    CreateWindow("edit", "", WS_CHILD | WS_VISIBLE, 20, 20, 100, 20, page, static_cast<HMENU>(10), 0, nullptr);
    CreateWindow("edit", "", WS_CHILD, 20, 60, 100, 20, page, static_cast<HMENU>(30), 0, nullptr);
    CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE, 150, 20, 100, 80, page, static_cast<HMENU>(401), 0, nullptr);
    // A child window counts as visible only while its parent is shown as well, so the page must be
    // up before the frames are drawn.
    ShowWindow(page, SW_SHOW);

    RenderedImage image = RenderWindowToImage(page);
    ASSERT_FALSE(image.empty());
    const COLORREF grey = RGB(128, 128, 128);
    // The visible control 10: grey bevel lines left of and above it.
    EXPECT_GE(image.count(RECT{19, 19, 20, 41}, grey), 20);
    EXPECT_GE(image.count(RECT{19, 19, 121, 20}, grey), 100);
    // The hidden control 30 gets none.
    EXPECT_EQ(image.count(RECT{19, 59, 20, 81}, grey), 0);
    // The inner frame on the client area less 3 pixels: its black outline one pixel outside that.
    EXPECT_GE(image.count(RECT{2, 50, 3, 150}, RGB(0, 0, 0)), 90);

    // Every second painting repaints the area around list 401 (4 pixels wider on every side).
    int invalidated = 0;
    for (int i = 0; i < 2; ++i) {
        // Clears whatever is still waiting to be painted, so the update rectangle below shows only
        // what this one call added.
        ValidateRect(page, nullptr);
        // An end of -1 makes the range empty, so the null list is not read and only the repainting
        // of the list area remains.
        DrawPageControlFrames(0, page, nullptr, 0, -1, 0);
        RECT update{};
        if (GetUpdateRect(page, &update, FALSE)) {
            ++invalidated;
            // The list covers 150 to 250 across and 20 to 100 down; 4 pixels more on each side
            // give 146, 16, 254 and 104.
            EXPECT_EQ(update.left, 146);
            EXPECT_EQ(update.top, 16);
            EXPECT_EQ(update.right, 254);
            EXPECT_EQ(update.bottom, 104);
        }
    }
    // Just one of two calls in a row repaints. Which one depends on how often the page was painted
    // before, so the test counts them and does not fix the order.
    EXPECT_EQ(invalidated, 1);
    DestroyWindow(page);
    UnregisterClass("FramedTestPage", 0);
}

}  // namespace
