// The collaboration and sequence views: scenario objects and the messages between them, and in the
// enhanced forms conditions hung on objects, from which messages are sent by the condition's
// operation. The two views differ in the object kind, the object text and their message counter.
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/scenario_dialogs.h"
#include "programs/umlmodeller/view_kinds.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/presenter.h"

namespace {

// The refusals below pass no caption: the box shows the system's own.

bool IsMessageKind(uint64_t k) { return k == view_kind::kAsynchronous || k == view_kind::kSynchronous; }

// Each view class numbers the messages drawn in any of its views during one run.
int g_collaborationMessages = 1;
int g_sequenceMessages = 1;

}  // namespace

bool CDiagramView::IsScenarioView() const { return ScenarioDiagram() != nullptr; }

// Null for every other kind of document. The cast relies on the kind test, because GetDiagram does
// not give the scenario type itself. Handlers such as ScenarioConnect use the result unchecked, so
// they may run only in a scenario view.
CMScenarioDiagram* CDiagramView::ScenarioDiagram() const {
    const CDiagramDoc* document = Document();
    if (!document || (document->Kind() != kCollaborationDocs && document->Kind() != kSequenceDocs)) return nullptr;
    return static_cast<CMScenarioDiagram*>(document->GetDiagram());
}

namespace {

// Needs a view that has a document.
bool IsSequence(const CDiagramView* view) { return view->Document()->Kind() == kSequenceDocs; }

uint64_t ObjectKind(const CDiagramView* view) { return IsSequence(view) ? view_kind::kSequenceObject : view_kind::kCollaborationObject; }

}  // namespace

// For class Account and object ":Object 1" a collaboration shows "Account :Object 1" and a
// sequence "Account:Object 1". An object without a class shows its name alone.
void CDiagramView::FillScenarioObject(CMScenarioObject* object, CNode* node) {
    if (!object || !node) return;
    if (const CMClass* cls = object->getClass())
        node->m_texts[0].text = cls->getName() + (IsSequence(this) ? "" : " ") + object->getName();
    else
        node->m_texts[0].text = object->getName();
    node->m_textCount = 1;
    UpdateNode(node);
}

// The three texts are the sender's operation, the message name and the receiver's operation, in
// that order. The kind follows the synchronization: 2 is drawn as asynchronous, every other value
// as synchronous.
void CDiagramView::FillMessageObject(CMMessage* message, CNode* node) {
    if (!message || !node) return;
    node->m_kind = message->getSynchronization() == 2 ? view_kind::kAsynchronous : view_kind::kSynchronous;
    node->m_textCount = 3;
    node->m_texts[0].text = " ";
    node->m_texts[1].text = message->getName();
    node->m_texts[2].text = " ";
    const CMScenarioObject* sender = message->getSender();
    // An operation is shown only while the object at that end has a class; otherwise the blank set
    // above stays.
    if (sender && sender->getClass() && message->getSenderOperation()) node->m_texts[0].text = message->getSenderOperation()->getName();
    const CMScenarioObject* receiver = message->getReceiver();
    if (receiver && receiver->getClass() && message->getReceiverOperation())
        node->m_texts[2].text = message->getReceiverOperation()->getName();
    UpdateNode(node);
}

// RebuildScenarioObject calls this before it deletes the old elements, so the nodes already carry
// the new ids when the deletions come.
void CDiagramView::ReplaceOidInObjects(LONG oldOid, LONG newOid) {
    ForEachNode([&](CNode* node) {
        if (node->m_modelOid == oldOid) node->m_modelOid = newOid;
    });
}

// ---- Events ------------------------------------------------------------------------------------------

