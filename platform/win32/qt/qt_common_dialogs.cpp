// The presenter's default common dialogs: Qt's file, colour, font and folder dialogs while the GUI
// runs on a display. Without one (headless, or the offscreen platform of the tests) nobody can
// answer, so they cancel. Also the default of dialogShown, which does nothing.
#include "platform/win32/presenter.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/strings.h"
#include "qt/qt_internal.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>

namespace win32 {

bool CanShowQtDialogs() {
    return QApplication::instance() && QApplication::platformName() != QLatin1String("offscreen");
}

QWidget* DialogOwnerWidget(HWND owner) {
    QWidget* w = owner ? WidgetOf(owner) : nullptr;
    return w ? w->window() : nullptr;
}

}  // namespace win32

namespace {

QString text(const std::string& s) { return QString::fromStdString(CodePageToUtf8(s)); }
std::string text(const QString& s) { return Utf8ToCodePage(s.toStdString()); }
// File names are bytes of the file system as the file calls hand them on.
QString fileName(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
std::string fileName(const QString& s) { return QFile::encodeName(s).toStdString(); }

// "Text (patterns)" as Qt reads name filters; an entry without patterns filters by the proposed
// name when it is a pattern, else shows everything.
QString nameFilter(const FileFilter& f, const std::string& proposed) {
    QStringList patterns;
    for (const std::string& p : f.patterns) patterns << text(p);
    if (patterns.isEmpty())
        patterns << (proposed.find_first_of("*?") != std::string::npos ? text(proposed) : QStringLiteral("*"));
    QString joined = patterns.join(' ');
    QString description = text(f.description);
    if (description.endsWith("(" + joined + ")")) return description;
    return description + " (" + joined + ")";
}

QColor toQt(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF fromQt(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

}  // namespace

void Presenter::dialogShown(HWND, const char*) {}

namespace win32 {

void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& r) {
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!r.save && (r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Overwriting is asked by the caller's flags through a message box, as the system's dialog does.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // A whole path typed in the name box lists every folder on the way; following the changes of a
    // busy one (/tmp) re-read it without end, and the dialog no longer answered the user.
    for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>())
        model->setOption(QFileSystemModel::DontWatchForChanges, true);
    QStringList filters;
    for (const FileFilter& f : r.filters) filters << nameFilter(f, r.fileName);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(r.filterIndex));
    }
    if (!r.typeLabel.empty()) {
        dialog.setLabelText(QFileDialog::FileType, text(r.typeLabel));
        // The toolkit's type label has no buddy, so its mnemonic would show as a bare "&".
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (label && combo && !label->buddy()) label->setBuddy(combo);
    }
    if (!r.fileName.empty() && r.fileName.find_first_of("*?") == std::string::npos) dialog.selectFile(fileName(r.fileName));
    if (!r.defaultExtension.empty()) dialog.setDefaultSuffix(text(r.defaultExtension));
}

}  // namespace win32

bool Presenter::chooseFile(const FileDialogRequest& r, FileDialogAnswer* answer) {
    if (!win32::CanShowQtDialogs() || !answer) return false;
    QFileDialog dialog(win32::DialogOwnerWidget(r.owner), text(r.title), fileName(r.folder));
    win32::SetUpFileDialog(dialog, r);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    answer->path = fileName(dialog.selectedFiles().front());
    const QStringList filters = r.filters.empty() ? QStringList() : dialog.nameFilters();
    answer->filterIndex = filters.isEmpty() ? -1 : static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    return true;
}

bool Presenter::chooseColor(const ColorDialogRequest& r, ColorDialogAnswer* answer) {
    if (!win32::CanShowQtDialogs() || !answer) return false;
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, toQt(r.custom[i]));
    QColorDialog dialog(toQt(r.initial), win32::DialogOwnerWidget(r.owner));
    if (dialog.exec() != QDialog::Accepted) return false;
    answer->color = fromQt(dialog.selectedColor());
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) answer->custom[i] = fromQt(QColorDialog::customColor(i));
    return true;
}

namespace win32 {

QFont InitialDialogFont(const FontChoice& c) {
    QFont initial(text(c.face));
    if (c.pointSizeTenths > 0) initial.setPointSizeF(c.pointSizeTenths / 10.0);
    const int weight = std::clamp(c.weight, 100, 900);
    initial.setWeight(static_cast<QFont::Weight>(weight));
    initial.setItalic(c.italic);
    initial.setUnderline(c.underline);
    initial.setStrikeOut(c.strikeOut);
    // Without a style name the dialog looks for "Normal" or "Regular" and, on a face whose upright
    // style has another name ("Book"), starts on whatever style it lists first.
    const QString family = initial.family();
    QString best;
    long bestScore = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        // An oblique style is as slanted as an italic one (LOGFONT knows only lfItalic).
        const bool slanted = QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
        const long score = (slanted != c.italic ? 100000L : 0L) +
                           10L * std::abs(QFontDatabase::weight(family, style) - weight) + style.size();
        if (best.isEmpty() || score < bestScore) {
            best = style;
            bestScore = score;
        }
    }
    if (!best.isEmpty()) initial.setStyleName(best);
    return initial;
}

}  // namespace win32

bool Presenter::chooseFont(const FontDialogRequest& r, FontChoice* answer) {
    if (!win32::CanShowQtDialogs() || !answer) return false;
    const QFont initial = win32::InitialDialogFont(r.initial);
    bool ok = false;
    QFont chosen = QFontDialog::getFont(&ok, initial, win32::DialogOwnerWidget(r.owner));
    if (!ok) return false;
    *answer = r.initial;
    answer->face = text(chosen.family());
    answer->pointSizeTenths = static_cast<int>(chosen.pointSizeF() * 10 + 0.5);
    answer->weight = static_cast<int>(chosen.weight());
    answer->italic = chosen.italic();
    answer->underline = chosen.underline();
    answer->strikeOut = chosen.strikeOut();
    return true;
}

bool Presenter::chooseFolder(const FolderDialogRequest& r, std::string* folder) {
    if (!win32::CanShowQtDialogs() || !folder) return false;
    QString chosen =
        QFileDialog::getExistingDirectory(win32::DialogOwnerWidget(r.owner), text(r.title), fileName(r.folder));
    if (chosen.isEmpty()) return false;
    *folder = fileName(chosen);
    return true;
}
