// The engine settings of a group node (domain, system group, system): seven settings objects and
// one setting per server kind. A settings object whose inherited flag is 1 is taken from the node
// above and not written; with 0 the node defines it. Every field starts at zero or empty and every
// time value reset (not valid); users set what the writer reads before they clear a flag.
#pragma once

#include "libs/wfmodel/model_element.h"
#include "libs/wfmodel/time_values.h"

#include <cstdint>
#include <vector>

// The values are the codes that each server class returns from getType and that the group node
// switches on. The last one has no settings class here, so looking it up, adding it or removing it
// finds or changes nothing.
enum SERVER_TYPE : int32_t {
    EXECUTION_SERVER = 0,
    CLEANUP_SERVER = 1,
    PROG_EXEC_SERVER = 2,
    SCHEDULING_SERVER = 3,
    USER_DEF_PROG_EXEC_SERVER = 4,
};

// Named ahead of its definition, which comes last because its inline getters and its list use the
// settings classes. Those classes name it as a friend so that it can construct them.
class CGroupNode;

// The inherited flag that every settings object carries.
class CGNSInheritance {
public:
    // Changes the flag alone and leaves the fields as they are, so values set earlier are still
    // there if the flag is cleared again.
    void setInhertedFlag() { inherited_ = 1; }
    void reSetInhertedFlag() { inherited_ = 0; }
    // The result is the number 0 or 1 held in a char, not the character '0' or '1'; compare it
    // with a number.
    char getInhertedFlag() const { return inherited_; }

private:
    // A newly made settings object therefore counts as defined by the node itself until
    // setInhertedFlag is called.
    char inherited_ = 0;
};

// Copying is public while the default constructor is private: a first object can come only from
// the group node, but its contents can be carried over to another node's object by assignment.
class CGNSOperation : public CGNSInheritance {
public:
    CGNSOperation(const CGNSOperation&) = default;
    // Assignment is memberwise and includes the base class, so the inherited flag is taken over
    // together with the values. Set the flag again afterwards if the target should keep its own.
    CGNSOperation& operator=(const CGNSOperation&) = default;

    CTimePeriod getClientMsgExpTime() const { return clientMsgExpTime_; }
    // The setters in these classes store what they are given without a range check, so the caller
    // has to pass a value that suits the field.
    void setClientMsgExpTime(CTimePeriod v) { clientMsgExpTime_ = v; }
    CTimePeriod getMsgRetainPeriod() const { return msgRetainPeriod_; }
    void setMsgRetainPeriod(CTimePeriod v) { msgRetainPeriod_ = v; }
    CTimePeriod getErrReainPeriod() const { return errRetainPeriod_; }
    void setErrReainPeriod(CTimePeriod v) { errRetainPeriod_ = v; }
    CTimeInterval getMsgLayerReffreshhInterval() const { return msgLayerRefreshInterval_; }
    void setMsgLayerReffreshhInterval(CTimeInterval v) { msgLayerRefreshInterval_ = v; }
    CTimeInterval getCheckIntervalOthers() const { return checkIntervalOthers_; }
    void setCheckIntervalOthers(CTimeInterval v) { checkIntervalOthers_ = v; }
    CTimeInterval getResponseWaitTime() const { return responseWaitTime_; }
    void setResponseWaitTime(CTimeInterval v) { responseWaitTime_ = v; }
    CString getSystemQualifier() const { return systemQualifier_; }
    void setSystemQualifier(CString v) { systemQualifier_ = v; }
    // 1 optimistic, 2 persistent, 3 robust.
    char getOperationMode() const { return operationMode_; }
    // The listed codes start at 1, so the initial 0 is none of them; a mode has to be chosen
    // before the settings are used as the node's own.
    void setOperationMode(char v) { operationMode_ = v; }
    int32_t getMaxQryMsgSize() const { return maxQryMsgSize_; }
    void setMaxQryMsgSize(int32_t v) { maxQryMsgSize_ = v; }
    // 0 none, 1 through the workload manager.
    char getExternalRestart() const { return externalRestart_; }
    // Does not touch the context string: going back from 1 to 0 leaves the old context in place,
    // and setting 1 does not supply one.
    void setExternalRestart(char v) { externalRestart_ = v; }
    CString getExternalRestartConntext() const { return externalRestartContext_; }
    void setExternalRestartConntext(CString v) { externalRestartContext_ = v; }
    int32_t getRetry() const { return retry_; }
    void setRetry(int32_t v) { retry_ = v; }

private:
    // Lets the group node reach the private constructor, so that other code cannot make a blank
    // object that belongs to no node.
    friend class CGroupNode;
    CGNSOperation() = default;

