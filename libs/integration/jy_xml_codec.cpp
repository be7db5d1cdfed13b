// Projects and Results XML over the platform DOM. Child walks start at the first child and end at
// the first child that is no element (a comment, a text), as the tools program's answers expect;
// names and "Yes" are compared exactly. Business objects and models of a project are read before its
// collaborations, so ports link whatever the order in the text.
#include "libs/integration/jy_xml_codec.h"

#include "platform/xmldom/xmldom.h"

#include <functional>

namespace {

// Translates between XML text and the component model in both directions. For reading, ReadWith
// loads the text and hands the root element to ParseProjects or ParseResults, which walk down
// through ForEachChildElement and build objects owned by the returned list. For writing, each
// Build method uses a RequestWriter of its own, which opens a project element, appends components
// to it and gives the text in Finish. Errors are not reported step by step: reading ends in a null
// list with flag 1, writing in an empty string.
std::string AttributeText(const IXMLDOMElement& element, const char* name) {
    _variant_t value = element.getAttribute(name);
    // A missing attribute has no string value and reads as empty text, so callers cannot tell it
    // from an attribute that is present but empty.
    if (value.vt != VT_BSTR) return {};
    return static_cast<const char*>(_bstr_t(value));
}

// Visits the element children from the first child on, up to the first node that is no element.
void ForEachChildElement(const IXMLDOMNode& parent, const std::function<void(const IXMLDOMElement&)>& visit) {
    for (IXMLDOMNode child = parent.firstChild(); child; child = child.nextSibling()) {
        IXMLDOMElement element(child);
        // Ends the whole walk, not just this step: of the children Port, comment, Port only the
        // first Port is visited.
        if (!element) return;
        visit(element);
    }
}

bool Tagged(const IXMLDOMElement& element, const char* name) { return element.tagName() == name; }

// The collaboration owns the port from AddPort on. A "Binding" below the port element is not read,
// so the port starts unbound.
void ParsePort(CJyCollaboration* collaboration, const IXMLDOMElement& element) {
    auto* port = new CJyPort;
    port->Name = AttributeText(element, "Name");
    port->PortType = AttributeText(element, "portType");
    port->Operation = AttributeText(element, "Operation");
    port->Direction = AttributeText(element, "Direction");
    collaboration->AddPort(port);
}

// Ports of both sides go into one list in the order of the text, and the side itself is not kept.
// When the collaboration is written again, WriteCollaborationComponent picks the side from the
// port's Direction.
void ParseInterface(CJyCollaboration* collaboration, const IXMLDOMElement& element) {
    ForEachChildElement(element, [&](const IXMLDOMElement& side) {
        if (!Tagged(side, "Implements") && !Tagged(side, "Requires")) return;
        ForEachChildElement(side, [&](const IXMLDOMElement& port) {
            if (Tagged(port, "Port")) ParsePort(collaboration, port);
        });
    });
}

void ParseBusinessObject(CJyProject* project, const IXMLDOMElement& element) {
    auto* object = new CJyBusinessObject;
    object->Name = AttributeText(element, "Name");
    object->WorkflowFlag = AttributeText(element, "isDrennWF");
    ForEachChildElement(element, [&](const IXMLDOMElement& child) {
        if (Tagged(child, "Path")) object->Path = child.text();
        if (!Tagged(child, "Depends")) return;
        ForEachChildElement(child, [&](const IXMLDOMElement& entry) {
            // The tag is "ComponentType" and the kind stands in its "Type" attribute; dependencies
            // on other kinds of component are dropped here.
            if (!Tagged(entry, "ComponentType") || AttributeText(entry, "Type") != "BusinessObject") return;
            auto* dependency = new CJyDependency;
            dependency->Name = AttributeText(entry, "Name");
            dependency->Direction = AttributeText(entry, "Direction");
            object->AddDependency(dependency);
        });
    });
    project->AddBusinessObject(object);
    // The same pointer goes on both lists, but only BusinessObjects owns it. IsWorkflow compares
    // with "Yes" exactly, so an object flagged "yes", or not flagged at all, is usable.
    // WorkflowFlag must be set before this test.
    if (!object->IsWorkflow()) project->AddUsableBusinessObject(object);
}

void ParseBusinessModel(CJyProject* project, const IXMLDOMElement& element) {
    auto* model = new CJyBusinessModel;
    model->Name = AttributeText(element, "Name");
    ForEachChildElement(element, [&](const IXMLDOMElement& child) {
        if (Tagged(child, "Path")) model->Path = child.text();
    });
    project->AddBusinessModel(model);
}

void ParseCollaboration(CJyProject* project, const IXMLDOMElement& element) {
    auto* collaboration = new CJyCollaboration;
    collaboration->Name = AttributeText(element, "Name");
    ForEachChildElement(element, [&](const IXMLDOMElement& child) {
        if (Tagged(child, "Path")) collaboration->Path = child.text();
        if (Tagged(child, "Interface")) ParseInterface(collaboration, child);
    });
    // Added last, when the ports are complete; as this happens in pass 2, the project already
    // holds its business objects and models.
    project->AddCollaboration(collaboration);
}

// Only a "Components" element that is the project element's first child is read.
void ParseProjectComponents(CJyProject* project, const IXMLDOMElement& element, int pass) {
    IXMLDOMElement components(element.firstChild());
    if (!components || !Tagged(components, "Components")) return;
    ForEachChildElement(components, [&](const IXMLDOMElement& component) {
        if (!Tagged(component, "Component")) return;
        // With a collaboration listed before a business object, pass 1 skips the first and reads
        // the second, and pass 2 then does the reverse. Components of any other type are ignored
        // in both passes.
        const std::string type = AttributeText(component, "Type");
        if (pass == 1 && type == "BusinessObject") ParseBusinessObject(project, component);
        if (pass == 1 && type == "BusinessModel") ParseBusinessModel(project, component);
        if (pass == 2 && type == "Collaboration") ParseCollaboration(project, component);
    });
}

CJyComponentList* ParseProjects(const IXMLDOMElement& root) {
    // The root is empty when the text could not be parsed. Null means "not a Projects document"; a
    // Projects element without projects gives an empty list instead, which ReadWith reports as
    // success.
    if (!root || !Tagged(root, "Projects")) return nullptr;
    auto* list = new CJyComponentList;
    ForEachChildElement(root, [&](const IXMLDOMElement& element) {
        if (!Tagged(element, "Project")) return;
        auto* project = new CJyProject;
        project->Name = AttributeText(element, "Name");
        ForEachChildElement(element, [&](const IXMLDOMElement& child) {
            if (Tagged(child, "Path")) project->Path = child.text();
        });
        // The order of the two calls matters: collaborations may refer to business objects that
        // stand later in the text.
        ParseProjectComponents(project, element, 1);
        ParseProjectComponents(project, element, 2);
        list->Add(project);
    });
    return list;
}

CJyComponentList* ParseResults(const IXMLDOMElement& root) {
    if (!root || !Tagged(root, "Results")) return nullptr;
    auto* list = new CJyComponentList;
    ForEachChildElement(root, [&](const IXMLDOMElement& element) {
        if (!Tagged(element, "Result")) return;
        auto* result = new CJyResult;
        // Anything but an exact "Yes", a missing attribute included, counts as no error. The flag
        // comes from the Result element alone, whether or not an Error child follows.
        result->IsError = AttributeText(element, "isError") == "Yes" ? 1 : 0;
        // A result has room for one error, so with several Error children the last one overwrites
        // the others.
        ForEachChildElement(element, [&](const IXMLDOMElement& error) {
            if (!Tagged(error, "Error")) return;
            result->ErrorId = AttributeText(error, "ID");
            result->ComponentType = AttributeText(error, "CompnentType");
            result->ComponentName = AttributeText(error, "ComponentName");
            result->ErrorText = error.text();
        });
        list->Add(result);
    });
    return list;
}

// Both readers share this frame and differ only in the parse function passed in. The caller owns
// the returned list, and errorFlag may be null.
CJyComponentList* ReadWith(const std::string& text, int32_t* errorFlag,
                           CJyComponentList* (*parse)(const IXMLDOMElement&)) {
    IXMLDOMDocument document = IXMLDOMDocument::Create();
    CJyComponentList* list = nullptr;
    if (document) {
        // Must be set before loadXML: the text then only has to be well formed and is not checked
        // against a document type.
        document.put_validateOnParse(false);
        // The result need not be tested, because a failed load leaves no document element and the
        // parse function answers null to that.
        document.loadXML(text.c_str());
        list = parse(document.documentElement());
    }
    if (errorFlag) *errorFlag = list ? 0 : 1;
    return list;
}

// The request document under construction; any DOM step that fails marks it failed.
class RequestWriter {
public:
    // Starts from an empty Projects element, which becomes the document element that
    // WriteProjectElement appends to.
    RequestWriter() {
        document_ = IXMLDOMDocument::Create();
        if (!document_ || !document_.loadXML("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Projects> \r\n</Projects>"))
            failed_ = true;
    }

