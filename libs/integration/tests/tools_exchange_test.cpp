// The tools exchange against the stand-in tools program: the tools folder and version check, the
// information answer and saves through named shared memory, and every way a run can go wrong (no
// program, a program that hangs or is cancelled, a block name taken, an answer without its end).
#include "libs/integration/jy_tools_exchange.h"
#include "libs/integration/objara_frame.h"

#include "standin_fixture.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/files.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/profile.h"
#include "platform/win32/shared_memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utime.h>

namespace {

// Passes the list to DeleteComponentList, so a list held in OwnedExchangeList is released even
// when an ASSERT leaves the test early.
struct ExchangeListDeleter {
    void operator()(CJyComponentList* list) const { DeleteComponentList(list); }
};
using OwnedExchangeList = std::unique_ptr<CJyComponentList, ExchangeListDeleter>;

// Adds nothing to StandInTest but a suite name of its own; members such as work_, tools_, home_
// and presenter_ come from the base.
class ToolsExchangeTest : public StandInTest {};

// One exchange object is asked again after each change of the environment, which shows that
// GetToolsFolder reads the variables on every call and keeps no earlier answer. With both
// variables set, 427 beats 423.
TEST_F(ToolsExchangeTest, ToolsFolder_HighestDigitWins_SeparatorAddedOnlyWhenMissing) {
    setenv("JyTools.home423", "/three", 1);
    setenv("JyTools.home427", "/seven", 1);
    CJyToolsExchange exchange;
    EXPECT_EQ(exchange.GetToolsFolder(), "/seven\\");
    // An empty value counts as not set, so the folder of the lower digit comes back instead of a
    // lone separator.
    setenv("JyTools.home427", "", 1);
    EXPECT_EQ(exchange.GetToolsFolder(), "/three\\");
    // A slash at the end is accepted as a separator just as a backslash is; "/three/" comes back
    // unchanged, while "/three" had gained a backslash.
    setenv("JyTools.home423", "/three/", 1);
    EXPECT_EQ(exchange.GetToolsFolder(), "/three/");
    setenv("JyTools.home423", "C:\\tools\\", 1);
    EXPECT_EQ(exchange.GetToolsFolder(), "C:\\tools\\");
    ClearToolsVariables();
    EXPECT_EQ(exchange.GetToolsFolder(), "");
}

// A program started without a server's tools named in the environment reaches the stand-in the
// build puts beside the programs; a variable still wins, and without either there is no folder.
TEST_F(ToolsExchangeTest, ToolsFolder_WithoutAVariable_IsTheStandInBesideThePrograms) {
    ClearToolsVariables();
    SetStandInToolsFolderForTests(std::string());
    CJyToolsExchange exchange;
    EXPECT_EQ(exchange.GetToolsFolder(), ProgramFolder() + "jytools/");
    CJyComponentList* projects = nullptr;
    ASSERT_EQ(exchange.GetProjects(&projects), 0) << "the stand-in answered";
    // The caller owns the list that GetProjects hands out; the raw pointer stays usable for the
    // checks below while the owner lives.
    OwnedExchangeList owned(projects);
    ASSERT_EQ(projects->GetCount(), 1);
    EXPECT_EQ(projects->At<CJyProject>(0)->Name, "Default");
    setenv("JyTools.home425", "/five", 1);
    EXPECT_EQ(exchange.GetToolsFolder(), "/five\\");
    ClearToolsVariables();  // and a folder without the tools program beside the programs
    EXPECT_EQ(exchange.GetToolsFolder(), "");
}

TEST_F(ToolsExchangeTest, VersionCheck_OldFixPackLibraryShowsTheMessage) {
    const std::string home = work_.path() + "/server";
    std::filesystem::create_directories(home + "/lib");
    const std::string jar = home + "/lib/quorvane.jar";
    { std::ofstream(jar) << "jar"; }
    // The check looks for lib/quorvane.jar below the folder named by this variable, so it has to
    // point at the folder made above.
    setenv("LUMBRANES", home.c_str(), 1);
    struct Case {
        const char* version;
        time_t jarTime;  // 0: no jar
        bool passes;
        bool message;
    } cases[] = {
        {"4.2.1.0", 1062892799, false, true},  // one second before 7 September 2003
        {"4.2.1.0", 1062892800, true, false},
        {"4.2.1.0", 0, false, true},  // the library file cannot be read
        {"4.2.1.0", 1062892800, true, false},
        {"4.2.0.0", 1000000000, true, false},
        {"4.2.1.1", 1000000000, true, false},
    };
    for (const Case& c : cases) {
        // The boxes of the previous case are dropped first, because the count below is for one
        // case.
        presenter_->clear();
        writeConfig(c.version);
        // The file is written anew in each case that wants one, since the case without a file
        // removes it and the next case needs it back.
        if (c.jarTime) {
            { std::ofstream(jar) << "jar"; }
            // The time is set after the stream has closed; a write that came later would put the
            // current time back and spoil the one-second boundary.
            struct utimbuf times {c.jarTime, c.jarTime};
            utime(jar.c_str(), &times);
        } else {
            std::filesystem::remove(jar);
        }
        CJyToolsExchange exchange;
        EXPECT_EQ(exchange.CheckToolsVersion(), c.passes) << c.version << " " << c.jarTime;
        ASSERT_EQ(presenter_->boxes().size(), c.message ? 1u : 0u) << c.version;
        if (c.message) {
            EXPECT_EQ(presenter_->boxes()[0].text,
                      "please Install Velmora Toolset 4.2.1.1 Fix Pack & Halvent Tolvaran Server 4.2.1.1 Fix Pack First");
            EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle");
            EXPECT_EQ(presenter_->boxes()[0].style & 0xF, 0u);  // OK only
        }
    }
    // Without the version file the check fails as well, but silently: the message belongs to an
    // old library, not to tools whose version cannot be read.
    std::filesystem::remove(tools_ + "jytools.cfg");
    presenter_->clear();
    EXPECT_FALSE(CJyToolsExchange().CheckToolsVersion());
    EXPECT_TRUE(presenter_->boxes().empty());
}

// A link planted at the trace's name in the current folder is left alone, and the file it points to
// keeps its bytes; the exchange itself goes on.
TEST_F(ToolsExchangeTest, TraceRefusesALinkAtItsName) {
    TempFolder elsewhere;
    elsewhere.write("mine.txt", "nineteen bytes here");
    ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), work_.file("log.xml").c_str()), 0);
    CJyToolsExchange exchange;
    CJyComponentList* projects = nullptr;
    ASSERT_EQ(exchange.GetProjects(&projects), 0) << exchange.LastAnswer;
    OwnedExchangeList owned(projects);
    // Comparing the whole content catches both a trace that replaced the text and one that was
    // appended to it.
    EXPECT_EQ(elsewhere.read("mine.txt"), "nineteen bytes here");
    // The link is still a link, so the trace did not put a file of its own in its place either.
    EXPECT_TRUE(std::filesystem::is_symlink(work_.file("log.xml")));
}

