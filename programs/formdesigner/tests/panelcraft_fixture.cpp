#include "programs/formdesigner/tests/panelcraft_fixture.h"

#include "platform/mfc/ui/startup_splash.h"
#include "platform/testing/render_window.h"
#include "platform/testing/window_rule.h"
#include "platform/win32/strings.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Records the enable state an update handler gives.
class EnableProbe : public CCmdUI {
public:
    void Enable(BOOL on) override {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetText(const char*) override {}
    BOOL enabled = TRUE;
};

}  // namespace

void PanelcraftTest::SetUp() {
    AllowWindowsInTests();
    PlatformTest::SetUp();
    EnsureGuiForTests();
    SetActiveCodePage(1252);
    // The splash window takes the first click; the tests that want it turn it on.
    CStartupSplash::EnableSplashScreen(FALSE);
    app_ = std::make_unique<CPanelcraftApp>();
}

void PanelcraftTest::Restart() {
    if (app_->m_pMainWnd) {
        app_->CloseAllDocuments(TRUE);
        app_->m_pMainWnd->DestroyWindow();
        app_->m_pMainWnd = nullptr;
    }
    app_.reset();
    app_ = std::make_unique<CPanelcraftApp>();
    presenter_->clear();
}

void PanelcraftTest::TearDown() {
    if (app_) {
        if (app_->m_pMainWnd) {
            app_->CloseAllDocuments(TRUE);
            app_->m_pMainWnd->DestroyWindow();
            app_->m_pMainWnd = nullptr;
        }
        app_.reset();
    }
    SetActiveCodePage(1252);
    PlatformTest::TearDown();
}

BOOL PanelcraftTest::Start(const std::string& commandLine) {
    app_->m_commandLine = commandLine.c_str();
    return app_->InitInstance();
}

std::string PanelcraftTest::Bytes(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void PanelcraftTest::WriteBytes(const std::string& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

CPanelcraftDoc* PanelcraftTest::ActiveDocument() const {
    panelcraft::CMainFrame* frame = app_->MainFrame();
    CDocument* document = frame ? frame->GetActiveDocument() : nullptr;
    return dynamic_cast<CPanelcraftDoc*>(document);
}

CPanelcraftView* PanelcraftTest::ViewOf(CDocument* document) const {
    if (!document) return nullptr;
    POSITION position = document->GetFirstViewPosition();
    return position ? dynamic_cast<CPanelcraftView*>(document->GetNextView(position)) : nullptr;
}

std::vector<CDocument*> PanelcraftTest::Documents() const {
    std::vector<CDocument*> documents;
    if (!app_->m_pFormTemplate) return documents;
    for (POSITION p = app_->m_pFormTemplate->GetFirstDocPosition(); p;)
        documents.push_back(app_->m_pFormTemplate->GetNextDoc(p));
    return documents;
}

bool PanelcraftTest::Enabled(UINT command) const {
    EnableProbe probe;
    probe.m_nID = command;
    probe.DoUpdate(app_->MainFrame(), TRUE);
    return probe.enabled;
}

std::string PanelcraftTest::SavedForm(const std::string& name, int systemCodePage) {
    SetActiveCodePage(static_cast<UINT>(systemCodePage));
    EXPECT_TRUE(Start());
    CPanelcraftView* view = ViewOf(ActiveDocument());
    EXPECT_NE(nullptr, view);
    view->CreateFormObject(60454, RECT{10, 10, 90, 34});
    view->CreateFormObject(60448, RECT{10, 50, 120, 70});
    const std::string path = file(name);
    EXPECT_TRUE(ActiveDocument()->DoSave(path.c_str()));
    Restart();
    SetActiveCodePage(1252);
    return path;
}

std::vector<std::string> PanelcraftTest::BoxTexts() const {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : presenter_->boxes()) texts.emplace_back(box.text);
    return texts;
}

int32_t Int32At(const std::string& bytes, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}
