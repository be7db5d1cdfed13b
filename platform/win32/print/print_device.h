// Internal to the printer DC files: what a printer, information or preview DC keeps beside its
// DeviceContext (gdi/gdi_internal.h): the printer and sheet, the job, and where its pages go (a PDF
// written under a temporary name, or recorded pictures for preview).
#pragma once

#include "gdi/gdi_internal.h"
#include "print/print_internal.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

#include <memory>
#include <string>
#include <vector>

namespace win32 {

// The sheet of a device mode as Qt lays pages out (no margins: the whole sheet is printable).
QPageLayout PageLayoutOf(const DEVMODEA& dm);
// The same with the margins outside the printable area of `sheet`, so a painter's origin is the
// printable area's corner.
QPageLayout PageLayoutOf(const DEVMODEA& dm, const SheetGeometry& sheet);
int ResolutionOf(const DEVMODEA& dm);

struct PrinterDevice {
    enum class Job { None, Document, Page, Aborted };

    PrinterDevice();
    ~PrinterDevice();
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    // Ends the painters and removes the partly written file (or forgets the recorded pages).
    void discardOutput();

    std::string printer;
    bool service = false;  // a print service printer: a finished job goes to the service, not a file
    DEVMODEA devMode;
    SheetGeometry sheet;
    bool informationOnly = false;
    bool preview = false;

    // Outside a page the DC draws on a 1x1 image: drawing there goes nowhere.
    QImage scratchImage;
    QPainter scratch;

    Job job = Job::None;
    ABORTPROC abortProc = nullptr;
    int jobId = 0;
    int pages = 0;  // pages finished in this job

    // Printing: the PDF under a temporary name beside the file it becomes at EndDoc (or, for a job
    // to the print service, in the temporary folder until it is sent).
    std::string docName;
    std::string output;  // the output the context was made for; a file there takes a document naming none
    std::string target;  // the file DOCINFO named; empty: "<document name>.pdf" in `folder`
    bool toService = false;
    std::string folder;
    // The PDF being written: a fresh file made beside the target (CreateFreshNativeFile), held open.
    std::string partial;
    int partialDescriptor = -1;
    std::unique_ptr<QFile> file;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> pagePainter;

    // Preview: the pages recorded, and the one being recorded.
    std::vector<std::shared_ptr<QPicture>> recorded;
    std::shared_ptr<QPicture> recording;
    std::unique_ptr<QPainter> recordingPainter;
    bool pageOutsideDocument = false;  // a preview page started without StartDoc
};

// A DC of kind Painter over the device's sheet, drawing through `scratch` until a page starts.
HDC NewPrinterDc(std::shared_ptr<PrinterDevice> device);
// The printer device behind a DC (null for any other DC).
PrinterDevice* PrinterDeviceOf(HDC dc, DeviceContext** context = nullptr);

}  // namespace win32
