// The autosave of the open processes that the frame's timer runs: every open process whose diagram
// is marked changed is saved without dialogs, under the small progress window Autosavedlg.
#pragma once

// Does nothing unless an organisation is open for writing and a process is open. The frame is
// disabled meanwhile; the process that was current is current again afterwards. A process whose
// save fails keeps its changed mark (the save has reported the failure) and the next one follows.
void AutosaveOpenProcesses();
