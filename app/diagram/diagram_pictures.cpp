// The editor's cursors, toolbox pictures and the toolbox window's creation. Each tool has one small drawing (a glyph) that the
// toolbox button shows in colour on a raised or sunken face, and that the tool's cursor shows in
// black and white beside a cross-hair whose centre is the hot spot.
#include "app/diagram/diagram_pictures.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"

#include "app/base/drawn_resources.h"
#include "app/base/message_boxes.h"
#include "app/diagram/model/draw_options.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each value picks one case in DrawGlyph, whose switch has no default, so a value added here
// without a case there draws nothing and raises no error. Paste and ExternalProcess appear only in
// the cursor table, not on a button.
enum class Glyph {
    Pointer, Connector, Task, JyTask, KroviTask, Phi, Process, Entity, Decision, Choice, Stop, GoTo,
    Annotation, Role, MultiInstance, ActivityGroup, Pip, Bundle, ZoomOut, ZoomIn, Undo, Zoom, Validate,
    Measures, OpenProcess, Form, Simulation, Timeline, Print, Preview, Compass, ExternalProcess, Paste,
};

// The toolbox buttons 1..30 in order, then the compass pair that no button shows.
struct ButtonPicture {
    // Base name of the two bitmaps. BitmapNames appends "1" for the raised picture and "2" for the
    // pressed one.
    const char* stem;
    Glyph glyph;
};
// The order is part of the contract: ToolboxButtonBitmap turns a button number straight into a
// position, so moving a row changes the picture on every button between the old and the new place.
constexpr ButtonPicture kButtonPictures[] = {
    {"HAND", Glyph::Pointer},        {"NEXUS", Glyph::Connector},     {"TASK", Glyph::Task},
    {"JyTASK", Glyph::JyTask},       {"KroviTASK", Glyph::KroviTask}, {"PHI", Glyph::Phi},
    {"INTERNDEC", Glyph::Process},   {"ENVIRON", Glyph::Entity},      {"COND", Glyph::Decision},
    {"ANS", Glyph::Choice},          {"STOP", Glyph::Stop},           {"NODE", Glyph::GoTo},
    {"ANOT", Glyph::Annotation},     {"ROLE", Glyph::Role},           {"MULTINS", Glyph::MultiInstance},
    {"ACTGRP", Glyph::ActivityGroup}, {"PIP", Glyph::Pip},            {"BUNDLE", Glyph::Bundle},
    {"ZOOMOUT", Glyph::ZoomOut},     {"ZOOMIN", Glyph::ZoomIn},       {"UNDO", Glyph::Undo},
    {"ZOOM", Glyph::Zoom},           {"VALID", Glyph::Validate},      {"MEAS", Glyph::Measures},
    {"OPNPROC", Glyph::OpenProcess}, {"FORMED", Glyph::Form},         {"SIM", Glyph::Simulation},
    {"Timbrel", Glyph::Timeline},    {"PRINT", Glyph::Print},         {"PREVIEW", Glyph::Preview},
    {"COMPASS", Glyph::Compass},
};
// Two bitmaps per row. The editor state's bitmap array is walked with the same count, so a new row
// needs kToolboxBitmapCount raised by two.
static_assert(std::size(kButtonPictures) * 2 == kToolboxBitmapCount);
constexpr int kButtonWidth = 26;
constexpr int kButtonHeight = 20;

// The cursors; a tool byte of -1 marks the cursors that belong to no tool.
enum class CursorLook { Arrow, RowLine, ColumnLine, Crossing, Tool };
struct CursorPicture {
    const char* name;
    // The tool number that DiagramToolCursor searches for. It matches positive numbers only, so
    // the rows with 0 and -1 are reached by name or by index.
    int32_t tool;
    CursorLook look;
    // Ignored by the three grid-line looks. With the Arrow look, Pointer means a bare arrow, and
    // another glyph is drawn beside the arrow.
    Glyph glyph;
};
// A row's position is also its slot in the editor state's cursors array. DrawCursor has to stay
// first, because DiagramToolCursor falls back to slot 0 for a tool without a row.
constexpr CursorPicture kCursorPictures[] = {
    {"DrawCursor", 0, CursorLook::Arrow, Glyph::Pointer},
    {"INSHORZ", -1, CursorLook::RowLine, Glyph::Pointer},
    {"INSVERT", -1, CursorLook::ColumnLine, Glyph::Pointer},
    {"INSVH", -1, CursorLook::Crossing, Glyph::Pointer},
    {"PasteCursor", -1, CursorLook::Arrow, Glyph::Paste},
    {"TaskCursor", 1, CursorLook::Tool, Glyph::Task},
    {"ExternalCursor", 3, CursorLook::Tool, Glyph::ExternalProcess},
    {"InternalCursor", 4, CursorLook::Tool, Glyph::Process},
    {"EnvironCursor", 5, CursorLook::Tool, Glyph::Entity},
    {"PhiCursor", 6, CursorLook::Tool, Glyph::Phi},
    {"NexusCursor", 7, CursorLook::Tool, Glyph::Connector},
    {"CondCur", 8, CursorLook::Tool, Glyph::Decision},
    {"NodeCur", 10, CursorLook::Tool, Glyph::GoTo},
    {"StopCur", 11, CursorLook::Tool, Glyph::Stop},
    {"AnsCur", 12, CursorLook::Tool, Glyph::Choice},
    {"AnotCur", 13, CursorLook::Tool, Glyph::Annotation},
    {"RoleCur", 14, CursorLook::Tool, Glyph::Role},
    {"InstCur", 16, CursorLook::Tool, Glyph::MultiInstance},
    {"PIPCUR", 17, CursorLook::Tool, Glyph::Pip},
    {"BundleCur", 18, CursorLook::Tool, Glyph::Bundle},
    {"JyTaskCursor", 20, CursorLook::Tool, Glyph::JyTask},
    {"KroviTaskCursor", 21, CursorLook::Tool, Glyph::KroviTask},
};
static_assert(std::size(kCursorPictures) == kDiagramCursorCount);
constexpr int kCursorSize = 32;
// The cross-hair covers pixels 0 to 14 both ways, so 7 is its exact middle. DrawCrossHair and
// CursorHotSpot both use this value, which keeps the picture and the click point together.
constexpr int kCrossHair = 7;  // hot spot of the tool cursors, in both directions
// The cursor canvas's background: whatever keeps this colour is transparent.
constexpr COLORREF kCursorKey = RGB(0, 128, 128);

