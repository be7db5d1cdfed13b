// Programs of a workflow definition: the applications that activities start, each with at most one
// platform description per platform kind, and the value classes that describe how a program is
// implemented (a library entry point or an executable). The KVL writer does not write programs.
#pragma once

#include "libs/wfmodel/model_element.h"
#include "libs/wfmodel/named_list.h"

#include <cstdint>
#include <vector>

// Describes programs, the platforms they run on and, separately, how they are implemented. A
// CProgram creates, owns and destroys its CPlatform objects, and the kind from this enumeration
// ties the parts together: it selects the class on creation, serves as the search key and selects
// the class again on destruction. Constructors of the concrete platforms are private, so new ones
// come from CProgram::addPlatform. The CImplCode classes stand apart as plain values without links
// to a program.
enum PLATFORM_TYPE : int32_t {
    PF_UNIX = 0,
    PF_UNIX_OTHER = 1,
    PF_WINDOWS = 2,
    PF_WINDOWS_OTHER = 3,
    PF_ORVIOS = 4,
    PF_EXTERNAL = 5,
};

class CProgram;

// A platform description. Platforms have no virtual destructor: the program destroys each as the
// class its kind names.
class CPlatform {
public:
    // The program searches and destroys by this answer, so it must name the real class and must
    // not change during the life of the object.
    virtual PLATFORM_TYPE getPFType() const = 0;
    // The program that was passed on creation, as a plain back pointer: the platform does not own
    // it and must not be used after the program is gone.
    CProgram* getProgram() const { return program_; }

protected:
    explicit CPlatform(CProgram* program) : program_(program) {}
    CPlatform(const CPlatform&) = default;
    CPlatform& operator=(const CPlatform&) = default;
    // Protected, so that a delete through a CPlatform pointer does not compile outside the
    // hierarchy; without a virtual destructor it would miss the members of the derived class.
    ~CPlatform() = default;

private:
    CProgram* program_;
};

// The predefined platforms (the operating systems the engine knows).
class CPFPreDefined : public CPlatform {
protected:
    // The protected constructor keeps this class a mere base, to be made only as part of a
    // concrete platform.
    explicit CPFPreDefined(CProgram* program) : CPlatform(program) {}
    CPFPreDefined(const CPFPreDefined&) = default;
    CPFPreDefined& operator=(const CPFPreDefined&) = default;
    ~CPFPreDefined() = default;
};

// One class serves two kinds, PF_UNIX and PF_UNIX_OTHER. A program can therefore hold two objects
// of this class, told apart by type_ alone.
class CPFUnix final : public CPFPreDefined {
public:
    // A copy takes over the kind and the back pointer but does not enter the program's list, so
    // whoever makes the copy has to look after it.
    CPFUnix(const CPFUnix&) = default;
    CPFUnix& operator=(const CPFUnix&) = default;
    // Public because DestroyPlatform, a free function without friend rights, deletes the object as
    // this class.
    ~CPFUnix() = default;
    PLATFORM_TYPE getPFType() const override { return type_; }

private:
    friend class CProgram;
    // The kind is stored unchecked. The switch in addPlatform sees to it that only the two UNIX
    // kinds arrive here.
    CPFUnix(CProgram* program, PLATFORM_TYPE type) : CPFPreDefined(program), type_(type) {}
    PLATFORM_TYPE type_;
};

// Built like CPFUnix, for PF_WINDOWS and PF_WINDOWS_OTHER; type_ again records which of the two
// was asked for.
class CPFWindows final : public CPFPreDefined {
public:
    CPFWindows(const CPFWindows&) = default;
    CPFWindows& operator=(const CPFWindows&) = default;
    ~CPFWindows() = default;
    PLATFORM_TYPE getPFType() const override { return type_; }

private:
    friend class CProgram;
    CPFWindows(CProgram* program, PLATFORM_TYPE type) : CPFPreDefined(program), type_(type) {}
    PLATFORM_TYPE type_;
};

