// The start-up choice from the command line (quoted, capitalised, missing, empty and foreign
// paths) and through FIRSTDLG, the new-process kind dialog SECONDDLG by editing mode, and the
// editing modes set by the accelerators Alt+1 to Alt+6 and the mode commands, with the menus,
// diagrams and tool boxes that follow a change.
#include "app/base/frame_state.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/frame/frame_resources.h"
#include "app/frame/main_frame.h"
#include "app/frame/menu_sets.h"
#include "app/frame/menu_state.h"
#include "app/frame/window_classes.h"
#include "app/orgdialogs/org_services.h"
#include "app/repository/editing_mode.h"
#include "app/repository/startup_choice.h"
#include "app/repository/tests/recovery_fixture.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The current folder is put back after each test: creating at the start-up path makes the new
// organisation's folder current.
class StartupPathTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        previous_ = fs::current_path();
        fs::create_directory(orgFolder_.file("My Orgs"));
    }
    void TearDown() override {
        std::error_code ec;
        fs::current_path(previous_, ec);
        FrameFixture::TearDown();
    }
    // An organisation file at the relative path, made by the program and closed again.
    void makeOrganisation(const std::string& relative) {
        const fs::path p = orgFolder_.file(relative);
        ASSERT_EQ(CreateOrganization(p.parent_path().string() + "/", p.filename().string()), 0);
        ASSERT_EQ(CloseOrganization(), 0);
    }
    fs::path previous_;
};

enum class OnDisk { Organisation, EmptyFile, Nothing };

struct PathCase {
    const char* label;
    std::string relative;     // the file named, inside the organisation folder
    OnDisk onDisk;
    bool quoted;
    int32_t result;
    bool asked;               // FIRSTDLG shown
    bool pathKept;            // the start-up path keeps the (unquoted) file
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class StartupChoiceTest : public StartupPathTest, public testing::WithParamInterface<PathCase> {};

TEST_P(StartupChoiceTest, CommandLine_DecidesOpenNewOrAsk) {
    const PathCase& c = GetParam();
    const std::string file = orgFolder_.file(c.relative);
    if (c.onDisk == OnDisk::Organisation) makeOrganisation(c.relative);
    if (c.onDisk == OnDisk::EmptyFile) orgFolder_.write(c.relative, "");
    Frame().commandLine = c.relative.empty() ? std::string() : (c.quoted ? "\"" + file + "\"" : file);
    presenter_->onDialog(kStartupChoiceTemplate, [](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); });

    int32_t unit = -1;
    EXPECT_EQ(NewProcessWizard(0, 0, &unit), c.result);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(presenter_->dialogsShown().size(), c.asked ? 1u : 0u);
    EXPECT_EQ(Frame().commandLine, c.pathKept ? file : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StartupChoiceTest,
    testing::Values(
        PathCase{"CapitalisedExtension", "Sales.ORG", OnDisk::Organisation, false, 1, false, true},
        PathCase{"QuotedWithBlanks", "My Orgs/Sales.org", OnDisk::Organisation, true, 1, false, true},
        PathCase{"EmptyFile", "Sales.ORG", OnDisk::EmptyFile, false, 0, false, true},
        PathCase{"Missing", "Missing.org", OnDisk::Nothing, true, 1, true, false},
        PathCase{"MissingFolder", "Gone/Missing.org", OnDisk::Nothing, false, 1, true, false},
        PathCase{"ForeignFile", "notes.txt", OnDisk::EmptyFile, false, 1, true, false},
        PathCase{"NoCommandLine", "", OnDisk::Nothing, false, 1, true, false}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.label); });

