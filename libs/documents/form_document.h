// Inside Document: the form document windows and the two dialogs of their sheet.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The grid control of a form document window, its file name ("(Untitled)" after New, "" before
// any file) and whether its sheet changed since it was read or saved.
HWND FormDocumentGrid(HWND document);
std::string FormDocumentFileName(HWND document);
bool FormDocumentModified(HWND document);
void MarkFormDocumentModified(HWND document);

// The "Show" and "Allow" dialogs over the document window; 0.
int32_t ShowSheetShowDialog(HWND document, HWND grid);
int32_t ShowSheetAllowDialog(HWND document, HWND grid);
