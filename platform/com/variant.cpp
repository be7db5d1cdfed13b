// VARIANT: initialising, clearing, copying and converting between the number, boolean and text
// kinds, with the rules automation applies (integers from reals rounded half to even, range checks,
// booleans as -1 and 0).
#include "platform/com/dispatch.h"
#include "platform/com/oleauto.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// Releases nothing, so it is for fresh storage; a variant that already owns a string or an object
// must go through VariantClear, or what it owns is lost.
void VariantInit(VARIANT* v) {
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

// Gives up what the variant owns, a string or an object reference, and leaves it empty, so
// clearing twice does no harm.
HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    // A by-reference variant only points at a value that belongs to someone else, so nothing is
    // freed for it.
    if (!(v->vt & VT_BYREF)) {
        switch (v->vt) {
        case VT_BSTR: SysFreeString(v->bstrVal); break;
        case VT_DISPATCH:
            if (v->pdispVal) v->pdispVal->Release();
            break;
        case VT_UNKNOWN:
            if (v->punkVal) v->punkVal->Release();
            break;
        default: break;
        }
    }
    VariantInit(v);
    return S_OK;
}

// The copy is finished before the destination is touched: if the string cannot be allocated, the
// destination keeps its old value. It must be an initialised variant, since it is cleared.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
    if (!destination || !source) return E_INVALIDARG;
    // Without this the clearing below would free the value that is being copied.
    if (destination == source) return S_OK;
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        switch (source->vt) {
        case VT_BSTR:
            // Copied by its stored length, so zeros inside the text survive; a null string stays
            // null.
            copy.bstrVal = source->bstrVal ? SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal)) : nullptr;
            if (source->bstrVal && !copy.bstrVal) return E_OUTOFMEMORY;
            break;
        case VT_DISPATCH:
            // The destination will hold a reference of its own, taken before its old content is
            // released, which might be the same object.
            if (copy.pdispVal) copy.pdispVal->AddRef();
            break;
        case VT_UNKNOWN:
            if (copy.punkVal) copy.punkVal->AddRef();
            break;
        default: break;
        }
    }
    VariantClear(destination);
    *destination = copy;
    return S_OK;
}

// Like VariantCopy, but a by-reference source is followed, so the destination owns a plain value
// and no longer depends on the variable pointed at.
HRESULT VariantCopyInd(VARIANT* destination, const VARIANT* source) {
    if (!destination || !source) return E_INVALIDARG;
    if (!(source->vt & VT_BYREF)) return VariantCopy(destination, source);
    if (!source->byref) return E_INVALIDARG;
    // Only borrows what the reference points at. It is not cleared here, because its string or
    // object still belongs to that variable; VariantCopy makes the copy that the destination owns.
    VARIANT value;
    VariantInit(&value);
    value.vt = static_cast<VARTYPE>(source->vt & ~VT_BYREF);
    switch (value.vt) {
    case VT_I1:
    case VT_UI1: value.bVal = *source->pbVal; break;
    case VT_I2:
    // Signed and unsigned kinds of one width share their storage, so one member carries the bits
    // for both: 65535 passes through as -1 and reads as 65535 again through uiVal.
    case VT_UI2: value.iVal = *source->piVal; break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: value.lVal = *source->plVal; break;
    case VT_I8:
    case VT_UI8: value.llVal = *static_cast<const LONGLONG*>(source->byref); break;
    case VT_R4: value.fltVal = *source->pfltVal; break;
    case VT_R8: value.dblVal = *source->pdblVal; break;
    case VT_BOOL: value.boolVal = *source->pboolVal; break;
    case VT_BSTR: value.bstrVal = *source->pbstrVal; break;
    case VT_DISPATCH: value.pdispVal = *source->ppdispVal; break;
    case VT_UNKNOWN: value.punkVal = *source->ppunkVal; break;
    // The variant pointed at may itself be a reference, so it is followed in the same way.
    case VT_VARIANT: return VariantCopyInd(destination, source->pvarVal);
    default: return DISP_E_BADVARTYPE;
    }
    return VariantCopy(destination, &value);
}

namespace {

// A value on its way between kinds.
struct VariantValue {
    // Tells which of the three members below counts; for Empty none of them does.
    enum Kind { Integer, Real, Text, Empty } kind = Empty;
    long long integer = 0;
    double real = 0;
    std::string text;
};

bool isIntegerKind(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_BOOL: return true;
    default: return false;
    }
}

