/*
 * Each test drives a real application object through the entry points the program itself uses:
 * InitInstance, the model file commands and the dispatch methods of the diagram control. SetUp
 * only makes that object, so Start must run before the helpers that need a model, a document or
 * the main frame. Drawing goes through a document's first view and the control inside it. Message
 * boxes gather in the inherited presenter_, which Restart and Open empty so that a test reads only
 * what came later.
 */
#include "programs/umlmodeller/tests/classora_fixture.h"

#include "programs/umlmodeller/main_frame.h"

#include "platform/com/dispatch.h"
#include "platform/mfc/ui/startup_splash.h"
#include "platform/testing/window_rule.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/xmldom/xmldom.h"

void ClassoraTest::SetUp() {
    // The model's test support forbids windows; the modeller is all windows.
    AllowWindowsInTests();
    UmlModelTest::SetUp();
    SetActiveCodePage(1252);
    // The splash window would take the first key or click a test sends; its own test turns it on.
    CStartupSplash::EnableSplashScreen(FALSE);
    // As the program does at start-up, so that the model XML commands find their parser.
    RegisterXmlDomParser();
    app_ = std::make_unique<CKorApp>();
}

void ClassoraTest::Restart() {
    app_->CloseModel(FALSE);
    // The window goes while the application still exists, and the pointer is cleared so that
    // nothing in the application's own destruction can reach a destroyed window.
    if (app_->m_pMainWnd) app_->m_pMainWnd->DestroyWindow();
    app_->m_pMainWnd = nullptr;
    // Assigning the new object directly would construct it while the old one was still alive; the
    // reset ends the old one first.
    app_.reset();
    app_ = std::make_unique<CKorApp>();
    presenter_->clear();
}

void ClassoraTest::TearDown() {
    if (app_) {
        app_->CloseModel(FALSE);
        if (app_->m_pMainWnd) app_->m_pMainWnd->DestroyWindow();
        app_->m_pMainWnd = nullptr;
        app_.reset();
    }
    // Tests switch the active code page, which the fixture does not hold, so it goes back to the
    // value of SetUp and cannot leak into the next test.
    SetActiveCodePage(1252);
    UmlModelTest::TearDown();
}

CKorApp& ClassoraTest::Start(const std::string& commandLine) {
    app_->m_commandLine = commandLine.c_str();
    // A failed start is recorded but does not stop the test, since the caller still needs a
    // reference.
    EXPECT_TRUE(app_->InitInstance());
    return *app_;
}

std::string ClassoraTest::SaveAs(const std::string& name) {
    // The name stays with the application, so a later save without a new name writes the same
    // file.
    app_->m_strModelFile = file(name).c_str();
    EXPECT_EQ(app_->SaveModelFile(), 1);
    return Bytes(file(name));
}

std::vector<CDiagramDoc*> ClassoraTest::Documents(int kind) const {
    std::vector<CDiagramDoc*> documents;
    const CDocTemplate* docTemplate = app_->TemplateOf(kind);
    // GetNextDoc moves the position on and leaves it null after the last document, which ends the
    // loop.
    for (POSITION position = docTemplate->GetFirstDocPosition(); position;)
        documents.push_back(static_cast<CDiagramDoc*>(docTemplate->GetNextDoc(position)));
    return documents;
}

std::vector<std::string> ClassoraTest::Titles(int kind) const {
    std::vector<std::string> titles;
    for (CDiagramDoc* document : Documents(kind)) titles.emplace_back(static_cast<const char*>(document->GetTitle()));
    return titles;
}

std::string ClassoraTest::ActiveTitle() const {
    CMainFrame* frame = app_->MainFrame();
    if (!frame) return {};
    CDocument* document = frame->GetActiveDocument();
    return document ? static_cast<const char*>(document->GetTitle()) : "";
}

// The creation call has no parameter for the oid, so it travels in the application's fields, and
// the new object is then fetched by that oid. The creation result is not examined; the lookup
// decides what is returned.
CNode* ClassoraTest::Place(CDiagramDoc* document, ShapeKindFlags kind, int x, int y, LONG oid) {
    CDiagramView* view = document->FirstView();
    if (!view || !view->Control()) return nullptr;
    app_->m_nUpdateMode = 2;
    app_->m_nPendingOID = oid;
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(view->Control(), flow_dispid::CreateNewNode, DISPATCH_METHOD, &result, VTS_I4 VTS_I4 VTS_PI2, x, y,
                 &kind);
    // Both fields are put back so that the next creation does not inherit this oid.
    app_->m_nUpdateMode = 0;
    app_->m_nPendingOID = 0;
    VARIANT node;
    VariantInit(&node);
    InvokeHelper(view->Control(), flow_dispid::GetNode, DISPATCH_METHOD, &node, VTS_I4, oid);
    // The 32-bit result cannot carry a 64-bit pointer, so it is a token to be resolved.
    return static_cast<CNode*>(ResolveAddressToken(static_cast<DWORD>(node.lVal)));
}

