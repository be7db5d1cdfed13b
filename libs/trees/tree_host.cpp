// The host link of the tree dialogs. The records handle and the sorted array of a 311 reply belong
// to the server: they are read under a lock and never freed here.
#include "libs/trees/tree_host.h"

#include "libs/trees/trees.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

namespace {

constexpr int32_t kAccessRequest = 311;

}  // namespace

extern "C" HWND ArborellHostWindow() { return LibraryHost().hostWindow(); }

TreeTableLock::TreeTableLock(int32_t table, int32_t field)
    : table_(table), field_(field), code_(LibraryHost().RequestLockRepoTable(table, field)) {}

TreeTableLock::~TreeTableLock() {
    if (code_ >= 0) LibraryHost().RequestReleaseRepoTable(code_, table_, field_);
}

int32_t WalkHostTable(int32_t table, int32_t field, int32_t minimumSize,
                      const std::function<void(const uint8_t* record)>& visit) {
    const HostRepoReply reply = LibraryHost().SendHostRequest({kAccessRequest, table, 0, field, 0});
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
