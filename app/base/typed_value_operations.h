// Arithmetic on typed field values as stored in repository records: whole numbers, numbers, texts,
// and the packed composites Duration_Type (float32 value, unit byte, int32 calendar; 9 bytes),
// Cost_Type (float32 money per unit, int32 currency, unit byte, int32 calendar; 13 bytes) and
// Value_Type (float32 money, int32 currency; 8 bytes). Durations are combined in working minutes
// through calendars, money in one currency through the exchange rates.
#pragma once

#include <cstdint>

// Operator codes of the typed-value operations.
namespace typed_operator {
constexpr int32_t Add = 0;
constexpr int32_t Subtract = 1;
constexpr int32_t Multiply = 2;
constexpr int32_t Divide = 3;
constexpr int32_t Take = 4;
}  // namespace typed_operator

constexpr int kDurationBytes = 9;
constexpr int kCostBytes = 13;
constexpr int kAmountBytes = 8;
constexpr int kCalendarBytes = 312;

// One operation: (operator, left value, right value, result). Both operands are copied first, so
// the result may be one of them. An operator a routine does not support leaves the result as it was.
using TypedOperation = void (*)(uint8_t op, const void* left, const void* right, void* result);

// The routine for a left and a right value kind (kinds 2 and 3 count as one), or null for a pair
// that has no operation.
TypedOperation TypedValueOperationMatrix(int32_t leftKind, int32_t rightKind);

void ConcatTextValues(uint8_t op, const void* left, const void* right, void* result);
void OperateIntInt(uint8_t op, const void* left, const void* right, void* result);
void OperateIntFloat(uint8_t op, const void* left, const void* right, void* result);
void OperateFloatInt(uint8_t op, const void* left, const void* right, void* result);
void OperateFloatFloat(uint8_t op, const void* left, const void* right, void* result);
void OperateIntDuration(uint8_t op, const void* left, const void* right, void* result);
void OperateIntCost(uint8_t op, const void* left, const void* right, void* result);
void OperateIntAmount(uint8_t op, const void* left, const void* right, void* result);
void OperateFloatDuration(uint8_t op, const void* left, const void* right, void* result);
void OperateFloatCost(uint8_t op, const void* left, const void* right, void* result);
void OperateFloatAmount(uint8_t op, const void* left, const void* right, void* result);
void OperateDurationInt(uint8_t op, const void* left, const void* right, void* result);
void OperateDurationFloat(uint8_t op, const void* left, const void* right, void* result);
void OperateCostInt(uint8_t op, const void* left, const void* right, void* result);
void OperateCostFloat(uint8_t op, const void* left, const void* right, void* result);
void OperateAmountInt(uint8_t op, const void* left, const void* right, void* result);
void OperateAmountFloat(uint8_t op, const void* left, const void* right, void* result);
// 0 and 1 give a Duration_Type, 3 a float32 in the first four bytes of the result, 4 the left operand.
void OperateDurationDuration(uint8_t op, const void* left, const void* right, void* result);
// 2 gives a Value_Type in the cost's currency.
void OperateDurationCost(uint8_t op, const void* left, const void* right, void* result);
void OperateCostDuration(uint8_t op, const void* left, const void* right, void* result);
// 0 and 1 give a Cost_Type, 3 a float32, 4 the left operand.
void OperateCostCost(uint8_t op, const void* left, const void* right, void* result);
// 0 and 1 give a Value_Type, 3 a float32, 4 the left operand.
void OperateAmountAmount(uint8_t op, const void* left, const void* right, void* result);

// A duration (kind 7), cost rate (8) or amount (9) in its stored form rewritten in place in the
// organisation's default time unit, calendar and currency (a unit above 3 counts as the default
// unit); other kinds stay as they are.
void ConvertToOrganisationUnits(int32_t kind, uint8_t* value);

// Fills the 312-byte buffer with the calendar whose id is in its first 32 bits, or calendar 1
// when that one is missing; the buffer's other bytes stay as they were when neither exists.
void ReadCalendarOrFirst(uint8_t* calendar);
// Working minutes of a duration (value and unit) under the calendar record.
long double TypedDurationToMinutes(float value, int32_t unit, const uint8_t* calendar);
// The minutes expressed in the unit under the calendar (0 for a unit without minutes).
long double MinutesToLagUnit(long double minutes, int32_t unit, const uint8_t* calendar);
// A value per minute expressed per unit under the calendar.
long double PerMinuteToLagUnit(long double perMinute, int32_t unit, const uint8_t* calendar);

// Working hours of a year under a calendar record, which durations and costs in years need. The
// object dialogs install it; until then a year has no working minutes (conversions give 0).
using WorkingHoursPerYearRoutine = double (*)(const uint8_t* calendar);
void SetWorkingHoursPerYearHook(WorkingHoursPerYearRoutine routine);
bool IsWorkingHoursPerYearHookInstalled();
