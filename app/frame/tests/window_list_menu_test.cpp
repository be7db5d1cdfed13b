// The window list of the Window popup: entry texts by process kind and name length, the
// separator that comes and goes with the entries, renaming, the right-to-left mark, the check
// mark on the current process, and a menu bar with a maximised child's menu in front.
#include "app/frame/tests/menu_sets_fixture.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/frame/menu_sets.h"
#include "app/frame/menu_state.h"
#include "app/frame/window_list_menu.h"
#include "app/tables/view_services.h"
#include "platform/win32/locale.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"
#include "platform/win32/messages.h"
#include "platform/win32/mdi.h"
#include "app/base/frame_state.h"
#include "shared/records/org_model_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// The low ten bits of a locale id hold the primary language: 0x0D Hebrew, 0x01 Arabic, 0x09
// English.
constexpr LCID kHebrew = 0x040D;
constexpr LCID kArabic = 0x0401;
constexpr LCID kEnglish = 0x0409;

// The organisation is opened first so that the frame has its Window popup. An entry's command is a
// fixed base plus the process id, so entry() finds a text by process, whatever its place in the
// list; the tests write the same command as 10000 + id.
class WindowListTest : public MenuSetsFixture {
protected:
    void SetUp() override {
        MenuSetsFixture::SetUp();
        openOrganisation();
    }
    static HMENU windowMenu() { return TopLevelPopup(menu_popup::Window); }
    static std::string entry(int32_t id) { return CommandText(windowMenu(), window_list_menu::kFirstEntry + id); }
};

// The popup's fixed items as RenderMenu writes them: the text with its mnemonic mark, then # and
// the command number, or a lone dash for a separator.
const Lines kWindowItems = {
    "&Tile All #801", "&Cascade All #802", "-", "Ti&le in Window #803", "Ca&scade in Window #804",
};

// Builds the expected popup. The separator belongs to the entries, so an empty list gives the
// fixed items alone.
Lines WithEntries(Lines entries) {
    Lines all = kWindowItems;
    if (entries.empty()) return all;
    all.push_back("-");
    all.insert(all.end(), entries.begin(), entries.end());
    return all;
}

