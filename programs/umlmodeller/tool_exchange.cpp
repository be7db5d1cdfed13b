// The exchange with the external UML tools: the positions of the open diagrams' elements handed to
// the bridges, the export and import commands, and the drawing of imported diagrams from the
// positions an import hands back.
#include "programs/umlmodeller/classora_dialogs.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/main_frame.h"
#include "programs/umlmodeller/model_summary.h"
#include "programs/umlmodeller/view_kinds.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/mirrowgate/mirrowgate.h"
#include "libs/plimgate/plimgate.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Carries diagram layouts between the open documents and the external tools through a
// CItemViewList, whose entries tie an element and its diagram, by OID and type number, to a
// rectangle. On export, BuildItemViewList fills the list from the drawn nodes and a bridge
// receives it with the model. On import, the bridge receives an empty list along with a new model,
// and the drawing code looks each element up to decide whether and where to draw it. The type
// numbers used for writing and for looking up must agree, and the commands free the entries with
// DeleteItemViews once the last reader is done.
void AddItem(CItemViewList* list, const CMModelElement* element, int elementType, const CMModelElement* diagram, int diagramType,
             const RECT& rect) {
    // The list holds raw pointers, so the entry made here lives until DeleteItemViews deletes it.
    list->Add(new CItemView(element->getOID(), diagram->getOID(), elementType, diagramType, rect));
}

// The document's object bound to the element, null when the diagram does not draw it.
const CNode* ObjectOf(const CDiagramDoc* document, const CMModelElement* element) {
    const CDiagramView* view = document->FirstView();
    // Only the first view is searched. A null element also yields null, which lets AddShown pass
    // on whatever its getter returns.
    return view && element ? view->FindNodeByOid(element->getOID()) : nullptr;
}

// Count and At are callables because the diagram classes name their getters differently; this
// keeps one loop for all of them. An element without a node in the view gets no entry, so the list
// describes what is drawn rather than what the model contains. At is called again for the same
// index when the entry is added, so it must return the same element both times.
template <class Count, class At>
void AddShown(CItemViewList* list, const CDiagramDoc* document, int elementType, int diagramType, Count count, At at) {
    const CMModelElement* diagram = document->GetDiagram();
    for (int i = 0; i < count(); ++i)
        if (const CNode* node = ObjectOf(document, at(i))) AddItem(list, at(i), elementType, diagram, diagramType, node->m_rect);
}

// Falls back to a null window handle when the application or its main frame does not exist, so
// dialogs and messages then have no owner.
HWND OwnerWindow() {
    CMainFrame* frame = KorApp() ? KorApp()->MainFrame() : nullptr;
    return frame ? frame->GetSafeHwnd() : HWND{};
}

}  // namespace

// Deletes the entries and then empties the list, so a second call finds nothing to delete. The
// list object itself is left to the caller; the commands here keep it on the stack.
void DeleteItemViews(CItemViewList* list) {
    if (!list) return;
    for (INT_PTR i = 0; i < list->GetSize(); ++i) delete list->GetAt(i);
    list->RemoveAll();
}

