// HostServiceClient: the repository request through the host window's shared block, and the
// services that take their values in wParam and lParam. The one-message services of the table are
// in host_requests.cpp.
#include "shared/hostclient/host_client.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_block_layouts.h"
#include "shared/hostclient/host_messages.h"

#include <algorithm>
#include <array>
#include <cstring>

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

int32_t HostServiceClient::enterRepoTable(int32_t table, int32_t field) const {
    if (host_ == 0) return -1;
    return static_cast<int32_t>(SendMessage(host_, host_msg::EnterRepoTable, static_cast<WPARAM>(table),
                                            static_cast<LPARAM>(field)));
}

void HostServiceClient::leaveRepoTable(int32_t table, int32_t field, int32_t code) const {
    if (host_ == 0) return;
    SendMessage(host_, host_msg::LeaveRepoTable, static_cast<WPARAM>(table),
                MAKELPARAM(static_cast<WORD>(field), static_cast<WORD>(code)));
}

void HostServiceClient::createDataStructure(const char* name, int32_t count, HGLOBAL members) const {
    if (host_ == 0) {
        if (members != 0) GlobalFree(members);
        return;
    }
    CallBlock<data_structure::size.bytes> b;
    b.view().set(data_structure::name, name);
    b.view().set(data_structure::member_count, count);
    b.view().set(data_structure::members, members);
    SendMessage(host_, host_msg::CreateDataStructure, 0, b.address());
}

int32_t HostServiceClient::workspaceProcessId() const {
    if (host_ == 0) return 0;
    return static_cast<int32_t>(SendMessage(host_, host_msg::WorkspaceProcessId, 0, 0));
}

int32_t HostServiceClient::selectProcess(int32_t processId) const {
    if (host_ == 0) return 10;
    return static_cast<int32_t>(SendMessage(host_, host_msg::SelectProcess, static_cast<WPARAM>(processId), 0));
}

int32_t HostServiceClient::openProcess(int32_t processId) const {
    if (host_ == 0) return kHostNoWindow;
    return static_cast<int32_t>(SendMessage(host_, host_msg::OpenProcess, static_cast<WPARAM>(processId), 0));
}

void HostServiceClient::closeProcess(int32_t processId) const {
    if (host_ != 0) SendMessage(host_, host_msg::CloseProcess, static_cast<WPARAM>(processId), 0);
}

int32_t HostServiceClient::readProcessHeader(int32_t processId, uint8_t* header) const {
    if (host_ == 0 || header == nullptr) return 1;
    bytes::store_i32(header, 0, processId);
    return static_cast<int32_t>(SendMessage(host_, host_msg::ReadProcessHeader, 0, reinterpret_cast<LPARAM>(header)));
}

int32_t HostServiceClient::readProcessRecord(int32_t processId, uint8_t* record) const {
    if (host_ == 0 || record == nullptr) return 1;
    return static_cast<int32_t>(
        SendMessage(host_, host_msg::ReadProcessRecord, static_cast<WPARAM>(processId), reinterpret_cast<LPARAM>(record)));
}

std::string HostServiceClient::noteText(UINT message, int32_t key) const {
    if (host_ == 0) return {};
    int32_t length = 0;
    HGLOBAL block = static_cast<HGLOBAL>(
        SendMessage(host_, message, static_cast<WPARAM>(key), reinterpret_cast<LPARAM>(&length)));
    if (block == 0) return {};
    std::string text;
    if (const char* p = static_cast<const char*>(GlobalLock(block))) {
        // The host counts the text's bytes (a zero byte inside is part of it); a host that gives
        // no count hands over a text ending at its first zero byte.
        const size_t room = GlobalSize(block);
        text.assign(p, length > 0 ? std::min(static_cast<size_t>(length), room) : strnlen(p, room));
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return text;
}
