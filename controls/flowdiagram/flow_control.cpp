// The control object: its class filed by class id, its window (a class of its own, which a host
// may subclass), the frame made inside it, and the control's own operations on its template and
// objects. Invariant: every object in the node map is owned by the control and deleted exactly
// once, when the control goes.
#include "controls/flowdiagram/flow_control.h"

#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/flow_module.h"
#include "controls/flowdiagram/main_view.h"
#include "controls/flowdiagram/shape_sets.h"
#include "controls/flowdiagram/template_store.h"

#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <string>

// Ties a COM object to a window and to the diagram data it owns. The object comes first, with a
// generic template and no window; CreateControlWindow then makes the window, whose first messages
// link it to the object and build the frame inside. When the window goes, the links are cleared
// but the object and its nodes stay. Operations therefore change m_template and m_nodes directly
// and pass the result to the frame or view only when there is one.
const CLSID CLSID_FlowDiagramControl = {0x757E17DC, 0x96E5, 0x482B, {0x9F, 0xA0, 0xCB, 0x89, 0x95, 0x7A, 0x8D, 0xA6}};
const IID DIID_FlowDiagramEvents = {0x095BB8CD, 0xFA27, 0x4833, {0x92, 0xAC, 0x92, 0x71, 0x24, 0x9B, 0xDF, 0x16}};

namespace {

constexpr const char* kControlClass = "FlowDiagramControl";

// The cast names the base whose IUnknown is handed out, as the class also carries IControlWindow.
IUnknown* makeFlowControl() { return static_cast<IDispatch*>(new CQz_FlowCtrl); }

// The variable exists for its initialiser, which registers the class during static initialisation.
const bool kClassFiled = [] {
    RegisterFlowDiagramClass();
    return true;
}();

// The middle of a sequence object's life line.
int lifelineX(const CNode& node) {
    const RECT bar = node.LifelineBar();
    return (bar.left + bar.right) / 2;
}

}  // namespace

void RegisterFlowDiagramClass() { RegisterInProcClass(CLSID_FlowDiagramControl, kFlowDiagramProgId, &makeFlowControl); }

CQz_FlowCtrl::CQz_FlowCtrl() : CDispatchObject(DIID_FlowDiagramEvents) {
    FlowModule();
    BuildGenericTemplate(m_template);
    AddDispatchMembers();
}

CQz_FlowCtrl::~CQz_FlowCtrl() {
    // The window goes first, while the nodes and the template its frame points to still exist. Its
    // WM_NCDESTROY also clears m_hWnd and m_frame.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    for (const auto& [id, node] : m_nodes) delete node;
    m_nodes.RemoveAll();
    if (mapToken_) ReleaseAddressToken(mapToken_);
}

void* CQz_FlowCtrl::QueryOtherInterface(REFIID iid) {
    // The cast must stay: through a void pointer the caller gets exactly this address, and the
    // IControlWindow base need not lie at the start of the object.
    return iid == IID_IControlWindow ? static_cast<IControlWindow*>(this) : nullptr;
}

HWND CQz_FlowCtrl::CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style) {
    // One window per object: a second call returns 0 and leaves the first window alone.
    if (m_hWnd) return 0;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA existing;
    if (!GetClassInfoA(instance, kControlClass, &existing)) {
        WNDCLASSA wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CQz_FlowCtrl::WindowProcedure;
        // Room for the pointer back to the object, kept at offset 0 of the window's extra bytes.
        wc.cbWndExtra = sizeof(CQz_FlowCtrl*);
        wc.hInstance = instance;
        wc.lpszClassName = kControlClass;
        RegisterClassA(&wc);
    }
    // The last argument comes back in WM_NCCREATE as lpCreateParams; m_hWnd is set there and not
    // from this return value.
    return CreateWindowExA(0, kControlClass, "", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, static_cast<HMENU>(id), instance, this);
}

CQz_FlowCtrl* CQz_FlowCtrl::FromHandle(HWND hwnd) {
    char name[64] = {};
    // The class name is checked before the extra bytes are read, because in another class they
    // would hold something else. A host's subclassing changes the procedure, not the name, so such
    // a window is still found.
    if (!hwnd || !GetClassNameA(hwnd, name, sizeof name) || std::string(name) != kControlClass) return nullptr;
    return reinterpret_cast<CQz_FlowCtrl*>(GetWindowLongPtrA(hwnd, 0));
}

LRESULT CALLBACK CQz_FlowCtrl::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* control = static_cast<CQz_FlowCtrl*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(control));
        control->m_hWnd = hwnd;
    }
    CQz_FlowCtrl* control = reinterpret_cast<CQz_FlowCtrl*>(GetWindowLongPtrA(hwnd, 0));
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE has stored the
    // pointer.
    if (!control) return DefWindowProcA(hwnd, message, wParam, lParam);
    // The last message of a window. Clearing both directions keeps the destructor from destroying
    // it again and lets CreateControlWindow make a new one.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, 0, 0);
        control->m_hWnd = 0;
        control->m_frame = nullptr;  // gone with its window
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return control->OnMessage(message, wParam, lParam);
}

LRESULT CQz_FlowCtrl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_SIZE:
        if (m_frame) {
            m_frame->MoveWindow(0, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), FALSE);
            m_frame->ArrangeBars();
        }
        return 0;
    case WM_ERASEBKGND: return TRUE;  // the frame covers the whole control
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair marks the area as painted; without it Windows would go on sending
        // WM_PAINT.
        BeginPaint(m_hWnd, &ps);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        // The frame first; only what it leaves goes to the default handling.
        if (m_frame && m_frame->OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr)) return 0;
        break;
    default: break;
    }
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

