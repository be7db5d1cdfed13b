// The decision links of a process (table 41): which choice of a decision an element stands for,
// with its percentage. The decision dialogs and the process data dialog keep them with the elements.
#pragma once

#include <cstdint>

// Adds the decision links (table 41) of a decision (kind 8: its Yes and No choices, flag 0) or of a
// choice element (kind 12, flag set); other kinds add nothing. 0 or the failed status.
int32_t AddDecisionLink(const uint8_t* element, int32_t single);
// Deletes every decision link of the element; the status of the last deletion, 0 for none.
int32_t DeleteDecisionLinks(int32_t elementKey);
