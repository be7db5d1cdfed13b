// The view's side of the control's objects: walking and finding them, having them redrawn, made
// and deleted, and writing model elements into them; and the events, handed to the handlers of
// the view's kind.
#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/compartments.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/view_kinds.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

// Ties objects drawn in the flow control to elements of the UML model, with m_modelOid in the
// object as the link. Calls to the control go out by dispatch id and are skipped until
// m_bControlReady is set. Events from the control enter through the On... methods, which pass them
// to the class, component, state or scenario handler. Model changes come the other way:
// modelChanged walks the objects with ForEachNode and refills or deletes those whose oid matches.
// A link deleted in the view leaves a record in m_keptLinks, from which a returning link is filled
// again.
CMCategory* CKorApp::RootPackage() const { return m_pModel ? m_pModel->getRootCategory() : nullptr; }

CMComCat* CKorApp::RootComPackage() const { return m_pModel ? m_pModel->getRootComCat() : nullptr; }

// Answers 0 when the format is 0 or not offered, or when the data has fewer than four bytes, so
// callers must take 0 as nothing dragged. Bytes after the fourth are ignored.
LONG DraggedOid(const DropData* data, int format) {
    if (!data || format == 0 || !data->IsDataAvailable(static_cast<UINT>(format))) return 0;
    const std::string bytes = data->GetBytes(static_cast<UINT>(format));
    return bytes.size() >= 4 ? static_cast<LONG>(bytes::load_u32(bytes.data(), 0)) : 0;
}

// ---- The control's objects ---------------------------------------------------------------------------

void CDiagramView::ForEachNode(const std::function<void(CNode*)>& visit) const {
    if (!m_bControlReady) return;
    LONG handle = 0;
    // The control answers with a global memory block that holds a token for its node map, not the
    // map itself. The cast is there because this walk is const and InvokeHelper is not.
    const_cast<COleDispatchDriver&>(m_flow).InvokeHelper(flow_dispid::GetMap, DISPATCH_METHOD, VT_I4, &handle, VTS_NONE);
    const HGLOBAL block = static_cast<HGLOBAL>(handle);
    std::vector<uint16_t> ids;
    const CNodeMap* map = nullptr;
    // The token must be read while the block is locked. If the lock fails, map stays null and the
    // walk ends without visiting anything.
    if (const void* data = GlobalLock(block)) {
        map = static_cast<const CNodeMap*>(ResolveAddressToken(bytes::load_u32(data, 0)));
        GlobalUnlock(block);
    }
    // The block is this method's to free, also when the lock failed; otherwise every walk would
    // leak one. The map is not part of the block and is still used below.
    GlobalFree(block);
    if (!map) return;
    // The ids are copied first because a visit may delete objects, as modelChanged does, and that
    // would invalidate an iterator over the live map. An object made during the walk is not
    // visited.
    for (const auto& [id, node] : *map) ids.push_back(id);
    // Objects may go while they are visited: each is looked up again.
    for (uint16_t id : ids)
        if (CNode* node = map->Find(id)) visit(node);
}

// ForEachNode cannot be stopped early, so the walk runs to its end and the test of found keeps the
// first match.
CNode* CDiagramView::FindNodeById(uint16_t id) const {
    CNode* found = nullptr;
    ForEachNode([&](CNode* node) {
        if (!found && node->m_id == id) found = node;
    });
    return found;
}

// Several objects may show the same element; the first in the map's order is returned. Code that
// must reach them all has to use ForEachNode, as modelChanged does.
CNode* CDiagramView::FindNodeByOid(LONG oid) const {
    CNode* found = nullptr;
    ForEachNode([&](CNode* node) {
        if (!found && node->m_modelOid == oid) found = node;
    });
    return found;
}

// The Fill methods write straight into the CNode and end with this call, which makes the control
// show the new values.
void CDiagramView::UpdateNode(const CNode* node) {
    if (m_bControlReady && node)
        m_flow.InvokeHelper(flow_dispid::UpdateNode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2, static_cast<int>(node->m_id));
}

