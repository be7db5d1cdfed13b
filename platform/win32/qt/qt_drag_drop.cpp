// The toolkit's drag events on a window's client area, turned into the drop target's steps: the
// dragged mime data becomes DropData (text as CF_TEXT in the code page with "\r\n", each registered
// format by its MIME type), and the effect the target answers accepts or refuses the toolkit's drop.
// Without a drop target, local files dragged over a window that accepts files (or has a parent that
// does) are taken as a copy and dropped as WM_DROPFILES.
#include "qt/qt_internal.h"
#include "user/clipboard_internal.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <string>
#include <vector>

namespace {

DropData dropDataOf(const QMimeData* mime) {
    DropData data;
    if (!mime) return data;
    if (mime->hasText()) {
        const std::string text = Utf8ToCodePage(win32::WindowsLineEnds(mime->text().toStdString()));
        data.SetData(CF_TEXT, text.c_str(), text.size() + 1);
    }
    for (const QString& type : mime->formats()) {
        std::string name;
        if (!win32::FormatNameOfMimeType(type.toStdString(), &name)) continue;
        if (UINT format = RegisterClipboardFormatA(name.c_str())) {
            const QByteArray bytes = mime->data(type);
            data.SetData(format, bytes.constData(), static_cast<size_t>(bytes.size()));
        }
    }
    return data;
}

DWORD keyStateOf(const QDropEvent* e) {
    DWORD keys = 0;
    const Qt::MouseButtons buttons = e->buttons();
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

void answer(QDropEvent* e, DWORD effect) {
    if (effect == DROPEFFECT_NONE) {
        e->ignore();
        return;
    }
    e->setDropAction(effect & DROPEFFECT_MOVE ? Qt::MoveAction : effect & DROPEFFECT_LINK ? Qt::LinkAction : Qt::CopyAction);
    e->accept();
}

// The local files a drag carries, in the code page; other addresses are no files.
std::vector<std::string> localFilesOf(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths.push_back(Utf8ToCodePage(url.toLocalFile().toStdString()));
    return paths;
}

void deliverFileDrag(HWND hwnd, QEvent* event) {
    if (event->type() == QEvent::DragLeave) {
        event->accept();
        return;
    }
    auto* e = static_cast<QDropEvent*>(event);
    const std::vector<std::string> paths = localFilesOf(e->mimeData());
    if (paths.empty()) {
        e->ignore();
        return;
    }
    if (event->type() == QEvent::Drop) {
        const QPoint at = e->position().toPoint();
        if (!DropFilesOnWindow(hwnd, paths, POINT{at.x(), at.y()})) {
            e->ignore();
            return;
        }
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

}  // namespace

void win32::DeliverDragEvent(HWND hwnd, QEvent* event) {
    if (IsWindow(hwnd) && !DropTargetOf(hwnd) && FileDropReceiver(hwnd)) {
        deliverFileDrag(hwnd, event);
        return;
    }
    if (!IsWindow(hwnd) || !DropTargetOf(hwnd)) {
        event->ignore();
        return;
    }
    if (event->type() == QEvent::DragLeave) {
        DragLeaveWindow(hwnd);
        event->accept();
        return;
    }
    auto* e = static_cast<QDropEvent*>(event);
    const QPoint at = e->position().toPoint();
    const POINT client{at.x(), at.y()};
    DropData data = dropDataOf(e->mimeData());
    switch (event->type()) {
    case QEvent::DragEnter: answer(e, DragEnterWindow(hwnd, &data, keyStateOf(e), client)); break;
    case QEvent::DragMove: answer(e, DragOverWindow(hwnd, &data, keyStateOf(e), client)); break;
    case QEvent::Drop: answer(e, DropOnWindow(hwnd, &data, keyStateOf(e), client)); break;
    default: event->ignore(); break;
    }
}

// The drag that a window starts: each format of the data under its MIME type (text as text), run
// by the toolkit until the drop or its end.
DWORD win32::RunQtDrag(HWND source, const DropData* data, DWORD allowedEffects) {
    QWidget* widget = WidgetOf(source);
    if (!widget || !data) return DROPEFFECT_NONE;
    auto* mime = new QMimeData;
    for (UINT format : data->Formats()) {
        const std::string bytes = data->GetBytes(format);
        if (format == CF_TEXT) {
            mime->setText(QString::fromStdString(CodePageToUtf8(bytes.c_str())));
            continue;
        }
        char name[256] = {};
        if (GetClipboardFormatNameA(format, name, sizeof name) <= 0) continue;
        mime->setData(QString::fromStdString(MimeTypeOfFormatName(name)), QByteArray(bytes.data(), static_cast<int>(bytes.size())));
    }
    auto* drag = new QDrag(widget);
    drag->setMimeData(mime);
    Qt::DropActions actions;
    if (allowedEffects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
    if (allowedEffects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
    if (allowedEffects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
    switch (drag->exec(actions, Qt::CopyAction)) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
    }
}
