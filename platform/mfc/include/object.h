// CObject and its run-time class records: the class name, schema number, base record and creator
// that kind tests, dynamic creation and the archive's object tags rely on. Records of classes
// declared serialisable are filed by name when their library loads, so an archive written by one
// library can create the objects in another.
//
// In a class:      DECLARE_SERIAL(CNode)            (or DECLARE_DYNAMIC / DECLARE_DYNCREATE)
// In its source:   IMPLEMENT_SERIAL(CNode, CObject, 10)
// The base named in IMPLEMENT_* is the one the record reports; it need not be the C++ base.
#pragma once

#include "platform/win32/types.h"

class CObject;
class CArchive;

// Diagnostics are not kept: the dump context takes nothing.
class CDumpContext {};

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // A new object of the class; null when the class has no creator.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass ? m_pfnGetBaseClass() : nullptr; }

    // The serialisable class filed under this name; null when none is.
    static CRuntimeClass* FromName(const char* className);
};

// Files a serialisable class by name (done by IMPLEMENT_SERIAL). The first record of a name stays.
void AfxRegisterSerialClass(CRuntimeClass* runtimeClass);

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext& dc) const;

    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
    BOOL IsSerializable() const;

    static CRuntimeClass* GetThisClass();

protected:
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                     \
public:                                                 \
    static CRuntimeClass* GetThisClass();               \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define PROCYRA_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, creator)                        \
    CRuntimeClass* class_name::GetThisClass() {                                                            \
        static CRuntimeClass record{#class_name, static_cast<int>(sizeof(class_name)), schema, creator,    \
                                    &base_class_name::GetThisClass};                                       \
        return &record;                                                                                    \
    }                                                                                                      \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    PROCYRA_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                   \
    CObject* class_name::CreateObject() { return new class_name; }                         \
    PROCYRA_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

#define PROCYRA_CONCAT_INNER(a, b) a##b
#define PROCYRA_CONCAT(a, b) PROCYRA_CONCAT_INNER(a, b)

#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                     \
    CObject* class_name::CreateObject() { return new class_name; }                                \
    PROCYRA_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, &class_name::CreateObject) \
    [[maybe_unused]] static const bool PROCYRA_CONCAT(kSerialClassFiled_, class_name) =          \
        (AfxRegisterSerialClass(class_name::GetThisClass()), true);
