// Test helpers for drawing: a window rendered to an image as it looks (its pending WM_PAINTs done,
// its shown children's surfaces placed over its own), without relying on shown widgets, and the
// GUI start-up that fonts and rendering need, once per process.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

class RenderedImage {
public:
    RenderedImage() = default;
    RenderedImage(int width, int height, std::vector<COLORREF> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // The pixel as a COLORREF; 0xFFFFFFFF outside the image.
    COLORREF pixel(int x, int y) const;
    // How many pixels inside the rectangle (right and bottom excluded) have exactly that colour.
    int count(const RECT& area, COLORREF color) const;
    // Pixels inside the rectangle darker than mid-grey.
    int countDark(const RECT& area) const;
    bool savePng(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<COLORREF> pixels_;
};

// Paints what is pending (the window even when hidden, and its shown descendants), then composes
// the client areas. An empty image for something that is not a window.
RenderedImage RenderWindowToImage(HWND hwnd);
// The window as the toolkit draws it, standard controls included. Empty without the GUI.
RenderedImage GrabWindowToImage(HWND hwnd);
// The shown window as the screen last showed it, its pending repaints done: a control that was not
// asked to repaint keeps what it drew before. Empty without the GUI or for a hidden window.
RenderedImage ShownWindowToImage(HWND hwnd);

// What is wrong with a tool bar's pictures as drawn: a button (separators aside) with hardly a dark
// pixel, one that looks like an earlier one, or another number of buttons than `buttons`. Empty
// when every button shows a picture of its own.
std::string ToolBarPicturesFault(HWND bar, size_t buttons);

// Starts the GUI (QT_QPA_PLATFORM=offscreen unless set) the first time; later calls do nothing.
void EnsureGuiForTests();
