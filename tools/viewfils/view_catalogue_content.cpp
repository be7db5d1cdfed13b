// The shipped views. Organisation views open in the frame (level 0); views of the current process's
// elements (level 2) inside its window. The quick charts read views 047 and 004 by their field codes.
#include "tools/viewfils/view_catalogue_content.h"

#include "platform/win32/bytes.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"
#include "shared/records/view_records.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace viewfils {

namespace {

using namespace records;
using Record = std::vector<uint8_t>;

std::string Digits(int32_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", n);
    return text;
}

uint8_t KindOf(const FieldLine& line) {
    switch (line.type) {
    case FieldType::int32: return 1;
    case FieldType::float32: return 2;
    case FieldType::float64: return 3;
    default: return 0;
    }
}

// The element table's durations are typed durations: the amount with its unit byte behind it
// (and the calendar behind the elapsed one's), so that views show the unit and charts add the
// durations in the organisation's unit and name it. Kind 7 and the length with those bytes; 0
// for any other field.
constexpr uint8_t kDurationKind = 7;
int32_t DurationLength(int32_t table, const FieldLine& line) {
    namespace el = element_record;
    if (table != el::table.number || line.type != FieldType::float32) return 0;
    if (line.offset == el::elapsed_duration.offset) return 9;  // amount, unit, calendar
    if (line.offset == el::working_duration.offset) return 5;  // amount, unit
    return 0;
}

// One view field: its code, the join entry (0 the primary table), the field's dictionary index in
// that table, and its name.
struct FieldSpec {
    const char* code;
    int join;
    int field;
    const char* name;
};

// A join entry: the joined table and index field, and the source field of the primary record.
struct JoinSpec {
    int32_t table;
    int index;
    int sourceField;
};

struct ViewSpec {
    int32_t number;
    const char* name;
    uint8_t level;
    int32_t table;
    int index;
    std::vector<JoinSpec> joins;
    std::vector<FieldSpec> fields;
};

const TableDef* Find(std::span<const TableDef> tables, int32_t number) {
    for (const TableDef& t : tables)
        if (t.number == number) return &t;
    return nullptr;
}

const std::vector<ViewSpec>& Views() {
    namespace ou = org_unit_table;
    namespace rs = resource_table;
    namespace cr = currency_record;
    namespace cl = classification_record;
    namespace el = element_record;
    namespace tk = task_table;
    namespace ph = phi_table;
    namespace pt = phi_type_table;
    namespace dc = decision_table;
    constexpr int kRoleJoin = 1, kUnitJoin = 2, kClassJoin = 3;
    const int working = index_of(el::fields, el::working_duration);
    const int elapsed = index_of(el::fields, el::elapsed_duration);
    static const std::vector<ViewSpec> views = {
        {1, "Organisation Units", 0, 2, ou::key_index, {},
         {{"001", 0, ou::key_index, "Number"}, {"002", 0, ou::name_index, "Unit"}}},
        {2, "Resources", 0, 3, rs::key_index, {},
         {{"001", 0, rs::key_index, "Number"},
          {"002", 0, rs::name_index, "Resource"},
          {"003", 0, index_of(rs::fields, rs::standard_cost), "Standard Cost"},
          {"004", 0, index_of(rs::fields, rs::unit_cost), "Unit Cost"}}},
        {3, "Currencies", 0, 5, cr::key_index, {},
         {{"001", 0, cr::key_index, "Number"},
          {"002", 0, cr::name_index, "Currency"},
          {"003", 0, cr::sign_index, "Sign"},
          {"004", 0, index_of(cr::fields, cr::exchange_rate), "Exchange Rate"}}},
        // The repository's process data: the definitions that the processes' elements use.
        {6, "Tasks", 1, 10, tk::key_index, {{3, rs::key_index, tk::role_index}, {2, ou::key_index, tk::unit_index}},
         {{"001", 0, tk::key_index, "Number"},
          {"002", 0, tk::name_index, "Task"},
          {"003", 0, tk::abbreviation_index, "Abbreviation"},
          {"004", kRoleJoin, rs::name_index, "Role"},
          {"005", kUnitJoin, ou::name_index, "Organisation Unit"}}},
        {7, "Phis", 1, 12, ph::key_index, {{11, pt::key_index, ph::phi_type_index}},
         {{"001", 0, ph::key_index, "Number"}, {"002", 0, ph::name_index, "Phi"}, {"003", 1, pt::name_index, "Phi Type"}}},
        {8, "Decisions", 1, 39, dc::key_index, {},
         {{"001", 0, dc::key_index, "Number"}, {"002", 0, dc::name_index, "Decision"}}},
        {4, "Response Entities", 2, 15, el::key_index, {{2, ou::key_index, el::unit_index}},
         {{"008", 0, el::name_index, "Activity"}, {"010", 1, ou::name_index, "Response Entity"}, {"018", 0, working, "standard Duration"}}},
        {5, "Activity Schedule", 2, 15, el::key_index, {},
         {{"001", 0, el::name_index, "Activity"}, {"002", 0, elapsed, "Elapsed Time"}, {"003", 0, working, "Working Time"}}},
        {47, "Activities", 2, 15, el::key_index,
         {{3, rs::key_index, el::role_index}, {2, ou::key_index, el::unit_index}, {6, cl::key_index, index_of(el::fields, el::classification)}},
         {{"008", 0, el::name_index, "Activity"},
          {"003", kRoleJoin, rs::name_index, "Resource Type"},
          {"004", kUnitJoin, ou::name_index, "Organisation Unit"},
          {"012", kClassJoin, cl::name_index, "Classification"},
          {"013", kClassJoin, cl::name_index, "Quality Control"},
          {"014", kClassJoin, cl::name_index, "Classification 4"},
          {"015", kClassJoin, cl::name_index, "Classification 5"},
          {"017", kClassJoin, cl::name_index, "Workflow"},
          {"020", 0, working, "Time Required"},
          {"025", 0, elapsed, "Elapsed Time"}}},
    };
    return views;
}

Record CatalogueLine(const std::string& table, const std::string& code, int32_t offset, int32_t length, uint8_t kind) {
    namespace fc = field_catalogue_table;
    Record r(fc::size.bytes, 0);
    bytes::store_text(r.data(), fc::table_number.offset, 4, table);
    bytes::store_text(r.data(), fc::field_code.offset, 4, code);
    bytes::store_i32(r.data(), fc::offset.offset, offset);
    bytes::store_i32(r.data(), fc::length.offset, length);
    r[fc::field_kind.offset] = kind;
    return r;
}

}  // namespace

