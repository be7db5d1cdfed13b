// wsprintf / wvsprintf: the small formatter of the Windows API, not the C library's printf.
// A format field is %[-][#][0][width][.precision][h|l|w]type with type d i u x X c C s S p %;
// there are no floating-point types and no '*' widths. Rules that differ from printf:
// - a precision of 0 (or a bare '.') on a number still prints one digit, so 0 prints "0";
// - '#' prefixes every hexadecimal value with 0x / 0X, zero included;
// - '0' pads with zeros after the sign or prefix, also for strings and characters, unless '-';
// - 'l' means the 32-bit long of Windows: the argument is read as a C long and cut to 32 bits;
// - %s of a null pointer prints "(null)"; a character argument of 0 prints nothing;
// - %lc, %ls, %C and %S take wide (wchar_t) text, written in the active code page (a value that
//   is no character, a lone surrogate or one past U+10FFFF, counts as U+FFFD);
// - a '%' followed by a character that is no type prints that character ("%%" gives "%").
// The output buffer is at most 1024 bytes: 1023 characters and the terminator.
#include "platform/win32/strings.h"

#include "kernel/code_pages_internal.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr int kMaxOutput = 1023;

class Output {
public:
    explicit Output(char* out) : out_(out) {}
    bool full() const { return n_ >= kMaxOutput; }
    int size() const { return n_; }
    void put(char c) {
        if (n_ < kMaxOutput) out_[n_++] = c;
    }
    void repeat(char c, int count) {
        while (count-- > 0 && n_ < kMaxOutput) out_[n_++] = c;
    }
    void append(const char* s, size_t length) {
        size_t room = static_cast<size_t>(kMaxOutput - n_);
        if (length > room) length = room;
        std::memcpy(out_ + n_, s, length);
        n_ += static_cast<int>(length);
    }
    void terminate() { out_[n_] = 0; }

private:
    char* out_;
    int n_ = 0;
};

struct Field {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;  // -1: none given
    char size = 0;       // 'h', 'l' or 0
};

// Writes prefix + body padded to the field width.
void emitField(Output& out, const Field& field, const char* prefix, size_t prefixLength, const char* body,
               size_t bodyLength) {
    int pad = field.width - static_cast<int>(prefixLength + bodyLength);
    if (field.left) {
        out.append(prefix, prefixLength);
        out.append(body, bodyLength);
        out.repeat(' ', pad);
    } else if (field.zero) {
        out.append(prefix, prefixLength);
        out.repeat('0', pad);
        out.append(body, bodyLength);
    } else {
        out.repeat(' ', pad);
        out.append(prefix, prefixLength);
        out.append(body, bodyLength);
    }
}

void emitNumber(Output& out, const Field& field, uint32_t magnitude, bool negative, unsigned base, bool upper) {
    char digits[16];
    int count = 0;
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[count++] = alphabet[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    int precision = field.precision <= 0 ? 1 : field.precision;
    if (precision > kMaxOutput) precision = kMaxOutput;
    std::string body(static_cast<size_t>(precision > count ? precision - count : 0), '0');
    for (int i = count - 1; i >= 0; --i) body += digits[i];
    const char* prefix = "";
    if (negative) prefix = "-";
    else if (base == 16 && field.alternate) prefix = upper ? "0X" : "0x";
    emitField(out, field, prefix, std::strlen(prefix), body.data(), body.size());
}

void emitText(Output& out, const Field& field, const char* text, size_t length) {
    if (field.precision >= 0 && length > static_cast<size_t>(field.precision)) length = static_cast<size_t>(field.precision);
    emitField(out, field, "", 0, text, length);
}

// Wide text in the active code page.
std::string narrow(const wchar_t* text, size_t maxChars) {
    std::string utf8;
    for (size_t i = 0; i < maxChars && text[i] != 0; ++i) win32::AppendUtf8(utf8, static_cast<char32_t>(text[i]));
    return Utf8ToCodePage(utf8, CP_ACP);
}

const char* parseField(const char* f, Field& field) {
    for (;; ++f) {
        if (*f == '-') field.left = true;
        else if (*f == '#') field.alternate = true;
        else if (*f == '0') field.zero = true;
        else break;
    }
    while (*f >= '0' && *f <= '9') {
        if (field.width < kMaxOutput) field.width = field.width * 10 + (*f - '0');
        ++f;
    }
    if (*f == '.') {
        ++f;
        field.precision = 0;
        while (*f >= '0' && *f <= '9') {
            if (field.precision < kMaxOutput) field.precision = field.precision * 10 + (*f - '0');
            ++f;
        }
    }
    if (*f == 'h') {
        field.size = 'h';
        ++f;
    } else if (*f == 'l' || *f == 'w') {
        field.size = 'l';
        ++f;
    }
    if (field.left) field.zero = false;
    return f;
}

}  // namespace

