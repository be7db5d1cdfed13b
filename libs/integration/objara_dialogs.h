// Pieces the library's dialogs share: the project pick list, the server's save results, and the
// registration of the dialog templates under their numbers.
#pragma once

#include "libs/integration/jy_components.h"
#include "libs/integration/jy_tools_exchange.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Fills the box with the projects' names (item data: the project); false, box unchanged, for none.
bool FillProjectCombo(HWND combo, CJyComponentList* projects);
// The project of the selected entry, or null.
CJyProject* SelectedProject(HWND combo);
// Fills the box with the components' names, item data the component.
void FillComponentCombo(HWND combo, CJyComponentList* components);
template <class T>
T* SelectedComponent(HWND combo);

// The error texts of the results marked as errors, each followed by a line feed; false for no list
// or no error.
bool FailedResultsText(CJyComponentList* results, std::string* text);
// After a save or edit: the server's error texts, when there are any, in an information box over
// the owner. Answers how many results were errors (the results are read from the last answer).
int32_t ShowServerErrors(HWND owner, CJyToolsExchange& exchange);

// The text of a dialog's control, and the message the dialogs run through.
std::string ControlText(HWND dialog, int control);

// Registers the template once under its number.
struct DialogTemplate;
void RegisterObjaraTemplate(int number, const DialogTemplate& dialog);
