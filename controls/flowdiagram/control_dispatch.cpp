// The control's dispatch interface: every property and method in dispatch-id order, with the kinds
// of their parameters. Members that reach the view do nothing (and answer 0 or FALSE) before the
// control's window exists. Blocks of 4 bytes carry address tokens: Serial's holds the token of the
// host's archive, GetMap's the token of the node map, and GetNode answers the token of an object.
#include "controls/flowdiagram/flow_control.h"

#include "controls/flowdiagram/about_box.h"
#include "controls/flowdiagram/diagram_frame.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/mfc/archive.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/memory.h"

namespace {

// Builds the table through which a host drives the diagram control: AddDispatchMembers gives
// AddMember an id, name, call kinds, parameter kinds, result type and handler for each member. The
// handlers capture the control and look up its view or frame at call time, so the table does not
// depend on a window. Those with a result fill the VARIANT through small helpers that set type and
// value together. Each handler returns S_OK even when it did nothing, so a host learns of a
// failure from a 0 or FALSE answer at most. ConnectionEnds supplies the end points for links made
// by ConnectTwoNode.
HRESULT answerBool(VARIANT* r, BOOL value) {
    r->vt = VT_BOOL;
    // VARIANT_TRUE is -1, so a BOOL of 1 cannot be stored as it is.
    r->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}
// Node ids are unsigned 16-bit but VT_I2 is signed, so an id of 40000 is answered as -25536. The
// members that take an id cast it back to uint16_t, which restores 40000.
HRESULT answerI2(VARIANT* r, int value) {
    r->vt = VT_I2;
    r->iVal = static_cast<SHORT>(value);
    return S_OK;
}
HRESULT answerI4(VARIANT* r, LONG value) {
    r->vt = VT_I4;
    r->lVal = value;
    return S_OK;
}

}  // namespace

// Picks the two points a new link is drawn between, from the shapes' centres or life lines. It
// changes neither shape, so a caller that moves one must do so first.
void ConnectionEnds(const CNode& first, const CNode& second, POINT* a, POINT* b) {
    *a = first.Centre();
    *b = second.Centre();
    const bool firstSequence = first.m_kind == shape_kind::kSequenceObject;
    const bool secondSequence = second.m_kind == shape_kind::kSequenceObject;
    if (firstSequence || secondSequence) {
        // The foot of the life line: its bar's bottom-right corner less 2.
        const auto foot = [](const CNode& node) {
            const RECT bar = node.LifelineBar();
            return POINT{bar.right - 2, bar.bottom - 2};
        };
        if (firstSequence) *a = foot(first);
        if (secondSequence) *b = foot(second);
        // A life line's end is used as it is; the shifts below apply to two ordinary shapes.
        return;
    }
    // With the second centre lower, both ends move 5 towards each other: heights 100 and 140
    // become 105 and 135.
    if (b->y > a->y) {
        a->y += 5;
        b->y -= 5;
    }
    // Tests the heights as the step above left them. Centres less than 10 apart have crossed by
    // then and are put back: 100 and 106 become 105 and 101, then 100 and 106 again.
    if (b->y < a->y) {
        b->y += 5;
        a->y -= 5;
    }
    // Keeps the link from having no length. The ends meet when one shape is given twice, or when
    // centres in one column are exactly 10 apart; they are then set 10 apart sideways.
    if (a->x == b->x && a->y == b->y) {
        a->x -= 5;
        b->x += 5;
    }
}

