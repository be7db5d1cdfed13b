// Sequence diagrams: a diagram owns its objects (lifelines) and its messages, whose order in the
// diagram's list is their sequence. An object may stand for a class of the model; a message goes
// from one object of the diagram to another and may name an operation on either side.
#pragma once

#include "libs/umlmodel/diagrams.h"

#include <vector>

class CMScenarioObject;
class CMMessage;

class CMScenarioDiagram : public CMDiagram {
    DECLARE_SERIAL(CMScenarioDiagram)
public:
    CMScenarioDiagram();
    // Named one blank.
    explicit CMScenarioDiagram(CMCategory* package);
    CMScenarioDiagram(CMCategory* package, CString name, char type);
    ~CMScenarioDiagram() override;

    // Diagram part, type, the object records and the message records.
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    char getType() const { return m_type; }
    void setType(char type) { m_type = type; }
    CMCategory* getDiagramCategory() const { return m_package; }

    // Null for a null name; tells the observers (5, 1, object).
    CMScenarioObject* addScenarioObject(CMClass* cls, CString* name);
    // Tells the observers (5, 3, object), then destroys the object with its messages.
    void deleteScenarioObject(CMScenarioObject* object);
    // A message between two objects of this diagram, last in the sequence; tells (10, 1, message).
    // Null when either object is not one of this diagram's.
    CMMessage* addMessage(CMScenarioObject* sender, CMScenarioObject* receiver);
    // Tells the observers (10, 3, message), then destroys the message.
    void deleteMessage(CMMessage* message);
    // The message's position in the sequence, -1 when the diagram has no such message.
    int getMsgSeqNo(const CMMessage* message) const;
    // Moves the message to the position; the position, or -1 (nothing moves) when it is outside
    // the sequence or the message is not in it. No notification.
    int setMsgSeqNo(CMMessage* message, int number);

    CMScenarioObject* findScenarioObject(CString* name) const;
    CMScenarioObject* findScenarioObject(const CMClass* cls) const;
    CMScenarioObject* findScenarioObject(LONG oid) const;
    CMMessage* findMessage(LONG oid) const;
    int getMessagesCount() const { return static_cast<int>(m_messages.size()); }
    CMMessage* getMessageAt(int index) const;
    int getScenarioObjectsCount() const { return static_cast<int>(m_objects.size()); }
    CMScenarioObject* getScenarioObjectAt(int index) const;

    // The diagram's reaction to a change routed by its package.
    void notify(char kind, char operation, void* element);
    void addObserver(CModelObserver* observer);
    void removeObserver(CModelObserver* observer);
    void notifyObservers(char kind, char operation, void* element);

private:
    friend class CMCategory;
    friend struct UmlModelAccess;
    friend class CMScenarioObject;
    void removeClass(const CMClass* cls);
    void removeOperation(const CMOperation* operation);
    bool holds(const CMScenarioObject* object) const;
    void clearObservers() { m_observers.clear(); }

    char m_type = 0;
    CMCategory* m_package = nullptr;
    std::vector<CMMessage*> m_messages;
    std::vector<CMScenarioObject*> m_objects;
    std::vector<CModelObserver*> m_observers;
};

class CMScenarioObject : public CMModelElement {
    DECLARE_SERIAL(CMScenarioObject)
public:
    CMScenarioObject();
    // Named one blank, standing for no class (read from an archive).
    CMScenarioObject(CMCategory* package, CMScenarioDiagram* diagram);
    // Stands for the class when one is given; the name (may be null) is stored as given.
    CMScenarioObject(CMCategory* package, CMScenarioDiagram* diagram, CMClass* cls, CString* name);
    ~CMScenarioObject() override;

    // Base record, persistence, kind and (kind 2) the class's OID.
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    // 2 when the object stands for a class, else 1.
    char getType() const { return m_kind; }
    CMClass* getClass() const { return m_kind == 2 ? m_class : nullptr; }
    CMCategory* getCategory() const { return m_package; }
    int getPersistance() const { return m_persistence; }
    void setPersistance(int persistence) { m_persistence = persistence; }

    int getSndMsgsCount() const { return static_cast<int>(m_sent.size()); }
    CMMessage* getSndMsgAt(int index) const;
    int getRcvMsgsCount() const { return static_cast<int>(m_received.size()); }
    CMMessage* getRcvMsgAt(int index) const;
    void addSndMsg(CMMessage* message);
    void addRcvMsg(CMMessage* message);
    // Nothing while the object is being deleted; else the message's entries leave the list.
    void removeSndMsg(CMMessage* message);
    void removeRcvMsg(CMMessage* message);
    // Appends every message of the diagram that this object sends or receives, in diagram order,
    // without emptying the lists first.
    void updateMessageLists();

private:
    bool m_beingDeleted = false;
    char m_kind = 1;
    int m_persistence = 0;
    CMScenarioDiagram* m_diagram = nullptr;
    CMClass* m_class = nullptr;
    CMCategory* m_package = nullptr;
    std::vector<CMMessage*> m_sent;
    std::vector<CMMessage*> m_received;
};

class CMMessage : public CMModelElement {
    DECLARE_SERIAL(CMMessage)
public:
    CMMessage();
    // Named one blank (read from an archive).
    explicit CMMessage(CMScenarioDiagram* diagram);
    // Named one blank; enters itself into the sender's sent and the receiver's received messages.
    CMMessage(CMScenarioDiagram* diagram, CMScenarioObject* sender, CMScenarioObject* receiver);
    ~CMMessage() override;

    // Base record, the two objects' OIDs, frequency, synchronization, option, grade and the two
    // operations' OIDs.
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMScenarioObject* getSender() const { return m_sender; }
    CMScenarioObject* getReceiver() const { return m_receiver; }
    CMOperation* getSenderOperation() const { return m_senderOperation; }
    CMOperation* getReceiverOperation() const { return m_receiverOperation; }
    // Null is always stored; an operation of another class than the one the object stands for is
    // ignored.
    void setSenderOperation(CMOperation* operation);
    void setReceiverOperation(CMOperation* operation);
    int getSeqNo() const;
    int setSeqNo(int number);
    unsigned short getFrequency() const { return m_frequency; }
    void setFrequency(unsigned short value) { m_frequency = value; }
    unsigned short getSynchronization() const { return m_synchronization; }
    void setSynchronization(unsigned short value) { m_synchronization = value; }
    CString getGrade() const { return m_grade; }
    void setGrade(CString grade) { m_grade = grade; }
    // The option the message belongs to, by name and number.
    CString getOptionName() const { return m_optionName; }
    void setOptionName(CString name) { m_optionName = name; }
    int getOptionNo() const { return m_optionNumber; }
    void setOptionNo(int number) { m_optionNumber = number; }
    // Has the diagram delete the message, unless it is being deleted.
    void resetSender();
    void resetReceiver();

    bool isBeingDeleted() const { return m_beingDeleted; }

private:
    friend class CMScenarioDiagram;
    friend class CMScenarioObject;
    int m_optionNumber = 0;
    CString m_optionName;
    bool m_beingDeleted = false;
    unsigned short m_frequency = 0;
    unsigned short m_synchronization = 0;
    CString m_grade;
    CMScenarioDiagram* m_diagram = nullptr;
    CMOperation* m_senderOperation = nullptr;
    CMOperation* m_receiverOperation = nullptr;
    CMScenarioObject* m_sender = nullptr;
    CMScenarioObject* m_receiver = nullptr;
};
