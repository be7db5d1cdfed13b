// The class and use-case views: boxes are classes (actor figures when the stereotype says actor),
// folders are packages, ellipses are use cases, and links are generalizations and associations.
// Each event keeps the model in step with the drawing; refusals answer FALSE.
#include "programs/umlmodeller/compartments.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/view_kinds.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/bytes.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/presenter.h"

namespace {

// Actors and classes are both CMClass in the model and differ only in figure and stereotype, so
// the handlers test the two kinds together.
bool IsClassKind(uint64_t kind) { return kind == view_kind::kClass || kind == view_kind::kActor; }

// True means the class is in the diagram now, not that this call added it: a second drop or paste
// finds it and leaves one entry. Only a null argument gives false, so callers can pass a failed
// lookup straight in and treat false as a refusal.
bool InsertClassOnce(CMClassDiagram* diagram, CMClass* cls) {
    if (!diagram || !cls) return false;
    if (diagram->findClass(cls) < 0) diagram->insertClass(cls);
    return true;
}

bool InsertUseCaseOnce(CMClassDiagram* diagram, CMUseCase* useCase) {
    if (!diagram || !useCase) return false;
    if (diagram->findUseCase(useCase) < 0) diagram->insertUseCase(useCase);
    return true;
}

bool InsertPackageOnce(CMClassDiagram* diagram, CMCategory* package) {
    if (!diagram || !package) return false;
    if (diagram->findCategory(package) < 0) diagram->insertCategory(package);
    return true;
}

// Takes half extents and keeps the centre: with the centre at (200, 100), 80 and 40 give a box
// from (120, 60) to (280, 140). Only the rectangle changes, so the caller follows with UpdateNode.
void ResizeAbout(CNode* node, int halfWidth, int halfHeight) {
    const POINT centre = node->Centre();
    node->m_rect = RECT{centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth, centre.y + halfHeight};
}

}  // namespace

// The element a class, actor or use-case object shows in this diagram, null when not shown.
static CMClass* ShownClass(const CMClassDiagram* diagram, const CNode* node) {
    if (!diagram || !node) return nullptr;
    if (IsClassKind(node->m_kind)) return diagram->getClass(node->m_modelOid);
    // CMUseCase converts to CMClass, which lets ClassConnect link classes and use cases through
    // the same calls.
    if (node->m_kind == view_kind::kUseCase) return diagram->getUseCase(node->m_modelOid);
    return nullptr;
}

