// Cursors on screen: the standard cursors as the toolkit's shapes, a module's cursors drawn from
// their text pictures (made once per handle), no cursor while hidden.
#include "qt/qt_internal.h"
#include "user/cursor_internal.h"

#include <QBitmap>
#include <QCursor>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

Qt::CursorShape standardShape(WORD id) {
    switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

QCursor drawn(const win32::CursorPicture& picture) {
    QPixmap pixmap(picture.width, picture.height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    for (int y = 0; y < picture.height && y < static_cast<int>(picture.rows.size()); ++y) {
        const std::string& row = picture.rows[static_cast<size_t>(y)];
        for (int x = 0; x < picture.width && x < static_cast<int>(row.size()); ++x) {
            char c = row[static_cast<size_t>(x)];
            if (c == 'X' || c == '*') p.fillRect(x, y, 1, 1, Qt::black);
            else if (c == 'O') p.fillRect(x, y, 1, 1, Qt::white);
        }
    }
    p.end();
    return QCursor(pixmap, picture.hotX, picture.hotY);
}

QCursor cursorFor(HCURSOR handle) {
    static QHash<HCURSOR, QCursor> made;
    win32::CursorPicture picture;
    if (!handle || !win32::GetCursorPicture(handle, &picture)) return QCursor(Qt::BlankCursor);
    if (picture.standardId) return QCursor(standardShape(picture.standardId));
    auto it = made.find(handle);
    if (it == made.end()) it = made.insert(handle, drawn(picture));
    return *it;
}

}  // namespace

void win32::ApplyCursorTo(QWidget* widget) {
    if (!widget) return;
    widget->setCursor(cursorFor(VisibleCursor()));
}
