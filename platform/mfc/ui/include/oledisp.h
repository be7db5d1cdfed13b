// A holder of one automation object: it owns one reference, releases it when emptied, reassigned
// or destroyed, and calls the object's members by dispatch id. An error that the object raises with
// its own text (DISP_E_EXCEPTION) is thrown as COleDispatchException; every other failure leaves
// the result empty and is kept in LastResult.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/mfc/cstring.h"

#include <exception>

// The error an automation server raised in a call, with its text. Thrown by value, caught by
// reference.
class COleDispatchException : public std::exception {
public:
    COleDispatchException(const DispatchExceptionInfo& info);  // NOLINT: implicit
    ~COleDispatchException() override;

    // The description into `buffer` (at most max - 1 characters, terminated); FALSE with an empty
    // buffer when the server gave none.
    BOOL GetErrorMessage(char* buffer, UINT max, UINT* helpContext = nullptr) const;
    const char* what() const noexcept override;

    WORD m_wCode = 0;
    CString m_strDescription;
    CString m_strSource;
    DWORD m_dwHelpContext = 0;
    HRESULT m_scError = 0;
};

class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    // Takes over the caller's reference unless `autoRelease` is FALSE (then the holder never releases).
    explicit COleDispatchDriver(IDispatch* object, BOOL autoRelease = TRUE);
    COleDispatchDriver(const COleDispatchDriver& other);
    COleDispatchDriver& operator=(const COleDispatchDriver& other);
    ~COleDispatchDriver();

    // A new object of the class (by class id or program id); FALSE when the class is unknown.
    BOOL CreateDispatch(REFCLSID clsid);
    BOOL CreateDispatch(const char* progId);
    void AttachDispatch(IDispatch* object, BOOL autoRelease = TRUE);
    IDispatch* DetachDispatch();
    void ReleaseDispatch();

    // Calls by id as InvokeHelper does. Without an object, or when the call fails, the result is left
    // empty (zero) and the failure is kept in LastResult; a server's error with its text is thrown
    // (COleDispatchException) after that.
    void InvokeHelper(DISPID dispid, WORD flags, VARTYPE resultType, void* result, const char* paramInfo, ...);
    void GetProperty(DISPID dispid, VARTYPE type, void* value);
    // The type is passed as an unsigned int: the variable arguments start after it, and a type that
    // is promoted there (a VARTYPE) leaves va_start undefined.
    void SetProperty(DISPID dispid, unsigned int type, ...);
    HRESULT LastResult() const { return lastResult_; }

    IDispatch* m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;

private:
    void InvokeV(DISPID dispid, WORD flags, VARTYPE resultType, void* result, const char* paramInfo, va_list args);
    HRESULT lastResult_ = S_OK;
};
