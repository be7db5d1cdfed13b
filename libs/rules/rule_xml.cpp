// The rule set XML: one element per rule object, named after its class, its fields as attributes
// (written only when they hold a value) and its owned objects as child elements. Export and import
// run from the base class down (ExportBase / ImportBase), then the class's own attributes and
// children. Values are read back unescaped; element names the factory does not know, and objects of
// a kind a place does not take, are passed over.
#include "libs/rules/rule_internal.h"
#include "libs/rules/rule_set.h"

#include "libs/xmldom/xml_file.h"

#include <memory>

using canonix::ChildElements;
using canonix::DecimalText;
using canonix::exportEach;
using canonix::importEach;
using canonix::ReadAttribute;
using canonix::ReadDecimal;
using canonix::WriteAttribute;

namespace {

// A null child writes nothing, so an absent part leaves no empty element. The child builds its own
// subtree through toXMLElement, which is how the export recurses down the object tree.
void exportChild(CXMLElement* element, const CRuleObject* child) {
    if (child) element->addElement(child->toXMLElement());
}

void writeFlag(CXMLElement* element, const char* name, bool flag) {
    if (flag) WriteAttribute(element, name, "true");
}

// This assigns in every case, unlike readNumber: a missing attribute, or a value such as "1" or
// "yes", sets the flag to false. The word must be "true", the one writeFlag writes.
void readFlag(CXMLElement* element, const char* name, bool* flag) {
    CString value;
    *flag = ReadAttribute(element, name, &value) && value == "true";
}

// Zero is left out of the XML, so the reading side has to supply it as the starting value.
void writeNumber(CXMLElement* element, const char* name, int number) {
    if (number != 0) WriteAttribute(element, name, DecimalText(number));
}

// A missing attribute leaves the number as it was. Since writeNumber drops zeros, a zero comes
// back only if the field held zero before the read, which is why importXML empties the object
// first.
void readNumber(CXMLElement* element, const char* name, int* number) {
    CString value;
    if (ReadAttribute(element, name, &value)) *number = ReadDecimal(value);
}

// An empty text and an absent attribute are the same thing in this form; the two cannot be told
// apart after a round trip.
void writeText(CXMLElement* element, const char* name, const CString& text) {
    if (!text.IsEmpty()) WriteAttribute(element, name, text);
}

}  // namespace

// ---- Entry points ----------------------------------------------------------------------------------

CXMLElement* CRuleObject::toXMLElement() const {
    // The returned tree is newly allocated and belongs to the caller, who must free it or hand it
    // on, as toXMLString and toXMLFile do.
    auto* element = new CXMLElement;
    SetXMLElementName(element);
    ExportBase(element);
    ExportAttributes(element);
    ExportChildren(element);
    return element;
}

CString CRuleObject::toXMLString() const {
    // The tree is needed just long enough to be turned into text; the unique_ptr frees it on
    // return, also if getSyntax throws.
    std::unique_ptr<CXMLElement> element(toXMLElement());
    return element->getSyntax(CString());
}

bool CRuleObject::toXMLFile(CString fileName, int codePage) const {
    auto* document = new CXMLDocument;
    document->setElement(toXMLElement());
    CXMLFile file;
    file.setDocument(document);
    file.setName(fileName);
    file.SetDocType(docType_);
    file.codePage = codePage;
    // Save reports success as 1, so any other result is turned into false here.
    return file.Save() == 1;
}

void CRuleObject::importXML(CXMLElement* element) {
    // Emptying comes before the null test, so importing from null still clears the object. It also
    // comes before the reads, because most readers leave a field alone when its attribute is
    // absent and old values would otherwise survive.
    EmptyForImport();
    if (!element) return;
    // The reading order mirrors toXMLElement: base class, own attributes, own children.
    ImportBase(element);
    ImportAttributes(element);
    ImportChildren(element);
}

// The object is emptied only in the last step, through the element overload. A file that does not
// load or has the wrong root element therefore returns false with the object's contents as they
// were.
bool CRuleObject::importXML(CString fileName) {
    CXMLFile file;
    file.setName(fileName);
    file.SetDocType(docType_);
    if (!file.Load()) return false;
    CXMLElement* root = file.getDocument()->getElement();
    // A scratch element takes the name this object would export under, so the root is compared
    // with the same naming that toXMLElement uses and no name is spelled out here.
    CXMLElement expected;
    SetXMLElementName(&expected);
    if (!root || root->getName() != expected.getName()) return false;
    importXML(root);
    return true;
}

