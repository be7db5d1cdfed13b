// The simulation library's host windows and its one-message services.
#include "libs/simulation/sim_host.h"

#include "platform/win32/bytes.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_print.h"
#include "shared/hostclient/host_table_step.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/library_message_boxes.h"

#include <cstring>
#include <string_view>

namespace {

namespace sim_msg {
constexpr UINT HoverTip = 1125;
constexpr UINT CurrentProcess = 1329;
constexpr UINT SelectProcess = 1330;
constexpr UINT NewGeneratedProcess = 1332;
constexpr UINT ShowGeneratedProcess = 1334;
constexpr UINT OpenProcessWindow = 1725;
}  // namespace sim_msg

constexpr int32_t kPictureTable = 51;
constexpr int32_t kDateAndTimeKind = 6;
constexpr size_t kFormattedRoom = 128;  // the host writes up to 100 bytes when no length is given

HostServiceClient& RequestHost() {
    static HostServiceClient client = [] {
        HostServiceClient c;
        c.setMakesMissingBlock(true);
        return c;
    }();
    return client;
}

LRESULT SendToHost(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND host = RequestHost().hostWindow();
    return host != 0 ? SendMessageA(host, message, wParam, lParam) : 0;
}

}  // namespace

HINSTANCE SimvexModuleInstance() { return GetModuleHandleA("Simvex"); }

const HostServiceClient& SimHost() { return RequestHost(); }

void SetSimHostWindow(HWND window) { RequestHost().setHostWindow(window); }

HostRepoReply SimRepoRequest(int32_t operation, int32_t table, int32_t argument, int32_t field, uint32_t key) {
    return RequestHost().SendHostRequest({operation, table, argument, field, key});
}

int32_t SimCurrentProcessId() { return static_cast<int32_t>(SendToHost(sim_msg::CurrentProcess, 0, 0)); }

int32_t SimSelectProcess(int32_t processId) {
    return static_cast<int32_t>(SendToHost(sim_msg::SelectProcess, static_cast<WPARAM>(processId), 0));
}

int32_t SimCreateGeneratedProcess(bool askName, int32_t mainProcessId) {
    return static_cast<int32_t>(
        SendToHost(sim_msg::NewGeneratedProcess, askName ? 0 : 1, static_cast<LPARAM>(mainProcessId & 0xFFFF)));
}

void SimShowGeneratedProcess(int32_t processId) {
    SendToHost(sim_msg::ShowGeneratedProcess, static_cast<WPARAM>(processId), 0);
}

int32_t SimWorkFilePaths(HWND view, int32_t mode, int32_t* caseCount, std::string* namePath, std::string* basePath) {
    return RequestHost().workFilePaths(view, mode, caseCount, namePath, basePath);
}

void SimOpenProcessWindow(int32_t processId) {
    SendToHost(sim_msg::OpenProcessWindow, static_cast<WPARAM>(processId), 0);
}

void SimForwardHoverTip(HWND button, int32_t tip) {
    SendToHost(sim_msg::HoverTip, static_cast<WPARAM>(button), static_cast<LPARAM>(tip & 0xFFFF));
}

bool SimFormatClock(const char* digits, char* out, size_t size) {
    if (out == nullptr || size == 0) return false;
    out[0] = 0;
    if (LibraryHost().hostWindow() == 0 || digits == nullptr) return false;
    char text[16] = {};
    std::memcpy(text, digits, strnlen(digits, 14));
    char formatted[kFormattedRoom] = {};
    LibraryHost().RequestFormatTypedValueForOutput(kDateAndTimeKind, text, formatted, 0);
    bytes::store_text(out, 0, size, std::string_view(formatted, strnlen(formatted, size - 1)));
    return out[0] != 0;
}

bool SimClockFormatterPresent() { return LibraryHost().hostWindow() != 0; }

// The pictures table is made available for the print and put back as it was: a table the host had
// loaded already stays loaded.
void SimPrintDiagram(CKitGrid* grid, int32_t mode) {
    if (grid == nullptr || RequestHost().hostWindow() == 0) return;
    HostTableStep pictures(RequestHost(), kPictureTable, 0);
    KitPrintGrid(RequestHost(), grid, mode);
}

int ShowSimMessage(HWND window, const char* text, const char*, UINT type) {
    return ShowProgramMessageBox(window, text, type);
}
