// The root of a workflow definition: its process definitions, structures, programs and staff (named
// lists that own their elements) and the topology manager. A model lives for one export: made
// empty, filled, written, destroyed with everything it holds.
#pragma once

#include "libs/wfmodel/model_element.h"
#include "libs/wfmodel/named_list.h"
#include "libs/wfmodel/programs.h"
#include "libs/wfmodel/topology.h"

#include <cstdint>

// Holds the parts of a workflow definition under one root object. The root's add methods make the
// parts and a structure's addMember makes its members; the constructors that take a name are
// private, with the owning class as a friend, so a new part begins in a list. Callers then fill
// the part through the returned pointer, which they must not delete or use after the part or its
// owner is gone. The root also makes the topology manager and destroys it.
class CProcessDef : public CModelElement {
public:
    CProcessDef(const CProcessDef&) = default;
    CProcessDef& operator=(const CProcessDef&) = default;
    ~CProcessDef() = default;

private:
    friend class CWorkFlowModel;
    explicit CProcessDef(CString name) : CModelElement(name) {}
};

class CStaff : public CModelElement {
public:
    CStaff(const CStaff&) = default;
    CStaff& operator=(const CStaff&) = default;
    ~CStaff() = default;

private:
    friend class CWorkFlowModel;
    explicit CStaff(CString name) : CModelElement(name) {}
};

class CStructureMember : public CModelElement {
public:
    CStructureMember(const CStructureMember&) = default;
    CStructureMember& operator=(const CStructureMember&) = default;
    ~CStructureMember() = default;

    char getType() const { return type_; }
    void setType(char v) { type_ = v; }
    bool getArrayFlag() const { return arrayFlag_; }
    void setArrayFlag(bool v) { arrayFlag_ = v; }
    int32_t getArraySize() const { return arraySize_; }
    // Does not touch the array flag: the two are set separately, and a new member has the flag off
    // and size 0.
    void setArraySize(int32_t v) { arraySize_ = v; }

private:
    friend class CStructure;
    explicit CStructureMember(CString name) : CModelElement(name) {}

    char type_ = 0;
    bool arrayFlag_ = false;
    int32_t arraySize_ = 0;
};

class CStructure : public CModelElement {
public:
    // The structure owns its members through the list, so it cannot be copied, while the plain
    // elements above can.
    CStructure(const CStructure&) = delete;
    CStructure& operator=(const CStructure&) = delete;

    CStructureMember* addMember(CString name);
    CStructureMember* findMember(CString name) const { return members_.find(name); }
    bool deleteMember(CString name) { return members_.remove(name); }
    // Removes by the member's name from this structure's list, so the pointer must come from this
    // structure; null gives false.
    bool deleteMember(CStructureMember* member) { return member != nullptr && members_.remove(member->getName()); }

private:
    friend class CWorkFlowModel;
    friend class KvlNamedList<CStructure>;
    explicit CStructure(CString name) : CModelElement(name) {}
    // Private, so only the model and its list, both friends, can destroy a structure.
    ~CStructure() = default;

    KvlNamedList<CStructureMember> members_;
};

class CWorkFlowModel {
public:
    CWorkFlowModel();
    virtual ~CWorkFlowModel();
    CWorkFlowModel(const CWorkFlowModel&) = delete;
    CWorkFlowModel& operator=(const CWorkFlowModel&) = delete;

    CString getCodePage() const { return codePage_; }
    void setCodePage(CString v) { codePage_ = v; }
    CString getVersion() const { return version_; }
    void setVersion(CString v) { version_ = v; }
    // Set from construction to destruction of the model, so callers need no null check; the model
    // keeps ownership.
    CTopologyMgr* getTopologyMgr() const { return topology_; }

    CProcessDef* addProcessDef(CString name);
    CProcessDef* findProcessDef(CString name) const { return processes_.find(name); }
    bool deleteProcessDef(CString name) { return processes_.remove(name); }
    // As with the other deletes by pointer, only the name is used for the lookup, and the pointer
    // is dead once this returns true.
    bool deleteProcessDef(CProcessDef* e) { return e != nullptr && processes_.remove(e->getName()); }

    CStructure* addStructure(CString name);
    CStructure* findStructure(CString name) const { return structures_.find(name); }
    bool deleteStructure(CString name) { return structures_.remove(name); }
    bool deleteStructure(CStructure* e) { return e != nullptr && structures_.remove(e->getName()); }

    CProgram* addProgram(CString name);
    CProgram* findProgram(CString name) const { return programs_.find(name); }
    bool deleteProgram(CString name) { return programs_.remove(name); }
    bool deleteProgram(CProgram* e) { return e != nullptr && programs_.remove(e->getName()); }

    CStaff* addStaff(CString name);
    CStaff* findStaff(CString name) const { return staff_.find(name); }
    bool deleteStaff(CString name) { return staff_.remove(name); }
    bool deleteStaff(CStaff* e) { return e != nullptr && staff_.remove(e->getName()); }

private:
    CString codePage_;
    CString version_;
    // Owned, and deleted by hand in the destructor: the manager's destructor is protected and the
    // model is its friend, which the default deleter of std::unique_ptr is not.
    CTopologyMgr* topology_;
    KvlNamedList<CProcessDef> processes_;
    KvlNamedList<CStructure> structures_;
    KvlNamedList<CProgram> programs_;
    KvlNamedList<CStaff> staff_;
};