// The control takes the objects' own 16-bit ids here, not the oids given to Place. The document
// must have a view, and both ends must be non-null.
CNode* ClassoraTest::Connect(CDiagramDoc* document, const CNode* from, const CNode* to, ShapeKindFlags kind) {
    CDiagramView* view = document->FirstView();
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(view->Control(), flow_dispid::ConnectTwoNode, DISPATCH_METHOD, &result, VTS_I2 VTS_I2 VTS_PI2,
                 static_cast<int>(from->m_id), static_cast<int>(to->m_id), &kind);
    return result.iVal > 0 ? view->FindNodeById(static_cast<uint16_t>(result.iVal)) : nullptr;
}

// Answers -1 when there is no control or the map cannot be reached, so 0 means an empty map.
int ClassoraTest::NodeCount(CDiagramDoc* document) const {
    CDiagramView* view = document->FirstView();
    if (!view || !view->Control()) return -1;
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(view->Control(), flow_dispid::GetMap, DISPATCH_METHOD, &result, VTS_NONE);
    const HGLOBAL block = static_cast<HGLOBAL>(result.lVal);
    int count = -1;
    // The block's first four bytes hold a token for the map, not the map itself.
    if (const void* data = GlobalLock(block)) {
        if (auto* map = static_cast<CNodeMap*>(ResolveAddressToken(bytes::load_u32(data, 0)))) count = map->GetCount();
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return count;
}

void ClassoraTest::DrawClassesAndNote() {
    CMCategory* root = app_->m_pModel->getRootCategory();
    CMClass* order = NamedClass(root, "Order");
    CMClass* line = NamedClass(root, "Line");
    CMClass* item = NamedClass(root, "Item");
    root->addAssociation(order, line, 0);
    // Throws when no class document is open, so Start has to come first.
    CDiagramDoc* main = Documents(kClassDocs).at(0);
    Place(main, shape_kind::kClass, 100, 100, order->getOID());
    Place(main, shape_kind::kClass, 400, 100, line->getOID());
    Place(main, shape_kind::kClass, 100, 400, item->getOID());
    // No model element is made for the note, so its oid is a literal; it must differ from those of
    // the classes for Place to find the right object.
    Place(main, shape_kind::kNote, 400, 400, 77);
}

void ClassoraTest::OpenOneOfEachKind() {
    CMCategory* root = app_->m_pModel->getRootCategory();
    auto open = [&](int kind, const char* title, CMModelElement* diagram) {
        CDiagramDoc* document = app_->OpenDiagramDocument(kind, title, TRUE);
        // This leaves only the lambda, so the remaining kinds are still tried after a failure.
        ASSERT_NE(document, nullptr);
        document->AttachDiagram(diagram);
    };
    open(kUseCaseDocs, "Cases", root->addUseCaseDiagram("Cases"));
    open(kCollaborationDocs, "Talk", root->addScenarioDiagram("Talk", 1));
    open(kSequenceDocs, "Steps", root->addScenarioDiagram("Steps", 2));
    CMClass* order = NamedClass(root, "Order");
    CString name = "Life";
    ASSERT_NE(app_->NewStateActivityDiagram(order, &name, 0), nullptr);
    open(kComponentDocs, "Parts", app_->m_pModel->getRootComCat()->addComDiagram("Parts"));
}

std::vector<std::string> ClassoraTest::BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
    return texts;
}

int ClassoraTest::Open(const std::string& path) {
    presenter_->clear();
    // The answer must be in place before the call below, because the question comes up while the
    // file is being opened.
    presenter_->answer(IDNO);
    return app_->OpenModelFile(path.c_str());
}

std::vector<std::string> ClassoraTest::Messages() const {
    std::vector<std::string> texts;
    for (const std::string& text : BoxTexts())
        if (text != "Save changes") texts.push_back(text);
    return texts;
}

int32_t Int32At(const std::string& bytes, size_t offset) {
    // With 10 bytes, offset 6 reads the last four and offset 7 yields INT32_MIN, which looks the
    // same as a stored INT32_MIN.
    if (offset + 4 > bytes.size()) return INT32_MIN;
    return static_cast<int32_t>(bytes::load_u32(bytes.data(), offset));
}