void CDiagramView::ScenarioCreateNode(CNode* node) {
    // Binds a new node to the model. What m_modelOid holds depends on the kind: the element's id
    // for objects and messages, the connector's node id for a condition, and the operation's id
    // for a connector.
    CMScenarioDiagram* diagram = ScenarioDiagram();
    const uint64_t k = node->m_kind;
    if (k == ObjectKind(this)) {
        CString name;
        // The first object of an empty diagram becomes ":Object 1".
        name.Format("%s %d", ":Object", diagram->getScenarioObjectsCount() + 1);
        CMScenarioObject* object = diagram->addScenarioObject(nullptr, &name);
        if (!object) {
            node->m_modelOid = -1;
            return;
        }
        node->m_name = object->getName();
        node->m_texts[0].text = object->getName();
        node->m_modelOid = object->getOID();
        UpdateNode(node);
        return;
    }
    if (k == view_kind::kCondition) {
        // 0 means no connector is attached yet, and ScenarioConnect refuses messages from such a
        // condition.
        node->m_modelOid = 0;
        return;
    }
    if (IsMessageKind(k)) {
        int& counter = IsSequence(this) ? g_sequenceMessages : g_collaborationMessages;
        CString name;
        name.Format("%s %d", "Message ", counter++);
        node->m_texts[0].text = name;
        node->m_textCount = 1;
        // The message itself was already made by ScenarioConnect, which left its id in
        // m_pendingLinkOid. This node only takes it over and gives the message its default name.
        node->m_modelOid = m_pendingLinkOid;
        if (CMMessage* message = diagram->findMessage(m_pendingLinkOid)) {
            message->setName(name);
            // The value 2 has to match the kind drawn, since FillMessageObject derives the kind
            // from it again.
            if (k == view_kind::kAsynchronous) message->setSynchronization(2);
        }
        // Cleared so that the next message node cannot be bound to the same message.
        m_pendingLinkOid = 0;
        UpdateNode(node);
        return;
    }
    if (k == view_kind::kConnector) {
        // From here on the condition finds its connector by this node id, and through it the
        // object it hangs on and the operation.
        if (CNode* condition = FindNodeById(node->m_toId)) condition->m_modelOid = node->m_id;
        // 0 means no operation chosen yet; ScenarioGetNodeProperty puts the operation's id here.
        node->m_modelOid = 0;
    }
}

// Decides whether a link may be drawn, with the answer in reply. Three cases pass: a message
// between two objects, a message from a condition to an object, and a connector from an object to
// a condition. For messages the model element is made here, before its node exists, and
// ScenarioCreateNode picks it up through m_pendingLinkOid.
void CDiagramView::ScenarioConnect(CNode* source, CNode* target, uint64_t* linkKind, BOOL* reply) {
    CMScenarioDiagram* diagram = ScenarioDiagram();
    const uint64_t objectKind = ObjectKind(this);
    if (source->m_kind == objectKind && target->m_kind == objectKind && IsMessageKind(*linkKind)) {
        CMScenarioObject* from = diagram->findScenarioObject(source->m_modelOid);
        CMScenarioObject* to = diagram->findScenarioObject(target->m_modelOid);
        if (from && to)
            if (CMMessage* message = diagram->addMessage(from, to)) m_pendingLinkOid = message->getOID();
        *reply = TRUE;
        return;
    }
    if (source->m_kind == view_kind::kCondition && target->m_kind == objectKind && IsMessageKind(*linkKind)) {
        *reply = FALSE;
        if (source->m_modelOid == 0) return;
        // The condition's m_modelOid is a node id here, not a model id, hence the cast to the 16
        // bits of a node id.
        const CNode* connector = FindNodeById(static_cast<uint16_t>(source->m_modelOid));
        if (!connector) return;
        if (connector->m_modelOid == 0) {
            ::MessageBoxA(GetSafeHwnd(), "The COndition is not defined yet ! \nFirst Define an Operation for the Condition", nullptr, MB_OK);
            return;
        }
        // The connector starts at the object that owns the condition, and that object becomes the
        // message's sender. Its class must still have the operation stored in the connector.
        const CNode* ownerNode = FindNodeById(connector->m_fromId);
        CMScenarioObject* owner = ownerNode ? diagram->findScenarioObject(ownerNode->m_modelOid) : nullptr;
        CMClass* cls = owner ? owner->getClass() : nullptr;
        CMOperation* operation = cls ? cls->findOperation(connector->m_modelOid) : nullptr;
        CMScenarioObject* to = diagram->findScenarioObject(target->m_modelOid);
        // No message is added unless both the operation and the receiving object were found, so a
        // refusal leaves the model unchanged.
        CMMessage* message = operation && to ? diagram->addMessage(owner, to) : nullptr;
        if (!message) {
            ::MessageBoxA(GetSafeHwnd(), "The COndition Or the Class Or the Operation is Invalid", nullptr, MB_OK);
            return;
        }
        m_pendingLinkOid = message->getOID();
        message->setSenderOperation(operation);
        *reply = TRUE;
        return;
    }
    // The object needs a class first, because the condition's operation is chosen from that class.
    if (source->m_kind == objectKind && target->m_kind == view_kind::kCondition && *linkKind == view_kind::kConnector) {
        const CMScenarioObject* object = diagram->findScenarioObject(source->m_modelOid);
        if (object && object->getClass()) {
            *reply = TRUE;
            return;
        }
        ::MessageBoxA(GetSafeHwnd(), "First Assign a Class to the Scenario Object before Connecting it to Condition", nullptr, MB_OK);
        *reply = FALSE;
        return;
    }
    *reply = FALSE;
}

