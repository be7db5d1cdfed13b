// The history's stack and its seven actions. Each action replays its edit through the view's editing
// operations and the zoom, so the host hears of an undo or a redo as it heard of the edit.
#include "controls/flowdiagram/action_stack.h"

#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/win32/gdi.h"

#include <algorithm>

// ---- Base and owning list --------------------------------------------------------------------------

BOOL flow_history::CAction::Flip(bool undone) {
    m_undoable = undone ? 0 : 1;
    m_redoable = undone ? 1 : 0;
    return TRUE;
}

void CHNodePtrList::RemoveAll() {
    for (CNode* node : nodes_) delete node;
    nodes_.clear();
}

// ---- Move --------------------------------------------------------------------------------------------

// The host hears of the move from where the node is to where it goes, and may change both; the
// node then moves by the difference of the values it left.
BOOL CMoveAction::Replay(bool undo) {
    LONG* fromX = undo ? &m_endX : &m_beginX;
    LONG* fromY = undo ? &m_endY : &m_beginY;
    LONG* toX = undo ? &m_beginX : &m_endX;
    LONG* toY = undo ? &m_beginY : &m_endY;
    CNode* node = m_view->FindNode(m_id);
    if (CQz_FlowCtrl* control = m_view->Control()) control->FireMoveNode(node, fromX, fromY, toX, toY);
    m_view->MoveNodeById(m_id, *toX - *fromX, *toY - *fromY, TRUE);
    return Flip(undo);
}

BOOL CMoveAction::Undo() { return m_undoable ? Replay(true) : FALSE; }
BOOL CMoveAction::Redo() { return m_undoable ? FALSE : Replay(false); }

// ---- Create ------------------------------------------------------------------------------------------

CCreateAction::CCreateAction(const CNode& node, CMainView* view)
    : CAction(kCreate, view), m_kindFlags(node.m_kind), m_oid(node.m_modelOid), m_centreX(node.Centre().x),
      m_centreY(node.Centre().y), m_id(node.m_id) {
    if (!node.IsLink()) return;
    m_fromId = node.m_fromId;
    m_toId = node.m_toId;
    const int count = std::clamp(node.m_routeCount, 1, kRoutePointCount);
    m_first = node.m_route[0];
    m_last = node.m_route[count - 1];
}

// ---- Delete ------------------------------------------------------------------------------------------

CDeleteAction::CDeleteAction(const CNode& node, CMainView* view) : CAction(kDelete, view), m_node(new CNode) {
    m_node->CopyFrom(node, FALSE);
    const CQz_FlowCtrl* control = view ? view->Control() : nullptr;
    if (!control || node.IsLink()) return;
    for (const auto& [id, link] : control->m_nodes) {
        if (!link->IsLink() || (link->m_toId != node.m_id && link->m_fromId != node.m_id)) continue;
        auto* copy = new CNode;
        copy->CopyFrom(*link, FALSE);
        m_links.AddTail(copy);
    }
}

CDeleteAction::~CDeleteAction() { delete m_node; }

namespace {

// Makes a saved object again with its id and OID, as a creation would, and gives it the saved data.
// Null when its kind has no shape any more or the view refuses it.
CNode* remake(CMainView& view, const CNode& saved) {
    CQz_FlowCtrl* control = view.Control();
    const uint16_t command = control ? control->FindShapeCommand(saved.m_kind) : 0;
    if (!command) return nullptr;
    CNode* made = nullptr;
    if (saved.IsLink()) {
        const int last = std::clamp(saved.m_routeCount, 1, kRoutePointCount) - 1;
        made = view.CreateLink(saved.m_route[0].x, saved.m_route[0].y, saved.m_route[last].x, saved.m_route[last].y,
                               command, FALSE, saved.m_id, saved.m_modelOid);
    } else {
        const POINT centre = saved.Centre();
        made = view.CreateNode(command, centre.x, centre.y, saved.m_id, saved.m_modelOid);
    }
    if (!made) return nullptr;
    CNode* source = made->IsLink() ? control->m_nodes.Find(made->m_fromId) : nullptr;
    CNode* target = made->IsLink() ? control->m_nodes.Find(made->m_toId) : nullptr;
    const int sourcePort = made->m_fromPort, targetPort = made->m_toPort;
    made->CopyFrom(saved, made->m_modelOid != 0);
    // The saved link keeps the connection points it had; the ones the new link took are given back.
    for (auto [node, port] : {std::pair{target, targetPort}, std::pair{source, sourcePort}})
        if (node && port == node->m_lastPort && port != (node == source ? made->m_fromPort : made->m_toPort)) --node->m_lastPort;
    return made;
}

}  // namespace