// Builds the names once, on the first call, and keeps them for the life of the program, which is
// why ToolboxBitmapName can hand out c_str() pointers. Row i fills slots 2i and 2i + 1: row 2
// gives "TASK1" in slot 4 and "TASK2" in slot 5.
const std::array<std::string, kToolboxBitmapCount>& BitmapNames() {
    static const std::array<std::string, kToolboxBitmapCount> names = [] {
        std::array<std::string, kToolboxBitmapCount> n;
        for (size_t i = 0; i < std::size(kButtonPictures); ++i) {
            n[2 * i] = std::string(kButtonPictures[i].stem) + "1";
            n[2 * i + 1] = std::string(kButtonPictures[i].stem) + "2";
        }
        return n;
    }();
    return names;
}

// Pens and brushes for one glyph: black lines and, in colour, the given fill; in black and white
// (cursors) every fill is white. Deletes what it made.
class GlyphInk {
public:
    GlyphInk(HDC dc, bool colour) : dc_(dc), colour_(colour) {
        oldPen_ = SelectObject(dc_, GetStockObject(BLACK_PEN));
        oldBrush_ = SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    }
    // The earlier objects go back in first, because GDI does not delete a pen or brush that is
    // still selected into a device context.
    ~GlyphInk() {
        SelectObject(dc_, oldPen_);
        SelectObject(dc_, oldBrush_);
        drop();
    }
    GlyphInk(const GlyphInk&) = delete;
    GlyphInk& operator=(const GlyphInk&) = delete;

    HDC dc() const { return dc_; }
    bool colour() const { return colour_; }
    // The new brush is selected before the previous one is deleted, so the deleted brush is no
    // longer in use. The colour stays in force for all later shapes until the next fill or hollow.
    void fill(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour_ ? colour : RGB(255, 255, 255));
        SelectObject(dc_, brush);
        if (brush_) DeleteObject(brush_);
        brush_ = brush;
    }
    // Shapes drawn after this have an outline only and leave what is beneath them visible. A brush
    // made earlier stays in brush_ and is deleted by the next fill or by the destructor.
    void hollow() { SelectObject(dc_, GetStockObject(NULL_BRUSH)); }
    // Replaces the pen in the same select-then-delete order as fill. A dotted style needs width 1,
    // as CreatePen draws wider pens of that style solid.
    void pen(COLORREF colour, int width = 1, int style = PS_SOLID) {
        HPEN pen = CreatePen(style, width, colour_ ? colour : RGB(0, 0, 0));
        SelectObject(dc_, pen);
        if (pen_) DeleteObject(pen_);
        pen_ = pen;
    }
    // LineTo leaves out the end point, so with a one-pixel pen a line from x 3 to x 9 colours 3 to
    // 8. Callers pass one more than the last pixel they want, as in b + 1.
    void line(int x1, int y1, int x2, int y2) const {
        MoveToEx(dc_, x1, y1, nullptr);
        LineTo(dc_, x2, y2);
    }
    void polygon(std::initializer_list<POINT> points) const {
        Polygon(dc_, points.begin(), static_cast<int>(points.size()));
    }
    void polyline(std::initializer_list<POINT> points) const {
        Polyline(dc_, points.begin(), static_cast<int>(points.size()));
    }

private:
    void drop() {
        if (pen_) DeleteObject(pen_);
        if (brush_) DeleteObject(brush_);
        pen_ = 0;
        brush_ = 0;
    }
    HDC dc_;
    bool colour_;
    HGDIOBJ oldPen_ = 0, oldBrush_ = 0;
    HPEN pen_ = 0;
    HBRUSH brush_ = 0;
};

