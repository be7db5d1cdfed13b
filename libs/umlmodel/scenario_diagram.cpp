// CMScenarioDiagram, CMScenarioObject and CMMessage: the objects and ordered messages of a
// sequence diagram, their deletion cascades (an object takes its messages with it), the reactions
// to classes and operations deleted in the model, and their records in the diagrams pass of the
// model part. A message read from a file whose sender or receiver is not an object of its diagram
// is dropped; an object whose class is not in the model stands for no class.
#include "libs/umlmodel/scenario.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/model_internal.h"
#include "libs/umlmodel/model_lists.h"

#include <algorithm>

using umlmodel_detail::AppendOnce;
using umlmodel_detail::ElementAt;
using umlmodel_detail::FindByOid;
using umlmodel_detail::OidOrZero;
using umlmodel_detail::PositionOf;
using umlmodel_detail::TakeOut;

// ---- CMScenarioDiagram ----

IMPLEMENT_SERIAL(CMScenarioDiagram, CMModelElement, 5)

CMScenarioDiagram::CMScenarioDiagram() { setClassType(uml_type::ScenarioDiagram); }

CMScenarioDiagram::CMScenarioDiagram(CMCategory* package)
    : CMDiagram(" ", uml_diagram::SequenceDiagram), m_package(package) {
    setClassType(uml_type::ScenarioDiagram);
}

CMScenarioDiagram::CMScenarioDiagram(CMCategory* package, CString name, char type)
    : CMDiagram(name, uml_diagram::SequenceDiagram), m_type(type), m_package(package) {
    setClassType(uml_type::ScenarioDiagram);
}

// The objects are deleted directly, not through deleteScenarioObject, so observers hear of the
// messages that go but get no Deleted for the objects themselves. The cascade calls back into
// deleteMessage on this diagram, which is why it runs here, while m_messages and m_observers still
// exist.
CMScenarioDiagram::~CMScenarioDiagram() {
    // Each object takes its messages with it, each reported to the observers.
    for (size_t i = 0; i < m_objects.size(); ++i) delete m_objects[i];
    m_objects.clear();
    // A message whose objects are gone (none should be left) must not reach them.
    for (CMMessage* message : m_messages) {
        // With both ends null, the message's destructor skips removeSndMsg and removeRcvMsg, which
        // would otherwise run on freed objects.
        message->m_sender = nullptr;
        message->m_receiver = nullptr;
        delete message;
    }
    m_messages.clear();
}

// Objects are written before messages because a message stores its ends as OIDs and looks them up
// in m_objects while it is read. The order of the messages in the record is their sequence order.
void CMScenarioDiagram::Serialize(CArchive& ar) {
    CMDiagram::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_type;
        umlmodel_detail::WriteOwned(ar, m_objects);
        umlmodel_detail::WriteOwned(ar, m_messages);
        return;
    }
    ar >> m_type;
    // The factory hands over the package and the diagram up front, since the object's own
    // Serialize needs the package to find its class.
    umlmodel_detail::ReadOwned(ar, m_objects, [this] { return new CMScenarioObject(m_package, this); });
    // Messages are read one by one instead of through ReadOwned, so that each can be checked
    // before it enters the list.
    const int count = umlmodel_detail::ReadCount(ar);
    for (int i = 0; i < count && !ar.HasFailed(); ++i) {
        CMMessage* message = new CMMessage(this);
        message->Serialize(ar);
        // The message has consumed its whole record by now, so dropping it leaves the archive at
        // the next one. With three records and an unknown receiver in the second, two messages
        // remain and the third gets sequence number 1.
        if (ar.HasFailed() || !message->m_sender || !message->m_receiver) {
            delete message;
            continue;
        }
        m_messages.push_back(message);
        // The constructor used for reading does not enter the message in the lists of its ends, so
        // that is done here, once the message is accepted.
        message->m_receiver->addRcvMsg(message);
        message->m_sender->addSndMsg(message);
    }
}