// With storeAction FALSE the deletion stays out of the control's undo record, which is what
// modelChanged needs for elements that no longer exist.
void CDiagramView::DeleteNode(uint16_t id, BOOL silent, BOOL storeAction) {
    if (m_bControlReady)
        m_flow.InvokeHelper(flow_dispid::DeleteNode, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2 VTS_BOOL VTS_BOOL,
                            static_cast<int>(id), silent, storeAction);
}

// The control's answer is a signed SHORT, and zero or a negative value becomes 0, the sign that no
// object was made. The control gets the address of a local copy of kind, so the caller's value
// cannot change.
uint16_t CDiagramView::CreateNewNode(int x, int y, uint64_t kind) {
    if (!m_bControlReady) return 0;
    SHORT id = 0;
    ShapeKindFlags flags = kind;
    m_flow.InvokeHelper(flow_dispid::CreateNewNode, DISPATCH_METHOD, VT_I2, &id, VTS_I4 VTS_I4 VTS_PI2, x, y, &flags);
    return id > 0 ? static_cast<uint16_t>(id) : 0;
}

void CDiagramView::ActivateEditField(uint16_t id, int field) {
    if (m_bControlReady)
        m_flow.InvokeHelper(flow_dispid::ActivateEditField, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_I2 VTS_I2,
                            static_cast<int>(id), field);
}

uint16_t CDiagramView::SelectedNode() const {
    if (!m_bControlReady) return 0;
    SHORT id = 0;
    const_cast<COleDispatchDriver&>(m_flow).InvokeHelper(flow_dispid::SelectedNode, DISPATCH_PROPERTYGET, VT_I2, &id, VTS_NONE);
    return static_cast<uint16_t>(id);
}

// Class and use-case documents both hold a CMClassDiagram, so one cast serves both. The kind must
// be tested first: static_cast checks nothing, and a component diagram would be read as the wrong
// type.
CMClassDiagram* CDiagramView::ClassDiagram() const {
    const CDiagramDoc* document = Document();
    if (!document || (document->Kind() != kClassDocs && document->Kind() != kUseCaseDocs)) return nullptr;
    return static_cast<CMClassDiagram*>(document->GetDiagram());
}

CMComDiagram* CDiagramView::ComponentDiagram() const {
    const CDiagramDoc* document = Document();
    if (!document || document->Kind() != kComponentDocs) return nullptr;
    return static_cast<CMComDiagram*>(document->GetDiagram());
}

// True only if the document has a diagram as well as the right kind, so code behind this test may
// use ClassDiagram() without a null check.
bool CDiagramView::IsClassOrUseCaseView() const { return ClassDiagram() != nullptr; }
bool CDiagramView::IsComponentView() const { return ComponentDiagram() != nullptr; }

// ---- Writing model elements into objects ----------------------------------------------------------------

void CDiagramView::FillClassObject(CMClass* cls, CNode* node) {
    if (!cls || !node) return;
    // An actor shows one caption and no compartments, however many attributes it has. Both
    // branches write m_kind, so a class whose stereotype changes switches its look at the next
    // refill.
    if (IsActorStereotype(cls->getStereoType())) {
        node->m_kind = view_kind::kActor;
        node->m_name = cls->getName();
        node->m_texts[0].text = cls->getName();
        node->m_texts[0].placement = 4;
        node->m_textCount = 1;
        node->m_modelOid = cls->getOID();
        UpdateNode(node);
        return;
    }
    node->m_kind = view_kind::kClass;
    node->m_partCount = 3;
    node->m_name = cls->getName();
    node->m_texts[0].text = cls->getName();
    node->m_texts[0].editable = TRUE;
    node->m_modelOid = cls->getOID();
    node->m_texts[1].text = " ";
    node->m_textCount = 3;
    // Exactly 20 still fits: 20 attributes with 20 operations show both compartments, while 21
    // attributes with no operations show the name alone. One list over the limit hides both.
    if (cls->getAttributesCount() > 20 || cls->getOperationsCount() > 20) {
        // Too long to show: the name alone, drawn again so the box follows.
        node->m_textCount = 1;
        node->m_partCount = 1;
        UpdateNode(node);
        return;
    }
    node->m_texts[1].text = AttributeCompartment(cls);
    node->m_texts[2].text = OperationCompartment(cls);
    UpdateNode(node);
}

