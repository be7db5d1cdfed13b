// The integration server's component model as the exchange keeps it: projects with their business
// objects, business models and collaborations; business objects with dependencies; collaborations
// with ports, each port with the binding that wires it to another collaboration or to the workflow
// connector; results of a request. Lists own their items only where the field says so.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CJyComponent {
public:
    virtual ~CJyComponent() = default;
    std::string Path;
    std::string Name;
};

// A list of components. Its destructor frees only the array: an owner empties it with DeleteAll
// first; a list that only refers to items owned elsewhere is deleted as it is.
class CJyComponentList {
public:
    void Add(CJyComponent* item) { items_.push_back(item); }
    int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }
    CJyComponent* GetAt(int32_t position) const { return items_[static_cast<size_t>(position)]; }
    template <class T>
    T* At(int32_t position) const { return static_cast<T*>(GetAt(position)); }
    void DeleteAll();

private:
    std::vector<CJyComponent*> items_;
};

class CJyDependency : public CJyComponent {
public:
    std::string Direction;  // "in" for the input business object; anything else counts as output
};

class CJyBusinessObject : public CJyComponent {
public:
    ~CJyBusinessObject() override;
    void AddDependency(CJyDependency* dependency) { Dependencies.Add(dependency); }
    CJyComponentList& GetDependencies() { return Dependencies; }
    bool IsWorkflow() const { return WorkflowFlag == "Yes"; }
    std::string WorkflowFlag;
    CJyComponentList Dependencies;  // owned
};

class CJyBusinessModel : public CJyComponent {};

// Embedded in a port; unbound while its Name is empty.
class CJyBinding : public CJyComponent {
public:
    std::string ComponentType;
    std::string Address;
};

class CJyPort : public CJyComponent {
public:
    bool IsBound() const { return !Binding.Name.empty(); }
    CJyBinding Binding;
    std::string OutputBusinessObject;
    std::string InputBusinessObject;
    std::string Direction;
    std::string Operation;
    std::string PortType;
};

class CJyProject;

class CJyCollaboration : public CJyComponent {
public:
    ~CJyCollaboration() override;
    void AddPort(CJyPort* port) { Ports.Add(port); }
    CJyComponentList& GetPorts() { return Ports; }
    void LinkToProject(CJyProject* project);
    void SetWorkflowPortDirections(CJyProject* project);
    bool BindToCollaboration(CJyCollaboration* other, const std::string& boName, const std::string& operation);
    bool BindToWorkflowConnector(const std::string& addressPort, const std::string& addressOwner,
                                 const std::string& inputBo, const std::string& operation,
                                 const std::string& outputBo);
    CJyProject* OwnerProject = nullptr;
    CJyComponentList UsedBusinessObjects;  // not owned
    CJyComponentList Ports;                // owned
};

class CJyProject : public CJyComponent {
public:
    ~CJyProject() override;
    void AddCollaboration(CJyCollaboration* collaboration);
    void AddBusinessObject(CJyBusinessObject* object) { BusinessObjects.Add(object); }
    void AddUsableBusinessObject(CJyBusinessObject* object) { UsableBusinessObjects.Add(object); }
    void AddBusinessModel(CJyBusinessModel* model) { BusinessModels.Add(model); }
    CJyBusinessObject* FindBusinessObject(const std::string& name) const;
    CJyBusinessObject* FindUsableBusinessObject(const std::string& name) const;
    CJyComponentList& GetCollaborationList() { return Collaborations; }
    CJyComponentList& GetBusinessObjectList() { return BusinessObjects; }
    CJyComponentList& GetUsableBusinessObjectList() { return UsableBusinessObjects; }
    CJyComponentList& GetBusinessModelList() { return BusinessModels; }
    CJyComponentList UsableBusinessObjects;  // not owned
    CJyComponentList Collaborations;         // owned
    CJyComponentList BusinessObjects;        // owned
    CJyComponentList BusinessModels;         // owned
};

class CJyResult : public CJyComponent {
public:
    std::string ErrorId;
    std::string ErrorText;
    std::string ComponentName;
    std::string ComponentType;
    uint8_t IsError = 0;
};

// Deletes an owning list's items and the list itself (null is allowed).
void DeleteComponentList(CJyComponentList* list);
