// The durations an element of a process (table 15) carries by its kind. A decision or a choice keeps
// its percentages where a task keeps its durations and takes no time; an annotation is a text on the
// diagram, no step of the flow, and carries none; every other kind carries the durations it stores.
#pragma once

#include <cstdint>

namespace records::element_record {

enum class CarriedDurations { Stored, Zero, None };

constexpr CarriedDurations DurationsOfKind(uint8_t elementKind) {
    if (elementKind == 8 || elementKind == 12) return CarriedDurations::Zero;
    return elementKind == 13 ? CarriedDurations::None : CarriedDurations::Stored;
}

}  // namespace records::element_record
