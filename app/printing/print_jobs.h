// The program's printer as print jobs use it: the orientation a job asks for, the default setup of
// the print dialog, the progress dialogs with their abort procedure, and the one shape every print
// job of the main program runs in.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <functional>

struct PRINTDLGA;

// True when WIN.INI's [windows] "device" names a device, a driver and a port.
bool PrinterInstalled();
// True when a context for the program's printer can be made; otherwise shows "No Printer
// Installed", through the program's error box when `errorBox`, else with the caption "Printer
// Error", and answers false.
bool CheckPrinterInstalled(HWND owner, bool errorBox);

// A context for the program's printer in its own default device mode; 0 when none is installed.
HDC CreateDefaultPrinterDC();

// The orientation (1 portrait, 2 landscape) that the program's next print dialog and jobs use; 0
// does nothing. It is kept by the program for its jobs only: the printer's own defaults, and the
// print service's defaults of its queues, are never rewritten by a job.
void SetPrinterOrientation(int32_t orientation);
// The orientation in effect for the program's printer (what SetPrinterOrientation set, else the
// printer's default device mode); 0 when no printer is installed or it cannot be read.
int32_t ReadPrinterDeviceMode();
// The print-dialog record for the default printer: its device mode and names, pages 1 to 1, one
// copy, no owner, no context, minimum and maximum page 0, PD_RETURNDC. False when the printer's
// defaults cannot be had (nothing to free then).
bool GetDefaultPrintSetup(PRINTDLGA* dialog);

// Message of the progress dialogs: wParam is the page being printed.
constexpr UINT kPrintProgressPage = 1101;
// The progress dialog templates: the diagram job's and the table and chart jobs'.
constexpr const char* kPrintingTemplate = "PRINTING";
constexpr const char* kWaitTemplate = "WAIT";

// The abort procedure of every job that shows a progress dialog: pumps waiting messages while the
// user has not cancelled, and says to go on exactly then.
BOOL PrintAbortProc(HDC dc, int code);
// True once the user cancelled the running job in its progress dialog.
bool PrintJobAborted();
// The open progress dialog, 0 when none.
HWND PrintProgressDialog();
// Opens the progress dialog of the template under the owner (the owner is enabled again when the
// user cancels); 0 when it cannot be made. Closed by ClosePrintProgress unless the user cancelled.
HWND OpenPrintProgress(HWND owner, const char* templateName);
void ClosePrintProgress();
void ClearPrintAbort();

// One print job. The job remembers the printer's orientation and puts the settings' in its place,
// shows the print dialog (unless direct), lets `prepare` lay the pages out on the dialog's context
// and give the range, disables the owner and shows the progress dialog (unless direct), then prints
// the range as often as the dialog asks, sending each page number to the progress dialog before
// `paintPage` draws it between StartPage and EndPage. Any failing step ends the document with
// AbortDoc (so no job is left open), as a cancel does; the context is deleted, the owner enabled
// and the orientation put back on every path.
struct PrintJobSpec {
    HWND owner = 0;
    bool direct = false;          // default printer, no dialogs, one copy
    const char* documentName = "";
    const char* progressTemplate = kPrintingTemplate;
    int32_t orientation = 0;
    PRINTDLGA* dialog = nullptr;  // set up by the caller (GetDefaultPrintSetup and its range)
    HDC directDc = 0;             // the context of a direct job (deleted by the job)
    // False stops the job before its document starts (result 1).
    std::function<bool(HDC dc, const PRINTDLGA& dialog, int32_t* from, int32_t* to)> prepare;
    // False marks the page failed and ends the printing.
    std::function<bool(HDC dc, int32_t page)> paintPage;
};
// 0 printed; 1 cancelled in the print dialog, aborted by the user, or a step failed.
int32_t RunPrintJob(const PrintJobSpec& spec);
