// Builder of the system data file image. The header entries are written in file order, which the
// repository relies on when it grows a system table in place.
#include "tools/sysfiles/sysfiles_builder.h"

#include "shared/records/system_records.h"
#include "shared/records/table_catalogue.h"
#include "tools/sysfiles/default_records.h"

#include <algorithm>
#include <array>

namespace sysfiles {

using namespace records;

namespace {

constexpr uint32_t kMaxComparedRecord = 1024;  // the repository's key buffers

struct Line {
    std::string table_text;
    std::string name;
    RecordBuffer bytes{sysfiles_dict_entry::size};
};

Line MakeLine(int32_t table_number, const std::string& name) {
    Line line;
    line.table_text = std::to_string(table_number);
    line.name = name;
    line.bytes.set(sysfiles_dict_entry::table_number, line.table_text);
    line.bytes.set(sysfiles_dict_entry::name, line.name);
    return line;
}

// One system-file entry: a table's records with room for `capacity`.
struct Entry {
    int32_t number;
    uint32_t record_size;
    uint32_t count;
    uint32_t capacity;
    std::vector<uint8_t> records;  // count x record_size bytes
};

Entry MakeEntry(int32_t number, const TableDef& table, const std::vector<RecordBuffer>& recs) {
    Entry e{number, table.record_size, static_cast<uint32_t>(recs.size()), 0, {}};
    e.capacity = std::max<uint32_t>(table.initial_capacity, e.count);
    for (const RecordBuffer& r : recs) e.records.insert(e.records.end(), r.bytes().begin(), r.bytes().end());
    return e;
}

}  // namespace

int CheckCatalogue(std::span<const TableDef> tables, std::string& error) {
    for (size_t i = 0; i < tables.size(); ++i) {
        const TableDef& t = tables[i];
        std::string which = "table " + std::to_string(i) + ": ";
        if (t.number != static_cast<int32_t>(i)) {
            error = which + "tables must be numbered 0, 1, 2, ... without gaps";
            return 1;
        }
        if (t.fields.empty() || t.fields.size() > static_cast<size_t>(max_field_lines)) {
            error = which + "needs 1 to 1000 field lines";
            return 1;
        }
        if (t.record_size == 0 || t.record_size > kMaxComparedRecord) {
            error = which + "records must be 1 to 1024 bytes long";
            return 1;
        }
        if (t.initial_capacity == 0) {
            error = which + "needs an initial capacity";
            return 1;
        }
        switch (t.kind) {
            case TableKind::system:
            case TableKind::organisation:
            case TableKind::view:
            case TableKind::process:
            case TableKind::diagram:
                break;
            default:
                error = which + "unknown kind";
                return 1;
        }
        if (t.kind == TableKind::system && t.number != message_table::table.number) {
            error = which + "only the message catalogue is kept in the system data file";
            return 1;
        }
        for (const FieldLine& f : t.fields) {
            if (f.length == 0 || f.offset + f.length > t.record_size) {
                error = which + "a field line lies outside the record";
                return 1;
            }
        }
    }
    auto has = [&](int32_t n, TableKind kind, uint32_t size) {
        return n < static_cast<int32_t>(tables.size()) && tables[n].kind == kind && (size == 0 || tables[n].record_size == size);
    };
    if (!has(message_table::table.number, TableKind::system, message_table::size.bytes)) {
        error = "table 52 must be the system table of 120-byte catalogue records";
        return 1;
    }
    for (int32_t n : {0, 5, 8, 53}) {
        if (!has(n, TableKind::organisation, 0)) {
            error = "table " + std::to_string(n) + " must be an organisation table";
            return 1;
        }
    }
    return 0;
}

std::vector<uint8_t> BuildDictionary(std::span<const TableDef> tables) {
    std::vector<Line> lines;
    for (const TableDef& t : tables) {
        for (size_t i = 0; i < t.fields.size(); ++i) {
            Line line = MakeLine(t.number, field_line_name(static_cast<int>(i)));
            line.bytes.set(sysfiles_dict_entry::field_offset, static_cast<int32_t>(t.fields[i].offset));
            line.bytes.set(sysfiles_dict_entry::field_length, static_cast<int32_t>(t.fields[i].length));
            line.bytes.set(sysfiles_dict_entry::field_type, static_cast<uint8_t>(t.fields[i].type));
            lines.push_back(std::move(line));
        }
        Line line = MakeLine(t.number, sysfiles_dict_entry::table_line_name);
        line.bytes.set(sysfiles_dict_entry::record_size, static_cast<int32_t>(t.record_size));
        line.bytes.set(sysfiles_dict_entry::initial_capacity, static_cast<int32_t>(t.initial_capacity));
        line.bytes.set(sysfiles_dict_entry::kind, static_cast<uint8_t>(t.kind));
        lines.push_back(std::move(line));
    }
    // Number texts are digits and names three digits or "HHH": byte order gives the same order as
    // the system's word order that the repository sorts with.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.table_text != b.table_text) return a.table_text < b.table_text;
        return a.name < b.name;
    });
    std::vector<uint8_t> out;
    out.reserve(lines.size() * sysfiles_dict_entry::size.bytes);
    for (const Line& l : lines) out.insert(out.end(), l.bytes.bytes().begin(), l.bytes.bytes().end());
    return out;
}

