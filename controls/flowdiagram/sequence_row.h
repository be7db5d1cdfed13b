// Graph questions answered on the control's node map, and the sequence diagram's row: its objects
// ordered by the messages between them (each group of objects that exchange messages in turn,
// breadth first from its object with the fewest incoming links) and placed side by side one step
// apart, the conditions beside the start of their incoming message. The whole row is one undo step.
#pragma once

#include "controls/flowdiagram/flowdiagram.h"

#include <vector>

class CQz_FlowCtrl;

class CLayout {
public:
    explicit CLayout(CQz_FlowCtrl* control) : m_control(control) {}
    virtual ~CLayout() = default;

    // The object with the id; ids are 16-bit, so a larger value finds nothing.
    CNode* FindNode(int id) const;
    // Append the targets of the links leaving `node` (the sources of those entering it); neither
    // empties `out` first. The number added.
    int GetSuccessors(const CNode* node, std::vector<CNode*>& out) const;
    int GetPredecessors(const CNode* node, std::vector<CNode*>& out) const;
    // Empties `out`, then adds the object at the other end of each link of `node` whose kind equals
    // `kind` (a signed 32-bit value widened); a kind below 1 finds nothing.
    int GetNeighbours(const CNode* node, std::vector<CNode*>& out, int32_t kind) const;
    void OrderByMessages(std::vector<CNode*>& list, int startId) const;
    // Moves the objects of the list into one row of steps of `width` (whole grid cells while
    // snapping) and the conditions beside their messages; `height` is not used.
    void ArrangeRow(const std::vector<CNode*>& list, int width, int height);
    // +1 for each successor of `node` whose centre lies right of x, -1 for each other.
    int SuccessorBalance(const CNode* node, int x) const;

    CQz_FlowCtrl* m_control;
};
