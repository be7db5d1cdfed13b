// Opening and closing the bird's-eye window: one per frame, a floating tool window over the frame
// that the Diagram View bar's button (command 32805) toggles and its own close box closes. It shows
// the diagram reduced under a grid of view-sized cells; a click on a cell scrolls the view there.
#include "controls/flowdiagram/diagram_frame.h"

#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>

namespace {

// Keeps a reduced picture of the diagram in step with the frame's view and turns clicks into view
// positions. SyncWithView sets m_cell to the view's client size divided by m_scale, and clicking,
// scrolling and grid drawing all depend on it, so they do nothing while it is empty. Scroll
// positions and m_marker are in pixels of the reduced picture, and a click multiplies them by
// m_scale to get back to the view's scale. Painting uses one mapping for the nodes and another for
// the grid and marker.
constexpr const char* kBirdsEyeClass = "FlowDiagramBirdsEye";
constexpr const char* kBirdsEyeTitle = "Bird's Eye View";

void registerBirdsEyeClass() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA existing;
    // The class is registered once; later openings find it and return here.
    if (GetClassInfoA(instance, kBirdsEyeClass, &existing)) return;
    WNDCLASSA wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_CROSS);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kBirdsEyeClass;
    RegisterClassA(&wc);
}

}  // namespace

void CFrame::ToggleBirdsEye() {
    if (m_birdsEye) {
        CloseBirdsEye();
        return;
    }
    auto* window = new CZoomWnd;
    m_birdsEye = window;
    registerBirdsEyeClass();
    if (!window->CreateEx(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, kBirdsEyeClass, kBirdsEyeTitle,
                          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL, 100, 100, 200, 200,
                          m_hWnd, 0)) {
        // The pointer was set before creation, so a failure must clear it, or the next toggle
        // would try to close a deleted window.
        m_birdsEye = nullptr;
        delete window;
        return;
    }
    window->ShowWindow(SW_SHOW);
    // SetUp receives the frame before SyncWithView, which reads m_frame to find the view and size
    // the cells.
    window->SetUp(this);
    window->SyncWithView();
    // Showing the popup can take the focus; this hands it back to the diagram.
    if (m_view) m_view->SetFocus();
}

void CZoomWnd::SyncWithView() {
    const CQz_FlowCtrl* control = m_frame ? m_frame->Control() : nullptr;
    const CMainView* view = m_frame ? m_frame->m_view : nullptr;
    if (!m_hWnd) return;
    if (!control || !view || !view->m_hWnd) {
        Invalidate(TRUE);
        // An empty cell makes later clicks and scrolling return early until a view can be measured
        // again.
        SetRectEmpty(&m_cell);
        return;
    }
    // The marker belongs to the view that was clicked, so it is dropped when the frame shows
    // another.
    if (view->m_hWnd != m_markerView) SetRectEmpty(&m_marker);
    // Column and row are taken with the old cell size, before m_cell changes, so the same cell
    // stays at the corner. If the cell width grows from 80 to 100, scroll position 160 is column 2
    // and becomes 200.
    const int column = m_cell.right > 0 ? GetScrollPos(m_hWnd, SB_HORZ) / m_cell.right : 0;
    const int row = m_cell.bottom > 0 ? GetScrollPos(m_hWnd, SB_VERT) / m_cell.bottom : 0;
    RECT client;
    ::GetClientRect(view->m_hWnd, &client);
    m_cell = RECT{0, 0, (client.right - client.left) / m_scale, (client.bottom - client.top) / m_scale};
    SetScrollPos(m_hWnd, SB_HORZ, column * m_cell.right, TRUE);
    SetScrollPos(m_hWnd, SB_VERT, row * m_cell.bottom, TRUE);
    Invalidate(TRUE);
}

void CZoomWnd::OnLButtonDown(int x, int y) {
    CQz_FlowCtrl* control = m_frame ? m_frame->Control() : nullptr;
    CMainView* view = m_frame ? m_frame->m_view : nullptr;
    // Before the first synchronisation, or over a view under 10 pixels, there are no cells.
    if (!control || !view || !view->m_hWnd || m_cell.right <= 0 || m_cell.bottom <= 0) return;
    const int column = x / m_cell.right, row = y / m_cell.bottom;
    m_marker = RECT{column * m_cell.right, row * m_cell.bottom, (column + 1) * m_cell.right, (row + 1) * m_cell.bottom};
    // The click was in client pixels; adding the scroll position fixes the marker to the picture,
    // so it moves along when scrolling.
    OffsetRect(&m_marker, GetScrollPos(m_hWnd, SB_HORZ), GetScrollPos(m_hWnd, SB_VERT));
    const int z = std::max(1, view->m_gridWidth);
    // The target is rounded down to a whole grid step: with m_scale 10 and a grid of 16, a marker
    // top of 60 gives 600, then 592.
    view->ScrollTo(((m_marker.left * m_scale) / z) * z, ((m_marker.top * m_scale) / z) * z);
    m_markerView = view->m_hWnd;
    m_frame->RecalcLayout(TRUE);
    Invalidate(TRUE);
    view->Invalidate(TRUE);
}

