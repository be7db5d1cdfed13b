// Tests of menus: bars loaded from resource tables, the by-command and by-position calls, the states
// they report, the ownership of popups, refused handles, and the menus of windows.
#include "platform/testing/platform_test.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"
#include "user/menu_internal.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Exercises the menu calls on a known menu bar and reads the results back as layout strings, state
// words, handles and a count of live menus. MenuTest loads the bar from kBar for each test and
// keeps the handles of its popups. MenuCallbackTest adds a recorder of change notices, and
// WindowMenuTest adds a frame and a child window to hang menus on. Each SetUp runs its base first
// and then empties the record, so that only a test's own calls are counted. A popup belongs to the
// item that holds it, so destroying or replacing the item ends the popup too, while removing the
// item hands the popup back.
enum : UINT {
    ID_NEW = 100,
    ID_OPEN,
    ID_SAVE,
    ID_EXIT,
    ID_CUT = 200,
    ID_COPY,
    ID_ZOOM_IN = 300,
    ID_ZOOM_OUT,
    ID_HELP = 900,
    ID_ADDED = 1000,
    ID_ABSENT = 4321,
};

// A flat list read with a stack of levels: an MF_POPUP entry opens a popup, the entries after it
// go into that popup, and MENU_END returns to the level above. The two ends in a row close Zoom
// and then Edit, which puts Help back on the bar. The tests count on these positions: File 0, Edit
// 1, Help 2 on the bar, Zoom 2 in Edit, and five items in File.
const MenuTemplateItem kBar[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, ID_NEW, "&New\tCtrl+N"},
    {MF_STRING, ID_OPEN, "&Open..."},
    {MF_GRAYED, ID_SAVE, "&Save"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_EXIT, "E&xit"},
    {MENU_END},
    {MF_POPUP, 0, "&Edit"},
    {MF_CHECKED, ID_CUT, "Cu&t"},
    {MF_STRING, ID_COPY, "&Copy"},
    {MF_POPUP, 0, "&Zoom"},
    {MF_STRING, ID_ZOOM_IN, "Zoom &in"},
    {MF_STRING, ID_ZOOM_OUT, "Zoom &out"},
    {MENU_END},
    {MENU_END},
    {MF_STRING, ID_HELP, "&Help"},
};

// A menu's items as "text|text|-|>popup", read through the public calls.
std::string Layout(HMENU menu) {
    std::string out;
    // A dead handle gives -1, so the loop does not run and the layout is empty.
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (i) out += '|';
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // For a popup the high byte of the state is its item count, and 8 items give 8 << 8 =
        // 0x800, the same bit as MF_SEPARATOR. Only without MF_POPUP does that bit mean a
        // separator.
        if (state & MF_SEPARATOR && !(state & MF_POPUP)) {
            out += '-';
            continue;
        }
        if (state & MF_POPUP) out += '>';
        char text[64];
        // By position, because popup items have no command id to ask by.
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        out += text;
    }
    return out;
}

// Holds the sample bar and its three popups. The handles are valid only until the next Reload or
// until a test destroys the menus.
class MenuTest : public PlatformTest {
public:  // the case tables below reach the handles through a MenuTest&
    void SetUp() override {
        PlatformTest::SetUp();
        Reload();
    }

    // A fresh bar from kBar, the previous one destroyed with everything it held.
    void Reload() {
        // Takes the three popups along, as long as they still hang in the bar.
        if (bar_) DestroyMenu(bar_);
        bar_ = LoadMenuFromTable(kBar, std::size(kBar));
        ASSERT_NE(bar_, 0u);
        // The popups are new menus after each load, so their handles must be fetched again. Edit
        // has to come before Zoom, which is looked up inside it.
        file_ = GetSubMenu(bar_, 0);
        edit_ = GetSubMenu(bar_, 1);
        zoom_ = GetSubMenu(edit_, 2);
    }

    HMENU bar_ = 0, file_ = 0, edit_ = 0, zoom_ = 0;
};

