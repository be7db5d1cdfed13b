// The editor's services that the frame's commands and start-up use: the autosave timer, paste mode
// and the hidden clipboard process, the menu toggles of the diagram view and the test of which
// editing commands are available.
//
// Paste mode: off -> on (BeginPasteMode while the clipboard process holds something) -> off
// (EndPasteMode). No clipboard process exists until the editor's copy command makes one.
#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_pictures.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"

#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

namespace {

constexpr UINT_PTR kAutosaveTimer = 1;
constexpr UINT kAutosavePeriod = 60000;

}  // namespace

int32_t StartAutosaveTimer(HWND window, int32_t index) {
    if (!window) return 0;
    SetWindowLongA(window, index, 0);
    return SetTimer(window, kAutosaveTimer, kAutosavePeriod, nullptr) != 0 ? 1 : 0;
}

int32_t BeginPasteMode(int32_t mode) {
    DiagramEditorState& s = DiagramEditor();
    if (!s.clipboardLoaded) return 1;
    s.pasteMode = true;
    s.pasteKind = mode;
    // The paste waits for a click in the diagram: the cursor says so at once, not only after the
    // pointer next moves over the diagram (a menu chosen by keys moves it not at all).
    if (HCURSOR cursor = LoadedDiagramCursor("PasteCursor")) SetCursor(cursor);
    return 0;
}

void EndPasteMode() {
    DiagramEditorState& s = DiagramEditor();
    s.pasteMode = false;
    s.pasteKind = 0;
    ShowDrawCursor();
}

bool IsDiagramCommandAvailable(int32_t kind) {
    const DiagramEditorState& s = DiagramEditor();
    switch (kind) {
    case 0:
    case 3: return s.bandShown || CurrentDiagram().selectedIndex >= diagram_element::kFirstElement;
    case 1: {
        if (!s.clipboardLoaded) return false;
        uint8_t header[421];
        return s.clipboardProcessId == 0 || ReadProcessHeader(s.clipboardProcessId, header) == 0;
    }
    case 2: return CountProcessActions(CurrentProcessId()) > 0;
    case 4: return CountProcessRedos(CurrentProcessId()) > 0;
    default: return false;
    }
}

void SetShowSensorsOption(int32_t state) {
    DiagramEditor().showSensors = state;
    RepaintCurrentDiagram();
}

void SetPrinterGridOption(int32_t state) {
    DiagramEditor().printerGrid = state;
    RepaintCurrentDiagram();
}

void SetVerticalGridOption(int32_t state) {
    DiagramEditor().verticalGrid = state;
    RepaintCurrentDiagram();
}

int32_t ShowSensorsOption() { return DiagramEditor().showSensors; }
int32_t PrinterGridOption() { return DiagramEditor().printerGrid; }
int32_t VerticalGridOption() { return DiagramEditor().verticalGrid; }

