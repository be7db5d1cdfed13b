// Internal to the GDI files: the records behind GDI object and device-context handles, the state of
// window painting, and the helpers that the drawing files share (coordinate mapping, layers drawn
// in device pixels and combined onto the target with the raster operation, fonts).
// Qt types appear here: only the parts of the layer that see Qt (gdi/, print/, qt/) include it.
#pragma once

#include "kernel/handle_table.h"
#include "platform/win32/drawing_log.h"
#include "platform/win32/gdi.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace win32 {

struct DeviceContext;

// ---- Objects ---------------------------------------------------------------------------------------
enum class GdiType { Pen = OBJ_PEN, Brush = OBJ_BRUSH, Palette = OBJ_PAL, Font = OBJ_FONT, Bitmap = OBJ_BITMAP,
                     Region = OBJ_REGION };

struct BitmapData {
    QImage image;  // RGB32; a monochrome bitmap holds only black and white
    int bpp = 32;  // the depth the bitmap was created with (1 = monochrome)
    // A DIB section: the caller's view of the pixels, kept in step with `image`.
    bool dib = false;
    std::vector<uint8_t> dibBits;
    BITMAPINFOHEADER dibHeader;
    std::vector<RGBQUAD> dibColors;
};

struct GdiObject {
    GdiType type = GdiType::Pen;
    bool stock = false;  // stock objects and system colour brushes outlive DeleteObject
    LOGPEN pen;
    LOGBRUSH brush;
    QImage pattern;  // pattern brush pixels
    bool monoPattern = false;
    LOGFONTA font;
    BitmapData bitmap;
    QRegion region;
};

// A DIB section's pixels are the caller's: read before drawing on it, written back after.
void SyncDibIn(BitmapData& bitmap);
void SyncDibOut(BitmapData& bitmap);

GdiObject* FindGdiObject(HGDIOBJ handle);
GdiObject* FindGdiObject(HGDIOBJ handle, GdiType type);
HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object);
// A brush handle, or a system colour index + 1 as FillRect accepts, as an object.
GdiObject* ResolveBrush(HBRUSH brush);
HGDIOBJ StockObject(int index);
HBITMAP DefaultBitmap();  // the 1x1 monochrome bitmap of a fresh memory DC
// The DC's selected objects; a stock object stands in should a handle have gone.
const GdiObject& CurrentPen(DeviceContext& dc);
const GdiObject* CurrentBrush(DeviceContext& dc);

// ---- Device contexts -------------------------------------------------------------------------------
enum class DcKind { Window, Memory, Painter, Screen };

struct DcState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;  // memory DCs
    COLORREF text = 0;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT align = TA_LEFT | TA_TOP;
    int polyFill = ALTERNATE;
    int stretch = BLACKONWHITE;
    int charExtra = 0;
    POINT pos;
    POINT brushOrg;
    int mapMode = MM_TEXT;
    POINT windowOrg;
    POINT viewportOrg;
    SIZE windowExt{1, 1};
    SIZE viewportExt{1, 1};
    std::optional<QRegion> clip;  // device units
};

struct PrinterDevice;  // print/print_device.h

struct DeviceContext {
    DcKind kind = DcKind::Screen;
    HWND hwnd = 0;
    bool ownDc = false;  // a CS_OWNDC window's DC: ReleaseDC keeps it
    bool ownFrame = false;  // GetWindowDC of a window painting its own frame: draws on the frame image
    bool overlay = false;   // GetDCEx without DCX_CLIPCHILDREN: draws on the layer over the children
    QPoint offset;       // device point + offset = pixel of the target image
    QPainter* painter = nullptr;
    QSize painterSize;
    int dpiX = 96;
    int dpiY = 96;
    int technology = DT_RASDISPLAY;
    // Printers: the whole sheet, and the printable area's corner on it (painterSize is that area).
    QSize physicalSize;
    QPoint physicalOffset;
    std::optional<QRegion> sysClip;  // device units: the update region while painting
    DcState st;
    std::vector<DcState> saved;
    // Printer and preview DCs (print files): the printer, its job and output; ended with the DC.
    std::shared_ptr<PrinterDevice> printer;
    // Tests: the drawing calls noted while a log is on (drawing_log.h).
    std::shared_ptr<std::vector<DrawCall>> drawLog;
};

// Notes one drawing call in the context's log, when it has one and the call is not made from
// inside another noted call; `call` is then the entry to complete, else null.
class DrawCallNote {
public:
    DrawCallNote(HDC dc, const char* name, std::initializer_list<int> args = {});
    ~DrawCallNote();
    DrawCallNote(const DrawCallNote&) = delete;
    DrawCallNote& operator=(const DrawCallNote&) = delete;
    DrawCall* call = nullptr;
};