    // The members of class type have no initializer because their own default constructors run.
    // The plain char and int32_t members need the explicit 0, without which they would hold
    // indeterminate values.
    CTimePeriod clientMsgExpTime_;
    CTimePeriod msgRetainPeriod_;
    CTimePeriod errRetainPeriod_;
    CTimeInterval msgLayerRefreshInterval_;
    CTimeInterval checkIntervalOthers_;
    CTimeInterval responseWaitTime_;
    CString systemQualifier_;
    char operationMode_ = 0;
    int32_t maxQryMsgSize_ = 0;
    char externalRestart_ = 0;
    CString externalRestartContext_;
    int32_t retry_ = 0;
};

// Made once by the group node and kept for the node's whole life; callers change it in place
// through the node's getter.
class CGNSSession : public CGNSInheritance {
public:
    CGNSSession(const CGNSSession&) = default;
    CGNSSession& operator=(const CGNSSession&) = default;

    CTimePeriod getExpTime() const { return expTime_; }
    void setExpTime(CTimePeriod v) { expTime_ = v; }
    CTimeInterval getExpCheckInterval() const { return expCheckInterval_; }
    // Kept apart from the expiry time itself: changing one leaves the other as it was, and the two
    // are not compared.
    void setExpCheckInterval(CTimeInterval v) { expCheckInterval_ = v; }
    char getUnifiedLogOns() const { return unifiedLogOns_; }
    void setUnifiedLogOns(char v) { unifiedLogOns_ = v; }
    int32_t getMaxInvalidLogOns() const { return maxInvalidLogOns_; }
    // The count and the block time are independent fields, so a caller that changes one should
    // decide on the other too.
    void setMaxInvalidLogOns(int32_t v) { maxInvalidLogOns_ = v; }
    CTimeInterval getLogOnBlockTime() const { return logOnBlockTime_; }
    void setLogOnnBlockTime(CTimeInterval v) { logOnBlockTime_ = v; }

private:
    friend class CGroupNode;
    CGNSSession() = default;

    CTimePeriod expTime_;
    CTimeInterval expCheckInterval_;
    char unifiedLogOns_ = 0;
    int32_t maxInvalidLogOns_ = 0;
    CTimeInterval logOnBlockTime_;
};

// CGNSProgExecSerContext has fields with the same names for the load mode, the library count and
// the task count. They are separate storage: a change here does not reach the server setting, nor
// the other way round.
class CGNSDefProgExecAgent : public CGNSInheritance {
public:
    CGNSDefProgExecAgent(const CGNSDefProgExecAgent&) = default;
    CGNSDefProgExecAgent& operator=(const CGNSDefProgExecAgent&) = default;

    // 0 no, 1 limited, 2 unlimited.
    char getDLLLoadMode() const { return dllLoadMode_; }
    // Stores the mode only. Moving from 1 to 2, for example, leaves maxDllLoaded_ at its old
    // number, which is there again when the mode returns to 1.
    void setDLLLoadMode(char v) { dllLoadMode_ = v; }
    int32_t getMaxDLLLoaded() const { return maxDllLoaded_; }
    void setMaxDLLLoaded(int32_t v) { maxDllLoaded_ = v; }
    int32_t getMaxTasksStarted() const { return maxTasksStarted_; }
    void setMaxTasksStarted(int32_t v) { maxTasksStarted_ = v; }

private:
    friend class CGroupNode;
    CGNSDefProgExecAgent() = default;

