// The pictures of the tree displays, drawn by the program itself: the tool-bar buttons (launch,
// lock, unlock, across, down, select and deselect all, each also pressed), the padlock beside a
// locked node, the two fill patterns and the "drag" cursor.
#include "app/orgdialogs/tree_display.h"

#include "app/base/drawn_resources.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "shared/drawing/drag_cursor.h"

#include <functional>

namespace {

// Draws small bitmaps with GDI calls and registers them under the names in tree_bitmap::kNames,
// where LoadBitmapA can find them for the given instance. RegisterTreeDisplayResources is the
// entry: it hands a glyph function to RegisterButton, which puts the glyph on a button face, and
// Register turns the drawing into the bytes of a bitmap file. The last bitmap registered doubles
// as the sign that the work is done, so a repeated call for the same instance returns early. Glyph
// coordinates are laid out for a face of 24 by 18 pixels.
constexpr int kButtonWidth = 24, kButtonHeight = 18;

// FillRect leaves out the right and bottom edges, so left 3 and right 9 paint columns 3 to 8.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT r{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The drawing runs with the new pen selected. The old pen goes back before the deletion, because a
// pen must not be deleted while a device context still holds it.
void Ink(HDC dc, COLORREF colour, int width, const std::function<void()>& draw) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    draw();
    SelectObject(dc, old);
    DeleteObject(pen);
}

