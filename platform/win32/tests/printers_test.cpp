// The printers: the built-in PDF printer as default, printers named in WIN.INI, EnumPrinters and
// GetPrinter blocks, the default device mode kept by SetPrinter, and the caps of printer DCs.
#include "print_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/profile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Tests that list, open and change printers and make DCs for them. The printers come from the
// WIN.INI entries a test writes, besides the built-in PDF printer.
class Printers : public PrintTest {
protected:
    // EnumPrinters into a buffer of the size it asks for.
    std::vector<BYTE> enumerate(DWORD flags, DWORD level, DWORD* count) {
        DWORD needed = 0;
        // The size query has to fail, so this helper suits only requests that find at least one
        // printer.
        EXPECT_FALSE(EnumPrintersA(flags, nullptr, level, nullptr, 0, &needed, count));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(EnumPrintersA(flags, nullptr, level, buffer.data(), needed, &needed, count));
        // The records in the buffer point to texts further on in it. Returning the vector keeps
        // its storage in place, so those pointers hold for as long as the caller keeps the vector.
        return buffer;
    }
};

TEST_F(Printers, DefaultPrinter_IsPdfUntilWinIniNamesOne) {
    char name[64];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetDefaultPrinterA(name, &size));
    EXPECT_STREQ(name, "PDF");
    // The size includes the closing NUL: three letters and one.
    EXPECT_EQ(size, 4u);
    char entry[200];
    // With no device entry written, the built-in printer is answered instead of the fallback text.
    // The section name is given in capitals here and in small letters below; its case does not
    // matter.
    GetProfileStringA("WINDOWS", "device", ",,,", entry, sizeof entry);
    EXPECT_STREQ(entry, "PDF,winspool,FILE:");

    WriteProfileStringA("windows", "device", "Office Laser,winspool,LPT1:");
    // "Office Laser" needs 12 characters and a NUL. With room for 4 the call fails and puts 13
    // into size, which is then just enough for the second call.
    size = 4;
    EXPECT_FALSE(GetDefaultPrinterA(name, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 13u);
    ASSERT_TRUE(GetDefaultPrinterA(name, &size));
    EXPECT_STREQ(name, "Office Laser");
}

// The default comes from the device entry alone and is not listed under Devices, yet it has to
// appear, and first. Only it carries the default attribute.
TEST_F(Printers, EnumPrinters_ListsDefaultFirstThenPdfAndDevices) {
    WriteProfileStringA("windows", "device", "Office Laser,winspool,LPT1:");
    WriteProfileStringA("Devices", "Plotter", "winspool,COM2:");
    DWORD count = 0;
    std::vector<BYTE> level2 = enumerate(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, 2, &count);
    // The loop below indexes expected by count, so a different count has to end the test here.
    ASSERT_EQ(count, 3u);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(level2.data());
    struct Expected {
        const char* name;
        const char* port;
        DWORD attributes;
    } expected[] = {{"Office Laser", "LPT1:", PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT},
                    {"PDF", "FILE:", PRINTER_ATTRIBUTE_LOCAL},
                    {"Plotter", "COM2:", PRINTER_ATTRIBUTE_LOCAL}};
    for (DWORD i = 0; i < count; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(info[i].pPrinterName, expected[i].name);
        EXPECT_STREQ(info[i].pPortName, expected[i].port);
        EXPECT_STREQ(info[i].pDriverName, "winspool");
        EXPECT_EQ(info[i].Attributes, expected[i].attributes);
        ASSERT_NE(info[i].pDevMode, nullptr);
        EXPECT_EQ(bytes::load_text(info[i].pDevMode->dmDeviceName, 0, CCHDEVICENAME), expected[i].name);
        EXPECT_EQ(info[i].pDevMode->dmSize, sizeof(DEVMODEA));
        // Texts and device modes lie inside the caller's buffer.
        auto inside = [&](const void* p) { return p >= level2.data() && p < level2.data() + level2.size(); };
        EXPECT_TRUE(inside(info[i].pPrinterName) && inside(info[i].pDevMode));
    }

    // The description at level 1 is the name, driver and port joined by commas, as in the WIN.INI
    // entry.
    std::vector<BYTE> level1 = enumerate(PRINTER_ENUM_LOCAL, 1, &count);
    EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_1A*>(level1.data())->pDescription, "Office Laser,winspool,LPT1:");
    // The default flag narrows the list to one printer, although three exist.
    std::vector<BYTE> level4 = enumerate(PRINTER_ENUM_DEFAULT, 4, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_4A*>(level4.data())->pPrinterName, "Office Laser");

    DWORD needed = 0;
    BYTE small[8];
    // Eight bytes would be too few as well, but the unsupported level has to be the error
    // reported.
    EXPECT_FALSE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 3, small, sizeof small, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}

// More devices than one read of the key list holds; the names of the first 117 (34 characters and
// a NUL each) fill 4,095 bytes, one short of such a read.
TEST_F(Printers, EnumPrinters_ManyDevices_ListsEveryOne) {
    std::string winIni = "[Devices]\n";
    char name[40];
    for (int i = 0; i < 150; ++i) {
        std::snprintf(name, sizeof name, "Device on the third floor, no. %03d", i);
        winIni += std::string(name) + "=winspool,LPT1:\n";
    }
    settings_.write("WIN.INI", winIni);
    DWORD count = 0;
    std::vector<BYTE> level4 = enumerate(PRINTER_ENUM_LOCAL, 4, &count);
    // The 150 devices and the PDF printer. PDF comes first as the default, so device number i is
    // at index i + 1: index 118 holds number 117, the first name after the 117 that fill 4,095
    // bytes.
    ASSERT_EQ(count, 151u);
    const auto* info = reinterpret_cast<const PRINTER_INFO_4A*>(level4.data());
    EXPECT_STREQ(info[0].pPrinterName, "PDF");
    EXPECT_STREQ(info[118].pPrinterName, "Device on the third floor, no. 117");
    EXPECT_STREQ(info[150].pPrinterName, "Device on the third floor, no. 149");
}

