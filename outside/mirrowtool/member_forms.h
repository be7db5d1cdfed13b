// The forms of members that the stand-in's kinds share: properties kept under a key, lists answered
// as collections, computed members, the element members every kind has, and the callers' names
// the table notes.
#pragma once

#include "outside/mirrowtool/mirrowtool.h"

#include "platform/com/dispatch.h"

#include <string>
#include <vector>

namespace mirrowtool::forms {

using toolserver::ElementId;
using toolserver::MemberCall;
using toolserver::MemberSpec;
using toolserver::ToolServer;
using toolserver::Value;

constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kGetPut = DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT;

constexpr const char* kEvery = "every exchange";
constexpr const char* kExport = "model export";
constexpr const char* kImport = "model import";
constexpr const char* kStructures = "structure exchange";
constexpr const char* kExportImport = "model export and import";
constexpr const char* kExportStructures = "model export, structure export";
constexpr const char* kImportStructures = "model import, structure import";
constexpr const char* kStateExchange = "state-model export and import";

MemberSpec TextProperty(DISPID id, const char* name, std::string key, WORD kinds = kGetPut);
MemberSpec ShortProperty(DISPID id, const char* name, std::string key);
MemberSpec BoolProperty(DISPID id, const char* name, std::string key);
MemberSpec ObjectProperty(DISPID id, const char* name, std::string key);
// A list of the element answered as a collection, as a property or as a method.
MemberSpec ListMember(DISPID id, const char* name, std::string list, WORD kinds);
MemberSpec Computed(DISPID id, const char* name, WORD kinds, const char* params, VARTYPE result, MemberCall call);
MemberSpec UniqueId();

// An element of a dispatch argument of this tool, of one of the kinds; 0 otherwise.
ElementId ArgumentElement(const ToolServer& t, const DispatchArgs& a, UINT index, std::vector<std::string> kinds);
// A new named element appended to a list of `self`, with the owner noted under `ownerKey`.
MemberCall AddNamed(const char* kindName, std::string list, std::string ownerKey = std::string());
// The views of a diagram that show elements of the kinds.
MemberCall ViewCollection(std::vector<std::string> kinds);
// A relation drawn on a diagram (a view without a shape of its own); FALSE when drawn already.
MemberCall ShowRelation(std::vector<std::string> kinds);
// Name, documentation, stereotype and unique identifier of every model element.
void AddElementMembers(std::vector<Member>& table, const char* kindName);

}  // namespace mirrowtool::forms
