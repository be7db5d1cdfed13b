// The events the control fires to its host through its connection point. Objects go by address;
// a question passes the address of a 32-bit flag preset to its default, which the host may set to
// FALSE, and is read back after the host returned. While events are suppressed only NodeDblClick,
// UpdateNodeData and LayOutActivity are fired; a question then gets its default unasked.
#include "controls/flowdiagram/flow_control.h"

namespace {

void* address(const void* object) { return const_cast<void*>(object); }

}  // namespace

BOOL CQz_FlowCtrl::Question(LONG event, BOOL suppressedAnswer, CNode* node) {
    if (m_eventsSuppressed) return suppressedAnswer;
    BOOL answer = TRUE;
    FireEvent(event, VTS_PI4 VTS_PBOOL, address(node), &answer);
    return answer;
}

void CQz_FlowCtrl::FireCreateNode(CNode* node) {
    if (!m_eventsSuppressed) FireEvent(flow_event::CreateNode, VTS_PI2, address(node));
}

BOOL CQz_FlowCtrl::FireConnect(CNode* source, CNode* target, ShapeKindFlags* linkKind) {
    if (m_eventsSuppressed) return TRUE;
    BOOL answer = TRUE;
    FireEvent(flow_event::Connect, VTS_PI2 VTS_PI2 VTS_PI2 VTS_PBOOL, address(source), address(target),
              address(linkKind), &answer);
    return answer;
}

void CQz_FlowCtrl::FireDeleteNode(CNode* node) {
    if (!m_eventsSuppressed) FireEvent(flow_event::DeleteNode, VTS_PI2, address(node));
}

void CQz_FlowCtrl::FireGetNodeProperty(CNode* node) {
    if (!m_eventsSuppressed) FireEvent(flow_event::GetNodeProperty, VTS_PI2, address(node));
}

BOOL CQz_FlowCtrl::FireNodeTextBeingChange(CNode* node, int16_t field, CString* text) {
    if (m_eventsSuppressed) return TRUE;
    BOOL answer = TRUE;
    FireEvent(flow_event::NodeTextBeingChange, VTS_PI2 VTS_I2 VTS_PI2 VTS_PBOOL, address(node), static_cast<int>(field),
              address(text), &answer);
    return answer;
}

BOOL CQz_FlowCtrl::FireAskToDeleteNode(CNode* node) { return Question(flow_event::AskToDeleteNode, TRUE, node); }

void CQz_FlowCtrl::FireNodeDblClick(CNode* node) { FireEvent(flow_event::NodeDblClick, VTS_PI2, address(node)); }

BOOL CQz_FlowCtrl::FireAskToPasteNode(CNode* node) { return Question(flow_event::AskToPasteNode, TRUE, node); }

BOOL CQz_FlowCtrl::FireEnterDrag(void* dataObject) {
    if (m_eventsSuppressed) return FALSE;
    BOOL answer = FALSE;
    FireEvent(flow_event::EnterDrag, VTS_PI4 VTS_PBOOL, dataObject, &answer);
    return answer;
}

void CQz_FlowCtrl::FireObjectDroped(void* dataObject, LONG x, LONG y) {
    if (!m_eventsSuppressed) FireEvent(flow_event::ObjectDroped, VTS_PI4 VTS_I4 VTS_I4, dataObject, x, y);
}

void CQz_FlowCtrl::FireUpdateNodeData(CNode* node) { FireEvent(flow_event::UpdateNodeData, VTS_PI2, address(node)); }

void CQz_FlowCtrl::FireMoveNode(CNode* node, LONG* oldX, LONG* oldY, LONG* newX, LONG* newY) {
    if (!m_eventsSuppressed)
        FireEvent(flow_event::MoveNode, VTS_PI2 VTS_PI4 VTS_PI4 VTS_PI4 VTS_PI4, address(node), oldX, oldY, newX, newY);
}

void CQz_FlowCtrl::FireLayOutActivity() { FireEvent(flow_event::LayOutActivity, VTS_NONE); }