// An object or message an undo brings back is bound to a new element under the next default name;
// the element takes the name the object or message shows.
void CDiagramView::ScenarioUpdateNodeData(CNode* node) {
    CMScenarioDiagram* diagram = ScenarioDiagram();
    if (!diagram) return;
    CMModelElement* element = nullptr;
    if (node->m_kind == ObjectKind(this)) element = diagram->findScenarioObject(node->m_modelOid);
    else if (IsMessageKind(node->m_kind)) element = diagram->findMessage(node->m_modelOid);
    // A sequence object keeps its name in the first text without counting it as shown.
    const CString& name = node->m_texts[0].text;
    // An empty text never wipes the element's name, and an equal one causes no change in the
    // model.
    if (element && !name.IsEmpty() && name != element->getName()) element->setName(name);
}

// Conditions and connectors own no model element, so only objects and messages are deleted here.
// An element that has already gone is not found, and nothing more happens.
void CDiagramView::ScenarioDeleteNode(CNode* node) {
    CMScenarioDiagram* diagram = ScenarioDiagram();
    if (node->m_kind == ObjectKind(this)) {
        if (CMScenarioObject* object = diagram->findScenarioObject(node->m_modelOid)) diagram->deleteScenarioObject(object);
    } else if (IsMessageKind(node->m_kind)) {
        if (CMMessage* message = diagram->findMessage(node->m_modelOid)) diagram->deleteMessage(message);
    }
}

void CDiagramView::ScenarioAskToDelete(CNode* node, BOOL* reply) {
    // reply is left untouched for other nodes, so the caller's own answer stands.
    if (node->m_kind != view_kind::kConnector) return;
    const CNode* target = FindNodeById(node->m_toId);
    if (!target || target->m_kind != view_kind::kCondition) return;
    // The condition goes instead, and its connector with it.
    *reply = FALSE;
    DeleteNode(target->m_id, TRUE, TRUE);
}

