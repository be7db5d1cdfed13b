// The diagram documents as the application keeps them: opened, titled, found by title, shown,
// hidden and closed, with the document counts in step; new diagrams with their documents; and the
// documents rebuilt for the diagrams of a model that was read or imported.
#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/main_frame.h"
#include "programs/umlmodeller/classora_dialogs.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/presenter.h"

namespace {

// Every document of a template, for walks that may close some of them.
std::vector<CDiagramDoc*> DocumentsOf(const CDocTemplate* docTemplate) {
    std::vector<CDiagramDoc*> documents;
    // A kind without a template gives an empty list, so callers can pass the result of TemplateOf
    // unchecked.
    if (!docTemplate) return documents;
    for (POSITION position = docTemplate->GetFirstDocPosition(); position;)
        documents.push_back(static_cast<CDiagramDoc*>(docTemplate->GetNextDoc(position)));
    return documents;
}

// Where two kinds hold a document of the same title, the earlier kind is the one found by
// CloseDiagramDocument. The order also decides which window ShowFirstDocument picks. A kind
// missing here would be left out of the check for names in use.
constexpr int kSearchOrder[] = {kClassDocs, kUseCaseDocs, kCollaborationDocs, kSequenceDocs, kStateActivityDocs,
                                kComponentDocs};
// State and activity diagrams come before the scenario kinds here, unlike in the search order.
// That matters only when the same title occurs in more than one kind.
constexpr int kRetitleOrder[] = {kClassDocs, kUseCaseDocs, kStateActivityDocs, kCollaborationDocs, kSequenceDocs,
                                 kComponentDocs};

}  // namespace

CDocTemplate* CKorApp::TemplateOf(int kind) const {
    switch (kind) {
    case kClassDocs: return m_pClassTemplate;
    case kUseCaseDocs: return m_pUseCaseTemplate;
    case kCollaborationDocs: return m_pCollaborationTemplate;
    case kSequenceDocs: return m_pSequenceTemplate;
    case kStateActivityDocs: return m_pStateActivityTemplate;
    case kComponentDocs: return m_pComponentTemplate;
    default: return nullptr;
    }
}

// Returns a reference so that opening and closing can step the count in place. Unlike TemplateOf,
// an unknown kind is not refused but lands on the component count, so callers must pass a valid
// one.
int& CKorApp::CountOf(int kind) {
    switch (kind) {
    case kClassDocs: return m_nClassDocs;
    case kUseCaseDocs: return m_nUseCaseDocs;
    case kCollaborationDocs: return m_nCollaborationDocs;
    case kSequenceDocs: return m_nSequenceDocs;
    case kStateActivityDocs: return m_nStateActivityDocs;
    default: return m_nComponentDocs;
    }
}

// A null path makes the template create a new, empty document. It has a title but no diagram yet;
// the caller attaches one. The count rises only once the document exists, and CloseDocument takes
// it down again.
CDiagramDoc* CKorApp::OpenDiagramDocument(int kind, const CString& title, BOOL visible) {
    CDocTemplate* docTemplate = TemplateOf(kind);
    if (!docTemplate) return nullptr;
    auto* document = static_cast<CDiagramDoc*>(docTemplate->OpenDocumentFile(nullptr, visible));
    if (!document) return nullptr;
    document->SetTitle(title);
    ++CountOf(kind);
    return document;
}

// The diagram is detached first, while the document still exists; closing normally destroys the
// document, so the pointer must not be used afterwards. The kind is taken on trust from the caller
// and has to be the one it was opened with, or the counts drift apart.
void CKorApp::CloseDocument(CDiagramDoc* document, int kind) {
    if (!document) return;
    document->DetachDiagram();
    document->OnCloseDocument();
    --CountOf(kind);
}

// Counts over all kinds, since documents are found by title alone and a class diagram and a
// sequence diagram of one name could not be told apart. Zero means the name is free.
int CKorApp::CountDocumentsNamed(const CString& name) const {
    int count = 0;
    for (int kind : kSearchOrder)
        for (CDiagramDoc* document : DocumentsOf(TemplateOf(kind)))
            if (document->GetTitle() == name) ++count;
    return count;
}

// The tab strip brings the diagram of its chosen tab back to the front whenever it is rebuilt: a
// window the program brings to the front has its tab chosen, so that it stays there.
void CKorApp::ShowDocument(CDocument* document, BOOL selectTab) {
    auto* diagram = static_cast<CDiagramDoc*>(document);
    if (!diagram || !diagram->Frame()) return;
    // The refresh comes first, so that whatever it does to the views is over before the document
    // is brought to the front.
    RefreshModelViews();
    BringToFront(document, selectTab);
}

// Does the same as ShowDocument without the refresh, for callers that have just done one. The tab
// is found by the document's title, so the title has to be final by now.
void CKorApp::BringToFront(CDocument* document, BOOL selectTab) {
    auto* diagram = static_cast<CDiagramDoc*>(document);
    CFrameWnd* frame = diagram ? diagram->Frame() : nullptr;
    CMainFrame* main = MainFrame();
    if (!frame || !main) return;
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    main->MDIActivate(frame);
    if (selectTab) main->m_wndTabs.SelectTabByTitle(document->GetTitle());
    else main->m_wndTabs.MarkTab(document->GetTitle());
}