// A desktop operating system.
class CPFORVIOS final : public CPFPreDefined {
public:
    CPFORVIOS(const CPFORVIOS&) = default;
    CPFORVIOS& operator=(const CPFORVIOS&) = default;
    ~CPFORVIOS() = default;
    // A single kind belongs to this class, so the answer is a constant and the constructor takes
    // no kind.
    PLATFORM_TYPE getPFType() const override { return PF_ORVIOS; }

private:
    friend class CProgram;
    explicit CPFORVIOS(CProgram* program) : CPFPreDefined(program) {}
};

// An external service.
class CPFExernal final : public CPlatform {
public:
    CPFExernal(const CPFExernal&) = default;
    CPFExernal& operator=(const CPFExernal&) = default;
    ~CPFExernal() = default;
    PLATFORM_TYPE getPFType() const override { return PF_EXTERNAL; }

    // The accessors from here on are plain storage: nothing is checked against another setting, so
    // a mapping type can be set while the mapping flag is false.
    CString getService() const { return service_; }
    void setService(CString v) { service_ = v; }
    CString getServiceType() const { return serviceType_; }
    void setServiceType(CString v) { serviceType_ = v; }
    CString getInvocationType() const { return invocationType_; }
    void setInvocationType(CString v) { invocationType_ = v; }
    CString getExecutable() const { return executable_; }
    void setExecutable(CString v) { executable_ = v; }
    CString getExecutableType() const { return executableType_; }
    void setExecutableType(CString v) { executableType_ = v; }
    bool getLocalUser() const { return localUser_; }
    void setLocalUser(bool v) { localUser_ = v; }
    bool getSecurityChecking() const { return securityChecking_; }
    void setSecurityChecking(bool v) { securityChecking_ = v; }
    int32_t getCodePage() const { return codePage_; }
    void setCodePage(int32_t v) { codePage_ = v; }
    CString getDuration() const { return duration_; }
    void setDuration(CString v) { duration_ = v; }
    bool getMapping() const { return mapping_; }
    void setMapping(bool v) { mapping_ = v; }
    CString getMappingType() const { return mappingType_; }
    void setMappingType(CString v) { mappingType_ = v; }
    CString getForwardMapping() const { return forwardMapping_; }
    void setForwardMapping(CString v) { forwardMapping_ = v; }
    CString getBackwardMapping() const { return backwardMapping_; }
    void setBackwardMapping(CString v) { backwardMapping_ = v; }
    CString getForwardMappingParms() const { return forwardMappingParms_; }
    void setForwardMappingParms(CString v) { forwardMappingParms_ = v; }
    CString getBackwardMappingParms() const { return backwardMappingParms_; }
    void setBackwardMappingParms(CString v) { backwardMappingParms_ = v; }

private:
    friend class CProgram;
    // Sets only the back pointer. Texts start empty, flags false and the code page 0, until the
    // setters fill them.
    explicit CPFExernal(CProgram* program) : CPlatform(program) {}

    CString service_;
    CString serviceType_;
    CString invocationType_;
    CString executable_;
    CString executableType_;
    bool localUser_ = false;
    bool securityChecking_ = false;
    int32_t codePage_ = 0;
    CString duration_;
    bool mapping_ = false;
    CString mappingType_;
    CString forwardMapping_;
    CString backwardMapping_;
    CString forwardMappingParms_;
    CString backwardMappingParms_;
};

class CProgram : public CModelElement {
public:
    // Copying is ruled out because platforms_ holds owning raw pointers: two programs with the
    // same list would each delete the platforms, and the back pointers would still name the first
    // program.
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    bool getStrFromAct() const { return strFromAct_; }
    void setStrFromAct(bool v) { strFromAct_ = v; }
    bool getUnAttended() const { return unattended_; }
    void setUnAttended(bool v) { unattended_ = v; }
    // The execution mode and user are raw codes that start at 0; the setters take any char without
    // a range check.
    char getExecutionMode() const { return executionMode_; }
    void setExecutionMode(char v) { executionMode_ = v; }
    char getExecutionUser() const { return executionUser_; }
    void setExecutionUser(char v) { executionUser_ = v; }
    bool getInputContainerAccess() const { return inputContainerAccess_; }
    void setInputContainerAccess(bool v) { inputContainerAccess_ = v; }
    bool getOutputContainerAccess() const { return outputContainerAccess_; }
    void setOutputContainerAccess(bool v) { outputContainerAccess_ = v; }
    CString getIcon() const { return icon_; }
    void setIcon(CString v) { icon_ = v; }
    bool getTrusted() const { return trusted_; }
    void setTrusted(bool v) { trusted_ = v; }