// An organisation file that is not there (moved away, its folder gone) is not made anew: the box
// says which file is missing, and the first dialog lets the user open or make one.
TEST_F(StartupPathTest, MissingOrganisation_IsNamedAndNothingIsMade) {
    for (const std::string& relative : {std::string("Sales.org"), std::string("D\xE9p\xF4t Nord/Sales.org")}) {
        SCOPED_TRACE(relative);
        presenter_->clear();
        const std::string file = orgFolder_.file(relative);
        Frame().commandLine = "\"" + file + "\"";
        bool asked = false;
        presenter_->onDialog(kStartupChoiceTemplate, [&](HWND d) {
            asked = true;
            SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(NewProcessWizard(0, 0, nullptr), startup_choice::Cancelled);
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{"The organization file cannot be found:\n" + file +
                                                         "\nIt may have been moved, renamed or deleted."}));
        EXPECT_TRUE(asked);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_TRUE(Frame().commandLine.empty()) << "the organisation commands that follow use their dialogs";
    }
    EXPECT_FALSE(fs::exists(orgFolder_.file("D\xC3\xA9p\xC3\xB4t Nord"))) << "no folder is made either";
}

TEST_F(StartupPathTest, WorkflowDefinitionFile_GoesToTheImportAndNoOrganisationFollows) {
    Frame().commandLine = orgFolder_.file("defs.KVL");
    std::ofstream(Frame().commandLine) << "CODEPAGE 1252\nNODE 'Phoenix'\n\tOPERATING_SYSTEM HPUX\nEND 'Phoenix'\n";
    presenter_->answerFile(orgFolder_.file("Sales"));
    EXPECT_EQ(NewProcessWizard(0, 0, nullptr), startup_choice::ImportStarted);
    EXPECT_TRUE(presenter_->dialogsShown().empty());
    ASSERT_EQ(presenter_->fileRequests().size(), 1u) << "the file named is not asked for";
    EXPECT_EQ(presenter_->fileRequests()[0].title, "Save Organization");
    // Only the import's closing note, which names the new organisation's folder.
    ASSERT_EQ(boxTexts().size(), 1u) << testing::PrintToString(boxTexts());
    EXPECT_EQ(boxTexts()[0].rfind("The KVL file was imported into the new organisation in " + orgFolder_.file("Sales") + " (0 processes).", 0),
              0u);
    ASSERT_TRUE(fs::is_regular_file(orgFolder_.file("Sales/Sales.org")));
    EXPECT_EQ(OpenOrganization(orgFolder_.file("Sales/"), "Sales.org", true), 0) << "the program opens it";
    EXPECT_EQ(CloseOrganization(), 0);
}

TEST_F(StartupPathTest, FirstDialog_CancelAnswersMinusOne) {
    Frame().commandLine.clear();
    EXPECT_EQ(NewProcessWizard(0, 0, nullptr), startup_choice::Cancelled);
    EXPECT_THAT(presenter_->dialogsShown(), testing::ElementsAre(kStartupChoiceTemplate));
}

// The whole start: the frame makes the choice and sends the organisation command it stands for.
struct StartCase {
    const char* label;
    std::string relative;
    bool exists;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

class ProgramStartTest : public StartupPathTest, public testing::WithParamInterface<StartCase> {};

TEST_P(ProgramStartTest, QuotedPath_ExistingOrganisationOpens_EmptyFileIsMadeOne) {
    const StartCase& c = GetParam();
    if (c.exists)
        makeOrganisation(c.relative);
    else
        orgFolder_.write(c.relative, "");
    const std::string file = orgFolder_.file(c.relative);
    Frame().commandLine = "\"" + file + "\"";
    ASSERT_EQ(RegisterWindowClasses(instance()), 1);

    ASSERT_EQ(CreateMainFrame(instance(), SW_SHOWNORMAL), 1);

    EXPECT_THAT(presenter_->dialogsShown(), testing::Not(testing::Contains(kStartupChoiceTemplate)));
    ASSERT_TRUE(Organisation().open);
    EXPECT_EQ(Organisation().fileName, fs::path(file).filename().string());
    EXPECT_GT(fs::file_size(file), 0u);
    EXPECT_TRUE(boxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramStartTest,
                         testing::Values(StartCase{"ExistingCapitalised", "My Orgs/Sales.ORG", true},
                                         StartCase{"EmptyFile", "My Orgs/New.org", false}),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.label); });

