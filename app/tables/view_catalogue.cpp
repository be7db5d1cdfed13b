// Reads of the view tables and the comparable texts of typed values. Durations, costs per time and
// amounts compare in one scale: hours under their calendar, money in the base currency.
#include "app/tables/view_catalogue.h"

#include "app/base/code_list.h"
#include "app/base/currency_reads.h"
#include "app/base/org_values.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

namespace vr = records;

// A key part of a text that may be missing.
std::string_view KeyPart(const char* text) { return text ? std::string_view(text, strnlen(text, 3)) : std::string_view(); }

int32_t ReadFirst(int32_t table, int32_t field, const std::vector<char>& key, uint8_t* out, int32_t bytes) {
    std::vector<std::vector<uint8_t>> found;
    const int32_t status = FindViewTableRecords(table, field, key.data(), static_cast<int32_t>(key.size()), found);
    if (status != 0) return status;
    std::memcpy(out, found.front().data(), std::min<size_t>(found.front().size(), static_cast<size_t>(bytes)));
    return 0;
}

// Working hours of a calendar's week and day, taken as whole hours; 40 and 8 when neither the named
// calendar nor the organisation's exists.
struct CalendarHours {
    double week = 40;
    double day = 8;
};

CalendarHours HoursOfCalendar(int32_t id) {
    namespace ct = vr::calendar_table;
    CalendarHours hours;
    for (int32_t wanted : {id, OrgValues().currentCalendar}) {
        if (wanted <= 0) continue;
        std::vector<uint8_t> calendar;
        if (FindFirstRecord(ct::table.number, ct::key_index, &wanted, calendar) != 0 ||
            calendar.size() < ct::size.bytes)
            continue;
        auto whole = [](int32_t packed) { return static_cast<double>((packed >> 16) + (packed & 0xFFFF) / 60); };
        hours.week = whole(bytes::load_i32(calendar.data(), ct::week_working_time.offset));
        hours.day = whole(bytes::load_i32(calendar.data(), ct::day_working_time.offset));
        return hours;
    }
    return hours;
}

uint8_t EffectiveUnit(uint8_t unit) {
    if (unit <= 3) return unit;
    const int32_t fallback = OrgValues().durationUnit;
    return fallback >= 0 && fallback <= 3 ? static_cast<uint8_t>(fallback) : 1;
}

double UnitHours(uint8_t unit, const CalendarHours& c) {
    switch (EffectiveUnit(unit)) {
    case 0: return c.week;
    case 1: return c.day;
    case 3: return 0.016666668;
    default: return 1;
    }
}

double CurrencyRate(int32_t id) {
    uint8_t currency[vr::currency_record::size.bytes] = {};
    bytes::store_i32(currency, 0, id);
    ReadCurrencyOrDefault(currency);
    return bytes::load_f32(currency, vr::currency_record::exchange_rate.offset);
}

// "%0*d%03d" of the whole part and the thousandths, both cut toward zero; a whole part wider than its
// digits saturates at the widest value the slot holds, so the order inside the range is kept.
void FormatWholeAndThousandths(double value, int digits, char* out, int32_t width) {
    const double top = std::pow(10.0, digits) - 1;
    const double bottom = -(std::pow(10.0, digits - 1) - 1);
    double whole = std::trunc(value);
    double thousandths = std::trunc((value - whole) * 1000);
    if (!std::isfinite(value) || whole > top) whole = top, thousandths = 999;
    else if (whole < bottom) whole = bottom, thousandths = -999;
    char text[40];
    std::snprintf(text, sizeof text, "%0*d%03d", digits, static_cast<int32_t>(whole), static_cast<int32_t>(thousandths));
    lstrcpynA(out, text, width);
}

}  // namespace