// ---- Expressions -----------------------------------------------------------------------------------

void CExpression::ExportAttributes(CXMLElement* e) const {
    writeText(e, "Name", name_);
    // The type goes out as a word and not as its number. Type 0 means no type is set and is not
    // written.
    if (type_ != 0) WriteAttribute(e, "Type", CTypesHelper::GetInstance()->GetType(type_));
}

void CExpression::ImportAttributes(CXMLElement* e) {
    ReadAttribute(e, "Name", &name_);
    CString word;
    // The same helper maps the word back to a number. Without the attribute type_ keeps the 0 it
    // should have after emptying.
    if (ReadAttribute(e, "Type", &word)) type_ = CTypesHelper::GetInstance()->GetType(word);
}

void CExpression::ExportChildren(CXMLElement*) const {}
void CExpression::ImportChildren(CXMLElement*) {}

void CConstant::ExportAttributes(CXMLElement* e) const { writeText(e, "Value", value_); }
void CConstant::ImportAttributes(CXMLElement* e) { ReadAttribute(e, "Value", &value_); }
void CConstant::ExportChildren(CXMLElement*) const {}
void CConstant::ImportChildren(CXMLElement*) {}

void CVariable::ExportAttributes(CXMLElement* e) const { writeText(e, "Reserved", reserved_); }
void CVariable::ImportAttributes(CXMLElement* e) { ReadAttribute(e, "Reserved", &reserved_); }
void CVariable::ExportChildren(CXMLElement*) const {}
void CVariable::ImportChildren(CXMLElement*) {}

// A field's name is written by the CExpression level, so there is nothing to add here.
void CField::ExportAttributes(CXMLElement*) const {}
void CField::ImportAttributes(CXMLElement*) {}
void CField::ExportChildren(CXMLElement* e) const { exportChild(e, expression_); }
// The expression child may be of any class derived from CExpression, so a field can hold another
// field, a function or a constant.
void CField::ImportChildren(CXMLElement* e) {
    importEach<CExpression>(e, [this](CExpression* x, CXMLElement*, size_t) { setExpression(x); });
}

void CArgument::ExportAttributes(CXMLElement* e) const {
    writeText(e, "Name", name_);
    writeFlag(e, "IsArray", isArray_);
}
void CArgument::ImportAttributes(CXMLElement* e) {
    ReadAttribute(e, "Name", &name_);
    readFlag(e, "IsArray", &isArray_);
}
// The expressions are written in list order and added back in document order, so their positions
// survive a round trip.
void CArgument::ExportChildren(CXMLElement* e) const { exportEach(e, expressions_); }
void CArgument::ImportChildren(CXMLElement* e) {
    importEach<CExpression>(e, [this](CExpression* x, CXMLElement*, size_t) { addExpression(x); });
}

// The arity is stored on its own and not derived from the argument list, so the two can differ;
// changing the arguments does not update it.
void CFunction::ExportAttributes(CXMLElement* e) const { writeNumber(e, "Arity", arity_); }
void CFunction::ImportAttributes(CXMLElement* e) { readNumber(e, "Arity", &arity_); }
void CFunction::ExportChildren(CXMLElement* e) const { exportEach(e, arguments_); }
void CFunction::ImportChildren(CXMLElement* e) {
    importEach<CArgument>(e, [this](CArgument* a, CXMLElement*, size_t) { addArgument(a); });
}

void COperator::ExportAttributes(CXMLElement* e) const {
    // The operator is written without a test for 0, since 0 is an operator number in its own
    // right: the SRML table starts its unary range there. Leaving it out as writeNumber does would
    // lose that operator.
    WriteAttribute(e, "OperatorType", COperatorsHelper::GetInstance()->GetOperator(operatorType_));
}
void COperator::ImportAttributes(CXMLElement* e) {
    CString word;
    if (ReadAttribute(e, "OperatorType", &word)) operatorType_ = COperatorsHelper::GetInstance()->GetOperator(word);
}
// The operator's arguments are those of its CFunction base, which writes and reads them. Handling
// them here too would double them.
void COperator::ExportChildren(CXMLElement*) const {}
void COperator::ImportChildren(CXMLElement*) {}

