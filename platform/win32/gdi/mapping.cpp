// Mapping modes: the window (logical) and viewport (device) origins and extents of a DC, the fixed
// metric and English modes at the DC's resolution, the isotropic correction, and the conversions
// between logical and device points that every drawing call goes through.
#include "gdi/gdi_internal.h"
#include "platform/win32/device_range.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace win32 {

// A device point is (logical - window origin) * viewport extent / window extent + viewport origin,
// worked out per axis from the DC's state at each call, so a changed setting applies to the next
// conversion. The setters below maintain that state and refuse zero extents, because the
// conversions divide by them. SetMapMode has to come before the extent setters, which change
// nothing outside the two scalable modes. Origins can be moved in any mode.
double ScaleX(const DeviceContext& dc) {
    return static_cast<double>(dc.st.viewportExt.cx) / static_cast<double>(dc.st.windowExt.cx);
}

// Negative in the fixed modes, where y grows upwards.
double ScaleY(const DeviceContext& dc) {
    return static_cast<double>(dc.st.viewportExt.cy) / static_cast<double>(dc.st.windowExt.cy);
}

// For example, in MM_LOMETRIC at 96 dpi with the viewport origin at (0, 200), logical (254, 254)
// gives x = 96 and y = 200 - 96 = 104.
QPointF ToDeviceF(const DeviceContext& dc, double x, double y) {
    const DcState& st = dc.st;
    return QPointF((x - st.windowOrg.x) * ScaleX(dc) + st.viewportOrg.x,
                   (y - st.windowOrg.y) * ScaleY(dc) + st.viewportOrg.y);
}

QPoint ToDevice(const DeviceContext& dc, int x, int y) {
    constexpr double kLimit = kMostDeviceCoordinate;
    QPointF p = ToDeviceF(dc, x, y);
    // Clamping comes before rounding because a large scale can push the product beyond what an int
    // holds. Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    return QPoint(static_cast<int>(std::lround(std::clamp(p.x(), -kLimit, kLimit))),
                  static_cast<int>(std::lround(std::clamp(p.y(), -kLimit, kLimit))));
}

// The inverse of ToDeviceF. It divides by the scale, so the viewport extents must not be zero
// either.
QPointF ToLogicalF(const DeviceContext& dc, double x, double y) {
    const DcState& st = dc.st;
    return QPointF((x - st.viewportOrg.x) / ScaleX(dc) + st.windowOrg.x,
                   (y - st.viewportOrg.y) / ScaleY(dc) + st.windowOrg.y);
}

// A width is a length, so origins play no part and the sign of a mirrored axis is dropped. Thin
// widths can round to 0: 1 unit in MM_HIMETRIC at 96 dpi is about 0.04 pixels.
int DeviceWidth(const DeviceContext& dc, int logicalWidth) {
    return static_cast<int>(std::lround(std::fabs(logicalWidth * ScaleX(dc))));
}

QRect DeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom) {
    // Corners are converted separately, so neighbouring rectangles share an edge. At scale 0.5,
    // 0..3 and 3..6 become 0..2 and 2..3, without a gap.
    QPoint a = ToDevice(dc, left, top);
    QPoint b = ToDevice(dc, right, bottom);
    // On a flipped axis the logical top lands below the bottom, so the corners are sorted to keep
    // width and height from going negative.
    int x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
    int y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace win32

using namespace win32;

namespace {

// Logical units per inch of the fixed modes (0: not a fixed mode).
int unitsPerInch(int mode) {
    switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
    }
}

bool scalable(const DeviceContext& dc) { return dc.st.mapMode == MM_ISOTROPIC || dc.st.mapMode == MM_ANISOTROPIC; }

// In MM_ISOTROPIC a logical unit has the same physical size on both axes: the viewport extent of
// the axis with the larger unit shrinks to match the other.
void fixIsotropic(DeviceContext& dc) {
    DcState& st = dc.st;
    if (st.mapMode != MM_ISOTROPIC) return;
    // mx and my are the inches one logical unit covers on each axis. With window 100 by 100,
    // viewport 200 by 100 and 96 dpi, mx is twice my, so the viewport width becomes my * 100 * 96
    // = 100. The sign is put back afterwards to keep the axis direction.
    double mx = std::fabs(static_cast<double>(st.viewportExt.cx)) / (std::abs(st.windowExt.cx) * dc.dpiX);
    double my = std::fabs(static_cast<double>(st.viewportExt.cy)) / (std::abs(st.windowExt.cy) * dc.dpiY);
    if (mx > my) {
        LONG v = static_cast<LONG>(std::lround(my * std::abs(st.windowExt.cx) * dc.dpiX));
        st.viewportExt.cx = st.viewportExt.cx < 0 ? -v : v;
    } else if (my > mx) {
        LONG v = static_cast<LONG>(std::lround(mx * std::abs(st.windowExt.cy) * dc.dpiY));
        st.viewportExt.cy = st.viewportExt.cy < 0 ? -v : v;
    }
    // Shrinking can round to 0, as with window 1 by 1000 and viewport 100 by 100, where the width
    // comes to 0.1. ToLogicalF would then divide by zero.
    if (st.viewportExt.cx == 0) st.viewportExt.cx = 1;
    if (st.viewportExt.cy == 0) st.viewportExt.cy = 1;
}

}  // namespace

