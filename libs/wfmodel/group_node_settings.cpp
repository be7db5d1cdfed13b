// A group node's settings: all of them made with the node, server settings added and removed by
// kind, everything destroyed with the node.
#include "libs/wfmodel/group_node_settings.h"

namespace {

// Server settings have no virtual destructor: each is destroyed as the class its kind names.
void DestroyServerSetting(CGNSServer* setting) {
    // The kind comes from the virtual getType, so it must be read while the object still exists. A
    // new server class needs a case here as well as in addGNServerSetting, or its objects would
    // fall to default and not be deleted.
    switch (setting->getType()) {
    case EXECUTION_SERVER: delete static_cast<CGNSExecServerContxt*>(setting); break;
    case CLEANUP_SERVER: delete static_cast<CGNSCleanUpServerContext*>(setting); break;
    case PROG_EXEC_SERVER: delete static_cast<CGNSProgExecSerContext*>(setting); break;
    case SCHEDULING_SERVER: delete static_cast<CGNSSchedSerContext*>(setting); break;
    default: break;
    }
}

}  // namespace

CGroupNode::CGroupNode(CString name)
    : CTopology(name),
      import_(new CGNSDefImport),
      operation_(new CGNSOperation),
      session_(new CGNSSession),
      activity_(new CGNSDefActivity),
      process_(new CGNSDefProcess),
      progExecAgent_(new CGNSDefProgExecAgent),
      program_(new CGNSDefProg) {
    // Leaves servers_ holding kinds 0, 1, 2, 3 in that order. Kind 4 is not listed because
    // addGNServerSetting makes nothing for it.
    for (SERVER_TYPE type : {EXECUTION_SERVER, CLEANUP_SERVER, PROG_EXEC_SERVER, SCHEDULING_SERVER})
        addGNServerSetting(type);
}

CGroupNode::~CGroupNode() {
    delete import_;
    delete operation_;
    delete session_;
    delete activity_;
    delete process_;
    delete progExecAgent_;
    delete program_;
    for (CGNSServer* setting : servers_) DestroyServerSetting(setting);
}

CGNSServer* CGroupNode::getGNServerSetting(SERVER_TYPE type) const {
    for (CGNSServer* setting : servers_)
        if (setting->getType() == type) return setting;
    return nullptr;
}

CGNSServer* CGroupNode::addGNServerSetting(SERVER_TYPE type) {
    // At most one setting per kind: a second request gets null, not the existing object, which
    // getGNServerSetting returns.
    if (getGNServerSetting(type) != nullptr) return nullptr;
    CGNSServer* setting = nullptr;
    switch (type) {
    case EXECUTION_SERVER: setting = new CGNSExecServerContxt; break;
    case CLEANUP_SERVER: setting = new CGNSCleanUpServerContext; break;
    case PROG_EXEC_SERVER: setting = new CGNSProgExecSerContext; break;
    case SCHEDULING_SERVER: setting = new CGNSSchedSerContext; break;
    default: return nullptr;
    }
    // From here the node owns the object; the caller gets a pointer to use, not to delete.
    servers_.push_back(setting);
    return setting;
}

bool CGroupNode::removeGNServerSetting(SERVER_TYPE type) {
    for (auto it = servers_.begin(); it != servers_.end(); ++it) {
        if ((*it)->getType() == type) {
            // The pointer is saved first because erase makes the iterator unusable. Returning at
            // once also keeps the loop from advancing it.
            CGNSServer* setting = *it;
            servers_.erase(it);
            DestroyServerSetting(setting);
            return true;
        }
    }
    return false;
}