void CQz_FlowCtrl::AddDispatchMembers() {
    namespace id = flow_dispid;
    // A method that needs the view: run only once the window exists.
    auto withView = [this](auto body) {
        // The body gets no VARIANT, so this wrapper suits members declared VT_EMPTY; those with a
        // result must deal with a missing view themselves.
        return [this, body](WORD, const DispatchArgs& a, VARIANT*) {
            if (CMainView* view = View()) body(*view, a);
            return S_OK;
        };
    };
    // Turns a member function of the action stack into a handler, so that Undo and Redo share the
    // view test and the BOOL answer.
    auto historyAnswer = [this](BOOL (CActionStack::*operation)()) {
        return [this, operation](WORD, const DispatchArgs&, VARIANT* r) {
            CMainView* view = View();
            return answerBool(r, view ? (view->m_history.*operation)() : FALSE);
        };
    };
    // A pointer to a const member function has a type of its own, so the const questions need a
    // second wrapper.
    auto historyQuestion = [this](BOOL (CActionStack::*operation)() const) {
        return [this, operation](WORD, const DispatchArgs&, VARIANT* r) {
            const CMainView* view = View();
            return answerBool(r, view ? (view->m_history.*operation)() : FALSE);
        };
    };

    AddMember({id::BackColor, "BackColor", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VTS_NONE, VT_I4,
               [this](WORD kind, const DispatchArgs& a, VARIANT* r) {
                   // One handler serves both directions. On a put the new value is argument 0 and
                   // r is left untouched; a get falls through to the answer below.
                   if (kind == DISPATCH_PROPERTYPUT) {
                       SetBackColor(static_cast<COLORREF>(a.I4(0)));
                       return S_OK;
                   }
                   return answerI4(r, static_cast<LONG>(m_backColour));
               }});
    AddMember({id::SelectedNode, "SelectedNode", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VTS_NONE, VT_I2,
               [this](WORD kind, const DispatchArgs& a, VARIANT* r) {
                   CMainView* view = View();
                   if (kind == DISPATCH_PROPERTYPUT) {
                       if (view) view->SelectNode(static_cast<uint16_t>(a.I2(0)));
                       SetModifiedFlag();
                       return S_OK;
                   }
                   // Without a view the answer is 0, the same value the members below use for "no
                   // node".
                   return answerI2(r, view ? view->GetSelectedId() : 0);
               }});
    AddMember({id::Serial, "Serial", DISPATCH_METHOD, VTS_I4, VT_EMPTY, withView([this](CMainView&, const DispatchArgs& a) {
                   const HGLOBAL block = static_cast<HGLOBAL>(a.I4(0));
                   const void* data = GlobalLock(block);
                   // Nothing was locked, so there is nothing to unlock on this way out.
                   if (!data) return;
                   // The size test must come before the read, which takes 4 bytes from the block.
                   // A smaller block, or a token that resolves to null, ends the call without
                   // serializing.
                   if (GlobalSize(block) >= 4)
                       if (auto* archive = static_cast<CArchive*>(ResolveAddressToken(bytes::load_u32(data, 0))))
                           Serialize(*archive);
                   // Pairs with the lock above; the block itself is not freed here and stays with
                   // the host.
                   GlobalUnlock(block);
               })});
    AddMember({id::DiagramInit, "DiagramInit", DISPATCH_METHOD, VTS_I2, VT_BOOL,
               [this](WORD, const DispatchArgs& a, VARIANT* r) { return answerBool(r, DiagramInit(a.I2(0))); }});
    AddMember({id::GetMap, "GetMap", DISPATCH_METHOD, VTS_NONE, VT_I4, [this](WORD, const DispatchArgs&, VARIANT* r) {
                   // The block is handed over through its handle and not freed here, so the host
                   // has to release it. If the allocation fails, the lock fails as well and the
                   // answer is 0.
                   const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
                   if (void* data = GlobalLock(block)) {
                       bytes::store_u32(data, 0, MapToken());
                       GlobalUnlock(block);
                   }
                   return answerI4(r, static_cast<LONG>(block));
               }});
    AddMember({id::EnableGrid, "EnableGrid", DISPATCH_METHOD, VTS_BOOL, VT_EMPTY, [this](WORD, const DispatchArgs& a, VARIANT*) {
                   EnableGrid(a.Bool(0));
                   return S_OK;
               }});
    AddMember({id::UpdateNode, "UpdateNode", DISPATCH_METHOD, VTS_I2, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs& a) { view.UpdateNode(static_cast<uint16_t>(a.I2(0)), TRUE); })});
    AddMember({id::SnapToGrid, "SnapToGrid", DISPATCH_METHOD, VTS_BOOL, VT_EMPTY, [this](WORD, const DispatchArgs& a, VARIANT*) {
                   SnapToGrid(a.Bool(0));
                   return S_OK;
               }});
    AddMember({id::PrintDiagram, "PrintDiagram", DISPATCH_METHOD, VTS_NONE, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs&) { view.PrintDiagramPages(); })});
    AddMember({id::CreateNewNode, "CreateNewNode", DISPATCH_METHOD, VTS_I4 VTS_I4 VTS_PI2, VT_I2,
               [this](WORD, const DispatchArgs& a, VARIANT* r) {
                   CMainView* view = View();
                   // The parameter is declared as a pointer to a 16-bit integer but read as
                   // ShapeKindFlags, so the host must pass the address of such a structure.
                   const auto* kind = a.Ref<ShapeKindFlags>(2);
                   const uint16_t command = kind ? FindShapeCommand(*kind) : 0;
                   // A missing view, a null kind and a kind without a command all end here, before
                   // anything is created.
                   if (!view || !command) return answerI2(r, 0);
                   CNode* node = view->CreateNode(command, a.I4(0), a.I4(1), 0, 0);
                   if (!node) return answerI2(r, 0);
                   // Recorded after the null test, so a failed creation leaves no entry in the
                   // history.
                   view->m_history.RecordCreate(*node, view);
                   return answerI2(r, node->m_id);
               }});
    AddMember({id::ConnectTwoNode, "ConnectTwoNode", DISPATCH_METHOD, VTS_I2 VTS_I2 VTS_PI2, VT_I2,
               [this](WORD, const DispatchArgs& a, VARIANT* r) {
                   CMainView* view = View();
                   const auto* kind = a.Ref<ShapeKindFlags>(2);
                   CNode* first = m_nodes.Find(static_cast<uint16_t>(a.I2(0)));
                   CNode* second = m_nodes.Find(static_cast<uint16_t>(a.I2(1)));
                   // This test and the command search come before the first change, so a wrong id
                   // or kind leaves the diagram as it was.
                   if (!view || !kind || !first || !second) return answerI2(r, 0);
                   int command = 0;
                   // The flags must match exactly, and the first definition that matches wins if
                   // several share them. Command 0 stands for "not found".
                   for (const ShapeDefinition& d : m_template.shapes) {
                       if (d.kindFlags != *kind) continue;
                       command = d.commandId;
                       break;
                   }
                   if (command == 0) return answerI2(r, 0);
                   RECT overlap;
                   // Shapes that merely touch do not count as overlapping for IntersectRect. The
                   // distance is taken from the second shape's width: if that is 80, the first is
                   // moved with 160 as the x value.
                   if (IntersectRect(&overlap, &first->m_rect, &second->m_rect))
                       view->MoveNode(first, 2 * (second->m_rect.right - second->m_rect.left), 0, FALSE);
                   POINT from, to;
                   // Must follow the move, because the end points are read from the shapes'
                   // present positions.
                   ConnectionEnds(*first, *second, &from, &to);
                   CNode* link = view->CreateLink(from.x, from.y, to.x, to.y, command, FALSE, 0, 0);
                   return answerI2(r, link ? link->m_id : 0);
               }});
    AddMember({id::Cut, "Cut", DISPATCH_METHOD, VTS_NONE, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs&) { view.CutSelection(); })});
    AddMember({id::Paste, "Paste", DISPATCH_METHOD, VTS_NONE, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs&) { view.PasteNodes(); })});
    AddMember({id::Copy, "Copy", DISPATCH_METHOD, VTS_NONE, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs&) { view.CopySelection(); })});
    AddMember({id::ActivateEditField, "ActivateEditField", DISPATCH_METHOD, VTS_I2 VTS_I2, VT_EMPTY,
               withView([this](CMainView& view, const DispatchArgs& a) {
                   CNode* node = m_nodes.Find(static_cast<uint16_t>(a.I2(0)));
                   const int field = a.I2(1);
                   // Field numbers start at 0, so a node with 3 texts accepts 0 to 2; an unknown
                   // node or another number opens no editor.
                   if (node && field >= 0 && field < node->m_textCount) view.OpenTextEditor(node, field);
               })});
    AddMember({id::TestMessage, "TestMessage", DISPATCH_METHOD, VTS_PI2, VT_EMPTY,
               withView([this](CMainView&, const DispatchArgs& a) {
                   if (!m_frame) return;
                   // Runs before the message is looked at, so a call with a null pointer still
                   // brings the bars up to date.
                   m_frame->OnUpdateControlBars();
                   // Declared as a pointer to a 16-bit integer, but the host must pass the address
                   // of a whole MSG, which is handed on as it is.
                   MSG* message = a.Ref<MSG>(0);
                   if (!message) return;
                   // The bars' tips see the host's mouse messages.
                   for (CToolBar* bar : {static_cast<CToolBar*>(&m_frame->m_constructionBar),
                                         static_cast<CToolBar*>(&m_frame->m_formattingBar),
                                         static_cast<CToolBar*>(&m_frame->m_shapeStyleBar),
                                         static_cast<CToolBar*>(&m_frame->m_diagramViewBar)}) {
                       // A bar whose window does not exist yet cannot be asked for its tips.
                       if (!bar->m_hWnd) continue;
                       // TB_GETTOOLTIPS gives 0 for a toolbar without a tooltip control, and such
                       // a bar is passed over.
                       if (HWND tips = static_cast<HWND>(bar->SendMessage(TB_GETTOOLTIPS)))
                           SendMessageA(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
                   }
               })});
    AddMember({id::PrintPreview, "PrintPreview", DISPATCH_METHOD, VTS_NONE, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs&) { view.ShowPrintPreview(); })});
    AddMember({id::Undo, "Undo", DISPATCH_METHOD, VTS_NONE, VT_BOOL, historyAnswer(&CActionStack::Undo)});
    AddMember({id::Redo, "Redo", DISPATCH_METHOD, VTS_NONE, VT_BOOL, historyAnswer(&CActionStack::Redo)});
    AddMember({id::CanUndo, "CanUndo", DISPATCH_METHOD, VTS_NONE, VT_BOOL, historyQuestion(&CActionStack::CanUndo)});
    AddMember({id::CanRedo, "CanRedo", DISPATCH_METHOD, VTS_NONE, VT_BOOL, historyQuestion(&CActionStack::CanRedo)});
    AddMember({id::GetMainWindow, "GetMainWindow", DISPATCH_METHOD, VTS_PI4, VT_EMPTY,
               [this](WORD, const DispatchArgs& a, VARIANT*) {
                   // The handle goes out through the reference parameter, not as the result. A
                   // null pointer is ignored, and 0 is written while there is no frame.
                   if (LONG* window = a.Ref<LONG>(0)) *window = m_frame ? static_cast<LONG>(m_frame->m_hWnd) : 0;
                   return S_OK;
               }});
    AddMember({id::GetNodeLong, "GetNodeLong", DISPATCH_METHOD, VTS_I2, VT_I4, [this](WORD, const DispatchArgs& a, VARIANT* r) {
                   const CNode* node = m_nodes.Find(static_cast<uint16_t>(a.I2(0)));
                   // Values below 1 are reported as 0, so a host cannot tell a node without such a
                   // number from an unknown id.
                   return answerI4(r, node && node->m_modelOid >= 1 ? node->m_modelOid : 0);
               }});
    AddMember({id::DeleteNode, "DeleteNode", DISPATCH_METHOD, VTS_I2 VTS_BOOL VTS_BOOL, VT_EMPTY,
               [this](WORD, const DispatchArgs& a, VARIANT*) {
                   DeleteNodeMember(static_cast<uint16_t>(a.I2(0)), a.Bool(1), a.Bool(2));
                   return S_OK;
               }});
    AddMember({id::GetNode, "GetNode", DISPATCH_METHOD, VTS_I4, VT_I4, [this](WORD, const DispatchArgs& a, VARIANT* r) {
                   const LONG oid = a.I4(0);
                   // Walks the whole map because nodes are keyed by id, not by m_modelOid. If
                   // several nodes carry the same number, the first in map order is answered.
                   for (const auto& [key, node] : m_nodes)
                       if (node->m_modelOid == oid) return answerI4(r, static_cast<LONG>(node->AddressToken()));
                   return answerI4(r, 0);
               }});
    AddMember({id::Layout, "Layout", DISPATCH_METHOD, VTS_I2 VTS_I4, VT_EMPTY, [this](WORD, const DispatchArgs& a, VARIANT*) {
                   Layout(a.I2(0), a.I4(1));
                   return S_OK;
               }});
    AddMember({id::InsertRow, "InsertRow", DISPATCH_METHOD, VTS_I4 VTS_I4 VTS_I4, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs& a) { view.InsertRowAt(a.I4(0), a.I4(1), a.I4(2), TRUE); })});
    AddMember({id::EditTemplate, "EditTemplate", DISPATCH_METHOD, VTS_I2, VT_EMPTY, [this](WORD, const DispatchArgs& a, VARIANT*) {
                   EditTemplate(a.I2(0));
                   return S_OK;
               }});
    AddMember({id::MoveNode, "MoveNode", DISPATCH_METHOD, VTS_I2 VTS_I4 VTS_I4, VT_EMPTY,
               withView([this](CMainView& view, const DispatchArgs& a) {
                   // An unknown id is passed over without an error. Unlike ConnectTwoNode, this
                   // takes both values straight from the host.
                   if (CNode* node = m_nodes.Find(static_cast<uint16_t>(a.I2(0)))) view.MoveNode(node, a.I4(1), a.I4(2), FALSE);
               })});
    AddMember({id::LoadCurrentDefaultTemplate, "LoadCurrentDefaultTemplate", DISPATCH_METHOD, VTS_I2, VT_EMPTY,
               [this](WORD, const DispatchArgs& a, VARIANT*) {
                   LoadCurrentDefaultTemplate(a.I2(0));
                   return S_OK;
               }});
    AddMember({id::InsertColumn, "InsertColumn", DISPATCH_METHOD, VTS_I4 VTS_I4 VTS_I4 VTS_I2, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs& a) {
                   view.InsertColumnAt(a.I4(0), a.I4(1), a.I4(2), TRUE, static_cast<uint16_t>(a.I2(3)));
               })});
    AddMember({id::ClearActionStack, "ClearActionStack", DISPATCH_METHOD, VTS_NONE, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs&) { view.m_history.DiscardFrom(0); })});
    AddMember({id::GetGridWidth, "GetGridWidth", DISPATCH_METHOD, VTS_NONE, VT_I4, [this](WORD, const DispatchArgs&, VARIANT* r) {
                   const CMainView* view = View();
                   if (!view) return answerI4(r, 0);
                   // The sign tells whether snapping is on: a width of 10 is answered as 10 with
                   // snapping and -10 without. 0 means that there is no view.
                   return answerI4(r, view->m_snap ? view->m_gridWidth : -view->m_gridWidth);
               }});
    AddMember({id::UpdateView, "UpdateView", DISPATCH_METHOD, VTS_I2, VT_EMPTY, [this](WORD, const DispatchArgs& a, VARIANT*) {
                   UpdateView(a.I2(0));
                   return S_OK;
               }});
    AddMember({id::PrintSetup, "PrintSetup", DISPATCH_METHOD, VTS_NONE, VT_EMPTY,
               withView([](CMainView& view, const DispatchArgs&) { view.SetupPrinter(); })});
    AddMember({id::ToolBarStatus, "ToolBarStatus", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, VTS_I2, VT_BOOL,
               [this](WORD kind, const DispatchArgs& a, VARIANT* r) {
                   if (kind == DISPATCH_PROPERTYPUT) {
                       // The property is indexed: argument 0 names the bar in both directions, and
                       // a put carries the new state after it as argument 1. The declared
                       // parameters list just the index.
                       if (m_frame) m_frame->ShowBar(a.I2(0), a.Bool(1));
                       SetModifiedFlag();
                       return S_OK;
                   }
                   // Depends on the frame, not the view, and answers FALSE while there is none.
                   return answerBool(r, m_frame ? m_frame->IsBarShown(a.I2(0)) : FALSE);
               }});
    AddMember({id::AboutBox, "AboutBox", DISPATCH_METHOD, VTS_NONE, VT_EMPTY, [this](WORD, const DispatchArgs&, VARIANT*) {
                   ShowAboutBox(m_hWnd);
                   return S_OK;
               }});
}
