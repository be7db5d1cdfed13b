// The pictures of the stock icons: while the GUI runs, the desktop style's message icons (the
// application and Windows logo icons are always glyphs); without it, simple glyphs painted here:
// a window, a red stop sign, a blue question, a yellow warning triangle, a blue information sign
// and four coloured panes.
#include "gdi/icons_internal.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QThread>

namespace win32 {

namespace {

constexpr WORD kApplication = 32512;
constexpr WORD kHand = 32513;
constexpr WORD kQuestion = 32514;
constexpr WORD kExclamation = 32515;
constexpr WORD kAsterisk = 32516;
constexpr WORD kWinLogo = 32517;

// Shapes on a 32-unit square, scaled to the size asked for.
void paintGlyph(QPainter& p, WORD id) {
    p.setPen(Qt::NoPen);
    const QColor white(255, 255, 255);
    switch (id) {
    case kApplication:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(white);
        p.drawRect(QRectF(2.5, 4.5, 27, 23));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 128));
        p.drawRect(QRectF(3, 5, 26, 5));
        break;
    case kHand: {
        p.setBrush(QColor(204, 0, 0));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        QPen cross(white, 4, Qt::SolidLine, Qt::RoundCap);
        p.setPen(cross);
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
        break;
    }
    case kQuestion: {
        p.setBrush(QColor(0, 84, 166));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        QPainterPath hook;
        hook.moveTo(11, 12);
        hook.cubicTo(11, 5, 21, 5, 21, 12);
        hook.cubicTo(21, 16, 16, 16, 16, 20);
        p.setPen(QPen(white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(hook);
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawEllipse(QRectF(14, 23, 4, 4));
        break;
    }
    case kExclamation: {
        QPainterPath triangle;
        triangle.moveTo(16, 2);
        triangle.lineTo(31, 29);
        triangle.lineTo(1, 29);
        triangle.closeSubpath();
        p.setBrush(QColor(255, 204, 0));
        p.setPen(QPen(Qt::black, 1));
        p.drawPath(triangle);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(14.5, 10, 3, 11));
        p.drawEllipse(QRectF(14, 23, 4, 4));
        break;
    }
    case kAsterisk:
        p.setBrush(QColor(0, 84, 166));
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setBrush(white);
        p.drawEllipse(QRectF(14, 6, 4, 4));
        p.drawRect(QRectF(14, 12, 4, 14));
        break;
    case kWinLogo:
        p.setBrush(QColor(230, 60, 30));
        p.drawRect(QRectF(3, 3, 12, 12));
        p.setBrush(QColor(60, 170, 40));
        p.drawRect(QRectF(17, 3, 12, 12));
        p.setBrush(QColor(30, 110, 220));
        p.drawRect(QRectF(3, 17, 12, 12));
        p.setBrush(QColor(250, 190, 0));
        p.drawRect(QRectF(17, 17, 12, 12));
        break;
    default: break;
    }
}

bool isStock(WORD id) { return id >= kApplication && id <= kWinLogo; }

}  // namespace

QImage StockIconGlyph(WORD id, int size) {
    if (!isStock(id) || size <= 0) return QImage();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    paintGlyph(p, id);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage StockIconImage(WORD id, int size) {
    if (!isStock(id) || size <= 0) return QImage();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The style belongs to the GUI thread; elsewhere (and without a GUI) the glyph stands in.
    if (app && QThread::currentThread() == app->thread() && id != kApplication && id != kWinLogo) {
        QStyle::StandardPixmap which = id == kHand       ? QStyle::SP_MessageBoxCritical
                                       : id == kQuestion ? QStyle::SP_MessageBoxQuestion
                                       : id == kExclamation ? QStyle::SP_MessageBoxWarning
                                                            : QStyle::SP_MessageBoxInformation;
        QIcon icon = QApplication::style()->standardIcon(which);
        QImage image = icon.pixmap(QSize(size, size)).toImage();
        if (!image.isNull()) {
            if (image.size() != QSize(size, size))
                image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            return image.convertToFormat(QImage::Format_ARGB32);
        }
    }
    return StockIconGlyph(id, size);
}

}  // namespace win32