// ---- SECONDDLG ----

struct KindCase {
    const char* label;
    int32_t mode;
    int press;                      // the button clicked before OK; 0: none
    bool cancel;
    int32_t result;
    std::vector<int> visible;       // of 642, 6421, 6422
    std::string designButtonText;   // the text of 642
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }

class NewProcessKindTest : public FrameFixture, public testing::WithParamInterface<KindCase> {};

TEST_P(NewProcessKindTest, Dialog_ByModeOffersItsButtonsAndAnswersTheKind) {
    const KindCase& c = GetParam();
    OrgValues().editingMode = c.mode;
    std::vector<int> visible;
    std::string text;
    presenter_->onDialog(kNewProcessKindTemplate, [&](HWND d) {
        char caption[64] = {};
        GetWindowTextA(d, caption, sizeof caption);
        EXPECT_STREQ(caption, " Create New Process");
        for (int id : {kNewDesignFlowButton, kNewStandardProcessButton, kNewLineOfVisibilityButton})
            if (IsWindowVisible(GetDlgItem(d, id))) visible.push_back(id);
        char buffer[100] = {};
        GetDlgItemTextA(d, kNewDesignFlowButton, buffer, sizeof buffer);
        text = buffer;
        if (c.press) SendMessage(GetDlgItem(d, c.press), BM_CLICK, 0, 0);
        SendMessage(d, WM_COMMAND, c.cancel ? IDCANCEL : IDOK, 0);
    });
    EXPECT_EQ(NewProcessWizard(0, 1, nullptr), c.result);
    EXPECT_EQ(visible, c.visible);
    EXPECT_EQ(text, c.designButtonText);
}

const std::string kComposed = "New Line of Visibility  Process";

INSTANTIATE_TEST_SUITE_P(
    Modes, NewProcessKindTest,
    testing::Values(
        KindCase{"LineOfVisibilityUnchanged", 3, 0, false, 0, {642, 6421}, kComposed},
        KindCase{"LineOfVisibilityStandard", 3, 6421, false, 1, {642, 6421}, kComposed},
        KindCase{"ECommerceUnchanged", 4, 0, false, 0, {6421, 6422}, "New Design Flow Process"},
        KindCase{"ECommerceStandard", 4, 6421, false, 1, {6421, 6422}, "New Design Flow Process"},
        KindCase{"ECommerceLineOfVisibility", 4, 6422, false, 2, {6421, 6422}, "New Design Flow Process"},
        KindCase{"Cancelled", 3, 0, true, -1, {642, 6421}, kComposed}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.label); });

// ---- Editing modes ----

std::string FindCommandText(HMENU menu, UINT id) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            std::string found = FindCommandText(sub, id);
            if (!found.empty()) return found;
        } else if (GetMenuItemID(menu, i) == id) {
            char text[128] = {};
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            return text;
        }
    }
    return {};
}

