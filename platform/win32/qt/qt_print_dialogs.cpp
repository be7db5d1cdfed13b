// The presenter's default print and page-setup dialogs: Qt's print dialog over the printer the request
// names (the print service's, or a PDF printer), and for the printer setup and page setup a dialog of
// the offered printers with their sheets, orientation and margins; read back into an answer. Without a
// display (headless, or the offscreen platform of the tests) nobody can answer, so they cancel.
#include "platform/win32/presenter.h"

#include "platform/win32/print.h"
#include "platform/win32/strings.h"
#include "qt/qt_internal.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Paper numbers and Qt's page sizes, both ways.
struct QtPaper {
    // A DMPAPER number, compared with PrinterChoice::paperSize in both directions.
    int id;
    QPageSize::PageSizeId qt;
};
// Both lookups walk this table from the top and take the first match, so an id or a Qt size listed
// twice would hide its later row. A sheet not listed here travels by its dimensions instead.
constexpr QtPaper kQtPapers[] = {
    {DMPAPER_LETTER, QPageSize::Letter}, {DMPAPER_LEGAL, QPageSize::Legal},     {DMPAPER_EXECUTIVE, QPageSize::Executive},
    {DMPAPER_TABLOID, QPageSize::Tabloid}, {DMPAPER_A3, QPageSize::A3},         {DMPAPER_A4, QPageSize::A4},
    {DMPAPER_A5, QPageSize::A5},         {DMPAPER_B4, QPageSize::JisB4},        {DMPAPER_B5, QPageSize::JisB5},
    {DMPAPER_FOLIO, QPageSize::FanFoldGermanLegal}, {DMPAPER_ENV_10, QPageSize::Comm10E},
    {DMPAPER_ENV_DL, QPageSize::DLE},    {DMPAPER_ENV_C5, QPageSize::C5E},
};

// The paper number wins over the dimensions: width and length count only when the number is not in
// the table.
QPageSize pageSizeOf(const PrinterChoice& c) {
    for (const QtPaper& p : kQtPapers)
        if (p.id == c.paperSize) return QPageSize(p.qt);
    // Dimensions are in tenths of a millimeter, so 2100 by 2970 becomes 210.0 by 297.0 mm. Both
    // must be positive, otherwise the sheet falls back to A4.
    if (c.paperWidth > 0 && c.paperLength > 0)
        return QPageSize(QSizeF(c.paperWidth / 10.0, c.paperLength / 10.0), QPageSize::Millimeter);
    return QPageSize(QPageSize::A4);
}

// Reverse of pageSizeOf. A listed sheet sets only the number and leaves the width and length in
// the choice as they were; any other sheet becomes DMPAPER_USER with its measured size.
void readPageSize(const QPageLayout& layout, PrinterChoice* c) {
    QPageSize::PageSizeId id = layout.pageSize().id();
    for (const QtPaper& p : kQtPapers) {
        if (p.qt != id) continue;
        c->paperSize = p.id;
        return;
    }
    QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    c->paperSize = DMPAPER_USER;
    // Back to tenths of a millimeter, rounded to the nearest: 215.9 mm gives 2159. Without the
    // added half, a product just under a whole number would lose one unit.
    c->paperWidth = static_cast<int>(mm.width() * 10 + 0.5);
    c->paperLength = static_cast<int>(mm.height() * 10 + 0.5);
}

// The print service's printer of that name, or none (a PDF printer).
QString servicePrinterName(const std::string& name) {
    // The match ignores case, but the service's own spelling is returned, because that is what
    // setUp hands to setPrinterName.
    for (const QString& listed : QPrinterInfo::availablePrinterNames())
        if (listed.compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) return listed;
    return QString();
}

