// The conversion of the ANSI file text into the encoding its declaration names (iconv), with
// character references for what the encoding cannot hold.
#include "libs/xmldom/xml_encodings.h"

#include "platform/win32/strings.h"

#include <iconv.h>

#include <cerrno>
#include <string>
#include <strings.h>

namespace {

// One UTF-8 sequence's code point and length (at least 1; malformed bytes count singly).
char32_t codePointAt(const char* p, size_t left, size_t* length) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(p[i]); };
    unsigned char first = byte(0);
    size_t need = first < 0x80 ? 0 : first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    char32_t c = need == 0 ? first : need == 1 ? (first & 0x1F) : need == 2 ? (first & 0x0F) : (first & 0x07);
    *length = 1;
    if (need == 0 || need >= left) return first < 0x80 ? c : 0xFFFD;
    for (size_t i = 1; i <= need; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    *length = need + 1;
    return c;
}

}  // namespace

namespace domkeep {

std::string EncodeAnsiText(const std::string& ansi, const std::string& encoding) {
    std::string utf8 = CodePageToUtf8(ansi, CP_ACP);
    if (strcasecmp(encoding.c_str(), "UTF-8") == 0) return utf8;
    iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return ansi;
    std::string out;
    char buffer[4096];
    char* in = utf8.data();
    size_t inLeft = utf8.size();
    while (inLeft > 0) {
        char* at = buffer;
        size_t room = sizeof buffer;
        size_t done = iconv(cd, &in, &inLeft, &at, &room);
        out.append(buffer, static_cast<size_t>(at - buffer));
        if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // A character the encoding lacks (or a broken sequence): a reference in its place.
        size_t length = 1;
        char32_t c = codePointAt(in, inLeft, &length);
        out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
        in += length;
        inLeft -= length;
    }
    char* at = buffer;
    size_t room = sizeof buffer;
    iconv(cd, nullptr, nullptr, &at, &room);
    out.append(buffer, static_cast<size_t>(at - buffer));
    iconv_close(cd);
    return out;
}

}  // namespace domkeep
