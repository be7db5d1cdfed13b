// The upgrade of a process written by an older release, run on the process just loaded (the
// current process): repair steps guarded by converted flags in the process header, so each runs
// at most once per process, then the renumbering of events and the process events and limits,
// which run on every load. A new process has every flag set and gets its events and limits only.
#pragma once

#include <cstdint>

// Installs the sequence and the new-process steps where opening and creating a process run them.
void InstallProcessUpgradeSteps();

void ProcessUpgradeSequence();
void EnsureProcessEventsAndLimits();

// The converted flags of the current process, steps 1 to 7.
bool IsProcessConverted(int32_t step);
void SetProcessConvertedFlag(int32_t step);

// The repair steps; each sets its own flag as its rule says.
void NormaliseConnectorLinks();
void PurgeConnectorLinks();
void CopyProcessNameToHeader();
void RepairDecisionLinks();
void UpgradeElementTextBlocks();
void RepairMultiInstanceConnectors();
void RepairConnectorLinks();
// Every event gets a definition record (role 255) once; does nothing when one exists.
void RenumberEvents();
// Negative counts become 0 and values of the header below 1e-10 become 1e-10.
void RaiseProcessLimits();
