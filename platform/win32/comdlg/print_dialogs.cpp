// PrintDlg, PageSetupDlg and PrinterProperties: the caller's structure and its DEVMODE / DEVNAMES
// blocks become a presenter request (presenter.h), and a confirmed answer is written back: the
// blocks (filled in place when large enough, else replaced), page range, copies, margins, paper size,
// and a new printer DC when asked for. Failures set CommDlgExtendedError.
#include "comdlg/common_dialogs_internal.h"
#include "print/print_internal.h"

#include "kernel/profile_internal.h"

#include "platform/win32/profile.h"

#include <cstring>
#include <optional>
#include <strings.h>
#include <vector>

namespace win32 {
namespace {

// The printers the dialogs offer, by name and in detail.
void offerPrinters(std::vector<std::string>* names, std::vector<PrinterOffer>* offers) {
    for (const PrinterEntry& p : ListPrinters()) {
        names->push_back(p.name);
        offers->push_back(OfferOf(p));
    }
}

// The printer and device mode that the caller's blocks describe (the default printer without
// them). 0, or the extended error.
DWORD resolvePrinter(HGLOBAL devModeBlock, HGLOBAL devNamesBlock, PrinterEntry* printer, DEVMODEA* dm) {
    DEVMODEA given;
    bool haveMode = devModeBlock != 0;
    if (haveMode && !ReadDevMode(devModeBlock, &given)) return CDERR_MEMLOCKFAILURE;
    if (devNamesBlock) {
        PrinterEntry named;
        if (!ReadDevNames(devNamesBlock, &named)) return CDERR_MEMLOCKFAILURE;
        if (!FindPrinter(named.name, printer)) return PDERR_PRINTERNOTFOUND;
        std::string modeName = haveMode ? DeviceNameOf(given) : std::string();
        // A device mode holds the first 31 characters of its printer's name.
        if (!modeName.empty() && strncasecmp(modeName.c_str(), printer->name.c_str(), CCHDEVICENAME - 1) != 0)
            return PDERR_DNDMMISMATCH;
    } else if (haveMode && !DeviceNameOf(given).empty()) {
        if (!FindPrinter(DeviceNameOf(given), printer)) return PDERR_PRINTERNOTFOUND;
    } else {
        *printer = DefaultPrinter();
    }
    *dm = PrinterDevMode(printer->name, haveMode ? &given : nullptr);
    return 0;
}

PrinterChoice choiceOf(const std::string& printer, const DEVMODEA& dm) {
    PrinterChoice c;
    c.printer = printer;
    c.paperSize = dm.dmPaperSize;
    c.paperWidth = dm.dmPaperWidth;
    c.paperLength = dm.dmPaperLength;
    c.orientation = dm.dmOrientation;
    c.copies = dm.dmCopies > 0 ? dm.dmCopies : 1;
    c.collate = dm.dmCollate == DMCOLLATE_TRUE;
    return c;
}

// The printer an answer names (the one offered when it names none known) and the settings chosen,
// the others carried over from the device mode so far.
void applyChoice(const PrinterChoice& c, PrinterEntry* printer, DEVMODEA* dm) {
    PrinterEntry chosen;
    if (!c.printer.empty() && FindPrinter(c.printer, &chosen)) *printer = chosen;
    DEVMODEA changes = *dm;
    changes.dmFields |= DM_ORIENTATION | DM_COPIES | DM_COLLATE;
    changes.dmOrientation = static_cast<short>(c.orientation);
    changes.dmCopies = static_cast<short>(c.copies > 0 ? c.copies : 1);
    changes.dmCollate = c.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    SetPaper(changes, c.paperSize, c.paperWidth, c.paperLength);
    *dm = PrinterDevMode(printer->name, &changes);
}

bool writeBlocks(HGLOBAL* devMode, HGLOBAL* devNames, const PrinterEntry& printer, const DEVMODEA& dm) {
    if (!PutDevMode(devMode, dm) || !PutDevNames(devNames, printer, IsDefaultPrinter(printer.name))) {
        SetCommonDialogError(CDERR_MEMALLOCFAILURE);
        return false;
    }
    return true;
}

// Units of the page-setup dialog: thousandths of an inch, or hundredths of a millimetre.
bool inInches(DWORD flags) {
    if (flags & PSD_INHUNDREDTHSOFMILLIMETERS) return false;
    if (flags & PSD_INTHOUSANDTHSOFINCHES) return true;
    return GetProfileIntA("intl", "iMeasure", 0) == 1;
}

LONG toHundredthsMm(LONG v, bool inches) { return inches ? static_cast<LONG>((v * 254LL + (v >= 0 ? 50 : -50)) / 100) : v; }
LONG fromHundredthsMm(LONG v, bool inches) {
    return inches ? static_cast<LONG>((v * 100LL + (v >= 0 ? 127 : -127)) / 254) : v;
}
RECT convert(const RECT& r, LONG (*f)(LONG, bool), bool inches) {
    return RECT{f(r.left, inches), f(r.top, inches), f(r.right, inches), f(r.bottom, inches)};
}

POINT paperSizeIn(const DEVMODEA& dm, bool inches) {
    int width = 0, height = 0;
    SheetSizeOf(dm, &width, &height);  // tenths of a millimetre
    return POINT{fromHundredthsMm(width * 10, inches), fromHundredthsMm(height * 10, inches)};
}

}  // namespace
}  // namespace win32