// Appends to the list without clearing it, so callers pass an empty one. Only diagrams with an
// open document contribute; a document with no diagram attached is passed over.
void CKorApp::BuildItemViewList(CItemViewList* list) {
    if (!list) return;
    for (int kind : {kClassDocs, kUseCaseDocs, kCollaborationDocs, kSequenceDocs, kStateActivityDocs, kComponentDocs}) {
        for (CDiagramDoc* document : DocumentsOfKind(kind)) {
            CMModelElement* element = document->GetDiagram();
            if (!element) continue;
            switch (kind) {
            case kClassDocs:
            case kUseCaseDocs: {
                // The static_cast is unchecked: it relies on DocumentsOfKind returning documents
                // whose diagram matches the kind. Use-case diagrams share this branch because they
                // can be handled as CMClassDiagram.
                auto* d = static_cast<CMClassDiagram*>(element);
                // A use-case diagram's entries carry its own class type.
                const int type = kind == kUseCaseDocs ? 12 : 6;
                AddShown(list, document, 1, type, [d] { return d->getClassesCount(); }, [d](int i) { return d->getClassAt(i); });
                AddShown(list, document, 4, type, [d] { return d->getCategoriesCount(); }, [d](int i) { return d->getCategoryAt(i); });
                AddShown(list, document, 11, type, [d] { return d->getUseCasesCount(); }, [d](int i) { return d->getUseCaseAt(i); });
                break;
            }
            case kCollaborationDocs:
            case kSequenceDocs: {
                auto* d = static_cast<CMScenarioDiagram*>(element);
                AddShown(list, document, 5, 7, [d] { return d->getScenarioObjectsCount(); }, [d](int i) { return d->getScenarioObjectAt(i); });
                // Collaboration documents stop after their objects; message entries are written
                // for sequence documents only, though both kinds carry diagram type 7.
                if (kind != kSequenceDocs) break;
                for (int i = 0; i < d->getMessagesCount(); ++i) {
                    const CMMessage* message = d->getMessageAt(i);
                    const CNode* link = ObjectOf(document, message);
                    if (!link) continue;
                    // A message stands for a row: only the height of its first route point counts.
                    const int y = link->m_routeCount > 0 ? link->m_route[0].y : link->m_rect.top;
                    // With a first route point at (120, 85) the entry is {0, 85, 0, 85}. A link
                    // without a route uses the top of its rectangle instead.
                    AddItem(list, message, 10, d, 7, RECT{0, y, 0, y});
                }
                break;
            }
            case kStateActivityDocs: {
                // State and activity diagrams share type 21. The element numbers below are the
                // ones OpenImportedStateDiagrams looks up, so a change to one has to be made in
                // both places.
                auto* d = static_cast<CMStateActivityDiagram*>(element);
                AddShown(list, document, 27, 21, [d] { return d->GetObjectInstsCount(); }, [d](int i) { return d->GetObjectInstAt(i); });
                AddShown(list, document, 16, 21, [d] { return d->GetStatesCount(); }, [d](int i) { return d->GetStateAt(i); });
                AddShown(list, document, 20, 21, [d] { return d->GetSwimLanesCount(); }, [d](int i) { return d->GetSwimLaneAt(i); });
                AddShown(list, document, 19, 21, [d] { return d->GetSynchronizationsCount(); },
                         [d](int i) { return d->GetSynchronizationAt(i); });
                AddShown(list, document, 17, 21, [d] { return d->GetActivitiesCount(); }, [d](int i) { return d->GetActivityAt(i); });
                AddShown(list, document, 18, 21, [d] { return d->GetDecisionsCount(); }, [d](int i) { return d->GetDecisionAt(i); });
                break;
            }
            case kComponentDocs: {
                auto* d = static_cast<CMComDiagram*>(element);
                AddShown(list, document, 29, 30, [d] { return d->getComElementsCount(); }, [d](int i) { return d->getComElementAt(i); });
                AddShown(list, document, 28, 30, [d] { return d->getComCatsCount(); }, [d](int i) { return d->getComCatAt(i); });
                break;
            }
            default: break;
            }
        }
    }
}

// ---- Drawing imported diagrams -----------------------------------------------------------------------

POINT ImportedCentre(const RECT& rect) {
    // The midpoint is halved again, which draws the import at half the tool's scale: {100, 200,
    // 300, 400} has its middle at (200, 300) and gives (100, 150). Each axis is then checked by
    // itself, and a result of 20 or less, negative ones included, becomes 50. For {10, 200, 40,
    // 400} x comes to 12 and is moved to 50, while y stays 150.
    POINT centre{(rect.left + rect.right) / 2 / 2, (rect.top + rect.bottom) / 2 / 2};
    if (centre.x <= 20) centre.x = 50;
    if (centre.y <= 20) centre.y = 50;
    return centre;
}

