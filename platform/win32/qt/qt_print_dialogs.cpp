// The presenter's default print and page-setup dialogs: Qt's print dialog and page-setup dialog over a
// PDF printer set up as the request describes, read back into an answer. Without a display (headless,
// or the offscreen platform of the tests) nobody can answer, so they cancel.
#include "platform/win32/presenter.h"

#include "platform/win32/print.h"
#include "qt/qt_internal.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Paper numbers and Qt's page sizes, both ways.
struct QtPaper {
    int id;
    QPageSize::PageSizeId qt;
};
constexpr QtPaper kQtPapers[] = {
    {DMPAPER_LETTER, QPageSize::Letter}, {DMPAPER_LEGAL, QPageSize::Legal},     {DMPAPER_EXECUTIVE, QPageSize::Executive},
    {DMPAPER_TABLOID, QPageSize::Tabloid}, {DMPAPER_A3, QPageSize::A3},         {DMPAPER_A4, QPageSize::A4},
    {DMPAPER_A5, QPageSize::A5},         {DMPAPER_B4, QPageSize::JisB4},        {DMPAPER_B5, QPageSize::JisB5},
    {DMPAPER_FOLIO, QPageSize::FanFoldGermanLegal}, {DMPAPER_ENV_10, QPageSize::Comm10E},
    {DMPAPER_ENV_DL, QPageSize::DLE},    {DMPAPER_ENV_C5, QPageSize::C5E},
};

QPageSize pageSizeOf(const PrinterChoice& c) {
    for (const QtPaper& p : kQtPapers)
        if (p.id == c.paperSize) return QPageSize(p.qt);
    if (c.paperWidth > 0 && c.paperLength > 0)
        return QPageSize(QSizeF(c.paperWidth / 10.0, c.paperLength / 10.0), QPageSize::Millimeter);
    return QPageSize(QPageSize::A4);
}

void readPageSize(const QPageLayout& layout, PrinterChoice* c) {
    QPageSize::PageSizeId id = layout.pageSize().id();
    for (const QtPaper& p : kQtPapers) {
        if (p.qt != id) continue;
        c->paperSize = p.id;
        return;
    }
    QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    c->paperSize = DMPAPER_USER;
    c->paperWidth = static_cast<int>(mm.width() * 10 + 0.5);
    c->paperLength = static_cast<int>(mm.height() * 10 + 0.5);
}

void setUp(QPrinter& printer, const PrinterChoice& c) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(pageSizeOf(c));
    printer.setPageOrientation(c.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(c.copies > 0 ? c.copies : 1);
    printer.setCollateCopies(c.collate);
}

void readBack(const QPrinter& printer, PrinterChoice* c) {
    QPageLayout layout = printer.pageLayout();
    readPageSize(layout, c);
    c->orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    c->copies = printer.copyCount();
    c->collate = printer.collateCopies();
}

}  // namespace

bool Presenter::choosePrint(const PrintDialogRequest& r, PrintDialogAnswer* answer) {
    if (!win32::CanShowQtDialogs() || !answer) return false;
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, r.initial);
    if (r.flags & PD_PRINTSETUP) {
        QPageSetupDialog dialog(&printer, win32::DialogOwnerWidget(r.owner));
        if (dialog.exec() != QDialog::Accepted) return false;
        answer->choice = r.initial;
        readBack(printer, &answer->choice);
        return true;
    }
    QPrintDialog dialog(&printer, win32::DialogOwnerWidget(r.owner));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies;
    if (!(r.flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
    if (!(r.flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
    if (r.flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)) options &= ~QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);
    if (r.minPage > 0 && r.maxPage >= r.minPage) dialog.setMinMax(r.minPage, r.maxPage);
    if (r.flags & PD_PAGENUMS) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(r.fromPage, r.toPage);
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    answer->choice = r.initial;
    readBack(printer, &answer->choice);
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        answer->range = PD_PAGENUMS;
        answer->fromPage = printer.fromPage();
        answer->toPage = printer.toPage();
        break;
    case QPrinter::Selection: answer->range = PD_SELECTION; break;
    default: answer->range = PD_ALLPAGES; break;
    }
    answer->printToFile = false;
    return true;
}

bool Presenter::choosePageSetup(const PageSetupRequest& r, PageSetupAnswer* answer) {
    if (!win32::CanShowQtDialogs() || !answer) return false;
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, r.initial);
    // Margins travel in hundredths of a millimetre.
    printer.setPageMargins(QMarginsF(r.margins.left / 100.0, r.margins.top / 100.0, r.margins.right / 100.0,
                                     r.margins.bottom / 100.0),
                           QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, win32::DialogOwnerWidget(r.owner));
    if (dialog.exec() != QDialog::Accepted) return false;
    answer->choice = r.initial;
    readBack(printer, &answer->choice);
    QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    answer->margins = RECT{static_cast<LONG>(m.left() * 100 + 0.5), static_cast<LONG>(m.top() * 100 + 0.5),
                           static_cast<LONG>(m.right() * 100 + 0.5), static_cast<LONG>(m.bottom() * 100 + 0.5)};
    return true;
}
