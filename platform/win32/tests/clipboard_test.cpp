// The clipboard: ownership of the blocks put on it, who may open it, registered formats, text in the
// active code page with its UTF-16 form, bitmaps, and the system clipboard through Qt (the offscreen
// platform keeps a clipboard inside the process, which stands in here for the system's: what another
// program or a second instance puts there is set directly as mime data).
#include "gdi_fixture.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/strings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <string>

namespace {

class Clipboard : public GdiTest {
protected:
    void SetUp() override {
        GdiTest::SetUp();
        QGuiApplication::clipboard()->clear();
        a_ = window([](HDC, const PAINTSTRUCT&) {}, 0, 0, 10, 10, 0, 0);
        b_ = window([](HDC, const PAINTSTRUCT&) {}, 0, 0, 10, 10, 0, 0);
    }
    void TearDown() override {
        while (CloseClipboard()) {
        }
        QGuiApplication::clipboard()->clear();
        GdiTest::TearDown();
    }

    static HGLOBAL block(const std::string& bytes) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        return h;
    }
    static std::string bytesOf(HANDLE h) {
        const char* p = static_cast<const char*>(GlobalLock(h));
        std::string out(p, GlobalSize(h));
        GlobalUnlock(h);
        return out;
    }
    // Puts formats on the clipboard for window a_ as a program does.
    void put(std::initializer_list<std::pair<UINT, std::string>> items) {
        ASSERT_TRUE(OpenClipboard(a_));
        ASSERT_TRUE(EmptyClipboard());
        for (const auto& [format, bytes] : items) ASSERT_NE(SetClipboardData(format, block(bytes)), 0u);
        ASSERT_TRUE(CloseClipboard());
    }
    // Reads a format as window b_ does; "<none>" when it is absent.
    std::string take(UINT format) {
        EXPECT_TRUE(OpenClipboard(b_));
        HANDLE h = GetClipboardData(format);
        std::string out = h ? bytesOf(h) : "<none>";
        CloseClipboard();
        return out;
    }
    // Another program (or a second instance) fills the system clipboard.
    static void foreign(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

    HWND a_ = 0;
    HWND b_ = 0;
};

std::string withNul(const char* s) { return std::string(s, std::strlen(s) + 1); }

TEST_F(Clipboard, RegisterFormat_SameNameSameNumber) {
    UINT node = RegisterClipboardFormatA("Node Object");
    EXPECT_GE(node, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("node object"), node);
    UINT other = RegisterClipboardFormatA("Other Format");
    EXPECT_GE(other, 0xC000u);
    EXPECT_NE(other, node);
    char name[64];
    EXPECT_EQ(GetClipboardFormatNameA(node, name, sizeof name), 11);
    EXPECT_STREQ(name, "Node Object");
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
    EXPECT_EQ(RegisterClipboardFormatA(nullptr), 0u);
    EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);
}

TEST_F(Clipboard, PrivateFormat_RoundTripsBytesInProcess) {
    UINT node = RegisterClipboardFormatA("Node Object");
    std::string record("\x02\x00\x00\x00\x07\x00\xFF\x00tail", 12);
    put({{node, record}});
    EXPECT_TRUE(IsClipboardFormatAvailable(node));
    EXPECT_EQ(take(node), record);
    EXPECT_EQ(take(node), record);  // the clipboard keeps its block: it can be read again
    EXPECT_EQ(GetClipboardOwner(), a_);
}

TEST_F(Clipboard, PrivateFormat_OfferedAsMimeDataAndReadFromASecondInstance) {
    UINT node = RegisterClipboardFormatA("Node Object");
    std::string record("\x01\x00\x00\x00\x05\x00", 6);
    put({{node, record}, {CF_TEXT, withNul("Box\r\nfirst text")}});
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(offered->data("application/x-procyra-Node Object").toStdString(), record);
    EXPECT_EQ(offered->text().toStdString(), "Box\nfirst text");

    // Another instance copies its own objects: this process reads them and no longer owns the clipboard.
    std::string theirs("\x01\x00\x00\x00\x09\x00", 6);
    auto* data = new QMimeData;
    data->setData("application/x-procyra-Node Object", QByteArray::fromStdString(theirs));
    foreign(data);
    EXPECT_TRUE(IsClipboardFormatAvailable(node));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardOwner(), 0u);
    EXPECT_EQ(take(node), theirs);
}

TEST_F(Clipboard, Text_ConvertedBetweenCodePageAndSystemText) {
    // CF_TEXT in code page 1252 ("Grüße", the euro sign), "\r\n" lines.
    put({{CF_TEXT, withNul("Gr\xFC\xDF" "e \x80\r\nline")}});
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Grüße €\nline");
    std::string wide = take(CF_UNICODETEXT);
    std::u16string expected = u"Grüße €\r\nline";
    ASSERT_EQ(wide.size(), (expected.size() + 1) * 2);
    EXPECT_EQ(std::memcmp(wide.data(), expected.c_str(), wide.size()), 0);

    // Text another program put there: lines end in "\r\n", characters outside the code page become '?'.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Ĉu €5\nok"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(take(CF_TEXT), withNul("?u \x80" "5\r\nok"));
}

