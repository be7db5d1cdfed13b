// The log of drawing calls that tests switch on for one device context.
#include "gdi/gdi_internal.h"

using namespace win32;

namespace {

// One count serves the whole process, not one per DC, and it tells an outer drawing call from the
// calls it makes itself. Polygon opens its note at depth 1 and then calls PolyPolygon, whose note
// sits at depth 2 and is not recorded, so the log shows one Polygon.
int g_noteDepth = 0;  // > 0 while a noted call runs

}  // namespace

namespace win32 {

DrawCallNote::DrawCallNote(HDC hdc, const char* name, std::initializer_list<int> args) {
    ++g_noteDepth;
    DeviceContext* dc = FindDc(hdc);
    // The depth has already been raised when this returns early, because the destructor lowers it
    // for every note, recorded or not.
    if (g_noteDepth != 1 || !dc || !dc->drawLog) return;
    DrawCall c;
    c.name = name;
    c.args.assign(args.begin(), args.end());
    const GdiObject& pen = CurrentPen(*dc);
    c.penStyle = static_cast<int>(pen.pen.lopnStyle) & PS_STYLE_MASK;
    c.penWidth = pen.pen.lopnWidth.x;
    c.penColor = PlainColor(pen.pen.lopnColor);
    if (const GdiObject* brush = CurrentBrush(*dc)) {
        c.brushStyle = brush->brush.lbStyle;
        c.brushColor = PlainColor(brush->brush.lbColor);
        c.brushHatch = static_cast<int>(brush->brush.lbHatch);
    }
    c.textColor = PlainColor(dc->st.text);
    c.bkMode = dc->st.bkMode;
    const LOGFONTA& font = SelectedFont(*dc);
    c.fontHeight = font.lfHeight;
    c.fontWeight = font.lfWeight;
    c.fontFace = font.lfFaceName;
    dc->drawLog->push_back(std::move(c));
    // The pointer goes into the vector, so another push_back may invalidate it. Notes nested in
    // this one record nothing, which keeps it usable while the call runs.
    call = &dc->drawLog->back();
}

DrawCallNote::~DrawCallNote() { --g_noteDepth; }

}  // namespace win32

BOOL StartDrawingLog(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    dc->drawLog = std::make_shared<std::vector<DrawCall>>();
    return TRUE;
}

std::vector<DrawCall> DrawingLog(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    return dc && dc->drawLog ? *dc->drawLog : std::vector<DrawCall>();
}

std::vector<DrawCall> StopDrawingLog(HDC hdc) {
    // The calls are copied out before the reset drops the DC's hold on the log.
    std::vector<DrawCall> calls = DrawingLog(hdc);
    if (DeviceContext* dc = FindDc(hdc)) dc->drawLog.reset();
    return calls;
}
