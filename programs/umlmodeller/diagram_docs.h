// The diagram documents, frames and views of the six diagram kinds. A document holds its model
// diagram (the model owns it); its one view hosts a flow diagram control (child id 412) that
// draws the diagram and stores it in the model file through the document's Serialize. Objects of
// the control are bound to model elements by their model OID: 0 not yet bound, an element's OID,
// or -1 written at creation to have the control discard the object.
#pragma once

#include "platform/mfc/ui/docview.h"
#include "platform/mfc/ui/frames.h"
#include "platform/mfc/ui/oledisp.h"

#include "programs/umlmodeller/swim_lanes.h"

#include "libs/umlmodel/model_element.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class CArchive;
class CMModelElement;
class CMClass;
class CMAssociation;
class CMClassDiagram;
class CMComDiagram;
class CMScenarioDiagram;
class CMStateActivityDiagram;
class CMSwimLane;
class CMScenarioObject;
class CMMessage;
class CDiagramView;
class CEventSink;
class CNode;
class DropData;

class CDiagramDoc : public CDocument {
    DECLARE_DYNAMIC(CDiagramDoc)
public:
    CDiagramDoc() = default;
    // The kind of document (DocumentKind).
    virtual int Kind() const = 0;
    CMModelElement* GetDiagram() const { return m_pDiagram; }
    // Keeps the model diagram; the collaboration and sequence views make their control now, since
    // its type follows the diagram's type byte.
    virtual void AttachDiagram(CMModelElement* diagram);
    // Before the document closes while its diagram lives on: the view stops observing it.
    void DetachDiagram();
    // State (7) or activity (8) documents: the control's diagram type.
    void InitDiagramType(int type);
    // The diagram data, read or written by the view's control.
    void Serialize(CArchive& ar) override;
    CDiagramView* FirstView() const;
    CFrameWnd* Frame() const;

protected:
    CMModelElement* m_pDiagram = nullptr;
};

#define CLASSORA_DOCUMENT(name, kind)               \
    class name : public CDiagramDoc {               \
        DECLARE_DYNCREATE(name)                     \
    public:                                         \
        int Kind() const override { return kind; } \
    };
CLASSORA_DOCUMENT(CClassDoc, 0)
CLASSORA_DOCUMENT(CCaseDoc, 1)
CLASSORA_DOCUMENT(CCollDoc, 2)
CLASSORA_DOCUMENT(CSeqxDoc, 3)
CLASSORA_DOCUMENT(CActivityStateDoc, 4)
CLASSORA_DOCUMENT(CComponentDoc, 5)
#undef CLASSORA_DOCUMENT

// The frame of a diagram: its close box hides it, so the document lives on.
class CDiagramFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CDiagramFrame)
public:
    // Diagram windows open maximised.
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    void OnClose() override;
};

// The class and use-case views observe their diagram: elements changed or deleted elsewhere are
// written again or taken out of the drawing.
class CDiagramView : public CView, public CModelObserver {
    DECLARE_DYNCREATE(CDiagramView)
public:
    CDiagramView() = default;
    ~CDiagramView() override;

