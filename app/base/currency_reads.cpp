// Reading a currency record for money arithmetic and display: a missing or unset currency falls
// back to the organisation's current currency, and when that is missing too the sign "$" and the
// rate 1.0 stand in.
#include "app/base/currency_reads.h"

#include "app/base/org_values.h"
#include "app/base/padded_field.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_structure_records.h"

#include <cstring>

namespace {

constexpr int32_t kSignOffset = 40;
constexpr int32_t kSignBytes = 5;
constexpr int32_t kRateOffset = 45;

bool ReadCurrency(int32_t id, uint8_t* currency) {
    namespace cur = records::currency_record;
    if (id <= 0) return false;
    const int32_t lock = LockRepoTable(cur::table.number, 0);
    if (lock == repo_lock::Failed) return false;
    RepoReply found = RunRepoRequest(repo_op::FindAll, cur::table.number, 0, 0, &id);
    ReleaseRepoTable(lock, cur::table.number, 0);
    if (found.status != 0) return false;
    bool ok = false;
    if (auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block))) {
        std::memcpy(currency, copy, cur::size.bytes);
        ok = true;
        GlobalUnlock(found.block);
    }
    GlobalFree(found.block);
    return ok;
}

}  // namespace

void ReadCurrencyOrDefault(uint8_t* currency) {
    if (!currency) return;
    const int32_t id = bytes::load_i32(currency, 0);
    if (!ReadCurrency(id, currency)) {
        const int32_t current = OrgValues().currentCurrency;
        bytes::store_i32(currency, 0, current);
        if (!ReadCurrency(current, currency)) {
            std::memset(currency + kSignOffset, 0, kSignBytes);
            std::memcpy(currency + kSignOffset, "$", 1);
            bytes::store_f32(currency, kRateOffset, 1.0f);
        }
    }
    TrimPaddedField(reinterpret_cast<char*>(currency + kSignOffset), kSignBytes);
}
