// Device modes: a printer's built-in defaults (A4, or Letter where WIN.INI [intl] "iMeasure" is 1;
// portrait, 600 dots per inch, one copy; a print service printer's own paper, resolution and colour
// over them), the defaults stored for it in PRINTERS.INI, a caller's
// fields put over them as dmFields flags them, the papers by number, and the DEVMODE and DEVNAMES
// blocks of the print dialogs.
#include "print/print_internal.h"

#include "kernel/profile_internal.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace win32 {
namespace {

constexpr const char* kStore = "PRINTERS.INI";

struct Paper {
    short id;
    const char* name;
    int width;  // tenths of a millimetre
    int length;
};

constexpr Paper kPapers[] = {
    {DMPAPER_LETTER, "Letter", 2159, 2794},       {2, "Letter Small", 2159, 2794},
    {DMPAPER_TABLOID, "Tabloid", 2794, 4318},     {DMPAPER_LEDGER, "Ledger", 4318, 2794},
    {DMPAPER_LEGAL, "Legal", 2159, 3556},         {DMPAPER_STATEMENT, "Statement", 1397, 2159},
    {DMPAPER_EXECUTIVE, "Executive", 1842, 2667}, {DMPAPER_A3, "A3", 2970, 4200},
    {DMPAPER_A4, "A4", 2100, 2970},               {10, "A4 Small", 2100, 2970},
    {DMPAPER_A5, "A5", 1480, 2100},               {DMPAPER_B4, "B4 (JIS)", 2570, 3640},
    {DMPAPER_B5, "B5 (JIS)", 1820, 2570},         {DMPAPER_FOLIO, "Folio", 2159, 3302},
    {15, "Quarto", 2150, 2750},                   {16, "10x14", 2540, 3556},
    {17, "11x17", 2794, 4318},                    {18, "Note", 2159, 2794},
    {19, "Envelope #9", 984, 2254},               {DMPAPER_ENV_10, "Envelope #10", 1048, 2413},
    {DMPAPER_ENV_DL, "Envelope DL", 1100, 2200},  {DMPAPER_ENV_C5, "Envelope C5", 1620, 2290},
};

const Paper* paperById(int id) {
    for (const Paper& p : kPapers)
        if (p.id == id) return &p;
    return nullptr;
}

// A service printer's own defaults over the built-in ones: its default paper, resolution and colour.
void putServiceDefaults(DEVMODEA& dm, const ServiceCaps& caps) {
    if (caps.defaultPaper >= 0) {
        const ServicePaper& p = caps.papers[static_cast<size_t>(caps.defaultPaper)];
        SetPaper(dm, p.id ? p.id : DMPAPER_USER, p.width, p.length);
    }
    if (caps.defaultResolution > 0) {
        dm.dmPrintQuality = static_cast<short>(std::min(caps.defaultResolution, 32767));
        dm.dmYResolution = dm.dmPrintQuality;
    }
    dm.dmColor = caps.color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
}

DEVMODEA builtInDevMode() {
    DEVMODEA dm;
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEA);
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR |
                  DM_DUPLEX | DM_COLLATE | DM_FORMNAME;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    SetPaper(dm, GetProfileIntA("intl", "iMeasure", 0) == 1 ? DMPAPER_LETTER : DMPAPER_A4, 0, 0);
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmPrintQuality = 600;
    dm.dmYResolution = 600;
    dm.dmColor = DMCOLOR_COLOR;
    dm.dmDuplex = DMDUP_SIMPLEX;
    dm.dmCollate = DMCOLLATE_FALSE;
    return dm;
}

// The fields that `c` flags, where their values make sense, put over `dm`.
void merge(DEVMODEA& dm, const DEVMODEA& c) {
    DWORD f = c.dmFields;
    if ((f & DM_ORIENTATION) && (c.dmOrientation == DMORIENT_PORTRAIT || c.dmOrientation == DMORIENT_LANDSCAPE))
        dm.dmOrientation = c.dmOrientation;
    bool ownSize = (f & DM_PAPERLENGTH) && (f & DM_PAPERWIDTH) && c.dmPaperLength > 0 && c.dmPaperWidth > 0;
    if ((f & DM_PAPERSIZE) && paperById(c.dmPaperSize))
        SetPaper(dm, c.dmPaperSize, 0, 0);
    else if (ownSize)
        SetPaper(dm, DMPAPER_USER, c.dmPaperWidth, c.dmPaperLength);
    if ((f & DM_SCALE) && c.dmScale > 0) dm.dmScale = c.dmScale;
    if ((f & DM_COPIES) && c.dmCopies > 0) dm.dmCopies = c.dmCopies;
    if ((f & DM_DEFAULTSOURCE) && c.dmDefaultSource) {
        dm.dmDefaultSource = c.dmDefaultSource;
        dm.dmFields |= DM_DEFAULTSOURCE;
    }
    if ((f & DM_PRINTQUALITY) && c.dmPrintQuality) dm.dmPrintQuality = c.dmPrintQuality;
    if ((f & DM_YRESOLUTION) && c.dmYResolution > 0) dm.dmYResolution = c.dmYResolution;
    if ((f & DM_COLOR) && (c.dmColor == DMCOLOR_MONOCHROME || c.dmColor == DMCOLOR_COLOR)) dm.dmColor = c.dmColor;
    if ((f & DM_DUPLEX) && c.dmDuplex >= 1 && c.dmDuplex <= 3) dm.dmDuplex = c.dmDuplex;
    if ((f & DM_COLLATE) && (c.dmCollate == DMCOLLATE_FALSE || c.dmCollate == DMCOLLATE_TRUE)) dm.dmCollate = c.dmCollate;
}

