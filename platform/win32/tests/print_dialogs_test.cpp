// PrintDlg, PageSetupDlg and PrinterProperties through the scripted presenter: the defaults without a
// dialog, what a request shows, how an answer comes back into the structure and its DEVMODE and
// DEVNAMES blocks, and the extended errors of bad structures.
#include "print_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/memory.h"
#include "platform/win32/profile.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Fixture that takes over the global memory blocks the dialogs hand back. A test passes a handle
// to keep() once it is final, and TearDown frees it. Keeping one handle twice would free it twice.
class PrintDialogs : public PrintTest {
protected:
    void TearDown() override {
        for (HGLOBAL h : blocks_) GlobalFree(h);
        PrintTest::TearDown();
    }
    void keep(HGLOBAL h) { blocks_.push_back(h); }
    // Copies the structure out so the lock is released before returning. The block must hold at
    // least sizeof(DEVMODEA) bytes.
    static DEVMODEA devModeOf(HGLOBAL h) {
        DEVMODEA dm;
        std::memcpy(&dm, GlobalLock(h), sizeof dm);
        GlobalUnlock(h);
        return dm;
    }
    // The driver, device and port texts of a DEVNAMES block, and its default flag.
    static std::string devNamesOf(HGLOBAL h) {
        // The block opens with four 16-bit words: three offsets counted from its start, then the
        // default flag. The texts are joined with bars, so one comparison covers all four values.
        const auto* p = static_cast<const char*>(GlobalLock(h));
        std::string s = std::string(p + bytes::load_u16(p, 0)) + "|" + (p + bytes::load_u16(p, 2)) + "|" +
                        (p + bytes::load_u16(p, 4)) + "|" + std::to_string(bytes::load_u16(p, 6));
        GlobalUnlock(h);
        return s;
    }
    // Builds a DEVNAMES block that the caller must free. After the 8-byte header comes "winspool"
    // with its terminator, 9 bytes, so the device name starts at 17. For "PDF" the port starts at
    // 17 + 3 + 1 = 21. GHND zeroes the memory, which leaves the default flag at 0.
    static HGLOBAL devNamesFor(const std::string& device) {
        std::string texts = std::string("winspool") + '\0' + device + '\0' + "FILE:" + '\0';
        HGLOBAL h = GlobalAlloc(GHND, 8 + texts.size());
        auto* p = static_cast<char*>(GlobalLock(h));
        bytes::store_u16(p, 0, 8);
        bytes::store_u16(p, 2, 8 + 9);
        bytes::store_u16(p, 4, static_cast<uint16_t>(8 + 9 + device.size() + 1));
        std::memcpy(p + 8, texts.data(), texts.size());
        GlobalUnlock(h);
        return h;
    }
    std::vector<HGLOBAL> blocks_;
};

TEST_F(PrintDialogs, ReturnDefault_DescribesTheDefaultPrinterWithoutADialog) {
    PRINTDLGA pd;
    pd.Flags = PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlgA(&pd));
    // Kept before the second call, which is refused, so these handles stay the test's to free.
    keep(pd.hDevMode);
    keep(pd.hDevNames);
    EXPECT_TRUE(presenter_->printRequests().empty());
    EXPECT_EQ(devNamesOf(pd.hDevNames), "winspool|PDF|FILE:|1");
    DEVMODEA dm = devModeOf(pd.hDevMode);
    EXPECT_EQ(bytes::load_text(dm.dmDeviceName, 0, CCHDEVICENAME), "PDF");
    EXPECT_EQ(dm.dmSize, 156);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    // PD_RETURNDC was not asked for, so no device context comes back.
    EXPECT_EQ(pd.hDC, 0u);

    // Asking again with the blocks still set is refused.
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), PDERR_RETDEFFAILURE);
}

