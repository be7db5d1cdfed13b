// The model of the Communication Diagram: which organisation units of the current process exchange
// which phis, and where the chosen Response Entity and its partners stand. Built once from the
// repository when the window opens; the window keeps it for its whole life.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CommunicationUnit {
    int32_t key = 0;
    std::string name;
    std::vector<int32_t> sent, received;  // exchange indexes, newest first
    int32_t slot = 0;
    int32_t column = 0;  // 0 left, 2 middle, 4 right
    int32_t height = 0;  // in slots
    uint32_t colour = 0xFFFFFF;
    std::vector<int32_t> fromResponse, toResponse;  // newest first
};

struct CommunicationPhi {
    int32_t key = 0;
    std::string label;
    int32_t phiType = 0;
    uint32_t colour = 0xFFFFFF;
    int32_t bitmapId = 0;
    std::vector<uint8_t> bits;  // 600 bytes of the library picture, or empty
    std::vector<int32_t> exchanges;  // newest first
};

struct CommunicationExchange {
    int32_t phi = 0;
    int32_t sender = 0, receiver = 0;
    int32_t direction = 0;  // 0 from the Response Entity, 1 towards it
    int32_t slot = 0;
    int32_t arrowColumn = 0;  // 1 or 3
};

// Drawing sizes at zoom level 8; the window halves them when it opens at level 4.
struct CommunicationSizes {
    int32_t cellWidth = 200, cellHeight = 160, leftMargin = 30, rightMargin = 30, corner = 30, symbol = 42,
            topMargin = 30, labelBand = 80;
    int32_t originX = 30, originY = 30;  // never scaled
};

struct CommunicationModel {
    std::vector<CommunicationUnit> units;  // 0 is "The Organization"
    std::vector<CommunicationPhi> phis;    // 0 stands for direct flows
    std::vector<CommunicationExchange> exchanges;
    int32_t response = 0;
    int32_t zoom = 8;
    int32_t scrollX = 0, scrollY = 0;
    int32_t rangeX = 0, rangeY = 0;
    CommunicationSizes sizes;
    int32_t fontHeight = 28, fontWidth = 12;
};

// Builds the units, phis and exchanges of the current process from its links (table 17), elements
// (table 15), the organisation's units (table 2) and phi types (table 11), and the process's phi
// uses (table 16). Symbol pictures come from the bitmap library when it is loaded.
void BuildCommunicationModel(CommunicationModel& model);
// Makes the unit the Response Entity and places every unit and exchange around it; computes the
// scroll ranges.
void LayOutCommunicationModel(CommunicationModel& model, int32_t response);
// Moves to the zoom level (kept within 1 to 9), scaling every size but the origins, the font and
// the horizontal scroll position by new / old level; false when the level does not change.
bool ZoomCommunicationModel(CommunicationModel& model, int32_t level);
