// Sequence diagrams: one collaboration instance per package holds an object for every diagram
// object; each diagram is an interaction instance with its own diagram, lifelines and stimuli (with
// their call action and two message ends), then the views of the lifelines and messages.
#include "libs/plimgate/plim_export.h"

#include "libs/plimgate/plim_calls.h"
#include "libs/plimgate/plim_kinds.h"
#include "libs/umlmodel/umlmodel.h"
#include "shared/bridgekit/bridge_progress.h"

namespace {

constexpr DISPID kCollaborations = 82;
constexpr DISPID kSequenceDiagramTypeId = 75;
constexpr DISPID kSequenceBindToPackage = 80;
constexpr DISPID kInteractions = 80;
constexpr DISPID kOwnerPackage = 1;
constexpr DISPID kInteractionDiagrams = 60;
constexpr DISPID kTakeDiagram = 55;
constexpr DISPID kObjects = 78;
constexpr DISPID kObjectFlag = 76;
constexpr DISPID kObjectClassifier = 82;
constexpr DISPID kLifelines = 77;
constexpr DISPID kLifelineObject = 80;
constexpr DISPID kStimuli = 82;
constexpr DISPID kNewAction = 76;
constexpr DISPID kNewSendingEnd = 84;
constexpr DISPID kNewReceivingEnd = 80;
constexpr DISPID kEndLifeline = 75;
constexpr DISPID kCalledOperation = 85;
constexpr DISPID kAsynchronous = 74;
constexpr DISPID kLifelineEnds = 78;
constexpr DISPID kElementById = 24;
constexpr int kSequenceDiagramType = 3;
constexpr unsigned short kAsynchronousCode = 2;

ToolObject CallWithCode(ToolObject& object, DISPID id, int code) {
    IDispatch* result = nullptr;
    object.InvokeHelper(id, DISPATCH_METHOD, VT_DISPATCH, &result, VTS_I2, code);
    return ToolObject(result);
}

// A failure of the message's own checks, with its text.
struct MessageFailure {
    const char* text;
};

}  // namespace

int CPlimExport::ExportSequenceDiagrams(ToolObject& package, CMCategory* category) {
    if (IsNone(package) || !category) return 1;
    int count = 0;
    for (int i = 0; i < category->getScenarioDiagramsCount(); ++i) {
        const CMScenarioDiagram* diagram = category->getScenarioDiagramAt(i);
        if (diagram && diagram->getType() != 1) ++count;
    }
    if (count == 0) return 0;
    ToolObject collaborations = CallTool(package, kCollaborations);
    ToolObject collaboration;
    try {
        collaboration = PlimFace(PlimAppend(collaborations, plim_kind::CollaborationInstance), "UMLCollaborationInstance");
    } catch (const COleDispatchException& e) {
        CString text = ToolErrorText(e);
        text.Trim();
        if (!text.IsEmpty()) {
            Error("Error : %s - Export sequence diagrams of the package '%s' aborted.\n", static_cast<const char*>(text),
                  static_cast<const char*>(category->getName()));
            return 1;
        }
    }
    if (IsNone(collaboration)) {
        Error("Error : Unknown exception - Export sequence diagrams of the package '%s' aborted.\n",
              static_cast<const char*>(category->getName()));
        return 1;
    }
    int k = 0;
    for (int i = 0; i < category->getScenarioDiagramsCount(); ++i) {
        CMScenarioDiagram* diagram = category->getScenarioDiagramAt(i);
        if (!diagram || diagram->getType() == 1) continue;
        PlimShowStep("Exporting diagram use case views", diagram->getName(), k, count);
        ++k;
        ExportSequenceDiagram(collaboration, diagram);
    }
    return 0;
}

