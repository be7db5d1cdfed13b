// The program's printer: the one WIN.INI's [windows] "device" names. The Printer Setup command opens
// it, proves the right to change its defaults by writing them back unchanged, and lets the user choose
// its paper, source and options in the page-setup dialog (margins and orientation are the page
// settings' own); what the user confirms becomes the printer's default device mode. Where the right is
// missing, the printer's own properties dialog stands in. Choosing another printer in the dialog makes
// that printer the program's printer.
#include "app/printing/print_commands.h"

#include "app/printing/page_settings.h"
#include "app/printing/print_jobs.h"

#include "app/base/message_boxes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

constexpr DWORD kPrinterInfoBlock = 1008;  // the first try at reading level 2

// The orientation the program's jobs ask of the printer; 0: the printer's own.
struct PrinterAccessState {
    int32_t jobOrientation = 0;
};

PrinterAccessState& PrinterAccess() {
    static PrinterAccessState state;
    return state;
}

const win32::ResetRegistration kResetPrinterAccess([] { PrinterAccess() = PrinterAccessState{}; });

struct DeviceEntry {
    std::string device;
    std::string driver;
    std::string port;
};

// "device" read with the default ",,," into 200 characters and split at its commas; false unless
// device, driver and port are all there.
bool readDeviceEntry(DeviceEntry* entry) {
    char text[200];
    GetProfileStringA("windows", "device", ",,,", text, sizeof text);
    std::vector<std::string> tokens;
    std::string current;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
            if (*p == '\0') break;
        } else {
            current += *p;
        }
    }
    if (tokens.size() < 3) return false;
    *entry = DeviceEntry{tokens[0], tokens[1], tokens[2]};
    return true;
}

// Opens the printer with the defaults (data type, device mode, administer), else without them.
HANDLE openPrinter(const std::string& name, DEVMODEA* devMode, LPSTR dataType) {
    PRINTER_DEFAULTSA defaults;
    defaults.pDatatype = dataType;
    defaults.pDevMode = devMode;
    defaults.DesiredAccess = PRINTER_ACCESS_ADMINISTER;
    HANDLE printer = 0;
    if (OpenPrinterA(name.c_str(), &printer, &defaults)) return printer;
    if (OpenPrinterA(name.c_str(), &printer, nullptr)) return printer;
    return 0;
}

// The level-2 information in a movable block: 1008 bytes, else twice what the spooler asks for.
HGLOBAL readPrinterInfo(HANDLE printer) {
    HGLOBAL block = GlobalAlloc(GHND, kPrinterInfoBlock);
    if (!block) return 0;
    DWORD needed = 0;
    if (GetPrinterA(printer, 2, static_cast<LPBYTE>(GlobalLock(block)), kPrinterInfoBlock, &needed)) {
        GlobalUnlock(block);
        return block;
    }
    GlobalUnlock(block);
    GlobalFree(block);
    if (!needed) return 0;
    block = GlobalAlloc(GHND, needed * 2);
    if (!block) return 0;
    bool read = GetPrinterA(printer, 2, static_cast<LPBYTE>(GlobalLock(block)), needed * 2, &needed) != FALSE;
    GlobalUnlock(block);
    if (read) return block;
    GlobalFree(block);
    return 0;
}

std::string deviceNamesPrinter(HGLOBAL devNames, std::string* driver, std::string* port) {
    if (!devNames) return {};
    const auto* p = static_cast<const char*>(GlobalLock(devNames));
    if (!p) return {};
    WORD offsets[3];
    std::memcpy(offsets, p, sizeof offsets);
    std::string device = p + offsets[1];
    *driver = p + offsets[0];
    *port = p + offsets[2];
    GlobalUnlock(devNames);
    return device;
}

