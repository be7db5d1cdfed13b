// The financial transaction page and the dialog's transaction list with its accounting entry
// blocks. List positions and block records past their counts are cleared whenever a commit lowers a
// count, so no key of a record that the save deletes stays behind for a later row; blocks grow to
// hold every entry they are given.
#include "app/objectpages/task/task_transactions_page.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_text.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/task/task_sheets.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace task_transactions_impl {
using namespace process_page_controls;

// Edits a task's financial transactions in one grid and the accounting entries of the current one
// in a second. Stored records are loaded into two dialog blocks, a list of transactions and a
// table of places that each hold a handle to one transaction's entries; activation copies them
// into rows, validation commits the rows back, and saving compares the blocks with the store. Row,
// record and place are matched by position, so an inserted or deleted row must shift them
// together. The entry rows are one buffer shared by the transactions, so they must be committed
// before another transaction is shown.
constexpr size_t kTxElKey = 4;
constexpr size_t kTxElName = 12;
constexpr size_t kTxElNumber = 248;
constexpr size_t kTxElAbbreviation = 277;
// Offsets in a table 23 record. The record's key sits at offset 0 and has no constant of its own;
// key 0 marks a record that is not stored yet.
constexpr size_t kTrElement = 4;
constexpr size_t kTrLabel = 8;
constexpr size_t kTrVariable = 44;
constexpr size_t kTrPercent = 48;
// The carried fields are not editable in the grid. ShowTransactions copies them into the row and
// CommitTransactionRows copies them back, so a commit after rows have moved writes them to the
// right record.
constexpr size_t kTrCarriedByte = 52;
constexpr size_t kTrReporting = 53;
constexpr size_t kTrCarriedValue = 54;
constexpr size_t kTrSecondCarriedByte = 58;
constexpr size_t kTrSecondCarriedValue = 59;
// Offsets in a table 24 record, again with the key at 0. One percent field serves both sides: the
// byte at 8 is 1 for a debit, and other values are shown as a credit.
constexpr size_t kAeTransaction = 4;
constexpr size_t kAeDebit = 8;
constexpr size_t kAeAccount = 9;
constexpr size_t kAePercent = 13;
constexpr int32_t kTransactionTable = 23;
constexpr int32_t kAccountingTable = 24;
// Block numbers for ObjectDialogBlock: 5 is the list of transaction records, 6 the table of places
// with the same positions.
constexpr int32_t kTransactionBlock = 5;
constexpr int32_t kTransactionEntryBlock = 6;
// A place is the number of entries (0), the transaction's key (4), its position (8) and the handle
// of the block with the entry records (12).
constexpr int32_t kTxEntryBytes = 16;
constexpr int32_t kEntryBlockBytes = 370;
// Stands for "nothing chosen" in the row's byte fields. Zero cannot do that, because reporting
// value 0 is External.
constexpr uint8_t kBlankByte = ' ';
// Tolerance for totals of float percents: 33.33 + 33.33 + 33.34 passes as 100, while three times
// 33.3 gives 99.9 and is refused.
constexpr float kTotalSlack = 0.001f;

enum TransactionControl : int {
    kTxNameText = 1005, kTxNumberText = 1014, kTxAbbreviationText = 1012, kTxDebitTotal = 888, kTxCreditTotal = 889,
    kTxGrid = 9002, kTxAccountGrid = 9003, kTxInsertRow = 141, kTxDeleteRow = 142, kTxAccountsButton = 610,
    kTxVariableButton = 1321,
};

// The page's working copy. `rows` covers the transactions by position, while `entries` belongs to
// the transaction at `current` alone and is overwritten by each ShowTransaction.
struct TaskTransactionsState {
    // A row is its number (0), variable key (4), float percent (8), reporting byte (12), then the
    // carried byte and value at 13 and 14 and the second pair at 18 and 19. The values at 14 and
    // 19 are unaligned, hence the load and store helpers.
    uint8_t rows[kTransactionRows * kTransactionRowBytes] = {};
    // An entry row is the account key (0), the debit percent (4) and the credit percent (8); a
    // committed row has exactly one of the two percents.
    uint8_t entries[kTransactionRows * kAccountingRowBytes] = {};
    // Position of the transaction whose entries are in `entries`; -1 before one is shown.
    int32_t current = -1;
    PageGrid transactions, accounts;
    // Set while the page exists. The grid callbacks test it before they write the totals.
    HWND page = 0;
};
TaskTransactionsState& Transactions() {
    static TaskTransactionsState state;
    return state;
}
const win32::ResetRegistration kResetTaskTransactions([] { Transactions() = TaskTransactionsState{}; });

uint8_t* TxElement() { return ObjectDialogWorkingData().element; }
int32_t& TransactionCount() { return ObjectDialogWorkingData().taskListCounts[1]; }