TEST_F(PrintDialogs, Answer_ComesBackIntoTheStructureAndBlocks) {
    PRINTDLGA pd;
    pd.Flags = PD_RETURNDEFAULT;
    // These blocks are not kept yet, because the next call takes them as input. The handles to
    // free are the ones it leaves in the structure.
    ASSERT_TRUE(PrintDlgA(&pd));
    // The device mode asks for landscape, as a job sets it before showing the dialog.
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    GlobalUnlock(pd.hDevMode);
    // Assigning the flags afresh drops PD_RETURNDEFAULT, which is refused while the blocks are
    // set.
    pd.Flags = PD_RETURNDC | PD_NOSELECTION;
    pd.hwndOwner = 0;
    // Pages 1 to 1 lie outside the limits 5 to 105, and the call must still open the dialog.
    pd.nFromPage = 1;
    pd.nToPage = 1;
    pd.nMinPage = 5;
    pd.nMaxPage = 105;
    pd.nCopies = 1;

    PrintDialogAnswer answer;
    answer.choice.printer = "PDF";
    answer.choice.paperSize = DMPAPER_LETTER;
    answer.choice.orientation = DMORIENT_LANDSCAPE;
    answer.choice.copies = 2;
    answer.choice.collate = true;
    answer.range = PD_PAGENUMS;
    answer.fromPage = 6;
    answer.toPage = 8;
    presenter_->answerPrint(answer);
    ASSERT_TRUE(PrintDlgA(&pd));
    keep(pd.hDevMode);
    keep(pd.hDevNames);

    ASSERT_EQ(presenter_->printRequests().size(), 1u);
    const PrintDialogRequest& r = presenter_->printRequests()[0];
    EXPECT_EQ(r.initial.printer, "PDF");
    // The default printer starts in portrait, so landscape here shows that the request was filled
    // from the caller's DEVMODE block.
    EXPECT_EQ(r.initial.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(r.minPage, 5);
    EXPECT_EQ(r.maxPage, 105);
    EXPECT_EQ(r.flags & PD_NOSELECTION, PD_NOSELECTION);
    EXPECT_NE(std::find(r.printers.begin(), r.printers.end(), "PDF"), r.printers.end());

    // Neither flag was set on the way in; both come from the answer's range and collate fields.
    EXPECT_EQ(pd.Flags & (PD_PAGENUMS | PD_COLLATE), PD_PAGENUMS | PD_COLLATE);
    EXPECT_EQ(pd.nFromPage, 6);
    EXPECT_EQ(pd.nToPage, 8);
    EXPECT_EQ(pd.nCopies, 2);
    DEVMODEA chosen = devModeOf(pd.hDevMode);
    EXPECT_EQ(chosen.dmPaperSize, DMPAPER_LETTER);
    EXPECT_EQ(chosen.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(chosen.dmCopies, 1);  // the caller makes the copies
    ASSERT_NE(pd.hDC, 0u);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, HORZRES), 6600);  // Letter, landscape, 600 dots per inch
    EXPECT_EQ(GetDeviceCaps(pd.hDC, VERTRES), 5100);
    DeleteDC(pd.hDC);
}

// A file chosen in the dialog (print to a PDF file) is where the document goes: the printer's
// names carry it as their output, and a document that names no output of its own is written there,
// not under its own name in the print folder.
TEST_F(PrintDialogs, AFileChosenInTheDialog_TakesTheDocument) {
    // A folder apart from the print folder, so a file written to the wrong one of the two is
    // noticed.
    TempFolder chosen;
    const std::string file = chosen.file("chosen report.pdf");
    PRINTDLGA pd;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION;
    PrintDialogAnswer answer;
    answer.choice.printer = "PDF";
    answer.outputFile = file;
    presenter_->answerPrint(answer);
    ASSERT_TRUE(PrintDlgA(&pd));
    keep(pd.hDevMode);
    keep(pd.hDevNames);
    // The chosen path takes the place of "FILE:" as the port text.
    EXPECT_EQ(devNamesOf(pd.hDevNames), "winspool|PDF|" + file + "|1");
    ASSERT_NE(pd.hDC, 0u);
    // Zeroing the structure leaves lpszOutput null, which lets the file chosen in the dialog
    // apply. The path reaches the job through the device context alone.
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "Report";
    ASSERT_GT(StartDocA(pd.hDC, &doc), 0);
    ASSERT_GT(StartPage(pd.hDC), 0);
    drawTestPage(pd.hDC, 1);
    ASSERT_GT(EndPage(pd.hDC), 0);
    ASSERT_GT(EndDoc(pd.hDC), 0);
    DeleteDC(pd.hDC);
    EXPECT_EQ(renderPdf(file).size(), 1u) << "the one page in the chosen file";
    EXPECT_TRUE(outputFiles().empty()) << "nothing under the document's name in the print folder";

    // Without a chosen file the document goes to the print folder under its own name, as before.
    PRINTDLGA plain;
    plain.Flags = PD_RETURNDC | PD_NOSELECTION;
    PrintDialogAnswer toPrinter;
    toPrinter.choice.printer = "PDF";
    presenter_->answerPrint(toPrinter);
    ASSERT_TRUE(PrintDlgA(&plain));
    keep(plain.hDevMode);
    keep(plain.hDevNames);
    ASSERT_GT(StartDocA(plain.hDC, &doc), 0);
    ASSERT_GT(StartPage(plain.hDC), 0);
    ASSERT_GT(EndPage(plain.hDC), 0);
    ASSERT_GT(EndDoc(plain.hDC), 0);
    DeleteDC(plain.hDC);
    // The plain name without a " (2)" suffix also shows that the first job left no "Report.pdf"
    // here.
    EXPECT_EQ(outputFiles(), std::vector<std::string>{"Report.pdf"});
}

