// The stand-in of the outside UML development environment's model server, registered as
// "ModelServer.QvsServer": a recording server (outside/toolserver) that knows the objects and
// dispatch ids the suite's export calls (server, application, transaction, model, elements seen
// through named faces, collections counted from 1, profiles, styles, stereotypes and views), keeps
// every value it is given as given and saves a model as its own JSON file. The environment's
// checks, layout and the meaning of its codes are not modelled.
#pragma once

#include "outside/toolserver/tool_server.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plimserver {

using toolserver::ElementId;
using toolserver::ToolServer;

// What each started server is given (tests and trials change it).
struct Options {
    std::string version = "8.0.03.1";  // the version holder's text (server property 12, its property 11)
    bool canSave = true;               // model property 8
    // The profiles each new model holds; a missing name leaves that profile out.
    bool defaultProfile = true;
    bool printProfile = true;     // with its "DiagramPrint" style
    bool appearanceProfile = true;
    std::string appearanceName = "Appearance";
    // The style entries of the appearance profile, in order (the 26 default names when empty).
    std::vector<std::string> appearanceStyles;
};
void SetOptions(const Options& options);
Options CurrentOptions();

// Called with every server as it starts, before the caller receives it.
using StartHook = std::function<void(const std::shared_ptr<ToolServer>&)>;
void SetStartHook(StartHook hook);

// The 26 style names of a new model's appearance profile.
const std::vector<std::string>& DefaultAppearanceStyles();

// Element kinds of the stand-in (toolserver kinds): every model element is a "QvsElement" whose
// property "kind" holds its kind code; its other faces are elements of the face's name.
namespace kind {
inline constexpr const char* Server = "QvsServer";
inline constexpr const char* VersionHolder = "VersionHolder";
inline constexpr const char* Application = "Application";
inline constexpr const char* Definition = "Definition";
inline constexpr const char* Transaction = "Transaction";
inline constexpr const char* Model = "PlimModel";
inline constexpr const char* Element = "QvsElement";
inline constexpr const char* Collection = "Collection";
inline constexpr const char* StyleList = "StyleList";
}  // namespace kind

// The newest model the server made (0 when none) and its root element.
ElementId CurrentModel(const ToolServer& server);
ElementId RootOf(const ToolServer& server, ElementId model);
// A server with the stand-in's kinds and nothing else, to read a saved model file with its Open.
std::shared_ptr<ToolServer> NewReader();
// The model elements (QvsElement) of the kind code reachable from the element, in walk order.
std::vector<ElementId> ElementsOfKind(const ToolServer& server, ElementId from, int code);
// The element's value as given under the dispatch id (its key "<dispid>"); names are kept as "name".
std::string Key(int dispid);

}  // namespace plimserver

extern "C" {
// Files the class "ModelServer.QvsServer" (done when the library loads; again after Unregister).
void RegisterPlimServer();
// Takes it out: creating it fails as on a machine without the environment.
void UnregisterPlimServer();
}  // extern "C"
