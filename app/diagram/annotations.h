// Annotations: free notes on the diagram, each filling the grid cell of its top-left corner with the
// annotation colour and showing its long text there (or a folded-page icon), with dashed borders
// chosen in the border dialog. The text is edited in place in a multi-line edit window.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr const char* kAnnotationDialogTemplate = "ANOTDLG";
constexpr int kAnnotationEditorId = 9999;
// Sent by the editor to its parent (the diagram window) when Enter ends the edit.
constexpr UINT kAnnotationEditDoneMessage = 1912;

// Runs the border dialog; the border flags in the low byte: the new ones after OK, `flags` after
// Cancel.
int32_t ShowAnnotationDialog(HWND owner, uint8_t flags);
INT_PTR AnotDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Creates the editor over the annotation and fills it with the text of *textKey (which becomes 0
// when that text cannot be read); its window.
HWND CreateAnnotationEditor(HWND parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t* textKey);
LRESULT AnnotationEditWndProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);
// Stores the editor's text as the long text of the annotation at `index` (a new key and the
// annotation's record the first time); 1, or 0 when the text's length cannot be read.
int32_t StoreAnnotationText(HWND editor, int32_t index);
void FillAnnotationCell(HDC dc, const uint8_t* elements, int32_t index);
// Draws the page outline and the text of the key in the annotation's cell; the key, 0 when the text
// cannot be read.
int32_t DrawAnnotationText(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t textKey, HFONT font);
void DrawAnnotationIcon(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t hasText);
void DrawScribbleLine(HDC dc, COLORREF colour, int32_t x, int32_t y, int32_t xEnd);
// The annotation at `index` as painting draws it: cell, text or icon, borders.
void PaintAnnotation(HDC dc, const uint8_t* elements, int32_t index);
