// The station model: its painters, the main model laid into the model grid, and the token flow that
// pairs the go-tos and derives stations, dockets and routes.
#include "libs/stationview/station_model.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_text.h"
#include "shared/diagramkit/kit_shapes.h"

#include <algorithm>
#include <cstdio>

namespace {

// A run that never settles (a process drawn against every rule) stops after this many events.
constexpr int64_t kMostEventsOfOneRun = 2000000;
constexpr COLORREF kGridLineColour = RGB(192, 192, 192);
constexpr size_t kStopShape = 8;
constexpr size_t kStationShape = 9;

bool IsTask(const CProcessElement* e) { return e->kind == station_kind::Task; }
bool IsInitial(const CProcessElement* e) { return e->model != nullptr && e == e->model->initialTask; }
bool IsFinal(const CProcessElement* e) { return e->model != nullptr && e == e->model->finalTask; }
bool IsDocketPhi(const CPhiElement* phi) { return phi != nullptr && phi->docketClass != nullptr; }

bool OutgoingCarriesDocket(const CProcessElement* e) {
    for (const CElementLink* out : e->outgoing) {
        if (IsDocketPhi(out->phi)) return true;
        for (const CPhiElement* p : out->phis)
            if (IsDocketPhi(p)) return true;
    }
    return false;
}

uint8_t MergeOf(CProcessElement* e, const CFlowState& state) {
    int32_t ports = e->PortCount();
    if (e->kind == station_kind::GoTo && e->goToSide == 1 && !e->joinPartners.empty())
        ports = static_cast<int32_t>(e->joinPartners.size());
    return MergePortStates(state.ports.data(), std::min<int32_t>(ports, CFlowState::kPorts));
}

}  // namespace

uint8_t MergePortStates(const uint8_t* ports, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (ports[i] == 0) return 0;
    uint8_t result = 8;
    for (int32_t i = 0; i < count; ++i) {
        if (ports[i] == 6 && result != 9) result = 6;
        else if (ports[i] == 7 && result != 6) result = 7;
        else if (ports[i] == 9) result = 9;
    }
    return result;
}

CStationModel::CStationModel() {
    gridPen = CreatePen(PS_SOLID, 1, kGridLineColour);
    usEnglish = KitViewFontsApply();
    textFont = CreateKitViewFont();
    KitGridSettings settings;
    settings.gridPen = gridPen;
    modelGrid = std::make_unique<CKitGrid>(this, settings);
    derivedGrid = std::make_unique<CKitGrid>(*modelGrid);
}

CStationModel::~CStationModel() {
    derivedGrid.reset();
    modelGrid.reset();
    routes.clear();
    dockets.clear();
    stations.clear();
    goTos.clear();
    models.clear();
    mainModel = nullptr;
    ownedMainModel.reset();  // its nested models with it
    shapes_.clear();
    if (gridPen != 0) DeleteObject(gridPen);
    if (usEnglish && textFont != 0) DeleteObject(textFont);
}

void CStationModel::ApplyGridSettings(const KitGridSettings& settings) {
    KitGridSettings taken = settings;
    taken.gridPen = gridPen;
    if (taken.cellSize <= 0) taken.cellSize = modelGrid->cellWidth;
    if (taken.zoomStep <= 0) taken.zoomStep = static_cast<int8_t>(modelGrid->zoomStepX);
    for (CKitGrid* grid : {modelGrid.get(), derivedGrid.get()}) grid->ApplyGridSettings(taken);
}

HFONT CStationModel::TextFont(HFONT styleFont) const {
    if (!usEnglish) return textFont;
    return styleFont != 0 ? styleFont : textFont;
}

void CStationModel::SetPictures(HBITMAP station, HBITMAP stop) {
    stationPicture_ = station;
    stopPicture_ = stop;
    if (shapes_.size() > kStationShape) {
        static_cast<CBitmapShape*>(shapes_[kStopShape].get())->SetBitmap(stop);
        static_cast<CBitmapShape*>(shapes_[kStationShape].get())->SetBitmap(station);
    }
}