TEST_F(ToolsExchangeTest, ProjectsFromTheStandIn_SavesAndTheirResults) {
    CJyToolsExchange exchange;
    CJyComponentList* projects = nullptr;
    ASSERT_EQ(exchange.GetProjects(&projects), 0) << exchange.LastAnswer;
    OwnedExchangeList owned(projects);
    ASSERT_EQ(projects->GetCount(), 1);
    auto* project = projects->At<CJyProject>(0);
    EXPECT_EQ(project->Name, "Default");
    // The trace appears in the current folder as a side effect of the run; no call here asks for
    // it.
    EXPECT_TRUE(std::filesystem::exists(work_.file("log.xml")));

    CJyComponentList objects;
    for (const char* name : {"Order", "Invoice"}) {
        auto* object = new CJyBusinessObject;
        object->Name = name;
        object->Path = std::string("bo/") + name;
        objects.Add(object);
    }
    // The answer 0 says that the exchange itself worked. How each object fared is in the list from
    // GetSaveResults, one result per object in the order they were added.
    ASSERT_EQ(exchange.SaveBusinessObjects(project, &objects), 0);
    OwnedExchangeList results(exchange.GetSaveResults());
    ASSERT_TRUE(results) << exchange.LastAnswer;
    // The answer is longer than the request's own block would have been: nothing is cut.
    ASSERT_EQ(results->GetCount(), 2);
    EXPECT_EQ(results->At<CJyResult>(1)->ComponentName, "Invoice");
    EXPECT_EQ(results->At<CJyResult>(1)->IsError, 0);
    // The objects came from new and the list is a local one, so they are deleted here, once the
    // exchange no longer needs them.
    objects.DeleteAll();

    // The projects are fetched a second time, because the first list was loaded before the save
    // and the usable objects are to be read from the stored state.
    CJyComponentList* again = nullptr;
    ASSERT_EQ(exchange.GetProjects(&again), 0);
    OwnedExchangeList ownedAgain(again);
    CJyComponentList* usable = nullptr;
    ASSERT_EQ(exchange.GetUsableBusinessObjects(&usable, again->At<CJyProject>(0)), 0);
    ASSERT_EQ(usable->GetCount(), 2);
    EXPECT_EQ(usable->GetAt(0)->Path, "bo/Order");

    // Collaborations are saved without overwriting: a second save of one reports it as an error.
    CJyCollaboration collaboration;
    collaboration.Name = "Billing";
    CJyComponentList collaborations;
    // This list points to a local object, not to one made with new, and so it gets no DeleteAll as
    // the objects did.
    collaborations.Add(&collaboration);
    ASSERT_EQ(exchange.SaveCollaborations(project, &collaborations), 0);
    ASSERT_EQ(exchange.SaveCollaborations(project, &collaborations), 0);
    // The second save also answered 0; the refusal shows only here, as IsError 1 in the result of
    // the collaboration.
    results.reset(exchange.GetSaveResults());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->At<CJyResult>(0)->IsError, 1);
    ASSERT_EQ(exchange.EditCollaboration(project, &collaboration), 0);
    EXPECT_TRUE(std::filesystem::exists(home_.path() + "/procyra/tavicord/edited.xml"));
}

