// The frame's small parts: the edit-control hooks, padded fields, the font locale stamp, the menu
// state, the core organisation tables, the XML parser test, bitmap stretching, the program folder,
// the resources and the help bar.
#include "app/frame/tests/frame_fixture.h"

#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/base/common_dialog_hooks.h"
#include "app/base/help_bar.h"
#include "app/base/padded_field.h"
#include "app/base/program_folder.h"
#include "app/base/tests/catalogue_messages.h"
#include "app/documents/view_tables.h"
#include "app/frame/font_locale_stamp.h"
#include "app/frame/frame_resources.h"
#include "app/frame/frame_services.h"
#include "platform/xmldom/xmldom.h"
#include "app/frame/menu_state.h"
#include "app/frame/thread_hooks.h"
#include "app/repository/startup_choice.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/profile.h"
#include "platform/win32/test_render.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

class FramePartsTest : public FrameFixture {};

// ---- The frame on the work area ----

struct WorkAreaCase {
    const char* label;
    RECT workArea;
};
// Makes a failure report show the label instead of the raw bytes of the struct.
void PrintTo(const WorkAreaCase& c, std::ostream* os) { *os << c.label; }

class FrameWorkAreaTest : public FrameFixture, public testing::WithParamInterface<WorkAreaCase> {};

// Wherever the panels of the screen are, the frame starts at 0, 0 and reaches the work area's
// right and bottom edges.
TEST_P(FrameWorkAreaTest, Frame_StartsAtTheOriginAndReachesTheWorkAreasRightAndBottomEdges) {
    const RECT area = GetParam().workArea;
    // The work area must be replaced before makeFrame, because the frame takes its position while
    // it is created. The pointer is to a local, so it is set back to nullptr before the test
    // returns.
    SetWorkAreaForTests(&area);
    HWND frame = makeFrame();
    ASSERT_TRUE(frame);
    RECT placed{};
    GetWindowRect(frame, &placed);
    // For the "Left" case the work area begins at x = 60, yet the frame is expected at 0 and ends
    // at 1280: it covers the strip beside the work area instead of being moved right by 60.
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, area.right);
    EXPECT_EQ(placed.bottom, area.bottom);
    SetWorkAreaForTests(nullptr);
}

// The labels become the last part of the test names, so each must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(TaskBars, FrameWorkAreaTest,
                         testing::Values(WorkAreaCase{"Left", RECT{60, 0, 1280, 800}},
                                         WorkAreaCase{"Top", RECT{0, 40, 1280, 800}},
                                         WorkAreaCase{"Right", RECT{0, 0, 1220, 800}},
                                         WorkAreaCase{"Bottom", RECT{0, 0, 1280, 760}}),
                         [](const testing::TestParamInfo<WorkAreaCase>& info) { return std::string(info.param.label); });

// ---- Edit controls through the thread hooks ----

class EditHooksTest : public FramePartsTest {
protected:
    // The hooks go in after the base set-up and before any window is made, so the edits created by
    // the tests are covered from their first text on. TearDown takes them out before the base
    // class clears up.
    void SetUp() override {
        FramePartsTest::SetUp();
        InstallThreadHooks();
        parent_ = CreateWindow("Static", "Customer", WS_OVERLAPPED, 0, 0, 300, 200, 0, 0, instance(), nullptr);
    }
    void TearDown() override {
        RemoveThreadHooks();
        FramePartsTest::TearDown();
    }
    // For a child window the menu argument carries the control id, which the parent gets back in
    // WM_COMMAND and which GetDlgItem looks up.
    HWND edit(int id, HWND parent) {
        return CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent, static_cast<HMENU>(id),
                            instance(), nullptr);
    }
    static std::string text(HWND hwnd) {
        char buffer[64] = {};
        GetWindowText(hwnd, buffer, sizeof buffer);
        return buffer;
    }
    HWND parent_ = 0;
};

