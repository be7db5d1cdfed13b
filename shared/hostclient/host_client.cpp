// HostServiceClient. Argument blocks are built on the caller's stack with the shared layouts and
// passed by address in lParam; addresses inside a block travel as address tokens, released when
// the call returns. Every routine checks for the host window first and sends nothing without it.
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

// An address registered as a token for the length of one call.
class Token {
public:
    explicit Token(const void* address) : token_(MakeAddressToken(address)) {}
    ~Token() { ReleaseAddressToken(token_); }
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    DWORD value() const { return token_; }

private:
    DWORD token_;
};

}  // namespace

HostRepoReply HostServiceClient::request(int32_t operation, int32_t table, int32_t argument, int32_t field,
                                         uint32_t key) const {
    HostRepoReply reply;
    if (host_ == 0) {
        reply.status = kHostNoWindow;
        reply.count = table;
        reply.recordNumber = argument;
        reply.records = static_cast<HGLOBAL>(field);
        reply.block = key;
        return reply;
    }
    HGLOBAL shared = static_cast<HGLOBAL>(GetWindowLong(host_, 0));
    void* p = shared != 0 ? GlobalLock(shared) : nullptr;
    if (p == nullptr) {
        reply.status = kHostNoReply;
        return reply;
    }
    bytes::store_i32(p, 0, operation);
    bytes::store_i32(p, 4, table);
    bytes::store_i32(p, 8, argument);
    bytes::store_i32(p, 12, field);
    bytes::store_u32(p, 16, key);
    GlobalUnlock(shared);
    HGLOBAL answer = static_cast<HGLOBAL>(SendMessage(host_, host_msg::RepoRequest, 0, 0));
    const void* r = answer != 0 ? GlobalLock(answer) : nullptr;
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

std::string HostServiceClient::loadShortString(int32_t id) const {
    if (host_ == 0) return {};
    CallBlock<short_string::size.bytes> b;
    b.view().set(short_string::id, id);
    SendMessage(host_, host_msg::LoadShortString, 0, b.address());
    return b.view().get(short_string::text);
}

int32_t HostServiceClient::hostValue(int32_t index) const {
    if (host_ == 0) return -1;
    CallBlock<host_value::size.bytes> b;
    b.view().set(host_value::index, index);
    SendMessage(host_, host_msg::GetHostValue, 0, b.address());
    return b.view().get(host_value::value);
}

void HostServiceClient::setHostValue(int32_t index, int32_t value) const {
    if (host_ == 0) return;
    CallBlock<host_value::size.bytes> b;
    b.view().set(host_value::index, index);
    b.view().set(host_value::value, value);
    SendMessage(host_, host_msg::SetHostValue, 0, b.address());
}

HINSTANCE HostServiceClient::hostInstance() const {
    if (host_ == 0) return 0;
    CallBlock<host_instance::size.bytes> b;
    SendMessage(host_, host_msg::HostInstance, 0, b.address());
    return b.view().get(host_instance::instance);
}

void HostServiceClient::showError(HWND owner, int32_t message, int32_t argument) const {
    if (host_ == 0) return;
    CallBlock<catalogue_box::size.bytes> b;
    b.view().set(catalogue_box::owner, owner);
    b.view().set(catalogue_box::message, message);
    b.view().set(catalogue_box::argument, argument);
    SendMessage(host_, host_msg::CatalogError, 0, b.address());
}

void HostServiceClient::showWarning(HWND owner, int32_t message, int32_t argument) const {
    if (host_ == 0) return;
    CallBlock<catalogue_box::size.bytes> b;
    b.view().set(catalogue_box::owner, owner);
    b.view().set(catalogue_box::message, message);
    b.view().set(catalogue_box::argument, argument);
    SendMessage(host_, host_msg::CatalogWarning, 0, b.address());
}

int32_t HostServiceClient::askOkCancel(HWND owner, int32_t message, int32_t argument) const {
    if (host_ == 0) return 0;
    CallBlock<catalogue_box::size.bytes> b;
    b.view().set(catalogue_box::owner, owner);
    b.view().set(catalogue_box::message, message);
    b.view().set(catalogue_box::argument, argument);
    SendMessage(host_, host_msg::CatalogOkCancel, 0, b.address());
    return b.view().get(catalogue_box::button);
}

int32_t HostServiceClient::writeBackTable(int32_t table) const {
    if (host_ == 0) return kHostNoWindow;
    CallBlock<record_write::size.bytes> b;
    b.view().set(record_write::table_2076, table);
    b.view().set(record_write::status_2076, kHostNoReply);
    SendMessage(host_, host_msg::WriteBackTable, 0, b.address());
    return b.view().get(record_write::status_2076);
}

int32_t HostServiceClient::writeRecord(int32_t operation, int32_t table, const void* record) const {
    if (host_ == 0) return kHostNoWindow;
    Token token(record);
    CallBlock<record_write::size.bytes> b;
    b.view().set(record_write::operation, operation);
    b.view().set(record_write::table, table);
    b.view().set(record_write::status, kHostNoReply);
    b.view().set(record_write::record, token.value());
    SendMessage(host_, host_msg::WriteRecord, 0, b.address());
    return b.view().get(record_write::status);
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