    // The initial 0 is a listed code, so an untouched object already reads as "no" and cannot be
    // told from one where that was chosen.
    char dllLoadMode_ = 0;
    int32_t maxDllLoaded_ = 0;
    int32_t maxTasksStarted_ = 0;
};

class CGNSDefActivity : public CGNSInheritance {
public:
    CGNSDefActivity(const CGNSDefActivity&) = default;
    CGNSDefActivity& operator=(const CGNSDefActivity&) = default;

    // Blank-separated audit event numbers (five digits each).
    CString getAuditFilter() const { return auditFilter_; }
    // Takes a plain character pointer, unlike the CString setters of the other settings classes.
    // It replaces the whole list: to add 23456 to a filter that holds 12345, pass "12345 23456".
    void setAuditFilter(const char* v) { auditFilter_ = v; }
    CString getAuditDrennFilter() const { return auditDrennFilter_; }
    // A second list, stored separately; setting one filter does not change the other.
    void setAuditDrennFilter(const char* v) { auditDrennFilter_ = v; }
    char getCheckout() const { return checkout_; }
    void setCheckout(char v) { checkout_ = v; }
    char getIncludeProcAss() const { return includeProcAss_; }
    void setIncludeProcAss(char v) { includeProcAss_ = v; }
    char getPreferLocalUser() const { return preferLocalUser_; }
    void setPreferLocalUser(char v) { preferLocalUser_ = v; }
    char getPreferNonAbsent() const { return preferNonAbsent_; }
    void setPreferNonAbsent(char v) { preferNonAbsent_ = v; }
    char getSelectLeastWorkLoad() const { return selectLeastWorkLoad_; }
    void setSelectLeastWorkLoad(char v) { selectLeastWorkLoad_ = v; }
    char getSubstitution() const { return substitution_; }
    void setSubstitution(char v) { substitution_ = v; }
    char getNotificationSubstitution() const { return notificationSubstitution_; }
    void setNotificationSubstitution(char v) { notificationSubstitution_ = v; }
    char getDuplicateNotification() const { return duplicateNotification_; }
    void setDuplicateNotification(char v) { duplicateNotification_ = v; }

private:
    friend class CGroupNode;
    CGNSDefActivity() = default;

    CString auditFilter_;
    CString auditDrennFilter_;
    // Eight independent switches. The class does not enforce a relation between them, so turning
    // one on never turns another off.
    char checkout_ = 0;
    char includeProcAss_ = 0;
    char preferLocalUser_ = 0;
    char preferNonAbsent_ = 0;
    char selectLeastWorkLoad_ = 0;
    char substitution_ = 0;
    char notificationSubstitution_ = 0;
    char duplicateNotification_ = 0;
};

// All the fields are small codes or switches that start at 0, and assigning one object to another
// replaces the eight of them together with the inherited flag.
class CGNSDefProg : public CGNSInheritance {
public:
    CGNSDefProg(const CGNSDefProg&) = default;
    CGNSDefProg& operator=(const CGNSDefProg&) = default;

