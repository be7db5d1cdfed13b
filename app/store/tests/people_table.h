// A small system table used by the store and index tests: table 2, 16-byte records holding a key
// (int32 at 0, field 0), a name (8 bytes of text at 4, field 1) and a value (int32 at 12, field 2).
#pragma once

#include "app/store/tests/support/sysfiles_writer.h"

#include <string>
#include <vector>

constexpr int32_t kPeople = 2;
constexpr int32_t kPersonSize = 16;
constexpr int32_t kKeyField = 0;
constexpr int32_t kNameField = 1;
constexpr int32_t kValueField = 2;

inline RecordImage Person(int32_t key, const std::string& name, int32_t value = 0) {
    RecordImage r(kPersonSize);
    r.i32(0, key).text(4, name).i32(12, value);
    return r;
}

inline FixtureTable PeopleTable() {
    return FixtureTable{kPeople, 's', kPersonSize, 4, {{"A00", 0, 4, 1}, {"A01", 4, 8, 0}, {"A02", 12, 4, 1}}};
}

// The standard file with the people table holding `records` in a room of `capacity` records.
inline SysFilesWriter PeopleFile(const std::vector<RecordImage>& records, int32_t capacity = -1) {
    SysFilesWriter w = SysFilesWriter::Standard();
    int32_t count = static_cast<int32_t>(records.size());
    w.table(PeopleTable());
    w.entry({kPeople, kPersonSize, count, capacity < 0 ? count : capacity, JoinRecords(records)});
    return w;
}
