// What the frame keeps beside its bars and view: the rulers along the view (in pixels, inches,
// centimetres, grid cells, or the names of sequence objects or swimlanes) and the bird's-eye window,
// which shows the diagram reduced and tells the frame when the user closes it.
#pragma once

#include "platform/mfc/ui/wnd.h"

class CFrame;
struct DiagramTemplate;

class CRulers {
public:
    // Copies the template's ruler settings; the grid width is read from the template at each paint.
    CRulers(const DiagramTemplate& diagram, CFrame* frame);
    ~CRulers();
    CRulers(const CRulers&) = delete;
    CRulers& operator=(const CRulers&) = delete;

    int m_thickness = 0;    // the height of "HH" in the ruler font plus 8
    BOOL m_switch = FALSE;  // the rulers are painted only while it is on (printing turns it off)
    BOOL m_horizontalShown = FALSE;
    BOOL m_verticalShown = FALSE;
    int m_horizontalUnit = 0;  // 0 pixels, 1 inches, 2 centimetres, 3 and 4 grid cells, 5 sequence objects, 6 swimlanes
    int m_verticalUnit = 0;
    COLORREF m_textColour = 0;
    LOGFONTA m_font;

    // After a frame layout: the two ruler rectangles and the corner beside the view's rectangle.
    void Reposition(const RECT& view);
    void Paint(HDC dc);
    // 0: the horizontal ruler scrolled, 1: the vertical one.
    void Scrolled(int bar, int position);
    void CleanUp();
    int GridWidth() const;
    const RECT& HorizontalRect() const { return horizontal_; }
    const RECT& VerticalRect() const { return vertical_; }
    const RECT& CornerRect() const { return corner_; }

private:
    void paintHorizontal(HDC dc, int h);
    void paintVertical(HDC dc, int v);
    const DiagramTemplate& template_;
    CFrame* frame_;
    HFONT horizontalFont_ = 0;
    HFONT verticalFont_ = 0;
    RECT horizontal_{0, 0, 0, 0};
    RECT vertical_{0, 0, 0, 0};
    RECT corner_{0, 0, 0, 0};
    RECT view_{0, 0, 0, 0};
};

// Pixels of a centimetre from a device's pixels and millimetres, kept to a multiple of 4 (a
// remainder of 1 is dropped, 2 or 3 rounds up).
int CentimetrePixels(int pixels, int millimetres);

// The bird's-eye window: the diagram at a tenth of its size under a grid of cells, each as large
// as the view's client area, the cell last clicked framed in green; a click on a cell scrolls the
// view there. It knows its cell size only once it has been synchronised with the view; until then
// (and while the view is under 10 pixels wide or high) clicks and scrolling do nothing.
class CZoomWnd : public CWnd {
public:
    CZoomWnd();
    CFrame* m_frame = nullptr;
    RECT m_marker{0, 0, 0, 0};  // in this window's scrolled coordinates; shown when its right is not 0
    RECT m_cell{0, 0, 0, 0};    // (0, 0, cell width, cell height)
    int m_scale = 10;           // the diagram shown at scale / 100
    HWND m_markerView = 0;      // the view the marker was chosen for

    // Once attached to its window: scroll ranges 0 to 5000, and the frame's bird's-eye field.
    void SetUp(CFrame* frame);
    // The cell from the view's client size; the scroll positions kept on whole cells.
    void SyncWithView();
    void UpdateZoom() { SyncWithView(); }
    void OnClose() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override { delete this; }

private:
    void Paint();
    void OnLButtonDown(int x, int y);
    void OnScroll(int bar, UINT code, int thumb);
};
