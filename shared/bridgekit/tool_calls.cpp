// The calls of tool objects through their drivers. A driver that holds nothing leaves the result
// empty without calling (COleDispatchDriver keeps E_POINTER), so a none answer flows on as none.
#include "shared/bridgekit/tool_calls.h"

bool IsNone(const ToolObject& object) { return object.m_lpDispatch == nullptr; }

CString GetToolText(ToolObject& object, DISPID id) {
    CString text;
    if (!IsNone(object)) object.GetProperty(id, VT_BSTR, &text);
    return text;
}

SHORT GetToolShort(ToolObject& object, DISPID id) {
    SHORT value = 0;
    if (!IsNone(object)) object.GetProperty(id, VT_I2, &value);
    return value;
}

BOOL GetToolBool(ToolObject& object, DISPID id) {
    BOOL value = FALSE;
    if (!IsNone(object)) object.GetProperty(id, VT_BOOL, &value);
    return value;
}

ToolObject GetToolObject(ToolObject& object, DISPID id) {
    IDispatch* result = nullptr;
    if (!IsNone(object)) object.GetProperty(id, VT_DISPATCH, &result);
    return ToolObject(result);
}

void PutToolText(ToolObject& object, DISPID id, const char* text) {
    if (!IsNone(object)) object.SetProperty(id, VT_BSTR, text ? text : "");
}

void PutToolShort(ToolObject& object, DISPID id, int value) {
    if (!IsNone(object)) object.SetProperty(id, VT_I2, value);
}

void PutToolBool(ToolObject& object, DISPID id, BOOL value) {
    if (!IsNone(object)) object.SetProperty(id, VT_BOOL, value ? TRUE : FALSE);
}

LONG GetToolLong(ToolObject& object, DISPID id) {
    LONG value = 0;
    if (!IsNone(object)) object.GetProperty(id, VT_I4, &value);
    return value;
}

void PutToolLong(ToolObject& object, DISPID id, LONG value) {
    if (!IsNone(object)) object.SetProperty(id, VT_I4, value);
}

void PutToolDouble(ToolObject& object, DISPID id, double value) {
    if (!IsNone(object)) object.SetProperty(id, VT_R8, value);
}

void PutToolObject(ToolObject& object, DISPID id, ToolObject& value) {
    if (!IsNone(object)) object.SetProperty(id, VT_DISPATCH, value.m_lpDispatch);
}

ToolObject CallTool(ToolObject& object, DISPID id) {
    IDispatch* result = nullptr;
    if (!IsNone(object)) object.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_NONE);
    return ToolObject(result);
}

ToolObject CallTool(ToolObject& object, DISPID id, const char* text) {
    IDispatch* result = nullptr;
    if (!IsNone(object)) object.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_BSTR, text ? text : "");
    return ToolObject(result);
}

ToolObject CallTool(ToolObject& object, DISPID id, const char* first, const char* second) {
    IDispatch* result = nullptr;
    if (!IsNone(object)) {
        object.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_BSTR VTS_BSTR, first ? first : "",
                            second ? second : "");
    }
    return ToolObject(result);
}

ToolObject CallTool(ToolObject& object, DISPID id, const char* first, const char* second, const char* third) {
    IDispatch* result = nullptr;
    if (!IsNone(object)) {
        object.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_BSTR VTS_BSTR VTS_BSTR, first ? first : "",
                            second ? second : "", third ? third : "");
    }
    return ToolObject(result);
}

ToolObject CallTool(ToolObject& object, DISPID id, ToolObject& argument) {
    IDispatch* result = nullptr;
    if (!IsNone(object)) object.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_DISPATCH, argument.m_lpDispatch);
    return ToolObject(result);
}

CString CallToolText(ToolObject& object, DISPID id) {
    CString text;
    if (!IsNone(object)) object.InvokeHelper(id, DISPATCH_METHOD, VT_BSTR, &text, VTS_NONE);
    return text;
}

BOOL CallToolBool(ToolObject& object, DISPID id, ToolObject& argument) {
    BOOL value = FALSE;
    if (!IsNone(object)) object.InvokeHelper(id, DISPATCH_METHOD, VT_BOOL, &value, VTS_DISPATCH, argument.m_lpDispatch);
    return value;
}

BOOL CallToolBool(ToolObject& object, DISPID id) {
    BOOL value = FALSE;
    if (!IsNone(object)) object.InvokeHelper(id, DISPATCH_METHOD, VT_BOOL, &value, VTS_NONE);
    return value;
}

SHORT CallToolShort(ToolObject& object, DISPID id) {
    SHORT value = 0;
    if (!IsNone(object)) object.InvokeHelper(id, DISPATCH_METHOD, VT_I2, &value, VTS_NONE);
    return value;
}

void CallToolVoid(ToolObject& object, DISPID id) {
    if (!IsNone(object)) object.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
}

void CallToolVoid(ToolObject& object, DISPID id, ToolObject& argument) {
    if (!IsNone(object)) object.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_DISPATCH, argument.m_lpDispatch);
}

CString ToolName(ToolObject& element) { return GetToolText(element, tool_dispid::Name); }

CString ToolUniqueId(ToolObject& element) { return CallToolText(element, tool_dispid::UniqueId); }

int ToolCount(ToolObject& collection) { return GetToolShort(collection, tool_dispid::Count); }

ToolObject ToolItem(ToolObject& collection, int index) {
    IDispatch* result = nullptr;
    if (!IsNone(collection)) collection.InvokeHelper(tool_dispid::Item, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_I2, index);
    return ToolObject(result);
}

ToolObject FindToolNamed(ToolObject& collection, const CString& name) {
    for (int i = 1; i <= ToolCount(collection); ++i) {
        ToolObject item = ToolItem(collection, i);
        if (!IsNone(item) && ToolName(item) == name) return item;
    }
    return ToolObject();
}

bool SameToolObject(const ToolObject& a, const ToolObject& b) {
    return !IsNone(a) && a.m_lpDispatch == b.m_lpDispatch;
}

CString ToolErrorText(const COleDispatchException& error) {
    char message[250] = "";
    error.GetErrorMessage(message, sizeof message);
    return CString(message);
}