void CZoomWnd::OnScroll(int bar, UINT code, int thumb) {
    const int cell = bar == 0 ? m_cell.right : m_cell.bottom;
    if (cell <= 0 || !m_hWnd) return;
    RECT client;
    GetClientRect(&client);
    const int extent = bar == 0 ? client.right - client.left : client.bottom - client.top;
    const int which = bar == 0 ? SB_HORZ : SB_VERT;
    const int current = GetScrollPos(m_hWnd, which);
    int step = 0;
    switch (code) {
    case SB_LINEUP: step = -cell; break;
    case SB_LINEDOWN: step = cell; break;
    // A page is as many whole cells as fit: 200 pixels with cells of 80 move by 160. When not even
    // one fits, the step is 0.
    case SB_PAGEUP: step = -(extent / cell) * cell; break;
    case SB_PAGEDOWN: step = (extent / cell) * cell; break;
    case SB_THUMBPOSITION:
    // The thumb also moves in whole cells, rounded toward the current position: from 80 to a thumb
    // at 250 is 170, so the step is 160.
    case SB_THUMBTRACK: step = ((thumb - current) / cell) * cell; break;
    default: break;
    }
    const int wanted = std::clamp(current + step, 0, 5000);
    if (wanted == current) return;
    SetScrollPos(m_hWnd, which, wanted, TRUE);
    Invalidate(TRUE);
}

void CZoomWnd::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    const CQz_FlowCtrl* control = m_frame ? m_frame->Control() : nullptr;
    const CMainView* view = m_frame ? m_frame->m_view : nullptr;
    RECT client;
    GetClientRect(&client);
    if (!control || !view) {
        Rectangle(dc, client.left, client.top, client.right, client.bottom);
    } else if (m_cell.right > 0) {
        const int sx = GetScrollPos(m_hWnd, SB_HORZ), sy = GetScrollPos(m_hWnd, SB_VERT);
        const int saved = SaveDC(dc);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 100, 100, nullptr);
        // This draws at m_scale percent, while m_cell divides by m_scale. The two agree at 10, a
        // tenth both ways; at 20 the nodes would be drawn at a fifth but the cells sized at a
        // twentieth.
        SetViewportExtEx(dc, m_scale, m_scale, nullptr);
        // The origin is in diagram units, so the scroll pixels are scaled up: at m_scale 10, 80
        // becomes 800.
        SetWindowOrgEx(dc, sx * 100 / m_scale, sy * 100 / m_scale, nullptr);
        // Links go first so that the other nodes cover them where they overlap.
        for (bool links : {true, false})
            for (const auto& [id, node] : control->m_nodes)
                if (node->IsLink() == links) node->Draw(dc, 0, 0);
        // CS_OWNDC keeps the settings of this DC between paints, so the reduction is undone here;
        // the grid and marker then use plain pixels offset by the scroll position.
        RestoreDC(dc, saved);
        SetWindowOrgEx(dc, sx, sy, nullptr);
        HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, red);
        // A zero height would keep this loop from ever ending; the enclosing test on m_cell.right
        // protects the loop over x in the same way.
        if (m_cell.bottom > 0)
            for (int y = 0; y < 30000; y += m_cell.bottom) {
                MoveToEx(dc, 0, y, nullptr);
                LineTo(dc, 32000, y);
            }
        for (int x = 0; x < 30000; x += m_cell.right) {
            MoveToEx(dc, x, 0, nullptr);
            LineTo(dc, x, 32000);
        }
        SelectObject(dc, oldPen);
        DeleteObject(red);
        // An emptied marker is all zeros, so a right edge of 0 means no cell has been chosen.
        if (m_marker.right != 0) {
            HPEN green = CreatePen(PS_SOLID, 2, RGB(0, 125, 0));
            oldPen = SelectObject(dc, green);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, m_marker.left, m_marker.top, m_marker.right, m_marker.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(green);
        }
    }
    EndPaint(m_hWnd, &ps);
}

BOOL CZoomWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT: Paint(); break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The click is passed on as well, so default handling still takes place.
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    // The thumb position arrives in 16 bits, enough for the limit of 5000 in OnScroll.
    case WM_HSCROLL: OnScroll(0, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); break;
    case WM_VSCROLL: OnScroll(1, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); break;
    default: return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    *result = 0;
    return TRUE;
}
