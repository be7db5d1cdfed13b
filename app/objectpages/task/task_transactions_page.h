// The task's financial transaction page ("TRX"): the transactions that book a share of a Float
// process variable and their accounting entries over the chart of accounts. The transaction list and
// each transaction's entry block are loaded once when the dialog opens; the page commits its rows on
// validation and its save writes both tables, giving every new record the key it got, so a second
// save of the same dialog updates instead of adding again.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

constexpr int32_t kTransactionBytes = 81;
constexpr int32_t kAccountingEntryBytes = 37;
constexpr int32_t kTransactionRowBytes = 23;
constexpr int32_t kAccountingRowBytes = 12;
constexpr int32_t kTransactionRows = 200;

void RegisterTaskTransactionsTemplate(HINSTANCE instance);
INT_PTR TrxDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The element's transactions (table 23) into the task set's transaction list, each with its
// accounting entries (table 24), debits first. The number of transactions.
int32_t LoadTaskTransactions();
// The rows of the transactions grid: 200 of {position, variable, float percent, byte reporting
// (blank for none), byte, int32, byte, int32}; and of the accounting grid: 200 of {account, float
// debit, float credit}.
uint8_t* TaskTransactionRows();
uint8_t* TaskAccountingRows();
// The transaction whose entries the accounting rows hold (-1 none); making one current copies its
// entries into the accounting rows.
int32_t CurrentTransaction();
void ShowTransaction(int32_t position);
// A Percent cell's text: 0 with `percent` set (an empty text leaves it), 147 blank or zero, 148
// longer than 10 characters, not a number or above 100.
int32_t CheckTransactionPercent(const std::string& text, float* percent);
// A Debit % or Credit % cell's text: 0 with `value` set (an empty or blank text leaves it), 149 a
// value while the other side holds one, 148 longer than 10 characters or above 100, 52 not a number.
int32_t CheckAccountingPercent(const std::string& text, float other, float* value);
// Both totals of the accounting rows: 2 either above 100, 3 either below, else 0.
int32_t AccountingTotals(float* debit, float* credit);
// The transaction rows into the list: 117 a gap, 43 a zero percent, 48 no reporting kind, 1 no
// memory. 0.
int32_t CommitTransactionRows();
// The accounting rows into the current transaction's entry block: 47, 43, 48 its row; 50 a gap, 51
// an account twice, 44 neither or both sides, 53 no entry, 219 a total above 100, 55 below; 1 no
// memory. 0.
int32_t CommitAccountingRows();
// Writes the list and the entry blocks against tables 23 and 24. 0 or the first failing status.
int32_t StoreTaskTransactions();
