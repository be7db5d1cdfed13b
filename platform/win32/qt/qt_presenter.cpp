// The presenter while the GUI runs: message boxes as Qt message boxes with the caption, text,
// buttons, icon and default button the caller asked for.
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "qt/qt_internal.h"
#include "user/gui_hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace {

QMessageBox::StandardButton standardButton(int id) {
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon icon(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString fromCodePage(const std::string& text) { return QString::fromStdString(CodePageToUtf8(text)); }

constexpr QChar kBreak(0x200B);  // a break opportunity of no width

// The text with break opportunities in every word wider than a line of the box, which the toolkit's
// word wrap would otherwise cut at the box's edge: after each backslash or slash (a path in Windows
// form has no break of its own), then between the characters of a piece still too wide.
QString BreakableText(const QString& text, const QFontMetrics& metrics, int lineWidth) {
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString word = text.mid(start, end - start);
        if (metrics.horizontalAdvance(word) <= lineWidth) {
            out += word;
        } else {
            qsizetype from = 0;
            while (from < word.size()) {
                qsizetype to = from;
                while (to < word.size() && word[to] != QLatin1Char('\\') && word[to] != QLatin1Char('/')) ++to;
                to = to < word.size() ? to + 1 : to;
                const QString piece = word.mid(from, to - from);
                if (metrics.horizontalAdvance(piece) <= lineWidth) {
                    out += piece;
                } else {
                    for (qsizetype i = 0; i < piece.size(); ++i) {
                        out += piece[i];
                        if (i + 1 < piece.size() && !piece[i + 1].isLowSurrogate()) out += kBreak;
                    }
                }
                if (to < word.size()) out += kBreak;
                from = to;
            }
        }
        while (end < text.size() && text[end].isSpace()) out += text[end++];
        start = end;
    }
    return out;
}

}  // namespace

std::unique_ptr<QMessageBox> win32::MakeMessageBox(const MessageBoxRequest& r) {
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(icon(r.style));
    box->setWindowTitle(fromCodePage(r.caption));
    const QString text = fromCodePage(r.text);
    box->setText(text);
    if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
        // A line of the box at its usual width: the toolkit widens it to half the screen, at most 500
        // pixels, before it wraps; less its icon and margins.
        const int lineWidth = std::max(100, std::min(box->screen()->availableGeometry().width() / 2, 500) - 100);
        const QString breakable = BreakableText(text, label->fontMetrics(), lineWidth);
        if (breakable != text) {
            box->setText(breakable);
            // What is copied out of the box is the text as asked, without the marks.
            QClipboard* clipboard = QGuiApplication::clipboard();
            QObject::connect(clipboard, &QClipboard::dataChanged, box.get(), [clipboard] {
                QString copied = clipboard->text();
                if (copied.contains(kBreak)) clipboard->setText(copied.remove(kBreak));
            });
        }
    }
    int ids[3];
    const int count = MessageBoxButtons(r.style, ids);
    const int defaultId = MessageBoxDefaultButton(r.style);
    for (int i = 0; i < count; ++i) {
        QPushButton* b = box->addButton(standardButton(ids[i]));
        if (ids[i] == defaultId) box->setDefaultButton(b);
    }
    return box;
}

namespace {

class QtPresenter : public Presenter {
public:
    int messageBox(const MessageBoxRequest& r) override {
        const std::unique_ptr<QMessageBox> box = win32::MakeMessageBox(r);
        int ids[3];
        const int count = MessageBoxButtons(r.style, ids);
        const int defaultId = MessageBoxDefaultButton(r.style);
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        if (!clicked) return count == 1 ? ids[0] : IDCANCEL;
        for (int i = 0; i < count; ++i)
            if (box->button(standardButton(ids[i])) == clicked) return ids[i];
        return defaultId;
    }
};

}  // namespace

Presenter* win32::GuiPresenter() {
    static QtPresenter presenter;
    // Offscreen runs (tests) have no one to answer a box.
    if (!QApplication::instance() || QApplication::platformName() == QLatin1String("offscreen")) return nullptr;
    return &presenter;
}
