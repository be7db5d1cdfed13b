// Name checks by table: the name is trimmed and padded to 35 characters in the caller's record,
// looked up on the table's name index and judged by the table's duplicate rule; a new record gets
// its key and initial values. The table is released on every path.
#include "app/frame/named_records.h"

#include "app/base/message_boxes.h"
#include "app/calc/expression_services.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kNameChars = 35;
constexpr uint32_t kWhiteColour = 0x00FFFFFF;

int32_t DefaultCalendarKey() {
    uint8_t settings[records::org_settings_record::size.bytes] = {};
    if (ReadOrgSettings(settings) != 0) return 0;
    return bytes::load_i32(settings, records::org_settings_record::default_calendar.offset);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Trims the record's name and pads it to 35 characters in place; a result code or -1 when fine.
int32_t NormaliseName(uint8_t* record, size_t offset) {
    char name[300] = {};
    std::memcpy(name, record + offset, kNameChars + 1);
    name[kNameChars + 1] = 0;
    TrimName(name, kNameChars + 1);
    size_t n = std::strlen(name);
    if (n == 0) return name_check::Empty;
    if (n > kNameChars) return name_check::TooLong;
    bytes::store_padded(record, offset, kNameChars + 1, name);
    return -1;
}

using DuplicateRule = int32_t (*)(const uint8_t* found, uint8_t* record);

struct Check {
    int32_t table;
    int32_t field;
    size_t nameOffset;
    bool reservedAll;
    DuplicateRule duplicate;  // a result code, or -1 to go on with the next record found
    void (*prepare)(uint8_t* record);
};

int32_t RunCheck(const Check& c, uint8_t* record, int32_t searchField, const void* searchKey) {
    int32_t code = LockRepoTable(c.table, searchField);
    if (code == repo_lock::Failed) return name_check::TableFailed;
    int32_t result = NormaliseName(record, c.nameOffset);
    if (result < 0 && c.reservedAll &&
        SameIgnoringCase(bytes::load_text(record, c.nameOffset, kNameChars + 1), bytes::pad_text("ALL", kNameChars))) {
        result = name_check::Reserved;
    }
    if (result < 0) {
        std::vector<std::vector<uint8_t>> found;
        const void* key = searchKey != nullptr ? searchKey : record + c.nameOffset;
        if (FindRecords(c.table, searchField, key, found) == repo_status::Ok) {
            for (const auto& f : found) {
                result = c.duplicate(f.data(), record);
                if (result >= 0) break;
            }
        }
    }
    if (result < 0) {
        bytes::store_i32(record, 0, NextRepoKey(c.table));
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

}  // namespace

void ShowErrorCode(int32_t status) { ShowCatalogError(GetFocus(), 0, status); }

int32_t AddNamedRecordTable2(uint8_t* record) {
    static const Check check{2, 1, 4, true,
                             [](const uint8_t* f, uint8_t* r) {
                                 return f[56] == r[56] ? ReportExisting(f, r) : -1;
                             },
                             [](uint8_t* r) {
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
    static const Check check{3, 1, 4, true,
                             [](const uint8_t* f, uint8_t* r) {
                                 auto group = [](uint8_t k) { return k == 9 ? uint8_t{3} : k; };
                                 if (group(f[40]) == group(r[40])) return ReportExisting(f, r);
                                 return name_check::OtherKind;
                             },
                             [](uint8_t* r) { bytes::store_i32(r, 59, DefaultCalendarKey()); }};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddNamedRecordTable11(uint8_t* record) {
    static const Check check{11, 1, 4, false,
                             [](const uint8_t* f, uint8_t* r) { return ReportExisting(f, r); },
                             [](uint8_t* r) {
                                 bytes::store_u8(r, 40, '0');
                                 bytes::store_u32(r, 41, kWhiteColour);
                             }};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddNamedRecordTable12(uint8_t* record) {
    static const Check check{12, 1, 4, false,
                             [](const uint8_t* f, uint8_t* r) { return ReportExisting(f, r); },
                             [](uint8_t* r) {
                                 bytes::store_u8(r, 49, '0');
                                 bytes::store_i32(r, 94, 0);
                                 bytes::store_u8(r, 40, 0);
                             }};
    return RunCheck(check, record, check.field, nullptr);
}

int32_t AddNamedRecordTable39(uint8_t* record) {
    // Decisions of class 1 among the found ones are passed over; a class-1 decision is searched by
    // its reference at 44 instead of its name.
    static const Check check{39, 1, 4, false,
                             [](const uint8_t* f, uint8_t* r) {
                                 if (f[48] == 1 && r[48] != 1) return -1;
                                 if (f[48] == r[48]) return ReportExisting(f, r);
                                 if ((f[48] == 0 && r[48] == 2) || (f[48] == 2 && r[48] == 0)) {
                                     return name_check::OppositeClass;
                                 }
                                 return -1;
                             },
                             nullptr};
    if (record[48] == 1) {
        int32_t reference = bytes::load_i32(record, 44);
        return RunCheck(check, record, 4, &reference);
    }
    return RunCheck(check, record, check.field, nullptr);
}

int32_t DeleteTable39Record(int32_t decisionKey) {
    std::vector<uint8_t> decision;
    int32_t status = FindFirstRecord(39, 0, &decisionKey, decision);
    if (status != repo_status::Ok) return status;
    status = RunRepoRequest(repo_op::Delete, 39, 1, 0, decision.data()).status;
    if (status != repo_status::Ok) return status;
    int32_t choicesCode = LockRepoTable(47, 2);
    int32_t rowsCode = LockRepoTable(61, 0);
    if (choicesCode == repo_lock::Failed || rowsCode == repo_lock::Failed) {
        ReleaseRepoTable(rowsCode, 61, 0);
        ReleaseRepoTable(choicesCode, 47, 2);
        ShowErrorCode(1);
        return 1;
    }
    std::vector<std::vector<uint8_t>> choices;
    if (FindRecords(47, 2, &decisionKey, choices) == repo_status::Ok) {
        for (auto& choice : choices) {
            status = RunRepoRequest(repo_op::Delete, 47, 1, 0, choice.data()).status;
            if (status != repo_status::Ok) break;
            int32_t expression = bytes::load_i32(choice.data(), 50);
            if (expression != 0) DeleteExpressionRows(expression);
            int32_t text = bytes::load_i32(choice.data(), 55);
            if (text != 0) DeleteLongText(text, 0);
        }
    }
    for (int32_t table : {47, 61}) RunRepoRequest(repo_op::WriteBack, table, 0, 0, nullptr);
    SaveOrgTextsTable();
    ReleaseRepoTable(rowsCode, 61, 0);
    ReleaseRepoTable(choicesCode, 47, 2);
    return status;
}