std::string ThreeDigitText(int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

std::vector<char> ViewTextKey(std::initializer_list<std::string_view> parts) {
    std::vector<char> key(parts.size() * 4, '\0');
    size_t at = 0;
    for (std::string_view p : parts) {
        const std::string_view text = p.substr(0, std::min(p.find('\0'), size_t{3}));
        std::memcpy(key.data() + at, text.data(), text.size());
        at += 4;
    }
    return key;
}

int32_t FindViewTableRecords(int32_t table, int32_t field, const void* key, int32_t keyBytes,
                             std::vector<std::vector<uint8_t>>& out) {
    out.clear();
    std::vector<char> copy(static_cast<const char*>(key), static_cast<const char*>(key) + keyBytes);
    RepoTableLock lock(table, field);
    if (lock.failed()) return repo_status::NotLoaded;
    const int32_t status = FindRecords(table, field, copy.data(), out);
    if (status != 0) return status;
    return out.empty() ? repo_status::NoRecord : 0;
}

int32_t ReadViewDefinition(const char* viewNumber, uint8_t* out) {
    namespace vd = vr::view_definition;
    return ReadFirst(vd::table.number, vd::view_number_index, ViewTextKey({KeyPart(viewNumber)}), out, view_catalogue::kViewBytes);
}

int32_t ReadViewField(const char* viewNumber, const char* fieldCode, uint8_t* out) {
    namespace vf = vr::view_field_table;
    return ReadFirst(vf::table.number, vf::view_and_field_index, ViewTextKey({KeyPart(viewNumber), KeyPart(fieldCode)}), out,
                     view_catalogue::kViewFieldBytes);
}

int32_t ReadCatalogueField(const char* tableNumber, const char* fieldCode, uint8_t* out) {
    namespace fc = vr::field_catalogue_table;
    return ReadFirst(fc::table.number, fc::table_and_field_index, ViewTextKey({KeyPart(tableNumber), KeyPart(fieldCode)}), out,
                     view_catalogue::kCatalogueFieldBytes);
}

int32_t ReadJoinRecord(const char* joinCode, uint8_t* out) {
    namespace jd = vr::join_definition_table;
    return ReadFirst(jd::table.number, jd::join_code_index, ViewTextKey({KeyPart(joinCode)}), out, view_catalogue::kJoinBytes);
}

std::string ViewFieldCodeListKey(const uint8_t* view, const uint8_t* field) {
    namespace vf = vr::view_field_table;
    namespace vd = vr::view_definition;
    namespace fc = vr::field_catalogue_table;
    const int32_t join = std::atoi(bytes::load_text(field, vf::join_position.offset, 3).c_str());
    std::string table;
    if (join == 0) table = bytes::load_text(view, vd::primary_table.offset, 4);
    else if (join <= 10) table = bytes::load_text(view, vd::joins.offset + (join - 1) * view_catalogue::kJoinEntryBytes, 4);
    else return {};
    uint8_t catalogue[view_catalogue::kCatalogueFieldBytes] = {};
    const std::string code = bytes::load_text(field, vf::catalogue_code.offset, 4);
    if (ReadCatalogueField(table.c_str(), code.c_str(), catalogue) != 0) return {};
    const std::string list = bytes::load_text(catalogue, fc::code_list.offset, 4);
    return list == "000" ? std::string() : list;
}

int32_t StoreViewDefinition(const uint8_t* definition) {
    namespace vd = vr::view_definition;
    RepoTableLock lock(vd::table.number, vd::view_number_index);
    if (lock.failed()) return repo_status::NotLoaded;
    return RunRepoRequest(repo_op::Update, vd::table.number, 0, vd::view_number_index, definition).status;
}

void LookUpCodeText(const char* listKey, uint8_t code, char* out) {
    namespace cl = vr::code_list_table;
    out[0] = '\0';
    for (const CodeListEntry& r : ReadCodeList(std::string(KeyPart(listKey)))) {
        if (r[cl::code.offset] != code) continue;
        lstrcpynA(out, bytes::load_text(r.data(), cl::code_text.offset, cl::code_text.width).c_str(),
                  view_catalogue::kCodeTextBytes + 1);
        return;
    }
}

int32_t SortableTextWidth(int32_t kind, int32_t length) {
    switch (kind) {
    case 0: return std::min(std::max(length, 0) + 1, 36);
    case 1: return 6;
    case 2: case 3: case 7: case 8: case 9: return 12;
    case 4: return 9;
    case 5: return 7;
    case 6: return 15;
    case 99: return 27;
    default: return (kind >= 10 && kind <= 98) || kind >= 100 ? 0 : std::min(std::max(length, 0) + 1, 36);
    }
}

void FormatSortableValue(int32_t kind, int32_t length, const void* value, char* out) {
    out[0] = '\0';
    const auto* v = static_cast<const uint8_t*>(value);
    const int32_t width = SortableTextWidth(kind, length);
    if (!v || width == 0) return;
    char text[64] = {};
    switch (kind) {
    case 1: {
        // "%05d" fills the slot at 99999 and -9999; wider values saturate there.
        const int32_t n = std::clamp(bytes::load_i32(v, 0), -9999, 99999);
        std::snprintf(text, sizeof text, "%05d", n);
        break;
    }
    case 2: case 3: FormatWholeAndThousandths(bytes::load_f32(v, 0), 7, out, width); return;
    case 4: std::memcpy(text, v, 8); break;
    case 5: {
        const int32_t packed = bytes::load_i32(v, 0);
        std::snprintf(text, sizeof text, "%02d%02d", std::clamp(packed >> 16, 0, 99), std::clamp(packed & 0xFFFF, 0, 99));
        break;
    }
    case 6: std::memcpy(text, v, 12); break;
    case 7: {
        const CalendarHours c = HoursOfCalendar(bytes::load_i32(v, 5));
        FormatWholeAndThousandths(bytes::load_f32(v, 0) * UnitHours(v[4], c), 8, out, width);
        return;
    }
    case 8: {
        const CalendarHours c = HoursOfCalendar(bytes::load_i32(v, 9));
        const double amount = bytes::load_f32(v, 0) * CurrencyRate(bytes::load_i32(v, 4));
        FormatWholeAndThousandths(amount / UnitHours(v[8], c), 8, out, width);
        return;
    }
    case 9: FormatWholeAndThousandths(bytes::load_f32(v, 0) * CurrencyRate(bytes::load_i32(v, 4)), 8, out, width); return;
    case 99: text[0] = static_cast<char>('0' + v[0]); break;
    default: {
        const size_t n = strnlen(reinterpret_cast<const char*>(v), static_cast<size_t>(std::min(std::max(length, 0), 35)));
        std::memcpy(text, v, n);
        size_t end = n;
        while (end > 0 && text[end - 1] == ' ') --end;
        text[end] = '\0';
        break;
    }
    }
    lstrcpynA(out, text, width);
}

int32_t CompareComparableTexts(const char* a, const char* b, int32_t width) {
    const int la = width < 0 ? -1 : static_cast<int>(strnlen(a, static_cast<size_t>(width)));
    const int lb = width < 0 ? -1 : static_cast<int>(strnlen(b, static_cast<size_t>(width)));
    return CompareStringA(0, NORM_IGNORECASE, a, la, b, lb) - CSTR_EQUAL;
}