// Here r and b are the last pixels themselves, and c is how much is cut off each corner. With l 0,
// t 1, r 15, b 12 and c 3 the top edge runs from (3, 1) to (12, 1) and the right edge from (15, 4)
// to (15, 9).
void DrawOctagon(GlyphInk& g, int l, int t, int r, int b, int c) {
    g.polygon({{l + c, t}, {r - c, t}, {r, t + c}, {r, b - c}, {r - c, b}, {l + c, b}, {l, b - c}, {l, t + c}});
}

// The lens is 11 pixels across and the thick handle runs down to the right from it. It leaves a
// white fill and a thin black pen selected, and the zoom glyphs draw their marks inside the lens
// with those.
void DrawMagnifier(GlyphInk& g, int l, int t) {
    g.fill(RGB(255, 255, 255));
    Ellipse(g.dc(), l, t, l + 11, t + 11);
    g.pen(RGB(0, 0, 0), 2);
    g.line(l + 9, t + 9, l + 14, t + 14);
    // Without this the plus, minus and square drawn later in the lens would be two pixels thick.
    g.pen(RGB(0, 0, 0));
}

// One glyph inside the box (right and bottom exclusive), about 16 x 14 pixels.
void DrawGlyph(HDC dc, Glyph glyph, const RECT& box, bool colour) {
    GlyphInk g(dc, colour);
    // r and b become the last pixels inside the box. Polygon points use them directly, while
    // Rectangle and Ellipse leave out their right and bottom edge and so need r + 1 and b + 1 to
    // reach them. The button box {5, 3, 21, 17} gives l 5, r 20, t 3, b 16, w 15, h 13, mx 12 and
    // my 9.
    const int l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
    const int w = r - l, h = b - t, mx = l + w / 2, my = t + h / 2;
    switch (glyph) {
    case Glyph::Pointer:
        g.fill(RGB(255, 255, 255));
        g.polygon({{mx - 4, t}, {mx - 4, b - 2}, {mx - 1, b - 5}, {mx + 1, b}, {mx + 3, b - 1}, {mx + 1, b - 6},
                   {mx + 4, b - 6}});
        break;
    case Glyph::Connector:
        g.pen(RGB(0, 0, 255));
        g.polyline({{l, b - 2}, {mx, b - 2}, {mx, t + 2}, {r - 3, t + 2}});
        g.fill(RGB(0, 0, 255));
        g.polygon({{r, t + 2}, {r - 4, t - 1}, {r - 4, t + 5}});
        break;
    case Glyph::Task:
        g.fill(RGB(0, 128, 128));
        DrawOctagon(g, l, t + 1, r, b - 1, 3);
        break;
    case Glyph::JyTask:
        g.fill(RGB(0, 128, 128));
        g.polygon({{l + 4, t + 1}, {r - 4, t + 1}, {r, my}, {r - 4, b - 1}, {l + 4, b - 1}, {l, my}});
        // The two uprights stop at b - 1, level with the bottom of the hexagon, because the line's
        // end point is not drawn.
        g.line(l, t + 1, l, b);
        g.line(r, t + 1, r, b);
        break;
    case Glyph::KroviTask:
        g.fill(RGB(0, 128, 128));
        DrawOctagon(g, l, t + 1, r, b - 1, 3);
        g.fill(RGB(255, 255, 255));
        Rectangle(g.dc(), l + 3, my - 2, l + 7, my + 2);
        Rectangle(g.dc(), mx + 1, t + 3, mx + 5, t + 7);
        Rectangle(g.dc(), mx + 1, b - 6, mx + 5, b - 2);
        g.line(l + 7, my, mx + 1, my);
        break;
    case Glyph::Phi:
        g.fill(RGB(0, 128, 192));
        Ellipse(g.dc(), mx - 6, t + 1, mx + 7, b);
        g.line(mx - 2, t, mx + 3, t);
        g.line(mx, t, mx, b + 1);
        g.line(mx - 2, b, mx + 3, b);
        break;
    case Glyph::Process:
        g.fill(RGB(0, 255, 255));
        Rectangle(g.dc(), l, t, r + 1, b + 1);
        // The same fill is used again, so only the outline of this smaller rectangle shows, as a
        // second frame inside the first.
        Rectangle(g.dc(), l + 3, t + 3, r - 2, b - 2);
        break;
    case Glyph::ExternalProcess:
        g.fill(RGB(0, 255, 128));
        // The rear box goes first. The front one then covers all but a strip along its right and
        // bottom edges.
        Rectangle(g.dc(), l + 2, t + 2, r + 1, b + 1);
        Rectangle(g.dc(), l, t, r - 1, b - 1);
        break;
    case Glyph::Entity:
        g.fill(RGB(170, 170, 170));
        Ellipse(g.dc(), l, t + 1, r + 1, b);
        g.fill(RGB(0, 128, 128));
        RoundRect(g.dc(), l + w / 3, t + h / 3 + 1, r - w / 3 + 1, b - h / 3, 4, 4);
        break;
    case Glyph::Decision:
        g.fill(RGB(0, 0, 255));
        g.polygon({{mx, t}, {l, my}, {mx, b}, {r, my}});
        break;
    case Glyph::Choice:
        g.fill(RGB(128, 0, 64));
        DrawOctagon(g, mx - 6, t + 1, mx + 6, b - 1, 4);
        break;
    case Glyph::Stop:
        g.fill(RGB(255, 0, 0));
        g.polygon({{mx, t}, {l + 1, t + h / 4}, {l + 1, b - h / 4}, {mx, b}, {r - 1, b - h / 4}, {r - 1, t + h / 4}});
        break;
    case Glyph::GoTo:
        g.fill(RGB(255, 255, 0));
        g.polygon({{mx, t}, {mx + 2, my - 2}, {mx + 6, t + 1}, {mx + 3, my}, {mx + 7, my}, {mx + 3, my + 1},
                   {mx + 6, b - 1}, {mx + 2, my + 2}, {mx, b}, {mx - 2, my + 2}, {mx - 6, b - 1}, {mx - 3, my + 1},
                   {mx - 7, my}, {mx - 3, my}, {mx - 6, t + 1}, {mx - 2, my - 2}});
        break;
    case Glyph::Annotation:
        g.fill(RGB(255, 255, 170));
        g.polygon({{l + 2, t}, {r - 4, t}, {r - 1, t + 3}, {r - 1, b}, {l + 2, b}});
        g.polyline({{r - 4, t}, {r - 4, t + 3}, {r - 1, t + 3}});
        // In the button box t is 3 and b is 16, so the text lines fall at y 8, 11 and 14.
        for (int y = t + 5; y < b - 1; y += 3) g.line(l + 4, y, r - 3, y);
        break;
    case Glyph::Role:
        g.fill(RGB(255, 255, 170));
        Rectangle(g.dc(), l, t + 2, r + 1, b);
        Ellipse(g.dc(), mx - 2, t + 3, mx + 3, t + 8);
        g.line(mx, t + 8, mx, b - 3);
        g.line(mx - 3, t + 9, mx + 4, t + 9);
        g.polyline({{mx - 3, b - 1}, {mx, b - 4}, {mx + 4, b}});
        break;
    case Glyph::MultiInstance:
        g.fill(RGB(255, 255, 0));
        // Drawn from the rearmost sheet at the upper right to the front one at the lower left,
        // each covering part of the one before.
        Rectangle(g.dc(), l + 6, t, r + 1, b - 5);
        Rectangle(g.dc(), l + 3, t + 3, r - 2, b - 2);
        Rectangle(g.dc(), l, t + 6, r - 5, b + 1);
        break;
    case Glyph::ActivityGroup:
        g.pen(RGB(0, 0, 0), 1, PS_DOT);
        g.hollow();
        RoundRect(g.dc(), l, t + 1, r + 1, b, 6, 6);
        break;
    // The braces give the constant its own scope. Without them the later case labels would jump
    // past its initialisation, which C++ does not allow.
    case Glyph::Pip: {
        g.fill(RGB(128, 128, 0));
        const int third = w / 3;
        Rectangle(g.dc(), l, t + 1, l + third + 1, b);
        Rectangle(g.dc(), r - third, t + 1, r + 1, b);
        g.line(l + third, t + 4, r - third, t + 4);
        g.line(l + third, b - 4, r - third, b - 4);
        g.polyline({{l + third + 2, b - 6}, {l + third, b - 4}, {l + third + 2, b - 2}});
        g.polyline({{r - third - 2, t + 2}, {r - third, t + 4}, {r - third - 2, t + 6}});
        break;
    }
    case Glyph::Bundle:
        g.pen(RGB(255, 128, 0), 2);
        // With a filled brush the second ellipse would hide the part of the first that it
        // overlaps.
        g.hollow();
        Ellipse(g.dc(), l, t + 1, r - w / 3 + 1, b);
        Ellipse(g.dc(), l + w / 3, t + 1, r + 1, b);
        break;
    case Glyph::ZoomOut:
    case Glyph::ZoomIn:
    case Glyph::Zoom:
        DrawMagnifier(g, l + 1, t);
        // Zoom shows a small square in the lens. The other two share the horizontal bar, and
        // ZoomIn adds the upright that makes it a plus.
        if (glyph == Glyph::Zoom) {
            Rectangle(g.dc(), l + 4, t + 3, l + 9, t + 8);
        } else {
            g.line(l + 3, t + 5, l + 9, t + 5);
            if (glyph == Glyph::ZoomIn) g.line(l + 6, t + 2, l + 6, t + 9);
        }
        break;
    case Glyph::Undo:
        g.pen(RGB(0, 0, 128), 2);
        // The last four numbers are two points that set the directions in which the arc starts and
        // ends. It runs counterclockwise, GDI's default, from the bottom round the right side and
        // over the top to the upper left, where the arrowhead is then placed.
        Arc(g.dc(), l + 2, t + 2, r, b, mx, b, l + 3, my - 2);
        g.pen(RGB(0, 0, 128));
        g.fill(RGB(0, 0, 128));
        g.polygon({{l, t + 3}, {l + 7, t + 3}, {l + 2, t + 8}});
        break;
    case Glyph::Validate:
        g.pen(RGB(0, 128, 0), 3);
        g.polyline({{l + 2, my}, {mx - 2, b - 2}, {r - 1, t + 2}});
        break;
    case Glyph::Measures:
        g.fill(RGB(0, 0, 255));
        Rectangle(g.dc(), l + 1, b - 5, l + 5, b + 1);
        g.fill(RGB(255, 0, 0));
        Rectangle(g.dc(), l + 6, t + 4, l + 10, b + 1);
        g.fill(RGB(0, 128, 0));
        Rectangle(g.dc(), l + 11, t + 1, l + 15, b + 1);
        break;
    case Glyph::OpenProcess:
        g.fill(RGB(0, 255, 255));
        Rectangle(g.dc(), l + 4, my - 1, r + 1, b + 1);
        g.pen(RGB(0, 0, 0), 2);
        g.line(l + 1, t + 1, l + 8, my + 2);
        g.pen(RGB(0, 0, 0));
        g.polyline({{l + 4, my + 2}, {l + 8, my + 2}, {l + 8, my - 2}});
        break;
    case Glyph::Form:
        g.fill(RGB(255, 255, 255));
        Rectangle(g.dc(), l + 1, t, r, b + 1);
        g.fill(RGB(192, 192, 192));
        // Both loops stop on the same condition, so each grey field gets one label line at its
        // middle row. In the button box the fields start at y 5 and 9 and the labels lie at y 6
        // and 10. A third field would start at 13 and touch the bottom edge, so it is left out.
        for (int y = t + 2; y + 3 < b; y += 4) Rectangle(g.dc(), mx - 2, y, r - 2, y + 3);
        for (int y = t + 3; y + 2 < b; y += 4) g.line(l + 3, y, mx - 3, y);
        break;
    case Glyph::Simulation:
        g.fill(RGB(255, 255, 255));
        Ellipse(g.dc(), mx - 7, t, mx + 7, b + 1);
        g.line(mx, my, mx, t + 3);
        g.line(mx, my, mx + 4, my + 2);
        g.fill(RGB(0, 128, 0));
        g.polygon({{r - 2, b - 5}, {r + 1, b - 3}, {r - 2, b - 1}});
        break;
    case Glyph::Timeline:
        g.fill(RGB(0, 0, 255));
        Rectangle(g.dc(), l, t + 1, l + 8, t + 4);
        g.fill(RGB(255, 0, 0));
        Rectangle(g.dc(), l + 5, my - 1, l + 13, my + 2);
        g.fill(RGB(0, 128, 0));
        Rectangle(g.dc(), l + 10, b - 4, r + 1, b - 1);
        g.line(l, b, r + 1, b);
        break;
    case Glyph::Print:
        g.fill(RGB(255, 255, 255));
        // Back to front: the sheet going in, the printer body over its lower part, then the sheet
        // coming out over the body.
        Rectangle(g.dc(), l + 4, t, r - 3, my + 1);
        g.fill(RGB(192, 192, 192));
        Rectangle(g.dc(), l, my, r + 1, b - 1);
        g.fill(RGB(255, 255, 255));
        Rectangle(g.dc(), l + 4, b - 3, r - 3, b + 1);
        break;
    case Glyph::Preview:
        g.fill(RGB(255, 255, 255));
        Rectangle(g.dc(), l + 1, t, r - 3, b + 1);
        for (int y = t + 3; y < b - 1; y += 3) g.line(l + 3, y, r - 5, y);
        // Comes after the page and its text lines so that the white lens covers them.
        DrawMagnifier(g, mx - 2, my - 3);
        break;
    case Glyph::Compass:
        g.fill(RGB(255, 0, 0));
        g.polygon({{mx, t}, {mx + 2, my}, {mx - 2, my}});
        g.fill(RGB(255, 255, 255));
        g.polygon({{mx, b}, {mx + 2, my}, {mx - 2, my}});
        g.polygon({{l + 1, my}, {mx, my - 2}, {mx, my + 2}});
        g.polygon({{r - 1, my}, {mx, my - 2}, {mx, my + 2}});
        break;
    case Glyph::Paste:
        g.fill(RGB(192, 192, 192));
        Rectangle(g.dc(), l, t + 2, r - 2, b + 1);
        g.fill(RGB(255, 255, 255));
        Rectangle(g.dc(), l + 4, t + 4, r + 1, b - 1);
        g.fill(RGB(128, 128, 128));
        Rectangle(g.dc(), l + 3, t, r - 5, t + 3);
        break;
    }
}