int wvsprintfA(LPSTR out, LPCSTR format, va_list args) {
    if (!out) return 0;
    Output o(out);
    if (!format) {
        o.terminate();
        return 0;
    }
    const char* f = format;
    while (*f && !o.full()) {
        if (*f != '%') {
            o.put(*f++);
            continue;
        }
        Field field;
        f = parseField(f + 1, field);
        char type = *f;
        if (type == 0) break;
        ++f;
        switch (type) {
        case 'd':
        case 'i': {
            int32_t v;
            if (field.size == 'l') v = static_cast<int32_t>(va_arg(args, long));
            else if (field.size == 'h') v = static_cast<int16_t>(va_arg(args, int));
            else v = static_cast<int32_t>(va_arg(args, int));
            uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
            emitNumber(o, field, magnitude, v < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint32_t v;
            if (field.size == 'l') v = static_cast<uint32_t>(va_arg(args, unsigned long));
            else if (field.size == 'h') v = static_cast<uint16_t>(va_arg(args, unsigned int));
            else v = va_arg(args, unsigned int);
            emitNumber(o, field, v, false, type == 'u' ? 10 : 16, type == 'X');
            break;
        }
        case 'p': {
            auto v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
            char digits[2 * sizeof(uintptr_t)];
            for (int i = static_cast<int>(sizeof digits) - 1; i >= 0; --i, v >>= 4)
                digits[i] = "0123456789ABCDEF"[v & 0xF];
            emitField(o, field, "", 0, digits, sizeof digits);
            break;
        }
        case 'c':
        case 'C': {
            if (field.size == 'l' || (type == 'C' && field.size != 'h')) {
                wchar_t w[2] = {static_cast<wchar_t>(va_arg(args, wint_t)), 0};
                std::string text = w[0] ? narrow(w, 1) : std::string();
                emitField(o, field, "", 0, text.data(), text.size());
            } else {
                char c = static_cast<char>(va_arg(args, int));
                emitField(o, field, "", 0, &c, c ? 1 : 0);
            }
            break;
        }
        case 's':
        case 'S': {
            if (field.size == 'l' || (type == 'S' && field.size != 'h')) {
                const wchar_t* w = va_arg(args, const wchar_t*);
                if (!w) {
                    emitText(o, field, "(null)", 6);
                } else {
                    size_t limit = field.precision >= 0 ? static_cast<size_t>(field.precision) : SIZE_MAX;
                    std::string text = narrow(w, limit);
                    emitText(o, field, text.data(), text.size());
                }
            } else {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                size_t length = field.precision >= 0 ? strnlen(s, static_cast<size_t>(field.precision)) : std::strlen(s);
                emitText(o, field, s, length);
            }
            break;
        }
        default:
            o.put(type);  // "%%" and any other character stand for themselves
            break;
        }
    }
    o.terminate();
    return o.size();
}

int wsprintfA(LPSTR out, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = wvsprintfA(out, format, args);
    va_end(args);
    return n;
}
