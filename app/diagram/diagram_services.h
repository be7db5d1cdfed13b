// What the repository and the frame use of the process diagram editor: the element array of the
// current process (table 14), its undo log, the drawing options of a new process, paste mode,
// selection and connector look-ups, and the small drawing helpers. The editor's windows come with
// the diagram editor itself; until then the window-bound services work on the element array alone.
#pragma once

#include "app/base/frame_drawing.h"
#include "app/base/library_bitmaps.h"
#include "platform/win32/types.h"

#include <cstdint>

class ProcessActionLog;

// The 53-byte records of a process's diagram (table 14). Records 0 to 34 hold settings; connectors
// follow from 35 up to the last-connector index, shapes after them up to the element count.
namespace diagram_element {
constexpr int32_t kBytes = 53;
constexpr int32_t kFirstElement = 35;       // records 0..34 are settings
constexpr int32_t kNewProcessCapacity = 3000;
constexpr int32_t kLeft = 0;                // int32
constexpr int32_t kTop = 4;                 // int32
constexpr int32_t kRight = 8;               // int32
constexpr int32_t kBottom = 12;             // int32
constexpr int32_t kGridStep = 16;           // int32 of record 0
constexpr int32_t kKind = 20;               // byte; 7 a connector
constexpr int32_t kDeleted = 21;            // byte; below 2 = present
constexpr int32_t kHighlight = 22;          // byte
constexpr int32_t kLevelId = 23;            // int32
constexpr int32_t kElementId = 27;          // int32
constexpr int32_t kObjectId = 31;           // 32 bits; the low 16 are the record key
constexpr int32_t kTextHandle = 35;         // int32; long-text key of an annotation
constexpr int32_t kObjectKey = 43;          // int32; a choice of a decision
constexpr int32_t kIntegrationApp = 47;     // byte; 1 on a task using an integration-server app
constexpr uint8_t kConnectorKind = 7;
constexpr uint8_t kPhiKind = 6;
constexpr uint8_t kDeletedMark = 100;
}  // namespace diagram_element

// ---- Zoom, consistency, layout ----

// Rescales every element of the current diagram by 1.1 (direction 1) or 0.91 (0), moves the zoom
// counter of the process header by one step and repaints.
void ZoomDiagram(int32_t direction);
// Checks and repairs the current drawing before a save or a validation; 0 when it is sound.
int32_t CheckDrawingConsistency(HWND owner, int32_t flag);
// Builds the diagram of the current process from its element and link records; returns 0.
int32_t LayoutGeneratedProcess();
// Writes the default drawing options into the reserved records 0..34 of a new process's array.
void InitDefaultDrawOptions(uint8_t* elements);
// Gives the process just registered the drawing options record named "default".
void InitDrawOptionsForNewProcess();
// A new movable 339-byte block with the header data of the current process; 0 on failure. The
// receiver owns it.
HGLOBAL NewProcessHeaderBlock();
constexpr int32_t kProcessHeaderBlockBytes = 339;

// ---- Changed mark of a diagram window (byte 8 of its window data) ----
void ClearDialogChanged(HWND window);
void SetDialogChanged(HWND window);

// ---- Undo log ----

// A new, empty action log of the process in the slot (100 entries of 36 bytes); null on failure.
ProcessActionLog* CreateActionLog(int32_t slot, HWND diagramView);
void DestroyActionLog(ProcessActionLog* log);
// Records one 36-byte action; codes above 100 snapshot the current process's tables first.
void RecordAction(ProcessActionLog* log, const void* action);
int32_t ActionLogSpan(const ProcessActionLog* log);
void ResetActionLog(ProcessActionLog* log);
// Replays the newest action backwards and puts back its table snapshot.
void UndoLastAction(ProcessActionLog* log, int32_t argument);

// ---- Frame resources, timers, paste mode ----
void LoadDiagramCursors();
void FreeDiagramCursors();
// Sets window long `index` of the window to 0 and starts its timer 1 with a 60-second period.
int32_t StartAutosaveTimer(HWND window, int32_t index);
// Paste mode 0 paste, 1 paste special; 1 when the clipboard process is empty, else 0.
int32_t BeginPasteMode(int32_t mode);
void EndPasteMode();
// Unloads the hidden clipboard process, if one is loaded.
void ReleaseClipboardProcess();
// 0 a selection exists; 1 the clipboard process holds data; 2 an undo step exists; 3 an element
// is selected.
bool IsDiagramCommandAvailable(int32_t kind);

