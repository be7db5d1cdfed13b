// The SRML saver and loader: a rule set to and from the "ruleset" element tree (see
// srml_markup.cpp).
#pragma once

#include "libs/rules/rule_set.h"

#include "platform/mfc/collections.h"

#include <memory>

class CXMLElement;

class CSRMLSaver {
public:
    CSRMLSaver(CStringArray& errors, const CStringArray& operatorWords, const CStringArray& typeWords)
        : errors_(errors), operatorWords_(operatorWords), typeWords_(typeWords) {}
    // Fills `root` (named "ruleset" here) from the set after AdjustPriorities; false at the first
    // fault, whose text is appended to the errors.
    bool Save(CRuleSet& set, CXMLElement* root);

private:
    bool fail(const char* text);
    bool writeRule(const CRule& rule, CXMLElement* root);
    bool writeConditionPart(const CConditionPart* part, CXMLElement* rule);
    bool writeCondition(const CCondition& condition, CXMLElement* parent);
    bool writeActionPart(const CActionPart* part, CXMLElement* rule);
    bool writeOperation(const CFunction& function, CXMLElement* parent);
    bool writeModify(const CFunction& function, CXMLElement* element);
    bool writeAssert(const CFunction& function, CXMLElement* element);
    bool writeBind(const CFunction& function, CXMLElement* element);
    bool writeAssignment(const CFunction& function, CXMLElement* element);
    bool writeExpression(const CExpression* expression, CXMLElement* parent);
    bool writeOperatorExpression(const CFunction& wrapper, CXMLElement* parent);

    CStringArray& errors_;
    const CStringArray& operatorWords_;
    const CStringArray& typeWords_;
};

class CSRMLLoader {
public:
    CSRMLLoader(CStringArray& errors, const CStringArray& operatorWords, const CStringArray& typeWords)
        : errors_(errors), operatorWords_(operatorWords), typeWords_(typeWords) {}
    // A new rule set read from the "ruleset" element, or null at the first fault (its text appended).
    CRuleSet* Load(CXMLElement* root);

private:
    bool fail(const char* text);
    bool readRule(CXMLElement* element, CRuleSet& set);
    bool readConditionPart(CXMLElement* element, CRule& rule);
    std::unique_ptr<CCondition> readCondition(CXMLElement* element);
    bool readActionPart(CXMLElement* element, CRule& rule);
    // An element that names no operation gives no function and no fault.
    bool readOperation(CXMLElement* element, std::unique_ptr<CFunction>* function);
    // An element that names no expression gives no expression and no fault.
    bool readExpression(CXMLElement* element, std::unique_ptr<CExpression>* expression);
    bool readOperatorExpression(CXMLElement* element, std::unique_ptr<CExpression>* expression);
    // An argument holding the expression, or none when it is null.
    static void addArgumentWith(CFunction& function, const CExpression* expression);

    CStringArray& errors_;
    const CStringArray& operatorWords_;
    const CStringArray& typeWords_;
};
