// The process element (a Process shape, and the top process of a simulation) and the two
// expansion nodes that wrap its expanded sub-process, the Initial Task and the Final Task. This is
// the part the message waves use: the called process, the diagrams it is laid out in, and the
// nodes' own receive, handle and send. Loading and expanding the called process, its ports and
// its job flow come with the runs.
#pragma once

#include "libs/simulation/sim_element.h"

#include <memory>
#include <vector>

class CKitGrid;
class CSimLink;
class CSimPhi;

// A port of a process element: an inner connector of its expansion (leaving the Initial Task for an
// entry, ending at the Final Task for an exit) joined to a connector of the process around it that
// ends at (entry) or leaves (exit) the element.
struct SimPort {
    CSimLink* inner = nullptr;
    CSimLink* outer = nullptr;
};

class CSimProcess : public CSimElement {
public:
    CSimProcess(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owningProcess);
    ~CSimProcess() override;

    KitExtent Extent() override { return KitExtent{0.3f, 0.3f, 0.4f, 0.4f}; }
    KitExtent PortExtent(CKitLinkElement* link, int32_t side) override;
    // Waves pass through the expansion by its ports: one arriving over a connector of the process
    // around goes on along the inner connector of every entry port of that connector, one leaving
    // the expansion (handed on by its Final Task) along the outer connector of every exit port of
    // that inner connector. The marking wave (22) joins at the element itself and goes on from it,
    // and also enters the expansion by the entry ports.
    // Without ports (not built yet) nothing passes.
    bool ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) override;
    // What the loading and the display settings tell every process: its children renumber their
    // incoming connectors (39), its connectors take the view's pens' colours, the highlight one where
    // the connector's key is the message's status (89), its connectors' phis take the names of their
    // states (111), its decisions number their phi markers (152), its connectors are drawn into its
    // own grid (190). Other kinds as every element.
    bool HandleMessage(SimMessage& message) override;

    // The view's expanded diagram while the expansion is shown; none otherwise.
    CKitGrid* ExpandedGrid();
    // The laid-out diagram of the process: its own grid, or that of the process above it.
    CKitGrid* MainLayoutGrid();

    int32_t processId = 0;
    uint8_t openedHere = 0;
    CSimElement* initialTask = nullptr;
    CSimElement* finalTask = nullptr;
    std::unique_ptr<CKitGrid> ownGrid;  // the top process's laid-out diagram
    int32_t expansionShown = 1;
    uint8_t closed = 0;
    int32_t arrivals = 0;
    // What loading made of the called process: its elements with the two expansion nodes, the
    // phis it owns and its connectors.
    std::vector<CSimElement*> children;
    std::vector<std::unique_ptr<CSimPhi>> phis;
    std::vector<CSimLink*> connectors;
    CSimLink* finalTaskLink = nullptr;  // made by the loading of the process above it
    int32_t elementCount = 0;
    std::vector<SimPort> entryPorts, exitPorts;
    // The process's instance rows (table 64), table-22 rows, transactions (23) and their
    // accounting entries (24) as loaded: a process generated from a case takes copies of them.
    std::vector<std::vector<uint8_t>> keptInstances, keptTable22, keptTransactions, keptEntries;

    // Joins the expansion's connectors to the element's own by phi: a connector without phi to every
    // one without, one with a phi to each carrying an equal phi, or to those without when none does.
    // A phi leaving the element that nothing inside carries to the Final Task passes through: a
    // connector from the Initial Task to the Final Task carries it, fed by one from the owning
    // process's Initial Task to the element (each made once).
    void BuildPorts();
    // The number of further passes of a job through the expansion (instance count - 1).
    int32_t Repeats() const { return instanceCount > 0 ? instanceCount : 0; }

private:
    void makePassThroughs();
};

// The Initial Task of an expansion: the entry every wave of the sub-process starts from.
class CSimInitialTask : public CSimElement {
public:
    CSimInitialTask(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner)
        : CSimElement(view, shape, record, owner, sim_type::ExpansionNode) {}
    bool ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) override;
    bool HandleMessage(SimMessage& message) override;
    void SendToSuccessors(SimMessage& message) override;
};

// The Final Task of an expansion: what reaches it leaves through its process element.
class CSimFinalTask : public CSimElement {
public:
    CSimFinalTask(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner)
        : CSimElement(view, shape, record, owner, sim_type::ExpansionNode) {}
    bool ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data) override;
    bool HandleMessage(SimMessage& message) override;
};
