// The readers of use cases and of the class, use-case and sequence (or collaboration) diagrams of
// packages and use cases. A diagram is made under a placeholder name and takes its own name from its
// common attributes right after, so the next diagram of the package finds the placeholder free.
// Objects of a sequence diagram are read before its messages.
#include "programs/umlmodeller/xmlimport/xml_import.h"

#include "programs/umlmodeller/xmlimport/xml_import_nodes.h"
#include "programs/umlmodeller/xmlimport/xml_import_read_order.h"
#include "programs/umlmodeller/xmlimport/xml_import_texts.h"

#include "libs/umlmodel/umlmodel.h"

using namespace xml_import_detail;

namespace {

namespace use_case_list = ModelXmlReadOrder::UseCase;
namespace diagram_list = ModelXmlReadOrder::ClassDiagram;
namespace scenario_list = ModelXmlReadOrder::ScenarioDiagram;

// Serves class diagrams and use-case diagrams alike, since ReadClassDiagramContents reads both.
// The callers test this before they make a diagram, so an unreadable node leaves none behind under
// the placeholder name, where it would block the next one.
bool ClassDiagramReadable(const IXMLDOMNode& node) {
    return Readable(node, true, {"UseCaseName", "Visible"}, diagram_list::Count);
}

// Asks for Type on top of the class diagram's attributes, because ReadScenarioDiagram sets it once
// the objects and messages are in.
bool ScenarioDiagramReadable(const IXMLDOMNode& node) {
    return Readable(node, true, {"UseCaseName", "Visible", "Type"}, scenario_list::Count);
}

// Compares by pointer, so it finds this very message and not another with equal contents.
// ReadMessage asks it before adding to the sender's list.
bool Sends(const CMScenarioObject* object, const CMMessage* message) {
    for (int i = 0; i < object->getSndMsgsCount(); ++i) {
        if (object->getSndMsgAt(i) == message) return true;
    }
    return false;
}

// Kept apart from Sends because a message from an object to itself belongs in both lists of that
// one object, and being in one says nothing about the other.
bool Receives(const CMScenarioObject* object, const CMMessage* message) {
    for (int i = 0; i < object->getRcvMsgsCount(); ++i) {
        if (object->getRcvMsgAt(i) == message) return true;
    }
    return false;
}

}  // namespace

// Finds or makes the use case, reads its three kinds of diagram into it, and reads its class-like
// details last through ReadClass. An entry that is not readable, or whose diagram is refused, is
// skipped without stopping the others.
void CXMLImport::ReadUseCase(const IXMLDOMNode& node, CMCategory* package) {
    if (!Readable(node, true, {"Abstract", "Persistance", "Singlton", "Type", "Visibility"}, use_case_list::Count))
        return;
    CString fileOid = AttributeText(node, "OID");
    // A diagram read earlier may have made this use case already and entered it in the map; it is
    // then completed here instead of being made twice. With no map entry Translate gives 0, and
    // the use case is made under its file OID as a provisional name.
    CMUseCase* useCase = package->findUseCaseAll(Translate(fileOid));
    if (!useCase) useCase = package->addUseCase(&fileOid);
    if (!useCase) return;
    const CString placeholder = xml_import_text::DiagramPlaceholder;
    for (const IXMLDOMNode& entry : ListEntries(node, use_case_list::ClassDiagrams)) {
        if (!ClassDiagramReadable(entry)) continue;
        if (CMClassDiagram* diagram = useCase->addClassDiagram(placeholder)) ReadClassDiagramContents(entry, diagram);
    }
    for (const IXMLDOMNode& entry : ListEntries(node, use_case_list::ScenarioDiagrams)) {
        if (!ScenarioDiagramReadable(entry)) continue;
        if (CMScenarioDiagram* diagram = useCase->addScenarioDiagram(placeholder, 0)) ReadScenarioDiagram(entry, diagram);
    }
    for (const IXMLDOMNode& entry : ListEntries(node, use_case_list::UseCaseDiagrams)) {
        if (!ClassDiagramReadable(entry)) continue;
        if (CMUseCaseDiagram* diagram = useCase->addUseCaseDiagram(placeholder)) ReadUseCaseDiagram(entry, diagram);
    }
    // ReadClass takes the attribute and operation lists by the Class constants of the read order,
    // so those must fit a use case element too.
    ReadClass(node, useCase);
}