    char getFencedMode() const { return fencedMode_; }
    void setFencedMode(char v) { fencedMode_ = v; }
    char getKeepLoaded() const { return keepLoaded_; }
    void setKeepLoaded(char v) { keepLoaded_ = v; }
    // 0 normal, 1 safe.
    char getExecMode() const { return execMode_; }
    // The codes match those of supportMode_ in CGNSProgExecSerContext, so keep the two in step
    // when a code is added.
    void setExecMode(char v) { execMode_ = v; }
    // 0 agent, 1 starter.
    char getExecUser() const { return execUser_; }
    // Code 1 means something else in userSupport_ of CGNSProgExecSerContext, where it stands for
    // the program; do not pass a value from one to the other unconverted.
    void setExecUser(char v) { execUser_ = v; }
    char getInputContAccess() const { return inputContAccess_; }
    void setInputContAccess(char v) { inputContAccess_ = v; }
    char getOutputContAccess() const { return outputContAccess_; }
    void setOutputContAccess(char v) { outputContAccess_ = v; }
    char getDLLV2Comp() const { return dllV2Comp_; }
    void setDLLV2Comp(char v) { dllV2Comp_ = v; }
    char getTrusted() const { return trusted_; }
    void setTrusted(char v) { trusted_ = v; }

private:
    friend class CGroupNode;
    CGNSDefProg() = default;

    char fencedMode_ = 0;
    char keepLoaded_ = 0;
    char execMode_ = 0;
    char execUser_ = 0;
    char inputContAccess_ = 0;
    char outputContAccess_ = 0;
    char dllV2Comp_ = 0;
    char trusted_ = 0;
};

// Holds one switch beside the inherited flag, but is a class of its own so that import defaults
// can be inherited separately from the other groups of settings.
class CGNSDefImport : public CGNSInheritance {
public:
    CGNSDefImport(const CGNSDefImport&) = default;
    CGNSDefImport& operator=(const CGNSDefImport&) = default;

    char getOverwrite() const { return overwrite_; }
    void setOverwrite(char v) { overwrite_ = v; }

private:
    friend class CGroupNode;
    CGNSDefImport() = default;

    char overwrite_ = 0;
};

// Mixes three forms of value: codes where one number is one choice, time periods, and a bit set in
// which numbers are combined.
class CGNSDefProcess : public CGNSInheritance {
public:
    CGNSDefProcess(const CGNSDefProcess&) = default;
    CGNSDefProcess& operator=(const CGNSDefProcess&) = default;

    // 0 none, 1 full, 2 condensed, 3 filter; the same codes for the messaging audit.
    char getAudit() const { return audit_; }
    // Sets the mode only. The event lists are kept in CGNSDefActivity and have to be set there.
    void setAudit(char v) { audit_ = v; }
    char getAuditDrenn() const { return auditDrenn_; }
    // Independent of audit_: with audit_ at 1 this can stay at 0, and each has to be set on its
    // own.
    void setAuditDrenn(char v) { auditDrenn_ = v; }
    // 0 run, 1 hold.
    char getNotificationMode() const { return notificationMode_; }
    void setNotificationMode(char v) { notificationMode_ = v; }
    // 0 pull, 1 push.
    char getRefreshPolicy() const { return refreshPolicy_; }
    void setRefreshPolicy(char v) { refreshPolicy_ = v; }
    CTimePeriod getKeepWorkItems() const { return keepWorkItems_; }
    void setKeepWorkItems(CTimePeriod v) { keepWorkItems_ = v; }
    CTimePeriod getKeepProcesses() const { return keepProcesses_; }
    void setKeepProcesses(CTimePeriod v) { keepProcesses_ = v; }
    // A bit set: 1 staff, 2 notification, 4 administration, 8 control (0 none, 15 full).
    char getAutonomy() const { return autonomy_; }
    // Replaces the whole set. Staff with administration is 1 | 4 = 5; to add control, read the
    // value and store 5 | 8 = 13. Passing 8 alone would drop the other two. A right is tested with
    // a mask: 13 & 2 is 0, so notification is not included.
    void setAutonomy(char v) { autonomy_ = v; }

private:
    friend class CGroupNode;
    CGNSDefProcess() = default;

    // The initial zeros are listed codes: no audit, run, pull and no autonomy. The two time
    // periods, in contrast, have to be set before they mean something.
    char audit_ = 0;
    char auditDrenn_ = 0;
    char notificationMode_ = 0;
    char refreshPolicy_ = 0;
    CTimePeriod keepWorkItems_;
    CTimePeriod keepProcesses_;
    char autonomy_ = 0;
};

