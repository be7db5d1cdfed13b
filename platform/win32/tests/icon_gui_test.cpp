// Icons on the standard controls with the GUI started: an SS_ICON static shows the icon its text
// names or STM_SETICON gives, and a push button shows the icon or the bitmap of BM_SETIMAGE.
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "present_fixture.h"

#include <QLabel>
#include <QPushButton>

#include <vector>

namespace {

constexpr HINSTANCE kModule = 0x7302;

class IconControls : public PresentTest {
protected:
    HWND top_ = 0;
    void SetUp() override {
        PresentTest::SetUp();
        top_ = Shown("Host");
        std::vector<DWORD> pixels(32 * 32, 0xFF0000FFu);
        RegisterIconResource(kModule, MAKEINTRESOURCE(101), 32, 32, pixels.data());
    }
    HWND make(const char* cls, const char* text, DWORD style, HINSTANCE instance = kModule) {
        HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 60, 40, top_,
                                 static_cast<HMENU>(1), instance, nullptr);
        Pump();
        return c;
    }
    template <class W>
    W* widget(HWND control) {
        return dynamic_cast<W*>(win32::NativeControlWidget(control));
    }
};

TEST_F(IconControls, StaticIcon_ShowsTheIconItsTextNames) {
    HWND s = make("Static", "#101", SS_ICON);
    HICON icon = static_cast<HICON>(SendMessageA(s, STM_GETICON, 0, 0));
    EXPECT_EQ(icon, LoadIconA(kModule, MAKEINTRESOURCE(101)));
    auto* label = widget<QLabel>(s);
    ASSERT_NE(label, nullptr);
    QPixmap shown = label->pixmap();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(32, 32));
    EXPECT_EQ(shown.toImage().pixel(5, 5), 0xFF0000FFu);
}

TEST_F(IconControls, StaticIcon_SetIconReplacesThePicture) {
    HWND s = make("Static", "", SS_ICON);
    EXPECT_EQ(SendMessageA(s, STM_GETICON, 0, 0), 0);
    HICON hand = LoadIconA(0, IDI_HAND);
    EXPECT_EQ(SendMessageA(s, STM_SETICON, hand, 0), 0) << "no icon before";
    Pump();
    auto* label = widget<QLabel>(s);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->pixmap().isNull());
    HICON mine = LoadIconA(kModule, MAKEINTRESOURCE(101));
    EXPECT_EQ(static_cast<HICON>(SendMessageA(s, STM_SETIMAGE, IMAGE_ICON, mine)), hand);
    Pump();
    EXPECT_EQ(label->pixmap().toImage().pixel(5, 5), 0xFF0000FFu);
}

TEST_F(IconControls, Button_ShowsTheIconOfSetImage) {
    HWND b = make("Button", "Go", BS_PUSHBUTTON | BS_ICON);
    auto* button = widget<QPushButton>(b);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->icon().isNull());
    EXPECT_EQ(button->text(), QString("Go"));
    HICON icon = LoadIconA(kModule, MAKEINTRESOURCE(101));
    EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, IMAGE_ICON, icon), 0);
    Pump();
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(button->text().isEmpty()) << "BS_ICON shows the icon alone";
    EXPECT_EQ(static_cast<HICON>(SendMessageA(b, BM_GETIMAGE, IMAGE_ICON, 0)), icon);
}

TEST_F(IconControls, Button_ShowsTheBitmapOfSetImage_AloneWithBsBitmap) {
    HWND b = make("Button", "&Next >>", BS_PUSHBUTTON | BS_BITMAP);
    auto* button = widget<QPushButton>(b);
    ASSERT_NE(button, nullptr);
    HDC screen = GetDC(0);
    HBITMAP picture = CreateCompatibleBitmap(screen, 20, 12);
    ReleaseDC(0, screen);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, picture);
    RECT all{0, 0, 20, 12};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc, &all, green);
    DeleteObject(green);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, picture), 0);
    Pump();
    ASSERT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->iconSize(), QSize(20, 12));
    EXPECT_EQ(button->icon().pixmap(QSize(20, 12)).toImage().pixelColor(5, 5), QColor(0, 200, 0));
    EXPECT_TRUE(button->text().isEmpty()) << "BS_BITMAP shows the bitmap alone";
    EXPECT_EQ(static_cast<HBITMAP>(SendMessageA(b, BM_GETIMAGE, IMAGE_BITMAP, 0)), picture);
    EXPECT_EQ(SendMessageA(b, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    DestroyWindow(b);
    DeleteObject(picture);
}

}  // namespace
