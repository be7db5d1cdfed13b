// The topology's lists and qualified names. A program activity names its execution server by the
// server's qualified name, so only the server's own system and that system's group take part.
#include "libs/wfmodel/topology.h"

#include <algorithm>
#include <cstring>

namespace {

// The queue names come from padded dialog fields; their blanks are no part of the name.
CString WithoutOuterBlanks(const char* text) {
    CString trimmed(text != nullptr ? text : "");
    trimmed.TrimLeft(' ');
    trimmed.TrimRight(' ');
    return trimmed;
}

void CopyCut(const CString& text, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    const size_t n = std::min(static_cast<size_t>(text.GetLength()), size - 1);
    std::memcpy(buffer, static_cast<const char*>(text), n);
    buffer[n] = 0;
}

}  // namespace

void CServer::setPhysicalQueue(const char* name) { physicalQueue_ = WithoutOuterBlanks(name); }

void CServer::setQueueManager(const char* name) { queueManager_ = WithoutOuterBlanks(name); }

CString CServer::getFullName() const {
    if (system_ == nullptr) return "";
    return "'" + getName() + "." + system_->getFullName() + "'";
}

void CServer::getFullName(char* buffer, size_t size) const { CopyCut(getFullName(), buffer, size); }

CServer* CSystem::addServer(SERVER_TYPE type, CString name) {
    return servers_.add(name, [&] { return new CServer(this, type, name); });
}

CString CSystem::getFullName() const {
    if (parent_ == nullptr) return "";
    return getName() + "." + parent_->getName();
}

void CSystem::getFullName(char* buffer, size_t size) const { CopyCut(getFullName(), buffer, size); }

CSystemGroup* CSystemGroup::addSystemGroup(CString name) {
    return groups_.add(name, [&] { return new CSystemGroup(domain_, this, name); });
}

CSystem* CSystemGroup::addSystem(CString name) {
    return systems_.add(name, [&] { return new CSystem(this, name); });
}

CSystemGroup* CDomain::addSystemGroup(CString name) {
    return groups_.add(name, [&] { return new CSystemGroup(this, nullptr, name); });
}

CDomain* CTopologyMgr::addDomain(CString name) {
    return domains_.add(name, [&] { return new CDomain(this, name); });
}

CAgent* CTopologyMgr::addAgent(CString name) {
    return agents_.add(name, [&] { return new CAgent(this, name); });
}
