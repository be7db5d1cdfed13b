// Printing: the printers and the default one, device modes, the print and page-setup dialogs (through
// the presenter), printer device contexts with their print jobs, and print preview. The print
// service's printers print; every other printer writes PDF files. See "Printers" below for which
// printers there are and where their pages go.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>

// ---- Device modes and names ------------------------------------------------------------------------
constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_SCALE = 0x00000010;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_DUPLEX = 0x00001000;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_TTOPTION = 0x00004000;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr DWORD DM_FORMNAME = 0x00010000;

constexpr WORD DM_SPECVERSION = 0x0401;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;
constexpr short DMDUP_SIMPLEX = 1;
constexpr short DMCOLLATE_FALSE = 0;
constexpr short DMCOLLATE_TRUE = 1;
constexpr short DMRES_HIGH = -4;  // negative qualities mean the printer's own resolution

constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_TABLOID = 3;
constexpr short DMPAPER_LEDGER = 4;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_STATEMENT = 6;
constexpr short DMPAPER_EXECUTIVE = 7;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_B4 = 12;
constexpr short DMPAPER_B5 = 13;
constexpr short DMPAPER_FOLIO = 14;
constexpr short DMPAPER_ENV_10 = 20;
constexpr short DMPAPER_ENV_DL = 27;
constexpr short DMPAPER_ENV_C5 = 28;
constexpr short DMPAPER_USER = 256;  // dmPaperWidth x dmPaperLength

// The 156-byte device mode. dmPaperLength and dmPaperWidth are in tenths of a millimetre.
struct DEVMODEA {
    BYTE dmDeviceName[CCHDEVICENAME] = {};
    WORD dmSpecVersion = 0;
    WORD dmDriverVersion = 0;
    WORD dmSize = 0;
    WORD dmDriverExtra = 0;
    DWORD dmFields = 0;
    short dmOrientation = 0;
    short dmPaperSize = 0;
    short dmPaperLength = 0;
    short dmPaperWidth = 0;
    short dmScale = 0;
    short dmCopies = 0;
    short dmDefaultSource = 0;
    short dmPrintQuality = 0;  // dots per inch when positive
    short dmColor = 0;
    short dmDuplex = 0;
    short dmYResolution = 0;
    short dmTTOption = 0;
    short dmCollate = 0;
    BYTE dmFormName[CCHFORMNAME] = {};
    WORD dmLogPixels = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFlags = 0;
    DWORD dmDisplayFrequency = 0;
    DWORD dmICMMethod = 0;
    DWORD dmICMIntent = 0;
    DWORD dmMediaType = 0;
    DWORD dmDitherType = 0;
    DWORD dmReserved1 = 0;
    DWORD dmReserved2 = 0;
    DWORD dmPanningWidth = 0;
    DWORD dmPanningHeight = 0;
};
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA keeps its Windows size");
static_assert(offsetof(DEVMODEA, dmFields) == 40 && offsetof(DEVMODEA, dmOrientation) == 44 &&
                  offsetof(DEVMODEA, dmFormName) == 70 && offsetof(DEVMODEA, dmBitsPerPel) == 104,
              "DEVMODEA keeps its Windows layout");
using DEVMODE = DEVMODEA;
using LPDEVMODEA = DEVMODEA*;

// A DEVNAMES block: these four words, then the texts they point at (offsets in characters from the
// start of the block): driver, device (the printer's name) and output port.
struct DEVNAMES {
    WORD wDriverOffset = 0;
    WORD wDeviceOffset = 0;
    WORD wOutputOffset = 0;
    WORD wDefault = 0;
};
constexpr WORD DN_DEFAULTPRN = 0x0001;

