// The shape every print job of the main program runs in (see print_jobs.h).
#include "app/printing/print_jobs.h"

#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/window.h"

namespace {

// Runs a print job from printer choice to the end of the document, with the caller supplying the
// page range and the painting as callbacks. RunPrintJob sets the orientation, gets a context from
// the print dialog or the caller, lets `prepare` set the range, and calls `paintPage` for each
// page of each copy. A failure or an abort ends the loops and discards the document. The program's
// printer orientation is changed for the job and put back on both ways out.
void FreeDialogBlocks(PRINTDLGA* dialog) {
    if (!dialog) return;
    if (dialog->hDevMode) GlobalFree(dialog->hDevMode);
    if (dialog->hDevNames) GlobalFree(dialog->hDevNames);
    // Cleared handles let the caller reuse the structure, and a second call finds nothing to free.
    dialog->hDevMode = dialog->hDevNames = 0;
}

// Puts the orientation into the dialog's device mode.
void OrientDialog(PRINTDLGA* dialog, int32_t orientation) {
    // Orientation 0 leaves the device mode as it is.
    if (!dialog || !dialog->hDevMode || orientation == 0) return;
    if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(dialog->hDevMode))) {
        dm->dmOrientation = static_cast<short>(orientation);
        // A driver regards dmOrientation only when this bit is set.
        dm->dmFields |= DM_ORIENTATION;
        GlobalUnlock(dialog->hDevMode);
    }
}

}  // namespace

// Returns 0 when the document was printed, and 1 when the dialog gave no printer, a step failed or
// the user aborted.
int32_t RunPrintJob(const PrintJobSpec& spec) {
    const int32_t remembered = ReadPrinterDeviceMode();
    SetPrinterOrientation(spec.orientation);
    PRINTDLGA none;
    PRINTDLGA* dialog = spec.dialog ? spec.dialog : &none;
    OrientDialog(dialog, spec.orientation);
    HDC dc = spec.directDc;
    if (!spec.direct) {
        if (!PrintDlgA(dialog)) {
            if (dialog->hDC) DeleteDC(dialog->hDC);
            FreeDialogBlocks(dialog);
            SetPrinterOrientation(remembered);
            return 1;
        }
        dc = dialog->hDC;
    }
    // Without `prepare` the job has one page. `prepare` is not called without a context, and its
    // refusal counts as a failure.
    int32_t from = 1, to = 1;
    bool failed = !dc || (spec.prepare && !spec.prepare(dc, *dialog, &from, &to));
    const int32_t copies = spec.direct ? 1 : (dialog->nCopies > 0 ? dialog->nCopies : 1);

    ClearPrintAbort();
    bool showsProgress = false;
    if (!failed) {
        if (!spec.direct) {
            // The progress window does not block its owner by itself, so the owner is disabled
            // until the job ends.
            if (spec.owner) EnableWindow(spec.owner, FALSE);
            showsProgress = OpenPrintProgress(spec.owner, spec.progressTemplate) != 0;
            SetAbortProc(dc, PrintAbortProc);
        }
        DOCINFOA doc;
        doc.lpszDocName = spec.documentName;
        doc.lpszDatatype = "emf";
        bool started = StartDocA(dc, &doc) > 0;
        failed = !started;
        // Copies come out collated: two copies of pages 1 to 3 print as 1, 2, 3, 1, 2, 3.
        for (int32_t copy = 0; started && !failed && copy < copies; ++copy) {
            for (int32_t page = from; page <= to && !failed && !PrintJobAborted(); ++page) {
                if (showsProgress && PrintProgressDialog())
                    SendMessageA(PrintProgressDialog(), kPrintProgressPage, static_cast<WPARAM>(page), 0);
                if (StartPage(dc) <= 0) failed = true;
                else if (spec.paintPage && !spec.paintPage(dc, page)) failed = true;
                if (EndPage(dc) <= 0) failed = true;
            }
            if (PrintJobAborted()) break;
        }
        if (!started || failed || PrintJobAborted()) AbortDoc(dc);
        else if (EndDoc(dc) <= 0) failed = true;
    }
    const bool aborted = PrintJobAborted();
    // Enabled before the progress window closes, so that Windows can activate the owner again
    // instead of another program's window.
    if (!spec.direct && spec.owner) EnableWindow(spec.owner, TRUE);
    ClosePrintProgress();
    FreeDialogBlocks(spec.dialog);
    // A context passed in as directDc is deleted here too, so the caller must not use it
    // afterwards.
    if (dc) DeleteDC(dc);
    SetPrinterOrientation(remembered);
    return failed || aborted ? 1 : 0;
}
