// The run-time menu sets: the exact items, ids, separators and grey states of each popup after
// the state changes (no organisation, writable or read-only organisation, a process, a table or
// view window) and per editing mode; the view menus built at start-up; the menu-set commands.
#include "app/diagram/editor_state.h"
#include "app/frame/tests/menu_sets_fixture.h"

#include "app/diagram/model/diagram_state.h"
#include "app/documents/organisation_files.h"
#include "app/documents/predefined_views.h"
#include "app/frame/menu_sets.h"
#include "app/frame/menu_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"
#include "shared/records/view_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// Gives these tests a suite name of their own and adds no state. The usual course of a test is to
// set the state, call open() for the popup, and compare the rendered lines or single ids; where a
// test reads a popup without open(), it is checking what the state code or the start-up did by
// itself.
class MenuSetsTest : public MenuSetsFixture {};

// ---- Top-level popups by state ----

TEST_F(MenuSetsTest, TopLevelPopups_FollowOrganisationAndProcess) {
    // The states are announced through menu codes alone, with no organisation or process opened,
    // so this checks how the bar follows the codes. Each row sends both codes, which keeps it
    // independent of the row before. File and Help are missing from the first list because they
    // stay usable without an organisation.
    struct Case {
        const char* state;
        bool organisation;
        bool process;
        Lines greyed;  // the popups greyed, in menu-bar order
    };
    const Case cases[] = {
        {"no organisation", false, false,
         {"&Edit", "Repositor&y", "&Process", "&View", "&Report", "&Table", "F&ormat", "&Window"}},
        {"organisation, no process: Edit stays greyed", true, false, {"&Edit"}},
        {"organisation and process", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        UpdateMenuState(c.organisation ? menu_code::OrganisationOpened : menu_code::OrganisationClosed);
        UpdateMenuState(c.process ? menu_code::ProcessOpened : menu_code::NoProcess);
        EXPECT_EQ(GreyedTexts(GetMenu(frame_)), c.greyed);
    }
}

// Alt and a letter opens one popup of the menu bar: no two top-level popups share their underlined
// letter, in any editing mode, with an organisation and a process open (Alt+R opens Report).
TEST_F(MenuSetsTest, TopLevelPopups_EachHasAnUnderlinedLetterOfItsOwn_InEveryEditingMode) {
    openOrganisation();
    openProcess("Order");
    // Steps through the integer values from Advanced to ComponentAssembly, so a mode with a value
    // outside that range would not be covered here.
    for (int32_t mode = editing_modes::Advanced; mode <= editing_modes::ComponentAssembly; ++mode) {
        SCOPED_TRACE(mode);
        setMode(mode);
        HMENU bar = GetMenu(frame_);
        std::map<char, std::string> owners;
        for (int position = 0; position < GetMenuItemCount(bar); ++position) {
            // The refresh comes before the title is read, so the text is the one that holds in the
            // current mode.
            open(position);
            char text[64] = {};
            GetMenuString(bar, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
            const char* amp = std::strchr(text, '&');
            ASSERT_TRUE(amp != nullptr && amp[1] != '\0') << text << " has no underlined letter";
            // The letter is folded to lower case because Alt combinations ignore case: "&Report"
            // gives 'r', and "Repositor&y" gives 'y'. The cast to unsigned char is needed because
            // tolower is undefined for negative values.
            const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(amp[1])));
            // emplace leaves an existing entry alone, so on a clash the iterator points at the
            // popup that claimed the letter first and the message can name both.
            const auto [at, added] = owners.emplace(letter, text);
            EXPECT_TRUE(added) << text << " shares Alt+" << letter << " with " << at->second;
        }
        // If no popup claimed the letter, the index operator creates an empty string and the
        // comparison fails, so this also checks that the letter is taken.
        EXPECT_EQ(owners['r'], "&Report");
    }
}

// ---- File ----

TEST_F(MenuSetsTest, FileMenu_WritableOrganisationWithProcess_ShowsTheAdvancedItems) {
    // No editing mode is set, so the list below is the one for the mode the frame starts in.
    // Export Data, Print Preview and Print are grey because no view window is active, although a
    // process is open.
    openOrganisation();
    openProcess("Order Handling");
    const Lines expected = {
        "Ne&w Organization... #101",
        "Open Organi&zation... #102",
        "S&ave Organization As... #103",
        "-",
        "&New Process\tCtrl+N #1100",
        "&Open Process...\tCtrl+O #1101",
        "&Close Process\tCtrl+F4 #1104",
        "&Save Process\tCtrl+S #1102",
        "Sa&ve Process As... #1103",
        "-",
        "Import/&Export >",
        "  Impor&t Processes...\tCtrl+I #109",
        "  Expo&rt Processes...\tCtrl+K #108",
        "  -",
        "  I&mport Data...\tCtrl+M #112",
        "  &Export Data...\tCtrl+E #111 (grey)",
        "  -",
        "  Import/Export &XML >",
        "    Import Zelt &XML ...\tAlt+B #497",
        "    Ex&port Zelt XML...\tAlt+A #498",
        "    -",
        "    Import &From UML ... #4991",
        "    Export To &UML... #5991",
        "    -",
        "    Export To &Monitor... #5992",
        "  -",
        "  Import Mo&nitor Data... #999",
        "  Import &Employees ... #6999",
        "  -",
        "  Import/Export &Structures >",
        "    Import &Structure From UML... #4999",
        "    E&xport Structure To UML... #5999",
        "-",
        "&Delete... #1106",
        "-",
        "Pa&ge Setup... #105",
        "Print Se&tup... #113",
        "Pr&int Preview #106 (grey)",
        "&Print...\tCtrl+P #107 (grey)",
        "M&ultiple Print...\tCtrl+U #2222",
        "-",
        "E&xit #110",
    };
    // The whole popup is compared line by line, so an extra item, a lost separator or a changed
    // order fails as surely as a wrong grey state.
    EXPECT_THAT(RenderMenu(open(menu_popup::File)), ElementsAreArray(expected));
}