    CDiagramDoc* Document() const;
    // Makes the control (class id of the flow diagram control, child 412) and sets it up with the
    // diagram type; FALSE when it cannot be made.
    BOOL CreateFlowControl(int diagramType);
    BOOL ControlReady() const { return m_bControlReady; }
    int DiagramType() const { return m_diagramType; }
    IDispatch* Control() const { return m_flow.m_lpDispatch; }
    HWND ControlWindow() const { return m_controlWindow.GetSafeHwnd(); }
    // The control reads or writes its whole diagram through the archive.
    void SerializeDiagram(CArchive& ar);
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM, CObject*) override {}
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    LONG m_pendingLinkOid = 0;
    // TRUE while the view itself takes elements out in its DeleteNode handler.
    BOOL m_bDeleting = FALSE;

    // ---- The control's objects ----
    // Every object of the control, in node id order (the map may change after the callback).
    void ForEachNode(const std::function<void(CNode*)>& visit) const;
    CNode* FindNodeById(uint16_t id) const;
    // The first object bound to the OID, null when none.
    CNode* FindNodeByOid(LONG oid) const;
    void UpdateNode(const CNode* node);
    void DeleteNode(uint16_t id, BOOL silent, BOOL storeAction);
    // A new object of the kind centred on (x, y): its id, 0 when none was made.
    uint16_t CreateNewNode(int x, int y, uint64_t kind);
    // A link of the kind from one object to another, as the control makes it; null when refused.
    CNode* ConnectTwoNodes(const CNode* from, const CNode* to, uint64_t kind);
    // The Layout command's arrangement (state and activity views: their own layout, as after an
    // import); then the undo history emptied, so that drawing from the model cannot be undone.
    void ArrangeDiagram();
    void ClearActionStack();
    void ActivateEditField(uint16_t id, int field);
    uint16_t SelectedNode() const;

    // ---- Writing objects from model elements ----
    void FillClassObject(CMClass* cls, CNode* node);
    void FillAssociationObject(CMAssociation* association, CNode* node);
    // Name and OID (packages, component elements); use cases also one text.
    void FillNamedObject(CMModelElement* element, CNode* node, bool oneText);

    // The class diagram (class and use-case views), the component diagram (component views), the
    // scenario diagram (collaboration and sequence views), the state or activity diagram.
    CMClassDiagram* ClassDiagram() const;
    CMComDiagram* ComponentDiagram() const;
    CMScenarioDiagram* ScenarioDiagram() const;
    CMStateActivityDiagram* StateDiagram() const;

    // ---- State and activity views (activity_view.cpp) ----
    // The swimlane records, made again from the diagram's lanes and their separators.
    void RebuildSwimLanes();
    SwimLaneList& SwimLanes() { return m_swimLanes; }
    // The absolute grid width of the control, 100 for 0.
    int GridScale() const;
    // The control's grid width as it answers it (negative while snapping is off).
    LONG GridWidth() const;
    // Arranges the activity diagram in layers, one group of layers per swimlane, then fits the lanes.
    void LayoutActivityDiagram(BYTE fromImport);
    void FillElementObject(CMModelElement* element, CNode* node);
    // The diagram's swimlanes that have a separator object, in model order, with that object.
    std::vector<std::pair<CMSwimLane*, CNode*>> LaneSeparators() const;

    // ---- Collaboration and sequence views (scenario_view.cpp) ----
    void FillScenarioObject(CMScenarioObject* object, CNode* node);
    void FillMessageObject(CMMessage* message, CNode* node);
    // Every object bound to the old OID is bound to the new one.
    void ReplaceOidInObjects(LONG oldOid, LONG newOid);
    // The rules export of the sequence view: 32817 the rules model's XML, 32818 the Tovex markup.
    void OnRulesExport(UINT command);

    void modelChanged(char kind, char operation, void* element) override;

    // ---- Events of the control ----
    void OnCreateNode(CNode* node);
    void OnConnect(CNode* source, CNode* target, uint64_t* kind, BOOL* reply);
    void OnDeleteNode(CNode* node);
    void OnAskToDeleteNode(CNode* node, BOOL* reply);
    void OnGetNodeProperty(CNode* node);
    void OnNodeDblClick(CNode* node);
    void OnUpdateNodeData(CNode* node);
    void OnNodeTextBeingChange(CNode* node, int field, CString* text, BOOL* reply);
    void OnAskToPasteNode(CNode* node, BOOL* reply);
    void OnEnterDrag(DropData* data, BOOL* reply);
    void OnObjectDroped(DropData* data, LONG x, LONG y);
    void OnMoveNode(CNode* node, LONG* oldX, LONG* oldY, LONG* newX, LONG* newY);
    // The broadcasts a control may raise: every view of this view's diagram kind refreshes its diagram
    // (UpdateView) or loads its default template again; the component view ignores both.
    void OnUpdateViews();
    void OnUpdateTemplate();