std::vector<uint8_t> BuildMessageRecords(const std::vector<CatalogueMessage>& messages) {
    namespace m = message_table;
    std::vector<RecordBuffer> recs;
    for (const CatalogueMessage& msg : messages) {
        RecordBuffer r(m::size);
        r.set(m::number, msg.number);
        if (msg.menuHelp) {
            r.set(m::kind, m::menu_help_kind);
            r.set(m::menu_help_text, msg.text);
        } else {
            r.set(m::kind, m::message_kind);
            r.set(m::text, msg.text);
        }
        recs.push_back(std::move(r));
    }
    RecordBuffer version(m::size);
    version.set(m::number, m::version_record_number);
    version.set(m::kind, m::message_kind);
    version.set(m::version, data_version);
    recs.push_back(std::move(version));
    std::stable_sort(recs.begin(), recs.end(),
                     [](const RecordBuffer& a, const RecordBuffer& b) { return a.get(m::number) < b.get(m::number); });
    std::vector<uint8_t> out;
    for (const RecordBuffer& r : recs) out.insert(out.end(), r.bytes().begin(), r.bytes().end());
    return out;
}

int BuildSysfiles(std::span<const TableDef> tables, const std::vector<CatalogueMessage>& messages,
                  std::vector<uint8_t>& file, std::string& error) {
    if (CheckCatalogue(tables, error) != 0) return 1;
    namespace h = sysfiles_header_entry;
    const uint32_t dict_size = sysfiles_dict_entry::size.bytes;

    std::vector<uint8_t> dictionary = BuildDictionary(tables);
    std::vector<uint8_t> catalogue = BuildMessageRecords(messages);
    const uint32_t message_count = static_cast<uint32_t>(catalogue.size() / message_table::size.bytes);

    std::vector<Entry> entries;
    entries.push_back(Entry{-1, dict_size, static_cast<uint32_t>(dictionary.size() / dict_size),
                            static_cast<uint32_t>(dictionary.size() / dict_size), dictionary});
    entries.push_back(Entry{message_table::table.number, message_table::size.bytes, message_count, message_count, catalogue});
    entries.push_back(MakeEntry(h::org_table_0_entry, tables[0], DefaultTable0Records()));
    entries.push_back(MakeEntry(h::calendars_entry, tables[8], DefaultCalendars()));
    entries.push_back(MakeEntry(h::currencies_entry, tables[5], DefaultCurrencies()));
    entries.push_back(MakeEntry(h::option_chunks_entry, tables[53], {}));
    entries.push_back(Entry{-1, 0, 0, 0, {}});  // spare

    file.assign(h::header_bytes, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        RecordSpan slot(file.data() + i * h::size.bytes, h::size);
        slot.set(h::table_number, e.number);
        slot.set(h::record_size, static_cast<int32_t>(e.record_size));
        slot.set(h::record_count, static_cast<int32_t>(e.count));
        slot.set(h::capacity, static_cast<int32_t>(e.capacity));
        slot.set(h::offset, static_cast<int32_t>(file.size()));
        file.insert(file.end(), e.records.begin(), e.records.end());
        file.resize(file.size() + size_t{e.capacity - e.count} * e.record_size, 0);  // room, zeroed
    }
    return 0;
}

}  // namespace sysfiles