    IXMLDOMElement Append(IXMLDOMNode parent, const char* name) {
        // A failed step returns an empty element, and that element as the next parent fails again,
        // so callers can chain steps without testing each one.
        if (failed_ || !parent) return fail();
        IXMLDOMElement element = document_.createElement(name);
        if (!element || !parent.appendChild(element)) return fail();
        return element;
    }
    void Attribute(IXMLDOMElement& element, const char* name, const std::string& value) {
        // An empty value is still written, as an attribute with empty text; callers that want it
        // left out must test first.
        if (failed_ || !element || FAILED(element.setAttribute(name, _variant_t(value.c_str())))) failed_ = true;
    }
    void Text(IXMLDOMElement& element, const std::string& text) {
        if (failed_ || !element) return;
        // Empty text is skipped without counting as a failure, so a component without a path still
        // gets an empty "Path" element.
        if (!text.empty() && FAILED(element.put_text(text.c_str()))) failed_ = true;
    }

    // The "Project" element and its "Path"; gives "Components".
    IXMLDOMElement WriteProjectElement(const CJyProject& project) {
        // The failure test comes first because the document itself may not exist, and then its
        // root must not be asked for.
        IXMLDOMElement element = Append(failed_ ? IXMLDOMNode() : document_.documentElement(), "Project");
        Attribute(element, "Name", project.Name);
        IXMLDOMElement path = Append(element, "Path");
        Text(path, project.Path);
        return Append(element, "Components");
    }