// The two parents differ in nothing but their caption, so the cases show that both caption and id
// count: 104 under "Customer" is trimmed, 105 under "Expressions" is trimmed, and 104 under
// "Expressions" keeps its blanks.
TEST_F(EditHooksTest, SetText_IntoEditControls_TrimmedExceptInTheExpressionEditor) {
    HWND expressions = CreateWindow("Static", "Expressions", WS_OVERLAPPED, 0, 0, 300, 200, 0, 0, instance(), nullptr);
    struct Case {
        const char* name;
        HWND parent;
        int id;
        const char* text;
        const char* shown;
    } cases[] = {
        {"blanks on both sides", parent_, 104, "  abc  ", "abc"},
        {"empty text", parent_, 7, "", ""},
        {"only blanks", parent_, 7, "   ", ""},
        {"inner blanks kept", parent_, 7, " a b ", "a b"},
        {"expression editor keeps its blanks", expressions, 104, "  x + y", "  x + y"},
        {"another control of the expression window", expressions, 105, "  x + y", "x + y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = edit(c.id, c.parent);
        SetWindowText(e, c.text);
        EXPECT_EQ(text(e), c.shown);
        // A second text in the same control shows that trimming the first one left no state behind
        // that would let this one through untrimmed.
        SetWindowText(e, "  again ");
        EXPECT_EQ(text(e), c.parent == expressions && c.id == 104 ? "  again " : "again")
            << "the re-entry flag is clear for the next text";
        DestroyWindow(e);
    }
}

// A window that, like the task page's durations, sets another edit's text when an edit changes.
int mirroredChanges = 0;
// Runs inside the SetWindowText that changed edit 1, so the text it gives edit 2 is a nested call
// through the same hooks. A hook that keeps its state in one place for all windows would mix the
// two up here.
LRESULT CALLBACK MirroringParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Reacts to edit 1 alone. The change notice of edit 2 falls through to DefWindowProc, so
    // mirroring does not set itself off again.
    if (message == WM_COMMAND && LOWORD(wParam) == 1 && HIWORD(wParam) == EN_CHANGE) {
        if (++mirroredChanges > 100) return 0;  // a hook that loops would run until the stack ran out
        SetWindowText(GetDlgItem(window, 2), "  mirrored  ");
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(EditHooksTest, SetText_WhoseChangeSetsAnotherEdit_BothTrimmedOnce) {
    WNDCLASS wc = {};
    wc.lpfnWndProc = MirroringParentProc;
    wc.hInstance = instance();
    wc.lpszClassName = "MirroringParent";
    RegisterClass(&wc);
    HWND parent = CreateWindow("MirroringParent", "Durations", WS_OVERLAPPED, 0, 0, 300, 200, 0, 0, instance(), nullptr);
    HWND typed = edit(1, parent);
    HWND mirror = edit(2, parent);
    // The counter outlives a test and is cleared once both edits exist, so that it counts the
    // changes made by the next call and nothing from creation.
    mirroredChanges = 0;
    // Setting "  10  " raises one change notice, and the hook's replacement by "10" raises the
    // second. Each notice sets the mirror to "  mirrored  ", which has to be trimmed while the
    // outer text is still being handled.
    SetWindowText(typed, "  10  ");
    EXPECT_EQ(mirroredChanges, 2);  // the text as given, then trimmed
    EXPECT_EQ(text(typed), "10");
    EXPECT_EQ(text(mirror), "mirrored");
    SetWindowText(mirror, "  again ");
    EXPECT_EQ(text(mirror), "again") << "nothing is left over for the next text";
    DestroyWindow(parent);
}

TEST_F(EditHooksTest, SetText_IntoOtherControls_LeftAlone) {
    HWND label = CreateWindow("Static", "", WS_CHILD, 0, 0, 100, 20, parent_, 0, instance(), nullptr);
    SetWindowText(label, "  padded  ");
    EXPECT_EQ(text(label), "  padded  ");
}

// Creating the dialog and giving its controls the GUI font are separate steps. The first font
// check comes between them and shows that creation alone does not set that font, even with the
// thread hooks installed.
TEST_F(EditHooksTest, DialogFonts_KeptHereAndSetToTheGuiFontWhereTheRuleApplies) {
    const DialogItem items[] = {
        {10, "Edit", ""},
        {11, "Static", "Label"},
        {12, "ScrollBar", ""},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    };
    const DialogTemplate dialog{"Fonts", 0, 0, 0, items, std::size(items)};
    // The dialog procedure returns 0 for every message, so the default handling applies and
    // nothing in the test itself touches the fonts.
    HWND d = CreateDialogIndirectParamA(instance(), &dialog, 0, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
    ASSERT_TRUE(d);
    auto fontOf = [&](int id) { return static_cast<HGDIOBJ>(SendMessage(GetDlgItem(d, id), WM_GETFONT, 0, 0)); };
    const HGDIOBJ guiFont = GetStockObject(DEFAULT_GUI_FONT);
    // Fixes the system version that the font expectations below are made for; on another one the
    // test stops here.
    ASSERT_TRUE(IsWindowsNT5());
    EXPECT_NE(fontOf(10), guiFont) << "the platform's dialogs keep their own font";
    SetStandardControlsGuiFont(d);
    for (int id : {10, 11, IDOK}) EXPECT_EQ(fontOf(id), guiFont) << id;
    EXPECT_NE(fontOf(12), guiFont) << "a scroll bar is not one of the standard controls";
    DestroyWindow(d);
}

// Puts text and a locale on the clipboard.
void PutTextWithLocale(uint32_t locale) {
    // The ASSERT macros return from the function without a value, so a helper that uses them has
    // to return void.
    ASSERT_TRUE(OpenClipboard(0));
    // Also drops a locale entry left by an earlier call, so that a locale of 0 really leaves text
    // without one.
    EmptyClipboard();
    HGLOBAL text = GlobalAlloc(GHND, 4);
    // Four bytes are the three letters and the terminating zero that CF_TEXT requires.
    std::memcpy(GlobalLock(text), "abc", 4);
    GlobalUnlock(text);
    // From here the clipboard owns the block, so it is neither freed nor written again. The same
    // holds for the locale block below.
    SetClipboardData(CF_TEXT, text);
    if (locale) {
        HGLOBAL block = GlobalAlloc(GHND, 4);
        bytes::store_u32(GlobalLock(block), 0, locale);
        GlobalUnlock(block);
        SetClipboardData(CF_LOCALE, block);
    }
    CloseClipboard();
}

// Returns 0 when the clipboard cannot be opened, when it has no locale entry and when the block
// cannot be locked. A test that expects 0 therefore cannot tell these cases apart.
uint32_t ClipboardLocale() {
    uint32_t locale = 0;
    if (!OpenClipboard(0)) return 0;
    if (HANDLE block = GetClipboardData(CF_LOCALE)) {
        if (const void* p = GlobalLock(block)) {
            locale = bytes::load_u32(p, 0);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return locale;
}

TEST_F(EditHooksTest, Paste_IntoEditControl_SetsTheClipboardLocaleToTheSystemDefault) {
    PutTextWithLocale(0x0409);
    HWND e = edit(5, parent_);
    // The message is sent straight to the control, so the hook has run and changed the clipboard
    // by the time the call returns.
    SendMessage(e, WM_PASTE, 0, 0);
    // 2048 is 0x0800, the constant LOCALE_SYSTEM_DEFAULT. The entry holds this symbolic value and
    // not the number of an actual language, whatever was there before, here 0x0409.
    EXPECT_EQ(ClipboardLocale(), 2048u);
}

TEST_F(EditHooksTest, ClipboardLocaleEntry_OnlyWithTextAndLocale) {
    PutTextWithLocale(0);
    SetClipboardLocaleEntry();
    EXPECT_EQ(ClipboardLocale(), 0u) << "no locale entry is added";
    PutTextWithLocale(0x040C);
    SetClipboardLocaleEntry();
    EXPECT_EQ(ClipboardLocale(), 2048u);
}

// The width counts the terminator, so a field of width 5 holds at most four characters: "ABCDEFG"
// becomes "ABCD". Blanks are cut from the end as far as the second character, which is why four
// blanks leave one. Blanks between letters stay.
TEST(PaddedFieldTest, TrimPaddedField_Cases) {
    struct Case {
        const char* field;
        int width;
        const char* text;
    } cases[] = {
        {"AB  ", 5, "AB"},
        {"    ", 5, " "},
        {"ABCDEFG", 5, "ABCD"},
        {"A", 5, "A"},
        {"A B ", 5, "A B"},
        {"", 3, ""},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // The filler shows which bytes the function leaves alone. For "A" the buffer starts as A,
        // zero, z, z, z, and the last loop wants positions 1 to 4 all zero, so the rest of the
        // field must be cleared and not just terminated.
        std::memset(buffer, 'z', sizeof buffer);
        std::memcpy(buffer, c.field, std::strlen(c.field) + 1);
        TrimPaddedField(buffer, c.width);
        EXPECT_STREQ(buffer, c.text) << c.field;
        for (int i = static_cast<int>(std::strlen(buffer)); i < c.width; ++i) EXPECT_EQ(buffer[i], '\0') << c.field << i;
    }
}

// ---- Font locale stamp ----

TEST_F(FramePartsTest, FontLocaleStamp_ByFileContents_ResetsOnlyWhenItDoesNotMatch) {
    // The low byte of this locale, 0x07, is what the stamp must hold. The locale is set before the
    // first check, because the check compares the file with it.
    SetSystemDefaultLCIDForTests(0x0407);
    const std::string path = FontStampPath();
    // The loop deletes and rewrites this path, so the test stops unless it lies in the test's own
    // folder.
    ASSERT_EQ(path, settings_.file("Fonts424.bin"));
    // The stamp is two bytes, a flag of 1 and the low byte of the locale, so 0x0407 gives 01 07.
    // Result 0 means the stamp matched, 1 that it did not and was written anew. A file that is too
    // short counts as no match. The lengths are given because a literal starting with a zero byte
    // would otherwise become an empty string.
    struct Case {
        const char* name;
        std::string bytes;   // "-" for no file
        int32_t result;
    } cases[] = {
        {"no file", "-", 1},
        {"matching stamp", std::string("\x01\x07", 2), 0},
        {"one byte 0", std::string("\x00", 1), 1},
        {"valid flag, no locale byte", std::string("\x01", 1), 1},
        {"another locale", std::string("\x01\x09", 2), 1},
        {"flag 0 with the locale", std::string("\x00\x07", 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every pass ends with a matching stamp on disk, so without this the "no file" case could
        // find an earlier one.
        std::filesystem::remove(path);
        if (c.bytes != "-") settings_.write("Fonts424.bin", c.bytes);
        EXPECT_EQ(CheckFontLocaleStamp(), c.result);
        // Checked for all cases, including the matching one, whose bytes must come through
        // unchanged.
        EXPECT_EQ(settings_.read("Fonts424.bin"), std::string("\x01\x07", 2)) << "the stamp matches afterwards";
    }
    SetSystemDefaultLCIDForTests(0);
}

TEST_F(FramePartsTest, FontLocaleStamp_ReadOnlyFile_IsReadAndMadeWritable) {
    SetSystemDefaultLCIDForTests(0x0409);
    // The second byte, 05, differs from the 09 of locale 0x0409, so the check has to write the
    // file and cannot stop after reading it.
    settings_.write("Fonts424.bin", std::string("\x01\x05", 2));
    const std::string path = FontStampPath();
    SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(CheckFontLocaleStamp(), 1);
    // Writing needs the read-only attribute cleared, and it stays cleared afterwards, so the next
    // mismatch can be written too.
    EXPECT_EQ(GetFileAttributes(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(settings_.read("Fonts424.bin"), std::string("\x01\x09", 2));
    SetSystemDefaultLCIDForTests(0);
}

TEST_F(FramePartsTest, FontStampPath_DefaultsToTheFolderOfTheUsersViewFile) {
    SetFontStampFolder("");
    SetViewFilePath("");
    settings_.write("viewfils.dat", "");
    ASSERT_EQ(ViewFilePath(), settings_.file("viewfils.dat"));
    EXPECT_EQ(FontStampPath(), settings_.file("Fonts424.bin")) << "not the program folder's " << ProgramFolder();
}

// The stamp guards the fonts of the view file in use, which is the user's own copy: a start from
// another program folder (a second installation, a new build) is no change of locale for them.
TEST_F(FramePartsTest, FontLocaleStamp_LivesBesideTheViewFileItsFontsAreIn) {
    SetSystemDefaultLCIDForTests(0x0409);
    SetFontStampFolder("");
    const std::string views = settings_.file("viewfils.dat");
    settings_.write("viewfils.dat", "");
    SetViewFilePath(views);
    EXPECT_EQ(FontStampPath(), settings_.file("Fonts424.bin"));
    // The two passes share one file and nothing is removed between them. The first finds no stamp,
    // returns 1 and writes 01 09; the second reads those bytes and returns 0. The order of the
    // entries therefore matters.
    struct Case {
        const char* start;
        int32_t result;
    } starts[] = {
        {"first start of this user", 1},
        {"any program again, from whichever folder", 0},
    };
    for (const Case& c : starts) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(CheckFontLocaleStamp(), c.result);
        EXPECT_EQ(settings_.read("Fonts424.bin"), std::string("\x01\x09", 2));
    }
    SetViewFilePath("");
    SetSystemDefaultLCIDForTests(0);
}

TEST_F(FramePartsTest, ResetFontTable_WriteBackFails_ShowsWarning) {
    // Without the view tables loaded the font table cannot be written back.
    presenter_->answer(IDOK);
    // The box appears inside this call, so its answer has to be queued beforehand. The result is
    // the button chosen in the box, which lets a caller see what the user answered.
    EXPECT_EQ(ResetFontTable(), IDOK);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Failed to save fonts data");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Warning");
}

TEST_F(FramePartsTest, GetProgramFolder_IsTheExecutablesFolderWithSeparator) {
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    // Guards the index below: with an empty folder, length minus one would wrap round to a huge
    // number.
    ASSERT_GT(std::strlen(folder), 1u);
    EXPECT_EQ(folder[std::strlen(folder) - 1], '\\') << "a Windows-form folder, as the file calls take it";
    std::string mapped = MapWindowsPath(folder);
    // The mapped path may come back without its final separator, while ProgramFolder has one, so
    // it is added before the two are compared.
    if (mapped.back() != '/') mapped += '/';
    EXPECT_EQ(mapped, ProgramFolder());
}

// ---- Menu state ----

TEST_F(FramePartsTest, MenuState_OrganisationAndProcess_EnableThePopupsByMask) {
    HWND frame = makeFrame();
    HMENU menu = GetMenu(frame);
    // Reads the grey bit by position, counted from 0 in the plain ten-item menu. A maximised child
    // would move every position by one, so this holds while none is open.
    auto greyed = [&](int position) { return (GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED) != 0; };
    EXPECT_EQ(UpdateMenuState(menu_code::Startup), 0);
    // 0xF8 is 1111 1000 in binary: the upper five bits are set and the lower three are clear. The
    // next check starts from this value.
    EXPECT_EQ(MenuStateFlags(), 0xF8);
    EXPECT_FALSE(greyed(0)) << "File";
    EXPECT_TRUE(greyed(1)) << "Edit";
    EXPECT_TRUE(greyed(2)) << "Repository";
    EXPECT_FALSE(greyed(9)) << "Help";

    createOrganisation();
    UpdateMenuState(menu_code::OrganisationOpened);
    // Opening an organisation swaps one bit for its opposite and adds Writable. The other start-up
    // bits stay, among them the one for having no process, which keeps Edit grey.
    EXPECT_EQ(MenuStateFlags(), (0xF8 & ~menu_flag::NoOrganisation) | menu_flag::Organisation | menu_flag::Writable);
    EXPECT_TRUE(greyed(1)) << "Edit needs a process too";
    EXPECT_FALSE(greyed(2));
    EXPECT_FALSE(greyed(8));

    // No process is created here. The code passed in is enough to change the flags, and with both
    // organisation and process set Edit becomes available.
    UpdateMenuState(menu_code::ProcessOpened);
    EXPECT_FALSE(greyed(1));
    // Closing the organisation also takes back the process and the table view, without codes of
    // their own. Each of the three pairs must end with its "No" bit set and the other clear, or
    // the popups would follow a stale state.
    UpdateMenuState(menu_code::OrganisationClosed);
    // The flags are masked in the checks below, so bits outside the three pairs, such as Writable,
    // are left open.
    const uint8_t flags = MenuStateFlags();
    EXPECT_EQ(flags & (menu_flag::Organisation | menu_flag::Process | menu_flag::TableView), 0);
    EXPECT_EQ(flags & (menu_flag::NoOrganisation | menu_flag::NoProcess | menu_flag::NoTableView),
              menu_flag::NoOrganisation | menu_flag::NoProcess | menu_flag::NoTableView);
    EXPECT_TRUE(greyed(1));
    EXPECT_TRUE(greyed(3));
}

TEST_F(FramePartsTest, MenuState_PopupCodes_CountAfterTheMenuOffset) {
    HWND frame = makeFrame();
    UpdateMenuState(menu_code::Startup);
    // Codes from 20000 stand for the popup at code minus 20000. With no child in front, 20000 is
    // File and 20009 is Help.
    EXPECT_EQ(UpdateMenuState(20000), 0);
    EXPECT_EQ(UpdateMenuState(20009), 0);
    // A maximised MDI child puts its system menu in front: eleven items.
    HMENU menu = GetMenu(frame);
    InsertMenu(menu, 0, MF_BYPOSITION | MF_POPUP, CreatePopupMenu(), "-");
    EXPECT_EQ(GetMenuOffset(), 11);
    // With the extra item in front every popup moves one place: Report is at position 5 in the
    // plain menu, at 6 now, and so has code 20006. Position 0 is the child's own menu, which is
    // told apart by the result 1.
    EXPECT_EQ(UpdateMenuState(20006), 0) << "Report";
    EXPECT_EQ(UpdateMenuState(20000), 1) << "the child's system menu";
    // Help has moved to position 10 and would need 20010, one past the last code that is handled,
    // so the call changes nothing and returns 0.
    EXPECT_EQ(UpdateMenuState(20010), 0) << "outside the codes: nothing";
}

// ---- Core tables, parser test, bitmaps ----

std::vector<int32_t> g_tables;
// Table number that the fake server refuses; 0 matches none of the tables requested below, so
// everything succeeds.
int32_t g_failingTable = 0;

// Notes the table before choosing the status, so the table that fails is itself part of the
// recorded list. Nothing is stored or read, which leaves order and stopping point as the things
// under test.
void FakeServer(const RepoRequest& request, RepoReply& reply) {
    g_tables.push_back(request.table);
    reply = RepoReply{};
    reply.status = request.table == g_failingTable ? repo_status::NoMemory : repo_status::Ok;
}

TEST_F(FramePartsTest, OrganisationTables_FailingTable_StopsThere) {
    // The entry function is shared by the whole process, so the previous one is kept and put back
    // at the end. Otherwise later tests would talk to the fake.
    RepoServerEntryFn previous = SetRepoServerEntry(FakeServer);
    g_tables.clear();
    g_failingTable = 12;
    EXPECT_EQ(OpenOrganisationTables(), repo_status::NoMemory);
    // Table 12 is the sixth of nine. Its failure is the last request made: 10, 39 and 47 do not
    // follow, and the failing status is returned unchanged.
    EXPECT_THAT(g_tables, testing::ElementsAre(2, 3, 11, 8, 5, 12));
    g_tables.clear();
    EXPECT_EQ(CloseOrganisationTables(), repo_status::NoMemory);
    // Closing goes through the tables in the order of opening, not in reverse, and also stops at
    // the first failure, so the tables after 12 get no close request.
    EXPECT_THAT(g_tables, testing::ElementsAre(2, 3, 11, 8, 5, 12));
    g_tables.clear();
    g_failingTable = 0;
    EXPECT_EQ(OpenOrganisationTables(), 0);
    EXPECT_THAT(g_tables, testing::ElementsAre(2, 3, 11, 8, 5, 12, 10, 39, 47));
    SetRepoServerEntry(previous);
}

TEST_F(FramePartsTest, OrganisationTables_NewOrganisation_OpenAndClose) {
    // Here the requests go to the real repository instead of the fake, so an organisation has to
    // exist before its tables can be opened.
    createOrganisation();
    EXPECT_EQ(OpenOrganisationTables(), 0);
    EXPECT_EQ(CloseOrganisationTables(), 0);
}

TEST_F(FramePartsTest, IsXmlDom4Installed_FollowsTheRegistry) {
    // Relies on a registry without this key at the start of the test; the change to 1 below would
    // prove nothing otherwise.
    EXPECT_EQ(IsXmlDom4Installed(), 0);
    HKEY key = 0;
    // Only the key is created and no value is written to it, so its mere presence counts as
    // installed.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument.4.0\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              0);
    RegCloseKey(key);
    EXPECT_EQ(IsXmlDom4Installed(), 1);
}

// The program records the parser it carries at start-up, so the structure exchange commands find it.
TEST_F(FramePartsTest, TheCarriedXmlParserIsRecordedAsInstalledOnce) {
    ASSERT_EQ(IsXmlDom4Installed(), 0);
    RegisterXmlDomParser();
    EXPECT_EQ(IsXmlDom4Installed(), 1);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument.4.0\\CLSID", 0, KEY_READ, &key), 0);
    char classId[64] = {};
    // The size goes in as the room in the buffer and comes back as the bytes stored, so it is set
    // again before the second query below.
    DWORD size = sizeof classId;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(classId), &size), 0);
    EXPECT_STREQ(classId, "{88D969C0-F192-11D4-A65F-0040963251E5}");
    RegCloseKey(key);
    // A value of its own already there stays.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument.4.0\\CLSID", 0, KEY_ALL_ACCESS, &key), 0);
    // The six bytes are the five characters of "{own}" and the terminator. This stands for a class
    // id that was registered earlier, which a second registration must not overwrite.
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("{own}"), 6), 0);
    RegCloseKey(key);
    RegisterXmlDomParser();
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument.4.0\\CLSID", 0, KEY_READ, &key), 0);
    size = sizeof classId;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(classId), &size), 0);
    EXPECT_STREQ(classId, "{own}");
    RegCloseKey(key);
}

// Each corner pixel has its own colour, so a picture that is mirrored, turned or shifted would
// fail at one of the four samples.
TEST_F(FramePartsTest, StretchBitmap_TwoByTwo_FillsTheRectangleByQuadrant) {
    HDC screen = GetDC(0);
    HDC source = CreateCompatibleDC(screen);
    HBITMAP small = CreateCompatibleBitmap(screen, 2, 2);
    HGDIOBJ oldSource = SelectObject(source, small);
    SetPixel(source, 0, 0, RGB(255, 0, 0));
    SetPixel(source, 1, 0, RGB(0, 255, 0));
    SetPixel(source, 0, 1, RGB(0, 0, 255));
    SetPixel(source, 1, 1, RGB(255, 255, 255));
    // A bitmap can be selected into one device context at a time. It is released here so that
    // StretchBitmap, which is given the bitmap and not a context, can use it.
    SelectObject(source, oldSource);
    DeleteDC(source);

    HDC target = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 40, 40);
    HGDIOBJ oldTarget = SelectObject(target, canvas);
    // The rectangle covers 10 to 29 in both directions, so each source pixel becomes a block of 10
    // by 10: x from 10 to 19 shows the left column, 20 to 29 the right. The samples at 12 and 27
    // lie well inside the blocks, away from their edges.
    StretchBitmap(target, small, 10, 10, 20, 20);
    EXPECT_EQ(GetPixel(target, 12, 12), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target, 27, 12), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(target, 12, 27), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target, 27, 27), RGB(255, 255, 255));
    // The original bitmap goes back first, because a bitmap that is still selected cannot be
    // deleted.
    SelectObject(target, oldTarget);
    DeleteDC(target);
    DeleteObject(canvas);
    DeleteObject(small);
    ReleaseDC(0, screen);
}

