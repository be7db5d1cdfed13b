// CString's routines over std::string. Case folding and word order come from the platform layer's
// active code page, so a CString behaves as the texts of the other Win32-style calls do.
#include "platform/mfc/cstring.h"

#include "platform/win32/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool isStringWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char foldCase(char c) {
    char buffer[2] = {c, '\0'};
    CharLowerBuffA(buffer, 1);
    return buffer[0];
}

size_t clampIndex(int index, size_t size) {
    if (index < 0) return 0;
    return std::min(static_cast<size_t>(index), size);
}

}  // namespace

char CString::GetAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= s_.size()) return '\0';
    return s_[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    if (index < 0 || static_cast<size_t>(index) >= s_.size()) return;
    s_[static_cast<size_t>(index)] = ch;
}

int CString::Compare(const char* text) const {
    int r = std::strcmp(s_.c_str(), text ? text : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* text) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(s_.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(foldCase(static_cast<char>(*a)));
        unsigned char cb = static_cast<unsigned char>(foldCase(static_cast<char>(*b)));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

int CString::Collate(const char* text) const { return lstrcmpA(s_.c_str(), text ? text : ""); }

CString CString::Mid(int first) const {
    size_t from = clampIndex(first, s_.size());
    return CString(std::string_view(s_).substr(from));
}

CString CString::Mid(int first, int count) const {
    size_t from = clampIndex(first, s_.size());
    size_t n = count < 0 ? 0 : static_cast<size_t>(count);
    return CString(std::string_view(s_).substr(from, n));
}

CString CString::Left(int count) const { return CString(std::string_view(s_).substr(0, clampIndex(count, s_.size()))); }

CString CString::Right(int count) const {
    size_t n = clampIndex(count, s_.size());
    return CString(std::string_view(s_).substr(s_.size() - n));
}

CString CString::SpanIncluding(const char* charSet) const {
    size_t n = s_.find_first_not_of(charSet ? charSet : "");
    return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

CString CString::SpanExcluding(const char* charSet) const {
    size_t n = s_.find_first_of(charSet ? charSet : "");
    return Left(n == std::string::npos ? GetLength() : static_cast<int>(n));
}

void CString::MakeUpper() { CharUpperBuffA(s_.data(), static_cast<DWORD>(s_.size())); }
void CString::MakeLower() { CharLowerBuffA(s_.data(), static_cast<DWORD>(s_.size())); }
void CString::MakeReverse() { std::reverse(s_.begin(), s_.end()); }

void CString::TrimLeft() {
    size_t n = 0;
    while (n < s_.size() && isStringWhiteSpace(s_[n])) ++n;
    s_.erase(0, n);
}
void CString::TrimLeft(char ch) {
    size_t n = s_.find_first_not_of(ch);
    s_.erase(0, n == std::string::npos ? s_.size() : n);
}
void CString::TrimLeft(const char* charSet) {
    size_t n = s_.find_first_not_of(charSet ? charSet : "");
    s_.erase(0, n == std::string::npos ? s_.size() : n);
}
void CString::TrimRight() {
    while (!s_.empty() && isStringWhiteSpace(s_.back())) s_.pop_back();
}
void CString::TrimRight(char ch) {
    while (!s_.empty() && s_.back() == ch) s_.pop_back();
}
void CString::TrimRight(const char* charSet) {
    size_t n = s_.find_last_not_of(charSet ? charSet : "");
    s_.erase(n == std::string::npos ? 0 : n + 1);
}

int CString::Replace(char oldChar, char newChar) {
    int count = 0;
    for (char& c : s_) {
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    }
    return count;
}

int CString::Replace(const char* oldText, const char* newText) {
    if (!oldText || !*oldText) return 0;
    std::string_view from(oldText);
    std::string_view to(newText ? newText : "");
    std::string out;
    int count = 0;
    size_t pos = 0;
    for (;;) {
        size_t hit = s_.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s_, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
        ++count;
    }
    if (count == 0) return 0;
    out.append(s_, pos, std::string::npos);
    s_ = std::move(out);
    return count;
}

int CString::Remove(char ch) {
    size_t before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char ch) {
    s_.insert(clampIndex(index, s_.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text) {
    s_.insert(clampIndex(index, s_.size()), text ? text : "");
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index >= 0 && count > 0 && static_cast<size_t>(index) < s_.size()) s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

int CString::Find(char ch, int start) const {
    if (start < 0 || static_cast<size_t>(start) > s_.size()) return -1;
    size_t n = s_.find(ch, static_cast<size_t>(start));
    return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::Find(const char* text, int start) const {
    if (start < 0 || static_cast<size_t>(start) > s_.size()) return -1;
    size_t n = s_.find(text ? text : "", static_cast<size_t>(start));
    return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::ReverseFind(char ch) const {
    size_t n = s_.rfind(ch);
    return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::FindOneOf(const char* charSet) const {
    size_t n = s_.find_first_of(charSet ? charSet : "");
    return n == std::string::npos ? -1 : static_cast<int>(n);
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
    va_list sizing;
    va_copy(sizing, args);
    int n = std::vsnprintf(nullptr, 0, format ? format : "", sizing);
    va_end(sizing);
    if (n < 0) {
        s_.clear();
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format ? format : "", args);
    s_.assign(buffer.data(), static_cast<size_t>(n));
}

BOOL CString::LoadString(UINT id) {
    std::string_view text = FindStringResource(0, id);
    if (text.empty()) return FALSE;
    s_.assign(text);
    return TRUE;
}

char* CString::GetBuffer(int minLength) {
    if (minLength > 0 && static_cast<size_t>(minLength) > s_.size()) s_.resize(static_cast<size_t>(minLength), '\0');
    return s_.data();
}

char* CString::GetBufferSetLength(int length) {
    s_.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        s_.resize(std::strlen(s_.c_str()));
    } else {
        s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
    }
}
