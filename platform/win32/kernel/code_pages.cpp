// Code pages: the active ANSI code page (1252 unless changed), the matching OEM code page, and
// conversion between code-page text, UTF-8 and UTF-16 through iconv. Each thread keeps its own
// open iconv descriptors (they carry state and may not be shared), so conversions never lock.
// Bytes 0x80-0x9F that a single-byte code page leaves undefined stand for U+0080-U+009F in both
// directions, so such bytes survive a round trip; anything else unconvertible becomes '?'.
#include "kernel/code_pages_internal.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr UINT kDefaultCodePage = 1252;

struct CodePageState {
    std::atomic<UINT> active{kDefaultCodePage};
};

CodePageState& codePageState() {
    static CodePageState s;
    return s;
}

void resetCodePages() { codePageState().active.store(kDefaultCodePage, std::memory_order_relaxed); }
const win32::ResetRegistration kResetCodePages{resetCodePages};

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// The iconv name of a code page the layer knows, or an empty string.
std::string iconvName(UINT cp) {
    switch (cp) {
    case 437: case 737: case 775: case 850: case 852: case 855: case 857: case 860: case 861:
    case 862: case 863: case 864: case 865: case 866: case 869: case 874: case 932: case 936:
    case 949: case 950: case 1250: case 1251: case 1252: case 1253: case 1254: case 1255:
    case 1256: case 1257: case 1258:
        return "CP" + std::to_string(cp);
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: case 28592: case 28593: case 28594: case 28595: case 28596: case 28597:
    case 28598: case 28599:
        return "ISO-8859-" + std::to_string(cp - 28590);
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    case CP_UTF8: return "UTF-8";
    default: return {};
    }
}

// ---- UTF-8 helpers ----

