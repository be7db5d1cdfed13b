// The rules that make a diagram valid, reached through one hook: before a node is made and before
// a link joins two objects. The standard rules are in place from the start: one Start state per
// diagram, no two swimlanes with the same centre (each refusal told in a box titled " Warning"), a
// sequence object placed at y 80 of the chosen zoom, and a link only between kinds that the two
// objects' masks allow each other (refused silently). The table that re-shapes a node whose host
// changed its kind (Class and Actor, the two messages, the component shapes) always applies.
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

// The rules every control starts with.
DiagramRules StandardDiagramRules();
// Installs other rules (a hook left null allows everything); a platform reset puts the standard
// rules back.
void SetDiagramRules(const DiagramRules& rules);
BOOL AllowCreation(CMainView& view, ShapeKindFlags kind, POINT& at);
BOOL AllowConnection(CMainView& view, const CNode& source, const CNode& target);

// The slot a node of `kind` drawn from `slot` is re-shaped to, or -1 when it keeps its shape.
int ReshapedSlot(ShapeKindFlags kind, int slot);
