// Starting the stand-in: each creation of "ModelServer.QvsServer" starts a server of its own (the
// members' table, the server object with its version holder and application), which lives until
// the caller and every object it handed out let go of it. New models get the profiles the options
// ask for.
#include "outside/plimserver/plim_server.h"

#include "platform/com/dispatch.h"

#include <algorithm>
#include <cctype>

namespace plimserver {

namespace {

const CLSID kQvsServerClass = {0x3F0B6D21, 0x8A44, 0x4C17, {0xB2, 0x0E, 0x5D, 0x19, 0x7C, 0x63, 0xA4, 0x0D}};
constexpr char kProgId[] = "ModelServer.QvsServer";

struct StandInState {
    Options options;
    StartHook hook;
};

StandInState& State() {
    static StandInState state;
    return state;
}

void DefineKinds(ToolServer& t) {
    for (const auto& [name, members] : Kinds()) t.DefineKind(name, members);
}

IUnknown* StartServer() {
    auto server = std::make_shared<ToolServer>(kProgId);
    DefineKinds(*server);
    const ElementId self = server->Create(kind::Server);  // kServerElement
    const ElementId holder = server->Create(kind::VersionHolder);
    server->Set(holder, "11", Value::OfText(State().options.version));
    server->Set(self, "holder", Value::OfObject(holder));
    const ElementId application = server->Create(kind::Application);
    server->Set(self, "application", Value::OfObject(application));
    if (State().hook) State().hook(server);
    return server->Dispatch(self);
}

bool IsFace(const std::string& name) { return name.rfind("UML", 0) == 0 && Kinds().count(name) != 0; }

}  // namespace

std::string Key(int dispid) { return std::to_string(dispid); }

void SetOptions(const Options& options) { State().options = options; }

Options CurrentOptions() { return State().options; }

void SetStartHook(StartHook hook) { State().hook = std::move(hook); }

const std::vector<std::string>& DefaultAppearanceStyles() {
    static const std::vector<std::string> names = {
        "CommonViewAppearance", "ViewAppearance", "UnnamedViewAppearance", "TextViewAppearance",
        "TextlessViewAppearance", "SwimmingPoolViewAppearance", "SynchroStateViewAppearance",
        "PseudoStateViewAppearance", "DiagramAppearance", "DiagramAppearanceStatechart", "DiagramViewAppearance",
        "ClassifierViewAppearance", "SubSystemViewAppearance", "SignalReceptionViewAppearance",
        "classifierNodeViewAppearance", "classifierNodeInstanceViewAppearance", "classifierComponentViewAppearance",
        "classifierComponentInstanceViewAppearance", "ClassShapeAppearance", "ConnectorViewAppearance",
        "GenericShapeAppearance", "GeneralRelationshipAppearance", "CompositeViewAppearance",
        "SubmachineStateViewAppearance", "MessageViewAppearance", "ClassifierEnumerationViewAppearance"};
    return names;
}

ElementId BaseOf(const ToolServer& t, ElementId self) {
    return IsFace(t.KindOf(self)) ? t.Long(self, "of") : self;
}

HRESULT AnswerFace(ToolServer& t, ElementId base, const std::string& face, VARIANT* result) {
    if (face == kind::Element) return t.AnswerObject(result, base);
    if (!IsFace(face)) return t.Fail("The element has no interface \"" + face + "\"");
    const std::string key = "face:" + std::to_string(base) + ":" + face;
    ElementId made = t.Long(kServerElement, key);
    if (made == 0) {
        made = t.Create(face);
        t.Set(made, "of", Value::OfLong(base));
        t.Set(kServerElement, key, Value::OfLong(made));
    }
    return t.AnswerObject(result, made);
}

ElementId CollectionOf(ToolServer& t, ElementId owner, const std::string& list, const char* collectionKind) {
    const std::string key = std::string("collection:") + std::to_string(owner) + ":" + list;
    ElementId made = t.Long(kServerElement, key);
    if (made == 0) {
        made = t.Create(collectionKind);
        t.Set(made, "of", Value::OfLong(owner));
        t.Set(made, "list", Value::OfText(list));
        t.Set(kServerElement, key, Value::OfLong(made));
    }
    return made;
}

ElementId NewElement(ToolServer& t, int16_t code, const std::string& name) {
    const ElementId made = t.Create(kind::Element);
    t.Set(made, "kind", Value::OfShort(code));
    if (!name.empty()) t.Set(made, "name", Value::OfText(name));
    return made;
}

ElementId NewModel(ToolServer& t) {
    const Options& o = State().options;
    const ElementId model = t.Create(kind::Model);
    t.Set(model, "8", Value::OfBool(o.canSave));
    const ElementId root = NewElement(t, kPackageKind, std::string());
    t.Set(model, "root", Value::OfObject(root));
    t.Set(root, "model", Value::OfObject(model));
    std::vector<ElementId>& profiles = t.List(root, "105");
    auto profile = [&](const std::string& name, const std::vector<std::string>& styles) {
        const ElementId p = NewElement(t, kProfileKind, name);
        for (const std::string& style : styles) t.List(p, "18").push_back(NewElement(t, kStyleKind, style));
        profiles.push_back(p);
    };
    if (o.defaultProfile) profile("Default", {});
    if (o.printProfile) profile("Print", {"DiagramPrint"});
    if (o.appearanceProfile) {
        profile(o.appearanceName, o.appearanceStyles.empty() ? DefaultAppearanceStyles() : o.appearanceStyles);
    }
    t.Set(kServerElement, "model", Value::OfLong(model));
    return model;
}

ElementId ProfileNamed(const ToolServer& t, ElementId model, const std::string& name) {
    auto same = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (ElementId profile : t.List(RootOf(t, model), "105")) {
        if (same(t.Text(profile, "name"), name)) return profile;
    }
    return 0;
}

ElementId CurrentModel(const ToolServer& server) { return server.Long(kServerElement, "model"); }

ElementId RootOf(const ToolServer& server, ElementId model) { return server.Object(model, "root"); }

std::shared_ptr<ToolServer> NewReader() {
    auto server = std::make_shared<ToolServer>(kProgId);
    DefineKinds(*server);
    return server;
}

std::vector<ElementId> ElementsOfKind(const ToolServer& server, ElementId from, int code) {
    std::vector<ElementId> found;
    for (ElementId id : server.Reachable(from)) {
        if (server.KindOf(id) == kind::Element && server.Short(id, "kind") == code) found.push_back(id);
    }
    return found;
}

namespace {

const bool kPlimServerFiled = [] {
    RegisterPlimServer();
    return true;
}();

}  // namespace

}  // namespace plimserver

extern "C" void RegisterPlimServer() {
    RegisterInProcClass(plimserver::kQvsServerClass, plimserver::kProgId, &plimserver::StartServer);
}

extern "C" void UnregisterPlimServer() { UnregisterInProcClass(plimserver::kQvsServerClass); }
