// The model file harness: the modeller's application started without its main window's show, with
// a model of its own saved beside the input so that the question before opening is answered by a
// save. The application is started once and kept from one input to the next (its start takes
// seconds), each input starting from its own model again. Its own model holds classes and an
// association but no diagram document: the modeller takes a snapshot of it before each input and
// brings it back after each refused one, and documents (each a window with its control, painted)
// made that cost a tenth of a second an input; the documents' code runs on the inputs' diagrams.
#include "fuzz/model_file_harness.h"

#include "fuzz/fuzz_core.h"
#include "fuzz/fuzz_inputs.h"

#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/model_testing.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/mfc/ui/startup_splash.h"

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

void WriteBytes(const std::string& path, const void* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
}

// The application as the program starts it; ended with its main window.
class Modeller {
public:
    Modeller() : app_(std::make_unique<CKorApp>()) {
        CStartupSplash::EnableSplashScreen(FALSE);  // no window of its own between inputs
        started_ = app_->InitInstance();
        // A small main window: the documents a file opens are painted at once, and no one looks at
        // them, so their pixels are only cost.
        if (started_ && app_->m_pMainWnd) {
            app_->m_pMainWnd->ShowWindow(SW_RESTORE);
            app_->m_pMainWnd->MoveWindow(0, 0, 320, 240);
        }
    }
    ~Modeller() {
        app_->CloseModel(FALSE);
        if (app_->m_pMainWnd) app_->m_pMainWnd->DestroyWindow();
        app_->m_pMainWnd = nullptr;
    }
    Modeller(const Modeller&) = delete;
    Modeller& operator=(const Modeller&) = delete;
    CKorApp* operator->() const { return app_.get(); }
    bool started() const { return started_; }

    // Saved to the path (which becomes the model's); the file's bytes.
    std::string SaveTo(const std::string& path) {
        app_->m_strModelFile = path.c_str();
        FuzzRequire(app_->SaveModelFile() == 1, "a model the modeller holds is written");
        return FuzzFileBytes(path);
    }
    // Every count equals the documents of its kind.
    void RequireCountsInStep() {
        for (int kind = 0; kind < kDocumentKindCount; ++kind) {
            int documents = 0;
            for (POSITION p = app_->TemplateOf(kind)->GetFirstDocPosition(); p; app_->TemplateOf(kind)->GetNextDoc(p))
                ++documents;
            FuzzRequire(app_->CountOf(kind) == documents, "the document counts stay in step");
        }
    }

private:
    std::unique_ptr<CKorApp> app_;
    bool started_ = false;
};

void Place(CKorApp* app, CDiagramDoc* document, ShapeKindFlags kind, int x, int y, LONG oid) {
    CDiagramView* view = document->FirstView();
    if (!view || !view->Control()) return;
    app->m_nUpdateMode = 2;
    app->m_nPendingOID = oid;
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(view->Control(), flow_dispid::CreateNewNode, DISPATCH_METHOD, &result, VTS_I4 VTS_I4 VTS_PI2, x, y, &kind);
    app->m_nUpdateMode = 0;
    app->m_nPendingOID = 0;
}

CDiagramDoc* FirstDocument(CKorApp* app, int kind) {
    POSITION p = app->TemplateOf(kind)->GetFirstDocPosition();
    return p ? static_cast<CDiagramDoc*>(app->TemplateOf(kind)->GetNextDoc(p)) : nullptr;
}

void DrawClasses(CKorApp* app) {
    CMCategory* root = app->m_pModel->getRootCategory();
    CString a = "Order", b = "Line";
    CMClass* order = root->addNewClass(&a, 0);
    CMClass* line = root->addNewClass(&b, 0);
    root->addAssociation(order, line, 0);
    CDiagramDoc* main = FirstDocument(app, kClassDocs);
    Place(app, main, 0x02000000, 100, 100, order->getOID());
    Place(app, main, 0x02000000, 400, 100, line->getOID());
    Place(app, main, 0x01000000, 100, 400, 77);
}

void CloseEveryDocument(CKorApp* app) {
    for (int kind = 0; kind < kDocumentKindCount; ++kind)
        while (CDiagramDoc* document = FirstDocument(app, kind)) app->CloseDocument(document, kind);
}

// A document of one more kind (0 use case, 1 collaboration, 2 sequence, 3 state, 4 component).
void OpenDocumentOfKind(CKorApp* app, int kind) {
    CMCategory* root = app->m_pModel->getRootCategory();
    CString name = "Life";
    CString order = "Order";
    switch (kind) {
    case 0: app->OpenDiagramDocument(kUseCaseDocs, "Cases", TRUE)->AttachDiagram(root->addUseCaseDiagram("Cases")); break;
    case 1: app->OpenDiagramDocument(kCollaborationDocs, "Talk", TRUE)->AttachDiagram(root->addScenarioDiagram("Talk", 0)); break;
    case 2: app->OpenDiagramDocument(kSequenceDocs, "Steps", TRUE)->AttachDiagram(root->addScenarioDiagram("Steps", 3)); break;
    case 3: app->NewStateActivityDiagram(root->addNewClass(&order, 0), &name, 1); break;
    default:
        app->OpenDiagramDocument(kComponentDocs, "Parts", TRUE)->AttachDiagram(app->m_pModel->getRootComCat()->addComDiagram("Parts"));
        break;
    }
}

