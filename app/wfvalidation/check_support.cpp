// Fixed-width texts, record walks and the shared name rule of the validation checks.
#include "app/wfvalidation/check_support.h"

#include "app/base/typed_value_text.h"
#include "app/diagram/model/flow_lookups.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/wfvalidation/validation_findings.h"
#include "platform/win32/bytes.h"

#include <cstdio>
#include <cstring>

// Leading blanks are kept. With width 6, the bytes "AB", two blanks, a zero and "x" give "AB".
std::string FixedText(const uint8_t* record, size_t at, size_t width) {
    const char* p = reinterpret_cast<const char*>(record + at);
    size_t n = strnlen(p, width);
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(p, n);
}

std::string FixedText(const std::vector<uint8_t>& record, size_t at, size_t width) {
    // A record that ends inside the field yields the part it has: 10 bytes read at 4 with width 36
    // give a text of at most 6.
    if (record.size() < at + width) return record.size() > at ? FixedText(record.data(), at, record.size() - at) : "";
    return FixedText(record.data(), at, width);
}

// Trailing blanks make no difference, but case does. Over 4 bytes "AB" equals "AB  ", and "ABCDE"
// equals "ABCDF".
bool SameOver(const std::string& a, const std::string& b, size_t n) {
    std::string pa = a.substr(0, n), pb = b.substr(0, n);
    pa.resize(n, ' ');
    pb.resize(n, ' ');
    return pa == pb;
}

bool RecordsInOrder(int32_t table, int32_t field, RecordCopies& out) {
    out.clear();
    const int32_t status = CopyRecordsInIndexOrder(table, field, out);
    // NoRecord with nothing copied is an empty table and counts as success; after some copies it
    // means the walk broke off.
    return status == repo_status::Ok || (status == repo_status::NoRecord && out.empty());
}

bool RecordsWithKey(int32_t table, int32_t field, int32_t key, RecordCopies& out) {
    out.clear();
    return FindRecordsLocked(table, field, key, out);
}

// On failure `out` keeps its earlier content, unlike in the two list searches, which clear it
// first.
bool RecordByKey(int32_t table, int32_t field, int32_t key, std::vector<uint8_t>& out) {
    RecordCopies found;
    if (!RecordsWithKey(table, field, key, found) || found.empty()) return false;
    out = found.front();
    return true;
}

int32_t RecordInt(const std::vector<uint8_t>& record, size_t at) {
    // A record too short for the value gives 0, which callers cannot tell from a stored 0.
    return record.size() >= at + 4 ? bytes::load_i32(record.data(), at) : 0;
}

uint8_t RecordByte(const std::vector<uint8_t>& record, size_t at) { return record.size() > at ? record[at] : 0; }

// A 27-byte match is only remembered, because a later finding may still match over 35 bytes and -1
// takes precedence. Names that first differ at byte 31 give 1.
int32_t CheckExportName(int32_t count, const FindingList& list, const std::string& name) {
    int32_t remembered = 0;
    for (int32_t i = 0; i < count && i < list.count(); ++i) {
        const std::string reported = list.objectText(i);
        if (SameOver(name, reported, 35)) return -1;
        if (SameOver(name, reported, 27)) remembered = 1;
    }
    char copy[240] = {};
    // The check works on a copy because the calls below edit the buffer in place.
    std::snprintf(copy, sizeof copy, "%s", name.c_str());
    PadWithBlanks(copy, 235);
    TrimName(copy, 235);
    const int32_t code = SanitizeIdentifier(copy, 228);
    if (code == 2 || code == 3 || code == 6 || code == 7) return 1;
    return remembered;
}

// Full duplicates are passed over, not reported. `head` must be smaller than `full`, or the result
// is always false. `self` is an index, so an equal name elsewhere in the list is still compared.
bool HasNearDuplicate(const std::string& name, const std::vector<std::string>& others, size_t self, size_t full,
                      size_t head) {
    for (size_t i = 0; i < others.size(); ++i) {
        if (i == self) continue;
        if (!SameOver(name, others[i], full) && SameOver(name, others[i], head)) return true;
    }
    return false;
}

std::string DataFieldName(int32_t key) {
    char name[40];
    return ReadDataFieldByKey(name, key) < 0 ? std::string() : std::string(name);
}
