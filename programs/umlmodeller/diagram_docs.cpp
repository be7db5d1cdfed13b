// The diagram documents, frames and views: the control in each view, the document's part in the
// model file, and the commands each view forwards to its control.
#include "programs/umlmodeller/diagram_docs.h"

#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/kor_app.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/mfc/archive.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"

#include <utility>

// Connects each diagram document to a flow diagram control hosted in its first view, which draws
// the diagram and reads or writes its data. The view makes the control at creation when the
// document's kind settles the type; collaboration and sequence views wait until AttachDiagram or
// Serialize supplies one. From then on menu commands go to the control through dispatch calls, and
// its events come back through a sink to the view's handlers. The flag m_bControlReady guards this
// traffic: it is set once the control answers to IDispatch and cleared in OnDestroy, after the
// events are disconnected.
IMPLEMENT_DYNAMIC(CDiagramDoc, CDocument)
IMPLEMENT_DYNCREATE(CClassDoc, CDiagramDoc)
IMPLEMENT_DYNCREATE(CCaseDoc, CDiagramDoc)
IMPLEMENT_DYNCREATE(CCollDoc, CDiagramDoc)
IMPLEMENT_DYNCREATE(CSeqxDoc, CDiagramDoc)
IMPLEMENT_DYNCREATE(CActivityStateDoc, CDiagramDoc)
IMPLEMENT_DYNCREATE(CComponentDoc, CDiagramDoc)
IMPLEMENT_DYNCREATE(CDiagramFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CDiagramView, CView)

namespace {

// The control's diagram type of a scenario document: enhanced kinds have their own types.
int ScenarioDiagramType(const CMModelElement* diagram, int kind) {
    // A null diagram counts as type 0 and so gets the plain type. Type 1 is enhanced for
    // collaboration documents alone and type 3 for sequence documents alone: a sequence document
    // with type 1 still gets kSequenceDiagram.
    const auto* scenario = static_cast<const CMScenarioDiagram*>(diagram);
    const int type = scenario ? scenario->getType() : 0;
    if (kind == kCollaborationDocs) return type == 1 ? kEnhancedCollaborationDiagram : kCollaborationDiagram;
    return type == 3 ? kEnhancedSequenceDiagram : kSequenceDiagram;
}

// The diagram type a view of the kind makes its control with at creation; 0 when it waits (the
// scenario kinds wait for their diagram, the state and activity kind for its type).
int TypeAtCreation(int kind) {
    switch (kind) {
    case kClassDocs: return kClassDiagram;
    case kUseCaseDocs: return kUseCaseDiagram;
    case kComponentDocs: return kComponentDiagram;
    // State and activity documents share one kind, so the control starts as a state diagram;
    // InitDiagramType can set it up again with another type.
    case kStateActivityDocs: return kStateDiagram;
    default: return 0;
    }
}

}  // namespace

// ---- Documents -----------------------------------------------------------------------------------

CDiagramView* CDiagramDoc::FirstView() const {
    // The cast relies on these documents having no views but CDiagramView.
    POSITION position = GetFirstViewPosition();
    return position ? static_cast<CDiagramView*>(GetNextView(position)) : nullptr;
}

// Null until the view has a window, and also when the view's parent window is not a frame, so
// callers have to test the result.
CFrameWnd* CDiagramDoc::Frame() const {
    CDiagramView* view = FirstView();
    if (!view || !view->GetSafeHwnd()) return nullptr;
    CWnd* parent = CWnd::FromHandle(::GetParent(view->GetSafeHwnd()));
    return parent && parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : nullptr;
}

void CDiagramDoc::AttachDiagram(CMModelElement* diagram) {
    // This adds the view as an observer without leaving a diagram attached earlier; call
    // DetachDiagram first when changing diagrams.
    m_pDiagram = diagram;
    if ((Kind() == kClassDocs || Kind() == kUseCaseDocs) && diagram)
        if (CDiagramView* view = FirstView()) static_cast<CMClassDiagram*>(diagram)->addObserver(view);
    // The remaining kinds are finished here, since their views made a control in OnCreate.
    if (Kind() != kCollaborationDocs && Kind() != kSequenceDocs) return;
    if (diagram)
        if (CDiagramView* view = FirstView()) static_cast<CMScenarioDiagram*>(diagram)->addObserver(view);
    // A control that already exists is kept with its type, for example the plain one Serialize
    // makes when data is read before a diagram is attached.
    if (CDiagramView* view = FirstView(); view && !view->ControlReady())
        view->CreateFlowControl(ScenarioDiagramType(diagram, Kind()));
}

