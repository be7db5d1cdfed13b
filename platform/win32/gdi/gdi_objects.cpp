// GDI objects as handles: pens, brushes, fonts, bitmaps and regions in one table, the stock objects
// and system colour brushes (which DeleteObject leaves alone), SelectObject, GetObject, and the
// 60-byte file form of a LOGFONT.
#include "gdi/gdi_internal.h"

#include "platform/win32/drawing_log.h"

#include "platform/win32/bytes.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <cstring>

namespace win32 {
namespace {

// Both counts are the highest index plus one, so an index can address its slot directly. Index 9
// has no stock object in the Windows numbering; its slot stays 0.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;
constexpr int kSysColorCount = COLOR_MENUBAR + 1;

// The table owns the objects. The arrays beside it cache bare handles, with 0 for one not made
// yet, and a cached handle is looked up in the table again before it is handed out.
struct ObjectState {
    HandleTable<GdiObject> objects{HandleKind::Gdi};
    HGDIOBJ stock[kStockCount] = {};
    HBRUSH sysBrushes[kSysColorCount] = {};
    HBITMAP defaultBitmap = 0;
};

// The state is built on the first call, so static initialisers in other files may reach it
// whatever order they run in.
ObjectState& objectState() {
    static ObjectState s;
    return s;
}

// Clearing the table destroys the objects, so the cached handles have to go back to 0 with it;
// none may outlive the entry it names. The count of objects made is left running.
void resetObjects() {
    ObjectState& s = objectState();
    s.objects.clear();
    std::fill(std::begin(s.stock), std::end(s.stock), 0u);
    std::fill(std::begin(s.sysBrushes), std::end(s.sysBrushes), 0u);
    s.defaultBitmap = 0;
}
const ResetRegistration kResetGdiObjects(resetObjects, ResetOrder::Resources);

// The flag is set before the object gets its handle. From then on DeleteObject reports success for
// it but keeps it, which lets callers share one handle.
HGDIOBJ addStock(std::unique_ptr<GdiObject> o) {
    o->stock = true;
    return AddGdiObject(std::move(o));
}

// Also the starting point for null, hatched and pattern brushes, whose makers overwrite lbStyle
// afterwards. PlainColor drops the top byte of the colour: 0x020000FF is stored as 0x000000FF.
std::unique_ptr<GdiObject> solidBrush(COLORREF c) {
    auto o = std::make_unique<GdiObject>();
    o->type = GdiType::Brush;
    o->brush.lbStyle = BS_SOLID;
    o->brush.lbColor = PlainColor(c);
    return o;
}

std::unique_ptr<GdiObject> penObject(int style, int width, COLORREF c) {
    auto o = std::make_unique<GdiObject>();
    o->type = GdiType::Pen;
    o->pen.lopnStyle = static_cast<UINT>(style);
    o->pen.lopnWidth.x = width;
    o->pen.lopnColor = PlainColor(c);
    return o;
}

// The sign of the height matters to CellPixels and makeQtFont: at scale 1, 16 asks for a cell of
// 16 pixels, while -11 asks for characters of 11 pixels in a taller cell.
std::unique_ptr<GdiObject> fontObject(LONG height, LONG weight, BYTE charSet, BYTE pitch, const char* face) {
    auto o = std::make_unique<GdiObject>();
    o->type = GdiType::Font;
    o->font.lfHeight = height;
    o->font.lfWeight = weight;
    o->font.lfCharSet = charSet;
    o->font.lfPitchAndFamily = pitch;
    bytes::store_text(o->font.lfFaceName, 0, LF_FACESIZE, face);
    return o;
}

std::unique_ptr<GdiObject> makeStock(int index) {
    switch (index) {
    case WHITE_BRUSH: return solidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return solidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return solidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return solidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return solidBrush(RGB(0, 0, 0));
    case NULL_BRUSH: {
        auto o = solidBrush(0);
        o->brush.lbStyle = BS_NULL;
        return o;
    }
    case WHITE_PEN: return penObject(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN: return penObject(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN: return penObject(PS_NULL, 0, 0);
    case OEM_FIXED_FONT: return fontObject(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal");
    case ANSI_FIXED_FONT: return fontObject(13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier");
    case ANSI_VAR_FONT: return fontObject(13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    case SYSTEM_FONT:
    // Two indices share this description, but each has its own slot in the cache, so they end up
    // as two objects with different handles.
    case DEVICE_DEFAULT_FONT: return fontObject(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System");
    case SYSTEM_FIXED_FONT: return fontObject(16, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys");
    case DEFAULT_GUI_FONT: return fontObject(-11, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg");
    // The palette carries no colours, just its type. GetObjectA therefore has nothing to copy for
    // it and fails with ERROR_INVALID_PARAMETER.
    case DEFAULT_PALETTE: {
        auto o = std::make_unique<GdiObject>();
        o->type = GdiType::Palette;
        return o;
    }
    default: return nullptr;
    }
}

}  // namespace

GdiObject* FindGdiObject(HGDIOBJ handle) { return objectState().objects.get(handle); }

// A live handle of another type gives null just as an unknown one does, so callers can use the
// member that belongs to the type without a second check.
GdiObject* FindGdiObject(HGDIOBJ handle, GdiType type) {
    GdiObject* o = objectState().objects.get(handle);
    return o && o->type == type ? o : nullptr;
}

namespace {
unsigned long g_gdiObjectsMade = 0;
}  // namespace

HGDIOBJ AddGdiObject(std::unique_ptr<GdiObject> object) {
    // Counted before the table is asked, so stock objects and failed additions are included.
    ++g_gdiObjectsMade;
    HGDIOBJ h = objectState().objects.add(std::move(object));
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

HGDIOBJ StockObject(int index) {
    if (index < 0 || index >= kStockCount) return 0;
    ObjectState& s = objectState();
    // The table lookup guards against a remembered handle whose object is gone; the object is then
    // made anew. Should addStock fail, 0 is stored and the next call tries again.
    if (s.stock[index] && s.objects.get(s.stock[index])) return s.stock[index];
    auto o = makeStock(index);
    if (!o) return 0;
    s.stock[index] = addStock(std::move(o));
    return s.stock[index];
}

// Marked as stock because memory DCs share it: SelectObject exempts this handle from the rule that
// a bitmap sits in one DC at a time.
HBITMAP DefaultBitmap() {
    ObjectState& s = objectState();
    if (s.defaultBitmap && s.objects.get(s.defaultBitmap)) return s.defaultBitmap;
    auto o = std::make_unique<GdiObject>();
    o->type = GdiType::Bitmap;
    o->bitmap.bpp = 1;
    o->bitmap.image = QImage(1, 1, QImage::Format_RGB32);
    o->bitmap.image.fill(Qt::black);
    s.defaultBitmap = addStock(std::move(o));
    return s.defaultBitmap;
}

GdiObject* ResolveBrush(HBRUSH brush) {
    // Values from 1 to kSysColorCount are taken as colour index plus one and not looked up as
    // handles. COLOR_WINDOW is 5, so a brush value of 6 gives the brush of system colour 5. Zero
    // falls through to the handle lookup.
    if (brush >= 1 && brush <= static_cast<HBRUSH>(kSysColorCount)) return FindGdiObject(GetSysColorBrush(static_cast<int>(brush) - 1));
    return FindGdiObject(brush, GdiType::Brush);
}

}  // namespace win32

using namespace win32;

// Writes field by field at fixed offsets, independent of the struct's layout in memory: five
// 32-bit values at 0 to 19, eight single bytes at 20 to 27, then the 32-byte face name. The caller
// provides all 60 bytes.
void LogFontToBytes(const LOGFONTA& f, void* out) {
    bytes::store_i32(out, 0, f.lfHeight);
    bytes::store_i32(out, 4, f.lfWidth);
    bytes::store_i32(out, 8, f.lfEscapement);
    bytes::store_i32(out, 12, f.lfOrientation);
    bytes::store_i32(out, 16, f.lfWeight);
    const BYTE flags[8] = {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet,
                           f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i) bytes::store_u8(out, 20 + i, flags[i]);
    std::memcpy(static_cast<uint8_t*>(out) + 28, f.lfFaceName, LF_FACESIZE);
}

// Reads the offsets LogFontToBytes writes, so the two must change together. Values are taken
// unchecked, and a face name that fills all 32 bytes has no terminator; code reading it must stop
// at LF_FACESIZE.
LOGFONTA LogFontFromBytes(const void* in) {
    LOGFONTA f;
    f.lfHeight = bytes::load_i32(in, 0);
    f.lfWidth = bytes::load_i32(in, 4);
    f.lfEscapement = bytes::load_i32(in, 8);
    f.lfOrientation = bytes::load_i32(in, 12);
    f.lfWeight = bytes::load_i32(in, 16);
    f.lfItalic = bytes::load_u8(in, 20);
    f.lfUnderline = bytes::load_u8(in, 21);
    f.lfStrikeOut = bytes::load_u8(in, 22);
    f.lfCharSet = bytes::load_u8(in, 23);
    f.lfOutPrecision = bytes::load_u8(in, 24);
    f.lfClipPrecision = bytes::load_u8(in, 25);
    f.lfQuality = bytes::load_u8(in, 26);
    f.lfPitchAndFamily = bytes::load_u8(in, 27);
    std::memcpy(f.lfFaceName, static_cast<const uint8_t*>(in) + 28, LF_FACESIZE);
    return f;
}

HGDIOBJ GetStockObject(int index) { return StockObject(index); }

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= kSysColorCount) return 0;
    auto& s = win32::objectState();
    HBRUSH& slot = s.sysBrushes[index];
    // The slot is a reference, so the new handle is cached by the same assignment. GetSysColor is
    // read when the brush is made, and later calls return that brush.
    if (!slot || !s.objects.get(slot)) slot = addStock(solidBrush(GetSysColor(index)));
    return slot;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // The check looks at the style bits alone, but penObject stores the whole value. A negative
    // width becomes 0.
    int kind = style & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return AddGdiObject(penObject(style, std::max(0, width), color));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return AddGdiObject(solidBrush(color)); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto o = solidBrush(color);
    o->brush.lbStyle = BS_HATCHED;
    o->brush.lbHatch = static_cast<ULONG_PTR>(hatch);
    return AddGdiObject(std::move(o));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    GdiObject* b = FindGdiObject(bitmap, GdiType::Bitmap);
    if (!b || b->bitmap.image.isNull()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto o = solidBrush(0);
    o->brush.lbStyle = BS_PATTERN;
    o->brush.lbHatch = bitmap;
    // A deep copy, so drawing on the bitmap or deleting it later leaves the brush as it was. The
    // image is RGB32 even for a monochrome bitmap, hence the separate note of its depth.
    o->pattern = b->bitmap.image.copy();
    o->monoPattern = b->bitmap.bpp == 1;
    return AddGdiObject(std::move(o));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The meaning of lbHatch depends on the style: a hatch index for BS_HATCHED, a bitmap handle
    // for BS_PATTERN. The functions called here check it and set the error.
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
        auto o = solidBrush(0);
        o->brush.lbStyle = BS_NULL;
        return AddGdiObject(std::move(o));
    }
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(brush->lbHatch));
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto o = std::make_unique<GdiObject>();
    o->type = GdiType::Font;
    // Stored as given, without looking for a matching font. Defaults are applied on use: a height
    // of 0 becomes 16 in CellPixels, a weight of 0 or less becomes FW_NORMAL in baseFont.
    o->font = *font;
    return AddGdiObject(std::move(o));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) bytes::store_text(lf.lfFaceName, 0, LF_FACESIZE, face);
    return CreateFontIndirectA(&lf);
}

DWORD GetObjectType(HGDIOBJ object) {
    // GdiType takes its values from the OBJ_ constants, so the cast is the answer. Device contexts
    // live in a table of their own and are tried second.
    if (GdiObject* o = FindGdiObject(object)) return static_cast<DWORD>(o->type);
    if (DeviceContext* dc = FindDc(object)) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    GdiObject* o = FindGdiObject(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Declared outside the switch because data may point to it until the copy at the end.
    BITMAP bm;
    const void* data = nullptr;
    int full = 0;
    switch (o->type) {
    case GdiType::Pen: data = &o->pen; full = sizeof(LOGPEN); break;
    case GdiType::Brush: data = &o->brush; full = sizeof(LOGBRUSH); break;
    case GdiType::Font: data = &o->font; full = sizeof(LOGFONTA); break;
    case GdiType::Bitmap: {
        const BitmapData& b = o->bitmap;
        bm.bmWidth = b.image.width();
        bm.bmHeight = b.image.height();
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b.bpp);
        // Rows are padded to 16 bits here and to 32 bits for a DIB section. At 5 pixels of 8 bits,
        // (40 + 15) / 16 * 2 gives 6 bytes and (40 + 31) / 32 * 4 gives 8.
        bm.bmWidthBytes = ((bm.bmWidth * b.bpp + 15) / 16) * 2;
        if (b.dib) {
            bm.bmWidthBytes = ((bm.bmWidth * b.bpp + 31) / 32) * 4;
            // Points into the bitmap's own buffer, so the caller may use it no longer than the
            // bitmap exists.
            bm.bmBits = const_cast<uint8_t*>(b.dibBits.data());
        }
        data = &bm;
        full = sizeof(BITMAP);
        break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
    }
    // A null buffer asks for the size needed. Otherwise a short buffer receives the front part of
    // the structure, and the return value is the number of bytes copied.
    if (!buffer) return full;
    if (size <= 0) return 0;
    int n = std::min(size, full);
    std::memcpy(buffer, data, static_cast<size_t>(n));
    return n;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = FindDc(hdc);
    GdiObject* o = FindGdiObject(object);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    DcState& st = dc->st;
    HGDIOBJ old = 0;
    switch (o->type) {
    case GdiType::Pen: old = st.pen; st.pen = object; break;
    case GdiType::Brush: old = st.brush; st.brush = object; break;
    case GdiType::Font: old = st.font; st.font = object; break;
    case GdiType::Bitmap: {
        if (dc->kind != DcKind::Memory) return 0;
        HDC holder = DcHoldingBitmap(object);
        // A bitmap may be selected into one memory DC at a time; selecting it again into the DC
        // that holds it is allowed. A refusal returns 0 and leaves the DC unchanged.
        if (holder && holder != hdc && object != DefaultBitmap()) return 0;
        old = st.bitmap;
        st.bitmap = object;
        break;
    }
    case GdiType::Region: {
        // A region becomes the clip region instead of a selected object, so the result is the kind
        // of region, not a previous handle to restore later.
        int type = SelectClipRgn(hdc, object);
        return type == ERROR ? HGDI_ERROR : static_cast<HGDIOBJ>(type);
    }
    default: return 0;
    }
    return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return 0;
    switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    // DcState has no palette, so each DC reports the default one.
    case OBJ_PAL: return StockObject(DEFAULT_PALETTE);
    default: return 0;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* o = FindGdiObject(object);
    if (!o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock) return TRUE;
    // An object selected into a DC, or into one of its saved states, is kept, so the handles
    // stored there still resolve. Callers select something else first and then delete.
    if (ObjectInUse(object)) return FALSE;
    win32::objectState().objects.remove(object);
    return TRUE;
}

unsigned long GdiObjectsMadeForTests() { return win32::g_gdiObjectsMade; }
