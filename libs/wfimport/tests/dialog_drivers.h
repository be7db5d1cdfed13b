// What the round trip's tests share to drive the main program's dialogs headless: the object-fields
// dialogs run through the scripted presenter, combo entries chosen by name, padded names trimmed.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <functional>
#include <string>

class ScriptedPresenter;

// The text without its trailing blanks (names are padded to their field).
std::string Trimmed(std::string text);

// Chooses the entry of the combo box whose text, trailing blanks aside, is `text`, and tells the
// page (CBN_SELCHANGE); a test failure when no entry has it.
void ChooseComboNamed(HWND page, int id, const std::string& text);

// Runs `_Call_fields` with the code on the object and kind; the dialog of the template is handed to
// `drive`, then cancelled when still open. The presenter keeps its own copy of the driver, so nothing
// it holds refers to this call once it has returned.
void RunFieldsDialog(ScriptedPresenter& presenter, HWND frame, HWND host, const char* templateName, int32_t code,
                     int32_t objectId, int32_t kind, std::function<void(HWND)> drive);
