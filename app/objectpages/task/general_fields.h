// The general fields that tasks, external processes and sub-processes share (name, occurrence
// number, abbreviation, durations, calendar, start option, code-list entries): the combos filled,
// repository objects selected by key, an element loaded into the controls or reset to its
// defaults, and read back from the controls (the same ids in every dialog) and checked.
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

// ---- Filling and selecting ----

// The calendar combo (1010) and the code-list pair combos (611, and 612 when `both` is set) are
// filled by the repository's list fillers, which install themselves here; until then they stay empty.
struct GeneralComboFillers {
    void (*loadCalendarCombo)(HWND dialog) = nullptr;
    void (*loadPairCombos)(HWND dialog, int32_t kind, int32_t both) = nullptr;
};
void SetGeneralComboFillers(const GeneralComboFillers& fillers);
bool IsGeneralComboFillersInstalled();
// Units 1009 and 1019 (the default unit selected), start options 732 ("ASAP" selected), priority 96
// (none selected), calendars 1010 and the kind-5 pair combos 611 and 612, 611 with an empty first
// entry numbered 0.
void FillGeneralCombos(HWND dialog);
// Empties text 411 and the selection of 471; key 0 of kinds 3, 5 and 19 selects the first unit of
// 470. Else the unit's name goes to 411 and is selected in 471 (and in 470 for kinds 3, 5, 19); a
// unit that cannot be read changes nothing further.
void SelectOrgUnitCombo(HWND dialog, int32_t unitKey, int32_t kind);
// Clears combo 287 and selects the function's unit in it (key 0 or an unknown unit: none).
void SelectFunctionCombo(HWND dialog, int32_t unitKey);
// Clears combo 239 (301 for the second form) and selects the role (table 3) in it.
void SelectRoleCombo(HWND dialog, int32_t roleKey);
void SelectSecondRoleCombo(HWND dialog, int32_t roleKey);
// The unit in combo 470 or 738: key 0 selects the first entry, -1 changes nothing.
void SelectOrgUnitInCombo(HWND dialog, int32_t unitKey, int32_t controlId);
// The entry of combo 611 numbered with the kind-5 code-list key (0 the empty entry).
void SelectKindFiveListEntry(HWND dialog, int32_t key);
// The kind-4 code-list entry of the key (table 6) in combo 1011; none when it is missing.
void SelectKindFourListEntry(HWND dialog, int32_t key);
// The calendar (table 8) in combo 1010; the status of the read (none selected when it fails).
int32_t SelectCalendarCombo(HWND dialog, int32_t calendarKey);
// The notes key of a task definition: the one selected in combo 1013 when `dialog` is given, else
// `definitionKey`; its int32 at 280 with `flag` set, at 284 without; 0 when there is none.
int32_t TaskDefinitionNotesKey(HWND dialog, int32_t definitionKey, int32_t flag);

// ---- Loading, resetting and showing ----

// Reads the stored element of the record's key (table 15) into the record and shows its general
// fields; on failure the record stays as it was and the repository status comes back.
int32_t LoadGeneralFields(HWND dialog, uint8_t* element);
// Empties the controls and gives the record the defaults of a new element (durations 1 in the
// default unit, shown).
void ResetGeneralFields(HWND dialog, uint8_t* element);
// Elapsed (1008, 1009), working (1018, 1019; 728, 729 hidden) and, when not negative, the wait
// duration in the elapsed unit (1028, 726).
void ShowElementDurations(HWND dialog, const uint8_t* element);
// The wait duration, elapsed minus working (9-byte durations with their calendar), in the elapsed
// duration's unit: the shared duration operation gives its result in the default time unit, which
// is the elapsed unit for the call.
void SubtractForWait(const uint8_t* elapsed, const uint8_t* working, uint8_t* wait);
// The same from a task definition (table 10) on the default calendar; the wait only above 0.
void ShowDefinitionDurations(HWND dialog, const uint8_t* definition);
