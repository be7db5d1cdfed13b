// Processes: splitting a Windows command line, finding the program, starting it with posix_spawn
// and an argument vector (never through a shell), process handles, waiting and exit codes, and the
// shell's "open" of programs and documents (whose notice that nothing opens a document is the one
// message box of this file, shown through the presenter like every other).
//
// A child we started is in one of two states:
//   Running - posix_spawn succeeded (startChild); the pid is ours and not yet reaped. Its watcher
//             thread waits for the end without reaping (waitid with WNOWAIT).
//   Exited  - the watcher reaped it (waitpid) under the state lock and kept its exit code.
// Invariants: only the watcher reaps, and only under the lock; a signal is sent only under the lock
// to a child that is still Running, so a pid the system may have given to another process is never
// signalled. Every child has a watcher, so an ended child never stays a zombie, whether or not a
// handle to it is open. Handles (kind Process) only refer to a child; closing one never stops it.
#include "platform/win32/process.h"

#include "kernel/files_internal.h"
#include "kernel/handle_table.h"
#include "kernel/shared_memory_internal.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr DWORD kErrorBadFormat = 11;   // the file is not something the system can run
constexpr DWORD kUnknownExitCode = 1;   // someone else reaped the child; its code is lost
constexpr UINT kWinExecStarted = 33;    // WinExec's success values are those above 31
constexpr INT_PTR kShellStarted = 42;   // ShellExecute's success values are those above 32
constexpr auto kResetGrace = std::chrono::seconds(10);

// The shell that ShellExecute stands for tells the user itself when nothing opens a document, and
// its callers rely on that: most only ask for a written file to be shown and go on.
void tellNoOpener(HWND owner, const std::string& target) {
    // Message texts are in the program's code page; the path is the file system's.
    const std::string text = "No program is installed to open \"" + Utf8ToCodePage(target) + "\".";
    MessageBoxA(owner, text.c_str(), "Open", MB_OK | MB_ICONWARNING);
}

// ---- Command lines ----

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The program name: quotes group and are dropped; a backslash is an ordinary character in a path.
size_t readProgramName(std::string_view text, size_t i, std::string& out) {
    bool quoted = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && isBlank(c)) {
            break;
        } else {
            out += c;
        }
    }
    return i;
}

// A later argument: 2n backslashes before a quote give n backslashes and the quote opens or closes
// a quoted part; 2n+1 give n and a literal quote; "" inside a quoted part is one literal quote and
// the part goes on. Backslashes not before a quote are kept as they are.
size_t readArgument(std::string_view text, size_t i, std::string& out) {
    bool quoted = false;
    while (i < text.size()) {
        size_t slashes = 0;
        while (i < text.size() && text[i] == '\\') {
            ++slashes;
            ++i;
        }
        if (i < text.size() && text[i] == '"') {
            out.append(slashes / 2, '\\');
            if (slashes % 2 == 1) {
                out += '"';
                ++i;
            } else if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                out += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            continue;
        }
        out.append(slashes, '\\');
        if (i >= text.size() || (!quoted && isBlank(text[i]))) break;
        out += text[i++];
    }
    return i;
}

std::vector<std::string> splitArguments(std::string_view text, bool firstIsProgram) {
    std::vector<std::string> args;
    size_t i = 0;
    bool first = firstIsProgram;
    for (;;) {
        while (i < text.size() && isBlank(text[i])) ++i;
        if (i >= text.size()) break;
        std::string arg;
        i = first ? readProgramName(text, i, arg) : readArgument(text, i, arg);
        first = false;
        args.push_back(std::move(arg));
    }
    return args;
}

// ---- Finding programs ----

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isProgramFile(const std::string& path) { return isRegularFile(path) && access(path.c_str(), X_OK) == 0; }

bool endsWithExe(std::string_view name) {
    return name.size() > 4 && strncasecmp(name.data() + name.size() - 4, ".exe", 4) == 0;
}

