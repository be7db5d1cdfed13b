// Builder of the view file image. Entries follow the table numbers, and each table's room follows
// the one before it, so the file ends with the last table's room.
#include "tools/viewfils/viewfils_builder.h"

#include "shared/records/system_records.h"
#include "tools/viewfils/view_catalogue_content.h"

#include <algorithm>
#include <cstring>

namespace viewfils {

using namespace records;

std::vector<TableDef> ViewTables(std::span<const TableDef> tables) {
    std::vector<TableDef> out;
    for (const TableDef& t : tables)
        if (t.kind == TableKind::view) out.push_back(t);
    return out;
}

int BuildViewFile(std::span<const TableDef> tables, std::vector<uint8_t>& file, std::string& error) {
    // The view file's directory entries have the shape of the system data file's header entries.
    namespace e = sysfiles_header_entry;
    const std::vector<TableDef> views = ViewTables(tables);
    if (views.empty()) {
        error = "the catalogue has no view table";
        return 1;
    }
    const auto content = ViewCatalogueRecords(tables);
    file.assign(views.size() * e::size.bytes, 0);
    for (size_t i = 0; i < views.size(); ++i) {
        const TableDef& t = views[i];
        const auto shipped = content.find(t.number);
        const size_t count = shipped == content.end() ? 0 : shipped->second.size();
        // Room for the shipped records and as much again, at least the table's initial room.
        const size_t capacity = std::max<size_t>(t.initial_capacity, count * 2);
        RecordSpan entry(file.data() + i * e::size.bytes, e::size);
        entry.set(e::table_number, t.number);
        entry.set(e::record_size, static_cast<int32_t>(t.record_size));
        entry.set(e::record_count, static_cast<int32_t>(count));
        entry.set(e::capacity, static_cast<int32_t>(capacity));
        entry.set(e::offset, static_cast<int32_t>(file.size()));
        const size_t room = file.size();
        file.resize(file.size() + capacity * t.record_size, 0);
        for (size_t r = 0; r < count; ++r)
            std::memcpy(file.data() + room + r * t.record_size, shipped->second[r].data(),
                        std::min<size_t>(t.record_size, shipped->second[r].size()));
    }
    return 0;
}

}  // namespace viewfils