// ReadPackage calls this after the package's sub-packages, generalizations and associations, so
// the diagram's references to them can be resolved.
void CXMLImport::ReadPackageClassDiagram(const IXMLDOMNode& node, CMCategory* package) {
    if (!ClassDiagramReadable(node)) return;
    if (CMClassDiagram* diagram = package->addClassDiagram("")) ReadClassDiagramContents(node, diagram);
}

void CXMLImport::ReadPackageUseCaseDiagram(const IXMLDOMNode& node, CMCategory* package) {
    if (!ClassDiagramReadable(node)) return;
    if (CMUseCaseDiagram* diagram = package->addUseCaseDiagram("")) ReadUseCaseDiagram(node, diagram);
}

void CXMLImport::ReadPackageScenarioDiagram(const IXMLDOMNode& node, CMCategory* package) {
    if (!ScenarioDiagramReadable(node)) return;
    // Refused when the package has a sequence diagram really named as the placeholder.
    if (CMScenarioDiagram* diagram = package->addScenarioDiagram(xml_import_text::DiagramPlaceholder, 0)) {
        ReadScenarioDiagram(node, diagram);
    }
}

// Nothing is read for a use-case diagram beyond what the class diagram reader handles, which
// includes the list of use cases.
void CXMLImport::ReadUseCaseDiagram(const IXMLDOMNode& node, CMUseCaseDiagram* diagram) {
    ReadClassDiagramContents(node, diagram);
}

// Must come first for a diagram, since ReadElementBasics replaces the placeholder name.
void CXMLImport::ReadDiagramProperties(const IXMLDOMNode& node, CMDiagram* diagram) {
    ReadElementBasics(node, diagram);
    const CString useCaseName = AttributeText(node, "UseCaseName");
    // An empty name in the file leaves the diagram's use case name as it was when the diagram was
    // made.
    if (!useCaseName.IsEmpty()) diagram->setUseCaseName(useCaseName);
    diagram->setVisible(NumberFlag(AttributeText(node, "Visible")));
}

// The lists hold file OIDs, not elements. An association, category or generalization that does not
// resolve is dropped, while a missing class or use case is made on the spot so the diagram can
// show it.
void CXMLImport::ReadClassDiagramContents(const IXMLDOMNode& node, CMClassDiagram* diagram) {
    ReadDiagramProperties(node, diagram);
    // Classes are searched from the root package, the other kinds from the diagram's own package.
    CMCategory* package = diagram->getDiagramCategory();
    CMCategory* root = m_model->getRootCategory();
    for (const CString& id : ReferenceIds(node, diagram_list::Associations)) {
        // The cast is unchecked and relies on findElement returning an element of the type asked
        // for; null stays null.
        auto* association = static_cast<CMAssociation*>(package->findElement(uml_type::Association, Translate(id)));
        // A negative index means the diagram does not show it yet, while 0 is a valid position. An
        // OID listed twice is therefore inserted once.
        if (association && diagram->findAssociation(association) < 0) diagram->insertAssociation(association);
    }
    for (const CString& id : ReferenceIds(node, diagram_list::Categories)) {
        CMCategory* shown = package->findCategory(Translate(id));
        if (shown && diagram->findCategory(shown) < 0) diagram->insertCategory(shown);
    }
    // A class of a package that comes later in the file is made now in the root package, named with
    // its file OID; its own entry finds it through the map and reads its details into it there.
    for (CString id : ReferenceIds(node, diagram_list::Classes)) {
        CMClass* cls = root->findClassAll(Translate(id));
        if (!cls) {
            cls = root->addNewClass(&id, 0);
            if (!cls) continue;
            // Without this entry the next reference would not find the class. If "57" is unknown,
            // Translate gives 0 and a class named "57" is made; once entered, a later "57"
            // translates to that class's OID.
            Enter(id, cls);
        }
        if (diagram->findClass(cls) < 0) diagram->insertClass(cls);
    }
    for (const CString& id : ReferenceIds(node, diagram_list::Generalizations)) {
        auto* generalization =
            static_cast<CMGeneralization*>(package->findElement(uml_type::Generalization, Translate(id)));
        if (generalization && diagram->findGeneralization(generalization) < 0) diagram->insertGeneralization(generalization);
    }
    for (CString id : ReferenceIds(node, diagram_list::UseCases)) {
        CMUseCase* useCase = package->findUseCaseAll(Translate(id));
        if (!useCase) {
            // Unlike a missing class, a missing use case is made in the diagram's own package, not
            // in the root.
            useCase = package->addUseCase(&id);
            if (!useCase) continue;
            Enter(id, useCase);
        }
        if (diagram->findUseCase(useCase) < 0) diagram->insertUseCase(useCase);
    }
}

