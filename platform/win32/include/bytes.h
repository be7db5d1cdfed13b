// Little-endian loads and stores at byte offsets, and blank-padded fixed-width texts, for the
// packed records and blocks whose layouts are kept byte for byte. Never cast a struct over them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace bytes {

// On a little-endian machine a field's bytes are the value's: one unaligned move. Written byte by
// byte, runs of adjacent stores were merged by the compiler into wide values built by shifts.
inline constexpr bool kNativeLittleEndian = std::endian::native == std::endian::little;

inline uint8_t load_u8(const void* base, size_t offset) {
    return static_cast<const uint8_t*>(base)[offset];
}
inline int8_t load_i8(const void* base, size_t offset) { return static_cast<int8_t>(load_u8(base, offset)); }
inline uint16_t load_u16(const void* base, size_t offset) {
    const uint8_t* p = static_cast<const uint8_t*>(base) + offset;
    if constexpr (kNativeLittleEndian) {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline int16_t load_i16(const void* base, size_t offset) { return static_cast<int16_t>(load_u16(base, offset)); }
inline uint32_t load_u32(const void* base, size_t offset) {
    const uint8_t* p = static_cast<const uint8_t*>(base) + offset;
    if constexpr (kNativeLittleEndian) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t load_i32(const void* base, size_t offset) { return static_cast<int32_t>(load_u32(base, offset)); }
inline uint64_t load_u64(const void* base, size_t offset) {
    if constexpr (kNativeLittleEndian) {
        uint64_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof v);
        return v;
    }
    return static_cast<uint64_t>(load_u32(base, offset)) | (static_cast<uint64_t>(load_u32(base, offset + 4)) << 32);
}
inline int64_t load_i64(const void* base, size_t offset) { return static_cast<int64_t>(load_u64(base, offset)); }
inline double load_f64(const void* base, size_t offset) {
    uint64_t bits = load_u64(base, offset);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
inline float load_f32(const void* base, size_t offset) {
    uint32_t bits = load_u32(base, offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void store_u8(void* base, size_t offset, uint8_t v) { static_cast<uint8_t*>(base)[offset] = v; }
inline void store_i8(void* base, size_t offset, int8_t v) { store_u8(base, offset, static_cast<uint8_t>(v)); }
inline void store_u16(void* base, size_t offset, uint16_t v) {
    uint8_t* p = static_cast<uint8_t*>(base) + offset;
    if constexpr (kNativeLittleEndian) {
        std::memcpy(p, &v, sizeof v);
        return;
    }
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void store_i16(void* base, size_t offset, int16_t v) { store_u16(base, offset, static_cast<uint16_t>(v)); }
inline void store_u32(void* base, size_t offset, uint32_t v) {
    uint8_t* p = static_cast<uint8_t*>(base) + offset;
    if constexpr (kNativeLittleEndian) {
        std::memcpy(p, &v, sizeof v);
        return;
    }
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void store_i32(void* base, size_t offset, int32_t v) { store_u32(base, offset, static_cast<uint32_t>(v)); }
inline void store_u64(void* base, size_t offset, uint64_t v) {
    if constexpr (kNativeLittleEndian) {
        std::memcpy(static_cast<uint8_t*>(base) + offset, &v, sizeof v);
        return;
    }
    store_u32(base, offset, static_cast<uint32_t>(v));
    store_u32(base, offset + 4, static_cast<uint32_t>(v >> 32));
}
inline void store_i64(void* base, size_t offset, int64_t v) { store_u64(base, offset, static_cast<uint64_t>(v)); }
inline void store_f64(void* base, size_t offset, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    store_u64(base, offset, bits);
}
inline void store_f32(void* base, size_t offset, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    store_u32(base, offset, bits);
}

// A text field of `width` bytes: the text up to the first NUL or the field's end.
inline std::string load_text(const void* base, size_t offset, size_t width) {
    const char* p = static_cast<const char*>(base) + offset;
    size_t n = 0;
    while (n < width && p[n] != '\0') ++n;
    return std::string(p, n);
}

// Stores a NUL-terminated text into a field of `width` bytes: cut to width - 1, rest zero-filled.
inline void store_text(void* base, size_t offset, size_t width, std::string_view text) {
    if (width == 0) return;
    char* p = static_cast<char*>(base) + offset;
    size_t n = text.size() < width - 1 ? text.size() : width - 1;
    std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, width - n);
}

// Stores a text blank-padded to width - 1 characters and NUL-terminated (a 36-byte name field holds
// 35 characters, blanks after the text).
inline void store_padded(void* base, size_t offset, size_t width, std::string_view text) {
    if (width == 0) return;
    char* p = static_cast<char*>(base) + offset;
    size_t n = text.size() < width - 1 ? text.size() : width - 1;
    std::memcpy(p, text.data(), n);
    std::memset(p + n, ' ', width - 1 - n);
    p[width - 1] = '\0';
}

// The text of a field with trailing blanks removed.
inline std::string load_trimmed(const void* base, size_t offset, size_t width) {
    std::string s = load_text(base, offset, width);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The text of a field without its leading and trailing blanks.
inline std::string load_stripped(const void* base, size_t offset, size_t width) {
    std::string s = load_trimmed(base, offset, width);
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// Pads `text` with blanks to `chars` characters (longer texts are cut).
inline std::string pad_text(std::string_view text, size_t chars) {
    std::string s(text.substr(0, chars));
    s.resize(chars, ' ');
    return s;
}

}  // namespace bytes
