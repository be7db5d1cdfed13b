// BSTR: a 32-bit byte length in front of UTF-16 characters and a terminator, as automation keeps it,
// and its conversions from and to the libraries' single-byte texts.
#include "platform/com/oleauto.h"

#include "platform/win32/strings.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBstrPrefix = sizeof(uint32_t);

uint32_t* bstrHeader(BSTR text) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kBstrPrefix); }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
    char* block = static_cast<char*>(std::malloc(kBstrPrefix + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    uint32_t byteLength = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteLength, kBstrPrefix);
    BSTR out = reinterpret_cast<BSTR>(block + kBstrPrefix);
    if (text) std::memcpy(out, text, bytes); else std::memset(out, 0, bytes);
    out[length] = u'\0';
    return out;
}

BSTR SysAllocString(LPCOLESTR text) {
    if (!text) return nullptr;
    UINT length = 0;
    while (text[length]) ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    if (text) std::free(bstrHeader(text));
}

UINT SysStringLen(BSTR text) { return text ? *bstrHeader(text) / sizeof(OLECHAR) : 0; }

BOOL SysReAllocString(BSTR* target, LPCOLESTR text) {
    if (!target) return FALSE;
    BSTR copy = SysAllocString(text);
    if (text && !copy) return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

BSTR AnsiToBSTR(const char* text, UINT codePage) {
    if (!text) return SysAllocStringLen(nullptr, 0);
    int length = static_cast<int>(std::strlen(text));
    if (length == 0) return SysAllocStringLen(nullptr, 0);
    int units = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    std::vector<char16_t> wide(static_cast<size_t>(units > 0 ? units : 0));
    if (units > 0) MultiByteToWideChar(codePage, 0, text, length, wide.data(), units);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string BSTRToAnsi(BSTR text, UINT codePage) {
    UINT units = SysStringLen(text);
    if (units == 0) return std::string();
    int bytes = WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), out.data(), bytes, nullptr, nullptr);
    return out;
}
