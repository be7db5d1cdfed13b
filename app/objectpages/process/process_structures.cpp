#include "app/objectpages/process/process_structures.h"

#include "app/base/org_values.h"
#include "app/objectpages/text_records.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace process_structures_impl {

constexpr int32_t kInitialValueTable = 97;
constexpr int32_t kValueByRow = 1;
constexpr size_t kIvBytes = 80;
constexpr size_t kIvRow = 4, kIvPosition = 8, kIvField = 12, kIvCarriesValue = 16, kIvIndex = 53, kIvSide = 57,
                 kIvText = 58;
constexpr uint8_t kGlobalContainerSide = 2;
constexpr int32_t kStructureFieldTable = 58;
constexpr int32_t kStructureMemberTable = 59;
constexpr size_t kStructureFieldKind = 121, kStructureMemberField = 8;
constexpr size_t kShownNameLength = 35;

struct SwitchedDates {
    bool switched = false;
    uint8_t style = 0;
    int8_t order = 1;
    char separator = '/';
};
SwitchedDates& StructuresDates() {
    static SwitchedDates state;
    return state;
}
const win32::ResetRegistration kResetStructuresDates([] { StructuresDates() = SwitchedDates{}; });

std::vector<uint8_t> StructureFieldRecord(int32_t field) {
    std::vector<std::vector<uint8_t>> found;
    if (field == 0 || !FindRecordsLocked(kStructureFieldTable, 0, field, found) || found.empty() ||
        found.front().size() <= kStructureFieldKind)
        return {};
    return found.front();
}

bool IsStructureMember(int32_t structure, int32_t field) {
    std::vector<std::vector<uint8_t>> found;
    if (structure == 0 || !FindRecordsLocked(kStructureMemberTable, 1, structure, found)) return false;
    return std::any_of(found.begin(), found.end(), [&](const std::vector<uint8_t>& m) {
        return m.size() >= kStructureMemberField + 4 && bytes::load_i32(m.data(), kStructureMemberField) == field;
    });
}

// An element outside its parent counts unless the element is a system field (kind byte not 0).
bool OutsideParent(int32_t parent, int32_t field) {
    const std::vector<uint8_t> record = StructureFieldRecord(field);
    if (!record.empty() && record[kStructureFieldKind] != 0) return false;
    return !IsStructureMember(parent, field);
}

std::string ElementName(int32_t field, int32_t index) {
    const std::vector<uint8_t> record = StructureFieldRecord(field);
    std::string name;
    if (!record.empty()) {
        const char* text = reinterpret_cast<const char*>(record.data() + 4);
        name.assign(text, strnlen(text, kShownNameLength));
        while (!name.empty() && name.back() == ' ') name.pop_back();
    }
    if (index >= 0) name += "[" + std::to_string(index) + "]";
    return name;
}

bool SamePath(const std::vector<MappingPathElement>& a, const std::vector<MappingPathElement>& b) {
    if (a.empty() || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].field != b[i].field || a[i].index != b[i].index) return false;
    }
    return true;
}

bool RowsConflict(const InitialValueRow& a, const InitialValueRow& b) {
    if (SamePath(a.output, b.output) &&
        ((!a.input.empty() && !b.input.empty()) || (!a.value.empty() && !b.value.empty())))
        return true;
    const auto full = [](const InitialValueRow& r) { return !r.output.empty() && !r.value.empty(); };
    return SamePath(a.input, b.input) && (full(a) || full(b));
}

bool EmptyRow(const InitialValueRow& row) { return row.input.empty() && row.output.empty() && row.value.empty(); }

// The row count the page holds: the rows before the first without a value.
size_t PageRowCount(const std::vector<InitialValueRow>& rows) {
    size_t end = 0;
    while (end < rows.size() && !rows[end].value.empty()) ++end;
    return end;
}

}  // namespace process_structures_impl

int32_t LoadInitialValueRows(std::vector<InitialValueRow>& rows, int32_t inputStructure, int32_t outputStructure) {
    using namespace process_structures_impl;
    rows.assign(kInitialValueRows, InitialValueRow{});
    std::map<int32_t, std::vector<std::vector<uint8_t>>> byRow;
    const int32_t status = WalkTableInIndexOrder(kInitialValueTable, kValueByRow, [&](const uint8_t* r) {
        byRow[bytes::load_i32(r, kIvRow)].emplace_back(r, r + kIvBytes);
    });
    if (status != 0) return 1;
    for (auto& [number, records] : byRow) {
        if (number < 1 || number > kInitialValueRows || records.empty()) continue;
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return bytes::load_i32(a.data(), kIvPosition) < bytes::load_i32(b.data(), kIvPosition);
        });
        const uint8_t side = records.front()[kIvSide];
        if (side != 0 && side != 1) continue;
        InitialValueRow& row = rows[static_cast<size_t>(number - 1)];
        std::vector<MappingPathElement>& path = side == 0 ? row.input : row.output;
        int32_t parent = side == 0 ? inputStructure : outputStructure;
        for (const auto& r : records) {
            MappingPathElement element;
            element.field = bytes::load_i32(r.data(), kIvField);
            element.index = bytes::load_i32(r.data(), kIvIndex);
            element.name = ElementName(element.field, element.index);
            if (OutsideParent(parent, element.field)) row.marked = true;
            if (const int32_t text = bytes::load_i32(r.data(), kIvText); text != 0 && r[kIvCarriesValue] == 1) {
                if (ReadTextRecord(text, row.value) == 0) row.textId = text;
            }
            path.push_back(std::move(element));
            parent = path.back().field;
        }
    }
    return 0;
}

