// CSimElement: the simulation element that every shape of a simulated process becomes, on the kit's
// element base, with the interface of the message waves (slots 31 to 38 after the kit's 0 to 30):
// it keeps its repository record, its per-key JobStateRecords, the branch choices that reach it
// during a case enumeration, and its clones in a case diagram. The classes of the family (one per
// diagram kind, sim_element_kinds.h, sim_decision.h, sim_goto.h, sim_process.h) change what they
// must; other code asks the type id, never the class. The type id is the element's own, fixed when it
// is made: every event of a run asks it, and the answer is a load, not a virtual call.
#pragma once

#include "libs/simulation/sim_messages.h"
#include "libs/simulation/sim_time.h"

#include "shared/diagramkit/kit_element.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSimulationView;
class CSimCalendar;
class CSimLink;
class CSimPhi;
class CSimProcess;
class CKitGrid;
struct SimRequirement;  // service_times.h

namespace sim_type {
constexpr int32_t Element = 0;
constexpr int32_t Task = 1;
constexpr int32_t ExternalProcess = 3;
constexpr int32_t Process = 4;
constexpr int32_t ExternalEntity = 5;
constexpr int32_t Phi = 6;
constexpr int32_t Decision = 8;
constexpr int32_t GoTo = 10;
constexpr int32_t Stop = 11;
constexpr int32_t Choice = 12;
constexpr int32_t ExpansionNode = 22;
}  // namespace sim_type

constexpr size_t kElementRecordBytes = 667;
using ElementRecord = std::array<uint8_t, kElementRecordBytes>;

class CSimElement : public CKitElement {
public:
    CSimElement(CSimulationView* view, CKitShape* shape, const ElementRecord& record, CSimProcess* owningProcess,
                int32_t typeId = sim_type::Element);
    ~CSimElement() override;

    // Kit slots.
    int32_t TypeId() final { return typeId_; }
    // The shape in its kind's fill, the labels, and a Task's activity while a simulation is shown.
    void DrawInCell(HDC dc, CKitGrid* grid, float row, float column) override;
    void CollectLabels(CKitGrid* grid, float row, float column, CKitLabelLayer& layer) override;
    CKitObject* OwningProcessElement() override;
    void MarkLinkExpansion(CKitLinkElement* link, CKitObject* mark, int32_t which) override;

    // The simulation's slots.
    virtual JobStateRecord* FindJobStateRecord(int32_t key);
    virtual int32_t IncomingLinkIndex(CKitLinkElement* link);
    virtual bool ReceiveMessage(SimMessage& message, CSimLink* link, SimMessageData data);
    virtual bool HandleMessage(SimMessage& message);
    virtual void SendToSuccessors(SimMessage& message);
    // Invalidates the element's area in the view's diagram window while animation shows it:
    // mode 0 the shape, 1 a quarter-deep strip of the cell, 2 a strip three quarters deep.
    virtual void RefreshElement(uint8_t mode);

    // The record of the key, made (state 1, inputs 0) when missing.
    JobStateRecord* EnsureJobStateRecord(int32_t key);
    void DeleteJobStateRecords() { jobStates_.clear(); }
    // Whether the element is done with the key: no record for it, or its record reached or bypassed.
    bool IsJobStateSettled(int32_t key);
    int32_t JobStateCount() const { return static_cast<int32_t>(jobStates_.size()); }
    // The join of the record over this element's incoming links.
    int32_t Join(const JobStateRecord& record);
    // Posts a message to this element with its own record as context.
    void Post(CSimElement* sender, JobStateRecord* own, int32_t kind, int32_t status, SimMessageData data);
    // The element for pass n: itself for 0, else clone n (none when missing).
    CSimElement* GetClone(int32_t n);
    // A new element of the same kind from the record, keyed 10000 above, that knows this one as its
    // origin, with a phi copy per phi-carrying outgoing link.
    CSimElement* CloneElement();
    // The case data of a wave: job states, choice lists, clones with their phi copies.
    void ForgetCaseData();

    int32_t IncomingCount();
    int32_t OutgoingCount();
    CSimLink* IncomingLink(int32_t i);
    CSimLink* OutgoingLink(int32_t i);