// Binds a new object to its model element. A nonzero m_modelOid names an existing element to show,
// zero asks for a new one, and -1 is written back when a class or use case could not be had. Links
// are bound through m_pendingLinkOid, which ClassConnect sets before their object is created.
void CDiagramView::ClassCreateNode(CNode* node) {
    m_bDeleting = FALSE;
    CMClassDiagram* diagram = ClassDiagram();
    CMCategory* root = KorApp()->RootPackage();
    CKorApp* app = KorApp();
    if (!diagram || !root) return;
    const bool useCaseView = Document()->Kind() == kUseCaseDocs;
    const uint64_t kind = node->m_kind;

    if (kind == view_kind::kPackage) {
        if (node->m_modelOid != 0) {
            CMCategory* package = root->findCategory(node->m_modelOid);
            // The package is looked up in the whole model, since this diagram may not hold it yet.
            // If it is not found the helper answers false and the object keeps its texts.
            if (InsertPackageOnce(diagram, package)) FillNamedObject(package, node, false);
            return;
        }
        CMCategory* package = diagram->addNewCategory(nullptr);
        if (!package) {
            // Without a model package the box would stand for nothing, so the object goes too;
            // node must not be used after this call.
            DeleteNode(node->m_id, TRUE, FALSE);
            return;
        }
        node->m_name = package->getName();
        node->m_texts[0].text = package->getName();
        // Later handlers find the package by this OID, so it is set before anything can act on the
        // object.
        node->m_modelOid = package->getOID();
        // The package's own diagram is created under the package's name; ClassTextBeingChange
        // relies on that match when it renames both.
        app->CreatePackageDiagram(package->getName(), package, Document());
        UpdateNode(node);
        return;
    }

    if (IsClassKind(kind)) {
        CMClass* cls = nullptr;
        bool created = false;
        if (node->m_modelOid != 0) {
            cls = root->findClassAll(node->m_modelOid);
            if (!cls) {
                // -1 marks an object that has no model element; ClassAskToPaste refuses it just as
                // it refuses 0.
                node->m_modelOid = -1;
                return;
            }
        } else if (useCaseView) {
            // The use-case view makes the class without asking. An actor also gets its stereotype,
            // because ClassDrop picks the figure from the stereotype.
            cls = diagram->addClass(nullptr, kind == view_kind::kActor ? 1 : 0);
            if (cls && kind == view_kind::kActor) cls->setStereoType("Actor");
        } else {
            // Cancelling and choosing nothing are different answers: IDCANCEL leaves the object
            // unbound, while any other answer with no class means a new one is wanted.
            int answer = IDOK;
            cls = app->ChooseClass(&answer);
            if (answer == IDCANCEL) {
                node->m_modelOid = -1;
                return;
            }
            if (!cls) {
                cls = diagram->addClass(nullptr, 0);
                created = true;
            }
        }
        // One test covers every way of getting here: a null from addClass is refused, a class
        // chosen from elsewhere in the model is added, and one the diagram already holds is not
        // added twice.
        if (!InsertClassOnce(diagram, cls)) {
            node->m_modelOid = -1;
            return;
        }
        node->m_name = cls->getName();
        node->m_texts[0].text = cls->getName();
        node->m_modelOid = cls->getOID();
        FillClassObject(cls, node);
        // Only a class made just now in the class view opens its name, field 0, for typing; a
        // chosen class already has its name.
        if (created) ActivateEditField(node->m_id, 0);
        app->RefreshModelViews();
        return;
    }

    // Use cases are bound only in the use-case view; elsewhere such an object passes through with
    // nothing done.
    if (kind == view_kind::kUseCase && useCaseView) {
        CMUseCase* useCase = nullptr;
        if (node->m_modelOid != 0) {
            useCase = root->findUseCaseAll(node->m_modelOid);
            if (!InsertUseCaseOnce(diagram, useCase)) {
                node->m_modelOid = -1;
                return;
            }
        } else {
            useCase = diagram->addUseCase(nullptr);
            if (!useCase) {
                node->m_modelOid = -1;
                return;
            }
        }
        FillNamedObject(useCase, node, true);
        app->RefreshModelViews();
        return;
    }

    if (kind == view_kind::kAggregation || kind == view_kind::kAssociation) {
        // ClassConnect has already made the association and left its OID in m_pendingLinkOid. The
        // match fills the object from the model, and the pending OID is then cleared so that the
        // next link cannot be bound to this association.
        for (int i = 0; i < diagram->getAssociationsCount(); ++i)
            if (CMAssociation* association = diagram->getAssociationAt(i); association->getOID() == m_pendingLinkOid) {
                node->m_modelOid = m_pendingLinkOid;
                FillAssociationObject(association, node);
                m_pendingLinkOid = 0;
                return;
            }
        return;
    }
    if (kind == view_kind::kGeneralization) {
        // Only the OID is needed here, as no text is read from the generalization, so there is no
        // search as there is for associations.
        node->m_modelOid = m_pendingLinkOid;
        UpdateNode(node);
        m_pendingLinkOid = 0;
    }
}

