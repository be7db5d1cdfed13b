// Go To elements. A Go To without outgoing connectors (role 0) jumps back to the Go To target of
// its process with the same target text (role 1, a Go To without incoming connectors). At loading
// each Go To probes its candidate targets (wave 333); a target whose probe comes back along the
// links becomes a confirmed partner, and the waves then pass from the Go To to its partners as if
// a link joined them. A case passes round such a loop at most 20 times per incoming link.
#pragma once

#include "libs/simulation/sim_element.h"

#include <vector>

class CSimGoTo : public CSimElement {
public:
    static constexpr int32_t kMostLoopPasses = 20;

    CSimGoTo(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner);

    KitExtent Extent() override { return KitExtent{0.37f, 0.37f, 0.2f, 0.2f}; }
    bool ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) override;
    bool HandleMessage(SimMessage& message) override;
    void SendToSuccessors(SimMessage& message) override;
    // Along every outgoing link (the link's value as data); a Go To also posts to its targets,
    // candidates first.
    virtual void SendToPartners(SimMessage& message);

    // The four characters that pair a Go To with its targets.
    std::string TargetText() const;

    uint8_t role = 0;  // 0 Go To, 1 Go To target
    std::vector<CSimGoTo*> candidates;
    std::vector<CSimGoTo*> confirmed;
    bool closedMark = false;
    bool confirmedHidden = false;
};

// Makes each Go To and each target of the same process element with the same target text
// candidates of each other.
void FindGoToCandidates(CSimulationView* view);
// Probes the Go To's candidate targets and confirms those whose probe comes back to it.
void PairGoTo(CSimGoTo* goTo);
