// The dialogs and tasks of the measures library behind its entries, and the small control and
// message-box helpers they share.
#pragma once

#include "platform/win32/messages.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>

namespace measures {

// Dialogs; each returns when the user closes it.
void RunLocationDialog(HWND parent);
void RunMeasureDialog(HWND parent);
void RunMetricDialog(HWND parent);
void RunSensorDialog(HWND parent);
void RunTemplateDialog(HWND parent);
// The five checks of the current process's measures, then the note or the "VALIDATION" dialog.
void ValidateMeasures(HWND parent);
// The report sheet of the current process's measures.
void RunMeasureReport(HWND parent);
// Allocates the location grid's blocks; false when one is refused.
bool PrepareLocationGrid();
// The window of the open sensors dialog, 0 when none.
HWND OpenSensorsDialog();

// The library's two message boxes.
int ShowMeasureError(HWND owner, const char* text, UINT style);
void ShowMeasureNote(HWND owner, const char* text);

// Control helpers.
std::string ItemText(HWND dialog, int id);
int32_t ComboData(HWND dialog, int id);  // -1 without a selection
int32_t ListData(HWND dialog, int id);   // -1 without a selection
void SelectComboData(HWND dialog, int id, int32_t value);
void SelectListData(HWND dialog, int id, int32_t value);
void AddComboEntry(HWND dialog, int id, const char* text, int32_t data);
void AddListEntry(HWND dialog, int id, const char* text, int32_t data);
void ShowControl(HWND dialog, int id, bool shown);
void EnableControl(HWND dialog, int id, bool enabled);
bool Checked(HWND dialog, int id);
void Click(HWND dialog, int id);
// Posted by a dialog from WM_INITDIALOG: it shows and hides its optional controls once the
// platform's layout has placed every control, so that a control hidden at first keeps its room.
inline constexpr UINT kShowOptionalControls = WM_APP + 61;
// Answers WM_PAINT (frames drawn by the host) and WM_CTLCOLOR* (the host's colours).
void PaintMeasureDialog(HWND dialog);
INT_PTR MeasureDialogColor(HWND dialog, UINT message, WPARAM wParam);
// Both for the dialog procedures: true when the message was one of them, its answer in `answer`.
bool AnswerPaintOrColor(HWND dialog, UINT message, WPARAM wParam, INT_PTR* answer);

}  // namespace measures
