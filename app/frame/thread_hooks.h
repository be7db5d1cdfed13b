// The two thread hooks of the GUI thread that give every edit control and dialog of the program,
// the libraries' included, their common behaviour: the clipboard's locale entry is set to the
// system default locale when an edit control cuts, copies or pastes; text placed into an edit
// control is trimmed of blanks at both ends (except in the expression editor); and on systems other
// than Windows NT 5.x a dialog's standard controls get the default GUI font. Both hooks pass every
// call on unchanged.
//
// This platform lays every dialog out in its own GUI font and draws the controls in it, as Windows
// NT 5.x kept the templates' fonts; putting another face on the controls after the layout would
// only misplace their texts. So the platform answers as NT 5.x, and the font rule stays for a
// presentation whose dialogs come up in another font.
#pragma once

#include "platform/win32/types.h"

// Installs the call-window-procedure hook, then its return hook, for the calling thread, keeping
// their handles in the frame state; removes them in the order the frame tears down.
void InstallThreadHooks();
void RemoveThreadHooks();

LRESULT CallWndProcHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT CallWndProcRetHook(int code, WPARAM wParam, LPARAM lParam);

// Whether dialogs keep the fonts their templates give them, as on Windows NT 5.x: true here.
bool IsWindowsNT5();
// Gives every "Edit", "Static", "ListBox", "ComboBox" and "Button" child of the dialog the stock
// default GUI font (with redraw).
void SetStandardControlsGuiFont(HWND dialog);
// Replaces the clipboard's locale entry by the system default locale (2048) when the clipboard holds
// both a locale and text; nothing when it cannot be opened.
void SetClipboardLocaleEntry();
