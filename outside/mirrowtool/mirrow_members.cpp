// The one table of the tool's members: for each kind of tool object, the dispatch ids the bridges
// call, how (method or property, arguments, result), what the stand-in does, and which exchange
// calls it. A dispatch id that a kind does not list fails as the tool's error.
#include "outside/mirrowtool/member_forms.h"
#include "outside/mirrowtool/mirrow_model.h"
#include "outside/mirrowtool/mirrowtool.h"

#include "platform/com/dispatch.h"

#include <algorithm>

namespace mirrowtool {

namespace {

using namespace forms;

// ---- What the members do ----

ElementId NewExportControl(ToolServer& t) {
    // Attributes and operations each get an export control of their own through this call, so
    // changing the value on one member leaves the others as they are. The value starts at 0 and is
    // read and written through id 202 of the export control.
    const ElementId control = t.Create(kind::ExportControl);
    t.Set(control, "value", Value::OfShort(0));
    return control;
}

// Arguments are name, type and initial value, in the order of the row's VTS list. The attribute is
// filled in completely before it joins the class, and the caller gets the new element back to set
// the rest on it.
HRESULT AddAttribute(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId attribute = NewNamed(t, kind::Attribute, a.Text(0));
    t.Set(attribute, "type", Value::OfText(a.Text(1)));
    t.Set(attribute, "initValue", Value::OfText(a.Text(2)));
    t.Set(attribute, "static", Value::OfBool(false));
    t.Set(attribute, "exportControl", Value::OfObject(NewExportControl(t)));
    // List hands out the element's own list by reference, so the push_back changes the class
    // itself. Ids 416 (Attributes) then answers the attributes in the order they were added.
    t.List(self, "attributes").push_back(attribute);
    return t.AnswerObject(r, attribute);
}

// Arguments are name and return type. Parameters are not part of this call: the caller adds them
// one at a time with AddParameter on the operation that is answered here.
HRESULT AddOperation(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId operation = NewNamed(t, kind::Operation, a.Text(0));
    t.Set(operation, "returnType", Value::OfText(a.Text(1)));
    t.Set(operation, "exportControl", Value::OfObject(NewExportControl(t)));
    t.List(self, "operations").push_back(operation);
    return t.AnswerObject(r, operation);
}

// Position p (from 1) puts the parameter at that place; beyond the end it comes last.
HRESULT AddParameter(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId parameter = NewNamed(t, kind::Parameter, a.Text(0));
    t.Set(parameter, "type", Value::OfText(a.Text(1)));
    t.Set(parameter, "initValue", Value::OfText(a.Text(2)));
    std::vector<ElementId>& parameters = t.List(self, "parameters");
    // The position is raised to at least 1 before the cast, since a negative number turned into
    // size_t would become huge and land at the end. With two parameters present, position 1 gives
    // index 0 (first), 2 gives 1, 9 gives 2 (last), and 0 or -3 give 0.
    const size_t place = std::min<size_t>(static_cast<size_t>(std::max<int>(a.I2(3), 1)) - 1, parameters.size());
    // An index equal to the size makes the iterator end(), where insert appends; the min above
    // keeps it from going beyond that.
    parameters.insert(parameters.begin() + static_cast<std::ptrdiff_t>(place), parameter);
    return t.AnswerObject(r, parameter);
}

// Makes one end of an association. Flags, cardinality and containment get starting values here, so
// that a caller can read them or change them through the role's members straight away.
ElementId NewRole(ToolServer& t, ElementId end, const std::string& name) {
    const ElementId role = NewNamed(t, kind::Role, name);
    // The key tells what the end is: a class goes under "class", anything else under "useCase",
    // and the other key stays unset. Members 621 and 627 each read one of the two, and
    // GetClassName tries both.
    t.Set(role, t.KindOf(end) == kind::Class ? "class" : "useCase", Value::OfObject(end));
    t.Set(role, "aggregate", Value::OfBool(false));
    t.Set(role, "navigable", Value::OfBool(false));
    t.Set(role, "cardinality", Value::OfText(""));
    // The containment is an element of its own with a value, as the export control is, because
    // callers reach it as an object (id 619) and then ask that object for id 202.
    const ElementId containment = t.Create(kind::Containment);
    t.Set(containment, "value", Value::OfShort(0));
    t.Set(role, "containment", Value::OfObject(containment));
    return role;
}

// (supplier's role name, supplier's name): role A at the element asked, role B at the class or use
// case of that name, which gets the role name. None when the tool has no element of the name.
HRESULT AddAssociation(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const std::string supplierName = a.Text(1);
    // Classes are searched before use cases, so when a class and a use case share the name, the
    // class becomes the supplier.
    ElementId supplier = ClassNamed(t, supplierName);
    if (supplier == 0) supplier = UseCaseNamed(t, supplierName);
    // The lookup comes before anything is created, so an unknown name leaves no half-made
    // association or role behind.
    if (supplier == 0) return t.AnswerObject(r, 0);
    const ElementId association = NewNamed(t, kind::Association, "");
    t.Set(association, "roleA", Value::OfObject(NewRole(t, self, "")));
    t.Set(association, "roleB", Value::OfObject(NewRole(t, supplier, a.Text(0))));
    t.List(self, "associations").push_back(association);
    // Both ends list the association, so it can be found from either side. An association of a
    // class with itself has supplier equal to self and is listed once; without the test it would
    // appear twice.
    if (supplier != self) t.List(supplier, "associations").push_back(association);
    return t.AnswerObject(r, association);
}

// (name, parent's name) on a class or a use case; none when the tool has no parent of the name.
MemberCall AddInheritRelation(bool useCase) {
    // The flag is captured by value because the returned call sits in the member table long after
    // this function has ended. It also keeps the two hierarchies apart: a class finds its parent
    // among classes, a use case among use cases.
    return [useCase](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const std::string parentName = a.Text(1);
        const ElementId parent = useCase ? UseCaseNamed(t, parentName) : ClassNamed(t, parentName);
        if (parent == 0) return t.AnswerObject(r, 0);
        const ElementId relation = NewNamed(t, kind::InheritRelation, a.Text(0));
        t.Set(relation, "superclass", Value::OfObject(parent));
        // The parent's name is kept as text beside the link, so the relation can answer
        // SupplierName (id 412) without going through the parent element.
        t.Set(relation, "parentName", Value::OfText(parentName));
        // The relation is listed at the child, not at the parent; the parent is reached from the
        // relation through "superclass".
        t.List(self, "inheritRelations").push_back(relation);
        return t.AnswerObject(r, relation);
    };
}

// The second argument is the diagram's type. It is stored as the caller gave it, without a range
// check, and GetDiagramType answers the same number.
HRESULT AddScenarioDiagram(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId diagram = NewNamed(t, kind::ScenarioDiagram, a.Text(0));
    t.Set(diagram, "kind", Value::OfShort(a.I2(1)));
    t.List(self, "scenarioDiagrams").push_back(diagram);
    return t.AnswerObject(r, diagram);
}

// Class diagrams and use-case diagrams share the "classDiagrams" list of their category. The flag
// stored here is what tells them apart later, through IsUseCaseDiagram.
MemberCall AddClassDiagram(bool useCase) {
    return [useCase](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId diagram = NewNamed(t, kind::ClassDiagram, a.Text(0));
        t.Set(diagram, "useCaseDiagram", Value::OfBool(useCase));
        t.List(self, "classDiagrams").push_back(diagram);
        return t.AnswerObject(r, diagram);
    };
}

// Shows an argument of the kinds on a class diagram.
MemberCall ShowOnDiagram(std::vector<std::string> kinds) {
    return [kinds](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        return ToolServer::AnswerBool(r, ShowOnClassDiagram(t, self, ArgumentElement(t, a, 0, kinds)));
    };
}

// The collection is worked out anew at each call from what the diagram shows at that moment, so
// views added or removed since the last call are taken into account.
MemberCall ShownCollection(std::vector<std::string> kinds) {
    return [kinds](ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
        return t.AnswerCollection(r, ShownOfKinds(t, self, kinds));
    };
}

// Takes a relation off the diagram but not out of the model: the view leaves the diagram's list,
// while the association or inheritance stays in the lists of its classes. The answer is false when
// the argument is no such relation or the diagram does not show it.
HRESULT RemoveRelation(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId relation = ArgumentElement(t, a, 0, {kind::Association, kind::InheritRelation});
    std::vector<ElementId>& views = t.List(self, "views");
    const ElementId view = relation != 0 ? ViewOf(t, self, relation) : 0;
    if (view == 0) return ToolServer::AnswerBool(r, false);
    // The erase needs find to succeed, because erasing at end() is undefined. It therefore depends
    // on ViewOf answering a view from this same list, and on the return above for the case of no
    // view.
    views.erase(std::find(views.begin(), views.end(), view));
    return ToolServer::AnswerBool(r, true);
}

// A view of a module or subsystem on a component diagram (the one there is, or a new one).
MemberCall ShowComponent(const char* kindName) {
    // The capture holds the pointer, not a copy of the text, so kindName must live as long as the
    // member table. The kind constants passed in BuildMembers do; a temporary string's buffer
    // would not.
    return [kindName](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId shown = ArgumentElement(t, a, 0, {kindName});
        if (shown == 0) return t.AnswerObject(r, 0);
        const ElementId view = ViewOf(t, self, shown);
        // Showing the same module or subsystem twice answers the view that is already there, so a
        // repeated call adds no second view.
        return t.AnswerObject(r, view != 0 ? view : AddView(t, self, shown, 150, 80));
    };
}

// Arguments are the object's name and its class's name. The object belongs to the diagram's
// "instances" list but is not yet shown; a view comes from a separate AddInstanceView call.
HRESULT AddObjectInstance(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId instance = NewNamed(t, kind::ObjectInstance, a.Text(0));
    t.Set(instance, "className", Value::OfText(a.Text(1)));
    // The class name is kept as text in any case, while the link is set when the tool has a class
    // of that name. For an unknown class the object is still made, and GetClass then answers none.
    if (const ElementId cls = ClassNamed(t, a.Text(1))) t.Set(instance, "class", Value::OfObject(cls));
    t.Set(instance, "persistence", Value::OfShort(0));
    t.List(self, "instances").push_back(instance);
    return t.AnswerObject(r, instance);
}

// Works as ShowComponent does, for objects on a sequence diagram: an existing view is answered
// again, and an argument that is no object instance gives none.
HRESULT ShowInstance(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId instance = ArgumentElement(t, a, 0, {kind::ObjectInstance});
    if (instance == 0) return t.AnswerObject(r, 0);
    const ElementId view = ViewOf(t, self, instance);
    return t.AnswerObject(r, view != 0 ? view : AddView(t, self, instance, 150, 80));
}

// Arguments are name, sender, receiver and sequence number. Sender and receiver must be object
// instances that already exist, so a caller adds the objects first and the messages after them.
// The two may be the same object.
HRESULT AddMessage(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId sender = ArgumentElement(t, a, 1, {kind::ObjectInstance});
    const ElementId receiver = ArgumentElement(t, a, 2, {kind::ObjectInstance});
    // Both ends are checked before the message is created, so a bad argument leaves the diagram
    // unchanged.
    if (sender == 0 || receiver == 0) return t.AnswerObject(r, 0);
    const ElementId message = NewNamed(t, kind::Message, a.Text(0));
    t.Set(message, "sender", Value::OfObject(sender));
    t.Set(message, "receiver", Value::OfObject(receiver));
    t.Set(message, "sequence", Value::OfShort(a.I2(3)));
    t.Set(message, "frequency", Value::OfShort(0));
    t.Set(message, "synchronization", Value::OfShort(0));
    // The list keeps the order of the calls. The sequence number is stored on the message but does
    // not sort the list: messages added with numbers 2 and then 1 are answered in that order.
    t.List(self, "messages").push_back(message);
    return t.AnswerObject(r, message);
}

// A dependency of `self` on a module or subsystem.
MemberCall AddDependency(const char* supplierKind) {
    // Each call makes a new dependency, even when one on the same supplier exists; nothing is
    // merged here. As with ShowComponent, the captured pointer has to outlive the table.
    return [supplierKind](ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
        const ElementId supplier = ArgumentElement(t, a, 0, {supplierKind});
        if (supplier == 0) return t.AnswerObject(r, 0);
        const ElementId dependency = NewNamed(t, kind::Dependency, "");
        t.Set(dependency, "supplier", Value::OfObject(supplier));
        t.List(self, "dependencies").push_back(dependency);
        return t.AnswerObject(r, dependency);
    };
}

// The module's dependencies on the subsystem or on one of its modules.
HRESULT DependenciesOnSubsystem(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    const ElementId subsystem = ArgumentElement(t, a, 0, {kind::Subsystem});
    std::vector<ElementId> found;
    const std::vector<ElementId>& modules = t.List(subsystem, "modules");
    for (ElementId dependency : t.List(self, "dependencies")) {
        const ElementId supplier = t.Object(dependency, "supplier");
        // The test for 0 matters: a dependency without a supplier also gives 0, and would
        // otherwise match a missing subsystem. Modules count when they are listed directly in the
        // subsystem. If S holds M1 and M2, then of dependencies on M2, S and M9 the first two are
        // found.
        if (subsystem != 0 && (supplier == subsystem || std::find(modules.begin(), modules.end(), supplier) != modules.end())) {
            found.push_back(dependency);
        }
    }
    // When nothing matches, the caller gets an empty collection, not none, and can loop over it
    // without a special case.
    return t.AnswerCollection(r, found);
}

// Called on the class with the module as argument, but the assignment is kept on the module's
// side, in its "classes" list, which the module's GetAssignedClasses reads.
HRESULT AssignToModule(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT*) {
    const ElementId module = ArgumentElement(t, a, 0, {kind::Module});
    // This member has no result (VT_EMPTY in its row), so it cannot answer none as the adding
    // calls do; a wrong argument becomes a tool error. The number in the text is the dispatch id
    // of the row and has to change with it.
    if (module == 0) return t.Fail("Class member 12522 was given no module");
    std::vector<ElementId>& classes = t.List(module, "classes");
    // Assigning the class to the same module again succeeds and changes nothing. An assignment to
    // another module is left standing, so a class can belong to several.
    if (std::find(classes.begin(), classes.end(), self) == classes.end()) classes.push_back(self);
    return S_OK;
}

// ---- The application ----

HRESULT NewModelCall(ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
    const ElementId model = NewModel(t);
    // The application refers to one model at a time; the new one takes the place of any model it
    // referred to before.
    t.Set(self, "model", Value::OfObject(model));
    return t.AnswerObject(r, model);
}

// None when the file cannot be read as a model of this tool.
HRESULT OpenModelCall(ToolServer& t, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
    std::string error;
    const ElementId model = t.Open(a.Text(0), &error);
    // Opening can fail or can yield an element that is not a model; both give none. The
    // application is changed after this test, so after a failed open it keeps the model it had.
    // The error text is not passed on to the caller.
    if (model == 0 || t.KindOf(model) != kind::Model) return t.AnswerObject(r, 0);
    t.Set(self, "model", Value::OfObject(model));
    return t.AnswerObject(r, model);
}

// Saves the current model under the path in the first argument. The call has no result to carry an
// outcome, so both a missing model and a failed write reach the caller as tool errors.
HRESULT SaveModelCall(ToolServer& t, ElementId, WORD, const DispatchArgs& a, VARIANT*) {
    const ElementId model = CurrentModelOf(t);
    if (model == 0) return t.Fail("There is no model to save.");
    if (!t.Save(a.Text(0), model)) return t.Fail("Cannot save the model as " + a.Text(0) + ".");
    return S_OK;
}

// Notes the end on the application element and does nothing more: no element is removed here, and
// objects the caller still holds are not touched.
HRESULT ExitCall(ToolServer& t, ElementId self, WORD, const DispatchArgs&, VARIANT*) {
    t.Set(self, "ended", Value::OfBool(true));
    return S_OK;
}

// ---- The table ----

std::vector<Member> BuildMembers() {
    using namespace kind;
    // Each row gives a kind, what the member is and which exchange uses it. Dispatch ids need to
    // be distinct within a kind, not across kinds: 412 is Abstract on a class, InitValue on an
    // attribute and Modules on a subsystem. StartTool groups the rows by kind, so a row put under
    // the wrong kind answers for the wrong objects.
    std::vector<Member> t;
    // Application.
    t.push_back({kind::Application, Computed(211, "NewModel", kMethod, VTS_NONE, VT_DISPATCH, NewModelCall), "model export, structure export"});
    // The kind is written with its namespace here because mirrowtool also has a function called
    // Application, and the bare name would be ambiguous.
    t.push_back({kind::Application, Computed(210, "OpenModel", kMethod, VTS_BSTR, VT_DISPATCH, OpenModelCall), "model import, structure import"});
    t.push_back({kind::Application, Computed(215, "SaveModelAs", kMethod, VTS_BSTR VTS_BOOL, VT_EMPTY, SaveModelCall), "model export, structure export"});
    t.push_back({kind::Application, Computed(212, "Exit", kMethod, VTS_NONE, VT_EMPTY, ExitCall), kEvery});
    t.push_back({kind::Application, TextProperty(231, "Version", "version"), kExportImport});
    // Model.
    t.push_back({Model, TextProperty(100, "Name", "name"), kExportStructures});
    t.push_back({Model, UniqueId(), kEvery});
    t.push_back({Model, ObjectProperty(417, "RootCategory", "rootCategory"), kEvery});
    t.push_back({Model, ObjectProperty(418, "RootSubsystem", "rootSubsystem"), kExportImport});
    // Searches from the root category, whatever element is asked, and compares names exactly, case
    // included. Names may repeat in different packages, so the answer is a collection: two classes
    // named "Order" are both in it, and asking for "order" finds neither.
    t.push_back({Model, Computed(12474, "FindClasses", kMethod, VTS_BSTR, VT_DISPATCH, [](ToolServer& s, ElementId, WORD, const DispatchArgs& a, VARIANT* r) {
                     std::vector<ElementId> named;
                     for (ElementId c : TreeList(s, RootCategoryOf(s), "classes")) {
                         if (s.Text(c, "name") == a.Text(0)) named.push_back(c);
                     }
                     return s.AnswerCollection(r, named);
                 }), kExport});
    // Category (package).
    AddElementMembers(t, Category);
    t.push_back({Category, ListMember(413, "Classes", "classes", kGet), "model import, state-model exchange"});
    t.push_back({Category, ListMember(446, "UseCases", "useCases", kGet), "model import, state-model exchange"});
    t.push_back({Category, ListMember(414, "Categories", "categories", kGet), "model import, state-model exchange"});
    t.push_back({Category, ListMember(416, "ClassDiagrams", "classDiagrams", kGet), "model import, structure export"});
    t.push_back({Category, ListMember(418, "ScenarioDiagrams", "scenarioDiagrams", kGet), kImport});
    t.push_back({Category, Computed(419, "GetAllClasses", kMethod, VTS_NONE, VT_DISPATCH, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return s.AnswerCollection(r, TreeList(s, self, "classes"));
                 }), "model export, structure exchange"});
    t.push_back({Category, Computed(420, "GetAllCategories", kMethod, VTS_NONE, VT_DISPATCH, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     std::vector<ElementId> tree = CategoryTree(s, self);
                     // CategoryTree begins with the category it is asked about, and this member
                     // answers those below it, so the first entry is dropped. The erase relies on
                     // that: it needs a tree that is never empty.
                     tree.erase(tree.begin());
                     return s.AnswerCollection(r, tree);
                 }), kExport});
    t.push_back({Category, Computed(447, "GetAllUseCases", kMethod, VTS_NONE, VT_DISPATCH, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return s.AnswerCollection(r, TreeList(s, self, "useCases"));
                 }), kExport});
    // The last argument of AddNamed names the link back to the owner. It must be the same key that
    // ParentCategory reads in the rows for classes and use cases, or those would find no category.
    t.push_back({Category, Computed(421, "AddClass", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(Class, "classes", "category")), kExportStructures});
    t.push_back({Category, Computed(448, "AddUseCase", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(UseCase, "useCases", "category")), kExport});
    t.push_back({Category, Computed(423, "AddCategory", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(Category, "categories")), kExport});
    t.push_back({Category, Computed(422, "AddClassDiagram", kMethod, VTS_BSTR, VT_DISPATCH, AddClassDiagram(false)), kExport});
    t.push_back({Category, Computed(12869, "AddUseCaseDiagram", kMethod, VTS_BSTR, VT_DISPATCH, AddClassDiagram(true)), kExport});
    t.push_back({Category, Computed(430, "AddScenarioDiagram", kMethod, VTS_BSTR VTS_I2, VT_DISPATCH, AddScenarioDiagram), kExport});
    // Answers the application from any category by its fixed id. That id relies on StartTool
    // creating the application element before any other element.
    t.push_back({Category, Computed(12523, "Application", kGet, VTS_NONE, VT_DISPATCH, [](ToolServer& s, ElementId, WORD, const DispatchArgs&, VARIANT* r) {
                     return s.AnswerObject(r, kApplicationElement);
                 }), kExportImport});
    // Class.
    AddElementMembers(t, Class);
    t.push_back({Class, BoolProperty(412, "Abstract", "abstract"), kImport});
    t.push_back({Class, ObjectProperty(415, "ParentCategory", "category"), kImport});
    t.push_back({Class, ListMember(416, "Attributes", "attributes", kGet), "model export and import, structure exchange"});
    t.push_back({Class, ListMember(417, "Operations", "operations", kGet), kExportImport});
    t.push_back({Class, ListMember(423, "GetInheritRelations", "inheritRelations", kMethod), kImport});
    t.push_back({Class, ListMember(425, "GetAssociations", "associations", kMethod), kImportStructures});
    t.push_back({Class, Computed(427, "AddOperation", kMethod, VTS_BSTR VTS_BSTR, VT_DISPATCH, AddOperation), kExport});
    t.push_back({Class, Computed(428, "AddAttribute", kMethod, VTS_BSTR VTS_BSTR VTS_BSTR, VT_DISPATCH, AddAttribute), kExportStructures});
    t.push_back({Class, Computed(429, "AddAssociation", kMethod, VTS_BSTR VTS_BSTR, VT_DISPATCH, AddAssociation), kExportStructures});
    t.push_back({Class, Computed(437, "AddInheritRel", kMethod, VTS_BSTR VTS_BSTR, VT_DISPATCH, AddInheritRelation(false)), kExport});
    t.push_back({Class, Computed(12522, "AddAssignedModule", kMethod, VTS_DISPATCH, VT_EMPTY, AssignToModule), kExport});
    // Attribute, operation, parameter and their export control.
    AddElementMembers(t, Attribute);
    t.push_back({Attribute, TextProperty(413, "Type", "type"), kImportStructures});
    t.push_back({Attribute, TextProperty(412, "InitValue", "initValue"), kImport});
    t.push_back({Attribute, BoolProperty(414, "Static", "static"), kImport});
    // The property answers the export control object, not its value; a caller changes the value
    // through id 202 on that object.
    t.push_back({Attribute, ObjectProperty(415, "ExportControl", "exportControl"), kExportImport});
    t.push_back({ExportControl, ShortProperty(202, "Value", "value"), kExportImport});
    AddElementMembers(t, Operation);
    t.push_back({Operation, TextProperty(412, "ReturnType", "returnType"), kExportImport});
    t.push_back({Operation, ListMember(413, "Parameters", "parameters", kGet), kImport});
    t.push_back({Operation, ObjectProperty(414, "ExportControl", "exportControl"), kExportImport});
    t.push_back({Operation, Computed(416, "AddParameter", kMethod, VTS_BSTR VTS_BSTR VTS_BSTR VTS_I2, VT_DISPATCH, AddParameter), kExport});
    t.push_back({Operation, TextProperty(418, "Preconditions", "preconditions"), kImport});
    t.push_back({Operation, TextProperty(419, "Semantics", "semantics"), kImport});
    t.push_back({Operation, TextProperty(420, "Postconditions", "postconditions"), kImport});
    t.push_back({Operation, BoolProperty(427, "Virtual", "virtual"), kImport});
    AddElementMembers(t, Parameter);
    t.push_back({Parameter, BoolProperty(412, "Const", "const"), kExportImport});
    t.push_back({Parameter, TextProperty(413, "Type", "type"), kImport});
    t.push_back({Parameter, TextProperty(414, "InitValue", "initValue"), kImport});
    // Use case.
    AddElementMembers(t, UseCase);
    t.push_back({UseCase, BoolProperty(412, "Abstract", "abstract"), kExportImport});
    t.push_back({UseCase, ObjectProperty(413, "ParentCategory", "category"), kImport});
    t.push_back({UseCase, Computed(421, "AddInheritRel", kMethod, VTS_BSTR VTS_BSTR, VT_DISPATCH, AddInheritRelation(true)), kExport});
    t.push_back({UseCase, ListMember(426, "GetAssociations", "associations", kMethod), kImport});
    t.push_back({UseCase, Computed(430, "AddAssociation", kMethod, VTS_BSTR VTS_BSTR, VT_DISPATCH, AddAssociation), kExport});
    t.push_back({UseCase, ListMember(433, "GetInheritRelations", "inheritRelations", kMethod), kImport});
    // Relations.
    AddElementMembers(t, InheritRelation);
    // AddInheritRelation stores the parent under "superclass" for classes and use cases alike, so
    // for a use case's relation this answers a use case.
    t.push_back({InheritRelation, Computed(12601, "GetSupplierClass", kMethod, VTS_NONE, VT_DISPATCH, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return s.AnswerObject(r, s.Object(self, "superclass"));
                 }), kImport});
    t.push_back({InheritRelation, TextProperty(412, "SupplierName", "parentName", kGet), kImport});
    AddElementMembers(t, Association);
    t.push_back({Association, ObjectProperty(413, "Role1", "roleA"), kEvery});
    t.push_back({Association, ObjectProperty(414, "Role2", "roleB"), kEvery});
    AddElementMembers(t, Role);
    t.push_back({Role, BoolProperty(614, "Aggregate", "aggregate"), kEvery});
    t.push_back({Role, BoolProperty(616, "Navigable", "navigable"), kEvery});
    t.push_back({Role, TextProperty(617, "Cardinality", "cardinality"), kEvery});
    t.push_back({Role, ObjectProperty(619, "Containment", "containment"), kEvery});
    t.push_back({Role, ObjectProperty(621, "Class", "class"), kExportImport});
    // Finds the name of whatever the role is attached to. For a role at the use case "Pay",
    // "class" is unset and gives 0, so the second lookup is used and the answer is "Pay".
    t.push_back({Role, Computed(625, "GetClassName", kMethod, VTS_NONE, VT_BSTR, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     ElementId end = s.Object(self, "class");
                     if (end == 0) end = s.Object(self, "useCase");
                     return ToolServer::AnswerText(r, s.Text(end, "name"));
                 }), kStructures});
    t.push_back({Role, ObjectProperty(627, "UseCase", "useCase"), kExportImport});
    t.push_back({Containment, ShortProperty(202, "Value", "value"), kEvery});
    // Class and use-case diagrams and their views.
    AddElementMembers(t, ClassDiagram);
    t.push_back({ClassDiagram, ListMember(202, "Views", "views", kGet), kImport});
    // Succeeds without moving anything, so views keep their positions and sizes. The row is still
    // needed, since an id that is not listed would fail in the caller's hands.
    t.push_back({ClassDiagram, Computed(204, "Layout", kMethod, VTS_NONE, VT_EMPTY, [](ToolServer&, ElementId, WORD, const DispatchArgs&, VARIANT*) {
                     return S_OK;
                 }), "model export, structure export"});
    t.push_back({ClassDiagram, Computed(412, "AddClass", kMethod, VTS_DISPATCH, VT_BOOL, ShowOnDiagram({Class})), kExportStructures});
    t.push_back({ClassDiagram, Computed(413, "AddCategory", kMethod, VTS_DISPATCH, VT_BOOL, ShowOnDiagram({Category})), kExport});
    t.push_back({ClassDiagram, Computed(423, "AddUseCase", kMethod, VTS_DISPATCH, VT_BOOL, ShowOnDiagram({UseCase})), kExport});
    t.push_back({ClassDiagram, Computed(418, "AddAssociation", kMethod, VTS_DISPATCH, VT_BOOL, ShowRelation({Association})), kStructures});
    t.push_back({ClassDiagram, Computed(421, "RemoveRelation", kMethod, VTS_DISPATCH, VT_BOOL, RemoveRelation), kExport});
    t.push_back({ClassDiagram, Computed(422, "GetRelations", kMethod, VTS_NONE, VT_DISPATCH, ShownCollection({Association, InheritRelation})), kExportImport});
    t.push_back({ClassDiagram, Computed(416, "GetClasses", kMethod, VTS_NONE, VT_DISPATCH, ShownCollection({Class})), kImport});
    t.push_back({ClassDiagram, Computed(425, "GetUseCases", kMethod, VTS_NONE, VT_DISPATCH, ShownCollection({UseCase})), kImport});
    t.push_back({ClassDiagram, Computed(417, "GetCategories", kMethod, VTS_NONE, VT_DISPATCH, ShownCollection({Category})), kImport});
    t.push_back({ClassDiagram, Computed(426, "IsUseCaseDiagram", kMethod, VTS_NONE, VT_BOOL, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return ToolServer::AnswerBool(r, s.Bool(self, "useCaseDiagram"));
                 }), kImport});
    // None is answered both when the argument is no class and when the diagram does not show it.
    t.push_back({ClassDiagram, Computed(427, "GetClassView", kMethod, VTS_DISPATCH, VT_DISPATCH, [](ToolServer& s, ElementId self, WORD, const DispatchArgs& a, VARIANT* r) {
                     const ElementId cls = ArgumentElement(s, a, 0, {Class});
                     return s.AnswerObject(r, cls != 0 ? ViewOf(s, self, cls) : 0);
                 }), kExportImport});
    // Views do not get the common element members, so the name has its own row. It is read from
    // the shown element at each call and not stored on the view, and thus follows a renamed
    // element.
    t.push_back({View, Computed(100, "Name", kGet, VTS_NONE, VT_BSTR, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return ToolServer::AnswerText(r, s.Text(s.Object(self, "element"), "name"));
                 }), kImport});
    // The vertical values come first in both pairs: 202 is y and 203 is x, 204 is height and 205
    // is width. Swapping a pair would still run but turn the layout on its side.
    t.push_back({View, ShortProperty(202, "YPosition", "y"), kExportImport});
    t.push_back({View, ShortProperty(203, "XPosition", "x"), kExportImport});
    t.push_back({View, ShortProperty(204, "Height", "height"), kExportImport});
    t.push_back({View, ShortProperty(205, "Width", "width"), kExportImport});
    t.push_back({View, ObjectProperty(221, "Item", "element"), kImport});
    // Sequence diagrams.
    AddElementMembers(t, ScenarioDiagram);
    t.push_back({ScenarioDiagram, TextProperty(12656, "Documentation", "documentation"), kExportImport});
    t.push_back({ScenarioDiagram, ListMember(202, "Views", "views", kGet), kImport});
    t.push_back({ScenarioDiagram, ListMember(411, "GetObjects", "instances", kMethod), kExportImport});
    t.push_back({ScenarioDiagram, ListMember(413, "GetMessages", "messages", kMethod), kImport});
    // Answers the same "views" list as id 202 above, under a second dispatch id.
    t.push_back({ScenarioDiagram, ListMember(423, "ObjectViews", "views", kGet), kImport});
    t.push_back({ScenarioDiagram, Computed(418, "GetDiagramType", kMethod, VTS_NONE, VT_I2, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return ToolServer::AnswerShort(r, s.Short(self, "kind"));
                 }), kImport});
    t.push_back({ScenarioDiagram, Computed(422, "AddObject", kMethod, VTS_BSTR VTS_BSTR, VT_DISPATCH, AddObjectInstance), kExport});
    t.push_back({ScenarioDiagram, Computed(419, "AddInstanceView", kMethod, VTS_DISPATCH VTS_BOOL, VT_DISPATCH, ShowInstance), kExport});
    // The id order of these three rows is not the order of use: objects are added first (422),
    // then shown (419) or joined by messages (416), as the later two take an existing object as
    // argument.
    t.push_back({ScenarioDiagram, Computed(416, "AddMessage", kMethod, VTS_BSTR VTS_DISPATCH VTS_DISPATCH VTS_I2, VT_DISPATCH, AddMessage), kExport});
    AddElementMembers(t, ObjectInstance);
    t.push_back({ObjectInstance, ShortProperty(12651, "Persistence", "persistence"), kExportImport});
    t.push_back({ObjectInstance, Computed(415, "GetClass", kMethod, VTS_NONE, VT_DISPATCH, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return s.AnswerObject(r, s.Object(self, "class"));
                 }), kImport});
    AddElementMembers(t, Message);
    t.push_back({Message, ShortProperty(12653, "Frequency", "frequency"), kExportImport});
    t.push_back({Message, ShortProperty(12652, "Synchronization", "synchronization"), kExportImport});
    t.push_back({Message, Computed(412, "GetSenderObject", kMethod, VTS_NONE, VT_DISPATCH, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return s.AnswerObject(r, s.Object(self, "sender"));
                 }), kImport});
    t.push_back({Message, Computed(413, "GetReceiverObject", kMethod, VTS_NONE, VT_DISPATCH, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return s.AnswerObject(r, s.Object(self, "receiver"));
                 }), kImport});
    // The component view.
    AddElementMembers(t, Subsystem);
    t.push_back({Subsystem, ListMember(412, "Modules", "modules", kGet), kExportImport});
    t.push_back({Subsystem, ListMember(413, "Subsystems", "subsystems", kGet), kExportImport});
    t.push_back({Subsystem, ListMember(415, "ComponentDiagrams", "componentDiagrams", kGet), kImport});
    t.push_back({Subsystem, Computed(416, "AddModule", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(Module, "modules", "subsystem")), kExport});
    t.push_back({Subsystem, Computed(419, "AddSubsystem", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(Subsystem, "subsystems", "subsystem")), kExport});
    t.push_back({Subsystem, Computed(418, "AddComponentDiagram", kMethod, VTS_BSTR, VT_DISPATCH, AddNamed(ComponentDiagram, "componentDiagrams", "owner")), kExport});
    t.push_back({Subsystem, Computed(430, "AddModuleDependency", kMethod, VTS_DISPATCH, VT_DISPATCH, AddDependency(Module)), kExport});
    t.push_back({Subsystem, Computed(434, "AddSubsystemDependency", kMethod, VTS_DISPATCH, VT_DISPATCH, AddDependency(Subsystem)), kExport});
    // Dependencies on modules and on subsystems go into one list, so the answer holds both sorts,
    // in the order they were added.
    t.push_back({Subsystem, ListMember(12705, "GetSubsystemDependencies", "dependencies", kMethod), kImport});
    AddElementMembers(t, Module);
    t.push_back({Module, ListMember(418, "GetAssignedClasses", "classes", kMethod), kImport});
    t.push_back({Module, Computed(419, "AddModuleDependency", kMethod, VTS_DISPATCH, VT_DISPATCH, AddDependency(Module)), kExport});
    t.push_back({Module, Computed(428, "AddSubsystemDependency", kMethod, VTS_DISPATCH, VT_DISPATCH, AddDependency(Subsystem)), kExport});
    t.push_back({Module, ListMember(421, "GetDependencies", "dependencies", kMethod), kImport});
    // Takes a subsystem and narrows the list down to it, whereas GetDependencies above answers all
    // of the module's dependencies.
    t.push_back({Module, Computed(423, "GetSubsystemDependencies", kMethod, VTS_DISPATCH, VT_DISPATCH, DependenciesOnSubsystem), kImport});
    AddElementMembers(t, Dependency);
    t.push_back({Dependency, Computed(12609, "GetSupplier", kMethod, VTS_NONE, VT_DISPATCH, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return s.AnswerObject(r, s.Object(self, "supplier"));
                 }), kImport});
    // Unlike SupplierName of an inheritance relation, which is text kept from its creation, this
    // one is read from the supplier at each call.
    t.push_back({Dependency, Computed(412, "SupplierName", kGet, VTS_NONE, VT_BSTR, [](ToolServer& s, ElementId self, WORD, const DispatchArgs&, VARIANT* r) {
                     return ToolServer::AnswerText(r, s.Text(s.Object(self, "supplier"), "name"));
                 }), kImport});
    AddElementMembers(t, ComponentDiagram);
    t.push_back({ComponentDiagram, TextProperty(12656, "Documentation", "documentation"), kExportImport});
    t.push_back({ComponentDiagram, ListMember(202, "Views", "views", kGet), kImport});
    // "owner" is the back link that AddComponentDiagram sets on the subsystem's new diagram; the
    // two keys have to stay the same.
    t.push_back({ComponentDiagram, ObjectProperty(411, "ParentSubsystem", "owner"), kExportImport});
    t.push_back({ComponentDiagram, Computed(422, "ModuleViews", kGet, VTS_NONE, VT_DISPATCH, ViewCollection({Module})), kImport});
    t.push_back({ComponentDiagram, Computed(423, "SubsystemViews", kGet, VTS_NONE, VT_DISPATCH, ViewCollection({Subsystem})), kImport});
    t.push_back({ComponentDiagram, Computed(424, "AddModule", kMethod, VTS_DISPATCH, VT_DISPATCH, ShowComponent(Module)), kExport});
    t.push_back({ComponentDiagram, Computed(426, "AddSubsystem", kMethod, VTS_DISPATCH, VT_DISPATCH, ShowComponent(Subsystem)), kExport});
    t.push_back({ComponentDiagram, Computed(12787, "AddRelationView", kMethod, VTS_DISPATCH, VT_BOOL, ShowRelation({Dependency})), kExport});
    // Adds the rows of the state machine kinds to the same table, which has to happen before the
    // return so that StartTool finds them with the others.
    AddStateMachineMembers(t);
    return t;
}

}  // namespace

// The table is built at the first call and then shared, read-only, by all tools of the process.
// StartTool copies the specs out of it, so one tool's setup cannot alter the next one's, and what
// the rows capture must stay valid until the program ends.
const std::vector<Member>& Members() {
    static const std::vector<Member> table = BuildMembers();
    return table;
}

}  // namespace mirrowtool
