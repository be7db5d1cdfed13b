// The library frame of Quantel: the host-services window that the main program hands over at
// start-up (while it is null every repository request answers status 1) and the process-wide
// settings of conversions and outputs, which a caller may replace with SETGLOBALVARIABLES.
#include "libs/typedvalues/typedvalues.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/hostclient/library_host.h"

extern "C" HWND SETCOMMWIN(HWND window) {
    LibraryHost().setHostWindow(window);
    return window;
}

extern "C" HWND QuantelHostWindow() { return LibraryHost().hostWindow(); }

QuantelSettings& QuantelGlobals() {
    static QuantelSettings settings;
    return settings;
}

extern "C" HGLOBAL SETGLOBALVARIABLES(HGLOBAL block) {
    // The block is the caller's: it must hold the 11 bytes; a smaller one changes nothing.
    if (const void* p = GlobalSize(block) >= 11 ? GlobalLock(block) : nullptr) {
        QuantelSettings& s = QuantelGlobals();
        s.preferredCurrency = bytes::load_i32(p, 0);
        s.defaultCalendar = bytes::load_i32(p, 4);
        s.preferredLagUnit = bytes::load_i8(p, 8);
        s.storedValueOutput = bytes::load_i8(p, 9);
        s.signAfterNumber = bytes::load_i8(p, 10);
        GlobalUnlock(block);
    }
    return GlobalFree(block);
}

void ResetQuantelForTests() {
    QuantelGlobals() = QuantelSettings{};
    FileLayoutCache().assign(3, FileData{});
    LibraryHost().setHostWindow(0);
    LoadQuantelTimeZone();
    ClearTimeRangeError();
}