// Autonomy as separate flags; nothing makes one, the process defaults keep autonomy as a bit set.
class CAutonomy {
public:
    CAutonomy(const CAutonomy&) = default;
    CAutonomy& operator=(const CAutonomy&) = default;

    bool getFull() const { return full_; }
    void setFull(bool v) { full_ = v; }
    bool getNone() const { return none_; }
    void setNone(bool v) { none_ = v; }
    bool getStaff() const { return staff_; }
    void setStaff(bool v) { staff_ = v; }
    bool getNotification() const { return notification_; }
    void setNotification(bool v) { notification_ = v; }
    bool getAdministration() const { return administration_; }
    void setAdministration(bool v) { administration_ = v; }
    bool getControl() const { return control_; }
    void setControl(bool v) { control_ = v; }

private:
    CAutonomy() = default;

    bool full_ = false;
    bool none_ = false;
    bool staff_ = false;
    bool notification_ = false;
    bool administration_ = false;
    bool control_ = false;
};

// The settings of one server kind of a node. Destroyed through their own class (the group node
// does it by the kind), as nothing else owns them.
class CGNSServer : public CGNSInheritance {
public:
    // Each concrete class returns a constant, so the kind of an object cannot change during its
    // life. The group node relies on this twice: to find a setting and to choose the class to
    // delete it as.
    virtual SERVER_TYPE getType() const = 0;

protected:
    CGNSServer() = default;
    CGNSServer(const CGNSServer&) = default;
    // Protected so that two settings cannot be assigned through base references, which would copy
    // the inherited flag alone and leave the fields of the concrete class behind.
    CGNSServer& operator=(const CGNSServer&) = default;
    // Protected and not virtual: deleting through a CGNSServer pointer does not compile in outside
    // code, which forces the cast to the concrete class first.
    ~CGNSServer() = default;
};

// Being final matters for destruction: the object behind a setting of this kind is exactly this
// class, never a further derived one, so deleting it as this class runs the right destructor.
class CGNSExecServerContxt final : public CGNSServer {
public:
    // A copy made with this constructor is not in a node's list and belongs to whoever made it.
    CGNSExecServerContxt(const CGNSExecServerContxt&) = default;
    CGNSExecServerContxt& operator=(const CGNSExecServerContxt&) = default;
    // Public, unlike the one in the base, so that the group node's delete and the end of a
    // caller's own copy can both reach it.
    ~CGNSExecServerContxt() = default;
    // Must agree with the cases in addGNServerSetting and DestroyServerSetting. With a different
    // constant the object would be found under the wrong kind and deleted as the wrong class.
    SERVER_TYPE getType() const override { return EXECUTION_SERVER; }

    char getImmediateCleanUp() const { return immediateCleanUp_; }
    void setImmediateCleanUp(char v) { immediateCleanUp_ = v; }
    int32_t getNaviTransThreshold() const { return naviTransThreshold_; }
    void setNaviTransThreshold(int32_t v) { naviTransThreshold_ = v; }
    CTimeInterval getCheckInterval() const { return checkInterval_; }
    void setCheckInterval(CTimeInterval v) { checkInterval_ = v; }
    int32_t getNoOfInstances() const { return noOfInstances_; }
    void setNoOfInstances(int32_t v) { noOfInstances_ = v; }
    // 0 none, 1 through the workload manager.
    char getExternalControl() const { return externalControl_; }
    // As with the external restart of CGNSOperation, the code and the context string are stored
    // independently; set the context along with code 1.
    void setExternalControl(char v) { externalControl_ = v; }
    CString getExtControlContext() const { return extControlContext_; }
    void setExtControlContext(CString v) { extControlContext_ = v; }
    CTimeEvent getStartTime() const { return startTime_; }
    // Start and stop are set one at a time and not checked against each other, so their order is
    // up to the caller.
    void setStartTime(CTimeEvent v) { startTime_ = v; }
    CTimeEvent getStopTime() const { return stopTime_; }
    void setStopTime(CTimeEvent v) { stopTime_ = v; }

private:
    friend class CGroupNode;
    // Reached through addGNServerSetting, which also puts the new object in the node's list; that
    // is what ties its lifetime to the node.
    CGNSExecServerContxt() = default;

