/*
 * Carries a process's stored rows over into a process generated from it, in two phases joined by
 * the byte vectors kept on each CSimProcess. KeepCaseTables fills those vectors from the
 * repository while the source process is current. CopyKeptCaseTables later adds them while the
 * generated process is current. The copy must run after the elements have been written, because
 * transactions find their new element through writtenKey.
 */
#include "libs/simulation/case_process_tables.h"

#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/host_table_walk.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kKeptAddRecord = 201;
constexpr int32_t kKeptInstanceTable = 64, kKeptTable22 = 22, kKeptTransactionTable = 23, kKeptEntryTable = 24;
constexpr size_t kKeptInstanceBytes = 56, kKeptTable22Bytes = 28, kKeptTransactionBytes = 81, kKeptEntryBytes = 37;
// The key of every row is at 0; a transaction names its element at 4, an entry its transaction at 4.
constexpr size_t kKeptKey = 0, kKeptOwner = 4;

using KeptRows = std::vector<std::vector<uint8_t>>;

// Each row is copied into a vector of its own, so the kept rows do not depend on the walk's
// buffer. The same size serves as the record length of the walk and of the copy.
KeptRows ReadRows(const CSimulationView* view, int32_t table, size_t size) {
    KeptRows rows;
    WalkHostTable(view->host, table, 0, static_cast<int32_t>(size),
                  [&](const uint8_t* r) { rows.emplace_back(r, r + size); });
    return rows;
}

// The token stands for the address of the row's bytes, so the row must stay alive and unmoved
// until the request returns. The token is released before the status is tested, on success and
// failure alike.
bool AddKeptRow(CSimulationView* view, int32_t table, std::vector<uint8_t> row) {
    const uint32_t token = MakeAddressToken(row.data());
    const HostRepoReply reply = view->RepositoryRequest(kKeptAddRecord, table, 1, 0, token);
    ReleaseAddressToken(token);
    return reply.status == 0;
}

// The element of the process with the key, when it was written into the generated process.
int32_t WrittenKeyOf(const CSimProcess* process, int32_t key) {
    for (const CSimElement* child : process->children)
        if (child != process->initialTask && child != process->finalTask && child->key() == key)
            return child->writtenKey;
    return 0;
}

}  // namespace

void KeepCaseTables(CSimProcess* process) {
    if (process == nullptr || process->view() == nullptr) return;
    const CSimulationView* view = process->view();
    process->keptInstances = ReadRows(view, kKeptInstanceTable, kKeptInstanceBytes);
    process->keptTable22 = ReadRows(view, kKeptTable22, kKeptTable22Bytes);
    process->keptTransactions = ReadRows(view, kKeptTransactionTable, kKeptTransactionBytes);
    process->keptEntries = ReadRows(view, kKeptEntryTable, kKeptEntryBytes);
}

bool CopyKeptCaseTables(CSimulationView* view) {
    if (view == nullptr) return false;
    // One numbering per table in the generated process: rows of two processes never share a key.
    int32_t instanceNumber = 0, transactionNumber = 0, entryNumber = 0;
    std::vector<int32_t> table22Keys;
    // Seeded with the keys already in the generated process and extended with each row added
    // below, so two loaded processes that share a key add its row once.
    for (const auto& row : ReadRows(view, kKeptTable22, kKeptTable22Bytes))
        table22Keys.push_back(bytes::load_i32(row.data(), kKeptKey));
    for (const CSimProcess* process : view->processes) {
        if (process == nullptr) continue;
        // Rows are taken by value where keys are rewritten, which leaves the kept rows with their
        // source keys.
        for (std::vector<uint8_t> row : process->keptInstances) {
            bytes::store_i32(row.data(), kKeptKey, ++instanceNumber);
            if (!AddKeptRow(view, kKeptInstanceTable, std::move(row))) return false;
        }
        for (const std::vector<uint8_t>& row : process->keptTable22) {
            const int32_t key = bytes::load_i32(row.data(), kKeptKey);
            if (std::find(table22Keys.begin(), table22Keys.end(), key) != table22Keys.end()) continue;
            if (!AddKeptRow(view, kKeptTable22, row)) return false;
            table22Keys.push_back(key);
        }
        for (std::vector<uint8_t> transaction : process->keptTransactions) {
            const int32_t element = WrittenKeyOf(process, bytes::load_i32(transaction.data(), kKeptOwner));
            // Skipped before a number is taken, so the numbering has no gaps.
            if (element == 0) continue;
            // Entries still name the transaction by its source key, so this is read before the key
            // is overwritten. Example: transaction 7, first to be copied, belongs to an element
            // written as 12; its entries become 1 and 2 with owner 1, and it becomes key 1 with
            // owner 12.
            const int32_t ownKey = bytes::load_i32(transaction.data(), kKeptKey);
            const int32_t number = ++transactionNumber;
            for (std::vector<uint8_t> entry : process->keptEntries) {
                if (bytes::load_i32(entry.data(), kKeptOwner) != ownKey) continue;
                bytes::store_i32(entry.data(), kKeptKey, ++entryNumber);
                bytes::store_i32(entry.data(), kKeptOwner, number);
                if (!AddKeptRow(view, kKeptEntryTable, std::move(entry))) return false;
            }
            bytes::store_i32(transaction.data(), kKeptKey, number);
            bytes::store_i32(transaction.data(), kKeptOwner, element);
            if (!AddKeptRow(view, kKeptTransactionTable, std::move(transaction))) return false;
        }
    }
    return true;
}
