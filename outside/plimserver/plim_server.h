// What the stand-in's members share: the element behind a face, faces and collections made once
// and kept by the server, new model elements and new models with their profiles.
#pragma once

#include "outside/plimserver/plimserver.h"

#include <map>
#include <string>
#include <vector>

namespace plimserver {

using toolserver::Value;

// The server object is the first element of every started server; it keeps the faces and
// collections it handed out, which no model reaches and no file holds.
inline constexpr ElementId kServerElement = 1;
inline constexpr const char* kDefinitionName = "UML 7.0";
inline constexpr int16_t kPackageKind = 114;
inline constexpr int16_t kStereotypeKind = 143;
// Codes of our own for what the export never creates.
inline constexpr int16_t kProfileKind = 122;
inline constexpr int16_t kStyleKind = 157;
inline constexpr int16_t kAssociationEndKind = 13;

// The members of every kind and face.
const std::map<std::string, std::vector<toolserver::MemberSpec>>& Kinds();

// The model element a face stands for (the element itself for any other object).
ElementId BaseOf(const ToolServer& t, ElementId self);
// The element through the named face ("QvsElement": the element itself); the server's error for
// a face it does not know.
HRESULT AnswerFace(ToolServer& t, ElementId base, const std::string& face, VARIANT* result);
// The live collection over the element's list of that key.
ElementId CollectionOf(ToolServer& t, ElementId owner, const std::string& list, const char* collectionKind);
// A new model element of the kind code with its name (none when empty).
ElementId NewElement(ToolServer& t, int16_t code, const std::string& name);
// A new model: its root package and the profiles the options ask for.
ElementId NewModel(ToolServer& t);
// The model's profile of that name (ignoring case); 0 for none.
ElementId ProfileNamed(const ToolServer& t, ElementId model, const std::string& name);

}  // namespace plimserver
