// The component model's ownership and the two port-binding operations. A port counts as bound as
// soon as its binding has a name; nothing here rebinds one.
#include "libs/integration/jy_components.h"
#include "libs/integration/text_rules.h"

#include <strings.h>

namespace {


// An operation that is empty or "Unknown" in any case counts as not yet settled;
// BindToCollaboration prefers such ports.
bool OpenOperation(const CJyPort& port) { return port.Operation.empty() || SameTextNoCase(port.Operation, "Unknown"); }

// Returns the first exact match, case included, or null. The list's entries must be business
// objects, as the cast is unchecked, and the result is not the caller's to delete.
CJyBusinessObject* FindNamed(const CJyComponentList& list, const std::string& name) {
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i) && list.GetAt(i)->Name == name) return list.At<CJyBusinessObject>(i);
    return nullptr;
}

}  // namespace

void CJyComponentList::DeleteAll() {
    for (CJyComponent* item : items_) delete item;
    items_.clear();
}

void DeleteComponentList(CJyComponentList* list) {
    if (!list) return;
    list->DeleteAll();
    delete list;
}

CJyBusinessObject::~CJyBusinessObject() { Dependencies.DeleteAll(); }

// Only the ports are deleted here. UsedBusinessObjects points at objects that the project deletes
// itself, and can hold the same one several times, so deleting them here would free them twice.
CJyCollaboration::~CJyCollaboration() { Ports.DeleteAll(); }

CJyProject::~CJyProject() {
    BusinessModels.DeleteAll();
    BusinessObjects.DeleteAll();
    Collaborations.DeleteAll();
}

// The project takes ownership and deletes the collaboration in its destructor. Ports and the
// project's business objects should be filled in before this call, since both steps look up the
// port types just once.
void CJyProject::AddCollaboration(CJyCollaboration* collaboration) {
    Collaborations.Add(collaboration);
    collaboration->LinkToProject(this);
    collaboration->SetWorkflowPortDirections(this);
}

CJyBusinessObject* CJyProject::FindBusinessObject(const std::string& name) const { return FindNamed(BusinessObjects, name); }

CJyBusinessObject* CJyProject::FindUsableBusinessObject(const std::string& name) const {
    return FindNamed(UsableBusinessObjects, name);
}

// Adds to UsedBusinessObjects without clearing it, so a second call would count everything again.
// A workflow object with three dependencies, two of them usable, is entered twice.
void CJyCollaboration::LinkToProject(CJyProject* project) {
    OwnerProject = project;
    if (!project) return;
    for (int32_t i = 0; i < Ports.GetCount(); ++i) {
        CJyBusinessObject* object = project->FindBusinessObject(Ports.At<CJyPort>(i)->PortType);
        if (!object) continue;
        if (!object->IsWorkflow()) {
            UsedBusinessObjects.Add(object);
            continue;
        }
        // A workflow business object counts once for each of its dependencies that is usable.
        for (int32_t d = 0; d < object->Dependencies.GetCount(); ++d)
            if (project->FindUsableBusinessObject(object->Dependencies.GetAt(d)->Name)) UsedBusinessObjects.Add(object);
    }
}

void CJyCollaboration::SetWorkflowPortDirections(CJyProject* project) {
    if (!project) return;
    for (int32_t i = 0; i < Ports.GetCount(); ++i) {
        CJyPort* port = Ports.At<CJyPort>(i);
        CJyBusinessObject* object = project->FindBusinessObject(port->PortType);
        if (!object || !object->IsWorkflow()) continue;
        port->Direction = "in/out";
        for (int32_t d = 0; d < object->Dependencies.GetCount(); ++d) {
            auto* dependency = object->Dependencies.At<CJyDependency>(d);
            // Any direction other than "in" counts as output; with several dependencies of one
            // direction the last one wins.
            if (dependency->Direction == "in")
                port->InputBusinessObject = dependency->Name;
            else
                port->OutputBusinessObject = dependency->Name;
        }
    }
}

// Connects a free port of this collaboration, the providing side, with a free port of the other
// that takes the same business object and has the given operation.
bool CJyCollaboration::BindToCollaboration(CJyCollaboration* other, const std::string& boName,
                                           const std::string& operation) {
    if (!other) return false;
    CJyPort* providing = nullptr;
    // The first pass accepts only providing ports with an open operation; the second takes any
    // operation, so a port with a settled one is used only as a fallback.
    for (int pass = 0; pass < 2 && !providing; ++pass) {
        for (int32_t i = 0; i < Ports.GetCount() && !providing; ++i) {
            CJyPort* port = Ports.At<CJyPort>(i);
            if (port->PortType == boName && port->Direction != "in" && !port->IsBound() &&
                (pass == 1 || OpenOperation(*port)))
                providing = port;
        }
    }
    if (!providing) return false;
    CJyPort* taking = nullptr;
    for (int32_t i = 0; i < other->Ports.GetCount() && !taking; ++i) {
        CJyPort* port = other->Ports.At<CJyPort>(i);
        // The other collaboration may be this one, so the port already picked must not be bound to
        // itself.
        if (port != providing && port->PortType == boName && SameTextNoCase(port->Operation, operation) &&
            port->Direction != "out" && !port->IsBound())
            taking = port;
    }
    // Nothing has been written up to here, so a failed search leaves both sides unbound.
    if (!taking) return false;
    taking->Binding.Name = taking->Name;
    // The addresses cross over: if port P of A provides for port Q of B, Q gets "A:P" and P gets
    // "B:Q".
    taking->Binding.Address = Name + ":" + providing->Name;
    taking->Binding.ComponentType = "Collaboration";
    providing->Binding.Name = providing->Name;
    providing->Binding.Address = other->Name + ":" + taking->Name;
    providing->Binding.ComponentType = "Collaboration";
    return true;
}

bool CJyCollaboration::BindToWorkflowConnector(const std::string& addressPort, const std::string& addressOwner,
                                               const std::string& inputBo, const std::string& operation,
                                               const std::string& outputBo) {
    const auto bind = [&](CJyPort* port) {
        port->Binding.Name = "DrennWorkflowConnector";
        port->Binding.Address = addressOwner + ":" + addressPort;
        port->Binding.ComponentType = "Connector";
    };
    // A single two-way port that matches both business objects and the operation is preferred;
    // only without one are separate input and output ports sought.
    for (int32_t i = 0; i < Ports.GetCount(); ++i) {
        CJyPort* port = Ports.At<CJyPort>(i);
        if (port->Direction == "in/out" && port->InputBusinessObject == inputBo &&
            port->OutputBusinessObject == outputBo && SameTextNoCase(port->Operation, operation) && !port->IsBound()) {
            bind(port);
            return true;
        }
    }
    CJyPort* input = nullptr;
    CJyPort* output = nullptr;
    for (int32_t i = 0; i < Ports.GetCount(); ++i) {
        CJyPort* port = Ports.At<CJyPort>(i);
        if (port->IsBound()) continue;
        if (!input && port->Direction != "out" && port->PortType == inputBo && SameTextNoCase(port->Operation, operation))
            input = port;
        // The operation is checked for the input port only. When both business objects are the
        // same, a two-way port can be picked for both roles.
        if (!output && port->Direction != "in" && port->PortType == outputBo) output = port;
    }
    // Both roles must be filled before either port is bound, so no half-made connection remains.
    if (!input || !output) return false;
    bind(input);
    if (output != input) bind(output);
    return true;
}
