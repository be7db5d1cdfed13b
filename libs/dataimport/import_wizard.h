// The data import wizard: the run's settings from the settings block, the error box every step
// shows its errors in, and the steps (table type, table or file, field mapping).
#pragma once

#include "libs/dataimport/destination_writer.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The fields of the 26-byte settings block, copied at the entry.
struct ImportSettings {
    uint32_t dialogBrush = 0;
    uint32_t controlBrush = 0;
    COLORREF controlBackground = 0;
    COLORREF controlText = 0;
    ImportDefaults defaults;
    uint8_t captionFlag = 0;
};
ImportSettings ReadImportSettings(const uint8_t* block);
const ImportSettings& CurrentImportSettings();

// Shows an error box with the run's caption: the product's error caption from host build 4307 on,
// else "Zelt Kestrelle Error" when the block's caption flag is set, else none.
void ShowImportError(HWND owner, const std::string& text);

// The answer of a wizard dialog to a control-colour message: the block's dialog brush for the
// dialog body, its control brush and colours for buttons and static texts; 0 when the block gave
// no brush (the standard colours).
INT_PTR ImportDialogColour(UINT message, WPARAM wParam);

// The look every wizard dialog paints itself: its frame and caption (non-client paint, activation,
// a title change, WM_PRINT of the non-client area), the hit test by the parts painted, and in
// WM_PAINT a sunken frame inside the client area (all of it again after a change of size) with a
// sunken border around each shown control of `framed` (0-ended; may be null). TRUE when the message was answered: the dialog procedure returns
// it, the answer stored as the dialog's message result.
BOOL WizardDialogLook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const int32_t* framed);

// Whether the dBase and Paradox table types are offered (a setting can switch them off).
bool DatabaseTablesOffered();