// Brings the many variant kinds down to the four of VariantValue. The integer kinds leave the
// switch by break and are marked at the end, while empty, real and text values return on the spot.
HRESULT readVariantValue(const VARIANT& v, VariantValue* out) {
    switch (v.vt) {
    case VT_EMPTY: out->kind = VariantValue::Empty; return S_OK;
    // The sign of a plain char depends on the platform; the cast makes the byte 0xFF read as -1
    // everywhere.
    case VT_I1: out->integer = static_cast<signed char>(v.cVal); break;
    case VT_UI1: out->integer = v.bVal; break;
    case VT_I2: out->integer = v.iVal; break;
    case VT_UI2: out->integer = v.uiVal; break;
    case VT_I4:
    case VT_INT: out->integer = v.lVal; break;
    case VT_UI4:
    case VT_UINT: out->integer = v.ulVal; break;
    case VT_I8: out->integer = v.llVal; break;
    case VT_UI8:
        // Integers travel as signed 64-bit numbers, so an unsigned value from 2^63 upwards is
        // refused here, whatever kind it was to become.
        if (v.ullVal > static_cast<ULONGLONG>(std::numeric_limits<long long>::max())) return DISP_E_OVERFLOW;
        out->integer = static_cast<long long>(v.ullVal);
        break;
    case VT_BOOL: out->integer = v.boolVal ? -1 : 0; break;
    case VT_R4:
        out->kind = VariantValue::Real;
        out->real = v.fltVal;
        return S_OK;
    case VT_R8:
        out->kind = VariantValue::Real;
        out->real = v.dblVal;
        return S_OK;
    case VT_BSTR:
        out->kind = VariantValue::Text;
        out->text = BSTRToAnsi(v.bstrVal);
        return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
    out->kind = VariantValue::Integer;
    return S_OK;
}

// The number a text stands for: decimal, with blanks around it; "True" / "False" for booleans.
HRESULT numberOfText(const std::string& text, bool forBoolean, VariantValue* out) {
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    size_t first = t.find_first_not_of(" \t");
    t = first == std::string::npos ? std::string() : t.substr(first);
    // Only a boolean target understands the words, in any mix of cases. True becomes -1, the
    // number a boolean variant also reads as.
    if (forBoolean) {
        std::string lower;
        for (char c : t) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "true") { out->kind = VariantValue::Integer; out->integer = -1; return S_OK; }
        if (lower == "false") { out->kind = VariantValue::Integer; out->integer = 0; return S_OK; }
    }
    // Blank text is not zero: it is a type mismatch, unlike a VT_EMPTY variant, which integerOf
    // turns into 0.
    if (t.empty()) return DISP_E_TYPEMISMATCH;
    // strtod sets errno only on failure, so an older ERANGE left standing would be mistaken for an
    // overflow of this number.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // The number must use up the whole text: "12x" is refused and not read as 12.
    if (end == t.c_str() || *end != '\0') return DISP_E_TYPEMISMATCH;
    if (errno == ERANGE) return DISP_E_OVERFLOW;
    out->kind = VariantValue::Real;
    out->real = d;
    return S_OK;
}

HRESULT integerOf(const VariantValue& v, long long* out) {
    if (v.kind == VariantValue::Empty) {
        *out = 0;
        return S_OK;
    }
    if (v.kind == VariantValue::Integer) {
        *out = v.integer;
        return S_OK;
    }
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    double r = std::nearbyint(v.real);  // half to even
    // The bounds lie just inside the 64-bit range of about 9.22e18, so the cast below is defined
    // for whatever passes. Infinity and NaN are stopped by isfinite.
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) return DISP_E_OVERFLOW;
    *out = static_cast<long long>(r);
    return S_OK;
}

HRESULT checkRange(long long value, long long low, long long high) {
    return value < low || value > high ? DISP_E_OVERFLOW : S_OK;
}

// The source kind is needed because a boolean arrives as the integer -1 or 0: it becomes "True" or
// "False" only with VARIANT_ALPHABOOL, else "-1" or "0".
std::string textOfValue(const VariantValue& v, VARTYPE from, USHORT flags) {
    char buffer[64];
    switch (v.kind) {
    case VariantValue::Empty: return std::string();
    case VariantValue::Text: return v.text;
    // Fifteen significant digits hide the binary remainder of a double, so 0.1 reads "0.1".
    case VariantValue::Real: std::snprintf(buffer, sizeof buffer, "%.15g", v.real); return buffer;
    case VariantValue::Integer:
        if (from == VT_BOOL && (flags & VARIANT_ALPHABOOL)) return v.integer ? "True" : "False";
        std::snprintf(buffer, sizeof buffer, "%lld", v.integer);
        return buffer;
    }
    return std::string();
}

}  // namespace

