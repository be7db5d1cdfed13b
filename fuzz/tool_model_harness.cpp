// The tool stand-in's model file reader under the fuzzer.
#include "fuzz/tool_model_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "outside/mirrowtool/mirrowtool.h"
#include "outside/toolserver/tool_server.h"

#include <fstream>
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

int RunToolModelFile(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string path = folder + "input.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto tool = NewToolServer();
    std::string error;
    const ElementId root = tool->Open(path, &error);
    if (root == 0) {
        FuzzRequire(!error.empty(), "a refused tool model says why");
        FuzzRequire(tool->ElementCount() == 0, "a refused tool model adds no element");
        return 1;
    }
    const std::string described = tool->Describe(root);
    auto again = NewToolServer();
    const ElementId reread = again->Read(tool->Serialize(root), &error);
    FuzzRequire(reread != 0, "a tool model that opened is read again once written");
    FuzzRequire(again->Describe(reread) == described, "a tool model written and read again is the same model");
    return 0;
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
    return seeds;
}
