// What an improved process is worth against the process it replaces (net present value of the
// monthly saving less the one-time cost, and the monthly rate of return at which the saving repays
// that cost), and a process's cost items as fixed-width text rows for the analysis reports.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace cost_comparison {
constexpr int32_t NetPresentValue = 11;
constexpr int32_t MonthlyReturnRate = 12;
// ComputeMonthlyCostFigure's figures.
constexpr int32_t OneTimeCost = 13;
constexpr int32_t MonthlyCost = 14;
// Row widths of LoadProcessCostRows: kinds 1-9 a 36-byte label and a 20-byte value; kind 10 a
// 36-byte resource name and four 20-byte numbers.
constexpr int32_t LabelBytes = 36;
constexpr int32_t ValueBytes = 20;
constexpr int32_t ItemRowBytes = 56;
constexpr int32_t UsageRowBytes = 116;
constexpr int32_t RoleUsageKind = 10;
}  // namespace cost_comparison

// The share routines of the process's cost items, which the object pages own and install: the
// one-time share and the indirect share of one 54-byte cost record, the 52-byte cost figures of
// the current process (from its role usage and role assignments), a resource's units, and the
// volume per year of a 421-byte process header. Without them the comparison refuses (status 1).
struct CostShareRoutines {
    int32_t (*addOneTimeShare)(const uint8_t* item, float* total) = nullptr;
    int32_t (*addIndirectShare)(const uint8_t* item, float* total, float volume, int32_t volumeUnit) = nullptr;
    void (*computeProcessFigures)(uint8_t* figures) = nullptr;
    float (*sumResourceUnits)(int32_t resourceKey) = nullptr;
    float (*volumePerYear)(const uint8_t* header) = nullptr;
};
void SetCostShareRoutines(const CostShareRoutines& routines);
bool IsCostShareRoutinesInstalled();

// A is the improved process, B the one it replaces. Kind 11 the net present value over A's payback
// months, kind 12 the monthly rate of return (0 when the saving or A's one-time cost is 0, or when
// the saving never repays that cost). 0; 1, with `out` 0, when a process cannot be opened or its
// header read, the kind is neither, or the share routines are not installed.
int32_t CompareProcessCosts(int32_t improved, int32_t kind, float* out, int32_t replaced);

// The process's cost rows of the kind (1-10) in a new block the caller frees: room for the records
// plus ten rows of 56 bytes (116 for kind 10). The row count; 0 and no block when the process cannot
// be opened, its header or its cost records cannot be read, the kind is not 1-10 or it has no rows.
int32_t LoadProcessCostRows(HGLOBAL* block, int32_t processKey, int32_t rowKind);

// A period unit (0 weeks, 1 days, 2 hours, 3 minutes, 4 seconds, 5 years, 6 months, 7 fortnights)
// as months: with `multiply` a per-unit quantity as per month (value x factor), else a period as a
// number of months (value / factor). Minutes, seconds and unknown units give 0.
float ConvertPeriodToMonths(float value, uint8_t unit, bool multiply);
// The sum over k = 1..n of 1 / (1 + r)^k, r the organisation's discount rate per month; 0 for n < 1.
long double DiscountFactorSum(int32_t months);
// The monthly rate at which n monthly amounts d have the present value f; 0 when n x d / f is
// below 1. Always ends.
long double SolveMonthlyReturnRate(long double saving, long double oneTimeCost, int32_t months);
