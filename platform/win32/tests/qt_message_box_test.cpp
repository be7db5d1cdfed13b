// The toolkit's message box as the presenter makes it for a request (shown, not run): a word wider
// than the box, such as a long path, is broken over lines inside it instead of being cut at its edge,
// and the box's text is copied as it was asked.
#include "present_fixture.h"

#include "platform/win32/presenter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class QtMessageBoxTest : public PresentTest {};

// The rows and the rightmost column of a widget's drawing that are darker than its background.
struct Ink {
    int top = -1, bottom = -1, right = -1;
};

Ink InkOf(QWidget& widget) {
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int background = qGray(widget.palette().color(widget.backgroundRole()).rgb());
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) + 60 > background) continue;
            ink.right = std::max(ink.right, x);
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
        }
    return ink;
}

// A path of Windows form (its backslashes give no line break) and a word without any separator.
TEST_F(QtMessageBoxTest, AWordWiderThanTheBoxIsBrokenOverLinesInsideIt) {
    std::string path = "C:\\home\\user";
    while (path.size() < 320) path += "\\Organisations_of_the_north_depot";
    path += "\\Order.org";
    const std::string words[] = {path, std::string(200, 'W')};
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        MessageBoxRequest request;
        request.caption = "Procyra";
        request.text = "The organization file cannot be found:\n" + word;
        request.style = MB_OK | MB_ICONEXCLAMATION;
        const std::unique_ptr<QMessageBox> box = win32::MakeMessageBox(request);
        box->show();
        Pump();
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_TRUE(label);
        const int screenWidth = box->screen()->availableGeometry().width();
        ASSERT_GT(label->fontMetrics().horizontalAdvance(QString::fromStdString(word)), screenWidth)
            << "the word must not fit on one line of the screen";
        EXPECT_LE(box->width(), screenWidth);
        EXPECT_LE(label->geometry().right(), box->contentsRect().right());
        const Ink ink = InkOf(*label);
        // The first line, then the word over two lines at least: one line of it means it was cut.
        EXPECT_GE(ink.bottom - ink.top + 1, 3 * label->fontMetrics().ascent()) << label->width() << "x" << label->height();
        EXPECT_LT(ink.right, label->width() - 2) << "the text reaches the label's edge";
        box->hide();
    }
}

// Text selected in the box and copied is the text as the caller gave it: no mark of where it may
// break (a path copied from the box is the path).
TEST_F(QtMessageBoxTest, CopiedTextIsTheTextAsAsked) {
    const std::string word = "C:\\" + std::string(300, 'x') + "\\Order.org";
    MessageBoxRequest request;
    request.caption = "Procyra";
    request.text = "Cannot open " + word;
    request.style = MB_OK;
    const std::unique_ptr<QMessageBox> box = win32::MakeMessageBox(request);
    box->show();
    Pump();
    auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_TRUE(label);
    ASSERT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    QGuiApplication::clipboard()->clear();
    label->setSelection(0, static_cast<int>(label->text().size()));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "c");
    QCoreApplication::sendEvent(label, &press);
    Pump();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), request.text);
    box->hide();
}

}  // namespace
