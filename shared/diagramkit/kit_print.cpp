/*
 * Prints a grid by sending the host window a message with a locked memory block, which carries the
 * grid's size and a token for the painter that paints its pages. KitPrintGrid fills the block and
 * keeps it in the grid's printBlock while the message is handled.
 */
#include "shared/diagramkit/kit_print.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"

namespace {

constexpr UINT kPrintThroughHost = 1827;

namespace page_block {
// Byte offsets. The fields are not 4-byte aligned, hence the bytes:: stores.
constexpr size_t size = 30;
constexpr size_t total_width = 2;
constexpr size_t total_height = 6;
constexpr size_t painter = 26;
}  // namespace page_block

void PaintGridPage(void* grid, HDC dc, int32_t page, int32_t acrossFirst) {
    static_cast<CKitGrid*>(grid)->PaintPage(dc, page, acrossFirst != 0);
}

}  // namespace

void KitPrintGrid(const HostServiceClient& host, CKitGrid* grid, int32_t mode) {
    if (host.hostWindow() == 0 || grid == nullptr) return;
    const HGLOBAL block = GlobalAlloc(GHND, page_block::size);
    auto* p = block != 0 ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (p == nullptr) {
        if (block != 0) GlobalFree(block);
        return;
    }
    const SIZE extent = grid->GetGridExtent();
    const PrintContentsPainter painter{PaintGridPage, grid};
    const DWORD token = MakeAddressToken(&painter);
    bytes::store_i32(p, page_block::total_width, extent.cx);
    bytes::store_i32(p, page_block::total_height, extent.cy);
    bytes::store_u32(p, page_block::painter, token);
    grid->printBlock = block;
    // SendMessageA returns only after the host has handled the message, so the painter can live on
    // the stack. The token and block are released afterwards.
    SendMessageA(host.hostWindow(), kPrintThroughHost, static_cast<WPARAM>(mode), reinterpret_cast<LPARAM>(p));
    grid->printBlock = 0;
    ReleaseAddressToken(token);
    GlobalUnlock(block);
    GlobalFree(block);
}
