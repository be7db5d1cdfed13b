/*
 * Gives each test surroundings of its own for the tools program. SetUp redirects the settings to a
 * temporary folder, moves into a temporary working folder, links the program into a tools folder
 * there and points an environment variable at it. TearDown undoes what is global to the process,
 * namely the variables, the current folder and the test hooks, so that the next test starts clear
 * of it. The dialog variant adds the fake host and an owner window on top.
 */
#include "standin_fixture.h"

#include "libs/integration/jy_tools_exchange.h"
#include "libs/integration/objara_frame.h"

#include "fake_repository_host.h"

#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

void StandInTest::ClearToolsVariables() {
    for (int digit = 0; digit <= 9; ++digit) unsetenv(("JyTools.home42" + std::to_string(digit)).c_str());
    unsetenv("LUMBRANES");
    // Nor a stand-in beside the programs: a folder without the tools program.
    SetStandInToolsFolderForTests("/nonexistent/procyra-no-tools/");
}

void StandInTest::SetUp() {
    PlatformTest::SetUp();
    // Variables set on the developer's machine could otherwise lead to a real installation.
    ClearToolsVariables();
    setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    // Must come before any profile write that gives a bare file name, such as those in behave and
    // the dialog variant.
    SetSettingsFolder(home_.path() + "/procyra");
    char here[4096] = {};
    // An empty name records that getcwd failed; TearDown then leaves the current folder alone.
    previousFolder_ = getcwd(here, sizeof here) ? here : "";
    ASSERT_EQ(chdir(work_.path().c_str()), 0);
    tools_ = work_.path() + "/tools/";
    std::filesystem::create_directories(tools_);
    std::filesystem::create_symlink(ProgramFolder() + "Tavicord", tools_ + "Tavicord");
    writeConfig("4.2.1.1");
    setenv("JyTools.home427", tools_.c_str(), 1);
}

void StandInTest::TearDown() {
    SetToolsWaitObserverForTests(nullptr);
    ClearToolsVariables();
    SetStandInToolsFolderForTests(std::string());
    unsetenv("XDG_CONFIG_HOME");
    // Leaves the working folder before the TempFolder members are destroyed, which happens after
    // TearDown.
    if (!previousFolder_.empty()) (void)chdir(previousFolder_.c_str());
    PlatformTest::TearDown();
}

void StandInTest::writeConfig(const std::string& version) {
    std::filesystem::create_directories(tools_);
    WritePrivateProfileStringA("system", "ProductVersion", version.c_str(), (tools_ + "jytools.cfg").c_str());
}

void StandInTest::behave(const char* mode) { WritePrivateProfileStringA("Behaviour", "Mode", mode, "tavicord.ini"); }

void StandInTest::putProjects(const std::string& xml) {
    const std::string folder = home_.path() + "/procyra/tavicord";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/projects.xml") << xml;
}

void StandInDialogTest::SetUp() {
    StandInTest::SetUp();
    host_ = MakeFakeRepositoryHost();
    SetObjaraHostWindow(host_);
    owner_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    xsd_ = work_.path() + "/xsd";
    WritePrivateProfileStringA("System Manager", "SchemaFolder", xsd_.c_str(), "norrow.ini");
}

void StandInDialogTest::TearDown() {
    DestroyWindow(owner_);
    StandInTest::TearDown();
}