// ---- Printers --------------------------------------------------------------------------------------
// "PDF" is always there; so is every printer of the system's print service while the service runs
// (entry "Name,winspool,CUPS:"), and every printer that WIN.INI names ([windows] "device" as
// "Name,driver,port", [Devices] "Name=driver,port"). The default printer is the one of "device"; when
// that entry is missing, or names a service printer the service no longer lists, it is the service's
// default printer, else "PDF" (GetProfileString of [windows] "device" then gives that printer's entry,
// BUILTIN_PRINTER_ENTRY for "PDF", as a WIN.INI naming it would). Without a running service nothing
// waits: the service's printers are simply not there.
// A service printer has its own sheets, resolution, unprintable edges, colour and duplex; its job is
// sent to the service, named by DOCINFO's document name, when EndDoc ends it with at least one page
// (so a job aborted or stopped before then never reaches the service). Any other printer prints at 600
// dots per inch unless the device mode asks for another resolution, with no unprintable margins, and
// its job goes to the file DOCINFO names, else to "<document name>.pdf" in the folder of WIN.INI
// [procyra] "PrintFolder" (default: the user's documents folder; a name already taken gets " (2)",
// " (3)" ...); a DOCINFO file name sends a service printer's job to that file too. The file appears
// only when the job ends with at least one page. A printer's default device mode (what SetPrinter
// stores) lives in PRINTERS.INI in the settings folder.
constexpr const char* BUILTIN_PRINTER_NAME = "PDF";
constexpr const char* BUILTIN_PRINTER_ENTRY = "PDF,winspool,FILE:";  // its "device" entry

constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
constexpr DWORD PRINTER_ENUM_NAME = 0x00000008;
constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x00000004;
constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
constexpr DWORD PRINTER_ALL_ACCESS = 0x000F000C;
constexpr DWORD ERROR_INVALID_LEVEL = 124;
constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
constexpr DWORD ERROR_NOT_READY = 21;  // the print service did not take a job

// The information blocks of EnumPrinters and GetPrinter: the structures first, then the texts and
// device modes their pointers point at, all inside the caller's buffer.
struct PRINTER_INFO_1A {
    DWORD Flags = 0;
    LPSTR pDescription = nullptr;  // "name,driver,port"
    LPSTR pName = nullptr;
    LPSTR pComment = nullptr;
};
struct PRINTER_INFO_2A {
    LPSTR pServerName = nullptr;
    LPSTR pPrinterName = nullptr;
    LPSTR pShareName = nullptr;
    LPSTR pPortName = nullptr;
    LPSTR pDriverName = nullptr;
    LPSTR pComment = nullptr;
    LPSTR pLocation = nullptr;
    DEVMODEA* pDevMode = nullptr;  // the printer's default device mode
    LPSTR pSepFile = nullptr;
    LPSTR pPrintProcessor = nullptr;
    LPSTR pDatatype = nullptr;
    LPSTR pParameters = nullptr;
    void* pSecurityDescriptor = nullptr;
    DWORD Attributes = 0;
    DWORD Priority = 0;
    DWORD DefaultPriority = 0;
    DWORD StartTime = 0;
    DWORD UntilTime = 0;
    DWORD Status = 0;
    DWORD cJobs = 0;
    DWORD AveragePPM = 0;
};
struct PRINTER_INFO_4A {
    LPSTR pPrinterName = nullptr;
    LPSTR pServerName = nullptr;
    DWORD Attributes = 0;
};
struct PRINTER_DEFAULTSA {
    LPSTR pDatatype = nullptr;
    DEVMODEA* pDevMode = nullptr;
    DWORD DesiredAccess = 0;
};

