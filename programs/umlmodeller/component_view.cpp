// The component view: folders are component packages, the five element shapes are component
// elements of types 0 to 4, and dependency links are dependencies. Typing on an object changes
// only the drawing.
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/view_kinds.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/bytes.h"
#include "platform/win32/dragdrop.h"

namespace {

bool IsElementKind(uint64_t kind) { return ComponentTypeOfKind(kind) >= 0; }

}  // namespace

void CDiagramView::ComponentCreateNode(CNode* node) {
    CMComDiagram* diagram = ComponentDiagram();
    CKorApp* app = KorApp();
    const uint64_t kind = node->m_kind;
    // An object an undo brings back names the element it showed, which stayed in the model: that one
    // is shown again.
    if (node->m_modelOid != 0 && (kind == view_kind::kPackage || IsElementKind(kind))) {
        CMComCat* root = app->RootComPackage();
        CMComCat* package = root && kind == view_kind::kPackage ? root->findComCat(node->m_modelOid) : nullptr;
        CMComElement* element = root && kind != view_kind::kPackage ? root->findComElementAll(node->m_modelOid) : nullptr;
        if (package || element) {
            if (element && diagram->findComElement(element) < 0) diagram->insertComElement(element);
            if (package && diagram->findComCat(package) < 0) diagram->insertComCat(package);
            FillNamedObject(element ? static_cast<CMModelElement*>(element) : package, node, false);
            return;
        }
    }
    if (kind == view_kind::kPackage) {
        CMComCat* package = diagram->addNewComCat(nullptr);
        if (!package) {
            DeleteNode(node->m_id, TRUE, TRUE);
            return;
        }
        node->m_name = package->getName();
        node->m_texts[0].text = package->getName();
        node->m_modelOid = package->getOID();
        app->RefreshModelViews();
        UpdateNode(node);
        return;
    }
    if (IsElementKind(kind)) {
        const int type = ComponentTypeOfKind(kind);
        CMComElement* element = diagram->addComElement(nullptr, type);
        if (!element) {
            DeleteNode(node->m_id, TRUE, TRUE);
            return;
        }
        if (CMComCat* package = element->getComCat()) element->setStereoType(package->GetComElementStereoTypeString(type));
        node->m_name = element->getName();
        node->m_texts[0].text = element->getName();
        node->m_modelOid = element->getOID();
        app->RefreshModelViews();
        UpdateNode(node);
        return;
    }
    if (kind >= view_kind::kDependency) {
        node->m_modelOid = m_pendingLinkOid;
        m_pendingLinkOid = 0;
    }
}

void CDiagramView::ComponentConnect(CNode* source, CNode* target, uint64_t* kind, BOOL* reply) {
    if (*kind != view_kind::kDependency) return;
    *reply = FALSE;
    auto isEnd = [](const CNode* node) { return node->m_kind == view_kind::kPackage || IsElementKind(node->m_kind); };
    if (!isEnd(source) || !isEnd(target)) return;
    CMComDependency* dependency = ComponentDiagram()->addComDependency(source->m_modelOid, target->m_modelOid);
    if (!dependency) return;
    m_pendingLinkOid = dependency->getOID();
    *reply = TRUE;
}

void CDiagramView::ComponentDeleteNode(CNode* node) {
    CMComDiagram* diagram = ComponentDiagram();
    CMComCat* root = KorApp()->RootComPackage();
    if (!root) return;
    if (node->m_kind == view_kind::kPackage) {
        if (CMComCat* package = root->findComCat(node->m_modelOid)) diagram->removeComCat(package);
    } else if (IsElementKind(node->m_kind)) {
        if (CMComElement* element = root->findComElementAll(node->m_modelOid)) diagram->removeComElement(element);
    } else if (node->m_kind >= view_kind::kDependency) {
        diagram->removeComDependency(diagram->findComDependency(node->m_modelOid));
    }
}

void CDiagramView::ComponentGetNodeProperty(CNode* node) {
    CMComDiagram* diagram = ComponentDiagram();
    CKorApp* app = KorApp();
    const uint16_t id = node->m_id;
    if (node->m_kind == view_kind::kPackage) {
        CMComCat* package = diagram->getComCat(node->m_modelOid);
        if (!package) return;
        app->ShowComPackageProperties(&package);
        CNode* still = FindNodeById(id);
        if (!still || !package) return;
        still->m_name = package->getName();
        still->m_texts[0].text = package->getName();
        UpdateNode(still);
        return;
    }
    if (!IsElementKind(node->m_kind)) return;
    CMComElement* element = diagram->getComElement(node->m_modelOid);
    if (!element) return;
    app->ShowComElementProperties(&element);
    CNode* still = FindNodeById(id);
    if (!still || !element) return;
    const int type = ComponentTypeOfStereotype(element->getStereoType());
    still->m_kind = ComponentKindOfType(type);
    element->setType(type);
    still->m_name = element->getName();
    still->m_texts[0].text = element->getName();
    UpdateNode(still);
}

void CDiagramView::ComponentAskToPaste(CNode* node, BOOL* reply) {
    CMComDiagram* diagram = ComponentDiagram();
    CMComCat* root = KorApp()->RootComPackage();
    *reply = FALSE;
    if (!root || node->m_modelOid == 0 || node->m_modelOid == -1) return;
    if (IsElementKind(node->m_kind)) {
        if (CMComElement* element = root->findComElementAll(node->m_modelOid)) {
            if (diagram->findComElement(element) < 0) diagram->insertComElement(element);
            *reply = TRUE;
        }
    } else if (node->m_kind == view_kind::kPackage) {
        if (CMComCat* package = root->findComCat(node->m_modelOid)) {
            if (diagram->findComCat(package) < 0) diagram->insertComCat(package);
            *reply = TRUE;
        }
    }
}

void CDiagramView::ComponentDrop(DropData* data, LONG x, LONG y) {
    CKorApp* app = KorApp();
    CMComDiagram* diagram = ComponentDiagram();
    CMComCat* root = KorApp()->RootComPackage();
    if (!root) return;
    CMComElement* element = nullptr;
    CMComCat* package = nullptr;
    if (const LONG oid = DraggedOid(data, app->m_cfComponent)) element = root->findComElementAll(oid);
    else if (const LONG packageOid = DraggedOid(data, app->m_cfComPackage)) package = root->findComCat(packageOid);
    CMModelElement* shown = element ? static_cast<CMModelElement*>(element) : package;
    if (!shown) return;
    app->m_nUpdateMode = 2;
    app->m_nPendingOID = shown->getOID();
    const uint16_t id = CreateNewNode(x, y, element ? ComponentKindOfType(element->getType()) : view_kind::kPackage);
    app->m_nUpdateMode = 0;
    app->m_nPendingOID = 0;
    CNode* node = id ? FindNodeById(id) : nullptr;
    if (!node) return;
    if (element) {
        if (diagram->findComElement(element) < 0) diagram->insertComElement(element);
    } else if (diagram->findComCat(package) < 0) {
        diagram->insertComCat(package);
    }
    FillNamedObject(shown, node, false);
}
