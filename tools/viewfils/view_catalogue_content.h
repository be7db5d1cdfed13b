// What the view file ships with: the field catalogue (table 31) of the tables the views read, taken
// from the dictionary, the joins (32), the views (33) that the view menus and the quick charts name,
// their fields (34) and one layout (35, 36) each.
#pragma once

#include "shared/records/table_definition.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace viewfils {

// Records by view table number, each a full record image of its table.
std::map<int32_t, std::vector<std::vector<uint8_t>>> ViewCatalogueRecords(std::span<const records::TableDef> tables);

}  // namespace viewfils
