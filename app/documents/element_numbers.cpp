// Element numbers. A number text is read as a decimal integer after leading blanks (a text without
// digits counts as 0); the table is opened on the searched field and released on every path.
#include "app/documents/element_numbers.h"

#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kNumberTextBytes = 3;

// Leading blanks, an optional sign, then the digits up to the first other character.
int32_t NumberTextValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

struct NumberSearch {
    int32_t table;
    int32_t field;
    size_t keyOffset;
    size_t numberOffset;
    bool elements;  // elements of other kinds do not count
};

// `name`, when given, is the group of a text field, as stored (zero-filled to the field); else `group`.
int32_t NextNumber(const NumberSearch& search, int32_t kind, int32_t group, int32_t leaveOut, char* text,
                   const char* name = nullptr) {
    text[0] = 0;
    const int32_t code = LockRepoTable(search.table, search.field);
    if (code == repo_lock::Failed) return 0;
    // The group is compared over the searched field's width, so a text field gets a padded key.
    const RepoFieldDesc* desc = FindRepoField(search.table, search.field);
    std::vector<uint8_t> key(desc != nullptr && desc->length > 4 ? static_cast<size_t>(desc->length) : 4, 0);
    if (name != nullptr) bytes::store_text(key.data(), 0, key.size(), name);
    else bytes::store_i32(key.data(), 0, group);
    std::vector<std::vector<uint8_t>> found;
    int32_t highest = -1;
    if (FindRecords(search.table, search.field, key.data(), found) == repo_status::Ok) {
        for (const auto& r : found) {
            if (bytes::load_i32(r.data(), search.keyOffset) == leaveOut) continue;
            if (search.elements && r[350] != static_cast<uint8_t>(kind)) continue;
            const int32_t value = NumberTextValue(bytes::load_text(r.data(), search.numberOffset, kNumberTextBytes));
            if (value > highest) highest = value;
        }
    }
    ReleaseRepoTable(code, search.table, search.field);
    if (highest == -1) return 0;
    FormatTwoDigits(highest + 1, text);
    return 1;
}

}  // namespace

void FormatTwoDigits(int32_t number, char* text) {
    std::snprintf(text, 12, number >= 0 && number <= 9 ? "%02d" : "%d", number);
}

int32_t NextElementNumber(int32_t kind, int32_t group, int32_t leaveOut, char* text) {
    if (kind == 6) return NextNumber({16, 1, 0, 44, false}, kind, group, leaveOut, text);
    return NextNumber({15, kind == 4 || kind == 19 ? 12 : 2, 4, 248, true}, kind, group, leaveOut, text);
}

int32_t NextElementNumberOfKind(int32_t kind, int32_t leaveOut, char* text, int32_t group) {
    return NextNumber({15, kind == 16 ? 3 : 2, 4, 248, true}, kind, group, leaveOut, text);
}

int32_t NextMultiInstanceNumber(const char* name, int32_t leaveOut, char* text) {
    return NextNumber({15, 3, 4, 248, true}, 16, 0, leaveOut, text, name);
}
