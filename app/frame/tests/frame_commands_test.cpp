// The frame's command dispatch: which entry each id reaches, the ids that do nothing, the results
// the commands give, the editing-mode commands, the organisation commands' requests, and the
// accelerator table "OruACC".
#include "app/diagram/diagram_painting.h"
#include "app/frame/tests/frame_command_fixture.h"

#include "app/base/code_page_support.h"
#include "app/base/frame_state.h"
#include "app/base/host_value_hook.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/object_dialogs.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/documents/predefined_views.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/testing/field_tree_driver.h"
#include "app/frame/frame_resources.h"
#include "app/frame/menu_sets.h"
#include "app/frame/organisation_commands.h"
#include "app/frame/sheet_launchers.h"
#include "app/objectpages/process/process_pages.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/editing_mode.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/table_windows.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/profile.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using FrameCommandTest = FrameCommandFixture;

struct Reach {
    WORD id;
    const char* fragment;  // a piece of the box the entry shows
};

// Each id, sent with no organisation open, shows the box of the entry it reaches.
const Reach kReaches[] = {
    // File
    {7791, "Failed to connect to System Manager"},  // the server's tools are not set up here
    {111, "There is no table to export"},
    // Edit, Format
    {5511, "Data Server Error No: 13"},  // the drawing sets: no option table without an organisation
    {703, "Data Server Error No: 13"},  // the time scale sets: no option table without an organisation
    {60, "Data Server Error No: 13"},  // the Gantt bar sets: no option table without an organisation
    // Repository
    {308, "No organization is open."},  // without an organisation the calendar tables are missing (status 13)
    // Process
    {7769, "There is no open process to validate."},
    {131, "Data Server Error No: 1"},  // the process data dialog finds no code lists without an organisation
    {1415, "Business Measures are Ok"},  // without an organisation there are no measures to check
    {1322, "The Gantt chart"},
    {1360, "There are no organization units to show in a chart."},
    // Report, Table
    {4093, "\"Comparison Report\""},
    {4094, "\"Redesign Report\""},
    {4096, "There is no open process to report on."},
    {4097, "There is no open process to report on."},
    {4098, "No organization is open."},
    {4099, "There is no open process to report on."},
    // The router, through the table and through its own ranges
    {300, "Data Server Error No:"},  // the organisation information needs an organisation
    {302, "No organization is open."},  // nor the organisation units
    {313, "Data Server Error No: 1"},  // the policies dialog (functions) cannot lock its tables without an organisation
    {303, "Data Server Error No: 1"},  // resources, allocations and conditions cannot lock their tables either
    {305, "Data Server Error No: 1"},  // time zones and servers cannot lock their tables without an organisation
    {306, "No organization is open."},  // nor the accounts
    {307, "No organization is open."},  // nor the currencies
    {312, "Data Server Error No: 1"},  // authorizations and external processes cannot lock their tables either
    {314, "Data Server Error No: 1"},  // the employee sheet cannot lock its tables without an organisation
    {402, "Data Server Error No: 1"},
    {404, "Data Server Error No: 1"},  // cannot lock its tables without an organisation
    {405, "Data Server Error No: 1"},  // cannot lock its tables without an organisation
    {406, "Data Server Error No: 1"},  // cannot lock its tables without an organisation
    {411, "Data Server Error No: 1"},
    {412, "Data Server Error No: 1"},  // cannot lock its tables without an organisation
    {414, "Data Server Error No: 1"},  // cannot lock its tables without an organisation
    {501, "Data Server Error No: 1"},  // the application sheet cannot lock its tables without an organisation
    {506, "Data Server Error No: 1"},  // the roles sheet cannot lock its tables without an organisation
    {511, "Data Server Error No: 1"},  // the goal sheet cannot lock its tables without an organisation
    {512, "Data Server Error No: 1"},
    {513, "Data Server Error No: 1"},
    {514, "Data Server Error No: 1"},  // the procedure sheet cannot lock its tables without an organisation
    {515, "Data Server Error No: 1"},  // the goal sheet cannot lock its tables without an organisation
    {521, "Data Server Error No: 1"},  // the goal sheet cannot lock its tables without an organisation
    {522, "Data Server Error No: 1"},
    {531, "The procedure report"},
    {542, "Data Server Error No: 1"},  // cannot lock its tables without an organisation
    {543, "Data Server Error No: 1"},  // the partner interface pool cannot lock its tables either
    // Without an organisation these dialogs cannot lock their tables: they say so and end.
    {550, "Data Server Error No: 1"},
    {551, "Data Server Error No: 1"},
    {552, "Data Server Error No: 1"},
    {553, "Data Server Error No: 1"},
    {530, "Data Server Error No: 1"},
    {554, "Data Server Error No: 1"},
    {301, "Data Server Error No: 1"},
    {569, "Data Server Error No: 1"},
    {403, "Data Server Error No: 1"},
    {701, "No organization is open."},  // nor the option table of the preference sets
    {1302, "No organization is open."},  // the process data dialog cannot open its tables (status 13)
    {1305, "Data Server Error No: 1"},
    {5001, "Data Server Error No: 1"},
    {6587, "Data Server Error No: 1"},
    {6588, "Data Server Error No: 1"},
};

// The criteria, custom chart and totals print commands act on the active table view: without one
// they show nothing.
TEST_F(FrameCommandTest, TableViewCommands_WithoutATableView_ShowNothing) {
    for (int32_t id : {602, 604, 605}) {
        SCOPED_TRACE(id);
        presenter_->clear();
        command(id);
        EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    }
}

TEST_F(FrameCommandTest, Commands_EachReachesItsEntry) {
    for (const Reach& r : kReaches) {
        SCOPED_TRACE(r.id);
        presenter_->clear();
        command(r.id);
        EXPECT_TRUE(shown(r.fragment)) << testing::PrintToString(texts());
    }
}