// A name is required but the class may be null, which gives an object that stands for no class.
// Neither name nor class is checked for duplicates, so several objects may stand for one class.
CMScenarioObject* CMScenarioDiagram::addScenarioObject(CMClass* cls, CString* name) {
    if (!name) return nullptr;
    CMScenarioObject* object = new CMScenarioObject(m_package, this, cls, name);
    m_objects.push_back(object);
    notifyObservers(uml_type::ScenarioObject, uml_change::Added, object);
    return object;
}

// Observers are told while the object is still listed and intact. It then leaves the list before
// it is destroyed, and its destructor deletes its messages through deleteMessage, so the object's
// Deleted arrives before those of its messages.
void CMScenarioDiagram::deleteScenarioObject(CMScenarioObject* object) {
    if (!holds(object)) return;
    notifyObservers(uml_type::ScenarioObject, uml_change::Deleted, object);
    TakeOut(m_objects, object);
    delete object;
}

// Both ends must be objects of this diagram, and they may be the same object. The constructor
// enters the message in the lists of its ends; the diagram's own list is filled here, before the
// observers are told.
CMMessage* CMScenarioDiagram::addMessage(CMScenarioObject* sender, CMScenarioObject* receiver) {
    if (!holds(sender) || !holds(receiver)) return nullptr;
    CMMessage* message = new CMMessage(this, sender, receiver);
    m_messages.push_back(message);
    notifyObservers(uml_type::Message, uml_change::Added, message);
    return message;
}

// A message that is not listed is ignored. Otherwise observers see it while it still has its place
// and its ends; its destructor then takes it out of the lists of sender and receiver.
void CMScenarioDiagram::deleteMessage(CMMessage* message) {
    if (PositionOf(m_messages, message) < 0) return;
    notifyObservers(uml_type::Message, uml_change::Deleted, message);
    TakeOut(m_messages, message);
    delete message;
}

// The sequence number is not stored anywhere: it is the zero-based position in m_messages, so
// deleting or moving a message renumbers those behind it. A negative result means the message is
// not in this diagram, which callers use as a membership test.
int CMScenarioDiagram::getMsgSeqNo(const CMMessage* message) const { return PositionOf(m_messages, message); }

// Moves the message so that it ends up at the given position, and returns that position, or -1 for
// a number out of range or a message of another diagram. Observers are not told of the move.
int CMScenarioDiagram::setMsgSeqNo(CMMessage* message, int number) {
    if (number < 0 || number > getMessagesCount() - 1) return -1;
    const int position = getMsgSeqNo(message);
    if (position < 0) return -1;
    if (position == number) return number;
    // Erasing first makes the number the final position. With A B C D, moving A to 2 leaves B C D
    // and then gives B C A D. The range check keeps the insertion point at or before the end of
    // the shortened list.
    m_messages.erase(m_messages.begin() + position);
    m_messages.insert(m_messages.begin() + number, message);
    return number;
}

CMScenarioObject* CMScenarioDiagram::findScenarioObject(CString* name) const {
    return name ? umlmodel_detail::FindByName(m_objects, *name) : nullptr;
}

CMScenarioObject* CMScenarioDiagram::findScenarioObject(const CMClass* cls) const {
    // Objects that stand for no class hold a null class, so without this check a null argument
    // would match them, and removeClass would delete them.
    if (!cls) return nullptr;
    for (CMScenarioObject* object : m_objects) {
        if (object->getClass() == cls) return object;
    }
    return nullptr;
}

CMScenarioObject* CMScenarioDiagram::findScenarioObject(LONG oid) const { return FindByOid(m_objects, oid); }

CMMessage* CMScenarioDiagram::findMessage(LONG oid) const { return FindByOid(m_messages, oid); }