// The observer is removed while m_pDiagram still points to the diagram; clearing the pointer first
// would leave the view registered with a diagram that outlives it.
void CDiagramDoc::DetachDiagram() {
    if ((Kind() == kClassDocs || Kind() == kUseCaseDocs) && m_pDiagram)
        if (CDiagramView* view = FirstView()) static_cast<CMClassDiagram*>(m_pDiagram)->removeObserver(view);
    if ((Kind() == kCollaborationDocs || Kind() == kSequenceDocs) && m_pDiagram)
        if (CDiagramView* view = FirstView()) static_cast<CMScenarioDiagram*>(m_pDiagram)->removeObserver(view);
    m_pDiagram = nullptr;
}

void CDiagramDoc::InitDiagramType(int type) {
    CDiagramView* view = FirstView();
    if (!view) return;
    // If the control exists, this makes no second one but runs DiagramInit again with the new
    // type.
    view->CreateFlowControl(type);
}

void CDiagramDoc::Serialize(CArchive& ar) {
    if (CDiagramView* view = FirstView()) {
        // Data read for a diagram the model lacks still passes through a control, to be consumed.
        if (!view->ControlReady()) {
            // TypeAtCreation gives 0 for the two scenario kinds, so their plain types are named
            // here.
            const int type = Kind() == kCollaborationDocs ? kCollaborationDiagram
                             : Kind() == kSequenceDocs   ? kSequenceDiagram
                                                         : TypeAtCreation(Kind());
            view->CreateFlowControl(type);
        }
        view->SerializeDiagram(ar);
        return;
    }
    // Without a view the diagram data cannot be read or written in step with the file.
    ar.Fail(CArchiveException::generic);
}

// ---- Frames --------------------------------------------------------------------------------------

BOOL CDiagramFrame::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    // The maximise bit is added to whatever style the caller passes.
    return CMDIChildWnd::LoadFrame(resourceId, style | WS_MAXIMIZE, parent, context);
}

// The base handler is deliberately not called, because it would destroy the frame and with it the
// view and its control.
void CDiagramFrame::OnClose() {
    if (CKorApp* app = KorApp()) app->HideDiagramFrame(this);
}

// ---- Views ---------------------------------------------------------------------------------------

CDiagramView::~CDiagramView() {
    // Gives back the reference held since BindEvents created the sink. The control's connection to
    // it was ended earlier, in OnDestroy.
    if (m_sink) m_sink->Release();
}

CDiagramDoc* CDiagramView::Document() const { return static_cast<CDiagramDoc*>(GetDocument()); }

int CDiagramView::OnCreate(CREATESTRUCT* cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    // Commands are mapped before a control exists; the handlers test for it when they run, which
    // also covers views that get their control later.
    ForwardCommands();
    const CDiagramDoc* document = Document();
    const int type = document ? TypeAtCreation(document->Kind()) : 0;
    if (type != 0) CreateFlowControl(type);
    return 0;
}

