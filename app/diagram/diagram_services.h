// What the repository, the frame and the editor's own parts use of the process diagram editor: zoom,
// paste mode and the clipboard process, the connector properties dialog, the editor's windows, the
// options of the diagram view and the toolbox. The diagram's model (element array, links, geometry,
// walks, checks, undo log) is app/diagram/model/diagram_model.h.
#pragma once

#include "app/diagram/model/diagram_model.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

struct LevelState;

// ---- Zoom ----

// Rescales every element of the current diagram by 1.1 (direction 1) or 0.91 (0), moves the zoom
// counter of the process header by one step and repaints.
void ZoomDiagram(int32_t direction);
// The zoom's two halves, also run on the clipboard process by a paste: the shape groups' default
// sizes and the grid step scaled by the factor (halves rounded up); every shape moved twice onto
// its own centre, which fits it to the grid and its kind's size and drags its connectors along.
void ScaleDiagramHeaderSizes(float factor);
void ReplaceDiagramShapes(const LevelState& level);

// ---- Frame resources, timers, paste mode ----
void LoadDiagramCursors();
void FreeDiagramCursors();
// Sets window long `index` of the window to 0 and starts its timer 1 with a 60-second period.
int32_t StartAutosaveTimer(HWND window, int32_t index);
// Paste mode 0 paste, 1 paste special; 1 when the clipboard process is empty, else 0.
int32_t BeginPasteMode(int32_t mode);
void EndPasteMode();
// Copies the top-level elements strictly inside the band (diagram coordinates) of the current
// process, with their records, into a new hidden process (the previous one is closed first); when
// no process slot is free the user is told and nothing is copied.
void CopyDiagramSelection(const RECT& band);
// Puts a picture of that area of the current diagram's shown level (diagram coordinates) on the
// clipboard as a bitmap; nothing for an area whose right and bottom are 0.
void CopyDiagramToClipboard(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Places the clipboard process's block with its top-left at the clicked point (diagram coordinates,
// snapped to the grid) of the current process's diagram, shown at `level`: shapes and connectors
// without objects, Stops with new Stop records. 0 when placed (paste mode ends); 1 otherwise, after
// catalogue message 1187 (inner level), 177 (other kind of process), 188 (no room), 361 (array full)
// or 707 (design-flow column), with paste mode kept on.
int32_t PasteDiagramSelection(HWND window, int32_t x, int32_t y, const LevelState& level);
// What copy and paste carry between processes, read with the one process current and stored with
// the other: a long text of the process text table (empty: none), the rows of a stored expression
// (94 bytes each; empty: none). The stores answer the new key or id, 0 when nothing was written.
std::vector<uint8_t> ReadProcessTextImage(int32_t key);
int32_t StoreProcessTextImage(const std::vector<uint8_t>& text);
std::vector<uint8_t> ReadExpressionImage(int32_t id);
int32_t StoreExpressionImage(const std::vector<uint8_t>& rows);
// Closes the hidden clipboard process, if there is one.
void ReleaseClipboardProcess();
// Forgets the hidden process without closing it (a new table of open processes was set up).
void ForgetClipboardProcess();
// The hidden clipboard process's id; 0 when there is none.
int32_t ClipboardProcessId();
// 0 a selection exists; 1 the clipboard process holds data; 2 an undo step exists; 3 an element
// is selected; 4 an undo can be redone.
bool IsDiagramCommandAvailable(int32_t kind);

// ---- The connector properties dialog ----

// The list fillers and the media list the dialog borrows from the repository's dialogs; the frame
// installs them. Without them the medium and calendar lists stay empty.
struct ConnectorDialogServices {
    void (*loadMedia)(HWND dialog, int32_t kind, int32_t controlId, int32_t extras) = nullptr;
    void (*loadCalendars)(HWND dialog, int32_t controlId) = nullptr;
    int32_t (*showMediaList)(int32_t kind, HWND owner, int32_t second) = nullptr;
};
// Installs the services; returns those installed before.
ConnectorDialogServices SetConnectorDialogServices(const ConnectorDialogServices& services);
// Runs the properties dialog of the selected connector of the current diagram, modally.
void ShowConnectorDialog(HWND owner);
INT_PTR ConnectorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The name of the dialog template the connector at the index opens with.
const char* ConnectorDialogTemplateFor(int32_t connector);

// ---- Windows of the editor ----
void OpenBitmapLibrary(HWND owner, int32_t flag);
// Opens the "Process Model Validation" window over the frame, or runs its checks again when open.
void OpenModelValidationWindow();
// Runs the checks again in the validation window, when it is open; nothing otherwise.
void RefreshModelValidationWindow();
// Destroys the validation window, when it is open.
void CloseModelValidationWindow();
// The pattern brush the validation window's class paints its background with (the frame's grey);
// light grey until one is given.
void SetModelValidationBackground(HBRUSH brush);
void OpenFindReplaceDialog(HWND owner);
void ResetFindReplaceDialog();
void OpenInsertObjectsDialog(HWND owner);
int32_t OpenCommunicationDiagram();
// The pattern brush the Response Entity dialog paints its background with (the frame's grey);
// the dialog's own colour until one is given (0 restores it).
void SetResponseEntityBackground(HBRUSH brush);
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

// Tests: forget the editor's program-wide state (paste mode, options, clipboard).
void ResetDiagramServicesForTests();

// The window procedure of "BmpClass" and the bitmap library window while it is open (else 0).
LRESULT BitmapLibraryWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND BitmapLibraryWindow();

// Selects the element that shows a table row's object in the current process's diagram (the view's
// primary table and the row's key); nothing when there is no diagram window or no such element.
void SelectElementOfTableRow(int32_t table, int32_t key);