// Makes `block` at least `bytes` long and never shrinks it. A null handle is allocated and stored
// in the caller's variable, so a caller that keeps the handle elsewhere must store it again. Added
// memory is zeroed, which gives new records key 0. On failure the old handle stays valid and
// unchanged.
bool GrowBlock(HGLOBAL& block, SIZE_T bytes) {
    if (!block) {
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        return block != 0;
    }
    if (GlobalSize(block) >= bytes) return true;
    HGLOBAL grown = GlobalReAlloc(block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return false;
    block = grown;
    return true;
}

void ClearTransactionRow(int32_t n) {
    uint8_t* row = Transactions().rows + n * kTransactionRowBytes;
    std::memset(row, 0, kTransactionRowBytes);
    // An empty row still carries its own number; emptiness is judged by the variable key at 4, not
    // by this field.
    bytes::store_i32(row, 0, n);
    row[12] = row[13] = row[18] = kBlankByte;
}
void ClearTransactionRows() {
    for (int32_t n = 0; n < kTransactionRows; ++n) ClearTransactionRow(n);
}

// For element 7 and position 0 the text is "task: 7  trx: 0 ", which fits the record's 36 byte
// label.
std::string Label(int32_t element, int32_t position) {
    char text[64] = {};
    std::snprintf(text, sizeof text, "task: %d  trx: %d ", element, position);
    return text;
}

void ShowTotals(HWND page) {
    float debit = 0, credit = 0;
    // Only the sums are wanted here. The status is ignored because unfinished entries are normal
    // while the user is typing.
    AccountingTotals(&debit, &credit);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", debit);
    SetItemText(page, kTxDebitTotal, text);
    std::snprintf(text, sizeof text, "%.2f", credit);
    SetItemText(page, kTxCreditTotal, text);
}

// The list into the rows and the first transaction current (page shown).
void ShowTransactions(HWND page) {
    auto& s = Transactions();
    // Rows past the list's end must be blank, or CommitTransactionRows would take leftovers of an
    // earlier display for filled rows.
    ClearTransactionRows();
    HGLOBAL list = ObjectDialogBlock(kTransactionBlock);
    auto* records = list ? static_cast<uint8_t*>(GlobalLock(list)) : nullptr;
    if (records) {
        // Bounded by the list's count and by the row buffer, which has a fixed size whatever the
        // list holds.
        for (int32_t j = 0; j < TransactionCount() && j < kTransactionRows; ++j) {
            const uint8_t* r = records + j * kTransactionBytes;
            uint8_t* row = s.rows + j * kTransactionRowBytes;
            bytes::store_i32(row, 0, j);
            bytes::store_i32(row, 4, bytes::load_i32(r, kTrVariable));
            bytes::store_f32(row, 8, bytes::load_f32(r, kTrPercent));
            row[12] = r[kTrReporting];
            row[13] = r[kTrCarriedByte];
            bytes::store_i32(row, 14, bytes::load_i32(r, kTrCarriedValue));
            row[18] = r[kTrSecondCarriedByte];
            bytes::store_i32(row, 19, bytes::load_i32(r, kTrSecondCarriedValue));
        }
        GlobalUnlock(list);
    }
    // Loads the entries of position 0 into the shared buffer before the totals are summed from it.
    ShowTransaction(0);
    ShowTotals(page);
}

void PaintTransactions(HWND page) {
    static const int32_t kFramed[] = {1012, 1005, 1014};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    DrawDialogControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
    EndPaint(page, &ps);
    const uint8_t* e = TxElement();
    SetItemText(page, kTxNameText, StoredText(e, kTxElName, 235));
    // The number field is two characters wide and may fill both without a terminator, so the
    // length is capped at 2.
    SetItemText(page, kTxNumberText, std::string(reinterpret_cast<const char*>(e + kTxElNumber), strnlen(reinterpret_cast<const char*>(e + kTxElNumber), 2)));
    SetItemText(page, kTxAbbreviationText, StoredText(e, kTxElAbbreviation, 8));
}

// Frees the entry blocks of list positions [from, to) and clears those entries and records.
void DropPositions(uint8_t* records, int32_t recordRoom, uint8_t* entries, int32_t from, int32_t to) {
    for (int32_t j = from; j < to; ++j) {
        uint8_t* entry = entries + j * kTxEntryBytes;
        // Outstanding locks are released until the lock count is zero, and then the block is
        // freed. The handle is wiped below, so no later pass can free it a second time.
        if (HGLOBAL held = static_cast<HGLOBAL>(bytes::load_u32(entry, 12))) {
            while (GlobalFlags(held) & GMEM_LOCKCOUNT) GlobalUnlock(held);
            GlobalFree(held);
        }
        std::memset(entry, 0, kTxEntryBytes);
        // The two blocks differ in size: the caller walks to the end of the place table, which can
        // lie beyond the last record that fits the list.
        if (j < recordRoom) std::memset(records + j * kTransactionBytes, 0, kTransactionBytes);
    }
}


// ---- The two grids ----

constexpr const char* kReportingTexts[] = {"External ", "Internal ", "Ext/Int "};

uint8_t* TxRow(int32_t n) { return Transactions().rows + n * kTransactionRowBytes; }
uint8_t* AcRow(int32_t l) { return Transactions().entries + l * kAccountingRowBytes; }
int32_t TxVariable(int32_t n) { return bytes::load_i32(TxRow(n), 4); }

// Zero is shown as an empty cell, so an entry row displays only the side that was filled.
std::string NumberText(float value) { return value == 0.0f ? std::string() : TypedNumberText(value); }

// A name from a pick list, else from its table (a record no longer offered still shows).
std::string ListedName(const PageGrid& g, int32_t key, int32_t table, size_t nameAt, size_t width) {
    // Key 0 is an empty row and must not reach the table search.
    if (key == 0) return "";
    std::string name = PageGridEntryName(g, 0, key);
    if (!name.empty()) return name;
    std::vector<std::vector<uint8_t>> found;
    // The size test covers the whole name field, since StoredText reads it straight from the found
    // record.
    if (FindRecordsLocked(table, 0, key, found) && !found.empty() && found[0].size() >= nameAt + width)
        return StoredText(found[0].data(), nameAt, width);
    return "";
}

std::string TransactionCellText(int32_t row, int32_t column) {
    const uint8_t* r = TxRow(row);
    if (column == 0) return ListedName(Transactions().transactions, bytes::load_i32(r, 4), 58, 4, 35);
    if (column == 1) return NumberText(bytes::load_f32(r, 8));
    // The blank byte is 32 and falls outside the three texts, so an unset reporting cell is empty.
    return r[12] < 3 ? kReportingTexts[r[12]] : "";
}

std::string AccountingCellText(int32_t row, int32_t column) {
    const uint8_t* r = AcRow(row);
    if (column == 0) return ListedName(Transactions().accounts, bytes::load_i32(r, 0), 7, 20, 35);
    return NumberText(bytes::load_f32(r, column == 1 ? 4 : 8));
}

int32_t LeaveTransactionCell(int32_t row, int32_t column, const std::string& typed) {
    const PageGrid& g = Transactions().transactions;
    if (column == 0) {
        // An empty text keeps the old variable, and so does a pick list that has not been filled,
        // against which every name would fail.
        if (TrimmedText(typed).empty() || g.lists[0].empty()) return 0;
        int32_t key = 0;
        if (!FindPageGridEntry(g, 0, typed, &key)) return 131;
        bytes::store_i32(TxRow(row), 4, key);
        return 0;
    }
    // An untouched cell is not parsed again, so the stored float is not replaced by its displayed
    // text. Column 2 is set by PickTransaction alone.
    if (column != 1 || typed == TransactionCellText(row, column)) return 0;
    float percent = bytes::load_f32(TxRow(row), 8);
    // The check leaves `percent` alone for an empty text, so an emptied cell stores its earlier
    // value again.
    if (const int32_t code = CheckTransactionPercent(typed, &percent)) return code;
    bytes::store_f32(TxRow(row), 8, percent);
    return 0;
}

int32_t LeaveAccountingCell(int32_t row, int32_t column, const std::string& typed) {
    auto& s = Transactions();
    if (column == 0) {
        if (TrimmedText(typed).empty() || s.accounts.lists[0].empty()) return 0;
        int32_t key = 0;
        // A name that is not in the account list refuses the leave with 145 and leaves the row's
        // account as it was.
        if (!FindPageGridEntry(s.accounts, 0, typed, &key)) return 145;
        bytes::store_i32(AcRow(row), 0, key);
        return 0;
    }
    if (typed != AccountingCellText(row, column)) {
        float value = bytes::load_f32(AcRow(row), column == 1 ? 4 : 8);
        // The opposite side of the same row: for the debit column (1) that is offset 8, for the
        // credit column offset 4. The check refuses a percent when this one is set.
        const float other = bytes::load_f32(AcRow(row), column == 1 ? 8 : 4);
        if (const int32_t code = CheckAccountingPercent(typed, other, &value)) return code;
        bytes::store_f32(AcRow(row), column == 1 ? 4 : 8, value);
    }
    if (s.page) ShowTotals(s.page);
    return 0;
}

// Runs `change` on the entry list with `slots` entries that fit its block.
template <typename Change>
void ChangeTransactionLists(Change change) {
    HGLOBAL list = ObjectDialogBlock(kTransactionBlock);
    HGLOBAL entries = ObjectDialogBlock(kTransactionEntryBlock);
    const int32_t count = TransactionCount();
    // The list needs room past the count because `change` may move the last record one position
    // up. The count itself is not changed here; CommitTransactionRows sets it.
    if (!list || !entries || !GrowBlock(list, static_cast<SIZE_T>(count + 10) * kTransactionBytes)) return;
    auto* records = static_cast<uint8_t*>(GlobalLock(list));
    auto* table = static_cast<uint8_t*>(GlobalLock(entries));
    // `slots` comes from the real block size and can exceed the count, so places given entries
    // before their row was committed are shifted too.
    if (records && table) change(records, table, count, static_cast<int32_t>(GlobalSize(entries) / kTxEntryBytes));
    if (records) GlobalUnlock(list);
    if (table) GlobalUnlock(entries);
}

void FreeEntryBlockAt(uint8_t* table, int32_t j) {
    uint8_t* entry = table + j * kTxEntryBytes;
    if (HGLOBAL held = static_cast<HGLOBAL>(bytes::load_u32(entry, 12))) {
        while (GlobalFlags(held) & GMEM_LOCKCOUNT) GlobalUnlock(held);
        GlobalFree(held);
    }
    // Clears the handle with the rest of the place, so that a later walk over the table finds
    // nothing to free.
    std::memset(entry, 0, kTxEntryBytes);
}

void ShowCurrentTransaction() {
    auto& s = Transactions();
    // Reloads the shared entry buffer first, because the repaint and the totals both read from it.
    ShowTransaction(s.current);
    RepaintPageGrid(s.accounts);
    if (s.page) ShowTotals(s.page);
}

// The grid emptied transaction row n: a deleted current row takes its transaction and entries
// along, an inserted row gets an empty place, so that every transaction stays with its row.
void ClearTransactionGridRow(int32_t n) {
    ClearTransactionRow(n);
    auto& s = Transactions();
    // Which row was emptied tells the two cases apart: deleting moves the later rows up and
    // empties the last one, inserting empties the row at the insertion point.
    const bool deleted = n == kTransactionRows - 1;
    const int32_t at = deleted ? PageGridCurrentRow(s.transactions) : n;
    ChangeTransactionLists([&](uint8_t* records, uint8_t* table, int32_t count, int32_t slots) {
        // With no valid place nothing is moved.
        if (at < 0 || at >= slots) return;
        if (deleted) {
            FreeEntryBlockAt(table, at);
            // With 12 places and a deletion at 3, the 8 places 4 to 11 move to 3 to 10. The block
            // of place 3 was freed just before, as its handle is overwritten here.
            std::memmove(table + at * kTxEntryBytes, table + (at + 1) * kTxEntryBytes, static_cast<size_t>(slots - at - 1) * kTxEntryBytes);
            // After the move the last handle stands in two places. Clearing the last one leaves
            // each block with a single owner.
            std::memset(table + (slots - 1) * kTxEntryBytes, 0, kTxEntryBytes);
            if (at < count) {
                // With 5 records and a deletion at 1, records 2 to 5 move to 1 to 4. Record 5 lies
                // past the count, and GrowBlock made room for it.
                std::memmove(records + at * kTransactionBytes, records + (at + 1) * kTransactionBytes, static_cast<size_t>(count - at) * kTransactionBytes);
                std::memset(records + count * kTransactionBytes, 0, kTransactionBytes);
            }
        } else {
            // The last place falls off the end of the table when the others move down, so its
            // block is freed first.
            FreeEntryBlockAt(table, slots - 1);
            std::memmove(table + (at + 1) * kTxEntryBytes, table + at * kTxEntryBytes, static_cast<size_t>(slots - at - 1) * kTxEntryBytes);
            std::memset(table + at * kTxEntryBytes, 0, kTxEntryBytes);
            if (at < count) {
                std::memmove(records + (at + 1) * kTransactionBytes, records + at * kTransactionBytes, static_cast<size_t>(count - at) * kTransactionBytes);
                // The inserted record must have key 0. With a copy of the moved record's key, the
                // save would take it for a stored transaction.
                std::memset(records + at * kTransactionBytes, 0, kTransactionBytes);
            }
        }
    });
    // Set before the reload, so that the lower grid shows the entries of the transaction now
    // standing at this position.
    s.current = at;
    ShowCurrentTransaction();
}

// The grid emptied accounting row n: the current transaction's entry records follow the rows.
void ClearAccountingGridRow(int32_t n) {
    auto& s = Transactions();
    std::memset(AcRow(n), 0, kAccountingRowBytes);
    const bool deleted = n == kTransactionRows - 1;
    const int32_t at = deleted ? PageGridCurrentRow(s.accounts) : n;
    ChangeTransactionLists([&](uint8_t*, uint8_t* table, int32_t, int32_t slots) {
        if (s.current < 0 || s.current >= slots) return;
        uint8_t* entry = table + s.current * kTxEntryBytes;
        const int32_t count = bytes::load_i32(entry, 0);
        HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(entry, 12));
        // Rows at or past the count have no record yet, so there is nothing to move. Otherwise the
        // block needs one spare record behind the last.
        if (count == 0 || !block || at < 0 || at >= count || !GrowBlock(block, static_cast<SIZE_T>(count + 1) * kAccountingEntryBytes)) return;
        // Growing can yield another handle, and the place is what every later reader goes by.
        bytes::store_u32(entry, 12, block);
        auto* data = static_cast<uint8_t*>(GlobalLock(block));
        if (!data) return;
        const auto record = [&](int32_t l) { return data + l * kAccountingEntryBytes; };
        if (deleted) {
            // With 4 records and a deletion at 1, records 2 to 4 move to 1 to 3 and record 4 is
            // cleared. The stored count stays 4 until CommitAccountingRows counts the rows.
            std::memmove(record(at), record(at + 1), static_cast<size_t>(count - at) * kAccountingEntryBytes);
            std::memset(record(count), 0, kAccountingEntryBytes);
        } else {
            std::memmove(record(at + 1), record(at), static_cast<size_t>(count - at) * kAccountingEntryBytes);
            // Key 0 makes the save add the inserted entry instead of updating the one that stood
            // here.
            std::memset(record(at), 0, kAccountingEntryBytes);
        }
        GlobalUnlock(block);
    });
    if (s.page) ShowTotals(s.page);
}

