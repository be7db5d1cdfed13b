// Exports and value layouts of the typed-value library (Quantel): the host-services window it asks
// for records, the value kinds and time units shared with the main program's field kinds, and the
// packed records of durations, costs and amounts (the bytes of repository fields of kinds 7, 8, 9).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Stores the host-services window for the library's later requests; returns the same handle.
HWND SETCOMMWIN(HWND window);
// The window SETCOMMWIN stored (0 before).
HWND QuantelHostWindow();
}  // extern "C"

// Value kinds of typed fields.
namespace OruTypes {
constexpr int32_t String = 0;
constexpr int32_t Int = 1;
constexpr int32_t Float = 2;
constexpr int32_t Double = 3;
constexpr int32_t Date = 4;
constexpr int32_t Time = 5;
constexpr int32_t DateTime = 6;
constexpr int32_t Duration = 7;
constexpr int32_t Cost = 8;
constexpr int32_t Amount = 9;
constexpr int32_t Lag = 11;
}  // namespace OruTypes

// Time units of durations and lags; 7 (a fortnight) is the main program's own.
namespace LagUnit {
constexpr uint8_t Week = 0;
constexpr uint8_t Day = 1;
constexpr uint8_t Hour = 2;
constexpr uint8_t Minute = 3;
constexpr uint8_t Second = 4;
constexpr uint8_t Year = 5;
constexpr uint8_t Month = 6;
constexpr uint8_t Fortnight = 7;
}  // namespace LagUnit

// Duration_Type: float32 value, unit byte, int32 calendar id.
namespace Duration_Type {
constexpr int32_t kBytes = 9;
constexpr int32_t kValue = 0;
constexpr int32_t kUnit = 4;
constexpr int32_t kCalendar = 5;
}  // namespace Duration_Type

// Cost_Type: float32 money per unit, int32 currency id, unit byte, int32 calendar id.
namespace Cost_Type {
constexpr int32_t kBytes = 13;
constexpr int32_t kValue = 0;
constexpr int32_t kCurrency = 4;
constexpr int32_t kUnit = 8;
constexpr int32_t kCalendar = 9;
}  // namespace Cost_Type

// Value_Type: float32 money, int32 currency id (0 or less: the organisation's current currency).
namespace Value_Type {
constexpr int32_t kBytes = 8;
constexpr int32_t kValue = 0;
constexpr int32_t kCurrency = 4;
}  // namespace Value_Type
