// Rendering windows for tests from their surfaces; see render_window.h.
#include "platform/testing/render_window.h"

#include "platform/win32/app.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/messages.h"
#include "platform/win32/test_render.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void TearDown() override { PlatformShutdown(); }
};

}  // namespace

RenderedImage::RenderedImage(int width, int height, std::vector<COLORREF> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

COLORREF RenderedImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFFu;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

int RenderedImage::count(const RECT& area, COLORREF color) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (pixel(x, y) == color) ++n;
    return n;
}

int RenderedImage::countDark(const RECT& area) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            COLORREF c = pixel(x, y);
            if (c != 0xFFFFFFFFu && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++n;
        }
    }
    return n;
}

bool RenderedImage::savePng(const std::string& path) const {
    QImage image(width_, height_, QImage::Format_RGB32);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            COLORREF c = pixel(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image.save(QString::fromStdString(path), "PNG");
}

RenderedImage RenderWindowToImage(HWND hwnd) {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    if (!RenderWindowForTests(hwnd, &width, &height, &pixels)) return {};
    return RenderedImage(width, height, std::move(pixels));
}

RenderedImage GrabWindowToImage(HWND hwnd) {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    if (!GrabWindowForTests(hwnd, &width, &height, &pixels)) return {};
    return RenderedImage(width, height, std::move(pixels));
}

RenderedImage ShownWindowToImage(HWND hwnd) {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    if (!ShownWindowForTests(hwnd, &width, &height, &pixels)) return {};
    return RenderedImage(width, height, std::move(pixels));
}

void EnsureGuiForTests() {
    static bool started = false;
    if (started) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    started = PlatformStartup(argc, argv) != FALSE;
    // The application ends with the test run, while the toolkit is whole (at exit its statics
    // may already be gone).
    if (started) ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
}

std::string ToolBarPicturesFault(HWND bar, size_t buttons) {
    const RenderedImage drawn = GrabWindowToImage(bar);
    if (drawn.empty()) return "the bar was not drawn";
    std::string fault;
    std::vector<std::vector<COLORREF>> pictures;
    const int count = static_cast<int>(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        SendMessageA(bar, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button));
        if (button.fsStyle & TBSTYLE_SEP) continue;
        RECT r{};
        SendMessageA(bar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        const std::string name = "button " + std::to_string(button.idCommand);
        if (drawn.countDark(r) <= 5) fault += name + " shows no picture; ";
        std::vector<COLORREF> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(drawn.pixel(x, y));
        for (const auto& other : pictures)
            if (other == pixels) {
                fault += name + " looks like an earlier one; ";
                break;
            }
        pictures.push_back(std::move(pixels));
    }
    if (pictures.size() != buttons) fault += std::to_string(pictures.size()) + " buttons; ";
    return fault;
}
