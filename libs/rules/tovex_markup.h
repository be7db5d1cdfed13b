// The Tovex saver and loader: a rule set to and from the "clp" element tree (see tovex_markup.cpp).
#pragma once

#include "libs/rules/rule_set.h"

#include "platform/mfc/collections.h"

#include <memory>
#include <vector>

class CXMLElement;

class CTovexSaver {
public:
    CTovexSaver(CStringArray& errors, const CStringArray& operatorWords) : errors_(errors), operatorWords_(operatorWords) {}
    // Fills `root` (named "clp" here) from the set after AdjustPriorities; false at the first fault,
    // whose text is appended to the errors.
    bool Save(CRuleSet& set, CXMLElement* root);

private:
    bool fail(const char* text);
    bool writeRule(const CRule& rule, CXMLElement* root);
    bool writeLabel(const CString& name, CXMLElement* parent, const char* elementName);
    bool writeHead(const CActionPart& actions, CXMLElement* parent);
    bool writeLiteral(const CAction& action, CXMLElement* parent);
    bool writeCondition(const CAndOrCondition* condition, CXMLElement* parent);
    bool writePredicate(const CFunction& function, CXMLElement* literal);
    bool writeArguments(const CFunction& function, CXMLElement* parent);
    bool writeTerm(const CString& name, int arity, const CFunction* arguments, CXMLElement* parent);
    bool writePriority(const CRulesPriority& priority, CXMLElement* root);
    bool writeMutex(const CMutex& mutex, CXMLElement* root);

    CStringArray& errors_;
    const CStringArray& operatorWords_;
};

class CTovexLoader {
public:
    CTovexLoader(CStringArray& errors, const CStringArray& operatorWords) : errors_(errors), operatorWords_(operatorWords) {}
    // A new rule set read from the "clp" element, or null at the first fault (its text appended).
    CRuleSet* Load(CXMLElement* root);

private:
    bool fail(const char* text);
    bool readRule(CXMLElement* erule, CRuleSet& set, std::vector<CXMLElement*>& priorities);
    bool readLabelName(CXMLElement* holder, CString* name, const char* fault);
    bool readHead(CXMLElement* head, CActionPart* actions);
    bool readLiteral(CXMLElement* literal, CAction* action);
    // A missing condition is no fault: `condition` stays empty.
    bool readConditionOf(CXMLElement* holder, std::unique_ptr<CAndOrCondition>* condition);
    std::unique_ptr<CAndOrCondition> readCondition(CXMLElement* element);
    // A predicate or a term; `fault` is the text when its name is missing.
    std::unique_ptr<CFunction> readCall(CXMLElement* holder, bool comparisons, const char* fault);
    bool readArguments(CXMLElement* list, CFunction* function);
    bool readMutex(CXMLElement* mutex, CRuleSet& set);
    bool readPriority(CXMLElement* literal, CRuleSet& set);

    CStringArray& errors_;
    const CStringArray& operatorWords_;
};
