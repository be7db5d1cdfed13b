// The host-services window "DLLCommClass": its class, its creation under the frame, the shared
// 200-byte block in window long 0 and the repository exchange of message 1224. Numbered services
// go to the dispatcher (host_service_dispatch.cpp); every other number to DefWindowProc.
//
// The block lives from WM_CREATE to WM_DESTROY. Message 1224 copies the request out of the block
// before it runs, so a request that re-enters the window (a dialog that sends further requests)
// finds the block free; the reply overwrites only bytes 0-19.
#include "app/frame/host_services.h"

#include "app/base/frame_state.h"
#include "app/frame/host_service_dispatch.h"
#include "app/frame/host_settings.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/memory.h"

namespace {

constexpr UINT kHostClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;  // 11

// Request and reply share the first 20 bytes of the block.
namespace comm_block {
constexpr size_t operation = 0;   // reply: status
constexpr size_t table = 4;       // reply: record count
constexpr size_t argument = 8;    // reply: record number
constexpr size_t field = 12;      // reply: records handle
constexpr size_t key = 16;        // reply: result block handle
}  // namespace comm_block

LRESULT OnHostWindowCreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kHostCommBlockSize);
    SetWindowLong(hwnd, 0, static_cast<LONG>(block));
    SetHostWindows(hwnd, GetParent(hwnd));
    return DefWindowProc(hwnd, WM_CREATE, wParam, lParam);
}

LRESULT OnHostWindowDestroy(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowLong(hwnd, 0));
    if (block != 0) {
        GlobalFree(block);
        SetWindowLong(hwnd, 0, 0);
    }
    if (CurrentHostWindow() == hwnd) SetHostWindows(0, 0);
    return DefWindowProc(hwnd, WM_DESTROY, wParam, lParam);
}

LRESULT OnRepoRequest(HWND hwnd) {
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowLong(hwnd, 0));
    if (block == 0) return 0;
    RepoRequest request;
    {
        void* p = GlobalLock(block);
        if (p == nullptr) return 0;
        request.operation = bytes::load_i32(p, comm_block::operation);
        request.table = bytes::load_i32(p, comm_block::table);
        request.argument = bytes::load_i32(p, comm_block::argument);
        request.field = bytes::load_i32(p, comm_block::field);
        request.key = bytes::load_u32(p, comm_block::key);
        GlobalUnlock(block);
    }
    RepoReply reply;
    CallRepoServer(request, reply);
    void* p = GlobalLock(block);
    if (p == nullptr) return 0;
    bytes::store_i32(p, comm_block::operation, reply.status);
    bytes::store_i32(p, comm_block::table, reply.count);
    bytes::store_i32(p, comm_block::argument, reply.recordNumber);
    bytes::store_u32(p, comm_block::field, reply.records);
    bytes::store_u32(p, comm_block::key, reply.block);
    GlobalUnlock(block);
    return static_cast<LRESULT>(block);
}

}  // namespace

WNDCLASSA HostServicesWindowClass(HINSTANCE instance) {
    WNDCLASSA wc;
    wc.style = kHostClassStyle;
    wc.lpfnWndProc = HostServicesWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hIcon = 0;  // the platform has no icon resources; the standard icon is its default
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = 0;
    wc.lpszMenuName = "";
    wc.lpszClassName = kHostServicesClassName;
    return wc;
}

ATOM RegisterHostServicesClass(HINSTANCE instance) {
    WNDCLASSA wc = HostServicesWindowClass(instance);
    return RegisterClass(&wc);
}

HWND CreateHostServicesWindow(HINSTANCE instance, HWND frame) {
    HWND hwnd = CreateWindow(kHostServicesClassName, kHostServicesClassName, WS_CHILD | WS_BORDER, 0, 0, 50, 50, frame,
                             0, instance, nullptr);
    if (hwnd != 0) ShowWindow(hwnd, SW_HIDE);
    return hwnd;
}

LRESULT HostServicesWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        return OnHostWindowCreate(hwnd, wParam, lParam);
    case WM_DESTROY:
        return OnHostWindowDestroy(hwnd, wParam, lParam);
    case host_msg::RepoRequest:
        return OnRepoRequest(hwnd);
    default:
        break;
    }
    LRESULT result = 0;
    if (DispatchHostService(hwnd, message, wParam, lParam, &result)) return result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}