void FillSolid(HDC dc, const RECT& area, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

// A toolbox button: light grey face with a raised edge, or pressed in with the glyph moved down
// and to the right by one pixel.
void DrawToolboxButton(HDC dc, Glyph glyph, bool pressed) {
    RECT face{0, 0, kButtonWidth, kButtonHeight};
    FillSolid(dc, face, RGB(192, 192, 192));
    DrawEdge(dc, &face, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int shift = pressed ? 1 : 0;
    // The 16 x 14 box is centred on the 26 x 20 face, with 5 pixels left and right and 3 above and
    // below. Pressed, it becomes {6, 4, 22, 18}.
    DrawGlyph(dc, glyph, RECT{5 + shift, 3 + shift, 21 + shift, 17 + shift}, true);
}

// An arrowhead with its tip at (x, y) pointing along (dx, dy), one of the four axis directions.
void DrawArrowHead(HDC dc, int x, int y, int dx, int dy) {
    const int bx = x - 4 * dx, by = y - 4 * dy, px = -dy, py = dx;
    const POINT head[] = {{x, y}, {bx + 4 * px, by + 4 * py}, {bx - 4 * px, by - 4 * py}};
    Polygon(dc, head, 3);
}

// A grid-line cursor: a white-edged black bar through the centre with arrows off it, across
// (RowLine), upright (ColumnLine) or both (Crossing).
void DrawGridLineCursor(HDC dc, CursorLook look) {
    // Gives 15, the same value CursorHotSpot returns for these looks. The two have to change
    // together or clicks will land beside the bar.
    const int c = kCursorSize / 2 - 1;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, white);
    const bool across = look != CursorLook::ColumnLine, upright = look != CursorLook::RowLine;
    if (across) {
        // Covers x 5 to 26 and y 14 to 17. The outer pixel all round is the white pen, which
        // leaves a black core two pixels high at y 15 and 16.
        Rectangle(dc, c - 10, c - 1, c + 12, c + 3);
        DrawArrowHead(dc, c + 1, c - 9, 0, -1);
        DrawArrowHead(dc, c + 1, c + 10, 0, 1);
        Rectangle(dc, c, c - 7, c + 2, c - 1);
        Rectangle(dc, c, c + 3, c + 2, c + 9);
    }
    // For Crossing both blocks run, and the upright bar, drawn second, lies over the horizontal
    // one in the middle.
    if (upright) {
        Rectangle(dc, c - 1, c - 10, c + 3, c + 12);
        DrawArrowHead(dc, c - 9, c + 1, -1, 0);
        DrawArrowHead(dc, c + 10, c + 1, 1, 0);
        Rectangle(dc, c - 7, c, c - 1, c + 2);
        Rectangle(dc, c + 3, c, c + 9, c + 2);
    }
    // The white pen has to be out of the device context before it can be deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(white);
}

void DrawArrowCursor(HDC dc) {
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The tip is at (0, 0), which is the hot spot CursorHotSpot gives for the Arrow look.
    const POINT arrow[] = {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}};
    Polygon(dc, arrow, 7);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void DrawCrossHair(HDC dc) {
    HPEN white = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, white);
    const int c = kCrossHair;
    // The first pass draws a white cross three pixels thick. The pen is then switched, and the
    // second pass draws a thin black cross over its middle, so the cross-hair shows on dark and
    // light backgrounds alike.
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(dc, c, 0, nullptr);
        LineTo(dc, c, 2 * c + 1);
        MoveToEx(dc, 0, c, nullptr);
        LineTo(dc, 2 * c + 1, c);
        SelectObject(dc, GetStockObject(BLACK_PEN));
    }
    SelectObject(dc, oldPen);
    DeleteObject(white);
}

