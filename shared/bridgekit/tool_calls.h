// Late-bound calls of an outside tool's automation objects, as the UML tool bridges make them: each
// object is held in a driver that releases it, and a driver that holds nothing ("none") answers
// every call empty (the empty text, 0, FALSE, none) without calling anything. An error that the tool
// raises in a call is thrown (COleDispatchException) for the exchange to end there.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/ui/oledisp.h"

// The element operations every tool element answers and the collection operations every collection
// answers.
namespace tool_dispid {
constexpr DISPID Name = 100;
constexpr DISPID UniqueId = 102;
constexpr DISPID Documentation = 203;
constexpr DISPID Stereotype = 212;
constexpr DISPID Count = 202;
constexpr DISPID Item = 203;
}  // namespace tool_dispid

using ToolObject = COleDispatchDriver;

bool IsNone(const ToolObject& object);

// Properties.
CString GetToolText(ToolObject& object, DISPID id);
SHORT GetToolShort(ToolObject& object, DISPID id);
BOOL GetToolBool(ToolObject& object, DISPID id);
ToolObject GetToolObject(ToolObject& object, DISPID id);
void PutToolText(ToolObject& object, DISPID id, const char* text);
void PutToolShort(ToolObject& object, DISPID id, int value);
void PutToolBool(ToolObject& object, DISPID id, BOOL value);
LONG GetToolLong(ToolObject& object, DISPID id);
void PutToolLong(ToolObject& object, DISPID id, LONG value);
void PutToolDouble(ToolObject& object, DISPID id, double value);
// Puts an object into the property (a put by reference).
void PutToolObject(ToolObject& object, DISPID id, ToolObject& value);

// Methods answering an object (or none), by their arguments.
ToolObject CallTool(ToolObject& object, DISPID id);
ToolObject CallTool(ToolObject& object, DISPID id, const char* text);
ToolObject CallTool(ToolObject& object, DISPID id, const char* first, const char* second);
ToolObject CallTool(ToolObject& object, DISPID id, const char* first, const char* second, const char* third);
ToolObject CallTool(ToolObject& object, DISPID id, ToolObject& argument);
// Methods answering a text, a BOOL, a short, or nothing.
CString CallToolText(ToolObject& object, DISPID id);
BOOL CallToolBool(ToolObject& object, DISPID id);
BOOL CallToolBool(ToolObject& object, DISPID id, ToolObject& argument);
SHORT CallToolShort(ToolObject& object, DISPID id);
void CallToolVoid(ToolObject& object, DISPID id);
void CallToolVoid(ToolObject& object, DISPID id, ToolObject& argument);

// The element's name and unique identifier (DISPID 100, 102).
CString ToolName(ToolObject& element);
CString ToolUniqueId(ToolObject& element);
// A collection's count (0 for none) and its item at a 1-based index.
int ToolCount(ToolObject& collection);
ToolObject ToolItem(ToolObject& collection, int index);
// The first item of the collection, from 1 to its count (read again after each item), whose name
// equals the text exactly; none when there is none.
ToolObject FindToolNamed(ToolObject& collection, const CString& name);
// The same object (one interface) in both drivers.
bool SameToolObject(const ToolObject& a, const ToolObject& b);

// The text of a tool's error as the bridges show it: its message, fetched into a buffer of 250
// characters (at most 249 of them).
CString ToolErrorText(const COleDispatchException& error);
