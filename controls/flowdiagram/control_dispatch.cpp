// The members of the control's dispatch interface that drive the template, the grid, the bars and
// the objects by id. Members that reach the view do nothing (and answer 0 or FALSE) before the
// control's window exists.
#include "controls/flowdiagram/flow_control.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/main_view.h"

namespace {

HRESULT answerBool(VARIANT* r, BOOL value) {
    r->vt = VT_BOOL;
    r->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
HRESULT answerI2(VARIANT* r, int value) {
    r->vt = VT_I2;
    r->iVal = static_cast<SHORT>(value);
    return S_OK;
}
HRESULT answerI4(VARIANT* r, LONG value) {
    r->vt = VT_I4;
    r->lVal = value;
    return S_OK;
}

// The link's ends for two nodes: their centres drawn 5 apart, or the foot of a sequence object's
// lifeline.
void linkEnds(const CNode& first, const CNode& second, POINT* a, POINT* b) {
    *a = first.Centre();
    *b = second.Centre();
    const bool firstSequence = first.m_kind == shape_kind::kSequenceObject;
    const bool secondSequence = second.m_kind == shape_kind::kSequenceObject;
    if (firstSequence || secondSequence) {
        if (firstSequence) *a = POINT{first.m_lifelineEnd.x - 2, first.m_lifelineEnd.y - 2};
        if (secondSequence) *b = POINT{second.m_lifelineEnd.x - 2, second.m_lifelineEnd.y - 2};
        return;
    }
    if (b->y > a->y) {
        a->y += 5;
        b->y -= 5;
    }
    if (b->y < a->y) {
        b->y += 5;
        a->y -= 5;
    }
    if (a->x == b->x && a->y == b->y) {
        a->x -= 5;
        b->x += 5;
    }
}

}  // namespace

void CQz_FlowCtrl::AddDispatchMembers() {
    namespace id = flow_dispid;
    AddMember({id::BackColor, "BackColor", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VTS_NONE, VT_I4,
               [this](WORD kind, const DispatchArgs& a, VARIANT* r) {
                   if (kind == DISPATCH_PROPERTYPUT) {
                       SetBackColor(static_cast<COLORREF>(a.I4(0)));
                       return S_OK;
                   }
                   return answerI4(r, static_cast<LONG>(m_backColour));
               }});
    AddMember({id::SelectedNode, "SelectedNode", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VTS_NONE, VT_I2,
               [this](WORD kind, const DispatchArgs& a, VARIANT* r) {
                   CMainView* view = View();
                   if (kind == DISPATCH_PROPERTYPUT) {
                       if (view) view->SelectNode(static_cast<uint16_t>(a.I2(0)));
                       SetModifiedFlag();
                       return S_OK;
                   }
                   return answerI2(r, view ? view->GetSelectedId() : 0);
               }});
    AddMember({id::DiagramInit, "DiagramInit", DISPATCH_METHOD, VTS_I2, VT_BOOL,
               [this](WORD, const DispatchArgs& a, VARIANT* r) { return answerBool(r, this->DiagramInit(a.I2(0))); }});
    AddMember({id::EnableGrid, "EnableGrid", DISPATCH_METHOD, VTS_BOOL, VT_EMPTY, [this](WORD, const DispatchArgs& a, VARIANT*) {
                   this->EnableGrid(a.Bool(0));
                   return S_OK;
               }});
    AddMember({id::UpdateNode, "UpdateNode", DISPATCH_METHOD, VTS_I2, VT_EMPTY, [this](WORD, const DispatchArgs& a, VARIANT*) {
                   if (CMainView* view = View()) view->UpdateNode(static_cast<uint16_t>(a.I2(0)), TRUE);
                   return S_OK;
               }});
    AddMember({id::SnapToGrid, "SnapToGrid", DISPATCH_METHOD, VTS_BOOL, VT_EMPTY, [this](WORD, const DispatchArgs& a, VARIANT*) {
                   this->SnapToGrid(a.Bool(0));
                   return S_OK;
               }});
    AddMember({id::ConnectTwoNode, "ConnectTwoNode", DISPATCH_METHOD, VTS_I2 VTS_I2 VTS_PI2, VT_I2,
               [this](WORD, const DispatchArgs& a, VARIANT* r) {
                   CMainView* view = View();
                   const auto* kind = a.Ref<ShapeKindFlags>(2);
                   CNode* first = m_nodes.Find(static_cast<uint16_t>(a.I2(0)));
                   CNode* second = m_nodes.Find(static_cast<uint16_t>(a.I2(1)));
                   if (!view || !kind || !first || !second) return answerI2(r, 0);
                   int command = 0;
                   for (const ShapeDefinition& d : m_template.shapes) {
                       if (d.kindFlags != *kind) continue;
                       command = d.commandId;
                       break;
                   }
                   if (command == 0) return answerI2(r, 0);
                   RECT overlap;
                   if (IntersectRect(&overlap, &first->m_rect, &second->m_rect))
                       view->MoveNode(first, 2 * (second->m_rect.right - second->m_rect.left), 0, FALSE);
                   POINT from, to;
                   linkEnds(*first, *second, &from, &to);
                   CNode* link = view->CreateLink(from.x, from.y, to.x, to.y, command, FALSE, 0, 0);
                   return answerI2(r, link ? link->m_id : 0);
               }});
    AddMember({id::GetMainWindow, "GetMainWindow", DISPATCH_METHOD, VTS_PI4, VT_EMPTY,
               [this](WORD, const DispatchArgs& a, VARIANT*) {
                   if (LONG* window = a.Ref<LONG>(0)) *window = m_frame ? static_cast<LONG>(m_frame->m_hWnd) : 0;
                   return S_OK;
               }});
    AddMember({id::GetNodeLong, "GetNodeLong", DISPATCH_METHOD, VTS_I2, VT_I4, [this](WORD, const DispatchArgs& a, VARIANT* r) {
                   const CNode* node = m_nodes.Find(static_cast<uint16_t>(a.I2(0)));
                   return answerI4(r, node && node->m_modelOid >= 1 ? node->m_modelOid : 0);
               }});
    AddMember({id::MoveNode, "MoveNode", DISPATCH_METHOD, VTS_I2 VTS_I4 VTS_I4, VT_EMPTY,
               [this](WORD, const DispatchArgs& a, VARIANT*) {
                   CNode* node = m_nodes.Find(static_cast<uint16_t>(a.I2(0)));
                   if (CMainView* view = View(); view && node) view->MoveNode(node, a.I4(1), a.I4(2), FALSE);
                   return S_OK;
               }});
    AddMember({id::LoadCurrentDefaultTemplate, "LoadCurrentDefaultTemplate", DISPATCH_METHOD, VTS_I2, VT_EMPTY,
               [this](WORD, const DispatchArgs& a, VARIANT*) {
                   this->LoadCurrentDefaultTemplate(a.I2(0));
                   return S_OK;
               }});
    AddMember({id::GetGridWidth, "GetGridWidth", DISPATCH_METHOD, VTS_NONE, VT_I4, [this](WORD, const DispatchArgs&, VARIANT* r) {
                   const CMainView* view = View();
                   if (!view) return answerI4(r, 0);
                   return answerI4(r, view->m_snap ? view->m_gridWidth : -view->m_gridWidth);
               }});
    AddMember({id::ToolBarStatus, "ToolBarStatus", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VTS_I2, VT_BOOL,
               [this](WORD kind, const DispatchArgs& a, VARIANT* r) {
                   if (kind == DISPATCH_PROPERTYPUT) {
                       if (m_frame) m_frame->ShowBar(a.I2(0), a.Bool(1));
                       SetModifiedFlag();
                       return S_OK;
                   }
                   return answerBool(r, m_frame ? m_frame->IsBarShown(a.I2(0)) : FALSE);
               }});
}