namespace {

// Picks the line end from two flags: aggregate and navigable gives 6, aggregate alone 3, navigable
// alone 2, neither 0. A missing role is drawn like one with neither flag.
uint16_t RoleHead(const CMRole* role) {
    if (!role) return 0;
    if (role->getAggregate()) return role->getNavigable() ? 6 : 3;
    return role->getNavigable() ? 2 : 0;
}

// Containment 1 fills the head black; other values, and a missing role, give white.
COLORREF RoleFill(const CMRole* role) { return role && role->getContainment() == 1 ? 0x000000 : 0xFFFFFF; }

}  // namespace

// Unlike the other Fill methods this one leaves m_modelOid alone, so the object must be tied to
// its association elsewhere.
void CDiagramView::FillAssociationObject(CMAssociation* association, CNode* node) {
    if (!association || !node) return;
    const CMRole* roleA = association->getRoleA();
    const CMRole* roleB = association->getRoleB();
    node->m_textCount = 3;
    // A missing role writes an empty text rather than being skipped, so that no cardinality from
    // an earlier fill stays on the line.
    node->m_texts[0].text = roleA ? roleA->getCardinality() : CString();
    node->m_texts[0].placement = 1;
    node->m_texts[1].text = association->getName();
    node->m_texts[1].placement = 5;
    node->m_texts[2].text = roleB ? roleB->getCardinality() : CString();
    node->m_texts[2].placement = 3;
    node->m_startHead = RoleHead(roleA);
    // Colours are written only for aggregate roles; otherwise the object keeps what it had. The
    // two ends use separate fields, so containment 1 at role A and 0 at role B gives a black start
    // and a white end.
    if (roleA && roleA->getAggregate()) node->m_fillBackColor = RoleFill(roleA);
    node->m_endHead = RoleHead(roleB);
    if (roleB && roleB->getAggregate()) node->m_fillColor = RoleFill(roleB);
    UpdateNode(node);
}

// With oneText the object is cut down to its first text; without it the count stays as it is and
// further texts remain in place.
void CDiagramView::FillNamedObject(CMModelElement* element, CNode* node, bool oneText) {
    if (!element || !node) return;
    node->m_name = element->getName();
    node->m_texts[0].text = element->getName();
    node->m_modelOid = element->getOID();
    if (oneText) node->m_textCount = 1;
    UpdateNode(node);
}

// ---- Events, by kind of view -----------------------------------------------------------------------------

void CDiagramView::OnCreateNode(CNode* node) {
    CKorApp* app = KorApp();
    if (!node || !app) return;
    // While documents are rebuilt the rebuilding code writes the objects itself; while an element is
    // placed the new object shows that element.
    if (app->m_nUpdateMode == 2) node->m_modelOid = app->m_nPendingOID;
    // Mode 2 ends here too, after taking its oid: the element already exists, so no view handler
    // may treat the object as a new one.
    if (app->m_nUpdateMode != 0) return;
    if (IsClassOrUseCaseView()) return ClassCreateNode(node);
    if (IsComponentView()) return ComponentCreateNode(node);
    if (IsStateView()) return StateCreateNode(node);
    if (IsScenarioView()) return ScenarioCreateNode(node);
    // Reached only by views of none of the four kinds above. The pending oid is cleared once used,
    // so the next link drawn does not take the same element.
    if (node->IsLink() && m_pendingLinkOid != 0) {
        node->m_modelOid = m_pendingLinkOid;
        m_pendingLinkOid = 0;
    }
}

