// The four exchanges of a structure model with a UML model: with a model file of the UML modeller
// (through the model library) and with a model of the outside modelling tool (through its
// automation server). Each does its whole work in its constructor and ends in its destructor; the
// entry point deletes it at once.
#pragma once

#include "libs/umlbridges/struct_model.h"
#include "shared/bridgekit/tool_calls.h"

class CMModel;
class CMCategory;
class CMClass;

class CStructExchange {
public:
    explicit CStructExchange(CStructModel* model) : m_pModel(model) {}
    virtual ~CStructExchange();

protected:
    void HoldProgress();
    void ReleaseProgress();
    void ShowPhase(const char* text);
    void ShowStep(const CString& text);
    void ShowRange(int upper);

    CStructModel* m_pModel;
    bool m_holdsProgress = false;
};

class CKmdStructExport : public CStructExchange {
public:
    CKmdStructExport(CString file, CStructModel* model);
    ~CKmdStructExport() override;

private:
    void ExportClasses();
    void ExportAssociations();
    CMClass* FindClass(const CString& name) const;

    CMModel* m_pUmlModel = nullptr;
    CMCategory* m_pRoot = nullptr;
    CString m_file;
};

class CKmdStructImport : public CStructExchange {
public:
    CKmdStructImport(CString file, CStructModel* model);
    ~CKmdStructImport() override;

private:
    void ImportClasses();
    void ImportAssociations();

    CMModel* m_pUmlModel = nullptr;
    CMCategory* m_pRoot = nullptr;
};

class CMirrowStructExport : public CStructExchange {
public:
    CMirrowStructExport(CString file, CStructModel* model);
    ~CMirrowStructExport() override;

private:
    void ExportClasses();
    void ExportAssociations();
    ToolObject GetClassDiagram();
    ToolObject FindToolClass(const CString& name);

    CString m_file;
    ToolObject m_app;
    ToolObject m_toolModel;
    ToolObject m_rootCategory;
    bool m_completed = false;
};

class CMirrowStructImport : public CStructExchange {
public:
    CMirrowStructImport(CString file, CStructModel* model);
    ~CMirrowStructImport() override;

private:
    void ImportClasses();
    void ImportAssociations();

    ToolObject m_app;
    ToolObject m_toolModel;
    ToolObject m_rootCategory;
};
