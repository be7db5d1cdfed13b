// Internal to the printing files: the printer list, device modes (defaults, stored defaults, merging
// a caller's fields), the sheet a device mode describes, and DEVMODE / DEVNAMES blocks.
#pragma once

#include "platform/win32/presenter.h"
#include "platform/win32/print.h"

#include <string>
#include <vector>

namespace win32 {

// The port of the print service's printers in their entries ("Office,winspool,CUPS:").
constexpr const char* SERVICE_PRINTER_PORT = "CUPS:";

struct PrinterEntry {
    std::string name;
    std::string driver;
    std::string port;
    bool service = false;  // one of the print service's printers (else its pages become PDF files)
};

// The default printer first, then "PDF", the print service's printers and the printers of WIN.INI
// [Devices], each once (a name the service lists is the service's printer).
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
// The printer as the dialogs offer it: where its pages go and its sheets (the standard ones for a
// printer that writes PDF files).
PrinterOffer OfferOf(const PrinterEntry& printer);
// The paper number of a standard size (tenths of a millimetre, portrait), or 0.
int PaperIdOfSize(int widthTenthsMm, int lengthTenthsMm);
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

// ---- The system's print service (print_service.cpp) ----
struct ServicePaper {
    short id = 0;  // DMPAPER_*, or 0 for a size without a number
    int width = 0;  // tenths of a millimetre, portrait
    int length = 0;
    std::string name;
};
struct ServiceCaps {
    std::string name;  // as the service spells it
    std::string description;
    std::string location;
    std::string model;
    std::vector<ServicePaper> papers;
    int defaultPaper = -1;  // index into papers
    std::vector<int> resolutions;  // dots per inch
    int defaultResolution = 0;
    bool color = false;
    bool duplex = false;
};
std::vector<std::string> ServicePrinterNames();  // empty without a running service
std::string ServiceDefaultPrinterName();         // empty when the service has none
bool ServicePrinterCaps(const std::string& name, ServiceCaps* caps);  // false: not the service's
// The printer's printable area of the sheet `g` describes (its dpi and physical size set).
bool ServicePrintableArea(const std::string& name, const DEVMODEA& dm, SheetGeometry* g);
// Sends a finished PDF to the printer as one job named `title`; the service's job id, or 0 and *error.
int SubmitServiceJob(const std::string& printer, const std::string& pdf, const std::string& title, const DEVMODEA& dm,
                     DWORD* error);

// Movable blocks as the dialogs hand them out, and their contents read back with their size checked.
HGLOBAL NewDevModeBlock(const DEVMODEA& dm);
HGLOBAL NewDevNamesBlock(const PrinterEntry& printer, bool isDefault);
// Writes into *block when it is large enough, else replaces it with a new one (freeing the old).
bool PutDevMode(HGLOBAL* block, const DEVMODEA& dm);
bool PutDevNames(HGLOBAL* block, const PrinterEntry& printer, bool isDefault);
bool ReadDevMode(HGLOBAL block, DEVMODEA* dm);
bool ReadDevNames(HGLOBAL block, PrinterEntry* printer);

}  // namespace win32