// The default printer's name; *size in: the buffer's bytes, out: the bytes used (terminator
// included), or needed when FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size);
// Levels 1, 2 and 4. PRINTER_ENUM_DEFAULT gives the default printer, PRINTER_ENUM_LOCAL (or
// CONNECTIONS, NAME) every printer, the default first. With too small a buffer: FALSE,
// ERROR_INSUFFICIENT_BUFFER and the bytes needed.
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);
// A handle to a printer by name (without regard to case); FALSE with ERROR_INVALID_PRINTER_NAME for
// an unknown one. The defaults are accepted and need no rights.
BOOL OpenPrinterA(LPCSTR name, HANDLE* printer, const PRINTER_DEFAULTSA* defaults);
BOOL ClosePrinter(HANDLE printer);
// Levels 1, 2 and 4 as EnumPrinters gives them.
BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 2: the device mode pDevMode points at becomes the printer's default (the other fields are
// the printer's own and stay). `command` must be 0.
BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command);
// The printer's settings (paper, orientation) through the page-setup dialog of the presenter; what
// the user confirms becomes the printer's default device mode. FALSE for a bad handle.
BOOL PrinterProperties(HWND owner, HANDLE printer);
inline BOOL GetDefaultPrinter(LPSTR b, LPDWORD n) { return GetDefaultPrinterA(b, n); }
inline BOOL EnumPrinters(DWORD f, LPSTR n, DWORD l, LPBYTE b, DWORD s, LPDWORD nd, LPDWORD r) {
    return EnumPrintersA(f, n, l, b, s, nd, r);
}
inline BOOL OpenPrinter(LPCSTR n, HANDLE* p, const PRINTER_DEFAULTSA* d) { return OpenPrinterA(n, p, d); }
inline BOOL GetPrinter(HANDLE p, DWORD l, LPBYTE b, DWORD s, LPDWORD n) { return GetPrinterA(p, l, b, s, n); }
inline BOOL SetPrinter(HANDLE p, DWORD l, LPBYTE b, DWORD c) { return SetPrinterA(p, l, b, c); }

// ---- Print dialog ----------------------------------------------------------------------------------
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x00001000;
constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x00004000;
constexpr DWORD PD_ENABLESETUPTEMPLATE = 0x00008000;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PD_NONETWORKBUTTON = 0x00200000;

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Passed within one thread and never stored: native pointers as on 64-bit Windows. hDevMode and
// hDevNames are movable blocks (DEVMODEA, DEVNAMES); the dialog may replace them, and the caller
// frees them. Hooks and templates are not used.
struct PRINTDLGA {
    DWORD lStructSize = sizeof(PRINTDLGA);
    HWND hwndOwner = 0;
    HGLOBAL hDevMode = 0;
    HGLOBAL hDevNames = 0;
    HDC hDC = 0;  // out, with PD_RETURNDC / PD_RETURNIC
    DWORD Flags = 0;
    WORD nFromPage = 0;
    WORD nToPage = 0;
    WORD nMinPage = 0;
    WORD nMaxPage = 0;
    WORD nCopies = 0;
    HINSTANCE hInstance = 0;
    LPARAM lCustData = 0;
    LPPRINTHOOKPROC lpfnPrintHook = nullptr;
    LPSETUPHOOKPROC lpfnSetupHook = nullptr;
    LPCSTR lpPrintTemplateName = nullptr;
    LPCSTR lpSetupTemplateName = nullptr;
    HGLOBAL hPrintTemplate = 0;
    HGLOBAL hSetupTemplate = 0;
};
using PRINTDLG = PRINTDLGA;
using LPPRINTDLGA = PRINTDLGA*;

// TRUE when the user confirmed: the blocks describe the printer and settings chosen, the page range
// is in Flags (PD_PAGENUMS, PD_SELECTION) and nFromPage / nToPage, the copies in nCopies (in
// dmCopies with PD_USEDEVMODECOPIES), and hDC holds a new DC with PD_RETURNDC. PD_RETURNDEFAULT
// (both blocks 0) shows nothing and describes the default printer. FALSE when cancelled
// (CommDlgExtendedError 0) or on failure (PDERR_* / CDERR_*).
BOOL PrintDlgA(PRINTDLGA* pd);
inline BOOL PrintDlg(PRINTDLGA* p) { return PrintDlgA(p); }

