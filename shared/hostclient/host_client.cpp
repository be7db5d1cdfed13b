// HostServiceClient: the repository request through the host window's shared block, and the
// services that take their values in wParam and lParam. The one-message services of the table are
// in host_requests.cpp.
#include "shared/hostclient/host_client.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_block_layouts.h"
#include "shared/hostclient/host_messages.h"

#include <array>

namespace {

using namespace host_block;

// A block of the layout's size, zeroed, on the caller's side.
template <size_t N>
struct CallBlock {
    std::array<uint8_t, N> bytes{};
    HostBlock view() { return HostBlock(bytes.data(), hblock::Size{static_cast<uint32_t>(N)}); }
    LPARAM address() { return reinterpret_cast<LPARAM>(bytes.data()); }
};

}  // namespace

HostRepoReply HostServiceClient::SendHostRequest(const HostRepoRequest& request) const {
    HostRepoReply reply;
    if (host_ == 0) {
        reply.status = kHostNoWindow;
        reply.count = request.table;
        reply.recordNumber = request.argument;
        reply.records = static_cast<HGLOBAL>(request.field);
        reply.block = request.key;
        return reply;
    }
    HGLOBAL shared = static_cast<HGLOBAL>(GetWindowLong(host_, 0));
    if (shared == 0 && makesMissingBlock_) {
        shared = GlobalAlloc(GHND, kHostCommExchangeSize);
        if (shared != 0) SetWindowLong(host_, 0, static_cast<LONG>(shared));
    }
    // A block too small for the exchange is never written or read past its end.
    void* p = shared != 0 && GlobalSize(shared) >= kHostCommExchangeSize ? GlobalLock(shared) : nullptr;
    if (p == nullptr) {
        reply.status = kHostNoReply;
        return reply;
    }
    bytes::store_i32(p, 0, request.operation);
    bytes::store_i32(p, 4, request.table);
    bytes::store_i32(p, 8, request.argument);
    bytes::store_i32(p, 12, request.field);
    bytes::store_u32(p, 16, request.key);
    GlobalUnlock(shared);
    HGLOBAL answer = static_cast<HGLOBAL>(SendMessage(host_, host_msg::RepoRequest, 0, 0));
    if (makesMissingBlock_) answer = shared;
    const void* r = answer != 0 && GlobalSize(answer) >= kHostCommExchangeSize ? GlobalLock(answer) : nullptr;
    if (r == nullptr) {
        reply.status = kHostNoReply;
        return reply;
    }
    reply.status = bytes::load_i32(r, 0);
    reply.count = bytes::load_i32(r, 4);
    reply.recordNumber = bytes::load_i32(r, 8);
    reply.records = bytes::load_u32(r, 12);
    reply.block = bytes::load_u32(r, 16);
    GlobalUnlock(answer);
    return reply;
}

int32_t HostServiceClient::currentProcessId() const {
    if (host_ == 0) return 0;
    return static_cast<int32_t>(SendMessage(host_, host_msg::CurrentProcessId, 0, 0));
}

int32_t HostServiceClient::selectedElement(int32_t fallback) const {
    if (host_ == 0) return fallback;
    int32_t value = fallback;
    SendMessage(host_, host_msg::SelectedElement, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

int32_t HostServiceClient::workFilePaths(HWND owner, int32_t mode, int32_t* caseCount, std::string* first,
                                         std::string* second) const {
    if (host_ == 0) return kHostNoWindow;
    CallBlock<work_file_paths::size.bytes> b;
    b.view().set(work_file_paths::owner, owner);
    b.view().set(work_file_paths::case_count, caseCount != nullptr ? *caseCount : 0);
    SendMessage(host_, host_msg::WorkFilePaths, static_cast<WPARAM>(mode), b.address());
    if (caseCount != nullptr) *caseCount = b.view().get(work_file_paths::case_count);
    if (first != nullptr) *first = b.view().get(work_file_paths::first_path);
    if (second != nullptr) *second = b.view().get(work_file_paths::second_path);
    return 0;
}