// Without an open design flow the design-flow export and the system-design documents do nothing;
// the dump asks for its file and ends quietly when cancelled.
TEST_F(FrameCommandTest, DesignFlowCommands_WithoutADesignFlow_ShowNothing) {
    for (int32_t id : {1410, 1500, 1507, 1514}) {
        SCOPED_TRACE(id);
        presenter_->clear();
        command(id);
        EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    }
    EXPECT_TRUE(presenter_->fileRequests().empty());
    command(1411);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_FALSE(presenter_->fileRequests()[0].save);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// The monitor data import and the export to the monitor ask for their files first; cancelled
// there, they end quietly.
TEST_F(FrameCommandTest, MonitorCommands_AskForTheirFiles) {
    command(999);
    command(5992);
    ASSERT_EQ(presenter_->fileRequests().size(), 2u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Select Workflow Monitor Data File");
    EXPECT_EQ(presenter_->fileRequests()[1].title, "Export To Monitor");
    EXPECT_TRUE(presenter_->fileRequests()[1].save);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// The data import opens its wizard at the table type and the employee import asks for its file;
// both end quietly when cancelled there.
TEST_F(FrameCommandTest, ImportCommands_OpenTheWizardAndTheEmployeeFile) {
    command(112);
    EXPECT_THAT(presenter_->dialogsShown(), testing::ElementsAre("#300"));
    command(6999);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Open Employee Text File");
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// The standard documentation report opens "Documentation Report" ("CALCDOC"); Cancel ends it quietly.
TEST_F(FrameCommandTest, DocumentationCommand_OpensTheDocumentationReportDialog) {
    int dialogs = 0;
    presenter_->onDialog("CALCDOC", [&](HWND dialog) {
        ++dialogs;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(4095);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// Preview with no window to preview does nothing; Multiple Print opens "Print Batch", whose cancel
// prints nothing.
TEST_F(FrameCommandTest, PrintCommands_PreviewWithoutAWindowIsSilent_MultiplePrintOpensPrintBatch) {
    int batches = 0;
    presenter_->onDialog("#144", [&](HWND dialog) {
        ++batches;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    for (WORD id : {WORD{106}, WORD{2235}}) {
        presenter_->clear();
        command(id);
        EXPECT_TRUE(texts().empty()) << id << testing::PrintToString(texts());
    }
    command(2222);
    EXPECT_EQ(batches, 1);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// The business-measure commands open the measures library's dialogs; the report, with no
// organisation to read the measures of, ends without a word.
TEST_F(FrameCommandTest, MeasureCommands_OpenTheMeasureDialogs) {
    const struct {
        WORD id;
        const char* dialog;
    } cases[] = {{1403, "METRIC"}, {1412, "BUSMEASURE"}, {1413, "LOCATION"}, {1416, "SENSOR"}, {1414, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        presenter_->clear();
        const size_t before = presenter_->dialogsShown().size();
        command(c.id);
        const std::vector<std::string> opened(presenter_->dialogsShown().begin() + static_cast<std::ptrdiff_t>(before),
                                              presenter_->dialogsShown().end());
        EXPECT_EQ(opened, c.dialog ? std::vector<std::string>{c.dialog} : std::vector<std::string>{});
        EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    }
}

// The process exceptions command runs the exceptions library's dialog (ended here with Cancel).
TEST_F(FrameCommandTest, ProcessExceptions_OpensTheExceptionsDialog) {
    const size_t before = presenter_->dialogsShown().size();
    command(8887);
    const std::vector<std::string> opened(presenter_->dialogsShown().begin() + static_cast<std::ptrdiff_t>(before),
                                          presenter_->dialogsShown().end());
    EXPECT_EQ(opened, std::vector<std::string>{"#113"});
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// The sensors dialog's field tree is the host's expression tree in path mode: a field the user
// clicks comes back as its path from the structure, and names the new sensor.
TEST_F(FrameCommandTest, SensorsDialog_AFieldClickedInTheTreeBecomesTheSensorsField) {
    createOrganisation();
    const auto field = [](int32_t key, const char* name, uint8_t type) {
        std::vector<uint8_t> r(348, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = type;
        return r;
    };
    ASSERT_EQ(addOrgRecord(58, field(501, "Order", 4)), 0);
    ASSERT_EQ(addOrgRecord(58, field(502, "Amount", 1)), 0);
    std::vector<uint8_t> member(222, 0);
    bytes::store_i32(member.data(), 0, 7);
    bytes::store_i32(member.data(), 4, 501);
    bytes::store_i32(member.data(), 8, 502);
    bytes::store_i32(member.data(), 12, 1);
    ASSERT_EQ(addOrgRecord(59, member), 0);
    std::vector<std::string> rows;
    std::string path, name;
    presenter_->onDialog("SENSOR", [&](HWND dialog) {
        HWND type = GetDlgItem(dialog, 107);
        SendMessageA(type, CB_SETCURSEL, static_cast<WPARAM>(SendMessageA(type, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("FIELD"))), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(107, CBN_SELCHANGE), static_cast<LPARAM>(type));
        rows = field_tree_driver::Lines(tree_kind::Expression);
        EXPECT_TRUE(field_tree_driver::ChooseLine(tree_kind::Expression, "    Amount"));
        char text[200] = {};
        GetDlgItemTextA(dialog, 109, text, sizeof text);
        path = text;
        GetDlgItemTextA(dialog, 101, text, sizeof text);
        name = text;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(1416);
    EXPECT_EQ(rows, (std::vector<std::string>{"Order", "    Amount"}));
    EXPECT_EQ(path, "Order.Amount");
    EXPECT_EQ(name, "Order_Amount");
}

// The UML exchange reaches the process XML library: the import asks for the kind of UML diagram;
// the export, with an organisation open, starts with the export options of the process XML export.
TEST_F(FrameCommandTest, UmlCommands_ReachTheProcessXmlLibrary) {
    int umlDialogs = 0, optionDialogs = 0;
    presenter_->onDialog("#1001", [&](HWND dialog) {
        ++umlDialogs;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    presenter_->onDialog("#1000", [&](HWND dialog) {
        ++optionDialogs;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(4991);
    EXPECT_EQ(umlDialogs, 1);
    command(5991);
    EXPECT_EQ(optionDialogs, 0);  // no organisation: nothing to export
    createOrganisation();
    command(5991);
    EXPECT_EQ(optionDialogs, 1);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// The data-structure tree and the three procedure trees open the tree dialog, with or without an
// organisation (without one its tree is empty).
TEST_F(FrameCommandTest, TreeCommands_OpenTheStructureListDialog) {
    std::vector<std::string> captions;
    presenter_->onDialog("STRUCTLIST", [&](HWND dialog) {
        char text[64] = {};
        GetWindowTextA(dialog, text, sizeof text);
        captions.push_back(text);
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    for (WORD id : {620, 518, 519, 520}) command(id);
    EXPECT_EQ(captions, (std::vector<std::string>{"Data Structure Tree", "Function Policy Tree", "Function Procedure Tree",
                                                  "Goal Tree"}));
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// The structure commands reach the UML bridge library: the import asks for its model file; the
// export, with no organisation to read the structures of, ends before asking.
TEST_F(FrameCommandTest, StructureCommands_ReachTheUmlBridge) {
    command(4999);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Import Structures From UML Model");
    command(5999);
    EXPECT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// The design-flow commands act on the process shown, in the line-of-visibility mode: validation
// reports the result, the export asks for its ".adf" file (cancelled: nothing written or said).
TEST_F(FrameCommandTest, DesignFlowCommands_RunOnTheShownProcess) {
    createOrganisation();
    const int32_t id = newProcess("Order Flow", 4);
    ASSERT_EQ(SaveProcess(id, false), 0);
    makeProcessWindow(id);
    SetEditingMode(5);
    presenter_->clear();
    command(1409);
    EXPECT_THAT(texts(), testing::ElementsAre("The design flow is valid."));
    presenter_->clear();
    command(1410);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_TRUE(presenter_->fileRequests()[0].save);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// A menu command whose dialog or window is not there says so under the name of its own dialog, the
// name the user chose it by; the others here say what they found. This fixture runs without
// start-up's installers, so the Gantt chart and the comparison and redesign reports say so here;
// with them (the census test) they open. Run with an organisation and a saved process shown, in the
// editing mode whose menus hold the item (0 advanced).
TEST_F(FrameCommandTest, NotAvailableNotices_NameTheCommandsOwnDialog) {
    struct Case {
        WORD id;
        const char* text;
        int32_t choice = 8;  // the editing mode's choice code: 8 advanced, 5 line of visibility, 3 integration
    } cases[] = {
        // File
        // The export and the imports are built: with a process shown they ask for the processes to
        // be closed first, naming them.
        {108, "Close all open processes before using this command.\r\nStill open: Order Handling."},
        {109, "Close all open processes before using this command.\r\nStill open: Order Handling."},
        {999, "Close all open processes before using this command.\r\nStill open: Order Handling."},
        // Edit and Process: the automated validation runs the model checks of the process shown.
        {7769, "There are no errors in the process model of Order Handling."},
        // View
        {1322, "The Gantt chart is not available in this version."},
        // The quick charts run their query; this fixture has no view tables to read the fields from.
        {25000, "View File Error"},
        {25012, "View File Error"},
        // Report
        {4093, "The dialog \"Comparison Report\" is not available in this version."},
        {4094, "The dialog \"Redesign Report\" is not available in this version."},
        // The documentation reports of a process without tasks, phis, rules or external parties ask
        // for no file.
        {4096, "There are no tasks in this process."},
        {4097, "There are no phis in this process."},
        {4098, "No business rules are used in this process."},
        {4099, "There are no external entities or external processes in this process."},
    };
    createOrganisation();
    const int32_t id = newProcess("Order Handling");
    ASSERT_EQ(SaveProcess(id, false), 0);
    makeProcessWindow(id);
    BuildPredefinedViewList();  // the quick charts, as the menus build them at start-up
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SetEditingMode(c.choice);
        presenter_->clear();
        command(c.id);
        EXPECT_THAT(texts(), testing::ElementsAre(c.text));
    }
    EXPECT_TRUE(presenter_->fileRequests().empty());
    // The notes headers open their dialog; cancelled, it says nothing.
    SetEditingMode(8);
    presenter_->clear();
    command(8889);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    ASSERT_FALSE(presenter_->dialogsShown().empty());
    EXPECT_EQ(presenter_->dialogsShown().back(), "NOTESHEADERS");
    // The data structures tree opens its editor (template 1001) over the organisation.
    presenter_->clear();
    const size_t editors = presenter_->dialogsShown().size();
    command(499);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    ASSERT_EQ(presenter_->dialogsShown().size(), editors + 1);
    EXPECT_EQ(presenter_->dialogsShown().back(), "#1001");
    // The data import opens its wizard at the table type; cancelled there, it says nothing.
    presenter_->clear();
    const size_t shown = presenter_->dialogsShown().size();
    command(112);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    ASSERT_EQ(presenter_->dialogsShown().size(), shown + 1);
    EXPECT_EQ(presenter_->dialogsShown().back(), "#300");
    // The resource requirements chart asks for its resource; cancelled, it opens nothing.
    SetEditingMode(0);
    presenter_->clear();
    command(1321);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    EXPECT_THAT(presenter_->dialogsShown(), testing::Contains("RESOURCES"));
    FreePredefinedViewList();
}

// The simulation report commands open their dialogs (cancelled here), and each item of Report > Data
// Matrices opens the matrix its text names.
TEST_F(FrameCommandTest, ReportCommands_OpenTheirDialogs_EachMatrixItemOpensTheMatrixItNames) {
    InstallSimulationReports();  // as the frame's start-up does
    createOrganisation();
    const int32_t id = newProcess("Order Handling");
    ASSERT_EQ(SaveProcess(id, false), 0);
    makeProcessWindow(id);
    const struct {
        WORD id;
        const char* dialog;
    } dialogs[] = {{4000, "CREATE_REPORT"}, {4006, "CREATE_REPORT"}, {4054, "CREATE_REPORT"}, {4080, "CALC_AVERAGE"},
                   {4090, "IMPROVEMENT"},   {4091, "IMPROVEMENT"},   {4092, "IMPROVEMENT"}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.id);
        presenter_->clear();
        const size_t before = presenter_->dialogsShown().size();
        command(d.id);
        EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
        ASSERT_EQ(presenter_->dialogsShown().size(), before + 1);
        EXPECT_EQ(presenter_->dialogsShown().back(), d.dialog);
    }
    const struct {
        WORD id;
        const char* item;
        const char* title;
    } matrices[] = {{6001, "Data &Flow Matrix", "Data Flow Matrix"},
                    {6002, "Data &Elements Matrix", "Data Element Matrix"},
                    {6003, "&Program Elements Matrix", "Program Field Matrix"},
                    {6004, "Program &Activities Matrix", "Program Activities Matrix"}};
    HMENU report = CreatePopupMenu();
    MenuContext context;
    context.mode = 1;
    context.processOpen = true;
    RefreshReportMenu(report, context);
    for (const auto& m : matrices) {
        SCOPED_TRACE(m.id);
        char item[64] = {};
        GetMenuStringA(report, m.id, item, sizeof item, MF_BYCOMMAND);
        EXPECT_STREQ(item, m.item);
        presenter_->clear();
        const int32_t views = OpenViewCount();
        command(m.id);
        EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
        ASSERT_EQ(OpenViewCount(), views + 1);
        HWND matrix = GetWindow(OpenViewAt(views), GW_CHILD);
        char name[64] = {};
        GetClassNameA(matrix, name, sizeof name);
        EXPECT_STREQ(name, m.title);
    }
    DestroyMenu(report);
    SetReportWindowHooks({});
}

// The integration-server commands of the integration editing mode open the library's dialogs; without
// the server's tools the organisation dialogs tell that they cannot connect and end before they show.
TEST_F(FrameCommandTest, IntegrationServerCommands_OpenTheirDialogs) {
    createOrganisation();
    SetEditingMode(3);
    for (WORD id : {7791, 7790, 7789}) command(id);
    EXPECT_THAT(presenter_->dialogsShown(), testing::ElementsAre("#1002"));
    EXPECT_THAT(texts(), testing::ElementsAre("Failed to connect to System Manager", "Failed to connect to System Manager"));
}

// The user's path through the expressions: 1404 opens "Expressions", an equation is written on the
// keypad, checked and added; opened again it is listed with its formula, and 1406 finds it valid.
TEST_F(FrameCommandTest, Expressions1404_StoresAnEquationThat1406FindsValid) {
    auto click = [](HWND d, int id) { SendMessage(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(d, id))); };
    createOrganisation();
    const int32_t id = newProcess("Order Handling");
    ASSERT_EQ(SaveProcess(id, false), 0);
    makeProcessWindow(id);
    char caption[64] = {};
    presenter_->onDialog("EQUATION", [&](HWND d) {
        GetWindowText(d, caption, sizeof caption);
        SetDlgItemText(d, 101, "Margin");
        SetFocus(GetDlgItem(d, 104));
        for (int key : {367, 309, 362}) click(d, key);  // 7 + 2
        click(d, 206);                                    // Check
        click(d, 201);                                    // Add
        click(d, IDCANCEL);
    });
    command(1404);
    EXPECT_STREQ(caption, "Expressions");
    EXPECT_THAT(texts(), testing::ElementsAre("No Errors"));
    std::string formula;
    LRESULT listed = 0;
    presenter_->onDialog("EQUATION", [&](HWND d) {
        listed = SendDlgItemMessage(d, 101, CB_GETCOUNT, 0, 0);
        SendDlgItemMessage(d, 101, CB_SETCURSEL, 0, 0);
        SendMessage(d, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), 0);
        char text[512] = {};
        GetDlgItemText(d, 104, text, sizeof text);
        formula = text;
        click(d, IDCANCEL);
    });
    command(1404);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(formula, " 7 + 2 ");
    presenter_->clear();
    command(1406);
    EXPECT_TRUE(presenter_->boxes().empty()) << testing::PrintToString(texts());
    // An equation of the process without an expression is wrong.
    uint8_t empty[172] = {};
    bytes::store_i32(empty, 0, 7);
    bytes::store_i32(empty, 59, id);
    ASSERT_EQ(WriteRepoRecordLocked(1, 102, empty), 0);
    command(1406);
    EXPECT_THAT(texts(), testing::ElementsAre("There are wrong equations"));
}

// 597 shows no box: it reaches the element-identifier check, the process name dialog retitled.
TEST_F(FrameCommandTest, ElementIdentifierCheck597_ReachesTheDrawIdDialog) {
    char caption[64] = {};
    presenter_->onDialog("PATDESC", [&caption](HWND dialog) {
        GetWindowText(dialog, caption, sizeof caption);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(597);
    EXPECT_STREQ(caption, "Validate Bad Draw Id");
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(FrameCommandTest, PrinterSetup_ShowsThePageSetupOfTheProgramsPrinterOverTheFrame) {
    presenter_->cancelPageSetup();
    command(113);
    ASSERT_EQ(presenter_->pageSetupRequests().size(), 1u);
    EXPECT_EQ(presenter_->pageSetupRequests()[0].owner, frame_);
    EXPECT_EQ(presenter_->pageSetupRequests()[0].initial.printer, "PDF");
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

TEST_F(FrameCommandTest, OrganisationCommands_WithoutOrganisation_DoNothing_WithOne_ReachTheirEntries) {
    const Reach cases[] = {
        {7790, "Failed to connect to System Manager"},
    };
    for (const Reach& r : cases) {
        presenter_->clear();
        command(r.id);
        EXPECT_TRUE(presenter_->boxes().empty()) << r.id;
    }
    // The data structures tree opens its editor (template 1001) only over an organisation.
    command(499);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    createOrganisation();
    for (const Reach& r : cases) {
        presenter_->clear();
        command(r.id);
        EXPECT_TRUE(shown(r.fragment)) << r.id;
    }
    presenter_->clear();
    command(499);
    EXPECT_EQ(presenter_->dialogsShown(), std::vector<std::string>{"#1001"});
}

// With an organisation the export asks for its sections; which notes to take only where the
// organisation has notes of the workflow kind.
TEST_F(FrameCommandTest, ExportZeltXml_WithAnOrganisation_AsksForItsSectionsAndNotesOnlyWhereThereAreTwoKinds) {
    command(498);
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    createOrganisation();
    command(498);
    EXPECT_EQ(presenter_->dialogsShown(), std::vector<std::string>{"#1000"});
    const std::string notes = "<Notes><Note-1>basic</Note-1><Note4>workflow</Note4></Notes>";
    HGLOBAL block = NewTextBlock(notes);
    ASSERT_NE(StoreNewLongText(&block, static_cast<int32_t>(notes.size() + 1), 0), 0);
    GlobalFree(block);
    command(498);
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"#1000", "#102"}));
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(FrameCommandTest, IdsWithoutEffect_ShowNothingAndTheRouterOnesReturnZero) {
    const WORD router[] = {309, 311, 407, 410, 415, 517, 523, 529, 532, 539, 544, 549, 555, 568,
                           581, 596, 705, 706, 1303, 1304, 1311, 1314, 1320, 1324, 2003, 2004, 2006, 5002, 6590, 6600};
    for (WORD id : router) {
        presenter_->clear();
        EXPECT_EQ(command(id), 0) << id;
        EXPECT_TRUE(presenter_->boxes().empty()) << id;
        EXPECT_TRUE(presenter_->dialogsShown().empty()) << id;
    }
    // Report numbers without a report, and ids that nothing handles.
    const WORD idle[] = {4008, 4009, 4012, 4013, 4014, 4015, 4016, 4017, 4027, 4044, 4047, 4049, 4055, 1417, 6005, 9};
    for (WORD id : idle) {
        presenter_->clear();
        command(id);
        EXPECT_TRUE(presenter_->boxes().empty()) << id;
    }
}

TEST_F(FrameCommandTest, ReplaceAndInsertObjects_OpenTheirDialogs) {
    createOrganisation();
    makeProcessWindow(newProcess("Order Handling"), 0);
    command(206);
    HWND replace = FindReplaceDialog();
    ASSERT_NE(replace, HWND{});
    char caption[64] = {};
    GetWindowTextA(replace, caption, sizeof caption);
    EXPECT_STREQ(caption, "Find/Replace");
    command(206);
    EXPECT_EQ(FindReplaceDialog(), replace) << "one Find/Replace dialog at a time";
    command(1108);
    ASSERT_FALSE(presenter_->dialogsShown().empty());
    EXPECT_EQ(presenter_->dialogsShown().back(), "PICKSHAPES");
    EXPECT_TRUE(presenter_->boxes().empty());
    ResetFindReplaceForTests();
}

TEST_F(FrameCommandTest, CommunicationDiagram_OpensItsWindowOverTheCurrentProcess) {
    createOrganisation();
    makeProcessWindow(newProcess("Order Handling"), 0);
    const int32_t before = OpenViewCount();
    command(2002);
    ASSERT_EQ(OpenViewCount(), before + 1);
    char title[64] = {};
    GetWindowTextA(OpenViewAt(before), title, sizeof title);
    EXPECT_STREQ(title, "Communication Diagram");
    EXPECT_TRUE(presenter_->boxes().empty()) << testing::PrintToString(texts());
}

// File > Print Preview and Print reach the communication diagram's own print while it is the
// active window: its preview opens, and its print asks for a printer, instead of a notice that
// printing is not available.
TEST_F(FrameCommandTest, CommunicationDiagram_PrintAndPreviewReachItsOwnPrint) {
    createOrganisation();
    makeProcessWindow(newProcess("Order Handling"), 0);
    command(2002);
    presenter_->clear();
    command(106);
    EXPECT_TRUE(presenter_->boxes().empty()) << testing::PrintToString(texts());
    HWND preview = PrintPreviewWindow();
    ASSERT_NE(preview, HWND{});
    char title[80] = "";
    GetWindowTextA(preview, title, sizeof title);
    EXPECT_EQ(std::string(title).rfind("Print Preview - Page 1 of ", 0), 0u) << title;
    DestroyWindow(preview);

    char device[256] = "";
    GetProfileStringA("windows", "device", "", device, sizeof device);
    WriteProfileStringA("windows", "device", "Office,winspool");
    presenter_->clear();
    command(107);
    WriteProfileStringA("windows", "device", device[0] ? device : nullptr);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No Printer Installed");
}

// Process > Calculate says what it worked out, and for a figure it could not work out, why.
TEST_F(FrameCommandTest, Calculate_SaysWhatItFoundAndWhyAFigureIsMissing) {
    createOrganisation();
    makeProcessWindow(newProcess("Order Handling"), 0);
    presenter_->clear();
    command(1316);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text,
              "Tasks: 0\nDecisions: 0\nCost: none, because no task has a role assigned (the task's staff page "
              "assigns one).\nLead time (elapsed durations, as the simulation times a task without a role): none, because "
              "the critical path from the process's start reaches no finish.\nLead time (working durations, as the "
              "simulation times a task with a role): none, because the critical path from the process's start reaches no "
              "finish.");

    // A process without a start date, as the process XML import files one, is told that reason.
    std::vector<uint8_t> record(734, 0);
    ASSERT_EQ(ReadOpenProcessRecord(CurrentProcessId(), record.data()), 0);
    std::fill(record.begin() + 496, record.begin() + 511, uint8_t{0});
    ASSERT_EQ(WriteOpenProcessRecord(CurrentProcessId(), record.data()), 0);
    presenter_->clear();
    command(1316);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_THAT(presenter_->boxes()[0].text,
                testing::EndsWith("\nLead time (elapsed durations, as the simulation times a task without a role): none, "
                                  "because the process has no start date.\nLead time (working durations, as the simulation "
                                  "times a task with a role): none, because the process has no start date."));
}

TEST_F(FrameCommandTest, Results_AsTheCommandsGiveThem) {
    struct Case {
        WORD id;
        LRESULT result;
    } cases[] = {{105, 0}, {2222, 0}, {1108, 0}, {4080, 0}, {4000, 0}, {4093, 0}, {6001, 0}, {707, 0}, {708, 0}};
    for (const Case& c : cases) EXPECT_EQ(command(c.id), c.result) << c.id;

    createOrganisation();
    const int32_t id = newProcess("Order Handling");
    makeProcessWindow(id, 77);
    EXPECT_EQ(command(1104), 77) << "Close Process answers what the process window answers";
}

TEST_F(FrameCommandTest, EditingModeCommands_SetTheModeOfTheirChoice) {
    struct Case {
        WORD id;
        int32_t mode;
    } cases[] = {{570, 5}, {571, 5}, {572, 1}, {573, 6}, {574, 2}, {575, 3},
                 {576, 4}, {577, 7}, {578, 0}, {579, 5}, {580, 5}};
    for (const Case& c : cases) {
        OrgValues().editingMode = 99;
        EXPECT_EQ(command(c.id), 0) << c.id;
        EXPECT_EQ(CurrentEditingMode(), c.mode) << c.id;
    }
}

TEST_F(FrameCommandTest, EditingModeDialog_OkSetsTheChosenMode_CancelKeepsIt) {
    SetEditingMode(8);
    presenter_->onDialog(kEditingModeTemplate, [](HWND d) {
        EXPECT_EQ(IsDlgButtonChecked(d, 642), BST_CHECKED) << "the current mode is selected";
        char text[64] = "";
        GetDlgItemTextA(d, 6431, text, sizeof text);
        EXPECT_STREQ(text, "Line of Visibility Mode");
        CheckDlgButton(d, 642, BST_UNCHECKED);
        CheckDlgButton(d, 6431, BST_CHECKED);
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    command(401);
    EXPECT_EQ(CurrentEditingMode(), 3);

    presenter_->onDialog(kEditingModeTemplate, [](HWND d) {
        CheckDlgButton(d, 6431, BST_UNCHECKED);
        CheckDlgButton(d, 6424, BST_CHECKED);
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    command(401);
    EXPECT_EQ(CurrentEditingMode(), 3);
}

// Without an organisation the unit sheet cannot lock its tables: it says so and ends.
TEST_F(FrameCommandTest, Command516_ShowsTheDebugBoxThenTheUnitSheet) {
    command(516);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Orgunit Not Step");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Debuging");
    EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_NE(presenter_->boxes()[1].text.find("Data Server Error No: 1"), std::string::npos);
}

TEST_F(FrameCommandTest, Command301_WithAnOrganisation_OpensTheUnitSheet) {
    createOrganisation();
    presenter_->onDialog("ORGUSAMPLE", [](HWND sheet) { SendMessage(sheet, WM_COMMAND, IDCANCEL, 0); });
    command(301);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"ORGUSAMPLE"}));
}

TEST_F(FrameCommandTest, Command1301_WithAProcessShown_OpensTheProcessSetOfTheTabbedDialog) {
    createOrganisation();
    makeProcessWindow(newProcess("Order Handling"), 0);
    std::vector<std::string> tabs;
    presenter_->onDialog("SAMPLESpat", [&](HWND dialog) {
        HWND tab = GetDlgItem(dialog, 109);
        const int n = static_cast<int>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[40] = {};
            TCITEMA item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            tabs.push_back(text);
        }
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(1301);
    EXPECT_TRUE(presenter_->boxes().empty()) << testing::PrintToString(texts());
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"SAMPLESpat"}));
    ASSERT_FALSE(tabs.empty());
    EXPECT_EQ(tabs.front(), "General");
}

TEST_F(FrameCommandTest, Command1302_WithAProcessShown_OpensTheProcessDataDialog) {
    createOrganisation();
    makeProcessWindow(newProcess("Order Handling"), 0);
    int selected = -1;
    std::string name;
    presenter_->onDialog("SAMPLESpat", [&](HWND dialog) {
        selected = static_cast<int>(SendDlgItemMessageA(dialog, 109, TCM_GETCURSEL, 0, 0));
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char text[64] = {};
            if (GetDlgItem(child, 9002) && GetDlgItemTextA(child, 240, text, sizeof text) > 0) name = text;
        }
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(1302);
    EXPECT_TRUE(presenter_->boxes().empty()) << testing::PrintToString(texts());
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"SAMPLESpat"}));
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(name, "Order Handling");
}

TEST_F(FrameCommandTest, Command304_WithAnOrganisation_OpensTheLocationsDialog) {
    createOrganisation();
    presenter_->onDialog("LOCATION", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    command(304);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"LOCATION"}));
}

TEST_F(FrameCommandTest, Commands553And554_WithAnOrganisation_OpenTheNodeAndQueueManagers) {
    createOrganisation();
    for (const char* name : {"NODE", "QUEUE"})
        presenter_->onDialog(name, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    command(553);
    command(554);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"NODE", "QUEUE"}));
}

TEST_F(FrameCommandTest, Command314_WithAnOrganisation_OpensTheEmployeeSheet) {
    createOrganisation();
    presenter_->onDialog("EMPLSAMPLE", [](HWND sheet) { SendMessage(sheet, WM_COMMAND, IDCANCEL, 0); });
    command(314);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"EMPLSAMPLE"}));
}

TEST_F(FrameCommandTest, Command506_WithAnOrganisation_OpensTheRolesSheet) {
    createOrganisation();
    presenter_->onDialog("HUMRESSAMPLE", [](HWND sheet) { SendMessage(sheet, WM_COMMAND, IDCANCEL, 0); });
    command(506);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"HUMRESSAMPLE"}));
}

TEST_F(FrameCommandTest, Command403_WithAnOrganisation_OpensTheTaskSheet) {
    createOrganisation();
    presenter_->onDialog("TASKALLSAMPLE", [](HWND sheet) { SendMessage(sheet, WM_COMMAND, IDCANCEL, 0); });
    command(403);
    EXPECT_THAT(texts(), testing::ElementsAre());
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"TASKALLSAMPLE"}));
}

TEST_F(FrameCommandTest, ListCommands_WithAnOrganisation_OpenTheirDialogs) {
    createOrganisation();
    const struct {
        WORD id;
        const char* tpl;
    } cases[] = {{512, "POLICYLIST"}, {513, "POLICYLIST"}, {313, "POLICYLIST"}, {305, "TIMEZONE"}, {402, "SERVER"},
                 {501, "RESSAMPLE"}, {7764, "#1008"}, {7767, "#1008"}, {1350, "#1008"}, {603, "GRIDLINES"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        presenter_->clear();
        presenter_->onDialog(c.tpl, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
        const size_t before = presenter_->dialogsShown().size();
        command(c.id);
        EXPECT_TRUE(presenter_->boxes().empty());
        ASSERT_EQ(presenter_->dialogsShown().size(), before + 1);
        EXPECT_EQ(presenter_->dialogsShown().back(), c.tpl);
    }
}

// The object dialogs below the frame open the library's lists through what the frame installs: the
// notification page's data fields list and employee sheet,
// and the Role dialog's sheet of the row's type.
TEST_F(FrameCommandTest, ObjectDialogSheets_OpenTheLibrarysListsForTheObjectDialogs) {
    createOrganisation();
    EXPECT_EQ(ReadHostValue(6), -1);
    InstallObjectDialogSheets();
    // The pages read the program's own settings: 6 is always 1, the no-repository setting 7 always 0.
    EXPECT_EQ(ReadHostValue(6), 1);
    EXPECT_EQ(ReadHostValue(7), 0);
    EXPECT_FALSE(NoRepositorySetting());
    presenter_->onDialog("FIELDSADD", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    presenter_->onDialog("EMPLSAMPLE", [](HWND sheet) { SendMessage(sheet, WM_COMMAND, IDCANCEL, 0); });
    const NotificationPageServices& notification = CurrentNotificationPageServices();
    ASSERT_NE(notification.openPickSheet, nullptr);
    notification.openPickSheet(frame_, 1);
    notification.openPickSheet(frame_, 6);
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"FIELDSADD", "EMPLSAMPLE"}));
    EXPECT_TRUE(texts().empty());

    presenter_->clear();
    presenter_->onDialog("HUMRESSAMPLE", [](HWND sheet) { SendMessage(sheet, WM_COMMAND, IDCANCEL, 0); });
    presenter_->onDialog("ROLE", [](HWND dialog) {
        HWND types = GetDlgItem(dialog, 1011);
        SendMessage(types, CB_SETCURSEL, 1, 0);  // "Role"
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1011, CBN_SELCHANGE), static_cast<LPARAM>(types));
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1030, BN_CLICKED), 0);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    int32_t key = 0;
    OpenRoleDialog(frame_, &key);
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"FIELDSADD", "EMPLSAMPLE", "ROLE", "HUMRESSAMPLE"}));
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(key, 0);
}

