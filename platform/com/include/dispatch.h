// In-process dispatch objects in place of COM automation and ActiveX hosting: objects counted by
// reference, called by dispatch id with typed arguments, raising events through a connection point
// to the sinks connected to it, created by class id from the classes registered in the process,
// and, for controls, given a child window of their host.
//
// Arguments travel as in COM: DISPPARAMS holds them last first, a property put passes its value as
// the named argument DISPID_PROPERTYPUT. DispatchArgs reads them first first. Parameter kinds are
// described by VTS_ strings; a by-reference kind passes an address (an argument typed as a pointer
// to a 16-bit integer may carry any address the two sides agree on).
#pragma once

#include "platform/com/oleauto.h"
#include "platform/win32/types.h"

#include <cstdarg>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using DISPID = LONG;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_ABOUTBOX = -552;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct DISPPARAMS {
    VARIANTARG* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    UINT cArgs = 0;
    UINT cNamedArgs = 0;
};

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IConnectionPoint;
extern const IID IID_IConnectionPointContainer;
extern const IID IID_IControlWindow;

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IDispatch : IUnknown {
    // The id of a member by its name (case-insensitive); DISP_E_UNKNOWNNAME when none.
    virtual HRESULT GetIDsOfNames(const char* name, DISPID* dispid) = 0;
    virtual HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;

protected:
    ~IDispatch() = default;
};

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    // The sink must answer IID_IDispatch; the cookie names the connection (never 0).
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// A control's part in window hosting: it makes its window as a child of the host's.
struct IControlWindow : IUnknown {
    virtual HWND CreateControlWindow(HWND parent, const RECT& rect, UINT id, DWORD style) = 0;

protected:
    ~IControlWindow() = default;
};

// Parameter kinds, one byte each (0x40 marks by reference).
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"
#define VTS_COLOR VTS_I4
#define VTS_HANDLE VTS_I4
#define VTS_XPOS_HIMETRIC VTS_I4
#define VTS_YPOS_HIMETRIC VTS_I4
#define VTS_XSIZE_HIMETRIC VTS_I4
#define VTS_YSIZE_HIMETRIC VTS_I4

// The arguments of a call, first first, each converted to the kind its member declares.
class DispatchArgs {
public:
    DispatchArgs() = default;
    explicit DispatchArgs(std::vector<VARIANT*> args) : args_(std::move(args)) {}
    UINT Count() const { return static_cast<UINT>(args_.size()); }
    // Null beyond the arguments.
    const VARIANT* Arg(UINT index) const { return index < args_.size() ? args_[index] : nullptr; }
    SHORT I2(UINT index) const;
    LONG I4(UINT index) const;
    BOOL Bool(UINT index) const;
    DOUBLE R8(UINT index) const;
    std::string Text(UINT index) const;  // active code page
    IDispatch* Dispatch(UINT index) const;
    // The address passed by reference (null for an argument passed by value).
    template <class T>
    T* Ref(UINT index) const {
        const VARIANT* v = Arg(index);
        return v && (v->vt & VT_BYREF) ? static_cast<T*>(v->byref) : nullptr;
    }

private:
    std::vector<VARIANT*> args_;
};

// Builds a call from C arguments as InvokeHelper takes them: VTS_I2, VTS_I4, VTS_BOOL and VTS_UI1
// take an int; VTS_R4 and VTS_R8 a double; VTS_BSTR a const char* (active code page); VTS_DISPATCH
// and VTS_UNKNOWN the object; VTS_VARIANT a const VARIANT*; every by-reference kind the address.
class DispatchCall {
public:
    DispatchCall(const char* paramInfo, va_list args);
    ~DispatchCall();
    DispatchCall(const DispatchCall&) = delete;
    DispatchCall& operator=(const DispatchCall&) = delete;
    // As a property put: the last argument becomes the named value.
    void MakePropertyPut();
    DISPPARAMS* Params() { return &params_; }
    bool Valid() const { return valid_; }

private:
    std::vector<VARIANT> args_;  // last first
    DISPID putId_ = DISPID_PROPERTYPUT;
    DISPPARAMS params_;
    bool valid_ = true;
};

// ---- A server's error with its text -----------------------------------------------------------------
// In place of Invoke's exception argument: a member that fails with a message records it for the
// calling thread and answers DISP_E_EXCEPTION (RaiseDispatchException does both); the caller takes
// the record right after the call. Every call made through InvokeHelper starts with none pending.
struct DispatchExceptionInfo {
    WORD code = 0;            // the server's own error number, 0 when it gives one in scode
    std::string source;       // who raised it ("Mirrow.Application", ...)
    std::string description;  // the message for the user
    HRESULT scode = E_FAIL;
};
// Records the error for this thread and answers DISP_E_EXCEPTION.
HRESULT RaiseDispatchException(std::string source, std::string description, WORD code = 0,
                               HRESULT scode = E_FAIL);