// Makes the model link before the drawing has its object. The reply is set to FALSE first and
// turns TRUE only once the link exists and its OID waits in m_pendingLinkOid for ClassCreateNode,
// so a refused connection leaves no pending OID of its own.
void CDiagramView::ClassConnect(CNode* source, CNode* target, uint64_t* kind, BOOL* reply) {
    // Only kinds whose low 32 bits are zero go on: 0x500000000 would pass this test and
    // 0x500000001 would not. For the others neither the reply nor the model is touched.
    if ((*kind & 0xFFFFFFFFull) != 0) return;
    CMClassDiagram* diagram = ClassDiagram();
    const bool classes = IsClassKind(source->m_kind) && IsClassKind(target->m_kind);
    const bool useCases = source->m_kind == view_kind::kUseCase && target->m_kind == view_kind::kUseCase;
    if (*kind == view_kind::kGeneralization) {
        *reply = FALSE;
        // A generalization joins like with like: classes and actors among themselves, or two use
        // cases. An actor drawn to a use case is refused here.
        if (!classes && !useCases) return;
        // The link is drawn from the derived element to its base, while addGeneralization takes
        // the base first, so the two change places in the call.
        CMClass* derived = ShownClass(diagram, source);
        CMClass* super = ShownClass(diagram, target);
        if (!derived || !super) return;
        CMGeneralization* generalization = diagram->addGeneralization(super, derived);
        if (!generalization) return;
        m_pendingLinkOid = generalization->getOID();
        *reply = TRUE;
        return;
    }
    if (*kind == view_kind::kAggregation || *kind == view_kind::kAssociation) {
        *reply = FALSE;
        // Associations are looser than generalizations: each end is tested alone, so an actor may
        // be linked to a use case. Packages and notes are refused at either end.
        const bool sourceEnd = IsClassKind(source->m_kind) || source->m_kind == view_kind::kUseCase;
        const bool targetEnd = IsClassKind(target->m_kind) || target->m_kind == view_kind::kUseCase;
        if (!sourceEnd || !targetEnd) return;
        CMClass* classA = ShownClass(diagram, source);
        CMClass* classB = ShownClass(diagram, target);
        if (!classA || !classB) return;
        CMAssociation* association = diagram->addAssociation(classA, classB, 0);
        if (!association) return;
        // In the model an aggregation is an association whose role A carries the aggregate flag;
        // there is no separate element for it.
        if (*kind == view_kind::kAggregation && association->getRoleA()) association->getRoleA()->setAggregate(true);
        m_pendingLinkOid = association->getOID();
        *reply = TRUE;
    }
}

void CDiagramView::ClassDeleteNode(CNode* node) {
    CMClassDiagram* diagram = ClassDiagram();
    // The flag stays up while the model is changed. The loops below leave with break, not return,
    // so that every branch reaches the line that lowers it again.
    m_bDeleting = TRUE;
    const uint64_t kind = node->m_kind;
    if (kind == view_kind::kPackage) {
        // Packages, classes and use cases are taken out through the diagram alone; links, further
        // down, are also deleted through the package that owns them.
        if (CMCategory* package = diagram->getCategory(node->m_modelOid)) diagram->removeCategory(package);
    } else if (IsClassKind(kind)) {
        if (CMClass* cls = diagram->getClass(node->m_modelOid)) diagram->removeClass(cls);
    } else if (kind == view_kind::kUseCase) {
        if (CMUseCase* useCase = diagram->getUseCase(node->m_modelOid)) diagram->removeUseCase(useCase);
    } else if (kind == view_kind::kGeneralization) {
        for (int i = 0; i < diagram->getGeneralizationsCount(); ++i)
            if (CMGeneralization* g = diagram->getGeneralizationAt(i); g->getOID() == node->m_modelOid) {
                // The link leaves the diagram before its package deletes it, and g is not used
                // after that. The break matters as well: the list has changed, so the index and
                // count no longer fit.
                diagram->removeGeneralization(g);
                if (CMCategory* package = g->getCategory()) package->deleteGeneralization(g);
                break;
            }
    } else if (kind == view_kind::kAggregation || kind == view_kind::kAssociation) {
        for (int i = 0; i < diagram->getAssociationsCount(); ++i)
            if (CMAssociation* association = diagram->getAssociationAt(i); association->getOID() == node->m_modelOid) {
                // Deletion goes through the owning package, and the loop ends at once because the
                // association may no longer be valid.
                if (CMCategory* package = association->getCategory()) package->deleteAssociation(association);
                break;
            }
    }
    m_bDeleting = FALSE;
}

