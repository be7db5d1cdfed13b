// _bstr_t and _variant_t.
#include "platform/com/comutil.h"

#include <cstring>

_bstr_t::_bstr_t(const char* text) : bstr_(text ? AnsiToBSTR(text) : nullptr) {}

_bstr_t::_bstr_t(BSTR text, bool copy) : bstr_(copy && text ? SysAllocStringLen(text, SysStringLen(text)) : text) {}

_bstr_t::_bstr_t(const _variant_t& value) {
    VARIANT text;
    VariantInit(&text);
    if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR))) bstr_ = text.bstrVal;
}

_bstr_t::_bstr_t(const _bstr_t& other) : bstr_(other.copy()) {}

_bstr_t::_bstr_t(_bstr_t&& other) noexcept : bstr_(other.bstr_) { other.bstr_ = nullptr; other.ansiValid_ = false; }

_bstr_t& _bstr_t::operator=(const _bstr_t& other) {
    if (this != &other) {
        BSTR copied = other.copy();
        SysFreeString(bstr_);
        bstr_ = copied;
        ansiValid_ = false;
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept {
    if (this != &other) {
        SysFreeString(bstr_);
        bstr_ = other.bstr_;
        other.bstr_ = nullptr;
        ansiValid_ = false;
        other.ansiValid_ = false;
    }
    return *this;
}

_bstr_t::~_bstr_t() { SysFreeString(bstr_); }

_bstr_t::operator const char*() const {
    if (!ansiValid_) {
        ansi_ = BSTRToAnsi(bstr_);
        ansiValid_ = true;
    }
    return ansi_.c_str();
}

bool operator==(const _bstr_t& a, const _bstr_t& b) {
    UINT n = a.length();
    return n == b.length() && (n == 0 || std::memcmp(a.bstr_, b.bstr_, n * sizeof(OLECHAR)) == 0);
}

_variant_t::_variant_t(short value, VARTYPE type) {
    VariantInit(this);
    if (type == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = VT_I2;
        iVal = value;
    }
}

_variant_t::_variant_t(const char* text) {
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = AnsiToBSTR(text);
}

_variant_t::_variant_t(const _bstr_t& text) {
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = text.copy();
}

_variant_t::_variant_t(IDispatch* object, bool addRef) {
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = object;
    if (object && addRef) object->AddRef();
}

_variant_t& _variant_t::operator=(const _variant_t& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
}

_variant_t& _variant_t::operator=(_variant_t&& other) noexcept {
    if (this != &other) {
        VariantClear(this);
        static_cast<VARIANT&>(*this) = other;
        VariantInit(&other);
    }
    return *this;
}

HRESULT _variant_t::ChangeType(VARTYPE type, const _variant_t* source) {
    return VariantChangeType(this, source ? source : this, 0, type);
}

VARIANT _variant_t::Detach() {
    VARIANT out = *this;
    VariantInit(this);
    return out;
}
