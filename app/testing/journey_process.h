// The process a new user draws on the journey ("Traitement commande"): two tasks, the decision
// "En stock ?" at 70/30 (its percentages where a task keeps its durations, as the decision dialog
// stores them), two stops and an annotation, joined as the editor joins them; records only.
#pragma once

#include <cstdint>

struct JourneyProcess {
    int32_t id = 0;
    static constexpr int32_t kEntry = 1;     // task "Saisir commande": elapsed 2 h, working 1 h
    static constexpr int32_t kShipping = 2;  // task "Preparer envoi": elapsed 4 h, working 2 h
    static constexpr int32_t kDecision = 3;  // "En stock ?": Yes 70 to the second task, No 30 to a stop
    static constexpr int32_t kStops[2] = {4, 5};
    static constexpr int32_t kAnnotation = 6;  // "Livraison sous 48 h"
};

// Fills the open process `id` (made current) with the journey's elements and links; a failed record
// add fails the calling test.
JourneyProcess FillJourneyProcess(int32_t id);
