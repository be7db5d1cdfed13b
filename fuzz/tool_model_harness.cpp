// The outside tools' stand-ins' model file reader under the fuzzer: the modelling tool's and the
// development environment's model server's, which share the recording server's reader.
#include "fuzz/tool_model_harness.h"

#include "fuzz/fuzz_base.h"
#include "libs/mirrowgate/mirrowgate.h"
#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/umlmodel.h"
#include "outside/mirrowtool/mirrow_model.h"
#include "outside/mirrowtool/mirrowtool.h"
#include "outside/plimserver/plimserver.h"
#include "outside/toolserver/tool_server.h"

#include <algorithm>
#include <fstream>
#include <iterator>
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

// The model import reads a tool model that the modelling tool opened into a fresh model: whatever the
// model holds, the import ends, and every record it appends names a known kind of element and diagram.
void ImportIntoFreshModel(const std::string& path) {
    UmlModelResetForTests();
    CMModel* model = CMModel::newModel();
    if (!model) return;
    model->createRootCategory();
    CItemViewList records;
    MirrowImport(0, CString(path.c_str()), model, &records);
    static const int elementTypes[] = {1, 2, 3, 4, 5, 11, 16, 17, 18, 19, 20, 27, 28, 29};
    static const int diagramTypes[] = {6, 7, 12, 21, 30};
    for (INT_PTR i = 0; i < records.GetSize(); ++i) {
        const CItemView* record = records[i];
        FuzzRequire(std::find(std::begin(elementTypes), std::end(elementTypes), record->m_elementType) != std::end(elementTypes),
                    "an imported record names a kind of element the import places");
        FuzzRequire(std::find(std::begin(diagramTypes), std::end(diagramTypes), record->m_diagramType) != std::end(diagramTypes),
                    "an imported record names a kind of diagram");
        delete record;
    }
    records.RemoveAll();
    UmlModelResetForTests();
}

}  // namespace

int RunToolModelFile(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string path = folder + "input.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const int mirrow = OpenWith(path, &NewToolServer);
    if (mirrow == 0) ImportIntoFreshModel(path);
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

    // A model with a class whose state machine has an activity diagram: activities with a
    // transition, a bar shown horizontally, a swimlane, each with a view.
    auto machines = NewToolServer();
    ToolServer& m = *machines;
    const ElementId machineModel = mirrowtool::NewModel(m);
    const ElementId machineRoot = m.Object(machineModel, "rootCategory");
    const ElementId customer = mirrowtool::NewNamed(m, "Class", "Customer");
    m.Set(customer, "category", Value::OfObject(machineRoot));
    m.List(machineRoot, "classes").push_back(customer);
    const ElementId machine = mirrowtool::NewStateMachine(m);
    m.Set(customer, "stateMachine", Value::OfObject(machine));
    const ElementId diagram = m.List(machine, "diagrams").front();
    m.Set(diagram, "activityDiagram", Value::OfBool(true));
    ElementId previous = 0;
    for (const char* name : {"Pick", "Ship"}) {
        const ElementId activity = mirrowtool::NewNamed(m, "Activity", name);
        m.List(machine, "activities").push_back(activity);
        mirrowtool::AddView(m, diagram, activity, 150, 80);
        if (previous) {
            const ElementId transition = mirrowtool::NewNamed(m, "Transition", "go");
            m.Set(transition, "target", Value::OfObject(activity));
            m.List(previous, "transitions").push_back(transition);
        }
        previous = activity;
    }
    const ElementId bar = mirrowtool::NewNamed(m, "Synchronization", "Join");
    m.List(machine, "synchronizations").push_back(bar);
    m.Set(mirrowtool::AddView(m, diagram, bar, 150, 20), "horizontal", Value::OfBool(true));
    const ElementId lane = mirrowtool::NewNamed(m, "SwimLane", "Desk");
    m.List(machine, "swimLanes").push_back(lane);
    mirrowtool::AddView(m, diagram, lane, 600, 1000);
    seeds.emplace_back("state-machine", m.Serialize(machineModel));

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

std::vector<std::pair<std::string, std::string>> ToolModelReproducers() {
    // The diagram and state-model walks recursed through such a list until the stack ran out.
    auto tool = NewToolServer();
    ToolServer& t = *tool;
    const ElementId model = mirrowtool::NewModel(t);
    const ElementId root = t.Object(model, "rootCategory");
    const ElementId diagram = mirrowtool::NewNamed(t, "ClassDiagram", "Main");
    t.List(root, "classDiagrams").push_back(diagram);
    const ElementId owner = t.Create("StateMachineOwner");
    t.Set(root, "stateMachineOwner", Value::OfObject(owner));
    const ElementId machine = mirrowtool::NewStateMachine(t);
    t.List(owner, "stateMachines").push_back(machine);
    const ElementId sub = mirrowtool::NewNamed(t, "Category", "A");
    t.List(root, "categories").push_back(sub);
    t.List(root, "categories").push_back(root);
    t.List(sub, "categories").push_back(root);
    return {{"category-listed-under-itself", t.Serialize(model)}};
}

int RunToolModelFuzzInput(const uint8_t* data, size_t size) {
    FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
    return RunToolModelFile(FuzzWorkFolder("toolmodel"), data, size);
}
