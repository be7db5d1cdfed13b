// Field types and the view through which the host services read and write the argument blocks
// that the libraries pass by address. Blocks are packed little-endian (32-bit fields may start at
// odd offsets); a 32-bit address field holds an address token (MakeAddressToken), a handle field
// a 32-bit handle. The layouts themselves are in host_block_layouts.h.
#pragma once

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace hblock {

struct Size {
    uint32_t bytes;
};
struct I32 {
    uint32_t offset;
};
struct U16 {
    uint32_t offset;
};
struct B8 {  // a byte read unsigned (codes, characters)
    uint32_t offset;
};
struct SB8 {  // a byte read sign-extended
    uint32_t offset;
};
struct F32 {
    uint32_t offset;
};
struct F64 {
    uint32_t offset;
};
struct H32 {  // a window, memory block, device context or instance handle
    uint32_t offset;
};
struct P32 {  // an address in the caller's memory, carried as an address token
    uint32_t offset;
};
// A zero-terminated text of at most width - 1 characters stored inside the block.
struct Text {
    uint32_t offset;
    uint32_t width;
};
// An output text whose room the protocol does not state: written as the text and its terminator
// only (nothing beyond), cut to cap - 1 characters.
struct OpenText {
    uint32_t offset;
    uint32_t cap;
};

}  // namespace hblock

// One caller's argument block of a known layout size.
class HostBlock {
public:
    HostBlock(void* data, hblock::Size size) : data_(static_cast<uint8_t*>(data)), size_(size.bytes) {}

    uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }

    int32_t get(hblock::I32 f) const { return bytes::load_i32(data_, f.offset); }
    uint16_t get(hblock::U16 f) const { return bytes::load_u16(data_, f.offset); }
    uint8_t get(hblock::B8 f) const { return bytes::load_u8(data_, f.offset); }
    int8_t get(hblock::SB8 f) const { return bytes::load_i8(data_, f.offset); }
    float get(hblock::F32 f) const { return bytes::load_f32(data_, f.offset); }
    double get(hblock::F64 f) const { return bytes::load_f64(data_, f.offset); }
    uint32_t get(hblock::H32 f) const { return bytes::load_u32(data_, f.offset); }
    // The address an address field stands for; null for 0 or a token that is not registered.
    void* get(hblock::P32 f) const { return ResolveAddressToken(bytes::load_u32(data_, f.offset)); }
    std::string get(hblock::Text f) const { return bytes::load_text(data_, f.offset, f.width); }

    void set(hblock::I32 f, int32_t v) { bytes::store_i32(data_, f.offset, v); }
    void set(hblock::U16 f, uint16_t v) { bytes::store_u16(data_, f.offset, v); }
    void set(hblock::B8 f, uint8_t v) { bytes::store_u8(data_, f.offset, v); }
    void set(hblock::SB8 f, int8_t v) { bytes::store_i8(data_, f.offset, v); }
    void set(hblock::F32 f, float v) { bytes::store_f32(data_, f.offset, v); }
    void set(hblock::F64 f, double v) { bytes::store_f64(data_, f.offset, v); }
    void set(hblock::H32 f, uint32_t v) { bytes::store_u32(data_, f.offset, v); }
    // Stores an address token (MakeAddressToken) in an address field.
    void set(hblock::P32 f, uint32_t token) { bytes::store_u32(data_, f.offset, token); }
    // Stores the text cut to width - 1 characters and zero-fills the rest of the field.
    void set(hblock::Text f, std::string_view text) { bytes::store_text(data_, f.offset, f.width, text); }
    void set(hblock::OpenText f, std::string_view text) {
        size_t n = f.cap == 0 ? 0 : (text.size() < f.cap - 1 ? text.size() : f.cap - 1);
        std::memcpy(data_ + f.offset, text.data(), n);
        data_[f.offset + n] = 0;
    }
    // The field's bytes, terminated at its last byte so that no routine reads past it.
    char* textAt(hblock::Text f) {
        data_[f.offset + f.width - 1] = 0;
        return reinterpret_cast<char*>(data_ + f.offset);
    }

private:
    uint8_t* data_;
    uint32_t size_;
};