CKitShape* CStationModel::ShapeForKind(int32_t kind) {
    if (shapes_.empty()) {
        shapes_.push_back(std::make_unique<CCutCornerShape>());     // 0 task
        shapes_.push_back(std::make_unique<CTwinEllipseShape>());   // 1 external process
        shapes_.push_back(std::make_unique<CRectShape>());          // 2 process model
        shapes_.push_back(std::make_unique<CEllipseShape>());       // 3 external entity
        shapes_.push_back(std::make_unique<CDiamondShape>());       // 4 decision
        shapes_.push_back(std::make_unique<CBarredHexagonShape>()); // 5 go-to
        shapes_.push_back(std::make_unique<CSpindleShape>());       // 6 choice
        shapes_.push_back(std::make_unique<CEllipseShape>());       // 7 phi
        auto stop = std::make_unique<CBitmapShape>(0.2f);           // 8 stop picture
        stop->SetBitmap(stopPicture_);
        shapes_.push_back(std::move(stop));
        auto station = std::make_unique<CBitmapShape>(0.1f);        // 9 station picture
        station->SetBitmap(stationPicture_);
        shapes_.push_back(std::move(station));
    }
    switch (kind) {
    case station_kind::ExternalProcess: return shapes_[1].get();
    case station_kind::SubProcess: return shapes_[2].get();
    case station_kind::ExternalEntity: return shapes_[3].get();
    case station_kind::Decision: return shapes_[4].get();
    case station_kind::GoTo: return shapes_[5].get();
    case station_kind::Choice: return shapes_[6].get();
    case station_kind::Phi: return shapes_[7].get();
    case station_kind::Stop: return shapes_[8].get();
    default: return shapes_[0].get();
    }
}

CKitShape* CStationModel::PhiShape() { return ShapeForKind(station_kind::Phi); }
CKitShape* CStationModel::StationShape() {
    ShapeForKind(0);
    return shapes_[kStationShape].get();
}

CProcessModel* CStationModel::BuildMainModel(int32_t processId, const ProcessSource& source) {
    return BuildModels(processId, [&](int32_t id, ProcessSource* out) {
        if (id != processId) return false;
        *out = source;
        return true;
    });
}

CProcessModel* CStationModel::BuildModels(int32_t processId, const ProcessReader& read) {
    ElementRecordBytes record = MadeUpElementRecord(0, "Main Pat", station_kind::SubProcess);
    bytes::store_i32(record.data(), element_record::sub_process, processId);
    ownedMainModel = std::make_unique<CProcessModel>(this, record, nullptr);
    mainModel = ownedMainModel.get();
    mainModel->name = "Main";
    models.assign(1, mainModel);
    // Loading a model adds the models nested in it to the list, which is walked as it grows.
    for (size_t i = 0; i < models.size(); ++i) {
        CProcessModel* model = models[i];
        ProcessSource source;
        const bool readable = read(model->processId(), &source);
        if (!readable && model != mainModel) {
            skippedProcesses.push_back(model->name);
            continue;
        }
        model->Load(readable ? source : ProcessSource{});
        model->PlaceFromDiagram(readable ? source : ProcessSource{});
        model->loaded = model->initialTask != nullptr;
    }
    modelGrid->AddCell(0, 0, mainModel);
    joinBoundaries();
    // In list order, so that a nested model's block opens once the model around it lies in the grid.
    for (CProcessModel* model : models) {
        if (model == mainModel) beginLayIn(model);
        else QueueFlowEvent(model, CFlowEvent{flow_run::LayInNested, flow_code::LayInNested, 0, {}, nullptr});
        PumpFlowEvents();
        placeUnreached(model);
    }
    if (models.size() > 1) modelGrid->Compact();
    return mainModel;
}

void CStationModel::beginLayIn(CProcessModel* model) {
    if (model->laidIn || !model->loaded) return;
    model->laidIn = true;
    CKitCell* node = modelGrid->FindCellByElement(model);
    if (node == nullptr) node = modelGrid->AddCell(0, modelGrid->FindFreeColumn(0, 0), model);  // never reached
    if (node == nullptr) return;
    const RECT bounds = model->localGrid != nullptr ? model->localGrid->GetBounds() : RECT{1, 1, 0, 0};
    const bool empty = bounds.right < bounds.left || bounds.bottom < bounds.top;
    model->originRow = node->row;
    model->originColumn = node->column;
    model->minimumRow = empty ? 0 : bounds.top;
    model->minimumColumn = empty ? 0 : bounds.left;
    if (!empty) modelGrid->MakeRoomForBlock(node->row, node->column, bounds.bottom - bounds.top + 1, bounds.right - bounds.left + 1);
    QueueFlowEvent(model->initialTask, CFlowEvent{flow_run::LayIn, flow_code::LayIn, 0, {}, nullptr});
}