// Shows the first document of the earliest kind in the search order that has any; with no
// documents open it does nothing.
void CKorApp::ShowFirstDocument() {
    for (int kind : kSearchOrder) {
        const std::vector<CDiagramDoc*> documents = DocumentsOfKind(kind);
        if (!documents.empty()) return ShowDocument(documents.front(), TRUE);
    }
}

void CKorApp::NewDiagram(CMModelElement* owner, BOOL ownerIsUseCase) {
    if (!owner) return;
    CAddViewDlg dialog(m_pMainWnd);
    if (dialog.DoModal() != IDOK) return;
    // Tested before anything is created, so a name already in use leaves neither a document nor a
    // diagram behind.
    if (CountDocumentsNamed(dialog.m_name) != 0) {
        AfxMessageBox(classora_text::NameExists, MB_ICONERROR);
        return;
    }
    // Exactly one of the two pointers is set, which is why testing the package is enough to choose
    // the owner below. The flag has to match the real type of the owner, as the cast relies on it.
    auto* package = ownerIsUseCase ? nullptr : static_cast<CMCategory*>(owner);
    auto* useCase = ownerIsUseCase ? static_cast<CMUseCase*>(owner) : nullptr;
    int kind = kClassDocs;
    switch (dialog.m_kind) {
    case CAddViewDlg::Collaboration: kind = kCollaborationDocs; break;
    case CAddViewDlg::Sequence: kind = kSequenceDocs; break;
    case CAddViewDlg::UseCase: kind = kUseCaseDocs; break;
    default: kind = kClassDocs; break;
    }
    CDiagramDoc* document = OpenDiagramDocument(kind, dialog.m_name, TRUE);
    if (!document) return;
    // The diagram is named after the title the document really has, because later lookups match
    // the two by name.
    const CString title = document->GetTitle();
    CMModelElement* diagram = nullptr;
    switch (kind) {
    case kClassDocs: diagram = package ? package->addClassDiagram(title) : useCase->addClassDiagram(title); break;
    case kUseCaseDocs: diagram = package ? package->addUseCaseDiagram(title) : useCase->addUseCaseDiagram(title); break;
    default: {
        // The scenario type joins both choices in one number: collaboration is 0 or, enhanced, 1;
        // sequence is 2 or, enhanced, 3.
        const char type = kind == kCollaborationDocs ? (dialog.m_enhanced ? 1 : 0) : (dialog.m_enhanced ? 3 : 2);
        diagram = package ? package->addScenarioDiagram(title, type) : useCase->addScenarioDiagram(title, type);
        break;
    }
    }
    document->AttachDiagram(diagram);
    ShowDocument(document, TRUE);
}

// With no current package the owner is null, and NewDiagram returns before its dialog opens.
void CKorApp::OnNewDiagram() { NewDiagram(m_pCurrentPackage, FALSE); }

// Creates the diagram in the owner's state model first, then its document, and joins them once the
// name is settled. A given name is used as it is; with a null name, the one the model chose is
// changed until no open document has it. Kind 0 is a state diagram.
CDiagramDoc* CKorApp::NewStateActivityDiagram(CMModelElement* owner, const CString* name, int kind) {
    if (!owner) return nullptr;
    CMStateModel* stateModel = nullptr;
    switch (owner->getClassType()) {
    case 1:
    case 11: stateModel = static_cast<CMClass*>(owner)->GetStateModel(); break;
    case 4: stateModel = static_cast<CMCategory*>(owner)->GetStateModel(); break;
    default: return nullptr;
    }
    if (!stateModel) return nullptr;
    CString requested = name ? *name : CString();
    CMStateActivityDiagram* diagram = stateModel->CreateStateActivityDiagram(name ? &requested : nullptr, kind);
    if (!diagram) return nullptr;
    // Untitled until its name is known, so that it does not count against itself.
    CDiagramDoc* document = OpenDiagramDocument(kStateActivityDocs, "", TRUE);
    if (!document) return nullptr;
    if (!name) {
        CString candidate = diagram->getName();
        // The number is added to the previous attempt, not to the first name: if "D" is taken,
        // "D1" is tried, then "D12", then "D123". The loop ends at the first title not in use.
        for (int counter = 1; CountDocumentsNamed(candidate) != 0; ++counter) {
            CString digits;
            digits.Format("%d", counter);
            candidate += digits;
        }
        diagram->setName(candidate);
    }
    document->AttachDiagram(diagram);
    // The title is set only now, after the last possible change of name, so that document and
    // diagram can be found by the same name.
    document->SetTitle(diagram->getName());
    document->InitDiagramType(kind == 0 ? 7 : 8);
    // ShowDocument refreshes too, but not for a document without a frame; this call makes the new
    // diagram appear in the views either way.
    RefreshModelViews();
    ShowDocument(document, FALSE);
    return document;
}