bool namesFolder(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos || (name.size() >= 2 && name[1] == ':');
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

// `name` inside `folder` (which ends with '/'): the exact name, else, when anyCase, an entry whose
// name differs only in letter case. Empty when there is none.
std::string findInFolder(const std::string& folder, const std::string& name, bool anyCase) {
    if (win32::PathExists(folder + name)) return folder + name;
    if (!anyCase) return {};
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                found = folder + entry->d_name;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

struct Lookup {
    DWORD error = 0;   // 0, or the Windows error code of the failure
    std::string path;  // the Linux file, absolute, when error is 0
};

// A program named by a path. A trailing ".exe" is dropped when the file without it exists, since
// our programs carry no suffix.
Lookup findProgramAtPath(std::string_view windowsPath) {
    std::string mapped = MapWindowsPath(windowsPath);
    if (endsWithExe(windowsPath)) {
        std::string bare = MapWindowsPath(windowsPath.substr(0, windowsPath.size() - 4));
        if (isRegularFile(bare)) return {0, absolutePath(bare)};
    }
    if (isRegularFile(mapped)) return {0, absolutePath(mapped)};
    if (win32::IsFolder(mapped)) return {ERROR_ACCESS_DENIED, {}};
    std::filesystem::path parent = std::filesystem::path(mapped).parent_path();
    bool folderExists = win32::IsFolder(parent.empty() ? std::string(".") : parent.string());
    return {folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND, {}};
}

// A bare program name: beside our own programs (any letter case, as Windows names are), then in
// the folders of PATH (as written, then in small letters as Linux programs are named). Only files
// that may be run count.
Lookup searchProgram(std::string_view name) {
    std::vector<std::string> names;
    if (endsWithExe(name)) names.emplace_back(name.substr(0, name.size() - 4));
    names.emplace_back(name);
    for (size_t i = 0, n = names.size(); i < n; ++i) {
        std::string lower = names[i];
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower != names[i]) names.push_back(std::move(lower));
    }

    std::vector<std::pair<std::string, bool>> folders{{ProgramFolder(), true}};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view entry = rest.substr(0, colon);
            // An empty entry would mean the current folder; a bare name must not run from there.
            if (!entry.empty()) {
                std::string folder(entry);
                if (folder.back() != '/') folder += '/';
                folders.emplace_back(std::move(folder), false);
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const auto& [folder, anyCase] : folders) {
        for (const std::string& candidate : names) {
            std::string hit = findInFolder(folder, candidate, anyCase);
            if (!hit.empty() && isProgramFile(hit)) return {0, hit};
        }
    }
    return {ERROR_FILE_NOT_FOUND, {}};
}

Lookup findProgram(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return {ERROR_FILE_NOT_FOUND, {}};
    return namesFolder(name) ? findProgramAtPath(name) : searchProgram(name);
}

struct Command {
    Lookup program;
    std::vector<std::string> argv;
};

// The program and arguments of a command line. When an unquoted first word names no program, the
// longer runs of words are tried in turn, as Windows does, so "C:\My Tools\x.exe a" still finds
// "C:\My Tools\x.exe"; only a file whose whole path is such a run can be chosen.
Command parseCommand(std::string_view line) {
    Command command;
    command.argv = splitArguments(line, true);
    if (command.argv.empty()) {
        command.program = {ERROR_FILE_NOT_FOUND, {}};
        return command;
    }
    command.program = findProgram(command.argv[0]);
    if (command.program.error == 0) return command;

    size_t start = line.find_first_not_of(" \t");
    size_t end = line.find_first_of(" \t", start);
    while (end != std::string_view::npos) {
        size_t next = line.find_first_not_of(" \t", end);
        if (next == std::string_view::npos) break;
        size_t wordEnd = line.find_first_of(" \t", next);
        std::string_view candidate = line.substr(start, wordEnd == std::string_view::npos ? wordEnd : wordEnd - start);
        if (candidate.find('"') != std::string_view::npos) break;
        Lookup found = findProgram(candidate);
        if (found.error == 0) {
            command.program = found;
            command.argv = {std::string(candidate)};
            std::string_view rest = wordEnd == std::string_view::npos ? std::string_view{} : line.substr(wordEnd);
            for (std::string& arg : splitArguments(rest, false)) command.argv.push_back(std::move(arg));
            return command;
        }
        end = wordEnd;
    }
    return command;
}

// ---- Children and their handles ----

struct Child {
    pid_t pid = 0;
    bool exited = false;
    DWORD exitCode = STILL_ACTIVE;
    std::optional<DWORD> terminateCode;  // set by TerminateProcess
};

struct ProcessHandle {
    std::shared_ptr<Child> child;
};

struct ProcessState {
    std::mutex mutex;
    std::condition_variable changed;  // a child reached Exited
    win32::HandleTable<ProcessHandle> handles{win32::HandleKind::Process};
    std::vector<std::shared_ptr<Child>> running;
};

// Never destroyed: a watcher thread may still report while the program is shutting down.
ProcessState& processState() {
    static ProcessState* s = new ProcessState;
    return *s;
}

DWORD exitCodeFromStatus(const Child& child, int status) {
    if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        if (child.terminateCode && WTERMSIG(status) == SIGKILL) return *child.terminateCode;
        return 128u + static_cast<DWORD>(WTERMSIG(status));  // as a shell reports a killed program
    }
    return kUnknownExitCode;
}

