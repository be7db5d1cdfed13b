// The modeless tool dialogs of the frame (Find, Go To Cell Number) are windows of their own class
// with the grey pattern background, made from a registered dialog template.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>

struct DialogItem;

// Registers the window class `className` with `proc` and the template `templateName` that makes a
// captioned popup of that class from `items`.
void RegisterToolDialogClass(const char* className, WNDPROC proc, const char* templateName, const char* caption,
                             const DialogItem* items, size_t count);
