// The outside tools reached from the program's commands as the built program reaches them: this test
// program links no stand-in, so each comes from the class list beside the programs, and the calls
// it received are read from the log it leaves as it ends.
#include "app/frame/tests/frame_command_fixture.h"

#include "app/documents/organisation_files.h"
#include "app/store/repository.h"
#include "libs/integration/jy_tools_exchange.h"

#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool StandInLoaded(const char* library) {
    void* handle = dlopen((ProgramFolder() + library).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

class OutsideToolsTest : public FrameCommandFixture {
protected:
    std::string callLog(const std::string& source) const {
        std::ifstream in(SettingsFolder() + "/" + source + " calls.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string file(const std::string& name) const { return orgFolder() + name; }
    // The structure "Order" (a data field of type 4) with its member "Total" (type 1).
    void addOrderStructure() {
        std::vector<uint8_t> order(348, 0), total(348, 0), member(222, 0);
        bytes::store_i32(order.data(), 0, 9001);
        bytes::store_text(order.data(), 4, 36, "Order");
        order[40] = 4;
        bytes::store_i32(total.data(), 0, 9002);
        bytes::store_text(total.data(), 4, 36, "Total");
        total[40] = 1;
        bytes::store_i32(member.data(), 0, 9001);
        bytes::store_i32(member.data(), 4, 9001);
        bytes::store_i32(member.data(), 8, 9002);
        bytes::store_text(member.data(), 17, 35, "Total");
        bytes::store_i32(member.data(), 57, 1);
        ASSERT_EQ(addOrgRecord(58, order), 0);
        ASSERT_EQ(addOrgRecord(58, total), 0);
        ASSERT_EQ(addOrgRecord(59, member), 0);
    }
};

// Export Structure To UML and Import Structure From UML (the modelling tool chosen in the file
// dialog) run against the tool's stand-in: the export has it save its model, the import reads it.
TEST_F(OutsideToolsTest, StructureCommands_RunAgainstTheModellingToolsStandIn) {
    EXPECT_FALSE(StandInLoaded("libmirrowtool.so")) << "the test program holds no stand-in of its own";
    createOrganisation();
    addOrderStructure();
    const std::string model = file("structures.mdl");
    presenter_->answerFile(model, 1);
    command(5999);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    EXPECT_TRUE(StandInLoaded("libmirrowtool.so"));
    ASSERT_TRUE(std::filesystem::exists(model)) << "the tool saved its model";
    std::string log = callLog("Mirrow.Application");
    EXPECT_NE(log.find(" call 421 (Order)"), std::string::npos) << "the structure became a class\n" << log;
    EXPECT_NE(log.find("call 215 ("), std::string::npos) << log;
    EXPECT_NE(log.find(" call 212 ()"), std::string::npos) << "the tool was ended\n" << log;

    presenter_->answerFile(model, 1);
    command(4999);
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
    log = callLog("Mirrow.Application");
    EXPECT_NE(log.find("call 210 ("), std::string::npos) << "the model was opened\n" << log;
    EXPECT_NE(log.find(" call 419 ()"), std::string::npos) << "its classes were read\n" << log;
    EXPECT_EQ(log.find("call 215 ("), std::string::npos) << "the import saves nothing\n" << log;
}

// Velmora Collaboration Applications connected to the integration server: with no server's tools
// named in the environment, its tools program is the stand-in the build puts in bin/jytools/, whose
// one project fills the project list.
TEST_F(OutsideToolsTest, CollaborationApplications_ConnectToTheToolsStandIn) {
    createOrganisation();
    for (int digit = 0; digit <= 9; ++digit) unsetenv(("JyTools.home42" + std::to_string(digit)).c_str());
    SetStandInToolsFolderForTests(std::string());  // the one beside the programs
    setenv("XDG_CONFIG_HOME", settings_.path().c_str(), 1);  // the stand-in's own projects
    std::vector<std::string> projects;
    bool shown = false;
    presenter_->onDialog("#1002", [&](HWND dialog) {
        shown = true;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1019, BN_CLICKED), 0);
        const LRESULT count = SendDlgItemMessageA(dialog, 1007, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[128] = {};
            SendDlgItemMessageA(dialog, 1007, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            projects.push_back(text);
        }
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    command(7789);
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(shown);
    EXPECT_EQ(projects, std::vector<std::string>{"Default"});
    EXPECT_TRUE(texts().empty()) << testing::PrintToString(texts());
}

// ---- The built programs themselves ----

// Starts a built program of bin/ with the arguments, headless, driven by the driver library
// (program_driver.cpp) with the script, and waits (at most two minutes) for its end. The program's
// settings and data folders are a folder of the test's, and no server's tools are named in its
// environment.
// The exit status, or -1 when the program did not end in time (it is then stopped).
int RunDriven(const std::string& program, const std::vector<std::string>& arguments, const std::string& script,
              const std::string& report, const std::string& settings) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        for (const char* dropped : {"JyTools.home42", "QT_QPA_PLATFORM=", "LD_PRELOAD=", "ASAN_OPTIONS=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME="}) {
            if (entry.rfind(dropped, 0) == 0) goto next;
        }
        environment.push_back(entry);
    next:;
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The driver comes ahead of the sanitizer's run time, which would otherwise refuse to start.
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0");
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("LD_PRELOAD=" + ProgramFolder() + "libprogram_driver.so");
    environment.push_back("XDG_CONFIG_HOME=" + settings);
    environment.push_back("XDG_DATA_HOME=" + settings);
    environment.push_back("PROCYRA_DRIVER_SCRIPT=" + script);
    environment.push_back("PROCYRA_DRIVER_REPORT=" + report);
    std::vector<char*> envp, argv;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = ProgramFolder() + program;
    std::vector<std::string> args = arguments;
    argv.push_back(path.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -2;
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    pollfd wait{ended, POLLIN, 0};
    const bool done = ended >= 0 && poll(&wait, 1, 120000) == 1;
    if (ended >= 0) close(ended);
    if (!done) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return done && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Whole(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---- The libraries the programs load on demand ----

// What a 64-bit ELF file's program headers say: whether it has a thread-local segment, and the
// names of the libraries it needs. Empty names and no segment for anything else.
struct ElfFacts {
    bool threadLocal = false;
    std::vector<std::string> needed;
};

ElfFacts ReadElfFacts(const std::string& path) {
    ElfFacts facts;
    std::ifstream in(path, std::ios::binary);
    // The file's bytes at an offset, fewer (or none) at its end.
    auto at = [&in](uint64_t offset, size_t length) {
        std::string part(length, '\0');
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(part.data(), static_cast<std::streamsize>(length));
        part.resize(static_cast<size_t>(in.gcount()));
        return part;
    };
    const std::string head = at(0, 64);
    if (head.size() < 64 || head.compare(0, 4, "\x7f" "ELF") != 0 || head[4] != 2) return facts;
    const uint64_t headers = bytes::load_u64(head.data(), 0x20);
    const uint16_t size = bytes::load_u16(head.data(), 0x36);
    const uint16_t count = bytes::load_u16(head.data(), 0x38);
    if (size < 56) return facts;
    const std::string table = at(headers, size_t{size} * count);
    struct Load {
        uint64_t offset, address, length;
    };
    std::vector<Load> loads;
    uint64_t dynamic = 0, dynamicLength = 0;
    for (size_t h = 0; h + 56 <= table.size(); h += size) {
        const char* b = table.data();
        const uint32_t type = bytes::load_u32(b, h);
        if (type == 7 && bytes::load_u64(b, h + 0x28) != 0) facts.threadLocal = true;  // PT_TLS
        if (type == 1) loads.push_back({bytes::load_u64(b, h + 8), bytes::load_u64(b, h + 0x10), bytes::load_u64(b, h + 0x20)});
        if (type == 2) dynamic = bytes::load_u64(b, h + 8), dynamicLength = bytes::load_u64(b, h + 0x20);  // PT_DYNAMIC
    }
    auto fileOffset = [&loads](uint64_t address) -> uint64_t {
        for (const Load& l : loads)
            if (address >= l.address && address < l.address + l.length) return address - l.address + l.offset;
        return UINT64_MAX;
    };
    const std::string entries = at(dynamic, static_cast<size_t>(std::min<uint64_t>(dynamicLength, 1 << 20)));
    uint64_t strings = UINT64_MAX;
    std::vector<uint64_t> names;
    for (size_t e = 0; e + 16 <= entries.size(); e += 16) {
        const uint64_t tag = bytes::load_u64(entries.data(), e);
        if (tag == 0) break;
        if (tag == 5) strings = fileOffset(bytes::load_u64(entries.data(), e + 8));  // DT_STRTAB
        if (tag == 1) names.push_back(bytes::load_u64(entries.data(), e + 8));        // DT_NEEDED
    }
    if (strings == UINT64_MAX) return facts;
    for (uint64_t name : names) {
        const std::string text = at(strings + name, 256);
        facts.needed.push_back(text.substr(0, text.find('\0')));
    }
    return facts;
}

// The files of the programs' folder that `roots` need, the roots included, through every level.
std::set<std::string> NeededInProgramFolder(std::vector<std::string> pending) {
    std::set<std::string> seen;
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        if (!std::filesystem::exists(ProgramFolder() + name) || !seen.insert(name).second) continue;
        for (const std::string& needed : ReadElfFacts(ProgramFolder() + name).needed) pending.push_back(needed);
    }
    return seen;
}

TEST(OnDemandLibrariesTest, NoServerTheProgramsLoadBringsThreadLocalStorage) {
    std::vector<std::string> servers;
    for (const std::string& line : Lines(ProgramFolder() + "classes.ini"))
        if (line.rfind("Library=", 0) == 0) servers.push_back(line.substr(8));
    ASSERT_GE(servers.size(), 2u) << "the stand-ins are listed";
    // What the programs link is loaded as they start, where its blocks are read right.
    const std::set<std::string> atStart = NeededInProgramFolder({"procyra", "classora"});
    ASSERT_GT(atStart.size(), 2u);
    std::vector<std::string> onDemand, threadLocal;
    for (const std::string& name : NeededInProgramFolder(servers)) {
        if (atStart.count(name)) continue;
        onDemand.push_back(name);
        if (ReadElfFacts(ProgramFolder() + name).threadLocal) threadLocal.push_back(name);
    }
    EXPECT_GE(onDemand.size(), 3u) << testing::PrintToString(onDemand);
    EXPECT_TRUE(threadLocal.empty()) << testing::PrintToString(threadLocal);
}

class BuiltProgramsTest : public OutsideToolsTest {
protected:
    std::string work(const std::string& name) const { return work_.file(name); }
    TempFolder work_;
};

// The form designer and the modeller as built: each makes itself known to the desktop in the data
// folder it is given, a file dropped on its frame opens (a form) or is refused as Open Model refuses
// it (a modeller's file of another kind), and the designer started for embedding says that it cannot
// serve and ends without taking the switch for a file.
TEST_F(BuiltProgramsTest, TheDesignerAndTheModeller_TakeDroppedFiles_AndTheDesignerStartedToServeSaysItCannot) {
    const std::string settings = work("config");
    const std::string form = work("dropped.pnq");
    {
        std::ofstream script(work("save.script"));
        script << "window Panelcraft\nfile " << form << " 0\ncommand 57604\n";
    }
    ASSERT_EQ(RunDriven("panelcraft", {}, work("save.script"), work("save.report"), settings), 0);
    ASSERT_TRUE(std::filesystem::exists(form)) << testing::PrintToString(Lines(work("save.report")));
    {
        std::ofstream script(work("drop.script"));
        script << "window Panelcraft\nactive\ndrop " << form << "\nactive\n";
    }
    ASSERT_EQ(RunDriven("panelcraft", {}, work("drop.script"), work("drop.report"), settings), 0);
    std::vector<std::string> report = Lines(work("drop.report"));
    ASSERT_EQ(report.size(), 3u) << testing::PrintToString(report);
    EXPECT_EQ(report[0], "active Panelcraft1");
    EXPECT_EQ(report[1], "active dropped.pnq");
    EXPECT_EQ(report[2], "done");
    const std::string entry = Whole(settings + "/applications/panelcraft.desktop");
    EXPECT_NE(entry.find("Exec=\"" + ProgramFolder() + "panelcraft\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(Whole(settings + "/mime/packages/panelcraft.xml").find("*.pnq"), std::string::npos);

    EXPECT_GE(RunDriven("panelcraft", {"/Embedding"}, work("drop.script"), work("serve.report"), settings), 0);
    EXPECT_EQ(Lines(work("serve.report")),
              std::vector<std::string>{"box Norvik Velmora Kestrelle Panelcraft Designer|Panelcraft Designer cannot be "
                                       "started for embedding or automation: this system offers no automation through "
                                       "which other programs could use it."});

    {
        std::ofstream(work("notes.txt")) << "x";
        std::ofstream script(work("classora.script"));
        script << "window Classora\ndrop " << work("notes.txt") << "\n";
    }
    ASSERT_EQ(RunDriven("classora", {}, work("classora.script"), work("classora.report"), settings), 0);
    EXPECT_EQ(Lines(work("classora.report")), (std::vector<std::string>{"box Classora|Invalide file Extension", "done"}));
    EXPECT_NE(Whole(settings + "/mime/packages/classora.xml").find("*.kmd"), std::string::npos);
}

// procyra and classora as built, each started with a model of the tools: every bridge runs from its
// command against the stand-in the program finds itself (the class list and the tools folder
// beside the programs), and the stand-in's calls show what it was asked.
TEST_F(BuiltProgramsTest, EachBridgeRunsFromItsCommandAgainstItsStandIn) {
    // An organisation on disk holding the structure "Order".
    createOrganisation();
    addOrderStructure();
    for (int32_t table : {58, 59}) ASSERT_EQ(RunRepoRequest(repo_op::WriteBack, table, 0, 0, nullptr).status, 0);
    ASSERT_EQ(CloseOrganization(), 0);
    const std::string settings = work("config");
    const std::string calls = settings + "/procyra/";
    const std::string model = work("structures.mdl");

    {
        std::ofstream script(work("procyra.script"));
        script << "window TEST.ORG\n"
               << "file " << model << " 1\ncommand 5999\ncalls Mirrow.Application " << work("export.log") << "\n"
               << "file " << model << " 1\ncommand 4999\ncalls Mirrow.Application " << work("import.log") << "\n"
               << "dialog #1002 1019 1007\ncommand 7789\n";
    }
    EXPECT_EQ(RunDriven("procyra", {orgFolder() + "TEST.ORG"}, work("procyra.script"), work("procyra.report"), settings), 0);
    std::vector<std::string> report = Lines(work("procyra.report"));
    // The process list offered once the organisation is open is closed; no box; the tools' one project.
    EXPECT_EQ(report, (std::vector<std::string>{"dialog PATOPEN", "item Default", "done"}));
    std::string log = Whole(work("export.log"));
    EXPECT_NE(log.find(" call 421 (Order)"), std::string::npos) << "the structure became a class\n" << log;
    EXPECT_NE(log.find(" call 215 ("), std::string::npos) << "the tool saved its model\n" << log;
    log = Whole(work("import.log"));
    EXPECT_NE(log.find(" call 210 ("), std::string::npos) << "the model was opened\n" << log;
    EXPECT_NE(log.find(" call 419 ()"), std::string::npos) << "its classes were read\n" << log;

    // The modeller imports that model from the tool, exports it back and to the environment.
    {
        std::ofstream script(work("classora.script"));
        script << "window Classora\n"
               << "file " << model << " -1\ncommand 32783\ncalls Mirrow.Application " << work("model_import.log") << "\n"
               << "file " << work("again.mdl") << " -1\ncommand 32785\ncalls Mirrow.Application " << work("model_export.log")
               << "\nfile " << work("model.mdx") << " -1\ncommand 32829\ncalls ModelServer.QvsServer " << work("environment.log")
               << "\n";
    }
    EXPECT_EQ(RunDriven("classora", {}, work("classora.script"), work("classora.report"), settings), 0);
    report = Lines(work("classora.report"));
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "done");
    for (const std::string& line : report) {
        EXPECT_EQ(line.rfind("dialog ", 0), std::string::npos) << line;
        EXPECT_EQ(line.find("Cannot Initialize"), std::string::npos) << line;
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
        EXPECT_EQ(line.find("rror"), std::string::npos) << line;
    }
    log = Whole(work("model_import.log"));
    EXPECT_NE(log.find(" call 210 ("), std::string::npos) << "the tool opened the model\n" << log;
    log = Whole(work("model_export.log"));
    EXPECT_NE(log.find(" call 421 (Order)"), std::string::npos) << "the imported class went back\n" << log;
    EXPECT_NE(log.find(" call 215 ("), std::string::npos) << log;
    log = Whole(work("environment.log"));
    EXPECT_NE(log.find("(Order)"), std::string::npos) << "the class reached the environment\n" << log;
    EXPECT_TRUE(std::filesystem::exists(work("model/model.mdx")));
}

}  // namespace
