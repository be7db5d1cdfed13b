// The calls of the Plim model server that the export makes in more than one place: its collections
// (count 3, member 11, creation 5 by kind code at a 1-based position, removal 6), the faces of an element
// (29 from the base face, 0 from a typed one) and an element's id (3 of its base face).
#pragma once

#include "shared/bridgekit/tool_calls.h"

namespace plim_dispid {
constexpr DISPID Count = 3;
constexpr DISPID Member = 11;
constexpr DISPID Create = 5;
constexpr DISPID Remove = 6;
constexpr DISPID Id = 3;
constexpr DISPID Kind = 6;
constexpr DISPID BaseName = 0;
constexpr DISPID FaceOfBase = 29;
constexpr DISPID FaceOfTyped = 0;
constexpr DISPID TypedName = 52;
constexpr DISPID Documentation = 50;
constexpr DISPID Stereotypes = 17;
constexpr DISPID ApplyStereotype = 41;
}  // namespace plim_dispid

int PlimCount(ToolObject& collection);
ToolObject PlimMember(ToolObject& collection, int index);
// A new element of the kind code at the position (16-bit both).
ToolObject PlimCreate(ToolObject& collection, int kind, int position);
// A new element of the kind at the end of the collection.
ToolObject PlimAppend(ToolObject& collection, int kind);
// Takes an element made in the collection out again (its base face, as the creation gave it),
// so that an element the export gave up does not stay in the model bare. False when the server
// refused; nothing is raised.
bool PlimWithdraw(ToolObject& collection, ToolObject& made);
// Puts an existing element at the end of a member list (5 with the element and count + 1).
void PlimAppendMember(ToolObject& collection, ToolObject& member);
// Shows an exporter's stage, the element's name and its place in the progress window.
void PlimShowStep(const char* stage, const CString& name, int index, int count);
ToolObject PlimFace(ToolObject& base, const char* face);
ToolObject PlimTypedFace(ToolObject& typed, const char* face);
CString PlimId(ToolObject& base);
int PlimKind(ToolObject& base);
inline ToolObject PlimFace(ToolObject&& base, const char* face) { return PlimFace(base, face); }
inline ToolObject PlimTypedFace(ToolObject&& typed, const char* face) { return PlimTypedFace(typed, face); }
inline CString PlimId(ToolObject&& base) { return PlimId(base); }
inline int PlimKind(ToolObject&& base) { return PlimKind(base); }