CKitCell* CStationModel::placeInModelGrid(CProcessModel* model, CKitElement* element) {
    if (element == nullptr) return nullptr;
    if (CKitCell* there = modelGrid->FindCellByElement(element)) return there;
    if (model == nullptr || !model->laidIn || model->localGrid == nullptr) return nullptr;
    const CKitCell* local = model->localGrid->FindCellByElement(element);
    if (local == nullptr) return nullptr;
    const int32_t row = std::clamp(model->originRow + local->row - model->minimumRow, 0, kKitLargestGridIndex);
    const int32_t column = std::clamp(model->originColumn + local->column - model->minimumColumn, 0, kKitLargestGridIndex);
    modelGrid->MakeRoomAt(row, column);
    return modelGrid->AddCell(row, column, element);
}

void CStationModel::receiveLayIn(CProcessElement* e, const CFlowEvent& event) {
    CFlowState& state = e->FlowState(event.runId);
    if (state.passes > 0) return;  // once per run
    state.passes = 1;
    state.state = 6;
    if (event.code == flow_code::LayInNested) {
        if (isBoundary(e)) beginLayIn(static_cast<CProcessModel*>(e));
        else PassFlowEvent(e, event);
        return;
    }
    CProcessModel* model = e->model;
    if (IsInitial(e)) {
        for (CElementLink* out : e->outgoing) placeInModelGrid(model, out->phi);
        PassFlowEvent(e, event);
        for (CProcessElement* g : goTos)
            if (g->model == model && g->goToSide == 1) QueueFlowEvent(g, event);
        return;
    }
    CKitCell* node = placeInModelGrid(model, e);
    for (CElementLink* out : e->outgoing) {
        CKitCell* phi = placeInModelGrid(model, out->phi);
        if (node != nullptr && phi != nullptr) modelGrid->AddLink(out, node, phi);
    }
    for (CElementLink* in : e->incoming) {
        if (in->implicit != 0) continue;
        CKitCell* from = in->phi != nullptr ? modelGrid->FindCellByElement(in->phi) : nullptr;
        if (from == nullptr && in->from != nullptr) from = modelGrid->FindCellByElement(in->from);
        if (from != nullptr && node != nullptr && from != node) modelGrid->AddLink(in, from, node);
    }
    PassFlowEvent(e, event);
}

void CStationModel::placeUnreached(CProcessModel* model) {
    if (!model->laidIn || model->localGrid == nullptr) return;
    CSlotList* nodes = model->localGrid->nodes();
    for (int32_t i = 0; i < nodes->count(); ++i)
        if (auto* node = nodes->at<CKitCell>(i); node != nullptr) placeInModelGrid(model, node->element);
    CSlotList* links = model->localGrid->links();
    for (int32_t i = 0; i < links->count(); ++i) {
        auto* link = links->at<CKitLink>(i);
        if (link == nullptr || link->from == nullptr || link->to == nullptr) continue;
        CKitCell* from = modelGrid->FindCellByElement(link->from->element);
        CKitCell* to = modelGrid->FindCellByElement(link->to->element);
        if (from != nullptr && to != nullptr && from != to) modelGrid->AddLink(link->element, from, to);
    }
}

bool CStationModel::isBoundary(const CProcessElement* e) const {
    return e != nullptr && e != mainModel && e->kind == station_kind::SubProcess &&
           static_cast<const CProcessModel*>(e)->loaded;
}

// ---- the flow machinery ----

void CStationModel::QueueFlowEvent(CProcessElement* target, const CFlowEvent& event, CProcessElement* sender) {
    if (target != nullptr) queue_.push_back(CQueuedFlowEvent{event, target, sender});
}

void CStationModel::PumpFlowEvents() {
    for (int64_t handled = 0; !queue_.empty(); ++handled) {
        if (handled >= kMostEventsOfOneRun) {
            queue_.clear();
            return;
        }
        CQueuedFlowEvent next = std::move(queue_.front());
        queue_.pop_front();
        ReceiveFlowEvent(next.target, next.event, next.sender);
    }
}