int CPlimExport::ExportSequenceDiagram(ToolObject& collaboration, CMScenarioDiagram* diagram) {
    if (IsNone(collaboration) || !diagram) return 1;
    const CString name = diagram->getName();
    ToolObject interactions = CallTool(collaboration, kInteractions);
    ToolObject package, interaction, view;
    try {
        package = PlimTypedFace(CallTool(collaboration, kOwnerPackage), "UMLPackage");
        interaction = PlimFace(PlimAppend(interactions, plim_kind::InteractionInstance), "UMLInteractionInstance");
        ToolObject diagrams = CallTool(interaction, kInteractionDiagrams);
        view = PlimFace(PlimAppend(diagrams, plim_kind::Diagram), "UMLDiagram");
        PutToolLong(view, kSequenceDiagramTypeId, kSequenceDiagramType);
        PutToolText(view, plim_dispid::TypedName, MakeValidName(name));
        CallToolVoid(interaction, kTakeDiagram, view);
        AttachDiagramStyles(view);
    } catch (const COleDispatchException& e) {
        CString text = ToolErrorText(e);
        text.Trim();
        if (text.IsEmpty()) {
            Error("Error : Unknown exception - Export diagram '%s' aborted.\n", static_cast<const char*>(name));
        } else {
            Error("Error : %s - Export diagram '%s' aborted.\n", static_cast<const char*>(text), static_cast<const char*>(name));
        }
        return 1;
    }
    Register(view, diagram);
    CallToolVoid(view, kSequenceBindToPackage, package);
    SetDocumentation(view, diagram);
    ExportSequenceObjects(collaboration, interaction, diagram);
    ExportSequenceMessages(collaboration, interaction, diagram);
    ExportSequenceDiagramViews(view, diagram);
    return 0;
}

int CPlimExport::ExportSequenceObjects(ToolObject& collaboration, ToolObject& interaction, CMScenarioDiagram* diagram) {
    if (IsNone(collaboration) || !diagram) return 1;
    const int count = diagram->getScenarioObjectsCount();
    for (int i = 0; i < count; ++i) {
        CMScenarioObject* object = diagram->getScenarioObjectAt(i);
        if (!object) continue;
        PlimShowStep("Exporting sequence objects", object->getName(), i, count);
        ExportSequenceObject(collaboration, interaction, object);
    }
    return 0;
}

int CPlimExport::ExportSequenceObject(ToolObject& collaboration, ToolObject& interaction, CMScenarioObject* object) {
    if (IsNone(collaboration) || !object) return 1;
    const CString name = object->getName();
    ToolObject plimObject, lifeline;
    ToolObject objects, lifelines, madeObject, madeLifeline;
    try {
        objects = CallTool(collaboration, kObjects);
        madeObject = PlimAppend(objects, plim_kind::Object);
        plimObject = PlimFace(madeObject, "UMLObject");
        PutToolText(plimObject, plim_dispid::TypedName, MakeValidName(name));
        PutToolText(plimObject, kObjectFlag, "1");
        lifelines = CallTool(interaction, kLifelines);
        madeLifeline = PlimAppend(lifelines, plim_kind::Lifeline);
        lifeline = PlimFace(madeLifeline, "UMLLifeline");
        PutToolText(lifeline, plim_dispid::TypedName, MakeValidName(name));
        CallToolVoid(lifeline, kLifelineObject, plimObject);
    } catch (const COleDispatchException& e) {
        CString text = ToolErrorText(e);
        text.Trim();
        if (text.IsEmpty()) {
            Error("Error : Unknown exception - Export object '%s' aborted.\n", static_cast<const char*>(name));
        } else {
            Error("Error : %s - Export object '%s' aborted.\n", static_cast<const char*>(text), static_cast<const char*>(name));
        }
        GiveUp(lifelines, madeLifeline, name);
        GiveUp(objects, madeObject, name);
        return 1;
    }
    Register(plimObject, object);
    const CString objectId = PlimId(PlimTypedFace(plimObject, "QvsElement"));
    if (!objectId.IsEmpty()) m_lifelineMap[objectId] = PlimId(PlimTypedFace(lifeline, "QvsElement"));
    if (CMClass* cls = object->getClass()) {
        ToolObject classifier = FindElementByOid(cls);
        if (!IsNone(classifier)) CallToolVoid(plimObject, kObjectClassifier, classifier);
    }
    // Carried over for objects of no class too: documentation is never dropped silently.
    SetDocumentation(plimObject, object);
    return 0;
}

int CPlimExport::ExportSequenceMessages(ToolObject& collaboration, ToolObject& interaction, CMScenarioDiagram* diagram) {
    if (IsNone(interaction) || !diagram) return 1;
    const int count = diagram->getMessagesCount();
    for (int i = 0; i < count; ++i) {
        CMMessage* message = diagram->getMessageAt(i);
        if (!message) continue;
        PlimShowStep("Exporting sequence objects", message->getName(), i, count);
        ExportSequenceMessage(collaboration, interaction, message);
    }
    return 0;
}