// A variable picked into an empty row books all of it, reported externally.
void PickTransaction(int32_t row, int32_t column, int32_t key) {
    uint8_t* r = TxRow(row);
    if (column == 0) {
        // The defaults apply only when the row had no variable; changing the variable of a filled
        // row keeps its percent and reporting.
        if (key != 0 && bytes::load_i32(r, 4) == 0) {
            bytes::store_i32(r, 0, row);
            bytes::store_f32(r, 8, 100.0f);
            r[12] = 0;
        }
        bytes::store_i32(r, 4, key);
    } else if (column == 2 && key >= 0 && key < 3) {
        r[12] = static_cast<uint8_t>(key);
    }
    RepaintPageGrid(Transactions().transactions);
}

void PickAccount(int32_t row, int32_t column, int32_t key) {
    if (column == 0) bytes::store_i32(AcRow(row), 0, key);
    RepaintPageGrid(Transactions().accounts);
}

// The process variables of type Float behind a blank entry, and the accounts.
void RebuildTransactionLists(HWND page) {
    auto& s = Transactions();
    std::vector<PageGridEntry> variables{{0, ""}};
    std::vector<std::vector<uint8_t>> values;
    CopyRecordsInIndexOrder(64, 0, values);
    for (const auto& v : values) {
        std::vector<std::vector<uint8_t>> field;
        // Skips a value whose field record is absent or too short to hold the type byte at 40.
        if (v.size() < 8 || !FindRecordsLocked(58, 0, bytes::load_i32(v.data(), 4), field) || field.empty() || field[0].size() < 41) continue;
        if (field[0][40] == 2) variables.push_back({bytes::load_i32(field[0].data(), 0), StoredText(field[0].data(), 4, 35)});
    }
    SetPageGridList(s.transactions, 0, std::move(variables));
    std::vector<PageGridEntry> accounts;
    WalkTableInIndexOrder(7, 1, [&](const uint8_t* r) { accounts.push_back({bytes::load_i32(r, 0), StoredText(r, 20, 35)}); });
    SetPageGridList(s.accounts, 0, std::move(accounts));
    // Bound after both lists are set, so the grids never work on a half rebuilt pair.
    BindPageGrid(s.transactions, page, true);
    BindPageGrid(s.accounts, page, true);
}

