// The plain members of the element family: Task, External Process (also for process references),
// External Entity, Stop and Choice. They differ from the common element in their geometry, the
// texts they build when they are made, and, for the Choice, in how it passes the waves on.
#pragma once

#include "libs/simulation/sim_element.h"

#include <string>

class CSimTask : public CSimElement {
public:
    CSimTask(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner);
    KitExtent Extent() override { return KitExtent{0.24f, 0.35f, 0.52f, 0.32f}; }
    KitExtent PortExtent(CKitLinkElement* link, int32_t side) override;

    std::string timeText;  // "E: ..." elapsed and "W:..." working duration, one line each
};

class CSimExternalProcess : public CSimElement {
public:
    CSimExternalProcess(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner);
    KitExtent Extent() override { return KitExtent{0.2f, 0.35f, 0.53f, 0.26f}; }

    std::string durationText;
};

class CSimExternalEntity : public CSimElement {
public:
    CSimExternalEntity(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner)
        : CSimElement(view, shape, record, owner, sim_type::ExternalEntity) {}
    KitExtent Extent() override { return KitExtent{0.2f, 0.35f, 0.53f, 0.26f}; }
};

class CSimStop : public CSimElement {
public:
    CSimStop(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner)
        : CSimElement(view, shape, record, owner, sim_type::Stop) {}
    KitExtent Extent() override { return KitExtent{0.3f, 0.35f, 0.37f, 0.3f}; }
};

class CSimChoice : public CSimElement {
public:
    CSimChoice(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owner);
    KitExtent Extent() override { return KitExtent{0.4f, 0.4f, 0.19f, 0.19f}; }
    bool HandleMessage(SimMessage& message) override;

    std::string valueText;  // its probability, "%3.3f"

private:
    // Wave 23 through a Choice: the decision's links past it, then its own links.
    void RouteExpansion(SimMessage& message);
};

// The two duration texts of the element labels.
std::string TaskTimeText(const ElementRecord& record);
std::string ExternalProcessDurationText(const ElementRecord& record);