class EditingModeTest : public RecoveryFixture {
protected:
    void SetUp() override {
        RecoveryFixture::SetUp();
        frame_ = makeFrame();
        ShowWindow(frame_, SW_SHOWNORMAL);
        InstallMenuStateUpdater();
        ASSERT_EQ(UpdateMenuState(menu_code::Startup), 0);
        UpdateMenuState(menu_code::OrganisationOpened);
        table_ = LoadAccelerators(instance(), kAcceleratorsName);
        ASSERT_NE(table_, 0u);
    }
    // The key state follows the keyboard messages as they are taken from the queue.
    void holdAlt(UINT message) {
        PostMessageA(frame_, message, VK_MENU, 0);
        MSG m;
        while (PeekMessageA(&m, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
        }
    }
    void pressAlt(int key) {
        holdAlt(WM_KEYDOWN);
        MSG m{};
        m.hwnd = frame_;
        m.message = WM_SYSKEYDOWN;
        m.wParam = static_cast<WPARAM>(key);
        TranslateAccelerator(frame_, table_, &m);
        holdAlt(WM_KEYUP);
    }
    std::string repositoryText(UINT id) const { return FindCommandText(TopLevelPopup(menu_popup::Repository), id); }

    HWND frame_ = 0;
    HACCEL table_ = 0;
};

TEST_F(EditingModeTest, AltDigits_SetTheirModes) {
    struct Case {
        int key;
        int32_t mode;
    } cases[] = {{'1', editing_modes::Basic},        {'2', editing_modes::ComponentAssembly},
                 {'3', editing_modes::Integration},  {'4', editing_modes::ECommerce},
                 {'5', editing_modes::LineOfVisibility}, {'6', editing_modes::Advanced}};
    for (const Case& c : cases) {
        // Start from a mode the key does not set.
        SetEditingMode(c.mode == editing_modes::Basic ? 8 : 1);
        pressAlt(c.key);
        EXPECT_EQ(CurrentEditingMode(), c.mode) << "Alt+" << static_cast<char>(c.key);
    }
}

TEST_F(EditingModeTest, ModeCommands_SetTheModeOfTheirChoiceCode) {
    struct Case {
        WORD command;
        int32_t mode;
    } cases[] = {{570, editing_modes::Basic}, {572, editing_modes::Fluxten}, {574, editing_modes::Tessaway},
                 {579, editing_modes::Basic}, {580, editing_modes::Basic}, {575, editing_modes::LineOfVisibility}};
    for (const Case& c : cases) {
        SetEditingMode(c.mode == editing_modes::Basic ? 8 : 1);
        SendMessage(frame_, WM_COMMAND, MAKEWPARAM(c.command, 0), 0);
        EXPECT_EQ(CurrentEditingMode(), c.mode) << c.command;
    }
}

// Menu items of the mode follow a change at once, without their popup being opened.
TEST_F(EditingModeTest, ModeChange_BringsTheMenusUpToDate) {
    SetEditingMode(1);
    pressAlt('1');
    ASSERT_EQ(repositoryText(302), "E&xternal Entities...");
    pressAlt('4');
    EXPECT_EQ(repositoryText(302), "&Partner Types... ");
    EXPECT_EQ(repositoryText(541), "P&artner Roles...");
    pressAlt('3');
    EXPECT_EQ(repositoryText(302), "");
    EXPECT_EQ(repositoryText(550), "&Domain");
}

struct SwitchCase {
    const char* label;
    int32_t from;       // choice codes
    int32_t to;
    bool repaint;
    bool toolboxes;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.label; }

class ModeSwitchTest : public EditingModeTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(ModeSwitchTest, Switch_RepaintsDiagramsAndLaysOutToolBoxesWhenTheModesCallForIt) {
    const SwitchCase& c = GetParam();
    std::vector<HWND> views;
    for (const SmallProcess& p : small_.processes) {
        ASSERT_EQ(OpenProcess(p.id, nullptr, true, false), 0);
        views.push_back(giveView(p.id, frame_));
    }
    const int32_t current = small_.processes[0].id;
    ASSERT_EQ(SelectCurrentProcess(current), 0);
    SetEditingMode(c.from);
    for (HWND view : views) ValidateRect(view, nullptr);
    DiagramEditor().toolboxDiagramKind = 99;

    SetEditingMode(c.to);

    for (HWND view : views) {
        RECT update{};
        EXPECT_EQ(GetUpdateRect(view, &update, FALSE) != 0, c.repaint);
    }
    EXPECT_EQ(DiagramEditor().toolboxDiagramKind != 99, c.toolboxes);
    EXPECT_EQ(CurrentProcessId(), current);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, ModeSwitchTest,
    testing::Values(SwitchCase{"ECommerceToIntegration", 6, 3, true, true},
                    SwitchCase{"BasicToIntegration", 1, 3, false, true},
                    SwitchCase{"BasicToECommerce", 1, 6, true, false},
                    SwitchCase{"BasicToAdvanced", 1, 8, false, false},
                    SwitchCase{"IntegrationUnchanged", 3, 3, false, false}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.label); });

}  // namespace
