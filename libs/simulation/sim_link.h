// The connectors of a simulated process (CSimLink, on the kit's link element) and the phis that
// travel on them (CSimPhi, a kit element of its own without the message slots). A link keeps a
// copy of its connector record, its target key (which also keys a decision's branches), its lag,
// the phi at its target side, and the marks the expanded-process diagram gives it; the decision
// links of a case enumeration are links between decision bases without a connector record.
#pragma once

#include "libs/simulation/sim_messages.h"

#include "shared/diagramkit/kit_element.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CSimulationView;
class CSimElement;
class CSimProcess;
class CSimCalendar;

constexpr size_t kPhiUseRecordBytes = 126;
constexpr size_t kConnectorRecordBytes = 137;
// A link ends at most this many times at one element: the job flow keeps an element's arrival
// index in a signed byte and its inputs in 200 bytes.
constexpr int32_t kMostIncomingLinks = 127;

class CSimPhi : public CKitElement {
public:
    CSimPhi(CSimulationView* view, CKitShape* shape, const uint8_t* phiUseRecord, CSimProcess* owner);

    int32_t TypeId() override { return 6; }
    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override;
    void CollectLabels(CKitGrid* grid, float row, float column, CKitLabelLayer& layer) override;
    KitExtent Extent() override;
    KitExtent PortExtent(CKitLinkElement* link, int32_t side) override;

    // A copy for a clone in a case diagram: the record, display values, markers and texts, its copy
    // flag set.
    std::unique_ptr<CSimPhi> Copy() const;
    int32_t phiKey() const;

    CSimulationView* view;
    CSimProcess* owner;
    std::array<uint8_t, kPhiUseRecordBytes> record{};
    std::string displayName;
    std::string texts[2];
    uint8_t caseMarker = 0;
    uint8_t inMarker = 0;
    uint8_t outMarker = 0;
    uint8_t copyFlag = 0;
    uint8_t expansionByte = 1;
    uint8_t displayFlag = 1;
    HBITMAP picture = 0;  // its phi type's picture (the view's); 0 for the default one
};

// Two phis are equal when they are one object, or when their phi-use records name the same phi
// key, number text and case character.
bool EqualPhis(const CSimPhi* a, const CSimPhi* b);

class CSimLink : public CKitLinkElement {
public:
    // A connector with its record (137 bytes; null for a decision link).
    CSimLink(CSimulationView* view, CSimElement* source, CSimElement* target, const uint8_t* connectorRecord);
    ~CSimLink() override;

    // Calls the target's ReceiveMessage; a process element gets the link's phi as data.
    bool Deliver(SimMessage& message, SimMessageData data);
    // which 0 sets both marks, 1 the first, 2 the second.
    void SetMarks(int32_t which, CKitObject* first, CKitObject* second);
    void Show() { visible = 1; }
    void Hide() { visible = 0; }
    // 0 when the mark is the second mark and differs from the first; else, leaving a yes/no
    // decision, 2 for the no answer and 1 for any other; 0 for links leaving anything else.
    int32_t YesNoExit(const CKitObject* mark) const;
    bool IsSecondMark(const CKitObject* mark) const { return mark == marks[1] && mark != marks[0]; }
    bool IsDecisionLink() const { return caseStatus != 0; }

    CSimElement* sourceElement() const;
    CSimElement* targetElement() const;

    CSimulationView* view;
    CSimPhi* phi = nullptr;        // the phi at the target side
    CSimPhi* sourcePhi = nullptr;  // a decision link's second phi
    CKitObject* marks[2] = {nullptr, nullptr};
    int32_t targetKey = 0;
    float lag = 0;
    uint8_t lagUnit = 0;
    CSimCalendar* lagCalendar = nullptr;
    int32_t runTargetIndex = -1;  // among its target's incoming connectors, found when a run is set up
    std::array<uint8_t, 136> connectorRecord{};
    uint8_t recordTail = 0;
    bool hasRecord = false;
    int32_t caseStatus = 0;
    int32_t branchIndex = 0;  // of a decision link
    uint8_t markFlag = 1;
    uint8_t branchAnswer = 255;
    uint8_t backLink = 0;
    bool addedByExpansion = false;  // joins an element to its expansion node; no record of its own
    bool replacedBySplit = false;   // a decision's connector without phi that connectors per phi replaced
};

// Counts every connector made or deleted in the program: a run's copies of the connectors hold
// while it stands where it stood when they were made.
uint64_t SimLinkChanges();

// A connector for the loading: none, with a message to the user, when the target has its most
// incoming links already.
CSimLink* MakeSimLink(CSimulationView* view, CSimElement* source, CSimElement* target, const uint8_t* connectorRecord);