int CQz_FlowCtrl::OnCreate() {
    auto* frame = new CFrame;
    // Set before Create, so the template is in place for whatever runs while the frame is being
    // made.
    frame->m_template = &m_template;
    m_frame = frame;
    if (!frame->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 500, 300), CWnd::FromHandle(m_hWnd))) {
        // A frame refused in its creation deletes itself.
        m_frame = nullptr;
        // Answering WM_CREATE with -1 makes Windows destroy the new window, and
        // CreateControlWindow returns 0.
        return -1;
    }
    m_frame->m_template = &m_template;
    RECT client;
    GetClientRect(m_hWnd, &client);
    // Replaces the 500 by 300 size of the creation with the real client area, and has to precede
    // the arranging of the bars.
    m_frame->MoveWindow(0, 0, client.right, client.bottom, FALSE);
    m_frame->ArrangeBars();
    return 0;
}

// Null until the frame has a view and again once the window is gone, so callers must test it.
CMainView* CQz_FlowCtrl::View() const { return m_frame ? m_frame->m_view : nullptr; }

// ---- Operations ----------------------------------------------------------------------------------

uint16_t CQz_FlowCtrl::FindShapeCommand(ShapeKindFlags kind) const {
    for (const ShapeDefinition& d : m_template.shapes) {
        if (d.kindFlags != kind) continue;
        // Actor and Class count even when inactive. For other kinds an inactive entry is passed
        // over and the search goes on; 0 means nothing was found.
        if (d.active || kind == shape_kind::kActor || kind == shape_kind::kClass) return d.commandId;
    }
    return 0;
}

void CQz_FlowCtrl::SetLifelineLength(int y) {
    for (const auto& [id, node] : m_nodes) {
        if (node->m_kind != shape_kind::kSequenceObject) continue;
        if (node->m_partCount < 2) continue;
        node->m_parts[1].rect.top = node->m_rect.bottom;
        node->m_parts[1].rect.bottom = y;
    }
}

// Moves link ends onto the middle of the life lines and gives all life lines one common lower end.
// Ends at 180 and 260 give 300; with no such ends the starting value of 100 gives 140.
void CQz_FlowCtrl::EqualiseLifelines() {
    int lowest = 100;
    for (const auto& [id, link] : m_nodes) {
        if (!link->IsLink() || link->m_routeCount < 1) continue;
        // The count is capped at the array's size, so last is a valid index even when more points
        // are recorded.
        const int last = std::min(link->m_routeCount, kRoutePointCount) - 1;
        const CNode* source = m_nodes.Find(link->m_fromId);
        if (source && source->m_kind == shape_kind::kSequenceObject) {
            // Only x is changed, so the message keeps its height while its end follows the object
            // sideways.
            link->m_route[0].x = lifelineX(*source);
            lowest = std::max<int>(lowest, link->m_route[0].y);
        }
        const CNode* target = m_nodes.Find(link->m_toId);
        if (target && target->m_kind == shape_kind::kSequenceObject) {
            link->m_route[last].x = lifelineX(*target);
            lowest = std::max<int>(lowest, link->m_route[last].y);
        }
    }
    // Runs after the loop, because the lowest end is known only when all links have been seen.
    SetLifelineLength(lowest + 40);
}

BOOL CQz_FlowCtrl::DiagramInit(int16_t type) {
    m_diagramKind = type;
    // The cast turns negative types into large numbers, -1 into 65535, so one comparison leaves
    // just 1 to 9.
    if (type == 0 || static_cast<uint16_t>(type) > 9) return FALSE;
    // Takes the button list when there is no frame to hold it, so the template can be set up
    // before the window exists.
    ConstructionButtons scratch;
    ApplyDiagramKind(type, m_template, m_frame ? m_frame->m_buttons : scratch);
    if (m_frame) m_frame->CreateConstructionBar();
    // Comes last, so that the stored default is applied on top of the set chosen for the kind.
    LoadCurrentDefaultTemplate(type);
    return TRUE;
}

void CQz_FlowCtrl::LoadCurrentDefaultTemplate(int16_t type) {
    LoadDefaultTemplate(TemplateReadPath().c_str(), type, &m_template);
    SetBackColor(m_template.backgroundColour);
}

void CQz_FlowCtrl::SetBackColor(COLORREF colour) {
    m_backColour = colour;
    if (m_frame) m_frame->RecalcLayout(TRUE);
    // Loading a default template also passes through here, so DiagramInit marks the diagram as
    // modified too.
    SetModifiedFlag();
}

void CQz_FlowCtrl::EnableGrid(BOOL enable) {
    m_gridShown = enable ? 1 : 0;
    // Showing or hiding the grid sets snapping to match. For a visible grid without snapping, call
    // SnapToGrid(FALSE) afterwards.
    m_template.snapToGrid = m_gridShown;
    if (!m_frame) return;
    if (CMainView* view = View()) {
        // The view keeps its own copy of the flag, which must change together with the template's.
        view->m_snap = m_template.snapToGrid;
        view->Invalidate(TRUE);
    }
    m_frame->RecalcLayout(TRUE);
}

// Leaves m_gridShown alone, so unlike EnableGrid it does not invalidate the view itself.
void CQz_FlowCtrl::SnapToGrid(BOOL snap) {
    m_template.snapToGrid = snap ? 1 : 0;
    if (!m_frame) return;
    if (CMainView* view = View()) view->m_snap = m_template.snapToGrid;
    m_frame->RecalcLayout(TRUE);
}
