// The one-message host services of HostServiceClient, defined from the table of
// host_request_table.h: each routine packs a zeroed argument block in its own memory, sends one
// message with the block's address in lParam, copies back what the table says and answers. Texts
// enter their fixed fields cut to the field and terminated inside it, whatever the caller passes;
// what is copied back never reaches beyond the field it comes from.
#include "shared/hostclient/host_client.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <array>
#include <cassert>
#include <cstring>

namespace {

// The largest extent of any block of the table: a 288-byte text at offset 0.
constexpr uint32_t kRequestBlockBytes = 300;
constexpr size_t kMaxRequestTokens = 6;

// One call: the argument block, the address tokens that live as long as the call, and the little
// records (a rectangle, a 32-bit copy) whose addresses the block carries.
class HostExchange {
public:
    explicit HostExchange(HWND host) : host_(host) {}
    ~HostExchange() {
        for (size_t i = 0; i < tokenCount_; ++i) ReleaseAddressToken(tokens_[i]);
    }
    HostExchange(const HostExchange&) = delete;
    HostExchange& operator=(const HostExchange&) = delete;

    HostExchange& begin() { return *this; }

    HostExchange& i32(uint32_t at, int64_t value) {
        bytes::store_u32(place(at, 4), 0, static_cast<uint32_t>(value));
        return *this;
    }
    HostExchange& unanswered(uint32_t at, int32_t value) { return i32(at, value); }
    HostExchange& b8(uint32_t at, int32_t value) {
        bytes::store_u8(place(at, 1), 0, static_cast<uint8_t>(value));
        return *this;
    }
    // The low byte of the value as a signed character, widened to 32 bits.
    HostExchange& chr(uint32_t at, int32_t value) { return i32(at, static_cast<int8_t>(value & 0xFF)); }
    HostExchange& f64(uint32_t at, double value) {
        bytes::store_f64(place(at, 8), 0, value);
        return *this;
    }
    HostExchange& addr(uint32_t at, const void* address) {
        DWORD token = 0;
        if (address != nullptr) {
            assert(tokenCount_ < kMaxRequestTokens);
            token = MakeAddressToken(address);
            tokens_[tokenCount_++] = token;
        }
        return i32(at, token);
    }
    HostExchange& text(uint32_t at, uint32_t width, const char* text) {
        const char* source = text != nullptr ? text : "";
        bytes::store_text(place(at, width), 0, width, std::string_view(source, strnlen(source, width - 1)));
        return *this;
    }
    HostExchange& rect(uint32_t at, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        rect_ = RECT{left, top, right, bottom};
        return addr(at, &rect_);
    }
    HostExchange& ref(uint32_t at, uint32_t value) {
        copy_ = value;
        return addr(at, &copy_);
    }
    HostExchange& record(uint32_t at, const void* record, uint32_t size) {
        uint8_t* p = place(at, size);
        if (record != nullptr) std::memcpy(p, record, size);
        return *this;
    }

    // Nothing is sent without a host window; the block then answers what it was given.
    HostExchange& send(UINT message) {
        if (host_ != 0) answer_ = SendMessage(host_, message, 0, reinterpret_cast<LPARAM>(block_.data()));
        return *this;
    }

    HostExchange& textOut(uint32_t at, uint32_t width, char* buffer) {
        if (buffer == nullptr) return *this;
        const char* field = reinterpret_cast<const char*>(place(at, width));
        const size_t n = strnlen(field, width - 1);
        std::memcpy(buffer, field, n);
        buffer[n] = 0;
        return *this;
    }
    // Exactly `count` bytes of the field (no more than the field holds), terminator or not.
    HostExchange& bytesOut(uint32_t at, uint32_t width, void* buffer, int32_t count) {
        if (buffer == nullptr || count <= 0) return *this;
        std::memcpy(buffer, place(at, width), count < static_cast<int32_t>(width) ? count : width);
        return *this;
    }
    HostExchange& f64Out(uint32_t at, double* value) {
        if (value != nullptr) *value = bytes::load_f64(place(at, 8), 0);
        return *this;
    }
    HostExchange& i32Out(uint32_t at, int32_t* value) {
        if (value != nullptr) *value = field(at);
        return *this;
    }

    int32_t field(uint32_t at) { return bytes::load_i32(place(at, 4), 0); }
    uint32_t handle(uint32_t at) { return bytes::load_u32(place(at, 4), 0); }
    int32_t message() const { return static_cast<int32_t>(answer_); }
    int32_t zero() const { return 0; }
    char* buffer(char* buffer) const { return buffer; }
    void nothing() const {}

private:
    uint8_t* place(uint32_t at, [[maybe_unused]] uint32_t width) {
        assert(at + width <= kRequestBlockBytes && "a field lies outside the argument block");
        return block_.data() + at;
    }

    HWND host_;
    std::array<uint8_t, kRequestBlockBytes> block_{};
    std::array<DWORD, kMaxRequestTokens> tokens_{};
    size_t tokenCount_ = 0;
    RECT rect_{};
    uint32_t copy_ = 0;
    LRESULT answer_ = 0;
};

}  // namespace

#define PROCYRA_DEFINE_HOST_REQUEST(result, name, arguments, number, packing, copying, answer) \
    result HostServiceClient::name arguments const {                                           \
        HostExchange exchange(host_);                                                           \
        exchange.begin() packing;                                                               \
        exchange.send(number) copying;                                                          \
        return exchange answer;                                                                 \
    }
PROCYRA_HOST_REQUESTS(PROCYRA_DEFINE_HOST_REQUEST)
#undef PROCYRA_DEFINE_HOST_REQUEST
