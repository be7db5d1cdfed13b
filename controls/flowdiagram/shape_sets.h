// The Generic template every control starts with, and the set-up of each of the nine diagram kinds
// on top of it: which shapes are active, their fields, the Construction bar's buttons and the
// rulers. A set-up changes only what it names; it never clears an active flag.
#pragma once

#include "controls/flowdiagram/diagram_template.h"

#include <cstdint>

// The Construction bar's buttons: command ids in order, 0 for a separator.
struct ConstructionButtons {
    int32_t ids[30] = {};
    int32_t count = 0;
};

void BuildGenericTemplate(DiagramTemplate& diagram);
// Applies the set-up of diagram kind 1 to 9 to the template and fills the button list; FALSE (and
// nothing changed) for any other kind.
BOOL ApplyDiagramKind(int kind, DiagramTemplate& diagram, ConstructionButtons& buttons);
// "Default Class Diagram" ... for kinds 1 to 9, "Generic" for 0, null otherwise.
const char* DefaultTemplateName(int kind);
