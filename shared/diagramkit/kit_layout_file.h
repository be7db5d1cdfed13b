// The layout exchange file between a kit grid and the auto-arrange program: the grid writes its
// nodes and links, the program rewrites the row and column of every node in place, and the grid's
// owner builds a new grid from the rewritten rows and columns and the links of the old one.
//
// Layout (little-endian, packed): a 12-byte header (node count, link count, the window to notify);
// 16-byte node records (element value, column, row, kind: the element's type id, 99 for a
// decision); 20-byte link records (from node, to node: indexes among the node records; connector
// value; the bend column as a float; link type). The file holds no addresses: a node's element
// value is its position in the grid's node list plus one (0 marks a record the program did not
// place) and a link's connector value its position in the link list plus one.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

class CKitGrid;

constexpr int32_t kKitLayoutDecisionKind = 99;
constexpr const char kKitLayoutExtension[] = "lYT";
constexpr UINT kKitLayoutArranged = 1746;  // the auto-arrange program's answer to the window it names

// Starts the auto-arrange program ("tidyform" in the program folder) on the layout file, its path
// as the file system names it the one argument (no shell reads it), and lets `notify` take the
// program's answer, 1746, from that program alone. False when it did not start. The program is
// watched (WatchAutoArrangeProgram), so the wait ends however it goes.
bool StartAutoArrangeProgram(const std::string& layoutFile, HWND notify);

// Posted to the waiting window when no answer will come: wParam kKitArrangeEnded (lParam the
// program's exit code) when the program ended without arranging, kKitArrangeTimedOut when it ran
// past the time limit (it is stopped) or ended as done without its answer coming within the limit.
constexpr UINT kKitLayoutNotArranged = 1748;
constexpr WPARAM kKitArrangeEnded = 0;
constexpr WPARAM kKitArrangeTimedOut = 1;
// How long a window waits for the program's answer.
constexpr DWORD kKitArrangeTimeLimit = 120000;
// Watches a started program (the handle is taken over) for the window waiting on its answer, on a
// timer of the calling thread's message loop; the window gets kKitLayoutNotArranged once when the
// wait must end without an answer.
void WatchAutoArrangeProgram(HANDLE program, HWND notify);
// The window took the answer (or stopped waiting): its watch ends, no notice follows.
void EndAutoArrangeWait(HWND notify);
// Whether a watch for the window is on (a notice that arrives when none is, is stale).
bool AwaitingAutoArrange(HWND notify);
// Why no answer came, for the waiting window's message: "the auto-arrange program gave no answer
// within N seconds" or "the auto-arrange program ended without arranging <what> (exit code N)".
std::string KitArrangeFailureReason(WPARAM why, LPARAM exitCode, const char* what);
// The tests' shorter limit (0: the normal one).
void SetKitArrangeTimeLimitForTests(DWORD milliseconds);

// A file beside the host's work file: its path with the last three characters replaced by
// `extension` (a path shorter than three characters is replaced whole); an empty path stays empty.
std::string KitWorkFileSibling(const std::string& workPath, const char* extension);

// Writes from offset 0 of the open file and leaves it open: the header with the list counts, every
// node, every link whose two ends are different nodes of the grid and which has an element, and the
// header again with the numbers written. 0, or -1 when a write failed.
int32_t WriteLayoutFile(CKitGrid* grid, HFILE file, HWND notify);
// Fills `newGrid`, an empty twin of `oldGrid`, from the open file: each node record whose element
// value names a node of the old grid puts that node's element at the record's row and column;
// every old link whose two elements got nodes is joined again (its bend column 0 for a link type 2,
// whose route bends next to its source, else 1000). Records that name no node, and records beyond
// the end of a short file, change nothing. 0.
int32_t ReadLayoutFile(CKitGrid* newGrid, HFILE file, CKitGrid* oldGrid);
// Tells every element of the grid again which of the grid's links start and end at it (after a
// grid replaced another that showed the same elements).
void RelinkElements(CKitGrid* grid);
