// The process dialog's details page ("TABPATDET": object counts, process volume, procedure and the
// role-usage records) and cost page ("TABPATCOST": cost figures, burden, payback, discount rate and
// the additional cost items). Both work on the cost-record list of the open process dialog: the
// details page recomputes and loads it when it is made, each page stores its own kind of records.
#pragma once

#include "app/objectpages/process/process_costs.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kProcessPageRows = 200;
// Cost page rows: {key, resource, float burden, float number required, byte kind (255 none)}.
constexpr int32_t kCostItemRowBytes = 17;
// Details page rows: {key, role, float percentage used, float hours per year}.
constexpr int32_t kRoleUsageRowBytes = 16;

// The page templates.
void RegisterProcessDetailsPageTemplate(HINSTANCE instance);
void RegisterProcessCostPageTemplate(HINSTANCE instance);
INT_PTR TabPatDetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR TabPatCostDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The grids show the first kProcessPageRows records of their kind; a commit puts `shown` in place of
// those and keeps the records of that kind beyond them, and those of the other kind (byte 26: 0 cost
// item, else role usage), so no record is lost however many the process has.
void ReplaceShownCostRecords(bool roleUsage, std::vector<CostRecordImage> shown);

// ---- Cost page ----
uint8_t* CostItemRows();
// A typed "Num.Req." (column 1) or "Burden(%)" (column 2) cell: 0 with the value set (an empty text
// leaves it), 141 longer than 6 characters, 140 not a number (or a number required above 8760), 1140
// a burden outside 0 to 100.
int32_t CheckCostItemCell(int32_t column, const std::string& text, float* value);
// The rows into the list's cost items: 0, 117 a row filled after an empty one, 20 a row without a
// type, 60 the same resource and type twice.
int32_t CommitCostItemRows();
// The discount rate (733), burden percentage (1238) and payback duration (1008, 1009) into the
// working copies: 0, or 62, 64, 1140, 7, 5, 8, 9 with the focus on the control concerned.
int32_t ReadCostPageFields(HWND page);
// The cost items into table 86 (removed ones deleted, kept ones updated, new ones added), then the
// discount rate into the organisation settings when it changed: 0 or the first failing status.
int32_t StoreCostItems();
// The discount rate the page holds (organisation settings byte 50).
float CostPageDiscountRate();

// ---- Details page ----
uint8_t* RoleUsageRows();
// A typed "% Used" (column 1) or "Hours(Y)" (column 2) cell with `digits` fraction digits: 0 with the
// value set (an empty text leaves it), 141 too long, 140 not a number, 1133 a percentage outside 0 to
// 100, 1118 hours above 8760.
int32_t CheckRoleUsageCell(int32_t column, const std::string& text, int32_t digits, float* value);
// The rows into the list's role-usage records: 0, 1118 hours not above 0, 147 percentage not above 0.
int32_t CommitRoleUsageRows();
// Updates the stored role-usage records held in the list: 0 or the first failing status.
int32_t StoreRoleUsageRecords();