// ---- Page-setup dialog -----------------------------------------------------------------------------
constexpr DWORD PSD_DEFAULTMINMARGINS = 0x00000000;
constexpr DWORD PSD_INWININIINTLMEASURE = 0x00000000;  // units by WIN.INI [intl] "iMeasure" (1: inches)
constexpr DWORD PSD_MINMARGINS = 0x00000001;
constexpr DWORD PSD_MARGINS = 0x00000002;
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x00000004;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
constexpr DWORD PSD_DISABLEMARGINS = 0x00000010;
constexpr DWORD PSD_DISABLEPRINTER = 0x00000020;
constexpr DWORD PSD_NOWARNING = 0x00000080;
constexpr DWORD PSD_DISABLEORIENTATION = 0x00000100;
constexpr DWORD PSD_DISABLEPAPER = 0x00000200;
constexpr DWORD PSD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PSD_SHOWHELP = 0x00000800;
constexpr DWORD PSD_ENABLEPAGESETUPHOOK = 0x00002000;
constexpr DWORD PSD_ENABLEPAGESETUPTEMPLATE = 0x00008000;
constexpr DWORD PSD_ENABLEPAGEPAINTHOOK = 0x00040000;
constexpr DWORD PSD_DISABLEPAGEPAINTING = 0x00080000;
constexpr DWORD PSD_NONETWORKBUTTON = 0x00200000;

using LPPAGESETUPHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPPAGEPAINTHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PAGESETUPDLGA {
    DWORD lStructSize = sizeof(PAGESETUPDLGA);
    HWND hwndOwner = 0;
    HGLOBAL hDevMode = 0;
    HGLOBAL hDevNames = 0;
    DWORD Flags = 0;
    POINT ptPaperSize;  // out: the sheet as oriented, in the units of the flags
    RECT rtMinMargin;   // in with PSD_MINMARGINS, else out (the printer's: none)
    RECT rtMargin;      // in with PSD_MARGINS (else 1 inch or 25 mm), out
    HINSTANCE hInstance = 0;
    LPARAM lCustData = 0;
    LPPAGESETUPHOOK lpfnPageSetupHook = nullptr;
    LPPAGEPAINTHOOK lpfnPagePaintHook = nullptr;
    LPCSTR lpPageSetupTemplateName = nullptr;
    HGLOBAL hPageSetupTemplate = 0;
    // Ours, in place of a hook that retitles the dialog: its title when not "Page Setup" (a command
    // that shows it under another name, such as Print Setup).
    LPCSTR lpszTitle = nullptr;
};
using PAGESETUPDLG = PAGESETUPDLGA;
using LPPAGESETUPDLGA = PAGESETUPDLGA*;

// Margins and paper size are in thousandths of an inch or hundredths of a millimetre as the flags
// say (the unit used is added to Flags on return). PSD_RETURNDEFAULT (both blocks 0) shows nothing.
BOOL PageSetupDlgA(PAGESETUPDLGA* psd);
inline BOOL PageSetupDlg(PAGESETUPDLGA* p) { return PageSetupDlgA(p); }

// Reasons CommDlgExtendedError gives for a failed print or page-setup dialog.
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD CDERR_MEMLOCKFAILURE = 0x000A;
constexpr DWORD PDERR_SETUPFAILURE = 0x1001;
constexpr DWORD PDERR_PARSEFAILURE = 0x1002;
constexpr DWORD PDERR_RETDEFFAILURE = 0x1003;  // PD_RETURNDEFAULT with a block given
constexpr DWORD PDERR_LOADDRVFAILURE = 0x1004;
constexpr DWORD PDERR_GETDEVMODEFAIL = 0x1005;
constexpr DWORD PDERR_INITFAILURE = 0x1006;  // a page range whose minimum exceeds its maximum
constexpr DWORD PDERR_NODEVICES = 0x1007;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_DNDMMISMATCH = 0x1009;  // DEVMODE and DEVNAMES name different printers
constexpr DWORD PDERR_CREATEICFAILURE = 0x100A;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;
constexpr DWORD PDERR_DEFAULTDIFFERENT = 0x100C;

