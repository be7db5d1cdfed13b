// A process of the export: the current process or a sub-process that it calls. To its caller it is
// an activity node (a process activity); to the export it holds its own graph: the nodes built
// from its elements, SOURCE and Sink (and the NOOP activity under the NOOP rule), the control links,
// and what the walk made of them (export activities and control connectors).
//
// Loading a process reads it while it is the host's current process and enters every sub-process
// it calls in the view's process list, which is loaded in order while it grows (breadth first). A
// process already on the calling chain is not entered again. A process the host will not open is
// left out: it gets no graph and is never written.
#pragma once

#include "libs/wfexport/kvl_graph.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKvlExportObjects;
class CKvlExportView;
class CKvlSpaceWindow;

// An index of the global container (table 109) with the data-field ids of its members in key order
// (table 110); a member the container does not hold is left out.
struct KvlGlobalIndex {
    int32_t id = 0;
    std::string name;  // at most 22 bytes, blanks trimmed
    std::vector<int32_t> members;
};

// One initial value of a container member (table 97): the container (0 input, 1 output, 2 global),
// the path's steps in step order as (member id, array index), and the value text of its last step.
struct KvlInitialValue {
    int32_t owner = 0;
    uint8_t side = 0;
    std::vector<std::pair<int32_t, int32_t>> steps;
    std::string value;
};

class CKvlProcess : public CKvlActivityNode {
public:
    // `element` is the 667-byte element record that calls the process (for the current process one
    // that the view makes up); `enclosing` the calling process, null for the current one.
    CKvlProcess(CKvlExportView* view, const uint8_t* element, CKvlProcess* enclosing);
    ~CKvlProcess() override;

    bool OnWalkForward(KvlGraphMessage* message) override;

    // Opens the process when the host has not (remembering that it did), reads its record, header
    // and settings, builds its graph with the host's current process switched to it and back, and
    // places its nodes from its diagram. Always false.
    bool LoadProcessGraph();
    // The graph from the process's elements and connector links; the status of the first failed
    // table read, else 0.
    int32_t BuildProcessGraph();
    // The node of an element, or null (it may change the record, and may enter a sub-process).
    CKvlActivityNode* CreateGraphNode(uint8_t* element);
    // True when the element calls this process or one that encloses it.
    bool IsSubProcessOnPath(const uint8_t* element) const;
    CKvlActivityNode* FindNodeByElementId(int32_t id) const;
    CKvlActivityNode* FindNodeByEngineName(const std::string& name) const;
    // The data item of a phi use, null for none (and for id 0).
    KvlDataItem* FindDataItemById(int32_t id) const;
    // A new data item with the same phi use and group numbers, entered in the process's data items;
    // null for none.
    KvlDataItem* CopyDataItem(const KvlDataItem* item);
    // The groups of the data items that pass a decision: the incoming ones numbered, then the
    // outgoing ones, then each incoming item takes the group of the first outgoing one like it.
    void NumberDecisionDataItems(CKvlActivityNode* decision);
    // Into the decision (`into`): a link without data item gets beside it, for every data item
    // leaving the decision, a link from the same source carrying a copy, and passes nothing itself;
    // out of it the mirror. True when a link was added.
    bool CarryDataThroughDecision(CKvlActivityNode* decision, bool into);
    // Positions from the diagram's shapes (host 1724).
    void PlaceNodesFromDiagram();
    // The NOOP rule: a messaging target above 14, the view's NOOP option, no TWCINTERNALNOOP yet.
    bool NoopRule() const;
    // The names of the activities that the walk reached but never forwarded (a loop).
    std::vector<std::string> UnforwardedNodes() const;
    // Drops the export activities and connectors (before the windows that show them go).
    void ReleaseExportGraph();
    // The call of a process the host would not open leaves the graph: each node that led into it
    // leads on to each node it led to (the incoming link's connector record, choice and branch
    // kept), so no activity is left hanging and none without a start.
    void LeaveOutCall(CKvlActivityNode* call);

    int32_t processId = 0;
    bool openedByExport = false;
    bool loaded = false;  // the host opened it and its elements were read
    bool refused = false;  // the host would not open it
    // The activities of a connected process that no connector touches: each would start with it.
    std::vector<std::string> unconnected;
    std::string name;
    uint8_t blockFlag = 0;  // exported inline as a block (never the current process)
    int32_t notesId = 0;
    CKvlSpaceWindow* window = nullptr;

