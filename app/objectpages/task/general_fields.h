// The general fields that tasks, external processes and sub-processes share (name, occurrence
// number, abbreviation, durations, calendar, start option, code-list entries), read back from the
// controls that every dialog showing them uses with the same ids, and checked.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Reads and checks the general fields into the 667-byte element record: 0, or the first failing
// code with the focus on its control (90 occurrence number, 102 abbreviation, 7/5/8/9 a duration,
// 171 working longer than elapsed, 114/115 the start option's value). Shows nothing.
int32_t ReadGeneralFields(HWND dialog, uint8_t* element);
// Key readers: the key (whole 32-bit item data) of the selected entry of one combo into `field`,
// only while the combo is visible; the field becomes 0 first; 91 when nothing is selected, else 0.
// The name (1013), organisation unit (470), function (287), unit list (471) and role (239) combos.
int32_t ReadNameComboKey(HWND dialog, int32_t* field);
int32_t ReadOrgUnitComboKey(HWND dialog, int32_t* field);
int32_t ReadFunctionComboKey(HWND dialog, int32_t* field);
int32_t ReadUnitListComboKey(HWND dialog, int32_t* field);
int32_t ReadRoleComboKey(HWND dialog, int32_t* field);
// The calendar's number from characters 84-89 of the selected text of combo 1010 (0 for none).
void ReadCalendarComboKey(HWND dialog, int32_t* field);
// When another element of the same name and kind has the element's occurrence number, gives it
// the next free number for its definition and shows it in 1002.
void MakeOccurrenceNumberUnique(HWND dialog, uint8_t* element);