// The device mode the dialog confirmed becomes the default of the printer the user chose there: the
// opened one through its information block, another one through its own, and that one then becomes
// the program's printer.
void storeConfirmed(HANDLE printer, HGLOBAL info, const DEVMODEA& chosen, const std::string& opened,
                    HGLOBAL devNames) {
    std::string driver, port;
    std::string name = deviceNamesPrinter(devNames, &driver, &port);
    if (name.empty() || strcasecmp(name.c_str(), opened.c_str()) == 0) {
        auto* pi = static_cast<PRINTER_INFO_2A*>(GlobalLock(info));
        if (pi->pDevMode) std::memcpy(pi->pDevMode, &chosen, sizeof chosen);
        SetPrinterA(printer, 2, reinterpret_cast<LPBYTE>(pi), 0);
        GlobalUnlock(info);
        return;
    }
    HANDLE other = openPrinter(name, nullptr, nullptr);
    if (!other) return;
    if (HGLOBAL otherInfo = readPrinterInfo(other)) {
        auto* pi = static_cast<PRINTER_INFO_2A*>(GlobalLock(otherInfo));
        if (pi->pDevMode) std::memcpy(pi->pDevMode, &chosen, sizeof chosen);
        SetPrinterA(other, 2, reinterpret_cast<LPBYTE>(pi), 0);
        GlobalUnlock(otherInfo);
        GlobalFree(otherInfo);
    }
    ClosePrinter(other);
    std::string entry = name + "," + driver + "," + port;
    WriteProfileStringA("windows", "device", entry.c_str());
}

// The orientation of the printer's default device mode; 0 when it cannot be read.
int32_t PrinterDefaultOrientation(const DeviceEntry& entry) {
    HANDLE printer = openPrinter(entry.device, nullptr, nullptr);
    if (!printer) return 0;
    int32_t orientation = 0;
    if (HGLOBAL info = readPrinterInfo(printer)) {
        const auto* pi = static_cast<const PRINTER_INFO_2A*>(GlobalLock(info));
        if (pi && pi->pDevMode) orientation = pi->pDevMode->dmOrientation;
        GlobalUnlock(info);
        GlobalFree(info);
    }
    ClosePrinter(printer);
    return orientation;
}

}  // namespace

bool PrinterInstalled() {
    DeviceEntry entry;
    return readDeviceEntry(&entry);
}

bool CheckPrinterInstalled(HWND owner, bool errorBox) {
    PageSettings settings = PageSettingsOf(1);
    HDC dc = CreatePrinterDC(settings, nullptr, nullptr);
    if (dc) {
        DeleteDC(dc);
        return true;
    }
    if (errorBox) ShowErrorBox(owner, "No Printer Installed", 0, MB_OK | MB_ICONSTOP);
    else MessageBoxA(owner, "No Printer Installed", "Printer Error", MB_OK | MB_ICONSTOP);
    return false;
}

HDC CreateDefaultPrinterDC() {
    DeviceEntry entry;
    if (!readDeviceEntry(&entry)) return 0;
    return CreateDCA(entry.driver.c_str(), entry.device.c_str(), entry.port.c_str(), nullptr);
}

void SetPrinterOrientation(int32_t orientation) {
    if (orientation == 0) return;
    DeviceEntry entry;
    if (!readDeviceEntry(&entry)) return;
    // The printer's own orientation needs no wish of the program's.
    PrinterAccess().jobOrientation = orientation == PrinterDefaultOrientation(entry) ? 0 : orientation;
}

int32_t ReadPrinterDeviceMode() {
    DeviceEntry entry;
    if (!readDeviceEntry(&entry)) return 0;
    const int32_t own = PrinterDefaultOrientation(entry);
    if (own == 0) return 0;
    return PrinterAccess().jobOrientation ? PrinterAccess().jobOrientation : own;
}

bool GetDefaultPrintSetup(PRINTDLGA* dialog) {
    *dialog = PRINTDLGA{};
    dialog->Flags = PD_RETURNDEFAULT;
    if (!PrintDlgA(dialog)) {
        *dialog = PRINTDLGA{};
        return false;
    }
    if (const int32_t wish = PrinterAccess().jobOrientation; wish && dialog->hDevMode) {
        if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(dialog->hDevMode))) {
            dm->dmOrientation = static_cast<short>(wish);
            dm->dmFields |= DM_ORIENTATION;
            GlobalUnlock(dialog->hDevMode);
        }
    }
    dialog->nFromPage = 1;
    dialog->nToPage = 1;
    dialog->nCopies = 1;
    dialog->hwndOwner = 0;
    dialog->hDC = 0;
    dialog->nMinPage = 0;
    dialog->nMaxPage = 0;
    dialog->Flags = PD_RETURNDC;
    return true;
}