// ---- Windows of the editor ----
void OpenBitmapLibrary(HWND owner, int32_t flag);
void OpenModelValidationWindow();
void OpenFindReplaceDialog(HWND owner);
void ResetFindReplaceDialog();
void OpenInsertObjectsDialog(HWND owner);
void OpenCommunicationDiagram();
void SelectAllDiagramElements();
void SelectDiagramRow();

// ---- Options of the diagram view (check state 0 or 8) ----
void SetShowSensorsOption(int32_t state);
void SetPrinterGridOption(int32_t state);
void SetVerticalGridOption(int32_t state);
int32_t ShowSensorsOption();
int32_t PrinterGridOption();
int32_t VerticalGridOption();
void ShowToolboxButtons(uint8_t diagramKind);
void FreeDrawOptionObjects();
void FreeDrawOptionObjects2();

// ---- The element array of the current process ----

// The selected element's index, -1 (or below 35) when none.
int32_t SelectedElementIndex();
void SetSelectedElementIndex(int32_t index);
// Object id and kind byte of the selected element; both 0 when nothing is selected.
void GetSelectedElementRef(int32_t* objectId, int32_t* kind);
// Sets (when not 0) and returns the object id of the element being edited.
int32_t SetCurrentElementObjectId(int32_t id);
// Sets the highlight byte of the elements whose element id equals the value; clears the others.
void HighlightElementsById(int32_t identifier);
void MarkElementDeleted(int32_t slot);
void CompactDiagramElements();
// Deletes the element with its repository record and attached connectors; 0 on success.
int32_t DeleteDiagramElement(int32_t slot, HRGN* repaint, int32_t a, int32_t b);
constexpr int32_t kMaxIncomingConnectors = 60;
// Connectors ending on the shape's rectangle (mode 0 with an object id, 1 all, 2 all without
// geometric duplicates) into `slots` (at most 60); the count.
int32_t ListIncomingConnectors(const uint8_t* shape, int32_t* slots, int32_t mode);
int32_t FindConnectorSource(int32_t connector);
int32_t FindConnectorTarget(int32_t connector);
// Object ids of the phis reached downstream, then upstream; the count written.
int32_t ListConnectedPhiIds(int32_t element, int32_t* ids);
int32_t ListOutputThenInputPhiIds(int32_t element, int32_t* ids);
int32_t ListOutputPhiIds(int32_t element, int32_t* ids);
int32_t AppendInputPhiIds(int32_t element, int32_t* ids, int32_t count);
void CollectDownstreamPhiElements(int32_t element, int32_t* indexes, int32_t* count, int32_t skipConnector);
void CollectUpstreamPhiElements(int32_t element, int32_t* indexes, int32_t* count, int32_t skipConnector);
// The name of the process a process element refers to, with the element's suffix (buffer of at
// least 100 characters); the element's own text when the process is unknown.
void GetSubprocessName(int32_t elementKey, char* text);

// ---- View geometry and drawing helpers ----
void DrawSelectionFrame(int32_t left, int32_t top, int32_t right, int32_t bottom, HWND window, int32_t invert);
void PointToGridCell(int32_t* x, int32_t* y);
void GetToolboxOffset(int32_t* height, int32_t* width);

// Tests: forget the editor's program-wide state (selection, paste mode, options, clipboard).
void ResetDiagramServicesForTests();

// Connectors starting on the shape's rectangle, as ListIncomingConnectors lists the ending ones.
int32_t ListOutgoingConnectors(const uint8_t* shape, int32_t* slots, int32_t mode);
// The current process's diagram view window (0 when none).
HWND CurrentDiagramWindow();
// The window procedure of "BmpClass" and the bitmap library window while it is open (else 0).
LRESULT BitmapLibraryWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND BitmapLibraryWindow();
// 1 when an element of the current diagram breaks the bounds rules, else 0.
int32_t CheckDiagramBounds();