// Safe to call repeatedly in the sense that the control is made once, while the type setup below
// runs on each call. On failure m_bControlReady stays FALSE and the other methods treat the view
// as having no control.
BOOL CDiagramView::CreateFlowControl(int diagramType) {
    if (!m_bControlReady) {
        RegisterFlowDiagramClass();
        if (!m_controlWindow.CreateControl(CLSID_FlowDiagramControl, nullptr, WS_CHILD | WS_VISIBLE,
                                           CRect(0, 0, 500, 400), this, classora_id::FlowControl))
            return FALSE;
        IDispatch* dispatch = nullptr;
        if (m_controlWindow.GetControlUnknown()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)) != S_OK)
            return FALSE;
        // The driver takes over the reference that QueryInterface added, and OnDestroy gives it up
        // through ReleaseDispatch.
        m_flow.AttachDispatch(dispatch);
        m_bControlReady = TRUE;
        // Events are connected before DiagramInit, so those raised during the setup already reach
        // the handlers.
        BindEvents();
        CRect client;
        GetClientRect(&client);
        // A control made late has missed the view's earlier WM_SIZE, so it is fitted here in place
        // of the provisional 500 by 400. If the client area is still empty, OnSize does it later.
        if (!client.IsRectEmpty()) m_controlWindow.MoveWindow(client, FALSE);
    }
    m_diagramType = diagramType;
    // The type goes as an int although the parameter is VTS_I2, because C++ promotes short values
    // in variable arguments.
    m_flow.InvokeHelper(flow_dispid::DiagramInit, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2, diagramType);
    m_controlWindow.ShowWindow(SW_SHOW);
    const CDiagramDoc* document = Document();
    const bool scenario = document && (document->Kind() == kCollaborationDocs || document->Kind() == kSequenceDocs);
    // Collaboration and sequence views keep the control's own grid settings.
    if (!scenario) {
        m_flow.InvokeHelper(flow_dispid::SnapToGrid, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BOOL, FALSE);
        m_flow.InvokeHelper(flow_dispid::EnableGrid, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_BOOL, FALSE);
    }
    return TRUE;
}

void CDiagramView::BindEvents() {
    // Each handler unpacks its arguments by position, so indexes and types must match the event's
    // signature. Ref yields a pointer into the caller's data, which is how a handler writes its
    // answer to a reply or changes a text or a position.
    m_sink = new CEventSink;
    m_sink->On(flow_event::CreateNode, [this](const DispatchArgs& a) { OnCreateNode(a.Ref<CNode>(0)); });
    m_sink->On(flow_event::Connect, [this](const DispatchArgs& a) {
        OnConnect(a.Ref<CNode>(0), a.Ref<CNode>(1), a.Ref<uint64_t>(2), a.Ref<BOOL>(3));
    });
    m_sink->On(flow_event::DeleteNode, [this](const DispatchArgs& a) { OnDeleteNode(a.Ref<CNode>(0)); });
    m_sink->On(flow_event::GetNodeProperty, [this](const DispatchArgs& a) { OnGetNodeProperty(a.Ref<CNode>(0)); });
    m_sink->On(flow_event::NodeTextBeingChange, [this](const DispatchArgs& a) {
        OnNodeTextBeingChange(a.Ref<CNode>(0), a.I2(1), a.Ref<CString>(2), a.Ref<BOOL>(3));
    });
    m_sink->On(flow_event::AskToDeleteNode, [this](const DispatchArgs& a) { OnAskToDeleteNode(a.Ref<CNode>(0), a.Ref<BOOL>(1)); });
    m_sink->On(flow_event::NodeDblClick, [this](const DispatchArgs& a) { OnNodeDblClick(a.Ref<CNode>(0)); });
    m_sink->On(flow_event::UpdateNodeData, [this](const DispatchArgs& a) { OnUpdateNodeData(a.Ref<CNode>(0)); });
    m_sink->On(flow_event::AskToPasteNode, [this](const DispatchArgs& a) { OnAskToPasteNode(a.Ref<CNode>(0), a.Ref<BOOL>(1)); });
    m_sink->On(flow_event::EnterDrag, [this](const DispatchArgs& a) { OnEnterDrag(a.Ref<DropData>(0), a.Ref<BOOL>(1)); });
    m_sink->On(flow_event::MoveNode, [this](const DispatchArgs& a) {
        OnMoveNode(a.Ref<CNode>(0), a.Ref<LONG>(1), a.Ref<LONG>(2), a.Ref<LONG>(3), a.Ref<LONG>(4));
    });
    m_sink->On(flow_event::ObjectDroped, [this](const DispatchArgs& a) { OnObjectDroped(a.Ref<DropData>(0), a.I4(1), a.I4(2)); });
    m_sink->On(flow_event::UpdateViews, [this](const DispatchArgs&) { OnUpdateViews(); });
    m_sink->On(flow_event::UpdateTemplate, [this](const DispatchArgs&) { OnUpdateTemplate(); });
    // Connected last, when all handlers are in place. The cookie identifies this connection and is
    // needed to end it in OnDestroy.
    ConnectionAdvise(m_controlWindow.GetControlUnknown(), DIID_FlowDiagramEvents, m_sink, &m_cookie);
}

