// Opening and closing the bird's-eye window: one per frame, a floating tool window over the frame
// that the Diagram View bar's button (command 32805) toggles and its own close box closes. It shows
// the diagram reduced and the part of it the view shows.
#include "controls/flowdiagram/diagram_frame.h"

#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

namespace {

constexpr const char* kBirdsEyeClass = "FlowDiagramBirdsEye";
constexpr const char* kBirdsEyeTitle = "Bird's Eye View";
constexpr int kReduction = 10;  // the diagram at a tenth of its size

void registerBirdsEyeClass() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA existing;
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
        m_birdsEye = nullptr;
        delete window;
        return;
    }
    window->ShowWindow(SW_SHOW);
    window->SetUp(this);
    if (m_view) m_view->SetFocus();
}

BOOL CZoomWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_PAINT) return CWnd::OnWndMsg(message, wParam, lParam, result);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    const CQz_FlowCtrl* control = m_frame ? m_frame->Control() : nullptr;
    const CMainView* view = m_frame ? m_frame->m_view : nullptr;
    if (control && view) {
        auto reduced = [](RECT r) {
            return RECT{r.left / kReduction, r.top / kReduction, r.right / kReduction, r.bottom / kReduction};
        };
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        for (const auto& [id, node] : control->m_nodes) {
            if (node->IsLink()) continue;
            const RECT r = reduced(node->m_rect);
            Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
        }
        // Where the view looks.
        RECT shown;
        ::GetClientRect(view->m_hWnd, &shown);
        OffsetRect(&shown, view->m_scrollX, view->m_scrollY);
        m_shown = reduced(shown);
        HPEN red = CreatePen(PS_SOLID, 1, RGB(0xFF, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, red);
        Rectangle(dc, m_shown.left, m_shown.top, m_shown.right, m_shown.bottom);
        SelectObject(dc, oldPen);
        DeleteObject(red);
        SelectObject(dc, oldBrush);
    }
    EndPaint(m_hWnd, &ps);
    *result = 0;
    return TRUE;
}
