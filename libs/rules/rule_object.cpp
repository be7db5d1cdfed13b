// The base rule object, the factory by element name, the debug dump's frame, the attribute helpers
// shared by the three file forms, and the tests' reset of the library's singletons.
#include "libs/rules/rule_internal.h"
#include "libs/rules/rule_languages.h"
#include "libs/rules/rule_set.h"

#include "platform/win32/test_reset.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>

// ---- CRuleObject -----------------------------------------------------------------------------------

CRuleObject::CRuleObject() = default;

// A copy starts detached: the source's parent link and document type are not taken over, so the
// new object has a null parent until a holder sets one.
CRuleObject::CRuleObject(const CRuleObject&) {}

CRuleObject::~CRuleObject() = default;

bool CRuleObject::Verify() { return true; }

CRuleObject* CRuleObject::Clone() const { return new CRuleObject; }

// The chain of Copy calls ends here. The document type is deliberately left out, and the parent
// stays as the derived class's setEmpty left it, which is null.
bool CRuleObject::Copy(const CRuleObject*) { return true; }

// The chain of Equals calls ends here. Parent and document type play no part, so an object equals
// its clone even when the two hang under different holders.
bool CRuleObject::Equals(const CRuleObject*) const { return true; }

CString CRuleObject::toString() const { return CString(); }

// The base class puts nothing of its own into the XML form, so these steps are empty ends for the
// classes that chain down to them.
void CRuleObject::SetXMLElementName(CXMLElement*) const {}
void CRuleObject::ExportBase(CXMLElement*) const {}
void CRuleObject::ExportChildren(CXMLElement*) const {}
void CRuleObject::ExportAttributes(CXMLElement*) const {}
void CRuleObject::ImportChildren(CXMLElement*) {}
void CRuleObject::ImportAttributes(CXMLElement*) {}
void CRuleObject::ImportBase(CXMLElement*) {}
void CRuleObject::EmptyForImport() { parent_ = nullptr; }

// Copy is virtual, so assigning through a base reference runs the copy of the target's real class.
// Its result is dropped: a source of an unrelated class leaves the target unchanged without a
// signal.
CRuleObject& CRuleObject::operator=(const CRuleObject& other) {
    Copy(&other);
    return *this;
}

void CRuleObject::SetDocType(CString text) { docType_ = "<!DOCTYPE RuleSet SYSTEM \"" + text; }

// Null-tolerant comparison for optional children: two nulls are equal, one null is not. Otherwise
// the class of the first object decides what is compared.
bool RuleChildrenEqual(const CRuleObject* a, const CRuleObject* b) {
    if (!a || !b) return !a && !b;
    return a->Equals(b);
}

// ---- The factory -----------------------------------------------------------------------------------

CRuleObjectFactory* CRuleObjectFactory::pInstance = nullptr;

CRuleObjectFactory::CRuleObjectFactory() = default;

CRuleObjectFactory::~CRuleObjectFactory() = default;

CRuleObjectFactory* CRuleObjectFactory::GetInstance() {
    if (!pInstance) pInstance = new CRuleObjectFactory;
    return pInstance;
}

// Clearing the pointer makes the next GetInstance build a new factory; pointers fetched earlier
// are dangling from here on.
void CRuleObjectFactory::DeleteInstance() {
    delete pInstance;
    pInstance = nullptr;
}

