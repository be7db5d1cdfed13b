// Currency look-up over table 5, read through the host-services window with request 311, and the
// organisation's default currency from the settings record of table 1. Records are read within
// the block the reply names, never past it.
#include "libs/currency/currency_lookup.h"

#include "libs/currency/currency.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_step.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {
namespace cur = records::currency_record;
constexpr int32_t kAccessOperation = 311;
constexpr int32_t kSettingsTable = 1;
constexpr int32_t kNoIndexStatus = 17;
constexpr size_t kSettingsRecordBytes = 416;
constexpr size_t kDefaultCurrencyAt = 11;
constexpr size_t kSignClearedBytes = 7;

// All records of a table through request 311, in the order of its index on the key; calls `visit`
// on each whole record of `size` bytes until it answers true. The server's record block keeps the
// slots of deleted records until they are taken again, so only the slots the index lists hold
// records. A walk that accepts a table without the index (17) has it built for the walk and dropped
// again afterwards. False when the records cannot be read.
template <typename Visit>
bool VisitTableRecords(int32_t table, size_t size, bool acceptNoIndex, Visit visit) {
    const HostServiceClient& host = LibraryHost();
    HostRepoReply reply = host.SendHostRequest({kAccessOperation, table, 0, 0, 0});
    std::optional<HostTableStep> step;
    if (acceptNoIndex && reply.status == kNoIndexStatus) {
        step.emplace(host, table, 0);
        if (step->available()) reply = host.SendHostRequest({kAccessOperation, table, 0, 0, 0});
    }
    if (reply.status != 0 || !reply.records || (!reply.block && reply.count > 0)) return false;
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    if (!records) return false;
    const auto* order = reply.block ? static_cast<const uint8_t*>(GlobalLock(reply.block)) : nullptr;
    const size_t available = GlobalSize(reply.records) / size;
    const size_t listed = order ? GlobalSize(reply.block) / 4 : 0;
    for (size_t i = 0; order && i < listed && i < static_cast<size_t>(std::max(reply.count, 0)); ++i) {
        const int32_t slot = bytes::load_i32(order, i * 4);
        if (slot < 0 || static_cast<size_t>(slot) >= available) continue;
        if (visit(records + static_cast<size_t>(slot) * size)) break;
    }
    if (order) GlobalUnlock(reply.block);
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
    if (!ReadCurrencyRecord(selector, true, record)) {
        // A currency not read has no sign: the one before it must not show with its amounts.
        LastCurrencySign().clear();
        return selector;
    }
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
