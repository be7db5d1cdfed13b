// The walk of an element's outgoing connectors in the order the job flow uses, for the run's two
// sources that pass jobs on (the job flow and the routing elements).
#pragma once

#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_run.h"

template <class Visit>
void CSimRun::forOutgoingInFlowOrder(CSimElement* e, Visit visit) {
    const int32_t n = e->OutgoingCount();
    // The run's copies, once they are seen to stand, serve each connector for as long as no connector
    // is made or deleted (asked again for each: one counter); else the diagram's list does.
    const bool copies = linksCopied() && static_cast<int32_t>(e->runOutgoing.size()) == n;
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < n; ++i) {
            CSimLink* link = copies && linksCopiedAt_ == SimLinkChanges() ? e->runOutgoing[static_cast<size_t>(i)]
                                                                          : e->OutgoingLink(i);
            if (link && IsExpansionNode(link->targetElement()) == (pass == 1)) visit(link);
        }
}
