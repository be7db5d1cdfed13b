// The print service's printers, on a print daemon of the tests' own with one printer "Office": the
// list beside "PDF" and the default printer, the printer's sheets and device caps, jobs that reach the
// service (and those that do not), and the fall-back to "PDF" alone when the service stops.
#include "print_fixture.h"
#include "print_service_fixture.h"

#include "platform/testing/temp_folder.h"
#include "platform/win32/memory.h"
#include "platform/win32/profile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string profileDevice() {
    char entry[200];
    GetProfileStringA("windows", "device", ",,,", entry, sizeof entry);
    return entry;
}

std::string defaultPrinter() {
    char name[100];
    DWORD size = sizeof name;
    return GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
}

struct Listed {
    std::string name, port, driver, comment, location;
    DWORD attributes;
    short paper, dpi, color;
};

std::vector<Listed> listPrinters() {
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    std::vector<Listed> out;
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) return out;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        out.push_back(Listed{info[i].pPrinterName, info[i].pPortName, info[i].pDriverName, info[i].pComment,
                             info[i].pLocation, info[i].Attributes, info[i].pDevMode->dmPaperSize,
                             info[i].pDevMode->dmPrintQuality, info[i].pDevMode->dmColor});
    return out;
}

// The service started once for the suite: starting a daemon costs far more than the cases.
class ServicePrinters : public PrintTest {
protected:
    static void SetUpTestSuite() {
        service_ = new TestPrintService;
        service_->start();
    }
    static void TearDownTestSuite() {
        delete service_;
        service_ = nullptr;
    }
    void SetUp() override {
        PrintTest::SetUp();
        ASSERT_TRUE(service_->running()) << service_->error();
    }

    // Pages in the PDF the printer's device wrote last.
    int pagesPrinted() { return static_cast<int>(renderPdf(service_->outputFile()).size()); }

    static TestPrintService* service_;
};
TestPrintService* ServicePrinters::service_ = nullptr;

TEST_F(ServicePrinters, ListedBesidePdf_TheServiceDefaultIsTheDefault) {
    EXPECT_EQ(defaultPrinter(), "Office");
    EXPECT_EQ(profileDevice(), "Office,winspool,CUPS:");
    std::vector<Listed> printers = listPrinters();
    ASSERT_EQ(printers.size(), 2u);
    const Listed& office = printers[0];
    EXPECT_EQ(office.name, "Office");
    EXPECT_EQ(office.port, "CUPS:");
    EXPECT_EQ(office.driver, "File Printer");
    EXPECT_EQ(office.comment, "Office printer");
    EXPECT_EQ(office.location, "Test room");
    EXPECT_EQ(office.attributes, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DEFAULT);
    // Its own defaults: A4 (9), 300 dots per inch, colour (2).
    EXPECT_EQ(office.paper, 9);
    EXPECT_EQ(office.dpi, 300);
    EXPECT_EQ(office.color, 2);
    EXPECT_EQ(printers[1].name, "PDF");
    EXPECT_EQ(printers[1].attributes, PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_EQ(printers[1].dpi, 600);
}

TEST_F(ServicePrinters, WinIniDevice_KeepsTheChosenPrinterAndFallsBackWhenItHasGone) {
    struct Case {
        const char* device;
        const char* expectedDefault;
    } cases[] = {
        {"PDF,winspool,FILE:", "PDF"},
        {"office,winspool,CUPS:", "Office"},           // the service's spelling
        {"Gone Laser,winspool,CUPS:", "Office"},       // a service printer no longer there
        {"Office Laser,winspool,LPT1:", "Office Laser"},  // a printer of WIN.INI's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        WriteProfileStringA("windows", "device", c.device);
        EXPECT_EQ(defaultPrinter(), c.expectedDefault);
    }
    WriteProfileStringA("windows", "device", "Gone Laser,winspool,CUPS:");
    EXPECT_EQ(profileDevice(), "Office,winspool,CUPS:");
    HANDLE gone = 0;
    EXPECT_FALSE(OpenPrinterA("Gone Laser", &gone, nullptr));
}

TEST_F(ServicePrinters, PrintSetup_OffersThePrinterWithItsSheets) {
    PRINTDLGA pd;
    pd.Flags = PD_PRINTSETUP;
    presenter_->cancelPrint();
    EXPECT_FALSE(PrintDlgA(&pd));
    ASSERT_EQ(presenter_->printRequests().size(), 1u);
    const PrintDialogRequest& r = presenter_->printRequests()[0];
    EXPECT_EQ(r.initial.printer, "Office");
    ASSERT_EQ(r.offers.size(), 2u);
    const PrinterOffer& office = r.offers[0];
    EXPECT_EQ(office.name, "Office");
    EXPECT_EQ(office.where, "Office printer (Test room)");
    struct Sheet {
        int id, width, length;
        const char* name;
    } sheets[] = {{9, 2100, 2970, "A4"}, {1, 2159, 2794, "US Letter"}, {11, 1480, 2100, "A5"}};
    ASSERT_EQ(office.papers.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(sheets[i].name);
        EXPECT_EQ(office.papers[i].paperSize, sheets[i].id);
        EXPECT_EQ(office.papers[i].paperWidth, sheets[i].width);
        EXPECT_EQ(office.papers[i].paperLength, sheets[i].length);
        EXPECT_EQ(office.papers[i].name, sheets[i].name);
    }
    EXPECT_EQ(r.offers[1].name, "PDF");
    EXPECT_EQ(r.offers[1].where, "PDF file");

    // The printer chosen with US Letter comes back in the blocks.
    PrintDialogAnswer answer;
    answer.choice = r.initial;
    answer.choice.paperSize = 1;
    presenter_->answerPrint(answer);
    PRINTDLGA again;
    again.Flags = PD_PRINTSETUP;
    ASSERT_TRUE(PrintDlgA(&again));
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(again.hDevMode));
    EXPECT_EQ(dm->dmPaperSize, 1);
    EXPECT_EQ(dm->dmPrintQuality, 300);
    GlobalUnlock(again.hDevMode);
    GlobalFree(again.hDevMode);
    GlobalFree(again.hDevNames);
}

