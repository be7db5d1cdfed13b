// The base typed value and the plain numbers. Every text or value handed out is a new char array
// the caller releases (ReleaseTypedOutput), so that one rule frees everything the library returns.
#include "libs/typedvalues/typedvalues.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

constexpr size_t kTypedTextBytes = 250;

char* NewEmptyText() {
    char* text = new char[1];
    text[0] = '\0';
    return text;
}

char* NewTypedText(const char* format, double value) {
    char* text = new char[kTypedTextBytes];
    std::snprintf(text, kTypedTextBytes, format, value);
    return text;
}

void* NewFourBytes(const void* value) {
    char* copy = new char[4];
    std::memcpy(copy, value, 4);
    return copy;
}

}  // namespace

OruType::OruType() = default;
// A copy copies nothing: the base holds no value.
OruType::OruType(const OruType&) {}
OruType& OruType::operator=(const OruType&) { return *this; }
OruType::~OruType() = default;
int32_t OruType::Type() { return OruTypes::None; }
char* OruType::TextOutput(int32_t) { return NewEmptyText(); }
double OruType::FloatOutput() { return 0; }
void* OruType::OutputValue(int32_t) { return NewEmptyText(); }
OruType::operator char*() const { return NewEmptyText(); }

template <typename T>
int32_t NumericTypes<T>::Type() {
    if constexpr (std::is_same_v<T, int32_t>) return OruTypes::Int;
    else if constexpr (std::is_same_v<T, float>) return OruTypes::Float;
    else return OruTypes::Double;
}

template <typename T>
char* NumericTypes<T>::TextOutput(int32_t) {
    if constexpr (std::is_same_v<T, int32_t>) {
        char* text = new char[kTypedTextBytes];
        std::snprintf(text, kTypedTextBytes, "%d", value_);
        return text;
    } else {
        return NewTypedText("%g", static_cast<double>(value_));
    }
}

template <typename T>
void* NumericTypes<T>::OutputValue(int32_t output) {
    if (output == OutputTypes::Text) return TextOutput(output);
    if constexpr (sizeof(T) == 8) {
        const float narrowed = static_cast<float>(value_);
        return NewFourBytes(&narrowed);
    } else {
        return NewFourBytes(&value_);
    }
}

template class NumericTypes<int32_t>;
template class NumericTypes<float>;
template class NumericTypes<double>;
