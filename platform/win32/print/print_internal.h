// Internal to the printing files: the printer list, device modes (defaults, stored defaults, merging
// a caller's fields), the sheet a device mode describes, and DEVMODE / DEVNAMES blocks.
#pragma once

#include "platform/win32/print.h"

#include <string>
#include <vector>

namespace win32 {

struct PrinterEntry {
    std::string name;
    std::string driver;
    std::string port;
};

// The default printer first, then "PDF" and the printers of WIN.INI [Devices], each once.
std::vector<PrinterEntry> ListPrinters();
bool FindPrinter(const std::string& name, PrinterEntry* out);  // without regard to case
PrinterEntry DefaultPrinter();
bool IsDefaultPrinter(const std::string& name);

std::string DeviceNameOf(const DEVMODEA& dm);
// The printer's default device mode (built-in values, then what PRINTERS.INI keeps), with the fields
// that `changes` flags in dmFields put over it, and the printer's name.
DEVMODEA PrinterDevMode(const std::string& printer, const DEVMODEA* changes = nullptr);
void StorePrinterDevMode(const std::string& printer, const DEVMODEA& dm);

// The paper of a device mode in tenths of a millimetre, portrait (width <= length for the standard
// sizes); false for an unknown paper without a size of its own.
bool PaperSizeOf(const DEVMODEA& dm, int* widthTenthsMm, int* lengthTenthsMm);
// The same on the sheet as oriented.
void SheetSizeOf(const DEVMODEA& dm, int* widthTenthsMm, int* heightTenthsMm);
// Puts a paper (DMPAPER_*, or 0 / DMPAPER_USER with a size in tenths of a millimetre) into a device mode.
void SetPaper(DEVMODEA& dm, int paper, int widthTenthsMm, int lengthTenthsMm);

// The sheet of a printer DC: printable area and whole sheet in device pixels.
struct SheetGeometry {
    int dpi = 600;
    int width = 0;   // printable area
    int height = 0;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int offsetX = 0;  // printable area from the sheet's corner
    int offsetY = 0;
};
SheetGeometry SheetGeometryOf(const DEVMODEA& dm);

// Movable blocks as the dialogs hand them out, and their contents read back with their size checked.
HGLOBAL NewDevModeBlock(const DEVMODEA& dm);
HGLOBAL NewDevNamesBlock(const PrinterEntry& printer, bool isDefault);
// Writes into *block when it is large enough, else replaces it with a new one (freeing the old).
bool PutDevMode(HGLOBAL* block, const DEVMODEA& dm);
bool PutDevNames(HGLOBAL* block, const PrinterEntry& printer, bool isDefault);
bool ReadDevMode(HGLOBAL block, DEVMODEA* dm);
bool ReadDevNames(HGLOBAL block, PrinterEntry* printer);

}  // namespace win32