int CPlimExport::ExportSequenceMessage(ToolObject&, ToolObject& interaction, CMMessage* message) {
    if (IsNone(interaction) || !message) return 1;
    CMScenarioObject* receiver = message->getReceiver();
    CMScenarioObject* sender = message->getSender();
    if (!receiver || !sender) return 1;
    ToolObject receiverObject = FindElementByOid(receiver);
    ToolObject senderObject = FindElementByOid(sender);
    if (IsNone(receiverObject) || IsNone(senderObject)) return 1;
    const CString name = message->getName();
    ToolObject stimuli = CallTool(interaction, kStimuli);
    ToolObject stimulus, action;
    auto lifelineOf = [&](ToolObject& object) {
        const auto found = m_lifelineMap.find(PlimId(object));
        if (found == m_lifelineMap.end()) throw MessageFailure{"Lifeline not found."};
        return PlimFace(CallTool(m_plimModel, kElementById, found->second), "UMLLifeline");
    };
    try {
        CMOperation* operation = message->getReceiverOperation();
        if (!operation) throw MessageFailure{"No receiver operation assigned."};
        ToolObject senderLifeline = lifelineOf(senderObject);
        ToolObject receiverLifeline = lifelineOf(receiverObject);
        stimulus = PlimFace(PlimAppend(stimuli, plim_kind::Stimulus), "UMLStimulus");
        action = PlimTypedFace(CallWithCode(stimulus, kNewAction, plim_kind::CallAction), "UMLCallAction");
        ToolObject sending = CallWithCode(stimulus, kNewSendingEnd, plim_kind::MessageEnd);
        CallToolVoid(sending, kEndLifeline, senderLifeline);
        ToolObject receiving = CallWithCode(stimulus, kNewReceivingEnd, plim_kind::MessageEnd);
        CallToolVoid(receiving, kEndLifeline, receiverLifeline);
        ToolObject called = FindElementByOid(operation);
        if (!IsNone(called)) {
            ToolObject calledOperation = PlimFace(called, "UMLOperation");
            CallToolVoid(action, kCalledOperation, calledOperation);
        }
        ToolObject sentEnds = CallTool(senderLifeline, kLifelineEnds);
        PlimAppendMember(sentEnds, sending);
        ToolObject receivedEnds = CallTool(receiverLifeline, kLifelineEnds);
        PlimAppendMember(receivedEnds, receiving);
    } catch (const MessageFailure& failure) {
        Error("Error : %s - Export message '%s' aborted.\n", failure.text, static_cast<const char*>(name));
        return 1;
    } catch (const COleDispatchException& e) {
        CString text = ToolErrorText(e);
        text.Trim();
        if (text.IsEmpty()) {
            Error("Error : Unknown exception - Export message '%s' aborted.\n", static_cast<const char*>(name));
        } else {
            Error("Error : %s - Export message '%s' aborted.\n", static_cast<const char*>(text), static_cast<const char*>(name));
        }
        return 1;
    }
    Register(stimulus, message);
    if (message->getSynchronization() == kAsynchronousCode) PutToolBool(action, kAsynchronous, TRUE);
    SetDocumentation(stimulus, message);
    return 0;
}

int CPlimExport::ExportSequenceDiagramViews(ToolObject& view, CMScenarioDiagram* diagram) {
    if (IsNone(view) || !diagram) return 1;
    m_viewMap.clear();
    const int objects = diagram->getScenarioObjectsCount();
    for (int i = 0; i < objects; ++i) {
        CMScenarioObject* object = diagram->getScenarioObjectAt(i);
        if (!object) continue;
        ToolObject element = FindElementByOid(object);
        if (IsNone(element)) continue;
        const auto found = m_lifelineMap.find(PlimId(element));
        if (found == m_lifelineMap.end()) continue;
        ToolObject lifeline;
        try {
            lifeline = CallTool(m_plimModel, kElementById, found->second);
        } catch (const COleDispatchException&) {
            continue;
        }
        PlimShowStep("Exporting sequence object views", object->getName(), i, objects);
        ExportShapeItem(&view, &lifeline, diagram, object, ToolObject());
    }
    const int messages = diagram->getMessagesCount();
    for (int i = 0; i < messages; ++i) {
        CMMessage* message = diagram->getMessageAt(i);
        if (!message) continue;
        ToolObject element = FindElementByOid(message);
        if (IsNone(element)) continue;
        PlimShowStep("Exporting sequence message views", message->getName(), i, messages);
        ExportConnectorItem(&view, &element, diagram, message);
    }
    return 0;
}
