// The rule markups: a rule set written and read as Tovex (root "clp") or SRML (root "ruleset").
// Each language is a process-wide object with a list of error texts that grows with every failure
// until a caller clears it; a failed save writes no file, a failed load gives no rule set.
#pragma once

#include "libs/rules/rule_set.h"

#include "platform/mfc/collections.h"

#include <memory>

class CTovexSaver;
class CTovexLoader;
class CSRMLSaver;
class CSRMLLoader;

class CRuleLanguage {
public:
    CRuleLanguage();
    virtual ~CRuleLanguage();
    CRuleLanguage(const CRuleLanguage&) = delete;
    CRuleLanguage& operator=(const CRuleLanguage&) = delete;

    // A new rule set owned by the caller, or null (with the reason in the errors).
    virtual CRuleSet* Load(const CString& path) = 0;
    // Runs AdjustPriorities on the set, then writes it; false (with the reason) when it cannot.
    virtual bool Save(CRuleSet* set, const CString& path) = 0;
    virtual bool Verify(CRuleSet* set) = 0;
    // The start of a document type declaration naming the root and the text; the caller completes it.
    virtual void SetDocType(CString text) = 0;

    CStringArray& getErrors() { return errors_; }
    CString GetDocType() const { return docType_; }

protected:
    CStringArray errors_;
    CString docType_;
};

class CTovexLanguage : public CRuleLanguage {
public:
    static CTovexLanguage* GetInstance();
    static void DeleteInstance();
    ~CTovexLanguage() override;

    CRuleSet* Load(const CString& path) override;
    bool Save(CRuleSet* set, const CString& path) override;
    bool Verify(CRuleSet* set) override;
    // "<!DOCTYPE clp SYSTEM \"" followed by the text.
    void SetDocType(CString text) override;

private:
    CTovexLanguage();
    CStringArray operatorWords_;
    std::unique_ptr<CTovexSaver> saver_;
    std::unique_ptr<CTovexLoader> loader_;
    static CTovexLanguage* pInstance;
};

class CSRMLLanguage : public CRuleLanguage {
public:
    static CSRMLLanguage* GetInstance();
    static void DeleteInstance();
    ~CSRMLLanguage() override;

    CRuleSet* Load(const CString& path) override;
    bool Save(CRuleSet* set, const CString& path) override;
    bool Verify(CRuleSet* set) override;
    // "<!DOCTYPE ruleset SYSTEM \"" followed by the text.
    void SetDocType(CString text) override;

private:
    CSRMLLanguage();
    CStringArray operatorWords_;
    CStringArray typeWords_;
    std::unique_ptr<CSRMLSaver> saver_;
    std::unique_ptr<CSRMLLoader> loader_;
    static CSRMLLanguage* pInstance;
};
