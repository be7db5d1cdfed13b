// Fields exchanged with an archive in its direction: written when it stores, read when it loads.
// A field goes with the width the stored form gives it, whatever the member's own width.
#pragma once

#include "platform/mfc/archive.h"
#include "platform/win32/types.h"

#include <cstdint>

template <class T>
void ExchangeWord(CArchive& ar, T& value) {
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(value);
    } else {
        WORD word = 0;
        ar >> word;
        value = static_cast<T>(word);
    }
}

template <class T>
void ExchangeDword(CArchive& ar, T& value) {
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(value);
    } else {
        DWORD dword = 0;
        ar >> dword;
        value = static_cast<T>(dword);
    }
}

// A 64-bit value, low half first.
inline void ExchangeQword(CArchive& ar, uint64_t& value) {
    if (ar.IsStoring()) {
        ar << static_cast<unsigned long long>(value);
    } else {
        unsigned long long read = 0;
        ar >> read;
        value = read;
    }
}

inline void ExchangeRect(CArchive& ar, RECT& r) {
    for (LONG* v : {&r.left, &r.top, &r.right, &r.bottom}) ExchangeDword(ar, *v);
}

inline void ExchangePoint(CArchive& ar, POINT& p) {
    ExchangeDword(ar, p.x);
    ExchangeDword(ar, p.y);
}

inline void ExchangeString(CArchive& ar, CString& text) {
    if (ar.IsStoring()) ar << text;
    else ar >> text;
}

inline void ExchangeBlock(CArchive& ar, void* data, UINT size) {
    if (ar.IsStoring()) ar.Write(data, size);
    else ar.Read(data, size);
}
