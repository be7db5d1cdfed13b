// The swimlanes of an activity diagram as the state and activity view keeps them: one record per
// separator object, with the lane's left and right border in model units (diagram units x 100 /
// scale). A record's separator marks its right border; its left border is the right border of the
// lane to its left, 0 for the leftmost.
#pragma once

#include "platform/win32/types.h"

#include <memory>
#include <vector>

class CNode;
class CMSwimLane;
class CMStateActivityDiagram;
class CMTransiantState;

struct SwimLaneData {
    CNode* separator = nullptr;
    CMSwimLane* pLane = nullptr;
    BYTE done = 0;  // the activity layout's mark while it orders the lanes
    int start = 0;
    int end = 0;
};

// Borders beyond this are not neighbours (the far right of the diagram).
inline constexpr int kFarLaneBorder = 33333;

class SwimLaneList {
public:
    // Appends the record: its start becomes its left neighbour's end (0 without one) and its right
    // neighbour's start becomes its end.
    SwimLaneData* Add(std::unique_ptr<SwimLaneData> record);
    // Unlinks nothing: the caller fixes the neighbours first.
    void Remove(const SwimLaneData* record);
    void Clear() { records_.clear(); }
    // The record with the greatest end below the record's end; null when none.
    SwimLaneData* LeftNeighbour(const SwimLaneData* record) const;
    // Another record with the smallest end not below the record's end (ends below kFarLaneBorder).
    SwimLaneData* RightNeighbour(const SwimLaneData* record) const;
    // The first record in list order with start < x < end; null on a border or outside every lane.
    SwimLaneData* LaneAt(int x) const;
    SwimLaneData* FindByLane(const CMSwimLane* lane) const;
    // The record's end and both borders of every record to its right move by `shift`, each once.
    void ShiftFrom(SwimLaneData* record, int shift);
    int Count() const { return static_cast<int>(records_.size()); }
    SwimLaneData* At(int index) const { return records_[index].get(); }

private:
    std::vector<std::unique_ptr<SwimLaneData>> records_;
};

// Diagram units to model units and back, for a scale (0 is taken as 100; its sign is ignored).
int LaneScale(long gridWidth);
inline int ToLaneUnits(int x, int scale) { return x * 100 / scale; }

// The activities, then the decisions, then the states of the diagram that lie in the lane.
std::vector<CMTransiantState*> ElementsInLane(const CMStateActivityDiagram* diagram, const CMSwimLane* lane);