    // The graph.
    std::vector<CKvlActivityNode*> activities;  // in creation order, with SOURCE, Sink and NOOP
    std::vector<std::unique_ptr<CKvlActivityNode>> ownedNodes;  // all of them but called processes
    std::vector<std::unique_ptr<KvlControlLink>> links;
    std::vector<std::unique_ptr<KvlDataItem>> dataItems;  // the phi uses in index order, then the copies
    int32_t nextLinkNumber = 1;  // the number of the next link made up
    CKvlActivityNode* source = nullptr;
    CKvlActivityNode* sink = nullptr;
    CKvlActivityNode* noop = nullptr;
    bool hasNoopActivity = false;

    // What the walk made of it.
    std::vector<std::unique_ptr<CKvlActivity>> exportActivities;
    std::vector<std::unique_ptr<KvlControlConnector>> exportConnectors;
    // Links that show data from SOURCE or into Sink in the window; no walk or writer reads them.
    std::vector<std::unique_ptr<KvlControlConnector>> exportDataConnectors;
    CKvlActivity* sourceExport = nullptr;
    CKvlActivity* sinkExport = nullptr;
    // The decisions, choices and data items as the process's window shows them.
    std::vector<std::unique_ptr<CKvlNodeFigure>> figures;

    // The process record and header.
    KvlStructure* inputContainer = nullptr;
    KvlStructure* outputContainer = nullptr;
    KvlStructure* globalContainer = nullptr;
    int32_t globalContainerId = 0;
    uint8_t globalContainerFlag = 0;
    std::string globalContainerText;
    int32_t organisationId = 0;
    int32_t categoryId = 0;
    int32_t roleId = 0;
    int32_t administratorId = 0;
    uint8_t audit = 0;
    uint8_t prompt = 0;
    uint8_t terminateOnError = 0;
    uint8_t dataFromInput = 0;
    uint8_t staffInherited = 0;
    float notificationDuration = 0;
    uint8_t notificationUnit = 0;
    int32_t notificationMember = 0;
    std::string validFrom;  // 14 digits, or empty
    bool hasSourceLink = false;
    bool hasSinkLink = false;
    bool hasSinkDataLink = false;
    std::vector<KvlGlobalIndex> globalIndexes;
    std::vector<KvlInitialValue> initialValues;
    // Pairs whose data connection maps no member.
    std::vector<std::pair<CKvlActivityNode*, CKvlActivityNode*>> unmappedPairs;

private:
    CKvlActivityNode* addNode(std::unique_ptr<CKvlActivityNode> node);
    CKvlActivityNode* makePseudoNode(KvlPseudoKind kind, const char* name, int32_t id, KvlStructure* container);
    KvlControlLink* addLink(CKvlActivityNode* from, CKvlActivityNode* to, const uint8_t* record, int32_t number);
    void readHeader();
    void readDataItems();
    // The data items through the decisions: numbered, then carried until a pass adds nothing.
    void passDataThroughDecisions();
    void readLinks(int32_t largestNumber);
    // The link carries the data item (or none), which takes its label from the link's choice.
    void carry(KvlControlLink* link, KvlDataItem* item);
    void collectBranches();
};

// The first record of table 94 for the element (when `elementId` is not 0) or for the process key:
// 28 setting bytes from offset 9 and 9 audit bytes from offset 37; every byte 10 when there is none.
// The staff assignments (table 66) and the further programs (table 21) of the process's activities.
void LoadStaffAssignments(CKvlProcess* process);
// The class, method and attributes that the business-object models of the view name for each
// activity (table 96), through the models' description queries.
void LoadObjectAnnotations(CKvlProcess* process);
void LoadActivityPrograms(CKvlProcess* process);
// The data connectors of the process's data connections (tables 70 and 71, texts of table 108).
// A member path longer than a connector keeps is refused with a message naming the activity.
void LoadDataConnectors(CKvlProcess* process);
// The initial values of the process's container members (table 97, texts of table 108) and the
// indexes of its global container (tables 109 and 110).
void LoadInitialValues(CKvlProcess* process);
void LoadGlobalContainerIndexes(CKvlProcess* process);
// Under the NOOP rule: the input-side steps of each initial value (owner keys 1, 2, ... up to the
// first without records) as a connector of kind 2 from the NOOP node to itself. The number of keys
// read; -1 when table 97 cannot be read.
int32_t LoadNoopInitialValues(CKvlProcess* process);
// The line of an initial value for the container `side` resolved in `structure`; empty when the value
// is of another container or no step names a member there.
std::string InitialValueLine(const CKvlExportObjects& objects, const KvlInitialValue& value, const KvlStructure* structure,
                             uint8_t side);
bool IsUnmappedPairAbsent(const CKvlProcess* process, const CKvlActivityNode* source, const CKvlActivityNode* target);

void ReadWorkflowSettings(CKvlExportView* view, int32_t elementId, int32_t processKey, uint8_t* settings, uint8_t* tail);