    char immediateCleanUp_ = 0;
    int32_t naviTransThreshold_ = 0;
    CTimeInterval checkInterval_;
    int32_t noOfInstances_ = 0;
    char externalControl_ = 0;
    CString extControlContext_;
    CTimeEvent startTime_;
    CTimeEvent stopTime_;
};

// Final for the same reason as the execution server setting: it is deleted through a cast to
// exactly this class.
class CGNSCleanUpServerContext final : public CGNSServer {
public:
    CGNSCleanUpServerContext(const CGNSCleanUpServerContext&) = default;
    CGNSCleanUpServerContext& operator=(const CGNSCleanUpServerContext&) = default;
    ~CGNSCleanUpServerContext() = default;
    SERVER_TYPE getType() const override { return CLEANUP_SERVER; }

    CTimeInterval getCleanUpTime() const { return cleanUpTime_; }
    // The time and the delay have the same type, so the compiler does not notice if the two are
    // swapped.
    void setCleanUpTime(CTimeInterval v) { cleanUpTime_ = v; }
    CTimeInterval getCleanUpDelay() const { return cleanUpDelay_; }
    void setCleanUpDelay(CTimeInterval v) { cleanUpDelay_ = v; }
    // 0 immediate, 1 deferred to the start and stop times, 2 deferred.
    char getStartMode() const { return startMode_; }
    // Code 1 depends on the start and stop times, which begin as not valid, so set both when
    // choosing it. Going back to 0 leaves them stored.
    void setStartMode(char v) { startMode_ = v; }
    CTimeEvent getStartTime() const { return startTime_; }
    void setStartTime(CTimeEvent v) { startTime_ = v; }
    CTimeEvent getStopTime() const { return stopTime_; }
    void setStopTime(CTimeEvent v) { stopTime_ = v; }
    CTimeInterval getCheckInterval() const { return checkInterval_; }
    void setCheckInterval(CTimeInterval v) { checkInterval_ = v; }

private:
    friend class CGroupNode;
    CGNSCleanUpServerContext() = default;

    CTimeInterval cleanUpTime_;
    CTimeInterval cleanUpDelay_;
    // Begins as immediate, since 0 is a listed code here.
    char startMode_ = 0;
    CTimeEvent startTime_;
    CTimeEvent stopTime_;
    CTimeInterval checkInterval_;
};

// The setting with the largest number of fields. Several are named like those of
// CGNSDefProgExecAgent or CGNSExecServerContxt, but each object keeps its own values and its own
// inherited flag.
class CGNSProgExecSerContext final : public CGNSServer {
public:
    CGNSProgExecSerContext(const CGNSProgExecSerContext&) = default;
    CGNSProgExecSerContext& operator=(const CGNSProgExecSerContext&) = default;
    ~CGNSProgExecSerContext() = default;
    SERVER_TYPE getType() const override { return PROG_EXEC_SERVER; }