    // A new platform of a kind 0 to 5 that the program lacks, appended; null otherwise.
    CPlatform* addPlatform(PLATFORM_TYPE type);
    // Null when the program has no platform of this kind. The object stays the program's property,
    // so the pointer is good until removePlatform or the end of the program.
    CPlatform* getPlatform(PLATFORM_TYPE type) const;
    // True when a platform was found and destroyed, false when there was none. Pointers obtained
    // earlier for that kind are dangling after a true result.
    bool removePlatform(PLATFORM_TYPE type);

private:
    friend class CWorkFlowModel;
    // The list deletes its elements itself and needs access to the private destructor;
    // CWorkFlowModel, the friend above, can reach the private constructor. Other code can neither
    // make nor delete a program.
    friend class KvlNamedList<CProgram>;
    explicit CProgram(CString name) : CModelElement(name) {}
    ~CProgram();

    bool strFromAct_ = false;
    bool unattended_ = false;
    char executionMode_ = 0;
    char executionUser_ = 0;
    bool inputContainerAccess_ = false;
    bool outputContainerAccess_ = false;
    CString icon_;
    bool trusted_ = false;
    // Owned, in the order of creation. The destructor walks this list and destroys each entry by
    // its kind.
    std::vector<CPlatform*> platforms_;
};

// How a program is implemented: plain values that nothing in the model owns.
class CImplCode {
public:
    // The parameter and file name are common to both implementation forms, which is why they sit
    // in the base.
    CString getParameter() const { return parameter_; }
    void setParameter(CString v) { parameter_ = v; }
    CString getFileName() const { return fileName_; }
    void setFileName(CString v) { fileName_ = v; }

private:
    CString parameter_;
    CString fileName_;
};

// Adds what a library needs beyond its file name. The class can be copied freely, but assigning it
// to a plain CImplCode keeps only the parameter and the file name.
class CCodeDLL : public CImplCode {
public:
    CString getEntryPoint() const { return entryPoint_; }
    void setEntryPoint(CString v) { entryPoint_ = v; }
    bool getFEncodeMode() const { return fEncodeMode_; }
    void setFEncodeMode(bool v) { fEncodeMode_ = v; }
    bool getKeepLoaded() const { return keepLoaded_; }
    void setKeepLoaded(bool v) { keepLoaded_ = v; }
    bool getV2Comp() const { return v2Comp_; }
    void setV2Comp(bool v) { v2Comp_ = v; }

private:
    CString entryPoint_;
    bool fEncodeMode_ = false;
    bool keepLoaded_ = false;
    bool v2Comp_ = false;
};

// The executable counterpart of CCodeDLL. The base has no virtual destructor, so an object made
// with new must be deleted as CCodeEXE, not through a CImplCode pointer.
class CCodeEXE : public CImplCode {
public:
    CString getWorkingDirectory() const { return workingDirectory_; }
    void setWorkingDirectory(CString v) { workingDirectory_ = v; }
    CString getEnvironment() const { return environment_; }
    void setEnvironment(CString v) { environment_ = v; }
    bool getInheritEnv() const { return inheritEnv_; }
    void setInheritEnv(bool v) { inheritEnv_ = v; }
    char getStyle() const { return style_; }
    void setStyle(char v) { style_ = v; }
    bool getStartForeground() const { return startForeground_; }
    void setStartForeground(bool v) { startForeground_ = v; }
    bool getRunInXterm() const { return runInXterm_; }
    void setRunInXterm(bool v) { runInXterm_ = v; }

private:
    CString workingDirectory_;
    CString environment_;
    bool inheritEnv_ = false;
    // A raw code, 0 until set; setStyle stores whatever char it gets.
    char style_ = 0;
    bool startForeground_ = false;
    bool runInXterm_ = false;
};