// The modeller the inputs share, the folder of its own model and that model's bytes.
struct KeptModeller {
    std::unique_ptr<Modeller> app;
    std::string folder;
    std::string own;
};

// Never destroyed: it is ended at exit by the clean-start ends, which run after static destructors
// of objects made later than their registration.
KeptModeller& Kept() {
    static KeptModeller& kept = *new KeptModeller;
    return kept;
}

void DropKeptModeller() {
    Kept().app.reset();
    Kept().folder.clear();
    Kept().own.clear();
}

// The kept modeller holding its own model, saved in `folder` as "own.kmd": started (with classes
// drawn) on the first input, the model reopened when an earlier input left another one open.
Modeller& ModellerWithItsOwnModel(const std::string& folder) {
    KeptModeller& kept = Kept();
    if (kept.app && kept.folder != folder) DropKeptModeller();
    const std::string path = folder + "own.kmd";
    if (!kept.app) {
        // The modeller holds the process's one model.
        if (CMModel::getCurrentModel()) UmlModelResetForTests();
        // Ended before a clean start resets the platform under its windows.
        FuzzEndAtCleanStart(DropKeptModeller);
        kept.app = std::make_unique<Modeller>();
        FuzzRequire(kept.app->started(), "the modeller starts");
        // At exit the modeller's windows close before the toolkit ends: the toolkit's own end was
        // registered when the modeller started it, after the clean-start ends, and so ran first,
        // leaving the closing windows to paint without it.
        static const bool endsBeforeTheToolkit = std::atexit(DropKeptModeller) == 0;
        (void)endsBeforeTheToolkit;
        DrawClasses(kept.app->operator->());
        CloseEveryDocument(kept.app->operator->());
        kept.own = kept.app->SaveTo(path);
        kept.folder = folder;
    } else if ((*kept.app)->m_strModelFile != CString(path.c_str())) {
        FuzzRequire((*kept.app)->OpenModelFile(path.c_str()) == 1, "the modeller's own model reopens");
    }
    return *kept.app;
}

}  // namespace

bool ModelFileModellerKept() { return Kept().app != nullptr; }

int RunModelFileInput(const std::string& folder, const uint8_t* data, size_t size) {
    Modeller& app = ModellerWithItsOwnModel(folder);
    const std::string input = folder + "input.kmd";
    WriteBytes(input, data, size);
    const int opened = app->OpenModelFile(input.c_str());
    FuzzRequire(app->m_pModel != nullptr, "a model is open after every file");
    app.RequireCountsInStep();
    FuzzRequire(FuzzFileBytes(input) == std::string(reinterpret_cast<const char*>(data), size),
                "opening writes nothing");
    if (opened != 1) {
        if (app->m_strModelFile == CString((folder + "own.kmd").c_str())) {
            FuzzRequire(app.SaveTo(folder + "back.kmd") == Kept().own, "a refused file brings the model back whole");
            // The same model as its own file holds: the next input starts from it as it is.
            app->m_strModelFile = (folder + "own.kmd").c_str();
        } else {
            // The input's model stays open (one converted from the old format): dropped unsaved and
            // the own model read again now. Left to the next input, it was first copied and saved
            // for the question before closing, and the input ended holding more than it began
            // with, so the fuzzer ran it again to look for a leak.
            app->CloseModel(FALSE);
            FuzzRequire(app->OpenModelFile((folder + "own.kmd").c_str()) == 1, "the modeller's own model reopens");
        }
        return 1;
    }
    if (app->m_bWritable) {
        const std::string first = app.SaveTo(folder + "first.kmd");
        FuzzRequire(app->OpenModelFile((folder + "first.kmd").c_str()) == 1, "a file the modeller wrote opens");
        app.RequireCountsInStep();
        FuzzRequire(app.SaveTo(folder + "second.kmd") == first, "written, read and written again gives the same bytes");
    }
    // Back to its own model before the input ends, not when the next begins: an input that leaves
    // its model open ends holding more than it began with, and the fuzzer runs each such input a
    // second time to look for a leak.
    FuzzRequire(app->OpenModelFile((folder + "own.kmd").c_str()) == 1, "the modeller's own model reopens");
    return 0;
}

// A model without documents, classes drawn in a class document, and each other kind of document,
// each in a file of its own: a document holds its control's 64 shapes (some 86 KB), each costs an
// input a window and its control made, painted and closed again, and a file of every kind at once
// took seconds an input.
std::vector<std::pair<std::string, std::string>> ModelFileSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> seeds;
    DropKeptModeller();
    static const char* const names[] = {"no_documents", "classes", "use_case", "collaboration", "sequence", "state", "component"};
    for (int plan = 0; plan < 7; ++plan) {
        // The modeller holds the process's one model.
        if (CMModel::getCurrentModel()) UmlModelResetForTests();
        Modeller app;
        if (!app.started()) return seeds;
        if (plan == 1) DrawClasses(app.operator->());
        // The default model's component document (its class document with the classes drawn).
        while (CDiagramDoc* document = FirstDocument(app.operator->(), kComponentDocs)) app->CloseDocument(document, kComponentDocs);
        if (plan != 1) CloseEveryDocument(app.operator->());
        if (plan >= 2) OpenDocumentOfKind(app.operator->(), plan - 2);
        seeds.emplace_back(names[plan], app.SaveTo(folder + names[plan] + ".kmd"));
    }
    return seeds;
}