void CStationModel::DeliverThroughLink(const CFlowEvent& event, CElementLink* link) {
    if (link == nullptr || link->to == nullptr) return;
    if (link->phis.empty()) {
        ArriveAtPort(link->to, event, link, nullptr);
        return;
    }
    for (CPhiElement* phi : link->phis) ArriveAtPort(link->to, event, link, phi);
}

void CStationModel::PassFlowEvent(CProcessElement* element, const CFlowEvent& event) {
    const std::vector<CElementLink*> outgoing = element->outgoing;
    for (CElementLink* link : outgoing) DeliverThroughLink(event, link);
}

void CStationModel::ArriveAtPort(CProcessElement* e, const CFlowEvent& event, CElementLink* link, CPhiElement* phi) {
    const bool passesThrough = event.code == flow_code::Derive || event.code == flow_code::Reach || event.code == flow_code::LoopTest;
    // A nested model hands what reaches it through its boundary links on.
    if (passesThrough && isBoundary(e)) {
        passThroughPartners(event, link, phi);
        return;
    }
    CFlowState& state = e->FlowState(event.runId);
    const int32_t port = e->PortIndexOfLink(link, phi);
    if (port < 0 || port >= static_cast<int32_t>(CFlowState::kPorts)) {
        if (event.code == flow_code::LayIn || event.code == flow_code::LayInNested) MessageBoxA(GetFocus(), "Invalid Nex", e->name.c_str(), MB_OK);
        else MessageBoxA(GetFocus(), e->name.c_str(), "invalid ind", MB_OK);
        return;
    }
    if (event.code == flow_code::LayIn || event.code == flow_code::LayInNested) {
        state.ports[static_cast<size_t>(port)] = 6;
        if (MergeOf(e, state) != 0) QueueFlowEvent(e, event);
        return;
    }
    if (event.code == flow_code::Derive) {
        state.ports[static_cast<size_t>(port)] = event.entries.empty() ? 7 : 6;
        e->pending.insert(e->pending.end(), event.entries.begin(), event.entries.end());
        const uint8_t merge = MergeOf(e, state);
        if (merge != 0 && merge != 9) QueueFlowEvent(e, event);
        else state.state = 1;
    } else if (event.code == flow_code::Reach || event.code == flow_code::LoopTest) {
        state.ports[static_cast<size_t>(port)] = static_cast<uint8_t>(event.value & 0xFF);
        if (MergeOf(e, state) != 0) QueueFlowEvent(e, event);
    }
    if (passesThrough) passThroughPartners(event, link, phi);
}

void CStationModel::ReceiveFlowEvent(CProcessElement* e, const CFlowEvent& event, CProcessElement* sender) {
    switch (event.code) {
    case flow_code::ClearStates:
        for (const auto& model : models)
            for (const auto& element : model->elements) {
                element->flowStates.clear();
                element->pending.clear();
                element->station = nullptr;
                element->goToPasses = 0;
            }
        return;
    case flow_code::Derive: receiveDerivation(e, event, sender); return;
    case flow_code::LayIn:
    case flow_code::LayInNested: receiveLayIn(e, event); return;
    case flow_code::Reach:
    case flow_code::LoopTest: receiveReach(e, event); return;
    default: return;
    }
}

void CStationModel::passDocketsOn(CProcessElement* e, const CFlowEvent& event, CStationElement* station) {
    const std::vector<CElementLink*> outgoing = e->outgoing;
    for (CElementLink* link : outgoing) {
        if (link->to == nullptr) continue;
        const auto portEvent = [&](CPhiElement* phi) {
            CFlowEvent out{event.runId, event.code, event.value, {}, nullptr};
            if (IsDocketPhi(phi)) out.entries.push_back(CDocketEntry{EntryPhi(phi), station, "0"});
            return out;
        };
        if (link->phis.empty()) {
            ArriveAtPort(link->to, portEvent(link->phi), link, nullptr);
        } else {
            for (CPhiElement* phi : link->phis) ArriveAtPort(link->to, portEvent(phi), link, phi);
        }
    }
}