// With PD_USEDEVMODECOPIES the count of 3 stays in dmCopies and nCopies reads 1. Without the flag,
// as in the Answer test, the count goes to nCopies and dmCopies is 1. Either way one of the two
// fields is 1, so copies are not multiplied twice.
TEST_F(PrintDialogs, DevModeCopies_StayInTheDeviceMode) {
    PRINTDLGA pd;
    pd.Flags = PD_USEDEVMODECOPIES;
    PrintDialogAnswer answer;
    answer.choice.printer = "PDF";
    answer.choice.copies = 3;
    presenter_->answerPrint(answer);
    ASSERT_TRUE(PrintDlgA(&pd));
    keep(pd.hDevMode);
    keep(pd.hDevNames);
    EXPECT_EQ(pd.nCopies, 1);
    EXPECT_EQ(devModeOf(pd.hDevMode).dmCopies, 3);
    EXPECT_EQ(pd.Flags & PD_PAGENUMS, 0u);
}

// FALSE alone does not tell a cancelled dialog from a failed one; an extended error of 0 marks the
// cancel. No blocks come back, so there is nothing to keep.
TEST_F(PrintDialogs, Cancel_ReturnsFalseWithoutError) {
    PRINTDLGA pd;
    pd.Flags = PD_RETURNDC;
    presenter_->cancelPrint();
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDC, 0u);
    EXPECT_EQ(pd.hDevMode, 0u);
}

