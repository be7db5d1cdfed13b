// The diagram editor's program-wide state: paste mode, the view options, cursors and toolbox
// bitmaps, the drag frame and the selection band. The current diagram's own state (selection, tool,
// level shown, windows) is the process slot's, reached through CurrentDiagram().
#pragma once

#include "app/diagram/model/diagram_state.h"
#include "platform/win32/types.h"

#include <array>
#include <cstdint>

// States: no paste mode <-> paste mode (BeginPasteMode with a loaded clipboard process,
// EndPasteMode). Invariant: paste mode is on only while a clipboard process is loaded.
struct DiagramEditorState {
    bool pasteMode = false;
    int32_t pasteKind = 0;          // 0 paste, 1 paste special
    bool clipboardLoaded = false;   // the hidden clipboard process holds something
    int32_t clipboardProcessId = 0; // the hidden process a copy made, 0 none
    int32_t copySource = 0;         // the process last copied from
    int32_t showSensors = 0;        // menu check states: 0 or 8
    int32_t printerGrid = 0;
    int32_t verticalGrid = 0;
    uint8_t toolboxDiagramKind = 0;
    bool cursorsLoaded = false;
    HPEN dottedPen = 0;
    // The frame of an Activity Group while it is dragged (diagram coordinates): its outline follows
    // the pointer and its centre is where the group goes.
    RECT dragFrame{};
    std::array<HCURSOR, 22> cursors{};        // in the order of DiagramCursorName
    std::array<HBITMAP, 62> toolboxBitmaps{};  // in the order of ToolboxBitmapName
    // The annotation editor's own procedure (the edit control's, which it passes messages on to)
    // and the border dialog's flag byte while it runs.
    WNDPROC annotationEditProc = nullptr;
    uint8_t annotationBorders = 0;
    // The selection band of the pointer tool while it is shown (diagram coordinates).
    bool bandShown = false;
    // 1 while an undo is replayed, 2 while a zoom groups its changes: nothing is logged meanwhile.
    int32_t suppressLogging = 0;
    RECT band{};
};

DiagramEditorState& DiagramEditor();