DeviceContext* FindDc(HDC dc);  // null for a released or made-up handle
HDC AddDc(std::unique_ptr<DeviceContext> dc);
void RemoveDc(HDC dc);
HDC NewWindowDc(HWND hwnd, bool wholeWindow);
HandleTable<DeviceContext>& DcTable();
template <class F>
void ForEachDc(F&& f) {
    DcTable().forEach([&](uint32_t h, const DeviceContext& dc) { f(h, const_cast<DeviceContext&>(dc)); });
}
bool ObjectInUse(HGDIOBJ object);  // selected into some DC (or a saved state of one)
HDC DcHoldingBitmap(HBITMAP bitmap);

// ---- Coordinates -----------------------------------------------------------------------------------
QPointF ToDeviceF(const DeviceContext& dc, double x, double y);
QPoint ToDevice(const DeviceContext& dc, int x, int y);
QPointF ToLogicalF(const DeviceContext& dc, double x, double y);
double ScaleX(const DeviceContext& dc);  // device units per logical unit (signed)
double ScaleY(const DeviceContext& dc);
int DeviceWidth(const DeviceContext& dc, int logicalWidth);
// The device rectangle of a logical one, ordered, right and bottom exclusive.
QRect DeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom);

// ---- Targets and layers ----------------------------------------------------------------------------
// The image a DC draws on (null for painter and screen DCs) and its drawable area in device units.
QImage* TargetImage(DeviceContext& dc);
QRect TargetBounds(DeviceContext& dc);
// Drawable area with the system and application clip regions applied (device units).
QRegion VisibleRegion(DeviceContext& dc);
// After drawing into `area` (device units): keeps bitmaps in step and tells the presentation.
void TargetChanged(DeviceContext& dc, const QRect& area);

// A transparent image in device pixels that a primitive is drawn into before it reaches the target.
// On a painter DC a copying primitive may instead draw straight on the painter (`direct`), so
// printing and PDF output stay vector graphics. On a memory DC a copying primitive whose pixels are
// all opaque or untouched draws straight on the bitmap (`target`), clipped to `clip`: copying such a
// layer would give the same pixels.
struct Layer {
    QImage image;  // ARGB32, transparent where nothing was drawn
    QPoint at;     // device position of the image's top-left pixel
    DeviceContext* direct = nullptr;
    QImage* target = nullptr;  // the memory DC's bitmap, drawn on in place
    QPoint offset;             // device to bitmap pixels for `target`
    QRegion clip;              // device pixels `target` drawing may reach
    bool empty() const { return image.isNull() && !direct && !target; }
};
// What a primitive leaves in its layer: `Opaque` only for fully opaque or untouched pixels (aliased
// shapes in solid, hatched or bitmap brushes and pens); text and images blend partly covered pixels.
enum class LayerPixels { MayBlend, Opaque };
// A layer over `deviceBounds` cut to what the DC can show; empty when nothing would be visible.
// `rop2` is the drawing mode the layer will be put on with (0: it must be an image).
Layer MakeLayer(DeviceContext& dc, const QRect& deviceBounds, int rop2 = 0,
                LayerPixels pixels = LayerPixels::MayBlend);
// Paints on a layer in device coordinates without antialiasing: on its image, on the DC's painter
// (clipped to what the DC shows) for a direct layer, or on the bitmap through `clip` for a target.
class LayerPainter {
public:
    explicit LayerPainter(Layer& layer);
    ~LayerPainter();
    LayerPainter(const LayerPainter&) = delete;
    LayerPainter& operator=(const LayerPainter&) = delete;
    QPainter& operator*() { return *p_; }
    QPainter* operator->() { return p_; }

private:
    QPainter own_;
    QPainter* p_;
};
// Puts the layer onto the target through the clip with the binary raster operation (R2_*).
void CompositeLayer(DeviceContext& dc, const Layer& layer, int rop2);
// Applies a ternary raster operation over a device rectangle: source pixels (already the size of
// the rectangle, or null) and the DC's brush as pattern.
void ApplyRop3(DeviceContext& dc, const QRect& deviceRect, const QImage* source, DWORD rop);