// The output is selected first, and sheet, orientation and copies are then applied to that output.
// An empty service name means PDF output.
void setUp(QPrinter& printer, const PrinterChoice& c) {
    QString service = servicePrinterName(c.printer);
    if (service.isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(service);
    printer.setPageSize(pageSizeOf(c));
    printer.setPageOrientation(c.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A count of zero or less is taken as one copy.
    printer.setCopyCount(c.copies > 0 ? c.copies : 1);
    printer.setCollateCopies(c.collate);
}

// The printer chosen in Qt's print dialog, among those offered: a service printer by name, and the
// dialog's PDF output as the request's PDF printer.
void readPrinter(const QPrinter& printer, const std::vector<std::string>& offered, PrinterChoice* c) {
    // Only native output carries a printer name worth comparing; PDF output is looked up under
    // BUILTIN_PRINTER_NAME.
    std::string chosen = printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName().toStdString()
                                                                          : std::string(BUILTIN_PRINTER_NAME);
    // The offered spelling is stored, not Qt's. If nothing offered matches, the printer already in
    // the choice stays.
    for (const std::string& name : offered)
        if (QString::fromStdString(name).compare(QString::fromStdString(chosen), Qt::CaseInsensitive) == 0)
            c->printer = name;
}

// Counterpart of setUp for all but the printer name, which readPrinter handles. Fields of the
// choice that are not set here keep their values.
void readBack(const QPrinter& printer, PrinterChoice* c) {
    QPageLayout layout = printer.pageLayout();
    readPageSize(layout, c);
    c->orientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    c->copies = printer.copyCount();
    c->collate = printer.collateCopies();
}

// The printer setup (and page setup): the printer by name with where its pages go, its sheet,
// orientation and, for the page setup, the margins. Parts the caller disabled cannot be changed.
class PrinterSetupDialog : public QDialog {
public:
    // The offers and the initial choice are copied into the dialog. A null margins pointer leaves
    // out the margin group altogether.
    PrinterSetupDialog(QWidget* owner, const QString& caption, const std::vector<PrinterOffer>& offers,
                       const PrinterChoice& initial, bool printerFixed, bool paperFixed, bool orientationFixed,
                       const RECT* margins)
        : QDialog(owner), offers_(offers), choice_(initial) {
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);

        auto* printerBox = new QGroupBox(QStringLiteral("Printer"), this);
        auto* printerForm = new QFormLayout(printerBox);
        printers_ = new QComboBox(printerBox);
        printers_->setObjectName(QStringLiteral("printers"));
        // Entries go in the order of offers_, so a combo index is also an index into offers_;
        // choice() and showPrinter() depend on that.
        for (const PrinterOffer& o : offers_) printers_->addItem(QString::fromStdString(o.name));
        where_ = new QLabel(printerBox);
        printerForm->addRow(QStringLiteral("&Name:"), printers_);
        printerForm->addRow(QStringLiteral("Where:"), where_);
        printers_->setEnabled(!printerFixed);
        layout->addWidget(printerBox);

        auto* row = new QHBoxLayout();
        auto* paperBox = new QGroupBox(QStringLiteral("Paper"), this);
        auto* paperForm = new QFormLayout(paperBox);
        papers_ = new QComboBox(paperBox);
        papers_->setObjectName(QStringLiteral("papers"));
        paperForm->addRow(QStringLiteral("Si&ze:"), papers_);
        papers_->setEnabled(!paperFixed);
        row->addWidget(paperBox, 1);

        auto* orientationBox = new QGroupBox(QStringLiteral("Orientation"), this);
        auto* orientationLayout = new QVBoxLayout(orientationBox);
        portrait_ = new QRadioButton(QStringLiteral("P&ortrait"), orientationBox);
        landscape_ = new QRadioButton(QStringLiteral("L&andscape"), orientationBox);
        orientationLayout->addWidget(portrait_);
        orientationLayout->addWidget(landscape_);
        (initial.orientation == DMORIENT_LANDSCAPE ? landscape_ : portrait_)->setChecked(true);
        orientationBox->setEnabled(!orientationFixed);
        row->addWidget(orientationBox);
        layout->addLayout(row);

        // Without this group the margins_ pointers stay null, and margins() reports zero for each
        // side.
        if (margins) {
            auto* marginBox = new QGroupBox(QStringLiteral("Margins (millimeters)"), this);
            auto* grid = new QGridLayout(marginBox);
            // Left, right, top, bottom, which is not the member order of RECT; margins() has to
            // undo this order.
            const LONG values[4] = {margins->left, margins->right, margins->top, margins->bottom};
            const char* labels[4] = {"&Left:", "&Right:", "&Top:", "&Bottom:"};
            for (int i = 0; i < 4; ++i) {
                margins_[i] = new QDoubleSpinBox(marginBox);
                margins_[i]->setRange(0, 500);
                margins_[i]->setDecimals(1);
                // Margins come in hundredths of a millimeter: 2540 shows as 25.4. With one decimal
                // shown, 1234 becomes 12.3 and reads back as 1230.
                margins_[i]->setValue(values[i] / 100.0);
                // Two label and field pairs a row: left and right in row 0, top and bottom in row
                // 1. For i = 3 the label lands in row 1, column 2 and its field in column 3.
                grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), marginBox), i / 2, (i % 2) * 2);
                grid->addWidget(margins_[i], i / 2, (i % 2) * 2 + 1);
            }
            layout->addWidget(marginBox);
        }

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);

        // The first printer is preselected when the initial name matches no offer; the comparison
        // ignores case.
        int at = 0;
        for (size_t i = 0; i < offers_.size(); ++i)
            if (QString::fromStdString(offers_[i].name).compare(QString::fromStdString(initial.printer),
                                                                Qt::CaseInsensitive) == 0)
                at = static_cast<int>(i);
        printers_->setCurrentIndex(at);
        // Called directly because the signal is connected only afterwards. This fills the sheets
        // once even when the index did not change, as with the first printer.
        showPrinter(at);
        connect(printers_, &QComboBox::currentIndexChanged, this, [this](int i) { showPrinter(i); });
    }

    // Starts from the initial choice, so values the dialog has no field for, such as copies and
    // collation, pass through unchanged.
    PrinterChoice choice() const {
        PrinterChoice c = choice_;
        int i = printers_->currentIndex();
        // The index is -1 when no printer was offered; the initial printer name then stays.
        if (i >= 0 && static_cast<size_t>(i) < offers_.size()) c.printer = offers_[static_cast<size_t>(i)].name;
        int p = papers_->currentIndex();
        // Likewise, a printer without sheets leaves the paper fields of the initial choice alone.
        if (p >= 0 && static_cast<size_t>(p) < sheets_.size()) {
            c.paperSize = sheets_[static_cast<size_t>(p)].paperSize;
            c.paperWidth = sheets_[static_cast<size_t>(p)].paperWidth;
            c.paperLength = sheets_[static_cast<size_t>(p)].paperLength;
        }
        c.orientation = landscape_->isChecked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        return c;
    }

    // Returns the fields in hundredths of a millimeter, the unit the constructor takes.
    RECT margins() const {
        // The added half guards the cast, which cuts off decimals: 2.3 times 100 can land just
        // below 230 and would otherwise become 229.
        auto v = [this](int i) { return margins_[i] ? static_cast<LONG>(margins_[i]->value() * 100 + 0.5) : 0; };
        // RECT wants left, top, right, bottom, hence fields 0, 2, 1, 3.
        return RECT{v(0), v(2), v(1), v(3)};
    }