// A move of the transactions grid's cell (message 1579): 0 or the number that refuses it.
int32_t CheckTransactionMove(int32_t row, int32_t column) {
    auto& s = Transactions();
    // 1111 refuses the move without a catalog message; the dialog procedure treats it apart from
    // the other codes.
    if (!EndPageGridEdit(s.transactions)) return 1111;
    const int32_t current = PageGridCurrentRow(s.transactions);
    // Within a row the variable comes first: column 0 is always open, the others only once a
    // variable is set.
    if (row == current) return column == 0 || TxVariable(row) != 0 ? 0 : 47;
    // An empty row may be left upwards without a check. A move down, or out of a filled row, first
    // requires complete entries.
    if (row > current || TxVariable(current) != 0) {
        if (!EndPageGridEdit(s.accounts)) return 1111;
        // Must run before ShowCurrentTransaction, which clears the shared buffer and would lose
        // the entries typed for the row being left.
        if (const int32_t code = CommitAccountingRows()) return code;
        if (row > current) {
            if (column != 0 && TxVariable(row) == 0) return 47;
            // Rows are filled without gaps: with rows 0 and 1 filled, row 2 can be entered but row
            // 3 is refused.
            if (row > 0 && TxVariable(row - 1) == 0) return 117;
        }
    }
    s.current = row;
    ShowCurrentTransaction();
    return 0;
}

void PrepareTransactionGrids(HWND page) {
    auto& s = Transactions();
    s.page = page;
    PageGrid& t = s.transactions;
    t.control = kTxGrid;
    t.rowCount = kTransactionRows;
    t.rowBytes = kTransactionRowBytes;
    t.rows = s.rows;
    // Lets the grid ask with kFormAskMoveMessage before the current cell changes, which is where
    // CheckTransactionMove runs. The accounts grid does not set it.
    t.askBeforeMove = true;
    t.text = TransactionCellText;
    t.leave = LeaveTransactionCell;
    t.clear = ClearTransactionGridRow;
    t.pick = PickTransaction;
    std::vector<PageGridEntry> reporting;
    for (int32_t k = 0; k < 3; ++k) reporting.push_back({k, kReportingTexts[k]});
    // Empty until the page is activated and RebuildTransactionLists fills it.
    SetPageGridList(t, 0, {});
    SetPageGridList(t, 2, std::move(reporting));
    const PageGridColumn transactionColumns[] = {{"Financial Variable", 36, 20, true, false, 23},
                                                 {"Percent", 10, 10, false, false, 0},
                                                 {"Reporting", 10, 10, true, false, 8}};
    DefinePageGridColumns(t, transactionColumns, 3);
    PageGrid& a = s.accounts;
    a.control = kTxAccountGrid;
    a.rowCount = kTransactionRows;
    a.rowBytes = kAccountingRowBytes;
    a.rows = s.entries;
    a.text = AccountingCellText;
    a.leave = LeaveAccountingCell;
    a.clear = ClearAccountingGridRow;
    a.pick = PickAccount;
    SetPageGridList(a, 0, {});
    const PageGridColumn accountColumns[] = {{"Accounting Entry", 36, 20, true, true, 30},
                                             {"Debit %", 10, 10, false, false, 0},
                                             {"Credit %", 10, 10, false, false, 0}};
    DefinePageGridColumns(a, accountColumns, 3);
    BindPageGrid(t, page, false);
    BindPageGrid(a, page, false);
}

