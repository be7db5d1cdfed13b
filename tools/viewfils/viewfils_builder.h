// Lays out the view file "viewfils.dat" that lies beside the programs: no header, a directory of one
// 20-byte entry {table, record size, record count, capacity, offset} per view table of the
// dictionary at offset 0, then each table's room. The repository reads it as the container of the
// kind-'v' tables and writes view records back into that room.
#pragma once

#include "shared/records/table_definition.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace viewfils {

// The view tables among `tables`, in table-number order.
std::vector<records::TableDef> ViewTables(std::span<const records::TableDef> tables);

// The whole file for the view tables among `tables`: each table with its shipped records (the
// catalogue of the views) at the start of its room, and room for as many again, at least its initial
// capacity, zeroed. 0, or 1 and the reason in `error` when the catalogue has no view table.
int BuildViewFile(std::span<const records::TableDef> tables, std::vector<uint8_t>& file, std::string& error);

}  // namespace viewfils