// Read-only works in two ways here. The process saves (1102, 1103) and imports such as 109, 112
// and 4999 are gone from the popup, while New Process, Save Organization As and Delete stay and
// are greyed. The System Manager items, 599 and the two extra structure exports come from the
// Integration mode. Close Process is grey because no process is open.
TEST_F(MenuSetsTest, FileMenu_ReadOnlyOrganisationInIntegrationMode_DropsSavesAndImports) {
    openOrganisation(true);
    setMode(editing_modes::Integration);
    const Lines expected = {
        "Ne&w Organization... #101",
        "Open Organi&zation... #102",
        "S&ave Organization As... #103 (grey)",
        "-",
        "Open Organi&zation From System Manager... #7791",
        "Save Organization To System &Manager... #7790 (grey)",
        "-",
        "&New Process\tCtrl+N #1100 (grey)",
        "&Open Process...\tCtrl+O #1101",
        "&Close Process\tCtrl+F4 #1104 (grey)",
        "-",
        "Import/&Export >",
        "  Expo&rt Processes...\tCtrl+K #108",
        "  -",
        "  &Export Data...\tCtrl+E #111 (grey)",
        "  -",
        "  Import/Export &XML >",
        "    Import Zelt &XML ...\tAlt+B #497",
        "    Ex&port Zelt XML...\tAlt+A #498",
        "    -",
        "    Import &From UML ... #4991",
        "    Export To &UML... #5991",
        "    -",
        "    Export To &Monitor... #5992",
        "  -",
        "  Import Mo&nitor Data... #999",
        "  Import &KVL... #599",
        "  -",
        "  Import/Export &Structures >",
        "    E&xport Structure To UML... #5999",
        "    -",
        "    Export Structure To System Mana&ger #32772",
        "    -",
        "    Export Structure as XS&D #32774",
        "-",
        "&Delete... #1106 (grey)",
        "-",
        "Pa&ge Setup... #105",
        "Print Se&tup... #113",
        "Pr&int Preview #106 (grey)",
        "&Print...\tCtrl+P #107 (grey)",
        "M&ultiple Print...\tCtrl+U #2222",
        "-",
        "E&xit #110",
    };
    EXPECT_THAT(RenderMenu(open(menu_popup::File)), ElementsAreArray(expected));
}

TEST_F(MenuSetsTest, FileMenu_ReadOnlyOrganisation_RemovesTheTwoSaveItems) {
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        // The two passes use different file names so that the second does not meet the file of the
        // first.
        openOrganisation(readOnly, readOnly ? "READONLY.ORG" : "WRITABLE.ORG");
        HMENU file = open(menu_popup::File);
        EXPECT_EQ(HasCommand(file, 1102), !readOnly);
        EXPECT_EQ(HasCommand(file, 1103), !readOnly);
        // Close Process stays in both passes, which shows that the popup was filled and that its
        // neighbours were removed on purpose. HasCommand ignores the grey state, so no process is
        // needed.
        EXPECT_TRUE(HasCommand(file, 1104));
        ASSERT_EQ(CloseOrganization(), 0);
    }
}