// When the information run already answers with results, the save stops there and returns 1, and
// those results stay available through GetSaveResults.
TEST_F(ToolsExchangeTest, InformationAnswerRootedInResults_SavesReturn1AfterOneRun) {
    behave("errors");
    CJyToolsExchange exchange;
    CJyProject project;
    project.Name = "P";
    CJyComponentList objects;
    EXPECT_EQ(exchange.SaveBusinessObjects(&project, &objects), 1);
    // Searching backwards from position 0 tests for a prefix. The last block name still being that
    // of an information run proves that no second run was made.
    EXPECT_EQ(LastToolsBlockNameForTests().rfind("JY_INFO_", 0), 0u);  // no request run followed
    OwnedExchangeList results(exchange.GetSaveResults());
    ASSERT_TRUE(results);
    EXPECT_EQ(results->At<CJyResult>(0)->ErrorText, "The server is not running.");
    EXPECT_FALSE(exchange.IsToolsReady());
}

TEST_F(ToolsExchangeTest, FailedGetProjects_AccessorsAnswer1AndLeaveTheirOutArgument) {
    ClearToolsVariables();
    CJyToolsExchange exchange;
    // The odd pointer values are compared and not followed. They show that a failed call leaves
    // the out argument as it was and does not even set it to null.
    CJyComponentList* projects = reinterpret_cast<CJyComponentList*>(0x1);
    EXPECT_EQ(exchange.GetProjects(&projects), 1);
    EXPECT_EQ(projects, reinterpret_cast<CJyComponentList*>(0x1));
    CJyProject project;
    CJyComponentList* out = reinterpret_cast<CJyComponentList*>(0x2);
    EXPECT_EQ(exchange.GetCollaborations(&out, &project), 1);
    EXPECT_EQ(exchange.GetBusinessModels(&out, &project), 1);
    EXPECT_EQ(out, reinterpret_cast<CJyComponentList*>(0x2));
    EXPECT_EQ(exchange.SaveBusinessModel(&project, nullptr), 1);
}