void CDiagramView::OnUpdateViews() {
    if (!IsComponentView()) BroadcastToKind(flow_dispid::UpdateView);
}

void CDiagramView::OnUpdateTemplate() {
    if (!IsComponentView()) BroadcastToKind(flow_dispid::LoadCurrentDefaultTemplate);
}

void CDiagramView::BroadcastToKind(LONG dispid) {
    const CDiagramDoc* own = Document();
    CKorApp* app = KorApp();
    if (!own || !app) return;
    for (CDiagramDoc* document : app->DocumentsOfKind(own->Kind())) {
        CDiagramView* view = document->FirstView();
        // Scenario documents without a diagram may have no control yet and are passed over.
        if (!view || !view->m_bControlReady) continue;
        // State and activity views are in one kind but differ in type. A broadcast from a state
        // view (7) therefore sends 7 to an activity view (8) as well, while for other kinds each
        // view gets its own type.
        const int type = IsStateView() ? m_diagramType : view->m_diagramType;
        view->m_flow.InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2, type);
    }
}

void CDiagramView::SerializeDiagram(CArchive& ar) {
    // Failing the archive stops the load or save; returning quietly would leave the file position
    // out of step with the data.
    if (!m_bControlReady) {
        ar.Fail(CArchiveException::generic);
        return;
    }
    // The control expects a global memory block holding four bytes that stand for the archive. A
    // token is stored instead of the pointer itself, which need not fit in 32 bits.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
    const DWORD token = MakeAddressToken(&ar);
    if (void* data = GlobalLock(block)) {
        bytes::store_u32(data, 0, token);
        GlobalUnlock(block);
    }
    m_flow.InvokeHelper(flow_dispid::Serial, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I4, static_cast<LONG>(block));
    // The token and the block serve this one call and are released as soon as it returns, so the
    // control must finish with the archive inside Serial.
    ReleaseAddressToken(token);
    GlobalFree(block);
}

void CDiagramView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (m_bControlReady) m_controlWindow.MoveWindow(0, 0, cx, cy, FALSE);
}

void CDiagramView::OnDestroy() {
    if (m_bControlReady) {
        // The order matters: disconnecting needs the living control, and the dispatch reference
        // goes before the window. Disconnecting first also keeps events raised during destruction
        // away from a view that is being taken apart.
        ConnectionUnadvise(m_controlWindow.GetControlUnknown(), DIID_FlowDiagramEvents, m_cookie);
        m_flow.ReleaseDispatch();
        m_controlWindow.DestroyWindow();
        m_bControlReady = FALSE;
    }
    CView::OnDestroy();
}

BOOL CDiagramView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Answered ahead of the base class, so no background is painted under the control, which would
    // show as flicker.
    if (message == WM_ERASEBKGND) {
        *result = TRUE;  // the control covers the view
        return TRUE;
    }
    return CView::OnWndMsg(message, wParam, lParam, result);
}

