// The base of every named element of the workflow-definition model: its name, the key under which
// its owner lists it (fixed at creation), and the free texts that the KVL writer puts into the
// DESCRIPTION and DOCUMENTATION statements.
#pragma once

#include "platform/mfc/cstring.h"

class CModelElement {
public:
    explicit CModelElement(CString name) : name_(name) {}
    CModelElement(const CModelElement&) = default;
    CModelElement& operator=(const CModelElement&) = default;
    ~CModelElement() = default;

    CString getName() const { return name_; }
    CString getDescription() const { return description_; }
    void setDescription(CString text) { description_ = text; }
    CString getDocumentation() const { return documentation_; }
    void setDocumentation(CString text) { documentation_ = text; }

private:
    CString name_;
    CString description_;
    CString documentation_;
};

// The topology's named nodes: group nodes carry engine settings,
// elementary nodes (servers, agents) do not.
class CTopology : public CModelElement {
public:
    CTopology(const CTopology&) = default;
    CTopology& operator=(const CTopology&) = default;
    ~CTopology() = default;

protected:
    explicit CTopology(CString name) : CModelElement(name) {}
};

class CElementryNode : public CTopology {
public:
    CElementryNode(const CElementryNode&) = default;
    CElementryNode& operator=(const CElementryNode&) = default;
    ~CElementryNode() = default;

protected:
    explicit CElementryNode(CString name) : CTopology(name) {}
};