    void WriteSimpleComponent(IXMLDOMElement& components, const CJyComponent& component, const char* type) {
        IXMLDOMElement element = Append(components, "Component");
        Attribute(element, "Name", component.Name);
        Attribute(element, "Type", type);
        IXMLDOMElement path = Append(element, "Path");
        Text(path, component.Path);
    }

    // A business object with the business objects it depends on.
    void WriteBusinessObjectComponent(IXMLDOMElement& components, const CJyComponent& component) {
        WriteSimpleComponent(components, component, "BusinessObject");
        // The list is typed by the base class, so the real type is asked for here. An item that is
        // no business object, or one without dependencies, gets no "Depends" element.
        const auto* object = dynamic_cast<const CJyBusinessObject*>(&component);
        if (!object || object->Dependencies.GetCount() == 0 || failed_) return;
        // WriteSimpleComponent does not return its element, so it is fetched again as the last
        // child. The test of failed_ above ensures that this really is the component just written.
        IXMLDOMElement element(components.lastChild());
        IXMLDOMElement depends = Append(element, "Depends");
        for (int32_t d = 0; d < object->Dependencies.GetCount(); ++d) {
            const auto* dependency = object->Dependencies.At<CJyDependency>(d);
            IXMLDOMElement entry = Append(depends, "ComponentType");
            Attribute(entry, "Type", "BusinessObject");
            Attribute(entry, "Name", dependency->Name);
            if (!dependency->Direction.empty()) Attribute(entry, "Direction", dependency->Direction);
        }
    }