int SetMapMode(HDC hdc, int mode) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return 0;
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DcState& st = dc->st;
    int old = st.mapMode;
    // MM_ISOTROPIC starts from the MM_LOMETRIC extents. MM_ANISOTROPIC yields 0 here and so keeps
    // the extents already set.
    int fixed = unitsPerInch(mode == MM_ISOTROPIC ? MM_LOMETRIC : mode);
    if (mode == MM_TEXT) {
        st.windowExt = st.viewportExt = SIZE{1, 1};
    } else if (fixed) {
        st.windowExt = SIZE{fixed, fixed};
        st.viewportExt = SIZE{dc->dpiX, -dc->dpiY};
    }
    st.mapMode = mode;
    return old;
}

int GetMapMode(HDC hdc) {
    DeviceContext* dc = FindDc(hdc);
    return dc ? dc->st.mapMode : 0;
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* previous) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    // Reported before the mode is checked, so the caller gets the current extent even when nothing
    // changes.
    if (previous) *previous = dc->st.windowExt;
    if (!scalable(*dc)) return TRUE;
    // A zero window extent would make ScaleX or ScaleY divide by zero. In the other modes the
    // values are ignored and the call has already succeeded.
    if (x == 0 || y == 0) return FALSE;
    dc->st.windowExt = SIZE{x, y};
    fixIsotropic(*dc);
    return TRUE;
}

BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* previous) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->st.viewportExt;
    if (!scalable(*dc)) return TRUE;
    if (x == 0 || y == 0) return FALSE;
    dc->st.viewportExt = SIZE{x, y};
    // In MM_ISOTROPIC the stored extent may now be smaller than requested. The correction only
    // reduces the viewport, so setting the window extent first and the viewport last makes the
    // best use of the requested area.
    fixIsotropic(*dc);
    return TRUE;
}

BOOL GetWindowExtEx(HDC hdc, SIZE* size) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !size) return FALSE;
    *size = dc->st.windowExt;
    return TRUE;
}

BOOL GetViewportExtEx(HDC hdc, SIZE* size) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !size) return FALSE;
    *size = dc->st.viewportExt;
    return TRUE;
}

namespace {

BOOL setOrigin(HDC hdc, POINT DcState::*field, int x, int y, bool relative, POINT* previous) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc) return FALSE;
    POINT& p = dc->st.*field;
    // p refers to the DC's own field, so the old value must be copied out before it is
    // overwritten.
    if (previous) *previous = p;
    if (relative) {
        p.x += x;
        p.y += y;
    } else {
        p = POINT{x, y};
    }
    return TRUE;
}

BOOL getOrigin(HDC hdc, POINT DcState::*field, POINT* out) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || !out) return FALSE;
    *out = dc->st.*field;
    return TRUE;
}

}  // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* prev) { return setOrigin(dc, &DcState::windowOrg, x, y, false, prev); }
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* prev) { return setOrigin(dc, &DcState::viewportOrg, x, y, false, prev); }
BOOL OffsetWindowOrgEx(HDC dc, int x, int y, POINT* prev) { return setOrigin(dc, &DcState::windowOrg, x, y, true, prev); }
BOOL OffsetViewportOrgEx(HDC dc, int x, int y, POINT* prev) {
    return setOrigin(dc, &DcState::viewportOrg, x, y, true, prev);
}
BOOL GetWindowOrgEx(HDC dc, POINT* p) { return getOrigin(dc, &DcState::windowOrg, p); }
BOOL GetViewportOrgEx(HDC dc, POINT* p) { return getOrigin(dc, &DcState::viewportOrg, p); }

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
    DeviceContext* dc = FindDc(hdc);
    // A null array is accepted when count is zero or less, and the call then succeeds without
    // doing anything.
    if (!dc || (count > 0 && !points)) return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint p = ToDevice(*dc, points[i].x, points[i].y);
        points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* points, int count) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || (count > 0 && !points)) return FALSE;
    for (int i = 0; i < count; ++i) {
        // Rounding means a round trip can lose detail: in MM_LOMETRIC at 96 dpi, logical 1 maps to
        // device 0, which maps back to 0.
        QPointF p = ToLogicalF(*dc, points[i].x, points[i].y);
        points[i] = POINT{static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))};
    }
    return TRUE;
}
