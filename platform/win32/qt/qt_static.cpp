// Native widget of the "Static" class: a QLabel showing the text (its '&' prefixes taken out unless
// SS_NOPREFIX), aligned and wrapped as the style says, the frames and filled rectangles, and the
// bitmap of SS_BITMAP (a copy of its pixels). Clicks reach the control with SS_NOTIFY only.
#include "qt/qt_internal.h"

#include "gdi/gdi_internal.h"
#include "gdi/icons_internal.h"
#include "platform/win32/gdi.h"
#include "user/control_internal.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace win32 {

namespace {

// Turns "&File" into "File" and "A&&B" into "A&B"; a lone '&' at the end is dropped.
QString withoutPrefixes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Step past the prefix so that the next character is taken literally, even if it is
        // another '&'.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        else if (text[i] == '&') continue;
        out += text[i];
    }
    return ControlTextToQt(out);
}

class StaticLabel : public QLabel, public NativeControl {
public:
    // Plain text keeps QLabel from treating control text that looks like markup as rich text.
    StaticLabel(HWND hwnd, QWidget* parent) : QLabel(parent), hwnd_(hwnd) { setTextFormat(Qt::PlainText); }

    // Reads everything anew from the control, so it can be repeated after any change. Bitmap, icon
    // and frame types return early, before the text is handled.
    void syncFromState() override {
        if (!IsWindow(hwnd_)) return;
        DWORD style = StyleOf(hwnd_);
        DWORD type = style & SS_TYPEMASK;
        // Without SS_NOTIFY the label lets mouse events through to what lies beneath, so the
        // handlers below are not reached.
        setAttribute(Qt::WA_TransparentForMouseEvents, !(style & SS_NOTIFY));
        setEnabled(IsWindowEnabled(hwnd_));
        setFrameStyle(frameFor(type, style));
        fillFor(type);
        if (type == SS_BITMAP) {
            QImage image = ImageOfBitmap(static_cast<HBITMAP>(SendMessageA(hwnd_, STM_GETIMAGE, IMAGE_BITMAP, 0)));
            setPixmap(QPixmap::fromImage(image));
            return;
        }
        if (type == SS_ICON) {
            // ---- icons: the icon of STM_SETICON / STM_SETIMAGE, at its own size ----
            QImage image = IconImage(static_cast<HICON>(SendMessageA(hwnd_, STM_GETICON, 0, 0)));
            setPixmap(QPixmap::fromImage(image));
            setAlignment((style & SS_CENTERIMAGE) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
            return;
        }
        if (isFrameOrRect(type)) {
            // Frames and rectangles show no caption, even if the window has a text.
            setText(QString());
            return;
        }
        char text[1024];
        // The buffer bounds the text: at most 1023 bytes and the terminator are fetched.
        GetWindowTextA(hwnd_, text, sizeof text);
        setText((style & SS_NOPREFIX) ? ControlTextToQt(text) : withoutPrefixes(text));
        Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        setAlignment(h | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
        // SS_SIMPLE and SS_LEFTNOWORDWRAP also get here but stay unwrapped.
        setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    }

protected:
    // Only the left button is reported; the flag tells a double click from a single one.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) StaticUserClicked(hwnd_, false);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) StaticUserClicked(hwnd_, true);
    }

private:
    static bool isFrameOrRect(DWORD type) {
        // Relies on the style values being consecutive: black, gray and white rectangles then
        // frames form one run, the three etched styles another.
        return (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME);
    }
    static int frameFor(DWORD type, DWORD style) {
        switch (type) {
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: return QFrame::Box | QFrame::Plain;
        case SS_ETCHEDFRAME: return QFrame::Box | QFrame::Sunken;
        case SS_ETCHEDHORZ: return QFrame::HLine | QFrame::Sunken;
        case SS_ETCHEDVERT: return QFrame::VLine | QFrame::Sunken;
        // SS_SUNKEN matters only for types that have no frame of their own.
        default: return (style & SS_SUNKEN) ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame;
        }
    }
    // Colors the solid rectangles and plain frames; every other type returns with the palette
    // untouched.
    void fillFor(DWORD type) {
        QColor color;
        switch (type) {
        case SS_BLACKRECT:
        case SS_BLACKFRAME: color = Qt::black; break;
        case SS_GRAYRECT:
        case SS_GRAYFRAME: color = Qt::gray; break;
        case SS_WHITERECT:
        case SS_WHITEFRAME: color = Qt::white; break;
        default: return;
        }
        QPalette p = palette();
        // A plain frame is drawn in the WindowText color, so this tints the border.
        p.setColor(QPalette::WindowText, color);
        bool rect = type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT;
        if (rect) p.setColor(QPalette::Window, color);
        setPalette(p);
        // Only the rectangles paint their background; a frame stays open inside.
        setAutoFillBackground(rect);
    }

    HWND hwnd_;
};

QWidget* createStaticWidget(HWND hwnd, QWidget* parent) {
    auto* w = new StaticLabel(hwnd, parent);
    DWORD type = StyleOf(hwnd) & SS_TYPEMASK;
    // Text types are tracked with WM_CTLCOLORSTATIC, while images, frames and rectangles pass 0
    // for the color message.
    bool colored = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                   type == SS_LEFTNOWORDWRAP;
    TrackNativeControl(hwnd, w, w, colored ? WM_CTLCOLORSTATIC : 0);
    // The first sync gives the new label its content; the constructor sets only the text format.
    w->syncFromState();
    return w;
}

// Constructed during static initialization, this ties the class name to the function that creates
// its widget.
const NativeWidgetRegistration kStaticWidgets(kStaticClass, createStaticWidget);

}  // namespace

}  // namespace win32