// ---- Conditions and actions ------------------------------------------------------------------------

void CAndOrCondition::ExportAttributes(CXMLElement*) const {}
void CAndOrCondition::ImportAttributes(CXMLElement*) {}
void CAndOrCondition::ExportChildren(CXMLElement*) const {}
void CAndOrCondition::ImportChildren(CXMLElement*) {}

void CCondition::ExportAttributes(CXMLElement* e) const { writeFlag(e, "NotFlag", notFlag_); }
void CCondition::ImportAttributes(CXMLElement* e) { readFlag(e, "NotFlag", &notFlag_); }
void CCondition::ExportChildren(CXMLElement* e) const { exportEach(e, expressions_); }
void CCondition::ImportChildren(CXMLElement* e) {
    importEach<CExpression>(e, [this](CExpression* x, CXMLElement*, size_t) { addExpression(x); });
}

void CConditionPart::ExportAttributes(CXMLElement*) const {}
void CConditionPart::ImportAttributes(CXMLElement*) {}
void CConditionPart::ExportChildren(CXMLElement* e) const { exportChild(e, root_); }
// The root may be a single condition or a group, since importEach is asked for the common base
// CAndOrCondition.
void CConditionPart::ImportChildren(CXMLElement* e) {
    importEach<CAndOrCondition>(e, [this](CAndOrCondition* c, CXMLElement*, size_t) { setAndOrCondition(c); });
}

void CAction::ExportAttributes(CXMLElement* e) const { writeFlag(e, "NotFlag", notFlag_); }
void CAction::ImportAttributes(CXMLElement* e) { readFlag(e, "NotFlag", &notFlag_); }
void CAction::ExportChildren(CXMLElement* e) const { exportChild(e, function_); }
void CAction::ImportChildren(CXMLElement* e) {
    importEach<CFunction>(e, [this](CFunction* f, CXMLElement*, size_t) { setFunction(f); });
}

void CActionPart::ExportAttributes(CXMLElement*) const {}
void CActionPart::ImportAttributes(CXMLElement*) {}
void CActionPart::ExportChildren(CXMLElement* e) const { exportEach(e, actions_); }
void CActionPart::ImportChildren(CXMLElement* e) {
    importEach<CAction>(e, [this](CAction* a, CXMLElement*, size_t) { addAction(a); });
}

// ---- Rules and rule sets ---------------------------------------------------------------------------

void CRuleLabel::ExportAttributes(CXMLElement* e) const { writeText(e, "Name", name_); }
void CRuleLabel::ImportAttributes(CXMLElement* e) { ReadAttribute(e, "Name", &name_); }
void CRuleLabel::ExportChildren(CXMLElement*) const {}
void CRuleLabel::ImportChildren(CXMLElement*) {}

void CPriority::ExportAttributes(CXMLElement* e) const { writeNumber(e, "Level", level_); }
void CPriority::ImportAttributes(CXMLElement* e) { readNumber(e, "Level", &level_); }
void CPriority::ExportChildren(CXMLElement*) const {}
void CPriority::ImportChildren(CXMLElement*) {}

void CRule::ExportAttributes(CXMLElement*) const {}
void CRule::ImportAttributes(CXMLElement*) {}
// Each part is optional and a null one is skipped. The order is free for this form because the
// import sorts the children by class, whereas the SRML loader goes by position.
void CRule::ExportChildren(CXMLElement* e) const {
    exportChild(e, label_);
    exportChild(e, priority_);
    exportChild(e, actionPart_);
    exportChild(e, conditionPart_);
}
void CRule::ImportChildren(CXMLElement* e) {
    // Asking for the common base CRuleObject lets one pass take four kinds of child; the casts
    // choose the setter, and an object of another class falls through without effect.
    importEach<CRuleObject>(e, [this](CRuleObject* o, CXMLElement*, size_t) {
        if (auto* label = dynamic_cast<CRuleLabel*>(o)) setRuleLabel(label);
        else if (auto* priority = dynamic_cast<CPriority*>(o)) setPriority(priority);
        else if (auto* actions = dynamic_cast<CActionPart*>(o)) setActionPart(actions);
        else if (auto* conditions = dynamic_cast<CConditionPart*>(o)) setConditionPart(conditions);
    });
}