void DrawCursorPicture(HDC dc, const CursorPicture& c) {
    // Must come first: pixels that nothing later draws over keep the key colour, and CursorRows
    // makes those transparent.
    FillSolid(dc, RECT{0, 0, kCursorSize, kCursorSize}, kCursorKey);
    switch (c.look) {
    case CursorLook::Arrow:
        DrawArrowCursor(dc);
        if (c.glyph != Glyph::Pointer) DrawGlyph(dc, c.glyph, RECT{13, 15, 29, 29}, false);
        break;
    case CursorLook::RowLine:
    case CursorLook::ColumnLine:
    case CursorLook::Crossing: DrawGridLineCursor(dc, c.look); break;
    case CursorLook::Tool:
        DrawCrossHair(dc);
        // Has to be drawn without colour. The Task glyphs' colour fill, RGB(0, 128, 128), equals
        // the cursor key, so in colour their bodies would turn into transparent holes. The box
        // starts at y 15, just below the black cross-hair, which ends at 14.
        DrawGlyph(dc, c.glyph, RECT{13, 15, 29, 29}, false);
        break;
    }
}

// The cursor's text rows: the key colour is transparent, dark pixels black, light pixels white.
std::vector<std::string> CursorRows(const CursorPicture& c) {
    const std::vector<COLORREF> pixels =
        DrawPicturePixels(kCursorSize, kCursorSize, [&c](HDC dc) { DrawCursorPicture(dc, c); });
    std::vector<std::string> rows;
    if (pixels.empty()) return rows;
    for (int y = 0; y < kCursorSize; ++y) {
        std::string row(kCursorSize, '.');
        for (int x = 0; x < kCursorSize; ++x) {
            const COLORREF p = pixels[static_cast<size_t>(y * kCursorSize + x)];
            if (p == kCursorKey) continue;
            const int light = GetRValue(p) + GetGValue(p) + GetBValue(p);
            // The three channels are added and compared with 384. Black gives 0 and becomes 'X',
            // white gives 765 and becomes 'O', and a mid grey of 128 in each channel gives exactly
            // 384 and counts as light.
            row[static_cast<size_t>(x)] = light < 3 * 128 ? 'X' : 'O';
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// One number serves for both x and y, since every hot spot lies on the diagonal of the picture.
int CursorHotSpot(CursorLook look) {
    switch (look) {
    case CursorLook::Arrow: return 0;
    case CursorLook::Tool: return kCrossHair;
    default: return kCursorSize / 2 - 1;  // the centre of the grid-line bar
    }
}

constexpr const char* kToolboxClassName = "Toolbox";
constexpr int kToolboxTopHeight = 23;
constexpr int kToolboxLeftWidth = 29;
constexpr int kToolboxFloatingWidth = 57;
constexpr int kToolboxFloatingHeight = 320;  // below the caption
constexpr int kToolboxFailedMessage = 321;
constexpr UINT kTaskListCommand = 0xF130;

// Only the move item stays in a floating toolbox's window menu.
void KeepOnlyMoveItem(HWND toolbox) {
    HMENU menu = GetSystemMenu(toolbox, FALSE);
    if (!menu) return;
    for (UINT command : {static_cast<UINT>(SC_CLOSE), static_cast<UINT>(SC_SIZE), static_cast<UINT>(SC_MINIMIZE),
                         static_cast<UINT>(SC_MAXIMIZE), static_cast<UINT>(SC_RESTORE), kTaskListCommand})
        RemoveMenu(menu, command, MF_BYCOMMAND);
    // With the commands gone, the move item is at position 0. Each removal shifts the following
    // items up, so position 1 is used twice to take out what is left, such as separators. If
    // nothing is there the call simply fails.
    RemoveMenu(menu, 1, MF_BYPOSITION);
    RemoveMenu(menu, 1, MF_BYPOSITION);
    DrawMenuBar(toolbox);
}

}  // namespace

// Placement 1 makes a strip along the top as wide as the screen, 2 a strip down the left as high
// as the screen, and 3 a small captioned window inside the parent. Returns 0 after showing an
// error if there is no toolbox at the end.
HWND CreateToolboxWindow(HWND parent) {
    // Stays 0 when element 0 is not valid. That takes the default branch, which creates nothing
    // and shows the toolbox the diagram already has.
    uint8_t placement = 0;
    {
        // The inner block ends the array object's life before any window is created; only the
        // copied placement byte is used afterwards.
        ElementArray array;
        if (array.valid(0)) placement = array.at(0)[draw_options::kToolboxPlacement];
    }
    // A reference, so the new handle, or null on failure, goes straight into the current diagram.
    // It is stored only once CreateWindowExA returns, so code run by the window's creation
    // messages still finds the old value.
    HWND& toolbox = CurrentDiagram().toolboxWindow;
    const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
    switch (placement) {
    case 1:
        toolbox = CreateWindowExA(0, kToolboxClassName, nullptr, child, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  kToolboxTopHeight, parent, 0, GetModuleHandleA(nullptr), nullptr);
        break;
    case 2:
        toolbox = CreateWindowExA(0, kToolboxClassName, nullptr, child, 0, 0, kToolboxLeftWidth,
                                  GetSystemMetrics(SM_CYSCREEN), parent, 0, GetModuleHandleA(nullptr), nullptr);
        break;
    case 3:
        toolbox = CreateWindowExA(0, kToolboxClassName, " ", child | WS_CAPTION | WS_SYSMENU, 0, 0,
                                  kToolboxFloatingWidth, GetSystemMetrics(SM_CYCAPTION) + kToolboxFloatingHeight, parent,
                                  0, GetModuleHandleA(nullptr), nullptr);
        break;
    default: break;  // the toolbox there is stays
    }
    // Reached with null either because creation failed or because the placement asked for no new
    // window and the diagram had none.
    if (!toolbox) {
        ShowCatalogError(GetFocus(), kToolboxFailedMessage, 0);
        return 0;
    }
    ShowWindow(toolbox, SW_SHOW);
    UpdateWindow(toolbox);
    // Of the three placements only the floating one is created with WS_SYSMENU, so only it has a
    // window menu to trim.
    if (placement == 3) KeepOnlyMoveItem(toolbox);
    return toolbox;
}

// Registers the pictures under the names that LoadDiagramCursors later loads, so it has to run
// first. A picture that could not be drawn is skipped and the rest are still registered.
void RegisterDiagramResources(HINSTANCE instance) {
    for (const CursorPicture& c : kCursorPictures) {
        const std::vector<std::string> rows = CursorRows(c);
        if (rows.empty()) continue;
        // Holds pointers into the strings of rows, so rows must stay alive and unchanged until
        // RegisterCursorResource has returned.
        std::vector<const char*> rowTexts;
        for (const std::string& row : rows) rowTexts.push_back(row.c_str());
        CursorTemplate picture;
        picture.width = kCursorSize;
        picture.height = kCursorSize;
        picture.hotX = picture.hotY = CursorHotSpot(c.look);
        picture.rows = rowTexts.data();
        RegisterCursorResource(instance, c.name, picture);
    }
    for (size_t i = 0; i < std::size(kButtonPictures); ++i)
        for (int pressed = 0; pressed < 2; ++pressed) {
            const std::vector<uint8_t> file =
                DrawBitmapFile(kButtonWidth, kButtonHeight, [i, pressed](HDC dc) {
                    DrawToolboxButton(dc, kButtonPictures[i].glyph, pressed != 0);
                });
            if (!file.empty())
                RegisterBitmapResource(instance, BitmapNames()[2 * i + static_cast<size_t>(pressed)].c_str(), file.data(),
                                       file.size());
        }
}

// The index is the cursor's row in the table. Out of range gives null, which LoadedDiagramCursor
// accepts and answers with 0.
const char* DiagramCursorName(int index) {
    return index >= 0 && index < kDiagramCursorCount ? kCursorPictures[index].name : nullptr;
}

const char* ToolboxBitmapName(int index) {
    return index >= 0 && index < kToolboxBitmapCount ? BitmapNames()[static_cast<size_t>(index)].c_str() : nullptr;
}

// The name must match the table exactly, including upper and lower case. The result is 0 for an
// unknown name and also for a known one whose slot is empty, for instance after
// FreeDiagramCursors.
HCURSOR LoadedDiagramCursor(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kDiagramCursorCount; ++i)
        if (std::strcmp(kCursorPictures[i].name, name) == 0) return DiagramEditor().cursors[static_cast<size_t>(i)];
    return 0;
}

void ShowDrawCursor() {
    HCURSOR cursor = LoadedDiagramCursor("DrawCursor");
    // Falls back to the system arrow, so a cursor that is not loaded does not leave the pointer
    // invisible, as SetCursor with null would.
    SetCursor(cursor ? cursor : LoadCursor(0, IDC_ARROW));
}

// The handle still belongs to the editor state, and FreeDiagramCursors deletes it, so callers must
// not delete it themselves.
HBITMAP LoadedToolboxBitmap(const char* name) {
    if (!name) return 0;
    for (int i = 0; i < kToolboxBitmapCount; ++i)
        if (BitmapNames()[static_cast<size_t>(i)] == name) return DiagramEditor().toolboxBitmaps[static_cast<size_t>(i)];
    return 0;
}

// The test for a positive tool keeps -1 from matching the first grid-line cursor. Tools without a
// row, such as 2 or 9, get the plain arrow from slot 0.
HCURSOR DiagramToolCursor(int32_t tool) {
    for (int i = 0; i < kDiagramCursorCount; ++i)
        if (kCursorPictures[i].tool == tool && tool > 0) return DiagramEditor().cursors[static_cast<size_t>(i)];
    return DiagramEditor().cursors[0];
}

// Buttons count from 1 and each has two slots. Button 3 pressed gives 2 * 2 + 1 = 5, which is
// "TASK2". The limit of 30 leaves out the compass pair in slots 60 and 61.
HBITMAP ToolboxButtonBitmap(int32_t button, bool pressed) {
    if (button < 1 || button > 30) return 0;
    return DiagramEditor().toolboxBitmaps[static_cast<size_t>(2 * (button - 1) + (pressed ? 1 : 0))];
}

// Does nothing while a set is loaded, so repeated calls neither leak nor replace handles that are
// in use.
void LoadDiagramCursors() {
    DiagramEditorState& s = DiagramEditor();
    if (s.cursorsLoaded) return;
    s.dottedPen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HINSTANCE instance = GetModuleHandleA(nullptr);
    for (int i = 0; i < kDiagramCursorCount; ++i)
        s.cursors[static_cast<size_t>(i)] = LoadCursorA(instance, kCursorPictures[i].name);
    for (int i = 0; i < kToolboxBitmapCount; ++i)
        s.toolboxBitmaps[static_cast<size_t>(i)] = LoadBitmapA(instance, BitmapNames()[static_cast<size_t>(i)].c_str());
    // Set even if some pictures failed to load. Their slots stay null and are not tried again
    // until FreeDiagramCursors has cleared the flag.
    s.cursorsLoaded = true;
}

// Each handle is set to 0 once released, so a second call finds nothing to free, and
// LoadDiagramCursors can fill the state again. The pen and bitmaps must not be selected into a
// device context at this point.
void FreeDiagramCursors() {
    DiagramEditorState& s = DiagramEditor();
    if (s.dottedPen) DeleteObject(s.dottedPen);
    s.dottedPen = 0;
    for (HBITMAP& bitmap : s.toolboxBitmaps) {
        if (bitmap) DeleteObject(bitmap);
        bitmap = 0;
    }
    for (HCURSOR& cursor : s.cursors) {
        if (cursor) DestroyCursor(cursor);
        cursor = 0;
    }
    s.cursorsLoaded = false;
}
