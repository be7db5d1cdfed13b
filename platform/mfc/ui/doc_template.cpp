// Document templates: a document class with the frame and view that show it. Opening makes the
// document, its frame (whose creation makes the view and joins it to the document), then loads or
// starts the document and gives the views their first update.
#include "platform/mfc/ui/docview.h"

#include "platform/mfc/ui/winapp.h"
#include "platform/win32/strings.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(documentClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::AddDocument(CDocument* document) {
    if (document) document->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* document) {
    if (document && document->m_pDocTemplate == this) document->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument() {
    if (!m_pDocClass || !m_pDocClass->IsDerivedFrom(RUNTIME_CLASS(CDocument))) return nullptr;
    auto* document = static_cast<CDocument*>(m_pDocClass->CreateObject());
    if (document) AddDocument(document);
    return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other) {
    if (!m_pFrameClass || !m_pFrameClass->IsDerivedFrom(RUNTIME_CLASS(CFrameWnd))) return nullptr;
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = document;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    auto* frame = static_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
    if (!frame) return nullptr;
    CWnd* main = AfxGetMainWnd();
    // A frame whose window fails in its creation deletes itself (PostNcDestroy).
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, main, &context)) return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible) {
    if (frame) frame->InitialUpdateFrame(document, makeVisible);
}

BOOL CDocTemplate::SaveAllModified() {
    for (POSITION pos = GetFirstDocPosition(); pos;)
        if (!GetNextDoc(pos)->SaveModified()) return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* document = GetNextDoc(pos);
        document->OnCloseDocument();
        pos = GetFirstDocPosition();  // the list changed
    }
}

// ---- Several documents at once ------------------------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                                     CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, documentClass, frameClass, viewClass) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Documents that outlive their template no longer name it.
    for (POSITION pos = m_docList.GetHeadPosition(); pos;)
        static_cast<CDocument*>(m_docList.GetNext(pos))->m_pDocTemplate = nullptr;
}

void CMultiDocTemplate::AddDocument(CDocument* document) {
    if (!document) return;
    CDocTemplate::AddDocument(document);
    m_docList.AddTail(document);
}

void CMultiDocTemplate::RemoveDocument(CDocument* document) {
    if (POSITION pos = m_docList.Find(document)) m_docList.RemoveAt(pos);
    CDocTemplate::RemoveDocument(document);
}

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
    text.Empty();
    char all[256] = {};
    if (m_nIDResource) ::LoadStringA(AfxGetResourceHandle(), m_nIDResource, all, sizeof all);
    const char* line = all;
    for (int i = 0; i < index; ++i) {
        line = std::strchr(line, '\n');
        if (!line) return FALSE;
        ++line;
    }
    text = CString(line).SpanExcluding("\n");
    return !text.IsEmpty();
}

namespace {

CString DocumentKindName(const CDocTemplate& docTemplate) {
    CString name;
    return docTemplate.GetDocString(name, CDocTemplate::docName) ? name : CString("Untitled");
}

}  // namespace

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
    CDocument* document = CreateNewDocument();
    if (!document) return nullptr;
    // Held while the frame is made: a failure below must not delete it twice.
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        delete document;
        return nullptr;
    }
    BOOL loaded;
    if (path) {
        loaded = document->OnOpenDocument(path);
        if (loaded) document->SetPathName(path);
    } else {
        CString title;
        title.Format("%s%u", static_cast<const char*>(DocumentKindName(*this)), ++m_nUntitledCount);
        document->SetTitle(title);
        loaded = document->OnNewDocument();
    }
    if (!loaded) {
        document->m_bAutoDelete = FALSE;
        frame->DestroyWindow();
        delete document;
        return nullptr;
    }
    InitialUpdateFrame(frame, document, makeVisible);
    return document;
}