// Entry blocks of places past the transaction count (rows given entries but never committed).
void FreeUncountedEntryBlocks() {
    // Places below the count are kept, because they belong to the committed list.
    ChangeTransactionLists([](uint8_t*, uint8_t* table, int32_t count, int32_t slots) {
        for (int32_t j = count; j < slots; ++j) FreeEntryBlockAt(table, j);
    });
}

}  // namespace task_transactions_impl

uint8_t* TaskTransactionRows() { return task_transactions_impl::Transactions().rows; }
uint8_t* TaskAccountingRows() { return task_transactions_impl::Transactions().entries; }
int32_t CurrentTransaction() { return task_transactions_impl::Transactions().current; }

int32_t LoadTaskTransactions() {
    using namespace task_transactions_impl;
    // Cleared first, so that every early return leaves an empty list behind instead of an old
    // count.
    TransactionCount() = 0;
    HGLOBAL list = ObjectDialogBlock(kTransactionBlock);
    HGLOBAL entries = ObjectDialogBlock(kTransactionEntryBlock);
    const int32_t element = bytes::load_i32(TxElement(), kTxElKey);
    std::vector<std::vector<uint8_t>> found;
    if (!list || !entries || element == 0 || !FindRecordsLocked(kTransactionTable, 1, element, found)) return 0;
    // Shorter records are dropped, since a full kTransactionBytes is copied from each one below.
    found.erase(std::remove_if(found.begin(), found.end(), [](const auto& r) { return r.size() < static_cast<size_t>(kTransactionBytes); }), found.end());
    const int32_t count = static_cast<int32_t>(found.size());
    if (!GrowBlock(list, static_cast<SIZE_T>(count + 10) * kTransactionBytes) || !GrowBlock(entries, static_cast<SIZE_T>(count + 10) * kTxEntryBytes)) return 0;
    auto* records = static_cast<uint8_t*>(GlobalLock(list));
    auto* table = static_cast<uint8_t*>(GlobalLock(entries));
    if (!records || !table) return 0;
    int32_t loaded = 0;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t key = bytes::load_i32(found[j].data(), 0);
        std::vector<std::vector<uint8_t>> accounting;
        FindRecordsLocked(kAccountingTable, 1, key, accounting);
        accounting.erase(std::remove_if(accounting.begin(), accounting.end(), [](const auto& r) { return r.size() < static_cast<size_t>(kAccountingEntryBytes); }), accounting.end());
        // Debits come first. The sort is stable, so within each side the entries keep the order in
        // which they were found.
        std::stable_sort(accounting.begin(), accounting.end(), [](const auto& a, const auto& b) { return a[kAeDebit] > b[kAeDebit]; });
        const int32_t held = static_cast<int32_t>(accounting.size());
        // Room for the loaded entries and ten more, but never below 370 bytes; the zeroed rest
        // reads as entries without a key.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::max<SIZE_T>(kEntryBlockBytes, static_cast<SIZE_T>(held + 10) * kAccountingEntryBytes));
        auto* data = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
        if (!data) break;
        for (int32_t l = 0; l < held; ++l) std::memcpy(data + l * kAccountingEntryBytes, accounting[l].data(), kAccountingEntryBytes);
        GlobalUnlock(block);
        std::memcpy(records + j * kTransactionBytes, found[j].data(), kTransactionBytes);
        uint8_t* entry = table + j * kTxEntryBytes;
        bytes::store_i32(entry, 0, held);
        bytes::store_i32(entry, 4, key);
        bytes::store_i32(entry, 8, j);
        bytes::store_u32(entry, 12, block);
        ++loaded;
    }
    GlobalUnlock(list);
    GlobalUnlock(entries);
    // Counts only the positions that got both a record and an entry block, so a failed allocation
    // shortens the list instead of leaving a place without its block.
    TransactionCount() = loaded;
    return loaded;
}

void ShowTransaction(int32_t position) {
    using namespace task_transactions_impl;
    auto& s = Transactions();
    // Cleared before any early return, so a position without entries shows an empty grid and not
    // the previous transaction's rows.
    std::memset(s.entries, 0, sizeof s.entries);
    s.current = position;
    HGLOBAL entries = ObjectDialogBlock(kTransactionEntryBlock);
    // A row past the count may hold the entries given to it before the rows were committed.
    if (position < 0 || !entries || static_cast<SIZE_T>(position + 1) * kTxEntryBytes > GlobalSize(entries)) return;
    auto* table = static_cast<uint8_t*>(GlobalLock(entries));
    if (!table) return;
    const uint8_t* entry = table + position * kTxEntryBytes;
    HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(entry, 12));
    const int32_t count = bytes::load_i32(entry, 0);
    GlobalUnlock(entries);
    auto* data = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!data) return;
    for (int32_t l = 0; l < count && l < kTransactionRows; ++l) {
        const uint8_t* r = data + l * kAccountingEntryBytes;
        uint8_t* row = s.entries + l * kAccountingRowBytes;
        bytes::store_i32(row, 0, bytes::load_i32(r, kAeAccount));
        // The side byte chooses the column. The other column stays 0 from the clearing above,
        // which keeps the rule of one side per row.
        bytes::store_f32(row, r[kAeDebit] == 1 ? 4 : 8, bytes::load_f32(r, kAePercent));
    }
    GlobalUnlock(block);
}

// An empty text is accepted and leaves `percent` alone, while a text of blanks gives 147. So does
// zero, because a transaction must book something; more than 10 characters, an unreadable number
// or one outside 0 to 100 gives 148.
int32_t CheckTransactionPercent(const std::string& text, float* percent) {
    if (text.empty()) return 0;
    std::string trimmed = TrimmedText(text);
    if (trimmed.empty()) return 147;
    double value = 0;
    if (trimmed.size() > 10 || ParseCurrencyAmount(trimmed.data(), &value) != 0 || value > 100.0 || value < 0.0) return 148;
    if (value == 0.0) return 147;
    *percent = static_cast<float>(value);
    return 0;
}

// Unlike a transaction's percent, zero is valid here: it clears a side, after which the opposite
// one can be filled. Without that, 149 refuses a number while `other` is set.
int32_t CheckAccountingPercent(const std::string& text, float other, float* value) {
    std::string trimmed = TrimmedText(text);
    if (trimmed.empty()) return 0;
    if (other != 0.0f) return 149;
    if (trimmed.size() > 10) return 148;
    double parsed = 0;
    if (ParseCurrencyAmount(trimmed.data(), &parsed) != 0 || parsed < 0.0) return 52;
    if (parsed > 100.0) return 148;
    *value = static_cast<float>(parsed);
    return 0;
}