namespace {

// Gives the constructors of different classes one common function signature, so the table below
// can hold them as plain pointers.
template <class T>
CRuleObject* makeRuleObject() {
    return new T;
}

struct FactoryRow {
    const char* name;
    CRuleObject* (*make)();
};

// A class can be created by name once it has a row here; the name must match the element name
// exactly, including case.
constexpr FactoryRow kFactoryRows[] = {
    {"RuleSet", makeRuleObject<CRuleSet>},      {"Rule", makeRuleObject<CRule>},
    {"RulesPriority", makeRuleObject<CRulesPriority>}, {"RuleLabel", makeRuleObject<CRuleLabel>},
    {"ActionPart", makeRuleObject<CActionPart>}, {"ConditionPart", makeRuleObject<CConditionPart>},
    {"Action", makeRuleObject<CAction>},        {"Condition", makeRuleObject<CCondition>},
    {"Priority", makeRuleObject<CPriority>},    {"Function", makeRuleObject<CFunction>},
    {"Argument", makeRuleObject<CArgument>},    {"Constant", makeRuleObject<CConstant>},
    {"Variable", makeRuleObject<CVariable>},    {"Field", makeRuleObject<CField>},
    {"And", makeRuleObject<CAnd>},              {"Or", makeRuleObject<COr>},
    {"Operator", makeRuleObject<COperator>},    {"Mutex", makeRuleObject<CMutex>},
};

}  // namespace

CRuleObject* CRuleObjectFactory::CreateRuleObject(CString name) {
    for (const FactoryRow& row : kFactoryRows) {
        if (name == row.name) return row.make();
    }
    return nullptr;
}

void ResetRulesForTests() {
    CRuleObjectFactory::DeleteInstance();
    CTypesHelper::DeleteInstance();
    COperatorsHelper::DeleteInstance();
    CTovexLanguage::DeleteInstance();
    CSRMLLanguage::DeleteInstance();
}

namespace {
const win32::ResetRegistration kResetRules{ResetRulesForTests};
}  // namespace

// ---- Shared helpers --------------------------------------------------------------------------------

namespace canonix {

// The header is cut off at 127 characters if the class name is very long, while the body is not
// limited. The address is padded to ten characters including its prefix, so 0x1A2B prints as
// 0X00001A2B.
CString DumpFrame(const char* className, const void* address, const CString& body) {
    char header[128];
    std::snprintf(header, sizeof header, "//{%s instance at address: %#010llX\r\n", className,
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    return CString(header) + body + "//}end of " + className + "\r\n";
}

void WriteAttribute(CXMLElement* element, const char* name, const CString& value) {
    element->addAttribute(new CXMLAttribute(name, value));
}

// When the element is null or lacks the attribute, the value is left untouched, so a default the
// caller put there survives. An attribute that is present but empty still counts as read.
bool ReadAttribute(CXMLElement* element, const char* name, CString* value) {
    CXMLAttribute* attribute = element ? element->getAttribute(name) : nullptr;
    if (!attribute) return false;
    *value = XMLRestoreSpecialCharacters(attribute->getValue());
    return true;
}

// Parsing stops at the first character that is not part of the number: "12ab" gives 12, and text
// without leading digits gives 0. The wider type lets out-of-range input be clamped instead of
// wrapped, so "3000000000" gives 2147483647.
int ReadDecimal(const CString& text) {
    errno = 0;
    long long number = std::strtoll(text, nullptr, 10);
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

CString DecimalText(int number) {
    CString text;
    text.Format("%d", number);
    return text;
}

// The cast drops child nodes that are not elements, such as text. A null element gives an empty
// list.
std::vector<CXMLElement*> ChildElements(CXMLElement* element) {
    std::vector<CXMLElement*> elements;
    CXMLNodeList* children = element ? element->getElements() : nullptr;
    for (INT_PTR i = 0; children && i < children->GetSize(); ++i) {
        if (auto* child = dynamic_cast<CXMLElement*>(children->GetAt(i))) elements.push_back(child);
    }
    return elements;
}

// The position counts child elements alone, so other nodes between them do not shift it. The list
// is rebuilt on each call; a loop over many children does better with ChildElements.
CXMLElement* ChildAt(CXMLElement* element, size_t position) {
    const std::vector<CXMLElement*> children = ChildElements(element);
    return position < children.size() ? children[position] : nullptr;
}

bool Named(const CXMLElement* element, const char* name) { return element && element->getName() == name; }

CXMLElement* AppendElement(CXMLElement* parent, const char* name) {
    auto* child = new CXMLElement(name);
    parent->addElement(child);
    return child;
}

}  // namespace canonix
