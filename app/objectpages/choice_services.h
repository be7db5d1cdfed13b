// What the host services use of the object property pages' record helpers: the paired procedure
// record of a process (table 80) and the Yes and No choices of a new binary decision (table 47).
#pragma once

#include <cstdint>

// Among the table-80 records whose process (index field 5) is the key, the id of the last one
// found whose id differs from `id`; 0 when none, for key 0, or when the table cannot be locked.
int32_t FindPairedRecordId(int32_t key, int32_t id);
// Adds the choices "Yes" (outcome 1, the Yes percentage) and "No" (outcome 0) of the decision
// under the next free keys; the status of the first failing write, else of the second.
int32_t AddYesNoChoices(int32_t decisionKey, int32_t yesPercentage, int32_t noPercentage);
