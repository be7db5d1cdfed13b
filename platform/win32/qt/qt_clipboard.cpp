// The system clipboard through Qt: what the clipboard offers becomes mime data (text, an image, and
// each registered format as "application/x-procyra-<name>"), marked with a token of this process so
// its own content is told from another program's. Without a GUI application there is no system
// clipboard and every call does nothing.
#include "user/clipboard_internal.h"

#include "gdi/gdi_internal.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <unistd.h>

namespace win32 {
namespace {

constexpr const char* kSourceMarker = "application/x-procyra.clipboard-source";

struct Bridge {
    const QCoreApplication* connectedTo = nullptr;
    uint64_t changes = 0;
    const QMimeData* lastSeen = nullptr;
    QByteArray token;  // of the content published last; empty when none
    uint64_t serial = 0;
};

Bridge& bridge() {
    static Bridge b;
    return b;
}

QClipboard* systemClipboard() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return nullptr;
    QClipboard* cb = QGuiApplication::clipboard();
    Bridge& b = bridge();
    if (cb && b.connectedTo != app) {
        b.connectedTo = app;
        b.lastSeen = nullptr;
        QObject::connect(cb, &QClipboard::dataChanged, app, [] { ++bridge().changes; });
    }
    return cb;
}

bool isOurs(const QMimeData* mime) {
    const Bridge& b = bridge();
    return mime && !b.token.isEmpty() && mime->data(kSourceMarker) == b.token;
}

HGLOBAL blockOf(const void* bytes, size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!h) return 0;
    if (void* p = GlobalLock(h)) {
        if (size) std::memcpy(p, bytes, size);
        GlobalUnlock(h);
    }
    return h;
}

}  // namespace

bool SystemClipboardAvailable() { return systemClipboard() != nullptr; }

SystemClipboardState PeekSystemClipboard() {
    SystemClipboardState s;
    QClipboard* cb = systemClipboard();
    if (!cb) return s;
    Bridge& b = bridge();
    const QMimeData* mime = cb->mimeData();
    if (mime != b.lastSeen) {
        b.lastSeen = mime;
        ++b.changes;
    }
    s.change = b.changes;
    s.ours = isOurs(mime);
    return s;
}

void PublishToSystemClipboard(const ClipboardOffer& offer) {
    QClipboard* cb = systemClipboard();
    if (!cb) return;
    Bridge& b = bridge();
    auto* mime = new QMimeData;
    if (offer.hasText) mime->setText(QString::fromStdString(offer.text));
    if (offer.bitmap) {
        QImage image = ImageOfBitmap(offer.bitmap);
        if (!image.isNull()) mime->setImageData(image);
    }
    for (const auto& [name, bytes] : offer.registered)
        mime->setData(QString::fromStdString(MimeTypeOfFormatName(name)), QByteArray::fromStdString(bytes));
    b.token = QByteArray::number(static_cast<qlonglong>(getpid())) + ':' + QByteArray::number(++b.serial);
    mime->setData(kSourceMarker, b.token);
    cb->setMimeData(mime);
    PeekSystemClipboard();
}

std::vector<SystemFormat> SystemClipboardFormats() {
    std::vector<SystemFormat> out;
    QClipboard* cb = systemClipboard();
    const QMimeData* mime = cb ? cb->mimeData() : nullptr;
    if (!mime) return out;
    if (mime->hasText()) {
        out.push_back({CF_TEXT, "text/plain"});
        out.push_back({CF_UNICODETEXT, "text/plain"});
    }
    if (mime->hasImage()) out.push_back({CF_BITMAP, "image"});
    for (const QString& type : mime->formats()) {
        std::string name;
        if (!FormatNameOfMimeType(type.toStdString(), &name)) continue;
        if (UINT format = RegisterClipboardFormatA(name.c_str())) out.push_back({format, type.toStdString()});
    }
    return out;
}

HANDLE RenderSystemFormat(const SystemFormat& format) {
    QClipboard* cb = systemClipboard();
    const QMimeData* mime = cb ? cb->mimeData() : nullptr;
    if (!mime) return 0;
    switch (format.format) {
    case CF_TEXT: {
        if (!mime->hasText()) return 0;
        std::string text = Utf8ToCodePage(WindowsLineEnds(mime->text().toStdString()));
        return blockOf(text.c_str(), text.size() + 1);
    }
    case CF_UNICODETEXT: {
        if (!mime->hasText()) return 0;
        std::u16string text = QString::fromStdString(WindowsLineEnds(mime->text().toStdString())).toStdU16String();
        return blockOf(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    }
    case CF_BITMAP: {
        if (!mime->hasImage()) return 0;
        QImage image = qvariant_cast<QImage>(mime->imageData());
        if (image.isNull()) return 0;
        return NewBitmap(image.convertToFormat(QImage::Format_RGB32), 32);
    }
    default: {
        QString type = QString::fromStdString(format.mimeType);
        if (!mime->hasFormat(type)) return 0;
        QByteArray bytes = mime->data(type);
        return blockOf(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    }
}

void WithdrawFromSystemClipboard() {
    QClipboard* cb = systemClipboard();
    if (cb && isOurs(cb->mimeData())) cb->clear();
    bridge().token.clear();
}

}  // namespace win32
