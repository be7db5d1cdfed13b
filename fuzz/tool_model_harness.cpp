// The outside tools' stand-ins' model file reader under the fuzzer: the modelling tool's and the
// development environment's model server's, which share the recording server's reader.
#include "fuzz/tool_model_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "outside/mirrowtool/mirrowtool.h"
#include "outside/plimserver/plimserver.h"
#include "outside/toolserver/tool_server.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace {

using toolserver::ElementId;
using toolserver::ToolServer;
using toolserver::Value;

constexpr char kSource[] = "Mirrow.Application";

// A server that knows the modelling tool's element kinds, as the stand-in does.
std::shared_ptr<ToolServer> NewToolServer() {
    auto tool = std::make_shared<ToolServer>(kSource);
    std::map<std::string, std::vector<toolserver::MemberSpec>> kinds;
    for (const mirrowtool::Member& member : mirrowtool::Members()) kinds[member.kind].push_back(member.spec);
    for (auto& [kind, members] : kinds) tool->DefineKind(kind, std::move(members));
    return tool;
}

}  // namespace

namespace {

// 0 when the file opened with a reader the function makes, and its model written and read again is
// the same; 1 when it was refused (with a reason, adding nothing).
int OpenWith(const std::string& path, const std::function<std::shared_ptr<ToolServer>()>& newReader) {
    auto tool = newReader();
    std::string error;
    const ElementId root = tool->Open(path, &error);
    if (root == 0) {
        FuzzRequire(!error.empty(), "a refused tool model says why");
        FuzzRequire(tool->ElementCount() == 0, "a refused tool model adds no element");
        return 1;
    }
    const std::string described = tool->Describe(root);
    auto again = newReader();
    const ElementId reread = again->Read(tool->Serialize(root), &error);
    FuzzRequire(reread != 0, "a tool model that opened is read again once written");
    FuzzRequire(again->Describe(reread) == described, "a tool model written and read again is the same model");
    return 0;
}

}  // namespace

int RunToolModelFile(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string path = folder + "input.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const int mirrow = OpenWith(path, &NewToolServer);
    const int plim = OpenWith(path, &plimserver::NewReader);
    return mirrow == 0 || plim == 0 ? 0 : 1;
}

std::vector<std::pair<std::string, std::string>> ToolModelSeedFiles() {
    std::vector<std::pair<std::string, std::string>> seeds;
    auto emptyTool = NewToolServer();
    seeds.emplace_back("empty-model", emptyTool->Serialize(emptyTool->Create("Model")));

    auto owner = NewToolServer();
    ToolServer& tool = *owner;
    const ElementId model = tool.Create("Model");
    const ElementId root = tool.Create("Category");
    tool.Set(model, "name", Value::OfText("OutputFileName"));
    tool.Set(model, "rootCategory", Value::OfObject(root));
    const ElementId order = tool.Create("Class");
    tool.Set(order, "name", Value::OfText("Order \"main\" \xC3\xA4"));
    tool.Set(order, "abstract", Value::OfBool(true));
    const ElementId view = tool.Create("View");
    tool.Set(view, "x", Value::OfShort(-150));
    tool.Set(view, "left", Value::OfLong(-420000));
    tool.Set(view, "ratio", Value::OfDouble(-1.5));
    tool.Set(view, "element", Value::OfObject(order));
    tool.List(root, "classes").push_back(order);
    tool.List(root, "views").push_back(view);
    tool.List(root, "views").push_back(view);
    seeds.emplace_back("classes-and-views", tool.Serialize(model));

    // A model of the development environment's model server, with a view's 32-bit and double values.
    auto plim = plimserver::NewReader();
    const ElementId plimModel = plim->Create(plimserver::kind::Model);
    const ElementId package = plim->Create(plimserver::kind::Element);
    plim->Set(package, "kind", Value::OfShort(114));
    plim->Set(package, "name", Value::OfText("A_B_C"));
    plim->Set(plimModel, "root", Value::OfObject(package));
    const ElementId shape = plim->Create(plimserver::kind::Element);
    plim->Set(shape, "kind", Value::OfShort(118));
    plim->Set(shape, "68", Value::OfLong(420));
    plim->Set(shape, "71", Value::OfDouble(-1.0));
    plim->Set(shape, "subject", Value::OfObject(package));
    plim->List(package, "78").push_back(shape);
    seeds.emplace_back("plim-model", plim->Serialize(plimModel));
    return seeds;
}
