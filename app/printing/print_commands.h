// The printing and documentation commands of the frame: print and preview of the active window,
// the page and printer set-up, multiple print, and the calculation and system-design documents.
// Each reports its own failures.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

struct DEVMODEA;
struct PageSettings;

// A device context for the program's printer with the orientation of the settings; 0 when no printer
// is installed (the "device" entry lacks its device, driver or port). `devMode` (may be null) gets
// the device mode used, `found` (may be null) 1 when that is the printer's own.
HDC CreatePrinterDC(const PageSettings& settings, DEVMODEA* devMode, uint8_t* found);

// The Print command: prints the active window (diagram, tree, a general-purpose window that prints
// itself); "No Printer Installed" through the error box when there is no printer.
void PrintActiveWindow();
void PreviewActiveWindow();
// The printer setup with the owner: the paper and options of the program's printer ([windows]
// "device"), or another printer chosen there, which becomes the program's printer.
void RunPrinterPageSetup(HWND owner);
// The Page Setup command: the modal dialog "PAGESETUP" over the stored page-settings sets; IDOK when
// something was saved, else 0.
int32_t ShowPageSetupDialog(HWND owner);
// The same dialog for the preview and the print engine (`param` 1: Preview and Print disabled).
int32_t RunPageSetupDialog(HWND owner, int32_t param);