    char getAtachMode() const { return attachMode_; }
    void setAtachMode(char v) { attachMode_ = v; }
    CTimeInterval getCheckInterval() const { return checkInterval_; }
    void setCheckInterval(CTimeInterval v) { checkInterval_ = v; }
    char getDLLLoadMode() const { return dllLoadMode_; }
    void setDLLLoadMode(char v) { dllLoadMode_ = v; }
    char getExternalControl() const { return externalControl_; }
    // Belongs to this server kind alone; the execution server setting has a separate code and
    // context.
    void setExternalControl(char v) { externalControl_ = v; }
    CString getExternalControlContext() const { return externalControlContext_; }
    void setExternalControlContext(CString v) { externalControlContext_ = v; }
    // A bit set: 1 library (DLL), 2 executable, 4 external.
    char getImplementationSupport() const { return implementationSupport_; }
    // Replaces the whole set: library and external together are 1 | 4 = 5, and all three are 7. To
    // drop the library from 5, store 5 & ~1 = 4. The initial 0 names no kind of implementation.
    void setImplementationSupport(char v) { implementationSupport_ = v; }
    char getInstanceMode() const { return instanceMode_; }
    void setInstanceMode(char v) { instanceMode_ = v; }
    int32_t getMaxDLLLoaded() const { return maxDllLoaded_; }
    // Stored whatever the load mode is; neither setter looks at the other's field.
    void setMaxDLLLoaded(int32_t v) { maxDllLoaded_ = v; }
    int32_t getMaxTasksStarted() const { return maxTasksStarted_; }
    void setMaxTasksStarted(int32_t v) { maxTasksStarted_ = v; }
    int32_t getNoOfInstances() const { return noOfInstances_; }
    void setNoOfInstances(int32_t v) { noOfInstances_ = v; }
    // 1 WIN95, 2 ORVIOS, 3 QUENIX, 4 HPUX, 5 WINNT, 6 MAINVAULT.
    char getPlatform() const { return platform_; }
    // The listed codes run from 1 to 6, so the initial 0 is no platform and one has to be set
    // before the setting is used as the node's own.
    void setPlatform(char v) { platform_ = v; }
    // 0 normal, 1 safe.
    char getSupportMode() const { return supportMode_; }
    void setSupportMode(char v) { supportMode_ = v; }
    char getTaskingMode() const { return taskingMode_; }
    void setTaskingMode(char v) { taskingMode_ = v; }
    // 0 agent, 1 program.
    char getUserSupport() const { return userSupport_; }
    // Only code 0 has the same meaning as in execUser_ of CGNSDefProg; code 1 is the program here
    // and the starter there.
    void setUserSupport(char v) { userSupport_ = v; }

private:
    friend class CGroupNode;
    CGNSProgExecSerContext() = default;

    char attachMode_ = 0;
    CTimeInterval checkInterval_;
    char dllLoadMode_ = 0;
    char externalControl_ = 0;
    CString externalControlContext_;
    char implementationSupport_ = 0;
    char instanceMode_ = 0;
    int32_t maxDllLoaded_ = 0;
    int32_t maxTasksStarted_ = 0;
    int32_t noOfInstances_ = 0;
    char platform_ = 0;
    char supportMode_ = 0;
    char taskingMode_ = 0;
    char userSupport_ = 0;
};

// Like the other server settings it is final and non-virtually destroyed. If it is removed from
// the node and added again, the new object starts blank.
class CGNSSchedSerContext final : public CGNSServer {
public:
    CGNSSchedSerContext(const CGNSSchedSerContext&) = default;
    CGNSSchedSerContext& operator=(const CGNSSchedSerContext&) = default;
    ~CGNSSchedSerContext() = default;
    SERVER_TYPE getType() const override { return SCHEDULING_SERVER; }