// Works on its own copy of the source and replaces the destination only on success, so both may be
// the same variant and a failure leaves the destination as it was. The text "2.5" asked for as
// VT_I2 is read as the real 2.5, rounded to 2, range-checked and stored.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type) {
    if (!destination || !source) return E_INVALIDARG;
    VARIANT from;
    VariantInit(&from);
    HRESULT hr = VariantCopyInd(&from, source);
    if (FAILED(hr)) return hr;
    VARIANT to;
    VariantInit(&to);
    to.vt = type;

    if (from.vt == type) {
        hr = VariantCopy(&to, &from);
    } else if (type == VT_DISPATCH || type == VT_UNKNOWN || from.vt == VT_DISPATCH || from.vt == VT_UNKNOWN) {
        hr = DISP_E_TYPEMISMATCH;
        // Both object kinds keep their pointer in the same place and IDispatch derives from
        // IUnknown, so punkVal serves for either. A null pointer stays a type mismatch.
        if ((from.vt == VT_DISPATCH || from.vt == VT_UNKNOWN) && (type == VT_DISPATCH || type == VT_UNKNOWN) && from.punkVal) {
            void* object = nullptr;
            hr = from.punkVal->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
            // QueryInterface has added a reference for the caller, and that reference now belongs
            // to the result.
            if (SUCCEEDED(hr)) to.byref = object;
        }
    } else {
        VariantValue value;
        hr = readVariantValue(from, &value);
        // Text becomes a number first unless text is wanted; the words for true and false count
        // only on the way to a boolean.
        if (SUCCEEDED(hr) && value.kind == VariantValue::Text && type != VT_BSTR) {
            hr = numberOfText(value.text, type == VT_BOOL, &value);
        }
        if (SUCCEEDED(hr)) {
            long long n = 0;
            switch (type) {
            case VT_BSTR:
                to.bstrVal = AnsiToBSTR(textOfValue(value, from.vt, flags).c_str());
                break;
            case VT_R8: to.dblVal = value.kind == VariantValue::Real ? value.real : static_cast<double>(value.integer); break;
            case VT_R4:
                to.fltVal = static_cast<float>(value.kind == VariantValue::Real ? value.real : static_cast<double>(value.integer));
                break;
            case VT_BOOL:
                // Compared with zero without rounding, so 0.3 is true.
                to.boolVal = (value.kind == VariantValue::Real ? value.real != 0 : value.integer != 0) ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            default:
                if (!isIntegerKind(type)) {
                    hr = DISP_E_BADVARTYPE;
                    break;
                }
                hr = integerOf(value, &n);
                if (FAILED(hr)) break;
                switch (type) {
                // Check and store both run; when the check fails, as for 200 here, the cut-off
                // value is dropped with the local result below and does not reach the caller.
                case VT_I1: hr = checkRange(n, -128, 127); to.cVal = static_cast<CHAR>(n); break;
                case VT_UI1: hr = checkRange(n, 0, 255); to.bVal = static_cast<BYTE>(n); break;
                case VT_I2: hr = checkRange(n, -32768, 32767); to.iVal = static_cast<SHORT>(n); break;
                case VT_UI2: hr = checkRange(n, 0, 65535); to.uiVal = static_cast<USHORT>(n); break;
                case VT_I4:
                case VT_INT: hr = checkRange(n, INT32_MIN, INT32_MAX); to.lVal = static_cast<LONG>(n); break;
                case VT_UI4:
                case VT_UINT: hr = checkRange(n, 0, UINT32_MAX); to.ulVal = static_cast<ULONG>(n); break;
                case VT_I8: to.llVal = n; break;
                // The value is already within the signed range, so only a negative one can fail
                // here.
                case VT_UI8: hr = checkRange(n, 0, std::numeric_limits<long long>::max()); to.ullVal = static_cast<ULONGLONG>(n); break;
                default: hr = DISP_E_BADVARTYPE; break;
                }
            }
        }
    }
    // The local copy owns a string or a reference of its own and is cleared on success and failure
    // alike. After a failure the result owns nothing, so it needs no clearing.
    VariantClear(&from);
    if (FAILED(hr)) return hr;
    VariantClear(destination);
    *destination = to;
    return S_OK;
}
