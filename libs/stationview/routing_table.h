// The routing table of a derivation: one row per route (the station it leaves, the state of its
// docket, the docket class and the next station) in a Unitab table record and its row file.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRouteLink;

namespace routing_table {
constexpr int32_t columns = 4;
constexpr uint32_t loop_colour = 0x000000FF;
constexpr uint32_t route_colour = 0x00FF0000;
constexpr uint32_t background = 0x00C0C0C0;
}  // namespace routing_table

// The four texts of a route's row (a missing part "0").
std::vector<std::string> RouteCellTexts(const CRouteLink& route);
// Writes the rows of the routes that have a source or a next station, each cell of 272 bytes;
// the number of rows written.
int32_t WriteRouteRows(const std::vector<std::unique_ptr<CRouteLink>>& routes, HFILE file);
// The table record (276-byte movable block, unlocked) with its column-name block and the row file
// created at the path and left open; 0 when the blocks cannot be had.
HGLOBAL BuildRoutingTableRecord(const std::vector<std::unique_ptr<CRouteLink>>& routes, const std::string& rowFilePath);
