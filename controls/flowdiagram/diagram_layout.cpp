// The control's automatic layout by diagram kind (a layered graph, the sequence row, or the host's
// own for state and activity diagrams), and the re-application of the template's shapes to every
// object. A layout of a diagram without a sizeable node (nothing, only links or swimlanes, a size of
// 0) moves nothing: the graph needs positive cells and step.
#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/layout_graph.h"
#include "controls/flowdiagram/main_view.h"
#include "controls/flowdiagram/sequence_row.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

int roundUpToGrid(double value, int g) { return static_cast<int>(std::ceil(value / g)) * g; }

// The room an object needs in its cell: its rectangle while its texts lie inside it, else the
// object with its texts (an actor's, a use case's or a component's name below it, a long name
// wider than its shape), centred on the object as the cells centre it.
SIZE LayoutRoom(const CNode& node) {
    const RECT& r = node.m_rect;
    if (IsRectEmpty(&r)) return SIZE{r.right - r.left, r.bottom - r.top};  // nothing to size a cell by
    for (int i = 0; i < node.m_textCount && i < kNodeTextCount; ++i) {
        const RECT& t = node.m_texts[i].rect;
        if (IsRectEmpty(&t)) continue;
        if (t.left < r.left || t.top < r.top || t.right > r.right || t.bottom > r.bottom) return node.Reach();
    }
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

void CQz_FlowCtrl::Layout(int16_t dir, LONG) {
    CMainView* view = View();
    if (!view) return;
    int orientation = 0;
    bool generalisationsBackwards = false;
    switch (m_diagramKind) {
    case kClassDiagram:
        orientation = 2;
        generalisationsBackwards = true;
        break;
    case kEnhancedCollaborationDiagram:
    case kCollaborationDiagram:
    case kUseCaseDiagram: orientation = 3; break;
    case kEnhancedSequenceDiagram:
    case kSequenceDiagram: {
        std::vector<CNode*> objects;
        int width = 0, height = 0;
        for (const auto& [id, node] : m_nodes) {
            if (node->m_kind != shape_kind::kSequenceObject) continue;
            objects.push_back(node);
            width = std::max<int>(width, node->m_rect.right - node->m_rect.left);
            height = std::max<int>(height, node->m_rect.bottom - node->m_rect.top);
        }
        CLayout layout(this);
        layout.OrderByMessages(objects, 0);
        layout.ArrangeRow(objects, width, height);
        view->Invalidate(TRUE);
        return;
    }
    case kStateDiagram:
    case kActivityDiagram: FireLayOutActivity(); return;
    default:
        // Any other direction asks for no arrangement: nothing moves and nothing is recorded.
        if (dir != 1 && dir != 2) {
            view->Invalidate(TRUE);
            return;
        }
        orientation = dir == 1 ? 3 : 2;
        break;
    }

    CGraph graph;
    int width = 0, height = 0;
    for (const auto& [id, node] : m_nodes) {
        if (node->IsLink()) continue;
        CTNode t;
        t.x = node->Centre().x;
        t.y = node->Centre().y;
        t.id = id;
        graph.AddNode(t);
        if (node->m_kind == shape_kind::kSwimlane) continue;
        const SIZE room = LayoutRoom(*node);
        width = std::max<int>(width, room.cx);
        height = std::max<int>(height, room.cy);
    }
    for (const auto& [id, link] : m_nodes) {
        if (!link->IsLink()) continue;
        const CNode* from = m_nodes.Find(link->m_fromId);
        const CNode* to = m_nodes.Find(link->m_toId);
        if (!from || !to || from->IsLink() || to->IsLink()) continue;
        if (generalisationsBackwards && link->m_kind == shape_kind::kGeneralization) graph.AddEdgeById(to->m_id, from->m_id);
        else graph.AddEdgeById(from->m_id, to->m_id);
    }
    const int g = view->m_gridWidth;
    const bool snap = view->m_snap != 0;
    const int most = std::max(width, height);
    if (width < 1 || height < 1 || (snap && g < 1)) return;  // nothing to size the cells by
    if (snap) {
        graph.m_cellWidth = roundUpToGrid(width * 1.2, g);
        graph.m_cellHeight = roundUpToGrid(height * 1.2, g);
        graph.m_step = roundUpToGrid(2.0 * (most / 2 + most / 10), g) / 2;
    } else {
        graph.m_cellWidth = static_cast<int>(width * 1.5);
        graph.m_cellHeight = static_cast<int>(height * 1.5);
        graph.m_step = most / 2 + most / 4;
    }
    if (graph.m_step < 1) return;
    graph.Arrange(orientation);

    std::vector<CMoveNodeData> moves;
    for (const CTNode* t : graph.m_nodes) {
        if (t->bend) continue;  // a bend node stands for no object, whatever its id
        CNode* node = m_nodes.Find(static_cast<uint16_t>(t->id));
        if (!node) continue;
        const POINT c = node->Centre();
        const int dx = snap ? (t->x / g) * g - c.x + g / 2 : t->x - c.x;
        const int dy = snap ? (t->y / g) * g - c.y + g / 2 + graph.m_cellHeight : t->y - c.y + 50;
        moves.push_back(CMoveNodeData{node->m_id, c.x, c.y, c.x + dx, c.y + dy});
        view->MoveNode(node, dx, dy, FALSE);
    }
    view->m_history.RecordLayOut(moves, view);
    graph.Clear();
    view->Invalidate(TRUE);
}

void CQz_FlowCtrl::UpdateView(int16_t type) {
    CMainView* view = View();
    if (!view) return;
    if (type > 0) {
        view->SetZoom(100, FALSE);
        SetBackColor(m_template.backgroundColour);
        for (const auto& [id, node] : m_nodes) {
            const ShapeDefinition* d = view->DefinitionOfSlot(node->m_shapeIndex);
            if (!d) continue;
            const RECT old = node->m_rect;
            node->CentreDefaultSize(*d);
            node->TakeShapeStyle(*d);
            node->SetView(view);
            node->TakeParts(*d);
            node->TakeTextLayouts(*d);
            for (int i = 0; i < node->m_textCount; ++i) node->LayoutText(i, 100, nullptr);
            if (node->m_kind == shape_kind::kSequenceObject) EqualiseLifelines();
            else node->KeepPortsOnSides(old, node->m_rect);
        }
        for (const auto& [id, node] : m_nodes)
            if (node->m_kind != shape_kind::kSequenceObject && !node->IsLink()) view->MoveNode(node, 0, 0, FALSE);
        view->RerouteAllLinks();
    }
    if (m_frame) m_frame->RecalcLayout(TRUE);
    view->Invalidate(TRUE);
}

void CQz_FlowCtrl::DeleteNodeMember(uint16_t id, BOOL silent, BOOL storeAction) {
    const BOOL saved = m_eventsSuppressed;
    m_eventsSuppressed = silent ? TRUE : FALSE;
    CMainView* view = View();
    CNode* node = m_nodes.Find(id);
    if (view && node) {
        // A link is recorded as any other object: its undo brings it back between its objects.
        const bool record = storeAction != FALSE;
        if (!record) view->m_history.DiscardFrom(0);
        if (FireAskToDeleteNode(node)) view->DeleteNode(id, record ? TRUE : FALSE);
    }
    m_eventsSuppressed = saved;
}

void CQz_FlowCtrl::EditTemplate(int16_t type) {
    CMainView* view = View();
    if (!view) return;
    auto defaults = std::make_unique<DiagramTemplate>();
    BuildGenericTemplate(*defaults);
    if (type >= 1 && type <= 9) {
        ConstructionButtons scratch;
        ApplyDiagramKind(type, *defaults, m_frame ? m_frame->m_buttons : scratch);
        defaults->name = DefaultTemplateName(type);
    }
    view->OpenTemplateEditor(type, *defaults, m_template);
}