using namespace win32;

BOOL PrintDlgA(PRINTDLGA* pd) {
    SetCommonDialogError(0);
    if (!pd || pd->lStructSize != sizeof(PRINTDLGA)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    PrinterEntry printer;
    DEVMODEA dm;
    // The default printer with its device mode and DC, asked without a dialog, read each profile
    // file once: every diagram window asks for it as it opens.
    std::optional<ProfileReadBatch> defaultsBatch;
    if (pd->Flags & PD_RETURNDEFAULT) {
        defaultsBatch.emplace();
        if (pd->hDevMode || pd->hDevNames) {
            SetCommonDialogError(PDERR_RETDEFFAILURE);
            return FALSE;
        }
        printer = DefaultPrinter();
        dm = PrinterDevMode(printer.name);
    } else {
        if (DWORD error = resolvePrinter(pd->hDevMode, pd->hDevNames, &printer, &dm)) {
            SetCommonDialogError(error);
            return FALSE;
        }
        if ((pd->Flags & PD_PAGENUMS) && pd->nMinPage > pd->nMaxPage) {
            SetCommonDialogError(PDERR_INITFAILURE);
            return FALSE;
        }
        PrintDialogRequest request;
        request.owner = pd->hwndOwner;
        request.flags = pd->Flags;
        offerPrinters(&request.printers, &request.offers);
        request.initial = choiceOf(printer.name, dm);
        if (!(pd->Flags & PD_USEDEVMODECOPIES)) request.initial.copies = pd->nCopies > 0 ? pd->nCopies : 1;
        if (!(pd->Flags & PD_USEDEVMODECOPIES)) request.initial.collate = (pd->Flags & PD_COLLATE) != 0;
        request.fromPage = pd->nFromPage;
        request.toPage = pd->nToPage;
        request.minPage = pd->nMinPage;
        request.maxPage = pd->nMaxPage;
        PrintDialogAnswer answer;
        answer.choice = request.initial;
        if (!CurrentPresenter().choosePrint(request, &answer)) return FALSE;
        applyChoice(answer.choice, &printer, &dm);
        // A file chosen in the dialog is where the pages go: the output of the printer's names
        // and of the context made here, taken by the document's start when it names none.
        if (!answer.outputFile.empty()) printer.port = answer.outputFile;
        int copies = answer.choice.copies > 0 ? answer.choice.copies : 1;
        if (!(pd->Flags & PD_PRINTSETUP)) {
            pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_PRINTTOFILE | PD_COLLATE);
            pd->Flags |= answer.range & (PD_PAGENUMS | PD_SELECTION);
            if (answer.printToFile) pd->Flags |= PD_PRINTTOFILE;
            if (answer.range == PD_PAGENUMS) {
                pd->nFromPage = static_cast<WORD>(answer.fromPage);
                pd->nToPage = static_cast<WORD>(answer.toPage);
            }
            if (pd->Flags & PD_USEDEVMODECOPIES) {
                pd->nCopies = 1;
            } else {
                // The copies are the caller's to make: the printer makes one of each page.
                pd->nCopies = static_cast<WORD>(copies);
                if (answer.choice.collate) pd->Flags |= PD_COLLATE;
                dm.dmCopies = 1;
                dm.dmCollate = DMCOLLATE_FALSE;
            }
        }
    }
    if (!writeBlocks(&pd->hDevMode, &pd->hDevNames, printer, dm)) return FALSE;
    pd->hDC = 0;
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        pd->hDC = (pd->Flags & PD_RETURNDC) ? CreateDCA("WINSPOOL", printer.name.c_str(), printer.port.c_str(), &dm)
                                            : CreateICA("WINSPOOL", printer.name.c_str(), printer.port.c_str(), &dm);
        if (!pd->hDC) {
            SetCommonDialogError(PDERR_CREATEICFAILURE);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL PageSetupDlgA(PAGESETUPDLGA* psd) {
    SetCommonDialogError(0);
    if (!psd || psd->lStructSize != sizeof(PAGESETUPDLGA)) {
        SetCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    bool inches = inInches(psd->Flags);
    PrinterEntry printer;
    DEVMODEA dm;
    RECT margins = (psd->Flags & PSD_MARGINS) ? psd->rtMargin
                                              : (inches ? RECT{1000, 1000, 1000, 1000} : RECT{2500, 2500, 2500, 2500});
    RECT minMargins = (psd->Flags & PSD_MINMARGINS) ? psd->rtMinMargin : RECT{0, 0, 0, 0};
    if (psd->Flags & PSD_RETURNDEFAULT) {
        if (psd->hDevMode || psd->hDevNames) {
            SetCommonDialogError(PDERR_RETDEFFAILURE);
            return FALSE;
        }
        printer = DefaultPrinter();
        dm = PrinterDevMode(printer.name);
    } else {
        if (DWORD error = resolvePrinter(psd->hDevMode, psd->hDevNames, &printer, &dm)) {
            SetCommonDialogError(error);
            return FALSE;
        }
        PageSetupRequest request;
        request.owner = psd->hwndOwner;
        if (psd->lpszTitle != nullptr) request.title = psd->lpszTitle;
        request.flags = psd->Flags;
        offerPrinters(&request.printers, &request.offers);
        request.initial = choiceOf(printer.name, dm);
        request.margins = convert(margins, toHundredthsMm, inches);
        request.minMargins = convert(minMargins, toHundredthsMm, inches);
        PageSetupAnswer answer;
        answer.choice = request.initial;
        answer.margins = request.margins;
        if (!CurrentPresenter().choosePageSetup(request, &answer)) return FALSE;
        PrinterChoice c = answer.choice;
        if (psd->Flags & PSD_DISABLEPRINTER) c.printer = printer.name;
        if (psd->Flags & PSD_DISABLEORIENTATION) c.orientation = dm.dmOrientation;
        if (psd->Flags & PSD_DISABLEPAPER) {
            c.paperSize = dm.dmPaperSize;
            c.paperWidth = dm.dmPaperWidth;
            c.paperLength = dm.dmPaperLength;
        }
        applyChoice(c, &printer, &dm);
        if (!(psd->Flags & PSD_DISABLEMARGINS)) margins = convert(answer.margins, fromHundredthsMm, inches);
        psd->rtMargin = margins;
    }
    if (!writeBlocks(&psd->hDevMode, &psd->hDevNames, printer, dm)) return FALSE;
    psd->ptPaperSize = paperSizeIn(dm, inches);
    psd->rtMinMargin = minMargins;
    psd->Flags &= ~(PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS);
    psd->Flags |= inches ? PSD_INTHOUSANDTHSOFINCHES : PSD_INHUNDREDTHSOFMILLIMETERS;
    return TRUE;
}

BOOL PrinterProperties(HWND owner, HANDLE printer) {
    // The printer handle's name, through GetPrinter level 4.
    DWORD needed = 0;
    GetPrinterA(printer, 4, nullptr, 0, &needed);
    if (!needed) return FALSE;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterA(printer, 4, buffer.data(), needed, &needed)) return FALSE;
    PRINTER_INFO_4A info;
    std::memcpy(&info, buffer.data(), sizeof info);
    std::string name = info.pPrinterName ? info.pPrinterName : "";
    PrinterEntry entry;
    if (!FindPrinter(name, &entry)) return FALSE;
    DEVMODEA dm = PrinterDevMode(entry.name);
    PageSetupRequest request;
    request.owner = owner;
    request.flags = PSD_DISABLEMARGINS | PSD_DISABLEPRINTER | PSD_INHUNDREDTHSOFMILLIMETERS;
    request.printers = {entry.name};
    request.offers = {OfferOf(entry)};
    request.initial = choiceOf(entry.name, dm);
    PageSetupAnswer answer;
    answer.choice = request.initial;
    if (CurrentPresenter().choosePageSetup(request, &answer)) {
        answer.choice.printer = entry.name;
        applyChoice(answer.choice, &entry, &dm);
        StorePrinterDevMode(entry.name, dm);
    }
    return TRUE;
}