void CDiagramView::ForwardCommands() {
    namespace id = classora_id;
    // The two helpers are captured by value in the handlers below, because these locals are gone
    // when the handlers run; each copy carries the view pointer.
    auto call = [this](LONG dispid) {
        if (m_bControlReady) m_flow.InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE);
    };
    auto answer = [this](LONG dispid) {
        // Without a control the answer stays FALSE, which greys Undo and Redo.
        BOOL value = FALSE;
        if (m_bControlReady) m_flow.InvokeHelper(dispid, DISPATCH_METHOD, VT_BOOL, &value, VTS_NONE);
        return value;
    };
    MapCommand(id::Cut, [call] { call(flow_dispid::Cut); });
    MapCommand(id::Copy, [call] { call(flow_dispid::Copy); });
    MapCommand(id::Paste, [call] { call(flow_dispid::Paste); });
    MapCommand(id::Undo, [call] { call(flow_dispid::Undo); });
    MapCommand(id::Redo, [call] { call(flow_dispid::Redo); });
    MapUpdateCommandUI(id::Undo, [answer](CCmdUI* ui) { ui->Enable(answer(flow_dispid::CanUndo)); });
    MapUpdateCommandUI(id::Redo, [answer](CCmdUI* ui) { ui->Enable(answer(flow_dispid::CanRedo)); });
    // Deleting runs the usual questions and events in every view, so the model follows the drawing.
    MapCommand(id::Delete, [this] {
        // Node id 0 means nothing is selected. The last argument, storeAction, is TRUE so that the
        // deletion enters the undo history.
        if (const uint16_t selected = SelectedNode()) DeleteNode(selected, FALSE, TRUE);
    });
    MapUpdateCommandUI(id::Delete, [this](CCmdUI* ui) { ui->Enable(SelectedNode() != 0); });
    MapCommand(id::Print, [call] { call(flow_dispid::PrintDiagram); });
    MapCommand(id::PrintPreview, [call] { call(flow_dispid::PrintPreview); });
    MapCommand(id::PrintSetup, [call] { call(flow_dispid::PrintSetup); });
    // Options opens the templates dialog of the view's diagram kind.
    MapCommand(id::Options, [this] {
        if (m_bControlReady)
            m_flow.InvokeHelper(flow_dispid::EditTemplate, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2, m_diagramType);
    });
    // The four drawing tool bars of the control, each shown or hidden and checked in the menu; the
    // activity and state view keeps its Diagram View bar.
    const std::pair<UINT, int> bars[] = {
        {id::ConstructionBar, 1}, {id::ShapeStyleBar, 2}, {id::FormattingBar, 3}, {id::DiagramViewBar, 4}};
    for (const auto& [command, bar] : bars) {
        // The binding is copied into a new capture, since C++17 lambdas cannot capture structured
        // bindings directly.
        auto shown = [this, bar = bar] {
            BOOL value = FALSE;
            if (m_bControlReady)
                m_flow.InvokeHelper(flow_dispid::ToolBarStatus, DISPATCH_PROPERTYGET, VT_BOOL, &value, VTS_I2, bar);
            return value;
        };
        MapCommand(command, [this, bar = bar, shown] {
            if (!m_bControlReady || (bar == 4 && IsStateView())) return;
            // ToolBarStatus is a property with an index, so the bar number goes first and the new
            // value last. If bar 2 is showing, shown() gives TRUE and FALSE is written, which
            // hides it.
            m_flow.InvokeHelper(flow_dispid::ToolBarStatus, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, VTS_I2 VTS_BOOL, bar,
                                shown() ? FALSE : TRUE);
        });
        MapUpdateCommandUI(command, [shown](CCmdUI* ui) { ui->SetCheck(shown() ? 1 : 0); });
    }
    MapCommand(id::Layout, [this] {
        // The control leaves state and activity diagrams to the modeller's own layout.
        if (IsStateView()) return LayoutActivityDiagram(0);
        if (m_bControlReady) m_flow.InvokeHelper(flow_dispid::Layout, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2 VTS_I4, 1, 0);
    });
    // The rules exports belong to the sequence view alone.
    for (UINT rules : {id::RulesXml, id::RulesTovex}) {
        MapCommand(rules, [this, rules] {
            // The kind is tested again here, so the command does nothing in other views even if it
            // arrives without its menu item having been updated.
            if (Document() && Document()->Kind() == kSequenceDocs) OnRulesExport(rules);
        });
        MapUpdateCommandUI(rules, [this](CCmdUI* ui) { ui->Enable(Document() && Document()->Kind() == kSequenceDocs); });
    }
    // Does the same as the frame's close box: the frame is hidden, and the document stays open
    // with its diagram.
    MapCommand(id::CloseDiagram, [this] {
        if (CDiagramDoc* document = Document())
            if (CFrameWnd* frame = document->Frame(); frame && KorApp()) KorApp()->HideDiagramFrame(frame);
    });
}