void CStationModel::passStateDockets(CProcessElement* decision, const CFlowEvent& event) {
    const std::vector<CElementLink*> outgoing = decision->outgoing;
    for (CElementLink* link : outgoing) {
        if (link->to == nullptr) continue;
        char state[50];
        std::snprintf(state, sizeof state, "State%d", link->stateNumber);
        const auto portEvent = [&](CPhiElement* phi) {
            CFlowEvent out{event.runId, event.code, event.value, {}, nullptr};
            if (!IsDocketPhi(phi)) return out;
            for (const CDocketEntry& entry : decision->pending)
                if (entry.phi == phi || (entry.phi != nullptr && entry.phi->SamePhiAs(phi)))
                    out.entries.push_back(CDocketEntry{entry.phi, entry.station, state});
            return out;
        };
        if (link->phis.empty()) {
            ArriveAtPort(link->to, portEvent(link->phi), link, nullptr);
        } else {
            for (CPhiElement* phi : link->phis) ArriveAtPort(link->to, portEvent(phi), link, phi);
        }
    }
}

void CStationModel::passGoTo(CProcessElement* goTo, const CFlowEvent& event) {
    PassFlowEvent(goTo, event);
    const std::vector<CProcessElement*> joins = goTo->joinPartners;
    for (CProcessElement* partner : joins) {
        if (event.code == flow_code::Derive) {
            CFlowState& state = partner->FlowState(event.runId);
            const auto it = std::find(partner->joinPartners.begin(), partner->joinPartners.end(), goTo);
            if (it == partner->joinPartners.end()) {
                MessageBoxA(GetFocus(), partner->name.c_str(), "invalid ind", MB_OK);
                continue;
            }
            const auto port = static_cast<size_t>(it - partner->joinPartners.begin());
            if (port >= CFlowState::kPorts) continue;
            state.ports[port] = 6;
            partner->pending.insert(partner->pending.end(), event.entries.begin(), event.entries.end());
            const uint8_t merge = MergeOf(partner, state);
            if (merge != 0 && merge != 9) QueueFlowEvent(partner, event, goTo);
            else state.state = 1;
        } else {
            QueueFlowEvent(partner, event, goTo);
        }
    }
    const std::vector<CProcessElement*> loops = goTo->loopPartners;
    for (CProcessElement* partner : loops) ReceiveFlowEvent(partner, event, goTo);
}

void CStationModel::receiveDerivation(CProcessElement* e, const CFlowEvent& event, CProcessElement*) {
    if (IsFinal(e)) return;  // dockets that reach the end get no route
    if (IsInitial(e)) {
        passDocketsOn(e, event, nullptr);
        if (e->model == mainModel)
            for (CProcessElement* g : goTos)
                if (g->goToSide == 1 && g->joinPartners.empty()) QueueFlowEvent(g, CFlowEvent{event.runId, event.code, 0, {}, nullptr});
        return;
    }
    if (e->kind == station_kind::GoTo && e->goToSide == 1) {
        CFlowState& state = e->FlowState(event.runId);
        {
            if (state.passes == 0) {
                state.state = 6;
                ++state.passes;
                CFlowEvent out{event.runId, event.code, event.value, e->joinPartners.empty() ? event.entries : e->pending, nullptr};
                e->pending.clear();
                passGoTo(e, out);
            } else if (e->joinPartners.empty()) {
                e->pending.insert(e->pending.end(), event.entries.begin(), event.entries.end());
            }
            return;
        }
    }
    if (e->kind == station_kind::GoTo) {
        // An exit passes once, and only after something arrived at it.
        CFlowState* state = e->FindFlowState(event.runId);
        if (state == nullptr || state->state == 6) return;
        state->state = 6;
        CFlowEvent out{event.runId, event.code, event.value, e->pending, nullptr};
        e->pending.clear();
        passGoTo(e, out);
        return;
    }
    CFlowState* state = e->FindFlowState(event.runId);
    if (state == nullptr) return;
    if (e->kind == station_kind::Decision) {
        state->state = 6;
        ++state->passes;
        if (state->passes == 1) {
            if (!e->pending.empty()) passStateDockets(e, event);
            else PassFlowEvent(e, CFlowEvent{event.runId, event.code, event.value, {}, nullptr});
        }
        e->pending.clear();
        return;
    }
    uint8_t merge = MergeOf(e, *state);
    if (merge == 0 || merge == 9) return;
    if (merge == 8) merge = 6;
    if (state->passes >= 2) return;
    state->state = 6;
    ++state->passes;
    if (IsTask(e)) {
        CStationElement* station = e->station;
        if (station == nullptr && (merge == 6 || (merge == 7 && OutgoingCarriesDocket(e)))) station = makeStation(e);
        if (station != nullptr)
            for (const CDocketEntry& entry : e->pending) addDocketRoute(station, entry, false);
        e->pending.clear();
        passDocketsOn(e, event, station);
        return;
    }
    CFlowEvent out{event.runId, event.code, event.value, e->pending, nullptr};
    e->pending.clear();
    PassFlowEvent(e, out);
}

