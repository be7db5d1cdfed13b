// CString: the single-byte text of the suite's libraries, in the active ANSI code page, with the
// members those libraries call. Texts compare byte for byte (case-sensitive); the case routines use
// the active code page. One implementation for every library, since objects with CString members
// travel between them.
#pragma once

#include "platform/win32/types.h"

#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* text) : s_(text ? text : "") {}  // NOLINT: implicit, as callers rely on
    CString(const char* text, int length) : s_(text ? std::string(text, length > 0 ? length : 0) : std::string()) {}
    CString(char ch, int repeat = 1) : s_(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}
    explicit CString(std::string_view text) : s_(text) {}
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* text) { s_ = text ? text : ""; return *this; }
    CString& operator=(char ch) { s_.assign(1, ch); return *this; }

    int GetLength() const { return static_cast<int>(s_.size()); }
    BOOL IsEmpty() const { return s_.empty(); }
    void Empty() { s_.clear(); }
    // Out-of-range indexes give '\0' (GetAt) or change nothing (SetAt).
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }
    operator LPCSTR() const { return s_.c_str(); }  // NOLINT: implicit, as callers rely on
    const std::string& str() const { return s_; }

    CString& operator+=(const CString& text) { s_ += text.s_; return *this; }
    CString& operator+=(const char* text) { if (text) s_ += text; return *this; }
    CString& operator+=(char ch) { s_ += ch; return *this; }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.s_ + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.s_); }
    friend CString operator+(const CString& a, char b) { return CString(a.s_ + b); }
    friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.s_); }

    // <0, 0 or >0: byte order; CompareNoCase folds case through the active code page.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    // The system's word order (lstrcmp).
    int Collate(const char* text) const;
    friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return a.s_ != b.s_; }
    friend bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
    friend bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
    friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
    friend bool operator>(const CString& a, const CString& b) { return a.s_ > b.s_; }
    friend bool operator<=(const CString& a, const CString& b) { return a.s_ <= b.s_; }
    friend bool operator>=(const CString& a, const CString& b) { return a.s_ >= b.s_; }

    // Parts of the text; counts and positions are clamped to the text.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    // The leading run made of (SpanIncluding) or free of (SpanExcluding) the given characters.
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    // Without an argument: white space (blank, tab, line feed, vertical tab, form feed, carriage
    // return); with a character or a set: those characters.
    void TrimLeft();
    void TrimLeft(char ch);
    void TrimLeft(const char* charSet);
    void TrimRight();
    void TrimRight(char ch);
    void TrimRight(const char* charSet);
    void Trim() { TrimRight(); TrimLeft(); }

    // Each returns the number of replacements or removals, or the new length (Insert, Delete).
    int Replace(char oldChar, char newChar);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // Zero-based position, or -1.
    int Find(char ch, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    // printf formatting (floating point included).
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);
    // The text of a string resource of the current resource module (every module when 0).
    BOOL LoadString(UINT id);

    // Direct access for C-style callers: at least minLength bytes plus a terminator. ReleaseBuffer
    // takes the length (-1: up to the first NUL) and ends the access.
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string s_;
};