CMMessage* CMScenarioDiagram::getMessageAt(int index) const { return ElementAt(m_messages, index); }
CMScenarioObject* CMScenarioDiagram::getScenarioObjectAt(int index) const { return ElementAt(m_objects, index); }

bool CMScenarioDiagram::holds(const CMScenarioObject* object) const { return PositionOf(m_objects, object) >= 0; }

// The element arrives untyped and is cast according to the kind, so the caller must pass a pointer
// that fits it. A changed class is passed on as a change of its objects, a deleted class takes its
// objects along, and a deleted operation is cleared from messages; other combinations are ignored.
void CMScenarioDiagram::notify(char kind, char operation, void* element) {
    if (!element) return;
    if (kind == uml_type::Class && operation == uml_change::Changed) {
        const CMClass* cls = static_cast<const CMClass*>(element);
        for (size_t i = 0; i < m_objects.size(); ++i) {
            if (m_objects[i]->getClass() == cls)
                notifyObservers(uml_type::ScenarioObject, uml_change::Changed, m_objects[i]);
        }
    } else if (kind == uml_type::Class && operation == uml_change::Deleted) {
        removeClass(static_cast<const CMClass*>(element));
    } else if (kind == uml_type::Operation && operation == uml_change::Deleted) {
        removeOperation(static_cast<const CMOperation*>(element));
    }
}

// The search starts afresh after each deletion because the list has changed. It ends because every
// round takes the object it found out of the diagram.
void CMScenarioDiagram::removeClass(const CMClass* cls) {
    while (CMScenarioObject* object = findScenarioObject(cls)) deleteScenarioObject(object);
}

// The operation is asked for its class, so it must still exist and still know that class when the
// deletion is reported.
void CMScenarioDiagram::removeOperation(const CMOperation* operation) {
    const CMClass* cls = operation ? operation->getClass() : nullptr;
    if (!cls) return;
    // A message can come by twice, as when both its ends stand for the class or an object sends to
    // itself. After the first pass neither field holds the operation, so the second returns at
    // once and observers get one Changed.
    auto clear = [&](CMMessage* message) {
        if (!message || (message->m_receiverOperation != operation && message->m_senderOperation != operation)) return;
        // Both fields are tested, since one message may name the same operation at either end.
        if (message->m_receiverOperation == operation) message->m_receiverOperation = nullptr;
        if (message->m_senderOperation == operation) message->m_senderOperation = nullptr;
        notifyObservers(uml_type::Message, uml_change::Changed, message);
    };
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CMScenarioObject* object = m_objects[i];
        if (object->getClass() != cls) continue;
        for (int j = 0; j < object->getRcvMsgsCount(); ++j) clear(object->getRcvMsgAt(j));
        for (int j = 0; j < object->getSndMsgsCount(); ++j) clear(object->getSndMsgAt(j));
    }
}

void CMScenarioDiagram::addObserver(CModelObserver* observer) {
    umlmodel_detail::AddObserverOnce(m_observers, observer);
}

