// Name checks by table: the name is trimmed and padded to its width (35 characters, 235 for tasks)
// in the caller's record, looked up on the table's name index and judged by the table's duplicate
// rule; a new record gets its key and initial values. The table is released on every path.
#include "app/documents/named_record_checks.h"

#include "app/base/org_values.h"
#include "app/documents/organisation_files.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The Add functions each describe their table in a static Check and pass it with the caller's
// record to RunCheck, which holds the table lock while it normalises the name, searches, judges
// duplicates and assigns a key. Between these steps -1 means undecided and lets the next one run,
// while 0 or more is the answer for the caller and skips the rest. Several duplicate rules compare
// a kind, class or decision from the caller's record, so those fields must be filled in before the
// call.
constexpr int32_t kShortNameChars = 35;
constexpr uint32_t kWhiteColour = 0x00FFFFFF;

// Falls back to key 0 when the settings cannot be read, for instance while no organisation is
// attached. A successful read also sets the organisation's code page from the record, as a side
// effect of ReadOrgSettings.
int32_t DefaultCalendarKey() {
    uint8_t settings[records::org_settings_record::size.bytes] = {};
    if (ReadOrgSettings(settings) != 0) return 0;
    return bytes::load_i32(settings, records::org_settings_record::default_calendar.offset);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts keep characters above 127 from reaching toupper as negative values, for which
        // its behaviour is undefined.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Trims the record's name and pads it to `chars` characters in place; a result code or -1 when fine.
int32_t NormaliseName(uint8_t* record, size_t offset, int32_t chars) {
    // One byte more than is copied, so the text stays terminated even when the field has no
    // terminator. With 35 characters, 36 bytes are copied into 37; a name that fills all 36 is
    // then measured as 36 and refused as too long instead of being cut.
    std::vector<char> name(static_cast<size_t>(chars) + 2, 0);
    std::memcpy(name.data(), record + offset, static_cast<size_t>(chars) + 1);
    TrimName(name.data(), chars + 1);
    const size_t n = std::strlen(name.data());
    if (n == 0) return name_check::Empty;
    if (n > static_cast<size_t>(chars)) return name_check::TooLong;
    // Reached only by a name that fits, so an empty or overlong one leaves the record as the
    // caller passed it.
    bytes::store_padded(record, offset, static_cast<size_t>(chars) + 1, name.data());
    return -1;
}

using DuplicateRule = int32_t (*)(const uint8_t* found, uint8_t* record);

// The rules are plain function pointers, so a lambda used here must capture nothing and work from
// the two records alone.
struct Check {
    int32_t table;
    int32_t field;
    size_t nameOffset;
    int32_t nameChars;
    bool reservedAll;
    DuplicateRule duplicate;  // a result code, or -1 to go on with the next record found
    void (*prepare)(uint8_t* record);
    // Where RunCheck stores a new key. A table that sets it to something other than 0 also needs
    // its own duplicate rule, because ReportExisting copies the key at 0.
    size_t keyOffset = 0;
    int32_t tooLong = name_check::TooLong;
};

int32_t RunCheck(const Check& c, uint8_t* record, int32_t searchField, const void* searchKey) {
    int32_t code = LockRepoTable(c.table, searchField);
    if (code == repo_lock::Failed) return name_check::TableFailed;
    int32_t result = NormaliseName(record, c.nameOffset, c.nameChars);
    if (result == name_check::TooLong) result = c.tooLong;
    const size_t width = static_cast<size_t>(c.nameChars) + 1;
    // Both sides are padded to the full width, so the whole name has to match: "all" is reserved,
    // "Allied" is not.
    if (result < 0 && c.reservedAll &&
        SameIgnoringCase(bytes::load_text(record, c.nameOffset, width), bytes::pad_text("ALL", c.nameChars))) {
        result = name_check::Reserved;
    }
    if (result < 0) {
        std::vector<std::vector<uint8_t>> found;
        // Without a separate key the search uses the name inside the record, which NormaliseName
        // has already brought to its padded form; searching before that step would look for the
        // raw input.
        const void* key = searchKey != nullptr ? searchKey : record + c.nameOffset;
        if (FindRecords(c.table, searchField, key, found) == repo_status::Ok) {
            for (const auto& f : found) {
                // The first code of 0 or more ends the walk, so later records with the same key
                // are not consulted. When the search is not Ok or finds nothing, the result stays
                // -1 and the record counts as new.
                result = c.duplicate(f.data(), record);
                if (result >= 0) break;
            }
        }
    }
    if (result < 0) {
        // The key is taken while the table is still locked and only after no duplicate was found.
        // The preparer runs after it and must leave the key bytes alone.
        bytes::store_i32(record, c.keyOffset, NextRepoKey(c.table));
        if (c.prepare) c.prepare(record);
        result = name_check::Prepared;
    }
    ReleaseRepoTable(code, c.table, searchField);
    return result;
}

int32_t ReportExisting(const uint8_t* found, uint8_t* record) {
    bytes::store_i32(record, 0, bytes::load_i32(found, 0));
    return name_check::Exists;
}

// The values of a new task shared by the long and the short name check.
void PrepareNewTask(uint8_t* r) {
    namespace task = records::task_table;
    // The kind byte and the name are not touched here: they are the caller's input and have
    // already been used by the duplicate check.
    records::RecordSpan t(r, task::size);
    for (records::Int32Field f :
         {task::unit, task::role, task::function, task::cleared_link, task::cleared_value, task::attachment, task::long_text}) {
        t.set(f, 0);
    }
    t.set(task::elapsed_duration, 1.0f);
    t.set(task::working_duration, 1.0f);
    // Both durations of 1.0 are given the organisation's duration unit, narrowed to the single
    // byte the record holds.
    const auto unit = static_cast<uint8_t>(OrgValues().durationUnit);
    t.set(task::elapsed_unit, unit);
    t.set(task::working_unit, unit);
    t.set(task::is_new, 1);
}

// Tasks of different kinds may share a name: a match of another kind returns -1 and the search
// goes on.
int32_t SameTaskKind(const uint8_t* f, uint8_t* r) {
    return f[records::task_table::kind.offset] == r[records::task_table::kind.offset] ? ReportExisting(f, r) : -1;
}

}  // namespace