int32_t AccountingTotals(float* debit, float* credit) {
    using namespace task_transactions_impl;
    const uint8_t* rows = Transactions().entries;
    // Summed in double, so that adding many rows does not pile up float rounding. Empty rows add
    // 0.
    double d = 0, c = 0;
    for (int32_t l = 0; l < kTransactionRows; ++l) {
        d += bytes::load_f32(rows, l * kAccountingRowBytes + 4);
        c += bytes::load_f32(rows, l * kAccountingRowBytes + 8);
    }
    *debit = static_cast<float>(d);
    *credit = static_cast<float>(c);
    // Excess is tested before shortfall: debit 120 with credit 80 gives 2, debit 100 with credit
    // 70 gives 3. Only two sides that both reach 100 give 0.
    if (d > 100.0 + kTotalSlack || c > 100.0 + kTotalSlack) return 2;
    if (d < 100.0 - kTotalSlack || c < 100.0 - kTotalSlack) return 3;
    return 0;
}

int32_t CommitTransactionRows() {
    using namespace task_transactions_impl;
    auto& s = Transactions();
    const auto row = [&](int32_t n) { return s.rows + n * kTransactionRowBytes; };
    int32_t filled = 0;
    while (filled < kTransactionRows && bytes::load_i32(row(filled), 4) != 0) ++filled;
    // Starts at the first row without a variable, so a percent or reporting value standing alone
    // there is refused too, not just a filled row after a gap.
    for (int32_t n = filled; n < kTransactionRows; ++n) {
        if (bytes::load_i32(row(n), 4) != 0 || bytes::load_f32(row(n), 8) != 0.0f || row(n)[12] != kBlankByte) return 117;
    }
    for (int32_t n = 0; n < filled; ++n) {
        if (bytes::load_f32(row(n), 8) == 0.0f) return 43;
        if (row(n)[12] == kBlankByte) return 48;
    }
    HGLOBAL list = ObjectDialogBlock(kTransactionBlock);
    HGLOBAL entries = ObjectDialogBlock(kTransactionEntryBlock);
    const int32_t before = TransactionCount();
    // Covers the old count as well as the new one, so that the positions being dropped are still
    // inside both blocks.
    const int32_t room = std::max(before, filled) + 10;
    if (!GrowBlock(list, static_cast<SIZE_T>(room) * kTransactionBytes) || !GrowBlock(entries, static_cast<SIZE_T>(room) * kTxEntryBytes)) return 1;
    auto* records = static_cast<uint8_t*>(GlobalLock(list));
    auto* table = static_cast<uint8_t*>(GlobalLock(entries));
    if (!records || !table) return 1;
    const int32_t element = bytes::load_i32(TxElement(), kTxElKey);
    int32_t status = 0;
    for (int32_t j = 0; j < filled; ++j) {
        uint8_t* r = records + j * kTransactionBytes;
        const uint8_t* in = row(j);
        // The key at offset 0 is not written. A loaded record keeps its key and is updated on
        // save; a new position has 0 there and is added.
        bytes::store_i32(r, kTrElement, element);
        bytes::store_padded(r, kTrLabel, 36, Label(element, j).c_str());
        bytes::store_i32(r, kTrVariable, bytes::load_i32(in, 4));
        bytes::store_f32(r, kTrPercent, bytes::load_f32(in, 8));
        r[kTrReporting] = in[12];
        r[kTrCarriedByte] = in[13];
        bytes::store_i32(r, kTrCarriedValue, bytes::load_i32(in, 14));
        r[kTrSecondCarriedByte] = in[18];
        bytes::store_i32(r, kTrSecondCarriedValue, bytes::load_i32(in, 19));
        uint8_t* entry = table + j * kTxEntryBytes;
        // A place that CommitAccountingRows filled ahead of this commit keeps its block; only an
        // untouched one gets an empty block.
        if (bytes::load_i32(entry, 0) == 0 && bytes::load_u32(entry, 12) == 0) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kEntryBlockBytes);
            if (!block) {
                status = 1;
                break;
            }
            bytes::store_u32(entry, 12, block);
        }
        // Ties the place to its transaction's key, which is 0 until the first save.
        // CommitAccountingRows reads it from here.
        bytes::store_i32(entry, 4, bytes::load_i32(r, 0));
        bytes::store_i32(entry, 8, j);
    }
    if (status == 0) {
        // Clears everything from the new count to the end of the place table. With 5 transactions
        // before and 3 rows now, positions 3 and 4 lose their keys and blocks, and the save then
        // deletes their stored records.
        DropPositions(records, static_cast<int32_t>(GlobalSize(list) / kTransactionBytes), table, filled, std::max(before, static_cast<int32_t>(GlobalSize(entries) / kTxEntryBytes)));
        // Set only on success, so a failed allocation leaves the earlier count in force.
        TransactionCount() = filled;
    }
    GlobalUnlock(list);
    GlobalUnlock(entries);
    return status;
}