// Block transfer of an image (already cut to the source rectangle) to the logical rectangle
// (x, y, w, h): mirrored where the extents' signs differ, stretched with the DC's stretch mode.
void StretchImageTo(DeviceContext& dc, int x, int y, int w, int h, QImage source, bool flipX, bool flipY, DWORD rop);
bool IsMonochrome(DeviceContext& dc);
// The pixels a block transfer covers from p0 towards p1 (a negative extent includes its start).
QRect MirroredSpan(QPoint p0, QPoint p1);
HBITMAP NewBitmap(const QImage& image, int bpp);
// A copy of a bitmap's pixels (RGB32; a DIB section's bits read in first); null for a handle that
// is no bitmap. A copy, so that later drawing on the bitmap does not reach it.
QImage ImageOfBitmap(HBITMAP bitmap);
void MakeMonochrome(QImage& image);  // each pixel black or white by its brightness

// The brush as Qt paints it (solid colour, hatch or pattern with the DC's colours); no brush for
// a null brush. Hatch and pattern brushes are aligned to the DC's brush origin.
bool BrushFor(DeviceContext& dc, const GdiObject* brush, QBrush* out);
// Fills a path (device units) with a brush on a layer; Windows fill rules.
void FillPathOnLayer(DeviceContext& dc, Layer& layer, const QPainterPath& path, const GdiObject* brush);
// Strokes a device path with the DC's pen: thin pens pixel by pixel with the pen style, wide pens
// with round ends. `closed` joins the last point to the first.
void StrokePolyline(DeviceContext& dc, Layer& layer, const std::vector<QPoint>& points, bool closed,
                    bool drawLastPixel);
void StrokePath(DeviceContext& dc, Layer& layer, const QPainterPath& path);
// The selected pen's width in device pixels (0 for a null pen).
int PenDeviceWidth(DeviceContext& dc);

inline QRgb ToQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
inline COLORREF PlainColor(COLORREF c) { return c & 0x00FFFFFFu; }

// ---- Fonts -----------------------------------------------------------------------------------------
bool FontsAvailable();  // text needs the GUI application
// A LOGFONT as Qt draws it at `pixelScale` device pixels per logical unit: the font, its metrics
// in pixels, and the whole-pixel advance of each single-byte character of the active code page,
// measured when first asked.
struct ScaledFont {
    ScaledFont(const LOGFONTA& lf, double pixelScale, UINT codePage);
    double Advance(unsigned char c);
    // The glyph a single-byte character is drawn with when it is printable ASCII in the font
    // itself, so that a line of such characters can be drawn as one run; 0 otherwise.
    quint32 Glyph(unsigned char c);

    QFont font;
    QFontMetricsF metrics;
    LOGFONTA logFont;
    double scale;
    UINT codePage;
    double ascent = 0, descent = 0, leading = 0, averageX = 0, maxWidth = 0;
    bool fixedPitch = false;
    QRawFont raw;  // the font's own glyphs, made on first use

private:
    std::array<double, 256> advances;  // negative until measured
    std::array<quint32, 256> glyphs;   // ~0 until looked up
};
// The font for a LOGFONT at a scale; the last few asked for are kept.
std::shared_ptr<ScaledFont> ScaledFontFor(const LOGFONTA& lf, double pixelScale);
// The Qt font for a LOGFONT at `pixelScale` device pixels per logical unit.
QFont QtFontFor(const LOGFONTA& lf, double pixelScale);
const LOGFONTA& SelectedFont(DeviceContext& dc);
// Width in logical units of a text in the active code page with the DC's font and extra spacing.
int TextWidth(DeviceContext& dc, std::string_view text);
// Draws one line with its reference point at logical (x, y) following the DC's alignment; the
// device rectangle `clip` (if given) limits it; character `underlineIndex` (if >= 0) is
// underlined. Returns the width in logical units.
int DrawTextLine(DeviceContext& dc, int x, int y, std::string_view text, const QRect* clip, int underlineIndex);
void TextMetricsFor(DeviceContext& dc, TEXTMETRICA* tm);

// ---- Window painting -------------------------------------------------------------------------------
struct WindowPaint {
    QImage surface;  // client area, RGB32
    QImage frame;    // the whole window, of a window that paints its own frame; RGB32
    QImage overlay;  // over the client area and the children: XORed onto what shows; RGB32, black = none
    QRegion update;  // client coordinates
    bool erase = false;
    bool internalPaint = false;
    QSize client{-1, -1};
    HDC ownDc = 0;
};
// The window's painting state, following its client size (a new or grown window is invalid where
// it has not been painted). Null when hwnd is not a window.
WindowPaint* WindowPaintState(HWND hwnd);
QRect ClientQRect(HWND hwnd);

}  // namespace win32
