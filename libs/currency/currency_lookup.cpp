// Currency look-up over table 5, read through the host-services window with request 311; statuses
// 0 and 17 both give the table's records.
#include "libs/currency/currency_lookup.h"

#include "libs/currency/currency.h"
#include "libs/currency/currix_host.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cstring>

namespace {
constexpr int32_t kCurrencyTable = 5;
constexpr int32_t kAccessOperation = 311;
constexpr int32_t kRecordBytes = 69;
constexpr int32_t kSignOffset = 40;
constexpr int32_t kSignBytes = 5;
constexpr int32_t kLocaleOffset = 49;
}  // namespace

std::string& LastCurrencySign() {
    static std::string sign;
    return sign;
}

void ResetCurrencyLookupForTests() { LastCurrencySign().clear(); }

int32_t LookUpCurrencyLocale(int32_t selector) {
    HostRepoReply reply = CurrixHost().request(kAccessOperation, kCurrencyTable, 0, 0, 0);
    if ((reply.status != 0 && reply.status != 17) || !reply.records) return selector;
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    if (!records) return selector;
    const int32_t available = static_cast<int32_t>(GlobalSize(reply.records) / kRecordBytes);
    const int32_t count = reply.count < available ? reply.count : available;
    int32_t result = selector;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = records + static_cast<size_t>(i) * kRecordBytes;
        if (bytes::load_i32(record, 0) != selector) continue;
        char sign[kSignBytes + 1] = {};
        std::memcpy(sign, record + kSignOffset, kSignBytes);
        LastCurrencySign() = sign;
        result = bytes::load_i32(record, kLocaleOffset);
        break;
    }
    GlobalUnlock(reply.records);
    return result;
}
