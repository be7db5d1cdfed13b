// Tests of the time and process calls: command-line splitting, starting programs without a shell,
// exit codes, waiting, termination, program lookup and error codes, the shell's "open", and clocks.
// Child programs are small scripts written into a temporary folder; each one records what it got.
#include "platform/win32/process.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/started_programs.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Waits stop as soon as their condition holds, so this large bound adds no time to a passing run.
constexpr DWORD kGenerousWaitMs = 20000;  // only a hung child reaches it

// `expected` holds the program name first, so an empty vector means that the line had no words at
// all.
struct SplitCase {
    const char* line;
    std::vector<std::string> expected;
};

// The first word follows simpler rules than the rest: its backslashes are plain text even in front
// of a quote. In later words, backslashes count only before a quote: `a\\\"b` has three, so one
// pair gives one backslash and the third makes the quote literal, giving `a\"b`. In `a\\\\"b c"`
// the four give two backslashes and the quote opens a quoted part.
const SplitCase kSplitCases[] = {
    {"", {}},
    {"   \t ", {}},
    {"prog", {"prog"}},
    {"  prog   a\tb  ", {"prog", "a", "b"}},
    // The program name keeps its backslashes; quotes only group.
    {R"("C:\Program Files\x.exe" a)", {R"(C:\Program Files\x.exe)", "a"}},
    {R"(C:\a\"b c" d)", {R"(C:\a\b c)", "d"}},
    {R"(C:\dir\)", {R"(C:\dir\)"}},
    // The documented examples of the C runtime, after a program name.
    {R"(p "a b c" d e)", {"p", "a b c", "d", "e"}},
    {R"(p "ab\"c" "\\" d)", {"p", "ab\"c", "\\", "d"}},
    {R"(p a\\\b d"e f"g h)", {"p", R"(a\\\b)", "de fg", "h"}},
    {R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
    {R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
    // "" inside a quoted part is a literal quote and the quoted part goes on.
    {R"(p a"b"" c d)", {"p", "ab\" c d"}},
    {R"(p "say ""hi""")", {"p", "say \"hi\""}},
    // An empty quoted argument is still an argument; an unclosed quote runs to the end.
    {R"(p "" x)", {"p", "", "x"}},
    {R"(p "open ended)", {"p", "open ended"}},
    // Trailing backslashes without a quote stay; characters a shell would act on are plain text.
    {R"(p C:\dir\ x)", {"p", R"(C:\dir\)", "x"}},
    {"p a;b $HOME `id` |&<>", {"p", "a;b", "$HOME", "`id`", "|&<>"}},
};

TEST(SplitCommandLine, DocumentedCases_SplitAsTheCRuntime) {
    for (const SplitCase& c : kSplitCases) {
        // Expectations here do not stop the loop, so the trace is what tells which row failed.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.expected);
    }
}

// Keeps PATH as it was before the test changed it.
class PathGuard {
public:
    PathGuard() {
        // The text is copied because a later setenv may overwrite or free what getenv points to.
        if (const char* p = std::getenv("PATH")) saved_ = p;
    }
    // Runs on each way out of the test body, including the early return of a failed ASSERT, so
    // later tests get their PATH back.
    ~PathGuard() { setenv("PATH", saved_.c_str(), 1); }
    // A copy would put PATH back when it is destroyed, possibly while the test still needs its own
    // value.
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;

private:
    std::string saved_;
};

class ProcessTest : public PlatformTest {
protected:
    // Writes an executable shell script `name` into the temporary folder; returns its path.
    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755) {
        // The `#!` line lets the file be started directly as a program, so callers pass only the
        // commands.
        temp_.write(name, "#!/bin/sh\n" + body + "\n");
        // Setting the mode explicitly keeps the process's umask out of it. The default 0755 makes
        // a program; a test passes 0644 to get a file that exists but may not be executed.
        chmod(temp_.file(name).c_str(), mode);
        return temp_.file(name);
    }

    // A script that writes each of its arguments on a line of "args", then creates "done".
    std::string recorder(const std::string& name = "recorder") {
        // The order matters: "done" is created after "args" is written, so whoever sees "done" can
        // read complete arguments. The quoted "$@" keeps each argument whole, even an empty one,
        // and leaves out the script's own name. Both commands are normally built into the shell,
        // so the script also works when a test has replaced PATH.
        return script(name, "printf '%s\\n' \"$@\" > '" + temp_.file("args") + "'\n: > '" + temp_.file("done") + "'");
    }

    // A script that runs until the file "release" exists, then exits with 5.
    std::string waiter() {
        // The full path of sleep keeps the loop independent of PATH. Exit code 5 shows that the
        // script ended by itself, since no test passes that number to TerminateProcess.
        return script("waiter", "while [ ! -e '" + temp_.file("release") + "' ]; do /bin/sleep 0.01; done\nexit 5");
    }

    // Reads back what recorder wrote: each newline ends one argument, so "one\ntwo three\n" gives
    // two entries and a blank line gives an empty string. An argument that itself contained a
    // newline would come back as two entries.
    std::vector<std::string> recordedArgs() const {
        std::vector<std::string> lines;
        std::string text = temp_.read("args");
        size_t start = 0;
        for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
            lines.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
        return lines;
    }

    // For children started without a handle: waits (bounded) for the file the child makes last.
    bool waitForFile(const std::string& name) const {
        // The steady clock keeps the bound right even if the system time is changed during the
        // wait.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousWaitMs);
        while (!std::filesystem::exists(temp_.file(name))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Waits for the end and returns the exit code. The handle stays open, so callers can query it
    // again and must close it themselves if they want it closed. EXPECT is used because ASSERT
    // needs a function that returns void.
    DWORD runToEnd(HANDLE process) {
        EXPECT_EQ(WaitForSingleObject(process, kGenerousWaitMs), WAIT_OBJECT_0);
        // A value that no test expects, so a failed query cannot pass for a real exit code.
        DWORD code = 0xDEAD;
        EXPECT_TRUE(GetExitCodeProcess(process, &code));
        return code;
    }

    TempFolder temp_;
};

// The last row signals itself and so never reaches an ordinary exit. The expected code follows the
// shell's convention of 128 plus the signal number, which for SIGTERM is 128 + 15 = 143.
TEST_F(ProcessTest, SpawnProcess_ProgramEnds_ExitCodeKept) {
    struct Case {
        std::string program;
        DWORD exitCode;
    } cases[] = {
        {"/bin/true", 0},
        {"/bin/false", 1},
        {script("seven", "exit 7"), 7},
        {script("killed", "kill -TERM $$"), 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        HANDLE h = SpawnProcess({c.program});
        // A zero handle means the start failed, and the checks below would only report follow-on
        // errors, so the test stops here.
        ASSERT_NE(h, 0u);
        EXPECT_EQ(runToEnd(h), c.exitCode);
        // The code stays readable after the end, and waiting again returns at once.
        DWORD again = 0;
        EXPECT_TRUE(GetExitCodeProcess(h, &again));
        EXPECT_EQ(again, c.exitCode);
        // A timeout of 0 only polls, so this passes only if the handle is still signalled after
        // the earlier wait.
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(h));
    }
}

// The id of a started program is the one it runs under; a handle that is no process has none.
TEST_F(ProcessTest, ProcessId_IsTheStartedProgramsOwn) {
    const std::string pidFile = temp_.file("pid");
    // In the script, `$$` is the pid of the shell that runs it. It can equal the returned id only
    // if the script was started directly, without another process in between.
    HANDLE h = SpawnProcess({script("ownid", "echo $$ > '" + pidFile + "'")});
    ASSERT_NE(h, 0u);
    const DWORD id = GetProcessId(h);
    // The file may be read only after this wait; before it, the script might not have written its
    // pid yet.
    EXPECT_EQ(runToEnd(h), 0u);
    std::ifstream in(pidFile);
    DWORD written = 0;
    in >> written;
    // Without this check, an id of 0 and a pid file that could not be read would agree with each
    // other.
    EXPECT_GT(id, 0u);
    EXPECT_EQ(id, written);
    EXPECT_EQ(GetProcessId(h), id) << "kept after the end";
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(GetProcessId(h), 0u);
    EXPECT_EQ(GetProcessId(0), 0u);
}

// The same list is sent twice, first as an argument vector and then as one Windows command line,
// and must arrive the same both times.
TEST_F(ProcessTest, Arguments_WithBlanksQuotesAndSemicolons_ArriveUnchanged) {
    std::string program = recorder();
    // No script creates this file on purpose. It appears only if some shell acts on the `touch`
    // commands hidden in the arguments.
    std::string marker = temp_.file("pwned");
    // Each entry would change if it passed through a shell or a careless split: a blank, quotes
    // with a semicolon, a command substitution, backslashes including a last one, an empty
    // argument, and a wildcard.
    std::vector<std::string> tricky = {"two words", "say \"hi\"; touch " + marker, "$(touch " + marker + ")",
                                       "back\\slash\\", "", "*"};

    std::vector<std::string> argv{program};
    // The program goes first, as argv[0]. The recorder does not write that one down, which is why
    // the result is compared with `tricky` alone.
    argv.insert(argv.end(), tricky.begin(), tricky.end());
    HANDLE h = SpawnProcess(argv);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(runToEnd(h), 0u);
    EXPECT_EQ(recordedArgs(), tricky);

    // The same arguments through a quoted Windows command line.
    std::remove(temp_.file("args").c_str());
    // After C++ unescaping, the line holds `\"hi\"`, whose backslashes make the quotes literal.
    // The backslashes of `back\slash\` stand before no quote, so they stay as they are, and `""`
    // keeps the empty argument.
    std::string line = "\"" + program + "\" \"two words\" \"say \\\"hi\\\"; touch " + marker + "\" \"$(touch " +
                       marker + ")\" back\\slash\\ \"\" *";
    PROCESS_INFORMATION pi;
    // The command line parameter is a writable char pointer, hence `data()` on a non-const string.
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(runToEnd(pi.hProcess), 0u);
    EXPECT_EQ(recordedArgs(), tricky);
    // Checked once, after both programs have ended, so it covers both ways of starting.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ProcessTest, WinExec_QuotedProgramWithBlank_StartsAndReturnsAbove31) {
    std::string program = recorder("my tool");
    UINT result = WinExec(("\"" + program + "\" one \"two three\"").c_str(), 1);
    // WinExec reports success with a value above 31, and this implementation gives 33.
    EXPECT_EQ(result, 33u);
    // WinExec returns no handle to wait on, so the recorder's last file stands for the end of its
    // work.
    ASSERT_TRUE(waitForFile("done"));
    EXPECT_EQ(recordedArgs(), (std::vector<std::string>{"one", "two three"}));
}

// Without quotes the program's name could stop at any blank. The run that ends in "my" names no
// file, so the next longer one, ending in "my tool", is tried and found; "one" and "two" are left
// as arguments.
TEST_F(ProcessTest, WinExec_UnquotedPathWithBlank_FindsTheProgramByLongerRuns) {
    std::string program = recorder("my tool");
    EXPECT_EQ(WinExec((program + " one two").c_str(), 1), 33u);
    ASSERT_TRUE(waitForFile("done"));
    EXPECT_EQ(recordedArgs(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(ProcessTest, ProgramNamedWithExe_FileWithoutSuffixExists_SuffixDropped) {
    recorder("tool");
    std::string windowsPath = temp_.path() + "\\TOOL.Exe";  // any case, Windows separators
    PROCESS_INFORMATION pi;
    // Finding the file "tool" from this name takes three steps together: backslashes become
    // slashes, case is ignored and the suffix is dropped.
    std::string line = "\"" + windowsPath + "\" x";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(runToEnd(pi.hProcess), 0u);
    EXPECT_EQ(recordedArgs(), std::vector<std::string>{"x"});

    // A program whose file really ends in ".exe" is still found.
    recorder("real.exe");
    // The first child has ended by now, and the recorder overwrites "args", so the old record need
    // not be removed.
    HANDLE h = SpawnProcess({temp_.file("real.exe"), "y"});
    ASSERT_NE(h, 0u);
    EXPECT_EQ(runToEnd(h), 0u);
    EXPECT_EQ(recordedArgs(), std::vector<std::string>{"y"});
}

TEST_F(ProcessTest, BareName_FoundOnPathInSmallLetters) {
    // Must be created before setenv below, because it saves the value it finds at that moment.
    PathGuard guard;
    recorder("helper");
    // PATH holds only this folder, so no installed program of the same name can be picked up
    // instead.
    setenv("PATH", temp_.path().c_str(), 1);
    HANDLE h = SpawnProcess({"HELPER.EXE", "z"});  // the file is "helper"
    ASSERT_NE(h, 0u);
    EXPECT_EQ(runToEnd(h), 0u);
    EXPECT_EQ(recordedArgs(), std::vector<std::string>{"z"});
}

TEST_F(ProcessTest, MissingProgram_GivesDocumentedCodes) {
    std::string missingFile = temp_.file("missing");
    std::string missingFolder = temp_.file("nofolder/prog");
    // The file exists but has no execute permission, so the expected code is "access denied" and
    // not "not found".
    std::string notProgram = script("plain", "exit 0", 0644);
    // `winExec` serves three calls: WinExec returns the code itself, while CreateProcessA and
    // SpawnProcess fail and leave the same number in GetLastError. A `shell` of -1 marks rows
    // where ShellExecuteA is not called.
    struct Case {
        std::string name;
        UINT winExec;
        INT_PTR shell;  // for ShellExecute a plain file is a document, not a failure
    } cases[] = {
        {missingFile, ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {missingFile + ".exe", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {missingFolder, ERROR_PATH_NOT_FOUND, SE_ERR_PNF},
        {"no-such-program-anywhere", ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
        {temp_.path(), ERROR_ACCESS_DENIED, -1},
        {notProgram, ERROR_ACCESS_DENIED, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WinExec(c.name.c_str(), 1), c.winExec);

        std::string line = "\"" + c.name + "\"";
        PROCESS_INFORMATION pi;
        // A made-up value that shows whether a failed call writes to the result record.
        pi.hProcess = 99;
        // Clears the code left by the previous call, so the value checked below must come from
        // this one.
        SetLastError(0);
        EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
        EXPECT_EQ(GetLastError(), c.winExec);
        EXPECT_EQ(pi.hProcess, 99u);  // untouched on failure

        SetLastError(0);
        EXPECT_EQ(SpawnProcess({c.name}), 0u);
        EXPECT_EQ(GetLastError(), c.winExec);

        if (c.shell >= 0) {
            EXPECT_EQ(ShellExecuteA(0, "open", c.name.c_str(), nullptr, nullptr, 1), c.shell);
        }
    }
    // An empty command line names no program and is reported like a missing file.
    EXPECT_EQ(WinExec("", 1), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProcessTest, CreateProcess_ApplicationNameAndCommandLine_ArgumentsFromCommandLine) {
    std::string program = recorder();
    // The first word is dropped even though no such program exists: the application name chooses
    // the file, and the command line only supplies the arguments after its first word.
    std::string line = "anything.exe first \"second arg\"";
    PROCESS_INFORMATION pi;
    ASSERT_TRUE(CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &pi));
    EXPECT_NE(pi.hProcess, 0u);
    EXPECT_NE(pi.hThread, 0u);
    // The two handles must differ because callers close each of them; with one shared value the
    // second CloseHandle below would fail.
    EXPECT_NE(pi.hThread, pi.hProcess);
    EXPECT_GT(pi.dwProcessId, 0u);
    EXPECT_EQ(runToEnd(pi.hThread), 0u);  // the thread handle ends with the process
    EXPECT_EQ(recordedArgs(), (std::vector<std::string>{"first", "second arg"}));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
}

TEST_F(ProcessTest, CreateProcess_CurrentDirectoryAndEnvironment_Honoured) {
    std::filesystem::create_directory(temp_.file("work"));
    // The program is given relative to our own folder, not to the child's.
    std::string program = script("where", "pwd > '" + temp_.file("cwd") + "'\nprintf '%s' \"$PROCYRA_VALUE\" > '" +
                                              temp_.file("env") + "'");
    // The command line has only the program's name, so the script gets no arguments and its output
    // depends on folder and environment alone.
    std::string line = "where";
    // An environment block is a row of NUL-terminated entries ended by one more NUL. The literal
    // writes the NUL after each entry, and the compiler's own terminator supplies the last. The
    // blank and the semicolon in the value must not split it.
    const char environment[] = "PROCYRA_VALUE=a b;c\0OTHER=1\0";
    std::string folder = temp_.file("work");
    std::string previous = std::filesystem::current_path().string();
    // Makes the relative name "where" resolve in the temporary folder. The child's folder "work"
    // contains no such file, so a lookup made from there would fail.
    std::filesystem::current_path(temp_.path());
    PROCESS_INFORMATION pi;
    BOOL ok = CreateProcessA("where", line.data(), nullptr, nullptr, FALSE, 0, const_cast<char*>(environment),
                             folder.c_str(), nullptr, &pi);
    // Restored before the ASSERT, so a failed start does not leave later tests in the wrong
    // folder.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(ok);
    EXPECT_EQ(runToEnd(pi.hProcess), 0u);
    // The path is made canonical because the temporary folder may be reached through a symbolic
    // link, while the child may print the resolved path. The newline comes from pwd.
    EXPECT_EQ(temp_.read("cwd"), std::filesystem::canonical(folder).string() + "\n");
    EXPECT_EQ(temp_.read("env"), "a b;c");

    std::string missing = temp_.file("nowhere");
    // The program is given by its full path and does exist, so the missing working folder is the
    // only cause of the failure.
    EXPECT_FALSE(CreateProcessA(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, missing.c_str(),
                                nullptr, &pi));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(ProcessTest, OpenFiles_InheritedOnlyWhenAsked) {
    temp_.write("data", "x");
    int fd = open(temp_.file("data").c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
    // Descriptors 0 to 2 are the standard streams, which a child normally has open anyway. The
    // probe can tell something only about a higher number.
    ASSERT_GE(fd, 3);
    // Exits 1 when the descriptor is open in the child.
    std::string program =
        script("probe", "if [ -e /proc/$$/fd/" + std::to_string(fd) + " ]; then exit 1; fi\nexit 0");
    // The descriptor stays open here during both rounds, so the inherit flag is the only
    // difference between the two children.
    for (BOOL inherit : {FALSE, TRUE}) {
        SCOPED_TRACE(inherit);
        std::string line = "\"" + program + "\"";
        PROCESS_INFORMATION pi;
        ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, nullptr,
                                   &pi));
        EXPECT_EQ(runToEnd(pi.hProcess), inherit ? 1u : 0u);
    }
    close(fd);
}

TEST_F(ProcessTest, CreateProcess_NoProgramOrNoResultRecord_InvalidParameter) {
    PROCESS_INFORMATION pi;
    // Blanks only: a command line is given, but it splits into no words. The last call below
    // therefore reports a missing file instead of a bad parameter.
    std::string blank = "   ";
    EXPECT_FALSE(CreateProcessA(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    std::string line = "/bin/true";
    // The program is a good one here, so the refusal can only come from the null result record.
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(CreateProcessA(nullptr, blank.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(ProcessTest, WaitForSingleObject_RunningChild_TimesOutThenCompletes) {
    HANDLE h = SpawnProcess({waiter()});
    ASSERT_NE(h, 0u);
    // The child cannot have ended yet, since it runs until "release" exists and this test creates
    // that file only further down. The result therefore does not depend on timing.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(h, 30), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    // While the program runs, the query succeeds and gives this marker in place of an exit code.
    EXPECT_EQ(code, STILL_ACTIVE);

    temp_.write("release", "");
    // An endless wait is acceptable here because the script leaves its loop once it sees the file.
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeProcess(h, &code));
    EXPECT_EQ(code, 5u);
}

TEST_F(ProcessTest, TerminateProcess_RunningChild_EndsWithGivenCode) {
    HANDLE h = SpawnProcess({waiter()});
    ASSERT_NE(h, 0u);
    // "release" is never created in this test, so the script would go on running; the code 77 can
    // only come from this call.
    EXPECT_TRUE(TerminateProcess(h, 77));
    EXPECT_EQ(runToEnd(h), 77u);
    // An ended process cannot be terminated again, and its code stays.
    EXPECT_FALSE(TerminateProcess(h, 1));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Would give 1 if the refused second call had overwritten the stored code.
    EXPECT_EQ(runToEnd(h), 77u);
}

TEST_F(ProcessTest, BadHandles_Refused) {
    HANDLE closed = SpawnProcess({"/bin/true"});
    ASSERT_NE(closed, 0u);
    ASSERT_TRUE(CloseHandle(closed));
    // Four kinds of bad handle: null, one that was valid until it was closed, a number chosen at
    // random, and the Windows constant for an invalid handle.
    for (HANDLE h : {HANDLE{0}, closed, HANDLE{12345}, INVALID_HANDLE_VALUE}) {
        SCOPED_TRACE(h);
        DWORD code = 0;
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(GetExitCodeProcess(h, &code));
        EXPECT_FALSE(TerminateProcess(h, 1));
        // Cleared again so that CloseHandle must set the error itself; the calls above have
        // already left one behind.
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

// A pid that no longer answers a null signal has been reaped: a zombie would still answer.
bool reaped(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

TEST_F(ProcessTest, ChildEndsAfterHandleClosed_NoZombieLeft) {
    PROCESS_INFORMATION pi;
    std::string line = "/bin/true";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    // With both handles gone, no later wait can collect the child, so the platform layer has to
    // reap it without help from the caller.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    pid_t pid = static_cast<pid_t>(pi.dwProcessId);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousWaitMs);
    // Reaping happens at some moment after the child ends, so the test polls up to the deadline
    // and then checks once more.
    while (!reaped(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(reaped(pid));
}

TEST_F(ProcessTest, Reset_ChildStillRunning_TerminatedAndReaped) {
    PROCESS_INFORMATION pi;
    std::string line = "\"" + waiter() + "\"";
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    // Confirms that the child is running; otherwise the reset would have nothing to terminate and
    // the test would prove nothing.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
    PlatformResetForTests();
    // Checked at once and without polling: the reset must have terminated and also reaped the
    // child before it returns.
    EXPECT_TRUE(reaped(static_cast<pid_t>(pi.dwProcessId)));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_FAILED);  // handles are forgotten
}

TEST_F(ProcessTest, ShellExecute_Program_RunsWithParametersSplit) {
    std::string program = recorder();
    // A null verb, an empty one and any spelling of "open" must all mean the same action.
    for (const char* verb : {static_cast<const char*>(nullptr), "open", "Open", ""}) {
        SCOPED_TRACE(verb ? verb : "(null)");
        // Without this, waitForFile would find the file of the previous round and return before
        // the new program had written its arguments.
        std::remove(temp_.file("done").c_str());
        // The parameter string holds no program name, so its first word "-x" must arrive as the
        // first argument.
        INT_PTR result = ShellExecuteA(0, verb, program.c_str(), "-x \"a b\" c;d", temp_.path().c_str(), 1);
        EXPECT_GT(result, 32);
        ASSERT_TRUE(waitForFile("done"));
        EXPECT_EQ(recordedArgs(), (std::vector<std::string>{"-x", "a b", "c;d"}));
    }
}

TEST_F(ProcessTest, ShellExecute_Document_OpenedWithDesktopOpener) {
    PathGuard guard;
    std::filesystem::create_directory(temp_.file("bin"));
    // Stands in for the desktop's opener and records its arguments in the same way as recorder
    // does.
    temp_.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + temp_.file("args") + "'\n: > '" +
                                    temp_.file("done") + "'\n");
    chmod(temp_.file("bin/xdg-open").c_str(), 0755);
    // The blank and the semicolon would break the name into pieces if the opener were started
    // through a shell.
    temp_.write("report; x.txt", "text");
    // The real xdg-open cannot be found on this PATH, so the test starts no desktop program.
    setenv("PATH", temp_.file("bin").c_str(), 1);

    // ShellExecute reports success with any value above 32; 42 is the one expected here for a
    // document handed to the opener.
    EXPECT_EQ(ShellExecuteA(0, nullptr, temp_.file("report; x.txt").c_str(), nullptr, nullptr, 1), 42);
    ASSERT_TRUE(waitForFile("done"));
    EXPECT_EQ(recordedArgs(), std::vector<std::string>{temp_.file("report; x.txt")});

    // A verb other than "open" has no handler here.
    EXPECT_EQ(ShellExecuteA(0, "print", temp_.file("report; x.txt").c_str(), nullptr, nullptr, 1), SE_ERR_NOASSOC);
}

TEST_F(ProcessTest, ShellExecute_BadFolderOrNoFile_FailsWithoutABox) {
    PathGuard guard;
    std::filesystem::create_directory(temp_.file("empty"));
    setenv("PATH", temp_.file("empty").c_str(), 1);
    // The program exists, so the code must come from the missing working folder.
    EXPECT_EQ(ShellExecuteA(0, "open", "/bin/true", nullptr, temp_.file("nowhere").c_str(), 1), SE_ERR_PNF);
    EXPECT_EQ(ShellExecuteA(0, "open", nullptr, nullptr, nullptr, 1), SE_ERR_FNF);
    // These failures are reported by the return value alone, unlike a document without an opener,
    // which also brings up a message box.
    EXPECT_TRUE(presenter_->boxes().empty());
}

// As the system's shell does, ShellExecute itself tells the user when no program opens a document
// or folder (one box, at the given owner, naming it); the caller still gets 31 to act on.
TEST_F(ProcessTest, ShellExecute_DocumentOrFolderWithoutOpener_OneBoxNamingItAndNoAssociation) {
    PathGuard guard;
    temp_.write("notes.txt", "text");
    std::filesystem::create_directory(temp_.file("empty"));
    std::filesystem::create_directory(temp_.file("papers"));
    std::filesystem::create_directory(temp_.file("bin"));
    recorder("bin/xdg-open");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ShellOwner";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // A real window is needed because the box is checked to have exactly this handle as its owner.
    HWND owner = CreateWindowExA(0, "ShellOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(owner, HWND(0));
    // `pathFolder` decides the outcome: "empty" holds no opener, so a box is expected, while "bin"
    // holds the recorder, so the call must succeed without one.
    struct Case {
        std::string target;
        const char* pathFolder;  // what PATH holds
        INT_PTR result;
        size_t boxes;
    } cases[] = {
        {temp_.file("notes.txt"), "empty", 31, 1},
        {temp_.file("papers"), "empty", 31, 1},
        {temp_.file("notes.txt"), "bin", 42, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " with PATH " + c.pathFolder);
        // Boxes add up over the rows, so they are cleared to let the count below speak for this
        // call only.
        presenter_->clear();
        std::remove(temp_.file("done").c_str());
        setenv("PATH", temp_.file(c.pathFolder).c_str(), 1);
        EXPECT_EQ(ShellExecuteA(owner, "open", c.target.c_str(), nullptr, nullptr, SW_SHOWNORMAL), c.result);
        ASSERT_EQ(presenter_->boxes().size(), c.boxes);
        // With an opener there is no box to look at. Its end is awaited instead, so that it is not
        // still writing when the test finishes and the folder goes.
        if (c.boxes == 0) {
            ASSERT_TRUE(waitForFile("done"));
            continue;
        }
        const MessageBoxRequest& box = presenter_->boxes()[0];
        EXPECT_EQ(box.owner, owner);
        EXPECT_EQ(box.caption, "Open");
        EXPECT_EQ(box.text, "No program is installed to open \"" + c.target + "\".");
        // The low four bits of a message box style select its buttons, and 0 there means OK alone.
        EXPECT_EQ(box.style & 0xFu, 0u);  // a plain OK box
    }
    DestroyWindow(owner);
}

// A bare name that the program search does not find is never run from the current folder, as
// WinExec and SpawnProcess would not run it either.
TEST_F(ProcessTest, ShellExecute_BareNameOfAProgramOnlyInTheCurrentFolder_DoesNotRun) {
    PathGuard guard;
    std::filesystem::create_directory(temp_.file("empty"));
    setenv("PATH", temp_.file("empty").c_str(), 1);
    // Leaves the file "ran" behind if it is ever started, which is the only trace the test looks
    // for.
    script("local", ": > '" + temp_.file("ran") + "'");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(temp_.path());
    // A program started by mistake may need a moment to create "ran". Waiting for the end of
    // whatever the call started keeps the check below from passing too early.
    ASSERT_TRUE(ProgramsStartedByEnded(
        [] { EXPECT_EQ(ShellExecuteA(0, "open", "local", nullptr, nullptr, 1), SE_ERR_ACCESSDENIED); },
        static_cast<int>(kGenerousWaitMs)))
        << "a program started by the refused call did not end";
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(temp_.file("ran")));
}

TEST_F(ProcessTest, OpenDocument_GivesTheOpenerTheWholePathAndNeverRunsAProgram) {
    PathGuard guard;
    std::filesystem::create_directory(temp_.file("bin"));
    recorder("bin/xdg-open");
    setenv("PATH", temp_.file("bin").c_str(), 1);
    // Passed on as it stands, this name would look like an option to the opener. The full path
    // begins with a slash and cannot be mistaken for one.
    temp_.write("-notes.txt", "text");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(temp_.path());
    EXPECT_EQ(OpenDocumentA(0, "-notes.txt"), 42);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(waitForFile("done"));
    EXPECT_EQ(recordedArgs(), std::vector<std::string>{temp_.file("-notes.txt")});

    // An executable script: OpenDocumentA must refuse it, whereas ShellExecuteA would run it.
    script("tool", ": > '" + temp_.file("ran") + "'");
    std::filesystem::create_directory(temp_.file("empty"));
    ASSERT_TRUE(ProgramsStartedByEnded(
        [&] {
            EXPECT_EQ(OpenDocumentA(0, temp_.file("tool").c_str()), SE_ERR_ACCESSDENIED);
            EXPECT_EQ(OpenDocumentA(0, temp_.file("missing.doc").c_str()), SE_ERR_FNF);
            EXPECT_EQ(OpenDocumentA(0, temp_.file("nowhere/missing.doc").c_str()), SE_ERR_PNF);
            EXPECT_EQ(OpenDocumentA(0, ""), SE_ERR_FNF);
            // From here on no opener can be found, so the last call fails for that reason although
            // its document exists.
            setenv("PATH", temp_.file("empty").c_str(), 1);
            EXPECT_EQ(OpenDocumentA(0, temp_.file("-notes.txt").c_str()), SE_ERR_NOASSOC);
        },
        static_cast<int>(kGenerousWaitMs)))
        << "a program started by the refused calls did not end";
    EXPECT_FALSE(std::filesystem::exists(temp_.file("ran")));
}

// ---- Clocks ----

SYSTEMTIME fromTm(const std::tm& tm) {
    SYSTEMTIME st;
    // A tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes 2024 and
    // 1. Weekdays need no change, as both forms count from Sunday = 0.
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    st.wSecond = static_cast<WORD>(tm.tm_sec);
    return st;
}

// Milliseconds are left out because a tm has none to compare with.
bool sameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
           a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

TEST(Clock, LocalAndSystemTime_MatchTheCalendarOfNow) {
    for (bool local : {true, false}) {
        SCOPED_TRACE(local ? "local" : "system");
        std::time_t before = std::time(nullptr);
        SYSTEMTIME st;
        local ? GetLocalTime(&st) : GetSystemTime(&st);
        std::time_t after = std::time(nullptr);
        std::tm a{}, b{};
        local ? localtime_r(&before, &a) : gmtime_r(&before, &a);
        local ? localtime_r(&after, &b) : gmtime_r(&after, &b);
        // The second may change between the calls, so a match with the reading before or the one
        // after is enough.
        EXPECT_TRUE(sameSecond(st, fromTm(a)) || sameSecond(st, fromTm(b)))
            << st.wYear << "-" << st.wMonth << "-" << st.wDay << " (" << st.wDayOfWeek << ") " << st.wHour << ":"
            << st.wMinute << ":" << st.wSecond;
        EXPECT_LT(st.wMilliseconds, 1000);
        EXPECT_LE(st.wDayOfWeek, 6);
    }
}

TEST(Clock, TickCount_NeverGoesBackAndCoversASleep) {
    DWORD start = GetTickCount();
    DWORD previous = start;
    for (int i = 0; i < 1000; ++i) {
        DWORD now = GetTickCount();
        // The unsigned difference is taken modulo 2^32: a wrap from 0xFFFFFFFF to 0 counts as 1,
        // while a step back by 1 gives 0xFFFFFFFF and fails.
        EXPECT_LT(static_cast<DWORD>(now - previous), 0x80000000u);  // modular: wraps are fine
        previous = now;
    }
    Sleep(20);
    // The same unsigned subtraction keeps this correct if the counter wraps during the sleep.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - start), 20u);
}

TEST(Clock, ProcessAndThreadIds_AreTheSystemOnes) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
    DWORD other = 0;
    // join() ends the thread before `other` is read, so there is no race. This thread is still
    // running, so the two ids cannot be one that was reused.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, GetCurrentThreadId());
}

}  // namespace