// Serves class and use-case diagrams alike; diagramType, 6 or 12, tells their list entries apart.
// Nodes are created before links, because a link finds its ends by the OID bound to nodes already
// in the view.
void CKorApp::DrawImportedDiagram(CDiagramDoc* document, const CItemViewList* list, int diagramType) {
    CDiagramView* view = document ? document->FirstView() : nullptr;
    auto* diagram = document ? static_cast<CMClassDiagram*>(document->GetDiagram()) : nullptr;
    if (!view || !diagram) return;
    // Gives null both when the list has no entry for the element and when CreateNewNode returns id
    // 0, so the loops below fill only nodes that really exist.
    auto place = [&](CMModelElement* element, int elementType, ShapeKindFlags kind) -> CNode* {
        const CItemView* item = FindItemView(element->getOID(), elementType, diagram->getOID(), diagramType, list);
        if (!item) return nullptr;  // the element stays in the model, undrawn
        const POINT at = ImportedCentre(item->m_rect);
        const uint16_t id = view->CreateNewNode(at.x, at.y, kind);
        return id ? view->FindNodeById(id) : nullptr;
    };
    for (int i = 0; i < diagram->getClassesCount(); ++i)
        if (CNode* node = place(diagram->getClassAt(i), 1, view_kind::kClass)) view->FillClassObject(diagram->getClassAt(i), node);
    for (int i = 0; i < diagram->getUseCasesCount(); ++i)
        if (CNode* node = place(diagram->getUseCaseAt(i), 11, view_kind::kUseCase)) view->FillNamedObject(diagram->getUseCaseAt(i), node, true);
    for (int i = 0; i < diagram->getCategoriesCount(); ++i)
        if (CNode* node = place(diagram->getCategoryAt(i), 4, view_kind::kPackage)) {
            // Packages are bound by hand here: the OID is what lets lastBound find the node later,
            // and UpdateNode comes after the text is set so that it works on the finished
            // contents.
            node->m_modelOid = diagram->getCategoryAt(i)->getOID();
            node->m_texts[0].text = diagram->getCategoryAt(i)->getName();
            view->UpdateNode(node);
        }
    // The last object bound to an OID wins, as the map is read in order.
    auto lastBound = [&](LONG oid) {
        CNode* found = nullptr;
        view->ForEachNode([&](CNode* node) {
            if (node->m_modelOid == oid) found = node;
        });
        return found;
    };
    for (int i = 0; i < diagram->getGeneralizationsCount(); ++i) {
        CMGeneralization* generalization = diagram->getGeneralizationAt(i);
        // The link runs from the derived class to the superclass. If either end is missing in the
        // model or was not drawn, the generalization is skipped on the diagram but stays in the
        // model.
        CNode* derived = generalization->getDrivedClass() ? lastBound(generalization->getDrivedClass()->getOID()) : nullptr;
        CNode* super = generalization->getSuperClass() ? lastBound(generalization->getSuperClass()->getOID()) : nullptr;
        if (!derived || !super) continue;
        if (CNode* link = view->ConnectTwoNodes(derived, super, view_kind::kGeneralization)) {
            link->m_modelOid = generalization->getOID();
            link->m_textCount = 1;
            link->m_texts[0].text = generalization->getName();
            link->m_texts[0].placement = 5;
            view->UpdateNode(link);
        }
    }
    for (int i = 0; i < diagram->getAssociationsCount(); ++i) {
        CMAssociation* association = diagram->getAssociationAt(i);
        const CMRole* a = association->getRoleA();
        const CMRole* b = association->getRoleB();
        // Role A gives the start of the link and role B its end. A missing role, a role without a
        // class or an undrawn class leaves the association off the diagram.
        CNode* from = a && a->getClass() ? lastBound(a->getClass()->getOID()) : nullptr;
        CNode* to = b && b->getClass() ? lastBound(b->getClass()->getOID()) : nullptr;
        if (!from || !to) continue;
        // The same shape kind is used for every association; its particulars are left to
        // FillAssociationObject, which gets the association itself.
        if (CNode* link = view->ConnectTwoNodes(from, to, view_kind::kAggregation)) {
            link->m_modelOid = association->getOID();
            view->FillAssociationObject(association, link);
        }
    }
}

// State and activity positions are cut to a third, with no lower limit such as ImportedCentre has.
// For {300, 600, 600, 900} the middle is (450, 750), giving (150, 250); a swimlane keeps its full
// centre height and gives (150, 750).
POINT ImportedStateNodePosition(const RECT& rect, bool swimLane) {
    const LONG centreY = (rect.top + rect.bottom) / 2;
    return POINT{(rect.left + rect.right) / 2 / 3, swimLane ? centreY : centreY / 3};
}

