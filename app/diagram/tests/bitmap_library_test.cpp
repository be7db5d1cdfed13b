// The bitmap library: icon import and its checks, pages, the owner's protocol and deletion of a
// picture that a phi type uses.
#include "app/diagram/model/shape_pictures.h"
#include "app/diagram/tests/diagram_fixture.h"

#include "app/diagram/bitmap_library.h"
#include "app/store/repository.h"
#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/cursor.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct IconImage {
    uint8_t width, colours;
    uint16_t bitCount;
};

// An icon file of the images, each filled with colour index 9 (red) and its first pixel (bottom
// row) transparent.
std::vector<uint8_t> MakeIcon(const std::vector<IconImage>& images) {
    std::vector<uint8_t> f(6 + 16 * images.size(), 0);
    bytes::store_u16(f.data(), 2, 1);
    bytes::store_u16(f.data(), 4, static_cast<uint16_t>(images.size()));
    for (size_t k = 0; k < images.size(); ++k) {
        const IconImage& im = images[k];
        const size_t table = im.bitCount == 1 ? 8 : 64, colour = im.bitCount == 1 ? 128 : 512;
        std::vector<uint8_t> body(40 + table + colour + 128, 0);
        bytes::store_u32(body.data(), 0, 40);
        bytes::store_i32(body.data(), 4, im.width);
        bytes::store_i32(body.data(), 8, im.width * 2);
        bytes::store_u16(body.data(), 12, 1);
        bytes::store_u16(body.data(), 14, im.bitCount);
        // Palette: entry 0 black, entry 1 and entry 9 red.
        body[40 + 4 * 1 + 2] = 255;
        if (table == 64) body[40 + 4 * 9 + 2] = 255;
        for (size_t i = 0; i < colour; ++i) body[40 + table + i] = im.bitCount == 1 ? 0x7F : 0x99;
        if (im.bitCount == 4) body[40 + table] = 0x09;  // first pixel black
        body[40 + table + colour] = 0x80;               // and masked
        const size_t entry = 6 + 16 * k;
        f[entry] = im.width;
        f[entry + 1] = im.width;
        f[entry + 2] = im.colours;
        bytes::store_u16(f.data(), entry + 6, im.bitCount);
        bytes::store_u32(f.data(), entry + 8, static_cast<uint32_t>(body.size()));
        bytes::store_u32(f.data(), entry + 12, static_cast<uint32_t>(f.size()));
        f.insert(f.end(), body.begin(), body.end());
    }
    return f;
}

}  // namespace

class BitmapLibraryFixture : public DiagramFixture {
protected:
    void SetUp() override {
        DiagramFixture::SetUp();
        ASSERT_EQ(LoadLibraryTable(), 0);
    }
    void TearDown() override {
        CloseLibraryTable();
        DiagramFixture::TearDown();
    }
    std::string writeFile(const std::string& name, const std::vector<uint8_t>& data) {
        const std::string path = orgFolder() + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                    static_cast<std::streamsize>(data.size()));
        return path;
    }
};

TEST_F(BitmapLibraryFixture, ImportIconFile_TakesOnly32By32ImagesOfTheFirstSix) {
    struct Case {
        const char* what;
        std::vector<IconImage> images;
        int32_t added;
    } const cases[] = {
        {"16 and 32 pixels", {{16, 16, 4}, {32, 16, 4}}, 1},
        {"8 images", std::vector<IconImage>(8, {32, 16, 4}), 6},
        {"two colours", {{32, 2, 1}}, 1},
        {"colour count 16 at 1 bit", {{32, 16, 1}}, 0},
        {"colour count 4", {{32, 4, 4}}, 0},
    };
    int32_t total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImportIconFile(0, writeFile("a.ico", MakeIcon(c.images))), c.added);
        total += c.added;
        EXPECT_EQ(LibraryCount(), total);
    }
    EXPECT_TRUE(presenter_->boxes().empty());
    uint8_t pixels[512];
    ASSERT_TRUE(ReadLibraryPixelsAt(0, pixels));
    EXPECT_EQ(pixels[0], 0xF9);  // the transparent pixel comes out white, the rest red
    EXPECT_EQ(pixels[511], 0x99);
}

