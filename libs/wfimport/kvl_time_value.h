// A duration or time span of the KVL text as the import reads it: the counts of a time clause
// (years down to seconds) or one of the two special forms, folded into one value and one unit of
// the main program.
#pragma once

#include <cstdint>

class CParseNode;

// Unit codes of the main program, and the import's own codes for "no value" and the special forms.
namespace kvl_time_unit {
constexpr uint8_t Weeks = 0;
constexpr uint8_t Days = 1;
constexpr uint8_t Hours = 2;
constexpr uint8_t Minutes = 3;
constexpr uint8_t Seconds = 4;
constexpr uint8_t NotSet = 10;
constexpr uint8_t Forever = 11;
constexpr uint8_t Never = 12;
}  // namespace kvl_time_unit

struct KvlTimeValue {
    int32_t years = 0;
    int32_t months = 0;
    int32_t weeks = 0;
    int32_t days = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    uint8_t specialForm = 0;  // 0 none, 1 FOREVER, 2 NEVER
    int32_t value = 0;
    uint8_t unit = kvl_time_unit::NotSet;
};

KvlTimeValue InitTimeValue();
// Reads the counts or the special form of a time clause node (its count list 943 with the counts
// 948 to 954 in list 947, or 944 / 945).
void ReadTimeClause(KvlTimeValue& value, const CParseNode* clause);
// Folds the counts into value and unit and answers the unit. One rule for every combination: a
// month is 30 days and a year 365 days; the unit is the finest one given (weeks only when nothing
// but weeks is given). A value of 999999 or more is made coarser down to weeks. The result is always
// a unit of the main program (0 to 4), or 10 / 11 / 12.
uint8_t FoldTimeValue(KvlTimeValue& value);
// A time clause node read and folded.
KvlTimeValue FoldedTime(const CParseNode* clause);