void CStationModel::receiveReach(CProcessElement* e, const CFlowEvent& event) {
    const auto passOn = [&](int32_t value) {
        CFlowEvent out{event.runId, event.code, value, {}, nullptr};
        if (e->kind == station_kind::GoTo) passGoTo(e, out);
        else PassFlowEvent(e, out);
    };
    if (IsInitial(e)) {
        passOn(event.value);
        if (e->model == mainModel)
            for (CProcessElement* g : goTos)
                if (g->goToSide == 1 && g->joinPartners.empty()) ReceiveFlowEvent(g, event, e);
        return;
    }
    if (IsFinal(e)) return;
    if (e->kind == station_kind::GoTo && e->goToSide == 1) {
        e->FlowState(event.runId).state = 6;
        if (++e->goToPasses <= 2) passOn(event.value);
        return;
    }
    if (e->kind == station_kind::GoTo && e->goToSide == 2) {
        CFlowState* state = e->FindFlowState(event.runId);
        if (state == nullptr) return;
        e->goToReached = true;
        if (event.code == flow_code::LoopTest && ++e->goToPasses > 1) return;
        state->state = 6;
        passOn(event.value);
        return;
    }
    CFlowState* state = e->FindFlowState(event.runId);
    if (state == nullptr) return;
    const uint8_t merge = MergeOf(e, *state);
    if (merge == 0) return;
    if (merge == 7) state->state = 7;
    passOn(merge);
}

void CStationModel::PairGoToElements() {
    if (mainModel == nullptr) return;
    QueueFlowEvent(mainModel->initialTask, CFlowEvent{flow_run::Reachability, flow_code::Reach, 6, {}, nullptr});
    PumpFlowEvents();
    for (CProcessElement* exit : goTos) {
        if (exit->goToSide != 2) continue;
        for (CProcessElement* entry : goTos)
            if (entry->goToSide == 1 && entry->objectKey() == exit->objectKey()) {
                if (std::find(exit->joinPartners.begin(), exit->joinPartners.end(), entry) == exit->joinPartners.end())
                    exit->joinPartners.push_back(entry);
                if (std::find(entry->joinPartners.begin(), entry->joinPartners.end(), exit) == entry->joinPartners.end())
                    entry->joinPartners.push_back(exit);
            }
    }
    const std::vector<CProcessElement*> list = goTos;
    for (CProcessElement* exit : list) {
        for (CProcessElement* g : goTos) g->goToPasses = 0;
        if (exit->goToSide != 2) continue;
        const std::vector<CProcessElement*> entries = exit->joinPartners;
        for (CProcessElement* entry : entries) {
            exit->goToReached = false;
            QueueFlowEvent(entry, CFlowEvent{flow_run::Reachability, flow_code::LoopTest, 9, {}, nullptr});
            PumpFlowEvents();
            if (!exit->goToReached) continue;
            exit->joinPartners.erase(std::remove(exit->joinPartners.begin(), exit->joinPartners.end(), entry), exit->joinPartners.end());
            exit->loopPartners.push_back(entry);
            entry->joinPartners.erase(std::remove(entry->joinPartners.begin(), entry->joinPartners.end(), exit), entry->joinPartners.end());
            entry->loopPartners.push_back(exit);
        }
    }
}

// ---- the derivation ----

CStationElement* CStationModel::makeStation(CProcessElement* task) {
    stations.push_back(std::make_unique<CStationElement>(this, StationShape(), *task));
    CStationElement* station = stations.back().get();
    task->station = station;
    if (CKitCell* node = modelGrid->FindCellByElement(task)) derivedGrid->AddCell(node->row, node->column, station);
    return station;
}