// ReadMessage looks up both ends among the diagram's objects, so reading messages first would drop
// them.
void CXMLImport::ReadScenarioDiagram(const IXMLDOMNode& node, CMScenarioDiagram* diagram) {
    ReadDiagramProperties(node, diagram);
    for (const IXMLDOMNode& entry : ListEntries(node, scenario_list::Objects)) ReadScenarioObject(entry, diagram);
    for (const IXMLDOMNode& entry : ListEntries(node, scenario_list::Messages)) ReadMessage(entry, diagram);
    diagram->setType(static_cast<char>(NumberOf(AttributeText(node, "Type"))));
}

void CXMLImport::ReadScenarioObject(const IXMLDOMNode& node, CMScenarioDiagram* diagram) {
    if (!Readable(node, true, {"class", "Persistance"})) return;
    // A repeated OID is ignored: the first object read under it in this diagram stays.
    if (diagram->findScenarioObject(Translate(AttributeText(node, "OID")))) return;
    // An object may stand for no class.
    CMClass* cls = FindClassOrUseCase(Translate(AttributeText(node, "class")));
    CString unnamed;
    CMScenarioObject* object = diagram->addScenarioObject(cls, &unnamed);
    if (!object) return;
    // ReadMessage finds the object through the map and no step here calls Enter, so the object's
    // entry has to come from this call.
    ReadElementBasics(node, object);
    object->setPersistance(NumberOf(AttributeText(node, "Persistance")));
}

// Each of the attributes listed has to be present, or the message is left out.
void CXMLImport::ReadMessage(const IXMLDOMNode& node, CMScenarioDiagram* diagram) {
    if (!Readable(node, true,
                  {"Sender", "Receiver", "Frequency", "Grade", "OptionName", "OptionNo", "SenderOperation",
                   "ReceiverOperation", "synchronization"}))
        return;
    if (diagram->findMessage(Translate(AttributeText(node, "OID")))) return;
    // A message joins two objects of the diagram: with an end that does not resolve none is made.
    CMScenarioObject* sender = diagram->findScenarioObject(Translate(AttributeText(node, "Sender")));
    CMScenarioObject* receiver = diagram->findScenarioObject(Translate(AttributeText(node, "Receiver")));
    if (!sender || !receiver) return;
    CMMessage* message = diagram->addMessage(sender, receiver);
    if (!message) return;
    ReadElementBasics(node, message);
    // The cast keeps the low 16 bits, so 65537 would become 1.
    message->setFrequency(static_cast<unsigned short>(NumberOf(AttributeText(node, "Frequency"))));
    message->setGrade(AttributeText(node, "Grade"));
    message->setOptionName(AttributeText(node, "OptionName"));
    message->setOptionNo(NumberOf(AttributeText(node, "OptionNo")));
    // The new message is in both objects' lists already; it is entered once.
    if (!Sends(sender, message)) sender->addSndMsg(message);
    const CMClass* senderClass = sender->getClass();
    // The operation is looked up in the sender's own class; an object that stands for no class
    // gets a null operation.
    message->setSenderOperation(senderClass ? senderClass->findOperation(Translate(AttributeText(node, "SenderOperation")))
                                            : nullptr);
    if (!Receives(receiver, message)) receiver->addRcvMsg(message);
    const CMClass* receiverClass = receiver->getClass();
    message->setReceiverOperation(
        receiverClass ? receiverClass->findOperation(Translate(AttributeText(node, "ReceiverOperation"))) : nullptr);
    message->setSynchronization(static_cast<unsigned short>(NumberOf(AttributeText(node, "synchronization"))));
}