    void WritePortElement(IXMLDOMElement& parent, const CJyPort& port) {
        IXMLDOMElement element = Append(parent, "Port");
        Attribute(element, "Name", port.Name);
        Attribute(element, "portType", port.PortType);
        Attribute(element, "Operation", port.Operation);
        // Other texts, empty included, are left out, so only the exact words "in" and "out" ever
        // reach the request.
        if (port.Direction == "in" || port.Direction == "out") Attribute(element, "Direction", port.Direction);
        const CJyBinding& binding = port.Binding;
        // A binding is written whole or not at all: a name and an address without a component type
        // give a port without "Binding".
        if (binding.Name.empty() || binding.Address.empty() || binding.ComponentType.empty()) return;
        IXMLDOMElement bound = Append(element, "Binding");
        Attribute(bound, "Name", binding.Name);
        Attribute(bound, "Address", binding.Address);
        Attribute(bound, "ComponentType", binding.ComponentType);
    }

    void WriteCollaborationComponent(IXMLDOMElement& components, const CJyCollaboration& collaboration) {
        IXMLDOMElement element = Append(components, "Component");
        Attribute(element, "Name", collaboration.Name);
        Attribute(element, "Type", "Collaboration");
        IXMLDOMElement path = Append(element, "Path");
        Text(path, collaboration.Path);
        IXMLDOMElement face = Append(element, "Interface");
        // Both sides are made before the ports are looked at, so a collaboration without ports
        // still carries an empty "Implements" and "Requires".
        IXMLDOMElement implements = Append(face, "Implements");
        IXMLDOMElement requiring = Append(face, "Requires");
        for (int32_t i = 0; i < collaboration.Ports.GetCount(); ++i) {
            const auto* port = collaboration.Ports.At<CJyPort>(i);
            // Only "out" goes to "Requires"; "in" and also an empty or unknown direction go to
            // "Implements". Within each side the ports keep their order in the list.
            WritePortElement(port->Direction == "out" ? requiring : implements, *port);
        }
    }

    // Gives no partial document: one failed step anywhere empties the whole text.
    std::string Finish() const { return failed_ ? std::string() : document_.xml(); }

private:
    IXMLDOMElement fail() {
        failed_ = true;
        return IXMLDOMElement();
    }
    IXMLDOMDocument document_;
    // Never set back to false, so one writer serves for one document only.
    bool failed_ = false;
};

}  // namespace

CJyComponentList* CJyXmlCodec::ReadProjects(const std::string& text, int32_t* errorFlag) const {
    return ReadWith(text, errorFlag, ParseProjects);
}

CJyComponentList* CJyXmlCodec::ReadResults(const std::string& text, int32_t* errorFlag) const {
    return ReadWith(text, errorFlag, ParseResults);
}

std::string CJyXmlCodec::BuildBusinessObjectsRequest(const CJyProject& project, const CJyComponentList& objects) const {
    RequestWriter writer;
    IXMLDOMElement components = writer.WriteProjectElement(project);
    // Here the item's real type is checked by the writer, so a plain component in the list is
    // still written, just without dependencies.
    for (int32_t i = 0; i < objects.GetCount(); ++i) writer.WriteBusinessObjectComponent(components, *objects.GetAt(i));
    return writer.Finish();
}

std::string CJyXmlCodec::BuildBusinessModelRequest(const CJyProject& project, const CJyBusinessModel& model) const {
    RequestWriter writer;
    IXMLDOMElement components = writer.WriteProjectElement(project);
    writer.WriteSimpleComponent(components, model, "BusinessModel");
    return writer.Finish();
}

std::string CJyXmlCodec::BuildCollaborationsRequest(const CJyProject& project,
                                                    const CJyComponentList& collaborations) const {
    RequestWriter writer;
    IXMLDOMElement components = writer.WriteProjectElement(project);
    // At casts without a check, so the list must hold nothing but collaborations.
    for (int32_t i = 0; i < collaborations.GetCount(); ++i)
        writer.WriteCollaborationComponent(components, *collaborations.At<CJyCollaboration>(i));
    return writer.Finish();
}

std::string CJyXmlCodec::BuildCollaborationEditRequest(const CJyProject& project,
                                                       const CJyCollaboration& collaboration) const {
    RequestWriter writer;
    IXMLDOMElement components = writer.WriteProjectElement(project);
    // The text has the same form as a save request for one collaboration; what makes it an edit is
    // the argument that EditCollaboration passes to the program.
    writer.WriteCollaborationComponent(components, collaboration);
    return writer.Finish();
}
