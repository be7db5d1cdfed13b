// The goal sheet (dialog code 18 with kind 0, 4 or 6): the policies, goals and issues of the
// procedure table, one kind per run, with their organisation units or processes and, for policies,
// their business rules, on the property sheet template. Pages: General, Associations and, for
// policies, Business Rules.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One link record as its table stores it (the association links of table 84 and the rule links of
// table 79 share the layout: key, record key, linked key, link kind byte 16).
using GoalLinkRecord = std::array<uint8_t, 38>;

// Runs the sheet modally on the records of `kind` (0 policies, 4 goals, 6 issues); `key` above 0 is
// shown at once.
void RunGoalSheet(HWND owner, int32_t key, int32_t kind);

