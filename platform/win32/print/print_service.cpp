// The system's print service: its printers, its default printer and each printer's capabilities as
// Qt's print support reads them, and jobs handed to it. A job is written as a PDF first and sent only
// when the document ends: Qt's own print engine neither reports a refused job nor can take one back,
// so the job goes through the service's library (the one Qt's support speaks through), and a job
// abandoned before its end never reaches the service. Without a running service every question
// answers "no printers" at once: the service's library fails a refused connection immediately.
#include "print/print_device.h"

#include "platform/win32/strings.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace win32 {
namespace {

QString serviceText(const std::string& s) { return QString::fromStdString(s); }

// A service printer by name, without regard to case; null when the service does not list it.
QPrinterInfo servicePrinter(const std::string& name) {
    if (name.empty() || !QCoreApplication::instance()) return QPrinterInfo();
    for (const QString& listed : QPrinterInfo::availablePrinterNames())
        if (listed.compare(serviceText(name), Qt::CaseInsensitive) == 0) return QPrinterInfo::printerInfo(listed);
    return QPrinterInfo();
}

ServicePaper paperOf(const QPageSize& size) {
    QSizeF mm = size.size(QPageSize::Millimeter);
    ServicePaper p;
    p.width = static_cast<int>(std::lround(mm.width() * 10));
    p.length = static_cast<int>(std::lround(mm.height() * 10));
    p.id = static_cast<short>(PaperIdOfSize(p.width, p.length));
    p.name = size.name().toStdString();
    return p;
}

// The printer's default resolution as the service reports it (Qt tells the choices, not the default).
int defaultResolutionOf(const std::string& printer) {
    std::string queue = printer.substr(0, printer.find('/'));
    std::string instance = queue.size() < printer.size() ? printer.substr(queue.size() + 1) : std::string();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (!dest) return 0;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            int x = ippGetResolution(a, 0, &y, &units);
            dpi = units == IPP_RES_PER_CM ? static_cast<int>(std::lround(x * 2.54)) : x;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return dpi;
}

}  // namespace

std::vector<std::string> ServicePrinterNames() {
    std::vector<std::string> out;
    if (!QCoreApplication::instance()) return out;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) out.push_back(name.toStdString());
    return out;
}

std::string ServiceDefaultPrinterName() {
    if (!QCoreApplication::instance()) return {};
    return QPrinterInfo::defaultPrinterName().toStdString();
}

bool ServicePrinterCaps(const std::string& name, ServiceCaps* caps) {
    QPrinterInfo info = servicePrinter(name);
    if (info.isNull()) return false;
    *caps = ServiceCaps{};
    caps->name = info.printerName().toStdString();
    caps->description = info.description().toStdString();
    caps->location = info.location().toStdString();
    caps->model = info.makeAndModel().toStdString();
    QPageSize defaultSize = info.defaultPageSize();
    for (const QPageSize& size : info.supportedPageSizes()) {
        if (size.isEquivalentTo(defaultSize) && caps->defaultPaper < 0)
            caps->defaultPaper = static_cast<int>(caps->papers.size());
        caps->papers.push_back(paperOf(size));
    }
    for (int dpi : info.supportedResolutions()) caps->resolutions.push_back(dpi);
    caps->defaultResolution = defaultResolutionOf(caps->name);
    if (!caps->defaultResolution && !caps->resolutions.empty()) caps->defaultResolution = caps->resolutions.front();
    caps->color = info.supportedColorModes().contains(QPrinter::Color);
    QList<QPrinter::DuplexMode> duplex = info.supportedDuplexModes();
    caps->duplex = duplex.contains(QPrinter::DuplexLongSide) || duplex.contains(QPrinter::DuplexShortSide);
    return true;
}

bool ServicePrintableArea(const std::string& name, const DEVMODEA& dm, SheetGeometry* g) {
    QPrinterInfo info = servicePrinter(name);
    if (info.isNull()) return false;
    QPrinter printer(info, QPrinter::HighResolution);
    QPageLayout sheet = PageLayoutOf(dm);
    printer.setPageSize(sheet.pageSize());
    printer.setPageOrientation(sheet.orientation());
    // The printer's unprintable edges of this sheet, in points, as oriented.
    QMarginsF m = printer.pageLayout().minimumMargins();
    if (printer.pageLayout().units() != QPageLayout::Point) return false;
    auto px = [g](double points) { return static_cast<int>(std::lround(points * g->dpi / 72.0)); };
    g->offsetX = px(m.left());
    g->offsetY = px(m.top());
    g->width = std::max(1, g->physicalWidth - g->offsetX - px(m.right()));
    g->height = std::max(1, g->physicalHeight - g->offsetY - px(m.bottom()));
    return true;
}

int SubmitServiceJob(const std::string& printer, const std::string& pdf, const std::string& title, const DEVMODEA& dm,
                     DWORD* error) {
    std::string queue = printer.substr(0, printer.find('/'));
    cups_option_t* options = nullptr;
    int count = 0;
    if (dm.dmCopies > 1) {
        count = cupsAddOption("copies", std::to_string(dm.dmCopies).c_str(), count, &options);
        count = cupsAddOption("multiple-document-handling",
                              dm.dmCollate == DMCOLLATE_TRUE ? "separate-documents-collated-copies"
                                                             : "separate-documents-uncollated-copies",
                              count, &options);
    }
    if (dm.dmDuplex == 2) count = cupsAddOption("sides", "two-sided-long-edge", count, &options);
    if (dm.dmDuplex == 3) count = cupsAddOption("sides", "two-sided-short-edge", count, &options);
    if (dm.dmColor == DMCOLOR_MONOCHROME) count = cupsAddOption("print-color-mode", "monochrome", count, &options);
    int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), pdf.c_str(), CodePageToUtf8(title).c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0) {
        ipp_status_t status = cupsLastError();
        *error = status == IPP_STATUS_ERROR_NOT_FOUND ? ERROR_INVALID_PRINTER_NAME : ERROR_NOT_READY;
    }
    return job > 0 ? job : 0;
}

}  // namespace win32