// Decodes one UTF-8 sequence at p (n bytes available). Sets length (at least 1) and returns the
// code point, or U+FFFD for a malformed sequence, whose length then takes in the continuation
// bytes of a sequence that was cut short, so that it stands for one replacement.
char32_t decodeUtf8(const unsigned char* p, size_t n, size_t& length) {
    length = 1;
    unsigned char b = p[0];
    if (b < 0x80) return b;
    size_t need;
    char32_t c;
    if (b >= 0xC2 && b <= 0xDF) { need = 1; c = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { need = 2; c = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { need = 3; c = b & 0x07; }
    else return 0xFFFD;
    for (size_t i = 1; i <= need; ++i) {
        if (i >= n || (p[i] & 0xC0) != 0x80) {
            length = i;
            return 0xFFFD;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if ((need == 2 && c < 0x800) || (need == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    length = need + 1;
    return c;
}

// ---- per-thread iconv descriptors ----

struct Converter {
    UINT codePage = 0;
    iconv_t decode = kNoDescriptor;  // code page -> UTF-8
    iconv_t encode = kNoDescriptor;  // UTF-8 -> code page
    uint32_t undefinedC1 = 0;        // bit i: byte 0x80+i is undefined in a single-byte code page
};

// Set when the thread's cache has ended; a plain flag stays readable until the thread is gone.
thread_local bool t_cacheEnded = false;

struct ConverterCache {
    std::deque<Converter> list;  // a deque keeps handed-out pointers valid
    ~ConverterCache() {
        for (auto& c : list) {
            if (c.decode != kNoDescriptor) iconv_close(c.decode);
            if (c.encode != kNoDescriptor) iconv_close(c.encode);
        }
        t_cacheEnded = true;
    }
};

// The thread's converters. A conversion made while the thread ends (by a static or thread-local
// object ending after the cache, as at exit) gets a cache kept to the end of the process: the
// thread has no later point at which to end it.
ConverterCache& threadCache() {
    thread_local ConverterCache cache;
    if (!t_cacheEnded) return cache;
    thread_local ConverterCache* late = nullptr;
    if (!late) {
        static auto* lock = new std::mutex;
        static auto* kept = new std::vector<std::unique_ptr<ConverterCache>>;
        std::lock_guard<std::mutex> hold(*lock);
        late = kept->emplace_back(std::make_unique<ConverterCache>()).get();
    }
    return *late;
}

// The thread's converter for a code page other than UTF-8, or nullptr when iconv lacks it.
Converter* converterFor(UINT cp) {
    ConverterCache& cache = threadCache();
    for (auto& c : cache.list)
        if (c.codePage == cp) return c.decode != kNoDescriptor ? &c : nullptr;
    Converter conv;
    conv.codePage = cp;
    std::string name = iconvName(cp);
    if (!name.empty()) {
        conv.decode = iconv_open("UTF-8", name.c_str());
        conv.encode = iconv_open(name.c_str(), "UTF-8");
        if (conv.decode == kNoDescriptor || conv.encode == kNoDescriptor) {
            if (conv.decode != kNoDescriptor) iconv_close(conv.decode);
            if (conv.encode != kNoDescriptor) iconv_close(conv.encode);
            conv.decode = conv.encode = kNoDescriptor;
        }
    }
    if (conv.decode != kNoDescriptor && !win32::IsDoubleByteCodePage(cp)) {
        for (unsigned i = 0; i < 32; ++i) {
            char in = static_cast<char>(0x80 + i);
            char out[8];
            char* ip = &in;
            char* op = out;
            size_t il = 1, ol = sizeof out;
            iconv(conv.decode, nullptr, nullptr, nullptr, nullptr);
            if (iconv(conv.decode, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) conv.undefinedC1 |= 1u << i;
        }
    }
    cache.list.push_back(conv);
    return conv.decode != kNoDescriptor ? &cache.list.back() : nullptr;
}

// Writes out what a stateful converter still holds (1255 and 1258 keep a base letter back to
// combine it with a following mark) and returns it to its initial state.
void flush(iconv_t cd, std::string& out) {
    char buffer[64];
    char* op = buffer;
    size_t ol = sizeof buffer;
    iconv(cd, nullptr, nullptr, &op, &ol);
    out.append(buffer, static_cast<size_t>(op - buffer));
}

// Runs iconv over the whole input, appending to out. Returns when the input is used up or at an
// input position iconv cannot convert (errno EILSEQ/EINVAL, in/inLeft updated).
bool runIconv(iconv_t cd, const char*& in, size_t& inLeft, std::string& out) {
    char buffer[1024];
    while (inLeft > 0) {
        char* ip = const_cast<char*>(in);
        char* op = buffer;
        size_t ol = sizeof buffer;
        size_t r = iconv(cd, &ip, &inLeft, &op, &ol);
        int err = errno;
        out.append(buffer, static_cast<size_t>(op - buffer));
        in = ip;
        if (r == static_cast<size_t>(-1) && err != E2BIG) return false;
    }
    flush(cd, out);
    return true;
}

// Whether the code page reads bytes below 0x80 as ASCII (not so in every DOS page: 864 has its own
// percent sign, 932 a yen sign in some tables).
bool keepsAscii(UINT cp) {
    return (cp >= 1250 && cp <= 1258) || cp == 874 || cp == 20127 || (cp >= 28591 && cp <= 28599) || cp == 28603 ||
           cp == 28605;
}

bool allAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool decodeToUtf8(std::string_view text, UINT codePage, std::string& out) {
    UINT cp = win32::ResolveCodePage(codePage);
    // Text in ASCII (a path, a name) is its own UTF-8: no converter is opened or run for it.
    if (cp == CP_UTF8 || (keepsAscii(cp) && allAscii(text))) {
        out.assign(text);
        return true;
    }
    Converter* conv = converterFor(cp);
    if (!conv) return false;
    out.clear();
    out.reserve(text.size() + text.size() / 2);
    iconv(conv->decode, nullptr, nullptr, nullptr, nullptr);
    const char* in = text.data();
    size_t left = text.size();
    while (!runIconv(conv->decode, in, left, out)) {
        flush(conv->decode, out);
        unsigned char b = static_cast<unsigned char>(*in);
        if (b >= 0x80 && b <= 0x9F && (conv->undefinedC1 & (1u << (b - 0x80))))
            win32::AppendUtf8(out, b);
        else
            out += '?';
        ++in;
        --left;
    }
    return true;
}

bool encodeFromUtf8(std::string_view text, UINT codePage, char defaultChar, bool* usedDefault, std::string& out) {
    UINT cp = win32::ResolveCodePage(codePage);
    // ASCII text is the same bytes in these pages, as it is when read.
    if (cp == CP_UTF8 || (keepsAscii(cp) && allAscii(text))) {
        out.assign(text);
        return true;
    }
    Converter* conv = converterFor(cp);
    if (!conv) return false;
    out.clear();
    out.reserve(text.size());
    iconv(conv->encode, nullptr, nullptr, nullptr, nullptr);
    const char* in = text.data();
    size_t left = text.size();
    while (!runIconv(conv->encode, in, left, out)) {
        flush(conv->encode, out);
        size_t length;
        char32_t c = decodeUtf8(reinterpret_cast<const unsigned char*>(in), left, length);
        if (c >= 0x80 && c <= 0x9F && (conv->undefinedC1 & (1u << (c - 0x80)))) {
            out += static_cast<char>(c);
        } else {
            out += defaultChar;
            if (usedDefault) *usedDefault = true;
        }
        in += length;
        left -= length;
    }
    return true;
}

}  // namespace

namespace win32 {

bool IsDoubleByteCodePage(UINT codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

UINT ResolveCodePage(UINT codePage) {
    if (codePage == CP_ACP) return GetACP();
    if (codePage == CP_OEMCP) return GetOEMCP();
    return codePage;
}

void AppendUtf8(std::string& out, char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace win32

UINT GetACP() { return codePageState().active.load(std::memory_order_relaxed); }

UINT GetOEMCP() {
    switch (GetACP()) {
    case 874: return 874;
    case 932: return 932;
    case 936: return 936;
    case 949: return 949;
    case 950: return 950;
    case 1250: return 852;
    case 1251: return 866;
    case 1253: return 737;
    case 1254: return 857;
    case 1255: return 862;
    case 1256: return 864;  // the Arabic OEM page that iconv knows
    case 1257: return 775;
    case 1258: return 1258;
    default: return 437;
    }
}

void SetActiveCodePage(UINT codePage) {
    if (codePage == CP_ACP || codePage == CP_OEMCP || !IsValidCodePage(codePage)) return;
    codePageState().active.store(codePage, std::memory_order_relaxed);
}

BOOL IsValidCodePage(UINT codePage) {
    if (codePage == CP_UTF8) return TRUE;
    if (iconvName(codePage).empty()) return FALSE;
    return converterFor(codePage) ? TRUE : FALSE;
}

std::string CodePageToUtf8(std::string_view text, UINT codePage) {
    std::string out;
    if (!decodeToUtf8(text, codePage, out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    return out;
}

std::string Utf8ToCodePage(std::string_view text, UINT codePage) {
    std::string out;
    if (!encodeFromUtf8(text, codePage, '?', nullptr, out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    return out;
}

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, LPCSTR in, int inLength, char16_t* out, int outUnits) {
    if (!in || inLength == 0 || inLength < -1 || outUnits < 0 || (outUnits > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = inLength == -1 ? std::strlen(in) + 1 : static_cast<size_t>(inLength);
    std::string utf8;
    if (!decodeToUtf8(std::string_view(in, length), codePage, utf8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string wide;
    wide.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t left = utf8.size();
    while (left > 0) {
        size_t n;
        char32_t c = decodeUtf8(p, left, n);
        if (c >= 0x10000) {
            c -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (c >> 10));
            wide += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            wide += static_cast<char16_t>(c);
        }
        p += n;
        left -= n;
    }
    if (outUnits == 0) return static_cast<int>(wide.size());
    if (wide.size() > static_cast<size_t>(outUnits)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const char16_t* in, int inUnits, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault) {
    if (usedDefault) *usedDefault = FALSE;
    if (!in || inUnits == 0 || inUnits < -1 || outBytes < 0 || (outBytes > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t length = 0;
    if (inUnits == -1) {
        while (in[length] != 0) ++length;
        ++length;  // the terminator is converted too
    } else {
        length = static_cast<size_t>(inUnits);
    }
    std::string utf8;
    utf8.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // an unpaired surrogate
        }
        win32::AppendUtf8(utf8, c);
    }
    std::string bytes;
    bool used = false;
    char fallback = defaultChar ? defaultChar[0] : '?';
    if (!encodeFromUtf8(utf8, codePage, fallback, &used, bytes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (usedDefault) *usedDefault = used ? TRUE : FALSE;
    if (outBytes == 0) return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<size_t>(outBytes)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}