void CKorApp::OpenImportedStateDiagrams(const CItemViewList* list) {
    if (!m_pModel) return;
    for (int s = 0; s < m_pModel->GetStateModelsCount(); ++s) {
        CMStateModel* stateModel = m_pModel->GetStateModelAt(s);
        // The null test sits in the loop condition, so a missing state model simply has no
        // diagrams to open.
        for (int d = 0; stateModel && d < stateModel->GetStateActivityDiagramsCount(); ++d) {
            CMStateActivityDiagram* diagram = stateModel->GetStateActivityDiagramAt(d);
            CDiagramDoc* document = OpenDiagramDocument(kStateActivityDocs, diagram->getName(), TRUE);
            if (!document) continue;
            // The diagram is attached and the document's diagram type set before any node is made.
            // Type 7 is the state diagram and 8 the activity diagram; both still look their
            // entries up under 21.
            document->AttachDiagram(diagram);
            document->InitDiagramType(diagram->IsStateDiagram() ? 7 : 8);
            CDiagramView* view = document->FirstView();
            if (!view) continue;
            // No layout runs: the drawing keeps the tool's arrangement, and what the tool showed
            // without a view stays out of the window.
            auto place = [&](CMModelElement* element, int elementType, ShapeKindFlags kind) {
                // Entries are found by element, element type, diagram and diagram type together,
                // so an element shown in several diagrams gets its own position in each.
                const CItemView* item = FindItemView(element->getOID(), elementType, diagram->getOID(), 21, list);
                if (!item) return;
                const POINT at = ImportedStateNodePosition(item->m_rect, elementType == 20);
                if (const uint16_t id = view->CreateNewNode(at.x, at.y, kind))
                    if (CNode* node = view->FindNodeById(id)) view->FillElementObject(element, node);
            };
            for (int i = 0; i < diagram->GetActivitiesCount(); ++i) place(diagram->GetActivityAt(i), 17, 0x2);
            for (int i = 0; i < diagram->GetDecisionsCount(); ++i) place(diagram->GetDecisionAt(i), 18, 0x10);
            for (int i = 0; i < diagram->GetStatesCount(); ++i) {
                CMState* state = diagram->GetStateAt(i);
                place(state, 16, StateKindBit(state->GetStateKind()));
            }
            for (int i = 0; i < diagram->GetObjectInstsCount(); ++i) place(diagram->GetObjectInstAt(i), 27, 0x4);
            for (int i = 0; i < diagram->GetSynchronizationsCount(); ++i) {
                CMSynchronization* bar = diagram->GetSynchronizationAt(i);
                place(bar, 19, bar->IsHorizontal() ? view_kind::kHorizontalBar : view_kind::kVerticalBar);
            }
            for (int i = 0; i < diagram->GetSwimLanesCount(); ++i) place(diagram->GetSwimLaneAt(i), 20, view_kind::kSwimlane);
            // Links come last, when the nodes they may join have been created.
            DrawStateDiagramLinks(view, diagram);
        }
    }
}

// ---- Commands ----------------------------------------------------------------------------------------

void CKorApp::OnExportToMirrow() {
    // An empty path means no file was chosen, and nothing has been built or changed by then.
    const CString path = AskFilePath(OwnerWindow(), true, "Mirrow Files\0*.mdl\0\0", "mdl");
    if (path.IsEmpty() || !m_pModel) return;
    // The tool's file as it was: a new or rewritten file is what the export made (a failure was told).
    std::error_code error;
    const std::filesystem::path file(MapWindowsPath(static_cast<const char*>(path)));
    // The state of the file must be taken before the export runs. The error_code overloads report
    // a failure through the variable instead of throwing, so an unreadable path does not break off
    // the command.
    const bool existed = std::filesystem::exists(file, error);
    const auto before = existed ? std::filesystem::last_write_time(file, error) : std::filesystem::file_time_type{};
    CItemViewList list;
    // The bridge sees the positions as they are in the open windows at this moment, which include
    // changes not yet saved.
    BuildItemViewList(&list);
    MirrowExport(OwnerWindow(), m_pModel, path, &list);
    DeleteItemViews(&list);
    // The message appears if the file is new or its write time has changed. If a file existed and
    // still has its old time, nothing is said here.
    if (std::filesystem::exists(file, error) && (!existed || std::filesystem::last_write_time(file, error) != before)) {
        const std::string text = "The model was exported to Sorbeck Mirrow, which saved it as " +
                                 NativePathText(static_cast<const char*>(path)) + ".";
        MessageBoxA(OwnerWindow(), text.c_str(), "To Sorbeck Mirrow", MB_OK | MB_ICONINFORMATION);
    }
}

