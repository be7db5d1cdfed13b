// The host link of the tree dialogs. The records handle and the sorted array of a 311 reply belong
// to the server: they are read under a lock and never freed here.
#include "libs/trees/tree_host.h"

#include "libs/trees/trees.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_block_layouts.h"

#include <array>

namespace {

constexpr UINT kLockTableMessage = 2061;
constexpr UINT kReleaseTableMessage = 2062;
constexpr int32_t kAccessRequest = 311;

}  // namespace

extern "C" HWND ArborellHostWindow() { return LibraryHost().hostWindow(); }

TreeTableLock::TreeTableLock(int32_t table, int32_t field) : table_(table), field_(field) {
    HWND host = LibraryHost().hostWindow();
    if (!host) return;
    std::array<uint8_t, host_block::table_lock::size.bytes> block{};
    bytes::store_i32(block.data(), host_block::table_lock::table.offset, table);
    bytes::store_i32(block.data(), host_block::table_lock::field.offset, field);
    bytes::store_i32(block.data(), host_block::table_lock::code.offset, -1);
    SendMessage(host, kLockTableMessage, 0, reinterpret_cast<LPARAM>(block.data()));
    code_ = bytes::load_i32(block.data(), host_block::table_lock::code.offset);
}

TreeTableLock::~TreeTableLock() {
    HWND host = LibraryHost().hostWindow();
    if (!host || code_ < 0) return;
    std::array<uint8_t, host_block::table_lock::size.bytes> block{};
    bytes::store_i32(block.data(), host_block::table_lock::table.offset, table_);
    bytes::store_i32(block.data(), host_block::table_lock::field.offset, field_);
    bytes::store_i32(block.data(), host_block::table_lock::code.offset, code_);
    SendMessage(host, kReleaseTableMessage, 0, reinterpret_cast<LPARAM>(block.data()));
}

int32_t WalkHostTable(int32_t table, int32_t field, int32_t minimumSize,
                      const std::function<void(const uint8_t* record)>& visit) {
    const HostRepoReply reply = LibraryHost().request(kAccessRequest, table, 0, field, 0);
    if (reply.status != 0) return reply.status;
    const int32_t size = reply.recordNumber;
    if (size < minimumSize || reply.records == 0 || reply.block == 0) return 17;
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    const auto* order = static_cast<const uint8_t*>(GlobalLock(reply.block));
    if (records && order) {
        const size_t recordRoom = GlobalSize(reply.records);
        const size_t orderRoom = GlobalSize(reply.block) / 4;
        for (int32_t i = 0; i < reply.count && static_cast<size_t>(i) < orderRoom; ++i) {
            const int32_t slot = bytes::load_i32(order, static_cast<size_t>(i) * 4);
            const size_t at = static_cast<size_t>(slot) * static_cast<size_t>(size);
            if (slot < 0 || at + static_cast<size_t>(size) > recordRoom) continue;
            visit(records + at);
        }
    }
    if (order) GlobalUnlock(reply.block);
    if (records) GlobalUnlock(reply.records);
    return 0;
}
