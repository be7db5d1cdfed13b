// Host access of the simulation library. Simvex never touches the main program's memory: repository
// requests travel in the host window's block through message 1224, and everything else it asks of
// the main program is one message to the host-services window. Two host windows are kept: the one
// given to SetCommWndSimvex serves only value formatting (26909); the one given to _Create_SIM serves
// everything else. Without a host window a repository request answers status 1 and echoes itself,
// and the one-message services send nothing and answer what the caller's value was.
#pragma once

#include "platform/win32/types.h"
#include "shared/hostclient/host_client.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CKitGrid;

HINSTANCE SimvexModuleInstance();

// The host-services window of the simulation window.
const HostServiceClient& SimHost();
void SetSimHostWindow(HWND window);

HostRepoReply SimRepoRequest(int32_t operation, int32_t table, int32_t argument, int32_t field, uint32_t key);

// 1329: the current process, taken as the main process of an expansion.
int32_t SimCurrentProcessId();
// 1330: makes the open process current; the host's status.
int32_t SimSelectProcess(int32_t processId);
// 1332: registers "(Generated) " and the current process's name; with askName the user may edit or
// cancel it first. The new process id, 0 when cancelled.
int32_t SimCreateGeneratedProcess(bool askName, int32_t mainProcessId);
// 1334: the host makes the process current, lays out its diagram, opens its window and redraws.
void SimShowGeneratedProcess(int32_t processId);
// 1335: the work-file base paths (mode 1), or the case-range dialog first (mode 0: `caseCount` in
// the number of cases, out -1 cancelled, 0 all, else the number to show). 0, or 1 without a host.
int32_t SimWorkFilePaths(HWND view, int32_t mode, int32_t* caseCount, std::string* namePath, std::string* basePath);
// 1725: opens the process in a window of its own, or activates the one it has.
void SimOpenProcessWindow(int32_t processId);
// 1125: a tool button joins (tip number) or leaves (0) the host's hover tips.
void SimForwardHoverTip(HWND button, int32_t tip);
// 26909 to the formatting host: the 14-digit date and time text in the user's date and time format.
// False, and `out` empty, when no host formats it.
bool SimFormatClock(const char* digits, char* out, size_t size);
// Whether a host is there to format it (without one, SimFormatClock answers false).
bool SimClockFormatterPresent();
// 1827: prints the diagram through the host's print set-up, wParam 1 or 0 for its two modes, with
// table 51 (the pictures) available during it.
void SimPrintDiagram(CKitGrid* grid, int32_t mode);

// The library's message box: the caption is always the product's, whatever is passed.
int ShowSimMessage(HWND window, const char* text, const char* caption, UINT type);
