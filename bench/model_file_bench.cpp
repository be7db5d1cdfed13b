// model_file_bench: the modeller opening a model file of 1, 4 and 16 class documents (each with two
// classes and an association drawn) in its main window, as File Open does; and writing it back, as
// Save does. Each document is a window with its diagram control: what opening one costs is mostly
// making, laying out and painting those windows.
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/com/dispatch.h"
#include "platform/mfc/ui/startup_splash.h"
#include "platform/win32/app.h"
#include "platform/win32/strings.h"
#include "platform/xmldom/xmldom.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

void PlaceShape(CKorApp& app, CDiagramDoc* document, ShapeKindFlags kind, int x, int y, LONG oid) {
    CDiagramView* view = document->FirstView();
    if (!view || !view->Control()) return;
    app.m_nUpdateMode = 2;
    app.m_nPendingOID = oid;
    VARIANT result;
    VariantInit(&result);
    InvokeHelper(view->Control(), flow_dispid::CreateNewNode, DISPATCH_METHOD, &result, VTS_I4 VTS_I4 VTS_PI2, x, y, &kind);
    app.m_nUpdateMode = 0;
    app.m_nPendingOID = 0;
}

// The modeller started as the program starts it, with a model of `documents` class documents saved
// at `path`.
std::unique_ptr<CKorApp> ModellerWithModel(int documents, const std::string& path) {
    auto app = std::make_unique<CKorApp>();
    CStartupSplash::EnableSplashScreen(FALSE);
    if (!app->InitInstance()) return nullptr;
    CMCategory* root = app->m_pModel->getRootCategory();
    for (int i = 0; i < documents; ++i) {
        const std::string number = std::to_string(i + 1);
        CString order = ("Order" + number).c_str(), line = ("Line" + number).c_str();
        CMClass* first = root->addNewClass(&order, 0);
        CMClass* second = root->addNewClass(&line, 0);
        root->addAssociation(first, second, 0);
        const CString title = ("Diagram" + number).c_str();
        CDiagramDoc* document = app->OpenDiagramDocument(kClassDocs, title, TRUE);
        document->AttachDiagram(root->addClassDiagram(title));
        PlaceShape(*app, document, 0x02000000, 100, 100, first->getOID());
        PlaceShape(*app, document, 0x02000000, 400, 100, second->getOID());
    }
    app->m_strModelFile = path.c_str();
    if (app->SaveModelFile() != 1) return nullptr;
    return app;
}

void EndModeller(std::unique_ptr<CKorApp> app) {
    app->CloseModel(FALSE);
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    app->m_pMainWnd = nullptr;
    app.reset();
    // The destroyed windows' widgets go while the toolkit still runs.
    MSG message;
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

std::string BenchFile(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/model_file_bench_" + std::to_string(getpid()) + "_" + name;
}

void BM_OpenModelFile(benchmark::State& state) {
    const std::string path = BenchFile("open.kmd");
    std::unique_ptr<CKorApp> app = ModellerWithModel(static_cast<int>(state.range(0)), path);
    if (!app) {
        state.SkipWithError("the model was not written");
        return;
    }
    for (auto _ : state) {
        if (app->OpenModelFile(path.c_str()) != 1) {
            state.SkipWithError("the model did not open");
            break;
        }
        // What the user then sees: the message loop paints the windows in view.
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    EndModeller(std::move(app));
    std::remove(path.c_str());
}

void BM_SaveModelFile(benchmark::State& state) {
    const std::string path = BenchFile("save.kmd");
    std::unique_ptr<CKorApp> app = ModellerWithModel(static_cast<int>(state.range(0)), path);
    if (!app) {
        state.SkipWithError("the model was not written");
        return;
    }
    for (auto _ : state)
        if (app->SaveModelFile() != 1) {
            state.SkipWithError("the model was not written");
            break;
        }
    EndModeller(std::move(app));
    std::remove(path.c_str());
}

BENCHMARK(BM_OpenModelFile)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveModelFile)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!PlatformStartup(argc, argv)) return 1;
    SetActiveCodePage(1252);
    // As the program does at start-up.
    RegisterXmlDomParser();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PlatformShutdown();
    return 0;
}
