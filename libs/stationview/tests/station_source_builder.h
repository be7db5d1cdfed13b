// Process records for the station view's tests: elements, phi uses, connectors and the drawn
// diagram, built the way the host gives them.
#pragma once

#include "libs/stationview/process_model.h"

#include <cstdint>
#include <string>

class StationSourceBuilder {
public:
    StationSourceBuilder();
    // An element record (table 15) drawn at (row, column) of a 100-unit grid, or not drawn (-1).
    StationSourceBuilder& element(int32_t number, const std::string& name, uint8_t kind, int32_t row = -1, int32_t column = -1);
    // A sub-process element (kind 4) calling the process, drawn at (row, column).
    StationSourceBuilder& subProcess(int32_t number, const std::string& name, int32_t processId, int32_t row, int32_t column);
    // A phi use (table 16) whose phi type was found or not.
    StationSourceBuilder& phiUse(int32_t id, int32_t phiKey, const std::string& name, const std::string& suffix, bool typeFound);
    // A phi shape of the use drawn at (row, column).
    StationSourceBuilder& drawPhi(int32_t useId, int32_t row, int32_t column);
    // A connector (table 17) and, when it carries a phi drawn at (phiRow, phiColumn), its diagram
    // record starting on that phi.
    StationSourceBuilder& connector(int32_t id, int32_t from, int32_t to, int32_t phiUse = 0, int32_t state = 0,
                                    int32_t phiRow = -1, int32_t phiColumn = -1);
    StationSourceBuilder& gridStep(int32_t step);
    // The element's organisation unit (key, name, colour; the unit is readable) and second text.
    StationSourceBuilder& unit(int32_t number, int32_t key, const std::string& name, COLORREF colour);
    StationSourceBuilder& secondText(int32_t number, const std::string& text);
    // The source with the connector records first (35 on), then the shapes.
    ProcessSource build() const;

private:
    ProcessSource source_;
    std::vector<std::vector<uint8_t>> connectorShapes_;
    std::vector<std::vector<uint8_t>> shapes_;
    int32_t step_ = 100;
};