namespace {

// True while the program itself is changing the diagrams, or when there is no application or model
// to act on. Handlers that get past it may use KorApp() and its model without a null check.
bool Quiet() {
    const CKorApp* app = KorApp();
    return !app || app->m_nUpdateMode != 0 || !app->m_pModel;
}

}  // namespace

// Finds the model element behind a link in the diagram shown, or null if there is none. The node
// must not be null. A scenario view has no lookup here and gets null.
CMModelElement* CDiagramView::LinkElementOf(const CNode* node) const {
    if (IsStateView()) return StateElementOf(node);
    const LONG oid = node->m_modelOid;
    if (IsComponentView()) return ComponentDiagram() ? ComponentDiagram()->findComDependency(oid) : nullptr;
    CMClassDiagram* diagram = IsClassOrUseCaseView() ? ClassDiagram() : nullptr;
    if (!diagram) return nullptr;
    // The link's kind chooses the list to search, and aggregations are kept among the
    // associations. Another kind, or an oid not in this diagram, gives null.
    if (node->m_kind == view_kind::kGeneralization) {
        for (int i = 0; i < diagram->getGeneralizationsCount(); ++i)
            if (diagram->getGeneralizationAt(i)->getOID() == oid) return diagram->getGeneralizationAt(i);
    } else if (node->m_kind == view_kind::kAggregation || node->m_kind == view_kind::kAssociation) {
        for (int i = 0; i < diagram->getAssociationsCount(); ++i)
            if (diagram->getAssociationAt(i)->getOID() == oid) return diagram->getAssociationAt(i);
    }
    return nullptr;
}

// Copies what the model knows about a link into m_keptLinks under the object's id. Values are
// copied rather than the element's pointer, because the element may be gone by the time the link
// returns.
void CDiagramView::KeepLink(const CNode* node) {
    const CMModelElement* element = LinkElementOf(node);
    if (!element) {
        // An older record under this id is dropped, or RestoreKeptLink would write another link's
        // values into whatever next uses the id.
        m_keptLinks.erase(node->m_id);
        return;
    }
    KeptLink kept;
    kept.name = element->getName();
    kept.stereotype = element->getStereoType();
    kept.documentation = element->getDocumentation();
    if (const auto* transition = dynamic_cast<const CMTransition*>(element)) {
        auto keep = [](const CMEvent* event, KeptLink::Event* into) {
            if (!event) return;
            // This mark tells an event with empty texts from no event at all, so that restoring
            // does not create events the transition never had.
            into->made = true;
            into->name = event->getName();
            into->arguments = event->GetArguments();
            into->condition = event->GetCondition();
        };
        keep(transition->GetTriggerEvent(), &kept.event);
        if (const CMAction* action = transition->GetTriggerAction()) {
            kept.action = true;
            kept.actionName = action->getName();
            kept.actionArguments = action->GetArguments();
            kept.actionTarget = action->GetTarget();
            kept.actionType = action->GetActionType();
            keep(action->GetOnEvent(), &kept.onEvent);
            keep(action->GetSendEvent(), &kept.sendEvent);
        }
    } else if (const auto* association = dynamic_cast<const CMAssociation*>(element)) {
        auto keep = [](const CMRole* role, KeptLink::Role* into) {
            if (!role) return;
            into->name = role->getName();
            into->stereotype = role->getStereoType();
            into->documentation = role->getDocumentation();
            into->cardinality = role->getCardinality();
            into->aggregate = role->getAggregate();
            into->navigable = role->getNavigable();
            into->containment = role->getContainment();
        };
        // Marks the record as holding role values; without it, restoring would overwrite an
        // association's roles with defaults.
        kept.roles = true;
        keep(association->getRoleA(), &kept.roleA);
        keep(association->getRoleB(), &kept.roleB);
    } else if (const auto* generalization = dynamic_cast<const CMGeneralization*>(element)) {
        kept.visibility = generalization->getVisibilty();
    }
    m_keptLinks[node->m_id] = kept;
}