void CDiagramView::ScenarioGetNodeProperty(CNode* node) {
    CMScenarioDiagram* diagram = ScenarioDiagram();
    // The node is looked up again by this id after each dialog, because the model changes made
    // meanwhile may have removed it.
    const uint16_t id = node->m_id;
    if (node->m_kind == ObjectKind(this)) {
        CMScenarioObject* object = diagram->findScenarioObject(node->m_modelOid);
        if (!object) return;
        CSobjectDlg dialog(diagram, object, this, IsSequence(this) ? 2 : 1);
        if (dialog.DoModal() != IDOK) return;
        // Uses the dialog's m_object and not the local pointer: a change of class deletes the old
        // object and puts a new one there.
        if (CNode* still = FindNodeById(id)) FillScenarioObject(dialog.m_object, still);
        return;
    }
    if (IsMessageKind(node->m_kind)) {
        CMMessage* message = diagram->findMessage(node->m_modelOid);
        if (!message) return;
        CMessageDlg dialog(message);
        if (dialog.DoModal() != IDOK) return;
        if (CNode* still = FindNodeById(id)) FillMessageObject(message, still);
        return;
    }
    if (node->m_kind != view_kind::kCondition && node->m_kind != view_kind::kConnector) return;
    const bool onCondition = node->m_kind == view_kind::kCondition;
    // A condition leads to its connector, as the operation is stored there. One that hangs on no
    // object yet has no connector, and no dialog opens.
    CNode* connector = onCondition ? (node->m_modelOid ? FindNodeById(static_cast<uint16_t>(node->m_modelOid)) : nullptr) : node;
    if (!connector) return;
    const CNode* ownerNode = FindNodeById(connector->m_fromId);
    CMScenarioObject* owner = ownerNode ? diagram->findScenarioObject(ownerNode->m_modelOid) : nullptr;
    CMClass* cls = owner ? owner->getClass() : nullptr;
    if (!cls) return;
    COprationList dialog(cls, cls->findOperation(connector->m_modelOid));
    if (dialog.DoModal() != IDOK || !dialog.m_operation) return;
    // ScenarioConnect reads the operation from the connector, so the id is stored there even when
    // the dialog was opened from the condition.
    connector->m_modelOid = dialog.m_operation->getOID();
    if (onCondition)
        if (CNode* condition = FindNodeById(id)) {
            condition->m_texts[0].text = dialog.m_operation->getName();
            condition->m_textCount = 1;
            UpdateNode(condition);
        }
}

void CDiagramView::ScenarioAskToPaste(CNode* node, BOOL* reply) {
    CMScenarioDiagram* diagram = ScenarioDiagram();
    *reply = FALSE;
    // Text fields and notes stand for no model element and can be pasted as they are. Messages,
    // conditions and connectors are refused.
    if (node->m_kind == view_kind::kTextField || node->m_kind == view_kind::kNote) {
        *reply = TRUE;
        return;
    }
    if (node->m_kind != ObjectKind(this) || node->m_modelOid == 0) return;
    // The copy is found through the whole model: it may come from another scenario diagram.
    CMScenarioObject* original = diagram->findScenarioObject(node->m_modelOid);
    if (!original) {
        CTypedPtrArray<CPtrArray, CMCategory*> packages;
        if (CMCategory* root = KorApp()->RootPackage()) root->getAllCategoriesList(&packages);
        for (INT_PTR p = 0; p < packages.GetSize() && !original; ++p)
            for (int d = 0; d < packages[p]->getScenarioDiagramsCount() && !original; ++d)
                original = packages[p]->getScenarioDiagramAt(d)->findScenarioObject(node->m_modelOid);
    }
    if (!original) return;
    CString name = original->getName();
    // The copy takes the class and the name of the original; its messages are not copied. If no
    // object can be added, reply stays FALSE.
    CMScenarioObject* copy = diagram->addScenarioObject(original->getClass(), &name);
    if (!copy) return;
    // The pasted object shows the new scenario object, not the one it was copied from.
    node->m_modelOid = copy->getOID();
    *reply = TRUE;
}

// Brings the nodes in line with a changed or deleted model element: a change rewrites the texts, a
// deletion removes the node.
void CDiagramView::ScenarioModelChanged(char elementKind, char operation, void* element) {
    auto* modelElement = static_cast<CMModelElement*>(element);
    const LONG oid = modelElement->getOID();
    if (elementKind == uml_type::ScenarioObject) {
        ForEachNode([&](CNode* node) {
            // The kind is tested along with the id because conditions and connectors keep other
            // numbers in m_modelOid, which could equal an object's id by chance.
            if (node->m_kind != ObjectKind(this) || node->m_modelOid != oid) return;
            if (operation == uml_change::Changed) FillScenarioObject(static_cast<CMScenarioObject*>(element), node);
            else if (operation == uml_change::Deleted) DeleteNode(node->m_id, TRUE, TRUE);
        });
    } else if (elementKind == uml_type::Message) {
        ForEachNode([&](CNode* node) {
            if (node->m_modelOid != oid || !IsMessageKind(node->m_kind)) return;
            if (operation == uml_change::Changed) FillMessageObject(static_cast<CMMessage*>(element), node);
            else if (operation == uml_change::Deleted) DeleteNode(node->m_id, TRUE, TRUE);
        });
    }
}