// A deleted association is gone from the model; the link an undo brings back is bound to a new one
// made with default texts. The new association takes the name and multiplicities the link shows.
void CDiagramView::ClassUpdateNodeData(CNode* node) {
    if (node->m_kind != view_kind::kAggregation && node->m_kind != view_kind::kAssociation) return;
    CMClassDiagram* diagram = ClassDiagram();
    // All three texts are read below: 0 is the multiplicity at role A, 1 the name and 2 the
    // multiplicity at role B. An object with fewer is left alone.
    if (!diagram || node->m_textCount < 3) return;
    for (int i = 0; i < diagram->getAssociationsCount(); ++i)
        if (CMAssociation* association = diagram->getAssociationAt(i); association->getOID() == node->m_modelOid) {
            association->setName(node->m_texts[1].text);
            if (CMRole* role = association->getRoleA()) role->setCardinality(node->m_texts[0].text);
            if (CMRole* role = association->getRoleB()) role->setCardinality(node->m_texts[2].text);
            // Runs last, so that the object is refilled from the association after the texts have
            // been stored in it.
            FillAssociationObject(association, node);
            return;
        }
}

void CDiagramView::ClassGetNodeProperty(CNode* node) {
    CMClassDiagram* diagram = ClassDiagram();
    CKorApp* app = KorApp();
    const uint64_t kind = node->m_kind;
    if (IsClassKind(kind)) {
        CMClass* cls = diagram->getClass(node->m_modelOid);
        if (!cls) return;
        // The id is kept because the node pointer may be dead once the sheet closes; the object is
        // looked up afresh by id.
        const uint16_t id = node->m_id;
        // The sheet receives the address of cls and may change it, which is why cls is tested
        // again before use.
        app->ShowClassProperties(&cls);
        // The sheet may have deleted the class and with it the object.
        if (CNode* still = FindNodeById(id); still && cls && diagram->getClass(still->m_modelOid) == cls)
            FillClassObject(cls, still);
    } else if (kind == view_kind::kPackage) {
        CMCategory* package = diagram->getCategory(node->m_modelOid);
        if (package) app->ShowPackageProperties(&package);
    } else if (kind == view_kind::kUseCase) {
        CMUseCase* useCase = diagram->getUseCase(node->m_modelOid);
        if (!useCase) return;
        const uint16_t id = node->m_id;
        app->ShowUseCaseProperties(&useCase);
        // The same three checks as for a class: the object still exists, the pointer is not null,
        // and the diagram still gives this use case for the object's OID.
        if (CNode* still = FindNodeById(id); still && useCase && diagram->getUseCase(still->m_modelOid) == useCase)
            FillNamedObject(useCase, still, true);
    } else if (kind == view_kind::kAggregation || kind == view_kind::kAssociation) {
        for (int i = 0; i < diagram->getAssociationsCount(); ++i)
            if (CMAssociation* association = diagram->getAssociationAt(i); association->getOID() == node->m_modelOid) {
                app->ShowAssociationProperties(association);
                FillAssociationObject(association, node);
                return;
            }
    } else if (kind == view_kind::kGeneralization) {
        for (int i = 0; i < diagram->getGeneralizationsCount(); ++i)
            if (CMGeneralization* g = diagram->getGeneralizationAt(i); g->getOID() == node->m_modelOid) {
                // The name is copied to the link only when the sheet answers true, and becomes its
                // single text. The redraw happens either way.
                if (app->ShowGeneralizationProperties(g)) {
                    node->m_texts[0].text = g->getName();
                    node->m_texts[0].placement = 5;
                    node->m_textCount = 1;
                }
                UpdateNode(node);
                return;
            }
    }
}

