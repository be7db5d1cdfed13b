// The template store. Nothing is read from it yet, so no stored template ever replaces the set-up
// of a diagram kind.
#include "controls/flowdiagram/template_store.h"

BOOL LoadDefaultTemplate(const char*, int, DiagramTemplate*) { return FALSE; }