struct StoredField {
    const char* key;
    DWORD flag;
    short DEVMODEA::*field;
};
constexpr StoredField kStored[] = {
    {"Orientation", DM_ORIENTATION, &DEVMODEA::dmOrientation},
    {"PaperSize", DM_PAPERSIZE, &DEVMODEA::dmPaperSize},
    {"PaperWidth", DM_PAPERWIDTH, &DEVMODEA::dmPaperWidth},
    {"PaperLength", DM_PAPERLENGTH, &DEVMODEA::dmPaperLength},
    {"Scale", DM_SCALE, &DEVMODEA::dmScale},
    {"Copies", DM_COPIES, &DEVMODEA::dmCopies},
    {"DefaultSource", DM_DEFAULTSOURCE, &DEVMODEA::dmDefaultSource},
    {"PrintQuality", DM_PRINTQUALITY, &DEVMODEA::dmPrintQuality},
    {"YResolution", DM_YRESOLUTION, &DEVMODEA::dmYResolution},
    {"Color", DM_COLOR, &DEVMODEA::dmColor},
    {"Duplex", DM_DUPLEX, &DEVMODEA::dmDuplex},
    {"Collate", DM_COLLATE, &DEVMODEA::dmCollate},
};

void setDeviceName(DEVMODEA& dm, const std::string& name) {
    bytes::store_text(dm.dmDeviceName, 0, CCHDEVICENAME, name);
}

bool sameAsBuiltIn(const std::string& printer) { return strcasecmp(printer.c_str(), BUILTIN_PRINTER_NAME) == 0; }

// DEVNAMES: four word offsets (characters from the block's start), then the three texts.
constexpr size_t kDevNamesHeader = 8;

}  // namespace

std::string DeviceNameOf(const DEVMODEA& dm) { return bytes::load_text(dm.dmDeviceName, 0, CCHDEVICENAME); }

void SetPaper(DEVMODEA& dm, int paper, int widthTenthsMm, int lengthTenthsMm) {
    const Paper* p = paperById(paper);
    if (p) {
        dm.dmPaperSize = p->id;
        dm.dmPaperWidth = static_cast<short>(p->width);
        dm.dmPaperLength = static_cast<short>(p->length);
        dm.dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
        bytes::store_text(dm.dmFormName, 0, CCHFORMNAME, p->name);
    } else if (widthTenthsMm > 0 && lengthTenthsMm > 0) {
        dm.dmPaperSize = DMPAPER_USER;
        dm.dmPaperWidth = static_cast<short>(std::min(widthTenthsMm, 32767));
        dm.dmPaperLength = static_cast<short>(std::min(lengthTenthsMm, 32767));
        dm.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
        bytes::store_text(dm.dmFormName, 0, CCHFORMNAME, "Custom");
    } else {
        return;
    }
    dm.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
}

PrinterOffer OfferOf(const PrinterEntry& printer) {
    PrinterOffer offer;
    offer.name = printer.name;
    ServiceCaps caps;
    if (printer.service && ServicePrinterCaps(printer.name, &caps)) {
        offer.where = caps.description.empty() ? caps.name : caps.description;
        if (!caps.location.empty()) offer.where += " (" + caps.location + ")";
        for (const ServicePaper& p : caps.papers)
            offer.papers.push_back(PaperOffer{p.id ? p.id : DMPAPER_USER, p.width, p.length, p.name});
        return offer;
    }
    offer.where = "PDF file";
    for (const Paper& p : kPapers) offer.papers.push_back(PaperOffer{p.id, p.width, p.length, p.name});
    return offer;
}

int PaperIdOfSize(int width, int length) {
    for (const Paper& p : kPapers)
        if (std::abs(p.width - width) <= 1 && std::abs(p.length - length) <= 1) return p.id;
    return 0;
}

bool PaperSizeOf(const DEVMODEA& dm, int* width, int* length) {
    if (const Paper* p = paperById(dm.dmPaperSize)) {
        *width = p->width;
        *length = p->length;
        return true;
    }
    if (dm.dmPaperWidth > 0 && dm.dmPaperLength > 0) {
        *width = dm.dmPaperWidth;
        *length = dm.dmPaperLength;
        return true;
    }
    return false;
}

