// The Printer Setup command: the page-setup dialog over the program's printer with margins and
// orientation fixed, the paper confirmed there kept as that printer's default, another printer chosen
// there becoming the program's printer, and nothing shown without a complete "device" entry.
#include "app/printing/print_commands.h"
#include "app/printing/page_settings.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/gdi.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"

#include <string>
#include <vector>

namespace {

class PrinterSetupTest : public PlatformTest {
protected:
    // The default device mode the printer keeps (GetPrinter level 2).
    static short defaultPaperOf(const char* name) {
        HANDLE printer = 0;
        if (!OpenPrinterA(name, &printer, nullptr)) return -1;
        DWORD needed = 0;
        GetPrinterA(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        short paper = -1;
        if (GetPrinterA(printer, 2, buffer.data(), needed, &needed))
            paper = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data())->pDevMode->dmPaperSize;
        ClosePrinter(printer);
        return paper;
    }
    static std::string device() {
        char entry[200];
        GetProfileStringA("windows", "device", ",,,", entry, sizeof entry);
        return entry;
    }
    PageSetupAnswer answerWith(const char* printer, int paper) {
        PageSetupAnswer a;
        a.choice.printer = printer;
        a.choice.paperSize = paper;
        a.choice.orientation = DMORIENT_LANDSCAPE;  // fixed by the command: ignored
        return a;
    }
};

TEST_F(PrinterSetupTest, ConfirmedPaper_BecomesTheProgramPrintersDefault) {
    presenter_->answerPageSetup(answerWith("PDF", 1));
    RunPrinterPageSetup(0);
    ASSERT_EQ(presenter_->pageSetupRequests().size(), 1u);
    const PageSetupRequest& r = presenter_->pageSetupRequests()[0];
    // Titled by its command: "Page Setup" is the name of the program's own page dialog.
    EXPECT_EQ(r.title, "Print Setup");
    EXPECT_EQ(r.flags & (PSD_DISABLEMARGINS | PSD_DISABLEORIENTATION | PSD_DISABLEPRINTER | PSD_DISABLEPAPER),
              PSD_DISABLEMARGINS | PSD_DISABLEORIENTATION);
    EXPECT_EQ(r.initial.printer, "PDF");
    EXPECT_EQ(r.initial.paperSize, 9);  // A4
    ASSERT_FALSE(r.offers.empty());
    EXPECT_EQ(r.offers[0].name, "PDF");
    EXPECT_EQ(defaultPaperOf("PDF"), 1);  // Letter
    EXPECT_EQ(device(), "PDF,winspool,FILE:");

    // The orientation stays the printer's own.
    HDC dc = CreateICA("WINSPOOL", "PDF", nullptr, nullptr);
    EXPECT_LT(GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    DeleteDC(dc);
}

TEST_F(PrinterSetupTest, AnotherPrinterChosen_BecomesTheProgramsPrinter) {
    WriteProfileStringA("Devices", "Plotter", "winspool,COM2:");
    presenter_->answerPageSetup(answerWith("Plotter", 8));
    RunPrinterPageSetup(0);
    EXPECT_EQ(device(), "Plotter,winspool,COM2:");
    EXPECT_EQ(defaultPaperOf("Plotter"), 8);  // A3
    EXPECT_EQ(defaultPaperOf("PDF"), 9);
}

TEST_F(PrinterSetupTest, CancelOrIncompleteEntry_ChangesNothing) {
    presenter_->cancelPageSetup();
    RunPrinterPageSetup(0);
    EXPECT_EQ(presenter_->pageSetupRequests().size(), 1u);
    EXPECT_EQ(defaultPaperOf("PDF"), 9);

    // A device and a driver without a port count as no printer: no dialog at all.
    WriteProfileStringA("windows", "device", "Office Laser,winspool");
    presenter_->answerPageSetup(answerWith("PDF", 1));
    RunPrinterPageSetup(0);
    EXPECT_EQ(presenter_->pageSetupRequests().size(), 1u);
    EXPECT_EQ(device(), "Office Laser,winspool");
}

// The printer's context carries the settings' orientation over the printer's own device mode.
TEST_F(PrinterSetupTest, CreatePrinterDC_TheProgramsPrinterInTheSettingsOrientation) {
    struct Case { int32_t orientation; bool wide; };
    for (const Case& c : {Case{2, true}, Case{1, false}}) {
        PageSettings settings;
        settings.orientation = c.orientation;
        DEVMODEA used;
        uint8_t found = 9;
        HDC dc = CreatePrinterDC(settings, &used, &found);
        ASSERT_NE(dc, 0u);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES) > GetDeviceCaps(dc, VERTRES), c.wide);
        EXPECT_EQ(used.dmOrientation, c.orientation);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(used.dmDeviceName)), "PDF");
        EXPECT_EQ(found, 1);
        DeleteDC(dc);
    }
    WriteProfileStringA("windows", "device", "Office Laser,winspool");
    uint8_t found = 9;
    EXPECT_EQ(CreatePrinterDC(PageSettings{}, nullptr, &found), 0u);
    EXPECT_EQ(found, 0);
}

}  // namespace
