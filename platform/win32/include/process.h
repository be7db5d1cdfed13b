// Time and processes. Programs are started with posix_spawn and an argument list; no shell ever
// sees a command line, so names with blanks or quotes cannot change what runs.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();

// Splits a Windows command line into arguments as the C runtime does (quotes group, \" is a quote).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// WinExec: the first argument names the program (mapped as a Windows path, ".exe" dropped when the
// file without it exists, looked up beside the program and on PATH). Returns > 31 on success, or
// ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND / 0 (out of resources).
UINT WinExec(LPCSTR commandLine, UINT show);

struct STARTUPINFOA {
    DWORD cb = sizeof(STARTUPINFOA);
    DWORD dwFlags = 0;
    WORD wShowWindow = 0;
};
using STARTUPINFO = STARTUPINFOA;
struct PROCESS_INFORMATION {
    HANDLE hProcess = 0;
    HANDLE hThread = 0;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// The application name, when given, is the program; otherwise the first argument of the command line.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, void* environment, LPCSTR currentDirectory,
                    STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInfo);
inline BOOL CreateProcess(LPCSTR a, LPSTR c, void* pa, void* ta, BOOL ih, DWORD f, void* e, LPCSTR d,
                          STARTUPINFOA* s, PROCESS_INFORMATION* p) {
    return CreateProcessA(a, c, pa, ta, ih, f, e, d, s, p);
}
// Starts a program with an explicit argument list (the program itself first). 0 on failure.
HANDLE SpawnProcess(const std::vector<std::string>& argv, const std::string& currentDirectory = {});
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// The process id of a started program; 0 for a handle that is not a process (last error set).
DWORD GetProcessId(HANDLE process);
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
BOOL CloseHandle(HANDLE object);

// ShellExecute: "open" on a program runs it with the parameters split as a command line; on a
// document it runs the desktop's opener (xdg-open). A bare name runs only a program found as WinExec
// finds one: an executable file found only in the current folder is refused (SE_ERR_ACCESSDENIED).
// Returns > 32 on success. When no opener is installed for a document or folder, it tells the user
// itself, as the system's shell does (one box at the owner naming the path), and returns
// SE_ERR_NOASSOC: callers show no box of their own for that.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;
INT_PTR ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
inline INT_PTR ShellExecute(HWND o, LPCSTR v, LPCSTR f, LPCSTR p, LPCSTR d, int s) {
    return ShellExecuteA(o, v, f, p, d, s);
}
// Opens an existing document or folder with the desktop's opener (xdg-open), which gets its absolute
// path. A file that may be run as a program is never started this way: SE_ERR_ACCESSDENIED, and
// nothing runs. > 32 on success; SE_ERR_FNF or SE_ERR_PNF when there is no such file; SE_ERR_NOASSOC
// when the desktop has no opener. It shows nothing: the caller decides what to offer instead.
INT_PTR OpenDocumentA(HWND owner, LPCSTR path);