// LineTo stops short of its end point: from y 7 to y 10 it paints rows 7, 8 and 9, and the row at
// 10 is left to the next stroke.
void Segment(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A button face, raised or pressed, with its glyph drawn one pixel lower when pressed.
void ButtonFace(HDC dc, bool pressed, const std::function<void(HDC, int)>& glyph) {
    Fill(dc, 0, 0, kButtonWidth, kButtonHeight, RGB(192, 192, 192));
    RECT face{0, 0, kButtonWidth, kButtonHeight};
    DrawEdge(dc, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    glyph(dc, pressed ? 1 : 0);
}

void PadlockGlyph(HDC dc, int x, int y, bool open) {
    // The fill ends at x + 9 and y + 11 because those edges are left out; the outline below runs
    // along the last filled column x + 8 and row y + 10.
    Fill(dc, x, y + 5, x + 9, y + 11, RGB(200, 160, 0));
    Ink(dc, RGB(0, 0, 0), 1, [&] {
        const POINT body[] = {{x, y + 5}, {x + 8, y + 5}, {x + 8, y + 10}, {x, y + 10}, {x, y + 5}};
        Polyline(dc, body, 5);
        // Closed, the right leg comes down at x + 7 onto the body's top edge at y + 5. Open, it
        // stands at x + 9, beside the body, and ends at y + 3.
        const int right = open ? x + 9 : x + 7;
        const POINT shackle[] = {{x + 2, y + 5}, {x + 2, y + 1}, {x + 3, y}, {right - 1, y}, {right, y + 1},
                                 {right, open ? y + 3 : y + 5}};
        Polyline(dc, shackle, 6);
    });
}

void TreeGlyph(HDC dc, int s, bool across) {
    Fill(dc, 9 + s, 3 + s, 15 + s, 7 + s, RGB(255, 255, 0));
    Ink(dc, RGB(0, 0, 0), 1, [&] {
        if (across) {
            Segment(dc, 12 + s, 7 + s, 12 + s, 10 + s);
            Segment(dc, 6 + s, 10 + s, 18 + s, 10 + s);
            Segment(dc, 6 + s, 10 + s, 6 + s, 12 + s);
            Segment(dc, 18 + s, 10 + s, 18 + s, 12 + s);
        } else {
            Segment(dc, 10 + s, 7 + s, 10 + s, 14 + s);
            Segment(dc, 10 + s, 10 + s, 14 + s, 10 + s);
            Segment(dc, 10 + s, 14 + s, 14 + s, 14 + s);
        }
    });
    if (across) {
        Fill(dc, 3 + s, 12 + s, 9 + s, 16 + s, RGB(255, 255, 0));
        Fill(dc, 15 + s, 12 + s, 21 + s, 16 + s, RGB(255, 255, 0));
    } else {
        Fill(dc, 14 + s, 8 + s, 19 + s, 11 + s, RGB(255, 255, 0));
        Fill(dc, 14 + s, 12 + s, 19 + s, 15 + s, RGB(255, 255, 0));
    }
}

void LaunchGlyph(HDC dc, int s) {
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    HGDIOBJ old = SelectObject(dc, brush);
    const POINT arrow[] = {{8 + s, 4 + s}, {17 + s, 9 + s}, {8 + s, 14 + s}};
    Polygon(dc, arrow, 3);
    SelectObject(dc, old);
    DeleteObject(brush);
}

void SelectGlyph(HDC dc, int s, bool all) {
    // The three bars start at rows 4, 8 and 12. The black box drawn afterwards covers a bar's
    // first row and the row beneath it, so the colour shows in one row: row 5 for the first bar.
    for (int i = 0; i < 3; ++i) Fill(dc, 5 + s, 4 + 4 * i + s, 19 + s, 6 + 4 * i + s, all ? RGB(255, 255, 0) : RGB(255, 255, 255));
    Ink(dc, RGB(0, 0, 0), 1, [&] {
        for (int i = 0; i < 3; ++i) {
            const POINT box[] = {{5 + s, 4 + 4 * i + s}, {19 + s, 4 + 4 * i + s}, {19 + s, 6 + 4 * i + s},
                                 {5 + s, 6 + 4 * i + s}, {5 + s, 4 + 4 * i + s}};
            Polyline(dc, box, 5);
        }
    });
}

void PatternPicture(HDC dc, COLORREF back, COLORREF dots) {
    Fill(dc, 0, 0, 8, 8, back);
    // Dots fall in even rows only, and every second dotted row starts one pixel further right: row
    // 0 has x 0, 2, 4, 6 and row 2 has x 1, 3, 5, 7.
    for (int y = 0; y < 8; y += 2)
        for (int x = (y / 2) % 2; x < 8; x += 2) SetPixel(dc, x, y, dots);
}

void Register(HINSTANCE instance, const char* name, int width, int height, const std::function<void(HDC)>& draw) {
    const std::vector<uint8_t> file = DrawBitmapFile(width, height, draw);
    // An empty result means there is no picture to register, so the name stays unknown to
    // LoadBitmapA.
    if (!file.empty()) RegisterBitmapResource(instance, name, file.data(), file.size());
}

void RegisterButton(HINSTANCE instance, const char* name, bool pressed, const std::function<void(HDC, int)>& glyph) {
    Register(instance, name, kButtonWidth, kButtonHeight, [&](HDC dc) { ButtonFace(dc, pressed, glyph); });
}

// A hand holding a page.

}  // namespace

void RegisterTreeDisplayResources(HINSTANCE instance) {
    namespace tb = tree_bitmap;
    // This pattern must stay the last bitmap registered below; if it moved up, finding it would no
    // longer show that the ones after it had been reached. The probe's own handle is deleted at
    // once.
    if (HBITMAP there = LoadBitmapA(instance, tb::kNames[tb::ProcedurePattern])) {
        DeleteObject(there);
        return;
    }
    RegisterButton(instance, tb::kNames[tb::Launch], false, [](HDC dc, int s) { LaunchGlyph(dc, s); });
    RegisterButton(instance, tb::kNames[tb::Quit], false, [](HDC dc, int s) {
        Ink(dc, RGB(160, 0, 0), 2, [&] {
            Segment(dc, 7 + s, 4 + s, 17 + s, 14 + s);
            Segment(dc, 17 + s, 4 + s, 7 + s, 14 + s);
        });
    });
    RegisterButton(instance, tb::kNames[tb::Tree0], false, [](HDC dc, int s) { TreeGlyph(dc, s, true); });
    RegisterButton(instance, tb::kNames[tb::Tree1], false, [](HDC dc, int s) { TreeGlyph(dc, s, false); });
    RegisterButton(instance, tb::kNames[tb::Across], false, [](HDC dc, int s) { TreeGlyph(dc, s, true); });
    RegisterButton(instance, tb::kNames[tb::Down], false, [](HDC dc, int s) { TreeGlyph(dc, s, false); });
    Register(instance, tb::kNames[tb::Padlock], 10, 11, [](HDC dc) {
        Fill(dc, 0, 0, 10, 11, RGB(255, 255, 255));
        PadlockGlyph(dc, 0, 0, false);
    });
    // Only these four buttons get a pressed picture as well. The glyph functions are the same for
    // both states, since ButtonFace supplies the shift s of 0 or 1.
    for (bool pressed : {false, true}) {
        RegisterButton(instance, tb::kNames[pressed ? tb::LockPressed : tb::Lock], pressed,
                       [](HDC dc, int s) { PadlockGlyph(dc, 7 + s, 3 + s, false); });
        RegisterButton(instance, tb::kNames[pressed ? tb::UnlockPressed : tb::Unlock], pressed,
                       [](HDC dc, int s) { PadlockGlyph(dc, 7 + s, 3 + s, true); });
        RegisterButton(instance, tb::kNames[pressed ? tb::SelectPressed : tb::Select], pressed,
                       [](HDC dc, int s) { SelectGlyph(dc, s, true); });
        RegisterButton(instance, tb::kNames[pressed ? tb::DeselectPressed : tb::Deselect], pressed,
                       [](HDC dc, int s) { SelectGlyph(dc, s, false); });
    }
    Register(instance, tb::kNames[tb::FilePattern], 8, 8, [](HDC dc) { PatternPicture(dc, RGB(255, 255, 0), RGB(128, 128, 128)); });
    Register(instance, tb::kNames[tb::ProcedurePattern], 8, 8, [](HDC dc) { PatternPicture(dc, RGB(255, 255, 0), RGB(0, 128, 255)); });
    RegisterCursorResource(instance, "drag", DragCursorPicture());
}