std::map<int32_t, std::vector<Record>> ViewCatalogueRecords(std::span<const TableDef> tables) {
    std::map<int32_t, std::vector<Record>> out;
    // The catalogue lists every field of the tables the views read, coded by its dictionary index.
    for (int32_t number : {2, 3, 5, 6, 10, 11, 12, 15, 39}) {
        const TableDef* t = Find(tables, number);
        if (!t) continue;
        const std::string table = Digits(number);
        out[31].push_back(CatalogueLine(table, "HHH", static_cast<int32_t>(t->record_size), 0, 0));
        for (size_t i = 0; i < t->fields.size(); ++i) {
            const FieldLine& f = t->fields[i];
            const int32_t duration = DurationLength(number, f);
            out[31].push_back(CatalogueLine(table, Digits(static_cast<int32_t>(i)), static_cast<int32_t>(f.offset),
                                            duration ? duration : static_cast<int32_t>(f.length),
                                            duration ? kDurationKind : KindOf(f)));
        }
    }
    int32_t joinCode = 0;
    for (const ViewSpec& v : Views()) {
        const TableDef* primary = Find(tables, v.table);
        if (!primary) continue;
        namespace vd = view_definition;
        Record def(vd::size.bytes, 0);
        const std::string number = Digits(v.number);
        bytes::store_text(def.data(), vd::view_number.offset, 4, number);
        bytes::store_text(def.data(), vd::name.offset, vd::name.width, v.name);
        def[vd::view_group.offset] = v.level;
        bytes::store_text(def.data(), vd::primary_table.offset, 4, Digits(v.table));
        bytes::store_i32(def.data(), vd::primary_index.offset, v.index);
        bytes::store_text(def.data(), vd::layout.offset, 4, number);
        // Listed in the view menus; the activity schedule has a Gantt chart pane (kind 0), the others none.
        def[vd::chart_kind.offset] = static_cast<uint8_t>(0x80 | (v.number == 5 ? 0 : 0x7F));
        bytes::store_i32(def.data(), vd::order.offset, v.number);
        for (size_t j = 0; j < v.joins.size(); ++j) {
            const JoinSpec& js = v.joins[j];
            const std::string code = Digits(++joinCode);
            const size_t at = vd::joins.offset + j * 11;
            bytes::store_text(def.data(), at, 4, Digits(js.table));
            std::memcpy(def.data() + at + 4, "000", 3);
            bytes::store_text(def.data(), at + 7, 4, code);
            namespace jd = join_definition_table;
            Record join(jd::size.bytes, 0);
            bytes::store_text(join.data(), jd::join_code.offset, 4, code);
            bytes::store_text(join.data(), jd::index_field.offset, 4, Digits(js.index));
            bytes::store_text(join.data(), jd::source_table.offset, 4, Digits(v.table));
            bytes::store_text(join.data(), jd::source_field.offset, 4, Digits(js.sourceField));
            out[32].push_back(join);
        }
        out[33].push_back(def);

        namespace lr = layout_record;
        Record layout(lr::size.bytes, 0);
        bytes::store_text(layout.data(), lr::layout_number.offset, 4, number);
        bytes::store_text(layout.data(), lr::view_number.offset, 4, number);
        bytes::store_padded(layout.data(), lr::name.offset, lr::name.width, v.name);
        out[35].push_back(layout);

        int column = 0;
        for (const FieldSpec& f : v.fields) {
            const int32_t table = f.join == 0 ? v.table : v.joins[static_cast<size_t>(f.join - 1)].table;
            const TableDef* t = Find(tables, table);
            if (!t || static_cast<size_t>(f.field) >= t->fields.size()) continue;
            const FieldLine& line = t->fields[static_cast<size_t>(f.field)];
            namespace vf = view_field_table;
            Record field(vf::size.bytes, 0);
            bytes::store_text(field.data(), vf::view_number.offset, 4, number);
            bytes::store_text(field.data(), vf::field_code.offset, 4, f.code);
            std::memcpy(field.data() + vf::join_position.offset, Digits(f.join).c_str(), 3);
            bytes::store_text(field.data(), vf::catalogue_code.offset, 4, Digits(f.field));
            const int32_t duration = DurationLength(table, line);
            field[vf::field_kind.offset] = duration ? kDurationKind : KindOf(line);
            bytes::store_i32(field.data(), vf::length.offset, duration ? duration : static_cast<int32_t>(line.length));
            bytes::store_text(field.data(), vf::display_name.offset, vf::display_name.width, f.name);
            out[34].push_back(field);

            namespace lc = layout_column_record;
            Record col(lc::size.bytes, 0);
            bytes::store_text(col.data(), lc::layout_number.offset, 4, number);
            char position[12];  // any number; its first three characters are stored
            std::snprintf(position, sizeof position, "%02d", ++column);
            std::memcpy(col.data() + lc::position.offset, position, 3);
            bytes::store_text(col.data(), 7, 38, f.name);
            bytes::store_text(col.data(), lc::view_field_code.offset, 4, f.code);
            out[36].push_back(col);
        }
    }
    return out;
}

}  // namespace viewfils
