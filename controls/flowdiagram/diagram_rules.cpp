// The hook of the diagram rules and the table that re-shapes a node whose kind the host changed.
#include "controls/flowdiagram/diagram_rules.h"

#include "platform/win32/test_reset.h"

namespace {

DiagramRules& installedRules() {
    static DiagramRules rules;
    return rules;
}

void forgetRules() { installedRules() = DiagramRules{}; }
const win32::ResetRegistration kForgetRules(&forgetRules);

}  // namespace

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
        if (r.fromSlot == slot || (r.fromSlot < 0 && slot != r.toSlot)) return r.toSlot;
    }
    return -1;
}
