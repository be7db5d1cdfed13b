// The rulers and the bird's-eye window in their first form: the rulers take no room and show
// nothing yet; the bird's-eye window keeps its fields and goes through the frame when closed.
#include "controls/flowdiagram/frame_companions.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "platform/win32/scroll.h"

CRulers::CRulers(const DiagramTemplate& diagram, CFrame* frame) : template_(diagram), frame_(frame) {
    const records::RecordView ruler = diagram.Ruler();
    m_switch = ruler.get(ruler_settings::rulerSwitch) != 0;
    m_horizontalShown = ruler.get(ruler_settings::horizontalEnabled) != 0;
    m_verticalShown = ruler.get(ruler_settings::verticalEnabled) != 0;
}

int CRulers::GridWidth() const { return template_.gridWidth; }

void CRulers::Reposition(const RECT& view) {
    horizontal_ = RECT{view.left, view.top - m_thickness, view.right, view.top};
    vertical_ = RECT{view.left - m_thickness, view.top, view.left, view.bottom};
}

void CRulers::Paint(HDC) {}

void CRulers::Scrolled(int bar, int) {
    if (!frame_ || !frame_->m_hWnd) return;
    InvalidateRect(frame_->m_hWnd, bar == 0 ? &horizontal_ : &vertical_, TRUE);
}

void CRulers::CleanUp() {}

CZoomWnd::CZoomWnd() = default;

void CZoomWnd::SetUp(CFrame* frame) {
    m_frame = frame;
    if (m_hWnd) {
        SetScrollRange(m_hWnd, SB_HORZ, 0, 5000, FALSE);
        SetScrollRange(m_hWnd, SB_VERT, 0, 5000, FALSE);
    }
    if (frame) frame->m_birdsEye = this;
}

void CZoomWnd::OnClose() {
    if (m_frame) m_frame->CloseBirdsEye();
}