int32_t CommitAccountingRows() {
    using namespace task_transactions_impl;
    auto& s = Transactions();
    const uint8_t* first = s.rows;
    // A task without transactions needs no entries, so the lower grid is not checked at all.
    if (bytes::load_i32(first, 4) == 0) return 0;
    if (s.current >= 0) {
        const uint8_t* current = s.rows + s.current * kTransactionRowBytes;
        if (bytes::load_i32(current, 4) == 0) return 47;
        if (bytes::load_f32(current, 8) == 0.0f) return 43;
        if (current[12] == kBlankByte) return 48;
    }
    const auto row = [&](int32_t l) { return s.entries + l * kAccountingRowBytes; };
    int32_t filled = 0;
    while (filled < kTransactionRows && bytes::load_i32(row(filled), 0) != 0) ++filled;
    // The same rule of no gaps as in the upper grid: a percent without an account gives 50, even
    // in the first free row.
    for (int32_t l = filled; l < kTransactionRows; ++l) {
        if (bytes::load_i32(row(l), 0) != 0 || bytes::load_f32(row(l), 4) != 0.0f || bytes::load_f32(row(l), 8) != 0.0f) return 50;
    }
    std::set<int32_t> seen;
    for (int32_t l = 0; l < filled; ++l) {
        // Each account may appear once per transaction; the second row that names it gives 51.
        if (!seen.insert(bytes::load_i32(row(l), 0)).second) return 51;
        // The test is true when both sides are set or both are zero; a row books exactly one of
        // them.
        if ((bytes::load_f32(row(l), 4) != 0.0f) == (bytes::load_f32(row(l), 8) != 0.0f)) return 44;
    }
    if (filled == 0) return 53;
    float debit = 0, credit = 0;
    // Since a row has one side only and both sides must reach 100, at least two rows with
    // different accounts are needed.
    const int32_t totals = AccountingTotals(&debit, &credit);
    if (totals == 2) return 219;
    if (totals == 3) return 55;
    if (s.current < 0 || s.current >= kTransactionRows) return 0;
    // A transaction not yet in the list keeps its entries in its place of the entry list until the
    // rows are committed.
    HGLOBAL entries = ObjectDialogBlock(kTransactionEntryBlock);
    // Makes room for the current position even when it lies past the count, as happens for a row
    // that CommitTransactionRows has not seen.
    if (!entries || !GrowBlock(entries, static_cast<SIZE_T>(std::max(TransactionCount(), s.current + 1) + 10) * kTxEntryBytes)) return 1;
    auto* table = static_cast<uint8_t*>(GlobalLock(entries));
    if (!table) return 1;
    uint8_t* entry = table + s.current * kTxEntryBytes;
    HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(entry, 12));
    const int32_t before = bytes::load_i32(entry, 0);
    // However many entries the block was loaded with, it grows to hold every row.
    if (!GrowBlock(block, static_cast<SIZE_T>(std::max(before, filled) + 10) * kAccountingEntryBytes)) {
        GlobalUnlock(entries);
        return 1;
    }
    // Stored at once, because GrowBlock may just have allocated the transaction's first block and
    // the place must own it.
    bytes::store_u32(entry, 12, block);
    auto* data = static_cast<uint8_t*>(GlobalLock(block));
    if (!data) {
        GlobalUnlock(entries);
        return 1;
    }
    const int32_t transaction = bytes::load_i32(entry, 4);
    for (int32_t l = 0; l < filled; ++l) {
        uint8_t* r = data + l * kAccountingEntryBytes;
        const float d = bytes::load_f32(row(l), 4);
        bytes::store_i32(r, kAeTransaction, transaction);
        bytes::store_i32(r, kAeAccount, bytes::load_i32(row(l), 0));
        // The side is derived from the debit column alone. The check above guarantees that the
        // credit column is set when this one is zero.
        r[kAeDebit] = d != 0.0f ? 1 : 0;
        bytes::store_f32(r, kAePercent, d != 0.0f ? d : bytes::load_f32(row(l), 8));
    }
    // Wipes the keys of removed entries. With 5 before and 3 now, records 3 and 4 are cleared, so
    // rows added there later count as new.
    for (int32_t l = filled; l < before; ++l) std::memset(data + l * kAccountingEntryBytes, 0, kAccountingEntryBytes);
    bytes::store_i32(entry, 0, filled);
    bytes::store_i32(entry, 8, s.current);
    GlobalUnlock(block);
    GlobalUnlock(entries);
    return 0;
}

int32_t StoreTaskTransactions() {
    using namespace task_transactions_impl;
    const int32_t element = bytes::load_i32(TxElement(), kTxElKey);
    HGLOBAL list = ObjectDialogBlock(kTransactionBlock);
    HGLOBAL entries = ObjectDialogBlock(kTransactionEntryBlock);
    auto* records = list ? static_cast<uint8_t*>(GlobalLock(list)) : nullptr;
    auto* table = entries ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr;
    if (!records || !table) {
        if (records) GlobalUnlock(list);
        if (table) GlobalUnlock(entries);
        return 0;
    }
    const int32_t count = TransactionCount();
    // Finds the list position that holds a stored key. Key 0 matches nothing, so unsaved records
    // are never taken for stored ones.
    const auto positionOf = [&](int32_t key) {
        for (int32_t j = 0; key != 0 && j < count; ++j) {
            if (bytes::load_i32(records, j * kTransactionBytes) == key) return j;
        }
        return -1;
    };
    int32_t status = 0;
    // Shared by all storeEntries calls, so keys go on across transactions: if NextRepoKey gives
    // 501, the next added entries get 502 and 503.
    int32_t nextEntry = 0;
    // The entries of position j against the stored ones of its transaction.
    const auto storeEntries = [&](int32_t j, const std::vector<std::vector<uint8_t>>& stored) {
        uint8_t* entry = table + j * kTxEntryBytes;
        HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(entry, 12));
        auto* data = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
        // A place without a block holds no entries, so the stored entries of its transaction are
        // all deleted.
        const int32_t held = data ? bytes::load_i32(entry, 0) : 0;
        const int32_t transaction = bytes::load_i32(records, j * kTransactionBytes);
        const auto heldAt = [&](int32_t key) {
            for (int32_t l = 0; key != 0 && l < held; ++l) {
                if (bytes::load_i32(data, l * kAccountingEntryBytes) == key) return l;
            }
            return -1;
        };
        // Removed entries are deleted first, then the kept ones updated, then the new ones added.
        // The first failing status stops the writes that follow.
        for (const auto& r : stored) {
            if (status == 0 && heldAt(bytes::load_i32(r.data(), 0)) < 0) status = WriteRepoRecordLocked(repo_write::Delete, kAccountingTable, r.data());
        }
        for (const auto& r : stored) {
            const int32_t l = heldAt(bytes::load_i32(r.data(), 0));
            if (status != 0 || l < 0) continue;
            uint8_t* own = data + l * kAccountingEntryBytes;
            bytes::store_i32(own, kAeTransaction, transaction);
            status = WriteRepoRecordLocked(repo_write::Update, kAccountingTable, own);
        }
        for (int32_t l = 0; status == 0 && l < held; ++l) {
            uint8_t* own = data + l * kAccountingEntryBytes;
            // Entries with a key were updated above, and those without an account are empty
            // records; neither is added.
            if (bytes::load_i32(own, 0) != 0 || bytes::load_i32(own, kAeAccount) == 0) continue;
            nextEntry = nextEntry == 0 ? NextRepoKey(kAccountingTable) : nextEntry + 1;
            bytes::store_i32(own, 0, nextEntry);
            bytes::store_i32(own, kAeTransaction, transaction);
            status = WriteRepoRecordLocked(repo_write::Add, kAccountingTable, own);
            // Takes the key back after a failed write, so that the next save adds the entry again
            // instead of treating it as stored.
            if (status != 0) bytes::store_i32(own, 0, 0);
        }
        bytes::store_i32(entry, 4, transaction);
        if (data) GlobalUnlock(block);
    };
    std::vector<std::vector<uint8_t>> stored;
    if (element != 0) FindRecordsLocked(kTransactionTable, 1, element, stored);
    for (const auto& r : stored) {
        // Picks the stored transactions that no longer stand in the list. Their accounting entries
        // go first, and the transaction itself only if all of those deletes succeeded.
        if (status != 0 || r.size() < static_cast<size_t>(kTransactionBytes) || positionOf(bytes::load_i32(r.data(), 0)) >= 0) continue;
        std::vector<std::vector<uint8_t>> accounting;
        FindRecordsLocked(kAccountingTable, 1, bytes::load_i32(r.data(), 0), accounting);
        for (const auto& a : accounting) {
            if (status == 0) status = WriteRepoRecordLocked(repo_write::Delete, kAccountingTable, a.data());
        }
        if (status == 0) status = WriteRepoRecordLocked(repo_write::Delete, kTransactionTable, r.data());
    }
    for (const auto& r : stored) {
        if (status != 0 || r.size() < static_cast<size_t>(kTransactionBytes)) continue;
        const int32_t j = positionOf(bytes::load_i32(r.data(), 0));
        if (j < 0) continue;
        uint8_t* own = records + j * kTransactionBytes;
        bytes::store_i32(own, kTrElement, element);
        status = WriteRepoRecordLocked(repo_write::Update, kTransactionTable, own);
        std::vector<std::vector<uint8_t>> accounting;
        FindRecordsLocked(kAccountingTable, 1, bytes::load_i32(own, 0), accounting);
        // Runs after its transaction was updated, with the entries now in the store to compare
        // against.
        if (status == 0) storeEntries(j, accounting);
    }
    int32_t next = 0;
    for (int32_t j = 0; status == 0 && j < count; ++j) {
        uint8_t* own = records + j * kTransactionBytes;
        if (bytes::load_i32(own, 0) != 0 || bytes::load_i32(own, kTrVariable) == 0) continue;
        // The store is asked for a free key once and the later additions count up from it, as with
        // the entries.
        next = next == 0 ? NextRepoKey(kTransactionTable) : next + 1;
        bytes::store_i32(own, 0, next);
        bytes::store_i32(own, kTrElement, element);
        status = WriteRepoRecordLocked(repo_write::Add, kTransactionTable, own);
        if (status != 0) {
            bytes::store_i32(own, 0, 0);
            break;
        }
        // The transaction has its new key by now, which storeEntries writes into each entry;
        // nothing can be stored under it yet, hence the empty list.
        storeEntries(j, {});
    }
    GlobalUnlock(list);
    GlobalUnlock(entries);
    return status;
}