// Puts the record made by KeepLink back into the link's element, matching the two by object id. A
// link with no record is left as it is.
void CDiagramView::RestoreKeptLink(const CNode* node) {
    const auto found = m_keptLinks.find(node->m_id);
    if (found == m_keptLinks.end()) return;
    // This must be a copy: the erase on the next line destroys the entry that found points to.
    // Erasing before the element is looked up means a record serves at most once, even if no
    // element is found.
    const KeptLink kept = found->second;
    m_keptLinks.erase(found);
    CMModelElement* element = LinkElementOf(node);
    if (!element) return;
    if (element->getName() != kept.name) element->setName(kept.name);
    element->setStereoType(kept.stereotype);
    element->setDocumentation(kept.documentation);
    if (auto* transition = dynamic_cast<CMTransition*>(element)) {
        auto restore = [](CMEvent* event, const KeptLink::Event& from) {
            event->SetArgument(from.arguments);
            event->setCondition(from.condition);
        };
        // Events and the action are created again by name first, since their arguments and
        // conditions can be set only on an existing object.
        if (kept.event.made) restore(transition->CreateTriggerEvent(kept.event.name), kept.event);
        if (kept.action) {
            CMAction* action = transition->CreateTriggerAction(kept.actionName);
            action->SetActionType(kept.actionType);
            action->SetArgument(kept.actionArguments);
            action->SetTarget(kept.actionTarget);
            if (kept.onEvent.made) restore(action->CreateOnEvent(kept.onEvent.name), kept.onEvent);
            if (kept.sendEvent.made) restore(action->CreateSendEvent(kept.sendEvent.name), kept.sendEvent);
        }
    } else if (auto* association = dynamic_cast<CMAssociation*>(element); association && kept.roles) {
        auto restore = [](CMRole* role, const KeptLink::Role& from) {
            if (!role) return;
            role->setName(from.name);
            role->setStereoType(from.stereotype);
            role->setDocumentation(from.documentation);
            role->setCardinality(from.cardinality);
            role->setAggregate(from.aggregate);
            role->setNavigable(from.navigable);
            role->setContainment(from.containment);
        };
        // Each role gets its own side's values back; a side that is missing now is skipped.
        restore(association->getRoleA(), kept.roleA);
        restore(association->getRoleB(), kept.roleB);
    } else if (auto* generalization = dynamic_cast<CMGeneralization*>(element)) {
        generalization->setVisibilty(kept.visibility);
    }
}

// The view's handler answers through kind and reply. When the event is ignored both keep the
// values the control passed in.
void CDiagramView::OnConnect(CNode* source, CNode* target, uint64_t* kind, BOOL* reply) {
    if (Quiet() || !source || !target || !kind || !reply) return;
    if (IsClassOrUseCaseView()) ClassConnect(source, target, kind, reply);
    else if (IsComponentView()) ComponentConnect(source, target, kind, reply);
    else if (IsStateView()) StateConnect(source, target, kind, reply);
    else if (IsScenarioView()) ScenarioConnect(source, target, kind, reply);
}

void CDiagramView::OnDeleteNode(CNode* node) {
    if (Quiet() || !node) return;
    // Must come before the view's handler: the element's values can be read only while the diagram
    // still lists it.
    if (node->IsLink()) KeepLink(node);
    if (IsClassOrUseCaseView()) ClassDeleteNode(node);
    else if (IsComponentView()) ComponentDeleteNode(node);
    else if (IsStateView()) StateDeleteNode(node);
    else if (IsScenarioView()) ScenarioDeleteNode(node);
}

