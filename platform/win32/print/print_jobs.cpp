// Printer device contexts and their print jobs.
//
// A job's states (PrinterDevice::job) and the calls that move it:
//   None     -StartDoc->  Document   the PDF is opened under a temporary name beside its target
//   Document -StartPage-> Page       the DC draws on the PDF's page (the first page, or a new one)
//   Page     -EndPage->   Document   the page counts; the abort procedure may cancel first (-> Aborted)
//   Document -EndDoc->    None       with pages: the temporary file becomes the target (or is sent to
//                                    the print service and removed); without: removed
//   any      -AbortDoc->  None       the temporary file is removed
//   Aborted  -EndDoc / AbortDoc / StartDoc-> None (or Document)
// Invariants: outside Page the DC draws on a scratch image, never on the PDF; no file exists under the
// target's name until EndDoc of a job with at least one page; in None and Aborted no temporary file is
// left; deleting the DC ends the job as AbortDoc does. A preview DC (print_preview.cpp) moves through
// the same states, records its pages instead, and may start a page outside a document.
#include "print/print_device.h"

#include "kernel/files_internal.h"
#include "kernel/profile_internal.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "platform/win32/strings.h"

#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <filesystem>
#include <strings.h>
#include <system_error>
#include <unistd.h>

namespace win32 {
namespace {

int g_nextJob = 1;

bool isWindowsForm(const std::string& path) {
    return path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
}

std::string fileSystemPath(const std::string& path) {
    return AbsolutePath(isWindowsForm(path) ? MapWindowsPath(path) : path);
}

// lpszOutput may name a port ("FILE:", "LPT1:") rather than a file.
bool namesFile(LPCSTR output) {
    if (!output || !*output) return false;
    std::string s(output);
    bool port = s.back() == ':' && s.find_first_of("/\\") == std::string::npos;
    return !port;
}

// Where automatically named PDFs go: WIN.INI [procyra] "PrintFolder", else the documents folder
// (made when missing). Empty when the configured folder does not exist.
std::string printFolder() {
    char configured[MAX_PATH * 4];
    GetProfileStringA("procyra", "PrintFolder", "", configured, sizeof configured);
    std::error_code ec;
    if (*configured) {
        std::string folder = fileSystemPath(configured);
        return std::filesystem::is_directory(folder, ec) ? folder : std::string();
    }
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    std::string folder = documents.isEmpty() ? AbsolutePath(".") : documents.toStdString();
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

// A document name as a file name: the characters no file name may hold become '_'.
std::string fileNameOf(const std::string& docName) {
    std::string name = CodePageToUtf8(docName);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    if (name.empty()) name = "Untitled";
    if (name.size() > 200) name.resize(200);
    return name;
}

// "<name>.pdf", or "<name> (2).pdf" and on, whichever is free.
std::string freeTarget(const std::string& folder, const std::string& name) {
    std::error_code ec;
    std::string path = folder + "/" + name + ".pdf";
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder + "/" + name + " (" + std::to_string(n) + ").pdf";
    return path;
}

// The DC draws on the scratch image again.
void toScratch(DeviceContext& dc, PrinterDevice& d) { dc.painter = &d.scratch; }

int failWith(DWORD error) {
    SetLastError(error);
    return SP_ERROR;
}

HDC createPrinterDc(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* init, bool informationOnly) {
    if ((!device || !*device) && driver && strcasecmp(driver, "DISPLAY") == 0) return GetDC(0);
    ProfileReadBatch batch;  // the printer list and its device mode read each profile file once
    PrinterEntry printer;
    if (!device || !FindPrinter(device, &printer)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return 0;
    }
    auto d = std::make_shared<PrinterDevice>();
    d->printer = printer.name;
    d->service = printer.service;
    d->devMode = PrinterDevMode(printer.name, init);
    d->sheet = SheetGeometryOf(d->devMode);
    if (d->service) ServicePrintableArea(printer.name, d->devMode, &d->sheet);
    d->informationOnly = informationOnly;
    if (output) d->output = output;
    return NewPrinterDc(std::move(d));
}

}  // namespace

PrinterDevice::PrinterDevice() : scratchImage(1, 1, QImage::Format_ARGB32) {
    scratchImage.fill(Qt::transparent);
    scratch.begin(&scratchImage);
}

PrinterDevice::~PrinterDevice() {
    discardOutput();
    scratch.end();
}

void PrinterDevice::discardOutput() {
    if (recordingPainter && recordingPainter->isActive()) recordingPainter->end();
    recordingPainter.reset();
    recording.reset();
    recorded.clear();
    if (pagePainter && pagePainter->isActive()) pagePainter->end();
    pagePainter.reset();
    writer.reset();
    if (file) {
        file->close();
        file.reset();
    }
    DiscardFreshNativeFile(partialDescriptor, partial);
    partialDescriptor = -1;
    partial.clear();
}

HDC NewPrinterDc(std::shared_ptr<PrinterDevice> device) {
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Painter;
    dc->painter = &device->scratch;
    dc->painterSize = QSize(device->sheet.width, device->sheet.height);
    dc->dpiX = device->sheet.dpi;
    dc->dpiY = device->sheet.dpi;
    dc->technology = DT_RASPRINTER;
    dc->physicalSize = QSize(device->sheet.physicalWidth, device->sheet.physicalHeight);
    dc->physicalOffset = QPoint(device->sheet.offsetX, device->sheet.offsetY);
    dc->printer = std::move(device);
    return AddDc(std::move(dc));
}

PrinterDevice* PrinterDeviceOf(HDC hdc, DeviceContext** context) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !dc->printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (context) *context = dc;
    return dc->printer.get();
}

}  // namespace win32

