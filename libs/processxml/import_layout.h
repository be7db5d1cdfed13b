// The diagram of a process that the XML import builds: its element and connector records arrive
// without any drawing, and the layout lays them out from left to right on a grid of square cells
// (the flow's depth across, parallel chains of elements stacked down), then writes the diagram
// records (table 14) of the process file: 35 reserved header entries, the connector segments, the
// shapes, the phi boxes and the boundary markers. It is this library's own layout, apart from the
// main program's layout of generated processes.
#pragma once

#include <cstdint>
#include <vector>

class ProcessTableFile;
class TableFileDesc;

// What the workflow-definition import's diagrams do otherwise (all off for the XML import).
struct ImportLayoutSwitches {
    // Links that share a phi at a decision share one route whatever their branches.
    bool shareAcrossBranches = false;
    // The ends of a choice's several leaving links are spread along its side, as any shape's.
    bool spreadChoiceEnds = false;
    // Each task's diagram record takes in its byte 47 the byte 650 of its element record.
    bool taskByteFromElement = false;
};

// A cell a document gives (its column and row): of a shape, by the element id, or of the phi box on
// a connector, by the connector link's id.
struct ImportedCell {
    int32_t id = 0;
    int32_t step = 0;
    int32_t track = 0;
};
// A shape kind's fill colour a document gives: the reserved diagram record that holds it, the colour.
struct ImportedKindColour {
    int32_t record = 0;
    int32_t colour = 0;
};
// The line breaks a document gives a connector link (by the link's id): the column, with its part,
// where the line from the link's source (a choice shape, for a link from one) turns, and where the
// line from the phi box turns (-1: the line has no break), each when given.
struct ImportedBreaks {
    int32_t id = 0;
    bool sourceGiven = false;
    float source = -1.0f;
    bool phiGiven = false;
    float phi = -1.0f;
};
struct ImportedCells {
    std::vector<ImportedCell> shapes;
    std::vector<ImportedCell> phis;
    std::vector<ImportedKindColour> kindColours;
    std::vector<ImportedBreaks> breaks;
};

// Lays out the process file's tables 15 (elements) and 17 (connector links) into table 14; the
// choices of table 47 of the organisation being built decide which side of a Boolean decision a
// branch leaves from. Table 14's descriptor then carries the index of the last connector record.
// When `cells` gives the cell of a shape of the process level, the shapes stay in the cells given
// and the others are put beside the shapes they are linked with, instead of the lanes' layout; the
// kind colours it gives replace the defaults.
// 0; 1 when the file lacks one of the tables or memory runs out (table 14 is left as it was).
int LayoutImportedProcess(ProcessTableFile& file, const ImportLayoutSwitches& switches = {}, const ImportedCells* cells = nullptr);