TEST_F(BitmapLibraryFixture, ImportIconFile_BadFilesAddNothing) {
    std::vector<uint8_t> wrongType = MakeIcon({{32, 16, 4}});
    wrongType[2] = 2;
    std::vector<uint8_t> offsetOutside = MakeIcon({{32, 16, 4}});
    bytes::store_u32(offsetOutside.data(), 6 + 12, 0x7FFFFFF0u);
    std::vector<uint8_t> truncated = MakeIcon({{32, 16, 4}});
    truncated.resize(6 + 16 + 30);
    std::vector<uint8_t> manyEntries = MakeIcon({{32, 16, 4}});
    bytes::store_u16(manyEntries.data(), 4, 60000);  // the directory claims more than the file holds
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t added;
        const char* message;
    } const cases[] = {
        {"wrong type", wrongType, 0, "The format of the selected file is invalid, or not supported."},
        {"header only", std::vector<uint8_t>(6, 0), 0, "The format of the selected file is invalid, or not supported."},
        {"offset outside", offsetOutside, 0, nullptr},
        {"truncated image", truncated, 0, nullptr},
        {"too many entries", manyEntries, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        EXPECT_EQ(ImportIconFile(0, writeFile("b.ico", c.file)), c.added);
        if (c.message) {
            ASSERT_EQ(presenter_->boxes().size(), 1u);
            EXPECT_EQ(presenter_->boxes()[0].text, c.message);
        } else {
            EXPECT_TRUE(presenter_->boxes().empty());
        }
    }
    presenter_->clear();
    EXPECT_EQ(ImportIconFile(0, orgFolder() + "missing.ico"), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text.rfind("Error Code =:", 0), 0u);
}

TEST_F(BitmapLibraryFixture, Pages_FiftyToAPage) {
    uint8_t pixels[512] = {};
    for (int i = 0; i < 50; ++i) ASSERT_EQ(AddLibraryBitmap(pixels), 0);
    EXPECT_EQ(LibraryPageCount(), 1);
    ASSERT_EQ(AddLibraryBitmap(pixels), 0);
    EXPECT_EQ(LibraryPageCount(), 2);
    EXPECT_EQ(LibraryIdAt(50), 51);
    EXPECT_EQ(LibraryIdAt(51), 0);
    EXPECT_EQ(LibraryPositionOfId(51), 50);
    EXPECT_EQ(LibraryPositionOfId(999), 0);
}