TEST_F(PrintDialogs, BadStructures_GiveExtendedErrors) {
    // Each case spoils one fresh structure through prepare and names the extended error it must
    // give. A function is used because some cases have to allocate blocks or write profile
    // entries.
    struct Case {
        const char* what;
        std::function<void(PRINTDLGA&)> prepare;
        DWORD error;
    } cases[] = {
        {"size", [](PRINTDLGA& pd) { pd.lStructSize = 66; }, CDERR_STRUCTSIZE},
        {"unknown printer", [](PRINTDLGA& pd) { pd.hDevNames = devNamesFor("Nowhere"); }, PDERR_PRINTERNOTFOUND},
        {"names disagree",
         [](PRINTDLGA& pd) {
             // Listing the plotter makes its name a known printer. Otherwise the case would
             // resemble "Nowhere" and not reach the disagreement between "Plotter" in the names
             // and "PDF" in the device mode.
             WriteProfileStringA("Devices", "Plotter", "winspool,COM2:");
             pd.hDevNames = devNamesFor("Plotter");
             DEVMODEA dm;
             bytes::store_text(dm.dmDeviceName, 0, CCHDEVICENAME, "PDF");
             dm.dmSize = sizeof dm;
             pd.hDevMode = GlobalAlloc(GHND, sizeof dm);
             std::memcpy(GlobalLock(pd.hDevMode), &dm, sizeof dm);
             GlobalUnlock(pd.hDevMode);
         },
         PDERR_DNDMMISMATCH},
        {"short device mode", [](PRINTDLGA& pd) { pd.hDevMode = GlobalAlloc(GHND, 20); }, CDERR_MEMLOCKFAILURE},
        {"page range", [](PRINTDLGA& pd) { pd.Flags = PD_PAGENUMS, pd.nMinPage = 9, pd.nMaxPage = 2; }, PDERR_INITFAILURE},
        {"default with blocks", [](PRINTDLGA& pd) { pd.Flags = PD_RETURNDEFAULT, pd.hDevNames = devNamesFor("PDF"); },
         PDERR_RETDEFFAILURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PRINTDLGA pd;
        c.prepare(pd);
        // An answer is ready for every case, so a bad structure that got through would find a
        // dialog willing to succeed and would leave a request behind.
        presenter_->answerPrint(PrintDialogAnswer{});
        EXPECT_FALSE(PrintDlgA(&pd));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        // A refused call leaves the blocks that prepare allocated with the caller, so they are
        // freed here like returned ones.
        if (pd.hDevMode) keep(pd.hDevMode);
        if (pd.hDevNames) keep(pd.hDevNames);
    }
    EXPECT_TRUE(presenter_->printRequests().empty());  // none of them reached the dialog
}

TEST_F(PrintDialogs, PageSetup_MarginsInThousandthsOfAnInch) {
    PAGESETUPDLGA psd;
    psd.Flags = PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES;
    // The presenter works in hundredths of a millimetre, 2.54 to a thousandth of an inch. So 1000
    // goes out as 2540 and 500 as 1270.
    psd.rtMargin = RECT{1000, 500, 1000, 500};
    PageSetupAnswer answer;
    answer.choice.printer = "PDF";
    answer.choice.paperSize = DMPAPER_LETTER;
    answer.choice.orientation = DMORIENT_LANDSCAPE;
    answer.margins = RECT{2000, 2540, 1270, 0};  // hundredths of a millimetre
    presenter_->answerPageSetup(answer);
    ASSERT_TRUE(PageSetupDlgA(&psd));
    keep(psd.hDevMode);
    keep(psd.hDevNames);

    ASSERT_EQ(presenter_->pageSetupRequests().size(), 1u);
    const PageSetupRequest& r = presenter_->pageSetupRequests()[0];
    EXPECT_EQ(r.margins.left, 2540);
    EXPECT_EQ(r.margins.top, 1270);
    EXPECT_EQ(r.initial.paperSize, DMPAPER_A4);
    // The way back divides by 2.54: 2000 gives 787.4, stored as 787, while 2540 gives 1000 and
    // 1270 gives 500.
    EXPECT_EQ(psd.rtMargin.left, 787);
    EXPECT_EQ(psd.rtMargin.top, 1000);
    EXPECT_EQ(psd.rtMargin.right, 500);
    EXPECT_EQ(psd.rtMargin.bottom, 0);
    EXPECT_EQ(psd.ptPaperSize.x, 11000);  // Letter turned: 11 by 8.5 inches
    EXPECT_EQ(psd.ptPaperSize.y, 8500);
    EXPECT_EQ(devModeOf(psd.hDevMode).dmOrientation, DMORIENT_LANDSCAPE);
    // The unit flag must survive the call, since the caller reads the returned margins and paper
    // size by it.
    EXPECT_TRUE(psd.Flags & PSD_INTHOUSANDTHSOFINCHES);
}

TEST_F(PrintDialogs, PageSetup_ReturnDefaultInHundredthsOfAMillimetre) {
    PAGESETUPDLGA psd;
    psd.Flags = PSD_RETURNDEFAULT | PSD_INHUNDREDTHSOFMILLIMETERS;
    ASSERT_TRUE(PageSetupDlgA(&psd));
    keep(psd.hDevMode);
    keep(psd.hDevNames);
    EXPECT_TRUE(presenter_->pageSetupRequests().empty());
    // A4 is 210 by 297 mm, so 21000 by 29700 in hundredths.
    EXPECT_EQ(psd.ptPaperSize.x, 21000);
    EXPECT_EQ(psd.ptPaperSize.y, 29700);
    EXPECT_EQ(devNamesOf(psd.hDevNames), "winspool|PDF|FILE:|1");

    // Cancelled: FALSE, no error, the blocks left as they were.
    HGLOBAL mode = psd.hDevMode;
    // Without PSD_RETURNDEFAULT the call goes to the presenter, this time with the earlier blocks
    // as input.
    psd.Flags = PSD_INHUNDREDTHSOFMILLIMETERS;
    presenter_->cancelPageSetup();
    EXPECT_FALSE(PageSetupDlgA(&psd));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(psd.hDevMode, mode);
    // A wrong structure size also returns FALSE, but its extended error replaces the 0 that the
    // cancel left.
    psd.lStructSize = 84;
    EXPECT_FALSE(PageSetupDlgA(&psd));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

// PrinterProperties goes through the page setup presenter with the margins disabled, and the
// answer becomes the printer's own defaults.
TEST_F(PrintDialogs, PrinterProperties_KeepTheChosenSettingsAsDefaults) {
    HANDLE printer = 0;
    ASSERT_TRUE(OpenPrinterA("PDF", &printer, nullptr));
    PageSetupAnswer answer;
    answer.choice.printer = "PDF";
    answer.choice.paperSize = DMPAPER_A3;
    answer.choice.orientation = DMORIENT_LANDSCAPE;
    presenter_->answerPageSetup(answer);
    EXPECT_TRUE(PrinterProperties(0, printer));
    ClosePrinter(printer);
    ASSERT_EQ(presenter_->pageSetupRequests().size(), 1u);
    EXPECT_TRUE(presenter_->pageSetupRequests()[0].flags & PSD_DISABLEMARGINS);
    // The null device mode makes the new context use the printer's defaults, which must outlast
    // the closed handle. A3 is 297 by 420 mm, so landscape is 420 wide and 297 high.
    HDC dc = CreateDCA("WINSPOOL", "PDF", nullptr, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 420);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 297);
    DeleteDC(dc);
    // The variable still holds the old handle value, which must no longer be accepted.
    EXPECT_FALSE(PrinterProperties(0, printer));  // closed
}

}  // namespace
