// Currency look-up over table 5, read through the host-services window with request 311, and the
// organisation's default currency from the settings record of table 1. Records are read within
// the block the reply names, never past it.
#include "libs/currency/currency_lookup.h"

#include "libs/currency/currency.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_structure_records.h"

#include <cstring>

namespace {
namespace cur = records::currency_record;
constexpr int32_t kAccessOperation = 311;
constexpr int32_t kSettingsTable = 1;
constexpr size_t kSettingsRecordBytes = 416;
constexpr size_t kDefaultCurrencyAt = 11;
constexpr size_t kSignClearedBytes = 7;

// All records of a table through request 311; calls `visit` on each whole record of `size` bytes
// until it answers true. False when the request fails.
template <typename Visit>
bool VisitTableRecords(int32_t table, size_t size, bool acceptNoIndex, Visit visit) {
    const HostRepoReply reply = LibraryHost().SendHostRequest({kAccessOperation, table, 0, 0, 0});
    if ((reply.status != 0 && !(acceptNoIndex && reply.status == 17)) || !reply.records) return false;
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    if (!records) return false;
    const size_t available = GlobalSize(reply.records) / size;
    const size_t count = reply.count > 0 && static_cast<size_t>(reply.count) < available ? static_cast<size_t>(reply.count)
                                                                                          : (reply.count > 0 ? available : 0);
    for (size_t i = 0; i < count; ++i) {
        if (visit(records + i * size)) break;
    }
    GlobalUnlock(reply.records);
    return true;
}

}  // namespace

std::string& LastCurrencySign() {
    static std::string sign;
    return sign;
}

void ResetCurrencyLookupForTests() { LastCurrencySign().clear(); }

bool ReadCurrencyRecord(int32_t id, bool acceptNoIndex, std::array<uint8_t, 69>& record) {
    bool found = false;
    VisitTableRecords(cur::table.number, cur::size.bytes, acceptNoIndex, [&](const uint8_t* r) {
        if (bytes::load_i32(r, 0) != id) return false;
        std::memcpy(record.data(), r, record.size());
        found = true;
        return true;
    });
    return found;
}

bool ReadAllCurrencyRecords(std::vector<std::array<uint8_t, 69>>& records) {
    records.clear();
    return VisitTableRecords(cur::table.number, cur::size.bytes, true, [&](const uint8_t* r) {
        records.emplace_back();
        std::memcpy(records.back().data(), r, records.back().size());
        return false;
    });
}

int32_t LookUpCurrencyLocale(int32_t selector) {
    if (selector == kPlainNumberFormat) return selector;
    std::array<uint8_t, 69> record{};
    if (!ReadCurrencyRecord(selector, true, record)) return selector;
    LastCurrencySign() = bytes::load_text(record.data(), cur::sign.offset, cur::sign.width);
    return bytes::load_i32(record.data(), cur::locale_id.offset);
}

extern "C" int32_t GetDefCurrency() {
    LibraryHost().RequestLockRepoTable(kSettingsTable, 0);
    int32_t currency = 0;
    VisitTableRecords(kSettingsTable, kSettingsRecordBytes, false, [&](const uint8_t* r) {
        currency = bytes::load_i32(r, kDefaultCurrencyAt);
        return true;
    });
    return currency;
}

extern "C" int32_t GetCurrencySign(int32_t currency, char* sign) {
    if (currency == 0) currency = GetDefCurrency();
    LibraryHost().RequestLockRepoTable(cur::table.number, 0);
    std::array<uint8_t, 69> record{};
    if (!sign || !ReadCurrencyRecord(currency, false, record)) return 0;
    std::memset(sign, 0, kSignClearedBytes);
    const std::string text = bytes::load_text(record.data(), cur::sign.offset, cur::sign.width);
    std::memcpy(sign, text.data(), text.size());
    return bytes::load_i32(record.data(), cur::locale_id.offset);
}