struct ServiceSheet {
    const char* name;
    short paper;
    int physicalWidth, physicalHeight, horzres, vertres;
};

TEST_F(ServicePrinters, DeviceCaps_ComeFromThePrinter) {
    // 300 dots per inch; 18 by 36 points unprintable at each edge: 75 and 150 pixels.
    ServiceSheet sheets[] = {{"A4", 9, 2479, 3508, 2329, 3208}, {"Letter", 1, 2550, 3300, 2400, 3000}};
    for (const ServiceSheet& s : sheets) {
        SCOPED_TRACE(s.name);
        DEVMODEA dm;
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_PAPERSIZE;
        dm.dmPaperSize = s.paper;
        HDC dc = CreateDCA("WINSPOOL", "Office", nullptr, &dm);
        ASSERT_NE(dc, 0u);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), s.physicalWidth);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), s.physicalHeight);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 75);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 150);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), s.horzres);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), s.vertres);
        DeleteDC(dc);
    }
}

TEST_F(ServicePrinters, TwoPageJob_ReachesTheServiceAsOneJobOfTwoPages) {
    size_t before = service_->jobs().size();
    HDC dc = CreateDCA("WINSPOOL", "Office", nullptr, nullptr);
    ASSERT_NE(dc, 0u);
    DOCINFOA info;
    info.lpszDocName = "Quarterly report";
    ASSERT_GT(StartDocA(dc, &info), 0);
    for (int page = 1; page <= 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        RECT box{300, 300, 600, 450};  // one inch by half an inch, one inch into the printable area
        FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    ASSERT_TRUE(service_->waitForJobs());
    std::vector<TestPrintService::Job> jobs = service_->jobs();
    ASSERT_EQ(jobs.size(), before + 1);
    EXPECT_EQ(jobs.back().printer, "Office");
    EXPECT_EQ(jobs.back().title, "Quarterly report");
    EXPECT_EQ(jobs.back().state, 9);  // completed
    std::vector<QImage> pages = renderPdf(service_->outputFile());
    ASSERT_EQ(pages.size(), 2u);
    // At 72 dpi the box starts 72 pixels into the printable area, which starts at (18, 36).
    EXPECT_EQ(pages[0].width(), 595);
    EXPECT_EQ(darkPixels(pages[0], 92, 110, 160, 140), 68 * 30);
    EXPECT_EQ(darkPixels(pages[0], 0, 0, 85, 842), 0);
    EXPECT_EQ(outputFiles().size(), 0u);  // nothing went to the PDF printer's folder
}

// A job for the service is staged in the shared temporary folder while it is written and sent: under
// a fresh name of its own and readable by its owner alone (others there could read it before).
TEST_F(ServicePrinters, AJobStagedInTheTemporaryFolder_IsItsOwnersAlone) {
    TempFolder temporary;
    const char* had = std::getenv("TMPDIR");
    const std::string old = had ? had : "";
    setenv("TMPDIR", temporary.path().c_str(), 1);
    const mode_t mask = umask(022);
    HDC dc = CreateDCA("WINSPOOL", "Office", nullptr, nullptr);
    DOCINFOA info;
    info.lpszDocName = "Salaries";
    const int started = StartDocA(dc, &info);
    umask(mask);
    std::vector<std::pair<std::string, mode_t>> staged;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
        struct stat status {};
        lstat(entry.path().c_str(), &status);
        staged.emplace_back(entry.path().filename().string(), status.st_mode);
    }
    if (had) setenv("TMPDIR", old.c_str(), 1);
    else unsetenv("TMPDIR");
    EXPECT_GT(started, 0);
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_TRUE(S_ISREG(staged[0].second));
    EXPECT_EQ(staged[0].second & 0777, 0600u) << staged[0].first;
    EXPECT_EQ(staged[0].first.rfind(".print.", 0), 0u) << staged[0].first;
    EXPECT_GT(AbortDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

TEST_F(ServicePrinters, AbortedAndEmptyJobs_LeaveNoJobBehind) {
    size_t before = service_->jobs().size();
    HDC dc = CreateDCA("WINSPOOL", "Office", nullptr, nullptr);
    DOCINFOA info;
    info.lpszDocName = "Abandoned";
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    drawTestPage(dc, 1);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(AbortDoc(dc), 0);
    // A document without a page prints nothing either.
    ASSERT_GT(StartDocA(dc, &info), 0);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    // Neither does one the abort procedure stops.
    SetAbortProc(dc, [](HDC, int) -> BOOL { return FALSE; });
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
    EXPECT_TRUE(service_->waitForJobs());
    EXPECT_EQ(service_->jobs().size(), before);
}

TEST_F(ServicePrinters, PrintToFile_OnAServicePrinterWritesTheFileOnly) {
    size_t before = service_->jobs().size();
    HDC dc = CreateDCA("WINSPOOL", "Office", nullptr, nullptr);
    DOCINFOA info;
    info.lpszDocName = "Kept";
    std::string file = output_.file("kept.pdf");
    info.lpszOutput = file.c_str();
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(renderPdf(file).size(), 1u);
    EXPECT_EQ(service_->jobs().size(), before);
}

// A service that stops: the printers go with it, and nothing waits for it.
class StoppedService : public PrintTest {
protected:
    TestPrintService service_;
};

TEST_F(StoppedService, ListFallsBackToPdfAlone) {
    ASSERT_TRUE(service_.start()) << service_.error();
    WriteProfileStringA("windows", "device", "Office,winspool,CUPS:");
    ASSERT_EQ(defaultPrinter(), "Office");
    HDC dc = CreateDCA("WINSPOOL", "Office", nullptr, nullptr);
    ASSERT_NE(dc, 0u);
    DOCINFOA info;
    info.lpszDocName = "Too late";
    ASSERT_GT(StartDocA(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);

    service_.stop();
    // A job the service can no longer take fails rather than vanish.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    DeleteDC(dc);

    std::vector<Listed> printers = listPrinters();
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].name, "PDF");
    EXPECT_EQ(defaultPrinter(), "PDF");
    EXPECT_EQ(profileDevice(), "PDF,winspool,FILE:");
    EXPECT_EQ(CreateDCA("WINSPOOL", "Office", nullptr, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

}  // namespace