// ---- Resources ----

TEST_F(FramePartsTest, Resources_MenuAcceleratorsAndBitmaps) {
    HMENU menu = LoadMenu(instance(), kMainMenuName);
    ASSERT_TRUE(menu);
    // The menu functions address popups by position, so their number and order are as much a part
    // of the contract as their texts.
    EXPECT_EQ(GetMenuItemCount(menu), 10);
    char text[64] = {};
    const char* const popups[] = {"&File", "&Edit", "Repositor&y", "&Process", "&View",
                                  "&Report", "&Table", "F&ormat", "&Window", "&Help"};
    for (int i = 0; i < 10; ++i) {
        GetMenuString(menu, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, popups[i]);
    }
    HMENU edit = GetSubMenu(menu, 1);
    // Items are looked up by position and compared by command id, so inserting or moving an item
    // in the resource breaks these checks even when no id changes.
    EXPECT_EQ(GetMenuItemID(edit, 0), 200u);
    EXPECT_EQ(GetMenuItemID(edit, 1), 201u);
    EXPECT_EQ(GetMenuItemID(edit, 3), 8998u);
    EXPECT_EQ(GetMenuItemID(edit, 4), 202u);
    EXPECT_EQ(GetMenuItemID(edit, 5), 203u);
    EXPECT_EQ(GetMenuItemID(edit, 13), 205u);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 7), 5), 707u);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 9), 1), 904u);
    DestroyMenu(menu);

    HACCEL accelerators = LoadAccelerators(instance(), kAcceleratorsName);
    ASSERT_TRUE(accelerators);
    // The room for 64 entries is more than the 44 expected, so a table that grew a little would
    // show its true count and not be cut off to fit.
    ACCEL entries[64];
    int count = CopyAcceleratorTableA(accelerators, entries, 64);
    EXPECT_EQ(count, 44);
    int ctrlW = -1;
    // Stops at the first match because the table is searched in order: a later entry for the same
    // key does not get its turn. The Ctrl flag is tested as a bit, since other flags may be set
    // beside it.
    for (int i = 0; i < count && ctrlW < 0; ++i)
        if (entries[i].key == 'W' && (entries[i].fVirt & FCONTROL)) ctrlW = entries[i].cmd;
    EXPECT_EQ(ctrlW, 5858) << "the first Ctrl+W selects a row";
    DestroyAcceleratorTable(accelerators);

    HBITMAP splash = LoadBitmap(instance(), kSplashBitmapName);
    ASSERT_TRUE(splash);
    BITMAP info;
    GetObject(splash, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 500);
    EXPECT_EQ(info.bmHeight, 333);
    DeleteObject(splash);
}