// Carries typed text into the model. Setting the reply to FALSE refuses the text as typed; paths
// that do not set it leave the caller's value. A name that already belongs to another element does
// not rename anything: the object switches to that element.
void CDiagramView::ClassTextBeingChange(CNode* node, int field, CString* text, BOOL* reply) {
    CMClassDiagram* diagram = ClassDiagram();
    CMCategory* root = KorApp()->RootPackage();
    CKorApp* app = KorApp();
    const bool useCaseView = Document()->Kind() == kUseCaseDocs;
    const uint64_t kind = node->m_kind;
    const CString typed = *text;

    if (kind == view_kind::kPackage) {
        if (field != 0) return;
        CMCategory* package = diagram->getCategory(node->m_modelOid);
        // Leaving early on an unchanged name matters: the search below could otherwise find this
        // same package, then remove it and insert it again.
        if (!package || typed == package->getName()) return;
        if (CMCategory* other = root->findCategory(typed)) {
            // The object stays: it shows the other package from now on.
            m_bDeleting = TRUE;
            diagram->removeCategory(package);
            m_bDeleting = FALSE;
            InsertPackageOnce(diagram, other);
            node->m_modelOid = other->getOID();
            node->m_texts[0].text = typed;
            return;
        }
        CString trimmed = typed;
        trimmed.Trim();
        if (trimmed.IsEmpty()) {
            *reply = FALSE;
            return;
        }
        // The old name is copied before the rename, because the package's diagram and its document
        // are still found by it. Renaming Orders to Sales looks for the diagram Orders, names it
        // Sales and retitles its document.
        const CString oldName = package->getName();
        package->setName(trimmed);
        if (CMClassDiagram* own = root->findClassDiagramAll(oldName)) {
            own->setName(trimmed);
            app->RetitleDiagramDocument(oldName, trimmed);
        }
        app->RefreshModelViews();
        return;
    }

    if (IsClassKind(kind)) {
        CString trimmed = typed;
        trimmed.Trim();
        // This comes before the fields are told apart, so blank text is refused for the attributes
        // and operations as well as for the name.
        if (trimmed.IsEmpty()) {
            *reply = FALSE;
            return;
        }
        CMClass* cls = diagram->getClass(node->m_modelOid);
        if (!cls) return;
        // Fields 1 and 2 hold attributes and operations. The text is parsed into the class, and
        // the object is then refilled from the class, so it shows what was understood and not the
        // raw typing.
        if (field == 1 || field == 2) {
            if (field == 1) ParseAttributeText(cls, typed);
            else ParseOperationText(cls, typed);
            FillClassObject(cls, node);
            // The use-case view lets the typed text stand; the class view shows what it wrote.
            *reply = useCaseView ? TRUE : FALSE;
            return;
        }
        if (field != 0) return;
        // The whole model is searched. If the box shows Item and Order exists elsewhere, typing
        // Order puts Order in Item's place in the diagram and binds the box to it; Item keeps its
        // name. Setting cls makes the refill below show the members of Order.
        if (CMClass* other = root->findClassAll(trimmed); other && other != cls) {
            diagram->ReplaceClass(diagram->findClass(cls), other);
            node->m_modelOid = other->getOID();
            cls = other;
        } else if (other != cls) {
            // Reached only when no class has the typed name; if the search finds cls itself, the
            // name is unchanged and neither branch runs. A class with a package is renamed through
            // it, one without is renamed directly.
            if (CMCategory* package = cls->getCategory()) package->ChangeClassName(cls, trimmed);
            else cls->setName(trimmed);
        }
        FillClassObject(cls, node);
        app->RefreshModelViews();
        *reply = useCaseView ? TRUE : FALSE;
        return;
    }

    if (kind == view_kind::kUseCase && useCaseView) {
        CString trimmed = typed;
        trimmed.Trim();
        if (trimmed.IsEmpty()) {
            *reply = FALSE;
            return;
        }
        CMUseCase* useCase = diagram->getUseCase(node->m_modelOid);
        if (!useCase || field != 0) return;
        // Follows the rule for classes: the name of another use case rebinds the object to that
        // one, and only an unused name leads to a rename.
        if (CMUseCase* other = root->findUseCaseAll(trimmed); other && other != useCase) {
            diagram->ReplaceUseCase(diagram->findUseCase(useCase), other);
            node->m_modelOid = other->getOID();
        } else if (!other) {
            if (CMCategory* package = useCase->getCategory()) package->ChangeUseCaseName(useCase, trimmed);
        }
        app->RefreshModelViews();
    }
}

