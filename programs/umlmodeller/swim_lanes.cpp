// The swimlane records of an activity diagram and their neighbours.
#include "programs/umlmodeller/swim_lanes.h"

#include "libs/umlmodel/umlmodel.h"

#include <algorithm>
#include <cstdlib>
#include <set>

int LaneScale(long gridWidth) {
    const long scale = std::labs(gridWidth);
    return scale == 0 ? 100 : static_cast<int>(scale);
}

SwimLaneData* SwimLaneList::Add(std::unique_ptr<SwimLaneData> record) {
    SwimLaneData* added = record.get();
    const SwimLaneData* left = LeftNeighbour(added);
    added->start = left ? left->end : 0;
    if (SwimLaneData* right = RightNeighbour(added)) right->start = added->end;
    records_.push_back(std::move(record));
    return added;
}

void SwimLaneList::Remove(const SwimLaneData* record) {
    records_.erase(std::remove_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == record; }),
                   records_.end());
}

SwimLaneData* SwimLaneList::LeftNeighbour(const SwimLaneData* record) const {
    SwimLaneData* best = nullptr;
    for (const auto& r : records_)
        if (r.get() != record && r->end < record->end && (!best || r->end > best->end)) best = r.get();
    return best;
}

SwimLaneData* SwimLaneList::RightNeighbour(const SwimLaneData* record) const {
    SwimLaneData* best = nullptr;
    for (const auto& r : records_)
        if (r.get() != record && r->end >= record->end && r->end < kFarLaneBorder && (!best || r->end < best->end))
            best = r.get();
    return best;
}

SwimLaneData* SwimLaneList::LaneAt(int x) const {
    for (const auto& r : records_)
        if (r->start < x && x < r->end) return r.get();
    return nullptr;
}

SwimLaneData* SwimLaneList::FindByLane(const CMSwimLane* lane) const {
    for (const auto& r : records_)
        if (r->pLane == lane) return r.get();
    return nullptr;
}

void SwimLaneList::ShiftFrom(SwimLaneData* record, int shift) {
    record->end += shift;
    // Two separators at one x are each other's right neighbour: each record moves once.
    std::set<const SwimLaneData*> moved{record};
    const int oldEnd = record->end - shift;
    std::vector<SwimLaneData*> right;
    for (const auto& r : records_)
        if (r.get() != record && r->end >= oldEnd && r->end < kFarLaneBorder) right.push_back(r.get());
    // Following right neighbours from the record reaches exactly those with an end at or beyond it.
    for (SwimLaneData* r : right) {
        if (!moved.insert(r).second) continue;
        r->start += shift;
        r->end += shift;
    }
}

std::vector<CMTransiantState*> ElementsInLane(const CMStateActivityDiagram* diagram, const CMSwimLane* lane) {
    std::vector<CMTransiantState*> elements;
    if (!diagram || !lane) return elements;
    for (int i = 0; i < diagram->GetActivitiesCount(); ++i)
        if (diagram->GetActivityAt(i)->GetSwimLane() == lane) elements.push_back(diagram->GetActivityAt(i));
    for (int i = 0; i < diagram->GetDecisionsCount(); ++i)
        if (diagram->GetDecisionAt(i)->GetSwimLane() == lane) elements.push_back(diagram->GetDecisionAt(i));
    for (int i = 0; i < diagram->GetStatesCount(); ++i)
        if (diagram->GetStateAt(i)->GetSwimLane() == lane) elements.push_back(diagram->GetStateAt(i));
    return elements;
}