private:
    // Calls the member on the control of every view of this view's kind with that view's type (the
    // activity and state view passes its own type to all).
    void BroadcastToKind(LONG dispid);
    void BindEvents();
    void ForwardCommands();
    bool IsClassOrUseCaseView() const;
    bool IsComponentView() const;
    // Per kind of view (class_view.cpp, component_view.cpp).
    void ClassCreateNode(CNode* node);
    void ClassConnect(CNode* source, CNode* target, uint64_t* kind, BOOL* reply);
    void ClassDeleteNode(CNode* node);
    void ClassGetNodeProperty(CNode* node);
    void ClassUpdateNodeData(CNode* node);
    // What a link's element carries besides its ends: name, stereotype, documentation, a
    // transition's trigger event and action (with its on-event and send-event), an association's
    // roles, a generalization's
    // visibility. A deleted link's is kept by the link's id until an undo brings the link back
    // bound to a new element, which takes it all.
    struct KeptLink {
        CString name, stereotype, documentation;
        struct Event {
            bool made = false;
            CString name, arguments, condition;
        };
        bool action = false;
        Event event, onEvent, sendEvent;  // the trigger event; the action's on-event and send-event
        CString actionName, actionArguments, actionTarget;
        int actionType = 0;
        struct Role {
            CString name, stereotype, documentation, cardinality;
            bool aggregate = false, navigable = false;
            char containment = 0;
        };
        bool roles = false;
        Role roleA, roleB;
        char visibility = 0;
    };
    // The element a link of this view stands for; null for none.
    CMModelElement* LinkElementOf(const CNode* node) const;
    void KeepLink(const CNode* node);
    void RestoreKeptLink(const CNode* node);
    std::map<uint16_t, KeptLink> m_keptLinks;
    void ClassTextBeingChange(CNode* node, int field, CString* text, BOOL* reply);
    void ClassAskToPaste(CNode* node, BOOL* reply);
    void ClassDrop(DropData* data, LONG x, LONG y);
    void ComponentCreateNode(CNode* node);
    void ComponentConnect(CNode* source, CNode* target, uint64_t* kind, BOOL* reply);
    void ComponentDeleteNode(CNode* node);
    void ComponentGetNodeProperty(CNode* node);
    void ComponentAskToPaste(CNode* node, BOOL* reply);
    void ComponentDrop(DropData* data, LONG x, LONG y);
    bool IsStateView() const;
    bool IsScenarioView() const;
    void StateCreateNode(CNode* node);
    void StateConnect(CNode* source, CNode* target, uint64_t* kind, BOOL* reply);
    void StateDeleteNode(CNode* node);
    void StateGetNodeProperty(CNode* node);
    void StateUpdateNodeData(CNode* node);
    // The model element the object of a state or activity diagram stands for; null for none.
    CMModelElement* StateElementOf(const CNode* node) const;
    void StateTextBeingChange(CNode* node, int field, CString* text, BOOL* reply);
    void StateMoveNode(CNode* node, LONG* oldX, LONG* oldY, LONG* newX, LONG* newY);
    void StateAskToPaste(CNode* node, BOOL* reply);
    // The lane whose borders hold the diagram x strictly, null for none.
    CMSwimLane* LaneOfX(int x) const;
    // Sets the lane of every state, activity and decision whose object lies strictly between the
    // borders (model units).
    void AssignObjectsToLane(CMSwimLane* lane, int start, int end);
    void ScenarioCreateNode(CNode* node);
    void ScenarioConnect(CNode* source, CNode* target, uint64_t* kind, BOOL* reply);
    void ScenarioDeleteNode(CNode* node);
    void ScenarioUpdateNodeData(CNode* node);
    void ScenarioAskToDelete(CNode* node, BOOL* reply);
    void ScenarioGetNodeProperty(CNode* node);
    void ScenarioAskToPaste(CNode* node, BOOL* reply);
    void ScenarioModelChanged(char kind, char operation, void* element);

    CWnd m_controlWindow;
    COleDispatchDriver m_flow;
    CEventSink* m_sink = nullptr;
    DWORD m_cookie = 0;
    BOOL m_bControlReady = FALSE;
    int m_diagramType = 0;
    SwimLaneList m_swimLanes;
};

// The node kind of a state of the kind (0 normal, 1 start, 2 end; any other drawn as normal).
uint64_t StateKindBit(int stateKind);
// The transitions of the diagram's activities, decisions, states and bars and the object flows of
// its state model, as links between the nodes bound to their ends; a link with an end not drawn is
// left out.
void DrawStateDiagramLinks(CDiagramView* view, CMStateActivityDiagram* diagram);