    CSimulationView* view() const { return view_; }
    CSimProcess* owningProcess() const { return owningProcess_; }
    void setOwningProcess(CSimProcess* p) { owningProcess_ = p; }
    int32_t key() const;
    uint8_t kind() const;

    ElementRecord record{};
    std::string displayName;  // the record's name, then " " and its number text unless "00"
    CSimCalendar* calendar = nullptr;
    std::vector<SimRequirement*> requirements;
    int32_t sequenceNumber = 0;
    int32_t concurrencyLimit = 0;
    int32_t instanceCount = 0;
    float durationFactor = 1;
    // Start rule of a task: a recurrence (1 yearly, 2 monthly, 3 daily, 4 weekly; 0 none) and its
    // pattern, asked for the next allowed start.
    uint8_t startRuleKind = 0;
    char startRulePattern[8] = "";
    std::array<uint8_t, 58> activityData{};
    std::string mainResourceName;  // the name of the resource of its main role, when it needs it
    uint8_t inProgress = 0;
    uint8_t highlighted = 0;  // its shape is highlighted in the drawn diagram
    bool incomingRefused = false;  // more incoming links were offered than it takes
    // Run counters and totals, reset by message 31.
    int32_t waiting = 0, ready = 0, inService = 0, waitingForResources = 0, completed = 0;
    int32_t heldResources[3] = {0, 0, 0};
    float serviceTime = 0, offHoursTime = 0, resourceWaitTime = 0, readyTime = 0, resourceCost = 0;
    int32_t queueSamples = 0, longestQueue = 0;
    float meanQueue = 0, meanQueueSeconds = 0;
    SimMoment lastSampleTime{};  // when the queue was last sampled, with its seconds
    uint8_t firstStart = 0;
    SimTime firstStartTime{}, lastCompletionTime{};
    // A throughput's span runs from the run's first start of a visit here to its last completion.
    void NoteStart(const SimTime& at) {
        if (!firstStart) {
            firstStart = 1;
            firstStartTime = at;
        }
    }
    void NoteCompletion(const SimTime& at) {
        ++completed;
        lastCompletionTime = at;
    }
    int32_t lastQueueLength = 0;
    int32_t enteredHead = -1, enteredTail = -1, arrivalHead = -1, arrivalTail = -1;
    // The run's copy of its outgoing connectors and its count of incoming ones, made when a run is
    // set up: the diagram's lists are reached through locked blocks, and every job passes them.
    // A run uses them while the counts still agree with the lists.
    std::vector<CSimLink*> runOutgoing;
    int32_t runIncomingCount = -1;

    // Case data.
    std::unique_ptr<BranchChoiceList> choiceList;
    CSimElement* cloneOrigin = nullptr;
    std::vector<std::unique_ptr<CSimElement>> clones;
    std::vector<std::unique_ptr<CSimPhi>> phiCopies;
    int32_t shownNumber = 0;  // the view's shown counter when the element entered the case diagram
    int32_t shownCount = 0;   // passes shown in the current case
    int32_t writtenKey = 0;   // its key in a generated case process, 0 when it writes none
    int32_t activityKey = 0;

protected:
    // The receive and handle of a kind that every element shares.
    bool ReceiveShowCase(SimMessage& message, CSimLink* link, SimMessageData data, int32_t input);
    bool HandleShowCase(SimMessage& message, bool keepSender);

private:
    const int32_t typeId_;
    CSimulationView* view_;
    CSimProcess* owningProcess_;
    std::vector<std::unique_ptr<JobStateRecord>> jobStates_;
};

// Whether the element is a Choice; false for none.
inline bool IsChoice(CSimElement* element) { return element != nullptr && element->TypeId() == sim_type::Choice; }
// Whether the element is an Initial or Final Task (an expansion node); false for none.
inline bool IsExpansionNode(CSimElement* element) {
    return element != nullptr && element->TypeId() == sim_type::ExpansionNode;
}

// The display name of an element record: the name trimmed, then " " and the number text unless "00".
std::string ElementDisplayName(const ElementRecord& record);
