// The dispatch holder: one owned reference and typed calls by dispatch id. Results come back in the
// caller's variable of the asked type; BSTR results as CString (active code page).
#include "platform/mfc/ui/oledisp.h"

#include "platform/mfc/cstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

COleDispatchException::COleDispatchException(const DispatchExceptionInfo& info)
    : m_wCode(info.code),
      m_strDescription(info.description.c_str()),
      m_strSource(info.source.c_str()),
      m_scError(info.scode) {}

COleDispatchException::~COleDispatchException() = default;

BOOL COleDispatchException::GetErrorMessage(char* buffer, UINT max, UINT* helpContext) const {
    if (helpContext) *helpContext = m_dwHelpContext;
    if (!buffer || max == 0) return FALSE;
    const size_t length = std::min<size_t>(static_cast<size_t>(m_strDescription.GetLength()), max - 1);
    std::memcpy(buffer, static_cast<const char*>(m_strDescription), length);
    buffer[length] = '\0';
    return length > 0 ? TRUE : FALSE;
}

const char* COleDispatchException::what() const noexcept { return m_strDescription; }

COleDispatchDriver::COleDispatchDriver(IDispatch* object, BOOL autoRelease)
    : m_lpDispatch(object), m_bAutoRelease(autoRelease) {}

COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE) {
    if (m_lpDispatch) m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other) {
    if (this == &other) return *this;
    if (other.m_lpDispatch) other.m_lpDispatch->AddRef();
    ReleaseDispatch();
    m_lpDispatch = other.m_lpDispatch;
    m_bAutoRelease = TRUE;
    return *this;
}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid) {
    IDispatch* object = nullptr;
    lastResult_ = CoCreateInstance(clsid, IID_IDispatch, reinterpret_cast<void**>(&object));
    if (FAILED(lastResult_) || !object) return FALSE;
    AttachDispatch(object, TRUE);
    return TRUE;
}

BOOL COleDispatchDriver::CreateDispatch(const char* progId) {
    CLSID clsid;
    lastResult_ = CLSIDFromProgID(progId, &clsid);
    if (FAILED(lastResult_)) return FALSE;
    return CreateDispatch(clsid);
}

void COleDispatchDriver::AttachDispatch(IDispatch* object, BOOL autoRelease) {
    ReleaseDispatch();
    m_lpDispatch = object;
    m_bAutoRelease = autoRelease;
}

IDispatch* COleDispatchDriver::DetachDispatch() {
    IDispatch* object = m_lpDispatch;
    m_lpDispatch = nullptr;
    return object;
}

void COleDispatchDriver::ReleaseDispatch() {
    if (m_lpDispatch && m_bAutoRelease) m_lpDispatch->Release();
    m_lpDispatch = nullptr;
}

namespace {

// Puts a call's result into the caller's variable; zero (or empty) when the call failed.
void StoreDispatchResult(VARTYPE type, void* out, VARIANT* value, bool ok) {
    if (!out || type == VT_EMPTY) return;
    VARIANT converted;
    VariantInit(&converted);
    if (type != VT_VARIANT) ok = ok && SUCCEEDED(VariantChangeType(&converted, value, 0, type));
    switch (type) {
    case VT_I2: *static_cast<SHORT*>(out) = ok ? converted.iVal : 0; break;
    case VT_I4: *static_cast<LONG*>(out) = ok ? converted.lVal : 0; break;
    case VT_UI1: *static_cast<BYTE*>(out) = ok ? converted.bVal : 0; break;
    case VT_R4: *static_cast<FLOAT*>(out) = ok ? converted.fltVal : 0.0f; break;
    case VT_R8: *static_cast<DOUBLE*>(out) = ok ? converted.dblVal : 0.0; break;
    case VT_BOOL: *static_cast<BOOL*>(out) = ok && converted.boolVal != VARIANT_FALSE; break;
    case VT_BSTR: *static_cast<CString*>(out) = ok ? CString(BSTRToAnsi(converted.bstrVal)) : CString(); break;
    case VT_DISPATCH:
        *static_cast<IDispatch**>(out) = ok ? converted.pdispVal : nullptr;
        if (ok) converted.vt = VT_EMPTY;  // the reference goes to the caller
        break;
    case VT_VARIANT: {
        auto* target = static_cast<VARIANT*>(out);
        VariantClear(target);
        if (ok) VariantCopy(target, value);
        break;
    }
    default: break;
    }
    VariantClear(&converted);
}

}  // namespace

void COleDispatchDriver::InvokeV(DISPID dispid, WORD flags, VARTYPE resultType, void* result, const char* paramInfo,
                                 va_list args) {
    VARIANT value;
    VariantInit(&value);
    lastResult_ = m_lpDispatch ? ::InvokeHelperV(m_lpDispatch, dispid, flags, resultType == VT_EMPTY ? nullptr : &value,
                                                 paramInfo, args)
                               : E_POINTER;
    StoreDispatchResult(resultType, result, &value, SUCCEEDED(lastResult_));
    VariantClear(&value);
    DispatchExceptionInfo raised;
    if (lastResult_ == DISP_E_EXCEPTION && TakeDispatchException(&raised)) throw COleDispatchException(raised);
}

void COleDispatchDriver::InvokeHelper(DISPID dispid, WORD flags, VARTYPE resultType, void* result,
                                      const char* paramInfo, ...) {
    va_list args;
    va_start(args, paramInfo);
    InvokeV(dispid, flags, resultType, result, paramInfo, args);
    va_end(args);
}

void COleDispatchDriver::GetProperty(DISPID dispid, VARTYPE type, void* value) {
    InvokeHelper(dispid, DISPATCH_PROPERTYGET, type, value, VTS_NONE);
}

void COleDispatchDriver::SetProperty(DISPID dispid, unsigned int type, ...) {
    // The value travels as InvokeHelper takes an argument of its kind.
    const char paramInfo[2] = {static_cast<char>(type), '\0'};
    va_list args;
    va_start(args, type);
    InvokeV(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, paramInfo, args);
    va_end(args);
}