namespace {

// A rule of a rules priority is written by its label alone, with empty working parts.
void exportReferencedRule(CXMLElement* e, const CRule* rule) {
    if (!rule) return;
    CRule reference;
    // The label is enough to find the rule again on import. The stand-alone copy keeps conditions
    // and actions from being written a second time inside the priority.
    reference.setRuleLabel(rule->getRuleLabel());
    CActionPart actions;
    CConditionPart conditions;
    reference.setActionPart(&actions);
    reference.setConditionPart(&conditions);
    // The element tree is built while the local parts are still alive; it must not be put off past
    // the end of this function.
    e->addElement(reference.toXMLElement());
}

}  // namespace

void CRulesPriority::ExportAttributes(CXMLElement*) const {}
void CRulesPriority::ImportAttributes(CXMLElement*) {}
void CRulesPriority::ExportChildren(CXMLElement* e) const {
    exportReferencedRule(e, higher_);
    exportReferencedRule(e, lower_);
}
// The two Rule children are read by CRuleSet::ImportChildren, because a priority can be tied to
// its rules only where the rule set is at hand.
void CRulesPriority::ImportChildren(CXMLElement*) {}

void CMutex::ExportAttributes(CXMLElement*) const {}
void CMutex::ImportAttributes(CXMLElement*) {}
void CMutex::ExportChildren(CXMLElement* e) const {
    exportChild(e, opposer1_);
    exportChild(e, opposer2_);
    exportChild(e, given_);
}
void CMutex::ImportChildren(CXMLElement* e) {
    importEach<CRuleObject>(e, [this](CRuleObject* o, CXMLElement*, size_t position) {
        if (auto* action = dynamic_cast<CAction*>(o)) {
            // The two opposers have the same class, so position tells them apart: an action at
            // position 0 becomes the first, one at position 1 or later the second. The given
            // condition is known by its class wherever it stands.
            if (position == 0) setOpposer1(action);
            else setOpposer2(action);
        } else if (auto* given = dynamic_cast<CAndOrCondition*>(o)) {
            setGiven(given);
        }
    });
}

void CRuleSet::ExportAttributes(CXMLElement* e) const {
    writeText(e, "Name", name_);
    writeNumber(e, "Direction", direction_);
}
void CRuleSet::ImportAttributes(CXMLElement* e) {
    ReadAttribute(e, "Name", &name_);
    readNumber(e, "Direction", &direction_);
}
void CRuleSet::ExportChildren(CXMLElement* e) const {
    // Rules must come first, since the import resolves a priority's labels against the rules it
    // has already added.
    exportEach(e, rules_);
    exportEach(e, priorities_);
    exportEach(e, mutexes_);
}

// A rules priority names its rules by the labels of the two Rule elements it holds; the rules must
// have been read before it.
void CRuleSet::ImportChildren(CXMLElement* e) {
    importEach<CRuleObject>(e, [this](CRuleObject* o, CXMLElement* child, size_t) {
        if (auto* rule = dynamic_cast<CRule*>(o)) {
            addRule(rule);
        } else if (auto* mutex = dynamic_cast<CMutex*>(o)) {
            addMutex(mutex);
        } else if (auto* priority = dynamic_cast<CRulesPriority*>(o)) {
            const std::vector<CXMLElement*> rules = ChildElements(child);
            // A priority with one named rule says nothing about order and is dropped. If, say, the
            // higher rule was null on export, one Rule child was written and the size here is 1.
            // The return leaves the lambda for this child alone.
            if (rules.size() < 2) return;
            CRule higher;
            CRule lower;
            higher.importXML(rules[0]);
            lower.importXML(rules[1]);
            priority->setHigherRule(&higher);
            priority->setLowerRule(&lower);
            // The two label-only rules are locals that end with this lambda call, so the priority
            // has to be added while they still exist.
            addRulesPriority(priority);
        }
    });
}
