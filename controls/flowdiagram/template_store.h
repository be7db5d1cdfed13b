// The template store "Option.opt" (stored templates per diagram kind, one marked as the default).
// This version keeps no stored templates: loading reports that nothing was loaded and leaves the
// template as it is.
#pragma once

#include "controls/flowdiagram/diagram_template.h"

// Copies the stored default template of `kind` from the store at `path` into `target` (grid width
// and snapping stay); FALSE when the store gave none.
BOOL LoadDefaultTemplate(const char* path, int kind, DiagramTemplate* target);