// ---- Help bar ----

// Adds a catalogue record of table 52: kind 1 a message (text at 5), kind 0 a menu help (text at 26).
void AddCatalogueRecord(int32_t number, uint8_t kind, const char* text) {
    std::vector<uint8_t> record(120, 0);
    bytes::store_i32(record.data(), 0, number);
    record[4] = kind;
    bytes::store_text(record.data(), kind == 0 ? 26 : 5, kind == 0 ? 94 : 115, text);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 52, 1, 0, record.data()).status, 0);
}

TEST_F(FramePartsTest, HelpBar_ShowsCatalogueTextsByNumberAndTheModeName) {
    // Records already present under these numbers are removed, so the texts found below can only
    // be those added here.
    for (int32_t own : {512, 80}) ASSERT_EQ(RemoveCatalogueMessages(own), 0);
    // Shares number 512 with the message added next. It is there to be passed over: a lookup by
    // number that ignores the kind could return this text.
    AddCatalogueRecord(512, 0, "menu help of 512");
    AddCatalogueRecord(512, 1, "Draws the process");
    AddCatalogueRecord(80, 1, "Not enough memory");
    HWND frame = makeFrame();
    CreateHelpBar(frame);
    ASSERT_TRUE(HelpBarWindow());
    EXPECT_EQ(HelpBarText(), "Advanced Mode");
    // 12 is below 80, so record 12 + 500 = 512 is read. 80 itself is not raised and is looked up
    // as it stands.
    ShowHelpBarText(12);
    EXPECT_EQ(HelpBarText(), "Draws the process") << "ids below 80 are raised by 500; only messages count";
    ShowHelpBarText(80);
    EXPECT_EQ(HelpBarText(), "Not enough memory");
    // 0 is not raised to 500 like other small numbers; it clears the text and brings the mode's
    // name back.
    ShowHelpBarText(0);
    EXPECT_EQ(HelpBarText(), "Advanced Mode");
    // 13 leads to 513, for which this test adds no record. The bar must then fall back to the
    // mode's name and not keep an earlier text.
    ShowHelpBarText(13);
    EXPECT_EQ(HelpBarText(), "Advanced Mode") << "no text: the mode's name";
}