void CStationModel::addDocketRoute(CStationElement* station, const CDocketEntry& entry, bool loop) {
    CKitCell* phiNode = entry.phi != nullptr ? modelGrid->FindCellByElement(entry.phi) : nullptr;
    if (phiNode == nullptr) return;
    CDocketElement* docket = nullptr;
    // The docket of that cell and state, or the next free cell of its row for another state.
    for (int32_t column = phiNode->column; column <= kKitLargestGridIndex; ++column) {
        CKitCell* taken = derivedGrid->GetCellAt(phiNode->row, column);
        if (taken == nullptr) {
            dockets.push_back(std::make_unique<CDocketElement>(this, entry.phi->GetShape(), entry));
            docket = dockets.back().get();
            derivedGrid->AddCell(phiNode->row, column, docket);
            break;
        }
        if (taken->element != nullptr && taken->element->TypeId() == station_kind::Phi) {
            auto* there = static_cast<CDocketElement*>(taken->element);
            if (there->state == entry.state && there->phi == entry.phi) {
                docket = there;
                break;
            }
        }
    }
    if (docket == nullptr) return;
    routes.push_back(std::make_unique<CRouteLink>(this, entry.station, station, docket, loop));
}

void CStationModel::addLoopRoutes() {
    for (CProcessElement* entry : goTos) {
        if (entry->goToSide != 1 || entry->loopPartners.empty() || entry->outgoing.empty()) continue;
        CProcessElement* target = entry->outgoing.front()->to;
        if (target == nullptr || target->station == nullptr) continue;
        for (const CDocketEntry& pending : entry->pending) addDocketRoute(target->station, pending, true);
    }
}

void CStationModel::linkRoutes() {
    routes.erase(std::remove_if(routes.begin(), routes.end(),
                                [](const std::unique_ptr<CRouteLink>& r) {
                                    return (r->sourceStation != nullptr) + (r->nextStation != nullptr) + (r->docket != nullptr) < 2;
                                }),
                 routes.end());
    const auto link = [this](CRouteLink* route, CKitCell* from, CKitCell* to) {
        CKitLink* made = derivedGrid->FindLinkByCells(from, to);
        if (made == nullptr) made = derivedGrid->AddLink(route, from, to);
        if (made != nullptr) made->bendColumn = (static_cast<float>(from->column) + static_cast<float>(to->column) + 1.0f) / 2.0f;
        return made;
    };
    for (const auto& r : routes) {
        CKitCell* s = r->sourceStation != nullptr ? derivedGrid->FindCellByElement(r->sourceStation) : nullptr;
        CKitCell* n = r->nextStation != nullptr ? derivedGrid->FindCellByElement(r->nextStation) : nullptr;
        CKitCell* d = r->docket != nullptr ? derivedGrid->FindCellByElement(r->docket) : nullptr;
        if (s != nullptr && d != nullptr) {
            if (d->column < s->column) continue;
            r->segments[0] = link(r.get(), s, d);
        }
        if (d != nullptr && n != nullptr) {
            if (n->column < d->column) continue;
            r->segments[1] = link(r.get(), d, n);
        }
        if (s != nullptr && n != nullptr && d == nullptr) {
            if (n->column < s->column) continue;
            r->segments[2] = link(r.get(), s, n);
        }
    }
}

void CStationModel::DeriveStations() {
    auto fresh = std::make_unique<CKitGrid>(*modelGrid);
    derivedGrid = std::move(fresh);
    routes.clear();
    dockets.clear();
    stations.clear();
    for (CProcessModel* model : models) ReceiveFlowEvent(model, CFlowEvent{flow_run::Derivation, flow_code::ClearStates, 0, {}, nullptr}, nullptr);
    if (mainModel == nullptr) return;
    QueueFlowEvent(mainModel->initialTask, CFlowEvent{flow_run::Derivation, flow_code::Derive, 0, {}, nullptr});
    PumpFlowEvents();
    addLoopRoutes();
    linkRoutes();
    derivedGrid->UntangleLinks();
    // Shown at once and kept when no arranged layout comes back: the segments run from side to side
    // through their cells, as after the arrangement, instead of along the cells' top edges.
    derivedGrid->RouteAllLinks();
}
