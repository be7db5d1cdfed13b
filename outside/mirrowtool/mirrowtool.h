// The stand-in of the outside UML modelling tool's automation server, registered as
// "Mirrow.Application": a recording server (outside/toolserver) that knows the tool's element kinds
// and the dispatch ids the suite's bridges call, keeps what they write and gives it back when a
// model is opened again. Its model files are the server's own JSON files, not the tool's; the
// tool's own checks, layout rules and codes are not modelled (codes are stored as given).
#pragma once

#include "outside/toolserver/tool_server.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mirrowtool {

// What each started tool is given (tests and trials change it).
struct Options {
    std::string version = "7.0";       // the application's version text (DISPID 231)
    int16_t classViewWidth = 120;      // the size the tool gives a class shown on a class diagram
    int16_t classViewHeight = 100;
};
void SetOptions(const Options& options);
Options CurrentOptions();

// Called with every tool as it starts, before the caller receives its application object.
using StartHook = std::function<void(const std::shared_ptr<toolserver::ToolServer>&)>;
void SetStartHook(StartHook hook);

// One member of the table: the kind of tool object, its dispatch id and call, and who calls it.
struct Member {
    const char* kind;
    toolserver::MemberSpec spec;
    const char* caller;
};
const std::vector<Member>& Members();
// The members of the state-machine kinds (part of Members()).
void AddStateMachineMembers(std::vector<Member>& table);

// The application element of a started tool and the model it has open (0 when none).
toolserver::ElementId Application(const toolserver::ToolServer& tool);
toolserver::ElementId CurrentModel(const toolserver::ToolServer& tool);

}  // namespace mirrowtool

extern "C" {
// Files the class "Mirrow.Application" (done when the library loads; again after Unregister).
void RegisterMirrowTool();
// Takes it out: creating it fails as on a machine without the tool.
void UnregisterMirrowTool();
}  // extern "C"