using namespace win32;

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* init) {
    return createPrinterDc(driver, device, output, init, false);
}

HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* init) {
    return createPrinterDc(driver, device, output, init, true);
}

int SetAbortProc(HDC hdc, ABORTPROC proc) {
    PrinterDevice* d = PrinterDeviceOf(hdc);
    if (!d) return SP_ERROR;
    d->abortProc = proc;
    return 1;
}

int StartDocA(HDC hdc, const DOCINFOA* info) {
    PrinterDevice* d = PrinterDeviceOf(hdc);
    if (!d) return SP_ERROR;
    if (!info || d->informationOnly) return failWith(ERROR_INVALID_PARAMETER);
    if (d->job == PrinterDevice::Job::Document || d->job == PrinterDevice::Job::Page)
        return failWith(ERROR_INVALID_PARAMETER);  // a job is running
    d->discardOutput();
    d->docName = info->lpszDocName ? info->lpszDocName : "";
    d->pages = 0;
    d->jobId = g_nextJob++;
    if (!d->preview) {
        d->toService = false;
        // The document's own output first, else a file the context was made for.
        const char* output = namesFile(info->lpszOutput) ? info->lpszOutput
                             : namesFile(d->output.c_str()) ? d->output.c_str()
                                                             : nullptr;
        if (output) {
            d->target = fileSystemPath(output);
            d->folder = FolderOf(d->target);
        } else if (d->service) {
            d->toService = true;
            d->target.clear();
            d->folder = QDir::tempPath().toStdString();
        } else {
            d->target.clear();
            d->folder = printFolder();
            if (d->folder.empty()) return failWith(ERROR_PATH_NOT_FOUND);
        }
        // A fresh file, never one at a name a received folder may hold a link at. A job staged for
        // the service lies in the shared temporary folder: its owner's alone there.
        d->partialDescriptor = CreateFreshNativeFile(d->folder + "/print", d->toService ? NewFileAccess::OwnerOnly : NewFileAccess::Shared,
                                                     d->partial);
        if (d->partialDescriptor < 0) {
            const DWORD error = GetLastError();
            d->partial.clear();
            return failWith(error ? error : ERROR_ACCESS_DENIED);
        }
        d->file = std::make_unique<QFile>();
        if (!d->file->open(d->partialDescriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            d->discardOutput();
            return failWith(ERROR_ACCESS_DENIED);
        }
        d->writer = std::make_unique<QPdfWriter>(d->file.get());
        d->writer->setResolution(d->sheet.dpi);
        d->writer->setPageLayout(PageLayoutOf(d->devMode, d->sheet));
        d->writer->setTitle(QString::fromStdString(CodePageToUtf8(d->docName)));
    }
    d->job = PrinterDevice::Job::Document;
    return d->jobId;
}

int StartPage(HDC hdc) {
    DeviceContext* dc = nullptr;
    PrinterDevice* d = PrinterDeviceOf(hdc, &dc);
    if (!d) return SP_ERROR;
    bool outsideDocument = d->job == PrinterDevice::Job::None || d->job == PrinterDevice::Job::Aborted;
    if (d->job == PrinterDevice::Job::Page || (outsideDocument && !d->preview) || d->informationOnly)
        return failWith(ERROR_INVALID_PARAMETER);
    if (d->preview) {
        d->pageOutsideDocument = outsideDocument;
        d->recording = std::make_shared<QPicture>();
        d->recordingPainter = std::make_unique<QPainter>();
        if (!d->recordingPainter->begin(d->recording.get())) return failWith(ERROR_NOT_ENOUGH_MEMORY);
        dc->painter = d->recordingPainter.get();
    } else {
        if (!d->pagePainter) {
            // The painter's start is the first page; each further page is a new one.
            d->pagePainter = std::make_unique<QPainter>();
            if (!d->pagePainter->begin(d->writer.get())) {
                d->discardOutput();
                d->job = PrinterDevice::Job::Aborted;
                return failWith(ERROR_NOT_ENOUGH_MEMORY);
            }
        } else if (!d->writer->newPage()) {
            return failWith(ERROR_NOT_ENOUGH_MEMORY);
        }
        dc->painter = d->pagePainter.get();
    }
    d->job = PrinterDevice::Job::Page;
    return 1;
}

int EndPage(HDC hdc) {
    DeviceContext* dc = nullptr;
    PrinterDevice* d = PrinterDeviceOf(hdc, &dc);
    if (!d) return SP_ERROR;
    if (d->job != PrinterDevice::Job::Page) return failWith(ERROR_INVALID_PARAMETER);
    toScratch(*dc, *d);
    if (d->preview) {
        d->recordingPainter->end();
        d->recordingPainter.reset();
        d->recorded.push_back(std::move(d->recording));
    }
    if (d->abortProc) {
        ABORTPROC proc = d->abortProc;
        bool goOn = proc(hdc, 0) != FALSE;
        // The procedure runs the message loop: the DC may have gone meanwhile.
        d = PrinterDeviceOf(hdc, &dc);
        if (!d) return SP_ERROR;
        if (!goOn) {
            d->discardOutput();
            d->job = PrinterDevice::Job::Aborted;
            return SP_APPABORT;
        }
        if (d->job != PrinterDevice::Job::Page) return SP_ERROR;  // the job was ended meanwhile
    }
    ++d->pages;
    d->job = d->preview && d->pageOutsideDocument ? PrinterDevice::Job::None : PrinterDevice::Job::Document;
    return 1;
}

int EndDoc(HDC hdc) {
    DeviceContext* dc = nullptr;
    PrinterDevice* d = PrinterDeviceOf(hdc, &dc);
    if (!d) return SP_ERROR;
    if (d->job == PrinterDevice::Job::Page) {
        if (EndPage(hdc) <= 0) {
            if ((d = PrinterDeviceOf(hdc, &dc)) && d->job == PrinterDevice::Job::Aborted) d->job = PrinterDevice::Job::None;
            return SP_ERROR;
        }
    }
    if (d->job == PrinterDevice::Job::Aborted) {
        d->job = PrinterDevice::Job::None;
        return failWith(ERROR_INVALID_PARAMETER);
    }
    if (d->job != PrinterDevice::Job::Document) return failWith(ERROR_INVALID_PARAMETER);
    d->job = PrinterDevice::Job::None;
    if (d->pages == 0) {
        // A job without a page prints nothing: no file is left behind.
        d->discardOutput();
        return failWith(ERROR_INVALID_PARAMETER);
    }
    if (d->preview) return d->jobId;
    d->pagePainter->end();
    d->pagePainter.reset();
    d->writer.reset();
    d->file->close();
    bool written = d->file->error() == QFileDevice::NoError;
    d->file.reset();
    if (d->toService) {
        DWORD error = ERROR_DISK_FULL;
        bool sent = written && SubmitServiceJob(d->printer, d->partial, d->docName, d->devMode, &error) > 0;
        d->discardOutput();  // the service keeps its own copy
        return sent ? d->jobId : failWith(error);
    }
    std::string target = d->target.empty() ? freeTarget(d->folder, fileNameOf(d->docName)) : d->target;
    if (!written) {
        d->discardOutput();
        return failWith(ERROR_DISK_FULL);
    }
    const bool placed = PlaceFreshNativeFile(d->partialDescriptor, d->partial, target) != FALSE;
    const DWORD error = GetLastError();
    d->partialDescriptor = -1;
    d->partial.clear();
    return placed ? d->jobId : failWith(error);
}

int AbortDoc(HDC hdc) {
    DeviceContext* dc = nullptr;
    PrinterDevice* d = PrinterDeviceOf(hdc, &dc);
    if (!d) return SP_ERROR;
    if (d->job == PrinterDevice::Job::None) return failWith(ERROR_INVALID_PARAMETER);
    toScratch(*dc, *d);
    d->discardOutput();
    d->job = PrinterDevice::Job::None;
    return 1;
}