BOOL CCreateAction::Undo() {
    if (!m_undoable) return FALSE;
    // Kept, so that a redo brings back the object as it was (a pasted one keeps its texts).
    if (const CNode* node = m_view->FindNode(m_id)) {
        m_saved = std::make_unique<CNode>();
        m_saved->CopyFrom(*node, FALSE);
    }
    m_view->DeleteNode(m_id, FALSE);
    return Flip(true);
}

BOOL CCreateAction::Redo() {
    if (m_undoable) return FALSE;
    if (m_saved) {
        // The creation event carried the default texts; the host learns the restored ones after.
        CQz_FlowCtrl* control = m_view->Control();
        if (CNode* restored = remake(*m_view, *m_saved); restored && control) control->FireUpdateNodeData(restored);
        return Flip(false);
    }
    const CQz_FlowCtrl* control = m_view->Control();
    if (const uint16_t command = control ? control->FindShapeCommand(m_kindFlags) : 0) {
        if (IsLinkKind(m_kindFlags)) m_view->CreateLink(m_first.x, m_first.y, m_last.x, m_last.y, command, TRUE, m_id, m_oid);
        else m_view->CreateNode(command, m_centreX, m_centreY, m_id, m_oid);
    }
    return Flip(false);
}

BOOL CDeleteAction::Undo() {
    if (!m_undoable) return FALSE;
    CQz_FlowCtrl* control = m_view->Control();
    CNode* restored = remake(*m_view, *m_node);
    if (restored && control) control->FireUpdateNodeData(restored);
    // Links come back only with the node they were measured against.
    if (restored && control && !m_links.IsEmpty()) {
        HRGN region = m_view->NodeRegion(restored);
        for (const CNode* saved : m_links) {
            CNode* link = remake(*m_view, *saved);
            if (!link) continue;
            HRGN part = m_view->NodeRegion(link);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
            control->FireUpdateNodeData(link);
        }
        m_view->InvalidateRegion(region);
    }
    return Flip(true);
}

BOOL CDeleteAction::Redo() {
    if (m_undoable) return FALSE;
    m_view->DeleteNode(m_node->m_id, FALSE);
    return Flip(false);
}

// ---- Zoom and text -------------------------------------------------------------------------------------

BOOL CZoomAction::Undo() {
    if (!m_undoable) return FALSE;
    m_view->SetZoom(m_before, TRUE);
    return Flip(true);
}

BOOL CZoomAction::Redo() {
    if (m_undoable) return FALSE;
    m_view->SetZoom(m_after, TRUE);
    return Flip(false);
}

BOOL CTextAction::Apply(const NodeText& entry, bool undone) {
    CNode* node = m_view->FindNode(m_id);
    CQz_FlowCtrl* control = m_view->Control();
    if (!node || !control || m_index >= kNodeTextCount) return FALSE;
    CString text = entry.text;
    if (control->FireNodeTextBeingChange(node, static_cast<int16_t>(m_index), &text)) {
        if ((node = m_view->FindNode(m_id)) != nullptr) {
            node->m_texts[m_index] = entry;
            node->m_texts[m_index].text = text;
        }
    }
    m_view->UpdateNode(m_id, TRUE);
    return Flip(undone);
}

BOOL CTextAction::Undo() { return m_undoable ? Apply(m_before, true) : FALSE; }
BOOL CTextAction::Redo() { return m_undoable ? FALSE : Apply(m_after, false); }

// ---- Layout ------------------------------------------------------------------------------------------

CLayOutAction::CLayOutAction(const std::vector<CMoveNodeData>& moves, CMainView* view)
    : CAction(kLayOut, view), m_moves(moves.rbegin(), moves.rend()) {}

BOOL CLayOutAction::Apply(bool undo) {
    for (const CMoveNodeData& m : m_moves) {
        if (undo) m_view->MoveNodeById(m.id, m.xBefore - m.xAfter, m.yBefore - m.yAfter, TRUE);
        else m_view->MoveNodeById(m.id, m.xAfter - m.xBefore, m.yAfter - m.yBefore, TRUE);
    }
    m_view->Invalidate(TRUE);
    return Flip(undo);
}

BOOL CLayOutAction::Undo() { return m_undoable ? Apply(true) : FALSE; }
BOOL CLayOutAction::Redo() { return m_undoable ? FALSE : Apply(false); }

// ---- Group -------------------------------------------------------------------------------------------

BOOL CGroupAction::Undo() {
    if (!m_undoable || m_members.empty()) return FALSE;
    m_members.front()->Undo();
    for (auto member = m_members.rbegin(); member + 1 != m_members.rend(); ++member) (*member)->Undo();
    return Flip(true);
}