int32_t ClearTableRecordBuffer(int32_t table, void* buffer) {
    size_t size = 0;
    switch (table) {
    case 2: size = 85; break;
    case 3: size = 218; break;
    case 6: size = 69; break;
    case 10: size = 384; break;
    case 11: size = 65; break;
    case 12: size = 122; break;
    case 15: size = 667; break;
    case 16: size = 126; break;
    case 39: size = 56; break;
    case 47: size = 78; break;
    default: break;
    }
    // The caller's buffer must hold the full size chosen above. A null buffer or an unlisted table
    // is accepted, and the answer is still 0.
    if (buffer != nullptr && size != 0) std::memset(buffer, 0, size);
    return 0;
}

int32_t AddNamedRecordTable2(uint8_t* record) {
    static const Check check{2, 1, 4, kShortNameChars, true,
                             [](const uint8_t* f, uint8_t* r) {
                                 return f[56] == r[56] ? ReportExisting(f, r) : -1;
                             },
                             [](uint8_t* r) {
                                 // Bytes 40 to 55 and 57 to 61 receive initial values; byte 56,
                                 // which the duplicate rule compares, keeps what the caller put
                                 // there.
                                 bytes::store_i32(r, 40, 0);
                                 bytes::store_i32(r, 44, 0);
                                 bytes::store_i32(r, 48, 0);
                                 bytes::store_u8(r, 61, 0);
                                 bytes::store_u32(r, 57, kWhiteColour);
                                 bytes::store_i32(r, 52, DefaultCalendarKey());
                             }};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddNamedRecordTable3(uint8_t* record) {
    // Only the first resource found decides: the same kind (3 and 9 counting as one) is the
    // existing object, any other kind a conflict.
    static const Check check{3, 1, 4, kShortNameChars, true,
                             [](const uint8_t* f, uint8_t* r) {
                                 // A found 9 against a new 3 gives Exists, a found 3 against a new
                                 // 5 gives OtherKind. Neither branch returns -1, which is what
                                 // makes the first record decisive.
                                 auto group = [](uint8_t k) { return k == 9 ? uint8_t{3} : k; };
                                 if (group(f[40]) == group(r[40])) return ReportExisting(f, r);
                                 return name_check::OtherKind;
                             },
                             [](uint8_t* r) { bytes::store_i32(r, 59, DefaultCalendarKey()); }};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddNamedRecordTable10(uint8_t* record) {
    namespace task = records::task_table;
    // The width counts the terminator, which RunCheck adds back, hence the minus one.
    static const Check check{task::table.number, task::name_index, task::name.offset,
                             static_cast<int32_t>(task::name.width) - 1, false, SameTaskKind, PrepareNewTask};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddShortNamedRecordTable10(uint8_t* record) {
    namespace task = records::task_table;
    static const Check check{task::table.number, task::name_index, task::name.offset, kShortNameChars, false,
                             SameTaskKind, PrepareNewTask};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddAbbrevRecordTable10(uint8_t* record) {
    // Abbreviations are unique among the records of kind 10, whatever their case.
    static const Check check{10, 1, 262, 3, false,
                             [](const uint8_t* f, uint8_t* r) {
                                 auto abbreviation = [](const uint8_t* t) {
                                     // Trailing blanks are dropped on both sides, so "AB " equals
                                     // "ab". A stored blank abbreviation becomes empty and matches
                                     // nothing, since NormaliseName has already refused an empty
                                     // one in the caller's record.
                                     std::string text = bytes::load_text(t, 262, 4);
                                     while (!text.empty() && text.back() == ' ') text.pop_back();
                                     return text;
                                 };
                                 return SameIgnoringCase(abbreviation(f), abbreviation(r))
                                            ? ReportExisting(f, r)
                                            : -1;
                             },
                             [](uint8_t* r) {
                                 // The zeros cover 241 to 260 and 271 to 274, the units go to 261
                                 // and 275, and the block behind them ends at 288. The
                                 // abbreviation at 262 to 265 lies between and must stay as it was
                                 // padded.
                                 for (size_t offset : {241u, 245u, 249u, 253u, 257u, 271u}) bytes::store_i32(r, offset, 0);
                                 std::memset(r + 276, 0, 13);
                                 const auto unit = static_cast<uint8_t>(OrgValues().durationUnit);
                                 bytes::store_u8(r, 261, unit);
                                 bytes::store_u8(r, 275, unit);
                             },
                             0, name_check::AbbreviationTooLong};
    // The search runs on the kind, not on the abbreviation, so the duplicate rule has to compare
    // the texts itself.
    const int32_t kindKey = 10;
    return RunCheck(check, record, check.field, &kindKey);
}

int32_t AddNamedRecordTable6(uint8_t* record) {
    // Keyed at byte 1, behind the kind byte.
    static const Check check{6, 2, 5, kShortNameChars, false,
                             [](const uint8_t* f, uint8_t* r) {
                                 if (f[0] != r[0]) return -1;
                                 // ReportExisting would write the key over the kind byte at 0, so
                                 // the key is copied here at its own place.
                                 bytes::store_i32(r, 1, bytes::load_i32(f, 1));
                                 return name_check::Exists;
                             },
                             nullptr, 1};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddNamedRecordTable11(uint8_t* record) {
    // The name alone decides: any record found under it is the existing object.
    static const Check check{11, 1, 4, kShortNameChars, false,
                             [](const uint8_t* f, uint8_t* r) { return ReportExisting(f, r); },
                             [](uint8_t* r) {
                                 // This is the character '0', not a zero byte.
                                 bytes::store_u8(r, 40, '0');
                                 bytes::store_u32(r, 41, kWhiteColour);
                             }};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddNamedRecordTable12(uint8_t* record) {
    static const Check check{12, 1, 4, kShortNameChars, false,
                             [](const uint8_t* f, uint8_t* r) { return ReportExisting(f, r); },
                             [](uint8_t* r) {
                                 // Byte 49 takes the character '0', whereas byte 40, directly
                                 // behind the name field, takes a binary zero.
                                 bytes::store_u8(r, 49, '0');
                                 bytes::store_i32(r, 94, 0);
                                 bytes::store_u8(r, 40, 0);
                             }};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddNamedRecordTable39(uint8_t* record) {
    // Decisions of class 1 among the found ones are passed over; a class-1 decision is searched by
    // its reference at 44 instead of its name.
    static const Check check{39, 1, 4, kShortNameChars, false,
                             [](const uint8_t* f, uint8_t* r) {
                                 if (f[48] == 1 && r[48] != 1) return -1;
                                 if (f[48] == r[48]) return ReportExisting(f, r);
                                 // Classes 0 and 2 may not share a name: a found 0 against a new
                                 // 2, or the reverse, ends the search with OppositeClass.
                                 if ((f[48] == 0 && r[48] == 2) || (f[48] == 2 && r[48] == 0)) {
                                     return name_check::OppositeClass;
                                 }
                                 return -1;
                             },
                             nullptr};
    if (record[48] == 1) {
        // The name is still trimmed and measured, but a class-1 decision with the same reference
        // counts as existing even under a different name.
        int32_t reference = bytes::load_i32(record, records::decision_table::phi.offset);
        return RunCheck(check, record, records::decision_table::phi_index, &reference);
    }
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddNamedRecordTable47(uint8_t* record) {
    namespace choice = records::choice_table;
    static const Check check{choice::table.number, choice::name_index, choice::name.offset, kShortNameChars, false,
                             [](const uint8_t* f, uint8_t* r) {
                                 // The same choice name may occur under different decisions; only
                                 // a match in both makes it the existing choice.
                                 const records::RecordView found(f, choice::size), own(r, choice::size);
                                 return found.get(choice::decision) == own.get(choice::decision) ? ReportExisting(f, r)
                                                                                                 : -1;
                             },
                             nullptr};
    return RunCheck(check, record, check.field, nullptr);
}