void SheetSizeOf(const DEVMODEA& dm, int* width, int* height) {
    if (!PaperSizeOf(dm, width, height)) {
        *width = paperById(DMPAPER_A4)->width;
        *height = paperById(DMPAPER_A4)->length;
    }
    if (dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(*width, *height);
}

DEVMODEA PrinterDevMode(const std::string& printer, const DEVMODEA* changes) {
    // One read of the store for all its fields: every diagram window asks for the default printer's.
    ProfileReadBatch batch;
    DEVMODEA dm = builtInDevMode();
    ServiceCaps caps;
    if (!sameAsBuiltIn(printer) && ServicePrinterCaps(printer, &caps)) putServiceDefaults(dm, caps);
    DEVMODEA stored;
    char value[32];
    for (const StoredField& s : kStored) {
        if (!GetPrivateProfileStringA(printer.c_str(), s.key, "", value, sizeof value, kStore)) continue;
        stored.*s.field = static_cast<short>(std::atoi(value));
        stored.dmFields |= s.flag;
    }
    merge(dm, stored);
    if (changes) merge(dm, *changes);
    if (!caps.name.empty()) {
        // What the printer cannot do is not asked of it.
        if (!caps.duplex) dm.dmDuplex = DMDUP_SIMPLEX;
        if (!caps.color) dm.dmColor = DMCOLOR_MONOCHROME;
    }
    setDeviceName(dm, printer);
    return dm;
}

void StorePrinterDevMode(const std::string& printer, const DEVMODEA& dm) {
    for (const StoredField& s : kStored) {
        bool custom = s.flag == DM_PAPERWIDTH || s.flag == DM_PAPERLENGTH;
        if (custom && dm.dmPaperSize != DMPAPER_USER) {
            WritePrivateProfileStringA(printer.c_str(), s.key, nullptr, kStore);
            continue;
        }
        WritePrivateProfileStringA(printer.c_str(), s.key, std::to_string(dm.*s.field).c_str(), kStore);
    }
}

HGLOBAL NewDevModeBlock(const DEVMODEA& dm) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODEA));
    if (!h) return 0;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, &dm, sizeof dm);
        GlobalUnlock(h);
    }
    return h;
}

bool PutDevMode(HGLOBAL* block, const DEVMODEA& dm) {
    if (*block && GlobalSize(*block) >= sizeof(DEVMODEA)) {
        void* p = GlobalLock(*block);
        if (!p) return false;
        std::memcpy(p, &dm, sizeof dm);
        GlobalUnlock(*block);
        return true;
    }
    HGLOBAL fresh = NewDevModeBlock(dm);
    if (!fresh) return false;
    if (*block) GlobalFree(*block);
    *block = fresh;
    return true;
}

bool ReadDevMode(HGLOBAL block, DEVMODEA* dm) {
    size_t size = GlobalSize(block);
    // Anything shorter cannot even say which fields it holds.
    if (size < offsetof(DEVMODEA, dmOrientation)) return false;
    const void* p = GlobalLock(block);
    if (!p) return false;
    *dm = DEVMODEA{};
    std::memcpy(dm, p, std::min(size, sizeof(DEVMODEA)));
    GlobalUnlock(block);
    return true;
}

HGLOBAL NewDevNamesBlock(const PrinterEntry& printer, bool isDefault) {
    HGLOBAL h = 0;
    return PutDevNames(&h, printer, isDefault) ? h : 0;
}

bool PutDevNames(HGLOBAL* block, const PrinterEntry& printer, bool isDefault) {
    size_t driverAt = kDevNamesHeader;
    size_t deviceAt = driverAt + printer.driver.size() + 1;
    size_t outputAt = deviceAt + printer.name.size() + 1;
    size_t size = outputAt + printer.port.size() + 1;
    if (size > 0xFFFF) return false;
    HGLOBAL h = *block && GlobalSize(*block) ? GlobalReAlloc(*block, size, GMEM_MOVEABLE) : GlobalAlloc(GHND, size);
    if (!h) return false;
    *block = h;
    auto* p = static_cast<char*>(GlobalLock(h));
    if (!p) return false;
    bytes::store_u16(p, 0, static_cast<uint16_t>(driverAt));
    bytes::store_u16(p, 2, static_cast<uint16_t>(deviceAt));
    bytes::store_u16(p, 4, static_cast<uint16_t>(outputAt));
    bytes::store_u16(p, 6, isDefault ? DN_DEFAULTPRN : 0);
    std::memcpy(p + driverAt, printer.driver.c_str(), printer.driver.size() + 1);
    std::memcpy(p + deviceAt, printer.name.c_str(), printer.name.size() + 1);
    std::memcpy(p + outputAt, printer.port.c_str(), printer.port.size() + 1);
    GlobalUnlock(h);
    return true;
}

bool ReadDevNames(HGLOBAL block, PrinterEntry* printer) {
    size_t size = GlobalSize(block);
    if (size < kDevNamesHeader) return false;
    const auto* p = static_cast<const char*>(GlobalLock(block));
    if (!p) return false;
    auto textAt = [&](size_t headerOffset, std::string* out) {
        size_t at = bytes::load_u16(p, headerOffset);
        if (at < kDevNamesHeader || at >= size) return false;
        *out = bytes::load_text(p, at, size - at);
        return true;
    };
    bool ok = textAt(0, &printer->driver) && textAt(2, &printer->name) && textAt(4, &printer->port);
    GlobalUnlock(block);
    return ok && !printer->name.empty();
}

}  // namespace win32
