/*
 * Plays the host-services window for a library under test: the constructor creates the window and
 * its shared block, and the window procedure logs what arrives and replies from the test's
 * callbacks. The procedure finds its object through one static pointer, so one RecordingHost can
 * serve at a time. A request arrives in the shared block and its reply overwrites the same bytes.
 */
#include "libs/tests/recording_host.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <cstring>

namespace {

RecordingHost*& CurrentRecordingHost() {
    static RecordingHost* host = nullptr;
    return host;
}

LRESULT RecordingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RecordingHost* host = CurrentRecordingHost();
    // While CreateWindowExA runs, window_ is still 0, so the creation messages take the default
    // path here.
    if (!host || window != host->window()) return DefWindowProcA(window, message, wParam, lParam);
    if (message == 1224) {
        const HGLOBAL shared = static_cast<HGLOBAL>(GetWindowLong(window, 0));
        auto* p = static_cast<uint8_t*>(GlobalLock(shared));
        RecordedRequest r{bytes::load_i32(p, 0), bytes::load_i32(p, 4), bytes::load_i32(p, 8), bytes::load_i32(p, 12),
                          bytes::load_u32(p, 16)};
        // The request is copied out before the reply is stored, since both use bytes 0 to 19 of
        // the block.
        host->requests.push_back(r);
        const ScriptedReply reply = host->answer ? host->answer(r) : ScriptedReply{99};
        bytes::store_i32(p, 0, reply.status);
        bytes::store_i32(p, 4, reply.count);
        bytes::store_i32(p, 8, reply.recordNumber);
        bytes::store_u32(p, 12, reply.records);
        bytes::store_u32(p, 16, reply.block);
        GlobalUnlock(shared);
        return static_cast<LRESULT>(shared);
    }
    if (message >= 1024 && message < 2024 && host->onMessage) return host->onMessage(message, wParam, lParam);
    if (message >= 2024 && lParam != 0) {
        RecordedService s;
        s.message = message;
        // Copies 300 bytes whatever the message, so the sender's block must be at least that long.
        std::memcpy(s.block.data(), reinterpret_cast<const void*>(lParam), s.block.size());
        host->services.push_back(s);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

RecordingHost::RecordingHost() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingHostProc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "RecordingHostServices";
    RegisterClassA(&wc);
    CurrentRecordingHost() = this;
    window_ = CreateWindowExA(0, "RecordingHostServices", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    shared_ = GlobalAlloc(GHND, 200);
    SetWindowLong(window_, 0, static_cast<LONG>(shared_));
}

RecordingHost::~RecordingHost() {
    // The window goes before the block that its window long 0 refers to.
    if (window_) DestroyWindow(window_);
    if (shared_) GlobalFree(shared_);
    CurrentRecordingHost() = nullptr;
}

std::vector<int32_t> RecordingHost::operations() const {
    std::vector<int32_t> out;
    for (const RecordedRequest& r : requests) out.push_back(r.operation);
    return out;
}