void CMScenarioDiagram::removeObserver(CModelObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void CMScenarioDiagram::notifyObservers(char kind, char operation, void* element) {
    umlmodel_detail::TellObservers(m_observers, kind, operation, element);
}

// ---- CMScenarioObject ----

IMPLEMENT_SERIAL(CMScenarioObject, CMModelElement, 5)

CMScenarioObject::CMScenarioObject() { setClassType(uml_type::ScenarioObject); }

CMScenarioObject::CMScenarioObject(CMCategory* package, CMScenarioDiagram* diagram)
    : CMModelElement(" "), m_diagram(diagram), m_package(package) {
    setClassType(uml_type::ScenarioObject);
}

// Kind 2 marks an object that stands for a class, kind 1 one that does not; Serialize relies on
// this to decide whether a class OID follows. The class is referred to, not owned.
CMScenarioObject::CMScenarioObject(CMCategory* package, CMScenarioDiagram* diagram, CMClass* cls, CString* name)
    : CMModelElement(name ? *name : CString()), m_kind(cls ? 2 : 1), m_diagram(diagram), m_class(cls),
      m_package(package) {
    setClassType(uml_type::ScenarioObject);
}

CMScenarioObject::~CMScenarioObject() {
    // The messages deleted below call removeSndMsg and removeRcvMsg on this object as they go; the
    // flag turns those calls into no-ops.
    m_beingDeleted = true;
    // Every message once, also one this object sends to itself.
    std::vector<CMMessage*> messages;
    for (CMMessage* message : m_sent) AppendOnce(messages, message);
    for (CMMessage* message : m_received) AppendOnce(messages, message);
    m_sent.clear();
    m_received.clear();
    for (CMMessage* message : messages) {
        // A message whose own destructor is already running must not be deleted a second time.
        if (message->isBeingDeleted()) continue;
        // deleteMessage also reaches the object at the other end, because the message's destructor
        // removes itself from that object's list.
        if (m_diagram && m_diagram->getMsgSeqNo(message) >= 0) {
            m_diagram->deleteMessage(message);
        } else {
            // Not one of the diagram's messages: it only forgets this object.
            if (message->m_sender == this) message->m_sender = nullptr;
            if (message->m_receiver == this) message->m_receiver = nullptr;
        }
    }
}

void CMScenarioObject::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        // An object written as standing for a class names one that exists.
        const char kind = m_kind == 2 && !m_class ? 1 : m_kind;
        ar << m_persistence << kind;
        // The class OID follows only for kind 2, and the reader decides by the same value. The
        // kind written is therefore the adjusted one, so that both sides agree on the length of
        // the record.
        if (kind == 2) ar << m_class->getOID();
        return;
    }
    ar >> m_persistence >> m_kind;
    m_class = nullptr;
    if (m_kind == 2) {
        LONG oid = 0;
        // The OID is consumed before the lookup, so a class that is not found costs only the link:
        // the object falls back to kind 1 and the archive stays in step.
        ar >> oid;
        m_class = umlmodel_detail::FindClassByOid(m_package, oid);
        if (!m_class) m_kind = 1;
    }
}

CMMessage* CMScenarioObject::getSndMsgAt(int index) const { return ElementAt(m_sent, index); }
CMMessage* CMScenarioObject::getRcvMsgAt(int index) const { return ElementAt(m_received, index); }

void CMScenarioObject::addSndMsg(CMMessage* message) {
    if (message) m_sent.push_back(message);
}

void CMScenarioObject::addRcvMsg(CMMessage* message) {
    if (message) m_received.push_back(message);
}

// Every entry goes: updateMessageLists may have listed the message twice, and a message that is
// destroyed must leave no entry behind.
void CMScenarioObject::removeSndMsg(CMMessage* message) {
    if (!m_beingDeleted) m_sent.erase(std::remove(m_sent.begin(), m_sent.end(), message), m_sent.end());
}

void CMScenarioObject::removeRcvMsg(CMMessage* message) {
    if (!m_beingDeleted) m_received.erase(std::remove(m_received.begin(), m_received.end(), message), m_received.end());
}

// Walks the diagram's messages in sequence order and appends those that touch this object. A
// message it sends to itself goes into both lists.
void CMScenarioObject::updateMessageLists() {
    if (!m_diagram) return;
    for (int i = 0; i < m_diagram->getMessagesCount(); ++i) {
        CMMessage* message = m_diagram->getMessageAt(i);
        if (message->getSender() == this) m_sent.push_back(message);
        if (message->getReceiver() == this) m_received.push_back(message);
    }
}

// ---- CMMessage ----

IMPLEMENT_SERIAL(CMMessage, CMModelElement, 5)

CMMessage::CMMessage() { setClassType(uml_type::Message); }

CMMessage::CMMessage(CMScenarioDiagram* diagram) : CMModelElement(" "), m_diagram(diagram) {
    setClassType(uml_type::Message);
}