TEST_F(MenuSetsTest, FileMenu_ItemsFollowOrganisationProcessAndActiveWindow) {
    enum Org { None, Writable };
    // One row per state. The view kind is either a letter or a number, as openView takes it. The
    // window decides the last items: 'T', 'B' and 11 enable Export Data, Print Preview and Print,
    // while 'C' enables the two print items and leaves Export Data (111) grey.
    struct Case {
        const char* state;
        Org org;
        bool process;
        uint8_t viewKind;  // 0: no view window active
        std::vector<UINT> enabled;
        std::vector<UINT> greyed;
    };
    const Case cases[] = {
        {"no organisation", None, false, 0, {101, 102, 7791, 497, 4991, 599, 113, 110},
         {103, 7790, 1100, 1101, 1104, 109, 108, 112, 111, 498, 5991, 5992, 999, 6999, 4999, 5999, 32771, 32772,
          32774, 1106, 105, 106, 107, 2222}},
        {"organisation without a process", Writable, false, 0,
         {103, 7790, 1100, 1101, 109, 112, 498, 999, 32771, 1106, 105, 113, 2222}, {1104, 1102, 1103, 111, 106, 107}},
        {"process and a table window", Writable, true, 'T', {1104, 1102, 1103, 111, 106, 107}, {}},
        {"a table and chart window", Writable, true, 'B', {111, 106, 107}, {}},
        {"a spreadsheet document", Writable, true, 11, {111, 106, 107}, {}},
        {"a chart window", Writable, true, 'C', {106, 107}, {111}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The counter gives each row with an organisation its own file, CASE1.ORG, CASE2.ORG and
        // so on.
        if (c.org == Writable) openOrganisation(false, "CASE" + std::to_string(++n) + ".ORG");
        setMode(editing_modes::Integration);  // shows every item of the popup
        if (c.process) openProcess("Order Handling");
        HWND view = c.viewKind ? openView(c.viewKind) : 0;
        HMENU file = open(menu_popup::File);
        for (UINT id : c.enabled) {
            // Presence is checked as well because IsGreyed is also false for a missing item. The
            // greyed list needs no such check, since IsGreyed is true only for an item that
            // exists.
            EXPECT_TRUE(HasCommand(file, id)) << id;
            EXPECT_FALSE(IsGreyed(file, id)) << id;
        }
        for (UINT id : c.greyed) EXPECT_TRUE(IsGreyed(file, id)) << id;
        // The window and the organisation go before the next row, and the menus are told that no
        // process is current. Otherwise a row without a process or a view would inherit them from
        // the row before.
        if (view) DestroyWindow(view);
        if (c.org == Writable) {
            ASSERT_EQ(CloseOrganization(), 0);
            UpdateMenuState(menu_code::NoProcess);
        }
    }
}

// ---- Edit ----

TEST_F(MenuSetsTest, EditMenu_ItemsFollowTheDiagramEditor) {
    // A selected index of -1 means that nothing is selected. Copy and Delete follow the selection,
    // Paste and Paste Special follow the clipboard, and Undo and Redo stay grey in every row.
    struct Case {
        const char* state;
        bool process;
        int32_t selected;
        bool clipboard;
        Lines greyedItems;
    };
    // The order of the rows matters. The last row expects Paste to be usable although its own
    // clipboard is empty, because the row before it enabled Paste and a refresh without a process
    // leaves the items untouched. Moved or run alone, that row would meet a different starting
    // state.
    const Case cases[] = {
        {"nothing selected, clipboard empty", true, -1, false,
         {"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "Paste &Special\tCtrl+T", "&Delete\tDel"}},
        {"an element selected", true, 40, false, {"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "&Paste\tCtrl+V", "Paste &Special\tCtrl+T"}},
        {"the clipboard holds elements", true, -1, true, {"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "&Copy\tCtrl+C", "&Delete\tDel"}},
        // Without a process the popup is greyed and its items are left as they were.
        {"no process", false, -1, false,
         {"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "&Copy\tCtrl+C", "&Delete\tDel"}},
    };
    openOrganisation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        UpdateMenuState(c.process ? menu_code::ProcessOpened : menu_code::NoProcess);
        // The editor's state is set directly, without creating an element or clipboard data, and
        // the refresh in open() picks it up.
        CurrentDiagram().selectedIndex = c.selected;
        DiagramEditor().clipboardLoaded = c.clipboard;
        EXPECT_EQ(GreyedTexts(open(menu_popup::Edit)), c.greyedItems);
    }
}

// ---- Repository ----

TEST_F(MenuSetsTest, RepositoryMenu_AdvancedMode_ShowsEverySubmenu) {
    // An organisation is enough for this popup: no process is opened, and no line below carries
    // the grey mark. The texts are compared exactly, including double blanks such as those before
    // the id of Chart Of Accounts.
    openOrganisation();
    const Lines expected = {
        "&Organization Data >",
        "  Organization &Info... #300",
        "  L&ocations... #304",
        "  Ca&lendars... #308",
        "  Time &Zones... #305",
        "  &Currencies... #307",
        "  &Resources... #303",
        "  -",
        "  Applica&tions... #501",
        "  -",
        "  Organization &Units... #301",
        "  E&xternal Entities... #302",
        "  C&hart Of Accounts...  #306",
        "  -",
        "  &Roles ...  #506",
        "  E&mployees... #314",
        "  Le&vels...  #507",
        "  -",
        "  &Databases...  #502",
        "  &Operating Systems...  #509",
        "  &Skills...  #503",
        "  &Skill Types...  #504",
        "  -",
        "  Or&ganization tree... #7766",
        "  Location tr&ee... #7767",
        "&Process Data >",
        "  &Tasks... #403",
        "  &External Processes... #404",
        "  -",
        "  Ph&is... #406",
        "  Partner &Interactions... #542",
        "  Phi T&ypes... #405",
        "  Phi &States... #414",
        "  &Media... #409",
        "  -",
        "  &Classifications... #508",
        "  De&lay Reasons... #310",
        "  &Groups ...  #505",
        "  &Authorizations... #312",
        "  -",
        "  Data &Fields... #5001",
        "  Data Str&uctures... #499",
        "  Data Structure T&ree... #620",
        "  -",
        "  &Decisions... #411",
        "  C&hoices... #412",
        "  -",
        "  &User Forms... #6587",
        "  U&ML Models... #6588",
        "  -",
        "  &Exception Causes ...  #7765",
        "  Exception Causes Tr&ee... #7764",
        "&Documentation Data >",
        "  &Policies... #511",
        "  &Business Rules... #512",
        "  &Functions... #513",
        "  P&rocedures... #514",
        "  &Goals... #515",
        "  &Issues... #521",
        "  -",
        "  &Policy tree... #518",
        "  &Procedure tree...  #519",
        "  &Goal tree... #520",
        "&Administrative Functions >",
        "  &Search... #7770",
    };
    EXPECT_THAT(RenderMenu(open(menu_popup::Repository)), ElementsAreArray(expected));
}

TEST_F(MenuSetsTest, RepositoryMenu_ItemsByEditingMode) {
    // Ids that must be in the popup, ids that must not, and texts that depend on the mode. Item
    // 302, for example, reads "E&xternal Entities..." in LineOfVisibility and "&Partner Types... "
    // in ECommerce, with its trailing blank.
    struct Case {
        int32_t mode;
        std::vector<UINT> present;
        std::vector<UINT> absent;
        std::vector<std::pair<UINT, std::string>> texts;
    };
    const Case cases[] = {
        {editing_modes::Fluxten, {7789, 513, 304, 507}, {308, 305, 302, 306, 404, 414, 409, 508, 310, 312, 511, 522, 550},
         {{513, "&Functions..."}}},
        {editing_modes::Tessaway, {522, 302, 306, 414}, {7789, 502, 312, 6587, 550},
         {{501, "Opera&tions..."}}},
        {editing_modes::LineOfVisibility, {502, 509, 312, 511}, {6587, 541, 522}, {{302, "E&xternal Entities..."}}},
        {editing_modes::ECommerce, {541, 306, 310}, {502, 312, 6587}, {{302, "&Partner Types... "}}},
        {editing_modes::Basic, {302, 508, 505}, {306, 507, 310, 502, 312, 541}, {}},
        {editing_modes::Integration, {7789, 550, 551, 552, 553, 554, 513, 6587}, {308, 302, 404, 511, 312},
         {{550, "&Domain"}, {554, "&Queue"}}},
        {editing_modes::ComponentAssembly, {6587, 6588, 302}, {502, 312, 541, 522}, {}},
    };
    openOrganisation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // All rows share one frame and one organisation, so the absent lists also catch items left
        // over from an earlier mode. Item 7789 is expected in Fluxten and must be gone when the
        // next row switches to Tessaway; 541 comes with ECommerce and must go with Basic.
        setMode(c.mode);
        HMENU repository = open(menu_popup::Repository);
        for (UINT id : c.present) EXPECT_TRUE(HasCommand(repository, id)) << id;
        for (UINT id : c.absent) EXPECT_FALSE(HasCommand(repository, id)) << id;
        for (const auto& [id, text] : c.texts) EXPECT_EQ(CommandText(repository, id), text);
        // Documentation Data is expected as the third submenu except in Fluxten and Integration,
        // where the second one is checked to be Process Data. Functions (513) is still required in
        // those two modes, so its presence does not depend on the documentation submenu. The
        // titles are read by position because a submenu has no command id.
        const bool documentation = c.mode != editing_modes::Fluxten && c.mode != editing_modes::Integration;
        char last[64] = {};
        GetMenuString(repository, static_cast<UINT>(documentation ? 2 : 1), last, sizeof last, MF_BYPOSITION);
        EXPECT_STREQ(last, documentation ? "&Documentation Data" : "&Process Data");
    }
}

// ---- Process ----

TEST_F(MenuSetsTest, ProcessMenu_AdvancedModeWithProcedure_ShowsEveryItem) {
    openOrganisation();
    const int32_t id = openProcess("Order Handling", 2);
    // The key 12 makes the process one with a procedure, which is what enables Procedure Report;
    // with 0 the item would be greyed, as the next test shows. The record can only be written once
    // the process is open, and the popup sees it at the refresh in open().
    setProcessRecord(id, 0, 12);
    const Lines expected = {
        "&Process Tree #1350",
        "Process &Hierarchy #1361",
        "Organi&zation Chart #1360",
        "&Info... #1301",
        "Pr&ocedure Report #531",
        "-",
        "Inser&t Objects...\tCtrl+L #1108",
        "-",
        "Trace &Critical Path #1310",
        "Trace P&hi #1318",
        "Trace Classi&fications... #1315",
        "Clea&r Trace #1319",
        "-",
        "Process &Validation >",
        "  &Process Model Validation\tAlt+M #1309",
        "  &Kestrelle Server Validation\tAlt+S #1402",
        "  &Automated Model Validation\tAlt+U #7769",
        "Calc&ulate #1316",
        "&Simulation #1330",
        "&Workflow Export... #1340",
        "&Edit...\tCtrl+D #131",
        "-",
        "Process &Exceptions... #8887",
        "B&usiness Measures >",
        "  E&xpressions #1404",
        "  Business &Measures #1412",
        "  &Locations #1413",
        "  &Data Fields Metrics #1403",
        "  Business M&easure Report #1414",
        "  Business Measure &Validation #1415",
    };
    EXPECT_THAT(RenderMenu(open(menu_popup::Process)), ElementsAreArray(expected));
}

TEST_F(MenuSetsTest, ProcessMenu_ItemsByModeProcessKindAndWorkflowForm) {
    // Absent and greyed are separate expectations. In these rows the mode and byte 628 decide
    // whether an item is in the popup, while a procedure key of 0 or a design flow process leaves
    // the item there and greys it.
    struct Case {
        const char* name;
        int32_t mode;
        uint8_t kind;          // process kind, the diagram type
        uint8_t diagramKind;   // byte 628
        int32_t procedure;     // value at 630
        std::vector<UINT> enabled;
        std::vector<UINT> greyed;
        std::vector<UINT> absent;
        std::vector<std::pair<UINT, std::string>> texts;
    };
    // In Integration, byte 628 picks the workflow items: 0 gives 1400 with 1444, 4 gives 1400 with
    // 1445, and 3 gives 1444 without 1400. The procedure key shows in the first row, where 0 greys
    // 531, and in the Basic row, where 1 enables it.
    const Case cases[] = {
        // A standard process traces its critical path as a generated case does; only a design flow
        // diagram has none.
        {"standard process without procedure", editing_modes::Advanced, 3, 0, 0, {1301, 1318, 1316, 131, 1404, 1310},
         {531}, {1400, 1444, 1409}, {}},
        {"earlier workflow engine", editing_modes::Fluxten, 2, 0, 0, {1400, 1309, 131, 1330, 1340}, {},
         {531, 1310, 1318, 1316, 1444, 1445}, {{1400, "&Fluxten Model"}}},
        {"integration, system-manager form", editing_modes::Integration, 2, 0, 0, {1400, 1444}, {}, {1445, 531, 1316},
         {{1400, "&Drenn Workflow Model\tAlt+Q"}, {1444, "&System Manager Validation\tAlt+N"}}},
        {"integration, integrator form", editing_modes::Integration, 2, 4, 0, {1400, 1445}, {}, {1444},
         {{1445, "Krov&i Validation\tAlt+I"}}},
        {"integration, no workflow model", editing_modes::Integration, 2, 3, 0, {1444}, {}, {1400, 1445}, {}},
        {"basic: no business measures", editing_modes::Basic, 2, 0, 1, {531, 1310}, {}, {1404, 1415, 1409}, {}},
        {"line of visibility, design flow", editing_modes::LineOfVisibility, 4, 0, 0, {1409, 1410, 1411}, {1310}, {},
         {{1409, "Validate &Design Flow\tAlt+D"}, {1411, "Deb&ug Exported File"}}},
    };
    openOrganisation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setMode(c.mode);
        // Each row makes a new process and does not close it, so processes pile up in the
        // organisation. The popup follows the newest one, because openProcess makes it current.
        const int32_t id = openProcess("Order Handling", c.kind);
        setProcessRecord(id, c.diagramKind, c.procedure);
        HMENU process = open(menu_popup::Process);
        for (UINT item : c.enabled) {
            EXPECT_TRUE(HasCommand(process, item)) << item;
            EXPECT_FALSE(IsGreyed(process, item)) << item;
        }
        for (UINT item : c.greyed) EXPECT_TRUE(IsGreyed(process, item)) << item;
        for (UINT item : c.absent) EXPECT_FALSE(HasCommand(process, item)) << item;
        for (const auto& [item, text] : c.texts) EXPECT_EQ(CommandText(process, item), text);
    }
}

// The submenu has no command id, so it is found as the last item of the popup. Its title is
// asserted first, so that the grey check cannot pass on some other item if the order changes. Kind
// 4 comes before kind 2 to show that an enabled submenu is greyed again.
TEST_F(MenuSetsTest, ProcessMenu_DesignFlowSubmenu_EnabledOnlyForDesignFlowDiagrams) {
    openOrganisation();
    setMode(editing_modes::LineOfVisibility);
    for (uint8_t kind : {uint8_t{4}, uint8_t{2}}) {
        // Without the cast the trace would print the uint8_t as a character.
        SCOPED_TRACE(static_cast<int>(kind));
        openProcess("Design", kind);
        HMENU process = open(menu_popup::Process);
        const int last = GetMenuItemCount(process) - 1;
        char text[32] = {};
        GetMenuString(process, static_cast<UINT>(last), text, sizeof text, MF_BYPOSITION);
        ASSERT_STREQ(text, "&DesignFlow");
        EXPECT_EQ(IsGreyedAt(process, last), kind != 4);
    }
}

TEST_F(MenuSetsTest, ProcessMenu_WithoutProcess_GreysEverythingAfterTheHierarchyWindows) {
    openOrganisation();
    HMENU process = open(menu_popup::Process);
    EXPECT_FALSE(IsGreyedAt(process, 0)) << "&Process Tree";
    EXPECT_FALSE(IsGreyedAt(process, 1)) << "Process &Hierarchy";
    EXPECT_FALSE(IsGreyedAt(process, 2)) << "Organi&zation Chart";
    // The loop goes by position to the end of the popup, so submenus and separators must read as
    // greyed too, not only the commands.
    for (int i = 3; i < GetMenuItemCount(process); ++i) EXPECT_TRUE(IsGreyedAt(process, i)) << i;
}

// ---- View ----

TEST_F(MenuSetsTest, ViewMenu_QuickCharts_BuiltAtStartUpFromThePredefinedViews) {
    // The quick charts are numbered from 25000 in menu order, and the count runs on through the
    // nested submenus: Org. Unit Time is 25005, the first classification cost is 25006 and the
    // last chart is 25015. With no process open the charts are greyed one by one and so is the
    // Quick charts line, but the two classification submenus keep their own state. "Quality
    // Control" has a trailing blank in the time group and none in the cost group.
    const Lines expected = {
        "&Gantt Chart #1322 (grey)",
        "&Resource Requirements Chart #1321 (grey)",
        "&Quick charts > (grey)",
        "  Activity Costs #25000 (grey)",
        "  Activity Time #25001 (grey)",
        "  Resource Type Costs #25002 (grey)",
        "  Resource Costs #25003 (grey)",
        "  Resource Time #25004 (grey)",
        "  Org. Unit Time #25005 (grey)",
        "  &Classification Costs >",
        "    Value Added #25006 (grey)",
        "    Quality Control #25007 (grey)",
        "    Workflow #25008 (grey)",
        "    Classification 4 #25009 (grey)",
        "    Classification 5 #25010 (grey)",
        "  &Classification Time >",
        "    Value Added #25011 (grey)",
        "    Quality Control  #25012 (grey)",
        "    Workflow  #25013 (grey)",
        "    Classification 4 #25014 (grey)",
        "    Classification 5 #25015 (grey)",
        "&Custom Chart... #604 (grey)",
        "-",
        "Communication &Diagram #2002 (grey)",
    };
    openOrganisation();
    EXPECT_THAT(RenderMenu(open(menu_popup::View)), ElementsAreArray(expected));
}

TEST_F(MenuSetsTest, ViewMenu_ItemsFollowProcessDiagramTypeAndTableWindow) {
    // Three conditions are mixed here. The quick charts and item 2002 need a process; 1322 and
    // 1321 need one that is not a design flow, kind 4; the custom chart (604) needs only a table
    // window, as the last row shows by enabling it without a process. That all these ids exist is
    // covered by the full listing in the test above.
    struct Case {
        const char* state;
        bool process;
        uint8_t kind;
        bool tableWindow;
        std::vector<UINT> enabled;
        std::vector<UINT> greyed;
    };
    const Case cases[] = {
        {"ordinary diagram", true, 2, false, {1322, 1321, 25000, 25015, 2002}, {604}},
        // A standard process has its Gantt chart (the Activity Schedule shows it): only a design
        // flow has none.
        {"standard process", true, 3, false, {1322, 1321, 25003, 2002}, {604}},
        {"design flow", true, 4, false, {25003, 2002}, {1322, 1321, 604}},
        {"a table window", true, 3, true, {604, 25010, 1322}, {}},
        {"no process", false, 0, true, {604}, {1322, 1321, 25000, 25015, 2002}},
    };
    openOrganisation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        if (c.process)
            openProcess("Order Handling", c.kind);
        else
            UpdateMenuState(menu_code::NoProcess);
        HWND table = c.tableWindow ? openView('T') : 0;
        HMENU view = open(menu_popup::View);
        for (UINT id : c.enabled) EXPECT_FALSE(IsGreyed(view, id)) << id;
        for (UINT id : c.greyed) EXPECT_TRUE(IsGreyed(view, id)) << id;
        // Destroyed so that the next row does not find a table window still active.
        if (table) DestroyWindow(table);
    }
}

// ---- Report ----

TEST_F(MenuSetsTest, ReportMenu_DataMatricesAppendedOnceExceptInBasicMode) {
    openOrganisation();
    openProcess("Order Handling", 2);
    // The lines a refresh adds at the end of the popup, with the separator that leads them.
    const Lines matrices = {
        "-",
        "Data &Matrices >",
        "  Data &Flow Matrix #6001",
        "  Data &Elements Matrix #6002",
        "  &Program Elements Matrix #6003",
        "  Program &Activities Matrix #6004",
    };
    HMENU report = open(menu_popup::Report);
    Lines first = RenderMenu(report);
    // Guards the iterator arithmetic below, which would step in front of the first line if the
    // popup were shorter than the expected tail.
    ASSERT_GE(first.size(), matrices.size());
    EXPECT_EQ(Lines(first.end() - static_cast<std::ptrdiff_t>(matrices.size()), first.end()), matrices);
    EXPECT_EQ(RenderMenu(open(menu_popup::Report)), first) << "a second refresh puts them back once";

    setMode(editing_modes::Basic);
    report = open(menu_popup::Report);
    EXPECT_FALSE(HasCommand(report, 6001));
    // Basic mode must give exactly the first listing without its tail, so the separator has to go
    // along with the submenu.
    EXPECT_EQ(RenderMenu(report), Lines(first.begin(), first.end() - static_cast<std::ptrdiff_t>(matrices.size())));
}

TEST_F(MenuSetsTest, ReportMenu_ItemsFollowTheProcess) {
    openOrganisation();
    // The state with a process comes first, so the second pass shows that enabled items are greyed
    // again. Only the codes are sent; no process is opened.
    for (bool process : {true, false}) {
        SCOPED_TRACE(process ? "process" : "no process");
        UpdateMenuState(process ? menu_code::ProcessOpened : menu_code::NoProcess);
        HMENU report = open(menu_popup::Report);
        for (UINT id : {6001u, 6002u, 6004u, 4096u, 4097u, 4099u}) EXPECT_EQ(IsGreyed(report, id), !process) << id;
        EXPECT_FALSE(IsGreyed(report, 6003)) << "the program elements matrix is left alone";
    }
}

// Needs both the mode and a process of kind 4. The process is opened after the mode is set, and
// the popup is refreshed each time the helper below is called.
TEST_F(MenuSetsTest, ReportMenu_DesignFlowInLineOfVisibility_AddsTheSystemDesignItems) {
    openOrganisation();
    setMode(editing_modes::LineOfVisibility);
    openProcess("Design", 4);
    const Lines expected = {
        "&Standard... #4095",
        "-",
        "&Tasks #4096",
        "&Phis #4097",
        "&Business Rules #4098",
        "&External Entities/Processes #4099",
        "-",
        "Role &Definitions... #1501",
        "Application &Integration Definition #1502",
        "Process &Participant View #1503",
        "System D&esign View #1504",
        "Activity &Matrix #1505",
        "Information &Flow #1506",
        "&All #1507",
    };
    // Refreshes the Report popup and returns the submenu that holds 4095, wherever it stands. Each
    // call is therefore one more refresh, which is what the second expectation relies on. If no
    // submenu matches, the null handle renders as an empty list, because GetMenuItemCount answers
    // -1 for it, and the comparison fails.
    auto documentation = [this] {
        HMENU report = open(menu_popup::Report);
        for (int i = 0; i < GetMenuItemCount(report); ++i)
            if (HMENU sub = GetSubMenu(report, i); sub && HasCommand(sub, 4095)) return sub;
        return HMENU{0};
    };
    EXPECT_THAT(RenderMenu(documentation()), ElementsAreArray(expected));
    EXPECT_THAT(RenderMenu(documentation()), ElementsAreArray(expected)) << "not added twice";

    setMode(editing_modes::Advanced);
    // Leaving the mode takes back everything after the first six lines, including the separator in
    // front of Role Definitions, although the design flow process is still current.
    EXPECT_THAT(RenderMenu(documentation()), ElementsAreArray(Lines(expected.begin(), expected.begin() + 6)));
}

// ---- Table ----

std::vector<uint8_t> LayoutRecord(const char* layout, const char* view, const char* name) {
    namespace lr = records::layout_record;
    std::vector<uint8_t> r(lr::size.bytes, 0);
    records::RecordSpan span(r.data(), lr::size);
    span.set(lr::layout_number, layout);
    span.set(lr::view_number, view);
    span.set(lr::name, name);
    return r;
}

std::vector<uint8_t> CriteriaRecord(const char* view, const char* set, const char* item, const char* name) {
    namespace cs = records::criteria_set_record;
    std::vector<uint8_t> r(cs::size.bytes, 0);
    records::RecordSpan span(r.data(), cs::size);
    span.set(cs::view_number, view);
    span.set(cs::set_number, set);
    span.set(cs::item_number, item);
    // The name is stored by offset, as 36 bytes from byte 12, unlike the other values, which go in
    // through the field definitions.
    bytes::store_text(r.data(), 12, 36, name);
    return r;
}

TEST_F(MenuSetsTest, TableMenu_ActiveTableView_ListsItsLayoutsAndFilters) {
    ViewTablesStandIn tables({
        {35,
         {LayoutRecord("001", "007", "Standard"), LayoutRecord("004", "007", "Costs only"),
          LayoutRecord("002", "008", "Other view")}},
        {38,
         {CriteriaRecord("007", "003", "HHH", "Late orders"), CriteriaRecord("007", "003", "001", "an item"),
          CriteriaRecord("007", "012", "HHH", "Big customers"), CriteriaRecord("007", "500", "HHH", "Highlight"),
          CriteriaRecord("009", "001", "HHH", "Other view")}},
    });
    openOrganisation();
    openView('T', "007");
    UpdateMenuState(menu_code::TableViewActive);
    // The view lists come from the shipped view file.
    const Lines expected = {
        "Repository &Organization Data >",
        "  Organisation Units #21001",
        "  Resources #21002",
        "  Currencies #21003",
        // The repository's process data has views of its own (greyed for want of any before).
        "Repository &Process Data >",
        "  Tasks #21006",
        "  Phis #21007",
        "  Decisions #21008",
        "P&rocess Data > (grey)",
        "  Response Entities #21004",
        "  Activity Schedule #21005",
        "  Activities #21047",
        "-",
        "&Select Layout >",
        "  Standard #23001",
        "  Costs only #23004",
        "&Define Layout... #23000",
        "&Format Table... #602",
        "So&rt... #601",
        "Filter &Table >",
        "  Late orders #24003",
        "  Big customers #24012",
        "&Filters... #24000",
        "F&ormulas... #606",
        "Pr&int Special... #605",
        "-",
        "Table &Grids... #603",
    };
    EXPECT_THAT(RenderMenu(open(menu_popup::Table)), ElementsAreArray(expected));
}

TEST_F(MenuSetsTest, TableMenu_TableViewItemsNeedTheFlagAndATableWindow) {
    // The flag is the state set by TableViewActive and cleared by NoTableView. The view items need
    // both the flag and a table window, while Print Special looks at the window alone: 'B' without
    // the flag enables it, and 'C' with the flag does not.
    struct Case {
        const char* state;
        bool flag;
        uint8_t viewKind;
        bool viewItemsEnabled;
        bool printSpecialEnabled;
    };
    const Case cases[] = {
        {"flag and table window", true, 'T', true, true},
        {"flag, chart window only", true, 'C', false, false},
        {"table window without the flag", false, 'B', false, true},
        {"neither", false, 0, false, false},
    };
    // One layout and one filter for view 007, the number openView uses by default. Without them
    // Select Layout and Filter Table would be greyed for being empty, and the first row would
    // fail.
    ViewTablesStandIn tables({{35, {LayoutRecord("001", "007", "Standard")}},
                              {38, {CriteriaRecord("007", "003", "HHH", "Late orders")}}});
    openOrganisation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        UpdateMenuState(c.flag ? menu_code::TableViewActive : menu_code::NoTableView);
        HWND view = c.viewKind ? openView(c.viewKind) : 0;
        HMENU table = open(menu_popup::Table);
        // Positions 4 to 10 run from Select Layout to Formulas, and two of them are submenus
        // without an id, hence the check by position. Print Special follows at 11 and is checked
        // by its id, as it obeys another rule.
        for (int position = 4; position <= 10; ++position)
            EXPECT_EQ(IsGreyedAt(table, position), !c.viewItemsEnabled) << position;
        EXPECT_EQ(IsGreyed(table, 605), !c.printSpecialEnabled);
        if (view) DestroyWindow(view);
    }
}

TEST_F(MenuSetsTest, TableMenu_ListsWithoutEntries_AreGreyed) {
    namespace vd = records::view_definition;
    // A single view in group 1 with bit 0x80 set, so it is listed under Repository Process Data
    // and the other two view lists stay empty.
    std::vector<uint8_t> tasks(vd::size.bytes, 0);
    records::RecordSpan span(tasks.data(), vd::size);
    span.set(vd::view_number, "031");
    span.set(vd::name, "Tasks");
    span.set(vd::view_group, uint8_t{1});
    span.set(vd::chart_kind, uint8_t{0x80});
    ViewTablesStandIn tables({{33, {tasks}}, {35, {}}, {38, {}}});
    ASSERT_EQ(UpdateMenuState(menu_code::Startup), 0);
    openOrganisation();
    // A process is opened so that the third list can only be grey for want of entries, not for
    // want of a process.
    openProcess("Order Handling");
    HMENU table = open(menu_popup::Table);
    EXPECT_TRUE(IsGreyedAt(table, 0)) << "no organisation views";
    EXPECT_FALSE(IsGreyedAt(table, 1)) << "one process view";
    EXPECT_TRUE(IsGreyedAt(table, 2)) << "no views of the process, though a process is open";

    openView('T', "007");
    UpdateMenuState(menu_code::TableViewActive);
    table = open(menu_popup::Table);
    EXPECT_TRUE(IsGreyedAt(table, 4)) << "the view has no layouts";
    EXPECT_TRUE(IsGreyedAt(table, 8)) << "nor filters";
    EXPECT_FALSE(IsGreyedAt(table, 5)) << "Define Layout stays";
}

TEST_F(MenuSetsTest, TableMenu_ViewListsBuiltFromListedViewDefinitionsInOrder) {
    namespace vd = records::view_definition;
    // Builds a view definition with just the fields that decide its place: the group picks the
    // submenu (0 organisation data, 1 repository process data, 2 process data), bit 0x80 of the
    // chart kind makes it listed, and the order sorts it within the submenu.
    auto definition = [](const char* number, const char* name, uint8_t group, uint8_t chartKind, int32_t order) {
        std::vector<uint8_t> r(vd::size.bytes, 0);
        records::RecordSpan span(r.data(), vd::size);
        span.set(vd::view_number, number);
        span.set(vd::name, name);
        span.set(vd::view_group, group);
        span.set(vd::chart_kind, chartKind);
        span.set(vd::order, order);
        return r;
    };
    // The records are given out of order on purpose. Units (10) must come before Employees (20),
    // and Times (2) before Phis (3). Hidden has order 5 and would lead its group, but its chart
    // kind 0x01 lacks bit 0x80; Units with 0x81 has the bit and is listed.
    ViewTablesStandIn tables({{33,
                               {definition("012", "Employees", 0, 0x80, 20), definition("003", "Units", 0, 0x81, 10),
                                definition("020", "Hidden", 0, 0x01, 5), definition("031", "Tasks", 1, 0x80, 1),
                                definition("040", "Phis", 2, 0x80, 3), definition("041", "Times", 2, 0x80, 2)}}});
    ASSERT_EQ(UpdateMenuState(menu_code::Startup), 0);
    const Lines expected = {
        "Repository &Organization Data >",
        "  Units #21003",
        "  Employees #21012",
        "Repository &Process Data >",
        "  Tasks #21031",
        "P&rocess Data >",
        "  Times #21041",
        "  Phis #21040",
    };
    // Read without open(), so this is the popup as start-up left it. That is why Process Data is
    // not grey here although no process is open. Only the leading lines are compared; the rest of
    // the popup belongs to other tests.
    const Lines all = RenderMenu(TopLevelPopup(menu_popup::Table));
    EXPECT_EQ(Lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

// ---- Format, Window and Help ----

TEST_F(MenuSetsTest, FormatMenu_PrinterGridNeedsAProcess) {
    // An organisation alone is not enough for item 707, and the same popup is refreshed again
    // after a process is opened to see it change.
    openOrganisation();
    EXPECT_TRUE(IsGreyed(open(menu_popup::Format), 707));
    openProcess("Order Handling");
    EXPECT_FALSE(IsGreyed(open(menu_popup::Format), 707));
}

TEST_F(MenuSetsTest, HelpMenu_ShowsHelpAndTheAboutItemOnce) {
    const Lines expected = {"Norvik Velmora Kestrelle &Help #902", "&About Norvik Velmora Kestrelle #904"};
    EXPECT_THAT(RenderMenu(open(menu_popup::Help)), ElementsAreArray(expected));
    // The second refresh must give the same two lines, so an item put in during the first one may
    // not be added again.
    EXPECT_THAT(RenderMenu(open(menu_popup::Help)), ElementsAreArray(expected));
}

// ---- The menu-set commands ----

TEST_F(MenuSetsTest, MenuSetCommands_ReachTheirViewEntriesOnlyWhenTheyApply) {
    // The view entries are reached when they show something; a code that names nothing does not.
    struct Case {
        // A row says whether the code should lead to something visible. Every code must return 0,
        // even one that does nothing, so the return value cannot tell the two apart and the test
        // watches for a message box or the layout dialog instead.
        const char* name;
        int32_t code;
        bool tableWindow;
        bool reached;
    };
    // The quick-chart codes are 25000 plus the index of the chart. With charts up to index 15,
    // 25015 still shows something, while 25016 and 25099 name no chart and are ignored. Code 23000
    // depends on the active window: the same code is listed once without a table window and once
    // with it.
    const Case cases[] = {
        {"first quick chart", 25000, false, true},
        {"last quick chart", 25015, false, true},
        {"beyond the quick charts", 25016, false, false},
        {"end of the quick-chart codes", 25099, false, false},
        {"define layout without a table window", 23000, false, false},
        {"define layout of the active table window", 23000, true, true},
        {"filters of a window that is no view frame", 24000, true, false},
        {"open a table or chart view", 21003, false, true},
        {"a code between the ranges", 22000, false, false},
        {"beyond the popups", 20010, false, false},
    };
    openOrganisation();
    bool layoutDialog = false;
    // Notes that the layout dialog appeared and answers it with Cancel, so that the call that
    // opened it can return to the test.
    presenter_->onDialog("DEFTABLE", [&](HWND dialog) {
        layoutDialog = true;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND table = c.tableWindow ? openView('T') : 0;
        // Cleared after the window is created, so that only what the code itself brings up counts
        // for this row.
        presenter_->clear();
        layoutDialog = false;
        EXPECT_EQ(UpdateMenuState(c.code), 0);
        EXPECT_EQ(!presenter_->boxes().empty() || layoutDialog, c.reached);
        if (table) DestroyWindow(table);
    }
}

TEST_F(MenuSetsTest, Release_DestroysTheViewMenusAndForgetsTheQuickCharts) {
    // The handles are taken before the release, since the submenus can no longer be looked up
    // afterwards. IsMenu then tells whether the menus were really destroyed or merely detached
    // from their popups.
    HMENU quickCharts = GetSubMenu(TopLevelPopup(menu_popup::View), 2);
    ASSERT_TRUE(IsMenu(quickCharts));
    HMENU views = GetSubMenu(TopLevelPopup(menu_popup::Table), 0);
    EXPECT_EQ(UpdateMenuState(menu_code::Release), 0);
    EXPECT_FALSE(IsMenu(quickCharts));
    EXPECT_FALSE(IsMenu(views));
    EXPECT_EQ(PredefinedViewCount(), 0);
    presenter_->clear();
    // 25003 is the code of Resource Costs while the views are loaded. With a count of zero it must
    // still return 0 and show nothing.
    EXPECT_EQ(UpdateMenuState(25003), 0);
    EXPECT_TRUE(presenter_->boxes().empty()) << "no quick charts after the release";
}

TEST_F(MenuSetsTest, StateChanges_KeepSubmenuItemsCurrentForTheirAccelerators) {
    // Ctrl+I, Ctrl+M and Alt+A find their items in submenus without any popup being opened.
    struct Case {
        int32_t code;
        bool greyed;
    };
    const Case cases[] = {{menu_code::OrganisationOpened, false}, {menu_code::OrganisationClosed, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UpdateMenuState(c.code);
        // The popup is taken with TopLevelPopup and not with open(), which would refresh it and
        // hide a state code that failed to update the nested items. An accelerator works without
        // any popup being opened, so the state code alone has to keep them right.
        for (UINT id : {109u, 112u, 498u}) EXPECT_EQ(IsGreyed(TopLevelPopup(menu_popup::File), id), c.greyed) << id;
    }
}

TEST_F(MenuSetsTest, PopupCodes_WithMaximisedChild_RefreshThePopupAfterTheOffset) {
    openOrganisation();
    HMENU bar = GetMenu(frame_);
    // Imitates a maximised MDI child, whose system menu Windows places at the left end of the
    // frame's menu bar. Every popup moves one position to the right, so File is found at 1 instead
    // of 0.
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, CreatePopupMenu(), "-");
    HMENU file = GetSubMenu(bar, 1);
    // File is emptied first, so that finding item 101 afterwards proves that this popup was
    // refilled and not one of its neighbours.
    ClearMenu(file);
    EXPECT_EQ(UpdateMenuState(menu_code::FirstPopup + 1), 0);
    EXPECT_TRUE(HasCommand(file, 101)) << "code 20001 refreshed File, at position 1 behind the child's menu";
    // Position 0 now belongs to the child's menu, which is none of the frame's popups, and the
    // answer is 1 instead of the 0 that a refresh gives.
    EXPECT_EQ(UpdateMenuState(menu_code::FirstPopup), 1);
}

}  // namespace