// The document is opened without being shown. If bringBack is given, that window is put in front
// again after the refresh, so the user stays where they were.
CDiagramDoc* CKorApp::CreatePackageDiagram(const CString& name, CMCategory* package, CDocument* bringBack) {
    if (!package) return nullptr;
    CDiagramDoc* document = OpenDiagramDocument(kClassDocs, name, FALSE);
    if (!document) return nullptr;
    document->AttachDiagram(package->addClassDiagram(name));
    RefreshModelViews();
    if (bringBack) BringToFront(bringBack, FALSE);
    return document;
}

// Only the first document with the old title is renamed. If none has it, nothing happens, not even
// a refresh, so a diagram without an open document can be renamed too.
void CKorApp::RetitleDiagramDocument(const CString& oldName, const CString& newName) {
    for (int kind : kRetitleOrder)
        for (CDiagramDoc* document : DocumentsOf(TemplateOf(kind)))
            if (document->GetTitle() == oldName) {
                document->SetTitle(newName);
                RefreshModelViews();
                return;
            }
}

void CKorApp::ShowClassDiagramByName(const CString& name) {
    for (CDiagramDoc* document : DocumentsOf(m_pClassTemplate))
        if (document->GetTitle() == name) {
            if (CFrameWnd* frame = document->Frame()) {
                // Shown before it is activated, because the frame may have been hidden by
                // HideDiagramFrame.
                frame->ShowWindow(SW_SHOW);
                if (CMainFrame* main = MainFrame()) {
                    main->MDIActivate(frame);
                    main->m_wndTabs.SelectTabByTitle(name);
                }
            }
            return;
        }
}

// Stops at the first match, right after the document is closed, and does not touch it again. A
// name without an open document is simply ignored, so the routines below can pass every diagram of
// a model without checking.
void CKorApp::CloseDiagramDocument(const CString& name) {
    for (int kind : kSearchOrder)
        for (CDiagramDoc* document : DocumentsOf(TemplateOf(kind)))
            if (document->GetTitle() == name) {
                CloseDocument(document, kind);
                RefreshModelViews();
                return;
            }
}

// Only the window goes away; the document stays open and counted. BringToFront undoes both steps,
// since showing the frame maximised makes it visible and ends the minimised state.
void CKorApp::HideDiagramFrame(CFrameWnd* frame) {
    if (!frame) return;
    frame->ShowWindow(SW_MINIMIZE);
    frame->ShowWindow(SW_HIDE);
}

// ---- Documents for the diagrams of a model -----------------------------------------------------------

std::vector<CDiagramDoc*> CKorApp::DocumentsOfKind(int kind) const { return DocumentsOf(TemplateOf(kind)); }

// The names are gathered before the first document is closed, so the walk over the state model is
// finished by the time closing starts to have effects. The diagrams themselves stay in the model.
void CKorApp::CloseStateModelDiagrams(CMStateModel* stateModel) {
    if (!stateModel) return;
    std::vector<CString> names;
    for (int d = 0; d < stateModel->GetStateActivityDiagramsCount(); ++d)
        names.push_back(stateModel->GetStateActivityDiagramAt(d)->getName());
    for (const CString& name : names) CloseDiagramDocument(name);
}

// Closes the package's own diagrams, then calls itself for each nested package, so the whole
// subtree is covered.
void CKorApp::CloseComponentDiagrams(CMComCat* package) {
    if (!package) return;
    for (int d = 0; d < package->getComDiagramsCount(); ++d) CloseDiagramDocument(package->getComDiagramAt(d)->getName());
    for (int c = 0; c < package->getComCatsCount(); ++c) CloseComponentDiagrams(package->getComCatAt(c));
}

// Takes three sources for each listed package: its own diagrams, its state model, and the state
// models of its classes and use cases. Owners are asked whether they have a state model before it
// is fetched. Documents are closed, but nothing is removed from the model.
void CKorApp::ClosePackageDiagrams(CMCategory* package) {
    if (!package) return;
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    package->getAllCategoriesList(&packages);
    for (INT_PTR p = 0; p < packages.GetSize(); ++p) {
        CMCategory* current = packages[p];
        CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
        current->getDiagramsList(&diagrams);
        for (INT_PTR d = 0; d < diagrams.GetSize(); ++d) CloseDiagramDocument(diagrams[d]->getName());
        if (current->HasStateModel()) CloseStateModelDiagrams(current->GetStateModel());
        for (int c = 0; c < current->getClassesCount(); ++c)
            if (CMClass* cls = current->getClassAt(c); cls->HasStateModel()) CloseStateModelDiagrams(cls->GetStateModel());
        for (int u = 0; u < current->getUseCasesCount(); ++u)
            if (CMUseCase* useCase = current->getUseCaseAt(u); useCase->HasStateModel())
                CloseStateModelDiagrams(useCase->GetStateModel());
    }
}