TEST_F(ToolsExchangeTest, ToolsMissing_EmptyAnswerAtOnce) {
    std::filesystem::remove(tools_ + "Tavicord");
    CJyToolsExchange exchange;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange.GetToolsInfo(), "");
    // The short bound shows that a missing program is noticed at the start and that the wait limit
    // is not sat out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(exchange.IsToolsReady());
}

// Ends a hanging program in two ways: first by a limit of one second, then by Cancel under a limit
// far longer than the time allowed for the test.
TEST_F(ToolsExchangeTest, HangingTools_AreEndedAtTheLimitOrOnCancel) {
    behave("hang");
    WritePrivateProfileStringA("Tools", "WaitSeconds", "1", "objara.ini");
    CJyToolsExchange exchange;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange.GetToolsInfo(), "");
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the program was really waited for, with a little slack below the
    // full second.
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, std::chrono::seconds(8));

    // With 60 seconds to go, an end within the 8 seconds checked below can come from Cancel and
    // not from the limit.
    WritePrivateProfileStringA("Tools", "WaitSeconds", "60", "objara.ini");
    int rounds = 0;
    bool windowSeen = false;
    SetToolsWaitObserverForTests([&](HWND wait) {
        windowSeen = windowSeen || (wait != 0 && IsWindowVisible(wait));
        // SendMessageA returns after the dialog procedure has noted the cancel, and the wait loop
        // looks at that flag right after the observer. The loop therefore ends in the fifth round,
        // and the count stays at 5 if no other run follows.
        if (++rounds == 5) SendMessageA(wait, WM_COMMAND, IDCANCEL, 0);
    });
    start = std::chrono::steady_clock::now();
    CJyProject project;
    CJyBusinessModel model;
    EXPECT_EQ(exchange.SaveBusinessModel(&project, &model), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_TRUE(windowSeen);
    EXPECT_EQ(rounds, 5);
}

TEST_F(ToolsExchangeTest, BlockNameMadeByAnotherProcess_IsRefusedAndNothingStarts) {
    CJyToolsExchange exchange;
    // This first run is needed for its block name, from which the name of the next one is worked
    // out.
    ASSERT_NE(exchange.GetToolsInfo(), "");
    // The next run's name: the same base, process and the next run number.
    const std::string last = LastToolsBlockNameForTests();
    const size_t cut = last.rfind('_');
    // Only the number after the last underscore changes: a name that ends in "_7" gives one that
    // ends in "_8".
    const std::string next = last.substr(0, cut + 1) + std::to_string(std::stoi(last.substr(cut + 1)) + 1);
    HANDLE taken = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, next.c_str());
    ASSERT_NE(taken, 0u);
    EXPECT_EQ(exchange.GetToolsInfo(), "");
    auto* view = static_cast<const char*>(MapViewOfFile(taken, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // A new mapping starts out filled with zeros, so a first byte other than 0 would mean that
    // somebody had written an answer.
    EXPECT_EQ(view[0], 0);  // the stand-in never wrote into it
    UnmapViewOfFile(view);
    CloseHandle(taken);
}

TEST_F(ToolsExchangeTest, AnswersWithoutAnEndOrWithoutAWord) {
    CJyToolsExchange exchange;
    behave("fill");
    // An answer that has no end is read up to the size of the block, 2 x 1024 x 1024 = 2097152
    // bytes, and no further.
    EXPECT_EQ(exchange.GetToolsInfo().size(), 2097152u);
    CJyComponentList* projects = nullptr;
    // The full but endless text is no usable answer, so the call fails and the pointer stays null.
    EXPECT_EQ(exchange.GetProjects(&projects), 1);
    EXPECT_EQ(projects, nullptr);
    behave("silent");
    EXPECT_EQ(exchange.GetToolsInfo(), "");
    EXPECT_EQ(exchange.GetProjects(&projects), 1);
}

}  // namespace
