// The places the user gave the main process's elements in its diagram: the top process's own grid
// takes them, and the expanded diagram follows it.
#pragma once

class CSimProcess;

// Asks the host for the diagram records of the current process (request 1724) and puts every
// element of the top process into the process's own grid at the row and column of its shape (the
// shape's top and left edge over the diagram's grid unit), joined by the connectors of its records.
// False, and no own grid, when the host has no diagram to give. Shapes of the kinds a run takes
// part in that were never named (object id 0) are counted by kind into the view's leftOutText.
bool PlaceFromProcessDiagram(CSimProcess* top);
