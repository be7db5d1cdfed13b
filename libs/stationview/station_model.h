// CStationModel: what the station view derives from the current process, apart from its windows.
// It owns the process models, the model grid they are laid into, and each derivation's stations,
// dockets and routes with the derived grid that shows them.
//
// Stations are found by running tokens (flow events) from the main model's Initial Task through
// the links: an arrival sets the input port of its link and queues the element once every port was
// reached; the pump hands queued events to their elements in turn, so the depth of calls never
// grows with the process. Run ids: 1 the derivation, 333 reachability and go-to loops, 22 and 23
// laying the models into the model grid.
//
// A sub-process element is a process model of its own, nested in the one it stands in; at its
// boundary the links that enter and leave it are joined, by phi, to the links that leave the nested
// Initial Task and enter its Final Task, so that dockets travel through it.
#pragma once

#include "libs/stationview/process_model.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_object.h"
#include "shared/diagramkit/slot_pool.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKitGrid;
class CKitShape;

namespace flow_code {
constexpr int32_t CarryPhisBack = 21;
constexpr int32_t LayIn = 22;
constexpr int32_t LayInNested = 23;
constexpr int32_t Derive = 110;
constexpr int32_t ClearStates = 112;
constexpr int32_t CarryPhi = 211;
constexpr int32_t Reach = 222;
constexpr int32_t LoopTest = 333;
}  // namespace flow_code

namespace flow_run {
constexpr int32_t Derivation = 1;
constexpr int32_t LayIn = 22;
constexpr int32_t LayInNested = 23;
constexpr int32_t Reachability = 333;
}  // namespace flow_run

struct CFlowEvent {
    int32_t runId = 0;
    int32_t code = 0;
    int32_t value = 0;
    std::vector<CDocketEntry> entries;
    CPhiElement* phi = nullptr;
};

struct CQueuedFlowEvent {
    CFlowEvent event;
    CProcessElement* target = nullptr;
    CProcessElement* sender = nullptr;  // the go-to that passed it on (join arrivals)
};

// 0 when a port is 0; else from 8: a 6 gives 6 unless the result is 9, a 7 gives 7 unless it is 6,
// a 9 gives 9.
uint8_t MergePortStates(const uint8_t* ports, int32_t count);

class CStationModel : public CKitOwner {
    // First, so that it goes last: every kit list of the elements and grids lives in it.
    CSlotPool pool_;

public:
    CStationModel();
    ~CStationModel() override;
    CStationModel(const CStationModel&) = delete;
    CStationModel& operator=(const CStationModel&) = delete;

    CSlotPool* KitSlotPool() override { return &pool_; }

    // Reads a process for its model: false when it cannot be opened.
    using ProcessReader = std::function<bool(int32_t processId, ProcessSource* source)>;
    // The main model of the process and every sub-process model nested in it, each read in turn,
    // joined at their boundaries and laid into the model grid (the main model's node at (0, 0)).
    // A sub-process that cannot be read is named in `skippedProcesses` and counts as a plain element.
    CProcessModel* BuildModels(int32_t processId, const ProcessReader& read);
    // The same for a process read beforehand; its sub-processes cannot be read.
    CProcessModel* BuildMainModel(int32_t processId, const ProcessSource& source);
    // Reachability run and the pairing of the go-tos with the same key.
    void PairGoToElements();
    // Stations, dockets and routes anew, in a new derived grid.
    void DeriveStations();

    // The flow machinery.
    void QueueFlowEvent(CProcessElement* target, const CFlowEvent& event, CProcessElement* sender = nullptr);
    void PumpFlowEvents();
    void DeliverThroughLink(const CFlowEvent& event, CElementLink* link);
    void PassFlowEvent(CProcessElement* element, const CFlowEvent& event);
    void ArriveAtPort(CProcessElement* element, const CFlowEvent& event, CElementLink* link, CPhiElement* phi);
    void ReceiveFlowEvent(CProcessElement* element, const CFlowEvent& event, CProcessElement* sender);

    // Shape painters, one per element family, and the two pictures.
    CKitShape* ShapeForKind(int32_t kind);
    CKitShape* PhiShape();
    CKitShape* StationShape();
    // The view sets the pictures it drew; they belong to it.
    void SetPictures(HBITMAP station, HBITMAP stop);
    // The grids take the main program's cell size, zoom step and flags; their lines keep the
    // view's own pen. A cell size or zoom step of 0 or less keeps the one the grids have.
    void ApplyGridSettings(const KitGridSettings& settings);
    // The font a text is drawn with: the style's (the view's own for none) on a US English system,
    // else the stock system font.
    HFONT TextFont(HFONT styleFont) const;

    HPEN gridPen = 0;
    // "Times New Roman" on a US English system (locale 1033), else the stock system font.
    HFONT textFont = 0;
    bool usEnglish = false;
    StationStyles styles;
    std::unique_ptr<CProcessModel> ownedMainModel;  // nested models belong to their enclosing ones
    std::vector<CProcessModel*> models;             // the main one first, then nested ones as found
    CProcessModel* mainModel = nullptr;
    std::vector<CProcessElement*> goTos;
    std::unique_ptr<CKitGrid> modelGrid;
    std::unique_ptr<CKitGrid> derivedGrid;
    std::vector<std::unique_ptr<CStationElement>> stations;
    std::vector<std::unique_ptr<CDocketElement>> dockets;
    std::vector<std::unique_ptr<CRouteLink>> routes;
    std::vector<std::string> skippedProcesses;  // sub-processes that could not be opened
    int32_t pushPasses = 0;                     // of the last push of link targets to the right

private:
    // Laying in: the model's block at its node, the walk from its Initial Task, the nodes it did
    // not reach at their offsets.
    void beginLayIn(CProcessModel* model);
    void receiveLayIn(CProcessElement* element, const CFlowEvent& event);
    CKitCell* placeInModelGrid(CProcessModel* model, CKitElement* element);
    void placeUnreached(CProcessModel* model);
    // Sub-process boundaries (process_boundaries.cpp).
    void joinBoundaries();
    void markBoundaryKinds(CProcessModel* nested);
    void joinInputs(CProcessModel* nested);
    void joinOutputs(CProcessModel* nested);
    void passThroughPartners(const CFlowEvent& event, CElementLink* link, CPhiElement* phi);
    bool isBoundary(const CProcessElement* element) const;
    void receiveDerivation(CProcessElement* element, const CFlowEvent& event, CProcessElement* sender);
    void receiveReach(CProcessElement* element, const CFlowEvent& event);
    void passDocketsOn(CProcessElement* element, const CFlowEvent& event, CStationElement* station);
    void passStateDockets(CProcessElement* decision, const CFlowEvent& event);
    void passGoTo(CProcessElement* goTo, const CFlowEvent& event);
    void carryPhi(CProcessElement* element, CPhiElement* phi);
    CStationElement* makeStation(CProcessElement* task);
    void addDocketRoute(CStationElement* station, const CDocketEntry& entry, bool loop);
    void addLoopRoutes();
    void linkRoutes();

    std::deque<CQueuedFlowEvent> queue_;
    int32_t partnerDepth_ = 0;
    std::vector<std::unique_ptr<CKitShape>> shapes_;
    HBITMAP stationPicture_ = 0;
    HBITMAP stopPicture_ = 0;
};