// Reads the printer's record, turns its device mode to landscape, writes it back and checks that a
// new DC follows it.
TEST_F(Printers, SetPrinter_KeepsTheDefaultDeviceMode) {
    PRINTER_DEFAULTSA defaults;
    // Changing a printer's settings calls for administer access on the handle, which is asked for
    // when it is opened.
    defaults.DesiredAccess = PRINTER_ACCESS_ADMINISTER;
    HANDLE printer = 0;
    // The name is found whatever its case; the record below still gives it as "PDF".
    ASSERT_TRUE(OpenPrinterA("pdf", &printer, &defaults));

    // Level 2 in a 1008-byte movable block, as callers read it.
    HGLOBAL block = GlobalAlloc(GHND, 1008);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterA(printer, 2, p, 16, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_GT(needed, 16u);
    ASSERT_TRUE(GetPrinterA(printer, 2, p, 1008, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(p);
    EXPECT_STREQ(info->pPrinterName, "PDF");
    EXPECT_EQ(info->pDevMode->dmOrientation, DMORIENT_PORTRAIT);
    // pDevMode points into the same block, so the change is made in place and the whole record
    // goes back to SetPrinter. The block has to stay locked until then.
    info->pDevMode->dmOrientation = DMORIENT_LANDSCAPE;
    EXPECT_TRUE(SetPrinterA(printer, 2, p, 0));
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_TRUE(ClosePrinter(printer));
    // The first call ended the handle, so closing it again is refused.
    EXPECT_FALSE(ClosePrinter(printer));
    EXPECT_TRUE(std::filesystem::exists(settings_.file("PRINTERS.INI")));

    // A DC made without a device mode of its own now has the landscape sheet.
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    // A4 in portrait is higher than wide, so a greater width shows that the stored orientation was
    // used.
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    DeleteDC(dc);

    HANDLE none = 0;
    EXPECT_FALSE(OpenPrinterA("No Such Printer", &none, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    // A failed open must not leave a handle behind.
    EXPECT_EQ(none, 0u);
}

// One sheet and the caps expected for it: horzres and vertres in pixels, horzsize and vertsize in
// millimetres. Orientation is 1 for portrait and 2 for landscape.
struct CapsCase {
    const char* name;
    short paper;
    short orientation;
    short dpi;
    int horzres, vertres, horzsize, vertsize;
};

// Test lists show the case's name rather than a byte dump.
void PrintTo(const CapsCase& c, std::ostream* os) { *os << c.name; }

// PrintTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in twice.
class PrinterCaps : public PrintTest, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(PrinterCaps, DescribeTheSheet) {
    const CapsCase& c = GetParam();
    DEVMODEA dm;
    dm.dmSize = sizeof dm;
    // Only the members named in dmFields count, so the rest of the device mode need not be filled
    // in.
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
    dm.dmPaperSize = c.paper;
    dm.dmOrientation = c.orientation;
    dm.dmPrintQuality = c.dpi;
    // An information context has to describe the sheet just as a full DC does, here even without a
    // driver name.
    for (HDC dc : {CreateDCA("WINSPOOL", "PDF", nullptr, &dm), CreateICA(nullptr, "PDF", nullptr, &dm)}) {
        ASSERT_NE(dc, 0u);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.horzres);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.vertres);
        // The PDF printer has no unprintable edges: the physical sheet equals the printable area
        // and both offsets are zero.
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.horzres);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.vertres);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 0);
        EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.horzsize);
        EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), c.vertsize);
        DeleteDC(dc);
    }
}

// The pixels follow from the sheet in points, rounded. A4 is 595 x 842 points: 595 * 600 / 72 is
// 4958.3, giving 4958, and 842 * 600 / 72 is 7016.7, giving 7017. Landscape swaps the two, and
// Letter, 612 x 792 points, comes out even at 5100 x 6600.
INSTANTIATE_TEST_SUITE_P(Sheets, PrinterCaps,
                         ::testing::Values(CapsCase{"A4Portrait", DMPAPER_A4, 1, 600, 4958, 7017, 210, 297},
                                           CapsCase{"A4Landscape", DMPAPER_A4, 2, 600, 7017, 4958, 297, 210},
                                           CapsCase{"LetterPortrait", DMPAPER_LETTER, 1, 600, 5100, 6600, 216, 279},
                                           CapsCase{"A4At300", DMPAPER_A4, 1, 300, 2479, 3508, 210, 297}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Printers, PrinterDc_MeasuresTextBeforeAnyJob) {
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    // A negative height sets the em size, here 100 pixels. In Arial the three letters are about
    // 195 pixels wide, so the bounds below leave room for a substitute font.
    HFONT font = CreateFontA(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "HAL", 3, &size));
    EXPECT_GT(size.cx, 150);
    EXPECT_GE(size.cy, 100);
    // Drawing outside a page goes nowhere and does no harm.
    EXPECT_TRUE(TextOutA(dc, 10, 10, "lost", 4));
    // The font has to be out of the DC before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

// A printer DC needs the name of a known printer, and a null name does not fall back to the
// default one. The display needs no device name.
TEST_F(Printers, CreateDc_UnknownPrinterGivesNone) {
    EXPECT_EQ(CreateDCA("WINSPOOL", "No Such Printer", nullptr, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(CreateDCA("WINSPOOL", nullptr, nullptr, nullptr), 0u);
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(display, TECHNOLOGY), DT_RASDISPLAY);
    DeleteDC(display);
}

}  // namespace