int32_t ValidateInitialValueRows(const std::vector<InitialValueRow>& rows) {
    using namespace process_structures_impl;
    const size_t end = PageRowCount(rows);
    if (end < rows.size()) {
        if (!rows[end].input.empty() || !rows[end].output.empty()) return 308;
        for (size_t i = end + 1; i < rows.size(); ++i) {
            if (!EmptyRow(rows[i])) return 117;
        }
    }
    for (size_t i = 0; i < end; ++i) {
        if (rows[i].input.empty() == rows[i].output.empty()) return 308;
        for (size_t j = i + 1; j < end; ++j) {
            if (RowsConflict(rows[i], rows[j])) return 60;
        }
        if (rows[i].marked) return 313;
    }
    return 0;
}

int32_t SaveInitialValueRows(const std::vector<InitialValueRow>& rows) {
    using namespace process_structures_impl;
    std::vector<std::vector<uint8_t>> own, global;
    if (WalkTableInIndexOrder(kInitialValueTable, 0, [&](const uint8_t* r) {
            (r[kIvSide] == kGlobalContainerSide ? global : own).emplace_back(r, r + kIvBytes);
        }) != 0)
        return repo_status::NotLoaded;
    std::vector<int32_t> keys;
    for (const auto& r : own) {
        if (const int32_t text = bytes::load_i32(r.data(), kIvText); text != 0) {
            if (const int32_t status = DeleteTextRecord(text)) return status;
        }
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Delete, kInitialValueTable, r.data())) return status;
        keys.push_back(bytes::load_i32(r.data(), 0));
    }
    const size_t end = PageRowCount(rows);
    for (size_t i = 0; i < end; ++i) {
        const InitialValueRow& row = rows[i];
        for (uint8_t side : {uint8_t{0}, uint8_t{1}}) {
            const std::vector<MappingPathElement>& path = side == 0 ? row.input : row.output;
            for (size_t at = 0; at < path.size(); ++at) {
                uint8_t record[kIvBytes] = {};
                int32_t key = 0;
                if (!keys.empty()) {
                    key = keys.back();
                    keys.pop_back();
                } else {
                    key = NextRepoKey(kInitialValueTable);
                    if (key == 0) return repo_status::NotLoaded;
                }
                bytes::store_i32(record, 0, key);
                bytes::store_i32(record, kIvRow, static_cast<int32_t>(i + 1));
                bytes::store_i32(record, kIvPosition, static_cast<int32_t>(at));
                bytes::store_i32(record, kIvField, path[at].field);
                bytes::store_i32(record, kIvIndex, path[at].index);
                record[kIvSide] = side;
                if (at + 1 == path.size()) {
                    record[kIvCarriesValue] = 1;
                    const int32_t text = StoreTextRecord(row.value.c_str(), 0);
                    if (text == 0) return 1;  // every page row has a value: none stored is a failed write
                    bytes::store_i32(record, kIvText, text);
                }
                if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kInitialValueTable, record)) return status;
            }
        }
    }
    // The global container's rows keep their order and follow this page's rows, so that no row
    // number holds records of both.
    std::map<int32_t, int32_t> renumbered;
    for (const auto& r : global) renumbered.emplace(bytes::load_i32(r.data(), kIvRow), 0);
    int32_t next = static_cast<int32_t>(end);
    for (auto& [old, now] : renumbered) now = ++next;
    for (auto& r : global) {
        const int32_t now = renumbered[bytes::load_i32(r.data(), kIvRow)];
        if (now == bytes::load_i32(r.data(), kIvRow)) continue;
        bytes::store_i32(r.data(), kIvRow, now);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kInitialValueTable, r.data())) return status;
    }
    return 0;
}

void SwitchStructuresPageDates() {
    using namespace process_structures_impl;
    SwitchedDates& d = StructuresDates();
    OrgWorkingValues& values = OrgValues();
    if (!d.switched) {
        d.style = values.dateStyle;
        d.order = values.dateOrder;
        d.separator = values.dateSeparator;
        d.switched = true;
    }
    values.dateStyle = 0;
    values.dateOrder = 1;
    values.dateSeparator = '-';
}

void RestoreStructuresPageDates() {
    using namespace process_structures_impl;
    SwitchedDates& d = StructuresDates();
    if (!d.switched) return;
    OrgWorkingValues& values = OrgValues();
    values.dateStyle = d.style;
    values.dateOrder = d.order;
    values.dateSeparator = d.separator;
    d.switched = false;
}

bool StructuresPageDatesSwitched() { return process_structures_impl::StructuresDates().switched; }