private:
    // The printer's place and sheets; the sheet chosen so far stays chosen where the printer has it.
    void showPrinter(int index) {
        // The current sheet must be read before the lists are cleared. With no sheets loaded, as
        // on the first call from the constructor, the initial choice supplies it.
        PrinterChoice current = sheets_.empty() ? choice_ : choice();
        papers_->clear();
        sheets_.clear();
        // An index outside the offers, such as -1 for no selection, leaves the sheet list empty.
        if (index < 0 || static_cast<size_t>(index) >= offers_.size()) return;
        const PrinterOffer& o = offers_[static_cast<size_t>(index)];
        where_->setText(QString::fromStdString(o.where));
        int chosen = -1;
        for (const PaperOffer& p : o.papers) {
            // Custom sheets share the one number DMPAPER_USER, so they are told apart by width and
            // length; the others match by number alone.
            bool same = p.paperSize != DMPAPER_USER ? p.paperSize == current.paperSize
                                                    : p.paperWidth == current.paperWidth && p.paperLength == current.paperLength;
            // The size before push_back is the index this sheet is about to get. The first match
            // is kept if several fit.
            if (same && chosen < 0) chosen = static_cast<int>(sheets_.size());
            sheets_.push_back(p);
            papers_->addItem(QString::fromStdString(p.name));
        }
        // A printer that lacks the former sheet falls back to its first one.
        papers_->setCurrentIndex(chosen >= 0 ? chosen : 0);
    }

    std::vector<PrinterOffer> offers_;
    // Sheets of the printer now shown, index for index with the entries of papers_.
    std::vector<PaperOffer> sheets_;
    // The choice the dialog was opened with. It is not updated while the user works; choice() lays
    // the fields over a copy.
    PrinterChoice choice_;
    QComboBox* printers_ = nullptr;
    QLabel* where_ = nullptr;
    QComboBox* papers_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    // Left, right, top, bottom; null when the dialog has no margin group.
    QDoubleSpinBox* margins_[4] = {};
};

}  // namespace