TEST_F(MenuTest, LoadMenuFromTable_BuildsPopupsSeparatorsAndStates) {
    EXPECT_EQ(Layout(bar_), ">&File|>&Edit|&Help");
    EXPECT_EQ(Layout(file_), "&New\tCtrl+N|&Open...|&Save|-|E&xit");
    EXPECT_EQ(Layout(edit_), "Cu&t|&Copy|>&Zoom");
    EXPECT_EQ(Layout(zoom_), "Zoom &in|Zoom &out");

    // By command from the bar reaches items two popups down.
    EXPECT_EQ(GetMenuState(bar_, ID_SAVE, MF_BYCOMMAND), MF_GRAYED);
    // An item that is no popup reports its flags alone, with no count in the high byte; a plain
    // enabled and unchecked one gives 0.
    EXPECT_EQ(GetMenuState(bar_, ID_CUT, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(bar_, ID_ZOOM_OUT, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetMenuState(file_, 3, MF_BYPOSITION), MF_SEPARATOR);
    // A popup reports its item count in the high byte and its flags in the low byte.
    EXPECT_EQ(GetMenuState(bar_, 0, MF_BYPOSITION), (5u << 8) | MF_POPUP);
    EXPECT_EQ(GetMenuState(edit_, 2, MF_BYPOSITION), (2u << 8) | MF_POPUP);

    EXPECT_EQ(GetMenuItemID(bar_, 0), 0xFFFFFFFFu);  // a popup
    EXPECT_EQ(GetMenuItemID(bar_, 2), ID_HELP);
    EXPECT_EQ(GetMenuItemID(file_, 1), ID_OPEN);
    // Help is an ordinary command and has no popup to give.
    EXPECT_EQ(GetSubMenu(bar_, 2), 0u);
    EXPECT_TRUE(IsMenu(zoom_));

    // The internal view gives the same items in order, with the popup handles.
    std::vector<win32::MenuItemView> items;
    ASSERT_TRUE(win32::GetMenuItems(edit_, &items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, ID_CUT);
    EXPECT_EQ(items[0].flags, MF_CHECKED);
    EXPECT_EQ(items[2].popup, zoom_);
    // Masked, since only the popup bit is of interest here, not the rest of the flags.
    EXPECT_EQ(items[2].flags & MF_POPUP, MF_POPUP);
    EXPECT_EQ(items[2].text, "&Zoom");
}

TEST_F(MenuTest, FindMenuCommand_GivesHoldingPopupAndItsPlaceInParent) {
    win32::MenuCommandPlace place;
    // The search starts at the bar and goes down through Edit into Zoom. The result names the menu
    // that holds the command, its position there, and where that menu hangs in the next one up:
    // item 1 of Zoom, which is item 2 of Edit.
    ASSERT_TRUE(win32::FindMenuCommand(bar_, ID_ZOOM_OUT, &place));
    EXPECT_EQ(place.holder, zoom_);
    EXPECT_EQ(place.position, 1);
    EXPECT_EQ(place.parent, edit_);
    EXPECT_EQ(place.parentPosition, 2);

    ASSERT_TRUE(win32::FindMenuCommand(bar_, ID_SAVE, &place));
    EXPECT_EQ(place.holder, file_);
    EXPECT_EQ(place.parent, bar_);
    EXPECT_EQ(place.parentPosition, 0);
    EXPECT_EQ(place.flags, MF_GRAYED);

    // Help sits directly on the bar, so the bar itself is the holder.
    EXPECT_EQ(win32::FindPopupHoldingCommand(bar_, ID_HELP), bar_);
    EXPECT_EQ(win32::FindPopupHoldingCommand(bar_, ID_COPY), edit_);
    EXPECT_EQ(win32::FindPopupHoldingCommand(bar_, ID_ABSENT), 0u);
    EXPECT_FALSE(win32::FindMenuCommand(bar_, ID_ABSENT, &place));
}

TEST_F(MenuTest, LoadMenuFromTable_Unbalanced_ReturnsZeroAndLeaksNothing) {
    // Each table breaks the pairing of popups and ends differently: one never closed, one end too
    // many, an end at bar level with nothing open, and an outer popup left open after the inner
    // one was closed.
    const MenuTemplateItem unclosed[] = {{MF_POPUP, 0, "&File"}, {MF_STRING, ID_NEW, "&New"}};
    const MenuTemplateItem extraEnd[] = {{MF_POPUP, 0, "&File"}, {MENU_END}, {MENU_END}};
    const MenuTemplateItem endFirst[] = {{MENU_END}, {MF_STRING, ID_NEW, "&New"}};
    const MenuTemplateItem nestedUnclosed[] = {
        {MF_POPUP, 0, "&A"}, {MF_POPUP, 0, "&B"}, {MF_STRING, ID_NEW, "&New"}, {MENU_END}};
    struct Case {
        const char* name;
        const MenuTemplateItem* items;
        size_t count;
    } cases[] = {
        {"unclosed popup", unclosed, std::size(unclosed)},
        {"extra end", extraEnd, std::size(extraEnd)},
        {"end before any popup", endFirst, std::size(endFirst)},
        {"nested popup left open", nestedUnclosed, std::size(nestedUnclosed)},
        {"null table with a count", nullptr, 3},
    };
    // The fixture's own bar and popups are alive already, so the count is compared with this value
    // and not with 0. A loader that gave up without freeing the menus it had built so far would
    // raise it.
    size_t before = win32::LiveMenuCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadMenuFromTable(c.items, c.count), 0u);
        EXPECT_EQ(win32::LiveMenuCount(), before);
    }
}

TEST_F(MenuTest, MenuResources_LoadByNumberOrNameWithoutCase_EachLoadAFreshCopy) {
    // Just a number to register under; the tables are looked up by this value together with the
    // resource name.
    const HINSTANCE instance = 0x70000001u;
    MenuTemplateItem table[] = {{MF_POPUP, 0, "&File"}, {MF_STRING, ID_OPEN, "&Open"}, {MENU_END}};
    RegisterMenuResource(instance, MAKEINTRESOURCE(7), table, std::size(table));
    RegisterMenuResource(instance, "MainMenu", table, std::size(table));
    table[1].text = "changed after registration";  // the registration keeps its own copy

    HMENU first = LoadMenuA(instance, MAKEINTRESOURCE(7));
    // The text "#7" names the same resource as the number 7.
    HMENU second = LoadMenuA(instance, "#7");
    HMENU named = LoadMenuA(instance, "MAINMENU");
    // Instance 0 finds the table although it was registered under another instance.
    HMENU anyInstance = LoadMenuA(0, "mainmenu");
    for (HMENU m : {first, second, named, anyInstance}) {
        ASSERT_NE(m, 0u);
        EXPECT_EQ(Layout(GetSubMenu(m, 0)), "&Open");
    }
    EXPECT_NE(first, second);
    // Each load builds its own menu, so graying Open in the first must not show in the second.
    EnableMenuItem(first, ID_OPEN, MF_GRAYED);
    EXPECT_EQ(GetMenuState(second, ID_OPEN, MF_BYCOMMAND), 0u);

    // Cleared so that the code read after the failing load can only come from that load.
    SetLastError(0);
    EXPECT_EQ(LoadMenuA(instance, "Other"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(LoadMenuA(instance, MAKEINTRESOURCE(8)), 0u);
    EXPECT_EQ(LoadMenuA(instance, nullptr), 0u);
}

TEST_F(MenuTest, EditCalls_ByCommandAndByPosition_ChangeTheRightMenu) {
    // Pairs an edit with the menu it should have changed. Both are functions of the fixture rather
    // than stored handles, because the table is built once while Reload makes new handles before
    // each case.
    struct Case {
        const char* name;
        std::function<BOOL(MenuTest&)> edit;
        std::function<HMENU(MenuTest&)> inspect;
        const char* layout;
    } cases[] = {
        {"insert by command before an item in a popup",
         [](MenuTest& t) { return InsertMenuA(t.bar_, ID_OPEN, MF_BYCOMMAND, ID_ADDED, "Added"); },
         [](MenuTest& t) { return t.file_; }, "&New\tCtrl+N|Added|&Open...|&Save|-|E&xit"},
        {"insert by command two popups down",
         [](MenuTest& t) { return InsertMenuA(t.bar_, ID_ZOOM_OUT, MF_BYCOMMAND, ID_ADDED, "Added"); },
         [](MenuTest& t) { return t.zoom_; }, "Zoom &in|Added|Zoom &out"},
        {"insert by position at the start",
         [](MenuTest& t) { return InsertMenuA(t.file_, 0, MF_BYPOSITION, ID_ADDED, "Added"); },
         [](MenuTest& t) { return t.file_; }, "Added|&New\tCtrl+N|&Open...|&Save|-|E&xit"},
        {"insert by position -1 appends",
         [](MenuTest& t) { return InsertMenuA(t.bar_, 0xFFFFFFFFu, MF_BYPOSITION, ID_ADDED, "Added"); },
         [](MenuTest& t) { return t.bar_; }, ">&File|>&Edit|&Help|Added"},
        {"insert by position past the end appends",
         [](MenuTest& t) { return InsertMenuA(t.zoom_, 99, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr); },
         [](MenuTest& t) { return t.zoom_; }, "Zoom &in|Zoom &out|-"},
        {"append a popup",
         [](MenuTest& t) {
             // The popup's handle is passed where a command id would stand, and the bar owns it
             // from then on, so the next Reload frees it too. The case reports only the result of
             // this last append.
             HMENU popup = CreatePopupMenu();
             AppendMenuA(popup, MF_STRING, ID_ADDED, "Inner");
             return AppendMenuA(t.bar_, MF_POPUP, popup, "&Window");
         },
         [](MenuTest& t) { return t.bar_; }, ">&File|>&Edit|&Help|>&Window"},
        {"modify by command",
         [](MenuTest& t) { return ModifyMenuA(t.bar_, ID_OPEN, MF_BYCOMMAND | MF_STRING, ID_ADDED, "Reopen"); },
         [](MenuTest& t) { return t.file_; }, "&New\tCtrl+N|Reopen|&Save|-|E&xit"},
        {"modify by position turns an item into a separator",
         [](MenuTest& t) { return ModifyMenuA(t.edit_, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr); },
         [](MenuTest& t) { return t.edit_; }, "Cu&t|-|>&Zoom"},
        {"delete by command",
         [](MenuTest& t) { return DeleteMenu(t.bar_, ID_SAVE, MF_BYCOMMAND); },
         [](MenuTest& t) { return t.file_; }, "&New\tCtrl+N|&Open...|-|E&xit"},
        {"delete a separator by position",
         [](MenuTest& t) { return DeleteMenu(t.file_, 3, MF_BYPOSITION); },
         [](MenuTest& t) { return t.file_; }, "&New\tCtrl+N|&Open...|&Save|E&xit"},
        {"remove by command two popups down",
         [](MenuTest& t) { return RemoveMenu(t.bar_, ID_ZOOM_IN, MF_BYCOMMAND); },
         [](MenuTest& t) { return t.zoom_; }, "Zoom &out"},
        {"remove a bar item by position",
         [](MenuTest& t) { return RemoveMenu(t.bar_, 2, MF_BYPOSITION); },
         [](MenuTest& t) { return t.bar_; }, ">&File|>&Edit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the untouched bar, so the expected layouts need not account for
        // earlier edits.
        Reload();
        EXPECT_TRUE(c.edit(*this));
        EXPECT_EQ(Layout(c.inspect(*this)), c.layout);
    }
}

TEST_F(MenuTest, EditCalls_OnAbsentItems_FailAndChangeNothing) {
    // The bar has three items and File five, so positions 3 and 5 are the first past the end.
    // Putting a menu into itself or into a popup below it must fail, because the menus would then
    // contain each other without end and a search by command could not finish.
    struct Case {
        const char* name;
        std::function<BOOL(MenuTest&)> edit;
    } cases[] = {
        {"insert before an absent command",
         [](MenuTest& t) { return InsertMenuA(t.bar_, ID_ABSENT, MF_BYCOMMAND, ID_ADDED, "x"); }},
        {"modify an absent command",
         [](MenuTest& t) { return ModifyMenuA(t.bar_, ID_ABSENT, MF_BYCOMMAND, ID_ADDED, "x"); }},
        {"modify past the end", [](MenuTest& t) { return ModifyMenuA(t.bar_, 3, MF_BYPOSITION, ID_ADDED, "x"); }},
        {"delete an absent command", [](MenuTest& t) { return DeleteMenu(t.bar_, ID_ABSENT, MF_BYCOMMAND); }},
        {"delete past the end", [](MenuTest& t) { return DeleteMenu(t.file_, 5, MF_BYPOSITION); }},
        {"remove past the end", [](MenuTest& t) { return RemoveMenu(t.bar_, 0xFFFFFFFFu, MF_BYPOSITION); }},
        {"position counts only the menu's own items",
         [](MenuTest& t) { return DeleteMenu(t.bar_, 4, MF_BYPOSITION); }},
        {"popup that is not a menu", [](MenuTest& t) { return AppendMenuA(t.bar_, MF_POPUP, 12345, "x"); }},
        {"menu into itself", [](MenuTest& t) { return AppendMenuA(t.file_, MF_POPUP, t.file_, "x"); }},
        {"menu into its own popup", [](MenuTest& t) { return AppendMenuA(t.zoom_, MF_POPUP, t.edit_, "x"); }},
        {"menu into a popup below it, found by command",
         [](MenuTest& t) { return InsertMenuA(t.bar_, ID_ZOOM_IN, MF_BYCOMMAND | MF_POPUP, t.edit_, "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case. No Reload is needed, because a refused call must leave all
        // four menus as they were.
        std::string bar = Layout(bar_), file = Layout(file_), edit = Layout(edit_), zoom = Layout(zoom_);
        EXPECT_FALSE(c.edit(*this));
        EXPECT_EQ(Layout(bar_), bar);
        EXPECT_EQ(Layout(file_), file);
        EXPECT_EQ(Layout(edit_), edit);
        EXPECT_EQ(Layout(zoom_), zoom);
    }
}

TEST_F(MenuTest, EnableAndCheck_ReturnPreviousState) {
    // Each call returns the state the one before it left, so Save goes from grayed to enabled to
    // disabled and back to grayed, and each returned value is the previous argument.
    EXPECT_EQ(EnableMenuItem(bar_, ID_SAVE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar_, ID_SAVE, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar_, ID_SAVE, MF_BYCOMMAND | MF_GRAYED), MF_DISABLED);
    EXPECT_EQ(GetMenuState(bar_, ID_SAVE, MF_BYCOMMAND), MF_GRAYED);

    EXPECT_EQ(CheckMenuItem(bar_, ID_CUT, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    // Clearing a check that is already clear still returns the previous state, unchecked, and is
    // not a failure.
    EXPECT_EQ(CheckMenuItem(bar_, ID_CUT, MF_BYCOMMAND | MF_UNCHECKED), MF_UNCHECKED);
    // Position 2 in File is Save, which is grayed at this point, so the combined state below shows
    // both flags.
    EXPECT_EQ(CheckMenuItem(file_, 2, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    // Checking leaves the enabled state alone and enabling leaves the check alone.
    EXPECT_EQ(GetMenuState(file_, ID_SAVE, MF_BYCOMMAND), MF_GRAYED | MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(file_, 2, MF_BYPOSITION | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(file_, ID_SAVE, MF_BYCOMMAND), MF_CHECKED);

    // A popup item in the bar is enabled by position like any item.
    EXPECT_EQ(EnableMenuItem(bar_, 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    // Edit has three items: 3 << 8 in the high byte, with the popup and grayed flags below it.
    EXPECT_EQ(GetMenuState(bar_, 1, MF_BYPOSITION), (3u << 8) | MF_POPUP | MF_GRAYED);
}

TEST_F(MenuTest, QueriesOnAbsentItems_GiveDocumentedFailureValues) {
    // Failure is all bits set, which no valid state gives, whereas 0 is a valid answer meaning
    // enabled and unchecked.
    EXPECT_EQ(EnableMenuItem(bar_, ID_ABSENT, MF_BYCOMMAND | MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_EQ(CheckMenuItem(bar_, ID_ABSENT, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(EnableMenuItem(bar_, 3, MF_BYPOSITION | MF_GRAYED), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuState(bar_, ID_ABSENT, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuState(file_, 5, MF_BYPOSITION), 0xFFFFFFFFu);
    // The same value stands for a position past the end and for a popup item, so a caller cannot
    // tell the two apart by it.
    EXPECT_EQ(GetMenuItemID(bar_, 3), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuItemID(bar_, -1), 0xFFFFFFFFu);
    EXPECT_EQ(GetSubMenu(bar_, 3), 0u);
    EXPECT_EQ(GetSubMenu(bar_, -1), 0u);
    char text[16] = "untouched";
    // A length of 0 is the answer for an absent item, with or without a buffer. A separator gives
    // 0 as well.
    EXPECT_EQ(GetMenuStringA(bar_, ID_ABSENT, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_EQ(GetMenuStringA(bar_, ID_ABSENT, nullptr, 0, MF_BYCOMMAND), 0);
    // By position looks only at the menu's own items, never into popups.
    EXPECT_EQ(GetMenuState(bar_, 4, MF_BYPOSITION), 0xFFFFFFFFu);
}

TEST_F(MenuTest, GetMenuString_CopiesTruncatesOrReportsLength) {
    char buffer[32];
    // The returned length leaves out the terminator but counts the ampersand: "&Open..." is 8
    // characters.
    EXPECT_EQ(GetMenuStringA(bar_, ID_OPEN, buffer, sizeof buffer, MF_BYCOMMAND), 8);
    EXPECT_STREQ(buffer, "&Open...");

    char small[5];
    // Filled with a visible character so that a missing terminator would show in the comparison
    // below.
    std::memset(small, 'x', sizeof small);
    // Five bytes hold four characters and the terminator, and the result is the number copied, 4,
    // not the full length of 8.
    EXPECT_EQ(GetMenuStringA(bar_, ID_OPEN, small, sizeof small, MF_BYCOMMAND), 4);
    EXPECT_STREQ(small, "&Ope");

    // Without a buffer the call reports the full length, which a caller can use to allocate length
    // + 1 bytes.
    EXPECT_EQ(GetMenuStringA(bar_, ID_OPEN, nullptr, 0, MF_BYCOMMAND), 8);
    buffer[0] = '#';
    EXPECT_EQ(GetMenuStringA(bar_, ID_OPEN, buffer, 0, MF_BYCOMMAND), 8);
    EXPECT_EQ(buffer[0], '#');  // a zero-length buffer is not written

    EXPECT_EQ(GetMenuStringA(bar_, 1, buffer, sizeof buffer, MF_BYPOSITION), 5);
    EXPECT_STREQ(buffer, "&Edit");
    EXPECT_EQ(GetMenuStringA(file_, 3, buffer, sizeof buffer, MF_BYPOSITION), 0);  // a separator
    EXPECT_STREQ(buffer, "");
}

TEST_F(MenuTest, DeleteMenu_DestroysPopup_RemoveMenuKeepsIt) {
    // The item leaves the bar, but its popup stays alive with everything in it and now belongs to
    // the caller.
    ASSERT_TRUE(RemoveMenu(bar_, 1, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(edit_));
    EXPECT_TRUE(IsMenu(zoom_));
    EXPECT_EQ(Layout(edit_), "Cu&t|&Copy|>&Zoom");
    EXPECT_EQ(GetMenuState(bar_, ID_CUT, MF_BYCOMMAND), 0xFFFFFFFFu);  // no longer reachable

    // A popup item is found by command through its popup's handle.
    ASSERT_TRUE(DeleteMenu(edit_, zoom_, MF_BYCOMMAND));
    EXPECT_FALSE(IsMenu(zoom_));
    EXPECT_EQ(Layout(edit_), "Cu&t|&Copy");

    // File is at position 0 still, and deleting its item destroys the popup as well, unlike the
    // removal above.
    ASSERT_TRUE(DeleteMenu(bar_, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(file_));
    EXPECT_EQ(Layout(bar_), "&Help");

    // Needed because the removed Edit menu no longer hangs in the bar, so destroying the bar would
    // leave it alive and the count above 0.
    EXPECT_TRUE(DestroyMenu(edit_));
    EXPECT_TRUE(DestroyMenu(bar_));
    EXPECT_EQ(win32::LiveMenuCount(), 0u);
}

TEST_F(MenuTest, ModifyMenu_ReplacingAPopupItem_DestroysTheOldPopup) {
    HMENU replacement = CreatePopupMenu();
    AppendMenuA(replacement, MF_STRING, ID_ADDED, "Only");
    ASSERT_TRUE(ModifyMenuA(bar_, 1, MF_BYPOSITION | MF_POPUP, replacement, "&Other"));
    // Replacing the item destroys the popup it held and whatever hangs below that, so Zoom goes
    // along with Edit.
    EXPECT_FALSE(IsMenu(edit_));
    EXPECT_FALSE(IsMenu(zoom_));
    EXPECT_EQ(GetSubMenu(bar_, 1), replacement);
    EXPECT_EQ(GetMenuState(bar_, ID_ADDED, MF_BYCOMMAND), 0u);

    // Keeping the same popup keeps it alive.
    ASSERT_TRUE(ModifyMenuA(bar_, 1, MF_BYPOSITION | MF_POPUP | MF_GRAYED, replacement, "&Renamed"));
    // The item's old and new popup are the same menu here, so replacing must not destroy it as it
    // did Edit.
    EXPECT_TRUE(IsMenu(replacement));
    EXPECT_EQ(Layout(bar_), ">&File|>&Renamed|&Help");
}

TEST_F(MenuTest, DestroyMenu_DestroysPopups_AndEveryCallRefusesTheDeadHandles) {
    ASSERT_TRUE(DestroyMenu(bar_));
    EXPECT_EQ(win32::LiveMenuCount(), 0u);
    const HMENU window = 0x20000001u;  // a number with another handle kind's tag
    // Four menus that were alive, the null handle, a number that is no menu, and a window-style
    // number. The popups are in the list because destroying the bar must have ended them as well.
    for (HMENU dead : {bar_, file_, edit_, zoom_, HMENU{0}, HMENU{12345}, window}) {
        SCOPED_TRACE(dead);
        char text[8] = "x";
        // Reset on each round, so the error read after GetMenuItemCount was set within this round.
        SetLastError(0);
        EXPECT_FALSE(IsMenu(dead));
        EXPECT_EQ(GetMenuItemCount(dead), -1);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
        EXPECT_FALSE(DestroyMenu(dead));
        EXPECT_FALSE(AppendMenuA(dead, MF_STRING, ID_ADDED, "x"));
        EXPECT_FALSE(InsertMenuA(dead, 0, MF_BYPOSITION, ID_ADDED, "x"));
        EXPECT_FALSE(ModifyMenuA(dead, 0, MF_BYPOSITION, ID_ADDED, "x"));
        EXPECT_FALSE(DeleteMenu(dead, 0, MF_BYPOSITION));
        EXPECT_FALSE(RemoveMenu(dead, 0, MF_BYPOSITION));
        EXPECT_EQ(EnableMenuItem(dead, ID_SAVE, MF_GRAYED), 0xFFFFFFFFu);
        EXPECT_EQ(CheckMenuItem(dead, ID_CUT, MF_CHECKED), 0xFFFFFFFFu);
        EXPECT_FALSE(CheckMenuRadioItem(dead, 0, 1, 0, MF_BYPOSITION));
        EXPECT_EQ(GetMenuState(dead, 0, MF_BYPOSITION), 0xFFFFFFFFu);
        EXPECT_EQ(GetSubMenu(dead, 0), 0u);
        EXPECT_EQ(GetMenuItemID(dead, 0), 0xFFFFFFFFu);
        EXPECT_EQ(GetMenuStringA(dead, 0, text, sizeof text, MF_BYPOSITION), 0);
        EXPECT_EQ(GetMenuStringA(dead, 0, nullptr, 0, MF_BYPOSITION), 0);
        std::vector<win32::MenuItemView> items;
        EXPECT_FALSE(win32::GetMenuItems(dead, &items));
        EXPECT_FALSE(win32::FindMenuCommand(dead, ID_SAVE, nullptr));
    }
    // A dead menu cannot become a popup either.
    HMENU fresh = CreateMenu();
    // File was destroyed with the bar above; accepting it would leave an item pointing at a dead
    // popup.
    EXPECT_FALSE(AppendMenuA(fresh, MF_POPUP, file_, "&File"));
}

TEST_F(MenuTest, DestroyMenu_OfAPopupStillInAMenu_LeavesTheItemWithoutPopup) {
    ASSERT_TRUE(DestroyMenu(zoom_));
    // The item stays in Edit, but it no longer gives out the dead handle.
    EXPECT_EQ(GetSubMenu(edit_, 2), 0u);
    // The count in the high byte is 0, so only the popup flag is left.
    EXPECT_EQ(GetMenuState(edit_, 2, MF_BYPOSITION), MF_POPUP);  // no items behind it
    EXPECT_EQ(GetMenuState(bar_, ID_ZOOM_IN, MF_BYCOMMAND), 0xFFFFFFFFu);
    // A later menu in the same slot is not mistaken for the old popup.
    HMENU later = CreatePopupMenu();
    AppendMenuA(later, MF_STRING, ID_ADDED, "Later");
    // The new menu was not put into the bar, so its command may not be found from there. It would
    // be if the item went by the slot alone and not by the full handle.
    EXPECT_EQ(GetMenuState(bar_, ID_ADDED, MF_BYCOMMAND), 0xFFFFFFFFu);
}

TEST_F(MenuTest, CheckMenuRadioItem_ChecksOneAndClearsTheRestOfTheGroup) {
    // Positions are Small 0, Medium 1, separator 2, Large 3 and the outsider 4. Small and the
    // outsider start checked, so that clearing within the group and leaving others alone can both
    // be seen.
    HMENU view = CreatePopupMenu();
    AppendMenuA(view, MF_STRING | MF_CHECKED, 10, "Small");
    AppendMenuA(view, MF_STRING, 11, "Medium");
    AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(view, MF_STRING, 12, "Large");
    AppendMenuA(view, MF_STRING | MF_CHECKED, 13, "Outside the group");
    ASSERT_TRUE(AppendMenuA(bar_, MF_POPUP, view, "&View"));

    // The bar is passed, yet the group is found in the View popup. The range 10 to 12 has 11
    // checked and 10 cleared; 13 lies outside it and keeps its check.
    ASSERT_TRUE(CheckMenuRadioItem(bar_, 10, 12, 11, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(view, 10, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetMenuState(view, 11, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(view, 12, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetMenuState(view, 13, MF_BYCOMMAND), MF_CHECKED);
    std::vector<win32::MenuItemView> items;
    ASSERT_TRUE(win32::GetMenuItems(view, &items));
    // GetMenuState reports only that an item is checked; the radio style of the mark is visible
    // through the internal view alone.
    EXPECT_TRUE(items[1].radioCheck);
    EXPECT_FALSE(items[0].radioCheck);

    // The same group given by position, 0 to 3. The separator at 2 lies inside the range and does
    // not make the call fail.
    ASSERT_TRUE(CheckMenuRadioItem(view, 0, 3, 3, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(view, 11, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetMenuState(view, 12, MF_BYCOMMAND), MF_CHECKED);

    // The item to check must lie in the group; the group must sit in one menu.
    EXPECT_FALSE(CheckMenuRadioItem(view, 10, 11, 13, MF_BYCOMMAND));
    // Command 10 is in View and ID_OPEN in File, so the two ends of the range do not share a menu.
    EXPECT_FALSE(CheckMenuRadioItem(bar_, 10, ID_OPEN, 10, MF_BYCOMMAND));
    // View ends at position 4, so a range up to 9 is refused as a whole.
    EXPECT_FALSE(CheckMenuRadioItem(view, 0, 9, 1, MF_BYPOSITION));
    // None of the three refused calls moved the check away from Large.
    EXPECT_EQ(GetMenuState(view, 12, MF_BYCOMMAND), MF_CHECKED);
}

std::vector<HMENU> g_changed;
// The callback receives nothing but the menu handle, so the record has to be a global.
void RecordChange(HMENU menu) { g_changed.push_back(menu); }

// Records which menus report a change.
class MenuCallbackTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        g_changed.clear();
        // Installed after the base has loaded the bar, so the building of the bar is not recorded.
        SetMenuChangedCallback(RecordChange);
    }
    void TearDown() override {
        // Taken out before the base tears down, so menu changes made there no longer reach the
        // recorder.
        SetMenuChangedCallback(nullptr);
        MenuTest::TearDown();
    }
};

TEST_F(MenuCallbackTest, ChangedCallback_NamesTheMenuWhoseItemsChanged) {
    // All but the append search from the bar, but the notice names the menu that holds the item:
    // Save gives File, Zoom in gives Zoom, the append gives the bar, Copy gives Edit, and the
    // added item gives the bar again.
    EnableMenuItem(bar_, ID_SAVE, MF_BYCOMMAND | MF_ENABLED);
    CheckMenuItem(bar_, ID_ZOOM_IN, MF_BYCOMMAND | MF_CHECKED);
    AppendMenuA(bar_, MF_STRING, ID_ADDED, "Added");
    ModifyMenuA(bar_, ID_COPY, MF_BYCOMMAND, ID_COPY, "Copy all");
    DeleteMenu(bar_, ID_ADDED, MF_BYCOMMAND);
    EXPECT_EQ(g_changed, (std::vector<HMENU>{file_, zoom_, bar_, edit_, bar_}));

    // Setting a state it already has, or failing, changes nothing and says nothing.
    g_changed.clear();
    // Save is already enabled and Zoom in already checked from the first round, so these two calls
    // succeed without changing a thing.
    EnableMenuItem(bar_, ID_SAVE, MF_BYCOMMAND | MF_ENABLED);
    CheckMenuItem(bar_, ID_ZOOM_IN, MF_BYCOMMAND | MF_CHECKED);
    DeleteMenu(bar_, ID_ABSENT, MF_BYCOMMAND);
    EXPECT_TRUE(g_changed.empty());
}

// ---- menus of windows ----

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Adds an overlapped window, which can carry a menu bar, and a child window, which cannot. Neither
// has a menu at first; tests attach bar_ themselves.
class WindowMenuTest : public MenuCallbackTest {
protected:
    void SetUp() override {
        MenuCallbackTest::SetUp();
        WNDCLASSA wc;
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MenuTestWindow";
        ASSERT_NE(RegisterClassA(&wc), 0);
        frame_ = CreateWindowA("MenuTestWindow", "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, wc.hInstance,
                               nullptr);
        ASSERT_NE(frame_, 0u);
        child_ = CreateWindowA("MenuTestWindow", "Child", WS_CHILD, 0, 0, 10, 10, frame_, 0, wc.hInstance, nullptr);
        ASSERT_NE(child_, 0u);
        // Drops anything recorded while the windows were being made.
        g_changed.clear();
    }

    HWND frame_ = 0, child_ = 0;
};

TEST_F(WindowMenuTest, SetMenu_GivesTheWindowItsBar_DrawMenuBarAnnouncesIt) {
    EXPECT_EQ(GetMenu(frame_), 0u);
    ASSERT_TRUE(SetMenu(frame_, bar_));
    EXPECT_EQ(GetMenu(frame_), bar_);
    // Drops whatever SetMenu itself reported, so the list below holds the announcement of
    // DrawMenuBar alone.
    g_changed.clear();
    ASSERT_TRUE(DrawMenuBar(frame_));
    EXPECT_EQ(g_changed, std::vector<HMENU>{bar_});

    // Replacing the bar keeps the old one alive: it still belongs to the caller.
    HMENU other = CreateMenu();
    ASSERT_TRUE(SetMenu(frame_, other));
    EXPECT_TRUE(IsMenu(bar_));
    // A menu of 0 takes the bar off the window and counts as success.
    ASSERT_TRUE(SetMenu(frame_, 0));
    EXPECT_EQ(GetMenu(frame_), 0u);
}

TEST_F(WindowMenuTest, SetMenu_RefusesChildWindowsNonWindowsAndDeadMenus) {
    // Only windows that are not children can have a bar; a child window uses the same creation
    // argument for its id.
    EXPECT_FALSE(SetMenu(child_, bar_));
    EXPECT_EQ(GetMenu(child_), 0u);
    // A number in the style of a window handle that belongs to no window.
    EXPECT_FALSE(SetMenu(0x20000FFFu, bar_));
    EXPECT_FALSE(DrawMenuBar(0x20000FFFu));
    HMENU dead = CreateMenu();
    DestroyMenu(dead);
    // The dead handle is refused before it is stored, so the frame still reports no menu
    // afterwards.
    EXPECT_FALSE(SetMenu(frame_, dead));
    EXPECT_EQ(GetMenu(frame_), 0u);
}

TEST_F(WindowMenuTest, DestroyWindow_DestroysItsMenuBarAndWindowMenu) {
    ASSERT_TRUE(SetMenu(frame_, bar_));
    // Asking for the window menu gives the window a copy of its own, which then has to be
    // destroyed together with the window.
    HMENU system = GetSystemMenu(frame_, FALSE);
    ASSERT_NE(system, 0u);
    // While attached, the bar belongs to the window, so the bar, its popups and the window menu
    // all go with it and the count reaches 0. A bar taken off before this point would survive.
    ASSERT_TRUE(DestroyWindow(frame_));
    EXPECT_FALSE(IsMenu(bar_));
    EXPECT_FALSE(IsMenu(zoom_));
    EXPECT_FALSE(IsMenu(system));
    EXPECT_EQ(win32::LiveMenuCount(), 0u);
}

TEST_F(WindowMenuTest, DestroyMenu_OfAWindowsBar_TakesItOffTheWindow) {
    ASSERT_TRUE(SetMenu(frame_, bar_));
    ASSERT_TRUE(DestroyMenu(bar_));
    // The window must forget the destroyed bar rather than go on giving out a dead handle.
    EXPECT_EQ(GetMenu(frame_), 0u);
}

TEST_F(WindowMenuTest, GetSystemMenu_StandardItems_RevertGivesAFreshCopy) {
    HMENU system = GetSystemMenu(frame_, FALSE);
    ASSERT_NE(system, 0u);
    // Asking again without reverting gives the same copy, so changes a program makes to it last.
    EXPECT_EQ(GetSystemMenu(frame_, FALSE), system);
    EXPECT_EQ(Layout(system), "&Restore|&Move|&Size|Mi&nimize|Ma&ximize|-|&Close\tAlt+F4");
    const WPARAM ids[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE};
    // The first five positions carry the commands in this order. Position 5 is the separator,
    // which is why Close is checked separately at 6.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetMenuItemID(system, i), ids[i]);
    EXPECT_EQ(GetMenuItemID(system, 6), SC_CLOSE);

    // Marks this copy so that the fresh one can be told from it: a revert that kept the old items
    // would still show Close grayed.
    EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    // Reverting destroys the window's copy and returns 0, not a handle; the next call without
    // revert makes the new copy.
    EXPECT_EQ(GetSystemMenu(frame_, TRUE), 0u);
    EXPECT_FALSE(IsMenu(system));
    HMENU fresh = GetSystemMenu(frame_, FALSE);
    ASSERT_NE(fresh, 0u);
    EXPECT_EQ(GetMenuState(fresh, SC_CLOSE, MF_BYCOMMAND), 0u);
    EXPECT_EQ(GetSystemMenu(0x20000FFFu, FALSE), 0u);
}

}  // namespace