// The reply is written here only to refuse; otherwise the control's own value stands. Outside
// scenario views, only a package in a use-case diagram needs the user's consent.
void CDiagramView::OnAskToDeleteNode(CNode* node, BOOL* reply) {
    if (Quiet() || !node || !reply) return;
    if (IsScenarioView()) return ScenarioAskToDelete(node, reply);
    const CDiagramDoc* document = Document();
    if (document && document->Kind() == kUseCaseDocs && node->m_kind == view_kind::kPackage &&
        AfxMessageBox(classora_text::RemovePackage, MB_OKCANCEL) == IDCANCEL)
        *reply = FALSE;
}

void CDiagramView::OnGetNodeProperty(CNode* node) {
    if (Quiet() || !node) return;
    if (IsClassOrUseCaseView()) ClassGetNodeProperty(node);
    else if (IsComponentView()) ComponentGetNodeProperty(node);
    else if (IsStateView()) StateGetNodeProperty(node);
    else if (IsScenarioView()) ScenarioGetNodeProperty(node);
}

void CDiagramView::OnNodeDblClick(CNode* node) {
    if (Quiet() || !node || node->IsLink()) return;
    // This test also ensures that ClassDiagram() and Document() are not null below, where both are
    // used unchecked. A package no longer in the diagram opens no diagram.
    if (IsClassOrUseCaseView() && node->m_kind == view_kind::kPackage) {
        if (CMCategory* package = ClassDiagram()->getCategory(node->m_modelOid))
            KorApp()->ShowClassDiagramByName(package->getName());
        // The class view stops there; the use-case view opens the package's sheet as well.
        if (Document()->Kind() == kClassDocs) return;
    }
    OnGetNodeProperty(node);
}

void CDiagramView::OnUpdateNodeData(CNode* node) {
    if (Quiet() || !node) return;
    // Restoring comes first so that the view's handler works on the link's earlier values. It also
    // runs in component views, which have no handler of their own below.
    if (node->IsLink()) RestoreKeptLink(node);
    if (IsClassOrUseCaseView()) ClassUpdateNodeData(node);
    else if (IsStateView()) StateUpdateNodeData(node);
    else if (IsScenarioView()) ScenarioUpdateNodeData(node);
}

// Only class, use-case and state views have a say in text being typed; elsewhere text and reply
// stay untouched.
void CDiagramView::OnNodeTextBeingChange(CNode* node, int field, CString* text, BOOL* reply) {
    if (Quiet() || !node || !text || !reply) return;
    if (IsClassOrUseCaseView()) ClassTextBeingChange(node, field, text, reply);
    else if (IsStateView()) StateTextBeingChange(node, field, text, reply);
}

void CDiagramView::OnMoveNode(CNode* node, LONG* oldX, LONG* oldY, LONG* newX, LONG* newY) {
    if (Quiet() || !node || !oldX || !oldY || !newX || !newY) return;
    if (IsStateView()) StateMoveNode(node, oldX, oldY, newX, newY);
}

void CDiagramView::OnAskToPasteNode(CNode* node, BOOL* reply) {
    if (Quiet() || !node || !reply) return;
    if (IsClassOrUseCaseView()) ClassAskToPaste(node, reply);
    else if (IsComponentView()) ComponentAskToPaste(node, reply);
    else if (IsStateView()) StateAskToPaste(node, reply);
    else if (IsScenarioView()) ScenarioAskToPaste(node, reply);
}

void CDiagramView::OnEnterDrag(DropData* data, BOOL* reply) {
    if (Quiet() || !data || !reply) return;
    const CKorApp* app = KorApp();
    const CDiagramDoc* document = Document();
    // Without a document the kind is -1, which falls to the default and refuses the drag.
    const int kind = document ? document->Kind() : -1;
    // A format of 0 counts as not offered and is never asked for.
    auto offers = [&](int format) { return format != 0 && data->IsDataAvailable(static_cast<UINT>(format)); };
    switch (kind) {
    // Each kind of document accepts its own formats: a dragged use case is taken by a use-case
    // diagram but refused by a class diagram.
    case kClassDocs: *reply = offers(app->m_cfClass) || offers(app->m_cfPackage); break;
    case kUseCaseDocs: *reply = offers(app->m_cfClass) || offers(app->m_cfUseCase) || offers(app->m_cfPackage); break;
    case kComponentDocs: *reply = offers(app->m_cfComPackage) || offers(app->m_cfComponent); break;
    default: *reply = FALSE; break;
    }
}

