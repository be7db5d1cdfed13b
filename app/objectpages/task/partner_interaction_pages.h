// The partner interaction dialog: the exchange of a document with a business partner (a Bundle
// shape), stored as a phi use (table 16) whose phi (table 12) is of class 18. Its tabbed set (code
// 18) holds the general page ("BUNDLEGEN": the partner interaction, its reference number,
// abbreviation, access, volume, time-out and retries), the attributes page ("BUNDLEATTR": the
// security flags and the security and exception texts by section), the fields page and the notes.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Opens the set over the phi use of `*objectKey` (0 for a new shape) with the element kind; a host
// that cannot be made is reported. When the general page stored the use, its key comes back
// through the pointer. 0.
int32_t OpenPartnerInteractionDialog(HWND owner, int32_t* objectKey, uint8_t kind);

INT_PTR PartnerInteractionGeneralDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PartnerInteractionAttributesDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterPartnerInteractionTemplates(HINSTANCE instance);

// The times to retry of `text` into the phi use (int32 at 89; an empty text leaves 0): 0, 7 when
// the text is not a number, 5 above 1,000,000.
int32_t ReadRetryCount(const char* text, uint8_t* phiUse);
// Reads and checks the general page into the working phi use and phi record: 0, or the catalogue
// number of the first fault (91 no name, 20 an empty selected name, 90 the reference number, 102
// the abbreviation, 7 and 5 the retries; 25885 when a box already said why).
int32_t ValidatePartnerInteraction(HWND page);
// Writes the notes, the phi and the phi use: 0 or the status of the first failing write.
int32_t SavePartnerInteraction();
// Frees the page set's notes blocks and forgets its state (tests).
void ResetPartnerInteractionPagesForTest();