// ---- Printer device contexts and print jobs --------------------------------------------------------
// A printer DC draws on the printable area of a sheet in device pixels at the printer's resolution;
// GetDeviceCaps gives TECHNOLOGY DT_RASPRINTER, HORZRES / VERTRES (printable pixels), LOGPIXELSX/Y,
// PHYSICALWIDTH / PHYSICALHEIGHT, PHYSICALOFFSETX / Y (the printable area's corner on the sheet) and
// HORZSIZE / VERTSIZE (millimetres of the printable area).
// driver: "WINSPOOL" or any driver name ("DISPLAY" with no device gives a screen DC); device: the
// printer's name; init: the device mode's fields (dmFields) put over the printer's defaults, may be
// null. 0 for an unknown printer (ERROR_INVALID_PRINTER_NAME). Deleted with DeleteDC, which also
// ends an unfinished job (its file is removed).
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* init);
// The same for measuring only: a print job cannot be started on it.
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* init);
inline HDC CreateDC(LPCSTR d, LPCSTR n, LPCSTR o, const DEVMODEA* i) { return CreateDCA(d, n, o, i); }
inline HDC CreateIC(LPCSTR d, LPCSTR n, LPCSTR o, const DEVMODEA* i) { return CreateICA(d, n, o, i); }

// cbSize is not checked (callers built for 32 bits pass 20); lpszOutput, when it names a file (not a
// port such as "FILE:"), is where the PDF goes; lpszDatatype and fwType are not used.
struct DOCINFOA {
    int cbSize = sizeof(DOCINFOA);
    LPCSTR lpszDocName = nullptr;
    LPCSTR lpszOutput = nullptr;
    LPCSTR lpszDatatype = nullptr;
    DWORD fwType = 0;
};
using DOCINFO = DOCINFOA;

constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
constexpr int SP_USERABORT = -3;
constexpr int SP_OUTOFDISK = -4;
constexpr int SP_OUTOFMEMORY = -5;

// Called by EndPage with code 0 before the page is put out; FALSE cancels the job.
using ABORTPROC = BOOL (*)(HDC dc, int code);

// A job moves: none -StartDoc-> document -StartPage-> page -EndPage-> document ... -EndDoc-> none,
// or to none by AbortDoc, or when the abort procedure says stop. Each call answers > 0 on success and
// SP_ERROR (or SP_APPABORT from EndPage) when it is made out of turn or fails. Drawing outside a page
// goes nowhere. EndDoc with a page still open ends it first; EndDoc of a job without a finished page
// fails and leaves no file, as does AbortDoc (the partly written file is removed). DeleteDC during a
// job aborts it. EndDoc of a job the print service refuses (it stopped meanwhile) fails with
// ERROR_NOT_READY.
int StartDocA(HDC dc, const DOCINFOA* info);  // the job's number
inline int StartDoc(HDC d, const DOCINFOA* i) { return StartDocA(d, i); }
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);  // > 0, SP_ERROR for a DC that is not a printer's

// ---- Print preview ---------------------------------------------------------------------------------
// A preview DC stands for a printer: the same sheet, resolution and device caps as the printer DC it
// was made from, and the same job calls; but each page (StartPage .. EndPage, here allowed without
// StartDoc) is recorded instead of printed, and nothing reaches a file. A StartDoc or AbortDoc
// forgets the pages recorded so far. Deleted with DeleteDC.
HDC CreatePreviewDC(HDC printerDc);  // 0 when printerDc is not a printer DC (or IC, or preview DC)
int GetPreviewPageCount(HDC previewDc);  // pages recorded; -1 for a DC that is not a preview DC
// Draws recorded page `page` (from 1) scaled to fill `rect` (logical units of the target DC, which
// may be any DC: a bitmap, a window's, a printer's), within the target's clip region. Only what the
// page drew is put: fill the rectangle white first to show the paper.
BOOL PlayPreviewPage(HDC previewDc, int page, HDC target, const RECT* rect);
