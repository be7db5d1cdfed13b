// Expressions of the rules model: constants, variables, fields, function calls with their
// arguments, and operators (functions whose meaning is an operator number), with the process-wide
// tables of type words and operator words.
#pragma once

#include "libs/rules/rule_object.h"

#include "platform/mfc/collections.h"

// Abstract in use: its Clone gives null and the factory never makes one.
class CExpression : public CRuleObject {
    CANONIX_RULE_CLASS(CExpression)
    CString getName() const { return name_; }
    // Blanks become underscores.
    void setName(const CString& name);
    // A type number of CTypesHelper (0: none).
    int getType() const { return type_; }
    void setType(const int& type) { type_ = type; }

private:
    CString name_;
    int type_ = 0;
};

class CConstant : public CExpression {
    CANONIX_RULE_CLASS(CConstant)
    CString getValue() const { return value_; }
    // Blanks become underscores.
    void setValue(const CString& value);

private:
    CString value_;
};

class CVariable : public CExpression {
    CANONIX_RULE_CLASS(CVariable)
    CString getReserved() const { return reserved_; }
    // Blanks become underscores.
    void setReserved(const CString& reserved);

private:
    CString reserved_;
};

class CField : public CExpression {
    CANONIX_RULE_CLASS(CField)
    CExpression* getExpression() const { return expression_; }
    void setExpression(const CExpression* expression);

private:
    CExpression* expression_ = nullptr;
};

class CArgument : public CRuleObject {
    CANONIX_RULE_CLASS(CArgument)
    CString getName() const { return name_; }
    // Blanks become underscores.
    void setName(const CString& name);
    bool getIsArray() const { return isArray_; }
    void setIsArray(const bool& isArray) { isArray_ = isArray; }
    bool addExpression(const CExpression* expression);
    bool removeExpression(const CExpression* expression);
    int getExpressionsCount() const { return expressions_.count(); }
    CExpression* getExpression(int index) const { return expressions_.at(index); }

private:
    CString name_;
    bool isArray_ = false;
    RuleList<CExpression> expressions_;
};

class CFunction : public CExpression {
    CANONIX_RULE_CLASS(CFunction)
    int getArity() const { return arity_; }
    void setArity(const int& arity) { arity_ = arity; }
    bool addArgument(const CArgument* argument);
    bool removeArgument(const CArgument* argument);
    int getArgumentsCount() const { return arguments_.count(); }
    CArgument* getArgument(int index) const { return arguments_.at(index); }

private:
    int arity_ = 0;
    RuleList<CArgument> arguments_;
};

class COperator : public CFunction {
    CANONIX_RULE_CLASS(COperator)
    // An operator number of COperatorsHelper (0 "plus" to 15 "or").
    int getOperatorType() const { return operatorType_; }
    void setOperatorType(const int& operatorType) { operatorType_ = operatorType; }

private:
    int operatorType_ = 0;
};

// Type numbers and their words: 1 "string", 2 "boolean", 3 "byte", 4 "short", 5 "char", 6 "long",
// 7 "int", 8 "float", 9 "double", 10 "null".
class CTypesHelper {
public:
    static CTypesHelper* GetInstance();
    static void DeleteInstance();
    virtual ~CTypesHelper();
    // The number of the word (exact case), or -1.
    int GetType(CString word) const;
    // The word of 1 to 10, else an empty text.
    CString GetType(int number) const;

private:
    CTypesHelper();
    CStringArray words_;
    static CTypesHelper* pInstance;
};

// Operator numbers and their words: 0 "plus", 1 "minus", 2 "not", 3 "eq", 4 "neq", 5 "lt", 6 "lte",
// 7 "gt", 8 "gte", 9 "add", 10 "subtract", 11 "multiply", 12 "divide", 13 "remainder", 14 "and",
// 15 "or".
class COperatorsHelper {
public:
    static COperatorsHelper* GetInstance();
    static void DeleteInstance();
    virtual ~COperatorsHelper();
    int GetOperator(CString word) const;
    CString GetOperator(int number) const;

private:
    COperatorsHelper();
    CStringArray words_;
    static COperatorsHelper* pInstance;
};

// The text with every blank replaced by an underscore, as the model's text setters store it.
CString RuleTextWithoutBlanks(const CString& text);
