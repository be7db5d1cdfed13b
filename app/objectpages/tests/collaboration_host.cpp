/*
 * Makes a hidden-size window Norrow's host for as long as the object lives and answers two
 * messages with canned data. Message 1224 reads a record request from a shared block whose handle
 * sits in the window's extra bytes and writes five reply values over it. Message 2174 hands out a
 * note text. The two are tied by the value 77, which the first puts into the record it returns and
 * the second looks for in its block.
 */
#include "app/objectpages/tests/collaboration_host.h"

#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cstring>
#include <string>

namespace {

LRESULT CALLBACK CollaborationHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1224) {
        const HGLOBAL shared = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
        auto* p = static_cast<uint8_t*>(GlobalLock(shared));
        // Bytes 16 to 19 hold an address token that must be resolved before the reply loop, which
        // overwrites the same bytes.
        const auto* key = static_cast<const uint8_t*>(ResolveAddressToken(bytes::load_u32(p, 16)));
        const bool found = bytes::load_i32(p, 0) == 301 && bytes::load_i32(p, 4) == 44 && key && bytes::load_i32(key, 0) == 5;
        int32_t reply[5] = {23, 0, 0, 0, 0};
        if (found) {
            HGLOBAL block = GlobalAlloc(GHND, 369);
            auto* record = static_cast<uint8_t*>(GlobalLock(block));
            record[260] = 5;
            bytes::store_i32(record, 344, 77);
            bytes::store_i32(record, 356, 5);
            GlobalUnlock(block);
            reply[0] = 0;
            reply[1] = 1;
            reply[4] = static_cast<int32_t>(block);
        }
        for (int i = 0; i < 5; ++i) bytes::store_i32(p, static_cast<size_t>(i) * 4, reply[i]);
        GlobalUnlock(shared);
        return static_cast<LRESULT>(shared);
    }
    if (message == 2174 && lParam != 0) {
        auto* block = reinterpret_cast<uint8_t*>(lParam);
        const std::string note = "verb=Submit;collab=OrderCollab";
        HGLOBAL text = 0;
        if (bytes::load_i32(block, 8) == 77) {
            text = GlobalAlloc(GMEM_MOVEABLE, note.size());
            std::memcpy(GlobalLock(text), note.data(), note.size());
            GlobalUnlock(text);
        }
        // The length excludes a terminator, since none is copied; for another value than 77 both
        // handle and length become 0.
        bytes::store_i32(block, 0, static_cast<int32_t>(text));
        bytes::store_i32(block, 4, text ? static_cast<int32_t>(note.size()) : 0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

CollaborationHost::CollaborationHost() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CollaborationHostProc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = "CollaborationHost";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "CollaborationHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // The handle must be in place before Norrow learns of the window, because message 1224 locks
    // it unchecked.
    SetWindowLongA(window_, 0, static_cast<LONG>(GlobalAlloc(GHND, 20)));
    previous_ = NorrowHostWindow();
    SetCommWndOfNorrow(window_);
}

CollaborationHost::~CollaborationHost() {
    // The former host returns first, while this window still exists; the block's handle is also
    // read before the window goes.
    SetCommWndOfNorrow(previous_);
    GlobalFree(static_cast<HGLOBAL>(GetWindowLongA(window_, 0)));
    DestroyWindow(window_);
}
