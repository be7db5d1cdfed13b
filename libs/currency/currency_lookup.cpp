// Currency look-up over table 5, read through the host-services window with request 311; statuses
// 0 and 17 both give the table's records.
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
}  // namespace

std::string& LastCurrencySign() {
    static std::string sign;
    return sign;
}

void ResetCurrencyLookupForTests() { LastCurrencySign().clear(); }

int32_t LookUpCurrencyLocale(int32_t selector) {
    HostRepoReply reply = LibraryHost().SendHostRequest({kAccessOperation, cur::table.number, 0, 0, 0});
    if ((reply.status != 0 && reply.status != 17) || !reply.records) return selector;
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    if (!records) return selector;
    const int32_t available = static_cast<int32_t>(GlobalSize(reply.records) / cur::size.bytes);
    const int32_t count = reply.count < available ? reply.count : available;
    int32_t result = selector;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* record = records + static_cast<size_t>(i) * cur::size.bytes;
        if (bytes::load_i32(record, 0) != selector) continue;
        char sign[cur::sign.width + 1] = {};
        std::memcpy(sign, record + cur::sign.offset, cur::sign.width);
        LastCurrencySign() = sign;
        result = bytes::load_i32(record, cur::locale_id.offset);
        break;
    }
    GlobalUnlock(reply.records);
    return result;
}
