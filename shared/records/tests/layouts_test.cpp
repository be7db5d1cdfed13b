// Record layouts of key tables against the layouts the rest of the system reads: sizes, offsets
// and widths of their fields, and a record written through the names lands where readers look.
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"
#include "shared/records/system_records.h"

#include <gtest/gtest.h>

namespace {

using namespace records;

struct Place {
    const char* field;
    uint32_t offset;
    uint32_t expected_offset;
    uint32_t width;
    uint32_t expected_width;
};

void ExpectPlaces(const char* table, std::initializer_list<Place> places) {
    for (const Place& p : places) {
        SCOPED_TRACE(std::string(table) + "::" + p.field);
        EXPECT_EQ(p.offset, p.expected_offset);
        EXPECT_EQ(p.width, p.expected_width);
    }
}

#define PLACE(ns, f, off, w) Place{#f, ns::f.offset, off, ns::f.width, w}

TEST(Layouts, RecordSizesOfKeyTables) {
    EXPECT_EQ(org_settings_record::size.bytes, 416u);
    EXPECT_EQ(org_settings_record::moved_bytes, 415u);
    EXPECT_EQ(currency_record::size.bytes, 69u);
    EXPECT_EQ(calendar_table::size.bytes, 312u);
    EXPECT_EQ(task_table::size.bytes, 384u);
    EXPECT_EQ(process_header::size.bytes, 421u);
    EXPECT_EQ(element_record::size.bytes, 667u);
    EXPECT_EQ(process_record::size.bytes, 734u);
    EXPECT_EQ(message_table::size.bytes, 120u);
    EXPECT_EQ(sysfiles_dict_entry::size.bytes, 52u);
    EXPECT_EQ(sysfiles_header_entry::header_bytes, 140u);
}

TEST(Layouts, OrganisationSettings) {
    ExpectPlaces("org_settings_record", {PLACE(org_settings_record, default_calendar, 3, 4),
                                         PLACE(org_settings_record, own_location, 7, 4),
                                         PLACE(org_settings_record, currency, 11, 4),
                                         PLACE(org_settings_record, code_page, 184, 4),
                                         PLACE(org_settings_record, preference_set, 394, 4)});
}

TEST(Layouts, CurrencyAndCalendar) {
    ExpectPlaces("currency_record", {PLACE(currency_record, key, 0, 4), PLACE(currency_record, name, 4, 36),
                                     PLACE(currency_record, sign, 40, 5), PLACE(currency_record, exchange_rate, 45, 4),
                                     PLACE(currency_record, locale_id, 49, 4)});
    ExpectPlaces("calendar_table", {PLACE(calendar_table, key, 0, 4), PLACE(calendar_table, name, 4, 36),
                                    PLACE(calendar_table, weekday_letters, 40, 8),
                                    PLACE(calendar_table, start_time, 272, 4), PLACE(calendar_table, end_time, 288, 4),
                                    PLACE(calendar_table, day_working_time, 304, 4),
                                    PLACE(calendar_table, week_working_time, 308, 4)});
    // Seven per-day values 16 bytes apart from 48 and from 160.
    EXPECT_EQ(calendar_table::shift_start(0, 0).offset, 48u);
    EXPECT_EQ(calendar_table::shift_start(6, 0).offset, 144u);
    EXPECT_EQ(calendar_table::shift_end(0, 0).offset, 160u);
    EXPECT_EQ(calendar_table::shift_end(6, 0).offset, 256u);
    EXPECT_EQ(calendar_table::packed_time(24, 0), 1572864);
    EXPECT_EQ(calendar_table::packed_time(168, 0), 11010048);
}

TEST(Layouts, TaskAndElement) {
    ExpectPlaces("task_table", {PLACE(task_table, kind, 4, 1), PLACE(task_table, name, 5, 236),
                                PLACE(task_table, unit, 241, 4), PLACE(task_table, elapsed_duration, 257, 4),
                                PLACE(task_table, abbreviation, 262, 4), PLACE(task_table, working_duration, 271, 4),
                                PLACE(task_table, is_new, 288, 1)});
    EXPECT_EQ(task_table::classification(0).offset, 289u);
    EXPECT_EQ(task_table::classification(4).offset, 305u);
    ExpectPlaces("element_record",
                 {PLACE(element_record, key, 4, 4), PLACE(element_record, definition, 8, 4),
                  PLACE(element_record, name, 12, 236), PLACE(element_record, number_text, 248, 3),
                  PLACE(element_record, unit, 251, 4), PLACE(element_record, calendar, 268, 4),
                  PLACE(element_record, process, 273, 4), PLACE(element_record, kind, 350, 1),
                  PLACE(element_record, long_text, 454, 4), PLACE(element_record, activity_group, 470, 4),
                  PLACE(element_record, owner, 488, 4), PLACE(element_record, identifier, 515, 36),
                  PLACE(element_record, integration_application, 650, 1)});
}

TEST(Layouts, ProcessRecordAndHeader) {
    ExpectPlaces("process_record",
                 {PLACE(process_record, id, 0, 4), PLACE(process_record, process_kind, 132, 1),
                  PLACE(process_record, name, 141, 236), PLACE(process_record, generated_from, 492, 4),
                  PLACE(process_record, created, 496, 15), PLACE(process_record, notes, 542, 4),
                  PLACE(process_record, diagram_state, 651, 1), PLACE(process_record, host_value, 690, 4)});
    ExpectPlaces("process_header",
                 {PLACE(process_header, process_kind, 240, 1), PLACE(process_header, zoom, 243, 1),
                  PLACE(process_header, generated_from, 263, 4), PLACE(process_header, created, 292, 14),
                  PLACE(process_header, upgrade_step_2, 317, 1), PLACE(process_header, upgrade_step_4, 321, 1),
                  PLACE(process_header, identifier, 356, 36), PLACE(process_header, upgrade_step_7, 403, 1)});
}

// The creation stamp is 14 digits in the header (292) and in the record's copy (605), both 14-byte
// fields, and in the record's own stamps (496, 511) of 15 bytes: every one keeps all 14.
TEST(Layouts, CreationStamps_KeepAll14Digits) {
    const std::string stamp = "20240131080000";
    RecordBuffer header(process_header::size);
    header.set(process_header::created, stamp);
    EXPECT_EQ(bytes::load_text(header.data(), 292, 14), stamp);
    EXPECT_EQ(header.data()[306], 0);
    RecordBuffer record(process_record::size);
    record.set(process_record::created, stamp);
    record.set(process_record::second_stamp, stamp);
    record.set(process_record::created_copy, stamp);
    for (uint32_t offset : {496u, 511u, 605u}) EXPECT_EQ(bytes::load_text(record.data(), offset, 14), stamp) << offset;
    EXPECT_EQ(record.data()[619], 0);
    EXPECT_EQ(record.get(process_record::created_copy), header.get(process_header::created));
}

TEST(Layouts, MessageCatalogueRecord) {
    ExpectPlaces("message_table", {PLACE(message_table, number, 0, 4), PLACE(message_table, kind, 4, 1),
                                   PLACE(message_table, text, 5, 115), PLACE(message_table, version, 115, 4)});
    EXPECT_EQ(message_table::menu_help_text.offset, 26u);
    EXPECT_EQ(message_table::max_text_chars, 114u);
}

// Local to this file, also when the target's sources compile as one unit.
#undef PLACE

TEST(Layouts, NewElementWrittenByName_ReadsBackAtTheBytesOthersRead) {
    RecordBuffer rec(element_record::size);
    rec.set(element_record::key, 42);
    rec.set(element_record::name, "Check order");
    rec.set(element_record::kind, static_cast<uint8_t>(1));
    rec.set(element_record::calendar, 1);

    EXPECT_EQ(bytes::load_i32(rec.data(), 4), 42);
    EXPECT_EQ(bytes::load_trimmed(rec.data(), 12, 236), "Check order");
    EXPECT_EQ(rec.data()[12 + 235], 0);
    EXPECT_EQ(bytes::load_u8(rec.data(), 350), 1);
    EXPECT_EQ(bytes::load_i32(rec.data(), 268), 1);
}

}  // namespace