void CDiagramView::OnObjectDroped(DropData* data, LONG x, LONG y) {
    if (Quiet() || !data) return;
    if (IsClassOrUseCaseView()) ClassDrop(data, x, y);
    else if (IsComponentView()) ComponentDrop(data, x, y);
}

// Brings the objects into line with a change in the model. It does not ask Quiet(), so changes
// made during an update also reach the view.
void CDiagramView::modelChanged(char kind, char operation, void* element) {
    if (m_bDeleting || !element || !m_bControlReady) return;
    const CDiagramDoc* document = Document();
    if (!document) return;
    if (IsScenarioView()) return ScenarioModelChanged(kind, operation, element);
    const bool useCaseView = document->Kind() == kUseCaseDocs;
    // The element comes as a bare pointer and only kind tells its type, so a caller that passes
    // the wrong kind would have it read as something else.
    auto* modelElement = static_cast<CMModelElement*>(element);
    switch (kind) {
    case uml_type::Category:
        if (useCaseView) return;
        // The whole map is walked rather than stopping at the first match, so every object that
        // shows the package is renamed or removed.
        ForEachNode([&](CNode* node) {
            if (node->m_kind != view_kind::kPackage || node->m_modelOid != modelElement->getOID()) return;
            if (operation == uml_change::Changed) {
                node->m_texts[0].text = modelElement->getName();
                UpdateNode(node);
            } else if (operation == uml_change::Deleted) {
                DeleteNode(node->m_id, FALSE, FALSE);
            }
        });
        return;
    case uml_type::Class:
        ForEachNode([&](CNode* node) {
            if (node->m_modelOid != modelElement->getOID()) return;
            // A class view touches only class and actor objects, whereas a use-case view takes the
            // matching oid as enough.
            if (!useCaseView && node->m_kind != view_kind::kClass && node->m_kind != view_kind::kActor) return;
            if (operation == uml_change::Changed) FillClassObject(static_cast<CMClass*>(element), node);
            // Not recorded: an undo would bring back an object of an element that is gone.
            else if (operation == uml_change::Deleted) DeleteNode(node->m_id, FALSE, FALSE);
        });
        return;
    case uml_type::Attribute:
    case uml_type::Operation: {
        // Use-case views show no compartments to correct. Additions and edits of members are not
        // acted on here, only deletions.
        if (useCaseView || operation != uml_change::Deleted) return;
        CMClass* owner = kind == uml_type::Attribute ? static_cast<CMAttribute*>(element)->getClass()
                                                     : static_cast<CMOperation*>(element)->getClass();
        if (!owner) return;
        // The class is filled afresh rather than having one line taken out, so the limit of 20
        // members is checked again as well.
        ForEachNode([&](CNode* node) {
            if (node->m_modelOid == owner->getOID() && (node->m_kind == view_kind::kClass || node->m_kind == view_kind::kActor))
                FillClassObject(owner, node);
        });
        return;
    }
    case uml_type::UseCase:
        if (!useCaseView) return;
        ForEachNode([&](CNode* node) {
            if (node->m_kind != view_kind::kUseCase || node->m_modelOid != modelElement->getOID()) return;
            if (operation == uml_change::Changed) FillNamedObject(modelElement, node, true);
            else if (operation == uml_change::Deleted) DeleteNode(node->m_id, FALSE, FALSE);
        });
        return;
    default: return;
    }
}