TEST_F(WindowListTest, EntryText_ByKindAndNameLength) {
    const std::string fifty(50, 'n');
    struct Case {
        const char* name;
        std::string processName;
        uint8_t kind;
        std::string text;
    };
    // The kind chooses the prefix: 3 gives P, 2 GC, 4 LP and 5 SP, while kind 10 leaves only the
    // bracket. A name is cut from 50 characters on, so one of exactly 50 loses nothing and still
    // gets the dots, while one of 49 is left alone. Blanks around the name are removed first.
    const Case cases[] = {
        {"60 characters: 50 and dots", std::string(60, 'x'), 3, "P) " + std::string(50, 'x') + "..."},
        {"exactly 50: dots too", fifty, 3, "P) " + fifty + "..."},
        {"49: whole", std::string(49, 'y'), 3, "P) " + std::string(49, 'y')},
        {"blanks around are trimmed first", "   Order Handling  ", 2, "GC) Order Handling"},
        {"line of visibility", "Counter", 4, "LP) Counter"},
        {"scenario", "What if", 5, "SP) What if"},
        {"another kind has no prefix", "Dialog", 10, ") Dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries of earlier cases stay in the menu; looking up by id keeps them from disturbing
        // this one.
        const int32_t id = openProcess(c.processName, c.kind);
        ASSERT_EQ(UpdateProcessWindowMenu(window_list_menu::Add, id), 0);
        EXPECT_EQ(entry(id), c.text);
    }
}

TEST_F(WindowListTest, RightToLeftSystem_EntriesEndWithTheMark) {
    struct Case {
        LCID locale;
        bool mark;
    };
    // Two right-to-left languages and one left-to-right, so the test covers both the presence and
    // the absence of the mark.
    const Case cases[] = {{kHebrew, true}, {kArabic, true}, {kEnglish, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        SetSystemLocaleForTests(c.locale);
        EXPECT_EQ(IsRightToLeftSystem(), c.mark);
        // A name of 55 characters is cut, which shows that the mark comes after the dots, at the
        // very end of the entry.
        const int32_t id = openProcess(std::string(55, 'z'));
        UpdateProcessWindowMenu(window_list_menu::Add, id);
        // Byte 0xFE is the right-to-left mark in both the Hebrew and the Arabic Windows code page.
        EXPECT_EQ(entry(id), "P) " + std::string(50, 'z') + "..." + (c.mark ? "\xFE" : ""));
    }
}

TEST_F(WindowListTest, AddAndRemove_SeparatorComesWithTheFirstAndGoesWithTheLast) {
    const int32_t first = openProcess("Order Handling");
    const int32_t second = openProcess("Invoice Run", 2);
    // Without a kind argument openProcess makes a process whose entry starts with P; the 2 above
    // gives GC.
    const std::string firstLine = "P) Order Handling #" + std::to_string(10000 + first);
    const std::string secondLine = "GC) Invoice Run #" + std::to_string(10000 + second);

    UpdateProcessWindowMenu(window_list_menu::Add, first);
    UpdateProcessWindowMenu(window_list_menu::Add, second);
    EXPECT_THAT(RenderMenu(windowMenu()), ElementsAreArray(WithEntries({firstLine, secondLine})));
    // The count covers the entries only; the separator is not included.
    EXPECT_EQ(WindowListCount(), 2);

    // One entry is left, so the separator has to stay. Only the next removal, of the last entry,
    // takes it away.
    EXPECT_EQ(UpdateProcessWindowMenu(window_list_menu::Remove, first), 0);
    EXPECT_THAT(RenderMenu(windowMenu()), ElementsAreArray(WithEntries({secondLine})));
    EXPECT_EQ(UpdateProcessWindowMenu(window_list_menu::Remove, second), 0);
    EXPECT_THAT(RenderMenu(windowMenu()), ElementsAreArray(WithEntries({})));
    EXPECT_EQ(WindowListCount(), 0);

    // Adding after the list has been emptied must bring the separator back, so its presence has to
    // follow the current entries and not a first-time flag.
    UpdateProcessWindowMenu(window_list_menu::Add, second);
    EXPECT_THAT(RenderMenu(windowMenu()), ElementsAreArray(WithEntries({secondLine})));
}

TEST_F(WindowListTest, RemovingAnUnlistedProcess_ChangesNothing) {
    const int32_t listed = openProcess("Order Handling");
    const int32_t unlisted = openProcess("Invoice Run");
    UpdateProcessWindowMenu(window_list_menu::Add, listed);
    const Lines before = RenderMenu(windowMenu());
    // Status 1 reports that the process has no entry, for Remove as for Rename below. The menu
    // must be untouched: a removal going by position or count could take a neighbour's entry or
    // the separator.
    EXPECT_EQ(UpdateProcessWindowMenu(window_list_menu::Remove, unlisted), 1);
    EXPECT_EQ(RenderMenu(windowMenu()), before);
    EXPECT_EQ(WindowListCount(), 1);
    EXPECT_EQ(UpdateProcessWindowMenu(window_list_menu::Rename, unlisted), 1);
}

TEST_F(WindowListTest, Rename_TakesTheNewNameAndKeepsThePlace) {
    namespace pr = records::process_record;
    const int32_t first = openProcess("Order Handling");
    const int32_t second = openProcess("Invoice Run");
    UpdateProcessWindowMenu(window_list_menu::Add, first);
    UpdateProcessWindowMenu(window_list_menu::Add, second);

    // The name is changed by reading the whole record, setting one field and writing it back, so
    // the rest of the record is kept.
    std::vector<uint8_t> record(pr::size.bytes);
    ASSERT_EQ(ReadOpenProcessRecord(first, record.data()), 0);
    records::RecordSpan(record.data(), pr::size).set(pr::name, "Order Intake");
    ASSERT_EQ(WriteOpenProcessRecord(first, record.data()), 0);
    // Rename is given only the process id and takes the name from the open process's record, so
    // the record has to be written before this call.
    EXPECT_EQ(UpdateProcessWindowMenu(window_list_menu::Rename, first), 0);

    // The entry is changed where it stands. Removing and adding it again would put it behind
    // Invoice Run.
    EXPECT_THAT(RenderMenu(windowMenu()),
                ElementsAreArray(WithEntries({"P) Order Intake #" + std::to_string(10000 + first),
                                              "P) Invoice Run #" + std::to_string(10000 + second)})));
    EXPECT_EQ(WindowListCount(), 2);
}

TEST_F(WindowListTest, Refresh_ChecksTheCurrentProcessOnly) {
    const int32_t first = openProcess("Order Handling");
    const int32_t second = openProcess("Invoice Run");
    UpdateProcessWindowMenu(window_list_menu::Add, first);
    UpdateProcessWindowMenu(window_list_menu::Add, second);
    // Starting with the second process and moving to the first makes the check mark travel, so the
    // refresh must clear the old mark as well as set the new one.
    for (int32_t current : {second, first}) {
        SCOPED_TRACE(current);
        ASSERT_EQ(SelectCurrentProcess(current), 0);
        // Opening the popup is what refreshes it; selecting the process alone is not expected to
        // update the marks.
        HMENU window = open(menu_popup::Window);
        EXPECT_EQ(IsChecked(window, 10000 + first), current == first);
        EXPECT_EQ(IsChecked(window, 10000 + second), current == second);
        // With a current process, the two commands that arrange windows inside it are available.
        EXPECT_FALSE(IsGreyed(window, 803));
        EXPECT_FALSE(IsGreyed(window, 804));
    }
}

TEST_F(WindowListTest, Refresh_WithoutProcess_GreysTheInWindowArrangements) {
    // No process has been opened, so the two in-window commands are grey and no separator follows
    // them.
    HMENU window = open(menu_popup::Window);
    EXPECT_THAT(RenderMenu(window), ElementsAreArray(Lines{"&Tile All #801", "&Cascade All #802", "-",
                                                           "Ti&le in Window #803 (grey)",
                                                           "Ca&scade in Window #804 (grey)"}));
}

// The frame's report, table and chart windows are listed after the processes when the popup
// opens; a hidden one is not; choosing an entry brings its window to the front; a process added
// later keeps its place before them. The current process keeps the one check mark.
TEST_F(WindowListTest, Refresh_ListsTheFramesReportAndTableWindows_AChoiceActivatesIt) {
    const int32_t id = openProcess("Order Handling");
    ASSERT_EQ(UpdateProcessWindowMenu(window_list_menu::Add, id), 0);
    HWND report = openView(11);
    SetWindowText(report, "Orders \\ Report:  Resource Times");
    // The hidden window is opened between the two visible ones, so the table getting number 2 and
    // command 30002 shows that hidden windows use up no number.
    HWND hidden = openView(11);
    ShowWindow(hidden, SW_HIDE);
    HWND table = openView('T');
    // A single ampersand in a menu text marks the mnemonic, so the title's own has to appear
    // doubled in the expected line.
    SetWindowText(table, "Costs & Times");
    const std::string process = "P) Order Handling #" + std::to_string(10000 + id);
    HMENU window = open(menu_popup::Window);
    EXPECT_THAT(RenderMenu(window),
                ElementsAreArray(WithEntries({process + " (check)", "-", "&1 Orders \\ Report:  Resource Times #30001",
                                              "&2 Costs && Times #30002"})));
    // The command goes to the frame as if the entry had been chosen. The table was opened after
    // the report, so the report is active only if the choice brought it forward.
    SendMessage(frame_, WM_COMMAND, 30001, 0);
    EXPECT_EQ(static_cast<HWND>(SendMessage(MdiClientWindow(), WM_MDIGETACTIVE, 0, 0)), report);
    // This entry is added while the other windows are already listed, so it must go in before
    // their separator and not at the end of the menu. The new process is also the current one, so
    // the check mark moves to it.
    const int32_t second = openProcess("Invoice Run");
    ASSERT_EQ(UpdateProcessWindowMenu(window_list_menu::Add, second), 0);
    // Opening the popup a second time has to rebuild the window part without listing any window
    // twice.
    window = open(menu_popup::Window);
    EXPECT_THAT(RenderMenu(window),
                ElementsAreArray(WithEntries({process, "P) Invoice Run #" + std::to_string(10000 + second) + " (check)", "-",
                                              "&1 Orders \\ Report:  Resource Times #30001",
                                              "&2 Costs && Times #30002"})));
}

// Without a current process the active one of the other windows carries the check mark.
TEST_F(WindowListTest, Refresh_WithoutProcess_ChecksTheActiveOtherWindow) {
    HWND report = openView(11);
    SetWindowText(report, "Resource Times");
    // Opened last, the table is the active window and so gets the check mark. With no process
    // entries there is a single separator before the windows.
    HWND table = openView('T');
    SetWindowText(table, "Resources");
    EXPECT_THAT(RenderMenu(open(menu_popup::Window)),
                ElementsAreArray(Lines{"&Tile All #801", "&Cascade All #802", "-", "Ti&le in Window #803 (grey)",
                                       "Ca&scade in Window #804 (grey)", "-", "&1 Resource Times #30001",
                                       "&2 Resources #30002 (check)"}));
}

// A table opened inside a process window (Table > Process Data > Activities) is listed beside the
// frame's own windows; choosing it brings its process window to the front and the table in it.
TEST_F(WindowListTest, Refresh_ListsATableInsideAProcessWindow_AChoiceBringsItForward) {
    const int32_t id = openProcess("Order Handling");
    ASSERT_EQ(UpdateProcessWindowMenu(window_list_menu::Add, id), 0);
    HWND processWindow = openView(1);
    SetWindowText(processWindow, "Order Handling");
    // An MDICLIENT window expects this structure as its creation parameter. Left zeroed, it names
    // no window menu, so the inner client adds no list of its own.
    CLIENTCREATESTRUCT create{};
    HWND inner = CreateWindowA("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400, 300,
                               processWindow, 0, 0, &create);
    ASSERT_TRUE(inner);
    ASSERT_TRUE(CreateGeneralPurposeChild(inner, 1));  // the process's diagram: its process's entry
    // The table is a child of the inner client, so a walk over the frame's direct children alone
    // would miss it.
    HWND activities = CreateGeneralPurposeChild(inner, 'T');
    ASSERT_TRUE(activities);
    SetWindowText(activities, "Activities");
    // The report is opened last and in the frame's own client, so the process window is not in
    // front when the entry is chosen below.
    HWND report = openView(11);
    SetWindowText(report, "Orders Documentation");
    const std::vector<std::string> lines = RenderMenu(open(menu_popup::Window));
    std::vector<std::string> listed;
    // Keeps only the entries whose command starts with 3000, the other windows, and cuts each at
    // its number. That also drops a check mark, which this test does not look at.
    for (const std::string& line : lines)
        if (line.find("#3000") != std::string::npos) listed.push_back(line.substr(0, line.find(" #")));
    EXPECT_THAT(listed, ElementsAreArray(Lines{"&1 Order Handling", "&2 Activities", "&3 Orders Documentation"}));
    // Command 30002 is Activities, the second entry. Two activations are needed, one in each
    // client: the process window in the frame, then the table inside it.
    SendMessage(frame_, WM_COMMAND, 30002, 0);
    EXPECT_EQ(static_cast<HWND>(SendMessage(MdiClientWindow(), WM_MDIGETACTIVE, 0, 0)), processWindow);
    EXPECT_EQ(static_cast<HWND>(SendMessage(inner, WM_MDIGETACTIVE, 0, 0)), activities);
}

TEST_F(WindowListTest, MaximisedChildMenuInFront_EntriesStillGoToTheWindowPopup) {
    HMENU bar = GetMenu(frame_);
    // The handle is fetched before the insertion below, because afterwards the same position leads
    // to a different popup.
    HMENU window = GetSubMenu(bar, menu_popup::Window);
    // Windows puts the system menu of a maximised MDI child at position 0 of the frame's menu bar
    // in the same way, moving each popup one place to the right. Code that finds the Window popup
    // by a fixed position alone would then add its entries to the wrong menu.
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, CreatePopupMenu(), "-");
    const int32_t id = openProcess("Order Handling");
    ASSERT_EQ(UpdateProcessWindowMenu(window_list_menu::Add, id), 0);
    EXPECT_TRUE(HasCommand(window, 10000 + id));
    EXPECT_FALSE(HasCommand(GetSubMenu(bar, menu_popup::Window), 10000 + id)) << "Format, one place earlier";
}

}  // namespace