// The process pages' buttons open the library's sheets through what the frame installs.
TEST_F(FrameCommandTest, ProcessPageSheets_OpenTheLibrarysSheetsForTheProcessPages) {
    createOrganisation();
    InstallObjectDialogSheets();
    const struct {
        int32_t button;
        const char* tpl;
    } cases[] = {{824, "ORGUSAMPLE"}, {825, "HUMRESSAMPLE"}, {1332, "POLICYLIST"}, {1030, "EMPLSAMPLE"},
                 {10301, "FIELDSADD"}, {1330, "SERVER"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        presenter_->clear();
        presenter_->onDialog(c.tpl, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
        const size_t before = presenter_->dialogsShown().size();
        EXPECT_TRUE(OpenProcessPageSheet(frame_, c.button));
        ASSERT_EQ(presenter_->dialogsShown().size(), before + 1);
        EXPECT_EQ(presenter_->dialogsShown().back(), c.tpl);
        EXPECT_TRUE(texts().empty());
    }
    EXPECT_FALSE(OpenProcessPageSheet(frame_, 610));
}

TEST_F(FrameCommandTest, CodeListCommands_WithAnOrganisation_OpenTheCodeListsDialog) {
    createOrganisation();
    const struct {
        WORD id;
        const char* tpl;
    } cases[] = {{507, "CODENEW"}, {502, "CODENEW"}, {509, "CODENEW"}, {503, "CODENEW"}, {504, "CODENEW"},
                 {409, "MEDIA"},   {508, "CODENEW"}, {310, "CODENEW"}, {505, "CODENEW"}, {7765, "CODENEW"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        presenter_->clear();
        presenter_->onDialog(c.tpl, [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
        const size_t before = presenter_->dialogsShown().size();
        command(c.id);
        EXPECT_TRUE(presenter_->boxes().empty());
        ASSERT_EQ(presenter_->dialogsShown().size(), before + 1);
        EXPECT_EQ(presenter_->dialogsShown().back(), c.tpl);
    }
}

// Whatever the shell answers below 32, the catalogue's error 1061 is shown at the owner.
constexpr const char* kHelpNotOpenedText =
    "The help file Norvik_Velmora_Kestrelle_Help.chm in the program's folder could not be opened.";

TEST_F(FrameCommandTest, Help_WithoutHelpFile_ShowsCatalogueError1061) {
    command(902);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, kHelpNotOpenedText);
    EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONMASK, MB_ICONSTOP);
}

// With the help file in place but no program on the system to show it, the shell says so in its own
// notice and the command then shows error 1061 as for any other failure.
TEST_F(FrameCommandTest, Help_NoProgramToShowIt_TheShellsNoticeThenError1061) {
    const std::string help = BesideTestProgram("Norvik_Velmora_Kestrelle_Help.chm");
    TempFolder empty;
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    struct Cleanup {
        std::string help, path;
        ~Cleanup() {
            std::filesystem::remove(help);
            setenv("PATH", path.c_str(), 1);
        }
    } cleanup{help, savedPath};
    std::ofstream(help) << "help";
    setenv("PATH", empty.path().c_str(), 1);
    command(902);
    ASSERT_EQ(presenter_->boxes().size(), 2u) << testing::PrintToString(texts());
    EXPECT_EQ(presenter_->boxes()[0].caption, "Open");
    EXPECT_EQ(presenter_->boxes()[0].text, "No program is installed to open \"" + help + "\".");
    EXPECT_EQ(presenter_->boxes()[1].text, kHelpNotOpenedText);
}

TEST_F(FrameCommandTest, Imports_UnsupportedCodePage_RefusedWithTheLocaleMessage) {
    struct Case {
        WORD id;
        const char* entry;
    } cases[] = {{497, "process XML"}, {4991, "from UML"}, {599, "workflow definitions"}};
    SetActiveCodePage(1251);
    for (const Case& c : cases) {
        presenter_->clear();
        command(c.id);
        ASSERT_EQ(presenter_->boxes().size(), 1u) << c.id;
        EXPECT_EQ(presenter_->boxes()[0].text, kUnsupportedLocaleText);
        EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONMASK, MB_ICONSTOP);
    }
    SetActiveCodePage(1255);
    for (const Case& c : cases) {
        presenter_->clear();
        const size_t asked = presenter_->fileRequests().size();
        command(c.id);
        // The process XML and workflow-definition imports are built: they ask for their file; the
        // UML import for the kind of UML diagram.
        if (c.id == 497 || c.id == 599)
            EXPECT_EQ(presenter_->fileRequests().size(), asked + 1);
        else if (c.id == 4991)
            EXPECT_EQ(presenter_->dialogsShown(), std::vector<std::string>{"#1001"});
        else
            EXPECT_TRUE(shown(c.entry)) << c.id;
    }
}

// The workflow-definition import asks for the KVL file, then where the new organisation goes, and
// writes it there.
TEST_F(FrameCommandTest, ImportKvl_AsksForTheFileThenBuildsTheOrganisation) {
    const std::filesystem::path previous = std::filesystem::current_path();
    const std::string kvl = orgFile("defs.kvl");
    std::ofstream(kvl) << "CODEPAGE 1252\nNODE 'Phoenix'\n\tOPERATING_SYSTEM HPUX\nEND 'Phoenix'\n";
    presenter_->answerFile(kvl);
    presenter_->answerFile(orgFile("Sales"));
    command(599);
    std::filesystem::current_path(previous);  // the save dialog changes it
    ASSERT_EQ(presenter_->fileRequests().size(), 2u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Import KVL");
    ASSERT_EQ(presenter_->fileRequests()[0].filters.size(), 1u);
    EXPECT_EQ(presenter_->fileRequests()[0].filters[0].patterns, std::vector<std::string>{"*.kvl"});
    EXPECT_EQ(presenter_->fileRequests()[1].title, "Save Organization");
    ASSERT_EQ(texts().size(), 1u) << testing::PrintToString(texts());
    EXPECT_EQ(texts()[0].rfind("The KVL file was imported into the new organisation in " + orgFile("Sales") + " (0 processes).", 0), 0u)
        << texts()[0];
    EXPECT_TRUE(std::filesystem::is_regular_file(orgFile("Sales/Sales.org")));
}

// The process XML import asks for the document first; cancelled, it ends without a word.
TEST_F(FrameCommandTest, ImportXml_AsksForTheDocument) {
    command(497);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Open XML File");
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

TEST_F(FrameCommandTest, StructureCommands_WithoutXmlParser_ShowTheParserMessageOnly) {
    for (WORD id : {32771, 32772, 32774}) {
        presenter_->clear();
        command(id);
        EXPECT_THAT(texts(), testing::ElementsAre("MS XML Parser should be installed at first.")) << id;
    }
}

TEST_F(FrameCommandTest, ImportMonitorData_WhileAProcessIsCurrent_ShowsMessage65) {
    createOrganisation();
    newProcess("Order Handling");
    command(999);
    EXPECT_THAT(texts(), testing::ElementsAre(catalogueText(65) + "\r\nStill open: Order Handling."));
}

TEST_F(FrameCommandTest, GridAndSensorToggles_FlipTheCheckAndTheOption) {
    // The sensor markers' painter stands in for the one the business measures will install.
    const SensorMarksPainter before = SetSensorMarksHook([](HDC) {});
    struct Case {
        WORD id;
        int32_t (*option)();
    } cases[] = {{707, PrinterGridOption}, {708, VerticalGridOption}, {1405, ShowSensorsOption}};
    for (const Case& c : cases) {
        const int32_t before = c.option();
        command(c.id);
        EXPECT_EQ(c.option(), before ? 0 : 8) << c.id;
        command(c.id);
        EXPECT_EQ(c.option(), before) << c.id;
    }
    HMENU menu = GetMenu(frame_);
    const UINT state = GetMenuState(menu, 708, MF_BYCOMMAND);
    if (state != 0xFFFFFFFFu) {
        EXPECT_EQ((state & MF_CHECKED) != 0, VerticalGridOption() != 0);
    }
    SetSensorMarksHook(before);
}

TEST_F(FrameCommandTest, ShowSensors_WithoutSensorMarkers_SaysSoAndStaysOff) {
    const SensorMarksPainter before = SetSensorMarksHook(nullptr);
    SetShowSensorsOption(0);
    command(1405);
    EXPECT_THAT(texts(), testing::ElementsAre("Show Sensors is not available in this version."));
    EXPECT_EQ(ShowSensorsOption(), 0);
    SetSensorMarksHook(before);
}

// ---- The organisation commands pass their requests ----

std::vector<int32_t> g_requests;
int32_t RecordRequest(int32_t request) {
    g_requests.push_back(request);
    return 0;
}

TEST_F(FrameCommandTest, OpenOrganisation_ByNotificationCode_PassesItsRequest) {
    OrganisationCommandHooks hooks;
    hooks.organizationFileCommand = RecordRequest;
    const OrganisationCommandHooks previous = SetOrganisationCommandHooks(hooks);
    struct Case {
        WORD code;
        int32_t request;
    } cases[] = {{1, 101}, {0, 1}};
    for (const Case& c : cases) {
        g_requests.clear();
        command(102, c.code);
        EXPECT_THAT(g_requests, testing::ElementsAre(c.request)) << c.code;
    }
    SetOrganisationCommandHooks(previous);
    EXPECT_FALSE(Organisation().open);
}

// ---- The accelerator table ----

std::vector<WPARAM> g_commands;
LRESULT RecordCommands(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) g_commands.push_back(wParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class AcceleratorTest : public FrameCommandFixture {
protected:
    void SetUp() override {
        FrameCommandFixture::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordCommands;
        wc.lpszClassName = "AcceleratorTarget";
        RegisterClassA(&wc);
        target_ = CreateWindowExA(0, "AcceleratorTarget", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, instance(),
                                  nullptr);
        table_ = LoadAccelerators(instance(), kAcceleratorsName);
        ASSERT_NE(table_, 0u);
        g_commands.clear();
    }
    void feed(UINT message, int key) {
        PostMessageA(target_, message, static_cast<WPARAM>(key), 0);
        MSG m;
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
        }
    }
    // The command the key sends with the modifier held (0 for none).
    WPARAM press(int modifier, int key) {
        if (modifier) feed(WM_KEYDOWN, modifier);
        g_commands.clear();
        MSG m;
        m.hwnd = target_;
        m.message = modifier == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN;
        m.wParam = static_cast<WPARAM>(key);
        TranslateAccelerator(target_, table_, &m);
        if (modifier) feed(WM_KEYUP, modifier);
        return g_commands.empty() ? 0 : g_commands.front();
    }
    HWND target_ = 0;
    HACCEL table_ = 0;
};

TEST_F(AcceleratorTest, OruAcc_KeysSendTheirCommandsAsAccelerators) {
    struct Case {
        int modifier;
        int key;
        WORD command;
    } cases[] = {
        {VK_MENU, '0', 499},      {VK_MENU, '1', 571},      {VK_MENU, '2', 577},      {VK_MENU, '3', 573},
        {VK_MENU, '4', 576},      {VK_MENU, '5', 575},      {VK_MENU, '6', 578},      {VK_CONTROL, 'A', 207},
        {VK_MENU, 'A', 498},      {VK_MENU, 'B', 497},      {VK_CONTROL, 'C', 8998},  {VK_CONTROL, 'D', 131},
        {VK_MENU, 'D', 1409},     {VK_CONTROL, 'E', 111},   {VK_CONTROL, 'F', 204},   {VK_CONTROL, 'I', 109},
        {VK_MENU, 'I', 1445},     {VK_CONTROL, 'K', 108},   {VK_CONTROL, 'L', 1108},  {VK_CONTROL, 'M', 112},
        {VK_MENU, 'M', 1309},     {VK_CONTROL, 'N', 1100},  {VK_MENU, 'N', 1444},     {VK_CONTROL, 'O', 1101},
        {VK_CONTROL, 'P', 2234},  {VK_MENU, 'Q', 1400},     {VK_CONTROL, 'R', 206},   {VK_CONTROL, 'S', 1102},
        {VK_MENU, 'S', 1402},     {VK_CONTROL, 'T', 203},   {VK_CONTROL, 'U', 2222},  {VK_MENU, 'U', 7769},
        {VK_CONTROL, 'V', 202},   {0, VK_F1, 902},          {0, VK_F4, 1402},         {VK_CONTROL, VK_F4, 1104},
        {VK_MENU, VK_INSERT, 203}, {VK_SHIFT, VK_INSERT, 202}, {VK_CONTROL, 'W', 5858}, {VK_CONTROL, 'Z', 200},
        {VK_MENU, 'Z', 1416},     {VK_CONTROL, 'Y', 201},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(press(c.modifier, c.key), MAKEWPARAM(c.command, 1)) << c.modifier << "+" << c.key;
    }
    EXPECT_EQ(press(VK_CONTROL, 'Q'), 0u) << "a key the table does not hold sends nothing";
}

TEST_F(AcceleratorTest, CtrlW_OnTheFrame_SelectsARowAndLeavesTheProcessWindowOpen) {
    createOrganisation();
    const int32_t id = newProcess("Order Handling");
    HWND process = makeProcessWindow(id, 0);
    FrameMessageRecorder recorder;
    feed(WM_KEYDOWN, VK_CONTROL);
    MSG m;
    m.hwnd = frame_;
    m.message = WM_KEYDOWN;
    m.wParam = 'W';
    TranslateAccelerator(frame_, table_, &m);
    feed(WM_KEYUP, VK_CONTROL);
    std::vector<WPARAM> commands;
    for (WPARAM w : recorder.parameters(WM_COMMAND)) commands.push_back(LOWORD(w));
    EXPECT_THAT(commands, testing::Not(testing::Contains(1104u)));
    EXPECT_TRUE(IsWindow(process));
}

}  // namespace
