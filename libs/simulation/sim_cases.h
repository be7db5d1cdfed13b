// The case records of a case enumeration and the choice lists that carry branch choices through a
// wave. A case record keeps, per position of the view's decision list (at most 350), the branch
// the case takes there (branch + 1; 0 none yet), and its probability while it is enumerated.
#pragma once

#include "libs/simulation/sim_messages.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CSimPhi;

struct SimCaseRecord {
    static constexpr size_t kBytes = 368;
    static constexpr int32_t kPositions = 350;

    float probability = 0;
    uint8_t splitFlag = 0;  // set when a decision is assigned again on a later pass
    int32_t number = 0;
    uint8_t elementByte = 0;
    int32_t elementValues[2] = {0, 0};
    std::array<uint8_t, kPositions> choices{};

    // The 368-byte record of the cases file.
    void Store(uint8_t* out) const;
    static SimCaseRecord Load(const uint8_t* in);
    // A new case split off this one: probability, flag, number and choices taken over, the element
    // fields cleared.
    SimCaseRecord SplitCopy() const;
};

// Adds every incoming choice not yet in the list; of two or more choices without decision the
// second is removed.
void MergeChoices(BranchChoiceList& list, const BranchChoiceList* incoming);
// Appends every incoming choice with the phi as its target phi.
void CopyChoices(BranchChoiceList& list, const BranchChoiceList* incoming, CSimPhi* phi);
