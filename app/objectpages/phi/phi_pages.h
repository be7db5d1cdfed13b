// The phi dialog: the object dialog's phi page set (6) that edits the phi use of one phi shape,
// with its general page (which phi, reference number, copy, access, abbreviation, type), the
// state page and the data fields page, and the phi routines other pages share.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Runs the phi dialog for a phi shape (kind 6) in mode 1 on the phi use key in `objectId` (0 for a
// new shape); kinds 17 and 18 go to their own dialogs. When the general page was saved the
// object id becomes the phi use the shape must name. 0.
int32_t OpenPhiObjectDialog(HWND parent, int32_t mode, int32_t* objectId, int32_t kind);

INT_PTR PhiDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PhiStateDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The data fields page of both sets: "FIELDPHI" (three columns) and "BUNDLEFIELD" (six columns
// and the condition texts).
INT_PTR PhiFieldsDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Sets up the fields page's grid for the set being opened (3 columns in the phi set, 6 in the
// partner interaction set), every row cleared; 0, or 1 when memory runs out.
int32_t PreparePhiFieldsGrid(HWND host);
// Registers the templates and procedures of the phi pages this subsystem provides, unless a page
// of that template is registered already.
void RegisterPhiPages(HINSTANCE instance);
void RegisterPhiGeneralTemplate(HINSTANCE instance);
void RegisterPhiStateTemplate(HINSTANCE instance);
void RegisterPhiFieldsTemplate(HINSTANCE instance);

// The display name of a phi use image (126 bytes): the name without trailing blanks, then " RN"
// unless the reference number is "00", then " C" and the copy digit for a copy.
std::string FormatPhiUseName(const uint8_t* use);
// Appends " C" and the copy digit when the copy character is '1' to '9'.
void AppendCopySuffix(std::string& text, uint8_t copy);
// 1 and a copy of the use record (table 16) of the image's phi whose reference number text and copy
// character equal the image's; else 0.
int32_t FindPhiUseByReference(uint8_t* out, const uint8_t* use);
// The 0-based index of a copy's colour: the digit value minus 1.
int32_t DigitCharToIndex(char digit);
// The notes key (which 0) or attachment key (which 1) of a phi; 0 when not found.
int32_t GetPhiTextKey(int32_t phiKey, int32_t which);
// Control 1002 as a number below 100 into the use's reference number ("00" when empty, one digit
// gets a leading "0"); 0 or 90.
int32_t ReadPhiReferenceNumber(HWND dialog, uint8_t* use);
// Combo 1013: the names of the phis whose class byte is `phiClass`, in key order, item data the key.
void LoadPhiNameCombo(HWND dialog, uint8_t phiClass);
// The key of the phi type that combo 705's typed text names when nothing is selected; else -1.
int32_t LookUpTypedPhiTypeName(HWND dialog);

// The dialog's field list (block 0 of the set, 200 entries of 44 bytes) and its count.
uint8_t* PhiFieldList();
int32_t& PhiFieldCount();
