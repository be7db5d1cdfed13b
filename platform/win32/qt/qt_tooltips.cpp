// The tooltip control's appearance while the GUI runs: the toolkit's tooltip at the point given.
// With a maximum width the text is wrapped to it at blanks and keeps its line breaks; without one
// it shows on one line.
#include "qt/qt_internal.h"

#include "comctl/commctrl_bars_internal.h"

#include <QApplication>
#include <QFontMetrics>
#include <QToolTip>

namespace win32 {

namespace {

HWND g_showing = 0;  // the tooltip control whose text the toolkit shows

bool guiRunning() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QStringList wrapped(const QString& text, int maxWidth) {
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (maxWidth < 0) return {normalised.replace(QLatin1Char('\n'), QLatin1Char(' '))};
    QFontMetrics metrics(QToolTip::font());
    QStringList lines;
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > maxWidth) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }
    return lines;
}

}  // namespace

void ShowToolkitToolTip(HWND tooltip, const std::string& text, POINT screen, int maxWidth) {
    if (!guiRunning()) return;
    QStringList lines = wrapped(ControlTextToQt(text), maxWidth);
    for (QString& line : lines) line = line.toHtmlEscaped();
    QString html = QLatin1String("<p style='white-space:pre'>") + lines.join(QLatin1String("<br>")) +
                   QLatin1String("</p>");
    g_showing = tooltip;
    // Below the mouse pointer, as the system shows tips.
    QToolTip::showText(QPoint(screen.x, screen.y + 16), html);
}

void HideToolkitToolTip(HWND tooltip) {
    if (!guiRunning() || tooltip != g_showing) return;
    g_showing = 0;
    QToolTip::hideText();
}

}  // namespace win32
