// The message protocol of the simulation elements: the per-key state an element keeps
// (JobStateRecord), the message a wave carries from element to element, the pending messages the
// view runs, the branch choices of a case enumeration, and the join rule over an element's inputs.
//
// A wave starts when something hands a message to one element (HandleMessage) and ends when both
// pending lists of the view are empty. Along a link a message is delivered at once (ReceiveMessage);
// an element whose inputs are joined posts a message to itself, which the view runs later.
#pragma once

#include <cstdint>
#include <vector>

class CSimElement;
class CSimDecision;
class CSimPhi;

namespace sim_kind {
constexpr int32_t MarkExpansion = 22;
constexpr int32_t LayOutExpansion = 23;
constexpr int32_t ResetForRun = 31;
constexpr int32_t Renumber = 39;
constexpr int32_t DisplaySettings = 89;
constexpr int32_t EnumerateChoices = 110;
constexpr int32_t AssignBranches = 111;
constexpr int32_t ForgetCaseData = 112;
constexpr int32_t ShowCase = 113;
constexpr int32_t WriteCase = 114;
constexpr int32_t AssignBypassed = 117;
constexpr int32_t LeaveCaseView = 151;
constexpr int32_t NumberPhiMarkers = 152;
constexpr int32_t DrawConnectors = 190;
constexpr int32_t RearmLoop = 222;
constexpr int32_t RearmLoopStart = 444;
constexpr int32_t ProbeGoTo = 333;
}  // namespace sim_kind

namespace sim_status {
constexpr int32_t None = 0;
constexpr int32_t Reached = 6;
constexpr int32_t Bypassed = 7;
constexpr int32_t Rearm = 9;
constexpr int32_t WeakBypass = 18;
constexpr int32_t ReachedSecond = 26;
constexpr int32_t BypassedSecond = 27;
}  // namespace sim_status

namespace sim_state {
constexpr uint8_t Initial = 1;
constexpr uint8_t LaidOut = 2;
constexpr uint8_t Reached = 6;
constexpr uint8_t Bypassed = 7;
constexpr uint8_t BypassedSecond = 27;
constexpr uint8_t ReadyToAct = 62;
constexpr uint8_t Held = 72;
}  // namespace sim_state

// The state of one element for one key (a job, or one wave).
struct JobStateRecord {
    static constexpr int32_t kInputs = 200;

    explicit JobStateRecord(int32_t k) : key(k) {}

    int32_t key;
    uint8_t state = sim_state::Initial;
    uint8_t inputs[kInputs] = {};  // one per incoming link, in the order of the incoming list
    uint8_t shownOnce = 0;         // put into the case diagram (113), or case records written (114)
    int32_t passCounter = 0;       // selects the clone: 0 the element itself, n clone n
    int32_t flowValues[2] = {0, 0};
};

// One entry of a choice list: which branch of which decision reaches an element.
struct BranchChoice {
    CSimDecision* decision = nullptr;  // none for the leader
    int32_t branchIndex = 0;
    uint8_t status = 0;
    CSimPhi* targetPhi = nullptr;
    uint8_t backLink = 0;

    bool operator==(const BranchChoice& o) const {
        return decision == o.decision && branchIndex == o.branchIndex && status == o.status && targetPhi == o.targetPhi;
    }
};
using BranchChoiceList = std::vector<BranchChoice>;

// What a message carries besides kind and status: a choice list, a phi, or a value, by kind.
struct SimMessageData {
    BranchChoiceList* choices = nullptr;
    CSimPhi* phi = nullptr;
    int32_t value = 0;
};

struct SimMessage {
    CSimElement* sender = nullptr;  // none for the first message of a wave
    JobStateRecord* context = nullptr;
    int32_t kind = 0;
    int32_t status = 0;
    SimMessageData data;
};

struct PendingSimMessage {
    CSimElement* sender = nullptr;
    JobStateRecord* context = nullptr;
    int32_t kind = 0;
    int16_t status = 0;
    SimMessageData data;
    CSimElement* target = nullptr;
};

// The join of the inputs of a record over `inputCount` incoming links: 0 while an input is still
// empty; otherwise 6 when any arrived reached, else 7 or 27 as they arrived bypassed.
int32_t JoinInputs(const JobStateRecord& record, int32_t inputCount);