namespace {

HWND g_libraryHandleSeen = 0;
int32_t g_ownerAnswer = 0;
int32_t g_ownerChoice = 0;

LRESULT LibraryOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1224) {
        g_libraryHandleSeen = static_cast<HWND>(wParam);
        if (g_ownerAnswer) SendMessageA(g_libraryHandleSeen, 1224, static_cast<WPARAM>(g_ownerAnswer), 0);
        return 0;
    }
    if (message == 1324) {
        g_ownerChoice = static_cast<int32_t>(wParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST_F(BitmapLibraryFixture, Window_OwnerAnswerChoosesPageAndSelectSendsTheId) {
    uint8_t pixels[512] = {};
    for (int i = 0; i < 60; ++i) ASSERT_EQ(AddLibraryBitmap(pixels), 0);
    CloseLibraryTable();
    WNDCLASSA wc{};
    wc.lpfnWndProc = LibraryOwnerProc;
    wc.lpszClassName = "LibraryOwnerTest";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "LibraryOwnerTest", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(owner, 0u);
    struct Case {
        int32_t answer, page, cell;
    } const cases[] = {{50, 1, 49}, {51, 2, 0}, {0, 1, -1}};
    for (const Case& c : cases) {
        g_ownerAnswer = c.answer;
        g_libraryHandleSeen = 0;
        OpenBitmapLibrary(owner, 0);
        HWND library = BitmapLibraryWindow();
        ASSERT_NE(library, 0u);
        EXPECT_EQ(g_libraryHandleSeen, library);  // the whole handle, not its low 16 bits
        EXPECT_EQ(LibraryCurrentPage(), c.page) << c.answer;
        EXPECT_EQ(LibrarySelectedCell(), c.cell) << c.answer;
        EXPECT_FALSE(IsWindowEnabled(owner));
        g_ownerChoice = 0;
        SendMessageA(library, WM_COMMAND, 5, 0);
        EXPECT_EQ(g_ownerChoice, c.answer);  // Select with nothing selected does nothing
        if (BitmapLibraryWindow()) SendMessageA(library, WM_COMMAND, 100, 0);
        EXPECT_EQ(BitmapLibraryWindow(), 0u);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    DestroyWindow(owner);
}

TEST_F(BitmapLibraryFixture, Delete_PictureUsedByAPhiTypeIsKept) {
    uint8_t pixels[512] = {};
    ASSERT_EQ(AddLibraryBitmap(pixels), 0);
    ASSERT_EQ(AddLibraryBitmap(pixels), 0);
    CloseLibraryTable();
    std::vector<uint8_t> phiType(65, 0);
    bytes::store_i32(phiType.data(), 0, 7);
    bytes::store_u16(phiType.data(), 45, 1);
    const int32_t lock = LockRepoTable(11, 0);
    ASSERT_NE(lock, -1);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 11, 1, 0, phiType.data()).status, 0);
    OpenBitmapLibrary(0, 0);
    HWND library = BitmapLibraryWindow();
    ASSERT_NE(library, 0u);
    presenter_->clear();
    SelectLibraryCell(0);
    SendMessageA(library, WM_COMMAND, 20, 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "This picture is used by a phi type and cannot be deleted; or this text is not one of the columns offered.");
    EXPECT_EQ(LibraryCount(), 2);
    SelectLibraryCell(1);
    SendMessageA(library, WM_COMMAND, 20, 0);
    EXPECT_EQ(LibraryCount(), 1);
    EXPECT_EQ(LibraryIdAt(0), 1);
    SendMessageA(library, WM_COMMAND, 100, 0);
    ASSERT_EQ(LoadLibraryTable(), 0);
    EXPECT_EQ(LibraryCount(), 1);  // written back when the window closed
    ReleaseRepoTable(lock, 11, 0);
}

TEST_F(BitmapLibraryFixture, GetShapeBitmap_CachesThePictureAndLeavesTheWindowsTableLoaded) {
    uint8_t pixels[512];
    std::memset(pixels, 0x9C, sizeof pixels);
    ASSERT_EQ(AddLibraryBitmap(pixels), 0);
    ASSERT_EQ(RunRepoRequest(repo_op::IndexField, 56, 0, 1, nullptr).status, 0);  // as the diagram window does
    presenter_->clear();
    HDC dc = GetDC(0);
    uint8_t picture[600] = {};
    HBITMAP bitmap = GetShapeBitmap(dc, 1, picture);
    ASSERT_NE(bitmap, 0u);
    DeleteObject(bitmap);
    EXPECT_EQ(picture[0], 0x9C);
    EXPECT_EQ(picture[511], 0x9C);
    EXPECT_EQ(LibraryIdAt(0), 1);  // the library table is still loaded for the window
    EXPECT_TRUE(recordExists(56, 1, 1));
    EXPECT_EQ(GetShapeBitmap(dc, 99, nullptr), 0u);
    // No phi of the diagram uses the cached picture: the purge removes it.
    PurgeOrphanShapeBitmaps();
    EXPECT_FALSE(recordExists(56, 1, 1));
    ReleaseDC(0, dc);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(BitmapLibraryFixture, CopyAndPaste_ReplaceTheSelectedPicture) {
    uint8_t red[512], blue[512];
    std::memset(red, 0x99, sizeof red);
    std::memset(blue, 0xCC, sizeof blue);
    ASSERT_EQ(AddLibraryBitmap(red), 0);
    ASSERT_EQ(AddLibraryBitmap(blue), 0);
    CloseLibraryTable();
    OpenBitmapLibrary(0, 0);
    HWND library = BitmapLibraryWindow();
    ASSERT_NE(library, 0u);
    SelectLibraryCell(2);  // an empty cell: paste does nothing
    SendMessageA(library, WM_COMMAND, 70, 0);
    SelectLibraryCell(0);
    SendMessageA(library, WM_COMMAND, 60, 0);
    SelectLibraryCell(1);
    SendMessageA(library, WM_COMMAND, 70, 0);
    uint8_t pixels[512];
    ASSERT_TRUE(ReadLibraryPixelsAt(1, pixels));
    EXPECT_EQ(pixels[0], 0x99);
    EXPECT_EQ(pixels[511], 0x99);
    EXPECT_EQ(LibraryCount(), 2);
    SendMessageA(library, WM_COMMAND, 100, 0);
}

namespace {

struct SlideFrame {
    int shown;
    COLORREF oldCell, newCell;  // the first cell's picture of the page turned from, and of the new page as far as shown
    bool waitCursor;
};
std::vector<SlideFrame> g_slideFrames;
int g_newCellX = 0;  // where the observer looks for the new page's first picture

void RecordSlideStep(HWND window, int shown) {
    if (shown != 200) {
        g_slideFrames.push_back({shown, 0, 0, GetCursor() == LoadCursorA(0, IDC_WAIT)});
        return;
    }
    // The mouse moves over the window halfway.
    SendMessageA(window, WM_SETCURSOR, static_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    const RenderedImage image = RenderWindowToImage(window);
    const int newX = g_newCellX > 0 ? g_newCellX + 401 - shown : 0;
    g_slideFrames.push_back({shown, image.pixel(30, 30), newX > 0 && newX < 416 ? image.pixel(newX, 30) : 0xFFFFFFFFu,
                             GetCursor() == LoadCursorA(0, IDC_WAIT)});
}

// Records the cursor shown while a message box is up.
class CursorNotingPresenter : public ScriptedPresenter {
public:
    int messageBox(const MessageBoxRequest& request) override {
        cursorAtBox = GetCursor();
        return ScriptedPresenter::messageBox(request);
    }
    HCURSOR cursorAtBox = 0;
};

}  // namespace

TEST_F(BitmapLibraryFixture, NextAndPrev_SlideTheNewPageInUnderTheWaitCursor) {
    EnsureGuiForTests();
    uint8_t red[512], blue[512];
    std::memset(red, 0x99, sizeof red);
    std::memset(blue, 0xCC, sizeof blue);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(AddLibraryBitmap(red), 0);
    ASSERT_EQ(AddLibraryBitmap(blue), 0);
    CloseLibraryTable();
    OpenBitmapLibrary(0, 0);
    HWND library = BitmapLibraryWindow();
    ASSERT_NE(library, 0u);
    EXPECT_EQ(RenderWindowToImage(library).pixel(30, 30), RGB(255, 0, 0));
    SetCursor(LoadCursorA(0, IDC_ARROW));
    const HCURSOR before = GetCursor();

    // Next: from the right. The first cell's picture starts at x 19 of the page.
    g_slideFrames.clear();
    g_newCellX = 30;
    SetLibrarySlideObserver(RecordSlideStep);
    SelectLibraryCell(3);
    SendMessageA(library, WM_COMMAND, 30, 0);
    ASSERT_EQ(g_slideFrames.size(), 81u);  // 401 pixels, 5 a step
    EXPECT_EQ(g_slideFrames.front().shown, 5);
    EXPECT_EQ(g_slideFrames.back().shown, 401);
    const SlideFrame& half = g_slideFrames[39];  // 200 pixels of the new page shown
    EXPECT_EQ(half.shown, 200);
    EXPECT_EQ(half.oldCell, RGB(255, 0, 0));   // the old page still under the left half
    EXPECT_EQ(half.newCell, RGB(0, 0, 255));   // the new page's first picture on the right
    for (const SlideFrame& f : g_slideFrames) EXPECT_TRUE(f.waitCursor) << f.shown;
    EXPECT_EQ(GetCursor(), before);
    EXPECT_EQ(LibraryCurrentPage(), 2);
    EXPECT_EQ(LibrarySelectedCell(), -1);
    RenderedImage page2 = RenderWindowToImage(library);
    EXPECT_EQ(page2.pixel(30, 30), RGB(0, 0, 255));
    EXPECT_EQ(page2.pixel(70, 30), RGB(255, 255, 255));  // the second cell is empty
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(library, 30)));

    // Next on the last page does nothing; Prev slides in from the left.
    g_slideFrames.clear();
    SendMessageA(library, WM_COMMAND, 30, 0);
    EXPECT_TRUE(g_slideFrames.empty());
    g_newCellX = 0;
    SendMessageA(library, WM_COMMAND, 40, 0);
    ASSERT_EQ(g_slideFrames.size(), 81u);
    // After 200 pixels the left shows the right half of page 1: its red cells.
    EXPECT_EQ(g_slideFrames[39].oldCell, RGB(255, 0, 0));
    EXPECT_EQ(RenderWindowToImage(library).pixel(30, 30), RGB(255, 0, 0));
    EXPECT_EQ(LibraryCurrentPage(), 1);
    EXPECT_EQ(GetCursor(), before);
    SetLibrarySlideObserver(nullptr);
    SendMessageA(library, WM_COMMAND, 100, 0);
}

TEST_F(BitmapLibraryFixture, Add_ImportsUnderTheWaitCursor) {
    CloseLibraryTable();
    CursorNotingPresenter presenter;
    OpenBitmapLibrary(0, 0);
    HWND library = BitmapLibraryWindow();
    ASSERT_NE(library, 0u);
    SetCursor(LoadCursorA(0, IDC_ARROW));
    const HCURSOR before = GetCursor();
    presenter.answerFile(writeFile("bad.ico", std::vector<uint8_t>(6, 0)));
    SendMessageA(library, WM_COMMAND, 10, 0);
    ASSERT_EQ(presenter.fileRequests().size(), 1u);
    EXPECT_EQ(presenter.fileRequests()[0].title, "Add Icon File");
    ASSERT_EQ(presenter.boxes().size(), 1u);
    EXPECT_EQ(presenter.boxes()[0].text, "The format of the selected file is invalid, or not supported.");
    EXPECT_EQ(presenter.cursorAtBox, LoadCursorA(0, IDC_WAIT));
    EXPECT_EQ(GetCursor(), before);
    presenter.answerFile(writeFile("c.ico", MakeIcon({{32, 16, 4}})));
    SendMessageA(library, WM_COMMAND, 10, 0);
    EXPECT_EQ(presenter.boxes().size(), 1u);
    EXPECT_EQ(LibraryCount(), 1);  // the path comes back from the dialog in Windows form
    EXPECT_EQ(RenderWindowToImage(library).pixel(30, 30), RGB(255, 0, 0));
    SendMessageA(library, WM_COMMAND, 100, 0);
}