INT_PTR TrxDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace task_transactions_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_PAINT: PaintTransactions(page); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG:
        Transactions().current = -1;
        ClearTransactionRows();
        PrepareTransactionGrids(page);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // The three closing buttons belong to the dialog around the page, so the command is passed
        // on to the parent.
        case IDCANCEL:
        case 402:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        // IDOK arrives here without closing anything; together with Insert and Delete it goes to
        // the transactions grid.
        case IDOK:
        case kTxInsertRow:
        case kTxDeleteRow: ForwardToPageGrid(page, Transactions().transactions, LOWORD(wParam)); return TRUE;
        case kTxAccountsButton:
        case kTxVariableButton:
            // Accounts or variables added there are offered at once.
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            OpenTaskPageSheet(GetParent(page), LOWORD(wParam) == kTxAccountsButton ? TaskSheet::Accounts : TaskSheet::ProcessData);
            RebuildTransactionLists(page);
            return TRUE;
        default: return FALSE;
        }
    case kFormAskMoveMessage: {
        int32_t row = 0, column = 0;
        PageGridMoveTarget(wParam, &row, &column);
        const int32_t code = CheckTransactionMove(row, column);
        // 1111 still refuses the move below but shows no message.
        if (code != 0 && code != 1111) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageActivated:
        // The lists come before the rows, so that the names are found when the grids repaint.
        // ShowTransactions then replaces the rows with the committed list, and edits not committed
        // by then are gone.
        RebuildTransactionLists(page);
        ShowTransactions(page);
        RepaintPageGrid(Transactions().transactions);
        RepaintPageGrid(Transactions().accounts);
        EnableItem(page, kTxDeleteRow, false);
        return TRUE;
    case opm::PageValidate: {
        // An open cell edit must end first; otherwise the text being typed would be missing from
        // the rows that are committed. A refused cell answers 1.
        if (!EndPageGridEdit(Transactions().transactions) || !EndPageGridEdit(Transactions().accounts)) {
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        // Transactions go first, since this step writes the key into the place from which
        // CommitAccountingRows takes it. If the entries are then refused, the transaction rows are
        // already in the list.
        int32_t code = CommitTransactionRows();
        if (code == 0) code = CommitAccountingRows();
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = StoreTaskTransactions();
        ShowPageWriteFailure(GetParent(page), status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        ReleasePageGrid(Transactions().transactions);
        ReleasePageGrid(Transactions().accounts);
        // Runs once the grids are released, and frees entries typed for rows that never became
        // part of the list.
        FreeUncountedEntryBlocks();
        // From here on the grid callbacks no longer write totals to the closed page.
        Transactions().page = 0;
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

namespace task_transactions_impl {

const DialogItem kTransactionItems[] = {
    {IDC_STATIC, "Static", "Task", 0, 7, 6, 30, 10},
    {kTxNameText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 4, 170, 12},
    {IDC_STATIC, "Static", "RN", 0, 215, 6, 14, 10},
    {kTxNumberText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 4, 24, 12},
    {kTxAbbreviationText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 4, 60, 12},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 4, .cx = 20, .cy = 12, .hidden = true},
    {kTxGrid, "FormClass", "", WS_BORDER, 7, 22, 362, 70},
    {kTxAccountGrid, "FormClass", "", WS_BORDER, 7, 96, 362, 78},
    {kTxInsertRow, "Button", "&Insert", BS_PUSHBUTTON, 7, 180, 52, 14},
    {kTxDeleteRow, "Button", "&Delete", BS_PUSHBUTTON, 63, 180, 52, 14},
    {IDC_STATIC, "Static", "Total", 0, 200, 180, 30, 10},
    {kTxCreditTotal, "Static", "", 0, 240, 180, 50, 10},
    {kTxAccountsButton, "Button", "A&ccounts", BS_PUSHBUTTON, 7, 200, 52, 14},
    {kTxVariableButton, "Button", "&Variable", BS_PUSHBUTTON, 63, 200, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace task_transactions_impl

void RegisterTaskTransactionsTemplate(HINSTANCE instance) {
    using namespace task_transactions_impl;
    // "TRX" is the name under which the item table above is registered; the control ids in it are
    // the ones TrxDlgProc and the grids work with.
    RegisterObjectPageTemplate(instance, "TRX", kTransactionItems, std::size(kTransactionItems));
}
