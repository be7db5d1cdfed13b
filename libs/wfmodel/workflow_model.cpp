// The model's root and its element lists.
#include "libs/wfmodel/workflow_model.h"

// Fills the model's lists: each add method gives the list a name and a lambda that makes the
// element, because the element constructors are open only to the owning class.
CStructureMember* CStructure::addMember(CString name) {
    return members_.add(name, [&] { return new CStructureMember(name); });
}

// The manager just stores this pointer; the element lists are not constructed yet.
CWorkFlowModel::CWorkFlowModel() : topology_(new CTopologyMgr(this)) {}

CWorkFlowModel::~CWorkFlowModel() { delete topology_; }

CProcessDef* CWorkFlowModel::addProcessDef(CString name) {
    return processes_.add(name, [&] { return new CProcessDef(name); });
}

CStructure* CWorkFlowModel::addStructure(CString name) {
    return structures_.add(name, [&] { return new CStructure(name); });
}

CProgram* CWorkFlowModel::addProgram(CString name) {
    return programs_.add(name, [&] { return new CProgram(name); });
}

CStaff* CWorkFlowModel::addStaff(CString name) {
    return staff_.add(name, [&] { return new CStaff(name); });
}