HDC CreatePrinterDC(const PageSettings& settings, DEVMODEA* devMode, uint8_t* found) {
    if (found) *found = 0;
    if (devMode) *devMode = DEVMODEA{};
    DeviceEntry entry;
    if (!readDeviceEntry(&entry)) return 0;
    DEVMODEA own;
    std::strncpy(reinterpret_cast<char*>(own.dmDeviceName), entry.device.c_str(), CCHDEVICENAME - 1);
    own.dmSize = sizeof(DEVMODEA);
    own.dmFields = DM_ORIENTATION;
    own.dmOrientation = static_cast<short>(settings.orientation);
    char emf[] = "EMF";
    HANDLE printer = openPrinter(entry.device, &own, emf);
    if (!printer) return CreateDCA(entry.driver.c_str(), entry.device.c_str(), entry.port.c_str(), nullptr);
    HGLOBAL info = readPrinterInfo(printer);
    auto* pi = info ? static_cast<PRINTER_INFO_2A*>(GlobalLock(info)) : nullptr;
    HDC dc = 0;
    if (!pi || !pi->pDevMode) {
        dc = CreateDCA(entry.driver.c_str(), entry.device.c_str(), entry.port.c_str(), &own);
        if (devMode) *devMode = own;
    } else {
        pi->pDevMode->dmOrientation = static_cast<short>(settings.orientation);
        pi->pDevMode->dmFields |= DM_ORIENTATION;
        dc = CreateDCA(entry.driver.c_str(), entry.device.c_str(), entry.port.c_str(), pi->pDevMode);
        if (devMode) *devMode = *pi->pDevMode;
        if (found) *found = 1;
    }
    if (pi) GlobalUnlock(info);
    if (info) GlobalFree(info);
    ClosePrinter(printer);
    return dc;
}

void RunPrinterPageSetup(HWND owner) {
    DeviceEntry entry;
    if (!readDeviceEntry(&entry)) return;

    // The printer's device mode for opening, without showing anything.
    PAGESETUPDLGA defaults;
    defaults.Flags = PSD_RETURNDEFAULT;
    DEVMODEA opening;
    if (PageSetupDlgA(&defaults)) {
        if (const void* dm = GlobalLock(defaults.hDevMode)) {
            std::memcpy(&opening, dm, sizeof opening);
            GlobalUnlock(defaults.hDevMode);
        }
    }
    char emf[] = "EMF";
    HANDLE printer = openPrinter(entry.device, &opening, emf);
    if (defaults.hDevMode) GlobalFree(defaults.hDevMode);
    if (defaults.hDevNames) GlobalFree(defaults.hDevNames);
    if (!printer) return;

    HGLOBAL info = readPrinterInfo(printer);
    if (!info) {
        PrinterProperties(owner, printer);
        ClosePrinter(printer);
        return;
    }
    // Writing the information back unchanged tells whether its defaults may be changed.
    bool mayChange = SetPrinterA(printer, 2, static_cast<LPBYTE>(GlobalLock(info)), 0) != FALSE;
    GlobalUnlock(info);
    if (!mayChange) {
        PrinterProperties(owner, printer);
    } else {
        PAGESETUPDLGA setup;
        setup.hwndOwner = owner;
        // Under the name of the command that shows it: "Page Setup" is the program's other dialog.
        setup.lpszTitle = "Print Setup";
        setup.Flags = PSD_DISABLEMARGINS | PSD_DISABLEORIENTATION;
        setup.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
        const auto* pi = static_cast<const PRINTER_INFO_2A*>(GlobalLock(info));
        if (setup.hDevMode && pi->pDevMode) {
            std::memcpy(GlobalLock(setup.hDevMode), pi->pDevMode, sizeof(DEVMODEA));
            GlobalUnlock(setup.hDevMode);
        }
        GlobalUnlock(info);
        if (setup.hDevMode && PageSetupDlgA(&setup)) {
            DEVMODEA chosen;
            std::memcpy(&chosen, GlobalLock(setup.hDevMode), sizeof chosen);
            GlobalUnlock(setup.hDevMode);
            storeConfirmed(printer, info, chosen, entry.device, setup.hDevNames);
        }
        if (setup.hDevMode) GlobalFree(setup.hDevMode);
        if (setup.hDevNames) GlobalFree(setup.hDevNames);
    }
    ClosePrinter(printer);
    GlobalFree(info);
}
