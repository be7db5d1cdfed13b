// What the frame keeps beside its bars and view: the rulers along the view and the bird's-eye
// window. This version of the rulers takes no room and paints nothing; the bird's-eye window shows
// the diagram reduced and tells the frame when the user closes it.
#pragma once

#include "platform/mfc/ui/wnd.h"

class CFrame;
struct DiagramTemplate;

class CRulers {
public:
    // The rulers read the grid width from the template itself.
    CRulers(const DiagramTemplate& diagram, CFrame* frame);
    int m_thickness = 0;
    BOOL m_horizontalShown = FALSE;
    BOOL m_verticalShown = FALSE;

    // After a frame layout: the two ruler rectangles beside the view's rectangle.
    void Reposition(const RECT& view);
    void Paint(HDC dc);
    // 0: the horizontal ruler scrolled, 1: the vertical one.
    void Scrolled(int bar, int position);
    void CleanUp();
    int GridWidth() const;

private:
    const DiagramTemplate& template_;
    CFrame* frame_;
    RECT horizontal_{0, 0, 0, 0};
    RECT vertical_{0, 0, 0, 0};
};

class CZoomWnd : public CWnd {
public:
    CZoomWnd();
    RECT m_whole{0, 0, 0, 0};
    RECT m_shown{0, 0, 0, 0};
    SIZE m_marker{5, 5};
    int m_value = 10;
    CFrame* m_frame = nullptr;

    // Once attached to its window: scroll ranges 0 to 5000, and the frame's bird's-eye field.
    void SetUp(CFrame* frame);
    // Redraws the reduced diagram and the view's place.
    void UpdateZoom();
    void OnClose() override;
    // Paints the diagram at a tenth of its size and, in red, the part the view shows.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override { delete this; }
};
