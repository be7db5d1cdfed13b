// The sequence row of CLayout over the control's node map, in the map's order.
#include "controls/flowdiagram/sequence_row.h"

#include "controls/flowdiagram/action_stack.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Answers questions about links by scanning the control's node map, in which links are entries
// beside the shapes, and builds the sequence row on the answers. OrderByMessages uses
// GetPredecessors to pick a start and GetNeighbours to walk on from it. ArrangeRow keeps the order
// of the list it is given: it moves the objects first, then sets each condition by
// SuccessorBalance, which therefore sees the objects' new centres.
constexpr ShapeKindFlags kCondition = 0x10;

bool holds(const std::vector<CNode*>& list, const CNode* node) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

}  // namespace

CNode* CLayout::FindNode(int id) const {
    // The range is tested before the cast, since 65537 would otherwise wrap to 1 and find another
    // object.
    if (!m_control || id < 0 || id > 0xFFFF) return nullptr;
    return m_control->m_nodes.Find(static_cast<uint16_t>(id));
}

int CLayout::GetSuccessors(const CNode* node, std::vector<CNode*>& out) const {
    int added = 0;
    if (!m_control || !node) return 0;
    // A link whose target id is not in the map is skipped, and two links to one target add it
    // twice.
    for (const auto& [id, link] : m_control->m_nodes)
        if (link->IsLink() && link->m_fromId == node->m_id)
            if (CNode* target = m_control->m_nodes.Find(link->m_toId)) {
                out.push_back(target);
                ++added;
            }
    return added;
}

int CLayout::GetPredecessors(const CNode* node, std::vector<CNode*>& out) const {
    int added = 0;
    if (!m_control || !node) return 0;
    for (const auto& [id, link] : m_control->m_nodes)
        if (link->IsLink() && link->m_toId == node->m_id)
            if (CNode* source = m_control->m_nodes.Find(link->m_fromId)) {
                out.push_back(source);
                ++added;
            }
    return added;
}

int CLayout::GetNeighbours(const CNode* node, std::vector<CNode*>& out, int32_t kind) const {
    out.clear();
    if (!m_control || !node || kind < 1) return 0;
    // The kind is at least 1 here, so widening cannot smear a sign bit into the upper half.
    const ShapeKindFlags wanted = static_cast<ShapeKindFlags>(static_cast<int64_t>(kind));
    for (const auto& [id, link] : m_control->m_nodes) {
        if (!link->IsLink()) continue;
        uint16_t other = 0;
        // A link from the object to itself matches here and yields the object as its own
        // neighbour; OrderByMessages drops it because the head is already in the list.
        if (link->m_toId == node->m_id) other = link->m_fromId;
        else if (link->m_fromId == node->m_id) other = link->m_toId;
        else continue;
        CNode* neighbour = m_control->m_nodes.Find(other);
        if (neighbour && neighbour->m_kind == wanted) out.push_back(neighbour);
    }
    return static_cast<int>(out.size());
}

void CLayout::OrderByMessages(std::vector<CNode*>& list, int startId) const {
    std::vector<CNode*> full;
    full.swap(list);
    if (full.empty()) return;
    CNode* start = FindNode(startId);
    if (!start) {
        int fewest = 30000;
        for (CNode* node : full) {
            std::vector<CNode*> predecessors;
            const int count = GetPredecessors(node, predecessors);
            // The strict comparison lets the first of equals win: with counts 2, 0, 0 the second
            // object starts.
            if (count < fewest) {
                fewest = count;
                start = node;
            }
        }
    }
    std::deque<CNode*> queue{start};
    while (!queue.empty()) {
        CNode* head = queue.front();
        queue.pop_front();
        list.push_back(head);
        std::vector<CNode*> neighbours;
        GetNeighbours(head, neighbours, static_cast<int32_t>(shape_kind::kSequenceObject));
        // Testing both the list and the queue lets each object in once, so the walk ends even when
        // messages run in a circle.
        for (CNode* n : neighbours)
            if (!holds(list, n) && std::find(queue.begin(), queue.end(), n) == queue.end()) queue.push_back(n);
    }
    if (list.size() >= full.size()) return;
    // The objects not reached: their own groups, ordered the same way, follow.
    std::vector<CNode*> rest;
    for (CNode* node : full)
        if (!holds(list, node)) rest.push_back(node);
    OrderByMessages(rest, 0);
    list.insert(list.end(), rest.begin(), rest.end());
}

// Only the sign matters to ArrangeRow. With x = 200, successors at 300 and 100 give 0; one exactly
// at 200 counts as -1.
int CLayout::SuccessorBalance(const CNode* node, int x) const {
    std::vector<CNode*> successors;
    GetSuccessors(node, successors);
    int balance = 0;
    for (const CNode* s : successors) balance += s->Centre().x > x ? 1 : -1;
    return balance;
}

void CLayout::ArrangeRow(const std::vector<CNode*>& list, int width, int) {
    CMainView* view = m_control ? m_control->View() : nullptr;
    if (!view || width < 1) return;
    const int grid = view->m_gridWidth;
    const bool snap = view->m_snap != 0 && grid > 0;
    // Rounds up to whole cells: width 130 on a grid of 50 gives 3 * 50 = 150.
    const int step = snap ? static_cast<int>(std::ceil(static_cast<double>(width) / grid)) * grid : width;
    std::vector<CMoveNodeData> moves;
    auto move = [&](CNode* node, int dx, int dy) {
        // The centre is read before MoveNode changes it, as the history needs the old and the new
        // position.
        const POINT c = node->Centre();
        moves.push_back(CMoveNodeData{node->m_id, c.x, c.y, c.x + dx, c.y + dy});
        view->MoveNode(node, dx, dy, FALSE);
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const int n = static_cast<int>(i);
        // Snapped with step 150, the centres fall on 75, 225, 375. Unsnapped, a quarter step is
        // added as a gap: step 100 gives 75, 200, 325.
        const int x = snap ? step / 2 + n * step : step / 2 + step / 4 + n * (step + step / 4);
        move(list[i], x - list[i]->Centre().x, 0);
    }
    std::vector<CNode*> conditions;
    for (const auto& [id, node] : m_control->m_nodes)
        if (node->m_kind == kCondition) conditions.push_back(node);
    for (CNode* condition : conditions) {
        const CNode* message = nullptr;
        // The first link in map order that ends at the condition counts as its message; later ones
        // are ignored.
        for (const auto& [id, link] : m_control->m_nodes)
            if (link->IsLink() && link->m_toId == condition->m_id) {
                message = link;
                break;
            }
        const CNode* source = message ? m_control->m_nodes.Find(message->m_fromId) : nullptr;
        if (!source || message->m_routeCount < 1) continue;
        const int balance = SuccessorBalance(condition, source->Centre().x);
        const POINT at = message->m_route[0];
        // A tie goes to the right. With the message starting at x = 225 and step 150, a balance of
        // -1 puts the condition at 150, and 0 puts it at 300.
        const int x = at.x + (balance >= 0 ? step / 2 : -(step / 2));
        const POINT c = condition->Centre();
        move(condition, x - c.x, at.y - c.y);
    }
    view->m_history.RecordLayOut(moves, view);
}
