// What the system data file's dictionary says about a table: number, kind (its container), record
// size, initial capacity and field lines. A field's index number is its position among its table's
// lines (the dictionary names them "000", "001", ... so that sorting keeps that order), so each
// table lists its lines in index order and callers take numbers from index_of, never by counting.
#pragma once

#include "shared/records/record_fields.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace records {

// The container that holds a table, as the dictionary's kind letter.
enum class TableKind : char {
    system = 's',        // the system data file
    organisation = 'c',  // the organisation file
    view = 'v',          // the view file beside the programs
    process = 'p',       // each process file, live records only
    diagram = 'd',       // each process file, written with its free slots
};

// Initial capacities: the room a table gets in a new container, and at least when a process file
// is read. Tables that always hold one record get 1.
inline constexpr uint32_t organisation_room = 20;
inline constexpr uint32_t process_room = 10;
inline constexpr uint32_t view_room = 20;
inline constexpr uint32_t unused_room = 1;

// One field line of the dictionary.
struct FieldLine {
    uint32_t offset;
    uint32_t length;
    FieldType type;

    constexpr FieldLine(uint32_t o, uint32_t l, FieldType t) : offset(o), length(l), type(t) {}
    constexpr FieldLine(Int32Field f) : FieldLine(f.offset, f.width, f.type) {}
    constexpr FieldLine(Int16Field f) : FieldLine(f.offset, f.width, f.type) {}
    constexpr FieldLine(ByteField f) : FieldLine(f.offset, f.width, f.type) {}
    constexpr FieldLine(Int8Field f) : FieldLine(f.offset, f.width, f.type) {}
    constexpr FieldLine(FloatField f) : FieldLine(f.offset, f.width, f.type) {}
    constexpr FieldLine(DoubleField f) : FieldLine(f.offset, f.width, f.type) {}
    constexpr FieldLine(TextField f) : FieldLine(f.offset, f.width, f.type) {}
    constexpr FieldLine(PaddedTextField f) : FieldLine(f.offset, f.width, f.type) {}
    constexpr FieldLine(BytesField f) : FieldLine(f.offset, f.width, f.type) {}
    constexpr FieldLine(DigitsField f) : FieldLine(f.offset, f.width, f.type) {}

    constexpr bool operator==(const FieldLine&) const = default;
};

struct TableDef {
    int32_t number;
    TableKind kind;
    uint32_t record_size;
    uint32_t initial_capacity;
    std::span<const FieldLine> fields;
    std::string_view name;  // the table's name in this code, for messages and tests
};

// The index number of `field` among `lines`. Not finding it is a compile-time error.
template <class Field>
consteval int index_of(std::span<const FieldLine> lines, Field field) {
    const FieldLine wanted(field);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == wanted) return static_cast<int>(i);
    }
    throw "the field is not a line of the table's dictionary";
}

// A table definition whose lines all lie within its records; anything else fails to compile.
consteval TableDef make_table(int32_t number, TableKind kind, RecordSize size, uint32_t initial_capacity,
                              std::span<const FieldLine> lines, std::string_view name) {
    if (lines.empty()) throw "a table needs at least one field line";
    if (initial_capacity == 0) throw "a table needs room for at least one record";
    for (const FieldLine& l : lines) {
        if (l.length == 0 || l.offset + l.length > size.bytes) throw "a field line lies outside the record";
    }
    return TableDef{number, kind, size.bytes, initial_capacity, lines, name};
}

}  // namespace records
