// A small host for trying the flow diagram control by hand: a window with the control in it, set
// up as a class diagram, or as the diagram kind (1 to 9) named by the first argument. It answers the control's events as a host would (new objects get a model
// id; a double click opens the editor on an object's name) and prints them, one line each, so a
// trial can follow what the control told its host. Its Edit menu undoes, redoes and lays out; its
// Diagram menu opens the templates dialog, the print preview, the print dialog and the printer set-up.
#include "controls/flowdiagram/flowdiagram.h"

#include "platform/com/dispatch.h"
#include "platform/win32/app.h"
#include "platform/win32/gdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstdlib>

namespace {

HWND g_control = 0;
IDispatch* g_dispatch = nullptr;
int16_t g_kind = kClassDiagram;

// The host window's title for each diagram kind.
const char* const kKindNames[10] = {"",          "Class diagram",    "Enhanced collaboration diagram",
                                    "Enhanced sequence diagram", "Collaboration diagram", "Sequence diagram",
                                    "Use case diagram", "State diagram", "Activity diagram", "Component diagram"};

constexpr UINT kUndo = 100;
constexpr UINT kRedo = 101;
constexpr UINT kLayout = 102;
constexpr UINT kTemplates = 103;
constexpr UINT kPreview = 104;
constexpr UINT kPrint = 105;
constexpr UINT kPrintSetup = 106;

LRESULT CALLBACK hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kUndo: InvokeHelper(g_dispatch, flow_dispid::Undo, DISPATCH_METHOD, nullptr, VTS_NONE); return 0;
        case kRedo: InvokeHelper(g_dispatch, flow_dispid::Redo, DISPATCH_METHOD, nullptr, VTS_NONE); return 0;
        case kLayout:
            InvokeHelper(g_dispatch, flow_dispid::Layout, DISPATCH_METHOD, nullptr, VTS_I2 VTS_I4, 2, 0);
            return 0;
        case kTemplates:
            InvokeHelper(g_dispatch, flow_dispid::EditTemplate, DISPATCH_METHOD, nullptr, VTS_I2, g_kind);
            return 0;
        case kPreview: InvokeHelper(g_dispatch, flow_dispid::PrintPreview, DISPATCH_METHOD, nullptr, VTS_NONE); return 0;
        case kPrint: InvokeHelper(g_dispatch, flow_dispid::PrintDiagram, DISPATCH_METHOD, nullptr, VTS_NONE); return 0;
        case kPrintSetup: InvokeHelper(g_dispatch, flow_dispid::PrintSetup, DISPATCH_METHOD, nullptr, VTS_NONE); return 0;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
        }
    case WM_SIZE:
        if (g_control) MoveWindow(g_control, 0, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), TRUE);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!PlatformStartup(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    if (argc > 1) {
        const int kind = std::atoi(argv[1]);
        if (kind >= 1 && kind <= 9) g_kind = static_cast<int16_t>(kind);
    }
    RegisterFlowDiagramClass();
    WNDCLASSA wc;
    wc.lpfnWndProc = &hostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FlowDiagramTrialHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "FlowDiagramTrialHost", kKindNames[g_kind], WS_OVERLAPPEDWINDOW, 0, 0, 1000, 700, 0,
                                0, wc.hInstance, nullptr);
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, kUndo, "&Undo");
    AppendMenuA(edit, MF_STRING, kRedo, "&Redo");
    AppendMenuA(edit, MF_STRING, kLayout, "&Layout");
    HMENU diagram = CreatePopupMenu();
    AppendMenuA(diagram, MF_STRING, kTemplates, "&Templates...");
    AppendMenuA(diagram, MF_STRING, kPreview, "Print Pre&view");
    AppendMenuA(diagram, MF_STRING, kPrint, "&Print...");
    AppendMenuA(diagram, MF_STRING, kPrintSetup, "Print &Setup...");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, edit, "&Edit");
    AppendMenuA(bar, MF_POPUP, diagram, "&Diagram");
    SetMenu(host, bar);
    RECT client;
    GetClientRect(host, &client);
    IDispatch* control = nullptr;
    g_control = CreateControlWindow(CLSID_FlowDiagramControl, host, client, 412, WS_CHILD | WS_VISIBLE, &control);
    if (!g_control) {
        std::fprintf(stderr, "the control could not be made\n");
        return 1;
    }
    g_dispatch = control;
    CEventSink* sink = new CEventSink;
    static const char* const names[16] = {"",        "CreateNode", "Connect",   "DeleteNode",      "GetNodeProperty",
                                          "NodeTextBeingChange",  "AskToDeleteNode", "NodeDblClick",
                                          "AskToPasteNode", "EnterDrag", "ObjectDroped", "UpdateNodeData",
                                          "MoveNode", "UpdateViews", "UpdateTemplate", "LayOutActivity"};
    int nextOid = 1000;
    for (LONG event = 1; event <= 15; ++event) {
        sink->On(event, [event, &nextOid](const DispatchArgs& args) {
            // The drag events carry the drag's data, not an object.
            const bool noObject = event == flow_event::LayOutActivity || event == flow_event::EnterDrag ||
                                  event == flow_event::ObjectDroped;
            const CNode* node = noObject ? nullptr : args.Ref<CNode>(0);
            if (event == flow_event::CreateNode && node) const_cast<CNode*>(node)->m_modelOid = ++nextOid;
            if (event == flow_event::NodeDblClick && node && node->m_textCount > 0)
                InvokeHelper(g_dispatch, flow_dispid::ActivateEditField, DISPATCH_METHOD, nullptr, VTS_I2 VTS_I2,
                             node->m_id, 0);
            std::printf("%s %d %s\n", names[event], node ? node->m_id : 0, node ? static_cast<const char*>(node->m_name) : "");
            std::fflush(stdout);
        });
    }
    DWORD cookie = 0;
    ConnectionAdvise(control, DIID_FlowDiagramEvents, sink, &cookie);
    InvokeHelper(control, flow_dispid::DiagramInit, DISPATCH_METHOD, nullptr, VTS_I2, g_kind);
    ShowWindow(host, SW_SHOW);
    UpdateWindow(host);

    MSG msg;
    while (GetMessageA(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    ConnectionUnadvise(control, DIID_FlowDiagramEvents, cookie);
    control->Release();
    sink->Release();
    PlatformShutdown();
    return 0;
}
