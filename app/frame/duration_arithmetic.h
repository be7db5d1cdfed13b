// Duration arithmetic in working time: the operation on two packed Duration_Type values (float32
// value, unit byte, calendar id) that the libraries reach through the registered duration routine,
// and the unit conversions under a calendar that it uses.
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
constexpr int kCalendarBytes = 312;

// Fills the 312-byte buffer with the calendar whose id is in its first 32 bits, or calendar 1
// when that one is missing; the buffer's other bytes stay as they were when neither exists.
void ReadCalendarOrFirst(uint8_t* calendar);
// Working minutes of a duration (value and unit) under the calendar record.
long double TypedDurationToMinutes(float value, int32_t unit, const uint8_t* calendar);
// The minutes expressed in the unit under the calendar (0 for a unit without minutes).
long double MinutesToLagUnit(long double minutes, int32_t unit, const uint8_t* calendar);
// The operation on two durations: 0 and 1 give a Duration_Type, 3 a float32 in the first four
// bytes of the result, 4 the left operand; both operands are copied first, so the result may be
// one of them. Other operators leave the result unchanged.
void OperateDurationDuration(int32_t op, const uint8_t* left, const uint8_t* right, uint8_t* result);
