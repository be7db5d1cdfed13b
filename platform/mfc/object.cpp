// CObject, run-time class records and the list of serialisable classes by name. The list is filled
// while the libraries load (static initialisers of IMPLEMENT_SERIAL) and lives for the process.
#include "platform/mfc/object.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// Function-local, so the map is built on its first use: registrations run from static initialisers
// of other sources, whose order against this one is not fixed.
std::map<std::string, CRuntimeClass*>& serialClasses() {
    static std::map<std::string, CRuntimeClass*> classes;
    return classes;
}

// Base getter for CObject's own record; its null ends the walk in IsDerivedFrom.
CRuntimeClass* objectBaseRecord() { return nullptr; }

}  // namespace

void AfxRegisterSerialClass(CRuntimeClass* runtimeClass) {
    if (runtimeClass && runtimeClass->m_lpszClassName) serialClasses().emplace(runtimeClass->m_lpszClassName, runtimeClass);
}

CRuntimeClass* CRuntimeClass::FromName(const char* className) {
    // Building the std::string key from a null pointer would be undefined.
    if (!className) return nullptr;
    auto it = serialClasses().find(className);
    return it == serialClasses().end() ? nullptr : it->second;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // Starts at the record itself, so a class counts as derived from itself. Records are compared
    // by address, not by name, and a null base gives FALSE.
    for (const CRuntimeClass* c = this; c; c = c->GetBaseClass()) {
        if (c == base) return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CObject::GetThisClass() {
    static CRuntimeClass record{"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, &objectBaseRecord};
    return &record;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return CObject::GetThisClass(); }

void CObject::Serialize(CArchive&) {}

void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
    // The virtual call starts the walk at the most derived class that declares a record.
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }
