// The hook of the diagram rules, the standard rules, and the table that re-shapes a node whose kind
// the host changed.
#include "controls/flowdiagram/diagram_rules.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/win32/presenter.h"
#include "platform/win32/scroll.h"
#include "platform/win32/test_reset.h"

namespace {

// Decides what may be added to a diagram and which shape a node takes when its kind changes.
// AllowCreation and AllowConnection forward to the two function pointers of one DiagramRules
// object shared by the whole process, so SetDiagramRules changes the answer for every diagram at
// once. ReshapedSlot stands apart from that object and reads a fixed table.
constexpr const char* kWarningTitle = " Warning";
constexpr const char* kSecondStart = " There is already a Start state defined in this diagram ";
constexpr const char* kOverridingSwimlanes = " You can not create overriding Swimlanes ";
constexpr int kSequenceObjectY = 80;

// Only three kinds are restricted or moved here; the rest pass unchanged, as does any kind when
// the view has no control and so no nodes to compare with.
BOOL standardCreation(CMainView& view, ShapeKindFlags kind, POINT& at) {
    const CQz_FlowCtrl* control = view.Control();
    if (!control) return TRUE;
    if (kind == shape_kind::kStart) {
        for (const auto& [id, node] : control->m_nodes) {
            if (node->m_kind != shape_kind::kStart) continue;
            MessageBoxA(view.m_hWnd, kSecondStart, kWarningTitle, MB_OK);
            return FALSE;
        }
    } else if (kind == shape_kind::kSwimlane) {
        for (const auto& [id, node] : control->m_nodes) {
            // Only x is compared, so a swimlane is refused at an occupied x whatever its y.
            if (node->m_kind != shape_kind::kSwimlane || node->Centre().x != at.x) continue;
            MessageBoxA(view.m_hWnd, kOverridingSwimlanes, kWarningTitle, MB_OK);
            return FALSE;
        }
    } else if (kind == shape_kind::kSequenceObject) {
        int zoom = view.m_gridWidth;
        // The frame's chosen zoom replaces the view's grid width, which serves only when there is
        // no frame. A zoom of 150 becomes the factor 1.5.
        if (const CFrame* frame = view.Frame()) frame->GetChosenZoom(&zoom);
        int32_t y = kSequenceObjectY;
        ScaleCoordinate(y, static_cast<float>(zoom) / 100.0f);
        at.y = y;
        if (view.m_hWnd && view.m_scrollY) ScrollWindow(view.m_hWnd, 0, view.m_scrollY, nullptr, nullptr);
    }
    return TRUE;
}

BOOL standardConnection(CMainView&, const CNode& source, const CNode& target) {
    if (target.m_connectRule.inSides == 0 || target.m_connectRule.inKinds == 0) return FALSE;
    // Both ends must agree: the target has to accept the source's kind and the source has to allow
    // the target's. One matching mask is not enough.
    return (target.m_connectRule.inKinds & source.m_kind) != 0 && (source.m_connectRule.outKinds & target.m_kind) != 0;
}

DiagramRules& installedRules() {
    // Built on first use, so static objects in other files can reach the rules whatever the order
    // of their initialisation.
    static DiagramRules rules = StandardDiagramRules();
    return rules;
}

void restoreStandardRules() { installedRules() = StandardDiagramRules(); }
const win32::ResetRegistration kRestoreRules(&restoreStandardRules);

}  // namespace

DiagramRules StandardDiagramRules() {
    DiagramRules rules;
    rules.allowCreation = &standardCreation;
    rules.allowConnection = &standardConnection;
    return rules;
}

// Both hooks are replaced together. To change one and keep the other, start from the result of
// StandardDiagramRules().
void SetDiagramRules(const DiagramRules& rules) { installedRules() = rules; }

BOOL AllowCreation(CMainView& view, ShapeKindFlags kind, POINT& at) {
    const DiagramRules& rules = installedRules();
    return rules.allowCreation ? rules.allowCreation(view, kind, at) : TRUE;
}

BOOL AllowConnection(CMainView& view, const CNode& source, const CNode& target) {
    const DiagramRules& rules = installedRules();
    return rules.allowConnection ? rules.allowConnection(view, source, target) : TRUE;
}

int ReshapedSlot(ShapeKindFlags kind, int slot) {
    struct Reshape {
        ShapeKindFlags kind;
        int fromSlot;  // -1: any slot but the new one
        int toSlot;
    };
    static const Reshape table[] = {
        {shape_kind::kActor, 26, 27},          {shape_kind::kClass, 27, 26},
        {0x0200000000000000ull, 60, 58},       {0x0800000000000000ull, 58, 60},
        {0x0000020000000000ull, -1, 15},       {0x0000040000000000ull, -1, 16},
        {0x0000080000000000ull, -1, 17},       {0x0000100000000000ull, -1, 18},
        {0x0000200000000000ull, -1, 19},
    };
    for (const Reshape& r : table) {
        if (r.kind != kind) continue;
        // A row never returns the slot it was given, so repeating the call with the result
        // settles. An Actor at 26 gives 27, and at 27 gives -1; a row with -1 turns slot 3 into
        // 15, and 15 then gives -1.
        if (r.fromSlot == slot || (r.fromSlot < 0 && slot != r.toSlot)) return r.toSlot;
    }
    return -1;
}
