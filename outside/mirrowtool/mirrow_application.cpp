// Starting the stand-in: each creation of "Mirrow.Application" starts a tool of its own (a server
// with the table's kinds and its application element), which lives until the caller and every
// object it handed out let go of it.
#include "outside/mirrowtool/mirrow_model.h"
#include "outside/mirrowtool/mirrowtool.h"

#include <map>

namespace mirrowtool {

namespace {

const CLSID kMirrowApplicationClass = {0x6C1E0A57, 0x3B2D, 0x4F08, {0x9E, 0x61, 0x2A, 0x7D, 0x41, 0xC5, 0x0B, 0x93}};
constexpr char kProgId[] = "Mirrow.Application";

struct StandInState {
    Options options;
    StartHook hook;
};

StandInState& State() {
    static StandInState state;
    return state;
}

IUnknown* StartTool() {
    auto tool = std::make_shared<ToolServer>(kProgId);
    std::map<std::string, std::vector<toolserver::MemberSpec>> kinds;
    for (const Member& m : Members()) kinds[m.kind].push_back(m.spec);
    for (const char* k : {kind::ExportControl, kind::Containment, kind::View, kind::StateKind}) kinds[k];
    for (auto& [name, members] : kinds) tool->DefineKind(name, std::move(members));

    const ElementId application = tool->Create(kind::Application);
    const Options& o = State().options;
    tool->Set(application, "version", Value::OfText(o.version));
    tool->Set(application, "classViewWidth", Value::OfShort(o.classViewWidth));
    tool->Set(application, "classViewHeight", Value::OfShort(o.classViewHeight));
    if (State().hook) State().hook(tool);
    return tool->Dispatch(application);
}

}  // namespace

void SetOptions(const Options& options) { State().options = options; }

Options CurrentOptions() { return State().options; }

void SetStartHook(StartHook hook) { State().hook = std::move(hook); }

ElementId Application(const ToolServer&) { return kApplicationElement; }

ElementId CurrentModel(const ToolServer& tool) { return CurrentModelOf(tool); }

namespace {

const bool kMirrowToolFiled = [] {
    RegisterMirrowTool();
    return true;
}();

}  // namespace

}  // namespace mirrowtool

extern "C" void RegisterMirrowTool() {
    RegisterInProcClass(mirrowtool::kMirrowApplicationClass, mirrowtool::kProgId, &mirrowtool::StartTool);
}

extern "C" void UnregisterMirrowTool() { UnregisterInProcClass(mirrowtool::kMirrowApplicationClass); }