TEST_F(Clipboard, UnicodeTextPut_GivesCodePageText) {
    std::u16string text = u"Stra\u00DFe";
    put({{CF_UNICODETEXT, std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2)}});
    EXPECT_EQ(take(CF_TEXT), withNul("Stra\xDF" "e"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Straße");
}

TEST_F(Clipboard, AbsentFormat_ReadsAsNull) {
    put({{CF_TEXT, withNul("only text")}});
    UINT node = RegisterClipboardFormatA("Node Object");
    EXPECT_FALSE(IsClipboardFormatAvailable(node));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_EQ(take(node), "<none>");
    EXPECT_EQ(take(CF_LOCALE), "<none>");
    EXPECT_EQ(take(0), "<none>");
}

TEST_F(Clipboard, Locale_IsAFourByteBlock) {
    std::string lcid("\x09\x04\x00\x00", 4);
    put({{CF_TEXT, withNul("x")}, {CF_LOCALE, lcid}});
    EXPECT_EQ(take(CF_LOCALE), lcid);
}

TEST_F(Clipboard, Formats_EnumeratedInTheOrderPut) {
    UINT node = RegisterClipboardFormatA("Node Object");
    put({{node, "n"}, {CF_TEXT, withNul("t")}, {CF_LOCALE, std::string(4, '\0')}});
    EXPECT_EQ(CountClipboardFormats(), 4);  // and CF_UNICODETEXT made from the text
    EXPECT_EQ(EnumClipboardFormats(0), 0u);  // not open
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    ASSERT_TRUE(OpenClipboard(b_));
    std::vector<UINT> seen;
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) seen.push_back(f);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(seen, (std::vector<UINT>{node, CF_TEXT, CF_LOCALE, CF_UNICODETEXT}));
    CloseClipboard();
}

TEST_F(Clipboard, Open_HeldByOneWindowAtATime) {
    ASSERT_TRUE(OpenClipboard(a_));
    EXPECT_TRUE(OpenClipboard(a_));  // the holder may open it again
    EXPECT_FALSE(OpenClipboard(b_));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(OpenClipboard(0));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_TRUE(OpenClipboard(b_));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), b_);
    EXPECT_FALSE(OpenClipboard(0xDEAD));  // not a window

    // A window that goes while holding the clipboard open releases it.
    ASSERT_TRUE(OpenClipboard(a_));
    DestroyWindow(a_);
    EXPECT_TRUE(OpenClipboard(b_));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(Clipboard, Calls_RefusedWhileClosed) {
    HGLOBAL h = block("data");
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), 0u);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_EQ(GlobalSize(h), 4u);  // still the caller's
    EXPECT_EQ(GetClipboardData(CF_TEXT), 0u);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    GlobalFree(h);
}

TEST_F(Clipboard, SetData_TakesOwnershipAndFreesReplacedBlocks) {
    ASSERT_TRUE(OpenClipboard(a_));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL first = block(withNul("first"));
    HGLOBAL second = block(withNul("second"));
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);
    EXPECT_EQ(GlobalFlags(first), GMEM_INVALID_HANDLE);  // replaced: freed by the clipboard
    EXPECT_EQ(SetClipboardData(CF_TEXT, 0xBAD), 0u);      // not a block: refused
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, block("x")), 0u);  // not a bitmap
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalFlags(second), GMEM_INVALID_HANDLE);
    CloseClipboard();

    // Emptied while open for no window, the clipboard takes data and has no owner.
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_NE(SetClipboardData(CF_TEXT, block(withNul("task"))), 0u);
    CloseClipboard();
    EXPECT_EQ(GetClipboardOwner(), 0u);
    EXPECT_EQ(take(CF_TEXT), withNul("task"));
}

TEST_F(Clipboard, Bitmap_OfferedAsImageAndReadBack) {
    HDC dc = canvas(8, 6);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 6);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 8, 6};
    FillRect(mem, &all, red);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(red);

    ASSERT_TRUE(OpenClipboard(a_));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
    CloseClipboard();
    QImage offered = QGuiApplication::clipboard()->image();
    ASSERT_EQ(offered.size(), QSize(8, 6));
    EXPECT_EQ(offered.pixel(3, 3) & 0xFFFFFFu, 0xFF0000u);

    QImage blue(5, 4, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    QGuiApplication::clipboard()->setImage(blue);
    ASSERT_TRUE(OpenClipboard(b_));
    EXPECT_EQ(GetObjectType(bitmap), 0u);  // ours was freed when the other content came
    HBITMAP got = GetClipboardData(CF_BITMAP);
    ASSERT_NE(got, 0u);
    BITMAP info;
    ASSERT_EQ(GetObjectA(got, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 4);
    HDC reader = CreateCompatibleDC(0);
    old = SelectObject(reader, got);
    EXPECT_EQ(GetPixel(reader, 2, 2), kBlue);
    SelectObject(reader, old);
    DeleteDC(reader);
    CloseClipboard();
}

TEST_F(Clipboard, EditControl_CopiesAndPastesThroughTheClipboard) {
    HWND edit = CreateWindowExA(0, "Edit", "copy me", WS_CHILD | ES_MULTILINE, 0, 0, 100, 20, a_, 0, 0, nullptr);
    SendMessageA(edit, EM_SETSEL, 0, 4);
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ(take(CF_TEXT), withNul("copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "copy");

    QGuiApplication::clipboard()->setText(QString::fromUtf8("from\nelsewhere"));
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_PASTE, 0, 0);
    char text[64];
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "from\r\nelsewhere");
}

}  // namespace
