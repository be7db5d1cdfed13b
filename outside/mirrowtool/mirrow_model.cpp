// Walks and changes of the stand-in's model that several members share.
#include "outside/mirrowtool/mirrow_model.h"

#include <algorithm>
#include <set>

namespace mirrowtool {

namespace {

// The grid in which the tool places new views: five across, in the tool's own units.
constexpr int kGridColumns = 5;
// The step constants below exceed the sizes used for boxes by default (a class is 120 by 100,
// other shapes 150 by 80), so neighbouring places leave a gap.
constexpr int kGridLeft = 150;
constexpr int kGridTop = 120;
constexpr int kGridStepAcross = 280;
constexpr int kGridStepDown = 220;

// Compares the kind's text exactly; an empty list of kinds matches nothing.
bool IsOneOf(const std::string& kindName, const std::vector<std::string>& kinds) {
    return std::find(kinds.begin(), kinds.end(), kindName) != kinds.end();
}

}  // namespace

ElementId CurrentModelOf(const ToolServer& tool) {
    // Yields 0 while no model is open, so callers that go on from here must cope with an absent
    // element.
    return tool.Object(kApplicationElement, "model");
}

ElementId RootCategoryOf(const ToolServer& tool) { return tool.Object(CurrentModelOf(tool), "rootCategory"); }

ElementId NewNamed(ToolServer& tool, const char* kindName, const std::string& name) {
    const ElementId id = tool.Create(kindName);
    tool.Set(id, "name", Value::OfText(name));
    return id;
}

ElementId NewModel(ToolServer& tool) {
    // The model starts without a name and is not made the open one here: the application's "model"
    // reference is left as it was, so that step belongs to the caller.
    const ElementId model = NewNamed(tool, kind::Model, "");
    tool.Set(model, "rootCategory", Value::OfObject(NewNamed(tool, kind::Category, "Logical View")));
    tool.Set(model, "rootSubsystem", Value::OfObject(NewNamed(tool, kind::Subsystem, "Component View")));
    return model;
}

std::vector<ElementId> CategoryTree(const ToolServer& tool, ElementId category) {
    std::vector<ElementId> tree;
    // This check gives an empty tree for anything that isn't a category, and TreeList and the
    // searches by name then find nothing.
    if (tool.KindOf(category) != kind::Category) return tree;
    std::vector<ElementId> pending{category};
    std::set<ElementId> seen;
    while (!pending.empty()) {
        const ElementId next = pending.back();
        pending.pop_back();
        // Skips a category met before, so one listed twice appears once and a loop among
        // categories cannot keep the walk going.
        if (!seen.insert(next).second) continue;
        tree.push_back(next);
        const std::vector<ElementId>& below = tool.List(next, "categories");
        // The stack gives back the last one pushed, so the children go on in reverse. For a root
        // with A and B, where A holds A1, the order is root, A, A1, B.
        for (auto it = below.rbegin(); it != below.rend(); ++it) pending.push_back(*it);
    }
    return tree;
}

std::vector<ElementId> TreeList(const ToolServer& tool, ElementId category, const char* list) {
    std::vector<ElementId> all;
    // Elements of an outer category come before those of the categories under it, which decides
    // the winner when FirstNamed meets the same name twice.
    for (ElementId c : CategoryTree(tool, category)) {
        const std::vector<ElementId>& own = tool.List(c, list);
        all.insert(all.end(), own.begin(), own.end());
    }
    return all;
}

ElementId FirstNamed(const ToolServer& tool, const std::vector<ElementId>& among, const std::string& name) {
    for (ElementId id : among) {
        if (tool.Text(id, "name") == name) return id;
    }
    return 0;
}

ElementId ClassNamed(const ToolServer& tool, const std::string& name) {
    // The tree is walked again on each call, so there is no index to keep in step when classes are
    // added or renamed.
    return FirstNamed(tool, TreeList(tool, RootCategoryOf(tool), "classes"), name);
}

ElementId UseCaseNamed(const ToolServer& tool, const std::string& name) {
    return FirstNamed(tool, TreeList(tool, RootCategoryOf(tool), "useCases"), name);
}

ElementId ViewOf(const ToolServer& tool, ElementId diagram, ElementId element) {
    for (ElementId view : tool.List(diagram, "views")) {
        if (tool.Object(view, "element") == element) return view;
    }
    return 0;
}

ElementId AddView(ToolServer& tool, ElementId diagram, ElementId element, int16_t width, int16_t height) {
    std::vector<ElementId>& views = tool.List(diagram, "views");
    // Counted before the new view joins the list, and views of relations count too. With two
    // classes and one relation shown, the next class takes place 3, so x = 150 + 3 * 280 = 990.
    const int place = static_cast<int>(views.size());
    const ElementId view = tool.Create(kind::View);
    tool.Set(view, "element", Value::OfObject(element));
    // Zero width and height mark the view of a relation, which takes no place in the grid and
    // stays at 0, 0.
    const bool shape = width > 0 || height > 0;
    // Place 7, the eighth view, falls in column 2 of row 1: x = 150 + 2 * 280 = 710 and y = 120 +
    // 1 * 220 = 340.
    tool.Set(view, "x", Value::OfShort(static_cast<int16_t>(shape ? kGridLeft + (place % kGridColumns) * kGridStepAcross : 0)));
    tool.Set(view, "y", Value::OfShort(static_cast<int16_t>(shape ? kGridTop + (place / kGridColumns) * kGridStepDown : 0)));
    tool.Set(view, "width", Value::OfShort(width));
    tool.Set(view, "height", Value::OfShort(height));
    // The list is fetched again, so that the push does not rely on the earlier reference still
    // holding after Create.
    tool.List(diagram, "views").push_back(view);
    return view;
}

std::vector<ElementId> ViewsOfKinds(const ToolServer& tool, ElementId diagram, std::vector<std::string> kinds) {
    std::vector<ElementId> views;
    for (ElementId view : tool.List(diagram, "views")) {
        // The test is on the kind of the element shown, not of the view, which is a View whatever
        // it shows.
        if (IsOneOf(tool.KindOf(tool.Object(view, "element")), kinds)) views.push_back(view);
    }
    return views;
}

std::vector<ElementId> ShownOfKinds(const ToolServer& tool, ElementId diagram, std::vector<std::string> kinds) {
    std::vector<ElementId> shown;
    // One entry per view, in the diagram's order.
    for (ElementId view : ViewsOfKinds(tool, diagram, std::move(kinds))) shown.push_back(tool.Object(view, "element"));
    return shown;
}

namespace {

// The class or use case at an association's end.
ElementId EndOf(const ToolServer& tool, ElementId role) {
    const ElementId cls = tool.Object(role, "class");
    // With neither reference set this gives 0, which the shown test in ShowOnClassDiagram turns
    // away.
    return cls != 0 ? cls : tool.Object(role, "useCase");
}

}  // namespace

bool ShowOnClassDiagram(ToolServer& tool, ElementId diagram, ElementId element) {
    if (element == 0 || ViewOf(tool, diagram, element) != 0) return false;
    const bool isClass = tool.KindOf(element) == kind::Class;
    const int16_t width = isClass ? tool.Short(kApplicationElement, "classViewWidth") : 150;
    const int16_t height = isClass ? tool.Short(kApplicationElement, "classViewHeight") : 80;
    // Added before the relations are looked at, so that the element counts as shown when their
    // ends are tested. An association from a class to itself is therefore drawn as well.
    AddView(tool, diagram, element, width, height);

    auto shown = [&](ElementId e) { return e != 0 && ViewOf(tool, diagram, e) != 0; };
    auto draw = [&](ElementId relation) {
        // The same relation can be reached by more than one way, for instance from both of its
        // ends; this keeps it to one view.
        if (ViewOf(tool, diagram, relation) == 0) AddView(tool, diagram, relation, 0, 0);
    };
    for (ElementId association : tool.List(element, "associations")) {
        const ElementId a = EndOf(tool, tool.Object(association, "roleA"));
        const ElementId b = EndOf(tool, tool.Object(association, "roleB"));
        if (shown(a) && shown(b)) draw(association);
    }
    // An inherit relation is listed at the subclass, so this loop finds only those in which the
    // new element inherits.
    for (ElementId relation : tool.List(element, "inheritRelations")) {
        if (shown(tool.Object(relation, "superclass"))) draw(relation);
    }
    // The other direction: shown elements that inherit from the new one. ShownOfKinds returns a
    // list of its own, so draw may add views to the diagram during the loop.
    for (ElementId other : ShownOfKinds(tool, diagram, {kind::Class, kind::UseCase})) {
        for (ElementId relation : tool.List(other, "inheritRelations")) {
            if (tool.Object(relation, "superclass") == element) draw(relation);
        }
    }
    return true;
}

ElementId NewStateMachine(ToolServer& tool) {
    const ElementId machine = NewNamed(tool, kind::StateMachine, "");
    const ElementId diagram = NewNamed(tool, kind::StateDiagram, "State Diagram");
    tool.Set(diagram, "activityDiagram", Value::OfBool(false));
    tool.List(machine, "diagrams").push_back(diagram);
    return machine;
}

std::vector<ElementId> MachineVertices(const ToolServer& tool, ElementId machine) {
    std::vector<ElementId> vertices;
    // The order of these lists fixes the order of the result: grouped by kind, not by when the
    // vertices were added. Swimlanes and object instances are left out, as AddTransition belongs
    // to the four kinds of vertex.
    for (const char* list : {"activities", "decisions", "states", "synchronizations"}) {
        const std::vector<ElementId>& own = tool.List(machine, list);
        vertices.insert(vertices.end(), own.begin(), own.end());
    }
    return vertices;
}

std::vector<ElementId> MachineTransitions(const ToolServer& tool, ElementId machine) {
    std::vector<ElementId> transitions;
    // AddTransition lists a transition at its source only, so going through the vertices meets it
    // once.
    for (ElementId vertex : MachineVertices(tool, machine)) {
        const std::vector<ElementId>& own = tool.List(vertex, "transitions");
        transitions.insert(transitions.end(), own.begin(), own.end());
    }
    return transitions;
}

}  // namespace mirrowtool