BOOL CGroupAction::Redo() {
    if (m_undoable) return FALSE;
    for (auto& member : m_members) member->Redo();
    return Flip(false);
}

// ---- The stack ---------------------------------------------------------------------------------------

CActionStack::CActionStack(CMainView* view) : CAction(kStack, view) {
    m_undoable = 0;
    m_actions.resize(static_cast<size_t>(m_capacity) + 1);
}

CActionStack::~CActionStack() = default;

BOOL CActionStack::CanUndo() const {
    if (m_current > 0) return TRUE;
    if (m_current < 0) return FALSE;
    return m_actions[0]->CanUndo();
}

BOOL CActionStack::CanRedo() const {
    if (m_current < 0) return FALSE;
    if (m_current < m_top) return TRUE;
    return m_actions[m_current]->CanRedo();
}

BOOL CActionStack::Run(CAction* action, bool undo) {
    running_ = true;
    runningGroup_ = action->m_kind == kGroup;
    clearedWhileRunning_ = false;
    const BOOL done = undo ? action->Undo() : action->Redo();
    running_ = false;
    runningGroup_ = false;
    if (!clearedWhileRunning_) return done;
    // The edit emptied the history (a swimlane went): the action ran to its end and goes now.
    retired_.clear();
    return TRUE;
}

BOOL CActionStack::Undo() {
    if (m_current < 0 || running_) return FALSE;
    if (m_actions[m_current]->CanUndo()) return Run(m_actions[m_current].get(), true);
    if (m_current - 1 < 0) return FALSE;
    --m_current;
    return m_actions[m_current]->CanUndo() ? Run(m_actions[m_current].get(), true) : FALSE;
}

BOOL CActionStack::Redo() {
    if (m_current < 0 || running_) return FALSE;
    if (m_actions[m_current]->CanRedo()) return Run(m_actions[m_current].get(), false);
    if (m_current + 1 > m_top) return FALSE;
    ++m_current;
    return m_actions[m_current]->CanRedo() ? Run(m_actions[m_current].get(), false) : FALSE;
}

int CActionStack::DiscardFrom(int index) {
    index = std::max(index, 0);
    for (int i = index; i <= m_top; ++i) {
        if (!m_actions[i]) continue;
        if (running_) {
            retired_.push_back(std::move(m_actions[i]));
            clearedWhileRunning_ = true;
        }
        m_actions[i].reset();
    }
    m_current = m_top = index - 1;
    return m_top;
}

void CActionStack::BeginGroup() {
    if (groupDepth_++ == 0) group_ = std::make_unique<CGroupAction>(m_view);
}

void CActionStack::EndGroup() {
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    std::unique_ptr<CGroupAction> group = std::move(group_);
    if (group->m_members.empty()) return;
    if (group->m_members.size() == 1) Record(std::move(group->m_members.front()));
    else Record(std::move(group));
}

void CActionStack::Record(std::unique_ptr<CAction> action) {
    if (!action || running_) return;  // an undo or a redo records nothing of its own
    if (group_ && groupDepth_ > 0) {
        group_->m_members.push_back(std::move(action));
        return;
    }
    DiscardFrom(m_current + 1);
    if (m_current < 0) {
        m_current = 0;
    } else if (m_actions[m_current]->CanUndo()) {
        if (m_current + 1 > m_capacity) {
            // Full: the oldest action goes.
            m_actions.erase(m_actions.begin());
            m_actions.emplace_back();
            --m_current;
        }
        ++m_current;
    }
    m_actions[m_current] = std::move(action);
    m_top = m_current;
}

void CActionStack::RecordMove(uint16_t id, int32_t beginX, int32_t beginY, int32_t endX, int32_t endY, CMainView* view) {
    Record(std::make_unique<CMoveAction>(id, beginX, beginY, endX, endY, view));
}

void CActionStack::RecordZoom(int32_t before, int32_t after, CMainView* view) {
    Record(std::make_unique<CZoomAction>(before, after, view));
}

void CActionStack::RecordText(const NodeText& before, const NodeText& after, uint16_t id, uint16_t index, CMainView* view) {
    Record(std::make_unique<CTextAction>(id, index, before, after, view));
}

void CActionStack::RecordCreate(const CNode& node, CMainView* view) { Record(std::make_unique<CCreateAction>(node, view)); }

void CActionStack::RecordDelete(const CNode& node, CMainView* view) { Record(std::make_unique<CDeleteAction>(node, view)); }

void CActionStack::RecordLayOut(const std::vector<CMoveNodeData>& moves, CMainView* view) {
    Record(std::make_unique<CLayOutAction>(moves, view));
}