// Enters the message with its two ends but not with the diagram; addMessage does that.
CMMessage::CMMessage(CMScenarioDiagram* diagram, CMScenarioObject* sender, CMScenarioObject* receiver)
    : CMModelElement(" "), m_diagram(diagram), m_sender(sender), m_receiver(receiver) {
    setClassType(uml_type::Message);
    if (sender) sender->addSndMsg(this);
    if (receiver) receiver->addRcvMsg(this);
}

// The flag goes up first, so that resetSender and the destructor of an end can tell that this
// message is already on its way out.
CMMessage::~CMMessage() {
    m_beingDeleted = true;
    if (m_sender) m_sender->removeSndMsg(this);
    if (m_receiver) m_receiver->removeRcvMsg(this);
}

void CMMessage::Serialize(CArchive& ar) {
    CMModelElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar << OidOrZero(m_sender) << OidOrZero(m_receiver) << m_frequency << m_synchronization << m_optionNumber
           << m_optionName << m_grade << OidOrZero(m_senderOperation) << OidOrZero(m_receiverOperation);
        return;
    }
    LONG senderOid = 0;
    LONG receiverOid = 0;
    LONG senderOperationOid = 0;
    LONG receiverOperationOid = 0;
    ar >> senderOid >> receiverOid >> m_frequency >> m_synchronization >> m_optionNumber >> m_optionName >> m_grade >>
        senderOperationOid >> receiverOperationOid;
    // The ends are found among the diagram's objects, which must have been read by then. A message
    // without a diagram gets no ends.
    m_sender = m_diagram ? m_diagram->findScenarioObject(senderOid) : nullptr;
    m_receiver = m_diagram ? m_diagram->findScenarioObject(receiverOid) : nullptr;
    // An object of a class takes that class's operations; one of no class may name any operation
    // of the model, which is where it is looked up again.
    auto operationOf = [this](const CMScenarioObject* object, LONG oid) -> CMOperation* {
        // OidOrZero writes 0 for a missing operation, so 0 reads back as none.
        if (!object || oid == 0) return nullptr;
        // If the object stands for a class, that class alone is asked; there is no second search
        // through the model.
        if (const CMClass* cls = object->getClass()) return cls->findOperation(oid);
        return umlmodel_detail::FindOperationByOid(m_diagram ? m_diagram->getDiagramCategory() : nullptr, oid);
    };
    m_senderOperation = operationOf(m_sender, senderOperationOid);
    m_receiverOperation = operationOf(m_receiver, receiverOperationOid);
}

// Null clears the operation. An operation of another class than the sender's is ignored without
// notice, while a sender that stands for no class, or a missing sender, accepts any.
void CMMessage::setSenderOperation(CMOperation* operation) {
    const CMClass* cls = m_sender ? m_sender->getClass() : nullptr;
    if (operation && cls && operation->getClass() != cls) return;
    m_senderOperation = operation;
}

// The same rule as for the sender, measured against the receiver's class.
void CMMessage::setReceiverOperation(CMOperation* operation) {
    const CMClass* cls = m_receiver ? m_receiver->getClass() : nullptr;
    if (operation && cls && operation->getClass() != cls) return;
    m_receiverOperation = operation;
}

int CMMessage::getSeqNo() const { return m_diagram ? m_diagram->getMsgSeqNo(this) : -1; }

int CMMessage::setSeqNo(int number) { return m_diagram ? m_diagram->setMsgSeqNo(this, number) : -1; }

// If the diagram lists the message, this destroys it, so the caller must not use the message
// afterwards. A message already being destroyed is left alone.
void CMMessage::resetSender() {
    if (!m_beingDeleted && m_diagram) m_diagram->deleteMessage(this);
}

// A message cannot do without either end, so losing the receiver has the same effect as losing the
// sender.
void CMMessage::resetReceiver() { resetSender(); }