// The error raised since the last call began, handed over once; false when none is pending.
bool TakeDispatchException(DispatchExceptionInfo* info);
void ClearDispatchException();

// Calls a member by id; the result (when given) is left in *result, which the caller clears.
HRESULT InvokeHelperV(IDispatch* target, DISPID dispid, WORD flags, VARIANT* result, const char* paramInfo,
                      va_list args);
HRESULT InvokeHelper(IDispatch* target, DISPID dispid, WORD flags, VARIANT* result, const char* paramInfo, ...);

// ---- Objects that answer calls and raise events ------------------------------------------------------
// A member of a dispatch object. For a property the parameters are its index parameters and the
// result kind is its type; a put passes the value as the last argument.
struct DispatchMember {
    DISPID dispid = 0;
    const char* name = "";
    WORD kinds = DISPATCH_METHOD;  // DISPATCH_METHOD, or DISPATCH_PROPERTYGET and / or DISPATCH_PROPERTYPUT
    const char* params = VTS_NONE;
    VARTYPE result = VT_EMPTY;
    std::function<HRESULT(WORD kind, const DispatchArgs& args, VARIANT* result)> call;
};

// The base of dispatch objects: a reference count (1 for the creator), a member table and, when an
// event interface is named, one connection point for its sinks. Invoke checks the member, the kind of
// call and the number of arguments, converts the arguments to their declared kinds (by-reference
// arguments must match exactly) and converts the result to the declared kind.
class CDispatchObject : public IDispatch, public IConnectionPointContainer {
public:
    explicit CDispatchObject(const IID& eventInterface = GUID_NULL);
    CDispatchObject(const CDispatchObject&) = delete;
    CDispatchObject& operator=(const CDispatchObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetIDsOfNames(const char* name, DISPID* dispid) override;
    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // This object as the interface its callers hold (no reference is added).
    IDispatch* GetIDispatch() { return this; }
    void AddMember(DispatchMember member);
    // Calls every connected sink, in the order they were connected, with the arguments described by
    // paramInfo (as InvokeHelper takes them). A sink may disconnect itself or call the object back.
    void FireEvent(DISPID dispid, const char* paramInfo, ...);
    size_t SinkCount() const;

protected:
    virtual ~CDispatchObject();
    // Further interfaces of a derived class (IID_IControlWindow ...); null when none.
    virtual void* QueryOtherInterface(REFIID) { return nullptr; }

private:
    class Point;
    ULONG references_ = 1;
    std::map<DISPID, DispatchMember> members_;
    Point* point_ = nullptr;
};

// A host's sink for the events of one object: a handler per dispatch id; unbound events are
// answered DISP_E_MEMBERNOTFOUND and change nothing.
class CEventSink : public IDispatch {
public:
    CEventSink() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetIDsOfNames(const char* name, DISPID* dispid) override;
    HRESULT Invoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result) override;

    void On(DISPID dispid, std::function<void(const DispatchArgs&)> handler);

protected:
    virtual ~CEventSink() = default;

private:
    ULONG references_ = 1;
    std::map<DISPID, std::function<void(const DispatchArgs&)>> handlers_;
};

// Connects a sink to the connection point `iid` of a source object; the cookie ends it.
HRESULT ConnectionAdvise(IUnknown* source, REFIID iid, IUnknown* sink, DWORD* cookie);
HRESULT ConnectionUnadvise(IUnknown* source, REFIID iid, DWORD cookie);

// ---- Classes by class id -----------------------------------------------------------------------------
// The factory returns a new object holding one reference for the caller.
using ClassFactoryFunction = IUnknown* (*)();
// Files the class of a library when it loads (a class id registered twice keeps its first factory).
void RegisterInProcClass(REFCLSID clsid, const char* progId, ClassFactoryFunction factory);
// Takes the class out again (an uninstalled server): it can no longer be created, by id or name.
void UnregisterInProcClass(REFCLSID clsid);
// A class no library filed is looked up in "classes.ini" of the program's folder, whose library (a
// plain file name in that folder) is loaded to file it.
HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid);
// The folder whose class list is read in place of the program's (tests); empty restores it.
void SetClassListFolder(std::string_view folder);
// A new object of the class asking for `iid`: REGDB_E_CLASSNOTREG for an unknown class.
HRESULT CoCreateInstance(REFCLSID clsid, REFIID iid, void** object);
// Creates a control of the class and its window as a child of `parent`. On success *control holds
// the control's dispatch interface (one reference for the caller) and the window is returned; on
// failure 0, *control null and *hr (when given) the cause.
HWND CreateControlWindow(REFCLSID clsid, HWND parent, const RECT& rect, UINT id, DWORD style, IDispatch** control,
                         HRESULT* hr = nullptr);
