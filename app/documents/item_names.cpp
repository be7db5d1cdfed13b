// GetRepoItemName: one row per named table (index field of the key, text offset and width, reader
// kind). Strict readers refuse key 0 and report a missing record with 1; lenient readers always
// answer 0 and leave the buffer alone when nothing is found; process readers search the current
// process's tables as loaded; clearing readers empty the buffer first and always answer 0.
#include "app/documents/item_names.h"

#include "app/documents/record_getters.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Reader { Strict, Lenient, Process, Clearing };

struct NameSource {
    int32_t table;
    int32_t field;
    int32_t offset;
    int32_t width;
    Reader reader;
    int32_t optionOffset;  // -1: the option is not read
    int32_t optionWidth = 36;
};

constexpr NameSource kSources[] = {
    {2, 0, 4, 36, Reader::Strict, -1},     {3, 0, 4, 36, Reader::Strict, -1},
    {5, 0, 4, 36, Reader::Strict, -1},     {6, 1, 5, 36, Reader::Strict, -1},
    {8, 0, 4, 36, Reader::Strict, -1},     {10, 0, 5, 236, Reader::Lenient, -1},
    {12, 0, 4, 36, Reader::Lenient, -1},   {15, 1, 12, 236, Reader::Process, -1},
    {16, 0, 8, 36, Reader::Process, -1},   {26, 0, 52, 36, Reader::Strict, 196},
    {29, 0, 4, 36, Reader::Strict, -1},    {30, 0, 4, 36, Reader::Strict, -1},
    {39, 0, 4, 36, Reader::Clearing, -1},  {44, 0, 4, 256, Reader::Lenient, 262, 78},
    {45, 0, 141, 236, Reader::Clearing, -1}, {47, 0, 4, 36, Reader::Clearing, -1},
    {58, 0, 4, 36, Reader::Strict, -1},    {68, 0, 4, 36, Reader::Strict, -1},
    {75, 0, 4, 36, Reader::Strict, -1},    {78, 0, 4, 36, Reader::Strict, 41, 15},
    {88, 0, 4, 36, Reader::Lenient, -1},   {90, 0, 4, 10, Reader::Lenient, -1},
    {91, 0, 4, 10, Reader::Lenient, -1},   {92, 0, 4, 36, Reader::Lenient, 46},
    {93, 0, 8, 36, Reader::Lenient, -1},   {95, 0, 272, 21, Reader::Lenient, -1},
};

const NameSource* FindSource(int32_t table) {
    for (const NameSource& s : kSources) {
        if (s.table == table) return &s;
    }
    return nullptr;
}

// The text of a found record by the row, the element rules and the option.
std::string ItemNameText(const NameSource& s, const std::vector<uint8_t>& r, int32_t option) {
    auto text = [&](int32_t offset, int32_t width) {
        if (static_cast<size_t>(offset) >= r.size()) return std::string();
        int32_t room = static_cast<int32_t>(r.size()) - offset;
        return bytes::load_text(r.data(), static_cast<size_t>(offset), static_cast<size_t>(width < room ? width : room));
    };
    if (s.table == 15) {
        if (option != 0) {
            std::string name = text(12, 235);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            return name + "--" + text(248, 3);
        }
        return r.size() > 350 && r[350] == 10 ? text(277, 236) : text(12, 236);
    }
    if (option != 0 && s.optionOffset >= 0) return text(s.optionOffset, s.optionWidth);
    return text(s.offset, s.width);
}

}  // namespace

int32_t GetRepoItemName(int32_t table, int32_t key, char* buffer, int32_t option) {
    const NameSource* s = FindSource(table);
    if (s == nullptr || buffer == nullptr) return 0;
    std::vector<uint8_t> record;
    switch (s->reader) {
    case Reader::Clearing:
        if (table == 45) ReadProcessName(key, buffer);
        if (table == 39) GetDecisionName(key, buffer);
        if (table == 47) GetChoiceName(key, buffer);
        return 0;
    case Reader::Process:
        if (FindFirstRecord(table, s->field, &key, record) != repo_status::Ok) return 1;
        CopyWithTerminator(buffer, ItemNameText(*s, record, option));
        return 0;
    case Reader::Strict:
    case Reader::Lenient: {
        bool strict = s->reader == Reader::Strict;
        if (strict && key == 0) return 1;
        int32_t code = LockRepoTable(table, s->field);
        if (code == repo_lock::Failed) return strict ? 1 : 0;
        int32_t status = FindFirstRecord(table, s->field, &key, record);
        if (status == repo_status::Ok) CopyWithTerminator(buffer, ItemNameText(*s, record, option));
        ReleaseRepoTable(code, table, s->field);
        return strict && status != repo_status::Ok ? 1 : 0;
    }
    }
    return 0;
}
