// The cost figures of a process: the shares of its additional cost items, the time and cost of the
// process from the role assignments of its tasks, its volume per year, the totals of its
// sub-processes, and the role-usage records (table 86) that say how much of each role it uses.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A 54-byte record of table 86: a cost item of the cost page (byte 26 = 0) or a role-usage record
// of the details page (byte 26 = 1).
using CostRecordImage = std::array<uint8_t, 54>;
// A 56-byte record of table 64: a value the process gives to a data field.
using ProcessValueImage = std::array<uint8_t, 56>;

// The records the process pages edit while the process dialog is open: every cost record of table
// 86 and every value record of table 64 of the current process, in key order.
struct ProcessPageRecords {
    std::vector<CostRecordImage> costs;
    std::vector<ProcessValueImage> values;
};
ProcessPageRecords& ProcessPageRecordState();
void ResetProcessPageRecordsForTest();
// Fill the lists from the current process's tables, none left out; the status of the read (the
// list is empty after a failed one).
int32_t LoadProcessCostRecords();
int32_t LoadProcessValueRecords();
// Writes the cost list back to table 86: records whose key is no longer listed are deleted, listed
// ones updated, those with key 0 added under new keys (written into the list). 0, or the status of
// the first failed write, which ends the store.
int32_t StoreProcessCostRecords();

// Adds the one-time cost of the item's resource × number required × burden % to the total.
int32_t AddPercentCostShare(CostRecordImage item, float* total);
// Adds the item's resource rate × number required × burden %, per case of a process volume of
// `volume` per `volumeUnit` (low byte), to the total, in the current currency.
int32_t AddRoleCostShare(CostRecordImage item, float* total, float volume, int32_t volumeUnit);
// The units of a resource over all organisation units (table 4); 0 when none.
float SumResourceUnits(int32_t resourceKey);
// Over the role-usage records in the list: units × hours per year × % used.
void SumRoleUsageCapacity(float* out);
// Hours (float at 0), cost (float at 44) and its currency (int32 at 48) of the 52-byte figures
// from the role-usage records in the list and the role assignments of the current process.
void ComputeProcessCostTotals(uint8_t* figures);
// The process volume of the 421-byte header per year.
float ProcessVolumePerYear(const uint8_t* header);
// The role hours per year the process needs, as a percentage of those its listed roles offer: volume
// per year × the figures' process hours (float at 0) × 100 over SumRoleUsageCapacity; the
// numerator itself when that capacity is out of range (no role usage).
float ProcessBurdenPercentage(const uint8_t* header, const uint8_t* figures);
// Adds the calculated cost of each sub-process of the current process to `cost`, and that cost per
// task to `costPerTask`.
void SumSubProcessTotals(float* cost, float* costPerTask);

// The steps ComputeProcessTotals runs on the current process, x the yearly working hours.
// Brings the role-usage records in line with the role assignments; cost items stay. 0 or the status
// of the failed write that ended it.
int32_t UpdateRoleUsageRecords(float x);
// Copies of the role-usage records, in key order.
std::vector<CostRecordImage> CollectRoleUsageRecords();
// Adds a sub-process's role-usage records to the current process's: units add up for a role that
// is there, a new role comes in as a copy. 0 or the failed write's status.
int32_t MergeRoleUsageRecords(const std::vector<CostRecordImage>& records, float x);

// Hands the cost routines above to the process cost comparison of the calculation, which compares
// processes other than the one whose pages may be open: the figures of a process are computed from
// its own cost records, the pages' lists untouched.
void InstallCostShareRoutines();
