// _bstr_t and _variant_t: a BSTR and a VARIANT that free themselves, with the conversions to and
// from the libraries' single-byte texts (active code page). A conversion that fails gives the empty
// text.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/oleauto.h"

#include <string>

class _variant_t;

class _bstr_t {
public:
    _bstr_t() = default;
    _bstr_t(const char* text);  // NOLINT: implicit, as callers rely on
    // Takes the BSTR over (copy false) or copies it.
    _bstr_t(BSTR text, bool copy);
    // The variant's value as text.
    explicit _bstr_t(const _variant_t& value);
    _bstr_t(const _bstr_t& other);
    _bstr_t(_bstr_t&& other) noexcept;
    _bstr_t& operator=(const _bstr_t& other);
    _bstr_t& operator=(_bstr_t&& other) noexcept;
    ~_bstr_t();

    BSTR GetBSTR() const { return bstr_; }
    // A new BSTR for the caller to free.
    BSTR copy() const { return bstr_ ? SysAllocStringLen(bstr_, SysStringLen(bstr_)) : nullptr; }
    UINT length() const { return SysStringLen(bstr_); }
    operator const char*() const;  // NOLINT: implicit, as callers rely on
    friend bool operator==(const _bstr_t& a, const _bstr_t& b);

private:
    BSTR bstr_ = nullptr;
    mutable std::string ansi_;
    mutable bool ansiValid_ = false;
};

class _variant_t : public VARIANT {
public:
    _variant_t() { VariantInit(this); }
    _variant_t(const VARIANT& value) { VariantInit(this); VariantCopy(this, &value); }  // NOLINT
    _variant_t(const _variant_t& other) : _variant_t(static_cast<const VARIANT&>(other)) {}
    _variant_t(_variant_t&& other) noexcept : VARIANT(other) { VariantInit(&other); }
    _variant_t(short value, VARTYPE type = VT_I2);  // VT_I2 or VT_BOOL
    _variant_t(int value) { VariantInit(this); vt = VT_I4; lVal = value; }  // NOLINT
    _variant_t(double value) { VariantInit(this); vt = VT_R8; dblVal = value; }  // NOLINT
    _variant_t(bool value) { VariantInit(this); vt = VT_BOOL; boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }  // NOLINT
    _variant_t(const char* text);  // NOLINT
    _variant_t(const _bstr_t& text);  // NOLINT
    _variant_t(IDispatch* object, bool addRef = true);  // NOLINT
    ~_variant_t() { VariantClear(this); }
    _variant_t& operator=(const _variant_t& other);
    _variant_t& operator=(_variant_t&& other) noexcept;

    void Clear() { VariantClear(this); }
    HRESULT ChangeType(VARTYPE type, const _variant_t* source = nullptr);
    // Hands the value over (the variant is empty afterwards).
    VARIANT Detach();
};