void CKorApp::OnExportToPlim() {
    // Works like the other export up to the bridge call, with the same list and the same clean-up,
    // but reports no result of its own.
    const CString path = AskFilePath(OwnerWindow(), true, "Plim Files\0*.mdx\0\0", "mdx", false, false);
    if (path.IsEmpty() || !m_pModel) return;
    CItemViewList list;
    BuildItemViewList(&list);
    Plim_Export(OwnerWindow(), m_pModel, path, &list);
    DeleteItemViews(&list);
}

void CKorApp::OnImportFromMirrow() {
    const CString path = AskFilePath(OwnerWindow(), false, "Mirrow Files\0*.mdl\0\0", "mdl");
    if (path.IsEmpty()) return;
    // The file name is copied before CloseModel and put back at the end, so the copy must stay
    // ahead of that call.
    const CString modelFile = m_strModelFile;
    // A result of 2 ends the command before the model pointer is replaced, so nothing is imported.
    if (CloseModel(TRUE) == 2) return;
    m_pModel = CMModel::newModel();
    m_pCurrentPackage = m_pModel ? m_pModel->createRootCategory() : nullptr;
    if (!m_pModel) return;
    CItemViewList list;
    MirrowImport(OwnerWindow(), path, m_pModel, &list);
    // What came in, or that nothing did: a failure the bridge met it told, and left the model empty.
    const std::string contents = ModelContentsText(m_pModel);
    const std::string shownPath = NativePathText(static_cast<const char*>(path));
    const std::string told = contents.empty()
                                 ? "Nothing was imported from " + shownPath +
                                       ": no package, class, use case, diagram or component came from Sorbeck Mirrow."
                                 : "Imported from Sorbeck Mirrow, " + shownPath + ": " + contents + ".";
    // The update mode is held at 1 while the documents are opened and drawn, and returns to 0 only
    // after RefreshModelViews.
    m_nUpdateMode = 1;
    OpenImportedStateDiagrams(&list);
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    m_pModel->getRootCategory()->getAllCategoriesList(&packages);
    for (INT_PTR p = 0; p < packages.GetSize(); ++p) {
        // The first pass opens the package's class diagrams, the second its use-case diagrams.
        // Document kind, count, getter and the type number given to DrawImportedDiagram all have
        // to switch together, since a wrong type would match no entries and leave the diagram
        // empty.
        for (int pass = 0; pass < 2; ++pass) {
            const int kind = pass == 0 ? kClassDocs : kUseCaseDocs;
            CMCategory* package = packages[p];
            const int count = pass == 0 ? package->getClassDiagramsCount() : package->getUseCaseDiagramsCount();
            for (int d = 0; d < count; ++d) {
                CMClassDiagram* diagram = pass == 0 ? package->getClassDiagramAt(d) : static_cast<CMClassDiagram*>(package->getUseCaseDiagramAt(d));
                CDiagramDoc* document = OpenDiagramDocument(kind, diagram->getName(), FALSE);
                if (!document) continue;
                document->AttachDiagram(diagram);
                DrawImportedDiagram(document, &list, pass == 0 ? 6 : 12);
            }
        }
    }
    m_nUpdateMode = 1;
    OpenComponentDiagramDocuments(m_pModel->getRootComCat(), &list, TRUE, CString());
    RefreshModelViews();
    m_nUpdateMode = 0;
    // The component diagrams are the last to read the entries, so the list can be freed only after
    // they are opened.
    DeleteItemViews(&list);
    // Swimlanes are rebuilt once the nodes are in place and the update mode is back at 0.
    for (CDiagramDoc* document : DocumentsOfKind(kStateActivityDocs))
        if (CDiagramView* view = document->FirstView()) view->RebuildSwimLanes();
    // The imported model is saved where the model it replaced was.
    m_strModelFile = modelFile;
    // The text was composed right after the import but is shown only now, with the diagrams
    // already open. An import that brought nothing still runs through all the steps above and ends
    // with the warning icon.
    MessageBoxA(OwnerWindow(), told.c_str(), "From Sorbeck Mirrow", MB_OK | (contents.empty() ? MB_ICONWARNING : MB_ICONINFORMATION));
}
