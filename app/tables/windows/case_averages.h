// Calculate Averages: every condition case of a process goes through the simulation library, the
// figures of each generated case process go into the process's report file weighted by the case's
// percentage, until the cases written represent the cumulative percentage asked for.
#pragma once

#include "app/tables/view_services.h"  // ProcessHeaderMaker
#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// What the averaging asks of the simulation library: a simulation of the current process in a
// hidden child, its case list (1357) and its cases (1358) as the library's movable blocks, which
// the averaging frees. The library's own source is used unless a test sets another.
class CaseAveragingSource {
public:
    virtual ~CaseAveragingSource() = default;
    // False when no simulation view could be made.
    virtual bool Start(int32_t processId) = 0;
    virtual HGLOBAL CaseList(int32_t loops) = 0;
    virtual HGLOBAL CaseOf(int32_t index) = 0;
    virtual void Finish() = 0;
};
void SetCaseAveragingSourceForTests(CaseAveragingSource* source);  // null: the library's

// How the frame's start-up hands over (instance 0: the program's) the simulation library's entry and a new display-settings
// block for it (both null until installed: the averaging then finds no simulation view).
using SimulationCreator = int (*)(HINSTANCE instance, HWND host, HWND child, HGLOBAL processHeader);
void SetSimulationCreator(SimulationCreator create, ProcessHeaderMaker newHeader, HINSTANCE instance, HWND host);
bool IsSimulationCreatorInstalled();

// 0 when the case loop ran to its end (all cases, or up to a zero-percentage case), -1 otherwise.
int32_t CalculateCaseAverages(HWND dialog, int32_t processId, float percent, int32_t loops);
// Opens the process for the run when needed, runs the averaging for kinds 3 and 4 (else 0), and
// closes the process again and reselects the current one.
int32_t RunCaseAveragesForProcess(HWND dialog, int32_t processId, bool isOpen, int32_t kind, float percent,
                                  int32_t loops, const char* startText);