    CTimeInterval getNotificationCheckInterval() const { return notificationCheckInterval_; }
    // One of three check intervals in this class, beside those for suspension and the general one.
    // They are separate values, and setting one does not provide a default for the others.
    void setNotificationCheckInterval(CTimeInterval v) { notificationCheckInterval_ = v; }
    CTimeInterval getSuspensionCheckInterval() const { return suspensionCheckInterval_; }
    void setSuspensionCheckInterval(CTimeInterval v) { suspensionCheckInterval_ = v; }
    int32_t getDelNotificationItemsThreshold() const { return delNotificationItemsThreshold_; }
    // The two thresholds, for deleting and for creating notification items, are both plain int32_t
    // and easy to confuse; they are neither linked nor compared.
    void setDelNotificationItemsThreshold(int32_t v) { delNotificationItemsThreshold_ = v; }
    int32_t getCrtNotificationItemsThreshold() const { return crtNotificationItemsThreshold_; }
    void setCrtNotificationItemsThreshold(int32_t v) { crtNotificationItemsThreshold_ = v; }
    // As for the clean-up server.
    char getStartMode() const { return startMode_; }
    // Code 1 again needs both the start and the stop time; those are this object's own, not the
    // ones of the clean-up server.
    void setStartMode(char v) { startMode_ = v; }
    CTimeEvent getStartTime() const { return startTime_; }
    void setStartTime(CTimeEvent v) { startTime_ = v; }
    CTimeEvent getStopTime() const { return stopTime_; }
    void setStopTime(CTimeEvent v) { stopTime_ = v; }
    CTimeInterval getCheckInterval() const { return checkInterval_; }
    void setCheckInterval(CTimeInterval v) { checkInterval_ = v; }

private:
    friend class CGroupNode;
    CGNSSchedSerContext() = default;

    CTimeInterval notificationCheckInterval_;
    CTimeInterval suspensionCheckInterval_;
    int32_t delNotificationItemsThreshold_ = 0;
    int32_t crtNotificationItemsThreshold_ = 0;
    char startMode_ = 0;
    CTimeEvent startTime_;
    CTimeEvent stopTime_;
    CTimeInterval checkInterval_;
};

// A domain, system group or system: a named topology node with the full set of settings, made
// with all of them.
class CGroupNode : public CTopology {
public:
    // The node holds plain owning pointers. A memberwise copy would share them, and the second
    // destructor would delete the same objects again.
    CGroupNode(const CGroupNode&) = delete;
    CGroupNode& operator=(const CGroupNode&) = delete;

    // The settings objects are set in the constructor and not replaced later, so these getters do
    // not return null and their pointers stay good until the node is destroyed. Callers change the
    // object in place and must not delete it. The getters are const, yet the object they give can
    // be modified.
    CGNSDefImport* getGNSDefImport() const { return import_; }
    CGNSOperation* getGNSOperation() const { return operation_; }
    CGNSSession* getGNSSession() const { return session_; }
    CGNSDefActivity* getGNSDefActivity() const { return activity_; }
    CGNSDefProcess* getGNSDefProcess() const { return process_; }
    CGNSDefProgExecAgent* getGNSDefProgExecAgent() const { return progExecAgent_; }
    CGNSDefProg* getGNSDefProg() const { return program_; }

    // The setting of that server kind, null when there is none (always for kind 4).
    CGNSServer* getGNServerSetting(SERVER_TYPE type) const;
    // A new setting of a kind 0 to 3 that the node lacks, appended; null otherwise.
    CGNSServer* addGNServerSetting(SERVER_TYPE type);
    // True if a setting of that kind was found and deleted, false if there was none. Pointers to
    // it obtained earlier are dangling afterwards. Adding the kind again appends it: removing kind
    // 1 from 0, 1, 2, 3 and adding it back gives the order 0, 2, 3, 1.
    bool removeGNServerSetting(SERVER_TYPE type);

protected:
    // Protected, so a node is made only as part of a derived class.
    explicit CGroupNode(CString name);
    // Also protected: code outside the hierarchy cannot delete a node through a CGroupNode
    // pointer.
    ~CGroupNode();

private:
    // Each pointer is owned and deleted in the destructor. A further settings object needs a
    // member here, a new in the constructor and a delete in the destructor.
    CGNSDefImport* import_;
    CGNSOperation* operation_;
    CGNSSession* session_;
    CGNSDefActivity* activity_;
    CGNSDefProcess* process_;
    CGNSDefProgExecAgent* progExecAgent_;
    CGNSDefProg* program_;
    // Owns its elements, which the vector does not delete by itself. It holds at most one entry
    // per kind and so at most four, which is why a linear search is enough.
    std::vector<CGNSServer*> servers_;
};
