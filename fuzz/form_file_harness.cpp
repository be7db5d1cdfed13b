// The form file harness: the designer started without a form (an untitled one open), the input
// opened as a second form. The designer is started once and kept from one input to the next (its
// start is most of an input's time), each input closing every form but the designer's own.
#include "fuzz/form_file_harness.h"

#include "fuzz/fuzz_core.h"
#include "fuzz/fuzz_inputs.h"

#include "programs/formdesigner/form_document.h"
#include "programs/formdesigner/panelcraft_app.h"

#include "platform/mfc/ui/startup_splash.h"
#include "platform/win32/strings.h"

#include <fstream>
#include <memory>
#include <vector>

namespace {

void WriteFormBytes(const std::string& path, const void* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(static_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
}

class FormDesigner {
public:
    FormDesigner() : app_(std::make_unique<CPanelcraftApp>()) {
        CStartupSplash::EnableSplashScreen(FALSE);  // no window in front of the forms
        started_ = app_->InitInstance();
    }
    ~FormDesigner() {
        if (app_->m_pMainWnd) {
            app_->CloseAllDocuments(TRUE);
            app_->m_pMainWnd->DestroyWindow();
        }
        app_->m_pMainWnd = nullptr;
    }
    FormDesigner(const FormDesigner&) = delete;
    FormDesigner& operator=(const FormDesigner&) = delete;
    CPanelcraftApp* operator->() const { return app_.get(); }
    bool started() const { return started_; }
    int FormCount() const {
        int count = 0;
        for (POSITION p = app_->m_pFormTemplate->GetFirstDocPosition(); p; app_->m_pFormTemplate->GetNextDoc(p)) ++count;
        return count;
    }
    CPanelcraftDoc* FirstForm() const {
        POSITION p = app_->m_pFormTemplate->GetFirstDocPosition();
        return p ? static_cast<CPanelcraftDoc*>(app_->m_pFormTemplate->GetNextDoc(p)) : nullptr;
    }
    static CPanelcraftView* ViewOf(CDocument* document) {
        POSITION p = document ? document->GetFirstViewPosition() : nullptr;
        return p ? static_cast<CPanelcraftView*>(document->GetNextView(p)) : nullptr;
    }

private:
    std::unique_ptr<CPanelcraftApp> app_;
    bool started_ = false;
};

std::string SaveFormFile(CPanelcraftDoc* document, const std::string& path) {
    FuzzRequire(document->OnSaveDocument(path.c_str()) == TRUE, "a form that may be written is written");
    return FuzzFileBytes(path);
}

// The designer the inputs share, its own form and that form's bytes as first saved.
struct KeptDesigner {
    std::unique_ptr<FormDesigner> app;
    CPanelcraftDoc* own = nullptr;
    std::string ownBytes;
};

// Never destroyed: it is ended at exit by the clean-start ends, which run after static destructors
// of objects made later than their registration.
KeptDesigner& KeptFormDesigner() {
    static KeptDesigner& kept = *new KeptDesigner;
    return kept;
}

void DropKeptDesigner() {
    KeptFormDesigner().app.reset();
    KeptFormDesigner().own = nullptr;
    KeptFormDesigner().ownBytes.clear();
}

// Closes every form of the kept designer but its own.
void CloseFormsButTheOwn() {
    KeptDesigner& kept = KeptFormDesigner();
    CDocTemplate* forms = (*kept.app)->m_pFormTemplate;
    std::vector<CDocument*> others;
    for (POSITION p = forms->GetFirstDocPosition(); p;) {
        CDocument* document = forms->GetNextDoc(p);
        if (document != kept.own) others.push_back(document);
    }
    for (CDocument* document : others) document->OnCloseDocument();
}

// Closes the forms an input opened when the input ends: what an input makes is gone by its end, or
// the fuzzer takes it for a leak to look for after every input that opened a form.
struct FormsClosedAtEnd {
    ~FormsClosedAtEnd() { CloseFormsButTheOwn(); }
};

// The kept designer with its own form alone open: started (with one object drawn) on the first
// input; the forms an earlier input opened are closed.
FormDesigner& DesignerWithItsOwnForm(const std::string& folder) {
    KeptDesigner& kept = KeptFormDesigner();
    if (!kept.app) {
        // Ended before a clean start resets the platform under its windows.
        FuzzEndAtCleanStart(DropKeptDesigner);
        kept.app = std::make_unique<FormDesigner>();
        FuzzRequire(kept.app->started(), "the designer starts");
        // A small main window: every form a file opens is painted at once, objects and all, and no one
        // looks at it, so the pixels beyond the first few are only cost.
        (*kept.app)->m_pMainWnd->MoveWindow(0, 0, 320, 240);
        kept.own = kept.app->FirstForm();
        FormDesigner::ViewOf(kept.own)->CreateFormObject(60454, RECT{10, 10, 90, 34});
        kept.ownBytes = SaveFormFile(kept.own, folder + "own.pnq");
    }
    CloseFormsButTheOwn();
    FuzzRequire(kept.app->FormCount() == 1 && kept.app->FirstForm() == kept.own, "the designer's own form alone is open");
    return *kept.app;
}

}  // namespace

int RunFormFileInput(const std::string& folder, const uint8_t* data, size_t size) {
    SetActiveCodePage(1252);
    FormDesigner& app = DesignerWithItsOwnForm(folder);
    CPanelcraftDoc* own = KeptFormDesigner().own;
    const std::string& ownBytes = KeptFormDesigner().ownBytes;
    const FormsClosedAtEnd closed;
    const std::string input = folder + "input.pnq";
    WriteFormBytes(input, data, size);
    CDocument* opened = app->OpenDocumentFile(input.c_str());
    FuzzRequire(FuzzFileBytes(input) == std::string(reinterpret_cast<const char*>(data), size), "opening writes nothing");
    FuzzRequire(SaveFormFile(own, folder + "own-again.pnq") == ownBytes, "the open form is left as it was");
    if (!opened) {
        FuzzRequire(app.FormCount() == 1, "a refused file opens nothing");
        return 1;
    }
    auto* form = static_cast<CPanelcraftDoc*>(opened);
    if (!form->m_writable) return 0;
    const std::string first = SaveFormFile(form, folder + "first.pnq");
    CDocument* again = app->OpenDocumentFile((folder + "first.pnq").c_str());
    FuzzRequire(again != nullptr, "a form the designer wrote opens");
    FuzzRequire(SaveFormFile(static_cast<CPanelcraftDoc*>(again), folder + "second.pnq") == first,
                "written, read and written again gives the same bytes");
    return 0;
}

std::vector<std::pair<std::string, std::string>> FormFileSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> seeds;
    SetActiveCodePage(1252);
    for (int plan = 0; plan < 3; ++plan) {
        FormDesigner app;
        if (!app.started()) return seeds;
        CPanelcraftDoc* form = app.FirstForm();
        CPanelcraftView* view = FormDesigner::ViewOf(form);
        if (plan == 1) {
            static const UINT tools[] = {60450, 60472, 60473, 60478, 60471, 60448, 60451, 60462, 60454, 60466,
                                         60460, 60461, 60467, 60453, 60468, 60464, 60465, 60469};
            int y = 0;
            for (UINT tool : tools) {
                view->CreateFormObject(tool, RECT{10, y, 90, y + 20});
                y += 24;
            }
        }
        if (plan == 2) {
            auto* holder = static_cast<CXViewContOb*>(view->CreateFormObject(32779, RECT{0, 0, 100, 100}));
            holder->m_path = (folder + "inner.pnq").c_str();
            view->GetViewOb()->m_script = "Sub Main\nEnd Sub";
        }
        static const char* const names[] = {"empty", "each_kind", "holder"};
        seeds.emplace_back(names[plan], SaveFormFile(form, folder + names[plan] + ".pnq"));
    }
    return seeds;
}
