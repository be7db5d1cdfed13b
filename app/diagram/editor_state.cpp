// The diagram editor's program-wide state.
#include "app/diagram/editor_state.h"

#include "app/diagram/diagram_services.h"
#include "platform/win32/gdi.h"
#include "platform/win32/test_reset.h"

// Being a function-local static, the state is built on the first call, so start-up code in other
// files can use it in whatever order it runs.
DiagramEditorState& DiagramEditor() {
    static DiagramEditorState state;
    return state;
}

void ResetDiagramServicesForTests() {
    DiagramEditorState& s = DiagramEditor();
    // Replacing the state would only forget the pen's handle, not free it.
    if (s.dottedPen) DeleteObject(s.dottedPen);
    s = DiagramEditorState{};
}

namespace {
const win32::ResetRegistration kResetDiagramState([] { DiagramEditor() = DiagramEditorState{}; });
}  // namespace
