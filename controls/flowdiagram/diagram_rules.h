// The rules that make a diagram valid, reached through one hook: before a node is made and before
// a link joins two objects. Until the rules are installed the hook allows every edit. The table that
// re-shapes a node whose host changed its kind (Class and Actor, the two messages, the component
// shapes) is the diagram objects' own and always applies.
#pragma once

#include "controls/flowdiagram/flowdiagram.h"

class CMainView;

struct DiagramRules {
    // Before a node of `kind` is built at `at` (already snapped): FALSE refuses, and the rule has
    // told the user why; a rule may move the point.
    BOOL (*allowCreation)(CMainView& view, ShapeKindFlags kind, POINT& at) = nullptr;
    // Before a link joins source to target (the target a plain node): FALSE refuses silently.
    BOOL (*allowConnection)(CMainView& view, const CNode& source, const CNode& target) = nullptr;
};

// Installs the rules (a hook left null allows everything); tests put the default back.
void SetDiagramRules(const DiagramRules& rules);
BOOL AllowCreation(CMainView& view, ShapeKindFlags kind, POINT& at);
BOOL AllowConnection(CMainView& view, const CNode& source, const CNode& target);

// The slot a node of `kind` drawn from `slot` is re-shaped to, or -1 when it keeps its shape.
int ReshapedSlot(ShapeKindFlags kind, int slot);