void watch(std::shared_ptr<Child> child) {
    siginfo_t info{};
    while (waitid(P_PID, child->pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    ProcessState& s = processState();
    std::lock_guard lock(s.mutex);
    int status = 0;
    pid_t reaped;
    do {
        reaped = waitpid(child->pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    child->exitCode = reaped == child->pid ? exitCodeFromStatus(*child, status) : kUnknownExitCode;
    child->exited = true;
    std::erase(s.running, child);
    s.changed.notify_all();
}

DWORD errorFromErrno(int e) {
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENOEXEC: return kErrorBadFormat;
    case ENOMEM:
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
    }
}

std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (const std::string& t : texts) out.push_back(const_cast<char*>(t.c_str()));
    out.push_back(nullptr);
    return out;
}

struct StartRequest {
    std::string program;                            // absolute Linux path
    std::vector<std::string> argv;                  // passed as they are, argv[0] first
    std::string folder;                             // working folder, empty for ours
    bool inheritFiles = false;                      // keep our open descriptors beyond 0-2
    std::optional<std::vector<std::string>> environment;  // NAME=value entries, else ours
};

// Starts the program; the child is Running with a watcher. Null with *error set on failure.
std::shared_ptr<Child> startChild(const StartRequest& request, DWORD* error) {
    std::vector<char*> argv = pointersTo(request.argv);
    std::vector<char*> envp;
    if (request.environment) envp = pointersTo(*request.environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!request.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
    if (!request.inheritFiles) posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The child starts with no blocked signals and default dispositions, whatever we changed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc = posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(),
                         request.environment ? envp.data() : environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *error = errorFromErrno(rc);
        return nullptr;
    }

    auto child = std::make_shared<Child>();
    child->pid = pid;
    ProcessState& s = processState();
    std::lock_guard lock(s.mutex);
    try {
        std::thread(watch, child).detach();
    } catch (const std::system_error&) {
        // Without a watcher nobody would reap it: stop it now rather than leave a zombie.
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    s.running.push_back(child);
    return child;
}

HANDLE openHandle(const std::shared_ptr<Child>& child) {
    ProcessState& s = processState();
    std::lock_guard lock(s.mutex);
    return s.handles.add(std::make_unique<ProcessHandle>(ProcessHandle{child}));
}

// The child behind a handle, or null with the last error set.
std::shared_ptr<Child> childOf(ProcessState& s, HANDLE handle) {
    ProcessHandle* h = s.handles.get(handle);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return h->child;
}

// The working folder for a child: empty for ours, else an existing folder, else nullopt.
std::optional<std::string> workingFolder(LPCSTR windowsFolder) {
    if (!windowsFolder || !*windowsFolder) return std::string{};
    std::string folder = MapWindowsPath(windowsFolder);
    if (!win32::IsFolder(folder)) return std::nullopt;
    return absolutePath(folder);
}

// A Windows environment block: NAME=value texts, each ended by a zero, the block by another zero.
std::vector<std::string> environmentFromBlock(const char* block) {
    std::vector<std::string> out;
    for (const char* p = block; *p; p += std::strlen(p) + 1) out.emplace_back(p);
    return out;
}

// Tests leave nothing behind: children still running are stopped and reaped, handles forgotten.
void resetProcesses() {
    ProcessState& s = processState();
    std::unique_lock lock(s.mutex);
    for (const auto& child : s.running) {
        if (!child->exited) kill(child->pid, SIGKILL);
    }
    s.changed.wait_for(lock, kResetGrace, [&] { return s.running.empty(); });
    s.handles.clear();
}

const win32::ResetRegistration kResetProcess(resetProcesses, win32::ResetOrder::Resources);

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    return splitArguments(commandLine, true);
}

UINT WinExec(LPCSTR commandLine, UINT /*show*/) {
    if (!commandLine) return ERROR_FILE_NOT_FOUND;
    Command command = parseCommand(commandLine);
    DWORD error = command.program.error;
    if (error == 0) {
        StartRequest request{command.program.path, std::move(command.argv), {}, false, std::nullopt};
        if (startChild(request, &error)) return kWinExecStarted;
    }
    // WinExec reports running out of resources as 0.
    return error == ERROR_NOT_ENOUGH_MEMORY ? 0 : error;
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, void* /*processAttributes*/,
                    void* /*threadAttributes*/, BOOL inheritHandles, DWORD /*creationFlags*/, void* environment,
                    LPCSTR currentDirectory, STARTUPINFOA* /*startupInfo*/, PROCESS_INFORMATION* processInfo) {
    bool hasApplication = applicationName && *applicationName;
    bool hasCommandLine = commandLine && *commandLine;
    if (!processInfo || (!hasApplication && !hasCommandLine)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    StartRequest request;
    Lookup program;
    if (hasApplication) {
        // As on Windows, an application name is taken as a path and never searched for; the
        // command line, when given, supplies every argument including the child's argv[0].
        program = findProgramAtPath(applicationName);
        if (hasCommandLine) request.argv = SplitCommandLine(commandLine);
        if (request.argv.empty()) request.argv.emplace_back(applicationName);
    } else {
        Command command = parseCommand(commandLine);
        program = command.program;
        request.argv = std::move(command.argv);
    }
    if (program.error != 0) {
        SetLastError(program.error);
        return FALSE;
    }
    std::optional<std::string> folder = workingFolder(currentDirectory);
    if (!folder) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    request.program = program.path;
    request.folder = *folder;
    request.inheritFiles = inheritHandles != FALSE;
    if (environment) request.environment = environmentFromBlock(static_cast<const char*>(environment));

    DWORD error = 0;
    std::shared_ptr<Child> child = startChild(request, &error);
    if (!child) {
        SetLastError(error);
        return FALSE;
    }
    // The thread handle is a second handle to the process: waiting on it waits for the process,
    // and closing it is required as on Windows. The main thread's id is the pid on Linux.
    *processInfo = PROCESS_INFORMATION{};
    processInfo->hProcess = openHandle(child);
    processInfo->hThread = openHandle(child);
    processInfo->dwProcessId = static_cast<DWORD>(child->pid);
    processInfo->dwThreadId = static_cast<DWORD>(child->pid);
    if (!processInfo->hProcess || !processInfo->hThread) {
        CloseHandle(processInfo->hProcess);
        CloseHandle(processInfo->hThread);
        *processInfo = PROCESS_INFORMATION{};
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

HANDLE SpawnProcess(const std::vector<std::string>& argv, const std::string& currentDirectory) {
    if (argv.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lookup program = findProgram(argv[0]);
    if (program.error != 0) {
        SetLastError(program.error);
        return 0;
    }
    std::optional<std::string> folder = workingFolder(currentDirectory.c_str());
    if (!folder) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    DWORD error = 0;
    std::shared_ptr<Child> child = startChild({program.path, argv, *folder, false, std::nullopt}, &error);
    if (!child) {
        SetLastError(error);
        return 0;
    }
    HANDLE handle = openHandle(child);
    if (!handle) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

DWORD GetProcessId(HANDLE process) {
    ProcessState& s = processState();
    std::lock_guard lock(s.mutex);
    std::shared_ptr<Child> child = childOf(s, process);
    return child ? static_cast<DWORD>(child->pid) : 0;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    ProcessState& s = processState();
    std::lock_guard lock(s.mutex);
    std::shared_ptr<Child> child = childOf(s, process);
    if (!child) return FALSE;
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = child->exited ? child->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    ProcessState& s = processState();
    std::unique_lock lock(s.mutex);
    std::shared_ptr<Child> child = childOf(s, object);
    if (!child) return WAIT_FAILED;
    auto ended = [&] { return child->exited; };
    if (milliseconds == INFINITE) {
        s.changed.wait(lock, ended);
        return WAIT_OBJECT_0;
    }
    return s.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ended) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    ProcessState& s = processState();
    std::lock_guard lock(s.mutex);
    std::shared_ptr<Child> child = childOf(s, process);
    if (!child) return FALSE;
    // Like Windows, an ended process cannot be terminated. The end itself is asynchronous: the
    // exit code becomes `exitCode` once the watcher has reaped the child.
    if (child->exited || kill(child->pid, SIGKILL) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!child->terminateCode) child->terminateCode = exitCode;
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    ProcessState& s = processState();
    std::lock_guard lock(s.mutex);
    if (!s.handles.remove(object)) {
        if (win32::CloseMappingHandle(object)) return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

INT_PTR ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                      int /*show*/) {
    if (verb && *verb && strcasecmp(verb, "open") != 0) return SE_ERR_NOASSOC;
    if (!file || !*file) return SE_ERR_FNF;
    std::optional<std::string> folder = workingFolder(directory);
    if (!folder) return SE_ERR_PNF;

    // The file is a program found as WinExec finds one, or else any existing file or folder.
    Lookup found = findProgram(file);
    std::string target = found.path;
    if (found.error != 0) {
        std::string mapped = MapWindowsPath(file);
        if (!win32::PathExists(mapped)) return found.error == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF;
        target = absolutePath(mapped);
        // A bare name that the program search passed over is no program to run: one found only in
        // the current folder would otherwise start after all.
        if (isProgramFile(target)) return SE_ERR_ACCESSDENIED;
    }

    StartRequest request;
    request.folder = *folder;
    if (isProgramFile(target)) {
        request.program = target;
        request.argv.emplace_back(file);
        for (std::string& arg : splitArguments(parameters ? parameters : "", false)) {
            request.argv.push_back(std::move(arg));
        }
    } else {
        // A document or folder goes to the desktop's opener; the absolute path cannot pass for
        // one of its options.
        Lookup opener = searchProgram("xdg-open");
        if (opener.error != 0) {
            tellNoOpener(owner, target);
            return SE_ERR_NOASSOC;
        }
        request.program = opener.path;
        request.argv = {"xdg-open", target};
    }
    DWORD error = 0;
    if (!startChild(request, &error)) return static_cast<INT_PTR>(error);
    return kShellStarted;
}

INT_PTR OpenDocumentA(HWND /*owner*/, LPCSTR path) {
    if (!path || !*path) return SE_ERR_FNF;
    const std::string mapped = MapWindowsPath(path);
    if (!win32::PathExists(mapped)) {
        const std::filesystem::path parent = std::filesystem::path(mapped).parent_path();
        return win32::IsFolder(parent.empty() ? std::string(".") : parent.string()) ? SE_ERR_FNF : SE_ERR_PNF;
    }
    const std::string target = absolutePath(mapped);
    if (isProgramFile(target)) return SE_ERR_ACCESSDENIED;
    Lookup opener = searchProgram("xdg-open");
    if (opener.error != 0) return SE_ERR_NOASSOC;
    StartRequest request;
    request.program = opener.path;
    request.argv = {"xdg-open", target};
    DWORD error = 0;
    if (!startChild(request, &error)) return static_cast<INT_PTR>(error);
    return kShellStarted;
}
