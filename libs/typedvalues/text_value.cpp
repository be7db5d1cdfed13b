// String, the text value: one owned zero-terminated text, or none. Every change but an
// assignment of equal length takes a new buffer of exactly the length needed.
#include "libs/typedvalues/typedvalues.h"

#include "platform/win32/strings.h"

#include <cstring>
#include <string>

namespace {

// The length leaves out the closing zero, which is added here, so the source need not end at that
// point. The buffer comes from new[] and must be freed with delete[].
char* CopyOfText(const char* text, size_t length) {
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace

// A count of zero or less gives a String without text, not an empty one.
String::String(int32_t count, char c) {
    if (count <= 0) return;
    text_ = new char[static_cast<size_t>(count) + 1];
    std::memset(text_, c, static_cast<size_t>(count));
    text_[count] = '\0';
    length_ = count;
}

// Null leaves the String without text, while "" gets a one-byte buffer holding the zero. Both have
// length 0, but only the second has a pointer to give out.
String::String(const char* text) {
    if (!text) return;
    length_ = static_cast<int32_t>(std::strlen(text));
    text_ = CopyOfText(text, static_cast<size_t>(length_));
}

// Copying keeps an empty text empty, unlike assignment from a String, which turns an empty text
// into none.
String::String(const String& other) : OruType(other) {
    if (!other.text_) return;
    length_ = other.length_;
    text_ = CopyOfText(other.text_, static_cast<size_t>(length_));
}

String::~String() { delete[] text_; }

int32_t String::Type() { return OruTypes::String; }

// The length is measured anew, so a zero written through operator char* shortens the copy even
// though length_ stays as it was. The caller owns the result, which is null when there is no text.
char* String::TextOutput(int32_t) { return text_ ? CopyOfText(text_, std::strlen(text_)) : nullptr; }

double String::FloatOutput() { return 0; }

void* String::OutputValue(int32_t) { return TextOutput(OutputTypes::Text); }

// Gives the String's own buffer, not a copy. The caller must not free it, and it becomes invalid
// once a change replaces the buffer or the String is destroyed.
String::operator char*() const { return text_; }

int32_t String::IsEmpty() const { return length_ == 0 || !text_ ? 1 : 0; }

// Identity comes first, so a String without text equals itself but no other. operator!= repeats
// the same order of checks to stay the exact opposite.
int32_t String::operator==(const String& other) const {
    if (this == &other) return 1;
    if (!text_ || !other.text_) return 0;
    return std::strcmp(text_, other.text_) == 0 ? 1 : 0;
}

int32_t String::operator==(const char* text) const {
    if (!text_ || !text) return 0;
    return std::strcmp(text_, text) == 0 ? 1 : 0;
}

int32_t String::operator!=(const String& other) const {
    if (this == &other) return 0;
    if (!text_ || !other.text_) return 1;
    return std::strcmp(text_, other.text_) != 0 ? 1 : 0;
}

int32_t String::operator!=(const char* text) const {
    if (!text_ || !text) return 1;
    return std::strcmp(text_, text) != 0 ? 1 : 0;
}

String& String::operator=(const String& other) {
    if (this == &other) return *this;
    if (other.length_ == 0 || !other.text_) {
        delete[] text_;
        text_ = nullptr;
        length_ = 0;
        return *this;
    }
    // With equal lengths the old buffer is reused, so a pointer taken earlier from operator char*
    // stays valid and shows the new text.
    if (other.length_ != length_ || !text_) {
        delete[] text_;
        text_ = new char[static_cast<size_t>(other.length_) + 1];
    }
    std::memcpy(text_, other.text_, static_cast<size_t>(other.length_) + 1);
    length_ = other.length_;
    return *this;
}

String& String::operator=(const char* text) {
    // Null counts as "", so this assignment always leaves a text, if only an empty one; Flush is
    // the way to have none.
    if (!text) text = "";
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    if (n != length_ || !text_) {
        // The text may lie inside the old buffer: copy before freeing.
        char* fresh = CopyOfText(text, static_cast<size_t>(n));
        delete[] text_;
        text_ = fresh;
        length_ = n;
        return *this;
    }
    // The source may be this very buffer, and memmove allows the overlap where memcpy would not.
    std::memmove(text_, text, static_cast<size_t>(n) + 1);
    return *this;
}

void String::append(const char* text, int32_t count) {
    // Adding nothing returns early only if a text exists. Otherwise the code goes on and creates
    // an empty text, so two Strings without text join to "" and not to null.
    if (count <= 0 && text_) return;
    char* fresh = new char[static_cast<size_t>(length_ + count) + 1];
    if (text_) std::memcpy(fresh, text_, static_cast<size_t>(length_));
    if (count > 0) std::memcpy(fresh + length_, text, static_cast<size_t>(count));
    fresh[length_ + count] = '\0';
    delete[] text_;
    text_ = fresh;
    length_ += count;
}

String& String::operator+=(const String& other) {
    // A copy first: the other may be this String.
    const String right(other);
    append(right.text_, right.text_ ? right.length_ : 0);
    return *this;
}

String& String::operator+=(const char* text) {
    if (!text) return *this;
    const String right(text);
    append(right.text_, right.length_);
    return *this;
}

// The single character has no closing zero. That is enough, because append copies by count and
// writes its own zero.
String& String::operator+=(char c) {
    append(&c, 1);
    return *this;
}

String& String::Flush() {
    if (text_) {
        delete[] text_;
        text_ = nullptr;
        length_ = 0;
    }
    return *this;
}

// Windows changes the letters in place, so the length and the buffer stay the same.
String& String::ToLower() {
    if (text_) CharLowerA(text_);
    return *this;
}

String& String::ToUpper() {
    if (text_) CharUpperA(text_);
    return *this;
}

String& String::RemoveSpace() {
    if (!text_) return *this;
    std::string trimmed(text_);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\n')) trimmed.pop_back();
    // Assigning through the const char* form keeps an empty text when everything was trimmed: "
    // " becomes "", not null.
    if (static_cast<int32_t>(trimmed.size()) != length_) *this = trimmed.c_str();
    return *this;
}

String String::operator()(int32_t start, int32_t count) const {
    if (length_ == 0 || !text_ || count < 0 || start < 0) return String();
    // The part starts as count blanks, and the loop overwrites those it reaches. From "abcdef",
    // start 4 and count 5 copy "ef", meet the zero at index 6 and cut the part to two characters.
    // Start 9 never enters the loop, so its blanks remain.
    std::string part(static_cast<size_t>(count), ' ');
    for (int32_t i = 0; i < count && start + i <= length_; ++i) {
        part[static_cast<size_t>(i)] = text_[start + i];
        if (text_[start + i] == '\0') {
            part.resize(static_cast<size_t>(i));
            break;
        }
    }
    return String(part.c_str());
}

String String::operator+(const String& other) const {
    String result(*this);
    result += other;
    return result;
}

String String::operator+(const char* text) const {
    String result(*this);
    result += text;
    return result;
}

// A free function, because the left operand is a plain text and cannot carry a member operator.
String operator+(const char* text, const String& s) {
    String result(text);
    result += s;
    return result;
}