// Returns true only when the user accepts; each false return comes before the answer is written
// to.
bool Presenter::choosePrint(const PrintDialogRequest& r, PrintDialogAnswer* answer) {
    if (!win32::CanShowQtDialogs() || !answer) return false;
    // The setup variant asks only for printer, sheet and orientation, so it fills in the choice
    // and leaves the page range fields untouched.
    if (r.flags & PD_PRINTSETUP) {
        PrinterSetupDialog dialog(win32::DialogOwnerWidget(r.owner), QStringLiteral("Print Setup"), r.offers, r.initial,
                                  false, false, false, nullptr);
        if (dialog.exec() != QDialog::Accepted) return false;
        answer->choice = dialog.choice();
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer, r.initial);
    // The dialog works on this printer object, so the range set below is there when it opens and
    // the results are read from the same object afterwards.
    QPrintDialog dialog(&printer, win32::DialogOwnerWidget(r.owner));
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies;
    if (!(r.flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
    if (!(r.flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
    // Hiding and disabling the file option both come down to not offering it.
    if (r.flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)) options &= ~QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);
    // Limits are set only when they form a real range: 1 to 20 is passed on, while 0 to 0 or 5 to
    // 3 is ignored.
    if (r.minPage > 0 && r.maxPage >= r.minPage) dialog.setMinMax(r.minPage, r.maxPage);
    if (r.flags & PD_PAGENUMS) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(r.fromPage, r.toPage);
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    // Begin with the request's choice so that whatever the two readers below do not set keeps its
    // initial value.
    answer->choice = r.initial;
    readPrinter(printer, r.printers, &answer->choice);
    readBack(printer, &answer->choice);
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        answer->range = PD_PAGENUMS;
        // Page numbers are answered for a page range only; for a selection or all pages they are
        // left as they were.
        answer->fromPage = printer.fromPage();
        answer->toPage = printer.toPage();
        break;
    case QPrinter::Selection: answer->range = PD_SELECTION; break;
    default: answer->range = PD_ALLPAGES; break;
    }
    // A file picked in the dialog is reported through outputFile below, in the file system's name
    // encoding, and not through this flag.
    answer->printToFile = false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        answer->outputFile = QFile::encodeName(printer.outputFileName()).toStdString();
    return true;
}

// Uses the same dialog as the printer setup, with the request's flags deciding which parts are
// locked.
bool Presenter::choosePageSetup(const PageSetupRequest& r, PageSetupAnswer* answer) {
    if (!win32::CanShowQtDialogs() || !answer) return false;
    PrinterSetupDialog dialog(win32::DialogOwnerWidget(r.owner), QString::fromStdString(CodePageToUtf8(r.title)), r.offers,
                              r.initial,
                              (r.flags & PSD_DISABLEPRINTER) != 0, (r.flags & PSD_DISABLEPAPER) != 0,
                              (r.flags & PSD_DISABLEORIENTATION) != 0,
                              (r.flags & PSD_DISABLEMARGINS) ? nullptr : &r.margins);
    if (dialog.exec() != QDialog::Accepted) return false;
    answer->choice = dialog.choice();
    // With margins disabled the dialog has no fields and its margins() would give zeros, so the
    // request's own margins are returned.
    answer->margins = (r.flags & PSD_DISABLEMARGINS) ? r.margins : dialog.margins();
    return true;
}