void CDiagramView::ClassAskToPaste(CNode* node, BOOL* reply) {
    CMClassDiagram* diagram = ClassDiagram();
    CMCategory* root = KorApp()->RootPackage();
    const uint64_t kind = node->m_kind;
    // Text fields and notes stand for no model element, so the reply is left as it came.
    // Everything else starts out refused.
    if (kind == view_kind::kTextField || kind == view_kind::kNote) return;
    *reply = FALSE;
    if (node->m_modelOid == 0 || node->m_modelOid == -1) return;
    // A failed lookup hands null to the helper, whose false becomes the refusal. Links match none
    // of these branches, so pasting them is refused.
    if (IsClassKind(kind)) *reply = InsertClassOnce(diagram, root->findClassAll(node->m_modelOid));
    else if (kind == view_kind::kPackage) *reply = InsertPackageOnce(diagram, root->findCategory(node->m_modelOid));
    else if (kind == view_kind::kUseCase && Document()->Kind() == kUseCaseDocs)
        *reply = InsertUseCaseOnce(diagram, root->findUseCaseAll(node->m_modelOid));
}

void CDiagramView::ClassDrop(DropData* data, LONG x, LONG y) {
    CKorApp* app = KorApp();
    CMClassDiagram* diagram = ClassDiagram();
    CMCategory* root = KorApp()->RootPackage();
    const bool useCaseView = Document()->Kind() == kUseCaseDocs;
    CMClass* cls = nullptr;
    CMUseCase* useCase = nullptr;
    CMCategory* package = nullptr;
    uint64_t kind = 0;
    // The first format that yields a nonzero OID decides. If its element is not in the model the
    // drop ends there, without trying the other formats. Use cases are considered only in the
    // use-case view.
    if (const LONG oid = DraggedOid(data, app->m_cfClass)) {
        cls = root->findClassAll(oid);
        if (cls) kind = IsActorStereotype(cls->getStereoType()) ? view_kind::kActor : view_kind::kClass;
    } else if (const LONG caseOid = useCaseView ? DraggedOid(data, app->m_cfUseCase) : 0) {
        useCase = root->findUseCaseAll(caseOid);
        if (useCase) kind = view_kind::kUseCase;
    } else if (const LONG packageOid = DraggedOid(data, app->m_cfPackage)) {
        package = root->findCategory(packageOid);
        if (package) kind = view_kind::kPackage;
    }
    // At most one of the three pointers is set; the casts give the conditional a common type.
    CMModelElement* element = cls ? static_cast<CMModelElement*>(cls) : useCase ? static_cast<CMModelElement*>(useCase) : package;
    if (!element) return;
    // Both fields apply only while CreateNewNode runs. They are reset before its result is tested,
    // so that a failed creation cannot leave them set for the next object.
    app->m_nUpdateMode = 2;
    app->m_nPendingOID = element->getOID();
    const uint16_t id = CreateNewNode(x, y, kind);
    app->m_nUpdateMode = 0;
    app->m_nPendingOID = 0;
    CNode* node = id ? FindNodeById(id) : nullptr;
    if (!node) return;
    if (cls) {
        // Harmless if creating the object has already put the class into the diagram, as the
        // helper adds it only when absent.
        InsertClassOnce(diagram, cls);
        FillClassObject(cls, node);
        // Actor figures take their size in two steps; the use-case view sizes class boxes too.
        if (node->m_kind == view_kind::kActor || useCaseView) {
            // Gives a box 160 by 80. A class in the use-case view keeps this size, while an actor
            // goes on to 60 by 70 about the same centre.
            ResizeAbout(node, 80, 40);
            UpdateNode(node);
        }
        if (node->m_kind == view_kind::kActor) {
            ResizeAbout(node, 30, 35);
            UpdateNode(node);
        }
    } else if (useCase) {
        InsertUseCaseOnce(diagram, useCase);
        FillNamedObject(useCase, node, true);
    } else {
        InsertPackageOnce(diagram, package);
        FillNamedObject(package, node, false);
    }
}
