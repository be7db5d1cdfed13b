// Copies and clears of record bytes whose size is known where they are inlined. A known size up to a
// few hundred bytes becomes the compiler's vector moves in pieces it keeps as moves (a copy of at
// most 128 bytes, a clear of at most 64): whole, it would be a string instruction, and the library's
// routine costs a call and a start-up per record, which the events' records pay many times over.
// Other sizes take the library's routine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sim_bytes {

constexpr size_t kMostInline = 512;

inline void Copy(void* to, const void* from, size_t bytes) {
    auto* t = static_cast<uint8_t*>(to);
    const auto* f = static_cast<const uint8_t*>(from);
#if defined(__GNUC__)
    if (__builtin_constant_p(bytes) && bytes <= kMostInline) {
        for (; bytes > 128; bytes -= 128, t += 128, f += 128) std::memcpy(t, f, 128);
        std::memcpy(t, f, bytes);
        return;
    }
    // Kept from being taken as a known size after all.
    asm("" : "+r"(bytes));
#endif
    std::memcpy(t, f, bytes);
}

inline void Zero(void* to, size_t bytes) {
    auto* t = static_cast<uint8_t*>(to);
#if defined(__GNUC__)
    if (__builtin_constant_p(bytes) && bytes <= kMostInline) {
        for (; bytes > 64; bytes -= 64, t += 64) std::memset(t, 0, 64);
        std::memset(t, 0, bytes);
        return;
    }
    asm("" : "+r"(bytes));
#endif
    std::memset(t, 0, bytes);
}

}  // namespace sim_bytes
