// The printers: the built-in "PDF" printer, the print service's printers and those WIN.INI names, the
// default one ([windows] "device", which falls back to the service's default printer, else "PDF",
// when it names none or a service printer that has gone), and the spooler's calls over them: EnumPrinters, GetDefaultPrinter, and printer handles
// with GetPrinter / SetPrinter (levels 1, 2 and 4 laid out as structures followed by their texts).
#include "print/print_internal.h"

#include "kernel/handle_table.h"
#include "kernel/profile_internal.h"
#include "platform/win32/profile.h"
#include "platform/win32/test_reset.h"

#include <cstring>
#include <strings.h>
#include <unordered_set>

namespace win32 {
namespace {

std::string trimmed(std::string s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Gives at least one field, since the last piece is pushed before the loop ends: an empty text
// gives one empty field, and "Laser, winspool ,LPT1:" gives Laser, winspool and LPT1:, trimmed.
std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t comma = s.find(',', start);
        out.push_back(trimmed(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// BUILTIN_PRINTER_ENTRY has the form of a WIN.INI device text, name, driver and port; the three
// fields are read without a check, so it must keep both commas.
PrinterEntry builtIn() {
    std::vector<std::string> t = splitCommas(BUILTIN_PRINTER_ENTRY);
    return PrinterEntry{t[0], t[1], t[2]};
}

PrinterEntry serviceEntry(const std::string& name) { return PrinterEntry{name, "winspool", SERVICE_PRINTER_PORT, true}; }

// The answer points into names, so it lasts no longer than that vector, and it carries the list's
// own spelling rather than the caller's.
const std::string* findName(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (sameName(n, name)) return &n;
    return nullptr;
}

// WIN.INI's "device" as the program reads it: kept while it names a printer; an entry of a service
// printer the service no longer lists, or none at all, gives the service's default printer, else "PDF".
std::string resolveDeviceEntry(const std::string& stored, bool present) {
    std::vector<std::string> t = splitCommas(stored);
    bool named = present && !t.empty() && !t[0].empty();
    // An entry whose port is not the service's is kept without asking the service, so a gone
    // printer is replaced just when its port marks it as a service printer.
    if (named && !(t.size() > 2 && sameName(t[2], SERVICE_PRINTER_PORT))) return stored;
    std::vector<std::string> service = ServicePrinterNames();
    if (named && findName(service, t[0])) return stored;
    std::string fallback = ServiceDefaultPrinterName();
    if (!fallback.empty() && findName(service, fallback)) {
        PrinterEntry e = serviceEntry(fallback);
        return e.name + "," + e.driver + "," + e.port;
    }
    return BUILTIN_PRINTER_ENTRY;
}

// Installs the resolver while the program's static objects are initialised; the comma expression
// turns the call into a value a constant can hold.
const bool kDeviceEntryResolverInstalled = (SetDeviceEntryResolver(resolveDeviceEntry), true);

std::string profileText(LPCSTR section, LPCSTR key) {
    std::vector<char> buffer(4096);
    DWORD n = GetProfileStringA(section, key, "", buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::string(buffer.data(), n);
}

std::string lowerName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// ---- Printer handles ----
struct OpenedPrinter {
    // Just the name is kept, so GetPrinterA looks the printer up afresh and notices one that has
    // gone.
    std::string name;
};

HandleTable<OpenedPrinter>& printerHandles() {
    static HandleTable<OpenedPrinter> table{HandleKind::Misc};
    return table;
}

const ResetRegistration kResetPrinters([] { printerHandles().clear(); }, ResetOrder::Resources);

OpenedPrinter* findPrinterHandle(HANDLE h) {
    OpenedPrinter* p = printerHandles().get(h);
    if (!p) SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

// ---- Information blocks: structures at the front, their texts and device modes after them ----
class InfoBuffer {
public:
    // Texts start behind the structures: three structures of 40 bytes put the first text at offset
    // 120. With a null base nothing is written and used() just counts.
    InfoBuffer(LPBYTE base, size_t structBytes) : base_(base), used_(structBytes) {}
    LPSTR text(const std::string& s) {
        size_t at = used_;
        // The offset moves on before the null test, so the counting pass and the writing pass go
        // through the same offsets.
        used_ += s.size() + 1;
        if (!base_) return nullptr;
        std::memcpy(base_ + at, s.c_str(), s.size() + 1);
        return reinterpret_cast<LPSTR>(base_ + at);
    }
    DEVMODEA* devMode(const DEVMODEA& dm) {
        // Rounds the offset up to a multiple of 8 for the structure: 45 becomes 52, and clearing
        // the low three bits gives 48. Texts may end at any byte, so the gap is counted in used_.
        used_ = (used_ + 7) & ~static_cast<size_t>(7);
        size_t at = used_;
        used_ += sizeof dm;
        if (!base_) return nullptr;
        std::memcpy(base_ + at, &dm, sizeof dm);
        return reinterpret_cast<DEVMODEA*>(base_ + at);
    }
    template <class T>
    void put(size_t index, const T& info) {
        // Copied as bytes, because the caller's buffer need not be aligned for T.
        if (base_) std::memcpy(base_ + index * sizeof(T), &info, sizeof(T));
    }
    size_t used() const { return used_; }

private:
    LPBYTE base_;
    size_t used_;
};

size_t structSize(DWORD level) {
    switch (level) {
    case 1: return sizeof(PRINTER_INFO_1A);
    case 2: return sizeof(PRINTER_INFO_2A);
    case 4: return sizeof(PRINTER_INFO_4A);
    default: return 0;
    }
}

DWORD attributesOf(const PrinterEntry& p, const std::string& defaultName) {
    return PRINTER_ATTRIBUTE_LOCAL | (sameName(p.name, defaultName) ? PRINTER_ATTRIBUTE_DEFAULT : 0);
}

// Lays the printers' information out at `base` (or only counts the bytes when base is null).
size_t layOut(DWORD level, const std::vector<PrinterEntry>& printers, const std::string& defaultName, LPBYTE base) {
    InfoBuffer out(base, structSize(level) * printers.size());
    for (size_t i = 0; i < printers.size(); ++i) {
        const PrinterEntry& p = printers[i];
        if (level == 1) {
            PRINTER_INFO_1A info;
            info.pDescription = out.text(p.name + "," + p.driver + "," + p.port);
            info.pName = out.text(p.name);
            info.pComment = out.text("");
            out.put(i, info);
        } else if (level == 2) {
            ServiceCaps caps;
            // Printers outside the service, and service printers it cannot describe, get a fresh
            // ServiceCaps; where the model is empty the driver name below comes from the entry.
            if (!p.service || !ServicePrinterCaps(p.name, &caps)) caps = ServiceCaps{};
            PRINTER_INFO_2A info;
            info.pPrinterName = out.text(p.name);
            info.pShareName = out.text("");
            info.pPortName = out.text(p.port);
            info.pDriverName = out.text(caps.model.empty() ? p.driver : caps.model);
            info.pComment = out.text(caps.description);
            info.pLocation = out.text(caps.location);
            info.pSepFile = out.text("");
            info.pPrintProcessor = out.text("WinPrint");
            info.pDatatype = out.text("RAW");
            info.pParameters = out.text("");
            info.pDevMode = out.devMode(PrinterDevMode(p.name));
            info.Attributes = attributesOf(p, defaultName);
            info.Priority = 1;
            out.put(i, info);
        } else {
            PRINTER_INFO_4A info;
            info.pPrinterName = out.text(p.name);
            info.Attributes = attributesOf(p, defaultName);
            out.put(i, info);
        }
    }
    return out.used();
}

// The common end of EnumPrinters and GetPrinter: lays out when the buffer is large enough.
BOOL answerInfo(DWORD level, const std::vector<PrinterEntry>& printers, LPBYTE buffer, DWORD size, LPDWORD needed) {
    if (!structSize(level)) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // One look at the default printer and one parse of each profile file serve every printer.
    ProfileReadBatch batch;
    const std::string defaultName = DefaultPrinter().name;
    // The first pass writes nothing and gives the size; the answer goes to needed even when the
    // call succeeds.
    size_t bytes = layOut(level, printers, defaultName, nullptr);
    if (needed) *needed = static_cast<DWORD>(bytes);
    if (!buffer || size < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    layOut(level, printers, defaultName, buffer);
    return TRUE;
}

}  // namespace

namespace {

// Takes the service's names as a parameter so that ListPrinters can use one query for the default
// and for the list.
PrinterEntry defaultPrinterAmong(const std::vector<std::string>& service) {
    std::vector<std::string> t = splitCommas(profileText("windows", "device"));
    if (t.empty() || t[0].empty()) return builtIn();
    // Tested before the service's list, so a service printer with the built-in name does not take
    // its place.
    if (sameName(t[0], BUILTIN_PRINTER_NAME)) return builtIn();
    if (const std::string* listed = findName(service, t[0])) return serviceEntry(*listed);
    // A printer known from WIN.INI alone: fields the text lacks stay empty, so "Laser,drv" has
    // driver drv and no port.
    return PrinterEntry{t[0], t.size() > 1 ? t[1] : "", t.size() > 2 ? t[2] : ""};
}

}  // namespace

PrinterEntry DefaultPrinter() { return defaultPrinterAmong(ServicePrinterNames()); }

bool IsDefaultPrinter(const std::string& name) { return sameName(name, DefaultPrinter().name); }

// The order decides who wins a name: the default printer first, then the built-in one, the
// service's and WIN.INI's [Devices]. A later entry of the same name, without regard to case, is
// dropped.
std::vector<PrinterEntry> ListPrinters() {
    std::vector<PrinterEntry> out;
    ProfileReadBatch batch;
    std::unordered_set<std::string> names;  // lower-case
    auto add = [&out, &names](const PrinterEntry& p) {
        if (p.name.empty() || !names.insert(lowerName(p.name)).second) return;
        out.push_back(p);
    };
    std::vector<std::string> service = ServicePrinterNames();
    add(defaultPrinterAmong(service));
    add(builtIn());
    for (const std::string& name : service) add(serviceEntry(name));
    for (const auto& [name, value] : ProfileSectionEntries("Devices", nullptr)) {
        // A [Devices] value starts with the driver, as the key is the name: driver in field 0,
        // port in field 1, one place earlier than in the device text.
        std::vector<std::string> t = splitCommas(value);
        add(PrinterEntry{name, t.empty() ? "" : t[0], t.size() > 1 ? t[1] : ""});  // a service name is taken
    }
    return out;
}

// Builds the whole list for each call. out may be null when just the existence matters; otherwise
// it gets the entry with the listed spelling.
bool FindPrinter(const std::string& name, PrinterEntry* out) {
    for (const PrinterEntry& p : ListPrinters()) {
        if (!sameName(p.name, name)) continue;
        if (out) *out = p;
        return true;
    }
    return false;
}

}  // namespace win32

using namespace win32;

BOOL GetDefaultPrinterA(LPSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The size counts the terminating zero: a name of 5 characters needs 6 bytes. size is set to
    // that number both when the buffer is too small and on success.
    std::string name = DefaultPrinter().name;
    DWORD bytes = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < bytes) {
        *size = bytes;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), bytes);
    *size = bytes;
    return TRUE;
}

BOOL EnumPrintersA(DWORD flags, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
    if (returned) *returned = 0;
    ProfileReadBatch batch;
    std::vector<PrinterEntry> printers;
    // The default flag wins over the others and gives one printer; flags with none of these bits
    // give an empty list.
    if (flags & PRINTER_ENUM_DEFAULT)
        printers.push_back(DefaultPrinter());
    else if (flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_NAME))
        printers = ListPrinters();
    if (!answerInfo(level, printers, buffer, size, needed)) return FALSE;
    if (returned) *returned = static_cast<DWORD>(printers.size());
    return TRUE;
}

BOOL OpenPrinterA(LPCSTR name, HANDLE* printer, const PRINTER_DEFAULTSA*) {
    if (printer) *printer = 0;
    PrinterEntry entry;
    // A null name or result pointer gets the same error as an unknown printer. Where there is a
    // result pointer, its handle was zeroed above and stays 0 after a failure.
    if (!printer || !name || !FindPrinter(name, &entry)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    auto opened = std::make_unique<OpenedPrinter>();
    opened->name = entry.name;
    *printer = printerHandles().add(std::move(opened));
    if (!*printer) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
    if (!findPrinterHandle(printer)) return FALSE;
    printerHandles().remove(printer);
    return TRUE;
}

BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    OpenedPrinter* p = findPrinterHandle(printer);
    if (!p) return FALSE;
    PrinterEntry entry;
    if (!FindPrinter(p->name, &entry)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);  // gone from WIN.INI since it was opened
        return FALSE;
    }
    return answerInfo(level, {entry}, buffer, size, needed);
}

BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) {
    OpenedPrinter* p = findPrinterHandle(printer);
    if (!p) return FALSE;
    // A wrong level is reported before the other two: level 2 is the one accepted, with command 0
    // and a buffer.
    if (level != 2 || command != 0 || !buffer) {
        SetLastError(level != 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PRINTER_INFO_2A info;
    std::memcpy(&info, buffer, sizeof info);
    // From the whole block just the device mode is taken, passed through PrinterDevMode before it
    // is stored under the printer's name; a null pDevMode leaves everything as it was and still
    // succeeds.
    if (info.pDevMode) StorePrinterDevMode(p->name, PrinterDevMode(p->name, info.pDevMode));
    return TRUE;
}