// Two pictures of the help bar as the screen shows it (ShownWindowToImage runs no message loop, as
// none runs while a dialog of the toolkit is up), pixel for pixel.
bool SameImage(const RenderedImage& a, const RenderedImage& b) {
    // Sizes are compared first, so the loops never ask the second image for a pixel it does not
    // have.
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

RenderedImage g_barWhileOpen;
UINT_PTR ShootingFileDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The real hook runs first, because it is what puts the text in the bar. A picture taken
    // before it would show the idle bar.
    const UINT_PTR result = FileDialogHook(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG) g_barWhileOpen = ShownWindowToImage(HelpBarWindow());
    return result;
}

// A dialog's text shows in the help bar on the screen while the dialog is open, even when another
// dialog follows at once, and is gone when it closes: the file dialogs and the create dialogs of a
// new organisation or process (FIRSTDLG, SECONDDLG). Nothing pumps messages between the dialogs.
TEST_F(FramePartsTest, HelpBar_ADialogsTextShowsWhileItIsOpenAndIsGoneWhenItCloses) {
    HWND frame = makeFrame();
    ShowWindow(frame, SW_SHOW);
    CreateHelpBar(frame);
    ASSERT_TRUE(HelpBarWindow());
    UpdateWindow(frame);
    // The reference for all later comparisons, taken after the frame is painted and before any
    // dialog has put a text in the bar.
    const RenderedImage idle = ShownWindowToImage(HelpBarWindow());
    ASSERT_FALSE(idle.empty());
    const auto createDialog = [&](const char* name, int32_t purpose) {
        // The handler is registered before the wizard starts, since the wizard does not return
        // until the dialog is closed. It takes the picture while the dialog is still up and then
        // presses OK to end it.
        presenter_->onDialog(name, [&](HWND dialog) {
            g_barWhileOpen = ShownWindowToImage(HelpBarWindow());
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        NewProcessWizard(frame, purpose, nullptr);
    };
    const auto fileDialog = [&](const char* title) {
        // The cancel is queued in advance, so the file dialog opens, calls its hook and closes
        // without waiting for a user.
        presenter_->cancelFile();
        char file[260] = {};
        OPENFILENAMEA ofn;
        ofn.hwndOwner = frame;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrTitle = title;
        // Without this flag the hook pointer is ignored and no picture would be taken.
        ofn.Flags = OFN_ENABLEHOOK;
        ofn.lpfnHook = ShootingFileDialogHook;
        // The "Open" cases use the save call as well; within this test they differ from "save" by
        // their title alone.
        GetSaveFileNameA(&ofn);
    };
    // The order alternates create dialogs and file dialogs and ends with the same one twice, so a
    // text left over from one dialog would show up in the checks of the next.
    const struct {
        const char* name;
        std::function<void()> run;
    } dialogs[] = {
        {"new organisation", [&] { createDialog(kStartupChoiceTemplate, 0); }},
        {"save", [&] { fileDialog("Save Organization As"); }},
        {"new process", [&] { createDialog(kNewProcessKindTemplate, 1); }},
        {"open", [&] { fileDialog("Open"); }},
        {"open again", [&] { fileDialog("Open"); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        // Emptied before each run, so a dialog that takes no picture fails the check for an empty
        // image and does not pass with the previous picture.
        g_barWhileOpen = RenderedImage();
        d.run();
        ASSERT_FALSE(g_barWhileOpen.empty());
        EXPECT_FALSE(SameImage(g_barWhileOpen, idle)) << "the dialog's text shows while it is open";
        EXPECT_TRUE(SameImage(ShownWindowToImage(HelpBarWindow()), idle)) << "and is gone when it closes";
        // Forces any pending repaint at once. It catches a text that was wiped from the screen but
        // is still stored, as that would return with the next painting.
        UpdateWindow(HelpBarWindow());
        EXPECT_TRUE(SameImage(ShownWindowToImage(HelpBarWindow()), idle)) << "also once the bar is painted again";
    }
}

// The chart windows register their buttons' tips as help texts 63, 54, 60 and the resource chart
// as 62; the system data's catalogue gives each its button's name.
TEST_F(FramePartsTest, HoverTip_ChartToolBarTipsHaveTheirCatalogueTexts) {
    HWND frame = makeFrame();
    CreateHelpBar(frame);
    ASSERT_TRUE(HelpBarWindow());
    const struct {
        int32_t help;
        const char* text;
    } tips[] = {{63, "Print"}, {54, "Preview"}, {60, "Options"}, {62, "Resources"}};
    for (const auto& tip : tips) {
        // All four numbers are below 80, so the records read are 563, 554, 560 and 562. No records
        // are added here; the texts have to come from the catalogue itself.
        ShowHelpBarText(tip.help);
        EXPECT_EQ(HelpBarText(), tip.text) << tip.help;
    }
}

TEST_F(FramePartsTest, HoverTip_PlacedThreePixelsBelowTheWindow) {
    HWND frame = makeFrame();
    ShowWindow(frame, SW_SHOW);
    CreateHelpBar(frame);
    // The window begins at y = 50 and is 20 high, so it ends at 70 and the tip belongs at 73. Its
    // left edge, 40, is also that of the tip.
    HWND target = CreateWindow("Static", "", WS_CHILD | WS_VISIBLE, 40, 50, 30, 20, frame, 0, instance(), nullptr);
    ShowHoverTip(target, 512);
    HWND box = HoverTipWindow();
    ASSERT_TRUE(box);
    RECT rect;
    GetWindowRect(box, &rect);
    POINT corner{rect.left, rect.top};
    // GetWindowRect gives screen coordinates, while the position of the child window is relative
    // to the frame's client area, so the corner is converted before comparing.
    ScreenToClient(frame, &corner);
    EXPECT_EQ(corner.x, 40);
    EXPECT_EQ(corner.y, 73);
    EXPECT_FALSE(IsWindowVisible(box)) << "shown only when its 750 ms timer fires";
    // Sends the timer message by hand, so the test neither waits nor needs a message loop.
    SendMessage(box, WM_TIMER, kHoverTipTimer, 0);
    EXPECT_TRUE(IsWindowVisible(box));
    // Text number 0 hides the tip at once, with no timer in between.
    ShowHoverTip(target, 0);
    EXPECT_FALSE(IsWindowVisible(box));
}

}  // namespace
