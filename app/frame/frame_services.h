// Small services around the frame that its commands use: opening and closing the organisation's
// core tables, the test for the installed XML parser, and drawing a bitmap stretched into a
// rectangle of any mapping mode. (The shared grey pattern brush: shared_brushes.h.)
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The core organisation tables, opened (request 103 on field 0) and closed (112) in this order.
constexpr int32_t kOrganisationCoreTables[] = {2, 3, 11, 8, 5, 12, 10, 39, 47};

// Opens the tables in order and stops at the first failing status, which it returns (the later
// tables stay unopened); when all opened it loads the option sets the organisation file keeps (a
// failure there left to the option users), ends the diagram's paste mode and returns 0.
int32_t OpenOrganisationTables();
// Closes them in the same order; the first failing status, else 0.
int32_t CloseOrganisationTables();

// 1 when the registry's classes root has "Msxml2.DOMDocument.4.0\CLSID" and it opens with full
// access (it is closed again at once), else 0.
int32_t IsXmlDom4Installed();

// Draws the whole bitmap stretched into the rectangle (logical units of the target).
void StretchBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height);
