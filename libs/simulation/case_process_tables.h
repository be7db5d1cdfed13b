// The rows of a process that a process generated from one of its cases takes with it: instance
// rows (table 64), table-22 rows, and transactions (table 23) with their accounting entries
// (table 24).
#pragma once

class CSimProcess;
class CSimulationView;

// Keeps the rows of the current process on the process element that loads it.
void KeepCaseTables(CSimProcess* process);

// Adds the kept rows of every loaded process, in list order, to the current (generated) process:
// instance rows numbered on from 1, table-22 rows unchanged (one whose key is already there is not
// added again), and the transactions of the elements written into it, each numbered on and pointing
// to its element's new key, after its accounting entries, which are numbered on and point to it.
// False at the first row the repository does not add (none is added after it).
bool CopyKeptCaseTables(CSimulationView* view);
